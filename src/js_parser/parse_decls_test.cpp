// Declarations and their redeclaration rules, strict-mode reports, import
// and export statements, and the import records a scan returns.
#include <gtest/gtest.h>

#include "js_parser/parser_test_support.h"

namespace tolvik::js_parser {
namespace {

using testing::js;
using testing::ts;

// One row per redeclaration rule: whether the pair is accepted.
TEST(ParseDecls, RedeclarationRules) {
  // The input is parsed as TypeScript when the flag is set and as JavaScript otherwise. The same
  // text can stand in two rows with different outcomes, as the import of A beside a class A does:
  // a clash in JavaScript, accepted in TypeScript.
  struct Row {
    const char* input;
    bool typescript;
    const char* error;  // empty: accepted
  };
  const Row rows[] = {
      {"var a; var a;", false, ""},
      {"function f(){} var f;", false, ""},
      {"function g() { var a; function a(){} }", false, ""},
      // Sloppy scripts allow it; the output is an ES module, where it clashes.
      {"{ function f(){} function f(){} }", false, "f has already been declared"},
      {"{ function* g(){} function* g(){} }", false, "g has already been declared"},
      {"{ async function h(){} var h; }", false, "h has already been declared"},
      {"let x; let x;", false, "x has already been declared"},
      {"let x; var x;", false, "x has already been declared"},
      {"const c = 1; function c(){}", false, "c has already been declared"},
      {"class K {} var K;", false, "K has already been declared"},
      {"try {} catch (e) { var e; }", false, ""},
      {"function f(a) { let a; }", false, "a has already been declared"},
      {"const g = function g() { let g; };", false, ""},
      {"function f() { var arguments; }", false, ""},
      {"function f() { let arguments; }", false, ""},
      {"import { A } from 'm'; class A {}", false, "A has already been declared"},
      {"import { A } from 'm'; class A {}", true, ""},
      {"enum E {} enum E {}", true, ""},
      {"class C {} namespace C { export const x = 1; }", true, ""},
      {"function n() {} namespace n { export const x = 1; }", true, ""},
      {"class x {} import x = a.b;", true, "x has already been declared"},
      {"class A { get #p() { return 1; } set #p(v) {} }", false, ""},
      {"class A { #p; #p; }", false, "#p has already been declared"},
  };
  for (const auto& row : rows) {
    std::string msgs;
    if (row.typescript) ts(row.input, &msgs);
    else js(row.input, &msgs);
    // Only the first logged line is compared, so a row does not pin down how many errors follow
    // it. Without a newline find gives npos and substr keeps the whole string, so an empty log
    // stays empty.
    std::string first = msgs.substr(0, msgs.find('\n'));
    // An accepted row expects an empty first line, so an unexpected message of another kind fails
    // it too.
    EXPECT_EQ(first, *row.error ? std::string("error: ") + row.error : "") << row.input;
  }
}

TEST(ParseDecls, RedeclarationNoteAndLocations) {
  auto file = testing::parseFile<false, false>("let x;\nlet x;");
  ASSERT_EQ(file->log.msgs.size(), 1u);
  const auto& msg = file->log.msgs[0];
  EXPECT_EQ(msg.data.location->line, 2);
  EXPECT_EQ(msg.data.location->column, 5);
  ASSERT_EQ(msg.notes.size(), 1u);
  EXPECT_EQ(msg.notes[0].text, "x was originally declared here");
  EXPECT_EQ(msg.notes[0].location->line, 1);
  EXPECT_EQ(msg.notes[0].location->column, 5);

  // A declaration without a place in the file (location -1) is reported at
  // its start, and reading the name's range stays inside the source.
  auto other = testing::parseFile<false, false>("const module = 1;");
  // The parser stays usable after the parse, so the clash can be provoked by hand. The current
  // scope is set to the module scope first, because that is where the const lives.
  auto& p = *other->parser;
  p.current_scope = p.module_scope;
  p.declareSymbol(SymbolKind::hoisted, Loc::none(), "module");
  ASSERT_EQ(other->log.msgs.size(), 1u);
  EXPECT_EQ(other->log.msgs[0].data.text, "module has already been declared");
  ASSERT_TRUE(other->log.msgs[0].data.location.has_value());
  // The location -1 has become offset 0, the start of the file.
  EXPECT_EQ(other->log.msgs[0].data.location->offset, 0u);
}

TEST(ParseDecls, HoistedSymbolsShareTheMember) {
  auto file = testing::parseFile<false, false>("var a; var a;");
  auto* member = file->parser->module_scope->members.get("a", file->parser->memberNames());
  ASSERT_NE(member, nullptr);
  // The first a stands at offset 4 and the second at 11. The member therefore holds the later
  // place, although no second symbol was made.
  EXPECT_EQ(member->loc.start, 11);  // moved to the latest declaration
  // Both declarations print the same symbol number, which shows that they share one symbol.
  EXPECT_EQ(js("var a; var a;"), "(var a#0) (var a#0)");
}

TEST(ParseDecls, StrictModeReports) {
  struct Row {
    const char* input;
    const char* error;
    const char* note;
  };
  const Row rows[] = {
      {"'use strict'; var let;", "let is a reserved word and cannot be used in strict mode", ""},
      {"'use strict'; let static = 1;", "static is a reserved word and cannot be used in strict mode", ""},
      {"let static = 1;", "", ""},
  };
  for (const auto& row : rows) {
    // The message text is read straight from the log here, so the expected strings carry no
    // "error: " prefix, unlike those compared through msgs.
    auto file = testing::parseFile<false, false>(row.input);
    std::string first = file->log.msgs.empty() ? "" : file->log.msgs[0].data.text;
    EXPECT_EQ(first, row.error) << row.input;
  }
  // The notes say why the code is strict.
  auto file = testing::parseFile<false, false>("import a from 'b';\nx;");
  auto& p = *file->parser;
  // The strict mode kind is set by hand on the module scope and the scopes below it, so that the
  // report has an import to name as the cause.
  p.module_scope->recursiveSetStrictMode(StrictModeKind::implicit_strict_mode_import);
  // The range is the last character of the source: x stands at 19 and the semicolon at 20. Only
  // the message and its note are checked, not this place.
  p.markStrictModeFeature(StrictModeFeature::eval_or_arguments, Range{Loc{20}, 1}, "eval");
  ASSERT_EQ(file->log.msgs.size(), 1u);
  EXPECT_EQ(file->log.msgs[0].data.text, "Declarations with the name eval cannot be used in strict mode");
  ASSERT_EQ(file->log.msgs[0].notes.size(), 1u);
  EXPECT_EQ(file->log.msgs[0].notes[0].text,
            "This file is implicitly in strict mode because of the \"import\" keyword here");
  EXPECT_EQ(file->log.msgs[0].notes[0].location->offset, 0u);

  // Sloppy code gets the report as well, since the name would fail in the ES module output. The
  // wording differs, and there is no note because nothing in the source made the code strict.
  auto sloppy = testing::parseFile<false, false>("x;");
  sloppy->parser->markStrictModeFeature(StrictModeFeature::eval_or_arguments, Range{Loc{0}, 1}, "eval");
  EXPECT_EQ(sloppy->log.msgs[0].data.text,
            "Declarations with the name eval cannot be used with \"esm\" due to strict mode");
  EXPECT_TRUE(sloppy->log.msgs[0].notes.empty());
}

TEST(ParseDecls, ImportForms) {
  // The tree is the printed form of the parsed statement. A name followed by # and a number is a
  // symbol, so the rows also fix the order in which symbols are made.
  struct Case {
    const char* input;
    const char* tree;
  };
  // An import without a written namespace still gets a namespace symbol named after its path:
  // './a' gives a, and 'm' beside an import clause gives import_m.
  const Case cases[] = {
      {"import './a';", "(import #0 ns=a#0)"},
      {"import d, * as ns from 'm';", "(import #0 ns=ns#0 default=d#1 star)"},
      {"import { a as b, 'c d' as e } from 'm';", "(import #0 ns=import_m#0 a=b#1 c d=e#2)"},
      {"import {} from 'm';", "(import #0 ns=import_m#0)"},
      {"import(x).then(f);", "(call (. (import x) then) f);"},
      {"import.meta.url;", "(. import.meta url);"},
  };
  for (const auto& c : cases) {
    std::string msgs;
    // The log is streamed along with the input, so a tree that differs because of a parse error
    // shows that error at once.
    EXPECT_EQ(js(c.input, &msgs), c.tree) << c.input << "\n" << msgs;
    EXPECT_EQ(msgs, "") << c.input;
  }
  auto bare = testing::parseFile<false, false>("import './a';");
  EXPECT_TRUE((*bare->parser->import_records)[0].was_originally_bare_import);
  auto named = testing::parseFile<false, false>("import { a } from 'm';");
  EXPECT_FALSE((*named->parser->import_records)[0].was_originally_bare_import);
  // Only the imported name a is counted as an import item; the generated namespace symbol is not.
  EXPECT_EQ(named->parser->is_import_item.count(), 1u);
}

TEST(ParseDecls, ExportForms) {
  struct Case {
    const char* input;
    const char* tree;
  };
  // A default export without a name of its own gets the symbol test_default, while a named
  // function keeps its own name, as f does.
  const Case cases[] = {
      {"export const [x, , { y }] = z;", "(export const [x#0 _ {\"y\":y#1}]=z)"},
      {"export { if } from 'm';", "(export-from #0 if>if)"},
      {"export { a as 'b c', d };", "(export-clause a>b c d>d)"},
      {"export * from './x-y.js';", "(export-star #0)"},
      {"export * as ns from './x';", "(export-star #0 as ns)"},
      {"export default function () {}", "(export-default test_default#1 (function (- () {})))"},
      {"export default function f() {}", "(export-default f#2 (function (f#2 () {})))"},
      {"export default 1;", "(export-default test_default#0 1)"},
      {"export default async function () {}", "(export-default test_default#1 (function (async - () {})))"},
      {"export default class {}", "(export-default test_default#0 (class - {}))"},
      {"export async function g() {}", "(export function (async g#2 () {}))"},
      {"export let q = 1;", "(export let q#0=1)"},
      // Without TypeScript, `interface` is an identifier.
      {"export default interface;", "(export-default test_default#0 interface)"},
  };
  for (const auto& c : cases) {
    std::string msgs;
    EXPECT_EQ(js(c.input, &msgs), c.tree) << c.input << "\n" << msgs;
    EXPECT_EQ(msgs, "") << c.input;
  }
  std::string msgs;
  // A keyword is refused here because a local export must refer to a binding. The row with `export
  // { if } from 'm'` passes, since there the name belongs to the other module.
  js("export { if };", &msgs);
  EXPECT_EQ(msgs, "error: Expected identifier but found \"if\"\n");
  // The expression of a default export ends before a comma, so the statement then misses its
  // semicolon. The same string serves all these calls, and the exact comparison relies on js
  // replacing its content.
  js("export default 1, 2;", &msgs);
  EXPECT_EQ(msgs, "error: Expected \";\" but found ,\n");
  js("import { default } from 'm';", &msgs);
  EXPECT_EQ(msgs, "error: Expected \"as\" but found }\n");
  js("import { eval } from 'm';", &msgs);
  EXPECT_EQ(msgs, "error: Cannot use \"eval\" as an identifier here\n");
  EXPECT_EQ(js("function f() { export var a; }", &msgs), "<error>");
}

TEST(ParseDecls, DuplicateExportsAreReported) {
  auto file = testing::parseFile<false, false>("a;");
  auto& p = *file->parser;
  // The two symbols are made by hand and share nothing but the export name given below, so the
  // error must come from recordExport and not from the parse.
  ast::Ref a = p.newSymbol(SymbolKind::hoisted, "a");
  ast::Ref b = p.newSymbol(SymbolKind::hoisted, "b");
  p.recordExport(Loc{0}, "a", a);
  p.recordExport(Loc{0}, "a", b);
  ASSERT_EQ(file->log.msgs.size(), 1u);
  EXPECT_EQ(file->log.msgs[0].data.text, "Multiple exports with the same name a");
  EXPECT_EQ(file->log.msgs[0].notes[0].text, "\"a\" was originally exported here");
  // The first export keeps the name; the second is reported and does not replace it.
  EXPECT_TRUE(p.named_exports.get("a")->ref == a);
}

// The records a scan appends: kinds, ranges and the shared list.
TEST(ParseDecls, ScanImportsRecords) {
  // For a statement, loc is the offset of the path's opening quote and len includes both quotes,
  // so "a" has length 3. For a require call, loc is the offset of the word require and len is 0.
  struct Expected {
    import_record::ImportKind kind;
    int32_t loc;
    int32_t len;
    const char* path;
  };
  using K = import_record::ImportKind;
  std::string text =
      "import \"a\";\n"
      "import b from './b';\n"
      "export * from 'c';\n"
      "export { d } from \"d\";\n"
      "const e = require('e');\n"
      "require('f', g); require(h); foo.require('i');\n"
      "import('j');\n"
      "import x from 'unterminated";
  // The offsets follow from the line lengths. The first line takes 12 characters, so the path of
  // the second, 14 characters in, starts at 26. The fifth line starts at 75 and its require stands
  // 10 further on, at 85.
  std::vector<Expected> expected = {
      {K::stmt, 7, 3, "a"},     {K::stmt, 26, 5, "./b"}, {K::stmt, 47, 3, "c"},
      {K::stmt, 70, 3, "d"},    {K::require, 85, 0, "e"},
  };
  js_ast::Arena arena;
  logger::Log log;
  logger::Source source;
  source.path = fs::Path::init("scan.js");
  source.contents = text;
  source.identifier_name = "scan";
  Parser parser = Parser::init(Parser::Options{}, log, source, nullptr, arena);
  ASSERT_EQ(parser.error, Error::None);
  ScanPassResult result;
  Status st = parser.scanImports(result);
  EXPECT_FALSE(st.ok());  // the last path never closes
  // This must be an ASSERT, since the loop below indexes the records. Further records may follow
  // the five listed ones and are not compared.
  ASSERT_GE(result.import_records.size(), expected.size());
  for (size_t i = 0; i < expected.size(); i++) {
    const auto& r = result.import_records[i];
    EXPECT_EQ(r.kind, expected[i].kind) << i;
    EXPECT_EQ(r.range.loc.start, expected[i].loc) << i;
    EXPECT_EQ(r.range.len, expected[i].len) << i;
    EXPECT_EQ(r.path.text, expected[i].path) << i;
    EXPECT_EQ(r.source_index, import_record::ImportRecord::no_source_index);
  }

  // A second file continues the shared list.
  std::string second = "#!/usr/bin/env node\nimport 'z';";
  logger::Source source2;
  source2.path = fs::Path::init("second.js");
  source2.contents = second;
  // The size before the second scan is also the index of its first new record.
  size_t before = result.import_records.size();
  Parser parser2 = Parser::init(Parser::Options{}, log, source2, nullptr, arena);
  // The log is shared with the failed scan above, so this status must reflect the second source
  // alone. Its hashbang line must not disturb the scan either.
  EXPECT_TRUE(parser2.scanImports(result).ok());
  ASSERT_EQ(result.import_records.size(), before + 1);
  EXPECT_EQ(result.import_records[before].path.text, "z");
}

TEST(ParseDecls, ScanOnlyVariantsFollowTheFlags) {
  // Each row sets one combination of the two flags and must yield one require record, whatever
  // syntax surrounds the call.
  struct Row {
    bool typescript;
    bool jsx;
    const char* text;
  };
  // The same angle bracket means different things: with JSX on, <div/> is an element, and in
  // TypeScript without JSX, <number> is a cast whose operand still has to be scanned.
  const Row rows[] = {
      {true, true, "const a = <div/>; let b: number = require('x');"},
      {true, false, "let b = <number>require('x');"},
      {false, true, "const a = <div/>; require('x');"},
      {false, false, "require('x');"},
  };
  for (const auto& row : rows) {
    js_ast::Arena arena;
    logger::Log log;
    logger::Source source;
    std::string text = row.text;
    source.contents = text;
    Parser::Options options;
    options.typescript = row.typescript;
    options.jsx.parse = row.jsx;
    Parser parser = Parser::init(options, log, source, nullptr, arena);
    ScanPassResult result;
    EXPECT_TRUE(parser.scanImports(result).ok()) << row.text;
    ASSERT_EQ(result.import_records.size(), 1u) << row.text;
    EXPECT_EQ(result.import_records[0].kind, import_record::ImportKind::require);
  }
}

}  // namespace
}  // namespace tolvik::js_parser
