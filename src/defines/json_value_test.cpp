/*
 * Feeds short texts to parseJSONValue and checks the value, the error code and the exact log text
 * that come back. The helper parse wraps a text in a source and returns the result beside its own
 * log, which messages flattens into one string to compare. The arena comes from the test, because
 * the nodes' records live there and are still read after parse has returned.
 */
#include "defines/json_value.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace tolvik::defines {
namespace {

using js_ast::Expr;

struct Parsed {
  Result<Expr> expr;
  logger::Log log;
};

Parsed parse(js_ast::Arena& arena, std::string_view text) {
  logger::Source source;
  source.path = fs::Path::initWithNamespace("defines.json", "internal");
  // The source views the caller's text without copying it, so the text must outlive the parsed
  // value.
  source.contents = text;
  // Error::None only fills the result until the reader has run; the log has to exist first, as the
  // reader writes to it.
  Parsed out{Error::None, {}};
  out.expr = parseJSONValue(source, out.log, arena);
  return out;
}

std::string messages(const logger::Log& log) {
  std::string out;
  for (const auto& msg : log.msgs) out += std::string(logger::kindString(msg.kind)) + ": " + msg.data.text + "\n";
  return out;
}

TEST(DefineJSONValue, MessagesAndResults) {
  struct Case {
    std::string_view text;
    Error error;
    std::string_view messages;
  };
  // Error code and log are checked apart, because a logged error need not fail the parse: "[1,
  // 2,]" logs one and still gives a value. The second case shows that a key written with an escape
  // is not reported as a duplicate of the same key written plainly.
  const Case cases[] = {
      {"{\"a\": 1, \"a\": 2}", Error::None, "warn: Duplicate key \"a\" in object literal\n"},
      {"{\"\\u0061\": 1, \"a\": 2}", Error::None, ""},
      {"[1, 2,]", Error::None, "error: JSON does not support trailing commas\n"},
      {"{\"a\": 1,}", Error::None, "error: JSON does not support trailing commas\n"},
      {"-true", Error::None, "error: Expected number but found true\n"},
      {"[1 2]", Error::None, "error: Expected \",\" but found 2\nerror: JSON does not support trailing commas\n"},
      {"{\"a\" 1}", Error::ParserError, "error: Expected \":\" but found 1\nerror: Unexpected }\n"},
      {"[1, // note\n 2]", Error::ParserError, "error: JSON does not support comments\nerror: Unexpected end of file\n"},
      {"[", Error::ParserError, "error: Unexpected end of file\n"},
      {"{", Error::ParserError, "error: Expected string but found end of file\n"},
      {"\"open", Error::SyntaxError, "error: Unterminated string literal\n"},
      {"undefined", Error::ParserError, "error: Unexpected undefined\n"},
      {"@", Error::ParserError, "error: Unexpected @\n"},
      {"1 garbage", Error::None, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    js_ast::Arena arena;
    Parsed p = parse(arena, c.text);
    EXPECT_EQ(p.expr.error(), c.error) << errorName(p.expr.error());
    EXPECT_EQ(messages(p.log), c.messages);
  }
}

TEST(DefineJSONValue, Values) {
  js_ast::Arena arena;
  Parsed neg_zero = parse(arena, "-0");
  ASSERT_TRUE(neg_zero.expr.ok());
  double z = neg_zero.expr->as<js_ast::E::Number>()->value;
  EXPECT_EQ(z, 0);
  // -0 == 0 holds for doubles, so only the sign bit shows that the minus was kept.
  EXPECT_TRUE(std::signbit(z));

  Parsed spaced = parse(arena, "- 1.5e1");
  EXPECT_EQ(spaced.expr->as<js_ast::E::Number>()->value, -15);

  Parsed object = parse(arena, "{\"a\": \"\\u00e9\\n\", \"b\": [null, false]}");
  ASSERT_TRUE(object.expr.ok());
  auto* obj = object.expr->as<js_ast::E::Object>();
  EXPECT_TRUE(obj->is_single_line);
  ASSERT_EQ(obj->properties.size(), 2u);
  auto* a = obj->properties[0].value->as<js_ast::String>();
  // The escape for 0xe9 is one unit here and the newline another; as UTF-8 the text would take
  // three bytes.
  ASSERT_EQ(a->value.size(), 2u);
  EXPECT_EQ(a->value[0], 0xe9);
  EXPECT_EQ(a->value[1], '\n');
  auto* b = obj->properties[1].value->as<js_ast::E::Array>();
  ASSERT_EQ(b->items.size(), 2u);
  EXPECT_EQ(b->items[0].tag(), Expr::Tag::e_null);
  EXPECT_EQ(b->items[1].tag(), Expr::Tag::e_boolean);
  EXPECT_FALSE(b->items[1].boolean());
  // Counting from the opening brace at 0, the bracket that starts the array is at offset 23.
  EXPECT_EQ(obj->properties[1].value->loc.start, 23);

  Parsed multi = parse(arena, "{\"a\": 1,\n\"b\": 2}");
  EXPECT_FALSE(multi.expr->as<js_ast::E::Object>()->is_single_line);

  // Text without escapes is a slice of the source.
  std::string_view text = "\"plain\"";
  Parsed plain = parse(arena, text);
  EXPECT_EQ(plain.expr->as<js_ast::String>()->utf8.data(), text.data() + 1);
}

TEST(DefineJSONValue, AnyInputEndsWithAValueOrAnError) {
  // Short texts over the characters that steer the reader, including cut
  // escapes, lone quotes and broken UTF-8; each must end without a fault.
  const std::string_view alphabet = "{}[],:-\"'\\u0e1.tn/*\n \xc3";
  // A fixed seed makes a failing round repeatable.
  uint32_t seed = 12345;
  for (int round = 0; round < 3000; round++) {
    std::string text;
    seed = seed * 1103515245 + 12345;
    // The upper bits are used because the low bits of this generator repeat after short cycles.
    // Lengths run from 0 to 11.
    size_t len = (seed >> 16) % 12;
    for (size_t i = 0; i < len; i++) {
      seed = seed * 1103515245 + 12345;
      text.push_back(alphabet[(seed >> 16) % alphabet.size()]);
    }
    js_ast::Arena arena;
    Parsed p = parse(arena, text);
    if (!p.expr.ok()) {
      EXPECT_GT(p.log.errors, 0u) << text;
    }
  }
}

}  // namespace
}  // namespace tolvik::defines
