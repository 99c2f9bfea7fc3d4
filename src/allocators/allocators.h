#pragma once
// Pools for strings and records that live as long as the process: directory
// paths, entry names, directory listings, the resolver's directory records.
// The first items live in storage inside the pool object itself (static
// storage for the process-wide pools), later ones on the heap; nothing is
// ever freed or moved while the pool lives, so callers keep the addresses.
#include <wyhash/wyhash.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string_view>
#include <utility>

#include "global/result.h"
#include "hash_map/hash_map.h"

namespace tolvik::allocators {

// A slot index: bits 0-30 are the index, bit 31 says the slot lies in the
// heap part. Two index values are marks that name no slot.
struct IndexType {
  static constexpr uint32_t kUnassigned = 0x7ffffffe;  // key seen, no slot yet
  static constexpr uint32_t kNotFound = 0x7fffffff;    // key known not to exist
  static constexpr uint32_t kOverflowBit = 0x80000000u;

  uint32_t raw = kNotFound;

  static constexpr IndexType unassigned() { return IndexType{kUnassigned}; }
  static constexpr IndexType notFound() { return IndexType{kNotFound}; }
  static constexpr IndexType staticSlot(uint32_t i) { return IndexType{i}; }
  static constexpr IndexType overflowSlot(uint32_t i) { return IndexType{i | kOverflowBit}; }

  constexpr uint32_t index() const { return raw & ~kOverflowBit; }
  constexpr bool isOverflow() const { return (raw & kOverflowBit) != 0; }
  constexpr bool isUnassigned() const { return index() == kUnassigned; }
  constexpr bool isNotFound() const { return index() == kNotFound; }
  // Unassigned or NotFound: no stored item.
  constexpr bool isMark() const { return isUnassigned() || isNotFound(); }
  constexpr bool operator==(const IndexType&) const = default;
};

// The key hash of the record pools: Wyhash with seed 999.
inline uint64_t hashKey999(std::string_view key) { return wyhash(key.data(), key.size(), 999, _wyp); }

// `count` values inside the object, then heap blocks of `count` values that
// are never reallocated, so every value keeps its address.
template <class T, uint32_t count>
class BSSList {
 public:
  BSSList() = default;
  BSSList(const BSSList&) = delete;
  BSSList& operator=(const BSSList&) = delete;
  ~BSSList() {
    for (uint32_t i = 0; i < used_; ++i) staticAt(i)->~T();
    for (uint32_t i = 0; i < overflow_used_; ++i) overflowAt(i)->~T();
    for (uint32_t b = 0; b < block_count_; ++b) std::free(blocks_[b]);
    std::free(blocks_);
  }

  uint32_t staticUsed() const { return used_; }
  uint32_t overflowUsed() const { return overflow_used_; }

  // Takes the next slot and constructs the value in it.
  template <class... Args>
  Result<IndexType> emplace(Args&&... args) {
    if (used_ < count) {
      new (staticAt(used_)) T(std::forward<Args>(args)...);
      return IndexType::staticSlot(used_++);
    }
    if (overflow_used_ >= IndexType::kUnassigned) return Error::OutOfMemory;
    uint32_t block = overflow_used_ / count;
    if (block == block_count_) {
      if (block_count_ == block_capacity_) {
        uint32_t cap = block_capacity_ + block_capacity_ / 2 + 8;
        void* grown = std::realloc(blocks_, sizeof(T*) * cap);
        if (!grown) return Error::OutOfMemory;
        blocks_ = static_cast<T**>(grown);
        block_capacity_ = cap;
      }
      void* mem = std::aligned_alloc(alignof(T) < alignof(std::max_align_t) ? alignof(std::max_align_t) : alignof(T),
                                     roundUp(sizeof(T) * count));
      if (!mem) return Error::OutOfMemory;
      blocks_[block_count_++] = static_cast<T*>(mem);
    }
    new (overflowAt(overflow_used_)) T(std::forward<Args>(args)...);
    return IndexType::overflowSlot(overflow_used_++);
  }

  // The stored value, or nullptr for a mark or a slot not handed out.
  T* at(IndexType index) const {
    if (index.isMark()) return nullptr;
    uint32_t i = index.index();
    if (index.isOverflow()) return i < overflow_used_ ? overflowAt(i) : nullptr;
    return i < used_ ? staticAt(i) : nullptr;
  }

 private:
  static size_t roundUp(size_t n) {
    size_t a = alignof(T) < alignof(std::max_align_t) ? alignof(std::max_align_t) : alignof(T);
    return (n + a - 1) / a * a;
  }
  T* staticAt(uint32_t i) const {
    return std::launder(reinterpret_cast<T*>(const_cast<unsigned char*>(storage_) + sizeof(T) * i));
  }
  T* overflowAt(uint32_t i) const { return blocks_[i / count] + (i % count); }

  alignas(T) unsigned char storage_[sizeof(T) * count];
  uint32_t used_ = 0;
  T** blocks_ = nullptr;
  uint32_t block_count_ = 0;
  uint32_t block_capacity_ = 0;
  uint32_t overflow_used_ = 0;
};

// A pool of strings: `count` × `item_len` bytes and `count` slots inside the
// object, then the heap (one exact-size allocation per string).
template <uint32_t count, uint32_t item_len>
class BSSStringList {
 public:
  static constexpr size_t kStaticBytes = size_t(count) * item_len;

