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

}  // namespace tolvik::js_ast
