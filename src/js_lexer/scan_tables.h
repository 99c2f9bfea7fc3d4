#pragma once
// Byte classes for the lexer's scanning loops (internal to js_lexer).
#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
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
// What a byte after the letters of a name means: it goes on with the name,
// it ends the name as plain ASCII, or it needs the general path ("\\" starts
// an escape; non-ASCII may be U+200C/U+200D or has to be decoded).
inline constexpr uint8_t name_byte_ends = 0, name_byte_continues = 1, name_byte_other = 2;
inline constexpr std::array<uint8_t, 256> name_byte_kind = [] {
  std::array<uint8_t, 256> t{};
  for (int c = 0; c < 256; c++) {
    const bool other = c == '\\' || c >= 0x80;
    t[c] = is_identifier_continue[c] ? name_byte_continues : other ? name_byte_other : name_byte_ends;
  }
  return t;
}();
// A plain ASCII byte that cannot go on with the number before it (no digit,
// ".", letter, "_" or "$").
inline constexpr ByteTable ends_digit =
    makeTable([](int c) { return c < 0x80 && !asciiDigit(c) && c != '.' && !is_identifier_start[c]; });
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

#if defined(__SSE2__)
// All ones in the bytes of v that are ASCII letters.
[[gnu::always_inline]] inline __m128i letterMask(__m128i v) {
  // Lower-cased and moved so that "a".."z" are 0..25 (unsigned); every other byte lands above.
  const __m128i x = _mm_add_epi8(_mm_or_si128(v, _mm_set1_epi8(0x20)), _mm_set1_epi8(static_cast<char>(-'a')));
  return _mm_cmpeq_epi8(_mm_min_epu8(x, _mm_set1_epi8(25)), x);
}

// Bit i is set when byte i of the sixteen at p is an ASCII letter.
[[gnu::always_inline]] inline unsigned letterBits(const unsigned char* p) {
  return static_cast<unsigned>(_mm_movemask_epi8(letterMask(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p)))));
}

// Bit i is set when byte i of the sixteen at p is an ASCII name byte
// (letter, digit, "_" or "$").
[[gnu::always_inline]] inline unsigned nameBits(const unsigned char* p) {
  const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
  const __m128i letters = letterMask(v);
  const __m128i d = _mm_add_epi8(v, _mm_set1_epi8(static_cast<char>(-'0')));
  const __m128i digits = _mm_cmpeq_epi8(_mm_min_epu8(d, _mm_set1_epi8(9)), d);
  const __m128i marks = _mm_or_si128(_mm_cmpeq_epi8(v, _mm_set1_epi8('_')), _mm_cmpeq_epi8(v, _mm_set1_epi8('$')));
  return static_cast<unsigned>(_mm_movemask_epi8(_mm_or_si128(_mm_or_si128(letters, digits), marks)));
}

// The number of spaces and tabs (0 to 16) that the sixteen bytes at p start with.
[[gnu::always_inline]] inline uint32_t leadingBlanks(const unsigned char* p) {
  const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
  const __m128i blanks = _mm_or_si128(_mm_cmpeq_epi8(v, _mm_set1_epi8(' ')), _mm_cmpeq_epi8(v, _mm_set1_epi8('\t')));
  return static_cast<uint32_t>(__builtin_ctz(~static_cast<unsigned>(_mm_movemask_epi8(blanks))));
}
#endif

// Past the run of ASCII identifier bytes (letters, digits, "_", "$") that
// starts at pos. Sixteen bytes at a time where the vector unit allows it; the
// vector test is for letters only (four operations), and a digit, "_" or "$"
// it stops at is stepped over here before the next test.
[[gnu::always_inline]] inline uint32_t skipIdentifierBytes(const unsigned char* s, uint32_t pos, uint32_t n) {
#if defined(__SSE2__)
  while (pos + 16 <= n) {
    const unsigned mask = letterBits(s + pos);
    if (mask != 0xFFFF) {
      pos += static_cast<uint32_t>(__builtin_ctz(~mask));
      if (!is_identifier_continue[s[pos]]) return pos;
      pos++;
      continue;
    }
    pos += 16;
  }
#endif
  while (pos < n && is_identifier_continue[s[pos]]) pos++;
  return pos;
}

// Past the bytes a string scan steps over (is_string_stop is false), from pos.
[[gnu::always_inline]] inline uint32_t skipStringBytes(const unsigned char* s, uint32_t pos, uint32_t n) {
#if defined(__SSE2__)
  const __m128i dq = _mm_set1_epi8('"'), sq = _mm_set1_epi8('\''), bs = _mm_set1_epi8('\\');
  const __m128i space = _mm_set1_epi8(' ');
  while (pos + 16 <= n) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + pos));
    // As signed bytes, control bytes and non-ASCII bytes are both below " ".
    const __m128i stops = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(v, dq), _mm_cmpeq_epi8(v, sq)),
                                       _mm_or_si128(_mm_cmpeq_epi8(v, bs), _mm_cmplt_epi8(v, space)));
    const unsigned mask = static_cast<unsigned>(_mm_movemask_epi8(stops));
    if (mask != 0) return pos + static_cast<uint32_t>(__builtin_ctz(mask));
    pos += 16;
  }
