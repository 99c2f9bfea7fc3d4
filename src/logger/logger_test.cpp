#include "logger/logger.h"

#include <gtest/gtest.h>

namespace tolvik::logger {
namespace {

Source makeSource(std::string_view contents) {
  Source s;
  s.path = fs::Path::init("src/a.js");
  s.contents = contents;
  return s;
}

struct LocationCase {
  std::string contents;
  int32_t offset;
  int32_t line;
  int32_t column;
  std::string line_text;
  size_t reported_offset;
};

TEST(LoggerLocation, Table) {
  const LocationCase cases[] = {
      {"first\nsecond", 0, 1, 1, "first", 0},
      {"a\r\nb", 3, 2, 1, "b", 3},
      {"a\rb", 2, 2, 1, "b", 2},
      {"x\xE2\x80\xA8yz", 5, 2, 2, "yz", 5},
      {"ab\n", 3, 1, 3, "ab", 3},
      {"\xC3\xA9=1", 2, 1, 2, "\xC3\xA9=1", 2},
      {"first\nsecond", -1, 1, 1, "first", 0},
      {"a\nb\nc", 4, 3, 1, "c", 4},
      // A stray lead byte must not swallow the line break after it.
      {"\xE2\nxy", 3, 2, 2, "xy", 3},
      {"\xF0\x9F\x98\x80x", 4, 1, 2, "\xF0\x9F\x98\x80x", 4},
      {"", 0, 1, 1, "", 0},
      // Long runs of plain bytes, with the line breaks and wide characters
      // just before, on and after 16-byte steps.
      {std::string(15, 'a') + "\r\n" + std::string(20, 'b'), 37, 2, 20, std::string(20, 'b'), 37},
      {std::string(16, 'a') + "\n" + std::string(40, 'b'), 50, 2, 34, std::string(40, 'b'), 50},
      {std::string(17, 'a') + "\r" + std::string(3, 'b'), 20, 2, 3, "bbb", 20},
      {std::string(14, 'a') + "\xC3\xA9" + std::string(30, 'c'), 40, 1, 40, std::string(14, 'a') + "\xC3\xA9" + std::string(30, 'c'), 40},
      {std::string(20, 'a') + "\xE2\x80\xA9" + std::string(20, 'd') + "\nz", 38, 2, 16, std::string(20, 'd'), 38},
      {std::string(33, 'a') + "\n\n" + std::string(16, 'e'), 51, 3, 16, std::string(16, 'e'), 51},
      // Several short lines within one 16-byte step.
      {"a\nbb\nccc\ndddd\n" + std::string(20, 'e'), 33, 5, 20, std::string(20, 'e'), 33},
      {"a\nbb\nccc\ndddd\n" + std::string(20, 'e') + "\nf\ng", 37, 7, 1, "g", 37},
  };
  for (const auto& c : cases) {
    Source s = makeSource(c.contents);
    auto loc = Location::initOrNil(&s, Loc{c.offset});
    ASSERT_TRUE(loc.has_value());
    EXPECT_EQ(loc->line, c.line) << c.contents;
    EXPECT_EQ(loc->column, c.column) << c.contents;
    EXPECT_EQ(*loc->line_text, c.line_text) << c.contents;
    EXPECT_EQ(loc->offset, c.reported_offset) << c.contents;
    EXPECT_EQ(loc->file, "src/a.js");
    EXPECT_EQ(loc->namespace_, "file");
  }
  EXPECT_FALSE(Location::initOrNil(nullptr, Loc{0}).has_value());
}

// A long line is shown as a window around the position, cut with "...";
// the window never splits a character.
TEST(LoggerLocation, LongLinesShowAWindow) {
  auto e = [](int n) {  // n two-byte characters
    std::string out;
    for (int i = 0; i < n; i++) out += "\xC3\xA9";
    return out;
  };
  std::string a60(60, 'a'), b59(59, 'b');
  struct Case {
    std::string contents;
    int32_t offset;
    int32_t column;
    std::string line_text;
  } cases[] = {
      {std::string(1000, 'x') + a60 + "!" + b59 + std::string(1000, 'y'), 1060, 1061, "..." + a60 + "!" + b59 + "..."},
      // Near the start: nothing cut in front.
      {"!" + std::string(200, 'z'), 0, 1, "!" + std::string(59, 'z') + "..."},
      // Near the end: nothing cut behind, and the line break still ends it.
      {std::string(200, 'z') + "!\nnext", 200, 201, "..." + std::string(60, 'z') + "!"},
      {std::string(100, 'z') + "!" + std::string(59, 'q') + "\n" + std::string(100, 'r'), 100, 101,
       "..." + std::string(60, 'z') + "!" + std::string(59, 'q')},
      // Two-byte characters at both edges are dropped whole.
      {e(40) + "!" + e(40), 80, 41, "..." + e(30) + "!" + e(29) + "..."},
  };
  for (const auto& c : cases) {
    Source s = makeSource(c.contents);
    auto loc = Location::initOrNil(&s, Loc{c.offset});
    ASSERT_TRUE(loc.has_value());
    EXPECT_EQ(loc->line, 1);
    EXPECT_EQ(loc->column, c.column);
    EXPECT_EQ(*loc->line_text, c.line_text);
  }
}

// Locations of one source found one after another, forwards, backwards and
// in the middle of a character, match those found each on its own.
TEST(LoggerLocation, LaterMessagesGoOnFromTheLastOne) {
  std::string contents;
  for (int i = 0; i < 50; i++) contents += "line \xC3\xA9 " + std::to_string(i) + (i % 3 ? "\n" : "\r\n");
  Source shared = makeSource(contents);
  std::vector<int32_t> offsets;
  for (int32_t o = 0; o < static_cast<int32_t>(contents.size()); o += 7) offsets.push_back(o);
  offsets.push_back(6);  // inside the two-byte character of the first line
  offsets.push_back(7);
  offsets.push_back(3);
  offsets.push_back(static_cast<int32_t>(contents.size()) + 5);
  for (int32_t o : offsets) {
    Source fresh = makeSource(contents);
    auto expected = Location::initOrNil(&fresh, Loc{o});
    auto got = Location::initOrNil(&shared, Loc{o});
    ASSERT_TRUE(expected && got);
    EXPECT_EQ(got->line, expected->line) << o;
    EXPECT_EQ(got->column, expected->column) << o;
    EXPECT_EQ(*got->line_text, *expected->line_text) << o;
  }
}

TEST(LoggerFormat, LocatedAndUnlocated) {
  Source s = makeSource("let a;\nlet b = ;\n");
  Log log;
  ASSERT_TRUE(log.addError(&s, Loc{15}, "Unexpected \";\"").ok());
  ASSERT_TRUE(log.addWarning(nullptr, Loc{3}, "plain").ok());
  log.addErrorFmt("Could not read {} ({})", std::string_view("x"), 3);
  std::string out;
  for (const Msg& m : log.msgs) m.writeFormat(out);
  EXPECT_EQ(out,
            "\n\nerror: Unexpected \";\"\nlet b = ;\nsrc/a.js:2:9 15"
            "\n\nwarn: plain\n"
            "\n\nerror: Could not read x (3)\n");
  EXPECT_EQ(log.errors, 2u);
  EXPECT_EQ(log.warnings, 1u);

  Msg m;
  m.data.text = "t";
  m.data.location = Location{};
  m.data.location->file = "f";
  out.clear();
  m.writeFormat(out);
  EXPECT_EQ(out, "\n\nerror: t\nnull\nf:1:1 0");
}

TEST(LoggerLog, CountsMergeAndDebug) {
  Source s = makeSource("x");
  Log a, b;
  ASSERT_TRUE(a.addRangeDebug(&s, Range{Loc{0}, 1}, "debug note").ok());
  EXPECT_EQ(a.errors + a.warnings, 0u);
  ASSERT_TRUE(a.addRangeError(&s, Range{Loc{0}, 1}, "e1").ok());
  ASSERT_TRUE(b.addWarning(nullptr, Loc::none(), "w0").ok());
  ASSERT_TRUE(a.appendTo(b).ok());
  ASSERT_EQ(b.msgs.size(), 3u);
  EXPECT_EQ(b.msgs[0].data.text, "w0");
  EXPECT_EQ(b.msgs[1].data.text, "debug note");
  EXPECT_EQ(b.msgs[2].data.text, "e1");
  EXPECT_EQ(b.errors, 1u);
  EXPECT_EQ(b.warnings, 1u);
  Log empty;
  ASSERT_TRUE(empty.appendTo(b).ok());
  EXPECT_EQ(b.msgs.size(), 3u);
  EXPECT_EQ(b.errors, 1u);
}

TEST(LoggerLog, PrintStopsWhenBufferIsFull) {
  Log log;
  for (int i = 0; i < 3; i++) (void)log.addError(nullptr, Loc::none(), "0123456789");
  char bytes[40];
  FixedBuffer buf{bytes, sizeof bytes, 0};
  log.print(buf);
  // Each message is "\n\nerror: 0123456789\n" (20 bytes): two fit exactly.
  EXPECT_EQ(buf.written(), "\n\nerror: 0123456789\n\n\nerror: 0123456789\n");
  char small[25];
  FixedBuffer cut{small, sizeof small, 0};
  log.print(cut);
  EXPECT_EQ(cut.written(), "\n\nerror: 0123456789\n\n\nerr");
}

TEST(LoggerSource, RangeOfString) {
  EXPECT_EQ(Source::rangeOfString("'a\\'b'", Loc{0}), (Range{Loc{0}, 6}));
  EXPECT_EQ(Source::rangeOfString("\"abc", Loc{0}), (Range{Loc{0}, 0}));
  EXPECT_EQ(Source::rangeOfString("abc", Loc{3}), Range::none());
  EXPECT_EQ(Source::rangeOfString("x = \"y\"", Loc{0}), (Range{Loc{0}, 0}));
  EXPECT_EQ(Source::rangeOfString("x = \"y\"", Loc{4}), (Range{Loc{4}, 3}));
}

}  // namespace
}  // namespace tolvik::logger
