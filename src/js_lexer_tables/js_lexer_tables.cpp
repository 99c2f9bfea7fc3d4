#include "js_lexer_tables/js_lexer_tables.h"

#include <array>
#include <cstring>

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

constexpr std::array<std::string_view, 36> keyword_texts = {
    "break", "case",   "catch",  "class", "const",  "continue", "debugger",   "default", "delete",
    "do",    "else",   "enum",   "export", "extends", "false",  "finally",    "for",     "function",
    "if",    "import", "in",     "instanceof", "new", "null",   "return",     "super",   "switch",
    "this",  "throw",  "true",   "try",   "typeof", "var",      "void",       "while",   "with",
};

// Keywords are looked up for every identifier the lexer scans, so the table
// is a collision-free hash over the first two bytes, the last byte and the
// length: one slot, one length test, one short compare.
constexpr unsigned keywordSlot(std::string_view s) {
  return (static_cast<unsigned char>(s[0]) + 13u * static_cast<unsigned char>(s[s.size() - 1]) +
          6u * static_cast<unsigned char>(s[1]) + static_cast<unsigned>(s.size())) &
         127u;
}

struct KeywordSlot {
  std::string_view text;
  T token = T::end_of_file;
};

constexpr std::array<KeywordSlot, 128> buildKeywordSlots() {
  std::array<KeywordSlot, 128> slots{};
  for (size_t i = 0; i < keyword_texts.size(); i++) {
    slots[keywordSlot(keyword_texts[i])] = {keyword_texts[i], static_cast<T>(static_cast<uint8_t>(T::break_) + i)};
  }
  return slots;
}

constexpr bool keywordSlotsAreDistinct() {
  std::array<bool, 128> used{};
  for (auto text : keyword_texts) {
    unsigned slot = keywordSlot(text);
    if (used[slot]) return false;
    used[slot] = true;
  }
  return true;
}
static_assert(keywordSlotsAreDistinct(), "keyword hash must not collide");

constexpr std::array<KeywordSlot, 128> keyword_slots = buildKeywordSlots();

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

constexpr std::array<std::string_view, 11> modifier_words = {
    "abstract", "async", "declare", "get", "override", "private", "protected", "public", "readonly", "set", "static",
};

constexpr std::array<std::string_view, 9> strict_reserved_words = {
    "let", "yield", "public", "static", "package", "private", "interface", "protected", "implements",
};

}  // namespace

std::string_view tokenToString(T t) {
  uint8_t v = static_cast<uint8_t>(t);
  return v < token_count ? display_texts[v] : std::string_view("token");
}

std::optional<T> keyword(std::string_view text) {
  if (text.size() < 2 || text.size() > 10) return std::nullopt;
  const KeywordSlot& slot = keyword_slots[keywordSlot(text)];
  // Short texts: a byte loop beats a call to memcmp.
  if (slot.text.size() != text.size()) return std::nullopt;
  for (size_t i = 0; i < text.size(); i++) {
    if (slot.text[i] != text[i]) return std::nullopt;
  }
  return slot.token;
}

std::optional<TypescriptStmtKeyword> typescriptStmtKeyword(std::string_view text) {
  return findWord<TypescriptStmtKeyword>(typescript_stmt_words, text);
}

std::optional<PropertyModifierKeyword> propertyModifierKeyword(std::string_view text) {
  return findWord<PropertyModifierKeyword>(modifier_words, text);
}

bool isStrictModeReservedWord(std::string_view text) {
  return findWord<size_t>(strict_reserved_words, text).has_value();
}

}  // namespace tolvik::js_lexer_tables
