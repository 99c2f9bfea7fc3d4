#include "js_printer/numbers.h"

#include <array>
#include <charconv>
#include <cstdint>
#include <cstring>

namespace tolvik::js_printer {

namespace {

// Integers below two to the 53rd are exact doubles whose neighbours are at
// most one apart, so their plain decimal digits are also the shortest text
// that reads back as the same double.
constexpr double kExactIntegerLimit = 9007199254740992.0;

// Short fractions below a million (0.5, 1.25, 0.001): the first m / 10^k,
// k = 1..6, that divides back to exactly the value. Below a million a double
// is finer than 10^-10, so at most one such m fits each k, and the smallest k
// is the shortest text; a miss that still matched at a later k would end in a
// zero, and that case goes to the general path. Returns 0 when none fits.
size_t formatShortFraction(double value, char* out) {
  static constexpr double kPowers[] = {1, 10, 100, 1e3, 1e4, 1e5, 1e6};
  if (!(value < 1e6)) return 0;
  for (int k = 1; k <= 6; k++) {
    const int64_t m = static_cast<int64_t>(value * kPowers[k] + 0.5);
    if (static_cast<double>(m) / kPowers[k] != value) continue;
    if (m % 10 == 0) return 0;
    char digits[24];
    const size_t n = formatInteger(static_cast<uint64_t>(m), digits);
    const size_t fraction = static_cast<size_t>(k);
    size_t len = 0;
    if (n > fraction) {
      std::memcpy(out, digits, n - fraction);
      len = n - fraction;
    } else {
      out[len++] = '0';
    }
    out[len++] = '.';
    for (size_t z = n; z < fraction; z++) out[len++] = '0';
    const size_t tail = n > fraction ? fraction : n;
    std::memcpy(out + len, digits + n - tail, tail);
    return len + tail;
  }
  return 0;
}

}  // namespace

size_t formatNonNegativeFloat(double value, char* out) {
  if (value < kExactIntegerLimit) {
    // Signed conversions: one instruction each way (the value is below 2^53).
    const int64_t whole = static_cast<int64_t>(value);
    if (static_cast<double>(whole) == value) return formatInteger(static_cast<uint64_t>(whole), out);
    if (size_t len = formatShortFraction(value, out)) return len;
  }
  // The shortest round-trip form in scientific notation: d[.ddd]e±x.
  char sci[40];
  std::to_chars_result r = std::to_chars(sci, sci + sizeof sci, value, std::chars_format::scientific);
  char digits[24];
  size_t n = 0;
  const char* p = sci;
  for (; p < r.ptr && *p != 'e'; p++)
    if (*p != '.') digits[n++] = *p;
  int exp10 = 0;
  std::from_chars(p + 1 + (p[1] == '+'), r.ptr, exp10);
  // value = 0.d1d2...dn times ten to the e.
  int e = exp10 + 1;
  size_t len = 0;
  if (e > 0) {
    size_t whole = static_cast<size_t>(e) < n ? static_cast<size_t>(e) : n;
    std::memcpy(out, digits, whole);
    len = whole;
    if (static_cast<size_t>(e) > n) {
      std::memset(out + len, '0', e - n);
      len += e - n;
    }
    if (whole < n) {
      out[len++] = '.';
      std::memcpy(out + len, digits + whole, n - whole);
      len += n - whole;
    }
  } else {
    out[len++] = '0';
    out[len++] = '.';
    std::memset(out + len, '0', -e);
    len += -e;
    std::memcpy(out + len, digits, n);
    len += n;
  }
  return len;
}

}  // namespace tolvik::js_printer
