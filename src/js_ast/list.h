#pragma once
// List<T>: the counted sequence that syntax-tree records hold. It is a plain
// view (pointer, length, capacity) of arena memory, so records stay trivially
// copyable and destructible; copies of a List share its items.
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <memory>
#include <span>
#include <type_traits>
#include <vector>

#include "global/result.h"
#include "js_ast/arena.h"

namespace tolvik::js_ast {

// The form a list keeps its items in: the item type itself, or a smaller
// form of it that converts to and from it (nodes.h gives nodes theirs).
template <class T>
struct ListItem {
  using type = T;
};

template <class T>
struct List {
  using Item = typename ListItem<T>::type;
  static constexpr bool packed = !std::is_same_v<Item, T>;
  // Four-byte alignment, as a node's: a record that holds a list beside a
  // node then needs no padding between them.
  typedef Item* Items __attribute__((aligned(4)));
  Items ptr = nullptr;
  uint32_t len = 0;
  uint32_t cap = 0;

  // n value-initialized items.
  static List init(Arena& arena, size_t n) {
    List list;
    list.ptr = arena.makeArray<Item>(n);
    list.len = list.cap = static_cast<uint32_t>(n);
    return list;
  }
  // Room for n items, none used yet.
  static List initCapacity(Arena& arena, size_t n) {
    List list;
    list.ptr = n ? static_cast<Item*>(arena.alloc(sizeof(Item) * n, alignof(Item))) : nullptr;
    list.cap = static_cast<uint32_t>(n);
    return list;
  }
  // A copy of the items, in arena memory (a vector used as scratch space
  // while parsing becomes a List this way).
  static List fromSpan(Arena& arena, std::span<const T> items) {
    List list = initCapacity(arena, items.size());
    // The count is set once: stored per item, it is reloaded after every
    // item's store (which may alias the returned list).
    Item* out = list.ptr;
    for (const T& item : items) new (out++) Item(item);
    list.len = static_cast<uint32_t>(items.size());
    return list;
  }
  // A copy of items already in the list's form (another list's).
  static List fromSpan(Arena& arena, std::span<const Item> items)
    requires packed
  {
    List list = initCapacity(arena, items.size());
    if (!items.empty()) std::memcpy(list.ptr, items.data(), sizeof(Item) * items.size());
    list.len = static_cast<uint32_t>(items.size());
    return list;
  }
  template <class Alloc = std::allocator<T>>
  static List fromVector(Arena& arena, const std::vector<T, Alloc>& items) {
    return fromSpan(arena, std::span<const T>(items));
  }
  static List fromList(Arena& arena, std::initializer_list<T> items) {
    return fromSpan(arena, std::span<const T>(items.begin(), items.size()));
  }
  // One item, without copying the memory of an existing record.
  static List one(Arena& arena, const T& item) {
    List list = initCapacity(arena, 1);
    new (list.ptr) Item(item);
    list.len = 1;
    return list;
  }

  void append(Arena& arena, const T& item) {
    if (len == cap) grow(arena, len + 1);
    new (ptr + len) Item(item);
    len++;
  }
  void appendSlice(Arena& arena, std::span<const T> items) {
    if (items.empty()) return;
    if (len + items.size() > cap) grow(arena, len + items.size());
    for (const T& item : items) new (ptr + len++) Item(item);
  }
  void appendSlice(Arena& arena, std::span<const Item> items)
    requires packed
  {
    if (items.empty()) return;
    if (len + items.size() > cap) grow(arena, len + items.size());
    std::memcpy(ptr + len, items.data(), sizeof(Item) * items.size());
    len += static_cast<uint32_t>(items.size());
  }
  void ensureUnusedCapacity(Arena& arena, size_t n) {
    if (len + n > cap) grow(arena, len + n);
  }
  // Inserts at index, moving the items from there one place on.
  void insert(Arena& arena, size_t index, const T& item) {
    append(arena, item);
    for (size_t i = len - 1; i > index; i--) ptr[i] = ptr[i - 1];
    ptr[index] = item;
  }
  void orderedRemove(size_t index) {
    for (size_t i = index + 1; i < len; i++) ptr[i - 1] = ptr[i];
    len--;
  }
  void shrink(size_t new_len) { len = static_cast<uint32_t>(new_len); }
  void clear() { len = 0; }

  bool empty() const { return len == 0; }
  size_t size() const { return len; }
  Item* begin() { return ptr; }
  Item* end() { return ptr + len; }
  const Item* begin() const { return ptr; }
  const Item* end() const { return ptr + len; }
  Item& operator[](size_t i) { return ptr[i]; }
  const Item& operator[](size_t i) const { return ptr[i]; }
  Item& first() { return ptr[0]; }
  Item& last() { return ptr[len - 1]; }
  const Item& last() const { return ptr[len - 1]; }
  std::span<Item> slice() { return {ptr, len}; }
  std::span<const Item> slice() const { return {ptr, len}; }

