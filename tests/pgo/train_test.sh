#!/usr/bin/env bash
# The training run for profile feedback (cmake/pgo_train.cmake) with a stand-in
# for the instrumented program: when the program fails, crashes or writes no
# profile, the run fails and leaves no stamp, so the release build stops
# rather than compiling against a missing profile. Usage: train_test.sh
set -uo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
export FAKE_DATA=$scratch/data
failed=0

# check NAME BODY WANT: runs the training with a program whose shell body is
# BODY, over the stamp of an earlier run; WANT is "ok" or "fails".
check() {
  printf '#!/bin/sh\n%s\n' "$2" >"$scratch/tolvik"
  chmod +x "$scratch/tolvik"
  mkdir -p "$FAKE_DATA"
  touch "$FAKE_DATA/training.stamp"
  cmake -DTOLVIK="$scratch/tolvik" -DDATA="$FAKE_DATA" -DSTAMP="$FAKE_DATA/training.stamp" \
    -DSOURCE_DIR="$root" -DINPUT="$root/training" -DSCRATCH="$scratch/out" \
    -P "$root/cmake/pgo_train.cmake" >"$scratch/log" 2>&1
  local status=$? got=ok
  [ $status = 0 ] && [ -f "$FAKE_DATA/training.stamp" ] || got=fails
  if [ $status != 0 ] && [ -f "$FAKE_DATA/training.stamp" ]; then got="fails but leaves its stamp"; fi
  if [ "$got" != "$3" ]; then
    echo "--- program that $1: the training run $got, want $3"
    cat "$scratch/log"
    failed=1
  fi
}

check "writes a profile" 'mkdir -p "$FAKE_DATA" && touch "$FAKE_DATA/a.gcda"' ok
check "fails" 'exit 1' fails
check "crashes" 'kill -SEGV $$' fails
check "writes no profile" 'exit 0' fails
check "fails on its fifth run" 'mkdir -p "$FAKE_DATA"; n=$(ls "$FAKE_DATA" | wc -l); [ "$n" -lt 4 ] && touch "$FAKE_DATA/$n.gcda"' fails
exit $failed
