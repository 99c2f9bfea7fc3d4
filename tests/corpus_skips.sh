#!/bin/sh
# Run by ctest before and after the tests (CTestCustom.cmake in the build
# directory). A test that needs the shared corpus and finds it missing leaves
# one file in DIR, named after the test and holding the reason on one line
# (tests/support/corpus.h, tolvik_corpus_test() in cmake/corpus_skips.cmake).
#   corpus_skips.sh clear DIR    empties the folder before the run
#   corpus_skips.sh report DIR   prints one line counting the skips and why;
#                                under CI (CI set, not "false") a skip fails
set -eu
mode=$1
dir=$2
if [ "$mode" = clear ]; then
  rm -rf "$dir"
  mkdir -p "$dir"
  exit 0
fi
[ -d "$dir" ] || exit 0
count=$(find "$dir" -type f | wc -l)
[ "$count" -gt 0 ] || exit 0
why=$(find "$dir" -type f -exec head -n 1 {} \; | sort -u | paste -s -d ';' - | sed 's/;/; /g')
if [ "$count" = 1 ]; then what="1 test that needs the corpus was"; else what="$count tests that need the corpus were"; fi
echo "$what skipped: $why"
if [ -n "${CI:-}" ] && [ "${CI}" != false ]; then
  echo "CI has the corpus, so no test may skip for want of it" >&2
  exit 1
fi
