#pragma once
// Byte classes for the lexer's scanning loops (internal to js_lexer).
#include <array>
#include <cstdint>
#include <string_view>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace tolvik::js_lexer::scan {

using ByteTable = std::array<bool, 256>;

template <class Pred>
constexpr ByteTable makeTable(Pred pred) {
  ByteTable t{};
  for (int i = 0; i < 256; i++) t[i] = pred(i);
  return t;
}

constexpr bool asciiLetter(int c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
constexpr bool asciiDigit(int c) { return c >= '0' && c <= '9'; }

inline constexpr ByteTable is_identifier_start =
    makeTable([](int c) { return asciiLetter(c) || c == '_' || c == '$'; });
inline constexpr ByteTable is_identifier_continue =
    makeTable([](int c) { return asciiLetter(c) || asciiDigit(c) || c == '_' || c == '$'; });
inline constexpr ByteTable is_space_or_newline =
    makeTable([](int c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; });
// Bytes that may end a line comment: LF, CR, and the lead byte of U+2028/U+2029.
inline constexpr ByteTable is_line_comment_stop = makeTable([](int c) { return c == '\n' || c == '\r' || c == 0xE2; });
// Bytes a string scan must look at: quotes, backslash, control bytes, non-ASCII.
inline constexpr ByteTable is_string_stop =
    makeTable([](int c) { return c == '"' || c == '\'' || c == '\\' || c < 0x20 || c >= 0x80; });
// Bytes a template scan must look at.
inline constexpr ByteTable is_template_stop =
    makeTable([](int c) { return c == '`' || c == '$' || c == '\\' || c < 0x20 || c >= 0x80; });

// The byte at pos, or 0 at or past the end.
inline unsigned char byteAt(std::string_view text, size_t pos) {
  return pos < text.size() ? static_cast<unsigned char>(text[pos]) : 0;
}

constexpr int hexValue(int c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Past the run of ASCII identifier bytes (letters, digits, "_", "$") that
// starts at pos. Sixteen bytes at a time where the vector unit allows it.
inline uint32_t skipIdentifierBytes(const unsigned char* s, uint32_t pos, uint32_t n) {
#if defined(__SSE2__)
  const __m128i a_minus_1 = _mm_set1_epi8('a' - 1), z_plus_1 = _mm_set1_epi8('z' + 1);
  const __m128i zero_minus_1 = _mm_set1_epi8('0' - 1), nine_plus_1 = _mm_set1_epi8('9' + 1);
  const __m128i case_bit = _mm_set1_epi8(0x20), underscore = _mm_set1_epi8('_'), dollar = _mm_set1_epi8('$');
  while (pos + 16 <= n) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + pos));
    // Bytes of 0x80 and up are negative here, so they are in no range.
    const __m128i lower = _mm_or_si128(v, case_bit);
    const __m128i letter = _mm_and_si128(_mm_cmpgt_epi8(lower, a_minus_1), _mm_cmpgt_epi8(z_plus_1, lower));
    const __m128i digit = _mm_and_si128(_mm_cmpgt_epi8(v, zero_minus_1), _mm_cmpgt_epi8(nine_plus_1, v));
    const __m128i other = _mm_or_si128(_mm_cmpeq_epi8(v, underscore), _mm_cmpeq_epi8(v, dollar));
    const unsigned mask = static_cast<unsigned>(_mm_movemask_epi8(_mm_or_si128(_mm_or_si128(letter, digit), other)));
    if (mask != 0xFFFF) return pos + static_cast<uint32_t>(__builtin_ctz(~mask));
    pos += 16;
  }
#endif
  while (pos < n && is_identifier_continue[s[pos]]) pos++;
  return pos;
}

// Past the run of spaces and tabs that starts at pos.
inline uint32_t skipSpacesAndTabs(const unsigned char* s, uint32_t pos, uint32_t n) {
  // Most runs are one space between two tokens.
  if (pos < n && s[pos] != ' ' && s[pos] != '\t') return pos;
#if defined(__SSE2__)
  const __m128i space = _mm_set1_epi8(' '), tab = _mm_set1_epi8('\t');
  while (pos + 16 <= n) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + pos));
    const unsigned mask =
        static_cast<unsigned>(_mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi8(v, space), _mm_cmpeq_epi8(v, tab))));
    if (mask != 0xFFFF) return pos + static_cast<uint32_t>(__builtin_ctz(~mask));
    pos += 16;
  }
#endif
  while (pos < n && (s[pos] == ' ' || s[pos] == '\t')) pos++;
  return pos;
}

// Per-thread scratch space for decoding; its contents are copied out before
// the lexer returns, so a saved lexer never points into it.
std::vector<uint16_t>& escapeScratch();

inline void appendCodepoint(std::vector<uint16_t>& out, int32_t c) {
  if (c >= 0x10000) {
    c -= 0x10000;
    out.push_back(static_cast<uint16_t>(0xD800 + (c >> 10)));
    out.push_back(static_cast<uint16_t>(0xDC00 + (c & 0x3FF)));
  } else {
    out.push_back(static_cast<uint16_t>(c));
  }
}

}  // namespace tolvik::js_lexer::scan
