/*
 * Checks both JSON dialects by parsing short texts and comparing the outcome as strings. The
 * fixture's parse() stores the text, clears the log and runs the chosen dialect; render() flattens
 * the tree and messages() the log, so a table row can hold the expected result in full. The tests
 * look at the log as well as the result, since the parser can log an error and still return a
 * value.
 */
#include "json_parser/json_parser.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace tolvik::json_parser {
namespace {

using js_ast::Expr;
namespace E = js_ast::E;

class JSONParserTest : public ::testing::Test {
 protected:
  void TearDown() override { js_ast::resetStores(); }

  Result<Expr> parse(std::string_view text, bool tsconfig = false) {
    // The text is copied into the fixture because plain strings in the tree point into the source.
    // Each call overwrites it, so a tree from an earlier call must not be read after the next one.
    contents_ = std::string(text);
    source_.contents = contents_;
    log_ = logger::Log{};
    return tsconfig ? parseTSConfig(source_, log_, arena_) : parseJSON(source_, log_, arena_);
  }
  // "kind:offset:text" for each message, joined by "|".
  std::string messages() const {
    std::string out;
    for (const auto& m : log_.msgs) {
      if (!out.empty()) out += "|";
      out += std::string(logger::kindString(m.kind)) + ":" +
             (m.data.location ? std::to_string(m.data.location->offset) : "-") + ":" + m.data.text;
    }
    return out;
  }

