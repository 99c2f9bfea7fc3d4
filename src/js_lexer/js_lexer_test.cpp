/*
 * Runs the tokenizer over short texts and compares token kinds, byte ranges, decoded values and
 * logged messages with tables of expected results. A typical test builds a Harness, takes a lexer
 * from start(), which has no token yet, and calls next() before it looks at a field. Where just
 * the token texts and line breaks matter, tokenTexts() runs that loop and returns one string. The
 * lexer holds pointers to the harness's log, source and arena, so the harness must outlive it.
 */
#include "js_lexer/js_lexer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace tolvik::js_lexer {
namespace {

// A plain literal is returned as its source text, escapes included, so '\0' gives a backslash and
// a zero. Other literals are converted from their UTF-16 units. The conversion writes to the local
// arena, so the result is copied into a std::string before that arena goes away.
std::string utf8Of(const Lexer& lx) {
  js_ast::Arena arena;
  return std::string(lx.string_literal_is_plain ? lx.string_literal_slice
                                                : Lexer::utf16ToString(arena, lx.string_literal_utf16));
}

// One lexer over one text, with the messages it logged as "text @offset".
struct Harness {
  std::string text;
  logger::Log log;
  logger::Source source;
  js_ast::Arena arena;

  // The contents are copied into text first and source is set from that copy, so the lexer's views
  // stay good after the caller's string is gone.
  explicit Harness(std::string_view contents) : text(contents) { source.contents = text; }

  // The returned lexer has its first code point loaded but no token: its token field still has the
  // default end_of_file, so a loop must call next() before testing it.
  Lexer start(JSONOptions options = {}) { return Lexer::initWithoutScanning(log, source, arena, options); }

