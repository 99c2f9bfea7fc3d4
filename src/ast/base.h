#pragma once
// Symbol references: one 64-bit word naming a symbol of a source file, or,
// before names are bound, a name kept as a slice of the source text.
#include <wyhash/wyhash.h>

#include <bit>
#include <cstddef>
#include <cstdint>

namespace tolvik::ast {

// Four-byte aligned (packed, then aligned(4)): a ref beside a few flags or a
// location, as in the identifier record, then takes 12 bytes instead of 16.
struct __attribute__((packed, aligned(4))) Ref {
  static constexpr uint32_t max_index = 0x3fffffff;

  // Bit 0 to 29, 30 to 59, 60; bits 61 to 63 stay zero in a plain ref so that
  // records packing a ref into one word can keep flags there.
  uint64_t source_index : 30 = max_index;
  uint64_t inner_index : 30 = max_index;
  uint64_t is_source_contents_slice : 1 = 0;
  uint64_t unused_ : 3 = 0;

  static constexpr Ref init(uint32_t inner_index, uint32_t source_index, bool is_source_contents_slice) {
    Ref r;
    r.source_index = source_index & max_index;
    r.inner_index = inner_index & max_index;
    r.is_source_contents_slice = is_source_contents_slice ? 1 : 0;
    return r;
  }

  constexpr bool isNull() const {
    return source_index == max_index && inner_index == max_index && is_source_contents_slice == 0;
  }
  constexpr bool eql(Ref other) const { return bits() == other.bits(); }
  constexpr bool operator==(const Ref& other) const { return eql(other); }

  constexpr uint64_t bits() const { return std::bit_cast<uint64_t>(*this); }
  static constexpr Ref fromBits(uint64_t word) { return std::bit_cast<Ref>(word & ((uint64_t{1} << 61) - 1)); }

  static const Ref None;
  // The word of None, spelled out: clang cannot bit_cast a bit-field record
  // in a constant expression.
  static constexpr uint64_t none_bits = uint64_t{max_index} | (uint64_t{max_index} << 30);
};

inline constexpr Ref Ref::None{};

static_assert(sizeof(Ref) == 8 && alignof(Ref) == 4);

// Wyhash over the eight bytes, for hash maps keyed by refs.
struct RefHash {
  size_t operator()(Ref ref) const {
    uint64_t word = ref.bits();
    return static_cast<size_t>(wyhash(&word, sizeof word, 0, _wyp));
  }
};

}  // namespace tolvik::ast
