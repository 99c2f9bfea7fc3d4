#pragma once
// The tokenizer for JavaScript, JSX, TypeScript and JSON.
//
// How to use it (parser and JSON reader):
//   auto lexer = js_lexer::Lexer::init(log, source, arena);      // on the first token
//   if (!lexer.ok()) return lexer.error();                        // the first scan failed
//   Lexer& lx = *lexer;
//   switch (lx.token) { case T::identifier: ... }                 // T is js_lexer_tables::T
//   TOLVIK_TRY(lx.next());                                        // move past the token
//   TOLVIK_TRY(lx.expect(T::close_paren));                        // consume, or report and consume
//   lx.isContextualKeyword("from")  /  TOLVIK_TRY(lx.expectContextualKeyword("from"));
//   TOLVIK_TRY(lx.expectOrInsertSemicolon());
//
// The current token: `token`, its range `start`..`end` (loc(), range(), raw()
// give a logger::Loc, a logger::Range and the source text), `has_newline_before`.
//   identifier / keyword / private name / hashbang / bigint: `identifier`
//     (escapes decoded; a private name keeps its "#"; a bigint has no "n").
//   number: `number`; `is_legacy_octal_literal` for 0777-style literals.
//   string, template part, JSX text or attribute string: toEString() gives the
//     js_ast::String value (the source text when `string_literal_is_plain`,
//     else decoded UTF-16 in arena memory); `string_literal_slice` is the raw
//     text between the delimiters.
//   regular expression: after the parser sees "/" or "/=" where an expression
//     starts it calls scanRegExp(); the literal is then raw().
//
// Rescans the parser asks for:
//   template continuation: on the "}" that closes a substitution call
//     rescanCloseBraceAsTemplateToken(); the token becomes template_middle or
//     template_tail.
//   split tokens: expectLessThan() / expectGreaterThan() take one "<" or ">"
//     off "<<", "<=", ">>", ">>=", ">>>=" ... (for type arguments).
//   JSX: nextInsideJSXElement() between "<" and ">", nextJSXElementChild()
//     between tags.
//
// Speculative parses: a Lexer is a small trivially copyable value. Save it by
// copy, set `lookahead = true`, try; on failure (Backtrack) copy the saved value
// back. Under `lookahead` nothing is logged and expectation failures return
// Error::Backtrack. Decoded values live in the arena, not in the lexer, so a
// restored copy still sees its own token's value.
//
// Errors are values: "parse-ending" errors log their message and return
// Error::SyntaxError (the report helpers return it so a caller can write
// `return lexer.syntaxError();`). One position gets at most one lexer error.
//
// Line estimate: newlineCount() counts the line feeds before the current
// position on demand (call it once, at the end); lexedText() is that text,
// for a count made later still.
//
// Malformed UTF-8 is one U+FFFD character per broken sequence, taking only the
// bytes that belong to it: a syntax_error token in code, kept in strings.
//
// Kept comments: legal comments ("//!", "/*!") and, while `keep_all_comments`
// is set, every comment are appended to `kept_comments`; the parser takes them
// with takeKeptComments().
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <type_traits>
#include <vector>

#include "global/result.h"
#include "js_ast/arena.h"
#include "js_ast/list.h"
#include "js_ast/nodes.h"
#include "js_lexer/codepoint.h"
#include "js_lexer_tables/js_lexer_tables.h"
#include "logger/logger.h"

namespace tolvik::js_lexer {

using T = js_lexer_tables::T;

struct JSONOptions {
  bool allow_comments = false;
  bool allow_trailing_commas = false;
  bool is_json = false;

  // package.json, .json modules, defines.
  static constexpr JSONOptions strict() { return {false, false, true}; }
  // tsconfig.json and jsconfig.json.
  static constexpr JSONOptions tsconfig() { return {true, true, true}; }
};

struct Lexer {
  logger::Log* log = nullptr;
  const logger::Source* source = nullptr;
  js_ast::Arena* allocator = nullptr;
  JSONOptions json_options{};

