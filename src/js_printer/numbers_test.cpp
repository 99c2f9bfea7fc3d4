#include "js_printer/numbers.h"

#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

namespace tolvik::js_printer {
namespace {

std::string format(double v) {
  char buf[kMaxNumberText];
  return std::string(buf, formatNonNegativeFloat(v, buf));
}

TEST(Numbers, PositionalDigits) {
  struct Case {
    double value;
    const char* text;
  } cases[] = {
      {0, "0"},
      {1, "1"},
      {1.5, "1.5"},
      {100, "100"},
      {1e21, "1000000000000000000000"},
      {0.1, "0.1"},
      {1e-7, "0.0000001"},
      {9007199254740992.0, "9007199254740992"},
      {123.456, "123.456"},
      {0.000123, "0.000123"},
      {12345678901234567890.0, "12345678901234567000"},
  };
  for (const Case& c : cases) EXPECT_EQ(format(c.value), c.text);
}

// Every text must read back as the very same double, also where the plain
// positional form runs to hundreds of digits.
TEST(Numbers, ReadsBackExactly) {
  double values[] = {1.7976931348623157e308, 5e-324, 2.2250738585072014e-308, 1e80, 1e-78, 0.1 + 0.2,
                     1.0 / 3, 4.35, 1e300 * 7, 6.02214076e23, 3.141592653589793};
  for (double v : values) {
    std::string text = format(v);
    EXPECT_EQ(text.find('e'), std::string::npos) << text;
    EXPECT_EQ(std::strtod(text.c_str(), nullptr), v) << text;
    EXPECT_LT(text.size(), kMaxNumberText);
  }
  EXPECT_EQ(format(1.7976931348623157e308).size(), 309u);
  EXPECT_EQ(format(5e-324).size(), 326u);
}

// Whole numbers below two to the 53rd take a digit loop of their own; it must
// agree with the shortest round-trip digits on both sides of every boundary.
TEST(Numbers, WholeNumbersMatchShortestDigits) {
  std::vector<double> values = {0, 1, 9, 10, 99, 100, 65535, 4294967295.0, 4294967296.0, 1e15, 1e15 + 1,
                                999999999999999.0, 9007199254740991.0, 9007199254740992.0, 9007199254740994.0,
                                1e16, 1e21, 1e22};
  uint64_t x = 88172645463325252u;
  for (int i = 0; i < 2000; i++) {
    x ^= x << 13;
    x ^= x >> 7;
    x ^= x << 17;
    values.push_back(static_cast<double>(x >> (11 + i % 53)));
  }
  for (double v : values) {
    char fixed[kMaxNumberText];
    std::to_chars_result r = std::to_chars(fixed, fixed + sizeof fixed, v, std::chars_format::fixed);
    std::string text = format(v);
    if (v < 9007199254740992.0) {
      EXPECT_EQ(text, std::string(fixed, r.ptr)) << v;
    }
    EXPECT_EQ(std::strtod(text.c_str(), nullptr), v) << text;
  }
}

// Fractions below a million with up to six decimals take a path of their
// own (m / 10^k divided back); it must give the shortest round-trip digits,
// as the general path does, and leave the rest to it.
TEST(Numbers, ShortFractionsMatchShortestDigits) {
  std::vector<double> values = {0.5, 0.25, 0.125, 0.1, 0.2, 0.3, 0.7, 1.1, 2.675, 1.005, 0.000001, 0.0000015,
                                999999.5, 999999.999999, 0.1 + 0.2, 1.0 / 3, 123456.789012, 5e-324, 1e-7};
  uint64_t x = 88172645463325252u;
  for (int i = 0; i < 20000; i++) {
    x ^= x << 13;
    x ^= x >> 7;
    x ^= x << 17;
    static constexpr double kPowers[] = {1, 10, 100, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8};
    values.push_back(static_cast<double>(x % 1000000000000u) / kPowers[(x >> 40) % 9]);
    values.push_back(static_cast<double>(x >> 11) / 9007199254740992.0 * 1e6);
  }
  for (double v : values) {
    char fixed[kMaxNumberText];
    std::to_chars_result r = std::to_chars(fixed, fixed + sizeof fixed, v, std::chars_format::fixed);
    EXPECT_EQ(format(v), std::string(fixed, r.ptr)) << v;
  }
}

}  // namespace
}  // namespace tolvik::js_printer
