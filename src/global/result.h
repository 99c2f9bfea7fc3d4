#pragma once
// Errors travel as values: a Result<T> holds either a T or an Error.
#include <new>
#include <type_traits>
#include <utility>

#include "global/error.h"

namespace tolvik {

// A type may lend Result a value that no real T takes (a niche), so that
// Result<T> is exactly a T: a specialization of ErrorNiche<T> with
// `available = true` provides make(Error), isError(const T&) and
// error(const T&). Syntax-tree nodes use it, so that a parse step returns in
// two registers instead of through memory.
template <class T>
struct ErrorNiche {
  static constexpr bool available = false;
};

namespace result_detail {
// The value's storage and the error. The destructor lives here, chosen by
// specialization rather than by two constrained destructors, which some
// compilers (clang 14 and 16) cannot pick between.
template <class T, bool = std::is_trivially_destructible_v<T>>
struct Storage {
  Storage() = default;
  // The storage is zeroed so that a trivial copy of an error reads no
  // uninitialized bytes.
  explicit Storage(Error e) : storage_{}, err_(e) {}
  T* ptr() { return std::launder(reinterpret_cast<T*>(&storage_)); }
  const T* ptr() const { return std::launder(reinterpret_cast<const T*>(&storage_)); }
  alignas(T) unsigned char storage_[sizeof(T)];
  Error err_;
};
template <class T>
struct Storage<T, false> : Storage<T, true> {
  using Storage<T, true>::Storage;
  Storage() = default;
  Storage(const Storage&) = default;
  Storage& operator=(const Storage&) = default;
  ~Storage() {
    if (this->err_ == Error::None) this->ptr()->~T();
  }
};
}  // namespace result_detail

// Copying and destroying are trivial when they are for T, so that a small
// Result (a bool, a size, a pointer) returns in registers.
template <class T>
class [[nodiscard]] Result : result_detail::Storage<T> {
  static constexpr bool trivial_copy = std::is_trivially_copyable_v<T>;
  using result_detail::Storage<T>::ptr;
  using result_detail::Storage<T>::storage_;
  using result_detail::Storage<T>::err_;

 public:
  Result(const T& v) {
    err_ = Error::None;
    new (&storage_) T(v);
  }
  Result(T&& v) {
    err_ = Error::None;
    new (&storage_) T(std::move(v));
  }
  Result(Error e) : result_detail::Storage<T>(e) {}
  Result(const Result&) requires trivial_copy = default;
  Result(const Result& o) requires(!trivial_copy) {
    err_ = o.err_;
    if (ok()) new (&storage_) T(*o.ptr());
  }
  Result(Result&&) requires trivial_copy = default;
  Result(Result&& o) noexcept(std::is_nothrow_move_constructible_v<T>) requires(!trivial_copy) {
    err_ = o.err_;
    if (ok()) new (&storage_) T(std::move(*o.ptr()));
  }
  Result& operator=(const Result&) requires trivial_copy = default;
  Result& operator=(Result&&) requires trivial_copy = default;
  Result& operator=(const Result& o) requires(!trivial_copy) { return assign(Result(o)); }
  Result& operator=(Result&& o) requires(!trivial_copy) { return assign(std::move(o)); }
  bool ok() const { return err_ == Error::None; }
  explicit operator bool() const { return ok(); }
  Error error() const { return err_; }

  T& value() & { return *ptr(); }
  const T& value() const& { return *ptr(); }
  T&& value() && { return std::move(*ptr()); }
  T& operator*() & { return *ptr(); }
  const T& operator*() const& { return *ptr(); }
  T* operator->() { return ptr(); }
  const T* operator->() const { return ptr(); }
  T valueOr(T fallback) const { return ok() ? *ptr() : fallback; }

 private:
  Result& assign(Result&& o) {
    if (this == &o) return *this;
    this->~Result();
    new (this) Result(std::move(o));
    return *this;
  }
};

// A Result that is its T, with errors kept in T's niche.
template <class T>
  requires ErrorNiche<T>::available
class [[nodiscard]] Result<T> {
  static_assert(std::is_trivially_copyable_v<T> && std::is_trivially_destructible_v<T>);

 public:
  Result(const T& v) : value_(v) {}
  Result(Error e) : value_(ErrorNiche<T>::make(e)) {}

  bool ok() const { return !ErrorNiche<T>::isError(value_); }
  explicit operator bool() const { return ok(); }
  Error error() const { return ok() ? Error::None : ErrorNiche<T>::error(value_); }

  T& value() & { return value_; }
  const T& value() const& { return value_; }
  T&& value() && { return std::move(value_); }
  T& operator*() & { return value_; }
  const T& operator*() const& { return value_; }
  T* operator->() { return &value_; }
  const T* operator->() const { return &value_; }
  T valueOr(T fallback) const { return ok() ? value_ : fallback; }

 private:
  T value_;
};

// Success or an error, with no value.
template <>
class [[nodiscard]] Result<void> {
 public:
  Result() : err_(Error::None) {}
  Result(Error e) : err_(e) {}
  bool ok() const { return err_ == Error::None; }
  explicit operator bool() const { return ok(); }
  Error error() const { return err_; }

 private:
  Error err_;
};

using Status = Result<void>;

}  // namespace tolvik

// Passes an error up unchanged: TOLVIK_TRY(status_expr);
#define TOLVIK_TRY(expr)                          \
  do {                                            \
    auto&& tolvik_try_result_ = (expr);           \
    if (!tolvik_try_result_.ok()) return tolvik_try_result_.error(); \
  } while (0)