  // Byte offsets: `end` is just past the token, where the next scan starts.
  // `code_point` is the code point at `end` and `current` the offset just
  // past it only while stepping (step(), and right after
  // initWithoutScanning()): the token scans keep `end` alone, since the next
  // scan reads its first byte from the input anyway.
  uint32_t current = 0;
  uint32_t start = 0;
  uint32_t end = 0;
  int32_t code_point = -1;  // -1 at the end of the input
  int32_t prev_error_loc = -1;

  T token = T::end_of_file;
  bool has_newline_before = false;
  bool keep_all_comments = false;
  bool is_legacy_octal_literal = false;
  bool lookahead = false;
  bool rescan_template = false;
  bool string_literal_is_plain = false;

  double number = 0;
  std::string_view identifier{};
  std::string_view string_literal_slice{};
  std::span<const uint16_t> string_literal_utf16{};
  logger::Range jsx_backslash_range{logger::Loc{0}, 0};
  js_ast::List<js_ast::G::Comment> kept_comments{};

  // --- Setting up -----------------------------------------------------------

  // A lexer on the first token, or the error of that first scan (its message,
  // if any, is in the log).
  static Result<Lexer> init(logger::Log& log, const logger::Source& source, js_ast::Arena& allocator,
                            JSONOptions json_options = {});
  // Loaded with the first code point but no token yet: call next() (or one of
  // the JSX scanners) yourself.
  static Lexer initWithoutScanning(logger::Log& log, const logger::Source& source, js_ast::Arena& allocator,
                                   JSONOptions json_options = {});

  // --- Scanning ---------------------------------------------------------------

  Status next() { return scanToken(); }
  // Advances one code point (UTF-8 decoding; malformed bytes are U+FFFD).
  void step() { setPos(current); }
  // The body and flags of a regular expression; the token is "/" or "/=".
  Status scanRegExp();
  // On the "}" that ends a template substitution: scans the template's next
  // part (template_middle or template_tail).
  Status rescanCloseBraceAsTemplateToken();

  // JSX: the token inside a tag, and the token between tags.
  Status nextInsideJSXElement();
  Status nextJSXElementChild();
  // Appends the UTF-16 form of JSX text with its character references decoded.
  Status decodeJSXEntities(std::string_view text, std::vector<uint16_t>& out);

  // --- The current token -------------------------------------------------------

  logger::Loc loc() const { return logger::Loc{static_cast<int32_t>(start)}; }
  logger::Range range() const {
    return logger::Range{loc(), static_cast<int32_t>(end - start)};
  }
  std::string_view raw() const { return text_.substr(start, end - start); }
  // The string value of a string, template part or JSX text token.
  js_ast::String toEString() const;
  // The UTF-8 text of that value (the raw slice, or the decoded units converted).
  std::string_view stringLiteralUTF8() const;
  // The n bytes after the current code point (fewer at the end of the input).
  std::string_view peek(size_t n) const;
  // Line feeds before the current position; the module's line estimate is this plus one.
  uint32_t newlineCount() const;
  // The text before the current position, whose line feeds newlineCount() counts.
  std::string_view lexedText() const { return contents().substr(0, afterCodePoint()); }
  // Comments kept since the last call; the list is emptied.
  js_ast::List<js_ast::G::Comment> takeKeptComments() {
    auto comments = kept_comments;
    kept_comments = {};
    return comments;
  }

  // --- Expectations -----------------------------------------------------------

