// Header blocks, entity tags and the conditional answer.
#include "http/headers.h"

#include <gtest/gtest.h>
#include <wyhash/wyhash.h>

#include <string>
#include <vector>

namespace tolvik::http {
namespace {

// The text is copied into a string because the view points into out, which is destroyed on return.
std::string block(const std::vector<Header>& headers, size_t size = kHeaderBlockSize) {
  std::vector<char> out(size);
  return std::string(formatHeaderBlock(headers, out));
}

TEST(HeaderBlock, FormatsInOrderAndEndsWithABlankLine) {
  EXPECT_EQ(block({}), "\r\n");
  EXPECT_EQ(block({{"Content-Type", "image/png"}, {"Connection", "keep-alive"}, {"Content-Length", "10"}}),
            "Content-Type: image/png\r\nConnection: keep-alive\r\nContent-Length: 10\r\n\r\n");
}

TEST(HeaderBlock, IsCutAtTheBufferSize) {
  // 5000 bytes exceed the 4096-byte block: after the 8 bytes of name and separator, 4088 bytes of
  // the value fit and nothing else does.
  std::string long_value(5000, 'v');
  std::string cut = block({{"X-Long", long_value}, {"After", "dropped"}});
  ASSERT_EQ(cut.size(), kHeaderBlockSize);
  EXPECT_EQ(cut.substr(0, 8), "X-Long: ");
  EXPECT_EQ(cut.find("After"), std::string::npos);
  // A block that fills the buffer exactly keeps every byte.
  std::string exact_value(kHeaderBlockSize - std::string("A: \r\n\r\n").size(), 'x');
  // The fixed text takes 7 bytes, so a value of 4089 fills all 4096.
  EXPECT_EQ(block({{"A", exact_value}}), "A: " + exact_value + "\r\n\r\n");
  // The final blank line is cut too when nothing is left for it.
  EXPECT_EQ(block({{"A", "b"}}, 6), "A: b\r\n");
}

// Gets the expected digits from snprintf, independently of the code under test; 16 digits and the
// terminator fill buf.
std::string hexUpper(uint64_t v) {
  char buf[17];
  snprintf(buf, sizeof buf, "%llX", static_cast<unsigned long long>(v));
  return buf;
}

TEST(ETag, StrongIsTheHashOfTheBytes) {
  char out[kETagBufferSize];
  // Empty input is included because its hash must come out as a tag too.
  for (std::string_view bytes : {std::string_view(""), std::string_view("export default 1;\n")}) {
    EXPECT_EQ(strongETag(bytes, out), hexUpper(wyhash(bytes.data(), bytes.size(), 1, _wyp)));
  }
}

TEST(ETag, WeakHashesPathSizeAndModificationTime) {
  char out[kETagBufferSize];
  std::string fed = "/p/public/logo.png";
  uint64_t size = 10;
  int64_t mtime = 1700000000123456789;
  std::string concat = fed;
  // The expected input is built byte by byte, lowest first, so it does not depend on the host's
  // byte order: size 10 becomes 0A and seven zero bytes.
  for (int i = 0; i < 8; i++) concat.push_back(static_cast<char>((size >> (8 * i)) & 0xff));
  for (int i = 0; i < 8; i++) concat.push_back(static_cast<char>((uint64_t(mtime) >> (8 * i)) & 0xff));
  // Copied into a string, since the calls below write their tags into the same out.
  std::string tag(weakETag(fed, size, mtime, out));
  EXPECT_EQ(tag, "W/" + hexUpper(wyhash(concat.data(), concat.size(), 1, _wyp)));
  // Capitals only, no leading zeros, no quotes.
  EXPECT_EQ(tag.find_first_of("abcdef\""), std::string::npos);
  EXPECT_NE(tag[2], '0');
  // A change of size or of time alone gives another tag.
  EXPECT_NE(std::string(weakETag(fed, size + 1, mtime, out)), tag);
  EXPECT_NE(std::string(weakETag(fed, size, mtime + 1, out)), tag);
  // Size and time are unchanged, so only the path can make the difference.
  EXPECT_NE(std::string(weakETag("/p/public/logo.jpg", size, mtime, out)), tag);
}

TEST(ETag, OnlyTheFirstIfNoneMatchCounts) {
  // The entries point at the characters of the string literals, which outlive the vector of pairs.
  auto h = [](std::vector<std::pair<std::string_view, std::string_view>> pairs) {
    std::vector<PhrHeader> out;
    for (auto& [n, v] : pairs) out.push_back({n.data(), n.size(), v.data(), v.size()});
    return out;
  };
  struct Case {
    std::vector<PhrHeader> headers;
    bool matches;
  };
  // The quoted and the lower-case tag fail because values are compared exactly, while the case of
  // the name is ignored. With two headers the first value, X, decides although the second would
  // match.
  for (const Case& c : std::vector<Case>{
           {h({}), false},
           {h({{"If-None-Match", "ABC"}}), true},
           {h({{"if-none-match", "ABC"}}), true},
           {h({{"If-None-Match", "\"ABC\""}}), false},
           {h({{"If-None-Match", "abc"}}), false},
           {h({{"If-None-MatcX", "ABC"}}), false},
           {h({{"If-None-Match", "X"}, {"If-None-Match", "ABC"}}), false},
           {h({{"Host", "x"}, {"If-None-Match", "ABC"}}), true},
       }) {
    EXPECT_EQ(matchesIfNoneMatch(c.headers, "ABC"), c.matches);
  }
}

}  // namespace
}  // namespace tolvik::http
