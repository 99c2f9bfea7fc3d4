// Every JavaScript and TypeScript file of the corpus's packages lexes without a message,
// with tokens in order that never overlap.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "../bench/lexer_driver.h"
#include "support/corpus.h"

namespace tolvik::js_lexer {
namespace {

namespace fsys = std::filesystem;

TEST(JsLexerCorpus, EveryFileLexesCleanly) {
  TOLVIK_NEED_CORPUS(TOLVIK_CORPUS_PACKAGES);
  size_t files = 0;
  for (const char* folder : {TOLVIK_CORPUS_PACKAGES}) {
    for (const auto& entry : fsys::recursive_directory_iterator(tolvik::testing::corpusDir() / folder)) {
      if (!entry.is_regular_file()) continue;
      const std::string ext = entry.path().extension().string();
      // JSX text needs the parser to tell it from code.
      if (ext != ".js" && ext != ".ts") continue;
      std::ifstream in(entry.path(), std::ios::binary);
      std::stringstream ss;
      ss << in.rdbuf();
      const std::string text = ss.str();

      logger::Log log;
      logger::Source source;
      source.contents = text;
      js_ast::Arena arena;
      Lexer lx = Lexer::initWithoutScanning(log, source, arena);
      lexer_driver::Counts counts;
      Status status = lexer_driver::lexAll(lx, counts);
      EXPECT_TRUE(status.ok()) << entry.path() << " at " << lx.start;
      EXPECT_TRUE(log.msgs.empty()) << entry.path() << ": " << (log.msgs.empty() ? "" : log.msgs[0].data.text);
      EXPECT_EQ(lx.end, text.size()) << entry.path();
      files++;
    }
  }
  EXPECT_GT(files, 1000u);
}

}  // namespace
}  // namespace tolvik::js_lexer
