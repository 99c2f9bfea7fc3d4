#pragma once
// A bump allocator for the parser: bindings, lists, scopes and decoded strings
// of one file come from it and all go at once when it is reset or destroyed.
// Everything placed in it must be trivially destructible: nothing is destroyed.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <new>
#include <string_view>
#include <type_traits>
#include <utility>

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

  // Frees every chunk but the largest, which is kept for reuse.
  void reset();

  size_t bytesAllocated() const { return total_; }

 private:
  struct Chunk {
    Chunk* prev;
    size_t size;
  };
  void* allocSlow(size_t size, size_t align);
  static void freeChunk(Chunk* chunk);
  void freeChunks();

  char* cursor_ = nullptr;
  char* end_ = nullptr;
  Chunk* chunk_ = nullptr;
  size_t next_chunk_size_;
  size_t total_ = 0;
};

}  // namespace tolvik::js_ast
