/*
 * Checks how the lexer reads JSX: tokens inside a tag, text between tags, character references and
 * the table of entity names. Each test puts a source string in a Harness and calls one JSX entry
 * point directly, then compares the lexer's public fields and the logged messages with literal
 * expectations. Most tests loop over a table of cases and stream the source text into a failing
 * check, so that the row can be found. The lexer carries its position between calls, so the number
 * and order of calls in a test matter.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "js_lexer/js_lexer.h"

namespace tolvik::js_lexer {
namespace {

// The lexer keeps the addresses of log, source and arena, so a Harness must stay where it was
// constructed: in a copied or moved one, lx would still point into the old object.
struct Harness {
  std::string text;
  logger::Log log;
  logger::Source source;
  js_ast::Arena arena;
  Lexer lx;

  explicit Harness(std::string_view contents) : text(contents) {
    source.contents = text;
    // Reads the first code point but no token. Lexer::init would scan a plain JavaScript token at
    // once, before a test could choose a JSX mode.
    lx = Lexer::initWithoutScanning(log, source, arena);
  }
  std::vector<std::string> messages() const {
    std::vector<std::string> out;
    for (const auto& m : log.msgs) {
      std::string s = m.data.text;
      if (m.data.location) s += " @" + std::to_string(m.data.location->offset);
      out.push_back(s);
    }
    return out;
  }
};

// A plain literal is its source slice; any other has its UTF-16 units converted to UTF-8. The
// result is copied into a std::string because the local arena ends with this call.
std::string valueOf(const Lexer& lx) {
  js_ast::Arena arena;
  return std::string(lx.string_literal_is_plain ? lx.string_literal_slice
                                                : Lexer::utf16ToString(arena, lx.string_literal_utf16));
}

// Tokens inside a tag as "raw" texts, strings shown with their value.
std::string insideTag(std::string_view src) {
  Harness h(src);
  std::string out;
  // The bound ends the loop even if the lexer stops advancing.
  for (int i = 0; i < 100; i++) {
    if (!h.lx.nextInsideJSXElement().ok()) return out + " <error>";
    if (h.lx.token == T::end_of_file) break;
    if (!out.empty()) out += " ";
    if (h.lx.token == T::string_literal) {
      out += "[" + valueOf(h.lx) + "]";
    } else if (h.lx.token == T::syntax_error) {
      out += "?";
    } else {
      out += std::string(h.lx.raw());
    }
  }
  return out;
}

TEST(JsxLexer, InsideATag) {
  struct Case {
    std::string_view src;
    std::string_view tokens;
  };
  // A backslash does not escape a quote here: a="x\" closes at the second quote. Literals such as
  // "\x8C" "b" are split because C++ would take the b as another hex digit of the escape.
  const Case cases[] = {
      {"data-id=\"1\"", "data-id = [1]"},
      {"xlink:href='#a' />", "xlink:href = [#a] / >"},
      {"a:b-c9", "a:b-c ?"},  // no digits after the colon, and a digit starts no token
      {"a.b.c>", "a . b . c >"},
      {"a /* c */ b // d\n c", "a b c"},
      {"a={x}", "a = { x }"},
      {"a=\"x\\\"", "a = [x\\]"},
      {"t=\"line\nbreak\"", "t = [line\nbreak]"},
      {"t='&lt;&#65;&amp;'", "t = [<A&]"},
      {"t='caf\xC3\xA9'", "t = [caf\xC3\xA9]"},
      {"a\xE2\x80\x8C" "b", "a\xE2\x80\x8C" "b"},
      {"a ! b", "a ? b"},
      // Runs of blanks, indentation and the end of the input among them.
      {"\t  a \t =\t\t'b'\n      c\xC2\xA0" "d   ", "a = [b] c d"},
  };
  for (const Case& c : cases) EXPECT_EQ(insideTag(c.src), c.tokens) << c.src;
}

