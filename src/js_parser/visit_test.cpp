// The visit pass and the module assembly judged by what they print: each
// table is one behaviour, source to exact output.
#include <algorithm>

#include <gtest/gtest.h>

#include "defines/defines.h"
#include "js_parser/parse_test_support.h"

namespace tolvik::js_parser {
namespace {

using testing::Lang;
using testing::parse;

// One row of a table: a source text and the exact text the printer must give for it, final line
// feed included. An empty `out` means the whole file prints as nothing.
struct Case {
  const char* in;
  const char* out;
};

// Parses each row on its own, so no symbol or message carries over from one row to the next. Only
// the printed text is compared: messages are shown when a row fails but are not checked, and
// neither is `ok`. A row that must also be free of messages needs its own check, as in the
// VisitMessages tests.
void expectOutputs(const std::vector<Case>& cases, Lang lang = Lang::js) {
  for (const Case& c : cases) {
    auto parsed = parse(c.in, lang);
    // Called without an argument, print() leaves out the import of runtime helpers from
    // "<RUNTIME", so rows that use `__require` or `__commonJS` show no import for them. Tests that
    // care about that import call print(false).
    EXPECT_EQ(parsed->print(), c.out) << "input: " << c.in << "\nmessages:\n" << parsed->messages();
  }
}

// A dead branch goes only when nothing in it is needed outside. `var v` belongs to the whole
// function, so dropping it would leave `return v` without its declaration, and the `if (false)`
// stays; `let w` ends with its block and goes. A live block keeps its braces when it holds a
// `let`. `[]` is truthy, so the `if` goes while the array stays as a statement. A function
// declared in a block is printed first, since it can be called from the block's start.
TEST(VisitFolding, ConstantConditionsAndDeadBranches) {
  expectOutputs({
      {"if (false) { a(); }", ""},
      {"if (0) a();", ""},
      {"if (false) a(); else b();", "b();\n"},
      {"if (true) { a(); } else { b(); }", "a();\n"},
      {"if (true) { let x = 1; }", "{\n  let x = 1;\n}\n"},
      {"if (f()) {} else {}", "if (f())\n  ;\n"},
      {"if ([]) g();", "[];\ng();\n"},
      {"function h() { if (false) { var v = 1; } return v; }",
       "function h() {\n  if (false)\n    var v = 1;\n  return v;\n}\n"},
      {"if (false) { let w = 1; }", ""},
      {"{ g(); function f() {} }", "{\n  function f() {\n  }\n  g();\n}\n"},
  });
}

// A fold must keep both the value and the side effects. `![f()]` is known to be false but stays,
// because f() has to run. Bigints fold when their text is the same: `0x10n === 0x10n` gives true,
// while `0x10n === 16n`, equal in value but written differently, is left for run time. In `!!!a`
// one `!` already gives a boolean, so the other two can go. Loose comparison treats null and
// undefined alike, which is why `!= void 0` may print as `!= null`.
TEST(VisitFolding, ExpressionFolds) {
  expectOutputs({
      {"x = false && f();", "x = false;\n"},
      {"x = true && f();", "x = true && f();\n"},
      {"x = 1 || f();", "x = 1;\n"},
      {"x = 1 ?? y;", "x = 1;\n"},
      {"x = a ?? b;", "x = a ?? b;\n"},
      {"x = null == a;", "x = a == null;\n"},
      {"x = a != void 0;", "x = a != null;\n"},
      {"x = a == void 0;", "x = a == undefined;\n"},
      {"x = !0;", "x = true;\n"},
      {"x = ![f()];", "x = ![f()];\n"},
      {"x = void 0;", "x = undefined;\n"},
      {"x = typeof \"s\";", "x = \"string\";\n"},
      {"x = 1 + 2;", "x = 1 + 2;\n"},
      {"x = 0x10n === 0x10n;", "x = true;\n"},
      {"x = 0x10n === 16n;", "x = 0x10n === 16n;\n"},
      {"x = !!!a;", "x = !a;\n"},
      {"x = -\"3\";", "x = -\"3\";\n"},
  });
}

// When one arm of an unused conditional has no effect, the test is joined to the other arm: `a ?
// b() : 1` becomes `a && b()`, and with the idle arm first it becomes `||`. If nothing is left at
// all, an empty statement `;` holds the place.
TEST(VisitFolding, UnusedExpressionsNeverLeaveAnEmptyBranch) {
  expectOutputs({
      {"x === null || x === void 0 ? void 0 : x.foo();", "x === null || x === undefined || x.foo();\n"},
      {"a ? b() : 1;", "a && b();\n"},
      {"let c; c ? 1 : 2;", "let c;\n;\n"},
      {"1 == 2;", ";\n"},
  });
}

// A bare string has no effect as an expression, yet at the start of a file it is a directive, so
// it must survive the dropping of unused expressions and stay ahead of the other statements. It is
// printed in double quotes whichever quotes the source used.
TEST(VisitStmts, DirectivesStay) {
  expectOutputs({
      {"\"use strict\"; a();", "\"use strict\";\na();\n"},
      {"'use client'; export const a = 1;", "\"use client\";\nexport const a = 1;\n"},
  });
}

// The body's block and the arrow function in the condition each have a scope, and the body's comes
// first in the source. Visiting the condition first would meet the scopes in another order than
// the one they were written in.
TEST(VisitStmts, DoWhileVisitsItsBodyFirst) {
  expectOutputs({
      {"do { let x = f(); } while ((() => g())());", "do {\n  let x = f();\n} while ((() => g())());\n"},
  });
}

// A with statement's body is visited inside the with scope the parse pass
// opened for it: blocks and functions after it keep their own scopes, and a
// name read through it is never renamed.
TEST(VisitStmts, WithBodiesAreVisitedInTheirScope) {
  expectOutputs({
      {"with (o) { x(); }", "with (o)\n  x();\n"},
      {"function f() { with (o) { { var y = 1; } } }", "function f() {\n  with (o)\n    var y = 1;\n}\n"},
      {"with (a) with (b) { c(); } function g() {}", "with (a)\n  with (b)\n    c();\nfunction g() {\n}\n"},
  });
  // x is read inside the `with` body, z only after it. Whether x means the variable or a property
  // of `o` is decided at run time by its name, so renaming it could change what is read. z has no
  // such doubt and stays free to be renamed.
  auto parsed = parse("var x, z; with (o) { x(); } z();");
  // A failed parse has to end the test here, because the loop below takes the value of `ast`.
  ASSERT_TRUE(parsed->ok) << parsed->messages();
  for (const js_ast::Symbol& symbol : parsed->ast.value().symbols) {
    if (symbol.original_name == "x") {
      EXPECT_TRUE(symbol.must_not_be_renamed);
    }
    if (symbol.original_name == "z") {
      EXPECT_FALSE(symbol.must_not_be_renamed);
    }
  }
}

// A name read through `with` may be a property with a getter, so an unused
// read stays; outside the with body the same reads are dropped as before.
TEST(VisitStmts, UnusedReadsThroughWithAreKept) {
  // In the second row the same parameter is read twice: inside the `with` body it stays, after it
  // only `;` is left. The third row does this for a comma expression, where both operands must
  // stay.
  expectOutputs({
      {"with (o) { x; }", "with (o)\n  x;\n"},
      {"function f(y) { with (o) y; y; }", "function f(y) {\n  with (o)\n    y;\n  ;\n}\n"},
      {"let z; with (o) { z, w; } z;", "let z;\nwith (o)\n  z , w;\n;\n"},
  });
}

// Only vars in blocks at module level move. The initialiser stays where it was as a plain
// assignment, so it still runs only if its branch does, and a bare `var x;` is printed after the
// statements; a `var` takes effect for its whole scope, so that position is harmless. A
// declaration without a value leaves `;` behind. Inside a function the `var` stays in its block.
TEST(VisitStmts, NestedTopLevelVarsMoveToTheTop) {
  expectOutputs({
      {"if (a) { var x = 1; }", "if (a)\n  x = 1;\nvar x;\n"},
      {"{ var y; }", ";\nvar y;\n"},
      {"function f() { if (a) { var z = 1; } }", "function f() {\n  if (a)\n    var z = 1;\n}\n"},
  });
}

TEST(VisitMessages, ReportsWithLocations) {
  // `messages` is the whole log, one line for each message with its severity in front, so an extra
  // message fails a row as surely as a lacking one. An empty text demands silence.
  struct MsgCase {
    const char* in;
    const char* messages;
  };
  // Many rejected forms stand beside a close one that is legal. `continue x` needs the label to be
  // on a loop, not on a block. `{__proto__, __proto__: b}` passes because the shorthand makes an
  // ordinary property and does not set the prototype. The top-level `return` is an error because
  // `export` makes the file a module.
  std::vector<MsgCase> cases = {
      {"break;", "error: Cannot use \"break\" here\n"},
      {"switch (a) { case 1: break; }", ""},
      {"x: { continue x; }", "error: Cannot \"continue\" to label x\n"},
      {"x: for (;;) continue x;", ""},
      {"export { nope };", "error: \"nope\" is not declared in this file\n"},
      {"export const a = 1; return;", "error: Top-level return cannot be used inside an ECMAScript module\n"},
      {"const o = {__proto__: a, __proto__: b};",
       "error: Cannot specify the \"__proto__\" property more than once per object\n"},
      {"({__proto__, __proto__: b});", ""},
      {"function f(a, a) { 'use strict' }", "error: \"a\" cannot be bound multiple times in the same parameter list\n"},
      // A list that destructures is checked without a directive: past the
      // first eight names too, and each repeat of a name.
      {"function f(a, b, c, d, e, g, h, i, j, [a], {k: b}, a) {}",
       "error: \"a\" cannot be bound multiple times in the same parameter list\n"
       "error: \"b\" cannot be bound multiple times in the same parameter list\n"
       "error: \"a\" cannot be bound multiple times in the same parameter list\n"},
      {"function f(a = 1) { \"use strict\" }",
       "error: Cannot use a \"use strict\" directive in a function with a non-simple parameter list\n"},
      {"class A { x = arguments }", "error: Cannot access \"arguments\" here\n"},
      // Each lookup reports: the second one from the same scope too.
      {"class A { x = [arguments, arguments] }",
       "error: Cannot access \"arguments\" here\nerror: Cannot access \"arguments\" here\n"},
      {"const k = 1; k = 2;", "error: Cannot assign to k because it is a constant\n"},
      {"import a from \"a\"; a = 1;", "error: Cannot assign to import \"a\"\n"},
      {"class A { m() { return #x in this; } }", "error: Private name \"#x\" must be declared in an enclosing class\n"},
      {"class A { #x; m(o) { return o.#x; } }", ""},
      {"require(\"a\", \"b\");",
       "debug: This call to \"require\" will not be bundled because it has multiple arguments\n"},
  };
  for (const MsgCase& c : cases) {
    auto parsed = parse(c.in);
    EXPECT_EQ(parsed->messages(), c.messages) << "input: " << c.in;
    // `ok` is true in these rows even when an error was logged, so it tells that a tree was made,
    // not that the source had no errors. Code that needs to know about errors has to look at the
    // messages.
    EXPECT_TRUE(parsed->ok) << c.in;
  }
}

// The file's strict mode (from import, export or top-level await, wherever
// they stand) and a class's reach every scope nested in them, and only those;
// a "use strict" function keeps its own reason. Each row: the first message
// and its note.
TEST(VisitMessages, StrictModeReachesNestedScopes) {
  const std::string import_note = "This file is implicitly in strict mode because of the \"import\" keyword here";
  const std::string class_note = "All code inside a class is implicitly in strict mode";
  const std::string duplicate = "\"a\" cannot be bound multiple times in the same parameter list";
  // Holds what is expected of the first logged message: its text without the severity, and the
  // text of its first note, which says why the code is strict.
  struct Row {
    const char* in;
    std::string message;  // empty: no message
    std::string note;     // empty: no note
  };
  // Some rows put the `import` or `await` after the function, so strictness has to reach scopes
  // that were closed before the keyword was met. The notes settle which reason wins: a class
  // inside a strict file or strict function keeps the outer reason, while a "use strict" function
  // inside an importing file gives its own, without this note. Duplicate parameters carry no note.
  // The last two rows check that a class does not make the code after it strict.
  const Row rows[] = {
      {"import a from \"b\"; function f() { { if (x) { static; } } }",
       "static is a reserved word and cannot be used in strict mode", import_note},
      {"function f() { for (;;) { static; } } import a from \"b\";",
       "static is a reserved word and cannot be used in strict mode", import_note},
      {"function f() { return function (a, a) {}; } export {};", duplicate, ""},
      {"function f() { { package; } } await x;", "package is a reserved word and cannot be used in strict mode",
       "This file is implicitly in strict mode because of the \"await\" keyword here"},
      {"import a from \"b\"; function f() { \"use strict\"; { private; } }",
       "private is a reserved word and cannot be used in strict mode", ""},
      {"import a from \"b\"; class A { m() { protected; } }",
       "protected is a reserved word and cannot be used in strict mode", import_note},
      {"import a from \"b\"; (function (a, a) {}, x);", duplicate, ""},
      {"class A { m() { { interface; } } }", "interface is a reserved word and cannot be used in strict mode",
       class_note},
      {"class A { m() { class B { n() { function g(a, a) {} } } } }", duplicate, ""},
      {"class A extends (function (a, a) {}) {}", duplicate, ""},
      {"(function (b) { class C { m(eval) {} } });", "Declarations with the name eval cannot be used in strict mode",
       class_note},
      {"function f() { \"use strict\"; class A { m() { yield; } } }",
       "yield is a reserved word and cannot be used in strict mode", ""},
      {"class A {} function h(a, a) { static; }", "", ""},
      {"x = class { m() {} }; { function g(a, a) { let static; } }", "", ""},
  };
  for (const Row& row : rows) {
    auto parsed = parse(row.in);
    // Both stay empty when nothing was logged, which is what the rows with two empty texts expect.
    std::string message, note;
    if (!parsed->log.msgs.empty()) {
      message = parsed->log.msgs[0].data.text;
      if (!parsed->log.msgs[0].notes.empty()) note = parsed->log.msgs[0].notes[0].text;
    }
    EXPECT_EQ(message, row.message) << row.in;
    EXPECT_EQ(note, row.note) << row.in;
  }
}

TEST(VisitMessages, EveryStrictModeReservedWordIsReportedWhereItIsRead) {
  for (const char* word : {"let", "yield", "public", "static", "package", "private", "interface", "protected",
                           "implements"}) {
    // The word is read as a call argument, a plain use of a name, rather than declared. The same
    // source without the directive is parsed below and must log nothing.
    auto parsed = parse(std::string("\"use strict\"; x(") + word + ");");
    EXPECT_EQ(parsed->messages(), std::string("error: ") + word + " is a reserved word and cannot be used in strict mode\n")
        << word;
    // Sloppy code may use them as names.
    EXPECT_EQ(parse(std::string("x(") + word + ");")->messages(), "") << word;
  }
  // Names that share a length and first letter with one of them are not.
  for (const char* name : {"lex", "yarns", "plural", "stable", "pickles", "printer", "instances", "protector",
                           "implement"}) {
    // These catch a check that looks at too little of the name. `implement` has the length and
    // first letter of `interface` and is also one letter short of `implements`.
    EXPECT_EQ(parse(std::string("\"use strict\"; x(") + name + ");")->messages(), "") << name;
  }
}

TEST(VisitBinding, UseCountsFollowWhatIsPrinted) {
  // The only call of f is in a branch that is dropped, so it must not count: f ends at 0 although
  // its symbol still exists. g is called twice in live code and ends at 2.
  auto parsed = parse("function f() {} function g() {} if (false) { f(); } g(); g();");
  ASSERT_TRUE(parsed->ok);
  EXPECT_EQ(parsed->symbolNamed("f")->use_count_estimate, 0u);
  EXPECT_EQ(parsed->symbolNamed("g")->use_count_estimate, 2u);

  parsed = parse("x; x; y;");
  ASSERT_TRUE(parsed->ok);
  EXPECT_EQ(parsed->symbolNamed("x")->use_count_estimate, 2u);
  EXPECT_EQ(parsed->symbolNamed("x")->kind, js_ast::Symbol::Kind::unbound);
  // One unbound symbol per global name, shared by every use.
  size_t xs = 0;
  // Each comparison adds 0 or 1, so this is the number of symbols with that name. Two symbols
  // would split the uses between them, and the count of 2 above would be lost.
  for (const js_ast::Symbol& s : parsed->ast.value().symbols) xs += s.original_name == "x";
  EXPECT_EQ(xs, 1u);
}

TEST(VisitBinding, ShadowingAndHoisting) {
  auto parsed = parse("var x = 1; function f(x) { return x; } { var x; } f(x);");
  ASSERT_TRUE(parsed->ok) << parsed->messages();
  // The inner `var x` is the outer one; moved to the top it is declared again.
  EXPECT_EQ(parsed->print(), "var x = 1;\nfunction f(x) {\n  return x;\n}\n;\nf(x);\nvar x;\n");
  // Declaring a `var` again in the same function or module is legal, so joining the two must log
  // nothing.
  EXPECT_EQ(parsed->messages(), "");
}

// The symbols of one name, in the order they were made: each one's kind and,
// when it is linked, the position of its target among them.
std::string symbolsNamed(const testing::Parsed& parsed, std::string_view name) {
  const auto& symbols = parsed.ast.value().symbols;
  // Indexes into the whole symbol table of those with the wanted name. Links are printed as
  // positions in this list, so the expected texts do not depend on how many other symbols a source
  // makes.
  std::vector<uint32_t> named;
  for (uint32_t i = 0; i < symbols.size(); i++)
    if (symbols[i].original_name == name) named.push_back(i);
  std::string out;
  for (uint32_t i : named) {
    if (!out.empty()) out += " ";
    out += js_ast::kindName(symbols[i].kind);
    // A symbol without a link stands for itself, and its kind alone is printed.
    if (symbols[i].link.isNull()) continue;
    // A link to a symbol of another name is not in the list and prints as "?", so a wrong merge
    // shows in the failure text instead of passing as a number.
    auto at = std::find(named.begin(), named.end(), symbols[i].link.innerIndex());
    out += "->" + (at == named.end() ? std::string("?") : std::to_string(at - named.begin()));
  }
  return out;
}

// Names of blocks reach the nearest function or module scope from however
// deep they are, in the order the blocks were opened: an outer block's
// function is hoisted before the var of a block inside it, which then joins
// it. A later use finds the hoisted name (no unbound symbol of it is made).
TEST(VisitBinding, HoistingFromNestedBlocks) {
  struct Row {
    const char* in;
    const char* name;
    const char* symbols;
  };
  // In the first row symbol 0 is the inner `var x`, 1 the function as its block sees it and 2 the
  // function hoisted to `f`. The var is linked to 2, giving "hoisted->2 other hoisted_function".
  // Two vars join only within one function or module scope: the `d` inside `f` stays apart from
  // the outer `d`, while the one under `if (a)` links to it. A `var e` passes the catch binding of
  // that name and lands in the module, where the later `e` finds it.
  const Row rows[] = {
      {"function f() { { { var x; } function x() {} } return x; }", "x", "hoisted->2 other hoisted_function"},
      {"function f() { if (a) { for (;;) { { var d; } } } return d; }", "d", "hoisted"},
      {"var d; function f() { { { var d; } } } d;", "d", "hoisted hoisted"},
      {"var d; { if (a) { var d; } } d;", "d", "hoisted hoisted->0"},
      {"x = (function () { { var z; } return z; }, 2);", "z", "hoisted"},
      {"try {} catch (e) { { var e; } } e;", "e", "catch_identifier hoisted"},
      {"l: { var w; } w;", "w", "hoisted"},
      {"function f() { { function g() {} } { var g; } return g; }", "g", "other hoisted_function hoisted->1"},
      {"let q; { let r; } { var q; } q;", "q", "other hoisted"},
  };
  for (const Row& row : rows) {
    auto parsed = parse(row.in);
    // Stops at the first row that fails to parse, since symbolsNamed takes the value of `ast`.
    ASSERT_TRUE(parsed->ok) << row.in << "\n" << parsed->messages();
    EXPECT_EQ(symbolsNamed(*parsed, row.name), row.symbols) << row.in;
  }
}

// The import is named after the last part of the path without its extension, plus `_module`:
// "./b/c.js" gives `c_module`. For an `index` file the directory is used instead, so "./a/index"
// and "./b/index" do not both become `index_module`. A path required twice shares one import. A
// conditional argument is split so that each arm has a known path of its own. A file that declares
// its own `require` is left alone, because the call no longer means the module loader.
TEST(Require, LoweredToOneNamespaceImportPerPath) {
  // A name already taken gets the first free suffix, counted from 1: with `a_module`, `a_module_1`
  // and `a_module_3` in the file the result is `a_module_2`. If the plain name is free it is used
  // as it is, whatever suffixed names exist. `a_module_01` and `__require_x` block nothing, since
  // no generated name looks like them.
  expectOutputs({
      {"const a = require(\"./b/c.js\");", "import * as c_module from \"./b/c.js\";\nconst a = __require(c_module);\n"},
      {"require(\"react\"); require(\"react\");",
       "import * as react_module from \"react\";\n__require(react_module);\n__require(react_module);\n"},
      {"require(\"./a/index\"); require(\"./b/index\");",
       "import * as a_module from \"./a/index\";\nimport * as b_module from \"./b/index\";\n__require(a_module);\n"
       "__require(b_module);\n"},
      {"x = require(cond ? \"a\" : \"b\");",
       "import * as a_module from \"a\";\nimport * as b_module from \"b\";\n"
       "x = cond ? __require(a_module) : __require(b_module);\n"},
      {"module.require(\"m\");", "import * as m_module from \"m\";\n__require(m_module);\n"},
      {"var require = f; require(\"x\");", "var require = f;\nrequire(\"x\");\n"},
      {"var c_module = 1; require(\"c\");",
       "import * as c_module_1 from \"c\";\nvar c_module = 1;\n__require(c_module_1);\n"},
      // A generated name steps past the names of its own form only.
      {"var __require = 1, __require_1 = 2, __require_x = 3; var a_module_1 = 1, a_module_01 = 2, a_module_3 = 3; "
       "require(\"a\");",
       "import * as a_module from \"a\";\nvar __require = 1, __require_1 = 2, __require_x = 3;\n"
       "var a_module_1 = 1, a_module_01 = 2, a_module_3 = 3;\n__require_2(a_module);\n"},
      {"var a_module = 1, a_module_1 = 2, a_module_3 = 3; require(\"a\");",
       "import * as a_module_2 from \"a\";\nvar a_module = 1, a_module_1 = 2, a_module_3 = 3;\n__require(a_module_2);\n"},
      // Near misses take nothing: a digit without the underscore, another
      // ending, the same first byte and length.
      {"var p_module2 = 1, p_module_x1 = 2, pmodule_1 = 3, p_modulf = 4; require(\"p\");",
       "import * as p_module from \"p\";\nvar p_module2 = 1, p_module_x1 = 2, pmodule_1 = 3, p_modulf = 4;\n"
       "__require(p_module);\n"},
      // Names of 63 bytes and more.
      {"var abcdefghijabcdefghijabcdefghijabcdefghijabcdefghijabcdefghij_module = 1,\n"
       "    abcdefghijabcdefghijabcdefghijabcdefghijabcdefghijabcdefghij_module_1 = 2;\n"
       "require(\"./abcdefghijabcdefghijabcdefghijabcdefghijabcdefghijabcdefghij\");",
       "import * as abcdefghijabcdefghijabcdefghijabcdefghijabcdefghijabcdefghij_module_2 from \"./abcdefghijabcdefghijabcdefghijabcdefghijabcdefghijabcdefghij\";\n"
       "var abcdefghijabcdefghijabcdefghijabcdefghijabcdefghijabcdefghij_module = 1, abcdefghijabcdefghijabcdefghijabcdefghijabcdefghijabcdefghij_module_1 = 2;\n"
       "__require(abcdefghijabcdefghijabcdefghijabcdefghijabcdefghijabcdefghij_module_2);\n"},
  });
}

// The wrapper's helper is named after the visit, when the tree is made.
TEST(Module, WrapperHelperStepsPastTheFilesNames) {
  // `__commonJS` and `__commonJS_1` are taken, so the helper becomes `__commonJS_2`; `__commonJQ`
  // is a near miss and blocks nothing. The runtime still exports the helper under its plain name,
  // so the import has to rename it with `as`.
  auto parsed = parse("var __commonJS = 1, __commonJS_1 = 2, __commonJQ = 3; module.exports = 1;");
  ASSERT_TRUE(parsed->ok);
  EXPECT_EQ(parsed->print(false),
            "import {\n  __commonJS as __commonJS_2\n} from \"<RUNTIME\";\n"
            "export default __commonJS_2(function(module, exports) {\n"
            "  var __commonJS = 1, __commonJS_1 = 2, __commonJQ = 3;\n"
            "  module.exports = 1;\n"
            "}, \"/p/input.js\");\n");
}

TEST(Require, ComputedPathsStayCallsOfTheEnvironmentsRequire) {
  // With the path unknown until run time there is nothing to import, so the call is printed as
  // written, without `__require`. This is logged as a warning, whereas a call with several
  // arguments gives only a debug message.
  auto parsed = parse("const m = require(name);");
  ASSERT_TRUE(parsed->ok);
  EXPECT_EQ(parsed->print(), "const m = require(name);\n");
  EXPECT_EQ(parsed->messages(),
            "warn: This call to \"require\" will not be bundled because the argument is not a string literal\n");
}

TEST(Require, RecordsAndTheirFlags) {
  // Only the `require` inside the `try` body is marked as handling its own errors; the one after
  // it is not. `import(n)` has no known path, so it gets a message instead of a record.
  auto parsed = parse("try { require(\"x\"); } catch {} require(\"y\"); import(\"z\"); import(n);");
  ASSERT_TRUE(parsed->ok);
  const auto& records = parsed->ast.value().import_records;
  std::vector<std::string> seen;
  for (const auto& r : records) {
    seen.push_back(fmt::format("{} {} {}", r.path.text, import_record::kindName(r.kind), r.handles_import_errors));
  }
  // The file's own records come in source order. The record for the runtime follows them, and is
  // there because the `require` calls use a helper.
  EXPECT_EQ(seen, (std::vector<std::string>{"x require true", "y require false", "z dynamic false", "<RUNTIME stmt false"}));
  EXPECT_NE(parsed->messages().find("This \"import\" expression will not be bundled"), std::string::npos);
}

// A file is wrapped when it uses `module` or `exports`, even deep inside a function, unless it has
// `export` syntax or a top-level `await`. An `import` alone does not prevent it, since imports can
// stand outside the wrapper. An `await` could not move into the wrapper, which is a plain
// function.
TEST(Module, WrapDecision) {
  struct WrapCase {
    const char* in;
    bool wrapped;
  };
  std::vector<WrapCase> cases = {
      {"export const a = 1; module.exports = 2;", false},
      {"module.exports = 2;", true},
      {"import x from \"y\"; module.exports = x;", true},
      {"function f() { return exports; }", true},
      {"await x; exports.a = 1;", false},
      {"a();", false},
  };
  for (const WrapCase& c : cases) {
    auto parsed = parse(c.in);
    ASSERT_TRUE(parsed->ok) << c.in;
    EXPECT_EQ(parsed->ast.value().module_kind == js_ast::ModuleKind::cjs, c.wrapped) << c.in;
    // The helper's import has to agree with the module kind: a wrapped file without it would call
    // a name that is not bound, and an unwrapped one would import it for nothing.
    EXPECT_EQ(parsed->ast.value().runtime_imports.__commonJS.has_value(), c.wrapped) << c.in;
  }
}

// The line estimate counts line feeds only, in comments, strings and
// templates too.
TEST(Module, LineCountIsTheLineFeedsPlusOne) {
  struct LineCase {
    const char* in;
    uint32_t lines;
  };
  // The fourth row has five line feeds: after `a`, inside the template, after it, inside the
  // comment and in the "\r\n" pair, which counts once. That gives 6. A lone carriage return and
  // U+2028 end a line in JavaScript but are not counted here, so the fifth row is 1.
  std::vector<LineCase> cases = {
      {"", 1},
      {"a;", 1},
      {"a;\n", 2},
      {"a\n`x\ny`\n/*\n*/ b\r\nc", 6},
      {"a;\rb;\u2028c;", 1},
      {"'x\\\ny'; // z\n", 3},
  };
  for (const LineCase& c : cases) {
    auto parsed = parse(c.in);
    ASSERT_TRUE(parsed->ok) << c.in;
    EXPECT_EQ(parsed->ast.value().lineCount(), c.lines) << c.in;
  }
}

TEST(Module, WrappedFilesKeepImportsOutsideTheWrapper) {
  // An `import` declaration may stand only at the top level of a module, so it has to stay outside
  // the wrapper function. The path is given here because the wrapper's second argument starts
  // after `node_modules/`: "/p/node_modules/pkg/lib/a.js" becomes "pkg/lib/a.js". Elsewhere the
  // full path is used, as in "/p/input.js".
  auto parsed = parse("import x from \"y\"; module.exports = x;", Lang::js, {}, "/p/node_modules/pkg/lib/a.js");
  ASSERT_TRUE(parsed->ok);
  EXPECT_EQ(parsed->print(false),
            "import {\n  __commonJS\n} from \"<RUNTIME\";\n"
            "import x from \"y\";\n"
            "export default __commonJS(function(module, exports) {\n"
            "  module.exports = x;\n"
            "}, \"pkg/lib/a.js\");\n");
}

// A runtime helper is imported only where the file calls it: an unused
// import of the placeholder path would make every output unloadable.
TEST(Module, RuntimeHelpersAreImportedOnlyWhenUsed) {
  struct HelperCase {
    const char* in;
    const char* out;
  };
  const HelperCase cases[] = {
      {"", ""},
      {"export const a = 1;", "export const a = 1;\n"},
      {"const x = require(\"./x\"); export { x };",
       "import {\n  __require\n} from \"<RUNTIME\";\nimport * as x_module from \"./x\";\n"},
  };
  for (const HelperCase& c : cases) {
    auto parsed = parse(c.in);
    ASSERT_TRUE(parsed->ok) << c.in;
    // Only the start of the output is compared, which is where the imports are printed.
    EXPECT_TRUE(parsed->print(false).starts_with(c.out)) << c.in << "\n" << parsed->print(false);
  }
  // Any text starts with an empty one, so the first row above cannot fail on its output. This
  // compares the whole text for an empty file.
  auto empty = parse("");
  EXPECT_EQ(empty->print(false), "");
}

TEST(Module, Exports) {
  // `export * as b` binds one name and so counts as a named export. Only the bare `export *`,
  // whose names depend on the other module, gets a star record, hence exactly one.
  auto parsed = parse("export default 1; export * from \"a\"; export * as b from \"c\"; export function f() {}");
  ASSERT_TRUE(parsed->ok) << parsed->messages();
  const js_ast::Ast& ast = parsed->ast.value();
  EXPECT_TRUE(ast.named_exports.contains("default"));
  EXPECT_TRUE(ast.named_exports.contains("b"));
  EXPECT_TRUE(ast.named_exports.contains("f"));
  EXPECT_EQ(ast.export_star_import_records.size(), 1u);

  // The clauses come before `var a, b`, so the names must not be taken for undeclared ones. The
  // exported name is what clashes, not the local one: `b as a` repeats `a`.
  parsed = parse("export { a }; export { b as a }; var a, b;");
  EXPECT_EQ(parsed->messages(), "error: Multiple exports with the same name a\n");
}

TEST(Module, StarImportsBecomeNamedImportsOnlyWhenSafe) {
  // A namespace is split only if each use reads a property that can become a local name. Passing
  // `ns` itself needs the object, and `default`, `eval`, `arguments` and `yield` cannot be bound
  // in a module. It is all or nothing for one namespace: `ns.yield` also keeps `ns.b`, and a clash
  // on `a` also keeps `ms.b`. The imported names are printed in byte order, not in order of use:
  // `$d, Yield, evals`.
  expectOutputs({
      {"import * as ns from \"x\"; ns.b(); ns.a;", "import {a, b} from \"x\";\nb();\na;\n"},
      {"import * as ns from \"x\"; ns.a(); f(ns);", "import * as ns from \"x\";\nns.a();\nf(ns);\n"},
      {"import * as ns from \"x\"; ns.a(); const a = 1;", "import * as ns from \"x\";\nns.a();\nconst a = 1;\n"},
      {"import * as ns from \"x\"; ns.default();", "import * as ns from \"x\";\nns.default();\n"},
      // Names that cannot be bound keep the namespace; names near them can.
      {"import * as ns from \"x\"; ns.eval; ns.arguments;", "import * as ns from \"x\";\nns.eval;\nns.arguments;\n"},
      {"import * as ns from \"x\"; ns.yield; ns.b;", "import * as ns from \"x\";\nns.yield;\nns.b;\n"},
      {"import * as ns from \"x\"; ns.evals; ns.Yield; ns.$d;", "import {$d, Yield, evals} from \"x\";\nevals;\nYield;\n$d;\n"},
      // Another symbol of the same name anywhere in the file keeps the
      // namespace: a global read, a nested parameter, the same name read
      // through a second namespace.
      {"import * as ns from \"x\"; ns.a(); a;", "import * as ns from \"x\";\nns.a();\na;\n"},
      {"import * as ns from \"x\"; ns.a; function f() { return (a) => a; }",
       "import * as ns from \"x\";\nns.a;\nfunction f() {\n  return (a) => a;\n}\n"},
      {"import * as ns from \"x\"; import * as ms from \"y\"; ns.a; ms.a; ms.b;",
       "import * as ns from \"x\";\nimport * as ms from \"y\";\nns.a;\nms.a;\nms.b;\n"},
      {"import * as ns from \"x\"; import * as ms from \"y\"; ns.a; ms.b; ns.a;",
       "import {a} from \"x\";\nimport {b} from \"y\";\na;\nb;\na;\n"},
  });
}

// A property of a namespace import or an enum is rewritten alike whether it
// is read through a dot or a string index, and only on those targets.
TEST(Module, PropertyAccessRewritesThroughDotAndStringIndex) {
  expectOutputs({
      {"import * as ns from \"x\"; ns.b(); ns[\"a\"];", "import {a, b} from \"x\";\nb();\na;\n"},
      {"import * as ns from \"x\"; o.b; o[\"a\"];", "import * as ns from \"x\";\no.b;\no[\"a\"];\n"},
  });
  // `E.B` and `E["A"]` are replaced by their values 2 and 1. `F.B` and `f().B` have the same
  // property name but another target, so they must stay as they are.
  expectOutputs(
      {
          {"enum E { A = 1, B = 2 } x = [E.B, E[\"A\"], F.B, f().B];",
           "var E;\n(function(E) {\n  E[E[\"A\"] = 1] = \"A\";\n  E[E[\"B\"] = 2] = \"B\";\n})(E || (E = {}));\n"
           "x = [2, 1, F.B, f().B];\n"},
      },
      Lang::ts);
}

// In a CommonJS file the top-level `this` is the exports object, so `this.a` becomes `exports.a`,
// and that use alone is enough to wrap the file. In an ES module it is undefined. Inside a
// function `this` depends on the caller and is left alone.
TEST(Module, ThisAtTheTopLevel) {
  expectOutputs({
      {"this.a = 1;", "export default __commonJS(function(module, exports) {\n  exports.a = 1;\n}, \"/p/input.js\");\n"},
      {"export {}; this.a;", "export {};\nundefined.a;\n"},
      {"function f() { return this; }", "function f() {\n  return this;\n}\n"},
  });
}

// Numeric members are stored both ways, name to value and value to name; string members only by
// name. A member without a value follows the one before it, so after `D = 10` comes F = 11.
// Declarations that share a name share one variable, and `E || (E = {})` lets the later closure
// add to the same object. An exported inner namespace is also stored on its parent, as `A.B`. In
// `7 % -3` the sign follows the left side, so the value is 1.
TEST(TypeScript, EnumsAndNamespacesBecomeClosures) {
  expectOutputs(
      {
          {"enum E { A, B = \"b\", C, D = 10, F }",
           "var E;\n(function(E) {\n  E[E[\"A\"] = 0] = \"A\";\n  E[\"B\"] = \"b\";\n  E[E[\"C\"] = 1] = \"C\";\n"
           "  E[E[\"D\"] = 10] = \"D\";\n  E[E[\"F\"] = 11] = \"F\";\n})(E || (E = {}));\n"},
          {"enum E { A } enum E { B }",
           "var E;\n(function(E) {\n  E[E[\"A\"] = 0] = \"A\";\n})(E || (E = {}));\n(function(E) {\n  E[E[\"B\"] = 0] = "
           "\"B\";\n})(E || (E = {}));\n"},
          {"namespace N { export const a = 1, b; }", "var N;\n(function(N) {\n  N.a = 1;\n})(N || (N = {}));\n"},
          {"export namespace A { export namespace B { export const c = 1; } }",
           "export var A;\n(function(A) {\n  let B;\n  (function(B) {\n    B.c = 1;\n  })(B = A.B || (A.B = {}));\n"
           "})(A || (A = {}));\n"},
          // A namespace reopened inside a namespace declares its `let` once.
          {"namespace A { namespace B { f(); } namespace B { g(); } }",
           "var A;\n(function(A) {\n  let B;\n  (function(B) {\n    f();\n  })(B || (B = {}));\n  (function(B) {\n"
           "    g();\n  })(B || (B = {}));\n})(A || (A = {}));\n"},
          {"enum E { A = 1 << 2, B = 7 % -3 } x = E.B;",
           "var E;\n(function(E) {\n  E[E[\"A\"] = 1 << 2] = \"A\";\n  E[E[\"B\"] = 1] = \"B\";\n})(E || (E = {}));\n"
           "x = 1;\n"},
      },
      Lang::ts);
}

// A parameter with a modifier is also assigned to `this`; the plain `y` is not. The assignments
// come first in the constructor, but in a derived class they must follow `super()`, because `this`
// cannot be used before it returns. Statements ahead of `super()` keep their place.
TEST(TypeScript, ParameterPropertiesAssignInTheConstructor) {
  expectOutputs(
      {
          {"class A { constructor(private x: number, y) { f(); } }",
           "class A {\n  constructor(x, y) {\n    this.x = x;\n    f();\n  }\n}\n"},
          {"class B extends A { constructor(public readonly x) { g(); super(); h(); } }",
           "class B extends A {\n  constructor(x) {\n    g();\n    super();\n    this.x = x;\n    h();\n  }\n}\n"},
      },
      Lang::ts);
}

TEST(TypeScript, TypeOnlyImportsAreElided) {
  // A name used only in types is dropped from its import, and the statement goes once no name is
  // left. `import "./side-effect"` has no names to lose and always stays, since it is there to run
  // the module. An `import a = b` that is kept prints as a `const`.
  expectOutputs(
      {
          {"import { Props } from \"./types\"; let p: Props;", "let p;\n"},
          {"import { A, B } from \"./m\"; let x: A = B;", "import {B} from \"./m\";\nlet x = B;\n"},
          {"import \"./side-effect\";", "import \"./side-effect\";\n"},
          {"import D, * as ns from \"./m\"; let x: D; ns.f();", "import {f} from \"./m\";\nlet x;\nf();\n"},
          {"import Foo = Bar.Baz; export default 1;", "export default 1;\n"},
          // Dropping `a` leaves `b` unused, and a second pass drops it too.
          {"import b = d; import a = b; x();", "x();\n"},
          {"import b = d; import a = b; x(a);", "const b = d;\nconst a = b;\nx(a);\n"},
          // Statements around the dropped ones keep their order.
          {"x(); import { T } from \"./t\"; y(); import a = b; z(); import * as ns from \"./n\"; let p: T = ns.f;",
           "x();\ny();\nz();\nimport {f} from \"./n\";\nlet p = f;\n"},
      },
      Lang::ts);
}

// "importsNotUsedAsValues": the type-only items still go, but the statement
// stays as a bare import so the imported module still runs.
TEST(TypeScript, PreservedImportsKeepTheStatement) {
  // `removed` is the output with the option off, `preserved` with it on. The second case expects
  // the same text for both: B is used as a value, so the statement stays anyway.
  struct Case {
    const char* code;
    const char* removed;
    const char* preserved;
  };
  const Case cases[] = {
      {"import { T } from \"./t\"; let x: T;", "let x;\n", "import \"./t\";\nlet x;\n"},
      {"import D, { A, B } from \"./m\"; let x: A = B; let d: D;", "import {B} from \"./m\";\nlet x = B;\nlet d;\n",
       "import {B} from \"./m\";\nlet x = B;\nlet d;\n"},
      {"import * as ns from \"./n\"; let y: ns.T;", "let y;\n", "import \"./n\";\nlet y;\n"},
  };
  for (const Case& c : cases) {
    // The same source is parsed under both settings, so a difference between the two outputs can
    // only come from the option.
    for (bool preserve : {false, true}) {
      Parser::Options options;
      options.preserve_unused_imports_ts = preserve;
      auto parsed = parse(c.code, Lang::ts, options, "/p/a.ts");
      ASSERT_TRUE(parsed->ok) << c.code;
      EXPECT_EQ(parsed->print(), preserve ? c.preserved : c.removed) << c.code << " preserve=" << preserve;
    }
  }
}

TEST(TypeScript, WrapperOfADroppedMainPartWrapsNothing) {
  // The only use of `exports` goes with the unused import-equals.
  auto parsed = parse("import a = exports.b;", Lang::ts, {}, "/p/a.ts");
  ASSERT_TRUE(parsed->ok);
  // The wrapper is still printed, although the use of `exports` that called for it is gone. Its
  // body is simply empty.
  EXPECT_EQ(parsed->print(), "export default __commonJS(function(module, exports) {\n}, \"/p/a.ts\");\n");
}

TEST(TypeScript, DroppingAnImportEqualsTakesItsUseBackFromTheMainPart) {
  // `b` is used twice, once by `import a = b` and once by `x(b)`. Dropping the unused `a` must
  // take one use back, leaving 1.
  auto parsed = parse("import b = d; import a = b; x(b);", Lang::ts);
  ASSERT_TRUE(parsed->ok);
  EXPECT_EQ(parsed->print(), "const b = d;\nx(b);\n");
  const js_ast::Ast& ast = parsed->ast.value();
  // The part with the file's own statements is the last one in the list.
  const js_ast::Part& main = ast.parts.back();
  const js_ast::Member* b = ast.module_scope->members.get("b", js_ast::MemberNames(ast.symbols.data()));
  ASSERT_NE(b, nullptr);
  // Uses are keyed by a reference that joins the symbol's index with the file's index, so the
  // member has to be turned into one first.
  const js_ast::Use* use = main.symbol_uses.get(b->ref(parsed->source->index));
  ASSERT_NE(use, nullptr);
  EXPECT_EQ(use->count_estimate, 1u);
  // The total on the symbol and the count in the part are kept separately. A use taken back from
  // only one of them would leave the two at odds, so both are checked.
  EXPECT_EQ(ast.symbols[b->symbol_index].use_count_estimate, 1u);
}

TEST(VisitUses, MainPartCountsUsesInTheOrderOfTheirFirstUse) {
  // The export clause looks `u` up and takes the use back (u is declared
  // nowhere); used again later, its entry follows `a`'s. Dead code counts
  // nothing.
  auto parsed = parse("export {u}; a; f(a); if (false) z; u;", Lang::ts);
  ASSERT_TRUE(parsed->ok);
  const js_ast::Ast& ast = parsed->ast.value();
  std::vector<std::pair<std::string_view, uint32_t>> uses;
  // The entries are taken in the map's own order and compared as a list, so the test checks the
  // order as well as the counts.
  for (const auto& entry : ast.parts.back().symbol_uses) {
    uses.emplace_back(ast.symbols[entry.key.innerIndex()].original_name, entry.value.count_estimate);
  }
  const std::vector<std::pair<std::string_view, uint32_t>> want = {{"a", 2}, {"f", 1}, {"u", 1}};
  EXPECT_EQ(uses, want);
}

TEST(TypeScript, TypeOnlyDefaultExportVanishes) {
  // `Foo` names only a type, so there is no value to export and the statement goes with the type.
  // Keeping it would print a reference to a name that does not exist at run time.
  expectOutputs({{"type Foo = number; export default Foo;", ""}}, Lang::ts);
}

}  // namespace
}  // namespace tolvik::js_parser

