/*
 * Decodes UTF-8 one code point at a time and holds each against ASCII name rules, with the two
 * joiners U+200C and U+200D as extra name characters. isIdentifier fails on the first character
 * that does not fit, while rangeOfIdentifier stops there and gives the length reached, and it also
 * takes a leading "#" and backslash escapes.
 */
#include "js_lexer/identifier_helpers.h"

#include <cstdint>

#include "js_lexer/codepoint.h"

namespace tolvik::js_lexer {

namespace {

// The lexer's decoding: a malformed sequence is one U+FFFD.
struct Codepoint {
  int32_t cp;
  size_t width;
};
Codepoint decodeAt(std::string_view text, size_t at) {
  DecodedCodepoint d = decodeCodepoint(text, at);
  return {d.code_point, d.width};
}

bool isASCIILetter(int32_t c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool isIdentifierStartASCII(int32_t c) { return isASCIILetter(c) || c == '$' || c == '_'; }
bool isIdentifierContinueASCII(int32_t c) {
  return isIdentifierStartASCII(c) || (c >= '0' && c <= '9') || c == 0x200C || c == 0x200D;
}

}  // namespace

bool isIdentifier(std::string_view text) {
  if (text.empty()) return false;
  Codepoint first = decodeAt(text, 0);
  if (!isIdentifierStartASCII(first.cp)) return false;
  for (size_t at = first.width; at < text.size();) {
    Codepoint c = decodeAt(text, at);
    if (!isIdentifierContinueASCII(c.cp)) return false;
    at += c.width;
  }
  return true;
}

logger::Range rangeOfIdentifier(const logger::Source& source, logger::Loc loc) {
  logger::Range r{loc, 0};
  if (loc.start < 0 || static_cast<size_t>(loc.start) >= source.contents.size()) return r;
  std::string_view text = source.contents.substr(static_cast<size_t>(loc.start));
  size_t at = 0;
  Codepoint c = decodeAt(text, at);
  if (c.cp == '#') {
    at += c.width;
    // A "#" that is the last byte gets length 1, but one followed by a character that cannot start
    // a name gets 0.
    if (at >= text.size()) {
      r.len = 1;
      return r;
    }
    c = decodeAt(text, at);
  }
  if (!isIdentifierStartASCII(c.cp) && c.cp != '\\') return r;
  at += c.width;
  while (at < text.size()) {
    c = decodeAt(text, at);
    if (c.cp == '\\' && at + 2 < text.size() && text[at + 1] == 'u' && text[at + 2] == '{') {
      size_t close = text.find('}', at + 3);
      at = close == std::string_view::npos ? text.size() : close + 1;
      continue;
    }
    if (c.cp == '\\' || isIdentifierContinueASCII(c.cp)) {
      at += c.width;
      continue;
    }
    break;
  }
  r.len = static_cast<int32_t>(at);
  return r;
}

}  // namespace tolvik::js_lexer
