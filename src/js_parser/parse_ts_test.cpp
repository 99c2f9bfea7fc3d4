// TypeScript: type forms that must skip completely, the places where types
// and values read alike, and the TypeScript statements.
#include <gtest/gtest.h>

#include "js_parser/parser_test_support.h"

namespace tolvik::js_parser {
namespace {

using testing::ts;
using testing::tsx;

// One row of a table test: the source text and the exact printed tree expected for it. An empty
// tree means the source leaves no statement.
struct Case {
  const char* input;
  const char* tree;
};

// Each type is written as an annotation; the statement must come out as the
// plain declaration with no message.
TEST(ParseTs, TypeFormsSkip) {
  const char* types[] = {
      "A | B & C[]",
      "keyof T[K]",
      "T extends U ? X : Y",
      "unique symbol",
      "typeof import('x')",
      "import('y').Z<number>",
      "new () => T",
      "abstract new () => T",
      "(a: string, ...rest: number[]) => void",
      "(string | number)[]",
      "`a${string}b`",
      "{ readonly [K in keyof T as Foo]-?: T[K] }",
      "{ [key: string]: number; (x: number): string; new (): Foo; m?(): void }",
      "<T>(x: T) => T",
      "[a: string, b?: number, ...rest: boolean[]]",
      "-1 | 1n | 'lit' | true | null | void | undefined",
      "typeof x.y.z",
      "Array<Array<number>>",
      "infer U extends string ? U : never",
      "this",
      "{ a: 1, b: 2 }",
      "asserts",
      "((a: number) => void) | null",
  };
  // The "= 1" after each type is the real check. A skip that stops early or runs too far would
  // lose the initializer or cause an error, so the same tree is expected for each type.
  for (const char* type : types) {
    std::string input = std::string("let v: ") + type + " = 1;";
    std::string msgs;
    EXPECT_EQ(ts(input, &msgs), "(let v#0=1)") << type << "\n" << msgs;
    EXPECT_EQ(msgs, "") << type;
  }
  std::string msgs;
  // These two predicates are legal only as return types, which is why they are tested on functions
  // and not in the list above.
  EXPECT_EQ(ts("function f(x): asserts x is string {} function g(): this is T {}", &msgs),
            "(function (f#3 (x#1) {})) (function (g#6 () {}))");
  EXPECT_EQ(msgs, "");
  // A percent sign cannot start a type. The exact comparison also checks that the error is
  // reported once.
  EXPECT_EQ(ts("let v: %;", &msgs), "<error>");
  EXPECT_EQ(msgs, "error: Unexpected %\n");
}

// TypeScript's words in types are read from the source text: one spelled
// with an escape is a plain type name.
TEST(ParseTs, EscapedWordsInTypesAreNames) {
  std::string msgs;
  EXPECT_EQ(ts("let v: \\u0061ny<number> = 1;", &msgs), "(let v#0=1)");
  EXPECT_EQ(msgs, "");
  // The plain word any is a built-in type that takes no arguments, so the "<" is left over and the
  // statement fails. The escaped spelling above is an ordinary name and may have them.
  EXPECT_EQ(ts("let v: any<number> = 1;", &msgs), "<error>");
  // An escaped is does not form a predicate, so the return type ends at x and the word stands
  // where the body should begin.
  EXPECT_EQ(ts("function f(x): x \\u0069s string {}", &msgs), "<error>");
  EXPECT_EQ(ts("let v: T<\\u006fut X> = 1;", &msgs), "<error>");
  // Read as a name, the escaped keyof is already a whole type, so the T after it is unexpected.
  EXPECT_EQ(ts("let v: \\u006beyof T = 1;", &msgs), "<error>");
}

TEST(ParseTs, NewlineEndsATypeBeforeSuffixes) {
  // The bracket on the new line begins a second statement, an array literal, and is not an index
  // into T.
  EXPECT_EQ(ts("let a: T\n[1].x;"), "(let a#0) (. [1] x);");
  // A type does not go on with extends after a line break, and extends cannot begin a statement,
  // so this is an error.
  EXPECT_EQ(ts("type A = B\nextends;"), "<error>");
}

TEST(ParseTs, Ambiguities) {
  // Each input has a prefix that could be read both as a type and as an expression. In f<T>(x) the
  // parenthesis after ">" makes the list type arguments. In a < b > c the name c could start an
  // expression on the same line, so both signs remain comparisons.
  const Case cases[] = {
      {"f<T>(x);", "(call f x);"},
      {"a < b > c;", "(> (< a b) c);"},
      {"f<T>\n(x);", "(call f x);"},
      {"x = f<T>;", "(= x f);"},
      {"(a): string => a;", "(arrow (a#0) {(return a)});"},
      {"async <T>(a: T) => a;", "(arrow async (a#0) {(return a)});"},
      {"x < y >= z;", "(>= (< x y) z);"},
      {"a?.<T>();", "(call? a);"},
  };
  for (const auto& c : cases) {
    std::string msgs;
    EXPECT_EQ(ts(c.input, &msgs), c.tree) << c.input << "\n" << msgs;
    EXPECT_EQ(msgs, "") << c.input;
  }
  // In .tsx files "<T," and "<T extends X>" start generic arrows, "<T>" an element.
  EXPECT_EQ(tsx("let f = <T,>(a: T) => a;"), "(let f#0=(arrow (a#1) {(return a)}))");
  EXPECT_EQ(tsx("let f = <T extends X>(a: T) => a;"), "(let f#0=(arrow (a#1) {(return a)}))");
  EXPECT_EQ(tsx("let e = <T>x</T>;"), "(let e#0=(jsx T \"x\"))");
}

TEST(ParseTs, Statements) {
  // The number after "#" identifies a symbol and so shows the order in which symbols are made. In
  // A.B.C the constant x is 0, then C has arg 1 and name 2, B has 3 and 4, and A has 5 and 6: each
  // body is finished before its namespace is declared. In the enum the string member 'c-d' uses no
  // number, so A, B and C take 1 to 3 and the arg is 4.
  const Case cases[] = {
      {"type A<T> = T[];", ""},
      {"type\nFoo = 1;", "type; (= Foo 1);"},
      {"interface I extends A, B { x: number }", ""},
      {"declare const x: number;", ""},
      {"declare function f(): void;", ""},
      {"declare module 'fs' { }", ""},
      {"declare module 'fs';", ""},
      {"declare global { interface Window { x: number } }", ""},
      {"export type { A } from 'x';", ""},
      {"import type { A } from 'm';", ""},
      {"import type A from 'm';", ""},
      {"import type from 'm';", "(import #0 ns=import_m#0 default=type#1)"},
      {"import { type A, B, type C as D } from 'm';", "(import #0 ns=import_m#0 B=B#1)"},
      {"export { type A, B };", "(export-clause B>B)"},
      {"namespace N { export type T = string }", ""},
      {"namespace N { import a = b.c }", ""},
      {"namespace N { export import a = b.c }",
       "(namespace N#2 arg=N#1 {(export const a#0=(. b c))})"},
      {"namespace N { export declare function f(): void }", "(namespace N#3 arg=N#2 {})"},
      {"declare namespace N { let x }", ""},
      {"namespace N { export let N = 1 }", "(namespace N#2 arg=_N#1 {(export let N#0=1)})"},
      {"namespace A.B.C { export const x = 1 }",
       "(namespace A#6 arg=A#5 {(export namespace B#4 arg=B#3 {(export namespace C#2 arg=C#1 {(export const x#0=1)})})})"},
      {"enum E { A, B = 2, 'c-d' = 3, C = A | B }", "(enum E#0 arg=E#4 \"A\" \"B\"=2 \"c-d\"=3 \"C\"=(| A B))"},
      {"const enum E { A }", "(enum E#0 arg=E#2 \"A\")"},
      {"declare enum E {}", ""},
      {"import fs = require('fs');", "(const fs#0=(call require \"fs\"))"},
      {"import x = a.b.c;", "(const x#0=(. (. a b) c))"},
      {"declare import y = a;", ""},
      {"export = x;", "(export= x)"},
      {"abstract class A { abstract m(): void; }", "(class A#0 {})"},
      {"declare(x);", "(call declare x);"},
      {"module.exports = a\nb();", "(= (. module exports) a); (call b);"},
      {"declare\nfoo();", "declare; (call foo);"},
      {"let x!: number;", "(let x#0)"},
  };
  for (const auto& c : cases) {
    std::string msgs;
    EXPECT_EQ(ts(c.input, &msgs), c.tree) << c.input << "\n" << msgs;
    EXPECT_EQ(msgs, "") << c.input;
  }
  // The empty namespace N appears among the type names because it vanished and has no value
  // symbol.
  auto file = testing::parseFile<true, false>("type A<T> = T[]; interface I {} namespace N {}");
  EXPECT_TRUE(file->parser->local_type_names.contains("A"));
  EXPECT_TRUE(file->parser->local_type_names.contains("I"));
  EXPECT_TRUE(file->parser->local_type_names.contains("N"));
  // Nothing of a vanished namespace stays in the scope tree.
  EXPECT_TRUE(file->parser->module_scope->children.empty());

  std::string msgs;
  // After export a line break behind type is an error, while the bare word in the table above
  // simply ends its statement there.
  EXPECT_EQ(ts("export type\nA = 1;", &msgs), "<error>");
  EXPECT_EQ(msgs, "error: Unexpected newline after \"type\"\n");
  // The same input is parsed once more to check the error code, which the printed result does not
  // show.
  auto failed = testing::parseFile<true, false>("export type\nA = 1;");
  EXPECT_EQ(failed->error, Error::SynaxError);
}

TEST(ParseTs, ClassMembers) {
  // Members that exist only for types leave nothing in the tree: overload signatures, index
  // signatures, and declare and abstract fields. A field with a type but no value, such as y!:
  // string, stays. A constructor parameter with an access modifier is printed with the mark
  // field:.
  const Case cases[] = {
      {"class A { private x?: number; constructor(); constructor() {} }",
       "(class A#0 {\"x\" \"constructor\":(function (- () {}))})"},
      {"class A { [key: string]: any; }", "(class A#0 {})"},
      {"class A { declare x: number; y!: string; }", "(class A#0 {\"y\"})"},
      {"class A { constructor(private readonly x: number, y = 1) {} }",
       "(class A#0 {\"constructor\":(function (- (field:x#1 y#2=1) {}))})"},
      {"class A<T> extends B<T> implements C, D { m<U>(a: U): T { return a; } }",
       "(class A#0 extends B {\"m\":(function (- (a#1) {(return a)}))})"},
      {"class A { public static readonly x = 1; protected abstract y: number; override z() {} }",
       "(class A#0 {static \"x\"=1 \"z\":(function (- () {}))})"},
  };
  for (const auto& c : cases) {
    std::string msgs;
    EXPECT_EQ(ts(c.input, &msgs), c.tree) << c.input << "\n" << msgs;
    EXPECT_EQ(msgs, "") << c.input;
  }
}

TEST(ParseTs, DecoratorsAreParsedWithAWarning) {
  std::string msgs;
  // There are two decorators, one on the class and one on the member, hence two warnings and a
  // tree that shows neither.
  EXPECT_EQ(ts("@dec class C { @m() x = 1; }", &msgs), "(class C#0 {\"x\"=1})");
  EXPECT_EQ(msgs,
            "warn: Decorators are not supported yet and are left out of the output\n"
            "warn: Decorators are not supported yet and are left out of the output\n");
  // Decorators written before export must still reach the class, and the list on the class node is
  // the place to see them.
  auto file = testing::parseFile<true, false>("@a @b.c export class C {}");
  ASSERT_EQ(file->stmts.size(), 1u);
  EXPECT_EQ(file->stmts[0].as<S::Class>()->class_.ts_decorators.size(), 2u);
  ts("@dec function f() {}", &msgs);
  // The decorator's own warning comes before this error, so the message is searched for and not
  // compared as a whole.
  EXPECT_NE(msgs.find("error: Expected \"class\" but found function"), std::string::npos) << msgs;
  ts("class A { @d constructor() {} }", &msgs);
  EXPECT_NE(msgs.find("error: TypeScript does not allow decorators on class constructors"), std::string::npos);
}

TEST(ParseTs, SpeculationLeavesNothingBehind) {
  // x < {m(){}} is not a type argument list; the failed attempt must leave
  // the lexer where it was and report nothing.
  std::string msgs;
  // Read as an object type, m() is a complete member, and the "{" after it is neither a separator
  // nor on a new line. The attempt fails there, the lexer goes back to "<", and the braces are
  // read again as an object literal.
  EXPECT_EQ(ts("x < {m(){}};", &msgs), "(< x {\"m\":(function (- () {}))});");
  EXPECT_EQ(msgs, "");
}

}  // namespace
}  // namespace tolvik::js_parser
