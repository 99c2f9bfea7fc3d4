#pragma once
// ArenaMap: a hash map whose memory comes from an Arena, for maps held inside
// syntax-tree records (a scope's members, a part's symbol uses). It keeps its
// entries in insertion order, so walking it is deterministic. Trivially
// copyable: a copy is a second view of the same table (do not grow both).
#include <wyhash/wyhash.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "ast/base.h"
#include "js_ast/arena.h"

namespace tolvik::js_ast {

// Names in source code are short: up to 16 bytes they are mixed inline with
// one wide multiply (the mix wyhash uses), longer ones go through wyhash.
struct StringHash {
  uint64_t operator()(std::string_view key) const {
    const auto* p = reinterpret_cast<const unsigned char*>(key.data());
    const size_t n = key.size();
    if (n > 16) return wyhash(p, n, 0, _wyp);
    uint64_t a = 0, b = 0;
    if (n >= 8) {
      std::memcpy(&a, p, 8);
      std::memcpy(&b, p + n - 8, 8);
    } else if (n >= 4) {
      uint32_t lo, hi;
      std::memcpy(&lo, p, 4);
      std::memcpy(&hi, p + n - 4, 4);
      a = lo;
      b = hi;
    } else if (n > 0) {
      a = (uint64_t{p[0]} << 16) | (uint64_t{p[n >> 1]} << 8) | p[n - 1];
    }
    unsigned __int128 m = static_cast<unsigned __int128>(a ^ _wyp[0]) * (b ^ _wyp[1] ^ n);
    return static_cast<uint64_t>(m) ^ static_cast<uint64_t>(m >> 64);
  }
};
// Key equality for the probe loop. Short names compare inline as one or two
// overlapping words; a call to memcmp per probe costs more than the compare.
inline bool keysEqual(std::string_view a, std::string_view b) {
  const size_t n = a.size();
  if (n != b.size()) return false;
  const char* p = a.data();
  const char* q = b.data();
  if (n >= 8 && n <= 16) {
    uint64_t x0, y0, x1, y1;
    std::memcpy(&x0, p, 8);
    std::memcpy(&y0, q, 8);
    std::memcpy(&x1, p + n - 8, 8);
    std::memcpy(&y1, q + n - 8, 8);
    return ((x0 ^ y0) | (x1 ^ y1)) == 0;
  }
  if (n >= 4 && n < 8) {
    uint32_t x0, y0, x1, y1;
    std::memcpy(&x0, p, 4);
    std::memcpy(&y0, q, 4);
    std::memcpy(&x1, p + n - 4, 4);
    std::memcpy(&y1, q + n - 4, 4);
    return ((x0 ^ y0) | (x1 ^ y1)) == 0;
  }
  if (n < 4) {
    for (size_t i = 0; i < n; i++)
      if (p[i] != q[i]) return false;
    return true;
  }
  return std::memcmp(p, q, n) == 0;
}
template <class K>
inline bool keysEqual(const K& a, const K& b) {
  return a == b;
}

// A ref is one word: one wide multiply mixes it well enough for a probe
// table, inline, where the general hash is a call.
struct RefKeyHash {
  uint64_t operator()(ast::Ref ref) const {
    unsigned __int128 m = static_cast<unsigned __int128>(ref.bits() ^ _wyp[0]) * _wyp[1];
    return static_cast<uint64_t>(m) ^ static_cast<uint64_t>(m >> 64);
  }
};

template <class K, class V, class Hash>
class ArenaMap {
 public:
  struct Entry {
    K key;
    V value;
    bool removed;
  };

  size_t count() const { return live_; }
  bool empty() const { return live_ == 0; }

  V* get(const K& key) {
    if (slots_ == nullptr) return nullptr;
    uint32_t at = find(key);
    return slots_[at] ? &entries_[slots_[at] - 1].value : nullptr;
  }
  const V* get(const K& key) const { return const_cast<ArenaMap*>(this)->get(key); }
  // get() with the key's Hash{}(key) given: one name looked up in a chain of
  // maps (the scopes around a reference) is hashed once.
  V* getHashed(const K& key, uint64_t hash) {
    if (slots_ == nullptr) return nullptr;
    uint32_t at = findHashed(key, hash);
    return slots_[at] ? &entries_[slots_[at] - 1].value : nullptr;
  }
  bool contains(const K& key) const { return get(key) != nullptr; }