#endif
  while (pos < n && !is_string_stop[s[pos]]) pos++;
  return pos;
}

// Space, tab, LF or CR, without a table (so no register holds its address).
constexpr bool isBlankOrLineBreak(unsigned char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// Past the run of spaces, tabs, LFs and CRs that starts at pos; line_break is
// set when the run holds an LF or CR.
[[gnu::always_inline]] inline uint32_t skipWhitespace(const unsigned char* s, uint32_t pos, uint32_t n,
                                                      bool& line_break) {
  // Indentation is mostly a short run of one blank byte: eight bytes at a
  // time against that byte repeated, before the general vector test.
  if (pos + 8 <= n && (s[pos] == ' ' || s[pos] == '\t')) {
    const uint64_t repeated = uint64_t{0x0101010101010101} * s[pos];
    for (;;) {
      uint64_t word;
      std::memcpy(&word, s + pos, 8);
      if constexpr (std::endian::native == std::endian::big) word = __builtin_bswap64(word);
      word ^= repeated;
      if (word != 0) {
        pos += static_cast<uint32_t>(__builtin_ctzll(word)) >> 3;
        break;
      }
      pos += 8;
      if (pos + 8 > n) break;
    }
    if (pos >= n || !isBlankOrLineBreak(s[pos])) return pos;
  }
#if defined(__SSE2__)
  const __m128i space = _mm_set1_epi8(' '), tab = _mm_set1_epi8('\t');
  const __m128i lf = _mm_set1_epi8('\n'), cr = _mm_set1_epi8('\r');
  while (pos + 16 <= n) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + pos));
    const __m128i breaks = _mm_or_si128(_mm_cmpeq_epi8(v, lf), _mm_cmpeq_epi8(v, cr));
    const __m128i blanks = _mm_or_si128(_mm_cmpeq_epi8(v, space), _mm_cmpeq_epi8(v, tab));
    const unsigned run = static_cast<unsigned>(_mm_movemask_epi8(_mm_or_si128(breaks, blanks)));
    const unsigned break_bits = static_cast<unsigned>(_mm_movemask_epi8(breaks));
    if (run != 0xFFFF) {
      const unsigned len = static_cast<unsigned>(__builtin_ctz(~run));
      line_break |= (break_bits & ((1u << len) - 1)) != 0;
      return pos + len;
    }
    line_break |= break_bits != 0;
    pos += 16;
  }
#endif
  for (; pos < n && isBlankOrLineBreak(s[pos]); pos++) {
    if (s[pos] == '\n' || s[pos] == '\r') line_break = true;
  }
  return pos;
}

// The offset of the next LF, CR, U+2028 or U+2029 at or after pos, or n.
inline uint32_t findLineEnd(const unsigned char* s, uint32_t pos, uint32_t n) {
#if defined(__SSE2__)
  const __m128i lf = _mm_set1_epi8('\n'), cr = _mm_set1_epi8('\r'), e2 = _mm_set1_epi8(static_cast<char>(0xE2));
  while (pos + 16 <= n) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + pos));
    unsigned mask = static_cast<unsigned>(_mm_movemask_epi8(
        _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(v, lf), _mm_cmpeq_epi8(v, cr)), _mm_cmpeq_epi8(v, e2))));
    while (mask != 0) {
      const uint32_t at = pos + static_cast<uint32_t>(__builtin_ctz(mask));
      if (s[at] != 0xE2) return at;
      if (at + 2 < n && s[at + 1] == 0x80 && (s[at + 2] == 0xA8 || s[at + 2] == 0xA9)) return at;
      mask &= mask - 1;
    }
    pos += 16;
  }
#endif
  for (;; pos++) {
    while (pos < n && !is_line_comment_stop[s[pos]]) pos++;
    if (pos >= n) return n;
    if (s[pos] != 0xE2) return pos;
    if (pos + 2 < n && s[pos + 1] == 0x80 && (s[pos + 2] == 0xA8 || s[pos + 2] == 0xA9)) return pos;
  }
}

