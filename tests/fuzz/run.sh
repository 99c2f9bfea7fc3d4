#!/usr/bin/env bash
# Builds the libFuzzer target (clang, AddressSanitizer and
# UndefinedBehaviorSanitizer) and runs it on inputs seeded from the corpus of
# real code and parser tests. Any crash, hang, leak, sanitizer report or
# internal error stops the run with a non-zero status and leaves the input in
# build/fuzz/artifacts/.
#
# Usage: tests/fuzz/run.sh [seconds] [jobs]
#   seconds  total fuzzing time (default 60); the seeds are read first
#   jobs     parallel fuzzing processes (default 1); with more than one, a
#            crash is kept and the run goes on (libFuzzer's fork mode)
#   FUZZ_CXX=clang++-N  another clang
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
seconds=${1:-60}
jobs=${2:-1}
corpus=${TOLVIK_CORPUS_DIR:-$root/../shared/corpus}
build=$root/build/fuzz
cxx=${FUZZ_CXX:-clang++}
launcher=()
command -v ccache >/dev/null && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)

cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_COMPILER="$cxx" -DTOLVIK_FUZZ=ON \
  -DTOLVIK_TESTS=OFF "${launcher[@]}" >/dev/null
cmake --build "$build" --target tolvik_fuzz

# Seeds: the corpus's small files (short inputs mutate best), named by their
# hash since several folders share file names.
seeds=$build/seeds
# Without the corpus the fuzzer starts from nothing; CI always has it.
if [ ! -d "$corpus" ]; then
  echo "fuzz: no corpus at $corpus, so the run starts from no seeds"
  if [ -n "${CI:-}" ] && [ "$CI" != false ]; then exit 1; fi
  seeds=$build/no-seeds
  mkdir -p "$seeds"
elif [ ! -d "$seeds" ]; then
  mkdir -p "$seeds.tmp"
  find "$corpus" -type f \( -name '*.js' -o -name '*.jsx' -o -name '*.ts' -o -name '*.tsx' -o -name '*.json' \) \
    -size -8k -print0 | while IFS= read -r -d '' f; do
    cp "$f" "$seeds.tmp/$(sha1sum < "$f" | cut -c1-16)"
  done
  mv "$seeds.tmp" "$seeds"
fi
# A short run (under ten minutes, as in CI) starts from every eighth seed:
# reading all of them takes minutes by itself.
if [ "$seconds" -lt 600 ] && [ -d "$corpus" ]; then
  if [ ! -d "$seeds-quick" ]; then
    mkdir -p "$seeds-quick.tmp"
    find "$seeds" -type f | sort | awk 'NR % 8 == 1' | xargs cp -t "$seeds-quick.tmp"
    mv "$seeds-quick.tmp" "$seeds-quick"
  fi
  seeds=$seeds-quick
fi
# What the fuzzer learns is kept for the next run.
work=$build/inputs
artifacts=$build/artifacts
mkdir -p "$work" "$artifacts"

options=(-max_total_time="$seconds" -max_len=8192 -timeout=20 -rss_limit_mb=4096 -print_final_stats=1
         -artifact_prefix="$artifacts/")
if [ "$jobs" -gt 1 ]; then
  options+=(-fork="$jobs" -ignore_crashes=1 -ignore_timeouts=1 -ignore_ooms=1)
fi
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
"$build/tolvik_fuzz" "${options[@]}" "$work" "$seeds"
