#pragma once
// The program's hash map: open addressing with one metadata byte per slot,
// linear probing, power-of-two capacities and at most 80 percent load. Every
// operation can take a hash the caller already computed, so a key looked up
// in several maps is hashed once. There is no removal.
//
// String keys are stored as views: the caller keeps their bytes alive for the
// map's life. Other key types get their hash from an ADL-visible
// `uint64_t hashKey(const K&)` and compare with ==.
#include <wyhash/wyhash.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string_view>
#include <type_traits>
#include <utility>

#include "global/output.h"
#include "global/result.h"

namespace tolvik::hash_map {

// Wyhash with seed 0 over the bytes.
inline uint64_t hashString(std::string_view s) { return wyhash(s.data(), s.size(), 0, _wyp); }

// The hash of a symbol reference: Wyhash with seed 0 over nine bytes, the
// source index and the inner index as little-endian u32 and the flag as one
// byte.
inline uint64_t hashRefParts(uint32_t source_index, uint32_t inner_index, bool flag) {
  unsigned char bytes[9];
  for (int i = 0; i < 4; ++i) {
    bytes[i] = static_cast<unsigned char>(source_index >> (8 * i));
    bytes[4 + i] = static_cast<unsigned char>(inner_index >> (8 * i));
  }
  bytes[8] = flag ? 1 : 0;
  return wyhash(bytes, sizeof(bytes), 0, _wyp);
}

// Hash and equality of a key type.
template <class K>
struct AutoContext {
  static uint64_t hash(const K& key) { return hashKey(key); }
  static bool eql(const K& a, const K& b) { return a == b; }
};

template <>
struct AutoContext<std::string_view> {
  static uint64_t hash(std::string_view key) { return hashString(key); }
  static bool eql(std::string_view a, std::string_view b) {
    return a.size() == b.size() && (a.data() == b.data() || a.size() == 0 || std::memcmp(a.data(), b.data(), a.size()) == 0);
  }
};

// Keys that are already 64-bit hashes serve as their own hash.
template <>
struct AutoContext<uint64_t> {
  static uint64_t hash(uint64_t key) { return key; }
  static bool eql(uint64_t a, uint64_t b) { return a == b; }
};

// The value type of a set.
struct Void {
  constexpr bool operator==(const Void&) const = default;
};

template <class K, class V = Void, class Context = AutoContext<K>, uint32_t max_load_percentage = 80>
class HashMap {
 public:
  struct Entry {
    K key;
    V value;
  };
  struct GetOrPutResult {
    K* key_ptr;
    V* value_ptr;
    bool found_existing;
  };

  HashMap() = default;
  HashMap(const HashMap&) = delete;
  HashMap& operator=(const HashMap&) = delete;
  HashMap(HashMap&& o) noexcept : metadata_(o.metadata_), size_(o.size_), available_(o.available_) {
    o.metadata_ = nullptr;
    o.size_ = 0;
    o.available_ = 0;
  }
  HashMap& operator=(HashMap&& o) noexcept {
    if (this != &o) {
      deinit();
      metadata_ = o.metadata_;
      size_ = o.size_;
      available_ = o.available_;
      o.metadata_ = nullptr;
      o.size_ = 0;
      o.available_ = 0;
    }
    return *this;
  }
  ~HashMap() { deinit(); }

  uint32_t count() const { return size_; }
  uint32_t capacity() const { return metadata_ ? header()->capacity : 0; }
  uint32_t available() const { return available_; }

  static uint64_t hash(const K& key) { return Context::hash(key); }

  V* get(const K& key) const {
    if (size_ == 0) return nullptr;
    return getWithHash(key, Context::hash(key));
  }
  V* getWithHash(const K& key, uint64_t h) const {
    Entry* e = find(key, h);
    return e ? &e->value : nullptr;
  }
  bool contains(const K& key) const {
    if (size_ == 0) return false;
    return find(key, Context::hash(key)) != nullptr;
  }
  bool containsWithHash(const K& key, uint64_t h) const { return size_ != 0 && find(key, h) != nullptr; }

