// Tests that read the shared corpus of real npm code begin with
//   TOLVIK_NEED_CORPUS("lodash-es", "large/three.core.js");
// naming the folders and files below the corpus root they read (none: only
// the root). When one is missing the test is skipped and the skip is
// recorded, so that the test run ends with one line counting such skips and
// CI fails on them (tests/corpus_skips.sh). A test run by a script does the
// same by hand: see tolvik_corpus_test() in cmake/corpus_skips.cmake.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <optional>
#include <string>

namespace tolvik::testing {

inline std::filesystem::path corpusDir() { return TOLVIK_CORPUS_DIR; }

// The corpus folders of npm packages' code; the corpus also holds parser
// test cases (test262-parser-public), many of which are meant to fail.
#define TOLVIK_CORPUS_PACKAGES "large", "three-src", "lodash-es", "rxjs-src", "blueprint-src"

// Why the running test cannot run, or nothing when the corpus holds every
// path; the reason goes to a file named after the test in the skip folder.
inline std::optional<std::string> missingCorpus(std::initializer_list<const char*> paths) {
  namespace fsys = std::filesystem;
  std::string why;
  if (!fsys::is_directory(corpusDir())) why = "no corpus at " + corpusDir().string();
  for (const char* path : paths)
    if (why.empty() && !fsys::exists(corpusDir() / path)) why = "the corpus lacks " + std::string(path);
  if (why.empty()) return std::nullopt;
  const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
  std::string name = std::string(test->test_suite_name()) + "." + test->name();
  for (char& c : name)
    if (c == '/') c = '_';  // parametrised tests have slashes in their names
  std::error_code ignored;
  fsys::create_directories(TOLVIK_CORPUS_SKIPS_DIR, ignored);
  std::ofstream(fsys::path(TOLVIK_CORPUS_SKIPS_DIR) / name) << why << '\n';
  return why;
}

}  // namespace tolvik::testing

#define TOLVIK_NEED_CORPUS(...)                                                                 \
  do {                                                                                          \
    if (auto tolvik_corpus_missing = ::tolvik::testing::missingCorpus({__VA_ARGS__}))           \
      GTEST_SKIP() << *tolvik_corpus_missing;                                                   \
  } while (0)
