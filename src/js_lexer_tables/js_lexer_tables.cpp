/*
 * Turns tokens into the text that messages show, and identifier text into small enum values. Both
 * directions rest on position: an entry's index in its array is the numeric value of the
 * enumerator it stands for, so arrays and header enums must change together. The views returned
 * point at string literals and stay valid for the whole run.
 */
#include "js_lexer_tables/js_lexer_tables.h"

#include <array>

namespace tolvik::js_lexer_tables {
namespace {

constexpr std::array<std::string_view, token_count> display_texts = {
    "end of file", "syntax error", "hashbang comment", "template literal", "number", "string", "bigint",
    "template literal", "template literal", "template literal",
    // Punctuators.
    "\"&\"", "\"&&\"", "\"*\"", "\"**\"", "\"@\"", "\"|\"", "\"||\"", "\"^\"", "\"}\"", "\"]\"", "\")\"", "\":\"",
    "\",\"", "\".\"", "\"...\"", "\"==\"", "\"===\"", "\"=>\"", "\"!\"", "\"!=\"", "\"!==\"", "\">\"", "\">=\"",
    "\">>\"", "\">>>\"", "\"<\"", "\"<=\"", "\"<<\"", "\"-\"", "\"--\"", "\"{\"", "\"[\"", "\"(\"", "\"%\"",
    "\"+\"", "\"++\"", "\"?\"", "\"?.\"", "\"??\"", "\";\"", "\"/\"", "\"~\"",
    // Assignments.
    "\"&&=\"", "\"&=\"", "\"**=\"", "\"*=\"", "\"||=\"", "\"|=\"", "\"^=\"", "\"=\"", "\">>=\"", "\">>>=\"",
    "\"<<=\"", "\"-=\"", "\"%=\"", "\"+=\"", "\"?\?=\"", "\"/=\"",
    "private identifier", "identifier", "escaped keyword",
    // Keywords.
    "\"break\"", "\"case\"", "\"catch\"", "\"class\"", "\"const\"", "\"continue\"", "\"debugger\"", "\"default\"",
    "\"delete\"", "\"do\"", "\"else\"", "\"enum\"", "\"export\"", "\"extends\"", "\"false\"", "\"finally\"",
    "\"for\"", "\"function\"", "\"if\"", "\"import\"", "\"in\"", "\"instanceof\"", "\"new\"", "\"null\"",
    "\"return\"", "\"super\"", "\"switch\"", "\"this\"", "\"throw\"", "\"true\"", "\"try\"", "\"typeof\"",
    "\"var\"", "\"void\"", "\"while\"", "\"with\"",
};

// The index of the match is cast straight to E, so "module" at index 2 becomes
// TypescriptStmtKeyword::module. Matching is exact and case-sensitive; empty text yields nullopt,
// as no table has an empty word.
template <class E, size_t N>
std::optional<E> findWord(const std::array<std::string_view, N>& words, std::string_view text) {
  for (size_t i = 0; i < N; i++) {
    if (words[i].size() == text.size() && words[i] == text) return static_cast<E>(i);
  }
  return std::nullopt;
}

constexpr std::array<std::string_view, 7> typescript_stmt_words = {
    "type", "namespace", "module", "interface", "abstract", "global", "declare",
};

// "abstract" and "declare" are also statement words, with different values there.
constexpr std::array<std::string_view, 11> modifier_words = {
    "abstract", "async", "declare", "get", "override", "private", "protected", "public", "readonly", "set", "static",
};

}  // namespace

std::string_view tokenToString(T t) {
  uint8_t v = static_cast<uint8_t>(t);
  // T can hold any byte, so values from 107 up get a generic text instead of reading past the
  // array.
  return v < token_count ? display_texts[v] : std::string_view("token");
}

std::optional<TypescriptStmtKeyword> typescriptStmtKeyword(std::string_view text) {
  return findWord<TypescriptStmtKeyword>(typescript_stmt_words, text);
}

std::optional<PropertyModifierKeyword> propertyModifierKeyword(std::string_view text) {
  return findWord<PropertyModifierKeyword>(modifier_words, text);
}

// A word added here must also pass the length and first-letter test in
// mayBeStrictModeReservedWord, or callers that filter through it will miss the word.
bool isStrictModeReservedWord(std::string_view text) {
  // Asked for names declared and used in strict code: the length picks the
  // one or two words to compare.
  switch (text.size()) {
    case 3:
      return text == "let";
    case 5:
      return text == "yield";
    case 6:
      return text == "public" || text == "static";
    case 7:
      return text == "package" || text == "private";
    case 9:
      return text == "interface" || text == "protected";
    case 10:
      return text == "implements";
    default:
      return false;
  }
}

}  // namespace tolvik::js_lexer_tables
