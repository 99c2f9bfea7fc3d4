/*
 * Checks readJson on decoded values and source offsets, then on text cut short or nested very
 * deeply, where a failure has to come with a logged error.
 */
#include "resolver/json_reader.h"

#include <gtest/gtest.h>

namespace tolvik::resolver {
namespace {

std::optional<JsonValue> read(std::string_view text, JsonDialect dialect, logger::Log& log) {
  // The source dies with this helper, so the tests read a tree that has outlived it.
  logger::Source source;
  source.path = fs::Path::init("/p/x.json");
  source.contents = text;
  return readJson(source, dialect, log);
}

TEST(JsonReader, ValuesAndEscapes) {
  logger::Log log;
  auto v = read(R"({"a": [1, -2.5e3, true, false, null], "s": "q\"\\\/\b\f\n\r\t\u00e9\ud83d\ude00x"})",
                JsonDialect::strict(), log);
  ASSERT_TRUE(v);
  EXPECT_TRUE(log.msgs.empty());
  const JsonValue& a = v->find("a")->value;
  ASSERT_EQ(a.items.size(), 5u);
  EXPECT_EQ(a.items[1].number, -2500);
  EXPECT_TRUE(a.items[2].boolean);
  EXPECT_EQ(a.items[4].kind, JsonValue::Kind::null);
  EXPECT_EQ(v->find("s")->value.string, "q\"\\/\b\f\n\r\t\xC3\xA9\xF0\x9F\x98\x80x");
  EXPECT_EQ(v->find("a")->key_loc.start, 1);
  // Offsets count from zero: the brace is 0, the key's quote 1, the bracket 6 and the minus sign
  // 10.
  EXPECT_EQ(a.items[1].loc.start, 10);
}

TEST(JsonReader, EveryTruncationAndDeepNestingFailsCleanly) {
  std::string text =
      "{\n  // c\n  \"compilerOptions\": {\"baseUrl\": \"./s\\u0072c\", \"paths\": {\"a/*\": [\"b/*\", 1.5e-3,],},},\n"
      "  \"x\": [true, false, null, -0], /* d */\n}\n";
  logger::Log whole;
  ASSERT_TRUE(read(text, JsonDialect::tsconfig(), whole));
  EXPECT_TRUE(whole.msgs.empty());
  for (size_t cut = 0; cut < text.size(); cut++) {
    logger::Log log;
    for (auto dialect : {JsonDialect::strict(), JsonDialect::tsconfig()}) {
      auto v = read(std::string_view(text).substr(0, cut), dialect, log);
      // Some cuts still parse, such as the one that drops only the final newline, so success is
      // allowed.
      if (!v) {
        EXPECT_GT(log.errors, 0u) << cut;
      }
    }
  }
  for (const char* open : {"[", "{\"a\":"}) {
    std::string deep;
    for (int i = 0; i < 100000; i++) deep += open;
    logger::Log log;
    EXPECT_FALSE(read(deep, JsonDialect::strict(), log));
    EXPECT_GT(log.errors, 0u);
  }
}

}  // namespace
}  // namespace tolvik::resolver