  std::string contents_;
  logger::Source source_;
  logger::Log log_;
  js_ast::Arena arena_;
};

// A compact rendering of a value, to compare whole trees at once.
std::string render(Expr e, js_ast::Arena& arena) {
  switch (e.tag()) {
    case Expr::Tag::e_null:
      return "null";
    case Expr::Tag::e_boolean:
      return e.boolean() ? "true" : "false";
    case Expr::Tag::e_number: {
      double v = e.number();
      if (v == 0 && std::signbit(v)) return "-0";
      return fmt::format("{}", v);
    }
    case Expr::Tag::e_string:
      return "'" + std::string(e.as<E::String>()->string(arena)) + "'";
    case Expr::Tag::e_array: {
      std::string out = "[";
      for (Expr item : e.as<E::Array>()->items) out += (out.size() > 1 ? "," : "") + render(item, arena);
      return out + "]";
    }
    case Expr::Tag::e_object: {
      auto* obj = e.as<E::Object>();
      // A break after the brace stands for is_single_line being false. The opening is thus one or
      // two characters long, so the comma below depends on a flag and not on the length, as it
      // does for arrays.
      std::string out = obj->is_single_line ? "{" : "{\n";
      bool first = true;
      for (const auto& p : obj->properties) {
        if (!first) out += ",";
        first = false;
        out += render(*p.key, arena) + ":" + render(*p.value, arena);
      }
      return out + "}";
    }
    default:
      return std::string(js_ast::tagName(e.tag()));
  }
}

TEST_F(JSONParserTest, Values) {
  struct Case {
    std::string_view text;
    std::string_view tree;
  };
  // Three object rows put the line break after the comma, after the opening brace and before the
  // closing one: each place alone clears the single-line flag. The last row stops after the first
  // value and leaves the rest unread without a message.
  const Case cases[] = {
      {"null", "null"},
      {"true", "true"},
      {"false", "false"},
      {"12.5", "12.5"},
      {"-0", "-0"},
      {"- 1", "-1"},
      {"\"a\\u0062c\"", "'abc'"},
      {"\"caf\xC3\xA9\"", "'caf\xC3\xA9'"},
      {"[]", "[]"},
      {"{}", "{}"},
      {"[1, [2, []], {\"a\": null}]", "[1,[2,[]],{'a':null}]"},
      {"{\"a\":1}", "{'a':1}"},
      {"{\"a\":1,\n\"b\":2}", "{\n'a':1,'b':2}"},
      {"{\n\"a\":1}", "{\n'a':1}"},
      {"{\"a\":1\n}", "{\n'a':1}"},
      {"{\"a\": {\"b\": true}} trailing text", "{'a':{'b':true}}"},
  };
  for (const Case& c : cases) {
    auto r = parse(c.text);
    ASSERT_TRUE(r.ok()) << c.text << " " << messages();
    EXPECT_EQ(render(*r, arena_), c.tree) << c.text;
    EXPECT_EQ(messages(), "") << c.text;
  }
}

TEST_F(JSONParserTest, LocationsAreTokenStarts) {
  auto r = parse(" {\"key\": [ 7 ]}");
  ASSERT_TRUE(r.ok());
  EXPECT_EQ(r->loc.start, 1);
  auto& prop = r->as<E::Object>()->properties[0];
  EXPECT_EQ(prop.key->loc.start, 2);
  EXPECT_EQ(prop.value->loc.start, 9);
  EXPECT_EQ(prop.value->as<E::Array>()->items[0].loc.start, 11);
  EXPECT_EQ(prop.kind, js_ast::G::Property::Kind::normal);
}

TEST_F(JSONParserTest, PlainStringsAreSlicesOfTheSource) {
  auto r = parse("[\"plain\", \"esc\\t\"]");
  ASSERT_TRUE(r.ok());
  auto& items = r->as<E::Array>()->items;
  const js_ast::String& plain = *items[0].as<E::String>();
  // Offset 2 is the p of plain, after the bracket and the quote. The escaped string cannot be a
  // slice, so utf8() is empty and value() holds the four decoded units e, s, c and tab.
  EXPECT_EQ(plain.utf8().data(), source_.contents.data() + 2);
  const js_ast::String& decoded = *items[1].as<E::String>();
  EXPECT_TRUE(decoded.utf8().empty());
  EXPECT_EQ(decoded.value().size(), 4u);
}

TEST_F(JSONParserTest, DuplicateKeysWarnOnTheRawText) {
  auto r = parse("{\"a\": 1, \"a\": 2, \"\\u0061\": 3}");
  ASSERT_TRUE(r.ok());
  EXPECT_EQ(r->as<E::Object>()->properties.size(), 3u);
  EXPECT_EQ(messages(), "warn:9:Duplicate key \"a\" in object literal");

  // Past the small-object scan the set takes over.
  std::string big = "{";
  // The set is filled at the 16th key, so k3 is found among the keys copied into it and k39 among
  // those inserted afterwards.
  for (int i = 0; i < 40; i++) big += fmt::format("\"k{}\": {}, ", i, i);
  big += "\"k3\": 0, \"k39\": 0}";
  ASSERT_TRUE(parse(big).ok());
  EXPECT_EQ(log_.warnings, 2u);
  EXPECT_EQ(log_.errors, 0u);
}

// A trailing comma in strict JSON is logged but leaves the tree complete, so both dialects give
// the same tree for the same text and differ only in the log.
TEST_F(JSONParserTest, TrailingCommasByDialect) {
  struct Case {
    std::string_view text;
    bool tsconfig;
    std::string_view tree;
    std::string_view messages;
  };
  const Case cases[] = {
      {"[1, 2,]", false, "[1,2]", "error:5:JSON does not support trailing commas"},
      {"[1, 2,]", true, "[1,2]", ""},
      {"{\"a\": 1,}", false, "{'a':1}", "error:7:JSON does not support trailing commas"},
      {"{\"a\": 1,}", true, "{'a':1}", ""},
      {"{\n  // comment\n  \"a\": [1,],\n}", true, "{\n'a':[1]}", ""},
  };
  for (const Case& c : cases) {
    auto r = parse(c.text, c.tsconfig);
    ASSERT_TRUE(r.ok()) << c.text;
    EXPECT_EQ(render(*r, arena_), c.tree) << c.text;
    EXPECT_EQ(messages(), c.messages) << c.text;
  }
}

TEST_F(JSONParserTest, Errors) {
  struct Case {
    std::string_view text;
    std::string_view messages;
    Error error;  // None: parsing goes on and yields a value
  };
  // In [1 2] the 2 is consumed as the comma, so the bracket after it makes it a trailing one; in
  // [1 2 3] the 3 then reads as the second item and one message remains. ParserError means that
  // parseExpr() met a token that starts no value.
  const Case cases[] = {
      {"]", "error:0:Unexpected ]", Error::ParserError},
      {"", "error:0:Unexpected end of file", Error::ParserError},
      {"-true", "error:1:Expected number but found true", Error::None},
      // The wrong token is consumed in the expected one's place, so what
      // follows it is read as if the comma or colon had been there.
      {"[1 2]", "error:3:Expected \",\" but found 2|error:3:JSON does not support trailing commas", Error::None},
      {"[1 2 3]", "error:3:Expected \",\" but found 2", Error::None},
      {"{\"a\" 1}", "error:5:Expected \":\" but found 1|error:6:Unexpected }", Error::ParserError},
      {"{a: 1}", "error:1:Expected string but found a", Error::None},
      {"[1, undefined]", "error:4:Unexpected undefined", Error::ParserError},
      {"'a'", "error:0:JSON strings must use double quotes", Error::None},
      // A comment ends the input in the strict dialect; the errors that
      // follow at the same place are not repeated.
      {"[1, /* c */ 2]", "error:4:JSON does not support comments", Error::ParserError},
      {"{\"a\": 1 // c\n}", "error:8:JSON does not support comments", Error::SyntaxError},
      {"{\"a\": 1, 2: 3}", "error:9:Expected string but found 2", Error::None},
  };
  for (const Case& c : cases) {
    auto r = parse(c.text);
    EXPECT_EQ(r.error(), c.error) << c.text;
    EXPECT_EQ(messages(), c.messages) << c.text;
  }
}

TEST_F(JSONParserTest, DeepNestingIsALocatedErrorNotACrash) {
  std::string deep(1000, '[');
  deep += std::string(1000, ']');
  ASSERT_TRUE(parse(deep).ok()) << messages();

  // Only the first 1000 brackets are entered; the next, at offset 1000, is refused, and the error
  // passes up through the open levels without a further message.
  std::string hostile(200000, '[');
  auto r = parse(hostile);
  EXPECT_EQ(r.error(), Error::SyntaxError);
  EXPECT_EQ(messages(), "error:1000:JSON nesting is deeper than 1000 levels");

  std::string objects;
  for (int i = 0; i < 1001; i++) objects += "{\"a\":";
  EXPECT_EQ(parse(objects).error(), Error::SyntaxError);
  EXPECT_EQ(log_.errors, 1u);
}

}  // namespace
}  // namespace tolvik::json_parser
