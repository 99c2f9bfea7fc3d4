#pragma once
// Symbol references: one 64-bit word naming a symbol of a source file, or,
// before names are bound, a name kept as a slice of the source text.
#include <wyhash/wyhash.h>

#include <cassert>
#include <cstddef>
#include <cstdint>

namespace tolvik::ast {

// Four-byte aligned (packed, then aligned(4)): a ref beside a few flags or a
// location, as in the import identifier record, then takes 12 bytes instead
// of 16.
// One plain word rather than bit-fields, so that copies and comparisons are a
// single move or compare.
struct __attribute__((packed, aligned(4))) Ref {
  static constexpr uint32_t max_index = 0x3fffffff;

  // The word of None, spelled out so that constant expressions can use it.
  static constexpr uint64_t none_bits = uint64_t{max_index} | (uint64_t{max_index} << 30);

  // Bit 0 to 29 the source index, 30 to 59 the inner index, 60 the slice flag;
  // bits 61 to 63 stay zero in a plain ref so that records packing a ref into
  // one word can keep flags there.
  uint64_t word = none_bits;

  static constexpr Ref init(uint32_t inner_index, uint32_t source_index, bool is_source_contents_slice) {
    Ref r;
    r.word = uint64_t{source_index & max_index} | (uint64_t{inner_index & max_index} << 30) |
             (uint64_t{is_source_contents_slice} << 60);
    return r;
  }

  // init() of a symbol's ref from indices known to be in range (a kept
  // index rebuilt into its ref), without the masks.
  static constexpr Ref ofSymbol(uint32_t inner_index, uint32_t source_index) {
    assert(inner_index <= max_index && source_index <= max_index);
    Ref r;
    r.word = uint64_t{source_index} | (uint64_t{inner_index} << 30);
    return r;
  }

  constexpr uint32_t sourceIndex() const { return static_cast<uint32_t>(word) & max_index; }
  constexpr uint32_t innerIndex() const { return static_cast<uint32_t>(word >> 30) & max_index; }
  constexpr bool isSourceContentsSlice() const { return (word >> 60) & 1; }

  constexpr bool isNull() const { return word == none_bits; }
  constexpr bool eql(Ref other) const { return word == other.word; }
  constexpr bool operator==(const Ref& other) const { return eql(other); }

  constexpr uint64_t bits() const { return word; }
  static constexpr Ref fromBits(uint64_t bits) {
    Ref r;
    r.word = bits & ((uint64_t{1} << 61) - 1);
    return r;
  }

  static const Ref None;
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