  Result<GetOrPutResult> getOrPut(const K& key) { return getOrPutWithHash(key, Context::hash(key)); }
  Result<GetOrPutResult> getOrPutWithHash(const K& key, uint64_t h) {
    if (available_ == 0) TOLVIK_TRY(grow(1));
    return getOrPutAssumeCapacityWithHash(key, h);
  }
  // The caller has reserved room (growIfNeeded).
  GetOrPutResult getOrPutAssumeCapacity(const K& key) { return getOrPutAssumeCapacityWithHash(key, Context::hash(key)); }
  GetOrPutResult getOrPutAssumeCapacityWithHash(const K& key, uint64_t h) {
    if (!metadata_) global::panic("hash map: insertion without reserved room");
    uint32_t mask = header()->capacity - 1;
    uint32_t idx = static_cast<uint32_t>(h) & mask;
    uint8_t fp = fingerprint(h);
    Entry* entries = header()->entries;
    bool have_tombstone = false;
    uint32_t tombstone = 0;
    while (metadata_[idx] != kFree) {
      if (metadata_[idx] == kDeleted) {
        if (!have_tombstone) {
          have_tombstone = true;
          tombstone = idx;
        }
      } else if (metadata_[idx] == (0x80 | fp) && Context::eql(entries[idx].key, key)) {
        return {&entries[idx].key, &entries[idx].value, true};
      }
      idx = (idx + 1) & mask;
    }
    if (have_tombstone) {
      idx = tombstone;
    } else {
      // Past the load limit no probe would be guaranteed to end.
      if (available_ == 0) global::panic("hash map: insertion without reserved room");
      --available_;
    }
    metadata_[idx] = static_cast<uint8_t>(0x80 | fp);
    new (&entries[idx]) Entry{key, V{}};
    ++size_;
    return {&entries[idx].key, &entries[idx].value, false};
  }

  // Stores the value under the key, replacing an existing one.
  Status put(const K& key, V value) { return putWithHash(key, Context::hash(key), std::move(value)); }
  Status putWithHash(const K& key, uint64_t h, V value) {
    auto r = getOrPutWithHash(key, h);
    TOLVIK_TRY(r);
    *r->value_ptr = std::move(value);
    return {};
  }

  // Makes room for `additional` more entries when fewer are available.
  Status growIfNeeded(uint32_t additional) {
    if (additional > available_) return grow(additional);
    return {};
  }

  // Visits the entries in slot order.
  class iterator {
   public:
    iterator(const HashMap* map, uint32_t idx) : map_(map), idx_(idx) { skip(); }
    Entry& operator*() const { return map_->header()->entries[idx_]; }
    Entry* operator->() const { return &map_->header()->entries[idx_]; }
    iterator& operator++() {
      ++idx_;
      skip();
      return *this;
    }
    bool operator==(const iterator& o) const { return idx_ == o.idx_; }

   private:
    void skip() {
      while (idx_ < map_->capacity() && (map_->metadata_[idx_] & 0x80) == 0) ++idx_;
    }
    const HashMap* map_;
    uint32_t idx_;
  };
  iterator begin() const { return iterator(this, 0); }
  iterator end() const { return iterator(this, capacity()); }

 private:
  static constexpr uint8_t kFree = 0;
  static constexpr uint8_t kDeleted = 1;

  // The one allocation: header, metadata bytes, then the entries.
  struct Header {
    Entry* entries;
    uint32_t capacity;
  };
  static constexpr size_t kMetadataOffset = sizeof(Header);
  static constexpr size_t kEntryAlign = alignof(Entry) > 8 ? alignof(Entry) : 8;

  static uint8_t fingerprint(uint64_t h) { return static_cast<uint8_t>(h >> 57); }

