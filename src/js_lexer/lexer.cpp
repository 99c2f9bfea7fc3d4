// The token scanner: whitespace, comments, identifiers and punctuators.
// Literals are in literals.cpp, JSX in jsx.cpp, reports in errors.cpp.
#include <algorithm>
#include <cstring>

#include "js_lexer/js_lexer.h"
#include "js_lexer/scan_tables.h"

namespace tolvik::js_lexer {

using scan::byteAt;

Result<Lexer> Lexer::init(logger::Log& log, const logger::Source& source, js_ast::Arena& allocator,
                          JSONOptions json_options) {
  Lexer lexer = initWithoutScanning(log, source, allocator, json_options);
  Status status = lexer.next();
  if (!status.ok()) return status.error();
  return lexer;
}

Lexer Lexer::initWithoutScanning(logger::Log& log, const logger::Source& source, js_ast::Arena& allocator,
                                 JSONOptions json_options) {
  Lexer lexer;
  lexer.log = &log;
  lexer.source = &source;
  lexer.allocator = &allocator;
  lexer.json_options = json_options;
  lexer.step();
  return lexer;
}


std::string_view Lexer::peek(size_t n) const {
  // `current` is just past the code point held at `end`.
  return contents().substr(std::min<size_t>(current, contents().size()), n);
}

uint32_t Lexer::newlineCount() const {
  std::string_view text = contents().substr(0, current);
  uint32_t count = 0;
  const char* p = text.data();
  const char* stop = p + text.size();
  while ((p = static_cast<const char*>(std::memchr(p, '\n', static_cast<size_t>(stop - p)))) != nullptr) {
    count++;
    p++;
  }
  return count;
}

bool isWhitespace(int32_t c) {
  switch (c) {
    case '\t':
    case 0x0B:
    case 0x0C:
    case ' ':
    case 0xA0:
    case 0x1680:
    case 0x202F:
    case 0x205F:
    case 0x3000:
    case 0xFEFF:
      return true;
    default:
      return c >= 0x2000 && c <= 0x200A;
  }
}

namespace {

// Past the ASCII identifier characters (and U+200C, U+200D) from pos.
[[gnu::always_inline]] inline uint32_t skipIdentifierTail(std::string_view text, uint32_t pos) {
  const auto* s = reinterpret_cast<const unsigned char*>(text.data());
  const uint32_t n = static_cast<uint32_t>(text.size());
  for (;;) {
    pos = scan::skipIdentifierBytes(s, pos, n);
    if (pos + 2 < n && s[pos] == 0xE2 && s[pos + 1] == 0x80 && (s[pos + 2] == 0x8C || s[pos + 2] == 0x8D)) {
      pos += 3;
      continue;
    }
    return pos;
  }
}

// The offset of the next LF, CR, U+2028 or U+2029 at or after pos, or n.
inline uint32_t findLineEnd(std::string_view text, uint32_t pos) {
  const auto* s = reinterpret_cast<const unsigned char*>(text.data());
  const uint32_t n = static_cast<uint32_t>(text.size());
  for (;;) {
    while (pos < n && !scan::is_line_comment_stop[s[pos]]) pos++;
    if (pos >= n) return n;
    if (s[pos] == 0xE2) {
      if (pos + 2 < n && s[pos + 1] == 0x80 && (s[pos + 2] == 0xA8 || s[pos + 2] == 0xA9)) return pos;
      pos++;
      continue;
    }
    return pos;
  }
}

inline bool hasLineTerminator(std::string_view text) {
  if (std::memchr(text.data(), '\n', text.size()) || std::memchr(text.data(), '\r', text.size())) return true;
  const char* p = text.data();
  const char* stop = p + text.size();
  while ((p = static_cast<const char*>(std::memchr(p, '\xE2', static_cast<size_t>(stop - p)))) != nullptr) {
    if (stop - p >= 3 && p[1] == '\x80' && (p[2] == '\xA8' || p[2] == '\xA9')) return true;
    p++;
  }
  return false;
}

}  // namespace

Status Lexer::afterComment(uint32_t comment_start) {
  std::string_view text = contents().substr(comment_start, end - comment_start);
  if (json_options.is_json && !json_options.allow_comments) {
    addRangeError(logger::Range::fromOffsets(comment_start, end), "JSON does not support comments");
    // Reading stops here: the reader sees the end of the input.
    setPos(comment_start);
    start = comment_start;
    token = T::end_of_file;
    return Error::None;
  }
  if (keep_all_comments || (text.size() > 2 && text[2] == '!')) {
    kept_comments.append(*allocator, js_ast::G::Comment{logger::Loc{static_cast<int32_t>(comment_start)}, text});
  }
  return Error::None;
}

Status Lexer::skipBlockComment() {
  // `start` is on "/*".
  std::string_view text = contents();
  const uint32_t n = static_cast<uint32_t>(text.size());
  uint32_t pos = start + 2;
  for (;;) {
    const void* star = pos < n ? std::memchr(text.data() + pos, '*', n - pos) : nullptr;
    if (star == nullptr) {
      // Report at the end of the input, where the "*/" is missing.
      uint32_t saved = start;
      start = n;
      Error e = addDefaultError("Expected \"*/\" to terminate multi-line comment");
      start = saved;
      return e;
    }
    pos = static_cast<uint32_t>(static_cast<const char*>(star) - text.data()) + 1;
    if (pos < n && text[pos] == '/') {
      pos++;
      break;
    }
  }
  if (!has_newline_before && hasLineTerminator(text.substr(start + 2, pos - 2 - (start + 2)))) {
    has_newline_before = true;
  }
  setPos(pos);
  return Error::None;
}

Status Lexer::next() {
  has_newline_before = end == 0;
  const std::string_view text = contents();
  const auto* s = reinterpret_cast<const unsigned char*>(text.data());
  const uint32_t n = static_cast<uint32_t>(text.size());

  for (;;) {
    // Spaces and line breaks between tokens, without a dispatch per run.
    if (code_point == ' ' || code_point == '\n' || code_point == '\t' || code_point == '\r') {
      uint32_t pos = end;
      for (;;) {
        pos = scan::skipSpacesAndTabs(s, pos, n);
        if (pos < n && (s[pos] == '\n' || s[pos] == '\r')) {
          has_newline_before = true;
          pos++;
          continue;
        }
        break;
      }
      setPos(pos);
    }
    start = end;
    token = T::end_of_file;
    const int32_t c = code_point;
    // The byte after the current (ASCII) code point, 0 past the end.
    const unsigned char c1 = byteAt(text, end + 1);

    switch (c) {
      case -1:
        return Error::None;

      case ' ':
      case '\t':
      case 0x0B:
      case 0x0C: {
        uint32_t pos = end + 1;
        while (pos < n && (s[pos] == ' ' || s[pos] == '\t')) pos++;
        setPos(pos);
        continue;
      }

      case '\n':
      case '\r': {
        has_newline_before = true;
        uint32_t pos = end + 1;
        while (pos < n && scan::is_space_or_newline[s[pos]]) pos++;
        setPos(pos);
        continue;
      }

      case '\\':
        return scanIdentifierWithEscapes(false);

      case '0': case '1': case '2': case '3': case '4':
      case '5': case '6': case '7': case '8': case '9':
        return scanNumber();

      case '.':
        if (c1 >= '0' && c1 <= '9') return scanNumber();
        if (c1 == '.' && byteAt(text, end + 2) == '.') {
          token = T::dot_dot_dot;
          setPos(end + 3);
        } else {
          token = T::dot;
          setPos(end + 1);
        }
        return Error::None;

      case '"':
      case '\'':
        return scanStringLiteral(static_cast<uint8_t>(c));

      case '`':
        return scanTemplate();

      case '#': {
        if (end == 0 && c1 == '!') {
          uint32_t pos = findLineEnd(text, 2);
          token = T::hashbang;
          setPos(pos);
          identifier = text.substr(0, pos);
          return Error::None;
        }
        if (c1 == '\\') return scanIdentifierWithEscapes(true);
        if (!scan::is_identifier_start[c1]) return syntaxError();
        uint32_t pos = skipIdentifierTail(text, end + 2);
        if (byteAt(text, pos) == '\\') return scanIdentifierWithEscapes(true);
        setPos(pos);
        token = T::private_identifier;
        identifier = text.substr(start, pos - start);
        return Error::None;
      }

      case '/':
        if (c1 == '/') {
          uint32_t pos = findLineEnd(text, end + 2);
          setPos(pos);
          TOLVIK_TRY(afterComment(start));
          if (json_options.is_json && !json_options.allow_comments) return Error::None;  // reported
          continue;
        }
        if (c1 == '*') {
          TOLVIK_TRY(skipBlockComment());
          TOLVIK_TRY(afterComment(start));
          if (json_options.is_json && !json_options.allow_comments) return Error::None;  // reported
          continue;
        }
        if (c1 == '=') {
          token = T::slash_equals;
          setPos(end + 2);
        } else {
          token = T::slash;
          setPos(end + 1);
        }
        return Error::None;

      case '-':
        if (c1 == '-') {
          if (byteAt(text, end + 2) == '>' && has_newline_before) {
            // "-->" first on its line: an HTML comment that runs to the end of the line.
            (void)log->addRangeWarning(source, logger::Range{loc(), 3},
                                       "Treating \"-->\" as the start of a legacy HTML single-line comment");
            setPos(findLineEnd(text, end + 3));
            continue;
          }
          token = T::minus_minus;
          setPos(end + 2);
        } else if (c1 == '=') {
          token = T::minus_equals;
          setPos(end + 2);
        } else {
          token = T::minus;
          setPos(end + 1);
        }
        return Error::None;

      case '<':
        if (c1 == '!' && byteAt(text, end + 2) == '-' && byteAt(text, end + 3) == '-') {
          return addUnsupportedSyntaxError("Legacy HTML comments not implemented yet!");
        }
        if (c1 == '<') {
          if (byteAt(text, end + 2) == '=') {
            token = T::less_than_less_than_equals;
            setPos(end + 3);
          } else {
            token = T::less_than_less_than;
            setPos(end + 2);
          }
        } else if (c1 == '=') {
          token = T::less_than_equals;
          setPos(end + 2);
        } else {
          token = T::less_than;
          setPos(end + 1);
        }
        return Error::None;

      case '>':
        if (c1 == '>') {
          unsigned char c2 = byteAt(text, end + 2);
          if (c2 == '>') {
            if (byteAt(text, end + 3) == '=') {
              token = T::greater_than_greater_than_greater_than_equals;
              setPos(end + 4);
            } else {
              token = T::greater_than_greater_than_greater_than;
              setPos(end + 3);
            }
          } else if (c2 == '=') {
            token = T::greater_than_greater_than_equals;
            setPos(end + 3);
          } else {
            token = T::greater_than_greater_than;
            setPos(end + 2);
          }
        } else if (c1 == '=') {
          token = T::greater_than_equals;
          setPos(end + 2);
        } else {
          token = T::greater_than;
          setPos(end + 1);
        }
        return Error::None;

      case '=':
        if (c1 == '=') {
          if (byteAt(text, end + 2) == '=') {
            token = T::equals_equals_equals;
            setPos(end + 3);
          } else {
            token = T::equals_equals;
            setPos(end + 2);
          }
        } else if (c1 == '>') {
          token = T::equals_greater_than;
          setPos(end + 2);
        } else {
          token = T::equals;
          setPos(end + 1);
        }
        return Error::None;

      case '!':
        if (c1 == '=') {
          if (byteAt(text, end + 2) == '=') {
            token = T::exclamation_equals_equals;
            setPos(end + 3);
          } else {
            token = T::exclamation_equals;
            setPos(end + 2);
          }
        } else {
          token = T::exclamation;
          setPos(end + 1);
        }
        return Error::None;

      case '&':
        if (c1 == '&') {
          if (byteAt(text, end + 2) == '=') {
            token = T::ampersand_ampersand_equals;
            setPos(end + 3);
          } else {
            token = T::ampersand_ampersand;
            setPos(end + 2);
          }
        } else if (c1 == '=') {
          token = T::ampersand_equals;
          setPos(end + 2);
        } else {
          token = T::ampersand;
          setPos(end + 1);
        }
        return Error::None;

      case '|':
        if (c1 == '|') {
          if (byteAt(text, end + 2) == '=') {
            token = T::bar_bar_equals;
            setPos(end + 3);
          } else {
            token = T::bar_bar;
            setPos(end + 2);
          }
        } else if (c1 == '=') {
          token = T::bar_equals;
          setPos(end + 2);
        } else {
          token = T::bar;
          setPos(end + 1);
        }
        return Error::None;

      case '*':
        if (c1 == '*') {
          if (byteAt(text, end + 2) == '=') {
            token = T::asterisk_asterisk_equals;
            setPos(end + 3);
          } else {
            token = T::asterisk_asterisk;
            setPos(end + 2);
          }
        } else if (c1 == '=') {
          token = T::asterisk_equals;
          setPos(end + 2);
        } else {
          token = T::asterisk;
          setPos(end + 1);
        }
        return Error::None;

      case '?':
        if (c1 == '?') {
          if (byteAt(text, end + 2) == '=') {
            token = T::question_question_equals;
            setPos(end + 3);
          } else {
            token = T::question_question;
            setPos(end + 2);
          }
        } else if (c1 == '.' && !(byteAt(text, end + 2) >= '0' && byteAt(text, end + 2) <= '9')) {
          // "a?.5:b" is a conditional: the "." belongs to the number.
          token = T::question_dot;
          setPos(end + 2);
        } else {
          token = T::question;
          setPos(end + 1);
        }
        return Error::None;

      case '^':
        token = c1 == '=' ? T::caret_equals : T::caret;
        setPos(end + (c1 == '=' ? 2 : 1));
        return Error::None;
      case '%':
        token = c1 == '=' ? T::percent_equals : T::percent;
        setPos(end + (c1 == '=' ? 2 : 1));
        return Error::None;
      case '+':
        if (c1 == '+') {
          token = T::plus_plus;
          setPos(end + 2);
        } else if (c1 == '=') {
          token = T::plus_equals;
          setPos(end + 2);
        } else {
          token = T::plus;
          setPos(end + 1);
        }
        return Error::None;

      case '(': token = T::open_paren; setPos(end + 1); return Error::None;
      case ')': token = T::close_paren; setPos(end + 1); return Error::None;
      case '[': token = T::open_bracket; setPos(end + 1); return Error::None;
      case ']': token = T::close_bracket; setPos(end + 1); return Error::None;
      case '{': token = T::open_brace; setPos(end + 1); return Error::None;
      case '}': token = T::close_brace; setPos(end + 1); return Error::None;
      case ',': token = T::comma; setPos(end + 1); return Error::None;
      case ':': token = T::colon; setPos(end + 1); return Error::None;
      case ';': token = T::semicolon; setPos(end + 1); return Error::None;
      case '~': token = T::tilde; setPos(end + 1); return Error::None;
      case '@': token = T::at; setPos(end + 1); return Error::None;

      default:
        if (c < 0x80 && scan::is_identifier_start[c]) {
          uint32_t pos = skipIdentifierTail(text, end + 1);
          if (byteAt(text, pos) == '\\') return scanIdentifierWithEscapes(false);
          setPos(pos);
          identifier = text.substr(start, pos - start);
          // Every keyword starts with a lower-case letter.
          token = T::identifier;
          if (c >= 'b' && c <= 'w') {
            if (auto kw = js_lexer_tables::keyword(identifier)) token = *kw;
          }
          return Error::None;
        }
        if (c == 0x2028 || c == 0x2029) {
          has_newline_before = true;
          step();
          continue;
        }
        if (isWhitespace(c)) {
          step();
          continue;
        }
        // A character that starts no token, or a malformed UTF-8 sequence:
        // the parser reports it. It is consumed so a scan always moves on.
        token = T::syntax_error;
        step();
        return Error::None;
    }
  }
}

Status Lexer::scanIdentifierWithEscapes(bool is_private) {
  const std::string_view text = contents();
  const uint32_t n = static_cast<uint32_t>(text.size());
  uint32_t name_start = start + (is_private ? 1 : 0);
  uint32_t pos = name_start;
  // Find the end of the name, checking the shape of each escape.
  for (;;) {
    pos = skipIdentifierTail(text, pos);
    if (pos >= n || text[pos] != '\\') break;
    pos++;
    if (byteAt(text, pos) != 'u') {
      setPos(pos);
      return syntaxError();
    }
    pos++;
    if (byteAt(text, pos) == '{') {
      pos++;
      uint32_t digits = 0;
      while (pos < n && scan::hexValue(byteAt(text, pos)) >= 0) pos++, digits++;
      if (digits == 0 || byteAt(text, pos) != '}') {
        setPos(pos);
        return syntaxError();
      }
      pos++;
    } else {
      for (int i = 0; i < 4; i++, pos++) {
        if (scan::hexValue(byteAt(text, pos)) < 0) {
          setPos(pos);
          return syntaxError();
        }
      }
    }
  }
  setPos(pos);

  std::vector<uint16_t>& units = scan::escapeScratch();
  units.clear();
  TOLVIK_TRY(decodeEscapeSequences(text.substr(name_start, pos - name_start), name_start, units));
  std::string_view name = utf16ToString(*allocator, units);

  bool valid = !name.empty() && isIdentifierStartASCII(static_cast<unsigned char>(name[0]));
  for (size_t i = 1; valid && i < name.size();) {
    DecodedCodepoint d = decodeCodepoint(name, i);
    if (!isIdentifierContinue(d.code_point)) valid = false;
    i += d.width;
  }
  if (!valid) addRangeError(range(), fmt::format("Invalid identifier: \"{}\"", name));

  if (is_private) {
    // Keep the "#" as an unescaped private name does, so both spell one name.
    char* bytes = static_cast<char*>(allocator->alloc(name.size() + 1, 1));
    bytes[0] = '#';
    std::memcpy(bytes + 1, name.data(), name.size());
    identifier = std::string_view(bytes, name.size() + 1);
    token = T::private_identifier;
    return Error::None;
  }
  identifier = name;
  token = js_lexer_tables::keyword(name) ? T::escaped_keyword : T::identifier;
  return Error::None;
}

}  // namespace tolvik::js_lexer
