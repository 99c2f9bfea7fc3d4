#pragma once
// The per-thread output buffers the printer appends to, and the writer that
// counts what it appended and keeps the first failure.
#include <cstdint>
#include <cstring>
#include <string_view>

#include "global/result.h"

namespace tolvik::fs {
class ReplacementFile;
}

namespace tolvik::js_printer {

// The storage of a buffer that has none yet: only the zero before it.
inline char* noBufferStorage() {
  static char zero[1] = {0};
  return zero + 1;
}

// A growable byte buffer whose storage is kept from file to file, so after
// the largest file has been printed no further allocation happens. The byte
// before the storage is always there and zero, so that the printer can read
// the last byte written without testing for an empty buffer.
struct Buffer {
  char* bytes = noBufferStorage();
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
// thread's file buffer (keeping its storage) and remembers the descriptor,
// or the output file that takes the bytes.
struct FileWriterInternal {
  int fd = -1;
  Buffer* buffer = nullptr;
  fs::ReplacementFile* file = nullptr;
  static FileWriterInternal init(int fd);
  static FileWriterInternal init(fs::ReplacementFile& file);

  bool streams() const { return fd >= 0 || file != nullptr; }
  // Writes every byte out; the error of the failing write.
  Status write(std::string_view bytes) const;
};

// Appends keep the cursor and limit in the writer itself, so a print is a
// bounds test and a copy; Buffer::len is brought up to date by sync() (and
// by the slow path that grows the buffer).
class Writer {
 public:
  explicit Writer(Buffer* buffer)
      : buf_(buffer),
        begin_(buffer->bytes),
        pos_(buffer->bytes + buffer->len),
        end_(buffer->bytes + buffer->cap),
        origin_(pos_) {}
  // Streams into the context's descriptor: once the buffer holds a chunk it
  // is written out as printing goes on, so a large output is never held
  // whole. The caller writes what is left at the end.
  explicit Writer(FileWriterInternal ctx);

  // The cursor moves before the copy: bytes stored through a char pointer
  // may alias it, and it would be loaded again after them.
  [[gnu::always_inline]] void print(std::string_view text) {
    size_t n = text.size();
    if (static_cast<size_t>(end_ - pos_) < n && !grow(n)) return;
    char* at = pos_;
    pos_ = at + n;
    copySmall(at, text.data(), n);
  }
  [[gnu::always_inline]] void print(char c) {
    if (pos_ == end_ && !grow(1)) return;
    *pos_++ = c;
  }
  // n spaces (indentation). Up to 32 take one fixed-size store; the bytes
  // past the cursor are free capacity.
  void printSpaces(size_t n) {
    static constexpr char kSpaces[] = "                                ";
    char* at = pos_;
    if (n <= 32 && end_ - at >= 32) {
      pos_ = at + n;
      std::memcpy(at, kSpaces, 32);
      return;
    }
    if (static_cast<size_t>(end_ - at) < n && !grow(n)) return;
    at = pos_;
    pos_ = at + n;
    std::memset(at, ' ', n);
  }
  // Appends without the bounds test, for a caller that checked room(n).
  bool room(size_t n) const { return static_cast<size_t>(end_ - pos_) >= n; }
  void putUnchecked(char c) { *pos_++ = c; }
  [[gnu::always_inline]] void printUnchecked(std::string_view text) {
    char* at = pos_;
    pos_ = at + text.size();
    copySmall(at, text.data(), text.size());
  }
  // A byte and a text (".name").
  [[gnu::always_inline]] void printUnchecked(char c, std::string_view text) {
    char* at = pos_;
    pos_ = at + 1 + text.size();
    *at = c;
    copySmall(at + 1, text.data(), text.size());
  }
  // The first len bytes of a padded text of Size bytes, stored whole: for a
  // caller that checked room(Size).
  template <size_t Size>
  [[gnu::always_inline]] void printPadded(const char* padded, size_t len) {
    char* at = pos_;
    pos_ = at + len;
    std::memcpy(at, padded, Size);
  }
  // printUnchecked for text of any length: the copy is the last thing it
  // does, so a caller can make it a tail call.
  void printLongUnchecked(std::string_view text) {
    char* at = pos_;
    pos_ += text.size();
    std::memcpy(at, text.data(), text.size());
  }
  // Room for n more bytes, so that a caller can write them through tail().
  bool ensure(size_t n) { return static_cast<size_t>(end_ - pos_) >= n || grow(n); }
  // Room for about n more bytes up front, so a whole file prints without
  // regrowing; when the allocator refuses, appends grow step by step later.
  void reserve(size_t n);
  char* tail() { return pos_; }
  void advance(size_t n) { pos_ += n; }
  // The next append finds no room and takes the slow path, which gives the
  // room back: a printer's fast paths then need no test of their own for
  // "nothing printed since here".
  void slowNextAppend() {
    if (kept_end_ == nullptr) kept_end_ = end_;
    end_ = pos_;
  }

