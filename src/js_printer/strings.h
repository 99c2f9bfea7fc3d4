#pragma once
// Quoted text: string literals, template text, keys that need quotes,
// member names that are not identifiers and import paths.
#include <array>
#include <cstdint>
#include <string_view>

#include "js_printer/buffer.h"

namespace tolvik::js_printer {

// The cheapest quote for a text: single quotes when the text holds fewer
// single than double quotes, else double quotes; a backtick when allowed and
// strictly cheaper (backticks and "${" pairs count against it).
char bestQuoteCharForString(std::u16string_view text, bool allow_backtick);
char bestQuoteCharForUTF8(std::string_view text, bool allow_backtick);

// UTF-16 contents with the escapes a literal in `quote` needs.
void printQuotedUTF16(Writer& w, std::u16string_view text, char quote);

// Text from a literal that had no escapes: only unescaped occurrences of the
// active quote get a backslash; an escape already present stays unchanged.
void printUTF8StringEscapedQuotes(Writer& w, std::string_view text, char quote);

// Quote chosen by the quote rule, the text unchanged, the quote.
void printQuotedUTF8(Writer& w, std::string_view text, bool allow_backtick);

// An identifier held as UTF-16, written as UTF-8; stops at a lone surrogate.
void printIdentifierUTF16(Writer& w, std::u16string_view text);

// Per byte: 2 for an ASCII letter, "$" or "_", 1 for a digit, else 0.
inline constexpr std::array<uint8_t, 256> kIdentByte = [] {
  std::array<uint8_t, 256> table{};
  for (int c = 'a'; c <= 'z'; c++) table[c] = 2;
  for (int c = 'A'; c <= 'Z'; c++) table[c] = 2;
  for (int c = '0'; c <= '9'; c++) table[c] = 1;
  table['$'] = 2;
  table['_'] = 2;
  return table;
}();

inline bool isIdentByte(char c) { return kIdentByte[static_cast<unsigned char>(c)] != 0; }

// True when the text is a plain identifier in the printer's sense: an ASCII
// letter, "$" or "_" first, then letters, digits, "$", "_", U+200C or U+200D.
// Property names are tested at every print: the all-ASCII answer is inline.
bool isIdentifierUTF8Tail(std::string_view text, size_t from);
inline bool isIdentifierUTF8(std::string_view text) {
  size_t n = text.size();
  if (n == 0 || kIdentByte[static_cast<unsigned char>(text[0])] != 2) return false;
  for (size_t i = 1; i < n; i++)
    if (kIdentByte[static_cast<unsigned char>(text[i])] == 0) return isIdentifierUTF8Tail(text, i);
  return true;
}
bool isIdentifierUTF16(std::u16string_view text);

}  // namespace tolvik::js_printer
