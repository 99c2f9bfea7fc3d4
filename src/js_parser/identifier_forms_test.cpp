// An identifier is kept in its node word, or in a record when its ref does
// not fit there. A write that reaches only a copy of a node is lost in the
// first form and reaches the tree in the second, so the printed module and
// the messages must not depend on the form: test builds can put every
// identifier in a record, and these programs and the corpus's trees are
// printed both ways.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "defines/defines.h"
#include "js_parser/parse_test_support.h"
#include "support/corpus.h"

namespace tolvik::js_parser {
namespace {

#ifndef NDEBUG

using testing::Lang;

std::string printed(std::string_view code, Lang lang, const defines::Define* define, bool records_only) {
  js_ast::E::Identifier::records_only = records_only;
  auto parsed = testing::parse(code, lang, {}, lang == Lang::ts || lang == Lang::tsx ? "/p/input.ts" : "/p/input.js",
                               define);
  js_ast::E::Identifier::records_only = false;
  return parsed->print(false) + "\n-- messages --\n" + parsed->messages();
}

void expectSameInBothForms(std::string_view code, Lang lang, const defines::Define* define = nullptr) {
  std::string in_words = printed(code, lang, define, false);
  EXPECT_EQ(in_words.find("<no tree>"), std::string::npos) << in_words;
  EXPECT_EQ(in_words, printed(code, lang, define, true)) << code;
}

TEST(IdentifierForms, EveryWriteReachesTheTree) {
  struct Case {
    const char* code;
    Lang lang;
  };
  const Case cases[] = {
      // The visit binds every name; `with` marks the names it may reach.
      {"with (o) { a; a = 1; f(); }\nlet b = 1; b++; [b, c] = [c, b]; ({b, d: {e}} = o);", Lang::js},
      // Deleting a name, a property, a declared name.
      {"var x; delete x; delete y; delete o.p; delete o[k]; delete (0, z);", Lang::js},
      {"function f(a, ...r) { return arguments.length + a + r; }\nclass C { #x = 1; static y = C; m() { return this.#x; } }",
       Lang::js},
      {"x ?\?= y; a?.b.c?.(d); label: for (const k of ks) { if (k) continue label; break; }\neval(\"x\");", Lang::js},
      // Imports are rewritten where used; assigning to one is an error.
      {"import d, { a as b } from \"m\"; import * as ns from \"n\";\nb(); ns.x(); d = 1; export { b as c };", Lang::js},
      {"exports.a = 1; module.exports = { b: require(\"x\") }; this.c = 2;", Lang::js},
      // Names exported inside a namespace and enum members are rewritten.
      {"namespace N { export let a = 1; export function f() { return a; } a = 2; }\n"
       "enum E { A, B = A + 1 } let v = E.B + N.a;",
       Lang::ts},
      {"import x = require(\"y\"); import type { T } from \"t\"; let t: T = x; export default t;", Lang::ts},
      {"const el = <><A.b c={d} {...e}>{f}</A.b></>;", Lang::jsx},
  };
  for (const Case& c : cases) expectSameInBothForms(c.code, c.lang);
}

TEST(IdentifierForms, DefinesReplaceAndMarkNamesAlike) {
  options::StringMap raw = {{"process.env.NODE_ENV", "\"production\""}, {"DEBUG", "myDebug"}, {"FLAG", "false"}};
  logger::Log log;
  auto parsed_defines = defines::DefineData::from_input(raw, log);
  ASSERT_TRUE(parsed_defines.ok());
  auto define = defines::Define::init(std::move(parsed_defines.value()));
  ASSERT_TRUE(define.ok());
  expectSameInBothForms("DEBUG(); x = DEBUG; y = process.env.NODE_ENV; FLAG = 2; delete DEBUG; Object.keys(o);",
                        Lang::js, &define.value());
}

std::string readFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

TEST(IdentifierForms, CorpusTreesPrintTheSameInBothForms) {
  TOLVIK_NEED_CORPUS("lodash-es", "rxjs-src", "blueprint-src");
  std::vector<std::filesystem::path> files;
  for (const char* folder : {"lodash-es", "rxjs-src", "blueprint-src"}) {
    for (const auto& entry : std::filesystem::recursive_directory_iterator(tolvik::testing::corpusDir() / folder)) {
      std::string ext = entry.path().extension().string();
      if (entry.is_regular_file() && (ext == ".js" || ext == ".ts" || ext == ".tsx")) files.push_back(entry.path());
    }
  }
  std::sort(files.begin(), files.end());
  ASSERT_FALSE(files.empty());
  size_t differing = 0, printed_trees = 0;
  for (const auto& path : files) {
    std::string ext = path.extension().string();
    Lang lang = ext == ".ts" ? Lang::ts : ext == ".tsx" ? Lang::tsx : Lang::jsx;
    std::string text = readFile(path);
    std::string in_words = printed(text, lang, nullptr, false);
    if (in_words.find("<no tree>") == std::string::npos) printed_trees++;
    if (in_words != printed(text, lang, nullptr, true)) {
      ADD_FAILURE() << path << " prints differently with every identifier in a record";
      if (++differing == 5) break;
    }
  }
  EXPECT_EQ(printed_trees, files.size());
}

#endif

}  // namespace
}  // namespace tolvik::js_parser
