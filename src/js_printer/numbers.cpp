#include "js_printer/numbers.h"

#include <charconv>
#include <cstdint>
#include <cstring>

namespace tolvik::js_printer {

namespace {

// Integers below two to the 53rd are exact doubles whose neighbours are at
// most one apart, so their plain decimal digits are also the shortest text
// that reads back as the same double.
constexpr double kExactIntegerLimit = 9007199254740992.0;

size_t formatInteger(uint64_t v, char* out) {
  size_t n = 1;
  for (uint64_t rest = v; rest >= 10; rest /= 10) n++;
  for (size_t i = n; i-- > 0; v /= 10) out[i] = static_cast<char>('0' + v % 10);
  return n;
}

}  // namespace

size_t formatNonNegativeFloat(double value, char* out) {
  if (value < kExactIntegerLimit) {
    uint64_t whole = static_cast<uint64_t>(value);
    if (static_cast<double>(whole) == value) return formatInteger(whole, out);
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
