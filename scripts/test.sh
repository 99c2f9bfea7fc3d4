#!/usr/bin/env bash
# Builds the sanitizer configuration and runs every unit and end-to-end test,
# then a short fuzz run.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/deps.sh
jobs=$(nproc)
cmake -S . -B build/asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DTOLVIK_SANITIZE=ON >/dev/null
cmake --build build/asan -j "$jobs"
ctest --test-dir build/asan -j "$jobs" --output-on-failure --timeout 600
# A short fuzz run of the lexer, parser, printer and JSON reader under the
# same sanitizers (a clang build of its own).
tests/fuzz/run.sh "${FUZZ_SECONDS:-60}"
