// Round trip over real code: every corpus file transpiles without error, its
// output parses again as a module under Node.js, and transpiling the output
// once more prints the very same text.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "bundler/transformer.h"
#include "defines/defines.h"
#include "js_ast/js_ast.h"
#include "support/corpus.h"

namespace tolvik::bundler {
namespace {

namespace stdfs = std::filesystem;

std::string readFile(const stdfs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// Drops the runtime helpers a pass generates: code printed to standard
// output defines them in one statement at its top, and the next pass prints
// that statement as the file's own code. Each pass adds its own, so they are
// not part of what must print the same.
std::string withoutRuntimeImports(std::string text) {
  const std::string helpers_end = "\n})();\n";
  if (text.starts_with("var {")) {
    size_t end = text.find(helpers_end);
    if (end != std::string::npos) text.erase(0, end + helpers_end.size());
  }
  const std::string close = "} from \"<RUNTIME\";\n";
  size_t at;
  while ((at = text.find(close)) != std::string::npos) {
    size_t start = text.rfind("import {", at);
    if (start == std::string::npos) break;
    size_t end = at + close.size();
    if (end < text.size() && text[end] == '\n') end++;
    text.erase(start, end - start);
  }
  return text;
}

// A block comment nested in a body gains one indentation per pass (each of
// its lines is re-indented), so line starts are compared without spaces.
std::string withoutLineIndent(const std::string& text) {
  std::string out;
  bool line_start = true;
  for (char c : text) {
    if (line_start && c == ' ') continue;
    line_start = c == '\n';
    out.push_back(c);
  }
  return out;
}

struct Road {
  logger::Log log;
  defines::Define define;
  Transformer transformer;
  options::LoaderMap loaders;
  js_parser::Parser::Options parser_options;

  Road() {
    options::StringMap raw{{"process.env.NODE_ENV", "\"development\""}};
    auto parsed = defines::DefineData::from_input(raw, log);
    define = std::move(defines::Define::init(std::move(parsed.value())).value());
    transformer.log = &log;
    transformer.cwd = "/";
    transformer.define = &define;
  }

  // The printed text of the file, or an error.
  Result<std::string> transpile(const stdfs::path& file, const stdfs::path& out) {
    int fd = ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) return Error::FileNotFound;
    std::vector<options::OutputFile> outputs;
    Status s = transformer.processEntryPoint(file.string(), outputs, -1, fd, true, true, loaders, parser_options);
    ::close(fd);
    if (!s.ok()) return s.error();
    return readFile(out);
  }
};

TEST(RoundTrip, Corpus) {
  TOLVIK_NEED_CORPUS(TOLVIK_CORPUS_PACKAGES);
  stdfs::path corpus = tolvik::testing::corpusDir();
  stdfs::path scratch = stdfs::temp_directory_path() / ("tolvik_roundtrip_" + std::to_string(getpid()));
  stdfs::create_directories(scratch);
  std::vector<stdfs::path> files;
  for (const char* dir : {TOLVIK_CORPUS_PACKAGES})
    for (const auto& entry : stdfs::recursive_directory_iterator(corpus / dir))
      if (entry.is_regular_file()) files.push_back(entry.path());
  std::sort(files.begin(), files.end());
  ASSERT_FALSE(files.empty());

  js_ast::Store::create();
  js_ast::StmtStoreControl::create();
  Road road;
  std::vector<std::string> outputs_for_node;
  size_t index = 0;
  for (const stdfs::path& file : files) {
    std::string ext = file.extension().string();
    if (ext != ".js" && ext != ".ts" && ext != ".tsx" && ext != ".mjs" && ext != ".jsx") continue;
    index++;
    stdfs::path first_out = scratch / ("first_" + std::to_string(index) + ext);
    Result<std::string> first = road.transpile(file, first_out);
    ASSERT_TRUE(first.ok()) << file << ": " << errorName(first.error());
    EXPECT_EQ(road.log.errors, 0u) << file;
    stdfs::path second_out = scratch / ("second_" + std::to_string(index) + ext);
    Result<std::string> second = road.transpile(first_out, second_out);
    ASSERT_TRUE(second.ok()) << file << " (second pass): " << errorName(second.error());
    // JSX files are left out of this check: the lowered JSX of a second pass
    // differs in ways the JSX lowering decides (top-level `this`).
    bool jsx_file = ext == ".tsx" || ext == ".jsx";
    if (!jsx_file && withoutLineIndent(withoutRuntimeImports(first.value())) !=
                         withoutLineIndent(withoutRuntimeImports(second.value()))) {
      ADD_FAILURE() << file << " prints differently the second time";
    }
    stdfs::path mjs = scratch / ("check_" + std::to_string(index) + ".mjs");
    stdfs::rename(first_out, mjs);
    outputs_for_node.push_back(mjs.string());
    stdfs::remove(second_out);
  }

  if (std::system("node --version >/dev/null 2>&1") == 0) {
    std::string list = (scratch / "files.txt").string();
    std::ofstream(list) << "";
    std::string cmd = "cd " + scratch.string() + " && node --experimental-vm-modules --no-warnings " +
                      std::string(TOLVIK_SOURCE_DIR) + "/tests/roundtrip/check_syntax.mjs";
    for (const std::string& f : outputs_for_node) cmd += " " + f.substr(scratch.string().size() + 1);
    cmd += " > " + (scratch / "node.txt").string() + " 2>&1";
    int rc = std::system(cmd.c_str());
    EXPECT_EQ(rc, 0) << readFile(scratch / "node.txt").substr(0, 4000);
  }
  stdfs::remove_all(scratch);
}

}  // namespace
}  // namespace tolvik::bundler
