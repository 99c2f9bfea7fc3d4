// Programs that an earlier reading printed with another meaning, or as
// invalid code: each row is the smallest program that shows it.
#include <gtest/gtest.h>

#include <string>

#include "js_parser/parse_test_support.h"

namespace tolvik::js_parser {
namespace {

using testing::Lang;

// The same row type serves two checks, and the one it is passed to decides what `expected` means:
// checkPrinted compares the printed module, checkRejected the error text.
struct Case {
  const char* source;
  const char* expected;  // the printed module, or the first error's text
};

// Walks the log in order and skips messages of other kinds, so a warning doesn't count. An empty
// result means no error was logged, which is what the callers test for.
std::string firstError(const testing::Parsed& parsed) {
  for (const logger::Msg& msg : parsed.log.msgs)
    if (msg.kind == logger::Kind::error) return msg.data.text;
  return "";
}

// One `lang` covers the whole table, so TypeScript rows need a call of their own. EXPECT keeps
// going after a mismatch, so one bad row doesn't hide the rows after it.
void checkPrinted(std::initializer_list<Case> cases, Lang lang = Lang::js) {
  for (const Case& c : cases) {
    auto parsed = testing::parse(c.source, lang);
    EXPECT_EQ(firstError(*parsed), "") << c.source;
    // The text is compared exactly, so the spacing, the quotes and the final newline of a row all
    // count.
    EXPECT_EQ(parsed->print(), c.expected) << c.source;
  }
}

// Only the first error is compared; a row may log more after it.
void checkRejected(std::initializer_list<Case> cases, Lang lang = Lang::js) {
  for (const Case& c : cases) {
    auto parsed = testing::parse(c.source, lang);
    EXPECT_EQ(firstError(*parsed), c.expected) << c.source;
    // Covers the whole log, warnings and follow-up errors included: a message without a location
    // fails the row even when the first error's text is right.
    for (const logger::Msg& msg : parsed->log.msgs) EXPECT_TRUE(msg.data.location.has_value()) << c.source;
  }
}

// For programs where being accepted is the point; the printed form is not looked at.
void checkAccepted(std::initializer_list<const char*> sources, Lang lang = Lang::js) {
  for (const char* source : sources) {
    auto parsed = testing::parse(source, lang);
    EXPECT_EQ(firstError(*parsed), "") << source;
    // Checked besides the log, so a parse that fails without logging an error still fails the row.
    EXPECT_TRUE(parsed->ok) << source;
  }
}

TEST(Exactness, DirectEvalStaysDirect) {
  // A call written `eval(x)` sees the caller's local variables, while an optional call or one
  // through a comma runs in the global scope. Printing either of the last two as `eval(x);` would
  // change which variables the code reaches.
  checkPrinted({
      {"function f(x) { return eval(x); }", "function f(x) {\n  return eval(x);\n}\n"},
      {"eval?.(x);", "(0, eval)?.(x);\n"},
      {"(0, eval)(x);", "(0 , eval)(x);\n"},
  });
}

TEST(Exactness, StringStatementsStayExpressionsAndDirectivesKeepTheirText) {
  checkPrinted({
      // Not a directive: printed bare it would make the code after it strict.
      {"function f() { x(); ('use strict'); }", "function f() {\n  x();\n  ;\n}\n"},
      {"function f() { ('use strict').length; }", "function f() {\n  \"use strict\".length;\n}\n"},
      // A directive with an escape has no effect and must keep its escape.
      {"function f() { 'use\\x20strict'; }", "function f() {\n  \"use\\x20strict\";\n}\n"},
      {"(let[a]);", "(let[a]);\n"},
      // The printer looks for `let [` only in a file with a symbol named let,
      // however the name was written or made.
      {"l\\u0065t[a];", "(let[a]);\n"},
      {"function f(let) { (let[0].b = 1); }", "function f(let) {\n  (let[0].b = 1);\n}\n"},
      {"(let)[a]; x[a];", "(let[a]);\nx[a];\n"},
      // A for-of head may not start with the name let, whatever follows it.
      {"for ((let) of y) f(let);", "for ((let) of y)\n  f(let);\n"},
      {"for ((let).x of y) ;", "for ((let).x of y)\n  ;\n"},
      {"for ((let)[0] of y) ;", "for ((let)[0] of y)\n  ;\n"},
      {"for (a of let) ;", "for (a of let)\n  ;\n"},
      {"for ((let) in y) ;", "for (let in y)\n  ;\n"},
  });
  // The source has no `let[`, but lowering the enum makes one from its name, so the parentheses
  // are needed here too. The inner assignment stores 0 under "A" and yields 0, which then becomes
  // the key for the reverse entry "A".
  checkPrinted({{"enum let { A }", "var let;\n(function(let) {\n  (let[let[\"A\"] = 0] = \"A\");\n})(let || (let = {}));\n"}},
               Lang::ts);
}

TEST(Exactness, ContinueReachesEveryLabelOfTheLoop) {
  // Labels stacked directly on a loop all belong to it, so `continue a` works through `b`. The
  // last row has no loop: it shows that nested labels with different names don't clash.
  checkAccepted({"a: b: while (x) continue a;", "a: b: for (;;) { continue b; }", "a: { b: ; }"});
  // Here `a` labels a block, not a loop, so it can't be continued. Reusing a name is an error only
  // while the outer label is still open.
  checkRejected({
      {"a: { continue a; }", "Cannot \"continue\" to label a"},
      {"a: a: ;", "Duplicate label a"},
      {"a: { a: ; }", "Duplicate label a"},
  });
}

// Labels are seen from the statements they enclose, up to the nearest
// function, and only while they enclose them.
TEST(Exactness, LabelsEndAtTheirStatementAndAtFunctions) {
  // Siblings may share a name because the first label has ended. A function starts with no labels,
  // so its inner `a` is no duplicate, and the outer `a` must be back for the `break a` that
  // follows the function.
  checkAccepted({"a: ; a: ;", "a: { b: ; b: ; }", "a: while (x) { (function () { a: for (;;) break a; }); break a; }",
                 "a: { (() => { a: ; }); }"});
  checkRejected({
      {"a: { (function () { break a; }); }", "There is no containing label named a"},
      {"a: { (() => { break a; }); }", "There is no containing label named a"},
      {"a: ; break a;", "There is no containing label named a"},
      {"a: { b: ; break b; }", "There is no containing label named b"},
  });
}

TEST(Exactness, NamespaceBlocksSeeEarlierExports) {
  // Each block prints as a function of its own, so `z` from the first is no local of the second.
  // Both receive the same object through `B.C || (B.C = {})`, so the bare `z` has to print as
  // `C.z`.
  checkPrinted(
      {
          {"namespace B.C { export const z = 1; } namespace B.C { f(z); }",
           "var B;\n(function(B) {\n  let C;\n  (function(C) {\n    C.z = 1;\n  })(C = B.C || (B.C = {}));\n})(B || (B = "
           "{}));\nvar B;\n(function(B) {\n  let C;\n  (function(C) {\n    f(C.z);\n  })(C = B.C || (B.C = {}));\n})(B || "
           "(B = {}));\n"},
      },
      Lang::ts);
}

TEST(Exactness, InvalidAssignmentTargets) {
  // Only a plain `=` inside a pattern is a default, so `[a += b]` fails, and a compound assignment
  // can't take a pattern as its target. Parentheses turn a pattern or a default back into an
  // ordinary expression. Arrow parameters are bindings, where even a parenthesised name is
  // refused.
  checkRejected({
      {"0 = 0;", "Invalid assignment target"},
      {"a() = 1;", "Invalid assignment target"},
      {"++this;", "Invalid assignment target"},
      {"x++ --;", "Invalid assignment target"},
      {"[a += b] = [];", "Invalid assignment target"},
      {"[a] += b;", "Invalid assignment target"},
      {"({a}) = b;", "Invalid assignment target"},
      {"[(a = 1)] = b;", "Invalid assignment target"},
      {"[...a, b] = c;", "Invalid assignment target"},
      {"({get a() {}} = b);", "Invalid assignment target"},
      {"a?.b = 1;", "Invalid assignment target"},
      {"for (a() in b);", "Invalid assignment target"},
      {"for ([a.b()] of c);", "Invalid assignment target"},
      {"((a)) => 0;", "Invalid binding pattern"},
      {"(a, (b)) => 0;", "Invalid binding pattern"},
  });
  checkAccepted({"(a) = 1;", "[a = 1, [b], {c: d.e}, ...f] = g;", "({a = 1, b: [c], ...d} = e);", "a.b++; --a[b];",
                 "for ([a, b] of c);", "for (a.b in c);", "[(a)] = b;", "(a = 1, b) => 0;", "a ||= b; a ?\?= c;"});
}

TEST(Exactness, DeclarationRules) {
  // A quoted 'constructor' counts as the constructor, and the class nested between the two must
  // not make the parser forget the first. A `var` hoists out through the enclosing blocks, so it
  // collides with a `let` or `const` it passes.
  checkRejected({
      {"var [a];", "A destructuring declaration must have an initializer"},
      {"let {a};", "A destructuring declaration must have an initializer"},
      {"for (let [a];;);", "A destructuring declaration must have an initializer"},
      {"class A { constructor() {} constructor() {} }", "Classes may not have more than one constructor"},
      {"class A { 'constructor'() {} m() { class B { constructor() {} } } constructor() {} }",
       "Classes may not have more than one constructor"},
      {"class eval {}", "Cannot use \"eval\" as an identifier here"},
      {"(class arguments {});", "Cannot use \"arguments\" as an identifier here"},
      {"({ set a(...b) {} });", "Setter a cannot have a rest argument"},
      {"class A { m() }", "Expected \"{\" but found }"},
      {"{ let a; { var a; } }", "a has already been declared"},
      {"for (const a of b) { var a; }", "a has already been declared"},
      {"{ function a() {} function a() {} }", "a has already been declared"},
      {"new.target;", "Cannot use \"new.target\" here"},
      {"() => new.target;", "Cannot use \"new.target\" here"},
      {"a++`x`;", "Unexpected `x`"},
      {"/\\u{110000}/u;", "Invalid Unicode escape in regular expression"},
  });
  // The counterparts of the rejected rows: a for-of head supplies the value itself, so its pattern
  // needs no initializer, and 10FFFF is the highest code point an escape may name, one below the
  // rejected 110000.
  checkAccepted({"for (let [a] of b);", "var [a] = b, {c} = d;", "{ var a; { var a; } }", "{ function a() {} } function a() {}",
                 "function f() { new.target; () => new.target; }", "class A { x = new.target; }",
                 "let using = 1; using = 2;", "/\\u{10FFFF}/u;",
                 // Only one plain method named constructor is the constructor.
                 "class A { constructor() {} static constructor() {} ['constructor']() {} }",
                 "class A { constructor() { class B { constructor() {} } } }"});
}

TEST(Exactness, GeneratorRules) {
  // A nested function's name is still read under the rules of the generator around it. `yield*`
  // needs an operand, while a plain `yield` may stand alone.
  checkRejected({
      {"function* g() { function yield() {} }", "Cannot use \"yield\" or \"await\" here."},
      {"function* g({yield}) {}", "Cannot use \"yield\" or \"await\" here."},
      {"function* g() { yield* }", "Unexpected }"},
  });
  checkAccepted({"function* g() { yield; yield* x; [yield]; }", "function yield() {}"});
}

TEST(Exactness, StrictCodeRules) {
  // Class code is strict without a directive, and that includes the `extends` expression. `08`
  // gets the same message as `01`, although 8 is no octal digit.
  checkRejected({
      {"'use strict'; eval = 1;", "Assignments to eval cannot be used in strict mode"},
      {"function f() { 'use strict'; arguments++; }", "Assignments to arguments cannot be used in strict mode"},
      {"'use strict'; [eval] = a;", "Assignments to eval cannot be used in strict mode"},
      {"'use strict'; delete a;", "Delete of a bare identifier cannot be used in strict mode"},
      {"'use strict'; delete (a);", "Delete of a bare identifier cannot be used in strict mode"},
      {"'use strict'; 01;", "Legacy octal literals cannot be used in strict mode"},
      {"'use strict'; 08;", "Legacy octal literals cannot be used in strict mode"},
      {"'use strict'; with (a) b;", "With statements cannot be used in strict mode"},
      {"'use strict'; if (a) function f() {}", "Cannot use a declaration in a single-statement context"},
      {"'use strict'; yield: ;", "yield is a reserved word and cannot be used in strict mode"},
      // Strictness that begins after the names it covers.
      {"function f(yield) { 'use strict'; }", "yield is a reserved word and cannot be used in strict mode"},
      {"function static() { 'use strict'; }", "static is a reserved word and cannot be used in strict mode"},
      {"(package) => { 'use strict'; };", "package is a reserved word and cannot be used in strict mode"},
      {"class A { set b(yield) {} }", "yield is a reserved word and cannot be used in strict mode"},
      {"class A extends (eval = B) {}", "Assignments to eval cannot be used in strict mode"},
  });
  // Most of these are sloppy twins of the rejected rows, so the checks must depend on strictness.
  // In the strict row, `0o1`, a lone `0` and `0.5` are not legacy octals.
  checkAccepted({"eval(x); delete a.b; 01; a: b: ;", "function f(yield) {}", "class A { m(a) { return a; } }",
                 "'use strict'; 0o1; 0; 0.5;"});
}

TEST(Exactness, CurrentTypeScriptTypesAreSkipped) {
  // Type arguments vanish but the value before them stays. In `[infer U extends string]` the
  // `extends` is a constraint on U, not the start of another conditional type; the `?` after the
  // bracket belongs to the outer one.
  checkPrinted(
      {
          {"const g = f<string>;", "const g = f;\n"},
          {"a.b<T>;", "a.b;\n"},
          {"let x: typeof f<string>;", "let x;\n"},
          {"const c = new C<number>;", "const c = new C;\n"},
          {"type A<T> = T extends [infer U extends string] ? U : never;", ""},
          {"type A<T> = T extends { a: infer U extends number } ? [U] : never;", ""},
          {"function k<const T>(x: T) { return x; }", "function k(x) {\n  return x;\n}\n"},
          {"interface I<in T, out U> { f(x: T): U }", ""},
          {"export type * from './x';", ""},
          {"export type * as ns from './x';", ""},
      },
      Lang::ts);
}

TEST(Exactness, RuntimeTypeScriptSyntaxWithoutLoweringIsNamed) {
  // These forms act at run time, so they can't be dropped like types.
  checkRejected(
      {
          {"class A { accessor x = 1; }", "Auto-accessor fields (\"accessor\") are not supported"},
          {"class A { static accessor x; }", "Auto-accessor fields (\"accessor\") are not supported"},
          {"{ using r = f(); }", "\"using\" declarations are not supported"},
          {"async function g() { await using r = f(); }", "\"using\" declarations are not supported"},
          {"for (using r of f());", "\"using\" declarations are not supported"},
      },
      Lang::ts);
  // Both words remain ordinary names: `accessor` followed by `=` or `(` is a member's own name,
  // and a line break after `using` ends the statement instead of starting a declaration.
  checkAccepted({"class A { accessor = 1; accessor() {} }", "let using = 1; using(x); using\nx;"}, Lang::ts);
}

}  // namespace
}  // namespace tolvik::js_parser
