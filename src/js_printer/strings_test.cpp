#include "js_printer/strings.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace tolvik::js_printer {
namespace {

template <class F>
std::string capture(F f) {
  Buffer buffer;
  Writer w(&buffer);
  f(w);
  w.sync();
  EXPECT_EQ(static_cast<size_t>(w.written()), buffer.len);
  return std::string(buffer.view());
}

TEST(Strings, QuoteRule) {
  struct Case {
    std::u16string text;
    bool allow_backtick;
    char quote;
  } cases[] = {
      {u"", true, '"'},
      {u"plain", true, '"'},
      {u"it's", true, '"'},
      {u"say \"hi\"", true, '\''},
      {u"\"'", true, '`'},
      {u"\"'", false, '"'},
      {u"\"'`", true, '"'},
      {u"\"\"'${", true, '\''},
      {u"a$", true, '"'},
  };
  for (const Case& c : cases) EXPECT_EQ(bestQuoteCharForString(c.text, c.allow_backtick), c.quote);
}

TEST(Strings, UTF16Escapes) {
  struct Case {
    std::u16string text;
    char quote;
    std::string out;
  } cases[] = {
      {std::u16string(u"\0" u"1", 2), '"', "\\x001"},
      {std::u16string(u"\0" u"a", 2), '"', "\\0a"},
      {u"\a\b\t\v\f", '"', "\\x07\\b\t\\v\\f"},
      {u"a\nb\rc", '"', "a\\nb\\rc"},
      {u"a\nb\rc", '`', "a\nb\\rc"},
      {u"\"'`", '"', "\\\"'`"},
      {u"\"'`", '\'', "\"\\'`"},
      {u"\"'`", '`', "\"'\\`"},
      {u"${a}$", '`', "\\${a}$"},
      {u"${a}", '"', "${a}"},
      {u"a\\b", '"', "a\\\\b"},
      {u"\u2028\u2029\uFEFF", '"', "\\u2028\\u2029\\uFEFF"},
      {u"\u00e9\u4e2d", '"', "\u00e9\u4e2d"},
      {u"\U0001F600", '"', "\U0001F600"},
      {std::u16string{0xD800, 0xD800}, '"', "\\uD800\\uD800"},
      {std::u16string{0xDC00, u'a'}, '"', "\\uDC00a"},
      {u"\x01\x7f", '"', "\x01\x7f"},
  };
  for (const Case& c : cases) EXPECT_EQ(capture([&](Writer& w) { printQuotedUTF16(w, c.text, c.quote); }), c.out);
}

TEST(Strings, UTF8EscapedQuotes) {
  struct Case {
    std::string text;
    char quote;
    std::string out;
  } cases[] = {
      {"a\"b\"c", '"', "a\\\"b\\\"c"},
      {"it's", '\'', "it\\'s"},
      {"it\\'s", '\'', "it\\'s"},
      {"`${x}`", '`', "\\`${x}\\`"},
      {"line\nnext \u00e9", '"', "line\nnext \u00e9"},
      {"", '"', ""},
  };
  for (const Case& c : cases)
    EXPECT_EQ(capture([&](Writer& w) { printUTF8StringEscapedQuotes(w, c.text, c.quote); }), c.out);
}

// The quote scan takes sixteen bytes at a time: quotes and backslashes at
// every position of texts up to 40 bytes, against the byte-by-byte rule.
TEST(Strings, UTF8EscapedQuotesAtEveryPosition) {
  auto bytewise = [](std::string_view text, char q) {
    std::string out;
    for (size_t i = 0; i < text.size(); i++) {
      if (text[i] == '\\') {
        out += text.substr(i, 2);
        i++;
      } else {
        if (text[i] == q) out += '\\';
        out += text[i];
      }
    }
    return out;
  };
  const std::string marks[] = {"\"", "'", "`", "\\", "\\\"", "\"\"", "\\\\\"", "$"};
  for (size_t len = 0; len <= 40; len++) {
    for (size_t at = 0; at <= len; at++) {
      for (const std::string& mark : marks) {
        for (char q : {'"', '\'', '`'}) {
          std::string text(len, 'x');
          text.insert(at, mark);
          if (len > 20) text.insert(len / 2, mark);
          ASSERT_EQ(capture([&](Writer& w) { printUTF8StringEscapedQuotes(w, text, q); }), bytewise(text, q))
              << text << " " << q;
        }
      }
    }
  }
}

TEST(Strings, QuotedUTF8AndIdentifiers) {
  EXPECT_EQ(capture([](Writer& w) { printQuotedUTF8(w, "./a.js", false); }), "\"./a.js\"");
  EXPECT_EQ(capture([](Writer& w) { printQuotedUTF8(w, "a\"b", true); }), "'a\"b'");
  EXPECT_EQ(capture([](Writer& w) { printQuotedUTF8(w, "a\"b'", true); }), "`a\"b'`");
  EXPECT_EQ(capture([](Writer& w) { printQuotedUTF8(w, "a\"b'", false); }), "\"a\"b'\"");
  EXPECT_EQ(capture([](Writer& w) { printIdentifierUTF16(w, u"caf\u00e9\U0001F600"); }), "caf\u00e9\U0001F600");
  EXPECT_EQ(capture([](Writer& w) { printIdentifierUTF16(w, std::u16string{u'a', 0xD800, u'b'}); }), "a");
  struct Case {
    std::string text;
    bool ident;
  } cases[] = {{"a", true}, {"_$1", true}, {"1a", false}, {"", false}, {"a-b", false}, {"a\u200Cb", true}, {"\u00e9", false}};
  for (const Case& c : cases) EXPECT_EQ(isIdentifierUTF8(c.text), c.ident) << c.text;
  EXPECT_TRUE(isIdentifierUTF16(u"a\u200D"));
  EXPECT_FALSE(isIdentifierUTF16(u"9"));
}

// The identifier test has inline ASCII paths (vector tests of sixteen bytes,
// overlapping at the end, and byte-wise ones) and a tail for the rest: every
// byte value at every position of names from 1 to 40 bytes must get the
// answer of the plain byte-wise rule.
TEST(Strings, IdentifierTestAgreesWithBytewiseRule) {
  auto bytewise = [](std::string_view t) {
    auto start = [](unsigned char c) { return (c | 0x20) >= 'a' && (c | 0x20) <= 'z' ? true : c == '$' || c == '_'; };
    if (t.empty() || !start(static_cast<unsigned char>(t[0]))) return false;
    for (size_t i = 1; i < t.size(); i++) {
      unsigned char c = static_cast<unsigned char>(t[i]);
      if (start(c) || (c >= '0' && c <= '9')) continue;
      if (c == 0xE2 && i + 2 < t.size() && (t.substr(i + 1, 2) == "\x80\x8C" || t.substr(i + 1, 2) == "\x80\x8D")) {
        i += 2;
        continue;
      }
      return false;
    }
    return true;
  };
  for (size_t len = 1; len <= 40; len++) {
    for (size_t at = 0; at < len; at++) {
      for (int b = 0; b < 256; b++) {
        std::string name(len, at % 2 ? 'Q' : 'z');
        name[at] = static_cast<char>(b);
        ASSERT_EQ(isIdentifierUTF8(name), bytewise(name)) << len << " " << at << " " << b;
      }
      std::string joined(len, '_');
      joined.replace(at, 1, "\u200C");
      ASSERT_EQ(isIdentifierUTF8(joined), at > 0) << len << " " << at;
    }
  }
}

#if defined(__SSE2__)
// The vector test behind short names (the address checker's build takes the
// byte-wise path, so this checks it directly): one bit per byte, set exactly
// for the ASCII identifier bytes.
TEST(Strings, IdentifierByteMaskMatchesTable) {
  for (size_t at = 0; at < 16; at++) {
    for (int b = 0; b < 256; b++) {
      char bytes[16];
      std::memset(bytes, at % 2 ? '$' : '7', sizeof bytes);
      bytes[at] = static_cast<char>(b);
      unsigned expected = 0;
      for (size_t i = 0; i < 16; i++)
        if (isIdentByte(bytes[i])) expected |= 1u << i;
      ASSERT_EQ(identByteMask16(bytes), expected) << at << " " << b;
    }
  }
}
#endif

TEST(Buffer, GrowthAndReuse) {
  Buffer buffer;
  Writer w(&buffer);
  // Before anything is written, with storage or without, the last byte is a
  // zero (no name joins it).
  EXPECT_EQ(w.lastByte(), 0);
  w.reserve(4);
  EXPECT_EQ(w.lastByte(), 0);
  w.print(std::string(100, 'x'));
  EXPECT_EQ(buffer.cap, 105u);  // 0, 8, 20, 38, 65, 105
  EXPECT_EQ(w.written(), 100);
  FileWriterInternal a = FileWriterInternal::init(1);
  Writer first(a.buffer);
  first.print("first file");
  FileWriterInternal b = FileWriterInternal::init(1);
  Writer second(b.buffer);
  second.print("2nd");
  second.sync();
  EXPECT_EQ(b.buffer->view(), "2nd");
  EXPECT_EQ(second.lastByte(), 'd');
  EXPECT_EQ(second.lastLastByte(), 'n');
}

// After slowNextAppend the next append takes the slow path, which gives the
// room back, whether or not the buffer has to grow for it.
TEST(Buffer, SlowNextAppend) {
  Buffer buffer;
  Writer w(&buffer);
  w.reserve(64);
  w.slowNextAppend();
  EXPECT_FALSE(w.room(1));
  w.print("ab");
  EXPECT_TRUE(w.room(1));
  w.slowNextAppend();
  w.slowNextAppend();
  w.print(std::string(200, 'c'));
  w.print('d');
  w.sync();
  EXPECT_EQ(buffer.view(), "ab" + std::string(200, 'c') + "d");
  EXPECT_TRUE(w.room(1));
}

}  // namespace
}  // namespace tolvik::js_printer
