#pragma once
// StmtBuffer: the statements the visit pass keeps while it rewrites a list.
// A growable array of statements whose append is inline: the visit appends
// at some forty places, and std::vector's push_back was a call at each.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <type_traits>

#include "js_ast/js_ast.h"

namespace tolvik::js_parser {

class StmtBuffer {
 public:
  StmtBuffer() = default;
  StmtBuffer(const StmtBuffer&) = delete;
  StmtBuffer& operator=(const StmtBuffer&) = delete;
  ~StmtBuffer() {
    if (data_ != nullptr) std::allocator<js_ast::Stmt>().deallocate(data_, capacity_);
  }

  [[gnu::always_inline]] void push_back(js_ast::Stmt stmt) {
    if (size_ == capacity_) [[unlikely]] grow();
    data_[size_++] = stmt;
  }
  size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }
  js_ast::Stmt* begin() { return data_; }
  js_ast::Stmt* end() { return data_ + size_; }
  // Drops the statements from n on.
  void truncate(size_t n) {
    if (n < size_) size_ = n;
  }

 private:
  static_assert(std::is_trivially_copyable_v<js_ast::Stmt>, "statements move by memcpy");

  // Uninitialized room: a statement is written before it is read.
  [[gnu::noinline]] void grow() {
    const size_t capacity = capacity_ == 0 ? 64 : capacity_ * 2;
    js_ast::Stmt* grown = std::allocator<js_ast::Stmt>().allocate(capacity);
    if (size_ != 0) std::memcpy(static_cast<void*>(grown), data_, sizeof(js_ast::Stmt) * size_);
    if (data_ != nullptr) std::allocator<js_ast::Stmt>().deallocate(data_, capacity_);
    data_ = grown;
    capacity_ = capacity;
  }

  js_ast::Stmt* data_ = nullptr;
  size_t size_ = 0;
  size_t capacity_ = 0;
};

}  // namespace tolvik::js_parser
