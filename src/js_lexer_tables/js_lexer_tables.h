#pragma once
// Token kinds, their display texts, and the fixed word tables the lexer and
// the parser look identifiers up in. Everything here is a constant.
#include <array>
#include <bit>
#include <cstring>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string_view>

namespace tolvik::js_lexer_tables {

// One byte per token. The numbers are stable: the parser keeps bit sets over
// them and messages show a token through tokenToString.
enum class T : uint8_t {
  end_of_file = 0,
  syntax_error = 1,
  hashbang = 2,
  no_substitution_template = 3,
  numeric_literal = 4,
  string_literal = 5,  // also JSX text and JSX attribute strings
  big_integer_literal = 6,
  template_head = 7,
  template_middle = 8,
  template_tail = 9,

  // Punctuators.
  ampersand = 10,                 // &
  ampersand_ampersand = 11,       // &&
  asterisk = 12,                  // *
  asterisk_asterisk = 13,         // **
  at = 14,                        // @
  bar = 15,                       // |
  bar_bar = 16,                   // ||
  caret = 17,                     // ^
  close_brace = 18,               // }
  close_bracket = 19,             // ]
  close_paren = 20,               // )
  colon = 21,                     // :
  comma = 22,                     // ,
  dot = 23,                       // .
  dot_dot_dot = 24,               // ...
  equals_equals = 25,             // ==
  equals_equals_equals = 26,      // ===
  equals_greater_than = 27,       // =>
  exclamation = 28,               // !
  exclamation_equals = 29,        // !=
  exclamation_equals_equals = 30, // !==
  greater_than = 31,              // >
  greater_than_equals = 32,       // >=
  greater_than_greater_than = 33, // >>
  greater_than_greater_than_greater_than = 34,  // >>>
  less_than = 35,                 // <
  less_than_equals = 36,          // <=
  less_than_less_than = 37,       // <<
  minus = 38,                     // -
  minus_minus = 39,               // --
  open_brace = 40,                // {
  open_bracket = 41,              // [
  open_paren = 42,                // (
  percent = 43,                   // %
  plus = 44,                      // +
  plus_plus = 45,                 // ++
  question = 46,                  // ?
  question_dot = 47,              // ?.
  question_question = 48,         // ??
  semicolon = 49,                 // ;
  slash = 50,                     // /
  tilde = 51,                     // ~

  // Assignments: compound operators and "=".
  ampersand_ampersand_equals = 52,  // &&=
  ampersand_equals = 53,            // &=
  asterisk_asterisk_equals = 54,    // **=
  asterisk_equals = 55,             // *=
  bar_bar_equals = 56,              // ||=
  bar_equals = 57,                  // |=
  caret_equals = 58,                // ^=
  equals = 59,                      // =
  greater_than_greater_than_equals = 60,                  // >>=
  greater_than_greater_than_greater_than_equals = 61,     // >>>=
  less_than_less_than_equals = 62,  // <<=
  minus_equals = 63,                // -=
  percent_equals = 64,              // %=
  plus_equals = 65,                 // +=
  question_question_equals = 66,    // ??=
  slash_equals = 67,                // /=

  private_identifier = 68,  // #name
  identifier = 69,          // also every contextual word (async, of, type, ...)
  escaped_keyword = 70,     // a keyword spelled with a unicode escape

