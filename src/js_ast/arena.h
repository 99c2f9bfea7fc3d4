#pragma once
// A bump allocator for the parser: bindings, lists, scopes and decoded strings
// of one file come from it and all go at once when it is reset or destroyed.
// Everything placed in it must be trivially destructible: nothing is destroyed.
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <new>
#include <string_view>
#include <type_traits>
#include <utility>

#include "allocators/poison.h"

namespace tolvik::js_ast {

class Arena {
 public:
  explicit Arena(size_t first_chunk_size = 64 * 1024) : next_chunk_size_(first_chunk_size) {}
  ~Arena() { freeChunks(); }
  Arena(const Arena&) = delete;
  Arena& operator=(const Arena&) = delete;

  // Uninitialized memory; never null (running out of memory is a fatal stop).
  void* alloc(size_t size, size_t align) {
    uintptr_t at = (reinterpret_cast<uintptr_t>(cursor_) + (align - 1)) & ~(uintptr_t(align) - 1);
    if (at + size > reinterpret_cast<uintptr_t>(end_) || cursor_ == nullptr) return allocSlow(size, align);
    cursor_ = reinterpret_cast<char*>(at + size);
    return reinterpret_cast<void*>(at);
  }

  template <class T, class... Args>
  T* make(Args&&... args) {
    static_assert(std::is_trivially_destructible_v<T>, "arena records are never destroyed");
    return new (alloc(sizeof(T), alignof(T))) T(std::forward<Args>(args)...);
  }

  // n value-initialized Ts.
  template <class T>
  T* makeArray(size_t n) {
    static_assert(std::is_trivially_destructible_v<T>, "arena records are never destroyed");
    if (n == 0) return nullptr;
    T* items = static_cast<T*>(alloc(sizeof(T) * n, alignof(T)));
    for (size_t i = 0; i < n; i++) new (items + i) T();
    return items;
  }

  std::string_view dupString(std::string_view text) {
    if (text.empty()) return {};
    char* bytes = static_cast<char*>(alloc(text.size(), 1));
    std::memcpy(bytes, text.data(), text.size());
    return {bytes, text.size()};
  }

  // Blocks that growing tables give up wait here, by size, for the next
  // table of that size: tables double, and without reuse every growth
  // would leave its old arrays dead in the arena. The size classes are the
  // powers of two and three times the powers of two (tables of 12-byte
  // entries), two classes an octave.
  // A block of bytes >= 8, aligned to 8; from the recycled ones when bytes
  // is the size of a class.
  void* allocBlock(size_t bytes) {
    // Of a class when its odd part is 1 or 3.
    const unsigned t = static_cast<unsigned>(std::countr_zero(bytes));
    const size_t odd = bytes >> t;
    const unsigned c = 2 * t + static_cast<unsigned>(odd >> 1);
    if (odd <= 3 && c < kBlockClasses) {
      void*& head = free_blocks_[c];
      if (head != nullptr) {
        void* block = head;
        allocators::unpoison(block, bytes);
        head = *static_cast<void**>(block);
        return block;
      }
    }
    return alloc(bytes, 8);
  }
  // Gives back a block of allocBlock; it serves later requests of the
  // largest class that fits in it.
  void freeBlock(void* block, size_t bytes) {
    if (block == nullptr || bytes < sizeof(void*)) return;
    const unsigned c = classInside(bytes);
    if (c >= kBlockClasses) return;
    void*& head = free_blocks_[c];
    *static_cast<void**>(block) = head;
    head = block;
    // Unreadable until handed out again: a stale view of a grown table is caught.
    allocators::poison(block, bytes);
  }

  // Room for a table that dies before the arena does (the visit pass's
  // lookup tables): the top of the current chunk's free room, which the
  // file's memory holds already, where a block from elsewhere would add to
  // it. The arena's own requests are served below it meanwhile. Null when
  // the room cannot spare it (the caller then takes memory elsewhere).
  // 64-byte aligned.
  void* takeTop(size_t bytes);
  // Gives back a block of takeTop. Once all of them are back, the chunk's
  // room is whole again for the arena's requests; a block of a chunk the
  // arena has left is only dropped.
  void giveTop(void* block, size_t bytes);

  // Frees every chunk but the largest, which is kept for reuse, and every
  // block of its own that a large request took.
  void reset();

  size_t bytesAllocated() const { return total_; }

 private:
  struct Chunk {
    Chunk* prev;
    size_t size;
  };
  void* allocSlow(size_t size, size_t align);
  static Chunk* takeChunk(size_t bytes);
  static void freeChunk(Chunk* chunk);
  static void freeList(Chunk* chunk);
  void freeChunks();
  // Class 2t is 2^t bytes, class 2t + 1 is 3 * 2^t: the largest class inside
  // bytes (>= 2) follows from its two top bits.
  [[gnu::always_inline]] static unsigned classInside(size_t bytes) {
    const unsigned w = static_cast<unsigned>(std::bit_width(bytes)) - 1;
    return 2 * w - static_cast<unsigned>((bytes >> (w - 1)) & 1);
  }
  static constexpr unsigned kBlockClasses = 48;  // blocks up to 24 MB
  // A request from this size on that does not fit in the chunk takes a
  // block of its own, and the chunk goes on serving the requests after it:
  // a new chunk would leave the old one's tail unused, and on a large page
  // that tail is memory taken all the same. Smaller requests start a new
  // chunk, which leaves less than this behind.
  static constexpr size_t kOwnBlockBytes = size_t{16} << 10;

  char* cursor_ = nullptr;
  char* end_ = nullptr;
  // While blocks of takeTop are out: the chunk they lie in, its end before
  // the first was taken, and how many are out.
  Chunk* top_chunk_ = nullptr;
  char* top_end_ = nullptr;
  uint32_t top_blocks_ = 0;
  Chunk* chunk_ = nullptr;
  Chunk* own_blocks_ = nullptr;
  size_t next_chunk_size_;
  size_t total_ = 0;
  void* free_blocks_[kBlockClasses] = {};
};

}  // namespace tolvik::js_ast
