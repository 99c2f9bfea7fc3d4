/*
 * Pins the words the command line accepts to the numbers of the API enums, so renumbering a member
 * or loosening a match fails here.
 */
#include "api/schema.h"

#include <gtest/gtest.h>

namespace tolvik::api {
namespace {

TEST(ApiSchema, WordsMapToTheSharedNumbers) {
  struct Case {
    std::string_view word;
    int loader;  // -1: not a loader word
  };
  // Matching is exact: upper case, the empty string and a longer word such as "jsonc" yield
  // nullopt, and so does "none", although Loader has a member of that name.
  const Case cases[] = {{"jsx", 1}, {"js", 2}, {"ts", 3}, {"tsx", 4}, {"css", 5}, {"file", 6},
                        {"json", 7}, {"JSX", -1}, {"", -1}, {"none", -1}, {"jsonc", -1}};
  for (const Case& c : cases) {
    auto got = loaderFromWord(c.word);
    if (c.loader < 0) {
      EXPECT_FALSE(got.has_value()) << c.word;
    } else {
      // ASSERT ends the test here, so the next line never dereferences an empty optional.
      ASSERT_TRUE(got.has_value()) << c.word;
      EXPECT_EQ(static_cast<int>(*got), c.loader) << c.word;
    }
  }
  EXPECT_EQ(resolveModeFromWord("disable"), ResolveMode::disable);
  EXPECT_EQ(static_cast<int>(*resolveModeFromWord("bundle")), 4);
  EXPECT_FALSE(resolveModeFromWord("DEV").has_value());
  EXPECT_FALSE(resolveModeFromWord("").has_value());
  EXPECT_FALSE(resolveModeFromWord("_none").has_value());
  EXPECT_EQ(static_cast<int>(*platformFromWord("node")), 2);
  EXPECT_EQ(static_cast<int>(*platformFromWord("browser")), 1);
  EXPECT_FALSE(platformFromWord("deno").has_value());
}

}  // namespace
}  // namespace tolvik::api