TEST(JsxLexer, InsideATagErrors) {
  struct Case {
    std::string_view src;
    std::vector<std::string> messages;
  };
  const Case cases[] = {
      {"a='open", {"Syntax Error!! @2"}},
      {"xlink:1", {"Expected identifier after \"xlink:\" in namespaced JSX name @0"}},
      {"a /* open", {"Expected \"*/\" to terminate multi-line comment @9"}},
  };
  for (const Case& c : cases) {
    Harness h(c.src);
    Status s;
    // Stops at the first failure, which s then holds. Reaching the end of the input leaves s ok,
    // so the check below fails.
    for (int i = 0; i < 10 && (s = h.lx.nextInsideJSXElement()).ok() && h.lx.token != T::end_of_file; i++) {
    }
    EXPECT_EQ(s.error(), Error::SyntaxError) << c.src;
    EXPECT_EQ(h.messages(), c.messages) << c.src;
  }
}

TEST(JsxLexer, BackslashRange) {
  Harness h("a='x\\y' b=\"\\\\\"");
  EXPECT_EQ(h.lx.jsx_backslash_range, (logger::Range{logger::Loc{0}, 0}));
  for (int i = 0; i < 3; i++) ASSERT_TRUE(h.lx.nextInsideJSXElement().ok());
  // Three calls read the name, "=" and the string. The range covers the backslash at 4 and the
  // byte after it.
  EXPECT_EQ(h.lx.jsx_backslash_range, (logger::Range{logger::Loc{4}, 2}));
  for (int i = 0; i < 3; i++) ASSERT_TRUE(h.lx.nextInsideJSXElement().ok());
  // The second value has backslashes at 11 and 12, and the last one is recorded.
  EXPECT_EQ(h.lx.jsx_backslash_range, (logger::Range{logger::Loc{12}, 2}));
}

TEST(JsxLexer, ChildText) {
  struct Case {
    std::string_view src;  // text up to the next "<" or "{"
    bool token;            // false: whitespace only, no token
    bool plain;
    std::string_view value;
  };
  // With a line break, indentation and blank lines go and the remaining lines are joined by one
  // space, but blanks after the last line's text stay: "Hello world  ". A line break, reference or
  // non-ASCII character makes the literal not plain.
  const Case cases[] = {
      {"  hello  world <", true, true, "  hello  world "},
      {"\n  Hello\n    world  <", true, false, "Hello world  "},
      {"a &amp; b{", true, false, "a & b"},
      // One line keeps its spaces even with a reference or non-ASCII text in it.
      {" &amp; <", true, false, " & "},
      {" caf\xC3\xA9 <", true, false, " caf\xC3\xA9 "},
      {"\n   \n  \r\n <", false, false, ""},
      {"\n\t\v\f \n<", false, false, ""},
      {"\v\f<", true, true, "\v\f"},  // one line keeps its blanks
      {"   <", true, true, "   "},
      {"a\r\nb<", true, false, "a b"},
      {"a\xE2\x80\xA8" "b<", true, false, "a b"},
      {"\n\xC2\xA0x\xC2\xA0\n<", true, false, "x"},
      {"&nbsp{", true, false, "&nbsp"},
      {"&unknown; &copy; &#x1F600; &#65;<", true, false, "&unknown; \xC2\xA9 \xF0\x9F\x98\x80 A"},
  };
  for (const Case& c : cases) {
    Harness h(c.src);
    ASSERT_TRUE(h.lx.nextJSXElementChild().ok()) << c.src;
    if (!c.token) {
      EXPECT_TRUE(h.lx.token == T::less_than || h.lx.token == T::open_brace) << c.src;
      EXPECT_TRUE(h.lx.has_newline_before) << c.src;
      continue;
    }
    EXPECT_EQ(h.lx.token, T::string_literal) << c.src;
    EXPECT_EQ(h.lx.string_literal_is_plain, c.plain) << c.src;
    EXPECT_EQ(valueOf(h.lx), c.value) << c.src;
    // The slice stays the raw source text even when the value differs; each row ends in a one-byte
    // delimiter, hence the minus one.
    EXPECT_EQ(h.lx.string_literal_slice, c.src.substr(0, c.src.size() - 1)) << c.src;
    ASSERT_TRUE(h.lx.nextJSXElementChild().ok());
    EXPECT_TRUE(h.lx.token == T::less_than || h.lx.token == T::open_brace) << c.src;
  }

  // Text must be ended by a delimiter; running out of input is an error located where the text
  // began.
  Harness eof("text without end");
  EXPECT_EQ(eof.lx.nextJSXElementChild().error(), Error::SyntaxError);
  EXPECT_EQ(eof.messages(), (std::vector<std::string>{"Syntax Error!! @0"}));
}