  // The token is kind: move past it. Otherwise report "Expected ... but found
  // ..." and move past the wrong token anyway; Backtrack under lookahead.
  Status expect(T kind) {
    if (token == kind) [[likely]] return next();
    return expectMismatch(kind);
  }
  // Reports a missing kind without consuming; Backtrack under lookahead.
  Status expected(T kind);
  // Reports "Expected {text} but found ..."; nothing is consumed.
  void expectedString(std::string_view text);
  // Reports "Unexpected ..." for the current token; nothing is consumed.
  void unexpected();
  Status expectOrInsertSemicolon() {
    if (token == T::semicolon) return next();
    if (has_newline_before || token == T::end_of_file || token == T::close_brace) return Error::None;
    return missingSemicolon();
  }
  // The token is an identifier spelled exactly word (no escapes).
  bool isContextualKeyword(std::string_view word) const {
    return token == T::identifier && raw() == word;
  }
  // Moves past word, or reports and returns UnexpectedSyntax.
  Status expectContextualKeyword(std::string_view word);
  // Consume one "<" or ">", splitting "<<", "<=", ">>", ">=", ">>>=" and the rest.
  Status expectLessThan();
  Status expectGreaterThan();

  // --- Reporting (through the once-per-position gate; silent under lookahead) ---

  // "Syntax Error!!" at the token's start. Returns SyntaxError.
  Error syntaxError();
  Error addDefaultError(std::string_view text);
  // "Unsupported syntax: {text}".
  Error addUnsupportedSyntaxError(std::string_view text);
  // text at loc, length 0. Returns SyntaxError.
  Error addError(logger::Loc loc, std::string_view text);
  // Logged; reading goes on.
  void addRangeError(logger::Range range, std::string_view text);

  // UTF-16 to UTF-8 (a high and low surrogate pair becomes one four-byte
  // sequence; a lone surrogate its three-byte form), in arena memory.
  static std::string_view utf16ToString(js_ast::Arena& allocator, std::span<const uint16_t> text);

 private:
  // source->contents, held here: every scan starts from it, one load nearer.
  std::string_view text_{};