  // Keywords. C++ keywords get a trailing underscore.
  break_ = 71,
  case_ = 72,
  catch_ = 73,
  class_ = 74,
  const_ = 75,
  continue_ = 76,
  debugger = 77,
  default_ = 78,
  delete_ = 79,
  do_ = 80,
  else_ = 81,
  enum_ = 82,
  export_ = 83,
  extends = 84,
  false_ = 85,
  finally = 86,
  for_ = 87,
  function = 88,
  if_ = 89,
  import_ = 90,
  in = 91,
  instanceof = 92,
  new_ = 93,
  null = 94,
  return_ = 95,
  super = 96,
  switch_ = 97,
  this_ = 98,
  throw_ = 99,
  true_ = 100,
  try_ = 101,
  typeof_ = 102,
  var_ = 103,
  void_ = 104,
  while_ = 105,
  with = 106,
};

inline constexpr int token_count = 107;

constexpr bool isKeyword(T t) { return static_cast<uint8_t>(t) >= static_cast<uint8_t>(T::break_); }
// Compound assignments and "=".
constexpr bool isAssign(T t) {
  return static_cast<uint8_t>(t) >= static_cast<uint8_t>(T::ampersand_ampersand_equals) &&
         static_cast<uint8_t>(t) <= static_cast<uint8_t>(T::slash_equals);
}
// The bit of a token in a 128-bit set kept as two words.
struct TokenSet {
  uint64_t lo = 0, hi = 0;
  constexpr TokenSet() = default;
  constexpr TokenSet(std::initializer_list<T> tokens) {
    for (T t : tokens) add(t);
  }
  constexpr void add(T t) {
    uint8_t v = static_cast<uint8_t>(t);
    if (v < 64) lo |= uint64_t{1} << v; else hi |= uint64_t{1} << (v - 64);
  }
  constexpr bool has(T t) const {
    uint8_t v = static_cast<uint8_t>(t);
    return v < 64 ? (lo >> v) & 1 : (hi >> (v - 64)) & 1;
  }
};

// The text messages show for a token: a punctuator or keyword in double
// quotes ("\";\""), the others in words ("end of file", "identifier").
std::string_view tokenToString(T t);

namespace detail {
inline constexpr std::array<std::string_view, 36> keyword_texts = {
    "break", "case",   "catch",  "class", "const",  "continue", "debugger",   "default", "delete",
    "do",    "else",   "enum",   "export", "extends", "false",  "finally",    "for",     "function",
    "if",    "import", "in",     "instanceof", "new", "null",   "return",     "super",   "switch",
    "this",  "throw",  "true",   "try",   "typeof", "var",      "void",       "while",   "with",
};

// Keywords are looked up for every identifier the lexer scans. All but
// "instanceof" fit in eight bytes, so such a word is read as one
// little-endian integer (zero above its last byte) and a multiplicative hash
// of that integer picks one of 64 slots: no two keywords share a slot, so one
// integer compare decides.
constexpr uint64_t packWord(std::string_view s) {
  uint64_t w = 0;
  for (size_t i = 0; i < s.size() && i < 8; i++) w |= uint64_t{static_cast<unsigned char>(s[i])} << (8 * i);
  return w;
}

inline constexpr uint64_t keyword_multiplier = 0xc440493a68154d4full;
constexpr unsigned keywordSlot(uint64_t word) { return static_cast<unsigned>((word * keyword_multiplier) >> 58); }

struct KeywordSlot {
  uint64_t word = 0;  // 0: empty (an identifier has at least two nonzero bytes here)
  T token = T::identifier;
};

inline constexpr std::array<KeywordSlot, 64> buildKeywordSlots() {
  std::array<KeywordSlot, 64> slots{};
  for (size_t i = 0; i < keyword_texts.size(); i++) {
    if (keyword_texts[i].size() > 8) continue;
    uint64_t w = packWord(keyword_texts[i]);
    slots[keywordSlot(w)] = {w, static_cast<T>(static_cast<uint8_t>(T::break_) + i)};
  }
  return slots;
}

constexpr bool keywordSlotsAreDistinct() {
  std::array<bool, 64> used{};
  for (auto text : keyword_texts) {
    if (text.size() > 8) continue;
    unsigned slot = keywordSlot(packWord(text));
    if (used[slot]) return false;
    used[slot] = true;
  }
  return true;
}
static_assert(keywordSlotsAreDistinct(), "keyword hash must not collide");

inline constexpr std::array<KeywordSlot, 64> keyword_slots = buildKeywordSlots();

// The keyword token for a word of 2 to 8 bytes packed by packWord.
inline T keywordForWord(uint64_t word) {
  const KeywordSlot& slot = keyword_slots[keywordSlot(word)];
  return slot.word == word ? slot.token : T::identifier;
}

// By length: the mask that keeps a word's bytes of a little-endian load, or 0
// for a length no packed keyword has (the zero word is in no slot).
inline constexpr std::array<uint64_t, 16> keyword_load_masks = [] {
  std::array<uint64_t, 16> masks{};
  for (size_t len = 2; len <= 8; len++) masks[len] = ~uint64_t{0} >> (64 - 8 * len);
  return masks;
}();

}  // namespace detail

// The keyword spelled by the len bytes at p, or T::identifier. The caller
// guarantees that `readable` bytes (at least len) can be read from p, so a
// short word away from the end of the input costs one unaligned load.
[[gnu::always_inline]] inline T keywordOrIdentifier(const unsigned char* p, size_t len, size_t readable) {
  if (len - 2 > 6) {
    if (len == 10 && std::string_view(reinterpret_cast<const char*>(p), 10) == "instanceof") return T::instanceof;
    return T::identifier;
  }
  uint64_t w = 0;
  if (readable >= 8) {
    std::memcpy(&w, p, 8);
    if constexpr (std::endian::native == std::endian::big) w = __builtin_bswap64(w);
    w &= ~uint64_t{0} >> (64 - 8 * len);
  } else {
    for (size_t i = 0; i < len; i++) w |= uint64_t{p[i]} << (8 * i);
  }
  return detail::keywordForWord(w);
}

// keywordOrIdentifier for a word shorter than 16 bytes with at least 8
// readable bytes at p: no branch on the word's length or first byte.
[[gnu::always_inline]] inline T keywordOrIdentifierShort(const unsigned char* p, size_t len) {
  uint64_t w;
  std::memcpy(&w, p, 8);
  if constexpr (std::endian::native == std::endian::big) w = __builtin_bswap64(w);
  if (len == 10) [[unlikely]] {
    return std::string_view(reinterpret_cast<const char*>(p), 10) == "instanceof" ? T::instanceof : T::identifier;
  }
  w &= detail::keyword_load_masks[len & 15];
  // A select, not a branch: whether a name is a keyword is hard to predict.
  const detail::KeywordSlot& slot = detail::keyword_slots[detail::keywordSlot(w)];
  const uint32_t keyword = static_cast<uint8_t>(slot.token), name = static_cast<uint8_t>(T::identifier);
  const uint32_t miss = -static_cast<uint32_t>(slot.word != w);
  return static_cast<T>(keyword ^ ((keyword ^ name) & miss));
}

// The keyword spelled exactly by text, or none.
inline std::optional<T> keyword(std::string_view text) {
  T t = keywordOrIdentifier(reinterpret_cast<const unsigned char*>(text.data()), text.size(), text.size());
  // A text holding a zero byte packs like a shorter word: compare it whole.
  if (t == T::identifier || detail::keyword_texts[static_cast<uint8_t>(t) - static_cast<uint8_t>(T::break_)] != text) {
    return std::nullopt;
  }
  return t;
}

enum class TypescriptStmtKeyword : uint8_t {
  type = 0,
  namespace_ = 1,
  module = 2,
  interface = 3,
  abstract = 4,
  global = 5,
  declare = 6,
};
std::optional<TypescriptStmtKeyword> typescriptStmtKeyword(std::string_view text);

enum class PropertyModifierKeyword : uint8_t {
  abstract = 0,
  async = 1,
  declare = 2,
  get = 3,
  override = 4,
  private_ = 5,
  protected_ = 6,
  public_ = 7,
  readonly = 8,
  set = 9,
  static_ = 10,
};
std::optional<PropertyModifierKeyword> propertyModifierKeyword(std::string_view text);

// let, yield, public, static, package, private, interface, protected, implements.
bool isStrictModeReservedWord(std::string_view text);
// Asked for every name used or declared in strict code, so it turns most
// names away inline, on their length or first byte, before the word compare.
constexpr bool mayBeStrictModeReservedWord(std::string_view name) {
  constexpr uint32_t lengths = 1u << 3 | 1u << 5 | 1u << 6 | 1u << 7 | 1u << 9 | 1u << 10;
  if (name.size() > 10 || !((lengths >> name.size()) & 1)) return false;
  char first = name[0];
  return first == 'l' || first == 'y' || first == 'p' || first == 's' || first == 'i';
}

}  // namespace tolvik::js_lexer_tables
