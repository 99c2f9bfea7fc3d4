/*
 * Runs printBundle on real files, because it works on descriptors and compares the code length
 * with the file's size. Each input is put together from prefix() plus a body, and printed()
 * returns either the copied bytes or the error. The write failure needs an unusual output
 * descriptor, so its test opens its own files.
 */
#include "node_module_bundle/node_module_bundle.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>

#include "fs/test_dir.h"

namespace tolvik::node_module_bundle {
namespace {

// Builds the 28-byte prefix: 23 bytes of first line, four length bytes with the lowest first, then
// the line feed at byte 27. For 4096 the length bytes are 00 10 00 00.
std::string prefix(uint32_t code_length) {
  std::string p = "#!/usr/bin/env tolvik\n\n";
  for (int i = 0; i < 4; i++) p.push_back(char(code_length >> (8 * i)));
  p.push_back('\n');
  return p;
}

// Runs printBundle on a file holding `contents`; what it wrote.
Result<std::string> printed(const std::string& contents) {
  fs::testing::TestDir dir;
  dir.file("b.jsbundle", contents);
  int in = open(dir.at("b.jsbundle").c_str(), O_RDONLY);
  dir.file("out", "");
  int out = open(dir.at("out").c_str(), O_WRONLY | O_TRUNC);
  Status s = NodeModuleBundle::printBundle(in, out);
  close(in);
  close(out);
  if (!s.ok()) return s.error();
  int back = open(dir.at("out").c_str(), O_RDONLY);
  std::string got;
  char buf[4096];
  for (ssize_t n; (n = read(back, buf, sizeof buf)) > 0;) got.append(buf, size_t(n));
  close(back);
  return got;
}

TEST(PrintBundle, CopiesExactlyTheCodeRegion) {
  std::string big(10000, 'x');
  // The letters repeat every 26 bytes, which does not divide 4096, so a copy block that is lost or
  // repeated changes the result.
  for (size_t i = 0; i < big.size(); i++) big[i] = char('a' + i % 26);
  struct Case {
    std::string file;
    std::string expected;
  };
  const Case cases[] = {
      {prefix(5) + "codes" + "HEADER", "codes"},
      {prefix(0) + "HEADER", ""},
      // A code length that ends exactly at the end of the file.
      {prefix(5) + "short", "short"},
      // Several copy blocks, header bytes after the code left out.
      {prefix(uint32_t(big.size())) + big + std::string(5000, 'H'), big},
      {prefix(4096) + big.substr(0, 4096) + "HH", big.substr(0, 4096)},
  };
  for (const Case& c : cases) {
    Result<std::string> got = printed(c.file);
    ASSERT_TRUE(got.ok());
    EXPECT_EQ(*got, c.expected);
  }
}

TEST(PrintBundle, FileShorterThanItsPrefixIsRefused) {
  // These hold 0, 14 and 27 bytes; the last is just one byte short of a prefix.
  for (std::string file : {std::string(), std::string("#!/usr/bin/env"), prefix(0).substr(0, 27)}) {
    Result<std::string> got = printed(file);
    ASSERT_FALSE(got.ok());
    EXPECT_EQ(got.error(), Error::JSBundleBadHeaderTooShort);
  }
}

// A file that is no bundle is refused before anything is written.
TEST(PrintBundle, FileThatIsNoBundleIsRefused) {
  std::string other_first_line = prefix(3) + "abc";
  // The length still fits the file, so only the first-line check can refuse it.
  other_first_line[2] = 'X';
  std::string no_line_feed = prefix(3) + "abc";
  no_line_feed[27] = ' ';
  // The first text has 39 bytes, enough to pass the length check and reach the header check. The
  // last length must be read as unsigned: as a negative number it would not exceed the zero bytes
  // left.
  struct Case {
    std::string file;
    Error error;
  } cases[] = {
      {"random bytes that are no bundle at all\n", Error::JSBundleBadHeader},
      {other_first_line, Error::JSBundleBadHeader},
      {no_line_feed, Error::JSBundleBadHeader},
      {prefix(100) + "short", Error::JSBundleCodePastEnd},
      {prefix(0xffffffff), Error::JSBundleCodePastEnd},
  };
  for (const Case& c : cases) {
    Result<std::string> got = printed(c.file);
    ASSERT_FALSE(got.ok()) << c.file;
    EXPECT_EQ(got.error(), c.error) << c.file;
  }
}

TEST(PrintBundle, WriteErrorIsReturned) {
  fs::testing::TestDir dir;
  dir.file("b.jsbundle", prefix(3) + "abc");
  int in = open(dir.at("b.jsbundle").c_str(), O_RDONLY);
  // The bundle itself is valid, so the failure has to come from writing to a read-only descriptor.
  int out = open(dir.at("b.jsbundle").c_str(), O_RDONLY);  // not writable
  EXPECT_FALSE(NodeModuleBundle::printBundle(in, out).ok());
  close(in);
  close(out);
}

}  // namespace
}  // namespace tolvik::node_module_bundle
