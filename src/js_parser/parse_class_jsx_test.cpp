// Class and object members, and JSX elements.
#include <gtest/gtest.h>

#include "js_parser/parser_test_support.h"

namespace tolvik::js_parser {
namespace {

using testing::js;
using testing::jsx;

// Feeds short snippets to the js and jsx helpers and compares the printed tree and the collected
// messages with expected text. Most cases are rows of a table, so a new form is usually one more
// row, with a few single checks after the loops. The tables of valid forms demand an empty message
// string as well as the right tree. The tables of messages compare wording, and the JSX one also
// states whether the parse gave up. Each parse in a loop gets a fresh message string, so rows do
// not affect one another.
struct Case {
  const char* input;
  const char* tree;
};

// Several rows turn on whether a word is a modifier or a name: static static() is a static method
// called static, while static() is a plain one. Newlines matter too. After get, the next line is
// still the getter's name, but after async a newline ends a field called async and x becomes a
// second member.
TEST(ParseClass, MemberForms) {
  const Case cases[] = {
      {"class A { static static() {} }", "(class A#0 {static \"static\":(function (- () {}))})"},
      {"class A { static() {} }", "(class A#0 {\"static\":(function (- () {}))})"},
      {"class A { get() {} }", "(class A#0 {\"get\":(function (- () {}))})"},
      {"class A { get\n x() {} }", "(class A#0 {get \"x\":(function (- () {}))})"},
      {"class A { async\n x() {} }", "(class A#0 {\"async\" \"x\":(function (- () {}))})"},
      {"class A { 'constructor'() {} }", "(class A#0 {\"constructor\":(function (- () {}))})"},
      {"class A { [k] = 1; 2() {} }", "(class A#0 {[k]=1 2:(function (- () {}))})"},
      {"class A { #x; get #y() {} static #z() {} m() { return #x in this; } }",
       "(class A#0 {#x#1 get #y#3:(function (- () {})) static #z#5:(function (- () {})) \"m\":(function (- () {(return (in #x this))}))})"},
      {"class A { static { this.x = 1; } }",
       "(class A#0 {static #static_block_0#1=(call (arrow () {(= (. this x) 1);}))})"},
      {"({ async *gen() {}, get a() {}, set a(v) {}, b, c: 1, ...d, [e]: 2 });",
       "{\"gen\":(function (async * - () {})) get \"a\":(function (- () {})) set \"a\":(function (- (v#2) {})) \"b\":b \"c\":1 ...d [e]:2};"},
      {"class A extends B { constructor() { super(); } }",
       "(class A#0 extends B {\"constructor\":(function (- () {(call super);}))})"},
      {"x = class Named {};", "(= x (class Named#0 {}));"},
  };
  for (const auto& c : cases) {
    std::string msgs;
    EXPECT_EQ(js(c.input, &msgs), c.tree) << c.input << "\n" << msgs;
    // A tree can come out right although an error was reported on the way, so the messages are
    // checked on their own.
    EXPECT_EQ(msgs, "") << c.input;
  }
}

// An empty message means the input must be accepted. Those rows mark the limits of a rule:
// prototype is refused as a static field but not as an instance field, and the computed
// ['constructor'] is not treated as the class constructor.
TEST(ParseClass, MemberErrors) {
  struct Row {
    const char* input;
    const char* message;
  };
  const Row rows[] = {
      {"class A { constructor = 1 }", "Invalid field name"},
      {"class A { static prototype = 1 }", "Invalid field name"},
      {"class A { prototype = 1 }", ""},
      {"class A { #constructor = 1 }", "Invalid field name \"#constructor\""},
      {"class A { #constructor() {} }", "Invalid method name \"#constructor\""},
      {"class A { get constructor() {} }", "Class constructor cannot be a getter"},
      {"class A { set constructor(v) {} }", "Class constructor cannot be a setter"},
      {"class A { async constructor() {} }", "Class constructor cannot be an async function"},
      {"class A { *constructor() {} }", "Class constructor cannot be a generator function"},
      {"class A { static prototype() {} }", "Invalid static method name \"prototype\""},
      {"class A { get x(a) {} }", "Getter x must have zero arguments"},
      {"class A { set 'y'() {} }", "Setter 'y' must have exactly 1 argument (there are 0)"},
      {"class A { get [k](a) {} }", "Getter property must have zero arguments"},
      {"class A { ['constructor']() {} }", ""},
      {"class A { constructor() { super(); } }", "Unexpected \"super\""},
      {"({ yield }); function* g() { ({ yield }); }", "Cannot use \"yield\" or \"await\" here."},
  };
  for (const auto& row : rows) {
    std::string msgs;
    js(row.input, &msgs);
    // One mistake can lead to further messages, so just the first line is compared. Without a
    // newline, find gives npos and substr takes the whole string, which also covers the empty one.
    std::string first = msgs.substr(0, msgs.find('\n'));
    EXPECT_EQ(first, *row.message ? std::string("error: ") + row.message : "") << row.input;
  }
  std::string msgs;
  // After the star, async is taken as the method's own name, so x turns up where the parameter
  // list should open.
  js("({ *async x() {} });", &msgs);
  EXPECT_EQ(msgs.substr(0, msgs.find('\n')), "error: Expected \"(\" but found x");
}

TEST(ParseJsx, ElementForms) {
  const Case cases[] = {
      {"<div/>;", "(jsx \"div\");"},
      {"<A.b.c x y=\"1\" {...z}>t</A.b.c>;", "(jsx (. (. A b) c) \"x\":true \"y\":\"1\" ...z \"t\");"},
      {"<></>;", "(jsx <>);"},
      {"<div></span>;", "(jsx \"span\");"},
      {"<x-y />;", "(jsx \"x-y\");"},
      {"<a>{/* c */}{}{...list}{b}</a>;", "(jsx \"a\" list b);"},
      {"<a><b/>text<c></c></a>;", "(jsx \"a\" (jsx \"b\") \"text\" (jsx \"c\"));"},
      {"<a b={1 + 2} c={<d/>} />;", "(jsx \"a\" \"b\":(+ 1 2) \"c\":(jsx \"d\"));"},
      {"x = <a>&amp;</a>;", "(= x (jsx \"a\" \"&\"));"},
  };
  for (const auto& c : cases) {
    std::string msgs;
    EXPECT_EQ(jsx(c.input, &msgs), c.tree) << c.input << "\n" << msgs;
    EXPECT_EQ(msgs, "") << c.input;
  }
  // Reads the flags from the element node itself. The parsed file is held in a local until the
  // flags have been copied out.
  auto flags = [](const char* text) {
    auto file = testing::parseFile<false, true>(text);
    return file->stmts[0].as<S::SExpr>()->value.as<E::JSXElement>()->flags;
  };
  // The position of key decides: ahead of the spread it sets the flag, after the spread it leaves
  // the flags at 0.
  EXPECT_EQ(flags("<a key=\"1\" {...p} />;"), E::JSXElement::flag_key_before_spread);
  EXPECT_EQ(flags("<a {...p} key=\"1\" />;"), 0);
}

// The fails column separates errors that end the parse from warnings that still leave a tree. The
// row with two elements has key before a spread in both and expects a single warning, so a second
// one in the same parse would fail it.
TEST(ParseJsx, Messages) {
  struct Row {
    const char* input;
    const char* message;
    bool fails;
  };
  const Row rows[] = {
      {"<A></B>;", "error: Expected closing tag </B> to match opening tag <A>", true},
      {"<A.b-c />;", "error: Unexpected \"-\"", true},
      {"<a key />;", "warn: \"key\" prop ignored. Must be a string, number or symbol.", false},
      {"<a key=\"1\" {...p} />; <b key=\"2\" {...q} />;",
       "warn: \"key\" prop before a {...spread} is deprecated in JSX. Falling back to classic runtime.", false},
      {"<a b=\"x\"\\ />;", "error: Invalid JSX escape - use XML entity codes quotes or pass a JavaScript string instead",
       true},
  };
  for (const auto& row : rows) {
    std::string msgs;
    std::string tree = jsx(row.input, &msgs);
    EXPECT_EQ(tree == "<error>", row.fails) << row.input << " -> " << tree;
    // The whole string is compared here, so an extra message fails the row as surely as a wrong
    // one.
    EXPECT_EQ(msgs, std::string(row.message) + "\n") << row.input;
  }
  std::string msgs;
  EXPECT_EQ(js("<div/>;", &msgs), "<error>");
}

}  // namespace
}  // namespace tolvik::js_parser
