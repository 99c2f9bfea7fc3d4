#pragma once
// NameFilter: one bit per class of names (length, first and last byte) that
// a table holds, so that the many names no table holds are turned away
// without hashing. A clear bit means "not in the table"; a set bit means
// "look it up".
#include <array>
#include <cstdint>
#include <string_view>

namespace tolvik::defines {

class NameFilter {
 public:
  constexpr void add(std::string_view name) {
    uint32_t at = slot(name);
    bits_[at >> 6] |= uint64_t{1} << (at & 63);
  }
  constexpr bool mayContain(std::string_view name) const {
    uint32_t at = slot(name);
    return (bits_[at >> 6] >> (at & 63)) & 1;
  }

 private:
  static constexpr uint32_t kShift = 12;
  static constexpr uint32_t kBits = 1u << kShift;
  static constexpr uint32_t slot(std::string_view name) {
    if (name.empty()) return 0;
    uint32_t key = (static_cast<uint32_t>(name.size()) & 0xff) | static_cast<uint32_t>(static_cast<unsigned char>(name.front())) << 8 |
                   static_cast<uint32_t>(static_cast<unsigned char>(name.back())) << 16;
    // The top bits of a multiplicative hash spread neighbouring keys.
    return (key * 0x9E3779B1u) >> (32 - kShift);
  }
  std::array<uint64_t, kBits / 64> bits_{};
};

}  // namespace tolvik::defines
