// Random inputs built from the bytes that steer the scanners: every scan
// either fails with a value or moves forward, and none reads past the end
// (AddressSanitizer watches the last byte: each input is its own allocation).
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>

#include "js_lexer/js_lexer.h"

namespace tolvik::js_lexer {
namespace {

// E2, 80 and A8 can meet to form U+2028, and the other high bytes leave broken or cut-off
// sequences.
constexpr std::string_view alphabet =
    "\"'`\\${}/*<>!-=.#&;:?x u0189aeEn_\n\r\t\x80\xE2\xA8\xC3\xFF\xF0\x9F";

// A xorshift generator. The state must not be zero, since it would then stay zero and yield
// nothing else.
struct Rng {
  uint64_t state;
  uint32_t next() {
    state ^= state << 13;
    state ^= state >> 7;
    state ^= state << 17;
    return static_cast<uint32_t>(state);
  }
};

enum class Mode { code, json, regexp_and_templates, inside_tag, child };

void scanToEnd(std::string_view text, Mode mode, bool lookahead) {
  // An exact-size heap copy, so a read past the end is caught.
  std::unique_ptr<char[]> bytes(new char[text.size() ? text.size() : 1]);
  std::copy(text.begin(), text.end(), bytes.get());
  logger::Log log;
  logger::Source source;
  source.contents = std::string_view(bytes.get(), text.size());
  js_ast::Arena arena;
  Lexer lx = Lexer::initWithoutScanning(log, source, arena,
                                         mode == Mode::json ? JSONOptions::strict() : JSONOptions{});
  lx.lookahead = lookahead;
  // Each token must take at least one byte, so there are at most as many as bytes; the spare
  // rounds leave room for the end token.
  for (size_t steps = 0; steps <= text.size() + 2; steps++) {
    uint32_t before = lx.end;
    Status s;
    switch (mode) {
      case Mode::code:
      case Mode::json:
        s = lx.next();
        break;
      case Mode::regexp_and_templates:
        s = lx.next();
        // The slash and brace rescans extend the token just read, so the progress check below
        // covers both calls together.
        if (s.ok() && (lx.token == T::slash || lx.token == T::slash_equals)) s = lx.scanRegExp();
        if (s.ok() && lx.token == T::close_brace) s = lx.rescanCloseBraceAsTemplateToken();
        break;
      case Mode::inside_tag:
        s = lx.nextInsideJSXElement();
        break;
      case Mode::child:
        s = lx.nextJSXElementChild();
        break;
    }
    if (!s.ok() || lx.token == T::end_of_file) {
      EXPECT_LE(lx.end, text.size());
      // A lookahead scan may fail, but the last message it leaves must not be an error.
      if (lookahead) {
        EXPECT_TRUE(log.msgs.empty() || log.msgs.back().kind == logger::Kind::warning);
      }
      return;
    }
    ASSERT_GT(lx.end, before) << "no progress";
    ASSERT_LE(lx.end, text.size());
    ASSERT_LE(lx.start, lx.end);
  }
  FAIL() << "more tokens than bytes";
}

TEST(JsLexerRobustness, RandomInputsEndOrFailInEveryMode) {
  // The fixed seed makes every run test the same inputs.
  Rng rng{0x9E3779B97F4A7C15ull};
  for (int i = 0; i < 5000; i++) {
    std::string text;
    // Lengths from 0 to 31 cover empty input and both the sixteen-byte steps and the byte-by-byte
    // tails of the scanning loops.
    size_t len = rng.next() % 32;
    for (size_t k = 0; k < len; k++) text += alphabet[rng.next() % alphabet.size()];
    for (Mode mode : {Mode::code, Mode::json, Mode::regexp_and_templates, Mode::inside_tag, Mode::child}) {
      scanToEnd(text, mode, (i & 1) != 0);
      // A fatal assertion only leaves scanToEnd, so it is checked here to print the input and
      // stop.
      if (HasFatalFailure()) {
        ADD_FAILURE() << "input: " << ::testing::PrintToString(text);
        return;
      }
    }
  }
}

}  // namespace
}  // namespace tolvik::js_lexer
