# Tests that need the shared corpus record each skip for want of it in one
# folder; ctest empties it before a run and reports on it after the run, in
# one line, failing under CI (tests/corpus_skips.sh).
set(TOLVIK_CORPUS_SKIPS ${CMAKE_BINARY_DIR}/corpus-skips)
set(skips_script ${CMAKE_SOURCE_DIR}/tests/corpus_skips.sh)
file(WRITE ${CMAKE_BINARY_DIR}/CTestCustom.cmake
  "set(CTEST_CUSTOM_PRE_TEST \"sh \\\"${skips_script}\\\" clear \\\"${TOLVIK_CORPUS_SKIPS}\\\"\")\n"
  "set(CTEST_CUSTOM_POST_TEST \"sh \\\"${skips_script}\\\" report \\\"${TOLVIK_CORPUS_SKIPS}\\\"\")\n")

# A test run by a script (add_test) that reads the corpus: after
# tolvik_corpus_test(NAME) it finds the corpus at $TOLVIK_CORPUS_DIR, and when
# what it needs is missing it skips so:
#   echo "no corpus at $TOLVIK_CORPUS_DIR" > "$TOLVIK_CORPUS_SKIPS/NAME"; exit 77
function(tolvik_corpus_test name)
  set_property(TEST ${name} PROPERTY SKIP_RETURN_CODE 77)
  set_property(TEST ${name} APPEND PROPERTY ENVIRONMENT
    "TOLVIK_CORPUS_DIR=${TOLVIK_CORPUS_DIR}" "TOLVIK_CORPUS_SKIPS=${TOLVIK_CORPUS_SKIPS}")
endfunction()
