#pragma once
// PackedView: the form of a std::string_view inside records. The address and a
// 32-bit length take 12 bytes at four-byte alignment, where a string_view
// takes 16 at eight: beside a 12-byte node or a few four-byte fields it pads
// nothing. Texts are slices of a source file (which is below 4 GiB) or names
// made from them, so 32 bits always hold the length. Values in flight stay
// std::string_view; a field converts to one implicitly.
#include <cassert>
#include <cstdint>
#include <string_view>
#include <type_traits>

namespace tolvik::js_ast {

class PackedView {
 public:
  constexpr PackedView() = default;
  constexpr PackedView(std::string_view text) : data_(text.data()), size_(static_cast<uint32_t>(text.size())) {
    assert(text.size() <= UINT32_MAX && "text longer than a packed view holds");
  }
  // A literal converts in one step, as it does to std::string_view.
  constexpr PackedView(const char* text) : PackedView(std::string_view(text)) {}

  constexpr operator std::string_view() const { return {data_, size_}; }
  constexpr std::string_view view() const { return {data_, size_}; }
  constexpr const char* data() const { return data_; }
  constexpr size_t size() const { return size_; }
  constexpr bool empty() const { return size_ == 0; }

  // Compares the texts; the other side may be a string_view, a literal or
  // another packed view (a template, so that a literal does not find two
  // conversions and a string_view prefers the exact match).
  friend constexpr bool operator==(PackedView a, std::string_view b) { return a.view() == b; }
  template <class T>
    requires std::is_same_v<T, PackedView>
  friend constexpr bool operator==(PackedView a, const T& b) {
    return a.view() == b.view();
  }

 private:
  typedef const char* Chars __attribute__((aligned(4)));
  Chars data_ = nullptr;
  uint32_t size_ = 0;
};

static_assert(sizeof(PackedView) == 12 && alignof(PackedView) == 4);

// A PackedView that leaves one byte of its word to the record holding it:
// a user-space address fits in 56 bits (as a node's record address does), so
// the address sits above the byte and a record's few flags take no bytes of
// their own. Assigning a text keeps the byte.
class FlaggedView {
 public:
  FlaggedView() = default;
  FlaggedView(std::string_view text) : FlaggedView(text, 0) {}
  FlaggedView(const char* text) : FlaggedView(std::string_view(text)) {}
  FlaggedView& operator=(std::string_view text) {
    *this = FlaggedView(text, byte());
    return *this;
  }
  FlaggedView& operator=(const char* text) { return *this = std::string_view(text); }

  operator std::string_view() const { return view(); }
  std::string_view view() const { return {data(), size_}; }
  const char* data() const { return reinterpret_cast<const char*>(static_cast<uintptr_t>(word_ >> 8)); }
  size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }

  uint8_t byte() const { return static_cast<uint8_t>(word_); }
  void setByte(uint8_t byte) { word_ = (word_ & ~uint64_t{0xff}) | byte; }

  friend bool operator==(const FlaggedView& a, std::string_view b) { return a.view() == b; }

 private:
  FlaggedView(std::string_view text, uint8_t byte)
      : word_((uint64_t{reinterpret_cast<uintptr_t>(text.data())} << 8) | byte),
        size_(static_cast<uint32_t>(text.size())) {
    assert(reinterpret_cast<uintptr_t>(text.data()) >> 56 == 0 && "text address above 56 bits");
    assert(text.size() <= UINT32_MAX && "text longer than a packed view holds");
  }

  typedef uint64_t Word __attribute__((aligned(4)));
  Word word_ = 0;
  uint32_t size_ = 0;
};

static_assert(sizeof(FlaggedView) == 12 && alignof(FlaggedView) == 4);

}  // namespace tolvik::js_ast