// The offset of the "*" of the first "*/" at or after pos, or n when there is
// none. line_break is set when an LF, CR, U+2028 or U+2029 comes before it.
inline uint32_t findBlockCommentEnd(const unsigned char* s, uint32_t pos, uint32_t n, bool& line_break) {
  auto isSeparator = [&](uint32_t at) {  // U+2028 or U+2029 at `at`, whole before the "*" that ends the body
    return at + 2 < n && s[at + 1] == 0x80 && (s[at + 2] == 0xA8 || s[at + 2] == 0xA9);
  };
#if defined(__SSE2__)
  const uint32_t body = pos;
  const __m128i star = _mm_set1_epi8('*'), slash = _mm_set1_epi8('/');
  const __m128i lf = _mm_set1_epi8('\n'), cr = _mm_set1_epi8('\r');
  const __m128i e2 = _mm_set1_epi8(static_cast<char>(0xE2));
  while (!line_break && pos + 16 <= n) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + pos));
    const unsigned stars = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(v, star)));
    unsigned slashes = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(v, slash)));
    if (pos + 16 < n && s[pos + 16] == '/') slashes |= 1u << 16;
    // Bit i: a "*" at i with a "/" right after it.
    const unsigned ends = stars & (slashes >> 1);
    const uint32_t stop = ends != 0 ? static_cast<uint32_t>(__builtin_ctz(ends)) : 16;
    if (!line_break) {
      const __m128i lf_or_cr = _mm_or_si128(_mm_cmpeq_epi8(v, lf), _mm_cmpeq_epi8(v, cr));
      unsigned breaks = static_cast<unsigned>(_mm_movemask_epi8(_mm_or_si128(lf_or_cr, _mm_cmpeq_epi8(v, e2))));
      if (stop < 16) breaks &= (1u << stop) - 1;
      for (; breaks != 0; breaks &= breaks - 1) {
        const uint32_t at = pos + static_cast<uint32_t>(__builtin_ctz(breaks));
        if (s[at] != 0xE2 || isSeparator(at)) {
          line_break = true;
          break;
        }
      }
    }
    if (stop < 16) return pos + stop;
    pos += 16;
  }
  // Once a line break is known only the end matters: look for "/" (rarer
  // than "*" in doc comments) 32 bytes at a time; the "*" before it must be
  // inside the body.
  while (pos + 32 <= n) {
    const __m128i v0 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + pos));
    const __m128i v1 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + pos + 16));
    unsigned slashes = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(v0, slash))) |
                       (static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(v1, slash))) << 16);
    for (; slashes != 0; slashes &= slashes - 1) {
      const uint32_t at = pos + static_cast<uint32_t>(__builtin_ctz(slashes));
      if (at > body && s[at - 1] == '*') return at - 1;
    }
    pos += 32;
  }
  // A "*" that ended the last block may pair with a "/" that begins the rest.
  if (pos > body) pos--;
#endif
  for (; pos < n; pos++) {
    const unsigned char c = s[pos];
    if (c == '*' && pos + 1 < n && s[pos + 1] == '/') return pos;
    if (c == '\n' || c == '\r' || (c == 0xE2 && isSeparator(pos))) line_break = true;
  }
  return n;
}

// The number of LF bytes in s[0..n).
inline uint32_t countLineFeeds(const unsigned char* s, size_t n) {
  size_t pos = 0;
  uint64_t count = 0;
#if defined(__SSE2__)
  const __m128i lf = _mm_set1_epi8('\n'), zero = _mm_setzero_si128();
  while (pos + 128 <= n) {
    // Byte counters in two sets, summed before any of them can wrap (4 per
    // round each, at most 63 rounds); the round count is fixed up front.
    __m128i acc0 = zero, acc1 = zero;
    const size_t rounds = std::min<size_t>(63, (n - pos) / 128);
    for (size_t round = 0; round < rounds; round++, pos += 128) {
      const auto* p = reinterpret_cast<const __m128i*>(s + pos);
      acc0 = _mm_sub_epi8(acc0, _mm_cmpeq_epi8(_mm_loadu_si128(p), lf));
      acc1 = _mm_sub_epi8(acc1, _mm_cmpeq_epi8(_mm_loadu_si128(p + 1), lf));
      acc0 = _mm_sub_epi8(acc0, _mm_cmpeq_epi8(_mm_loadu_si128(p + 2), lf));
      acc1 = _mm_sub_epi8(acc1, _mm_cmpeq_epi8(_mm_loadu_si128(p + 3), lf));
      acc0 = _mm_sub_epi8(acc0, _mm_cmpeq_epi8(_mm_loadu_si128(p + 4), lf));
      acc1 = _mm_sub_epi8(acc1, _mm_cmpeq_epi8(_mm_loadu_si128(p + 5), lf));
      acc0 = _mm_sub_epi8(acc0, _mm_cmpeq_epi8(_mm_loadu_si128(p + 6), lf));
      acc1 = _mm_sub_epi8(acc1, _mm_cmpeq_epi8(_mm_loadu_si128(p + 7), lf));
    }
    const __m128i sums = _mm_add_epi64(_mm_sad_epu8(acc0, zero), _mm_sad_epu8(acc1, zero));
    count += static_cast<uint64_t>(_mm_cvtsi128_si32(sums)) + static_cast<uint64_t>(_mm_extract_epi16(sums, 4));
  }
  // Less than 128 bytes left (short spans, as between two JSX elements):
  // sixteen at a step, at most seven steps, so no counter can wrap.
  if (pos + 16 <= n) {
    __m128i acc = zero;
    for (; pos + 16 <= n; pos += 16)
      acc = _mm_sub_epi8(acc, _mm_cmpeq_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(s + pos)), lf));
    const __m128i sums = _mm_sad_epu8(acc, zero);
    count += static_cast<uint64_t>(_mm_cvtsi128_si32(sums)) + static_cast<uint64_t>(_mm_extract_epi16(sums, 4));
  }
#endif
  for (; pos < n; pos++) count += s[pos] == '\n';
  return static_cast<uint32_t>(count);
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
