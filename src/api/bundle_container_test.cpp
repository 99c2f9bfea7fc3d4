/*
 * Encodes a sample container and reads it back field by field, then checks that absent fields
 * vanish and that a descriptor receives the same bytes as a buffer.
 */
#include "api/bundle_container.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <string>

namespace tolvik::api {
namespace {

// Reads the encoding back, as a consumer of the file would.
struct Reader {
  // Held by reference, so the vector must outlive the reader.
  const std::vector<uint8_t>& in;
  size_t at = 0;
  // at() throws past the end, so an encoding cut short fails the test.
  uint8_t u8() { return in.at(at++); }
  uint32_t u32() {
    uint32_t v = 0;
    for (int i = 0; i < 4; i++) v |= uint32_t(in.at(at++)) << (8 * i);
    return v;
  }
  std::string bytes() {
    uint32_t n = u32();
    std::string s(in.begin() + long(at), in.begin() + long(at + n));
    at += n;
    return s;
  }
};

JavascriptBundleContainer sample() {
  JavascriptBundleContainer c;
  c.bundle_format_version = 1;
  // Four different bytes, so a wrong byte order would show.
  c.code_length = 0x01020304;
  JavascriptBundle b;
  b.modules.push_back({{6, 12}, 0, 40, 0});
  b.modules.push_back({{18, 10}, 40, 7, 0});
  // The name is bytes 0 to 4 of the strings below, "react", and the version is byte 5, "1". The
  // last two numbers cover both modules.
  b.packages.push_back({{0, 5}, {5, 1}, 0xdeadbeef, 0, 2});
  b.etag = {1, 2, 3, 4, 5, 6, 7, 8};
  b.generated_at = 77;
  b.import_from_name = "node_modules.jsbundle";
  std::string strings = "react1react/index.jsreact/a.js";
  b.manifest_string.assign(strings.begin(), strings.end());
  c.bundle = b;
  return c;
}

TEST(BundleContainer, FieldsInTagOrderClosedByZero) {
  std::vector<uint8_t> out;
  sample().encodeInto(out);
  Reader r{out};
  EXPECT_EQ(r.u8(), 1);
  EXPECT_EQ(r.u32(), 1u);
  EXPECT_EQ(r.u8(), 2);
  ASSERT_EQ(r.u32(), 2u);  // modules
  EXPECT_EQ(r.u32(), 6u);
  EXPECT_EQ(r.u32(), 12u);
  EXPECT_EQ(r.u32(), 0u);
  EXPECT_EQ(r.u32(), 40u);
  EXPECT_EQ(r.u32(), 0u);
  // Skips the second module: path offset and length, code offset and length, package id.
  for (int i = 0; i < 5; i++) r.u32();
  ASSERT_EQ(r.u32(), 1u);  // packages
  EXPECT_EQ(r.u32(), 0u);
  EXPECT_EQ(r.u32(), 5u);
  EXPECT_EQ(r.u32(), 5u);
  EXPECT_EQ(r.u32(), 1u);
  EXPECT_EQ(r.u32(), 0xdeadbeefu);
  EXPECT_EQ(r.u32(), 0u);
  EXPECT_EQ(r.u32(), 2u);
  EXPECT_EQ(r.bytes(), std::string("\1\2\3\4\5\6\7\10"));
  EXPECT_EQ(r.u32(), 77u);
  // The dependencies hash was left empty, yet its zero count is still written.
  EXPECT_EQ(r.bytes(), "");
  EXPECT_EQ(r.bytes(), "node_modules.jsbundle");
  EXPECT_EQ(r.bytes(), "react1react/index.jsreact/a.js");
  EXPECT_EQ(r.u8(), 3);
  EXPECT_EQ(r.u32(), 0x01020304u);
  EXPECT_EQ(r.u8(), 0);
  // Nothing may follow the closing zero.
  EXPECT_EQ(r.at, out.size());
}

TEST(BundleContainer, AbsentFieldsAreLeftOut) {
  std::vector<uint8_t> out;
  JavascriptBundleContainer c;
  c.code_length = 5;
  c.encodeInto(out);
  EXPECT_EQ(out, (std::vector<uint8_t>{3, 5, 0, 0, 0, 0}));
}

TEST(BundleContainer, WritingToADescriptorGivesTheSameBytes) {
  std::vector<uint8_t> expected;
  sample().encodeInto(expected);
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  // Nobody reads until encode returns, so this relies on the small sample fitting in the pipe's
  // buffer.
  ASSERT_TRUE(sample().encode(fds[1]).ok());
  // With the write end closed, read returns 0 after the last byte and the loop below ends.
  close(fds[1]);
  // The 16 spare bytes let surplus output show up as a difference.
  std::vector<uint8_t> got(expected.size() + 16);
  size_t n = 0;
  for (ssize_t r; (r = read(fds[0], got.data() + n, got.size() - n)) > 0;) n += size_t(r);
  close(fds[0]);
  got.resize(n);
  EXPECT_EQ(got, expected);
  // A closed descriptor's error comes back.
  EXPECT_FALSE(sample().encode(fds[1]).ok());
}

}  // namespace
}  // namespace tolvik::api