  BSSStringList() = default;
  BSSStringList(const BSSStringList&) = delete;
  BSSStringList& operator=(const BSSStringList&) = delete;
  ~BSSStringList() {
    for (uint32_t i = 0; i < slots_used_; ++i) freeIfHeap(slots_[i]);
    for (uint32_t i = 0; i < overflow_len_; ++i) freeIfHeap(overflow_[i]);
    std::free(overflow_);
  }

  uint32_t slotsUsed() const { return slots_used_; }
  uint32_t overflowSlotsUsed() const { return overflow_len_; }
  size_t staticBytesUsed() const { return bytes_used_; }
  bool isStatic(std::string_view s) const {
    return s.data() >= buffer_ && s.data() < buffer_ + kStaticBytes;
  }

  // Stores a copy of the text for the pool's life and returns it.
  Result<std::string_view> append(std::string_view text) {
    const char* copy;
    // The last two bytes of the static part are never handed out.
    if (bytes_used_ + text.size() <= kStaticBytes - 2) {
      char* at = buffer_ + bytes_used_;
      if (!text.empty()) std::memcpy(at, text.data(), text.size());
      bytes_used_ += text.size();
      copy = at;
    } else if (text.empty()) {
      copy = "";
    } else {
      char* heap = static_cast<char*>(std::malloc(text.size()));
      if (!heap) return Error::OutOfMemory;
      std::memcpy(heap, text.data(), text.size());
      copy = heap;
    }
    std::string_view stored(copy, text.size());
    if (slots_used_ < count) {
      slots_[slots_used_++] = stored;
    } else {
      if (overflow_len_ == overflow_cap_) {
        uint32_t cap = overflow_cap_ == 0 ? count : overflow_cap_ + overflow_cap_ / 2 + 8;
        void* grown = std::realloc(overflow_, sizeof(std::string_view) * cap);
        if (!grown) {
          freeIfHeap(stored);
          return Error::OutOfMemory;
        }
        overflow_ = static_cast<std::string_view*>(grown);
        overflow_cap_ = cap;
      }
      overflow_[overflow_len_++] = stored;
    }
    return stored;
  }

 private:
  void freeIfHeap(std::string_view s) {
    if (!s.empty() && !isStatic(s)) std::free(const_cast<char*>(s.data()));
  }

  char buffer_[kStaticBytes];
  size_t bytes_used_ = 0;
  std::string_view slots_[count];
  uint32_t slots_used_ = 0;
  std::string_view* overflow_ = nullptr;
  uint32_t overflow_len_ = 0;
  uint32_t overflow_cap_ = 0;
};

enum class ItemStatus : uint8_t { new_ = 0, exists = 1, not_found = 2 };

// A record pool keyed by the 64-bit hash of a key string (the text itself is
// not kept: two keys with one hash are one entry). The first `count` records
// live inside the object, later ones on the heap, all at fixed addresses.
template <class V, uint32_t count = 512>
class BSSMapType {
 public:
  struct LookupResult {
    uint64_t hash = 0;
    IndexType index = IndexType::unassigned();
    ItemStatus status = ItemStatus::new_;
  };

  BSSMapType() = default;
  BSSMapType(const BSSMapType&) = delete;
  BSSMapType& operator=(const BSSMapType&) = delete;

  static uint64_t hashKey(std::string_view key) { return hashKey999(key); }

  // Finds or inserts the key. A new key, and a key still marked unassigned,
  // report `new_` and the Unassigned index.
  Result<LookupResult> getOrPut(std::string_view key) { return getOrPutHash(hashKey(key)); }
  Result<LookupResult> getOrPutHash(uint64_t hash) {
    auto r = index_.getOrPut(hash);
    TOLVIK_TRY(r);
    if (!r->found_existing) *r->value_ptr = IndexType::unassigned();
    IndexType index = *r->value_ptr;
    ItemStatus status = index.isUnassigned() ? ItemStatus::new_
                        : index.isNotFound() ? ItemStatus::not_found
                                             : ItemStatus::exists;
    return LookupResult{hash, index, status};
  }

  // The index stored for the key hash, if the key was ever seen.
  const IndexType* findHash(uint64_t hash) const { return index_.get(hash); }

  // Stores the value for the key: a key holding a mark gets the next slot
  // (written back into the map and into `result`), a key holding a slot has
  // its value overwritten. Returns the value's lasting address.
  Result<V*> put(LookupResult& result, V value) {
    if (!result.index.isMark()) {
      if (V* existing = values_.at(result.index)) {
        *existing = std::move(value);
        TOLVIK_TRY(index_.put(result.hash, result.index));
        return existing;
      }
    }
    auto slot = values_.emplace(std::move(value));
    TOLVIK_TRY(slot);
    result.index = *slot;
    result.status = ItemStatus::exists;
    TOLVIK_TRY(index_.put(result.hash, result.index));
    return values_.at(result.index);
  }

  // Records a mark (Unassigned or NotFound) for the key.
  Status setMark(LookupResult& result, IndexType mark) {
    result.index = mark;
    result.status = mark.isNotFound() ? ItemStatus::not_found : ItemStatus::new_;
    return index_.put(result.hash, mark);
  }
  Status markNotFound(LookupResult& result) { return setMark(result, IndexType::notFound()); }

  // The stored value, or nullptr for a mark or an index that names no slot.
  V* atIndex(IndexType index) const { return values_.at(index); }

  uint32_t staticUsed() const { return values_.staticUsed(); }
  uint32_t overflowUsed() const { return values_.overflowUsed(); }

 private:
  hash_map::HashMap<uint64_t, IndexType> index_;
  BSSList<V, count> values_;
};

}  // namespace tolvik::allocators