  struct GetOrPut {
    V* value;
    bool found_existing;
  };
  // The entry for key, made (value-initialized) when absent.
  GetOrPut getOrPut(Arena& arena, const K& key) {
    if (slots_ == nullptr || (used_ + 1) * 5 > slot_count_ * 4) rehash(arena, slot_count_ ? slot_count_ * 2 : 8);
    uint32_t at = find(key);
    if (slots_[at]) return {&entries_[slots_[at] - 1].value, true};
    if (entry_count_ == entry_cap_) growEntries(arena, entry_cap_ ? entry_cap_ * 2 : 4);
    entries_[entry_count_] = Entry{key, V{}, false};
    slots_[at] = ++entry_count_;
    used_++;
    live_++;
    return {&entries_[entry_count_ - 1].value, false};
  }
  void put(Arena& arena, const K& key, const V& value) { *getOrPut(arena, key).value = value; }
  // Room for n entries in all, so that a map filled from a list of known
  // length is sized once instead of growing step by step.
  void reserve(Arena& arena, uint32_t n) {
    if (n > entry_cap_) growEntries(arena, n);
    uint32_t want = slot_count_ ? slot_count_ : 8;
    while (n * 5 > want * 4) want *= 2;
    if (want > slot_count_) rehash(arena, want);
  }

  // Removes the entry; later entries keep their order.
  bool remove(const K& key) {
    if (slots_ == nullptr) return false;
    uint32_t at = find(key);
    if (!slots_[at]) return false;
    entries_[slots_[at] - 1].removed = true;
    // Backward-shift deletion keeps probe chains intact without tombstones.
    uint32_t mask = slot_count_ - 1;
    uint32_t hole = at;
    slots_[hole] = 0;
    for (uint32_t next = (hole + 1) & mask; slots_[next]; next = (next + 1) & mask) {
      uint32_t home = static_cast<uint32_t>(Hash{}(entries_[slots_[next] - 1].key)) & mask;
      if (((next - home) & mask) >= ((next - hole) & mask)) {
        slots_[hole] = slots_[next];
        slots_[next] = 0;
        hole = next;
      }
    }
    used_--;
    live_--;
    return true;
  }

  // Live entries in insertion order: for (auto& entry : map) use(entry.key, entry.value);
  // or map.forEach([](const K& key, V& value) { ... }).
  class iterator {
   public:
    iterator(Entry* at, Entry* end) : at_(at), end_(end) { skip(); }
    Entry& operator*() const { return *at_; }
    Entry* operator->() const { return at_; }
    iterator& operator++() {
      ++at_;
      skip();
      return *this;
    }
    bool operator==(const iterator& other) const { return at_ == other.at_; }

   private:
    void skip() {
      while (at_ != end_ && at_->removed) ++at_;
    }
    Entry* at_;
    Entry* end_;
  };
  iterator begin() const { return iterator(entries_, entries_ + entry_count_); }
  iterator end() const { return iterator(entries_ + entry_count_, entries_ + entry_count_); }

  template <class F>
  void forEach(F&& f) {
    for (uint32_t i = 0; i < entry_count_; i++)
      if (!entries_[i].removed) f(entries_[i].key, entries_[i].value);
  }
  template <class F>
  void forEach(F&& f) const {
    for (uint32_t i = 0; i < entry_count_; i++)
      if (!entries_[i].removed) f(entries_[i].key, entries_[i].value);
  }
  Entry* entries() { return entries_; }
  uint32_t entryCount() const { return entry_count_; }

  void clear() {
    for (uint32_t i = 0; i < slot_count_; i++) slots_[i] = 0;
    entry_count_ = used_ = live_ = 0;
  }

 private:
  uint32_t find(const K& key) const { return findHashed(key, Hash{}(key)); }
  uint32_t findHashed(const K& key, uint64_t hash) const {
    uint32_t mask = slot_count_ - 1;
    uint32_t at = static_cast<uint32_t>(hash) & mask;
    while (slots_[at] && !keysEqual(entries_[slots_[at] - 1].key, key)) at = (at + 1) & mask;
    return at;
  }
  void rehash(Arena& arena, uint32_t new_count) {
    slots_ = arena.makeArray<uint32_t>(new_count);
    slot_count_ = new_count;
    used_ = 0;
    // Removed entries are dropped from the table but stay in the entry list.
    for (uint32_t i = 0; i < entry_count_; i++) {
      if (entries_[i].removed) continue;
      uint32_t at = find(entries_[i].key);
      slots_[at] = i + 1;
      used_++;
    }
  }
  void growEntries(Arena& arena, uint32_t new_cap) {
    auto* grown = static_cast<Entry*>(arena.alloc(sizeof(Entry) * new_cap, alignof(Entry)));
    for (uint32_t i = 0; i < entry_count_; i++) grown[i] = entries_[i];
    entries_ = grown;
    entry_cap_ = new_cap;
  }

  uint32_t* slots_ = nullptr;
  Entry* entries_ = nullptr;
  uint32_t slot_count_ = 0;
  uint32_t entry_count_ = 0;
  uint32_t entry_cap_ = 0;
  uint32_t used_ = 0;
  uint32_t live_ = 0;
};

}  // namespace tolvik::js_ast
