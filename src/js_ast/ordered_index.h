#pragma once
// OrderedIndex: finds an entry of an insertion-ordered list by its key. The
// list keeps the entries; the index keeps, per slot of an open-addressing
// table, 1 + the entry's position (0 for an empty slot). One allocation for
// the whole table instead of a node per key, and no hashing of the key twice:
// the module tree's maps take a few thousand keys per file, and
// std::unordered_map spent some 400 instructions on each.
#include <bit>
#include <cstdint>
#include <vector>

namespace tolvik::js_ast {

class OrderedIndex {
 public:
  // The position of the entry whose key matches, or -1. `matches(i)` tells
  // whether entry i has the key.
  template <class Matches>
  int64_t find(uint64_t hash, Matches&& matches) const {
    if (slots_.empty()) return -1;
    for (size_t at = hash & mask_;; at = (at + 1) & mask_) {
      uint32_t slot = slots_[at];
      if (slot == 0) return -1;
      if (matches(slot - 1)) return slot - 1;
    }
  }

  // Records that entry `position` (the next one, count() before the call)
  // has this hash. `hashOf(i)` gives entry i's hash when the table grows.
  template <class HashOf>
  void add(uint64_t hash, uint32_t position, HashOf&& hashOf) {
    if ((size_t{position} + 1) * 2 > slots_.size()) grow(position, hashOf);
    place(hash, position);
  }

  // Sizes the table for `room` entries at once, so that adding them grows it
  // no more (`count` entries are in it already).
  template <class HashOf>
  void reserve(uint32_t count, size_t room, HashOf&& hashOf) {
    if ((room + 1) * 2 > slots_.size()) resize(count, room, hashOf);
  }

 private:
  template <class HashOf>
  void grow(uint32_t count, HashOf&& hashOf) {
    resize(count, count, hashOf);
  }
  template <class HashOf>
  void resize(uint32_t count, size_t room, HashOf&& hashOf) {
    size_t size = std::bit_ceil(std::max<size_t>(16, (room + 1) * 4));
    slots_.assign(size, 0);
    mask_ = size - 1;
    for (uint32_t i = 0; i < count; i++) place(hashOf(i), i);
  }
  void place(uint64_t hash, uint32_t position) {
    size_t at = hash & mask_;
    while (slots_[at] != 0) at = (at + 1) & mask_;
    slots_[at] = position + 1;
  }

  std::vector<uint32_t> slots_;
  size_t mask_ = 0;
};

}  // namespace tolvik::js_ast
