#!/usr/bin/env bash
# Runs the built tolvik on every fixture case under this directory and
# compares standard output, standard error, the exit status and any expected
# output files exactly.
#
# A case is a directory holding:
#   args      the arguments, one per line (an empty line is an empty argument)
#   files/    optional: the project, copied to a scratch working directory
#   stdout, stderr, status   what the run must print and return (stdout may
#             be left out when a node file checks what the code does)
#   expect/   optional: files the run must leave in the working directory
#   node      optional: what `node` prints when it runs the standard output
#             as an ES module
# The "Completed in {d}ms" line is normalised to "Completed in Nms", the
# tracing block's and the scan's nanosecond counts to N, and the scratch
# directory's path to "<ROOT>" before comparing.
set -uo pipefail
tolvik=$(realpath "$1")
here=$(cd "$(dirname "$0")" && pwd)
filter=${2:-}
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
failed=0
count=0

normalise() {
  sed -e "s#$2#<ROOT>#g" -e 's/Completed in [0-9]*ms/Completed in Nms/' \
    -e 's/^\(Resolve time: *\)-\{0,1\}[0-9]*$/\1N/' -e 's/^\(Parsing time: *\)-\{0,1\}[0-9]*$/\1N/' \
    -e 's/^JSON printing took: -\{0,1\}[0-9]*$/JSON printing took: N/' "$1"
}

for case in "$here"/*/; do
  name=$(basename "$case")
  [ -f "$case/args" ] || continue
  [ -z "$filter" ] || [[ "$name" == *"$filter"* ]] || continue
  count=$((count + 1))
  work="$scratch/$name"
  mkdir -p "$work"
  [ -d "$case/files" ] && cp -R "$case/files/." "$work/"
  mapfile -t args < "$case/args"
  (cd "$work" && "$tolvik" "${args[@]}" >"$scratch/$name.out" 2>"$scratch/$name.err")
  echo $? >"$scratch/$name.status"
  ok=1
  for stream in stdout stderr status; do
    # A self-checking case may leave out the printed code itself.
    [ "$stream" = stdout ] && [ -f "$case/node" ] && [ ! -f "$case/stdout" ] && continue
    case $stream in stdout) got="$scratch/$name.out" ;; stderr) got="$scratch/$name.err" ;; status) got="$scratch/$name.status" ;; esac
    if ! diff -u <(cat "$case/$stream" 2>/dev/null) <(normalise "$got" "$work") >"$scratch/diff"; then
      echo "--- $name: $stream differs"
      cat "$scratch/diff"
      ok=0
    fi
  done
  if [ -d "$case/expect" ]; then
    while IFS= read -r -d '' file; do
      rel=${file#"$case/expect/"}
      if ! diff -u "$file" "$work/$rel" >"$scratch/diff" 2>&1; then
        echo "--- $name: output file $rel differs"
        cat "$scratch/diff"
        ok=0
      fi
    done < <(find "$case/expect" -type f -print0)
  fi
  if [ -f "$case/node" ]; then
    # The code must load as printed: code on standard output defines the
    # runtime helpers it uses.
    cp "$scratch/$name.out" "$work/__stdout.mjs"
    if ! diff -u "$case/node" <(cd "$work" && node __stdout.mjs 2>&1) >"$scratch/diff"; then
      echo "--- $name: node output differs"
      cat "$scratch/diff"
      ok=0
    fi
  fi
  [ $ok = 1 ] || failed=$((failed + 1))
done

echo "e2e: $((count - failed)) of $count cases passed"
[ $failed = 0 ]
