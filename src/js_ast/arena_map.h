#pragma once
// ArenaMap: a hash map whose memory comes from an Arena, for maps held inside
// syntax-tree records (a scope's members, a part's symbol uses). It keeps its
// entries in insertion order, so walking it is deterministic. Trivially
// copyable: a copy is a second view of the same table, valid until one of
// them grows (growth hands the old arrays to the next map).
#include <wyhash/wyhash.h>

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <type_traits>
#include <utility>

#include "ast/base.h"
#include "js_ast/arena.h"
#include "js_ast/name_hash.h"

namespace tolvik::js_ast {

// Names and other short strings (see nameHash).
struct StringHash {
  uint64_t operator()(std::string_view key) const { return nameHash(key); }
};
// Whether n bytes (sizeof(Word) <= n <= 2 * sizeof(Word)) are equal, read as
// the first and the last word, which overlap for shorter runs.
template <class Word>
inline bool overlappingWordsEqual(const char* p, const char* q, size_t n) {
  Word x0, y0, x1, y1;
  std::memcpy(&x0, p, sizeof(Word));
  std::memcpy(&y0, q, sizeof(Word));
  std::memcpy(&x1, p + n - sizeof(Word), sizeof(Word));
  std::memcpy(&y1, q + n - sizeof(Word), sizeof(Word));
  return ((x0 ^ y0) | (x1 ^ y1)) == 0;
}
// Key equality for the probe loop. Short names compare inline as one or two
// overlapping words; a call to memcmp per probe costs more than the compare.
[[gnu::always_inline]] inline bool keysEqual(std::string_view a, std::string_view b) {
  const size_t n = a.size();
  if (n != b.size()) return false;
  const char* p = a.data();
  const char* q = b.data();
  if (n >= 8 && n <= 16) return overlappingWordsEqual<uint64_t>(p, q, n);
  if (n >= 4 && n < 8) return overlappingWordsEqual<uint32_t>(p, q, n);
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

// The low half of an entry's hash, kept in maps that hand it on (a scope's
// members, whose hashes the visit pass's bindings reuse); in a name map's
// entry it fills what would be padding.
template <bool kKeep>
struct KeptHash {
  uint32_t value;
};
template <>
struct KeptHash<false> {};

// What a map that removes keeps to know its room and its size. One that
// never removes (a scope's members) keeps neither: it holds as many entries
// as it has made, in room that doubles from two, so the room is the power
// of two at or above the count. Scopes are many and this saves a fourth of
// the map.
template <bool kRemovable>
struct MapRoom {
  uint32_t entry_cap = 0;
  uint32_t live = 0;
};
template <>
struct MapRoom<false> {};

// The key field of an entry in a map that reads its keys from the values
// instead (see ArenaMap's KeyReader): it takes no room.
struct NoStoredKey {};
// The map's reader where the entries hold their keys.
struct StoredKeys {};

// An entry keeps a removed flag only in maps that remove: for a scope's
// members it would cost a fifth of the entry.
template <class K, class V, bool kRemovable, bool kKeepsHash, bool kStoresKey>
struct ArenaMapEntry {
  [[no_unique_address]] std::conditional_t<kStoresKey, K, NoStoredKey> key;
  V value;
  [[no_unique_address]] KeptHash<kKeepsHash> hash;
  bool removed_flag;
  bool removed() const { return removed_flag; }
  void setRemoved(bool removed) { removed_flag = removed; }
};
template <class K, class V, bool kKeepsHash, bool kStoresKey>
struct ArenaMapEntry<K, V, false, kKeepsHash, kStoresKey> {
  [[no_unique_address]] std::conditional_t<kStoresKey, K, NoStoredKey> key;
  V value;
  [[no_unique_address]] KeptHash<kKeepsHash> hash;
  static constexpr bool removed() { return false; }
};
// A ref key holds the flag in bit 63 of its word, which a plain ref keeps
// zero: an entry of a part's symbol uses (a ref and a count) is then 12
// bytes instead of 16, and the main part's map holds most of a file's
// symbols when its memory peaks. A removed entry's key is no plain ref and
// equals none; keys are read from live entries only.
template <class V, bool kKeepsHash>
struct ArenaMapEntry<ast::Ref, V, true, kKeepsHash, true> {
  ast::Ref key;
  V value;
  [[no_unique_address]] KeptHash<kKeepsHash> hash;
  static constexpr uint64_t kRemovedBit = uint64_t{1} << 63;
  bool removed() const { return (key.word & kRemovedBit) != 0; }
  void setRemoved(bool removed) { key.word = (key.word & ~kRemovedBit) | (uint64_t{removed} << 63); }
};

// Most maps hold a few entries (a scope's names), so up to kSmallMax
// entries there is no probe table: the map keeps one byte of each key's
// hash in a word of its own and tests all of them at once. Past that it
// switches to an open-addressing table of entry indices. The arrays of a
// growing map go back to the arena for the next map of that size.
//
// Only the low 32 bits of a hash matter, so that a hash kept in an entry
// (kKeepsHash) serves every lookup of its key, in this map or another.
//
// A map whose values name their keys (a scope's members are symbols, which
// hold their names) can keep no keys: KeyReader, a small copyable type,
// reads the key of a value, and every call that compares or hands out keys
// takes one. Such a map keeps its hashes, so that growing reads no key.
template <class K, class V, class Hash, bool kRemovable = true, bool kKeepsHash = false,
          class KeyReader = StoredKeys>
class ArenaMap {
  static constexpr bool kStoresKey = std::is_same_v<KeyReader, StoredKeys>;
  static_assert(kStoresKey || kKeepsHash, "a map without keys rehashes from its kept hashes");

 public:
  using Entry = ArenaMapEntry<K, V, kRemovable, kKeepsHash, kStoresKey>;
  using Reader = KeyReader;
  static constexpr uint32_t kSmallMax = 8;

  // The key of an entry.
  static K keyOf(const Entry& entry, const Reader& read = {}) {
    if constexpr (kStoresKey) {
      return entry.key;
    } else {
      return read(entry.value);
    }
  }

  size_t count() const { return liveCount(); }
  bool empty() const { return liveCount() == 0; }

  V* get(const K& key, const Reader& read = {}) {
    if (entry_count_ == 0) return nullptr;
    return getHashed(key, Hash{}(key), read);
  }
  const V* get(const K& key, const Reader& read = {}) const { return const_cast<ArenaMap*>(this)->get(key, read); }
  // get() with the key's Hash{}(key) given: one name looked up in a chain of
  // maps (the scopes around a reference) is hashed once. Inline, so that a
  // caller looping over maps computes the key's hash byte pattern once.
  [[gnu::always_inline]] V* getHashed(const K& key, uint64_t hash, const Reader& read = {}) {
    if (slot_count_ == 0) {
      uint32_t i = findSmall(key, hash, read);
      return i < entry_count_ ? &entries_[i].value : nullptr;
    }
    uint32_t at = findSlot(key, hash, read);
    return slots_[at] ? &entries_[slots_[at] - 1].value : nullptr;
  }
  bool contains(const K& key, const Reader& read = {}) const { return get(key, read) != nullptr; }
  // Starts the fetch of what getHashed(key, hash) reads first past the map
  // itself: the probe slot of a large map, the entries of a small one.
  void prefetchHashed(uint64_t hash) const {
    if (slot_count_ != 0) {
      __builtin_prefetch(&slots_[static_cast<uint32_t>(hash) & (slot_count_ - 1)]);
    } else if (entry_count_ != 0) {
      __builtin_prefetch(entries_);
    }
  }

  struct GetOrPut {
    V* value;
    bool found_existing;
  };
  // The entry for key, made (value-initialized) when absent.
  GetOrPut getOrPut(Arena& arena, const K& key, const Reader& read = {}) {
    return getOrPutHashed(arena, key, Hash{}(key), read);
  }
  // getOrPut() with the key's Hash{}(key) given. In a map without keys the
  // value made must be set to one that names the key before the next call.
  GetOrPut getOrPutHashed(Arena& arena, const K& key, uint64_t hash, const Reader& read = {}) {
    if (slot_count_ == 0) {
      uint32_t i = findSmall(key, hash, read);
      if (i < entry_count_) return {&entries_[i].value, true};
      if (entry_count_ < kSmallMax) {
        tags_ |= tagOf(hash) << (8 * entry_count_);
        return {&append(arena, key, hash)->value, false};
      }
      rehash(arena, 16);
    } else if ((liveCount() + 1) * 5 > slot_count_ * 4) {
      rehash(arena, slot_count_ * 2);
    }
    uint32_t at = findSlot(key, hash, read);
    if (slots_[at]) return {&entries_[slots_[at] - 1].value, true};
    Entry* entry = append(arena, key, hash);
    slots_[at] = entry_count_;
    return {&entry->value, false};
  }
  void put(Arena& arena, const K& key, const V& value, const Reader& read = {}) {
    *getOrPut(arena, key, read).value = value;
  }
  void putHashed(Arena& arena, const K& key, const V& value, uint64_t hash, const Reader& read = {}) {
    *getOrPutHashed(arena, key, hash, read).value = value;
  }
  // put() of a key known to be absent: its probe looks for a free slot only,
  // without reading the entries it passes (a map filled from a list of
  // distinct keys). Inline: it is called in loops over such lists.
  [[gnu::always_inline]] void putNew(Arena& arena, const K& key, const V& value) {
    const uint64_t hash = Hash{}(key);
    if (slot_count_ == 0) {
      if (entry_count_ < kSmallMax) {
        tags_ |= tagOf(hash) << (8 * entry_count_);
        append(arena, key, hash)->value = value;
        return;
      }
      rehash(arena, 16);
    } else if ((liveCount() + 1) * 5 > slot_count_ * 4) {
      rehash(arena, slot_count_ * 2);
    }
    const uint32_t mask = slot_count_ - 1;
    uint32_t at = static_cast<uint32_t>(hash) & mask;
    while (slots_[at]) at = (at + 1) & mask;
    append(arena, key, hash)->value = value;
    slots_[at] = entry_count_;
  }
  // Room for n entries in all, so that a map filled from a list of known
  // length is sized once instead of growing step by step. A map that never
  // removes has the room its count gives it: only its probe table is sized.
  void reserve(Arena& arena, uint32_t n) {
    // Small arrays keep power-of-two sizes, which the arena recycles.
    if constexpr (kRemovable) {
      if (n > room_.entry_cap) growEntries(arena, n <= kSmallMax ? std::bit_ceil(n) : n);
    }
    if (n <= kSmallMax && slot_count_ == 0) return;
    uint32_t want = slot_count_ ? slot_count_ : 16;
    while (n * 5 > want * 4) want *= 2;
    if (want > slot_count_) rehash(arena, want);
  }
  // Makes this map, empty until now, of the count entries at entries, laid
  // out by the caller in arena memory with room for cap of them: distinct
  // keys, none removed. The map takes them over where they lie and builds
  // only its lookup, so that a list kept in the map's own entry layout
  // becomes the map without a copy of it. Only a map that removes keeps a
  // room of its own, which may be any cap.
  void adoptEntries(Arena& arena, Entry* entries, uint32_t count, uint32_t cap)
    requires kRemovable
  {
    entries_ = entries;
    entry_count_ = room_.live = count;
    room_.entry_cap = cap;
    if (count <= kSmallMax) {
      for (uint32_t i = 0; i < count; i++) tags_ |= tagOf(Hash{}(entries[i].key)) << (8 * i);
      return;
    }
    uint32_t want = 16;
    while (count * 5 > want * 4) want *= 2;
    rehash(arena, want);
  }
  // Appends the entries of other that keep(key, value) accepts, in order,
  // reusing their hash bytes when both maps are small. Their keys must be
  // absent here (a scope starting with some of its parent's names).
  // keep(value) for a map without keys, which reads no key here.
  template <class F>
  void putAllNew(Arena& arena, const ArenaMap& other, F&& keep, const Reader& read = {}) {
    if (other.entry_count_ == 0) return;
    if (other.slot_count_ != 0 || slot_count_ != 0 || entry_count_ + other.entry_count_ > kSmallMax) {
      for (uint32_t i = 0; i < other.entry_count_; i++) {
        const Entry& from = other.entries_[i];
        if (from.removed() || !keepsEntry(keep, from, read)) continue;
        const K key = keyOf(from, read);
        putHashed(arena, key, from.value, entryHash(from), read);
      }
      return;
    }
    const uint32_t room = roomFor(entry_count_ + other.liveCount());
    if (room > capacity()) growEntries(arena, room);
    for (uint32_t i = 0; i < other.entry_count_; i++) {
      const Entry& from = other.entries_[i];
      if (from.removed() || !keepsEntry(keep, from, read)) continue;
      tags_ |= ((other.tags_ >> (8 * i)) & 0xff) << (8 * entry_count_);
      copyEntry(from);
    }
    if constexpr (!kRemovable) {
      // Fewer were kept than there is room for: the room past what the count
      // gives goes back, in halves, to the next maps of those sizes.
      const uint32_t kept_room = capacity();
      for (uint32_t have = room; have > kept_room && have > 2;) {
        have /= 2;
        arena.freeBlock(entries_ + have, sizeof(Entry) * have);
      }
      if (kept_room == 0) {
        arena.freeBlock(entries_, sizeof(Entry) * 2);
        entries_ = nullptr;
      }
    }
  }

  // Removes the entry; later entries keep their order.
  bool remove(const K& key)
    requires kRemovable
  {
    if (entry_count_ == 0) return false;
    const uint64_t hash = Hash{}(key);
    if (slot_count_ == 0) {
      uint32_t i = findSmall(key, hash, {});
      if (i >= entry_count_) return false;
      // Its hash byte stays; lookups pass over removed entries.
      entries_[i].setRemoved(true);
      room_.live--;
      return true;
    }
    uint32_t at = findSlot(key, hash, {});
    if (!slots_[at]) return false;
    entries_[slots_[at] - 1].setRemoved(true);
    // Backward-shift deletion keeps probe chains intact without tombstones.
    uint32_t mask = slot_count_ - 1;
    uint32_t hole = at;
    slots_[hole] = 0;
    for (uint32_t next = (hole + 1) & mask; slots_[next]; next = (next + 1) & mask) {
      uint32_t home = entryHash(entries_[slots_[next] - 1]) & mask;
      if (((next - home) & mask) >= ((next - hole) & mask)) {
        slots_[hole] = slots_[next];
        slots_[next] = 0;
        hole = next;
      }
    }
    room_.live--;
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
      while (at_ != end_ && at_->removed()) ++at_;
    }
    Entry* at_;
    Entry* end_;
  };
  iterator begin() const { return iterator(entries_, entries_ + entry_count_); }
  iterator end() const { return iterator(entries_ + entry_count_, entries_ + entry_count_); }

  template <class F>
  void forEach(F&& f, const Reader& read = {}) {
    for (uint32_t i = 0; i < entry_count_; i++)
      if (!entries_[i].removed()) f(keyOf(entries_[i], read), entries_[i].value);
  }
  template <class F>
  void forEach(F&& f, const Reader& read = {}) const {
    for (uint32_t i = 0; i < entry_count_; i++)
      if (!entries_[i].removed()) f(keyOf(entries_[i], read), entries_[i].value);
  }
  // forEach() that also hands out the low half of each key's hash: the kept
  // one, or else computed.
  template <class F>
  void forEachHashed(F&& f, const Reader& read = {}) {
    for (uint32_t i = 0; i < entry_count_; i++) {
      if (entries_[i].removed()) continue;
      const K key = keyOf(entries_[i], read);
      f(key, entries_[i].value, entryHash(entries_[i]));
    }
  }
  template <class F>
  void forEachHashed(F&& f, const Reader& read = {}) const {
    const_cast<ArenaMap*>(this)->forEachHashed(
        [&](const K& key, const V& value, uint32_t hash) { f(key, value, hash); }, read);
  }
  Entry* entries() { return entries_; }
  uint32_t entryCount() const { return entry_count_; }

  void clear() {
    if (slot_count_ == 0) {
      tags_ = 0;
    } else {
      std::memset(slots_, 0, sizeof(uint32_t) * slot_count_);
    }
    entry_count_ = 0;
    if constexpr (kRemovable) room_.live = 0;
  }

 private:
  static constexpr uint64_t kOnes = 0x0101010101010101ull;
  uint32_t liveCount() const {
    if constexpr (kRemovable) {
      return room_.live;
    } else {
      return entry_count_;
    }
  }
  // The room of the entry array.
  uint32_t capacity() const {
    if constexpr (kRemovable) {
      return room_.entry_cap;
    } else {
      return entry_count_ == 0 ? 0 : roomFor(entry_count_);
    }
  }
  // The room that n entries are given: it doubles from two.
  static uint32_t roomFor(uint32_t n) { return n <= 2 ? 2 : std::bit_ceil(n); }
  // Whether the entry array is full.
  bool full() const {
    if constexpr (kRemovable) {
      return entry_count_ == room_.entry_cap;
    } else {
      // At a count of 0 or a power of two from 2 on.
      return (entry_count_ & (entry_count_ - 1)) == 0 && entry_count_ != 1;
    }
  }
  // Seven bits of the hash's low half with the top bit set: a byte of a free
  // place (zero) never matches one.
  static uint64_t tagOf(uint64_t hash) { return ((hash >> 24) & 0xff) | 0x80; }
  // The low half of the entry's hash: kept, or computed from its key (a map
  // without keys keeps its hashes).
  static uint32_t entryHash(const Entry& entry) {
    if constexpr (kKeepsHash) {
      return entry.hash.value;
    } else {
      return static_cast<uint32_t>(Hash{}(entry.key));
    }
  }
  template <class F>
  static bool keepsEntry(F& keep, const Entry& entry, const Reader& read) {
    if constexpr (kStoresKey) {
      (void)read;
      return keep(entry.key, entry.value);
    } else {
      return keep(entry.value);
    }
  }
  // The index of key's entry in a small map, or entry_count_ when absent.
  [[gnu::always_inline]] uint32_t findSmall(const K& key, uint64_t hash, const Reader& read) const {
    const uint64_t x = tags_ ^ (kOnes * tagOf(hash));
    // A byte of x is zero where the hash byte matches (the test may also
    // flag a byte next to a match; the key compare sorts that out).
    for (uint64_t hits = (x - kOnes) & ~x & (kOnes << 7); hits != 0; hits &= hits - 1) {
      uint32_t i = static_cast<uint32_t>(std::countr_zero(hits)) >> 3;
      if (!entries_[i].removed() && keysEqual(keyOf(entries_[i], read), key)) return i;
    }
    return entry_count_;
  }
  [[gnu::always_inline]] uint32_t findSlot(const K& key, uint64_t hash, const Reader& read) const {
    uint32_t mask = slot_count_ - 1;
    uint32_t at = static_cast<uint32_t>(hash) & mask;
    while (slots_[at] && !keysEqual(keyOf(entries_[slots_[at] - 1], read), key)) at = (at + 1) & mask;
    return at;
  }
  [[gnu::always_inline]] Entry* append(Arena& arena, const K& key, uint64_t hash) {
    if (full()) growEntries(arena, entry_count_ ? entry_count_ * 2 : 2);
    Entry* entry = &entries_[entry_count_++];
    // Field by field: a whole-entry copy of a temporary reloads it in wide
    // words that span its separate field stores, which stalls.
    if constexpr (kStoresKey) {
      entry->key = key;
    } else {
      (void)key;
    }
    entry->value = V{};
    if constexpr (kKeepsHash) entry->hash.value = static_cast<uint32_t>(hash);
    if constexpr (kRemovable) {
      entry->setRemoved(false);
      room_.live++;
    }
    return entry;
  }
  // Appends a copy of an entry of another map of this kind.
  void copyEntry(const Entry& from) {
    // Room is there already (putAllNew).
    Entry* entry = &entries_[entry_count_++];
    if constexpr (kStoresKey) entry->key = from.key;
    entry->value = from.value;
    if constexpr (kKeepsHash) entry->hash.value = from.hash.value;
    if constexpr (kRemovable) {
      entry->setRemoved(false);
      room_.live++;
    }
  }
  // Builds the probe table (new_count slots, a power of two) for the live
  // entries; removed ones stay in the entry list.
  [[gnu::noinline]] void rehash(Arena& arena, uint32_t new_count) {
    auto* table = static_cast<uint32_t*>(arena.allocBlock(sizeof(uint32_t) * new_count));
    std::memset(table, 0, sizeof(uint32_t) * new_count);
    if (slot_count_ != 0) arena.freeBlock(slots_, sizeof(uint32_t) * slot_count_);
    slots_ = table;
    slot_count_ = new_count;
    // The live keys are distinct: each takes the first free slot of its probe.
    const uint32_t mask = new_count - 1;
    for (uint32_t i = 0; i < entry_count_; i++) {
      if (entries_[i].removed()) continue;
      uint32_t at = entryHash(entries_[i]) & mask;
      while (slots_[at]) at = (at + 1) & mask;
      slots_[at] = i + 1;
    }
  }
  [[gnu::noinline]] void growEntries(Arena& arena, uint32_t new_cap) {
    static_assert(alignof(Entry) <= 8, "arena blocks are aligned to 8");
    static_assert(std::is_trivially_copyable_v<Entry>, "entries move by memcpy");
    auto* grown = static_cast<Entry*>(arena.allocBlock(sizeof(Entry) * new_cap));
    if (entry_count_ != 0) std::memcpy(static_cast<void*>(grown), entries_, sizeof(Entry) * entry_count_);
    arena.freeBlock(entries_, sizeof(Entry) * capacity());
    entries_ = grown;
    if constexpr (kRemovable) room_.entry_cap = new_cap;
  }

  Entry* entries_ = nullptr;
  // Small form (slot_count_ == 0): byte i holds a byte of entry i's hash.
  // Large form: the probe table of slot_count_ entry numbers (index + 1).
  union {
    uint64_t tags_ = 0;
    uint32_t* slots_;
  };
  uint32_t slot_count_ = 0;
  uint32_t entry_count_ = 0;  // removed entries included
  [[no_unique_address]] MapRoom<kRemovable> room_;
};

}  // namespace tolvik::js_ast
