// Expressions: precedence, associativity, the "??" mixing rule, optional
// chains, templates, arrows against parentheses, and held-back errors.
#include <gtest/gtest.h>

#include "js_parser/parser_test_support.h"

namespace tolvik::js_parser {
namespace {

using testing::js;
using testing::ts;

// Feeds short source snippets to js() or ts() and compares the returned text, a prefix-form dump
// of the tree, with an expected string. The snippets sit mainly in tables looped over with EXPECT
// checks, so a wrong row is reported and later rows still run. Parser messages come back through a
// separate string. A snippet that cannot be parsed dumps as "<error>", while a milder error leaves
// a message beside an ordinary tree, so a test has to look at both to tell the two outcomes apart.
struct Case {
  const char* input;
  const char* tree;
};

// Grouping shows in the nesting. With a=5, b=3, c=1, "(- (- a b) c)" gives 1, where the other
// grouping would give 3. "**" nests to the right instead, so 2 ** 3 ** 2 is 2 ** 9 = 512.
TEST(ParseExpr, PrecedenceAndAssociativity) {
  const Case cases[] = {
      {"a = b = c;", "(= a (= b c));"},
      {"a - b - c;", "(- (- a b) c);"},
      {"a ** b ** c;", "(** a (** b c));"},
      {"a + b * c;", "(+ a (* b c));"},
      {"a &= b; a >>= b;", "(&= a b); (>>= a b);"},
      {"a | b ^ c & d;", "(| a (^ b (& c d)));"},
      {"a || b && c;", "(|| a (&& b c));"},
      {"a && b || c;", "(|| (&& a b) c);"},
      {"(a || b) ?? c;", "(?? (|| a b) c);"},
      {"a ?? b ?? c;", "(?? (?? a b) c);"},
      {"a ? b : c ? d : e;", "(? a b (? c d e));"},
      {"a, b, c;", "(, (, a b) c);"},
      {"!a instanceof B;", "(instanceof (! a) B);"},
      {"++x ** 2;", "(** (++ x) 2);"},
      {"x++ + ++y;", "(+ (post++ x) (++ y));"},
      {"typeof a.b;", "(typeof (. a b));"},
      {"new A.b(c).d;", "(. (new (. A b) c) d);"},
      {"new new A()();", "(new (new A));"},
      {"a in b;", "(in a b);"},
      {"x = y ? z : w;", "(= x (? y z w));"},
  };
  for (const auto& c : cases) {
    std::string msgs;
    EXPECT_EQ(js(c.input, &msgs), c.tree) << c.input << "\n" << msgs;
    // A recoverable error still yields a tree, so a matching dump alone would not prove that the
    // snippet was accepted without complaint.
    EXPECT_EQ(msgs, "") << c.input;
  }
}

TEST(ParseExpr, NullishMixingAndUnaryPowerFail) {
  const char* cases[] = {
      "a ?? b || c;", "a || b ?? c;", "a && b ?? c;", "a ?? b && c;",
      "-x ** 2;",     "typeof x ** 2;", "async function f() { await x ** 2; }",
  };
  for (const char* c : cases) {
    std::string msgs;
    EXPECT_EQ(js(c, &msgs), "<error>") << c;
    // Searching backwards from position 0 can only match at the very start, so the result is 0 for
    // a message with this prefix and npos for anything else.
    EXPECT_EQ(msgs.rfind("error: Unexpected", 0), 0u) << c << "\n" << msgs;
  }
}

// "?" in the dump marks the link written with "?.", and "~" marks later links that are skipped
// along with it. In "a.b?.c.d.e" the link to b is plain, c is ".?", and d and e are ".~".
TEST(ParseExpr, OptionalChainsMarkEveryContinuation) {
  const Case cases[] = {
      {"a?.b.c;", "(.~ (.? a b) c);"},
      {"a?.b[c](d);", "(call~ ([]~ (.? a b) c) d);"},
      {"obj?.m();", "(call~ (.? obj m));"},
      {"a?.();", "(call? a);"},
      {"a?.[0].b;", "(.~ ([]? a 0) b);"},
      // A parenthesized chain ends the chain.
      {"(a?.b).c;", "(. (.? a b) c);"},
      {"a.b?.c.d.e;", "(.~ (.~ (.? (. a b) c) d) e);"},
      {"new a?.();", "(new a);"},
  };
  for (const auto& c : cases) {
    std::string msgs;
    EXPECT_EQ(js(c.input, &msgs), c.tree) << c.input << "\n" << msgs;
  }
}

TEST(ParseExpr, TemplatesKeepTaggedRawText) {
  // Backslashes are doubled for C++, so "\\n" is a backslash and an n in the snippet. An untagged
  // template without substitutions collapses to a plain string, but a tagged one stays a template
  // because the tag function must still be called.
  const Case cases[] = {
      {"`a${b}c${d}e`;", "(template \"a\" b \"c\" d \"e\");"},
      {"x = `plain`;", "(= x \"plain\");"},
      // Tagged templates keep the text as written, escapes included.
      {"String.raw`a\\n${b}\\``;", "(template tag=(. String raw) \"a\\n\" b \"\\`\");"},
      {"f`x`;", "(template tag=f \"x\");"},
  };
  for (const auto& c : cases) {
    std::string msgs;
    EXPECT_EQ(js(c.input, &msgs), c.tree) << c.input << "\n" << msgs;
  }
}

// A name that became a binding prints with "#" and a number, and a use prints bare. That is how
// "(a, b) => a + b" is told from "(a, b)", whose opening text is the same until "=>" is reached.
TEST(ParseExpr, ParenthesesAndArrows) {
  const Case cases[] = {
      {"(a, b) => a + b;", "(arrow (a#0 b#1) {(return (+ a b))});"},
      {"(a = 1, ...rest) => rest;", "(arrow (a#0=1 ...rest#1) {(return rest)});"},
      {"({a, b: [c]}) => c;", "(arrow ({\"a\":a#0 \"b\":[c#1]}) {(return c)});"},
      {"(a, b);", "(, a b);"},
      {"async (x) => x;", "(arrow async (x#0) {(return x)});"},
      {"async(x);", "(call async x);"},
      {"async x => x;", "(arrow async (x#0) {(return x)});"},
      {"(() => {})();", "(call (arrow () {}));"},
      {"x => {}, y;", "(, (arrow (x#0) {}) y);"},
      {"([a, ...rest]) => rest;", "(arrow ([a#0 ...rest#1]) {(return rest)});"},
  };
  for (const auto& c : cases) {
    std::string msgs;
    EXPECT_EQ(js(c.input, &msgs), c.tree) << c.input << "\n" << msgs;
    EXPECT_EQ(msgs, "") << c.input;
  }
}

TEST(ParseExpr, ArrowAndPatternErrors) {
  struct ErrCase {
    const char* input;
    const char* first_message;
    // True when parsing stops with "<error>"; false when the message is recorded and a tree still
    // comes back.
    bool fails;
  };
  const ErrCase cases[] = {
      {"();", "Expected \"=>\" but found ;", true},
      {"(a)\n=> a;", "Unexpected newline before \"=>\"", true},
      {"(...a = 1) => a;", "A rest argument cannot have a default initializer", false},
      {"(a, ...b, c) => 0;", "Unexpected \",\" after rest pattern", false},
      {"(...a, b);", "Unexpected \"...\"", true},
      {"({a() {}}) => 0;", "Invalid binding pattern", false},
      {"(a.b) => 0;", "Invalid binding pattern", false},
      // Not a stop of the process: an ordinary located error.
      {"({a: 1}) => 0;", "Invalid binding pattern", false},
      {"({a = 1});", "Unexpected \"=\"", false},
      {"async function f() { (a = await b) => 0 }", "Cannot use an \"await\" expression here", false},
      {"function* g() { (a = yield) => 0 }", "Cannot use a \"yield\" expression here", false},
      {"let [a, ...b,] = c;", "Unexpected \",\" after rest pattern", true},
  };
  for (const auto& c : cases) {
    std::string msgs;
    std::string tree = js(c.input, &msgs);
    EXPECT_EQ(tree == "<error>", c.fails) << c.input << " -> " << tree;
    // Only the first message is compared, since others may follow it. Without a newline, find
    // gives npos and substr keeps the whole string.
    EXPECT_EQ(msgs.substr(0, msgs.find('\n')), std::string("error: ") + c.first_message) << c.input;
  }
  // "{a = 1}" is wrong as an object literal but valid as an assignment target. The complaint seen
  // for "({a = 1});" must therefore be dropped once "=" or "of" turns the literal into a pattern.
  std::string msgs;
  EXPECT_NE(js("({a = 1} = obj); for ({a = 1} of list); [{a = 1}] = list;", &msgs), "<error>");
  EXPECT_EQ(msgs, "");
}

TEST(ParseExpr, KeywordsInContext) {
  struct MsgCase {
    const char* input;
    // An empty string means that no message is expected.
    const char* message;
  };
  const MsgCase cases[] = {
      {"function f() { yield 1; }", "Cannot use \"yield\" outside a generator function"},
      {"async function f() { \\u0061wait x; }", "The keyword \"await\" cannot be escaped."},
      {"super(x);", "Unexpected \"super\""},
      {"async function await() {}", ""},
      {"(async function await() {});", "An async function cannot be named \"await\""},
      {"(function* yield() {});", "An generator function expression cannot be named \"yield\""},
      {"new import(x);", "Cannot use an \"import\" expression here without parentheses"},
      {"import.metaa;", "Expected \"meta\" but found metaa"},
      {"obj.#x;", "Expected identifier but found #x"},
  };
  for (const auto& c : cases) {
    std::string msgs;
    js(c.input, &msgs);
    std::string first = msgs.substr(0, msgs.find('\n'));
    EXPECT_EQ(first, *c.message ? std::string("error: ") + c.message : "") << c.input << "\n" << msgs;
  }
  // The first yield has no operand because "]" follows. The second is ended by the line break,
  // which leaves 1 as a statement of its own.
  EXPECT_EQ(js("function* g() { [yield]; yield\n1; }"), "(function (* g#2 () {[(yield)]; (yield); 1;}))");
  EXPECT_EQ(js("new.target; import.meta;"), "new.target; import.meta;");
  EXPECT_EQ(js("new.foo;"), "<error>");
}

// Types leave no trace in the dump, so these rows check where the type syntax ends. "f<T>(x)" and
// "f<T>, g" drop the type arguments, but "a < b > c" has a name after ">" and stays two
// comparisons. In "a\n!b" the line break keeps "!" from being a suffix of a.
TEST(ParseExpr, TypeScriptSuffixes) {
  const Case cases[] = {
      {"x as T[];", "x;"},
      {"a!.b;", "(. a b);"},
      {"a\n!b;", "a; (! b);"},
      {"(x as any)++;", "(post++ x);"},
      {"f<T>(x);", "(call f x);"},
      {"a < b > c;", "(> (< a b) c);"},
      {"f<T>, g;", "(, f g);"},
      {"const v = x satisfies T;", "(const v#0=x)"},
      {"<T>(a: T) => a;", "(arrow (a#0) {(return a)});"},
      {"<T>x;", "x;"},
      {"x ? (y) : z;", "(? x y z);"},
      {"(a: number = 1) => a;", "(arrow (a#0=1) {(return a)});"},
      {"(a?: T) => a;", "(arrow (a#0) {(return a)});"},
      {"(a?, b) => a;", "(arrow (a#0 b#1) {(return a)});"},
      {"c ? ({a: 1}) : d;", "(? c {\"a\":1} d);"},
      {"a?.b!.c;", "(.~ (.? a b) c);"},
      {"new Foo<T>();", "(new Foo);"},
  };
  for (const auto& c : cases) {
    std::string msgs;
    EXPECT_EQ(ts(c.input, &msgs), c.tree) << c.input << "\n" << msgs;
    EXPECT_EQ(msgs, "") << c.input;
  }
  std::string msgs;
  // Not an arrow after all: the rest default is no pattern error here.
  EXPECT_EQ(ts("c ? ([...a = 1]) : d;", &msgs), "(? c [...(= a 1)] d);");
  EXPECT_EQ(msgs, "");
  // A type annotation inside parentheses is valid only if an arrow follows, so here the colon
  // itself is reported.
  EXPECT_EQ(ts("(a: number);", &msgs), "<error>");
  EXPECT_EQ(msgs, "error: Unexpected \":\"\n");
  EXPECT_EQ(js("a !b;", &msgs), "<error>");
}

}  // namespace
}  // namespace tolvik::js_parser
