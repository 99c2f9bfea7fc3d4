#pragma once
// TransientArray: the array of a table that lives for a stretch of one file's
// work and dies before the file's arena (the visit pass's bindings and use
// slots). Its memory comes from the top of the arena's current chunk where
// that room is free and lies in 2 MB pages (see Arena::takeTop): those pages
// are the file's already, and given back there they serve the arena's later
// requests. Otherwise it comes from the bulk pages or the heap, as a
// BulkVector's does.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <new>
#include <type_traits>
#include <utility>

#include "allocators/bulk_allocator.h"
#include "allocators/bulk_pages.h"
#include "global/output.h"
#include "js_ast/arena.h"

namespace tolvik::js_ast {

template <class T>
class TransientArray {
  static_assert(std::is_trivially_copyable_v<T> && std::is_trivially_destructible_v<T>, "items move by memcpy");

 public:
  TransientArray() = default;
  TransientArray(const TransientArray&) = delete;
  TransientArray& operator=(const TransientArray&) = delete;
  ~TransientArray() { release(); }

  size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }
  T* data() { return items_; }
  const T* data() const { return items_; }
  T& operator[](size_t i) { return items_[i]; }
  const T& operator[](size_t i) const { return items_[i]; }
  T* begin() { return items_; }
  T* end() { return items_ + size_; }

  // n items, each a copy of fill: the earlier ones are dropped. The room is
  // taken from arena's free top when it is there (arena may be null).
  void assign(Arena* arena, size_t n, const T& fill) {
    release();
    take(arena, n);
    for (size_t i = 0; i < n; i++) items_[i] = fill;
  }
  // Grows to n items (n >= size()): the earlier ones stay, the new ones are
  // copies of fill. The room is taken anew, as in assign().
  void grow(Arena* arena, size_t n, const T& fill) {
    TransientArray grown;
    grown.take(arena, n);
    if (size_ != 0) std::memcpy(static_cast<void*>(grown.items_), items_, sizeof(T) * size_);
    for (size_t i = size_; i < n; i++) grown.items_[i] = fill;
    swap(grown);
  }
  void swap(TransientArray& other) {
    std::swap(items_, other.items_);
    std::swap(size_, other.size_);
    std::swap(arena_, other.arena_);
  }
  // Empty again; the memory goes back where it came from.
  void release() {
    if (items_ == nullptr) return;
    const size_t bytes = sizeof(T) * size_;
    if (arena_ != nullptr) {
      arena_->giveTop(items_, bytes);
    } else {
      allocators::BulkAllocator<T>().deallocate(items_, size_);
    }
    items_ = nullptr;
    size_ = 0;
    arena_ = nullptr;
  }

 private:
  // Room for n items, uninitialized; items_ is null before.
  void take(Arena* arena, size_t n) {
    if (n == 0) return;
    if (n > SIZE_MAX / sizeof(T)) global::panic("Out of memory: a table of {} items", n);
    const size_t bytes = sizeof(T) * n;
    void* at = arena != nullptr ? arena->takeTop(bytes) : nullptr;
    // In small pages the lent room would stay in memory until the arena
    // goes, where a bulk block gives its pages back when released.
    if (at != nullptr && !allocators::bulk::inLargePages(at)) {
      arena->giveTop(at, bytes);
      at = nullptr;
    }
    if (at != nullptr) {
      arena_ = arena;
      items_ = static_cast<T*>(at);
    } else {
      items_ = allocators::BulkAllocator<T>().allocate(n);
    }
    size_ = n;
  }

  T* items_ = nullptr;
  size_t size_ = 0;
  // The arena whose top holds the items, or null.
  Arena* arena_ = nullptr;
};

}  // namespace tolvik::js_ast
