#!/usr/bin/env bash
# Whole-process benchmark, side by side with esbuild on one core
# (GOMAXPROCS=1) as a black-box peer, in one run:
#   large files: `tolvik --resolve disable FILE > /dev/null`;
#   trees (lodash-es, three's, rxjs's and blueprint's sources): every file
#     transformed into an output directory, once into a fresh directory,
#     once over the previous run's output and once over an old output that
#     differs in every file, and the tree built from its entry point with
#     --resolve dev over the previous output. The output
#     directories sit on a real disk (not a tmpfs); the file system used is
#     printed and recorded.
# For each case: median wall time of several alternating runs, the ratio
# esbuild / tolvik, tolvik's instructions per input byte under callgrind
# (stable where wall time drifts), peak RSS over the input size and
# voluntary context switches (a run that waits on the disk shows them).
#
# Every figure goes into one results file per run, with the machine and the
# commit, so that a later run can be compared with it.
#
# Usage: bench/transform_bench.sh [runs] [file...]
#   TOLVIK=path       use this binary instead of building build/release
#   RESULTS=path      the results file (default bench/results/<time>-<commit>.txt)
#   SCRATCH=dir       where outputs go (default build/bench-scratch in the repository)
#   NO_ESBUILD=1      skip the peer;  NO_CALLGRIND=1  skip instruction counts
#   NO_TREES=1        only the large files;  NO_FILES=1  only the trees
set -euo pipefail
# EPOCHREALTIME and awk must agree on the decimal point.
export LC_ALL=C
root=$(cd "$(dirname "$0")/.." && pwd)
runs=${1:-7}
shift || true
files=("$@")
corpus=$(readlink -f "${TOLVIK_CORPUS_DIR:-$root/../shared/corpus}")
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

scratch=${SCRATCH:-$root/build/bench-scratch}
mkdir -p "$scratch"
scratch=$(readlink -f "$scratch")
fs_type=$(df -PT "$scratch" | awk 'NR==2 {print $2}')
fs_device=$(df -PT "$scratch" | awk 'NR==2 {print $1}')
[ "$fs_type" = tmpfs ] && echo "warning: $scratch is a tmpfs; set SCRATCH to a directory on a real disk" >&2

commit=$(git -C "$root" rev-parse --short HEAD 2>/dev/null || echo unknown)
[ -n "$(git -C "$root" status --porcelain --untracked-files=no 2>/dev/null)" ] && commit="$commit+dirty"
results=${RESULTS:-$root/bench/results/$(date -u +%Y%m%dT%H%M%SZ)-$commit.txt}
mkdir -p "$(dirname "$results")"

tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

# The shell times each run itself (EPOCHREALTIME), so no helper process falls
# inside the timed span: starting one costs a few milliseconds here, as much
# as a tenth of a short run. The two programs take turns, run by run, so a
# drift of the machine's speed touches both alike. A `before` command (not
# timed) runs ahead of every run.
timed_run() {
  local -n into=$1
  local before=$2
  shift 2
  [ -n "$before" ] && eval "$before"
  local start=$EPOCHREALTIME
  "$@" >/dev/null 2>/dev/null || true
  into+=("$start $EPOCHREALTIME")
}
# Runs the command in the array named $2 and the peer's in the array named
# $4 in turn: one untimed pair (it warms the page cache and leaves a previous
# output), then `runs` timed pairs, each after its `before` ($1, $3). Sets
# t and et to the medians.
alternate() {
  local ours_before=$1 peer_before=$3
  local -n run_ours=$2 run_peer=$4
  local warm=()
  timed_run warm "$ours_before" "${run_ours[@]}"
  [ -n "$esbuild" ] && timed_run warm "$peer_before" "${run_peer[@]}"
  ours=(); peer=()
  for _ in $(seq "$runs"); do
    timed_run ours "$ours_before" "${run_ours[@]}"
    [ -n "$esbuild" ] && timed_run peer "$peer_before" "${run_peer[@]}"
  done
  t=$(median_seconds "${ours[@]}")
  et="-"
  [ -n "$esbuild" ] && et=$(median_seconds "${peer[@]}")
  return 0
}
median_seconds() {
  printf '%s\n' "$@" | awk '{print $2 - $1}' | sort -g | awk '{a[NR]=$1} END {printf "%.4f", a[int((NR+1)/2)]}'
}
# Peak RSS in KB and voluntary context switches of one run.
rss_and_switches() {
  /usr/bin/time -o "$tmp/time" -f "%M %w" "$@" >/dev/null 2>/dev/null || true
  tail -1 "$tmp/time"
}
instructions() {
  if [ -n "${NO_CALLGRIND:-}" ] || ! command -v valgrind >/dev/null; then echo ""; return; fi
  valgrind --tool=callgrind --callgrind-out-file=/dev/null "$@" 2>&1 >/dev/null |
    sed -n 's/.*Collected : *\([0-9]*\).*/\1/p'
}
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { if (a == "-" || b <= 0) print "-"; else printf "%.1f", a / b }'; }
per_byte() { awk -v i="$1" -v b="$2" 'BEGIN { if (i == "") print "-"; else printf "%.1f", i / b }'; }

# esbuild on one core; tolvik ignores the variable.
export GOMAXPROCS=1

{
  echo "# tolvik speed run $(date -u +%Y-%m-%dT%H:%M:%SZ)"
  echo "commit: $commit"
  echo "tolvik: $tolvik"
  echo "esbuild: ${esbuild:+$("$esbuild" --version) (GOMAXPROCS=1)}"
  echo "machine: $(uname -srm); $(grep -m1 'model name' /proc/cpuinfo | sed 's/.*: //'); $(nproc) cores; load $(cut -d' ' -f1-3 /proc/loadavg)"
  echo "outputs on: $scratch ($fs_type on $fs_device)"
  echo "runs per case: $runs (median; the two programs alternate)"
  echo "ratio = esbuild seconds / tolvik seconds; instr/B = tolvik instructions per input byte (callgrind);"
  echo "RSS/in = peak RSS / input size; vol = voluntary context switches of one tolvik run"
  echo
  printf '%-36s %9s %9s %9s %7s %9s %7s %6s\n' case MB tolvik_s esbuild_s ratio instr/B RSS/in vol
} | tee "$results"