TEST(JsxLexer, CharacterReferences) {
  struct Case {
    std::string_view text;
    std::vector<uint16_t> units;  // empty with error set: fails
    Error error;
  };
  // U+1F600 needs a surrogate pair: 0x1F600 - 0x10000 = 0xF600, whose upper ten bits 0x3D give
  // 0xD83D and lower ten bits 0x200 give 0xDE00. Names that are unknown or lack the ";" stay as
  // text, while malformed digits fail.
  const Case cases[] = {
      {"&#x1F600;", {0xD83D, 0xDE00}, Error::None},
      {"&#65;", {'A'}, Error::None},
      {"&#+65;", {'A'}, Error::None},
      {"&#6_5;", {'A'}, Error::None},
      {"&copy;", {0xA9}, Error::None},
      {"&apos;&lang;&rang;&euro;", {0x27, 0x2329, 0x232A, 0x20AC}, Error::None},
      {"&Agrave;&agrave;", {0xC0, 0xE0}, Error::None},
      {"&nbsp", {'&', 'n', 'b', 's', 'p'}, Error::None},
      {"&NBSP;", {'&', 'N', 'B', 'S', 'P', ';'}, Error::None},
      {"a & b;", {'a', ' ', '&', ' ', 'b', ';'}, Error::None},
      // Decision: no character there, so the replacement character.
      {"&#-1;", {0xFFFD}, Error::None},
      {"&#x110000;", {0xFFFD}, Error::None},
      {"&#xD800;", {0xFFFD}, Error::None},
      {"&#99999999999;", {0xFFFD}, Error::None},
      {"&#;", {}, Error::InvalidCharacter},
      {"&#X41;", {}, Error::InvalidCharacter},
      {"&#x;", {}, Error::InvalidCharacter},
      {"&#6__5;", {}, Error::InvalidCharacter},
      {"&#65_;", {}, Error::InvalidCharacter},
  };
  for (const Case& c : cases) {
    Harness h(c.text);
    std::vector<uint16_t> out;
    Status s = h.lx.decodeJSXEntities(h.source.contents, out);
    EXPECT_EQ(s.error(), c.error) << c.text;
    // Success must also log nothing, so the replacement character is substituted silently.
    if (c.error == Error::None) {
      EXPECT_EQ(out, c.units) << c.text;
      EXPECT_TRUE(h.log.msgs.empty()) << c.text;
    } else {
      // Decision: a malformed reference is located.
      EXPECT_EQ(h.messages(),
                (std::vector<std::string>{"Invalid character reference \"" + std::string(c.text) + "\" @0"}))
          << c.text;
    }
  }
}

TEST(JsxLexer, EntityTable) {
  // Catches an entry added or lost outside the names sampled below.
  EXPECT_EQ(jsxEntityCount(), 253u);
  struct Case {
    std::string_view name;
    int32_t code_point;
  };
  const Case cases[] = {
      {"quot", 0x22}, {"amp", 0x26},    {"lt", 0x3C},      {"gt", 0x3E},     {"apos", 0x27},   {"nbsp", 0xA0},
      {"yuml", 0xFF}, {"Yuml", 0x178},  {"fnof", 0x192},   {"Alpha", 0x391}, {"Omega", 0x3A9}, {"sigmaf", 0x3C2},
      {"piv", 0x3D6}, {"bull", 0x2022}, {"image", 0x2111}, {"crarr", 0x21B5}, {"sdot", 0x22C5}, {"loz", 0x25CA},
      {"diams", 0x2666}, {"zwnj", 0x200C}, {"rsaquo", 0x203A}, {"euro", 0x20AC}, {"thetasym", 0x3D1},
  };
  for (const Case& c : cases) EXPECT_EQ(jsxEntity(c.name), c.code_point) << c.name;
  // Lookup needs the exact name: case counts, a longer name does not match its prefix ("ampx"),
  // and the ";" is not part of it.
  for (std::string_view name : {"Sigmaf", "hellips", "", "ampx", "AMP", "nbsp;"}) {
    EXPECT_FALSE(jsxEntity(name).has_value()) << name;
  }
}

}  // namespace
}  // namespace tolvik::js_lexer
