#!/usr/bin/env bash
# Whole-process transform benchmark: `tolvik --resolve disable FILE > /dev/null`
# on the large corpus files, several runs each, median wall time, MB/s and
# peak RSS, side by side with esbuild (single core) as a black-box peer, and
# instructions per input byte under callgrind (stable where wall time drifts).
#
# Usage: bench/transform_bench.sh [runs] [file...]
#   TOLVIK=path   use this binary instead of building build/release
#   NO_ESBUILD=1  skip the peer;  NO_CALLGRIND=1  skip instruction counts
set -euo pipefail
# EPOCHREALTIME and awk must agree on the decimal point.
export LC_ALL=C
root=$(cd "$(dirname "$0")/.." && pwd)
runs=${1:-7}
shift || true
files=("$@")
corpus=${TOLVIK_CORPUS_DIR:-$root/../shared/corpus}
if [ ${#files[@]} = 0 ]; then
  files=("$corpus/large/typescript.js" "$corpus/large/three.core.js" "$corpus/large/react-dom.development.js"
         "$corpus/large/Schema.ts" "$corpus/large/effect-internal.ts")
fi

tolvik=${TOLVIK:+$(readlink -f "$TOLVIK")}
if [ -z "$tolvik" ]; then
  cmake -S "$root" -B "$root/build/release" -G Ninja -DCMAKE_BUILD_TYPE=Release -DTOLVIK_TESTS=OFF >/dev/null
  cmake --build "$root/build/release" >/dev/null
  tolvik=$root/build/release/tolvik
fi

# The peer lives in a scratch directory outside the repository.
esbuild=""
if [ -z "${NO_ESBUILD:-}" ]; then
  peer=${ESBUILD_DIR:-/tmp/tolvik-bench-esbuild}
  if [ ! -x "$peer/node_modules/.bin/esbuild" ]; then
    mkdir -p "$peer"
    (cd "$peer" && npm install --silent --no-audit --no-fund esbuild >/dev/null 2>&1) || true
  fi
  [ -x "$peer/node_modules/.bin/esbuild" ] && esbuild=$peer/node_modules/.bin/esbuild
fi

rss_file=$(mktemp)
trap 'rm -f "$rss_file"' EXIT

# The shell times each run itself (EPOCHREALTIME), so no helper process falls
# inside the timed span: starting one costs a few milliseconds here, as much
# as a tenth of a short run. The two programs take turns, run by run, so a
# drift of the machine's speed touches both alike.
timed_run() {
  local -n into=$1
  shift
  local start=$EPOCHREALTIME
  "$@" >/dev/null 2>/dev/null || true
  into+=("$start $EPOCHREALTIME")
}
median_seconds() {
  printf '%s\n' "$@" | awk '{print $2 - $1}' | sort -g | awk '{a[NR]=$1} END {printf "%.4f", a[int((NR+1)/2)]}'
}
peak_rss_kb() {
  /usr/bin/time -o "$rss_file" -f "%M" "$@" >/dev/null 2>/dev/null || true
  tail -1 "$rss_file"
}

# esbuild on one core; tolvik ignores the variable.
export GOMAXPROCS=1

printf '%-28s %9s %9s %9s %9s %9s %7s %9s\n' file MB tolvik_s MB/s RSS/in esbuild_s ratio instr/B
for f in "${files[@]}"; do
  [ -f "$f" ] || { echo "missing $f"; continue; }
  bytes=$(stat -c %s "$f")
  name=$(basename "$f")
  pushd "$(dirname "$f")" >/dev/null
  ours=(); peer=()
  # One untimed run of each warms the page cache.
  timed_run ours "$tolvik" --resolve disable "$name"
  if [ -n "$esbuild" ]; then timed_run peer "$esbuild" "$name"; fi
  ours=(); peer=()
  for _ in $(seq "$runs"); do
    timed_run ours "$tolvik" --resolve disable "$name"
    if [ -n "$esbuild" ]; then timed_run peer "$esbuild" "$name"; fi
  done
  t=$(median_seconds "${ours[@]}")
  rss=$(peak_rss_kb "$tolvik" --resolve disable "$name")
  mbs=$(awk -v b="$bytes" -v t="$t" 'BEGIN { if (t > 0) printf "%.1f", b / 1e6 / t; else print "inf" }')
  rss_ratio=$(awk -v r="$rss" -v b="$bytes" 'BEGIN { printf "%.2f", r * 1024 / b }')
  et="-"
  ratio="-"
  if [ -n "$esbuild" ]; then
    et=$(median_seconds "${peer[@]}")
    ratio=$(awk -v a="$et" -v b="$t" 'BEGIN { if (b > 0) printf "%.1f", a / b; else print "inf" }')
  fi
  ipb="-"
  if [ -z "${NO_CALLGRIND:-}" ] && command -v valgrind >/dev/null; then
    instr=$(valgrind --tool=callgrind --callgrind-out-file=/dev/null "$tolvik" --resolve disable "$name" 2>&1 \
      >/dev/null | sed -n 's/.*Collected : *\([0-9]*\).*/\1/p')
    [ -n "$instr" ] && ipb=$(awk -v i="$instr" -v b="$bytes" 'BEGIN { printf "%.1f", i / b }')
  fi
  popd >/dev/null
  printf '%-28s %9.2f %9s %9s %9s %9s %7s %9s\n' "$name" "$(awk -v b="$bytes" 'BEGIN{print b/1e6}')" \
    "$t" "$mbs" "$rss_ratio" "$et" "$ratio" "$ipb"
done
echo "ratio = esbuild seconds / tolvik seconds (GOMAXPROCS=1); RSS/in = peak RSS / input size"
