#pragma once
// Number digits as the printer writes them: the shortest decimal digits that
// read back as the same double, laid out positionally, never with an
// exponent.
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace tolvik::js_printer {

// The longest text formatNonNegativeFloat writes (five times ten to the
// minus 324th takes 326 bytes).
inline constexpr size_t kMaxNumberText = 400;

// The room formatInteger needs: the longest u64 has twenty digits.
inline constexpr size_t kMaxIntegerText = 20;

// Two decimal digits for each number below a hundred.
inline constexpr std::array<char, 200> kDigitPairs = [] {
  std::array<char, 200> pairs{};
  for (int i = 0; i < 100; i++) {
    pairs[2 * i] = static_cast<char>('0' + i / 10);
    pairs[2 * i + 1] = static_cast<char>('0' + i % 10);
  }
  return pairs;
}();

// The decimal digits of v; out has room for kMaxIntegerText bytes whatever
// v is. A 32-bit v divides in 32-bit steps.
template <class Unsigned>
inline size_t formatInteger(Unsigned v, char* out) {
  if (v < 10) {
    out[0] = static_cast<char>('0' + v);
    return 1;
  }
  if (v < 100) {
    std::memcpy(out, &kDigitPairs[2 * v], 2);
    return 2;
  }
  // Two digits at a time from the end of a scratch area, then one
  // fixed-size copy.
  char digits[2 * kMaxIntegerText];
  char* p = digits + kMaxIntegerText;
  for (; v >= 100; v /= 100) {
    p -= 2;
    std::memcpy(p, &kDigitPairs[2 * (v % 100)], 2);
  }
  if (v >= 10) {
    p -= 2;
    std::memcpy(p, &kDigitPairs[2 * v], 2);
  } else {
    *--p = static_cast<char>('0' + v);
  }
  std::memcpy(out, p, kMaxIntegerText);
  return static_cast<size_t>(digits + kMaxIntegerText - p);
}

// Writes the digits of a finite, non-negative value into out (at least
// kMaxNumberText bytes) and returns their length.
size_t formatNonNegativeFloat(double value, char* out);

}  // namespace tolvik::js_printer
