// The sixteen-bytes-at-a-time scanners against byte-at-a-time references:
// every interesting byte is put at every offset around the block edges.
#include "js_lexer/scan_tables.h"

#include <gtest/gtest.h>

#include <string>

#include "js_lexer_tables/js_lexer_tables.h"

namespace tolvik::js_lexer::scan {
namespace {

const unsigned char* bytes(const std::string& s) { return reinterpret_cast<const unsigned char*>(s.data()); }
uint32_t size(const std::string& s) { return static_cast<uint32_t>(s.size()); }

bool separatorAt(const std::string& s, size_t i) {
  return i + 2 < s.size() && (s.compare(i, 3, "\xE2\x80\xA8") == 0 || s.compare(i, 3, "\xE2\x80\xA9") == 0);
}

uint32_t refLineEnd(const std::string& s, uint32_t pos) {
  for (; pos < s.size(); pos++) {
    if (s[pos] == '\n' || s[pos] == '\r' || separatorAt(s, pos)) return pos;
  }
  return size(s);
}

uint32_t refBlockEnd(const std::string& s, uint32_t pos, bool& line_break) {
  for (; pos < s.size(); pos++) {
    if (s[pos] == '*' && pos + 1 < s.size() && s[pos + 1] == '/') return pos;
    if (s[pos] == '\n' || s[pos] == '\r' || separatorAt(s, pos)) line_break = true;
  }
  return size(s);
}

uint32_t refWhitespace(const std::string& s, uint32_t pos, bool& line_break) {
  for (; pos < s.size() && (s[pos] == ' ' || s[pos] == '\t' || s[pos] == '\n' || s[pos] == '\r'); pos++) {
    if (s[pos] == '\n' || s[pos] == '\r') line_break = true;
  }
  return pos;
}

// Texts of `len` filler bytes with `piece` written at `at`.
std::string textWith(size_t len, char filler, std::string_view piece, size_t at) {
  std::string s(len, filler);
  s.replace(at, std::min(piece.size(), len - at), piece.substr(0, len - at));
  return s;
}

TEST(ScanTables, IdentifierBytesAtEveryOffset) {
  // Every byte value once at every offset of a name made of letters, digits,
  // "_" and "$" (the letters-only vector test must step over the others).
  const std::string name = "aZ_$09zA";
  for (int b = 0; b < 256; b++) {
    for (size_t len = 1; len <= 40; len++) {
      for (size_t at = 0; at < len; at++) {
        std::string s;
        for (size_t i = 0; i < len; i++) s += name[i % name.size()];
        s[at] = static_cast<char>(b);
        uint32_t want = 0;
        while (want < s.size() && is_identifier_continue[static_cast<unsigned char>(s[want])]) want++;
        ASSERT_EQ(skipIdentifierBytes(bytes(s), 0, size(s)), want) << b << " " << len << " " << at;
      }
    }
  }
}

TEST(ScanTables, StringStopsAtEveryOffset) {
  // Every byte value once at every offset of plain string text (the vector
  // test reads control and non-ASCII bytes as signed, below " ").
  for (int b = 0; b < 256; b++) {
    for (size_t len = 1; len <= 40; len++) {
      for (size_t at = 0; at < len; at++) {
        std::string s(len, 'q');
        s[at] = static_cast<char>(b);
        uint32_t want = 0;
        while (want < s.size() && !is_string_stop[static_cast<unsigned char>(s[want])]) want++;
        ASSERT_EQ(skipStringBytes(bytes(s), 0, size(s)), want) << b << " " << len << " " << at;
      }
    }
  }
}

TEST(ScanTables, LineEndAtEveryOffset) {
  for (std::string_view piece : {"\n", "\r", "\xE2\x80\xA8", "\xE2\x80\xA9", "\xE2\x80\xAA", "\xE2\x80", "\xE2"}) {
    for (size_t len = 1; len <= 40; len++) {
      for (size_t at = 0; at < len; at++) {
        const std::string s = textWith(len, 'x', piece, at);
        for (uint32_t from : {0u, 1u, 3u}) {
          if (from > len) continue;
          EXPECT_EQ(findLineEnd(bytes(s), from, size(s)), refLineEnd(s, from)) << len << " " << at << " " << from;
        }
      }
    }
  }
}

TEST(ScanTables, BlockCommentEndAtEveryOffset) {
  // The end "*/", a lone "*" or "/", and line breaks, each before and after the end.
  for (std::string_view piece : {"*/", "**/", "*", "/", "*\n/", "\n*/", "\xE2\x80\xA8*/", "\xE2\x80*/", "\xE2*/",
                                 "*/\n", "*/\xE2\x80\xA9", "\r"}) {
    for (size_t len = 1; len <= 72; len++) {
      for (size_t at = 0; at < len; at++) {
        // The body starts after the opening "/*", whose "*" must not end it.
        const std::string s = "/*" + textWith(len, 'x', piece, at);
        for (bool known : {false, true}) {
          bool got_break = known, want_break = known;
          EXPECT_EQ(findBlockCommentEnd(bytes(s), 2, size(s), got_break), refBlockEnd(s, 2, want_break))
              << len << " " << at;
          EXPECT_EQ(got_break, want_break) << len << " " << at;
        }
      }
    }
  }
}

TEST(ScanTables, WhitespaceRunsAtEveryLength) {
  // A run of one blank byte goes eight bytes at a time: also such runs that
  // end in another blank or a line break.
  for (std::string_view unit : {" ", "\t", "\n", "\r\n", " \t", "\t\t\t\t\t\t\t\t\t\n", "           \t"}) {
    for (size_t run = 0; run <= 40; run++) {
      for (char after : {'x', '\0'}) {
        std::string s;
        while (s.size() < run) s += unit;
        s.resize(run);
        const size_t run_len = s.size();
        if (after != '\0') s += after;
        // A line break placed only at the run's last byte, or just past it.
        for (int variant = 0; variant < 3; variant++) {
          std::string t = s;
          if (variant == 1 && run_len > 0) t[run_len - 1] = '\n';
          if (variant == 2 && after != '\0') t += "\n";
          bool got = false, want = false;
          EXPECT_EQ(skipWhitespace(bytes(t), 0, size(t), got), refWhitespace(t, 0, want)) << run << " " << variant;
          EXPECT_EQ(got, want) << run << " " << variant;
        }
      }
    }
  }
}

TEST(ScanTables, LineFeedCount) {
  // Long enough for the byte counters to be folded more than once.
  for (size_t len : {0u, 1u, 15u, 16u, 63u, 64u, 65u, 127u, 128u, 129u, 4031u, 4032u, 4033u, 8063u, 8064u, 8065u, 20000u}) {
    for (size_t every : {1u, 2u, 7u, 100u}) {
      std::string s(len, 'a');
      size_t want = 0;
      for (size_t i = 0; i < len; i += every, want++) s[i] = '\n';
      EXPECT_EQ(countLineFeeds(bytes(s), s.size()), want) << len << " " << every;
    }
  }
}

TEST(ScanTables, KeywordsAtTheEndOfTheInputAndInsideLongerText) {
  using js_lexer_tables::keywordOrIdentifier;
  using js_lexer_tables::T;
  for (int v = static_cast<int>(T::break_); v < js_lexer_tables::token_count; v++) {
    const T t = static_cast<T>(v);
    const std::string_view quoted = js_lexer_tables::tokenToString(t);
    const std::string word(quoted.substr(1, quoted.size() - 2));
    // Alone (fewer than eight readable bytes for most), then with bytes after it.
    EXPECT_EQ(keywordOrIdentifier(bytes(word), word.size(), word.size()), t) << word;
    const std::string padded = word + "(xxxxxxxxxx";
    EXPECT_EQ(keywordOrIdentifier(bytes(padded), word.size(), padded.size()), t) << word;
    // One byte shorter, one byte longer, and the last byte changed are names.
    const std::string longer = word + "s" + "xxxxxxxx";
    EXPECT_EQ(keywordOrIdentifier(bytes(longer), word.size() + 1, longer.size()), T::identifier) << word;
    EXPECT_EQ(keywordOrIdentifier(bytes(padded), word.size() - 1, padded.size()), T::identifier) << word;
    std::string changed = padded;
    changed[word.size() - 1] ^= 0x20;
    EXPECT_EQ(keywordOrIdentifier(bytes(changed), word.size(), changed.size()), T::identifier) << word;
  }
}

}  // namespace
}  // namespace tolvik::js_lexer::scan
