// Every file of the corpus's real packages must go through the parse
// pass without an error message or an error value, both as a full parse pass
// and as an import scan.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "js_parser/parser_test_support.h"
#include "support/corpus.h"

namespace tolvik::js_parser {
namespace {

namespace fsys = std::filesystem;

// Binary mode keeps line endings as they are on disk, so the parser sees the file's exact bytes.
std::string readFile(const fsys::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// The two flags pick the parser variant for the full parse and fill the options for the import
// scan, so both passes read the file as the same language.
struct CorpusFile {
  fsys::path path;
  bool typescript;
  bool jsx;
};

std::vector<CorpusFile> corpusFiles() {
  std::vector<CorpusFile> files;
  for (const char* folder : {TOLVIK_CORPUS_PACKAGES}) {
    for (const auto& entry : fsys::recursive_directory_iterator(tolvik::testing::corpusDir() / folder)) {
      if (!entry.is_regular_file()) continue;
      // Only the last suffix counts: "a.d.ts" gives ".ts" and is included, while files such as
      // ".mjs" match none of the tests and are skipped.
      std::string ext = entry.path().extension().string();
      // .js files take the JSX loader, as the build does.
      if (ext == ".js") files.push_back({entry.path(), false, true});
      if (ext == ".ts") files.push_back({entry.path(), true, false});
      if (ext == ".tsx") files.push_back({entry.path(), true, true});
    }
  }
  // Directory iteration has no specified order; sorting makes failures appear in the same order on
  // each run.
  std::sort(files.begin(), files.end(), [](const CorpusFile& a, const CorpusFile& b) { return a.path < b.path; });
  return files;
}

// Returns an empty string on success, as scanOne does, or else the error name and the logged
// messages.
template <bool TS, bool JSX>
std::string parseOne(const std::string& text) {
  auto file = testing::parseFile<TS, JSX>(text);
  if (file->error != Error::None || file->log.errors > 0)
    return std::string(errorName(file->error)) + "\n" + file->messages();
  return "";
}

std::string scanOne(const CorpusFile& f, const std::string& text, ScanPassResult& result) {
  js_ast::Arena arena;
  logger::Log log;
  logger::Source source;
  std::string path_text = f.path.string();
  source.path = fs::Path::init(path_text);
  source.contents = text;
  source.identifier_name = "file";
  Parser::Options options;
  options.typescript = f.typescript;
  options.jsx.parse = f.jsx;
  Parser parser = Parser::init(options, log, source, nullptr, arena);
  if (parser.error != Error::None) return "init failed";
  Status st = parser.scanImports(result);
  // Checks the log too, so a scan that returns ok but logged an error still counts as a failure.
  if (!st.ok() || log.errors > 0) {
    std::string out = std::string(errorName(st.error()));
    for (auto& m : log.msgs) out += "\n" + m.data.text;
    return out;
  }
  return "";
}

TEST(ParserCorpus, EveryFileParsesAndScans) {
  TOLVIK_NEED_CORPUS(TOLVIK_CORPUS_PACKAGES);
  auto files = corpusFiles();
  size_t failures = 0;
  ScanPassResult scan;
  for (const auto& f : files) {
    std::string text = readFile(f.path);
    std::string problem;
    // corpusFiles gives no entry with both flags false, so the last branch is the .js case.
    if (f.typescript && f.jsx) problem = parseOne<true, true>(text);
    else if (f.typescript) problem = parseOne<true, false>(text);
    else problem = parseOne<false, true>(text);
    // Scans only what parsed, so a file is counted at most once.
    if (problem.empty()) problem = scanOne(f, text, scan);
    if (!problem.empty()) {
      failures++;
      // Past 400 failures the reports stop but the count goes on, for the total below.
      if (failures <= 400) ADD_FAILURE() << f.path << ": " << problem.substr(0, 600);
    }
    // Runs after failed files too; the problem text is a string of its own.
    js_ast::resetStores();
  }
  EXPECT_EQ(failures, 0u) << "of " << files.size() << " files";
  // Guards against a scan that raises no error because it finds no imports.
  EXPECT_GT(scan.import_records.size(), 1000u);
}

}  // namespace
}  // namespace tolvik::js_parser
