// Expectations and error reports. Every lexer error passes one gate: nothing
// under lookahead, and at most one error per position.
#include "js_lexer/js_lexer.h"

namespace tolvik::js_lexer {

// At the end there is no text to quote, so a missing semicolon there reads: Expected ";" but found
// end of file.
std::string_view Lexer::foundText() const {
  if (start >= contents().size()) return "end of file";
  return raw();
}

// Returns SyntaxError even when the gate drops the message, so a caller can return the result
// directly and still stop.
Error Lexer::addError(logger::Loc at, std::string_view text) {
  if (gate(at.start)) {
    (void)log->addError(source, at, text);
    // Recorded only once a message is logged; the gate needs it to turn away a second error at
    // this position.
    prev_error_loc = at.start;
  }
  return Error::SyntaxError;
}

void Lexer::addRangeError(logger::Range r, std::string_view text) {
  if (!gate(r.loc.start)) return;
  (void)log->addRangeError(source, r, text);
  prev_error_loc = r.loc.start;
}

Error Lexer::syntaxError() { return addError(loc(), "Syntax Error!!"); }

Error Lexer::addDefaultError(std::string_view text) { return addError(loc(), text); }

Error Lexer::addUnsupportedSyntaxError(std::string_view text) {
  // Asked here first so that no message is formatted only to be dropped. addError asks again, so
  // prev_error_loc must not be set in between.
  if (!gate(static_cast<int32_t>(start))) return Error::SyntaxError;
  return addError(loc(), fmt::format("Unsupported syntax: {}", text));
}

void Lexer::expectedString(std::string_view text) {
  if (!gate(static_cast<int32_t>(start))) return;
  addRangeError(range(), fmt::format("Expected {} but found {}", text, foundText()));
}

void Lexer::unexpected() {
  if (!gate(static_cast<int32_t>(start))) return;
  addRangeError(range(), fmt::format("Unexpected {}", foundText()));
}

// Reports the mismatch but consumes nothing and returns None, so the caller goes on at the same
// token; expectMismatch skips it instead.
Status Lexer::expected(T kind) {
  if (lookahead) return Error::Backtrack;
  expectedString(js_lexer_tables::tokenToString(kind));
  return Error::None;
}

Status Lexer::expectMismatch(T kind) {
  if (lookahead) return Error::Backtrack;
  expectedString(js_lexer_tables::tokenToString(kind));
  // The end of the file cannot be consumed: a reader that loops until its
  // closing token would wait there forever.
  if (token == T::end_of_file) return Error::SyntaxError;
  // A wrong token is consumed as if it were the expected one.
  return next();
}

Status Lexer::missingSemicolon() {
  if (lookahead) return Error::Backtrack;
  expectedString("\";\"");
  return next();
}

// A mismatch fails with UnexpectedSyntax whether or not the gate lets the message through, and the
// wrong token stays current.
Status Lexer::expectContextualKeyword(std::string_view word) {
  if (isContextualKeyword(word)) return next();
  if (!gate(static_cast<int32_t>(start))) return Error::UnexpectedSyntax;
  (void)addError(loc(), fmt::format("Expected \"{}\" but found \"{}\"", word, foundText()));
  return Error::UnexpectedSyntax;
}

// The caller has already set token to equals and moved start past the split character; that token
// stands if nothing joins it. After ">=" is split, a following ">" gives "=>", one "=" gives "=="
// and two give "===".
void Lexer::rescanEquals() {
  // The "=" left by a split token may join the character after the token.
  loadCodePoint();
  if (code_point == '>') {
    token = T::equals_greater_than;
    step();
  } else if (code_point == '=') {
    token = T::equals_equals;
    step();
    if (code_point == '=') {
      token = T::equals_equals_equals;
      step();
    }
  }
}

Status Lexer::expectLessThan() {
  switch (token) {
    case T::less_than:
      return next();
    case T::less_than_equals:
      token = T::equals;
      // Drops the one-byte "<" from the front of the token, leaving "=" as the current one.
      start++;
      rescanEquals();
      return Error::None;
    case T::less_than_less_than:
      // No rescan here: an "=" next would already have made the token "<<=".
      token = T::less_than;
      start++;
      return Error::None;
    case T::less_than_less_than_equals:
      token = T::less_than_equals;
      start++;
      return Error::None;
    default:
      if (lookahead) return Error::Backtrack;
      expectedString("\"<\"");
      return Error::None;
  }
}

// Takes a single ">" off the current token, so nested type arguments can close one at a time. With
// "Array<Array<number>>" the first call turns ">>" into ">" without scanning, and the second
// consumes that ">" through next().
Status Lexer::expectGreaterThan() {
  switch (token) {
    case T::greater_than:
      return next();
    case T::greater_than_equals:
      token = T::equals;
      start++;
      rescanEquals();
      return Error::None;
    case T::greater_than_greater_than:
      token = T::greater_than;
      start++;
      return Error::None;
    case T::greater_than_greater_than_greater_than:
      token = T::greater_than_greater_than;
      start++;
      return Error::None;
    case T::greater_than_greater_than_equals:
      token = T::greater_than_equals;
      start++;
      return Error::None;
    case T::greater_than_greater_than_greater_than_equals:
      token = T::greater_than_greater_than_equals;
      start++;
      return Error::None;
    default:
      // Under lookahead a mismatch backtracks; otherwise it is reported and the token stays
      // unconsumed.
      if (lookahead) return Error::Backtrack;
      expectedString("\">\"");
      return Error::None;
  }
}

}  // namespace tolvik::js_lexer
