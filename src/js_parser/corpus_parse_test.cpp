// Real npm code through the whole parser: every file parses end to end,
// and parsing it again after the node stores were reset gives the same tree.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "js_parser/parse_test_support.h"
#include "support/corpus.h"

namespace tolvik::js_parser {
namespace {

using testing::Lang;

std::string readFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

Lang langFor(const std::filesystem::path& path) {
  std::string ext = path.extension().string();
  if (ext == ".ts") return Lang::ts;
  if (ext == ".tsx") return Lang::tsx;
  // .js files are read with the JSX loader, as the build does.
  return Lang::jsx;
}

std::vector<std::filesystem::path> corpusFiles(const std::vector<std::string>& folders) {
  std::vector<std::filesystem::path> files;
  for (const std::string& folder : folders) {
    std::filesystem::path dir = tolvik::testing::corpusDir() / folder;
    if (!std::filesystem::exists(dir)) continue;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(dir)) {
      if (!entry.is_regular_file()) continue;
      std::string ext = entry.path().extension().string();
      if (ext == ".js" || ext == ".ts" || ext == ".tsx" || ext == ".mjs") files.push_back(entry.path());
    }
  }
  std::sort(files.begin(), files.end());
  return files;
}

// Parses every file twice across a store reset and compares the printed
// trees; a file that logs an error counts as a failure.
void parseAll(const std::vector<std::filesystem::path>& files) {
  size_t failures = 0;
  for (const auto& file : files) {
    std::string code = readFile(file);
    Lang lang = langFor(file);
    std::string first;
    {
      auto parsed = testing::parse(code, lang, {}, file.string());
      if (!parsed->ok || parsed->log.hasErrors()) {
        ADD_FAILURE() << file << "\n" << parsed->messages().substr(0, 2000);
        if (++failures > 10) return;
        continue;
      }
      first = parsed->print(false);
    }
    auto again = testing::parse(code, lang, {}, file.string());
    ASSERT_TRUE(again->ok) << file;
    if (again->print(false) != first) {
      ADD_FAILURE() << file << ": the second parse printed differently";
      if (++failures > 10) return;
    }
    // What the parser produced must itself be valid JavaScript.
    auto output = testing::parse(first, Lang::js, {}, file.string());
    if (!output->ok || output->log.hasErrors()) {
      ADD_FAILURE() << file << ": the output does not parse:\n" << output->messages().substr(0, 2000);
      if (++failures > 10) return;
    }
  }
}

TEST(CorpusParse, JavaScriptPackages) {
  TOLVIK_NEED_CORPUS("three-src", "lodash-es");
  auto files = corpusFiles({"three-src", "lodash-es"});
  ASSERT_FALSE(files.empty());
  parseAll(files);
}

TEST(CorpusParse, TypeScriptPackages) {
  TOLVIK_NEED_CORPUS("rxjs-src", "blueprint-src");
  auto files = corpusFiles({"rxjs-src", "blueprint-src"});
  ASSERT_FALSE(files.empty());
  parseAll(files);
}

TEST(CorpusParse, LargeFiles) {
  TOLVIK_NEED_CORPUS("large/three.core.js", "large/react-dom.development.js", "large/Schema.ts",
                     "large/effect-internal.ts", "large/popoverNext.test.tsx");
  std::vector<std::filesystem::path> files;
  for (const char* name : {"three.core.js", "react-dom.development.js", "Schema.ts", "effect-internal.ts",
                           "popoverNext.test.tsx"})
    files.push_back(tolvik::testing::corpusDir() / "large" / name);
  parseAll(files);
}

}  // namespace
}  // namespace tolvik::js_parser