namespace tolvik::js_parser {
namespace {

using testing::Lang;
using testing::parse;

TEST(VisitDefines, IdentifiersAndDottedNames) {
  // The replacements are source text, not plain strings. "production" therefore carries its own
  // quotes, while `myDebug` without them is an identifier and `false` a boolean.
  options::StringMap raw = {
      {"process.env.NODE_ENV", "\"production\""},
      {"DEBUG", "myDebug"},
      {"FLAG", "false"},
  };
  logger::Log log;
  auto parsed_defines = defines::DefineData::from_input(raw, log);
  ASSERT_TRUE(parsed_defines.ok());
  // The parsed data is moved from here and must not be read afterwards. Each parse below gets a
  // pointer to the result, so `define` has to outlive the loop.
  auto define = defines::Define::init(std::move(parsed_defines.value()));
  ASSERT_TRUE(define.ok());

  struct Case {
    const char* in;
    const char* out;
  };
  // A define replaces a read of a global. `let process` makes the name a local one, so the
  // property read stays, and so does `process?.env`. Targets of assignments are kept, as `false =
  // 1` would not be valid code. Replacement comes before folding: the `!==` test compares
  // "production" with itself, is false, and the whole `if` disappears.
  std::vector<Case> cases = {
      {"x = process.env.NODE_ENV;", "x = \"production\";\n"},
      // A write keeps the property it assigns to.
      {"process.env.NODE_ENV = \"test\";", "process.env.NODE_ENV = \"test\";\n"},
      {"let process = p; x = process.env.NODE_ENV;", "let process = p;\nx = process.env.NODE_ENV;\n"},
      {"x = process?.env.NODE_ENV;", "x = process?.env.NODE_ENV;\n"},
      {"if (process.env.NODE_ENV !== \"production\") dev();", ""},
      {"x = DEBUG;", "x = myDebug;\n"},
      {"x = FLAG; FLAG = 1;", "x = false;\nFLAG = 1;\n"},
      {"x = NaN;", "x = NaN;\n"},
  };
  for (const Case& c : cases) {
    auto p = parse(c.in, Lang::js, {}, "/p/input.js", &define.value());
    EXPECT_EQ(p->print(), c.out) << "input: " << c.in << "\n" << p->messages();
  }
}

TEST(VisitBinding, DecoratorsOfParametersAndMembersAreVisited) {
  // The decorators are left out of the output, but their names are uses.
  auto parsed = parse("let a, b, c; class C { constructor(@a p) {} m(@b @a q) {} @c x = 1; @b @c y() {} }", Lang::ts);
  ASSERT_TRUE(parsed->ok);
  EXPECT_EQ(parsed->symbolNamed("a")->use_count_estimate, 2u);
  EXPECT_EQ(parsed->symbolNamed("b")->use_count_estimate, 2u);
  EXPECT_EQ(parsed->symbolNamed("c")->use_count_estimate, 2u);
}

}  // namespace
}  // namespace tolvik::js_parser
