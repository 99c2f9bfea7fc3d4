#!/usr/bin/env bash
# Messages benchmark: time and peak memory of transforms that log many
# messages, where each message's line and column and its line text used to
# cost a walk from the start of the file and a copy of the whole line:
#   - 40,000 decorator warnings on one 790 KB line (minified code);
#   - 40,000 decorator warnings on 40,000 lines;
#   - 160,000 decorator warnings on 160,000 lines.
# Prints one line per case: seconds, peak resident KB, bytes of messages.
#
# Usage: bench/messages_bench.sh
#   TOLVIK=path   use this binary instead of building build/release
set -euo pipefail
export LC_ALL=C
root=$(cd "$(dirname "$0")/.." && pwd)
command -v /usr/bin/time >/dev/null || { echo "GNU time is not installed (apt-get install time)" >&2; exit 1; }

tolvik=${TOLVIK:+$(readlink -f "$TOLVIK")}
if [ -z "$tolvik" ]; then
  cmake -S "$root" -B "$root/build/release" -G Ninja -DCMAKE_BUILD_TYPE=Release -DTOLVIK_TESTS=OFF >/dev/null
  cmake --build "$root/build/release" >/dev/null
  tolvik=$root/build/release/tolvik
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
python3 - "$work" <<'PY'
import sys
d = sys.argv[1]
open(d + '/one_line.ts', 'w').write(''.join('@d class A%d {}; ' % i for i in range(40000)) + '\n')
open(d + '/lines.ts', 'w').write(''.join('@d class A%d {};\n' % i for i in range(40000)))
open(d + '/many_lines.ts', 'w').write(''.join('@d class A%d {};\n' % i for i in range(160000)))
PY
for name in one_line lines many_lines; do
  /usr/bin/time -f "%e %M" -o "$work/time" "$tolvik" --resolve disable "$work/$name.ts" >/dev/null 2>"$work/err" || true
  read -r seconds kb <"$work/time"
  printf '%-11s %6ss %8s KB peak %10s bytes of messages\n' "$name" "$seconds" "$kb" "$(wc -c <"$work/err")"
done
