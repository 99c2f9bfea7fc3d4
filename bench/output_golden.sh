#!/usr/bin/env bash
# Writes every output tolvik makes of the corpus into one directory, so that
# two builds of the program can be compared byte for byte (diff -r) before
# and after a change that must not change the output:
#   each file of large/ transformed to standard output (--resolve disable),
#   each tree transformed file by file into an output directory,
#   each tree built from its entry point with --resolve dev,
# with the summary and messages on standard error beside them (the timing
# lines dropped).
#
# Usage: bench/output_golden.sh OUTDIR [tolvik-binary]
set -euo pipefail
export LC_ALL=C
root=$(cd "$(dirname "$0")/.." && pwd)
out=${1:?usage: output_golden.sh OUTDIR [tolvik]}
tolvik=$(readlink -f "${2:-$root/build/release/tolvik}")
corpus=$(readlink -f "${TOLVIK_CORPUS_DIR:-$root/../shared/corpus}")
mkdir -p "$out"
out=$(readlink -f "$out")

untimed() { grep -Ev '^(Completed in|Resolve time:|Parsing time:) ' || true; }

mkdir -p "$out/large"
for f in "$corpus"/large/*; do
  name=$(basename "$f")
  (cd "$corpus/large" && "$tolvik" --resolve disable "$name" >"$out/large/$name" 2>"$out/large/$name.stderr") || echo "exit $?" >>"$out/large/$name.stderr"
done

# Entry points of the --resolve dev builds, one per tree.
declare -A entry=([lodash-es]=lodash.js [three-src]=Three.js [rxjs-src]=index.ts [blueprint-src]=index.ts)
for tree in lodash-es three-src rxjs-src blueprint-src; do
  pushd "$corpus/$tree" >/dev/null
  rm -rf "$out/transform/$tree" "$out/dev/$tree"
  mkdir -p "$out/transform/$tree" "$out/dev/$tree"
  find . -type f \( -name '*.js' -o -name '*.ts' -o -name '*.tsx' -o -name '*.jsx' \) | sort | sed 's|^\./||' >"$out/transform/$tree.files"
  xargs -a "$out/transform/$tree.files" -d '\n' "$tolvik" --resolve disable --outdir "$out/transform/$tree" \
    2>&1 >/dev/null | untimed >"$out/transform/$tree.stderr" || true
  "$tolvik" --resolve dev "${entry[$tree]}" --outdir "$out/dev/$tree" 2>&1 >/dev/null | untimed >"$out/dev/$tree.stderr" || true
  popd >/dev/null
done
echo "outputs of $tolvik in $out"
