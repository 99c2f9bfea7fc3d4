#!/usr/bin/env bash
# Regenerates cmake/text-order.txt: the functions a transform of real code
# executes (ours and the C and C++ runtime's), which the release link places
# side by side so that a run maps few pages of program text.
# Needs valgrind and the corpus. Usage: scripts/text-order.sh
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
corpus=${TOLVIK_CORPUS_DIR:-$root/../shared/corpus}
cmake -S "$root" -B "$root/build/release" -G Ninja -DCMAKE_BUILD_TYPE=Release -DTOLVIK_TESTS=OFF >/dev/null
cmake --build "$root/build/release" >/dev/null
tolvik=$root/build/release/tolvik
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

for f in three.core.js react-dom.development.js Schema.ts popoverNext.test.tsx; do
  (cd "$corpus/large" && valgrind --tool=callgrind --dump-instr=yes --callgrind-out-file="$scratch/$f.cg" \
    "$tolvik" --resolve disable "$f" >/dev/null 2>&1)
done
nm -n --defined-only "$tolvik" > "$scratch/symbols"

out=$root/cmake/text-order.txt
{
  echo "# Functions that transforms of real code execute, for the release link's"
  echo "# --symbol-ordering-file. Made by scripts/text-order.sh; names that no longer"
  echo "# exist are skipped by the linker, so a stale list only costs some locality."
  python3 - "$scratch" <<'PY'
import bisect, glob, re, sys
scratch = sys.argv[1]
rows = []
for line in open(f"{scratch}/symbols"):
    parts = line.split()
    if len(parts) == 3 and parts[1] in "tTwWiI":
        rows.append((int(parts[0], 16), parts[2]))
starts = [r[0] for r in rows]
names = set()
for path in glob.glob(f"{scratch}/*.cg"):
    at = 0
    for line in open(path):
        if line.startswith("0x"):
            at = int(line.split()[0], 16)
        elif line[:1] in "+-" and re.match(r"^[+-]\d+\s", line):
            at += int(line.split()[0])
        else:
            continue
        i = bisect.bisect_right(starts, at) - 1
        if i >= 0:
            names.add(rows[i][1])
# The C library picks string functions by processor: keep every variant of
# those the run used, so another machine's choice is near the rest too.
all_names = {name for _, name in rows}
for name in list(names):
    m = re.match(r"^(__(?:mem|str|wmem|wcs|raw)[a-z]*?)_(?:avx|evex|sse|erms)", name)
    if m:
        names.update(n for n in all_names if n.startswith(m.group(1) + "_"))
print("\n".join(sorted(names)))
PY
} > "$out"
echo "wrote $(grep -vc '^#' "$out") names to $out"
