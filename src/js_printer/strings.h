#pragma once
// Quoted text: string literals, template text, keys that need quotes,
// member names that are not identifiers and import paths.
#include <array>
#include <cstdint>
#include <string_view>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "global/sanitizer.h"
#include "js_lexer/scan_tables.h"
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

// Per byte: bit 0 for any ASCII identifier byte (letter, digit, "$", "_"),
// bit 1 as well for those that may start an identifier.
inline constexpr std::array<uint8_t, 256> kIdentByte = [] {
  std::array<uint8_t, 256> table{};
  for (int c = 'a'; c <= 'z'; c++) table[c] = 3;
  for (int c = 'A'; c <= 'Z'; c++) table[c] = 3;
  for (int c = '0'; c <= '9'; c++) table[c] = 1;
  table['$'] = 3;
  table['_'] = 3;
  return table;
}();

inline uint8_t identBits(char c) { return kIdentByte[static_cast<unsigned char>(c)]; }
inline bool isIdentByte(char c) { return identBits(c) != 0; }

#if defined(__SSE2__)
// Bit i set when byte i of the sixteen at p is an ASCII identifier byte:
// the lexer's own vector test.
[[gnu::always_inline]] inline unsigned identByteMask16(const char* p) {
  return js_lexer::scan::nameBits(reinterpret_cast<const unsigned char*>(p));
}
#endif

// True when the text is a plain identifier in the printer's sense: an ASCII
// letter, "$" or "_" first, then letters, digits, "$", "_", U+200C or U+200D.
// Property names are tested at every print: sixteen bytes per vector test
// (the last one overlapping the one before). A shorter name reads on to the
// sixteenth byte, which stays on the name's page; not under the address
// checker, which would see past the text: there, and where a short name
// ends near the end of a page, the bytes go four at a time.
bool isIdentifierUTF8Tail(std::string_view text, size_t from);
[[gnu::always_inline]] inline bool isIdentifierUTF8(std::string_view text) {
  size_t n = text.size();
  const char* p = text.data();
  if (n == 0 || identBits(p[0]) != 3) return false;
#if defined(__SSE2__)
  auto firstMissing = [](unsigned mask) { return static_cast<size_t>(__builtin_ctz(~mask)); };
  if (n >= 16) {
    size_t i = 0;
    for (; i + 16 < n; i += 16)
      if (unsigned mask = identByteMask16(p + i); mask != 0xFFFF) return isIdentifierUTF8Tail(text, i + firstMissing(mask));
    unsigned mask = identByteMask16(p + n - 16);
    return mask == 0xFFFF || isIdentifierUTF8Tail(text, n - 16 + firstMissing(mask));
  }
#if !TOLVIK_ADDRESS_SANITIZER
  if ((reinterpret_cast<uintptr_t>(p) & 4095) <= 4096 - 16) {
    const unsigned mask = identByteMask16(p) | (~0u << n);
    return mask == ~0u || isIdentifierUTF8Tail(text, firstMissing(mask));
  }
#endif
#endif
  size_t i = 1;
  for (; i + 4 <= n; i += 4)
    if ((identBits(p[i]) & identBits(p[i + 1]) & identBits(p[i + 2]) & identBits(p[i + 3])) == 0) break;
  for (; i < n; i++)
    if (identBits(p[i]) == 0) return isIdentifierUTF8Tail(text, i);
  return true;
}
// True when the text is 1 to 32 ASCII identifier bytes with a valid first
// byte, told without a call (one or two vector tests; below sixteen bytes
// only where the sixteen read stay on the text's page); false also where
// this test cannot tell, and then isIdentifierUTF8 must.
[[gnu::always_inline]] inline bool isShortASCIIIdentifier(std::string_view text) {
  const size_t n = text.size();
  const char* p = text.data();
  if (n - 1 >= 32 || identBits(p[0]) != 3) return false;
#if defined(__SSE2__)
  if (n >= 16) return (identByteMask16(p) & identByteMask16(p + n - 16)) == 0xFFFF;
#endif
#if defined(__SSE2__) && !TOLVIK_ADDRESS_SANITIZER
  if ((reinterpret_cast<uintptr_t>(p) & 4095) > 4096 - 16) return false;
  return (identByteMask16(p) | (~0u << n)) == ~0u;
#else
  for (size_t i = 1; i < n; i++)
    if (!isIdentByte(p[i])) return false;
  return true;
#endif
}
// The same rule for UTF-16 text.
bool isIdentifierUTF16(std::u16string_view text);

}  // namespace tolvik::js_printer
