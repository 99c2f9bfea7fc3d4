// Source to exact output: real syntax through the parse pass and the
// printer, one table per behaviour. (TypeScript and JSX lowering belong to
// the visit pass; these cases are plain JavaScript.)
#include <gtest/gtest.h>

#include <string>

#include "js_parser/parser_test_support.h"
#include "js_printer/js_printer.h"

namespace tolvik::js_printer {
namespace {

// Takes one source through the parser and the printer and returns the printed text. A parse error
// is recorded as a failed expectation and yields a marker string, so the remaining rows of the
// table still run and no tree of a failed parse is printed.
std::string printSource(std::string_view text) {
  auto file = js_parser::testing::parseFile<false, false>(text);
  EXPECT_EQ(file->error, Error::None) << text << "\n" << file->messages();
  if (file->error != Error::None) return "<parse error>";
  auto& p = *file->parser;
  // All statements go into a single part. The tree below only views it through a span, so the part
  // must outlive the printInto call.
  js_ast::Part part;
  part.stmts = file->stmts;
  js_ast::Symbol::Map map = js_ast::Symbol::Map::initList(std::span<js_ast::Symbol>(p.symbols), p.namespace_aliases);
  // names_let is not set here. The `(let[a])` rows depend on it, as printExprStmt asks
  // startsWithLetIndex only when it is true.
  Tree tree{std::span<const js_ast::Part>(&part, 1), *p.import_records};
  Buffer buffer;
  Writer writer(&buffer);
  // The final false is strip_imports; with true the import and export rows would lose those
  // statements.
  EXPECT_TRUE(printInto(writer, tree, map, file->source, Options{}, false).ok());
  // Copied into a string because the buffer ends with this function.
  std::string out(buffer.view());
  // Comes after the last use of the tree; the result is a string of its own by now.
  js_ast::resetStores();
  return out;
}

struct Case {
  const char* source;
  // The whole text, compared byte for byte, final newline included.
  const char* output;
};

// Each row gets a fresh Printer, whose previous statement starts as s_empty, so a leading class or
// export has no blank line before it.
void check(std::initializer_list<Case> cases) {
  for (const Case& c : cases) EXPECT_EQ(printSource(c.source), c.output) << c.source;
}

// The statement after an import is followed by a blank line. A kind's tag is stored only once its
// statement is done, so in the `function f` row the inner return still sees the import and gets a
// blank line too, and then the function gets its own.
TEST(PrintSource, Statements) {
  check({
      {"import a from \"./a.js\"; const b = 1; const c = 2;", "import a from \"./a.js\";\nconst b = 1;\n\nconst c = 2;\n"},
      {"import a from \"./a.js\"; function f() { return 1; }",
       "import a from \"./a.js\";\nfunction f() {\n  return 1;\n\n}\n\n"},
      {"export {a}; export {b}; var a, b;", "export {a};\nexport {b};\nvar a, b;\n"},
      {"const a = 1; export {a};", "const a = 1;\n\nexport {a};\n"},
      {"for (;;) x();", "for (;; )\n  x();\n"},
      {"for (let i = 0; i; i--) {}", "for (let i = 0;i; i--) {\n}\n"},
      {"if (a) if (b) c();", "if (a) {\n  if (b)\n    c();\n}\n"},
      {"if (a) b(); else if (c) d(); else { e(); }", "if (a)\n  b();\nelse if (c)\n  d();\nelse {\n  e();\n}\n"},
      {"function* g() {}", "function*  g() {\n}\n"},
      {"export default function* () {}", "export default function* () {\n}\n"},
      {"switch (x) { case 1: { a(); } default: }", "switch (x) {\n  case 1: {\n    a();\n  }\n  default:\n}\n"},
      {"try { a() } catch { b() } finally { c() }", "try {\n  a();\n} catch {\n  b();\n} finally {\n  c();\n}\n"},
      {"do x(); while (y)", "do\n  x();\nwhile (y);\n"},
      {"a: for (const k in o) { continue a; }", "a:\n  for (const k in o) {\n    continue a;\n  }\n"},
      {"for await (const x of y) ;", "for await (const x of y)\n  ;\n"},
      {"for (let of of []) ;", "for (let of of [])\n  ;\n"},
      {"class A extends B { x = 1; m() {} static s = 2 }",
       "class A extends B {\n  x = 1;\n  m() {\n  }\n  static s = 2;\n}\n"},
      {"x = ['it\\'s', '\\0x', 'say \"hi\"', \"\\u0041\"]", "x = [\"it\\'s\", \"\\0x\", \"say \\\"hi\\\"\", \"A\"];\n"},
      // Directives print as written (escapes would give "use strict" an
      // effect it did not have); a string statement after them stays an
      // expression, in parentheses.
      {"'it\\'s'; 'use\\x20strict'; 'a'; 'say \"hi\"'; x(); ('b').c;",
       "\"it\\'s\";\n\"use\\x20strict\";\n\"a\";\n'say \"hi\"';\nx();\n\"b\".c;\n"},
      {"x(); (\"use strict\").length; (let[a]); (let[a].b = 1); (let.a);",
       "x();\n\"use strict\".length;\n(let[a]);\n(let[a].b = 1);\nlet.a;\n"},
  });
}

// A comma operator is preceded by a space only after an identifier byte, digits included: `a , b`
// but `f(), g()`. Operands of a binary operator print with "in" forbidden, hence `x = (a in b)`.
// Empty arguments of new are dropped except where the level is postfix or higher, as for the
// target in `new Foo().bar`.
TEST(PrintSource, Expressions) {
  check({
      {"a, b", "a , b;\n"},
      {"x = 1, y = 2", "x = 1 , y = 2;\n"},
      {"f(), g()", "f(), g();\n"},
      {"x = a in b", "x = (a in b);\n"},
      {"a + (b in c)", "a + (b in c);\n"},
      {"2 ** -x", "2 ** -x;\n"},
      {"(-2) ** x", "(-2) ** x;\n"},
      {"(a ** b) ** c", "(a ** b) ** c;\n"},
      {"a ** b ** c", "a ** b ** c;\n"},
      {"a ?? (b || c)", "a ?? (b || c);\n"},
      {"(a || b) ?? c", "(a || b) ?? c;\n"},
      {"({a} = b);", "({a } = b);\n"},
      {"({}).x", "({}).x;\n"},
      {"(function () {})()", "(function() {\n})();\n"},
      {"(class {})", "(class {\n});\n"},
      {"new Foo()", "new Foo;\n"},
      {"new Foo().bar", "new Foo().bar;\n"},
      {"new (f())(1)", "new (f())(1);\n"},
      {"new (a?.b)()", "new (a?.b);\n"},
      {"a?.b.c", "a?.b.c;\n"},
      {"(a?.b).c", "(a?.b).c;\n"},
      {"a?.[0]", "a?.[0];\n"},
      {"1 .toString()", "1 .toString();\n"},
      {"x - -1", "x - -1;\n"},
      {"- -x; + +x; - --x", "- -x;\n+ +x;\n- --x;\n"},
      {"a / /b/", "a / /b/;\n"},
      {"[a, ,]", "[a, ,];\n"},
      {"x = {a: 1}", "x = {a: 1 };\n"},
      {"x = {}", "x = {};\n"},
      {"function* g() { yield* x; yield; }", "function*  g() {\n  yield* x;\n  yield;\n}\n"},
      {"async function f() { -(await x) }", "async function f() {\n  -await x;\n}\n"},
      {"x = async (a) => a", "x = async (a) => a;\n"},
      {"x = () => ({})", "x = () => ({});\n"},
      {"x = `a${b}c`; y = tag`\\n${b}\\u{41}`", "x = `a${b}c`;\ny = tag`\\n${b}\\u{41}`;\n"},
      {"x = 0x10 + 1e3 + .5 + 1_000", "x = 16 + 1000 + 0.5 + 1000;\n"},
      {"x = 123n", "x = 123n;\n"},
      {"x = a ? b : c ? d : e", "x = a ? b : c ? d : e;\n"},
      {"x = (a, b)", "x = (a , b);\n"},
      {"x = typeof a === 'string'", "x = typeof a === \"string\";\n"},
      {"delete a[b], void 0", "delete a[b], void 0;\n"},
  });
}

// A property shortens to its key only when the key prints as an identifier and equals the value's
// name: `a: a` becomes `a`, while `'a-b': b` keeps both sides. A missing last array item needs one
// more comma, so that `[a, ,]` keeps its hole when read back.
TEST(PrintSource, PatternsAndMembers) {
  check({
      // Declared object patterns carry no single-line mark from the parser.
      {"const {a: a} = b", "const {\n  a\n} = b;\n"},
      {"const {a: b} = c", "const {\n  a: b\n} = c;\n"},
      {"const {'a': [b]} = c", "const {\n  a: [b]\n} = c;\n"},
      {"const {'a-b': b} = c", "const {\n  \"a-b\": b\n} = c;\n"},
      {"({a: a, b: [c]} = d)", "({a, b: [c] } = d);\n"},
      {"const [a, , ] = b", "const [a, ,] = b;\n"},
      {"const [...rest] = a", "const [...rest] = a;\n"},
      {"const {a = 1, ...r} = b", "const {\n  a = 1,\n  ...r\n} = b;\n"},
      {"x = {'a-b': 1, 'q\"': 2, '': 3, [k]: v, s, ...t}", "x = {\"a-b\": 1, 'q\"': 2, \"\": 3, [k]: v, s, ...t };\n"},
      {"x = { async *gen() {}, async f() {}, *g() {}, get x() {}, set x(v) {} }",
       "x = {async* gen() {\n}, async f() {\n}, *g() {\n}, get x() {\n}, set x(v) {\n} };\n"},
      {"class A { #p = 1; m() { return #p in this && this.#p; } }",
       "class A {\n  #p = 1;\n  m() {\n    return (#p in this) && this.#p;\n  }\n}\n"},
      {"function f(a, b = 1, ...c) {}", "function f(a, b = 1, ...c) {\n}\n"},
  });
}

}  // namespace
}  // namespace tolvik::js_printer
