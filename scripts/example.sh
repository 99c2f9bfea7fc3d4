#!/usr/bin/env bash
# Builds tolvik (release) and runs it on the example project.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/deps.sh
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release -DTOLVIK_TESTS=OFF >/dev/null
cmake --build build/release -j "$(nproc)"
cd example
../build/release/tolvik --resolve disable src/app.tsx
