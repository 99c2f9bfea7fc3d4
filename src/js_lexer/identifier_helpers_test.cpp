/*
 * Runs both name helpers over tables of short texts, each row pairing an input with the answer it
 * must give. The rows sit at the edges: empty text, a start at the end of the contents, characters
 * beyond ASCII and cut-off escapes.
 */
#include "js_lexer/identifier_helpers.h"

#include <gtest/gtest.h>

namespace tolvik::js_lexer {
namespace {

TEST(IdentifierHelpers, IsIdentifier) {
  struct Case {
    std::string_view text;
    bool identifier;
  };
  const Case cases[] = {
      {"", false},           {"$a1", true},        {"_", true},
      {"1a", false},         {"caf\xC3\xA9", false}, {"a\xE2\x80\x8D" "b", true},
      {"\xE2\x80\x8D", false}, {"a-b", false},     {"a b", false},
      {"a\xE2\x80", false},  // cut-off sequence
  };
  for (const Case& c : cases) EXPECT_EQ(isIdentifier(c.text), c.identifier) << c.text;
}

TEST(IdentifierHelpers, RangeOfIdentifier) {
  struct Case {
    std::string_view contents;
    int32_t at;
    int32_t len;
  };
  const Case cases[] = {
      {"foo.bar", 0, 3},     {"#x y", 0, 2},         {"a = #", 4, 1},   {"1abc", 0, 0},
      {"a\\u{62}c d", 0, 8}, {"x = foo", 4, 3},      {"foo", 3, 0},     {"a\\u{62", 0, 6},
      {"\\u0061b;", 0, 7},   {"a\xE2\x80\x8C" "b c", 0, 5}, {"ab\xC3\xA9", 0, 2}, {"", 0, 0},
  };
  for (const Case& c : cases) {
    logger::Source source;
    source.contents = c.contents;
    logger::Range r = rangeOfIdentifier(source, logger::Loc{c.at});
    EXPECT_EQ(r.loc.start, c.at) << c.contents;
    EXPECT_EQ(r.len, c.len) << c.contents;
  }
}

}  // namespace
}  // namespace tolvik::js_lexer
