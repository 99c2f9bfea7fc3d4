/*
 * Checks the token tables against literal expectations: the text shown for a token, the number
 * behind it, and the lookups that turn a word into a keyword, a TypeScript statement keyword, a
 * property modifier or a strict mode reserved word. Two tests walk ranges of token numbers up to
 * token_count, so they depend on the order in which the tokens are declared. The keyword test
 * takes its input from the display texts, which ties the two tables to each other.
 */
#include "js_lexer_tables/js_lexer_tables.h"

#include <gtest/gtest.h>

#include <string>

namespace tolvik::js_lexer_tables {
namespace {

TEST(JsLexerTables, DisplayTexts) {
  struct Case {
    T token;
    std::string_view text;
  };
  // The backslash in "?\?=" keeps the compiler from seeing the trigraph for "#"; the string is
  // still two question marks and an equals sign.
  const Case cases[] = {
      {T::end_of_file, "end of file"},
      {T::syntax_error, "syntax error"},
      {T::hashbang, "hashbang comment"},
      {T::no_substitution_template, "template literal"},
      {T::template_tail, "template literal"},
      {T::numeric_literal, "number"},
      {T::string_literal, "string"},
      {T::big_integer_literal, "bigint"},
      {T::ampersand, "\"&\""},
      {T::colon, "\":\""},
      {T::semicolon, "\";\""},
      {T::greater_than_greater_than_greater_than_equals, "\">>>=\""},
      {T::question_question_equals, "\"?\?=\""},
      {T::slash_equals, "\"/=\""},
      {T::private_identifier, "private identifier"},
      {T::identifier, "identifier"},
      {T::escaped_keyword, "escaped keyword"},
      {T::break_, "\"break\""},
      {T::instanceof, "\"instanceof\""},
      {T::with, "\"with\""},
  };
  for (const Case& c : cases) EXPECT_EQ(tokenToString(c.token), c.text) << static_cast<int>(c.token);
  // The numbers the parser's token bit sets rely on.
  EXPECT_EQ(static_cast<int>(T::colon), 21);
  EXPECT_EQ(static_cast<int>(T::semicolon), 49);
  EXPECT_EQ(static_cast<int>(T::equals), 59);
  EXPECT_EQ(static_cast<int>(T::identifier), 69);
  EXPECT_EQ(static_cast<int>(T::with), 106);
}

TEST(JsLexerTables, EveryPunctuatorAndKeywordIsQuoted) {
  for (int v = static_cast<int>(T::ampersand); v < token_count; v++) {
    T t = static_cast<T>(v);
    // These three sit between the punctuators and the keywords but stand for a class of names, so
    // their text is a description without quotes.
    if (t == T::private_identifier || t == T::identifier || t == T::escaped_keyword) continue;
    std::string_view text = tokenToString(t);
    // Two quotes and at least one character. The assertion ends the test here, so front() and
    // back() are not reached on an empty text.
    ASSERT_GE(text.size(), 3u) << v;
    EXPECT_EQ(text.front(), '"') << v;
    EXPECT_EQ(text.back(), '"') << v;
  }
}

TEST(JsLexerTables, KeywordLookup) {
  // Every keyword maps back to the token whose display text spells it.
  for (int v = static_cast<int>(T::break_); v < token_count; v++) {
    T t = static_cast<T>(v);
    std::string_view quoted = tokenToString(t);
    // Drops the quotes at both ends: "break" with its quotes has 7 characters, and substr(1, 5)
    // leaves the bare word.
    std::string word(quoted.substr(1, quoted.size() - 2));
    auto found = keyword(word);
    // Must stop the test on a miss, since the next line dereferences the optional.
    ASSERT_TRUE(found.has_value()) << word;
    EXPECT_EQ(*found, t) << word;
  }
  // Words that are plain identifiers to the lexer: contextual keywords, wrong case, the empty
  // word, and keywords cut short or run on.
  for (std::string_view word : {"let", "static", "yield", "await", "async", "of", "get", "set", "as", "from", "type",
                                "implements", "Let", "NULL", "a", "", "instanceofx", "bre", "breaks", "functio"}) {
    EXPECT_FALSE(keyword(word).has_value()) << word;
  }
}

TEST(JsLexerTables, WordTables) {
  EXPECT_EQ(typescriptStmtKeyword("declare"), TypescriptStmtKeyword::declare);
  EXPECT_EQ(typescriptStmtKeyword("abstract"), TypescriptStmtKeyword::abstract);
  EXPECT_EQ(typescriptStmtKeyword("namespace"), TypescriptStmtKeyword::namespace_);
  EXPECT_EQ(typescriptStmtKeyword("global"), TypescriptStmtKeyword::global);
  EXPECT_FALSE(typescriptStmtKeyword("Type").has_value());
  EXPECT_FALSE(typescriptStmtKeyword("enum").has_value());

  // "declare" and "abstract" are in both tables, each giving its own enum.
  EXPECT_EQ(propertyModifierKeyword("declare"), PropertyModifierKeyword::declare);
  EXPECT_EQ(propertyModifierKeyword("abstract"), PropertyModifierKeyword::abstract);
  EXPECT_EQ(propertyModifierKeyword("static"), PropertyModifierKeyword::static_);
  EXPECT_EQ(propertyModifierKeyword("readonly"), PropertyModifierKeyword::readonly);
  EXPECT_FALSE(propertyModifierKeyword("type").has_value());

  for (std::string_view w : {"let", "yield", "public", "static", "package", "private", "interface", "protected",
                             "implements"}) {
    EXPECT_TRUE(isStrictModeReservedWord(w)) << w;
  }
  // Names of a reserved word's length are compared whole.
  for (std::string_view w :
       {"await", "async", "Let", "implement", "", "yielx", "statik", "privatf", "protectex", "implementz"}) {
    EXPECT_FALSE(isStrictModeReservedWord(w)) << w;
  }
}

}  // namespace
}  // namespace tolvik::js_lexer_tables
