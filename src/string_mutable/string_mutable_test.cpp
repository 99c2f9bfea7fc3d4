/*
 * Checks the identifier rewrite directly, then through the names derived from file paths. Each
 * case gets fresh storage, which must outlive the comparison because the result may point into it.
 */
#include "string_mutable/string_mutable.h"

#include <gtest/gtest.h>

#include "fs/path.h"

namespace tolvik::string_mutable {
namespace {

TEST(EnsureValidIdentifier, Table) {
  struct Case {
    std::string_view text, want;
  } cases[] = {
      {"my-file", "my_file"}, {"a..b", "a_b"}, {"-x", "_x"},   {"x-", "x_"},        {"1a", "1a"},
      {"\xc3\xa9", "_"},      {"", "_"},       {"a b-c", "a_b_c"}, {"--", "_"}, {"\xc3\xa9t\xc3\xa9", "_t_"},
      {"$ok_1", "$ok_1"},     {"9", "9"},      {"a.\xe2\x82\xac.b", "a_b"},
  };
  for (const Case& c : cases) {
    std::string storage;
    auto got = MutableString::ensureValidIdentifier(c.text, storage);
    ASSERT_TRUE(got.ok());
    EXPECT_EQ(*got, c.want) << c.text;
  }
}

TEST(EnsureValidIdentifier, ValidTextIsNotCopied) {
  std::string storage;
  std::string_view text = "$ok_1";
  auto got = MutableString::ensureValidIdentifier(text, storage);
  ASSERT_TRUE(got.ok());
  // Comparing data pointers proves that the view is the caller's own text; equal contents would
  // not show that no copy was made.
  EXPECT_EQ(got->data(), text.data());
  EXPECT_TRUE(storage.empty());
}

// A file called index takes its directory's name, cut at the dot in "ui.lib", but stays "index"
// when the path names no directory.
TEST(NonUniqueNameString, Table) {
  struct Case {
    std::string_view path, want;
  } cases[] = {
      {"/p/src/components/index.js", "components"},
      {"/p/src/app.test.js", "app_test"},
      {"index.js", "index"},
      {"/p/ui.lib/index.js", "ui"},
      {"/p/src/my-button.tsx", "my_button"},
      {"/p/.env", "_"},
      {"/index.js", "index"},
  };
  for (const Case& c : cases) {
    std::string storage;
    auto got = fs::PathName::init(c.path).nonUniqueNameString(storage);
    ASSERT_TRUE(got.ok());
    EXPECT_EQ(*got, c.want) << c.path;
  }
}

}  // namespace
}  // namespace tolvik::string_mutable