  Header* header() const { return reinterpret_cast<Header*>(metadata_ - kMetadataOffset); }

  Entry* find(const K& key, uint64_t h) const {
    if (!metadata_) return nullptr;
    uint32_t mask = header()->capacity - 1;
    uint32_t idx = static_cast<uint32_t>(h) & mask;
    uint8_t want = static_cast<uint8_t>(0x80 | fingerprint(h));
    Entry* entries = header()->entries;
    while (metadata_[idx] != kFree) {
      if (metadata_[idx] == want && Context::eql(entries[idx].key, key)) return &entries[idx];
      idx = (idx + 1) & mask;
    }
    return nullptr;
  }

  uint32_t maxLoad(uint32_t cap) const { return static_cast<uint32_t>(uint64_t(cap) * max_load_percentage / 100); }

  Status grow(uint32_t additional) {
    uint64_t load = metadata_ ? maxLoad(header()->capacity) - available_ : 0;
    uint64_t need = (load + additional) * 100 / max_load_percentage + 1;
    uint64_t cap = 8;
    while (cap < need) cap <<= 1;
    if (cap > (uint64_t(1) << 31)) return Error::OutOfMemory;

    size_t entries_offset = (kMetadataOffset + cap + kEntryAlign - 1) / kEntryAlign * kEntryAlign;
    size_t bytes = entries_offset + cap * sizeof(Entry);
    void* block = std::aligned_alloc(kEntryAlign > alignof(Header) ? kEntryAlign : alignof(Header),
                                     (bytes + kEntryAlign - 1) / kEntryAlign * kEntryAlign);
    if (!block) return Error::OutOfMemory;
    auto* base = static_cast<unsigned char*>(block);
    auto* hdr = reinterpret_cast<Header*>(base);
    hdr->entries = reinterpret_cast<Entry*>(base + entries_offset);
    hdr->capacity = static_cast<uint32_t>(cap);
    uint8_t* meta = base + kMetadataOffset;
    std::memset(meta, 0, cap);
    uint32_t new_available = maxLoad(static_cast<uint32_t>(cap));

    if (metadata_) {
      Header* old = header();
      uint32_t mask = static_cast<uint32_t>(cap) - 1;
      uint32_t moved = 0;
      for (uint32_t i = 0; i < old->capacity && moved < size_; ++i) {
        if ((metadata_[i] & 0x80) == 0) continue;
        Entry& e = old->entries[i];
        uint64_t h = Context::hash(e.key);
        uint32_t idx = static_cast<uint32_t>(h) & mask;
        while (meta[idx] != kFree) idx = (idx + 1) & mask;
        meta[idx] = static_cast<uint8_t>(0x80 | fingerprint(h));
        new (&hdr->entries[idx]) Entry(std::move(e));
        e.~Entry();
        --new_available;
        ++moved;
      }
      std::free(old);
    }
    metadata_ = meta;
    available_ = new_available;
    return {};
  }

  void deinit() {
    if (!metadata_) return;
    Header* hdr = header();
    if constexpr (!std::is_trivially_destructible_v<Entry>) {
      for (uint32_t i = 0; i < hdr->capacity; ++i) {
        if (metadata_[i] & 0x80) hdr->entries[i].~Entry();
      }
    }
    std::free(hdr);
    metadata_ = nullptr;
    size_ = 0;
    available_ = 0;
  }

  uint8_t* metadata_ = nullptr;
  uint32_t size_ = 0;
  uint32_t available_ = 0;
};

// The same map; every form here grows with the C library's allocator.
template <class K, class V = Void, class Context = AutoContext<K>, uint32_t max_load_percentage = 80>
using HashMapUnmanaged = HashMap<K, V, Context, max_load_percentage>;

// Maps keyed by strings, the most common kind.
template <class V = Void>
using StringHashMap = HashMap<std::string_view, V>;

}  // namespace tolvik::hash_map
