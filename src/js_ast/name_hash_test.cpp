#include "js_ast/name_hash.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <set>
#include <string>

namespace tolvik::js_ast {
namespace {

// Names that differ in a single run of bytes, wherever it lies, get hashes
// of their own: generated code has many long names that share their start,
// their middle and their end, and equal hashes would put them all in one
// probe chain.
TEST(NameHash, NamesDifferingAnywhereSpread) {
  for (size_t length : {5u, 12u, 20u, 24u, 25u, 40u, 90u}) {
    for (size_t at = 0; at + 4 <= length; at += 3) {
      std::set<uint32_t> hashes;
      std::string name(length, 'x');
      for (int i = 0; i < 1000; i++) {
        std::string digits = std::to_string(1000 + i);
        name.replace(at, 4, digits);
        hashes.insert(static_cast<uint32_t>(nameHash(name)));
      }
      EXPECT_GE(hashes.size(), 995u) << "length " << length << ", bytes from " << at;
    }
  }
}

TEST(NameHash, LengthAndEveryByteCount) {
  EXPECT_NE(nameHash(""), nameHash(std::string_view("\0", 1)));
  EXPECT_NE(nameHash("ab"), nameHash("abb"));
  EXPECT_NE(nameHash("abcdefgh"), nameHash(std::string_view("abcdefgh\0", 9)));
  std::string a(64, 'a');
  std::string b = a;
  b[31] = 'b';
  EXPECT_NE(nameHash(a), nameHash(b));
}

}  // namespace
}  // namespace tolvik::js_ast
