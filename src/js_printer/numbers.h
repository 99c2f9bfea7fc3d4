#pragma once
// Number digits as the printer writes them: the shortest decimal digits that
// read back as the same double, laid out positionally, never with an
// exponent.
#include <cstddef>

namespace tolvik::js_printer {

// The longest text formatNonNegativeFloat writes (five times ten to the
// minus 324th takes 326 bytes).
inline constexpr size_t kMaxNumberText = 400;

// Writes the digits of a finite, non-negative value into out (at least
// kMaxNumberText bytes) and returns their length.
size_t formatNonNegativeFloat(double value, char* out);

}  // namespace tolvik::js_printer