 private:
  void grow(Arena& arena, size_t min_cap) {
    size_t new_cap = cap < 4 ? 4 : size_t(cap) * 2;
    if (new_cap < min_cap) new_cap = min_cap;
    Item* items = static_cast<Item*>(arena.alloc(sizeof(Item) * new_cap, alignof(Item)));
    for (uint32_t i = 0; i < len; i++) new (items + i) Item(ptr[i]);
    ptr = items;
    cap = static_cast<uint32_t>(new_cap);
  }
};

// The form of a list in a record once its length is final (a call's
// arguments): the items and their count, 12 bytes where List's capacity
// makes 16. A List converts to it; copies share the items, which may still
// be rewritten in place.
template <class T>
struct FixedList {
  using Item = typename ListItem<T>::type;
  // Four-byte alignment, as List's.
  typedef Item* Items __attribute__((aligned(4)));
  Items ptr = nullptr;
  uint32_t len = 0;

  constexpr FixedList() = default;
  constexpr FixedList(const List<T>& list) : ptr(list.ptr), len(list.len) {}

  bool empty() const { return len == 0; }
  size_t size() const { return len; }
  Item* begin() const { return ptr; }
  Item* end() const { return ptr + len; }
  Item& operator[](size_t i) const { return ptr[i]; }
  std::span<Item> slice() const { return {ptr, len}; }
  // A List of the same items with no room to spare: growing it moves the
  // items to new memory.
  List<T> list() const {
    List<T> out;
    out.ptr = ptr;
    out.len = out.cap = len;
    return out;
  }
};

// A list for the many that stay short (a scope's children, most of them one
// or none): room for 1, 2, 4, ... items in arena blocks, and the block a list
// outgrows serves the next list of that size. Its room is the power of two
// at or above its length, so it keeps no capacity: a pointer and a count.
// After a removal the room may be larger than that; the next growth then
// takes a new block early, which is only slack. Its items are its own: a
// copy of the list must not grow.
template <class T>
struct ShortList {
  // Four-byte alignment, as List's.
  typedef T* Items __attribute__((aligned(4)));
  Items ptr = nullptr;
  uint32_t len = 0;

  void append(Arena& arena, const T& item) {
    // The room is full at a length of 0 or a power of two.
    if ((len & (len - 1)) == 0) grow(arena);
    new (ptr + len) T(item);
    len++;
  }
  // Keeps the first new_len items.
  void shrink(size_t new_len) { len = static_cast<uint32_t>(new_len); }
  void orderedRemove(size_t index) {
    for (size_t i = index + 1; i < len; i++) ptr[i - 1] = ptr[i];
    len--;
  }

  bool empty() const { return len == 0; }
  size_t size() const { return len; }
  T* begin() const { return ptr; }
  T* end() const { return ptr + len; }
  T& operator[](size_t i) const { return ptr[i]; }

 private:
  [[gnu::noinline]] void grow(Arena& arena) {
    static_assert(sizeof(T) >= sizeof(void*) && std::has_single_bit(sizeof(T)), "blocks are powers of two");
    static_assert(std::is_trivially_copyable_v<T>, "items are copied as they are");
    if (len == 0) {
      // Room for one. A list emptied by removals leaves its old block
      // behind, whose size it no longer knows.
      ptr = static_cast<T*>(arena.allocBlock(sizeof(T)));
      return;
    }
    const size_t new_cap = size_t(len) * 2;
    T* items = static_cast<T*>(arena.allocBlock(sizeof(T) * new_cap));
    // A few items, mostly: a loop beats a call of memcpy.
    for (uint32_t i = 0; i < len; i++) items[i] = ptr[i];
    arena.freeBlock(ptr, sizeof(T) * len);
    ptr = items;
  }
};

}  // namespace tolvik::js_ast

namespace tolvik {
// A Result of a list keeps its error where no list can be: a capacity of
// 2^32 - 1 items. It is then two words and returns in registers.
template <class T>
struct ErrorNiche<js_ast::List<T>> {
  static constexpr bool available = true;
  static constexpr uint32_t error_cap = UINT32_MAX;
  static js_ast::List<T> make(Error e) {
    js_ast::List<T> list;
    list.len = static_cast<uint32_t>(e);
    list.cap = error_cap;
    return list;
  }
  static bool isError(const js_ast::List<T>& list) { return list.cap == error_cap; }
  static Error error(const js_ast::List<T>& list) { return static_cast<Error>(list.len); }
};
}  // namespace tolvik
