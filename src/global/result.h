#pragma once
// Errors travel as values: a Result<T> holds either a T or an Error.
#include <new>
#include <type_traits>
#include <utility>

#include "global/error.h"

namespace tolvik {

template <class T>
class [[nodiscard]] Result {
 public:
  Result(const T& v) : err_(Error::None) { new (&storage_) T(v); }
  Result(T&& v) : err_(Error::None) { new (&storage_) T(std::move(v)); }
  Result(Error e) : err_(e) {}
  Result(const Result& o) : err_(o.err_) {
    if (ok()) new (&storage_) T(*o.ptr());
  }
  Result(Result&& o) noexcept(std::is_nothrow_move_constructible_v<T>) : err_(o.err_) {
    if (ok()) new (&storage_) T(std::move(*o.ptr()));
  }
  Result& operator=(Result o) {
    this->~Result();
    new (this) Result(std::move(o));
    return *this;
  }
  ~Result() {
    if (ok()) ptr()->~T();
  }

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
  T* ptr() { return std::launder(reinterpret_cast<T*>(&storage_)); }
  const T* ptr() const { return std::launder(reinterpret_cast<const T*>(&storage_)); }

  alignas(T) unsigned char storage_[sizeof(T)];
  Error err_;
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
