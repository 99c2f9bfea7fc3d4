#pragma once
// UTF-8 decoding as the lexer does it. A malformed sequence is one character,
// U+FFFD, and takes only its lead byte and the continuation bytes that are
// actually there, so it never swallows a quote or a line break after it.
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace tolvik::js_lexer {

inline constexpr int32_t replacement_character = 0xFFFD;

struct DecodedCodepoint {
  int32_t code_point = -1;  // -1 at or past the end
  uint32_t width = 0;       // bytes taken
};

// The code point at pos; {-1, 0} at or past the end of text.
inline DecodedCodepoint decodeCodepoint(std::string_view text, size_t pos) {
  if (pos >= text.size()) return {-1, 0};
  const auto* s = reinterpret_cast<const unsigned char*>(text.data());
  unsigned char b0 = s[pos];
  if (b0 < 0x80) return {b0, 1};
  uint32_t len;
  int32_t cp;
  int32_t min;
  if ((b0 & 0xE0) == 0xC0) {
    len = 2, cp = b0 & 0x1F, min = 0x80;
  } else if ((b0 & 0xF0) == 0xE0) {
    len = 3, cp = b0 & 0x0F, min = 0x800;
  } else if ((b0 & 0xF8) == 0xF0) {
    len = 4, cp = b0 & 0x07, min = 0x10000;
  } else {
    return {replacement_character, 1};
  }
  size_t avail = text.size() - pos;
  for (uint32_t i = 1; i < len; i++) {
    if (i >= avail || (s[pos + i] & 0xC0) != 0x80) return {replacement_character, i};
    cp = (cp << 6) | (s[pos + i] & 0x3F);
  }
  // Overlong forms, surrogates and values past U+10FFFF: malformed, but the
  // whole sequence was there, so it is taken whole.
  if (cp < min || (cp >= 0xD800 && cp <= 0xDFFF) || cp > 0x10FFFF) return {replacement_character, len};
  return {cp, len};
}

// Walks a byte slice code point by code point.
struct CodepointIterator {
  std::string_view bytes;
  size_t i = 0;

  struct Cursor {
    int32_t c = -1;
    uint32_t width = 0;
    size_t i = 0;  // offset of c
  };

  // False at the end; otherwise the next code point and its width.
  bool nextCodepoint(Cursor& cursor) {
    DecodedCodepoint d = decodeCodepoint(bytes, i);
    if (d.width == 0) return false;
    cursor = {d.code_point, d.width, i};
    i += d.width;
    return true;
  }
};

}  // namespace tolvik::js_lexer
