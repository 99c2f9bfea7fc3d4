#pragma once
// Byte classes for the lexer's scanning loops (internal to js_lexer).
#include <array>
#include <cstdint>
#include <string_view>
#include <vector>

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
