/*
 * Checks the byte-string functions against fixed tables, and the backward search also against
 * std::string's rfind on generated text. Inputs are sized to reach both search strategies, and the
 * UTF-16 cases cover each encoded length from one to four bytes as well as unpaired surrogates.
 */
#include "string_immutable/string_immutable.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace tolvik::string_immutable {
namespace {

TEST(StringImmutable, Cat) {
  EXPECT_EQ(*cat("ab", "cd"), "abcd");
  EXPECT_EQ(*cat("", "cd"), "cd");
  EXPECT_EQ(*cat("ab", ""), "ab");
  EXPECT_EQ(*cat("", ""), "");
  EXPECT_EQ(*append("import_", "app"), "import_app");
}

TEST(StringImmutable, LastIndexOfTable) {
  // The text is 104 bytes with its last "needle" at 96. That search starts at 98 on an "e", steps
  // back 1 twice and matches.
  std::string long_text = std::string(60, 'x') + "needle" + std::string(30, 'y') + "needle" + "zz";
  struct Case {
    std::string_view text, needle;
    std::optional<size_t> want;
  } cases[] = {
      {"a/b/c", "/", 3},
      {"abc", "", 3},
      {"ab", "abc", std::nullopt},
      {"", "", 0},
      {"aaaa", "aa", 2},
      {"abcabc", "abc", 3},
      {"abc", "abc", 0},
      {"abc", "d", std::nullopt},
      // Long enough for the skip-table search.
      {long_text, "needle", 60 + 6 + 30},
      {long_text, "needlezz", 60 + 6 + 30},
      {long_text, "xxxxxneedle", 55},
      {long_text, "needlf", std::nullopt},
      {long_text, long_text, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(lastIndexOf(c.text, c.needle), c.want) << c.text << " / " << c.needle;
  }
}

// The skip-table search must agree with a plain backward scan on every
// needle taken from the text and on near-misses.
TEST(StringImmutable, LastIndexOfAgreesWithScan) {
  // The index expression stays within 0 to 6 and repeats after 15 characters, so needles tend to
  // recur and the last occurrence is often not the place they were cut from. With 300 bytes of
  // text and needles of at least 5, each search here uses the skip table.
  std::string text;
  for (int i = 0; i < 300; ++i) text.push_back("abcab/c"[i * 7 % 5 + (i % 3)]);
  for (size_t start = 0; start + 5 < text.size(); start += 13) {
    for (size_t len = 5; len < 40 && start + len <= text.size(); len += 6) {
      std::string needle = text.substr(start, len);
      EXPECT_EQ(lastIndexOf(text, needle), text.rfind(needle)) << needle;
      // "q" does not occur in the text, so a match would mean the final byte went uncompared.
      needle.back() = 'q';
      EXPECT_EQ(lastIndexOf(text, needle), std::nullopt) << needle;
    }
  }
}

TEST(StringImmutable, LastIndexOfByte) {
  constexpr size_t npos = std::string_view::npos;
  struct Case {
    std::string_view text;
    char c;
    size_t want;
  } cases[] = {{"", '/', npos}, {"abc", '/', npos}, {"/", '/', 0}, {"a/b/c", '/', 3}, {"a/b/", '/', 3},
               {"x.tar.gz", '.', 5}, {std::string_view("a\0b", 3), '\0', 1}};
  for (const Case& c : cases) EXPECT_EQ(lastIndexOfByte(c.text, c.c), c.want) << c.text;
}

// "ab" against "abc" passes the loop and fails on the leftover byte, while "abc" against "ab"
// fails the initial size check.
TEST(StringImmutable, Utf16EqlString) {
  struct Case {
    std::u16string_view utf16;
    std::string_view utf8;
    bool want;
  } cases[] = {
      {u"", "", true},
      {u"\u00e9", "\xc3\xa9", true},
      {u"ab", "abc", false},
      {u"abc", "ab", false},
      {u"a\u20acb", "a\xe2\x82\xac" "b", true},
      {u"\U0001F600", "\xf0\x9f\x98\x80", true},
      {u"\u00e9", "e", false},
      {u"\u00e9", "\xc3\xa8", false},
  };
  for (const Case& c : cases) EXPECT_EQ(utf16EqlString(c.utf16, c.utf8), c.want) << c.utf8;

  // A lone surrogate is its own three-byte sequence.
  const char16_t lone[] = {0xD800, 'x'};
  EXPECT_TRUE(utf16EqlString(std::u16string_view(lone, 2), "\xed\xa0\x80x"));
  // A trail unit before a lead unit must not be joined into one character.
  const char16_t trail_first[] = {0xDC00, 0xD800};
  EXPECT_TRUE(utf16EqlString(std::u16string_view(trail_first, 2), "\xed\xb0\x80\xed\xa0\x80"));
  const uint16_t units[] = {'h', 'i'};
  EXPECT_TRUE(utf16EqlString(units, 2, "hi"));
}

}  // namespace
}  // namespace tolvik::string_immutable
