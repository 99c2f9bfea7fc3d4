#pragma once
// The per-thread output buffers the printer appends to, and the writer that
// counts what it appended and keeps the first failure.
#include <cstdint>
#include <cstring>
#include <string_view>

#include "global/result.h"

namespace tolvik::js_printer {

// A growable byte buffer whose storage is kept from file to file, so after
// the largest file has been printed no further allocation happens.
struct Buffer {
  char* bytes = nullptr;
  size_t len = 0;
  size_t cap = 0;

  Buffer() = default;
  Buffer(const Buffer&) = delete;
  Buffer& operator=(const Buffer&) = delete;
  ~Buffer();

  std::string_view view() const { return {bytes, len}; }
  // Grows the capacity by half plus 8 until need fits; false when the
  // allocator fails (nothing changes then).
  bool reserve(size_t need);
};

// The buffer shared by the file and standard-output printers of this thread.
Buffer& fileBuffer();
// The buffer of the development server's printer on this thread.
Buffer& socketBuffer();

// The context for printing into a file or standard output: empties the
// thread's file buffer (keeping its storage) and remembers the descriptor.
struct FileWriterInternal {
  int fd = -1;
  Buffer* buffer = nullptr;
  static FileWriterInternal init(int fd);
};

class Writer {
 public:
  explicit Writer(Buffer* buffer) : buf_(buffer) {}

  void print(std::string_view text) {
    size_t n = text.size();
    if (buf_->len + n > buf_->cap && !grow(n)) return;
    if (n) std::memcpy(buf_->bytes + buf_->len, text.data(), n);
    buf_->len += n;
    written_ += static_cast<int32_t>(n);
  }
  void print(char c) {
    if (buf_->len + 1 > buf_->cap && !grow(1)) return;
    buf_->bytes[buf_->len++] = c;
    written_ += 1;
  }
  // Room for n more bytes, so that a caller can write them through tail().
  bool ensure(size_t n) { return buf_->len + n <= buf_->cap || grow(n); }
  char* tail() { return buf_->bytes + buf_->len; }
  void advance(size_t n) {
    buf_->len += n;
    written_ += static_cast<int32_t>(n);
  }

  char lastByte() const { return buf_->len ? buf_->bytes[buf_->len - 1] : 0; }
  char lastLastByte() const { return buf_->len > 1 ? buf_->bytes[buf_->len - 2] : 0; }
  int32_t written() const { return written_; }
  Error err() const { return err_; }
  Error origErr() const { return orig_err_; }
  Buffer& buffer() { return *buf_; }

 private:
  bool grow(size_t n);

  Buffer* buf_;
  int32_t written_ = 0;
  Error err_ = Error::None;
  Error orig_err_ = Error::None;
};

}  // namespace tolvik::js_printer
