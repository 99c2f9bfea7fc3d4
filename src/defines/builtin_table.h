#pragma once
// The built-in define table, laid out by the compiler: every process would
// otherwise insert the same 700-odd known global names into fresh hash maps
// (and fault in their pages) before its first file. The tables are built by
// constexpr functions over the pre-split name list and only read at run
// time.
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

#include "defines/defines.h"

namespace tolvik::defines::builtin {

// The hash of a name in the built-in tables (FNV-1a over the bytes and the
// length); the same function places a name at compile time and finds it at
// run time.
constexpr uint64_t hashName(std::string_view name) {
  uint64_t h = 0xcbf29ce484222325ull ^ name.size();
  for (char c : name) h = (h ^ static_cast<unsigned char>(c)) * 0x100000001b3ull;
  return h ^ (h >> 32);
}

// Names in an open-addressed table of power-of-two size; a slot holds a
// name's index plus one, 0 where it is free.
template <size_t kNames, size_t kSlots>
struct NameTable {
  static_assert((kSlots & (kSlots - 1)) == 0 && kSlots >= 2 * kNames, "at most half full, so probes stay short");
  static_assert(kNames < 0xffff);
  std::array<std::string_view, kNames> names{};
  std::array<uint16_t, kSlots> slots{};
  size_t count = 0;

  // The name's index, or -1.
  constexpr int find(std::string_view name) const {
    for (size_t at = hashName(name) & (kSlots - 1);; at = (at + 1) & (kSlots - 1)) {
      const uint16_t slot = slots[at];
      if (slot == 0) return -1;
      if (names[slot - 1] == name) return slot - 1;
    }
  }
  // The name's index, added at the end when it is new.
  constexpr size_t add(std::string_view name) {
    size_t at = hashName(name) & (kSlots - 1);
    for (; slots[at] != 0; at = (at + 1) & (kSlots - 1))
      if (names[slots[at] - 1] == name) return slots[at] - 1;
    names[count] = name;
    slots[at] = static_cast<uint16_t>(++count);
    return count - 1;
  }
};

// The smallest power of two that is at least twice n.
constexpr size_t slotsFor(size_t n) {
  size_t slots = 1;
  while (slots < 2 * n) slots <<= 1;
  return slots;
}

// The number of distinct plain names, and of distinct last parts of dotted
// names, in the list (tables of the right size are made from these).
template <size_t kKeys>
constexpr size_t distinctNames(const std::span<const std::string_view> (&keys)[kKeys], bool dotted) {
  NameTable<kKeys, slotsFor(kKeys)> seen;
  for (std::span<const std::string_view> parts : keys)
    if ((parts.size() > 1) == dotted) seen.add(parts.back());
  return seen.count;
}

// The data every built-in entry holds: nothing to substitute.
constexpr DefineData valueless() {
  DefineData data;
  data.valueless = true;
  return data;
}

// The dotted names grouped by their last part, each group in list order
// (the order in which the visit pass tries them), and the groups' keys.
template <size_t kKeys, size_t kDotted, size_t kLastParts>
struct DotEntries {
  std::array<DotDefine, kDotted> entries{};
  NameTable<kLastParts, slotsFor(kLastParts)> keys;
  std::array<uint16_t, kLastParts + 1> group_begin{};

  constexpr explicit DotEntries(const std::span<const std::string_view> (&list)[kKeys]) {
    std::array<uint16_t, kLastParts> sizes{};
    for (std::span<const std::string_view> parts : list)
      if (parts.size() > 1) sizes[keys.add(parts.back())]++;
    for (size_t i = 0; i < kLastParts; i++) group_begin[i + 1] = static_cast<uint16_t>(group_begin[i] + sizes[i]);
    std::array<uint16_t, kLastParts> filled{};
    for (std::span<const std::string_view> parts : list) {
      if (parts.size() < 2) continue;
      const size_t group = static_cast<size_t>(keys.find(parts.back()));
      entries[group_begin[group] + filled[group]++] = DotDefine{parts, valueless()};
    }
  }
};

// One list view per group, over entries that live as long as the program.
template <size_t kLastParts, class Entries>
constexpr std::array<DotList, kLastParts> dotLists(const Entries& dots) {
  std::array<DotList, kLastParts> lists{};
  for (size_t i = 0; i < kLastParts; i++)
    lists[i] = DotList{dots.entries.data() + dots.group_begin[i],
                       static_cast<uint32_t>(dots.group_begin[i + 1] - dots.group_begin[i])};
  return lists;
}

}  // namespace tolvik::defines::builtin
