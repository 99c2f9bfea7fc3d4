// JSX scanning: tokens inside a tag, text between tags, character references.
#include <cstring>

#include "js_lexer/js_lexer.h"
#include "js_lexer/scan_tables.h"

namespace tolvik::js_lexer {

using scan::byteAt;

namespace {

inline constexpr scan::ByteTable is_jsx_name_continue = scan::makeTable(
    [](int c) { return scan::asciiLetter(c) || scan::asciiDigit(c) || c == '-' || c == '_' || c == '$'; });
inline constexpr scan::ByteTable is_jsx_namespaced_continue =
    scan::makeTable([](int c) { return scan::asciiLetter(c) || c == '-' || c == '_' || c == '$'; });
// Bytes the text scan between tags must look at. A backslash is one: JSX
// text keeps it as a character, so the value must be decoded for the printer
// to escape it rather than pass it on as a JavaScript escape.
inline constexpr scan::ByteTable is_jsx_text_stop = scan::makeTable([](int c) {
  return c == '<' || c == '{' || c == '\n' || c == '\r' || c == '&' || c == '\\' || c >= 0x80;
});

uint32_t skipZeroWidthJoiners(std::string_view text, uint32_t pos) {
  while (pos + 2 < text.size() && static_cast<unsigned char>(text[pos]) == 0xE2 &&
         static_cast<unsigned char>(text[pos + 1]) == 0x80 &&
         (static_cast<unsigned char>(text[pos + 2]) == 0x8C || static_cast<unsigned char>(text[pos + 2]) == 0x8D)) {
    pos += 3;
  }
  return pos;
}

}  // namespace

Status Lexer::nextInsideJSXElement() {
  has_newline_before = false;
  loadCodePoint();
  const std::string_view text = contents();
  const uint32_t n = static_cast<uint32_t>(text.size());
  for (;;) {
    start = end;
    token = T::end_of_file;
    const int32_t c = code_point;
    switch (c) {
      case -1:
        return Error::None;
      case '\n':
      case '\r':
      case 0x2028:
      case 0x2029:
        has_newline_before = true;
        step();
        continue;
      case '.': token = T::dot; step(); return Error::None;
      case '<': token = T::less_than; step(); return Error::None;
      case '=': token = T::equals; step(); return Error::None;
      case '>': token = T::greater_than; step(); return Error::None;
      case '{': token = T::open_brace; step(); return Error::None;
      case '}': token = T::close_brace; step(); return Error::None;
      case '/': {
        unsigned char c1 = byteAt(text, end + 1);
        if (c1 == '/' || c1 == '*') {
          // Comments between attributes are skipped like anywhere else.
          if (c1 == '/') {
            uint32_t pos = end + 2;
            while (pos < n && !isLineTerminator(decodeCodepoint(text, pos).code_point)) {
              pos += decodeCodepoint(text, pos).width;
            }
            setPos(pos);
          } else {
            TOLVIK_TRY(skipBlockComment());
          }
          TOLVIK_TRY(afterComment(start));
          continue;
        }
        token = T::slash;
        step();
        return Error::None;
      }
      case '"':
      case '\'':
        return scanJSXAttributeString(static_cast<uint8_t>(c));
      case ' ':
      case '\t': {
        // An indented attribute list: the run of blanks in one move.
        uint32_t pos = end + 1;
        while (pos < n && (text[pos] == ' ' || text[pos] == '\t')) pos++;
        setPos(pos);
        continue;
      }
      default:
        if (isWhitespace(c)) {
          step();
          continue;
        }
        if (c < 0x80 && scan::is_identifier_start[c]) {
          uint32_t pos = end + 1;
          for (;;) {
            while (pos < n && is_jsx_name_continue[static_cast<unsigned char>(text[pos])]) pos++;
            uint32_t joined = skipZeroWidthJoiners(text, pos);
            if (joined == pos) break;
            pos = joined;
          }
          if (byteAt(text, pos) == ':') {
            pos++;
            if (!scan::is_identifier_start[byteAt(text, pos)]) {
              setPos(pos);
              return addError(loc(), fmt::format("Expected identifier after \"{}\" in namespaced JSX name",
                                                 text.substr(start, pos - start)));
            }
            while (pos < n && is_jsx_namespaced_continue[static_cast<unsigned char>(text[pos])]) pos++;
          }
          setPos(pos);
          identifier = text.substr(start, pos - start);
          token = T::identifier;
          return Error::None;
        }
        // Consumed, so a scan always moves on; the parser reports it.
        token = T::syntax_error;
        step();
        return Error::None;
    }
  }
}

Status Lexer::scanJSXAttributeString(uint8_t quote) {
  const std::string_view text = contents();
  const uint32_t n = static_cast<uint32_t>(text.size());
  token = T::string_literal;
  bool needs_decode = false;
  uint32_t pos = start + 1;
  for (;;) {
    if (pos >= n) {
      setPos(pos);
      return syntaxError();
    }
    unsigned char c = static_cast<unsigned char>(text[pos]);
    if (c == quote) break;
    // A backslash escapes nothing in JSX; the attribute reader wants to know
    // where the last one was.
    if (c == '\\') jsx_backslash_range = logger::Range{logger::Loc{static_cast<int32_t>(pos)}, 2};
    // Backslashes and line breaks are characters of the value, not escapes:
    // decoded, they print as a JavaScript string with the same value.
    if (c == '&' || c >= 0x80 || c == '\\' || c == '\n' || c == '\r') needs_decode = true;
    pos++;
  }
  string_literal_slice = text.substr(start + 1, pos - start - 1);
  setPos(pos + 1);
  string_literal_is_plain = !needs_decode;
  string_literal_utf16 = {};
  if (needs_decode) {
    std::vector<uint16_t>& units = scan::escapeScratch();
    units.clear();
    TOLVIK_TRY(decodeJSXEntities(string_literal_slice, units));
    setDecodedValue(units);
  }
  return Error::None;
}

Status Lexer::nextJSXElementChild() {
  has_newline_before = false;
  loadCodePoint();
  for (;;) {
    start = end;
    token = T::end_of_file;
    switch (code_point) {
      case -1:
        return Error::None;
      case '<':
        token = T::less_than;
        step();
        return Error::None;
      case '{':
        token = T::open_brace;
        step();
        return Error::None;
      default:
        break;
    }
    TOLVIK_TRY(scanJSXText());
    if (token == T::string_literal) return Error::None;
    // Only whitespace and line breaks: no token for it.
    has_newline_before = true;
  }
}

Status Lexer::scanJSXText() {
  const std::string_view text = contents();
  const auto* s = reinterpret_cast<const unsigned char*>(text.data());
  const uint32_t n = static_cast<uint32_t>(text.size());
  bool needs_decode = false;
  bool has_line_break = false;
  uint32_t pos = start;
  for (;;) {
    while (pos < n && !is_jsx_text_stop[s[pos]]) pos++;
    if (pos >= n) {
      setPos(pos);
      return syntaxError();
    }
    unsigned char c = s[pos];
    if (c == '<' || c == '{') break;
    if (c == '\n' || c == '\r') {
      has_line_break = true;
      pos++;
    } else if (c == '&' || c == '\\') {
      needs_decode = true;
      pos++;
    } else {
      DecodedCodepoint d = decodeCodepoint(text, pos);
      if (d.code_point == 0x2028 || d.code_point == 0x2029) has_line_break = true;
      needs_decode = true;
      pos += d.width;
    }
  }

  string_literal_slice = text.substr(start, pos - start);
  setPos(pos);
  string_literal_utf16 = {};
  if (!has_line_break && !needs_decode) {
    token = T::string_literal;
    string_literal_is_plain = true;
    return Error::None;
  }
  // Most text between tags is a line break and indentation, which the
  // trimming below drops whole: known without decoding it.
  if (!needs_decode && string_literal_slice.find_first_not_of(" \t\n\r\v\f") == std::string_view::npos) {
    token = T::end_of_file;  // nothing but whitespace: the caller moves on
    return Error::None;
  }

  std::vector<uint16_t>& units = scan::escapeScratch();
  units.clear();
  if (!has_line_break) {
    // One line keeps its spaces: "<b>x</b> &amp; <i>y</i>" has the text " & ".
    TOLVIK_TRY(decodeJSXEntities(string_literal_slice, units));
  } else {
    // Lines are trimmed (the last keeps its end), empty ones dropped, and the
    // rest joined with one space.
    std::string_view raw_text = string_literal_slice;
    size_t i = 0;
    bool first_part = true;
    while (i <= raw_text.size()) {
      size_t line_start = i;
      size_t line_end = raw_text.size();
      size_t next_line = raw_text.size() + 1;
      for (size_t j = i; j < raw_text.size();) {
        DecodedCodepoint d = decodeCodepoint(raw_text, j);
        if (isLineTerminator(d.code_point)) {
          line_end = j;
          next_line = j + d.width;
          break;
        }
        j += d.width;
      }
      bool is_last = next_line > raw_text.size();
      // Trim whitespace at the front.
      size_t a = line_start;
      while (a < line_end) {
        DecodedCodepoint d = decodeCodepoint(raw_text, a);
        if (!isWhitespace(d.code_point)) break;
        a += d.width;
      }
      // And at the back, except on the last line.
      size_t b = line_end;
      if (!is_last) {
        size_t last_non_space = a;
        for (size_t j = a; j < line_end;) {
          DecodedCodepoint d = decodeCodepoint(raw_text, j);
          j += d.width;
          if (!isWhitespace(d.code_point)) last_non_space = j;
        }
        b = last_non_space;
      }
      if (a < b) {
        if (!first_part) units.push_back(' ');
        first_part = false;
        TOLVIK_TRY(decodeJSXEntities(raw_text.substr(a, b - a), units));
      }
      i = next_line;
    }
    if (first_part) {
      token = T::end_of_file;  // nothing but whitespace: the caller moves on
      return Error::None;
    }
  }
  token = T::string_literal;
  string_literal_is_plain = false;
  setDecodedValue(units);
  return Error::None;
}

Status Lexer::parseNumericCharacterReference(std::string_view digits, uint32_t ref_offset, uint32_t ref_len,
                                             std::vector<uint16_t>& out) {
  int base = 10;
  if (!digits.empty() && digits[0] == 'x') {
    base = 16;
    digits.remove_prefix(1);
  }
  bool negative = false;
  if (!digits.empty() && (digits[0] == '+' || digits[0] == '-')) {
    negative = digits[0] == '-';
    digits.remove_prefix(1);
  }
  // Digits in the base, with single "_" separators between them.
  bool valid = !digits.empty();
  int64_t value = 0;
  bool last_was_digit = false;
  for (char ch : digits) {
    if (ch == '_') {
      if (!last_was_digit) valid = false;
      last_was_digit = false;
      continue;
    }
    int d = scan::hexValue(static_cast<unsigned char>(ch));
    if (d < 0 || d >= base) {
      valid = false;
      break;
    }
    if (value <= 0x10FFFF) value = value * base + d;
    last_was_digit = true;
  }
  if (!last_was_digit) valid = false;
  if (!valid) {
    addRangeError(logger::Range{logger::Loc{static_cast<int32_t>(ref_offset)}, static_cast<int32_t>(ref_len)},
                  fmt::format("Invalid character reference \"{}\"",
                              contents().substr(ref_offset, ref_len)));
    return Error::InvalidCharacter;
  }
  // What a browser shows for a reference that names no character.
  if (negative && value != 0) value = replacement_character;
  if (value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) value = replacement_character;
  scan::appendCodepoint(out, static_cast<int32_t>(value));
  return Error::None;
}

Status Lexer::decodeJSXEntities(std::string_view text, std::vector<uint16_t>& out) {
  // Where text sits in the source, for the location of a bad reference.
  const std::string_view all = contents();
  uint32_t text_offset = 0;
  if (text.data() >= all.data() && text.data() <= all.data() + all.size()) {
    text_offset = static_cast<uint32_t>(text.data() - all.data());
  }
  size_t i = 0;
  // The next ";" at or after the current "&", found once and reused, so text
  // full of "&" without ";" stays linear.
  size_t next_semicolon = 0;
  bool semicolon_known = false;
  while (i < text.size()) {
    unsigned char c = static_cast<unsigned char>(text[i]);
    if (c != '&') {
      if (c < 0x80) {
        out.push_back(c);
        i++;
      } else {
        DecodedCodepoint d = decodeCodepoint(text, i);
        scan::appendCodepoint(out, d.code_point);
        i += d.width;
      }
      continue;
    }
    if (!semicolon_known || (next_semicolon != std::string_view::npos && next_semicolon <= i)) {
      const void* found = std::memchr(text.data() + i + 1, ';', text.size() - i - 1);
      next_semicolon = found ? static_cast<size_t>(static_cast<const char*>(found) - text.data())
                             : std::string_view::npos;
      semicolon_known = true;
    }
    if (next_semicolon == std::string_view::npos) {
      out.push_back('&');
      i++;
      continue;
    }
    size_t semi = next_semicolon;
    std::string_view body = text.substr(i + 1, semi - i - 1);
    if (!body.empty() && body[0] == '#') {
      TOLVIK_TRY(parseNumericCharacterReference(body.substr(1), text_offset + static_cast<uint32_t>(i),
                                                static_cast<uint32_t>(semi + 1 - i), out));
      i = semi + 1;
      continue;
    }
    if (auto named = jsxEntity(body)) {
      scan::appendCodepoint(out, *named);
      i = semi + 1;
      continue;
    }
    out.push_back('&');
    i++;
  }
  return Error::None;
}

}  // namespace tolvik::js_lexer
