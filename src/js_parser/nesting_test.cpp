// Deeply nested input ends with a located error, never a stack overflow.
#include <gtest/gtest.h>

#include "js_parser/parser_test_support.h"

namespace tolvik::js_parser {
namespace {

TEST(ParserNesting, TenThousandOpenersGiveALocatedError) {
  struct Case {
    const char* name;
    std::string text;
  };
  std::vector<Case> cases = {
      {"parens", std::string(10000, '(') + "1" + std::string(10000, ')')},
      {"brackets", std::string(10000, '[') + std::string(10000, ']')},
      {"braces", std::string(10000, '{') + std::string(10000, '}')},
      {"objects", [] {
         std::string s = "x = ";
         for (int i = 0; i < 10000; i++) s += "{a:";
         s += "1";
         for (int i = 0; i < 10000; i++) s += "}";
         return s;
       }()},
      {"arrows", [] {
         std::string s;
         for (int i = 0; i < 10000; i++) s += "a => ";
         return s + "1";
       }()},
      {"unary", std::string(10000, '!') + "x"},
  };
  for (const auto& c : cases) {
    auto file = testing::parseFile<true, true>(c.text);
    EXPECT_EQ(file->error, Error::SyntaxError) << c.name;
    ASSERT_FALSE(file->log.msgs.empty()) << c.name;
    EXPECT_EQ(file->log.msgs[0].data.text, "Maximum nesting depth exceeded") << c.name;
    ASSERT_TRUE(file->log.msgs[0].data.location.has_value()) << c.name;
  }
}

TEST(ParserNesting, ReasonableDepthParses) {
  std::string text = std::string(200, '(') + "1" + std::string(200, ')');
  auto file = testing::parseFile<false, false>(text);
  EXPECT_EQ(file->error, Error::None);
  EXPECT_EQ(file->log.errors, 0u);
}

}  // namespace
}  // namespace tolvik::js_parser