# One line of the table.
report() {
  local name=$1 bytes=$2 t=$3 et=$4 instr=$5 rss_sw=$6
  local rss=${rss_sw% *} sw=${rss_sw#* }
  printf '%-36s %9.2f %9s %9s %7s %9s %7s %6s\n' "$name" "$(awk -v b="$bytes" 'BEGIN{print b/1e6}')" "$t" "$et" \
    "$(ratio "$et" "$t")" "$(per_byte "$instr" "$bytes")" \
    "$(awk -v r="$rss" -v b="$bytes" 'BEGIN { printf "%.2f", r * 1024 / b }')" "$sw" | tee -a "$results"
}

if [ -z "${NO_FILES:-}" ]; then
  for f in "${files[@]}"; do
    [ -f "$f" ] || { echo "missing $f" | tee -a "$results"; continue; }
    bytes=$(stat -c %s "$f")
    name=$(basename "$f")
    pushd "$(dirname "$f")" >/dev/null
    cmd=("$tolvik" --resolve disable "$name")
    peer_cmd=("$esbuild" "$name")
    alternate "" cmd "" peer_cmd
    report "$name" "$bytes" "$t" "$et" "$(instructions "${cmd[@]}")" "$(rss_and_switches "${cmd[@]}")"
    popd >/dev/null
  done
fi

if [ -z "${NO_TREES:-}" ]; then
  declare -A entry=([lodash-es]=lodash.js [three-src]=Three.js [rxjs-src]=index.ts [blueprint-src]=index.ts)
  for tree in lodash-es three-src rxjs-src blueprint-src; do
    [ -d "$corpus/$tree" ] || { echo "missing $corpus/$tree" | tee -a "$results"; continue; }
    pushd "$corpus/$tree" >/dev/null
    list=$tmp/$tree.files
    find . -type f \( -name '*.js' -o -name '*.ts' -o -name '*.tsx' -o -name '*.jsx' \) | sed 's|^\./||' | sort >"$list"
    mapfile -t tree_files <"$list"
    bytes=$(cat "${tree_files[@]}" | wc -c)
    out=$scratch/$tree
    peer_out=$scratch/$tree.esbuild

    # Every file transformed: into a fresh directory (removed, untimed,
    # before each run), then over the previous run's output.
    cmd=("$tolvik" --resolve disable --outdir "$out-fresh" "${tree_files[@]}")
    peer_cmd=("$esbuild" "${tree_files[@]}" --outdir="$peer_out-fresh")
    alternate "rm -rf '$out-fresh'" cmd "rm -rf '$peer_out-fresh'" peer_cmd
    rm -rf "$out-fresh"
    report "$tree transform, fresh dir" "$bytes" "$t" "$et" "" "$(rss_and_switches "${cmd[@]}")"

    cmd=("$tolvik" --resolve disable --outdir "$out" "${tree_files[@]}")
    peer_cmd=("$esbuild" "${tree_files[@]}" --outdir="$peer_out")
    alternate "" cmd "" peer_cmd
    report "$tree transform, over old" "$bytes" "$t" "$et" "$(instructions "${cmd[@]}")" \
      "$(rss_and_switches "${cmd[@]}")"

    # Over an old output in which every file differs from the new one (its
    # first byte changed): a fresh copy of it is put in place, untimed,
    # before each run.
    for dir in "$out" "$peer_out"; do
      [ -d "$dir" ] || continue
      rm -rf "$dir-stale" && cp -r "$dir" "$dir-stale"
      find "$dir-stale" -type f -size +0 -exec sh -c 'for f; do printf "#" | dd of="$f" bs=1 conv=notrunc 2>/dev/null; done' sh {} +
    done
    cmd=("$tolvik" --resolve disable --outdir "$out-changed" "${tree_files[@]}")
    peer_cmd=("$esbuild" "${tree_files[@]}" --outdir="$peer_out-changed")
    alternate "rm -rf '$out-changed'; cp -r '$out-stale' '$out-changed'" cmd \
      "rm -rf '$peer_out-changed'; cp -r '$peer_out-stale' '$peer_out-changed'" peer_cmd
    report "$tree transform, over changed" "$bytes" "$t" "$et" "" \
      "$(rm -rf "$out-changed" && cp -r "$out-stale" "$out-changed" && rss_and_switches "${cmd[@]}")"

    # The tree built from its entry point with --resolve dev, over the
    # previous output; esbuild transforms the files that build wrote.
    cmd=("$tolvik" --resolve dev --outdir "$out-dev" "${entry[$tree]}")
    "${cmd[@]}" >/dev/null 2>&1 || true
    (cd "$out-dev" && find . -type f ! -name __runtime.js | sed 's|^\./||' | sort) >"$tmp/$tree.dev"
    mapfile -t dev_files <"$tmp/$tree.dev"
    dev_bytes=$(cat "${dev_files[@]}" | wc -c)
    peer_cmd=("$esbuild" "${dev_files[@]}" --outdir="$peer_out-dev")
    alternate "" cmd "" peer_cmd
    report "$tree --resolve dev, over old" "$dev_bytes" "$t" "$et" "$(instructions "${cmd[@]}")" \
      "$(rss_and_switches "${cmd[@]}")"
    popd >/dev/null
  done
fi
echo "results in $results"
