#pragma once
// An allocator for the std::vectors that grow with the file (symbols, the
// scope order, a part's uses and declarations): once a buffer is big, it
// comes from the bulk pages, where a large page is faulted in once instead
// of every 4 KB, and a buffer given up goes back to serve the next blocks
// (its small pages, if any, back to the system: these lists die before the
// printer runs). Small buffers stay on the heap, so that the many short
// lists do not take a bulk block each.
#include <cstddef>
#include <memory>
#include <vector>

#include "allocators/bulk_pages.h"

namespace tolvik::allocators {

// Buffers from this size on come from the bulk pages.
inline constexpr size_t kBulkBufferBytes = size_t{64} << 10;

template <class T>
struct BulkAllocator {
  using value_type = T;
  static_assert(alignof(T) <= 64, "bulk blocks are 64-byte aligned");

  BulkAllocator() = default;
  template <class U>
  constexpr BulkAllocator(const BulkAllocator<U>&) noexcept {}

  T* allocate(size_t n) {
    if (n >= kBulkBufferBytes / sizeof(T) && n <= size_t(-1) / sizeof(T)) {
      if (void* block = bulk::take(n * sizeof(T))) return static_cast<T*>(block);
    }
    return std::allocator<T>().allocate(n);
  }

  void deallocate(T* p, size_t n) noexcept {
    if (bulk::owns(p)) {
      bulk::release(p);
    } else {
      std::allocator<T>().deallocate(p, n);
    }
  }

  template <class U>
  bool operator==(const BulkAllocator<U>&) const noexcept {
    return true;
  }
};

template <class T>
using BulkVector = std::vector<T, BulkAllocator<T>>;

}  // namespace tolvik::allocators
