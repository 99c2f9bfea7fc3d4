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
  lexer.text_ = source.contents;
  lexer.allocator = &allocator;
  lexer.json_options = json_options;
  lexer.step();
  return lexer;
}


uint32_t Lexer::afterCodePoint() const {
  // Derived from `end`, which every scan keeps, rather than from `current`.
  const std::string_view text = contents();
  if (end >= text.size()) return static_cast<uint32_t>(text.size());
  return end + decodeCodepoint(text, end).width;
}

std::string_view Lexer::peek(size_t n) const { return contents().substr(afterCodePoint(), n); }

uint32_t Lexer::newlineCount() const {
  return scan::countLineFeeds(reinterpret_cast<const unsigned char*>(contents().data()), afterCodePoint());
}

bool isWhitespaceBeyondASCII(int32_t c) {
  switch (c) {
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
[[gnu::always_inline]] inline uint32_t skipIdentifierTail(const unsigned char* s, uint32_t pos, uint32_t n) {
  for (;;) {
    pos = scan::skipIdentifierBytes(s, pos, n);
    if (pos + 2 < n && s[pos] == 0xE2 && s[pos + 1] == 0x80 && (s[pos + 2] == 0x8C || s[pos + 2] == 0x8D)) {
      pos += 3;
      continue;
    }
    return pos;
  }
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
  const std::string_view text = contents();
  const auto* s = reinterpret_cast<const unsigned char*>(text.data());
  const uint32_t n = static_cast<uint32_t>(text.size());
  bool line_break = has_newline_before;  // already known: the scan need not look
  const uint32_t star = scan::findBlockCommentEnd(s, start + 2, n, line_break);
  if (star >= n) {
    // Report at the end of the input, where the "*/" is missing.
    uint32_t saved = start;
    start = n;
    Error e = addDefaultError("Expected \"*/\" to terminate multi-line comment");
    start = saved;
    return e;
  }
  has_newline_before = line_break;
  setPos(star + 2);
  return Error::None;
}

[[gnu::always_inline]] inline Status Lexer::doubledOperator(const unsigned char* s, uint32_t n, uint32_t pos,
                                                            T single, T doubled, T doubled_equals, T single_equals) {
  const unsigned char c1 = pos + 1 < n ? s[pos + 1] : 0;
  if (c1 == s[pos]) {
    if (pos + 2 < n && s[pos + 2] == '=') return finishToken(doubled_equals, pos, pos + 3);
    return finishToken(doubled, pos, pos + 2);
  }
  if (c1 == '=') return finishToken(single_equals, pos, pos + 2);
  return finishToken(single, pos, pos + 1);
}

Status Lexer::scanHashToken() {
  // `start` and `end` are on the "#".
  const std::string_view text = contents();
  const auto* const s = reinterpret_cast<const unsigned char*>(text.data());
  const uint32_t n = static_cast<uint32_t>(text.size());
  const uint32_t pos = end;
  const unsigned char c1 = byteAt(text, pos + 1);
  if (pos == 0 && c1 == '!') {
    uint32_t line_end = scan::findLineEnd(s, 2, n);
    token = T::hashbang;
    setPos(line_end);
    identifier = text.substr(0, line_end);
    return Error::None;
  }
  if (c1 == '\\') return scanIdentifierWithEscapes(true);
  if (!scan::is_identifier_start[c1]) return syntaxError();
  uint32_t after = skipIdentifierTail(s, pos + 2, n);
  if (byteAt(text, after) == '\\') return scanIdentifierWithEscapes(true);
  setPos(after);
  token = T::private_identifier;
  identifier = text.substr(start, after - start);
  return Error::None;
}

Status Lexer::scanIdentifierAt(uint32_t pos, const unsigned char* s, uint32_t n) {
  // Its own function, reached by a tail call with has_newline_before already
  // set: few values live here or in scanToken, so neither saves registers.
#if defined(__SSE2__)
  // The common name: fewer than sixteen letters (after a first byte that is
  // any name start) and then a plain ASCII byte that is not part of it, all
  // in one vector test. Else scanIdentifierTail goes on from the first byte
  // that is not a letter.
  if (pos + 16 <= n) [[likely]] {
    const unsigned mask = scan::letterBits(s + pos) | 1u;
    if (mask == 0xFFFF) return scanIdentifierTail(pos, pos + 16, s, n);
    const uint32_t len = static_cast<uint32_t>(__builtin_ctz(~mask));
    const unsigned char stop = s[pos + len];
    if (scan::name_byte_kind[stop] != scan::name_byte_ends) return scanIdentifierTail(pos, pos + len, s, n);
    identifier = std::string_view(reinterpret_cast<const char*>(s) + pos, len);
    token = js_lexer_tables::keywordOrIdentifierShort(s + pos, len);
    start = pos;
    end = pos + len;
    return Error::None;
  }
#endif
  return scanIdentifierTail(pos, pos + 1, s, n);
}

Status Lexer::scanIdentifierTail(uint32_t pos, uint32_t after, const unsigned char* s, uint32_t n) {
  // s[pos, after) is part of the name.
#if defined(__SSE2__)
  // Sixteen name bytes at a time; a plain ASCII byte after them ends the
  // name (and is the next code point), anything else takes the general path.
  while (after + 16 <= n) {
    const unsigned mask = scan::nameBits(s + after);
    if (mask == 0xFFFF) {
      after += 16;
      continue;
    }
    after += static_cast<uint32_t>(__builtin_ctz(~mask));
    const unsigned char stop = s[after];
    if (scan::name_byte_kind[stop] != scan::name_byte_ends) break;
    // Only a name of sixteen letters or more, or one holding a digit, "_"
    // or "$", gets here from scanIdentifierAt: never a keyword.
    identifier = std::string_view(reinterpret_cast<const char*>(s) + pos, after - pos);
    token = T::identifier;
    start = pos;
    end = after;
    return Error::None;
  }
#endif
  return scanIdentifierRest(pos, after, s, n);
}

Status Lexer::scanIdentifierRest(uint32_t pos, uint32_t after, const unsigned char* s, uint32_t n) {
  const std::string_view text(reinterpret_cast<const char*>(s), n);
  // Near the end of the input, U+200C/U+200D, escapes and non-ASCII after the name.
  after = skipIdentifierTail(s, after, n);
  if (after < n && s[after] == '\\') {
    beginAtASCII(pos, s[pos]);
    return scanIdentifierWithEscapes(false);
  }
  identifier = std::string_view(text.data() + pos, after - pos);
  // Every keyword starts with a lower-case letter from b to w.
  T t = T::identifier;
  if (s[pos] >= 'b' && s[pos] <= 'w') t = js_lexer_tables::keywordOrIdentifier(s + pos, after - pos, n - pos);
  token = t;
  start = pos;
  end = after;
  return Error::None;
}

Status Lexer::scanNumberAt(uint32_t pos) {
  // One digit that a plain ASCII byte ends (0, 1, 2 as flags and indexes) is
  // the commonest number of all; has_newline_before is already set.
  const std::string_view text = contents();
  const auto* const s = reinterpret_cast<const unsigned char*>(text.data());
  const uint32_t n = static_cast<uint32_t>(text.size());
  if (pos + 1 < n && scan::ends_digit[s[pos + 1]]) [[likely]] {
    is_legacy_octal_literal = false;
    number = s[pos] - '0';
    token = T::numeric_literal;
    start = pos;
    end = pos + 1;
    return Error::None;
  }
  return scanDecimalAt(pos, s, n);
}

Status Lexer::scanDecimalAt(uint32_t pos, const unsigned char* s, uint32_t n) {
  // Decimal digits with at most one ".", fifteen digits in all, that
  // nothing else follows (no exponent, separator, suffix or letter) skip the
  // general number scanner. Such a value is m / 10^k with m and 10^k exact
  // doubles, and one division rounds it as reading the text would.
  const unsigned char c = s[pos];
  // "0" alone, or a number that does not start with "0" (07 and 09.5 are legacy forms).
  if (c != '0' || pos + 1 >= n || s[pos + 1] < '0' || s[pos + 1] > '9') {
    int64_t value = c - '0';
    uint32_t after = pos + 1;
    const uint32_t limit = std::min(n, pos + 15);
    for (unsigned d; after < limit && (d = s[after] - unsigned{'0'}) <= 9; after++) value = value * 10 + d;
    uint32_t fraction = 0;
    if (after < n && s[after] == '.') {
      const uint32_t dot = after++;
      const uint32_t fraction_limit = std::min(n, pos + 16);
      for (unsigned d; after < fraction_limit && (d = s[after] - unsigned{'0'}) <= 9; after++) value = value * 10 + d;
      fraction = after - dot - 1;
    }
    const unsigned char next_byte = after < n ? s[after] : 0;
    if (!(next_byte >= '0' && next_byte <= '9') && !scan::is_identifier_start[next_byte]) {
      static constexpr double kPowers[] = {1,    10,   100,  1e3,  1e4,  1e5,  1e6,  1e7,
                                           1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
      is_legacy_octal_literal = false;
      number = static_cast<double>(value);
      if (fraction != 0) number /= kPowers[fraction];
      token = T::numeric_literal;
      start = pos;
      end = after;
      return Error::None;
    }
  }
  beginAtASCII(pos, c);
  return scanNumber();
}

Status Lexer::legacyHTMLCommentError() {
  return addUnsupportedSyntaxError("Legacy HTML comments not implemented yet!");
}

Status Lexer::endOfInput() {
  const uint32_t n = static_cast<uint32_t>(contents().size());
  return finishToken(T::end_of_file, n, n);
}

// The hot cases (whitespace, identifiers, keywords, punctuators, small
// integers) work on locals and write the token's fields once at the end; the
// others first load the fields (beginAt) and hand over, by a tail call, to the
// general scanners. No call returns here, so the hot paths need no saved
// registers.
//
// The byte at the scan position picks its code through a table of label
// addresses: one indexed jump per byte, and each blank jumps straight on to
// the code of the byte after it.
#define LABELS_8(l) &&l, &&l, &&l, &&l, &&l, &&l, &&l, &&l
#define LABELS_16(l) LABELS_8(l), LABELS_8(l)

Status Lexer::scanToken() {
  const std::string_view text = contents();
  const auto* const s = reinterpret_cast<const unsigned char*>(text.data());
  const uint32_t n = static_cast<uint32_t>(text.size());
  auto byte = [&](uint32_t i) -> unsigned char { return i < n ? s[i] : 0; };
  uint32_t pos = end;
  // has_newline_before is set where a line break is seen: the flag takes no
  // register in the loop.
  has_newline_before = pos == 0;
  if (pos >= n) [[unlikely]] return endOfInput();

  // Non-ASCII and the ASCII bytes that start no token go to `other`, where
  // skipOtherAndScan decodes them.
  static const void* const dispatch[256] = {
      // 0x00-0x0F: tab, LF, VT, FF and CR among the controls
      LABELS_8(other), &&other, &&blank, &&line_break, &&blank, &&blank, &&line_break, &&other, &&other,
      // 0x10-0x1F
      LABELS_16(other),
      // 0x20-0x2F: space ! " # $ % & ' ( ) * + , - . /
      &&blank, &&exclamation, &&quote, &&hash, &&name, &&percent, &&ampersand, &&quote,
      &&open_paren, &&close_paren, &&asterisk, &&plus, &&comma, &&minus, &&dot, &&slash,
      // 0x30-0x3F: 0-9 : ; < = > ?
      LABELS_8(digit), &&digit, &&digit, &&colon, &&semicolon, &&less_than, &&equals, &&greater_than, &&question,
      // 0x40-0x4F: @ A-O
      &&at, &&name, &&name, &&name, &&name, &&name, &&name, &&name, LABELS_8(name),
      // 0x50-0x5F: P-Z [ \ ] ^ _
      LABELS_8(name), &&name, &&name, &&name, &&open_bracket, &&backslash, &&close_bracket, &&caret, &&name,
      // 0x60-0x6F: ` a-o
      &&backquote, &&name, &&name, &&name, &&name, &&name, &&name, &&name, LABELS_8(name),
      // 0x70-0x7F: p-z { | } ~ DEL
      LABELS_8(name), &&name, &&name, &&name, &&open_brace, &&bar, &&close_brace, &&tilde, &&other,
      // 0x80-0xFF
      LABELS_16(other), LABELS_16(other), LABELS_16(other), LABELS_16(other),
      LABELS_16(other), LABELS_16(other), LABELS_16(other), LABELS_16(other),
  };
  goto *dispatch[s[pos]];

line_break:
  // Mostly the indentation of the next line follows: up to sixteen spaces
  // and tabs in one vector test, longer runs eight or sixteen bytes at a
  // time (the flag is set already).
  has_newline_before = true;
  pos++;
#if defined(__SSE2__)
  if (pos + 16 <= n) [[likely]] {
    // Whatever ends a shorter run (another line break too) has its own code.
    const uint32_t blanks = scan::leadingBlanks(s + pos);
    pos += blanks;
    if (blanks < 16) goto *dispatch[s[pos]];
  }
#endif
  {
    bool more_line_breaks = false;
    pos = scan::skipWhitespace(s, pos, n, more_line_breaks);
  }
  if (pos >= n) return endOfInput();
  goto *dispatch[s[pos]];

blank:
  // A space, tab, vertical tab or form feed: mostly a single one between two
  // tokens.
  pos++;
  if (pos >= n) return endOfInput();
  goto *dispatch[s[pos]];

name:
  return scanIdentifierAt(pos, s, n);

digit:
  return scanNumberAt(pos);

backslash:
  beginAtASCII(pos, '\\');
  return scanIdentifierWithEscapes(false);

dot: {
  const unsigned char c1 = byte(pos + 1);
  if (c1 >= '0' && c1 <= '9') {
    beginAtASCII(pos, '.');
    return scanNumber();
  }
  if (c1 == '.' && byte(pos + 2) == '.') return finishToken(T::dot_dot_dot, pos, pos + 3);
  return finishToken(T::dot, pos, pos + 1);
}

quote:
  beginAtASCII(pos, s[pos]);
  return scanStringLiteral(s[pos]);

backquote:
  beginAtASCII(pos, '`');
  return scanTemplate();

hash:
  beginAtASCII(pos, '#');
  return scanHashToken();

slash: {
  const unsigned char c1 = byte(pos + 1);
  if (c1 == '/' || c1 == '*') return skipOtherAndScan(pos);
  if (c1 == '=') return finishToken(T::slash_equals, pos, pos + 2);
  return finishToken(T::slash, pos, pos + 1);
}

minus: {
  const unsigned char c1 = byte(pos + 1);
  if (c1 == '-') {
    if (byte(pos + 2) == '>' && has_newline_before) return skipOtherAndScan(pos);
    return finishToken(T::minus_minus, pos, pos + 2);
  }
  if (c1 == '=') return finishToken(T::minus_equals, pos, pos + 2);
  return finishToken(T::minus, pos, pos + 1);
}

less_than: {
  const unsigned char c1 = byte(pos + 1);
  if (c1 == '!' && byte(pos + 2) == '-' && byte(pos + 3) == '-') {
    beginAtASCII(pos, '<');
    return legacyHTMLCommentError();
  }
  if (c1 == '<') {
    if (byte(pos + 2) == '=') return finishToken(T::less_than_less_than_equals, pos, pos + 3);
    return finishToken(T::less_than_less_than, pos, pos + 2);
  }
  if (c1 == '=') return finishToken(T::less_than_equals, pos, pos + 2);
  return finishToken(T::less_than, pos, pos + 1);
}

greater_than: {
  const unsigned char c1 = byte(pos + 1);
  if (c1 == '>') {
    const unsigned char c2 = byte(pos + 2);
    if (c2 == '>') {
      if (byte(pos + 3) == '=') return finishToken(T::greater_than_greater_than_greater_than_equals, pos, pos + 4);
      return finishToken(T::greater_than_greater_than_greater_than, pos, pos + 3);
    }
    if (c2 == '=') return finishToken(T::greater_than_greater_than_equals, pos, pos + 3);
    return finishToken(T::greater_than_greater_than, pos, pos + 2);
  }
  if (c1 == '=') return finishToken(T::greater_than_equals, pos, pos + 2);
  return finishToken(T::greater_than, pos, pos + 1);
}

equals: {
  const unsigned char c1 = byte(pos + 1);
  if (c1 == '=') {
    if (byte(pos + 2) == '=') return finishToken(T::equals_equals_equals, pos, pos + 3);
    return finishToken(T::equals_equals, pos, pos + 2);
  }
  if (c1 == '>') return finishToken(T::equals_greater_than, pos, pos + 2);
  return finishToken(T::equals, pos, pos + 1);
}

exclamation:
  if (byte(pos + 1) == '=') {
    if (byte(pos + 2) == '=') return finishToken(T::exclamation_equals_equals, pos, pos + 3);
    return finishToken(T::exclamation_equals, pos, pos + 2);
  }
  return finishToken(T::exclamation, pos, pos + 1);

// "&&" "&&=" "&=" "&", and the same shapes for "|", "*" and "?".
ampersand:
  return doubledOperator(s, n, pos, T::ampersand, T::ampersand_ampersand, T::ampersand_ampersand_equals,
                         T::ampersand_equals);
bar:
  return doubledOperator(s, n, pos, T::bar, T::bar_bar, T::bar_bar_equals, T::bar_equals);
asterisk:
  return doubledOperator(s, n, pos, T::asterisk, T::asterisk_asterisk, T::asterisk_asterisk_equals,
                         T::asterisk_equals);

question: {
  const unsigned char c1 = byte(pos + 1);
  if (c1 == '?') {
    if (byte(pos + 2) == '=') return finishToken(T::question_question_equals, pos, pos + 3);
    return finishToken(T::question_question, pos, pos + 2);
  }
  const unsigned char c2 = byte(pos + 2);
  if (c1 == '.' && !(c2 >= '0' && c2 <= '9')) {
    // "a?.5:b" is a conditional: the "." belongs to the number.
    return finishToken(T::question_dot, pos, pos + 2);
  }
  return finishToken(T::question, pos, pos + 1);
}

caret:
  if (byte(pos + 1) == '=') return finishToken(T::caret_equals, pos, pos + 2);
  return finishToken(T::caret, pos, pos + 1);
percent:
  if (byte(pos + 1) == '=') return finishToken(T::percent_equals, pos, pos + 2);
  return finishToken(T::percent, pos, pos + 1);
plus: {
  const unsigned char c1 = byte(pos + 1);
  if (c1 == '+') return finishToken(T::plus_plus, pos, pos + 2);
  if (c1 == '=') return finishToken(T::plus_equals, pos, pos + 2);
  return finishToken(T::plus, pos, pos + 1);
}

open_paren: return finishToken(T::open_paren, pos, pos + 1);
close_paren: return finishToken(T::close_paren, pos, pos + 1);
open_bracket: return finishToken(T::open_bracket, pos, pos + 1);
close_bracket: return finishToken(T::close_bracket, pos, pos + 1);
open_brace: return finishToken(T::open_brace, pos, pos + 1);
close_brace: return finishToken(T::close_brace, pos, pos + 1);
comma: return finishToken(T::comma, pos, pos + 1);
colon: return finishToken(T::colon, pos, pos + 1);
semicolon: return finishToken(T::semicolon, pos, pos + 1);
tilde: return finishToken(T::tilde, pos, pos + 1);
at: return finishToken(T::at, pos, pos + 1);

other:
  return skipOtherAndScan(pos);
}

#undef LABELS_16
#undef LABELS_8

Status Lexer::skipOtherAndScan(uint32_t pos) {
  const std::string_view text = contents();
  const auto* const s = reinterpret_cast<const unsigned char*>(text.data());
  const uint32_t n = static_cast<uint32_t>(text.size());
  bool newline = has_newline_before;
  // One loop for a whole run of comments and blanks, so that it nests no
  // calls however long it is.
  for (;;) {
    // A comment that is neither kept nor refused (no "!" after its opening,
    // not JSON) is skipped right here; the rest go through skipOther with the
    // fields loaded.
    uint32_t after = 0;
    if (s[pos] == '/' && !keep_all_comments && !json_options.is_json && byteAt(text, pos + 2) != '!') {
      if (s[pos + 1] == '/') {
        after = scan::findLineEnd(s, pos + 2, n);
      } else {
        bool line_break = newline;  // already known: the scan need not look
        const uint32_t star = scan::findBlockCommentEnd(s, pos + 2, n, line_break);
        if (star < n) {
          after = star + 2;
          newline = line_break;
        }
      }
    }
    if (after != 0) {
      pos = after;
    } else {
      beginAt(s, n, pos, newline);
      Status status = Error::None;
      if (!skipOther(status)) return status;
      pos = end;
      newline = has_newline_before;
    }
    for (;;) {
      pos = scan::skipWhitespace(s, pos, n, newline);
      if (pos >= n || (s[pos] != 0x0B && s[pos] != 0x0C)) break;
      pos++;
    }
    const unsigned char c = pos < n ? s[pos] : 0;
    const unsigned char c1 = pos + 1 < n ? s[pos + 1] : 0;
    const bool other = c >= 0x80 || (c == '/' && (c1 == '/' || c1 == '*')) ||
                       (c == '-' && c1 == '-' && pos + 2 < n && s[pos + 2] == '>' && newline);
    if (!other) {
      // No blank, comment or "-->" comes next, so the token's own scan
      // does not read the flag: scanToken clears it (pos is past the
      // start), and it is put back after.
      end = pos;
      if (!newline) return scanToken();
      Status status = scanToken();
      has_newline_before = true;
      return status;
    }
  }
}

bool Lexer::skipOther(Status& status) {
  // The fields are loaded for a token at `end` (beginAt).
  const std::string_view text = contents();
  const auto* const s = reinterpret_cast<const unsigned char*>(text.data());
  const uint32_t n = static_cast<uint32_t>(text.size());
  const int32_t c = code_point;
  if (c == '/') {
    if (current < n && s[current] == '/') {
      setPos(scan::findLineEnd(s, end + 2, n));
    } else {
      status = skipBlockComment();
      if (!status.ok()) return false;
    }
    // Most comments are neither kept nor refused: nothing more to do.
    const bool keep = keep_all_comments || (end - start > 2 && s[start + 2] == '!');
    if (!keep && !json_options.is_json) return true;
    status = afterComment(start);
    if (!status.ok()) return false;
    return !(json_options.is_json && !json_options.allow_comments);  // else reported: the reader sees the end
  }
  if (c == '-') {
    // "-->" first on its line: an HTML comment that runs to the end of the line.
    (void)log->addRangeWarning(source, logger::Range{loc(), 3},
                               "Treating \"-->\" as the start of a legacy HTML single-line comment");
    setPos(scan::findLineEnd(s, end + 3, n));
    return true;
  }
  if (c == 0x2028 || c == 0x2029) {
    has_newline_before = true;
    step();
    return true;
  }
  if (isWhitespace(c)) {
    step();
    return true;
  }
  // A character that starts no token, or a malformed UTF-8 sequence: the
  // parser reports it. It is consumed so a scan always moves on.
  token = T::syntax_error;
  step();
  status = Error::None;
  return false;
}

Status Lexer::scanIdentifierWithEscapes(bool is_private) {
  const std::string_view text = contents();
  const uint32_t n = static_cast<uint32_t>(text.size());
  uint32_t name_start = start + (is_private ? 1 : 0);
  uint32_t pos = name_start;
  // Find the end of the name, checking the shape of each escape.
  for (;;) {
    pos = skipIdentifierTail(reinterpret_cast<const unsigned char*>(text.data()), pos, n);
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