  std::string_view contents() const { return text_; }
  // The offset just past the code point at `end` (the end of the input there).
  uint32_t afterCodePoint() const;
  // Loads the code point at pos: `end` := pos, `current` just past it.
  void setPos(uint32_t pos) {
    const std::string_view text = contents();
    moveTo(reinterpret_cast<const unsigned char*>(text.data()), static_cast<uint32_t>(text.size()), pos);
  }
  // setPos on the n bytes at s (the source), which the caller already holds.
  [[gnu::always_inline]] void moveTo(const unsigned char* s, uint32_t n, uint32_t pos) {
    if (pos < n) [[likely]] {
      end = pos;
      if (s[pos] < 0x80) [[likely]] {
        code_point = s[pos];
        current = pos + 1;
        return;
      }
      const DecodedCodepoint d = decodeCodepoint(std::string_view(reinterpret_cast<const char*>(s), n), pos);
      code_point = d.code_point;
      current = pos + d.width;
      return;
    }
    end = current = n;
    code_point = -1;
  }
  // The token t from `from` up to `to` (has_newline_before is already set):
  // every other field of the token written once.
  [[gnu::always_inline]] Status finishToken(T t, uint32_t from, uint32_t to) {
    token = t;
    start = from;
    end = to;
    return Error::None;
  }
  // Loads `code_point` and `current` for the code point at `end`: what the
  // scanners that step through the input start from.
  void loadCodePoint() { setPos(end); }
  // beginAt for the ASCII character c at pos.
  [[gnu::always_inline]] void beginAtASCII(uint32_t pos, int32_t c) {
    token = T::end_of_file;
    start = end = pos;
    code_point = c;
    current = pos + 1;
  }
  // The slow ends of scanToken, kept out of it so that it calls nothing but
  // in tail position.
  [[gnu::noinline]] Status endOfInput();
  Status scanHashToken();
  // A name at pos of the n bytes at s (the source).
  [[gnu::noinline]] Status scanIdentifierAt(uint32_t pos, const unsigned char* s, uint32_t n);
  // The name's bytes from pos up to after are known; the scan goes on there.
  [[gnu::noinline]] Status scanIdentifierTail(uint32_t pos, uint32_t after, const unsigned char* s, uint32_t n);
  [[gnu::noinline]] Status scanIdentifierRest(uint32_t pos, uint32_t after, const unsigned char* s, uint32_t n);
  [[gnu::noinline]] Status scanNumberAt(uint32_t pos);
  [[gnu::noinline]] Status scanDecimalAt(uint32_t pos, const unsigned char* s, uint32_t n);
  Status legacyHTMLCommentError();
  // The fields the general scanners start from, for a token at pos.
  [[gnu::always_inline]] void beginAt(const unsigned char* s, uint32_t n, uint32_t pos, bool newline) {
    has_newline_before = newline;
    token = T::end_of_file;
    moveTo(s, n, pos);
    start = end;
  }
  // "&" "&&" "&&=" "&=" and the operators of the same shape.
  Status doubledOperator(const unsigned char* s, uint32_t n, uint32_t pos, T single, T doubled, T doubled_equals,
                         T single_equals);
  bool gate(int32_t pos) const { return !lookahead && prev_error_loc != pos; }
  std::string_view foundText() const;
  // The slow ends of expect() and expectOrInsertSemicolon(): report, then consume.
  [[gnu::noinline]] Status expectMismatch(T kind);
  [[gnu::noinline]] Status missingSemicolon();
  Status scanIdentifierWithEscapes(bool is_private);
  Status scanNumber();
  Status scanStringLiteral(uint8_t quote);
  Status scanTemplate();
  Status scanTemplateFrom(uint32_t pos);
  Status skipBlockComment();
  // The rare things between tokens (comments, "-->", non-ASCII blanks) once
  // beginAt() has loaded the fields: true when one was skipped and scanning
  // goes on; else the token or error is in place and status says which.
  [[gnu::noinline]] bool skipOther(Status& status);
  // Skips a run of those and blanks from pos (has_newline_before holds for
  // pos), then scans the token after it.
  [[gnu::noinline]] Status skipOtherAndScan(uint32_t pos);
  // The token at `end`, and has_newline_before for it (true at the start of
  // the input).
  [[gnu::noinline]] Status scanToken();
  Status afterComment(uint32_t comment_start);
  // Decodes string, template or identifier escapes of text (at text_offset in
  // the source) into out.
  Status decodeEscapeSequences(std::string_view text, uint32_t text_offset, std::vector<uint16_t>& out);
  // Stores decoded units as the current literal's value, in arena memory.
  void setDecodedValue(const std::vector<uint16_t>& units);
  void rescanEquals();
  Status scanJSXAttributeString(uint8_t quote);
  Status scanJSXText();
  Status parseNumericCharacterReference(std::string_view digits, uint32_t ref_offset, uint32_t ref_len,
                                        std::vector<uint16_t>& out);
};

static_assert(std::is_trivially_copyable_v<Lexer>, "the parser saves and restores the lexer by copying it");
static_assert(sizeof(Lexer) <= 160, "a speculative parse copies the lexer twice: keep it small");

// The non-ASCII part of isWhitespace.
bool isWhitespaceBeyondASCII(int32_t code_point);
// The code point is whitespace inside a line (not a line break). Inline for
// the ASCII bytes of JSX text and tags, which ask it once per byte.
inline bool isWhitespace(int32_t c) {
  if (c < 0x80) return c == ' ' || c == '\t' || c == 0x0B || c == 0x0C;
  return isWhitespaceBeyondASCII(c);
}
// LF, CR, U+2028, U+2029.
constexpr bool isLineTerminator(int32_t c) { return c == '\n' || c == '\r' || c == 0x2028 || c == 0x2029; }
constexpr bool isIdentifierStartASCII(int32_t c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || c == '$';
}
constexpr bool isIdentifierContinue(int32_t c) {
  return isIdentifierStartASCII(c) || (c >= '0' && c <= '9') || c == 0x200C || c == 0x200D;
}

// The JSX character-reference table: the 253 XHTML 1.0 names.
std::optional<int32_t> jsxEntity(std::string_view name);
size_t jsxEntityCount();

}  // namespace tolvik::js_lexer
