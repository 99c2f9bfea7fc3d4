// Deeply nested input ends with a located error, never a stack overflow.
#include <gtest/gtest.h>
#include <pthread.h>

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
      // Types: a plain name is skipped outside the guard, what follows it
      // (type arguments) and parenthesized types inside it.
      {"type arguments", [] {
         std::string s = "let x: ";
         for (int i = 0; i < 10000; i++) s += "A<";
         return s + "B" + std::string(10000, '>');
       }()},
      {"parenthesized types", "let x: " + std::string(10000, '(') + "B" + std::string(10000, ')')},
  };
  for (const auto& c : cases) {
    auto file = testing::parseFile<true, true>(c.text);
    EXPECT_EQ(file->error, Error::SyntaxError) << c.name;
    ASSERT_FALSE(file->log.msgs.empty()) << c.name;
    EXPECT_EQ(file->log.msgs[0].data.text, "Maximum nesting depth exceeded") << c.name;
    ASSERT_TRUE(file->log.msgs[0].data.location.has_value()) << c.name;
  }
}

// A thread with a small stack (as a low `ulimit -s` gives) still ends deep
// input with the located error: the guard watches the stack, not only the
// depth.
TEST(ParserNesting, ASmallStackEndsDeepInputWithTheSameError) {
  struct Run {
    std::string text = "x = " + std::string(10000, '[') + std::string(10000, ']');
    Error error = Error::None;
    std::string first_message;
    static void* body(void* arg) {
      auto* run = static_cast<Run*>(arg);
      auto file = testing::parseFile<false, false>(run->text);
      run->error = file->error;
      if (!file->log.msgs.empty()) run->first_message = file->log.msgs[0].data.text;
      return nullptr;
    }
  } run;
  pthread_attr_t attr;
  ASSERT_EQ(pthread_attr_init(&attr), 0);
  ASSERT_EQ(pthread_attr_setstacksize(&attr, 2 * 1024 * 1024), 0);
  pthread_t thread;
  ASSERT_EQ(pthread_create(&thread, &attr, &Run::body, &run), 0);
  pthread_join(thread, nullptr);
  pthread_attr_destroy(&attr);
  EXPECT_EQ(run.error, Error::SyntaxError);
  EXPECT_EQ(run.first_message, "Maximum nesting depth exceeded");
}

TEST(ParserNesting, ReasonableDepthParses) {
  std::string text = std::string(200, '(') + "1" + std::string(200, ')');
  auto file = testing::parseFile<false, false>(text);
  EXPECT_EQ(file->error, Error::None);
  EXPECT_EQ(file->log.errors, 0u);
}

}  // namespace
}  // namespace tolvik::js_parser
