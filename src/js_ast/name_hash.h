#pragma once
// The hash of a name: the scopes' member maps and the visit pass's bindings
// use the same one, so a hash kept beside a member serves both.
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

namespace tolvik::js_ast {

// One wide multiply, its halves folded: the mix wyhash uses.
[[gnu::always_inline]] inline uint64_t wideMix(uint64_t a, uint64_t b) {
  unsigned __int128 m = static_cast<unsigned __int128>(a) * b;
  return static_cast<uint64_t>(m) ^ static_cast<uint64_t>(m >> 64);
}

// Names in source code are short: a few words of the name mixed with one
// wide multiply (the mix wyhash uses), inline. Up to 24 bytes the first, the
// middle and the last word cover every byte.
[[gnu::always_inline]] inline uint64_t nameHash(std::string_view name) {
  const auto* p = reinterpret_cast<const unsigned char*>(name.data());
  const size_t n = name.size();
  uint64_t a = 0, b = 0;
  if (n >= 8) {
    std::memcpy(&a, p, 8);
    std::memcpy(&b, p + n - 8, 8);
    if (n > 24) {
      // Every word between the first and the last, so that generated names
      // that differ only deep inside still spread over a table.
      for (size_t i = 8; i + 8 < n; i += 8) {
        uint64_t word;
        std::memcpy(&word, p + i, 8);
        a = std::rotl((a ^ word) * 0x9E3779B97F4A7C15ull, 29);
      }
    } else if (n > 16) {
      uint64_t mid;
      std::memcpy(&mid, p + n / 2 - 4, 8);
      a ^= mid * 0x9E3779B97F4A7C15ull;
    }
  } else if (n >= 4) {
    uint32_t lo, hi;
    std::memcpy(&lo, p, 4);
    std::memcpy(&hi, p + n - 4, 4);
    a = lo;
    b = hi;
  } else if (n > 0) {
    a = (uint64_t{p[0]} << 16) | (uint64_t{p[n >> 1]} << 8) | p[n - 1];
  }
  return wideMix(a ^ 0xa0761d6478bd642full, b ^ 0xe7037ed1a0b428dbull ^ n);
}

}  // namespace tolvik::js_ast