  std::vector<std::string> messages() const {
    std::vector<std::string> out;
    for (const auto& m : log.msgs) {
      std::string s = std::string(logger::kindString(m.kind)) + ": " + m.data.text;
      // The offset is added just for messages that have a location, so a row without " @" would
      // stand for a message with none.
      if (m.data.location) s += " @" + std::to_string(m.data.location->offset);
      out.push_back(s);
    }
    return out;
  }
};

// "raw" of every token up to the end, with "|" marking a line break before it.
std::string tokenTexts(std::string_view src, Error* error = nullptr) {
  Harness h(src);
  Lexer lx = h.start();
  std::string out;
  // The bound ends the test with a wrong string, not a hang, should a scan stop moving forward.
  for (int guard = 0; guard < 1000; guard++) {
    Status s = lx.next();
    if (!s.ok()) {
      if (error) *error = s.error();
      out += "<error>";
      break;
    }
    if (lx.token == T::end_of_file) break;
    // The first token gets no separator. It needs this exception because has_newline_before is
    // true at the start of the input, which would otherwise put "|" in front of every result.
    if (!out.empty()) out += lx.has_newline_before ? " | " : " ";
    out += std::string(lx.raw());
  }
  return out;
}

TEST(JsLexer, TokenStreamWithPositions) {
  Harness h("let x = a?.b ?? c;\n/* c */ y >>>= 1 ... #p @d =>");
  Lexer lx = h.start();
  struct Want {
    T token;
    uint32_t start, end;
    bool newline;
  };
  // The first row has newline true because the start of the input counts as a line break. The "y"
  // at 27 has it true as well: the line feed at 18 is remembered across the comment that follows
  // it. At the end of the input, start and end are both the text's length, 48.
  const Want want[] = {
      {T::identifier, 0, 3, true},
      {T::identifier, 4, 5, false},
      {T::equals, 6, 7, false},
      {T::identifier, 8, 9, false},
      {T::question_dot, 9, 11, false},
      {T::identifier, 11, 12, false},
      {T::question_question, 13, 15, false},
      {T::identifier, 16, 17, false},
      {T::semicolon, 17, 18, false},
      {T::identifier, 27, 28, true},
      {T::greater_than_greater_than_greater_than_equals, 29, 33, false},
      {T::numeric_literal, 34, 35, false},
      {T::dot_dot_dot, 36, 39, false},
      {T::private_identifier, 40, 42, false},
      {T::at, 43, 44, false},
      {T::identifier, 44, 45, false},
      {T::equals_greater_than, 46, 48, false},
      {T::end_of_file, 48, 48, false},
  };
  for (const Want& w : want) {
    ASSERT_TRUE(lx.next().ok());
    EXPECT_EQ(lx.token, w.token) << w.start;
    EXPECT_EQ(lx.start, w.start);
    EXPECT_EQ(lx.end, w.end);
    EXPECT_EQ(lx.has_newline_before, w.newline) << w.start;
  }
  EXPECT_TRUE(h.log.msgs.empty());
}

TEST(JsLexer, PunctuatorsTakeTheLongestMatch) {
  struct Case {
    std::string_view src;
    std::string_view tokens;
  };
  const Case cases[] = {
      {"a&&=b&=c&&d&e", "a &&= b &= c && d & e"},
      {"a**=b**c*=d*e", "a **= b ** c *= d * e"},
      {"a||=b|=c||d|e^=f^g", "a ||= b |= c || d | e ^= f ^ g"},
      {"a===b==c=>d=e", "a === b == c => d = e"},
      {"a!==b!=c!d", "a !== b != c ! d"},
      {"a>>>=b>>>c>>=d>>e>=f>g", "a >>>= b >>> c >>= d >> e >= f > g"},
      {"a<<=b<<c<=d<e", "a <<= b << c <= d < e"},
      {"a--b-=c-d++e+=f+g", "a -- b -= c - d ++ e += f + g"},
      {"a?\?=b?\?c?.d?e", "a ?\?= b ?\? c ?. d ? e"},
      {"a?.5:0", "a ? .5 : 0"},
      {"a%=b%c/=d/e", "a %= b % c /= d / e"},
      {"({[]});,~@", "( { [ ] } ) ; , ~ @"},
      {"a.b...c", "a . b ... c"},
  };
  for (const Case& c : cases) EXPECT_EQ(tokenTexts(c.src), c.tokens) << c.src;
}

TEST(JsLexer, WhitespaceLineBreaksAndComments) {
  struct Case {
    std::string_view src;
    std::string_view tokens;
  };
  // Some literals are split after a byte escape, as in "\xA0" "e", because a C++ hex escape takes
  // every hex digit that follows and would swallow the "e". U+2028 and U+2029 count as line breaks
  // here, also when they stand inside a block comment or end a line comment, while the no-break
  // space, U+FEFF and U+3000 are plain blanks.
  const Case cases[] = {
      {"a\tb\vc\fd\xC2\xA0" "e\xEF\xBB\xBF" "f\xE3\x80\x80g", "a b c d e f g"},
      {"a\nb\rc\r\nd\xE2\x80\xA8" "e\xE2\x80\xA9" "f", "a | b | c | d | e | f"},
      // Runs of blanks before, between and after line breaks, short and long.
      {"a \t\v\f  b  \n\n        \t  c \r\n\t\td\n                    e\n", "a b | c | d | e"},
      {"a\n\v b\n\x0C\n c   \n", "a | b | c"},
      // Indentation of 15, 16 and 17 blanks, blank lines and CRLF, with
      // enough text after each break for the sixteen-byte test.
      {"a\n               b = 1 + 2 + 3 + 4;\n                c = 5 + 6 + 7;\n\t \t \t \t \t \t \t \t \td = 8 + 9;"
       "\n\n\r\n\n  \n\te = 10 + 11 + 12;",
       "a | b = 1 + 2 + 3 + 4 ; | c = 5 + 6 + 7 ; | d = 8 + 9 ; | e = 10 + 11 + 12 ;"},
      {"a // x\nb", "a | b"},
      {"a /* x */ b", "a b"},
      {"a /* x\n */ b", "a | b"},
      {"a /* \xE2\x80\xA8 */ b", "a | b"},
      {"a // x\xE2\x80\xA8" "b", "a | b"},
      {"x\n--> html comment\ny", "x | y"},
      {"x --> y", "x -- > y"},
      // Runs of comments, and what may follow one: another comment, a line
      // separator, "-->" (a comment only after a line break, which the
      // start of the input and a break inside a comment count as), the end.
      {"a /**/ /* b */ // c\n /* d\n */ e", "a | e"},
      {"a /* x */\xE2\x80\xA8" "b", "a | b"},
      {"a /* x\n */ --> c\nb", "a | b"},
      {"a /* x */ --> b", "a -- > b"},
      {"/* x */ --> c\nb", "b"},
      {"a //", "a"},
      {"a /* x */", "a"},
      {"a\xE2\x80\x8C" "b\xE2\x80\x8D", "a\xE2\x80\x8C" "b\xE2\x80\x8D"},
  };
  for (const Case& c : cases) EXPECT_EQ(tokenTexts(c.src), c.tokens) << c.src;
}

TEST(JsLexer, HtmlCommentWarningAndErrors) {
  struct Case {
    std::string_view src;
    bool ok;
    std::vector<std::string> messages;
  };
  // The two HTML comment marks differ: "-->" at the start of a line is skipped with a warning and
  // scanning goes on, while "<!--" ends the scan. The unclosed comment is reported where the input
  // ends, offset 9, and not at its opening at 2.
  const Case cases[] = {
      {"\n-->x\ny", true, {"warn: Treating \"-->\" as the start of a legacy HTML single-line comment @1"}},
      {"a <!-- b", false, {"error: Unsupported syntax: Legacy HTML comments not implemented yet! @2"}},
      {"a /* open", false, {"error: Expected \"*/\" to terminate multi-line comment @9"}},
  };
  for (const Case& c : cases) {
    Harness h(c.src);
    Lexer lx = h.start();
    Status s;
    // The call sits in the condition so that s keeps the status of the last scan: the error when
    // one failed, or success when the end was reached.
    for (int i = 0; i < 100 && (s = lx.next()).ok() && lx.token != T::end_of_file; i++) {
    }
    EXPECT_EQ(s.ok(), c.ok) << c.src;
    if (!c.ok) {
      EXPECT_EQ(s.error(), Error::SyntaxError);
    }
    EXPECT_EQ(h.messages(), c.messages) << c.src;
  }
}

TEST(JsLexer, IdentifiersKeywordsAndEscapes) {
  struct Case {
    std::string_view src;
    T token;
    std::string_view identifier;
    std::vector<std::string> messages;
  };
  const Case cases[] = {
      {"instanceof", T::instanceof, "instanceof", {}},
      {"implements", T::identifier, "implements", {}},
      {"NULL", T::identifier, "NULL", {}},
      {"$_a9", T::identifier, "$_a9", {}},
      {"\\u0061b", T::identifier, "ab", {}},
      {"a\\u{62}c", T::identifier, "abc", {}},
      {"\\u0069f", T::escaped_keyword, "if", {}},
      {"#\\u0061", T::private_identifier, "#a", {}},
      {"#abc", T::private_identifier, "#abc", {}},
      {"\\u0031a", T::identifier, "1a", {"error: Invalid identifier: \"1a\" @0"}},
      {"\\u00e9", T::identifier, "\xC3\xA9", {"error: Invalid identifier: \"\xC3\xA9\" @0"}},
  };
  for (const Case& c : cases) {
    Harness h(c.src);
    Lexer lx = h.start();
    ASSERT_TRUE(lx.next().ok()) << c.src;
    EXPECT_EQ(lx.token, c.token) << c.src;
    EXPECT_EQ(lx.identifier, c.identifier) << c.src;
    EXPECT_EQ(lx.end, c.src.size()) << c.src;
    EXPECT_EQ(h.messages(), c.messages) << c.src;
  }
}

TEST(JsLexer, NamesOfEveryLengthAndWhatEndsThem) {
  // Names are scanned sixteen bytes at a time: each length, then each kind
  // of byte after the name, near and away from the end of the input.
  struct After {
    std::string_view text;
    std::string_view tokens;  // after the name; "" joins the name
  };
  const After afters[] = {
      {"", ""},          {" x", " x"},          {"(", " ("},
      {"\\u0062", ""},   {"\xE2\x80\x8Cz", ""}, {"\xC2\xA0y", " y"},
      {"\xFF", " \xFF"}, {"_$9", ""},           {"\xE2\x80\xA8q", " | q"},
  };
  // Lengths 1 to 40 put the end of the name on both sides of the 16 and 32 byte marks, where a
  // block-wise scan changes blocks.
  for (size_t len = 1; len <= 40; len++) {
    std::string name;
    // The pattern starts with a letter, so a name cannot begin with the digit 7, and it mixes in
    // "_" and "$" so that the letters-only scan is not enough.
    for (size_t i = 0; i < len; i++) name += "aZ7_$q"[i % 6];
    for (const After& a : afters) {
      for (std::string_view tail : {"", "                "}) {
        const std::string src = name + std::string(a.text) + std::string(tail);
        std::string want = name + (a.tokens.empty() ? std::string(a.text) : std::string(a.tokens));
        EXPECT_EQ(tokenTexts(src), want) << src;
      }
    }
  }
}

TEST(JsLexer, LetterNamesAndKeywordsNearAndAwayFromTheEnd) {
  // Names of letters only (after any first name byte) take a one-vector scan
  // when sixteen bytes can be read: each length, first byte and kind of byte
  // after the name, with and without sixteen readable bytes.
  for (size_t len = 1; len <= 40; len++) {
    // No keyword starts with any of these four bytes followed by the letters below, so an
    // identifier is the right answer at every length.
    for (char first : {'k', '_', '$', 'Q'}) {
      std::string name(1, first);
      for (size_t i = 1; i < len; i++) name += "abcXYZ"[i % 6];
      struct After {
        std::string_view text;
        std::string_view joined;  // what the name takes of it
      };
      const After afters[] = {{"", ""},          {";", ""},          {" x", ""},
                              {"9", "9"},        {"\\u0062", "b"},  {"\xC2\xA0y", ""},
                              {"\xE2\x80\x8Cz", "\xE2\x80\x8Cz"}};
      for (const After& a : afters) {
        for (std::string_view tail : {"", "                "}) {
          const std::string src = name + std::string(a.text) + std::string(tail);
          Harness h(src);
          Lexer lx = h.start();
          ASSERT_TRUE(lx.next().ok()) << src;
          EXPECT_EQ(lx.token, T::identifier) << src;
          EXPECT_EQ(lx.identifier, name + std::string(a.joined)) << src;
          EXPECT_EQ(lx.end, name.size() + (a.joined.empty() ? 0 : a.text.size())) << src;
        }
      }
    }
  }
  // Every keyword, and the names one byte off it.
  for (int v = static_cast<int>(T::break_); v < js_lexer_tables::token_count; v++) {
    const T kw = static_cast<T>(v);
    const std::string_view quoted = js_lexer_tables::tokenToString(kw);
    // tokenToString() gives a keyword in double quotes, the form used in messages, so one
    // character is cut from each side.
    const std::string word(quoted.substr(1, quoted.size() - 2));
    struct Case {
      std::string name;
      T token;
    };
    // The near misses have to be plain names. A new keyword that equals another one plus "s", or
    // another one without its last letter, would make a row here fail though the lexer is right.
    // Subtracting 32 turns an ASCII small letter into its capital, so "break" also gives "Break".
    const Case cases[] = {
        {word, kw},
        {word + "s", T::identifier},
        {word.substr(0, word.size() - 1), T::identifier},
        {"_" + word, T::identifier},
        {std::string(1, static_cast<char>(word[0] - 32)) + word.substr(1), T::identifier},
    };
    for (const Case& c : cases) {
      // The tails end the word in different ways: at the end of the input, at an ASCII byte close
      // to the end, at one with many bytes after it, and at a two-byte blank, which must not be
      // taken for part of the name.
      for (std::string_view tail : {"", "(", ".x                ", "\xC2\xA0x               "}) {
        const std::string src = c.name + std::string(tail);
        Harness h(src);
        Lexer lx = h.start();
        ASSERT_TRUE(lx.next().ok()) << src;
        EXPECT_EQ(lx.token, c.token) << src;
        EXPECT_EQ(lx.identifier, c.name) << src;
        EXPECT_EQ(lx.end, c.name.size()) << src;
      }
    }
  }
}

TEST(JsLexer, MalformedIdentifiersAndCharacters) {
  struct Case {
    std::string_view src;
    std::string_view tokens;
  };
  // A stray letter beyond ASCII is a token of its own and scanning goes on, whereas a broken
  // escape, or a "#" with no name right after it, makes next() fail.
  const Case cases[] = {
      // A stray non-ASCII letter starts no token; the parser reports it.
      {"a \xC3\xA9 b", "a \xC3\xA9 b"},
      {"\\x41", "<error>"},
      {"\\u00", "<error>"},
      {"\\u{}", "<error>"},
      {"# x", "<error>"},
  };
  for (const Case& c : cases) EXPECT_EQ(tokenTexts(c.src), c.tokens) << c.src;

  Harness h("a \xC3\xA9 b");
  Lexer lx = h.start();
  ASSERT_TRUE(lx.next().ok());
  ASSERT_TRUE(lx.next().ok());
  EXPECT_EQ(lx.token, T::syntax_error);
  // The range covers the whole character: it has two bytes in UTF-8, so the length is 2 from
  // offset 2.
  EXPECT_EQ(lx.range(), (logger::Range{logger::Loc{2}, 2}));
}

TEST(JsLexer, Hashbang) {
  Harness h("#!/usr/bin/env node\nx");
  Lexer lx = h.start();
  ASSERT_TRUE(lx.next().ok());
  EXPECT_EQ(lx.token, T::hashbang);
  // The line feed is not part of the hashbang's text. It is left for the next scan, which is how
  // "x" comes to have has_newline_before set.
  EXPECT_EQ(lx.identifier, "#!/usr/bin/env node");
  ASSERT_TRUE(lx.next().ok());
  EXPECT_EQ(lx.token, T::identifier);
  EXPECT_TRUE(lx.has_newline_before);

  // "#!" counts only at offset 0: after a byte-order mark it is an error.
  EXPECT_EQ(tokenTexts("\xEF\xBB\xBF#!x"), "<error>");
}

// Decision: malformed UTF-8 takes only the bytes that are there, so a quote or
// a line break after it is still seen, and a bad lead byte is not the end.
TEST(JsLexer, MalformedUTF8IsOneCharacter) {
  struct Case {
    std::string_view src;
    std::string_view tokens;
  };
  // In the expected strings the broken bytes come back unchanged, since raw() is a slice of the
  // source; U+FFFD exists just as the decoded code point.
  const Case cases[] = {
      {"a \x80 b", "a \x80 b"},
      {"a \xFF b", "a \xFF b"},
      {"a \xE2\x82\nb", "a \xE2\x82 | b"},
      {"a \xF0\x9F", "a \xF0\x9F"},
      {"x // \xFF\ny", "x | y"},
      {"x /* \xC3 */ y", "x y"},
  };
  for (const Case& c : cases) EXPECT_EQ(tokenTexts(c.src), c.tokens) << c.src;

  // Inside a string the quote after a cut sequence still closes it.
  Harness h("'a\xE2\x82' + 1");
  Lexer lx = h.start();
  ASSERT_TRUE(lx.next().ok());
  EXPECT_EQ(lx.token, T::string_literal);
  // The literal has five bytes: two quotes, "a" and the two bytes of the cut sequence. Those two
  // bytes become one unit, so the value has two units. It cannot be plain, because the source text
  // and the value differ.
  EXPECT_EQ(lx.end, 5u);
  EXPECT_FALSE(lx.string_literal_is_plain);
  EXPECT_EQ(std::vector<uint16_t>(lx.string_literal_utf16.begin(), lx.string_literal_utf16.end()),
            (std::vector<uint16_t>{'a', 0xFFFD}));
  EXPECT_TRUE(h.log.msgs.empty());
}

TEST(JsLexer, Numbers) {
  struct Case {
    std::string_view src;
    T token;
    double value;
    // The digits as the lexer keeps them for a bigint: separators and the final "n" are dropped
    // but a radix prefix stays, so "1_0n" gives "10" and "0x1fn" gives "0x1f".
    std::string_view bigint;
    // Set for a leading zero followed by more digits, even when the value is decimal: "017" is
    // octal 15, while the 9 in "019" makes it decimal 19, and both are flagged. "08" and "09.5"
    // are not flagged, as their first digit after the zero is already 8 or 9.
    bool legacy_octal;
  };
  const double inf = std::numeric_limits<double>::infinity();
  // For the rounding rows, doubles just above 2^53 are 2 apart. 0x20000000000001 is 2^53 + 1,
  // midway between two of them, and goes down to the even one, 2^53. 0x20000000000003 is 2^53 + 3,
  // also midway, and goes up to 2^53 + 4. Values too large for a double become infinity and ones
  // too small become 0, both without a message.
  const Case cases[] = {
      {"0x1F", T::numeric_literal, 31, "", false},
      {"0X1f", T::numeric_literal, 31, "", false},
      {"0o17", T::numeric_literal, 15, "", false},
      {"0b101", T::numeric_literal, 5, "", false},
      {"017", T::numeric_literal, 15, "", true},
      {"019", T::numeric_literal, 19, "", true},
      {"0789", T::numeric_literal, 789, "", true},
      {"08", T::numeric_literal, 8, "", false},
      {"09.5", T::numeric_literal, 9.5, "", false},
      {"0", T::numeric_literal, 0, "", false},
      {"1_000", T::numeric_literal, 1000, "", false},
      {"1e+3", T::numeric_literal, 1000, "", false},
      {"1E-2", T::numeric_literal, 0.01, "", false},
      {".5", T::numeric_literal, 0.5, "", false},
      {"5.", T::numeric_literal, 5, "", false},
      {"123456789", T::numeric_literal, 123456789, "", false},
      {"1234567890", T::numeric_literal, 1234567890, "", false},
      {"12345678901234567890", T::numeric_literal, 12345678901234567890.0, "", false},
      {"0.1", T::numeric_literal, 0.1, "", false},
      {"1e400", T::numeric_literal, inf, "", false},
      {"1e-400", T::numeric_literal, 0, "", false},
      {"1_0.0_1e1_0", T::numeric_literal, 10.01e10, "", false},
      {"10n", T::big_integer_literal, 10, "10", false},
      {"0n", T::big_integer_literal, 0, "0", false},
      {"0x1fn", T::big_integer_literal, 31, "0x1f", false},
      {"1_0n", T::big_integer_literal, 10, "10", false},
      // Above 2^53, rounded once from the exact value, to nearest even.
      {"0x20000000000001", T::numeric_literal, 9007199254740992.0, "", false},
      {"0x20000000000003", T::numeric_literal, 9007199254740996.0, "", false},
      {"0x200000000000011", T::numeric_literal, 144115188075855904.0, "", false},
      // Literals where adding digit by digit in doubles rounds twice and is off by one unit.
      {"0x39b01a2b8f1ff1fd42a2", T::numeric_literal, 0x1.cd80d15c78ff9p+77, "", false},
      {"0o77753607521114237115016150", T::numeric_literal, 0x1.ffaf0f512627dp+77, "", false},
      {"0b1111100110000100010101011110101100010111110011001010010000111001100", T::numeric_literal,
       0x1.f308abd62f995p+66, "", false},
      {"0x10000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000"
       "0000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000"
       "000000000000000000000000000000000000000000000000000000000000",
       T::numeric_literal, inf, "", false},
  };
  for (const Case& c : cases) {
    Harness h(c.src);
    Lexer lx = h.start();
    ASSERT_TRUE(lx.next().ok()) << c.src;
    EXPECT_EQ(lx.token, c.token) << c.src;
    EXPECT_EQ(lx.end, c.src.size()) << c.src;
    EXPECT_EQ(lx.is_legacy_octal_literal, c.legacy_octal) << c.src;
    if (c.token == T::big_integer_literal) {
      EXPECT_EQ(lx.identifier, c.bigint) << c.src;
    } else {
      // The comparison is exact on purpose of the rounding rows: a result one unit off in the last
      // place has to fail, which a tolerance would hide.
      EXPECT_EQ(lx.number, c.value) << c.src;
    }
    EXPECT_TRUE(h.log.msgs.empty()) << c.src;
  }
}

// Decimals of up to fifteen digits take a short path (an integer divided by a
// power of ten once); every one must read as the correctly rounded value,
// next to the longer ones that go to the general scanner, and end where the
// number ends.
TEST(JsLexer, ShortDecimalsAreCorrectlyRounded) {
  std::vector<std::string> texts = {"0.5", "1.25", "3.141592653589793", "0.1", "0.3", "2.675", "1.005",
                                    "123456789012345", "1234567890123456", "12345678901234.5",
                                    "1234567890123.45", "0.000001", "0.00000000000001", "0.000000000000001",
                                    "999999999999999", "99999999999999.9", "9.", "0.", "7"};
  // A fixed seed gives the same 3000 texts on every run, so a failure can be repeated. The seed
  // must not be zero, because the shift and xor steps below would then yield zero for ever.
  uint64_t x = 0x9E3779B97F4A7C15u;
  for (int i = 0; i < 3000; i++) {
    x ^= x << 13;
    x ^= x >> 7;
    x ^= x << 17;
    // The remainder is below 10^15, so there are at most fifteen digits, the longest that the
    // short path takes.
    std::string digits = std::to_string(x % 1000000000000000u);
    // The dot's place comes from the high bits and the digits from the remainder. It may be
    // anything from 0 to the number of digits, both ends included.
    size_t dot = static_cast<size_t>((x >> 50) % (digits.size() + 1));
    // With the digits "123", place 0 gives "0.123", place 1 gives "1.23" and place 3 gives "123.".
    // to_string() writes no leading zeros, so none of these texts can look like a legacy octal
    // literal.
    texts.push_back(digits.substr(0, dot).empty() ? "0." + digits : digits.substr(0, dot) + "." + digits.substr(dot));
  }
  for (const std::string& text : texts) {
    // Each number is read at the very end of the input and again with a byte after it, since a
    // scanner may treat the two differently. The expected end is the length of text, so the added
    // byte must stay unread.
    for (const std::string& src : {text, text + ";", text + " "}) {
      Harness h(src);
      Lexer lx = h.start();
      ASSERT_TRUE(lx.next().ok()) << src;
      EXPECT_EQ(lx.token, T::numeric_literal) << src;
      EXPECT_EQ(lx.end, text.size()) << src;
      EXPECT_EQ(lx.number, std::strtod(text.c_str(), nullptr)) << src;
      EXPECT_FALSE(lx.is_legacy_octal_literal) << src;
    }
  }
  // A number takes one dot at most: the second one in "1.5.x" starts a member access.
  EXPECT_EQ(tokenTexts("1.5.x"), "1.5 . x");
  EXPECT_EQ(tokenTexts("[0,1,2]"), "[ 0 , 1 , 2 ]");
  EXPECT_EQ(tokenTexts("a?.5:b"), "a ? .5 : b");
}

TEST(JsLexer, MalformedNumbersAreSyntaxErrors) {
  // The message is placed at the start of the literal wherever the bad character is: in "1e_5" it
  // is the underscore at 2, yet the offset is 0. A name may not touch a number, hence "3in" fails.
  for (std::string_view src : {"0b102", "08n", "00n", "017n", "1__0", "1_", "0x_1", "1._5", "1_.5", "1_e5", "1e",
                               "1e_5", "0x", "0b", "3in", "3nx", "0x1g", "1.5n", "1e5n", "0_1", "0o8"}) {
    Harness h(src);
    Lexer lx = h.start();
    Status s = lx.next();
    EXPECT_EQ(s.error(), Error::SyntaxError) << src;
    EXPECT_EQ(h.messages(), (std::vector<std::string>{"error: Syntax Error!! @0"})) << src;
  }
  // The blank is what makes "3 in x" legal. In "1..toString" the first dot belongs to the number
  // and the second is the member access.
  EXPECT_EQ(tokenTexts("3 in x"), "3 in x");
  EXPECT_EQ(tokenTexts("1..toString"), "1. . toString");
}

TEST(JsLexer, StringLiterals) {
  struct Case {
    std::string_view src;
    bool plain;
    std::string_view value;  // UTF-8 of the value
  };
  // One escape that needs decoding makes the lexer decode the whole literal: '\n' alone keeps its
  // backslash, but in '\x41\n' it becomes a real line feed. A backslash before a line break adds
  // nothing to the value, with CR LF taken as one break, and two escaped surrogates that form a
  // pair come out as one four-byte character.
  const Case cases[] = {
      {"'abc'", true, "abc"},
      {"\"a'b\"", true, "a'b"},
      // These escapes keep the source text as the value.
      {"'a\\n'", true, "a\\n"},
      {"'a\\'b'", true, "a\\'b"},
      {"'\\0'", true, "\\0"},
      {"'a\\x41'", false, "aA"},
      {"'\\x41\\n'", false, "A\n"},
      {"'\\u0041\\u{1F600}'", false, "A\xF0\x9F\x98\x80"},
      {"'\\uD83D\\uDE00'", false, "\xF0\x9F\x98\x80"},
      {"'\\b\\f\\r\\t\\v\\q'", false, "\b\f\r\t\vq"},
      {"'a\\\nb'", false, "ab"},
      {"'a\\\r\nb'", false, "ab"},
      {"'a\\\xE2\x80\xA8" "b'", false, "ab"},
      {"'\xC3\xA9'", false, "\xC3\xA9"},
      {"'a\xE2\x80\xA8" "b'", false, "a\xE2\x80\xA8" "b"},
      {"'\\0x'", true, "\\0x"},
      {"'\\\\'", false, "\\"},
      {"''", true, ""},
  };
  for (const Case& c : cases) {
    Harness h(c.src);
    Lexer lx = h.start();
    ASSERT_TRUE(lx.next().ok()) << c.src;
    EXPECT_EQ(lx.token, T::string_literal) << c.src;
    EXPECT_EQ(lx.end, c.src.size()) << c.src;
    EXPECT_EQ(lx.string_literal_is_plain, c.plain) << c.src;
    EXPECT_EQ(utf8Of(lx), c.value) << c.src;
    EXPECT_TRUE(h.log.msgs.empty()) << c.src;
  }

  // Decision: "\0" without a digit after it is NUL even in a literal that
  // needs decoding for another reason.
  Harness h("'\\0\\x41'");
  Lexer lx = h.start();
  ASSERT_TRUE(lx.next().ok());
  EXPECT_EQ(std::vector<uint16_t>(lx.string_literal_utf16.begin(), lx.string_literal_utf16.end()),
            (std::vector<uint16_t>{0, 'A'}));
  // Sizes count UTF-16 units. The value is held in that form, so its UTF-8 side is empty and a
  // caller has to look at value() here.
  EXPECT_EQ(lx.toEString().value().size(), 2u);
  EXPECT_TRUE(lx.toEString().utf8().empty());
}

TEST(JsLexer, StringLiteralErrors) {
  struct Case {
    std::string_view src;
    Error error;
    std::vector<std::string> messages;
  };
  // Errors that end the scan are placed at the opening quote, so the one in the second row is at
  // 2, where that string starts. The out-of-range escape is different: it is reported at the
  // backslash, offset 2, and next() still succeeds.
  const Case cases[] = {
      {"'abc", Error::SyntaxError, {"error: Unterminated string literal @0"}},
      {"x 'ab\ncd'", Error::SyntaxError, {"error: Unterminated string literal @2"}},
      {"'ab\\", Error::SyntaxError, {"error: Unterminated string literal @0"}},
      {"'\\08'", Error::SyntaxError, {"error: Unsupported syntax: Legacy octal literals are not supported. @0"}},
      {"'\\1'", Error::SyntaxError, {"error: Unsupported syntax: Legacy octal literals are not supported. @0"}},
      {"'\\8'", Error::SyntaxError, {"error: Unsupported syntax: Legacy octal literals are not supported. @0"}},
      {"'\\x4'", Error::SyntaxError, {"error: Syntax Error!! @0"}},
      {"'\\u12'", Error::SyntaxError, {"error: Syntax Error!! @0"}},
      {"'\\u{12'", Error::SyntaxError, {"error: Syntax Error!! @0"}},
      // Logged; the literal keeps what came before the escape.
      {"'a\\u{110000}b'", Error::None, {"error: Unicode escape sequence is out of range @2"}},
  };
  for (const Case& c : cases) {
    Harness h(c.src);
    Lexer lx = h.start();
    Status s = lx.next();
    // In the row that starts with "x" the string is the second token, so one more scan is needed
    // to reach it.
    if (c.src[0] == 'x') s = lx.next();
    EXPECT_EQ(s.error(), c.error) << c.src;
    EXPECT_EQ(h.messages(), c.messages) << c.src;
  }
  Harness h("'a\\u{110000}b'");
  Lexer lx = h.start();
  ASSERT_TRUE(lx.next().ok());
  // Decoding stops at the bad escape, so the "b" after it is lost too.
  EXPECT_EQ(utf8Of(lx), "a");
}

TEST(JsLexer, Templates) {
  Harness h("`a${b}c\\x41${d}\r\ne` `plain\n` `\\``");
  Lexer lx = h.start();
  ASSERT_TRUE(lx.next().ok());
  EXPECT_EQ(lx.token, T::template_head);
  EXPECT_EQ(utf8Of(lx), "a");
  EXPECT_TRUE(lx.string_literal_is_plain);
  ASSERT_TRUE(lx.next().ok());
  EXPECT_EQ(lx.token, T::identifier);
  ASSERT_TRUE(lx.next().ok());
  EXPECT_EQ(lx.token, T::close_brace);
  // At this point the lexer stands on the "}" and has read nothing after it. Calling next()
  // instead would scan the template's text as code.
  ASSERT_TRUE(lx.rescanCloseBraceAsTemplateToken().ok());
  EXPECT_EQ(lx.token, T::template_middle);
  // raw() includes the delimiters on both sides, the "}" and the "${", while the slice holds just
  // the text between them and still has its escape undecoded.
  EXPECT_EQ(lx.raw(), "}c\\x41${");
  EXPECT_EQ(lx.string_literal_slice, "c\\x41");
  EXPECT_EQ(utf8Of(lx), "cA");
  ASSERT_TRUE(lx.next().ok());
  ASSERT_TRUE(lx.next().ok());
  ASSERT_TRUE(lx.rescanCloseBraceAsTemplateToken().ok());
  EXPECT_EQ(lx.token, T::template_tail);
  EXPECT_FALSE(lx.string_literal_is_plain);  // CR LF becomes LF
  EXPECT_EQ(utf8Of(lx), "\ne");
  EXPECT_FALSE(lx.rescan_template);
  ASSERT_TRUE(lx.next().ok());
  EXPECT_EQ(lx.token, T::no_substitution_template);
  // A lone line feed in a template is already its own value, so the text stays plain; the CR LF
  // above had to be changed and did not.
  EXPECT_TRUE(lx.string_literal_is_plain);
  EXPECT_EQ(utf8Of(lx), "plain\n");
  ASSERT_TRUE(lx.next().ok());
  EXPECT_EQ(utf8Of(lx), "\\`");
  ASSERT_TRUE(lx.next().ok());
  EXPECT_EQ(lx.token, T::end_of_file);

  // Another token where the "}" belongs (the parser has reported it): the
  // template goes on right after that token, which stands in for the "}".
  Harness manual("`a${b)c`");
  Lexer m = manual.start();
  for (int i = 0; i < 3; i++) ASSERT_TRUE(m.next().ok());
  ASSERT_EQ(m.token, T::close_paren);
  ASSERT_TRUE(m.rescanCloseBraceAsTemplateToken().ok());
  EXPECT_EQ(m.token, T::template_tail);
  EXPECT_EQ(m.string_literal_slice, "c");
  // The range starts at the ")" that stands in for the brace, offset 5, and runs past the closing
  // backquote at 7, so the end is 8.
  EXPECT_EQ(m.start, 5u);
  EXPECT_EQ(m.end, 8u);

  Error e = Error::None;
  EXPECT_EQ(tokenTexts("`abc", &e), "<error>");
  EXPECT_EQ(e, Error::SyntaxError);
}

TEST(JsLexer, RegularExpressions) {
  struct Case {
    std::string_view src;  // starts with "/" or "/="
    std::string_view literal;  // empty: syntax error
  };
  // A "/" inside a class does not close the expression: "/[/]/" is whole, and in "/[a/" the class
  // stays open to the end, so the scan fails. An escaped slash does not close it either, nor may a
  // line break occur in the body. The flags g, i, m, s, u and y are accepted, while x is an error.
  const Case cases[] = {
      {"/ab+c/gi.x", "/ab+c/gi"},
      {"/[/]/.source", "/[/]/"},
      {"/a\\/b/", "/a\\/b/"},
      {"/=a/", "/=a/"},
      {"/a/gimsuy", "/a/gimsuy"},
      {"/a/x", ""},
      {"/a\n/", ""},
      {"/a", ""},
      {"/[a/", ""},
  };
  for (const Case& c : cases) {
    Harness h(c.src);
    Lexer lx = h.start();
    ASSERT_TRUE(lx.next().ok()) << c.src;
    // next() cannot know that an expression starts here, so it returns an operator. For "/=a/"
    // that is "/=", and scanRegExp() must count the "=" as the first character of the body.
    ASSERT_TRUE(lx.token == T::slash || lx.token == T::slash_equals);
    Status s = lx.scanRegExp();
    if (c.literal.empty()) {
      EXPECT_EQ(s.error(), Error::SyntaxError) << c.src;
      EXPECT_EQ(h.messages(), (std::vector<std::string>{"error: Syntax Error!! @0"})) << c.src;
    } else {
      ASSERT_TRUE(s.ok()) << c.src;
      EXPECT_EQ(lx.raw(), c.literal) << c.src;
    }
  }
}

TEST(JsLexer, KeptComments) {
  Harness h("/*! legal */ a //! also\n/* not */ b // no\n");
  Lexer lx = h.start();
  while (lx.next().ok() && lx.token != T::end_of_file) {
  }
  auto comments = lx.takeKeptComments();
  ASSERT_EQ(comments.size(), 2u);
  EXPECT_EQ(comments[0].text, "/*! legal */");
  EXPECT_EQ(comments[0].loc.start, 0);
  // The text of a line comment stops before the line break. The comment starts at 15: twelve bytes
  // of the first one, a blank, "a" and another blank come before it.
  EXPECT_EQ(comments[1].text, "//! also");
  EXPECT_EQ(comments[1].loc.start, 15);
  EXPECT_EQ(lx.takeKeptComments().size(), 0u);

  Harness all("( /* a */ // b\n x");
  Lexer lx2 = all.start();
  ASSERT_TRUE(lx2.next().ok());
  // Comments are collected while next() skips them, so the flag has to be set before the scan that
  // passes over them. Here that is after "(" and before "x".
  lx2.keep_all_comments = true;
  ASSERT_TRUE(lx2.next().ok());
  auto kept = lx2.takeKeptComments();
  ASSERT_EQ(kept.size(), 2u);
  EXPECT_EQ(kept[1].text, "// b");

  // Legal comments among plain ones in one run.
  Harness mixed("a /* p */ /*! b */ // q\n//! d\n/* r */ x");
  Lexer lx3 = mixed.start();
  while (lx3.next().ok() && lx3.token != T::end_of_file) {
  }
  auto legal = lx3.takeKeptComments();
  ASSERT_EQ(legal.size(), 2u);
  EXPECT_EQ(legal[0].text, "/*! b */");
  EXPECT_EQ(legal[1].text, "//! d");
  // The offset is in the whole source, not in the run of comments: the line feed at 23 comes just
  // before it.
  EXPECT_EQ(legal[1].loc.start, 24);
}

TEST(JsLexer, JSONMode) {
  struct Case {
    std::string_view src;
    JSONOptions options;
    std::string_view tokens;
    std::vector<std::string> messages;
  };
  // Under strict() a comment is logged and the token stream then ends without a failed status, so
  // the output stops after the comma. Single quotes are logged as well, but the string is still
  // read. The escapes \' and \x, a line continuation and a raw tab do fail, as JSON has none of
  // them; the last row shows the same tab accepted in JavaScript.
  const Case cases[] = {
      {"{'a': 1}", JSONOptions::strict(), "{ 'a' : 1 }", {"error: JSON strings must use double quotes @1"}},
      {"[1, // c\n2]", JSONOptions::strict(), "[ 1 ,", {"error: JSON does not support comments @4"}},
      {"[1, /* c */ 2]", JSONOptions::tsconfig(), "[ 1 , 2 ]", {}},
      {"\"a\\/b\\u0041\"", JSONOptions::strict(), "\"a\\/b\\u0041\"", {}},
      {"\"a\\'\"", JSONOptions::strict(), "<error>", {"error: Syntax Error!! @0"}},
      {"\"a\\x41\"", JSONOptions::strict(), "<error>", {"error: Syntax Error!! @0"}},
      {"\"a\\\nb\"", JSONOptions::strict(), "<error>", {"error: Syntax Error!! @0"}},
      {"\"a\tb\"", JSONOptions::strict(), "<error>", {"error: Syntax Error!! @0"}},
      {"\"a\tb\"", JSONOptions{}, "\"a\tb\"", {}},
  };
  for (const Case& c : cases) {
    Harness h(c.src);
    Lexer lx = h.start(c.options);
    std::string out;
    for (int i = 0; i < 100; i++) {
      Status s = lx.next();
      if (!s.ok()) {
        out += "<error>";
        break;
      }
      if (lx.token == T::end_of_file) break;
      if (!out.empty()) out += " ";
      out += std::string(lx.raw());
    }
    EXPECT_EQ(out, c.tokens) << c.src;
    EXPECT_EQ(h.messages(), c.messages) << c.src;
  }
}

TEST(JsLexer, ExpectationMessages) {
  struct Case {
    std::string_view src;
    std::function<Status(Lexer&)> op;
    Error error;
    std::vector<std::string> messages;
    // Where the current token starts after the op, which shows whether something was consumed. For
    // "}" it is 1 after expect(), which moves past the wrong token, but 0 after
    // expectOrInsertSemicolon(), which accepts the brace in place of a semicolon and leaves it for
    // the caller. A failed expectContextualKeyword() also stays where it was, at 0.
    uint32_t start_after;
  };
  const Case cases[] = {
      {"a ? b }", [](Lexer& lx) { return lx.expect(T::colon); }, Error::None,
       {"error: Expected \":\" but found } @0"}, 7},
      {"}", [](Lexer& lx) { return lx.expect(T::semicolon); }, Error::None, {"error: Expected \";\" but found } @0"}, 1},
      {"}", [](Lexer& lx) { return lx.expectOrInsertSemicolon(); }, Error::None, {}, 0},
      {"a x", [](Lexer& lx) { return lx.next().ok() ? lx.expectOrInsertSemicolon() : Status(Error::SyntaxError); },
       Error::None, {"error: Expected \";\" but found x @2"}, 3},
      // The end of the file is not consumed: the reader stops there.
      {"", [](Lexer& lx) { return lx.expect(T::close_paren); }, Error::SyntaxError,
       {"error: Expected \")\" but found end of file @0"}, 0},
      {"x", [](Lexer& lx) { return lx.expected(T::identifier == lx.token ? T::string_literal : T::comma); },
       Error::None, {"error: Expected string but found x @0"}, 0},
      {"x", [](Lexer& lx) { lx.unexpected(); return Status(); }, Error::None, {"error: Unexpected x @0"}, 0},
      {"form", [](Lexer& lx) { return lx.expectContextualKeyword("from"); }, Error::UnexpectedSyntax,
       {"error: Expected \"from\" but found \"form\" @0"}, 0},
      {"from x", [](Lexer& lx) { return lx.expectContextualKeyword("from"); }, Error::None, {}, 5},
      {"fr\\u006fm", [](Lexer& lx) { return lx.expectContextualKeyword("from"); }, Error::UnexpectedSyntax,
       {"error: Expected \"from\" but found \"fr\\u006fm\" @0"}, 0},
  };
  for (const Case& c : cases) {
    Harness h(c.src);
    Lexer lx = h.start();
    // The ops below are given the first token.
    if (c.src.substr(0, 4) == "a ? ") {
      ASSERT_TRUE(lx.next().ok());
      ASSERT_TRUE(lx.next().ok());
      ASSERT_TRUE(lx.next().ok());
      ASSERT_TRUE(lx.next().ok());
      h.log.msgs.clear();
    } else {
      ASSERT_TRUE(lx.next().ok());
    }
    Status s = c.op(lx);
    EXPECT_EQ(s.error(), c.error) << c.src;
    std::vector<std::string> messages = h.messages();
    // Offsets in the table are relative to the token that was checked.
    EXPECT_EQ(messages.size(), c.messages.size()) << c.src;
    for (size_t i = 0; i < messages.size() && i < c.messages.size(); i++) {
      // The cut is at the last " @", the one that messages() adds, so the text in front of the
      // offset is what gets compared.
      EXPECT_EQ(messages[i].substr(0, messages[i].rfind(" @")), c.messages[i].substr(0, c.messages[i].rfind(" @")))
          << c.src;
    }
    if (c.src.substr(0, 4) != "a ? ") {
      EXPECT_EQ(lx.start, c.start_after) << c.src;
    }
  }
}

TEST(JsLexer, OneErrorPerPosition) {
  Harness h("x");
  Lexer lx = h.start();
  ASSERT_TRUE(lx.next().ok());
  // expected() consumes nothing, so the four reports all fall on offset 0. The first records that
  // position and the later ones find it taken: they log nothing, yet their return values are the
  // same as if they had.
  ASSERT_TRUE(lx.expected(T::comma).ok());
  ASSERT_TRUE(lx.expected(T::colon).ok());
  lx.unexpected();
  EXPECT_EQ(lx.expectContextualKeyword("of").error(), Error::UnexpectedSyntax);
  EXPECT_EQ(h.messages(), (std::vector<std::string>{"error: Expected \",\" but found x @0"}));
}

TEST(JsLexer, LookaheadIsSilent) {
  Harness h("x 'open");
  Lexer lx = h.start();
  ASSERT_TRUE(lx.next().ok());
  lx.lookahead = true;
  // A failed expectation does not move under lookahead: the calls below all see "x", and the
  // next() after them is what reaches the open string. expectContextualKeyword() keeps its own
  // error code in this mode, so a caller that tries a parse has to handle it besides Backtrack.
  EXPECT_EQ(lx.expect(T::comma).error(), Error::Backtrack);
  EXPECT_EQ(lx.expected(T::comma).error(), Error::Backtrack);
  EXPECT_EQ(lx.expectLessThan().error(), Error::Backtrack);
  EXPECT_EQ(lx.expectGreaterThan().error(), Error::Backtrack);
  EXPECT_EQ(lx.expectContextualKeyword("of").error(), Error::UnexpectedSyntax);
  lx.unexpected();
  ASSERT_TRUE(lx.next().ok() == false);  // the unterminated string
  EXPECT_TRUE(h.log.msgs.empty());
  EXPECT_EQ(h.log.errors, 0u);
}

TEST(JsLexer, SplitLessAndGreaterThan) {
  struct Case {
    std::string_view src;
    bool less;
    T after;
    uint32_t start, end;
  };
  // What is left after the first character is one token again, starting at 1: ">>>=" leaves ">>=",
  // and ">=>" leaves "=>". When nothing is left, as in "> x", the lexer moves on to the following
  // token, here the name at 2.
  const Case cases[] = {
      {">>=", false, T::greater_than_equals, 1, 3},
      {">>>=", false, T::greater_than_greater_than_equals, 1, 4},
      {">>>", false, T::greater_than_greater_than, 1, 3},
      {">>", false, T::greater_than, 1, 2},
      {">=", false, T::equals, 1, 2},
      {">==", false, T::equals_equals, 1, 3},
      {">===", false, T::equals_equals_equals, 1, 4},
      {">=>", false, T::equals_greater_than, 1, 3},
      {"> x", false, T::identifier, 2, 3},
      {"<=>", true, T::equals_greater_than, 1, 3},
      {"<<=", true, T::less_than_equals, 1, 3},
      {"<<", true, T::less_than, 1, 2},
      {"<= 1", true, T::equals, 1, 2},
  };
  for (const Case& c : cases) {
    Harness h(c.src);
    Lexer lx = h.start();
    ASSERT_TRUE(lx.next().ok());
    ASSERT_TRUE((c.less ? lx.expectLessThan() : lx.expectGreaterThan()).ok()) << c.src;
    EXPECT_EQ(lx.token, c.after) << c.src;
    EXPECT_EQ(lx.start, c.start) << c.src;
    EXPECT_EQ(lx.end, c.end) << c.src;
    EXPECT_TRUE(h.log.msgs.empty());
  }
  // The next scan goes on after the whole split token.
  Harness h(">>= 1");
  Lexer lx = h.start();
  ASSERT_TRUE(lx.next().ok());
  ASSERT_TRUE(lx.expectGreaterThan().ok());
  // The two calls take ">" and ">" off ">>=" and leave "=" at offset 2. Its end is 3, so next()
  // starts behind the whole operator and finds the number.
  ASSERT_TRUE(lx.expectGreaterThan().ok());
  EXPECT_EQ(lx.token, T::equals);
  ASSERT_TRUE(lx.next().ok());
  EXPECT_EQ(lx.token, T::numeric_literal);

  Harness bad("x");
  Lexer lx2 = bad.start();
  ASSERT_TRUE(lx2.next().ok());
  // Unlike expect(), this reports the mismatch and stays on the wrong token, so the lexer is still
  // on "x".
  ASSERT_TRUE(lx2.expectGreaterThan().ok());
  EXPECT_EQ(bad.messages(), (std::vector<std::string>{"error: Expected \">\" but found x @0"}));
  EXPECT_EQ(lx2.token, T::identifier);
}

// A saved copy restored after a speculative scan gives the same tokens (and
// the same decoded values) as a lexer that never looked ahead.
TEST(JsLexer, SaveAndRestoreGivesTheSameStream) {
  const std::string_view src = "f<T>('a\\x41', `t${1}\\u0041`, 0x1f, \\u0061b, /* */ 'b\\n');";
  auto collect = [](Lexer& lx, bool speculate) {
    std::vector<std::string> out;
    for (int i = 0; i < 100; i++) {
      if (speculate) {
        // The copy is made before lookahead is set, so restoring it also switches that mode off
        // again.
        Lexer saved = lx;
        lx.lookahead = true;
        // Looking ahead from inside a template reads its text as code and may fail. That just ends
        // this loop, since the saved copy undoes whatever state the scan reached.
        for (int k = 0; k < 3 && lx.next().ok(); k++) {
        }
        lx = saved;
      }
      // The source has a single "}", the one that closes the substitution, so it can be rescanned
      // without keeping track of open braces.
      if (lx.token == T::close_brace) {
        EXPECT_TRUE(lx.rescanCloseBraceAsTemplateToken().ok());
      }
      std::string value = lx.token == T::string_literal || lx.token == T::template_head ||
                                  lx.token == T::template_tail || lx.token == T::no_substitution_template
                              ? utf8Of(lx)
                              : std::string(lx.identifier);
      // The identifier and the number are recorded for every token, even one that sets neither, so
      // a value left behind by the speculative scan would show up as a difference.
      out.push_back(std::to_string(static_cast<int>(lx.token)) + ":" + std::string(lx.raw()) + ":" + value + ":" +
                    std::to_string(lx.number));
      if (lx.token == T::end_of_file) break;
      EXPECT_TRUE(lx.next().ok());
    }
    return out;
  };
  // Each run has its own log and arena, so the speculative one cannot affect the values or
  // messages of the other.
  Harness a(src), b(src);
  Lexer la = a.start(), lb = b.start();
  ASSERT_TRUE(la.next().ok());
  ASSERT_TRUE(lb.next().ok());
  auto plain = collect(la, false);
  auto speculated = collect(lb, true);
  EXPECT_EQ(plain, speculated);
  // Without a least count, two streams that both broke off early would compare as equal.
  EXPECT_GT(plain.size(), 15u);
  EXPECT_TRUE(a.log.msgs.empty());
  EXPECT_TRUE(b.log.msgs.empty());
}

TEST(JsLexer, InitScansTheFirstToken) {
  Harness h("  foo");
  auto lx = Lexer::init(h.log, h.source, h.arena);
  ASSERT_TRUE(lx.ok());
  EXPECT_EQ(lx->token, T::identifier);
  EXPECT_EQ(lx->start, 2u);
  // Leading blanks do not matter for this flag: it is true because nothing but them comes before
  // the token.
  EXPECT_TRUE(lx->has_newline_before);

  Harness bad("'open");
  auto failed = Lexer::init(bad.log, bad.source, bad.arena);
  EXPECT_EQ(failed.error(), Error::SyntaxError);
}

TEST(JsLexer, Peek) {
  Harness h("a\xC3\xA9" "bc");
  Lexer lx = h.start();
  // The lexer starts on "a", so peek() begins at the byte after it. It counts bytes, not
  // characters: two of them make up the one letter that step() then loads. Asking for five near
  // the end gives the two that are there.
  EXPECT_EQ(lx.peek(2), "\xC3\xA9");
  lx.step();
  EXPECT_EQ(lx.code_point, 0xE9);
  EXPECT_EQ(lx.peek(5), "bc");
}

TEST(JsLexer, NewlineCount) {
  Harness h("a\n`x\ny`\n/*\n*/ b\r\nc");
  Lexer lx = h.start();
  while (lx.next().ok() && lx.token != T::end_of_file) {
  }
  // Line feeds count wherever they stand: after "a", inside the template, after it, inside the
  // comment and in the CR LF, which adds one and not two.
  EXPECT_EQ(lx.newlineCount(), 5u);
}

TEST(JsLexer, Utf16ToString) {
  js_ast::Arena arena;
  // The units cover each length of UTF-8: one byte, two, three, and four for the pair 0xD83D
  // 0xDE00. 0xD800 is followed by "b" and 0xDC00 has no high half before it, so each is written
  // alone in three bytes.
  const uint16_t units[] = {'a', 0xE9, 0x20AC, 0xD83D, 0xDE00, 0xD800, 'b', 0xDC00};
  EXPECT_EQ(Lexer::utf16ToString(arena, units),
            "a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80\xED\xA0\x80" "b\xED\xB0\x80");
}

TEST(JsLexer, IsWhitespace) {
  for (int32_t c : {0x09, 0x0B, 0x0C, 0x20, 0xA0, 0x1680, 0x2000, 0x200A, 0x202F, 0x205F, 0x3000, 0xFEFF}) {
    EXPECT_TRUE(isWhitespace(c)) << c;
  }
  // These lie just outside the set: the four line breaks, which have their own test, 0x1FFF right
  // below the run that starts at 0x2000, and 0x200B right after its end at 0x200A. The -1 is the
  // lexer's mark for the end of the input and must not pass for a blank, or a loop that skips
  // blanks would not stop there.
  for (int32_t c : {0x0A, 0x0D, 0x2028, 0x2029, 0x200B, 0x1FFF, int32_t{'a'}, -1}) EXPECT_FALSE(isWhitespace(c)) << c;
}

}  // namespace
}  // namespace tolvik::js_lexer
