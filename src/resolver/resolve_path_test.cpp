/*
 * Checks the path text functions of resolve_path.h: joining, normalising, relative paths, the
 * longest common directory and the test for already normal segments. Tables pin the edge cases by
 * hand, then pseudo-random paths are compared with two slow but simple models, modelNormalize and
 * modelSegmentsAreNormal. The generators start from fixed seeds, so a failing path comes back on
 * the next run. Several results are views into a buffer that a later call writes again, so a
 * result is compared before the next call that reuses its buffer.
 */
#include "resolver/resolve_path.h"

#include <gtest/gtest.h>

#include <string>

namespace tolvik::resolver::resolve_path {
namespace {

// An absolute part discards what stands before it, empty parts and "." add nothing, and ".." at
// the root stays at the root. "/p" with "src" and "../lib/x.js" makes /p/src/../lib/x.js, which
// gives /p/lib/x.js. No result but the root ends in a slash.
TEST(ResolvePath, JoinAbsTable) {
  struct Case {
    std::string_view cwd;
    std::vector<std::string_view> parts;
    std::string_view want;
  } cases[] = {
      {"/p", {"src", "../lib/x.js"}, "/p/lib/x.js"},
      {"/p", {"src", "/abs/y.js"}, "/abs/y.js"},
      {"/p", {"/", ".."}, "/"},
      {"/p/", {"", "a", "", "b/"}, "/p/a/b"},
      {"/p", {"../../../x"}, "/x"},
      {"/p", {"/a", "b", "/c", "d"}, "/c/d"},
      {"/", {}, "/"},
      {"/p/q", {".", "./r/./s"}, "/p/q/r/s"},
      {"/p//q/", {"..//r"}, "/p/r"},
  };
  for (const Case& c : cases) {
    auto got = joinAbsString(c.cwd, Parts(c.parts));
    // ASSERT ends the test here, because the next line reads the value, which a failed call does
    // not have.
    ASSERT_TRUE(got.ok()) << c.want;
    EXPECT_EQ(*got, c.want);
    std::array<char, 64> buf;
    auto got2 = joinAbsStringBuf(c.cwd, buf, Parts(c.parts));
    ASSERT_TRUE(got2.ok());
    EXPECT_EQ(*got2, c.want);
    // The view has to begin at the first byte of the caller's buffer, not somewhere inside it or
    // in other storage.
    EXPECT_EQ(got2->data(), buf.data());
  }
}

// The modes differ in what they keep. In "a/../../b" the first ".." cancels "a" and the second has
// nothing left to cancel: posix drops it and gives "b", the other two keep it and give "../b".
// Only keep_trailing keeps a final slash, and not when nothing stands before it. A leading slash
// is dropped in all three.
TEST(ResolvePath, NormalizeTable) {
  struct Case {
    std::string_view input, posix, keep_trailing, keep_parent;
  } cases[] = {
      {"a/../../b", "b", "../b", "../b"},
      {"../../x", "x", "../../x", "../../x"},
      {"/a/./b//c/", "a/b/c", "a/b/c/", "a/b/c"},
      {".", "", "", ""},
      {"", "", "", ""},
      {"/", "", "", ""},
      {"a/b/../..", "", "", ""},
      {"a/b/../../", "", "", ""},
      {"../a/../b/", "b", "../b/", "../b"},
      {"a/../../../b/c/..", "b", "../../b", "../../b"},
  };
  for (const Case& c : cases) {
    std::array<char, 64> buf;
    // The three calls write to the same buf, so each result is compared before the next call.
    EXPECT_EQ(*normalizeStringPosixBuf(c.input, buf), c.posix) << c.input;
    EXPECT_EQ(*normalizeStringBuf(c.input, buf), c.keep_trailing) << c.input;
    EXPECT_EQ(*normalizeInto(c.input, buf, Normalize::keep_parent), c.keep_parent) << c.input;
  }
}

// With no directory to start from, the result is absolute only when the first part that is not
// empty starts with a slash. A ".." too many is dropped, so ".." and "y" give "y".
TEST(ResolvePath, PlainJoin) {
  std::array<char, 64> buf;
  EXPECT_EQ(*joinStringBuf(buf, {"a", "b/../c"}), "a/c");
  EXPECT_EQ(*joinStringBuf(buf, {"/a", "..", ".."}), "/");
  EXPECT_EQ(*joinStringBuf(buf, {"", "/x", "y"}), "/x/y");
  EXPECT_EQ(*joinStringBuf(buf, {"..", "y"}), "y");
  EXPECT_EQ(*joinStringBuf(buf, {}), "");
}

// The first path is read as a directory, with or without a final slash. From "/p/a/b" to "/p/c"
// the shared directory is /p; leaving b and a takes two "..", then "c" follows. Whole segments are
// compared, so "/p/ab" and "/p/a/x" share /p and not "/p/a". An empty target counts as the root.
TEST(ResolvePath, RelativeTable) {
  struct Case {
    std::string_view from, to, want;
  } cases[] = {
      {"/p/", "/p/src/a.js", "src/a.js"},
      {"/p/src/", "/p/lib/b.js", "../lib/b.js"},
      {"/p/src", "/p/src/a.js", "a.js"},
      {"/p/a/b", "/p/c", "../../c"},
      {"/p/a/b", "/p", "../.."},
      {"/p/a", "/p/a", ""},
      {"/p/ab", "/p/a/x", "../a/x"},
      {"/p/a", "/p/ab/x", "../ab/x"},
      {"/", "/x/y", "x/y"},
      {"/x/y", "/", "../.."},
      {"/p/./a/../b", "/p/b/c", "c"},
      // Paths already normal are compared as they are, the others once
      // normalised: both ways must agree.
      {"/p/", "/p/src/", "src/"},
      {"p/a", "p/b", "../b"},
      {"//p//a", "/p/b", "../b"},
      {"/p/a/.", "/p/a/x", "x"},
      {"/p/a/..", "/p/x", "x"},
      {"///", "/x", "x"},
      {"/x", "", ".."},
      {"/p/a/b/", "/p/a/b/c", "c"},
      {"/p/ab/c", "/p/ab", ".."},
      {"/p/a", "/p/a/", ""},
      {"/p/a/", "/p/a", ""},
      {"/pa", "/pb", "../pb"},
  };
  for (const Case& c : cases) {
    auto got = relative(c.from, c.to);
    ASSERT_TRUE(got.ok());
    EXPECT_EQ(*got, c.want) << c.from << " -> " << c.to;
    // The result lies in the shared relative_to_common_path_buf, so it holds only until that
    // buffer is written again.
    EXPECT_EQ(got->data(), relative_to_common_path_buf.data());
  }
}

// The caller supplies the common directory. After "p/", the first path has "src/" left, which
// costs one "..", and "lib/b.js" follows. In the last row the common text is one slash longer than
// the first path, and both still mean the same directory.
TEST(ResolvePath, RelativeToCommonPath) {
  std::array<char, 64> buf;
  EXPECT_EQ(*relativeToCommonPath("p/", "p/src/", "p/lib/b.js", buf), "../lib/b.js");
  EXPECT_EQ(*relativeToCommonPath("", "a/b", "c", buf), "../../c");
  EXPECT_EQ(*relativeToCommonPath("p/src/", "p/src", "p/src/a.js", buf), "a.js");
}

// The answer is cut back to a separator: "/p/srcx/a.js" and "/p/src/a.js" share the letters
// "/p/src" but give "/p/". A single path, or equal ones, come back whole. It can be longer than an
// input, as "/p/src" beside "/p/src/a.js" gives "/p/src/".
TEST(ResolvePath, LongestCommonPathTable) {
  struct Case {
    std::vector<std::string_view> paths;
    std::string_view want;
  } cases[] = {
      {{"/p/src/a.js", "/p/src/b/c.js"}, "/p/src/"},
      {{"/p/a.js", "/q/b.js"}, "/"},
      {{"/p/src", "/p/src/a.js"}, "/p/src/"},
      {{"/p/x/a.js"}, "/p/x/a.js"},
      {{}, ""},
      {{"/p/src/a.js", "/p/src/a.js"}, "/p/src/a.js"},
      {{"/p/srcx/a.js", "/p/src/a.js"}, "/p/"},
      {{"C:\\p\\a.js", "C:\\p\\b.js"}, "C:\\p\\"},
      {{"a/x", "b/y"}, "/"},
      {{"/p/s/a", "/p/s/b", "/p/t"}, "/p/"},
      {{"/p/src/", "/p/src/a.js"}, "/p/src/"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(longestCommonPath(std::span<const std::string_view>(c.paths)), c.want) << c.want;
  }
}

// Results that do not fit are refused, and nothing is written past the end.
TEST(ResolvePath, BoundsChecked) {
  std::array<char, 16> buf;
  buf.fill('#');
  // Only the first 8 of the 16 bytes are handed out; the '#' marks in the rest show a write past
  // the end.
  std::span<char> small(buf.data(), 8);
  EXPECT_EQ(joinAbsStringBuf("/abc", small, {"defg"}).error(), Error::NameTooLong);  // "/abc/defg" is 9
  // This result is exactly 8 bytes, so it may fill the span with no room for a terminator.
  EXPECT_EQ(*joinAbsStringBuf("/abc", small, {"def"}), "/abc/def");
  EXPECT_EQ(normalizeStringPosixBuf("abcd/efghi", small).error(), Error::NameTooLong);
  // A long input that normalises into a short result fits.
  std::string longer = std::string(40, 'x') + "/../ok";
  EXPECT_EQ(*normalizeStringPosixBuf(longer, small), "ok");
  for (size_t i = 8; i < buf.size(); ++i) EXPECT_EQ(buf[i], '#');

  std::string huge = "/" + std::string(1100, 'a');
  // No buffer is passed, so the functions' own limits apply: 1101 bytes are refused here and 5000
  // below.
  EXPECT_EQ(joinAbsString("/", {huge}).error(), Error::NameTooLong);
  std::string deep(5000, 'b');
  EXPECT_EQ(relative("/", deep).error(), Error::NameTooLong);
}

// A previous result may be passed back in, even though the next call writes
// the same buffer.
TEST(ResolvePath, InputsMayLiveInTheResultBuffer) {
  std::string_view first = *joinAbsString("/p", {"src"});
  std::string_view second = *joinAbsString(first, {"../lib", "x.js"});
  EXPECT_EQ(second, "/p/lib/x.js");
  std::string_view again = *joinAbsString("/q", {second});
  EXPECT_EQ(again, "/p/lib/x.js");
  std::string_view rel = *relative("/p/a/b", "/p/c/d");
  EXPECT_EQ(rel, "../../c/d");
  // Both paths begin with "..", so that step is shared and "../c/d" is left of "../../c/d".
  EXPECT_EQ(*relative("..", rel), "../c/d");
  std::array<char, 32> buf;
  std::string_view n = *normalizeStringBuf("a/./b/../c/", buf);
  // Here n is "a/c/" at the start of buf, so input and output overlap while the final slash is
  // dropped.
  EXPECT_EQ(*normalizeStringPosixBuf(n, buf), "a/c");
}

}  // namespace
}  // namespace tolvik::resolver::resolve_path

namespace tolvik::resolver::resolve_path {
namespace {

// A plain model of normalisation: a stack of kept segments.
std::string modelNormalize(std::string_view path, Normalize mode) {
  std::vector<std::string> kept;
  size_t climbs = 0;
  size_t i = 0;
  // The test is <= so that i may equal the size, where the piece after a final slash is empty and
  // skipped; i then becomes size + 1 and the loop ends.
  while (i <= path.size()) {
    size_t slash = path.find('/', i);
    if (slash == std::string_view::npos) slash = path.size();
    std::string seg(path.substr(i, slash - i));
    i = slash + 1;
    if (seg.empty() || seg == ".") continue;
    if (seg == "..") {
      if (!kept.empty()) {
        kept.pop_back();
      } else if (mode != Normalize::posix) {
        ++climbs;
      }
      continue;
    }
    kept.push_back(seg);
  }
  std::string out;
  // A climb is counted only while kept is empty, so writing all climbs before the kept segments
  // preserves their order.
  for (size_t c = 0; c < climbs; ++c) out += out.empty() ? ".." : "/..";
  for (const std::string& k : kept) out += (out.empty() ? "" : "/") + k;
  // An empty result gets no slash, since "/" would turn "a/../" into the root.
  if (mode == Normalize::keep_trailing && !out.empty() && !path.empty() && path.back() == '/') out += "/";
  return out;
}

TEST(ResolvePath, NormalizeAgreesWithAModel) {
  const char* pieces[] = {"a", "bb", ".", "..", "", "ccc", "..", "x.js"};
  uint64_t x = 0x9E3779B97F4A7C15ull;
  for (int n = 0; n < 3000; ++n) {
    std::string path;
    // A xorshift step: a state that is not zero never becomes zero, so the sequence does not get
    // stuck.
    x ^= x << 13;
    x ^= x >> 7;
    x ^= x << 17;
    int count = static_cast<int>(x % 9);
    if (x & 0x100) path = "/";
    for (int k = 0; k < count; ++k) {
      // Piece k uses the three bits from 3k + 10 up, so eight pieces take bits 10 to 33, clear of
      // bits 8 and 9, which decide the leading and final slash.
      path += pieces[(x >> (3 * k + 10)) % 8];
      if (k + 1 < count || (x & 0x200)) path += "/";
    }
    for (Normalize mode : {Normalize::posix, Normalize::keep_parent, Normalize::keep_trailing}) {
      std::string want = modelNormalize(path, mode);
      // The longest path is a slash and eight times "x.js/", 41 bytes, so 64 are enough.
      std::array<char, 64> big;
      auto got = normalizeInto(path, big, mode);
      ASSERT_TRUE(got.ok()) << path;
      EXPECT_EQ(*got, want) << path;
      // A buffer that fits the result exactly but not every intermediate text.
      std::vector<char> exact(want.size());
      auto tight = normalizeInto(path, exact, mode);
      ASSERT_TRUE(tight.ok()) << path;
      EXPECT_EQ(*tight, want) << path;
      // One byte less must be refused, not cut short. An empty result is left out because its size
      // minus one would wrap round.
      if (!want.empty()) {
        std::vector<char> short_by_one(want.size() - 1);
        EXPECT_EQ(normalizeInto(path, short_by_one, mode).error(), Error::NameTooLong) << path;
      }
    }
  }
}

// Joining parts onto a directory is normalising the text they make together,
// whether a part is copied whole or step by step.
TEST(ResolvePath, JoinAbsAgreesWithAModel) {
  // No piece starts with a slash, so none replaces the directory and joining the texts with "/"
  // gives the right model input.
  const char* pieces[] = {"a", "bb/c", "..", "../..", ".", "./x", "d/../e", "", "f/", "node_modules/.bin"};
  uint64_t x = 0x51AF9E6D2C3B4A1Full;
  for (int n = 0; n < 3000; ++n) {
    x ^= x << 13;
    x ^= x >> 7;
    x ^= x << 17;
    std::vector<std::string_view> parts;
    std::string joined = "/work/p";
    int count = static_cast<int>(x % 4) + 1;
    for (int k = 0; k < count; ++k) {
      parts.push_back(pieces[(x >> (4 * k + 8)) % 10]);
      joined += "/";
      joined += parts.back();
    }
    auto got = joinAbsString("/work/p", Parts(parts));
    ASSERT_TRUE(got.ok()) << joined;
    // The model returns no leading slash, so it is added here; a path that climbs all the way
    // becomes "/".
    EXPECT_EQ(*got, "/" + modelNormalize(joined, Normalize::posix)) << joined;
  }
}

// A path's segments, each checked on its own: what segmentsAreNormal must
// answer, sixteen bytes at a step or not.
bool modelSegmentsAreNormal(std::string_view path) {
  // For "a/b/" the index reaches the end after "b", so one final slash is accepted. "a//" is
  // refused, as its second segment is empty.
  for (size_t i = 0; i < path.size();) {
    size_t slash = path.find('/', i);
    std::string_view seg = path.substr(i, (slash == std::string_view::npos ? path.size() : slash) - i);
    if (seg.empty() || seg == "." || seg == "..") return false;
    if (slash == std::string_view::npos) break;
    i = slash + 1;
  }
  return true;
}

// "work/shared/corpus/" is 19 bytes long, so in the rows that start with it the bad segment lies
// beyond the first sixteen bytes.
TEST(ResolvePath, SegmentsAreNormalAgreesWithAModel) {
  struct Case {
    std::string_view path;
    bool normal;
  } cases[] = {
      {"", true},
      {"a/b/", true},
      {"/a", false},
      {".", false},
      {"..", false},
      {"...", true},
      {"node_modules/.bin/x", true},
      {"work/shared/corpus/./x", false},
      {"work/shared/corpus/../x", false},
      {"work/shared/corpus//x", false},
      {"work/shared/corpus/x/..", false},
      {"work/shared/corpus/x/.", false},
      {"abcdefghijklmno//p", false},   // the second "/" starts the next sixteen bytes
      {"abcdefghijklmno/.", false},
      {"abcdefghijklmno/.a", true},
  };
  for (const Case& c : cases) EXPECT_EQ(segmentsAreNormal(c.path), c.normal) << c.path;

  // The last piece has 14 letters; with its slash it fills 15 bytes, so a ".." after it at the
  // start of a path straddles the sixteen-byte step.
  const char* pieces[] = {"a", ".", "..", "", "...", ".git", "components", "x.tsx", "abcdefghijklmn"};
  uint64_t x = 0x2545F4914F6CDD1Dull;
  for (int n = 0; n < 5000; ++n) {
    x ^= x << 13;
    x ^= x >> 7;
    x ^= x << 17;
    std::string path;
    int count = static_cast<int>(x % 8) + 1;
    for (int k = 0; k < count; ++k) {
      if (k > 0) path += "/";
      path += pieces[(x >> (4 * k + 8)) % 9];
    }
    if (x & 0x4) path += "/";
    EXPECT_EQ(segmentsAreNormal(path), modelSegmentsAreNormal(path)) << path;
  }
}

}  // namespace
}  // namespace tolvik::resolver::resolve_path