  // Zero before the first byte (the buffer keeps a zero there).
  char lastByte() const { return pos_[-1]; }
  char lastLastByte() const { return pos_ - begin_ > 1 ? pos_[-2] : 0; }
  // Bytes appended through this writer.
  // (Integer arithmetic: after a flush the origin lies before the storage.)
  int32_t written() const {
    return static_cast<int32_t>(reinterpret_cast<uintptr_t>(pos_) - reinterpret_cast<uintptr_t>(origin_));
  }
  Error err() const { return err_; }
  Error origErr() const { return orig_err_; }
  // Stores the cursor into Buffer::len.
  void sync() { buf_->len = static_cast<size_t>(pos_ - begin_); }
  Buffer& buffer() {
    sync();
    return *buf_;
  }

 private:
  bool grow(size_t n);
  // Grows the buffer by n and reloads the cursor; false when that failed.
  bool makeRoom(size_t n);
  // A streaming writer's flush: all but the last bytes go to the descriptor.
  bool flushFront();
  // Where the fast path must stop so that the slow path sees every chunk.
  char* limit() const;

  // Most appends are a few bytes long: copy those without a library call.
  // A length known at compile time (a literal) is left to the compiler.
  [[gnu::always_inline]] static void copySmall(char* to, const char* from, size_t n) {
    if (__builtin_constant_p(n)) {
      std::memcpy(to, from, n);
    } else if (n >= 4) {
      if (n <= 8) {
        copyOverlapping<uint32_t>(to, from, n);
      } else if (n <= 16) {
        copyOverlapping<uint64_t>(to, from, n);
      } else if (n <= 32) {
        copyOverlapping<Bytes16>(to, from, n);
      } else {
        std::memcpy(to, from, n);
      }
    } else if (n >= 2) {
      copyOverlapping<uint16_t>(to, from, n);
    } else if (n == 1) {
      *to = *from;
    }
  }
  struct Bytes16 {
    uint64_t low, high;
  };
  // n bytes, sizeof(Word) <= n <= 2 * sizeof(Word): the first and the last
  // word, overlapping in the middle.
  template <class Word>
  static void copyOverlapping(char* to, const char* from, size_t n) {
    Word a, b;
    std::memcpy(&a, from, sizeof a);
    std::memcpy(&b, from + n - sizeof b, sizeof b);
    std::memcpy(to, &a, sizeof a);
    std::memcpy(to + n - sizeof b, &b, sizeof b);
  }

  Buffer* buf_;
  char* begin_;
  char* pos_;
  char* end_;
  // Where this writer's first byte went (moves with the storage).
  char* origin_;
  FileWriterInternal stream_;
  // The limit slowNextAppend took away.
  char* kept_end_ = nullptr;
  Error err_ = Error::None;
  Error orig_err_ = Error::None;
};

}  // namespace tolvik::js_printer
