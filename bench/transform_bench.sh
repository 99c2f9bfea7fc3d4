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

# Prints "median_seconds peak_rss_kb" of `runs` runs of the command.
measure() {
  local times=() rss=0 out t m
  for _ in $(seq "$runs"); do
    local start end
    start=$(date +%s%N)
    /usr/bin/time -o "$rss_file" -f "%M" "$@" >/dev/null 2>/dev/null || true
    out=$(tail -1 "$rss_file")
    end=$(date +%s%N)
    t=$(awk -v a="$start" -v b="$end" 'BEGIN { printf "%.4f", (b - a) / 1e9 }')
    m=$out
    times+=("$t")
    [ "$m" -gt "$rss" ] && rss=$m
  done
  printf '%s\n' "${times[@]}" | sort -g | awk -v r="$rss" '{a[NR]=$1} END {print a[int((NR+1)/2)], r}'
}

printf '%-28s %9s %9s %9s %9s %9s %7s %9s\n' file MB tolvik_s MB/s RSS/in esbuild_s ratio instr/B
for f in "${files[@]}"; do
  [ -f "$f" ] || { echo "missing $f"; continue; }
  bytes=$(stat -c %s "$f")
  dir=$(dirname "$f")
  read -r t rss < <(cd "$dir" && measure "$tolvik" --resolve disable "$(basename "$f")")
  mbs=$(awk -v b="$bytes" -v t="$t" 'BEGIN { if (t > 0) printf "%.1f", b / 1e6 / t; else print "inf" }')
  rss_ratio=$(awk -v r="$rss" -v b="$bytes" 'BEGIN { printf "%.2f", r * 1024 / b }')
  et="-"
  ratio="-"
  if [ -n "$esbuild" ]; then
    read -r et _ < <(cd "$dir" && GOMAXPROCS=1 measure "$esbuild" "$(basename "$f")")
    ratio=$(awk -v a="$et" -v b="$t" 'BEGIN { if (b > 0) printf "%.1f", a / b; else print "inf" }')
  fi
  ipb="-"
  if [ -z "${NO_CALLGRIND:-}" ] && command -v valgrind >/dev/null; then
    instr=$(cd "$dir" && valgrind --tool=callgrind --callgrind-out-file=/dev/null "$tolvik" --resolve disable \
      "$(basename "$f")" 2>&1 >/dev/null | sed -n 's/.*Collected : *\([0-9]*\).*/\1/p')
    [ -n "$instr" ] && ipb=$(awk -v i="$instr" -v b="$bytes" 'BEGIN { printf "%.1f", i / b }')
  fi
  printf '%-28s %9.2f %9s %9s %9s %9s %7s %9s\n' "$(basename "$f")" "$(awk -v b="$bytes" 'BEGIN{print b/1e6}')" \
    "$t" "$mbs" "$rss_ratio" "$et" "$ratio" "$ipb"
done
echo "ratio = esbuild seconds / tolvik seconds (GOMAXPROCS=1); RSS/in = peak RSS / input size"
