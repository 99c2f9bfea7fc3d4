#include "js_printer/buffer.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>

#include "fs/replace_file.h"
#include "global/output.h"

namespace tolvik::js_printer {

// The allocation starts with the zero byte before the storage.
Buffer::~Buffer() {
  if (cap > 0) std::free(bytes - 1);
}

bool Buffer::reserve(size_t need) {
  if (need <= cap) return true;
  size_t next = cap;
  while (next < need) next += next / 2 + 8;
  char* grown = static_cast<char*>(std::realloc(cap > 0 ? bytes - 1 : nullptr, next + 1));
  if (grown == nullptr) return false;
  grown[0] = 0;
  bytes = grown + 1;
  cap = next;
  return true;
}

Buffer& fileBuffer() {
  thread_local Buffer buffer;
  return buffer;
}

Buffer& socketBuffer() {
  thread_local Buffer buffer;
  return buffer;
}

FileWriterInternal FileWriterInternal::init(int fd) {
  Buffer& buffer = fileBuffer();
  buffer.len = 0;
  return FileWriterInternal{fd, &buffer};
}

FileWriterInternal FileWriterInternal::init(fs::ReplacementFile& file) {
  FileWriterInternal ctx = init(-1);
  ctx.file = &file;
  return ctx;
}

Status FileWriterInternal::write(std::string_view bytes) const {
  if (file != nullptr) return file->write(bytes);
  if (!global::writeAll(fd, bytes)) return errorFromErrno(errno);
  return {};
}

namespace {
// A streaming writer writes its buffer out once it holds this much...
constexpr size_t kStreamChunk = 64 * 1024;
// ...but keeps the last bytes back: the printer reads the last two (every
// flush is followed by the append that needed room, so this is a margin
// rather than a need).
constexpr size_t kKeptBytes = 2;

char* offsetBy(char* base, uintptr_t offset) {
  return reinterpret_cast<char*>(reinterpret_cast<uintptr_t>(base) + offset);
}
}  // namespace

Writer::Writer(FileWriterInternal ctx) : Writer(ctx.buffer) {
  stream_ = ctx;
  end_ = limit();
}

char* Writer::limit() const {
  size_t cap = buf_->cap;
  if (stream_.streams()) cap = std::min(cap, std::max(kStreamChunk, static_cast<size_t>(pos_ - begin_)));
  return begin_ + cap;
}

bool Writer::flushFront() {
  size_t out = buf_->len - kKeptBytes;
  if (Status written = stream_.write(std::string_view(buf_->bytes, out)); !written.ok()) {
    orig_err_ = written.error();
    return false;
  }
  std::memmove(buf_->bytes, buf_->bytes + out, kKeptBytes);
  buf_->len = kKeptBytes;
  origin_ = offsetBy(origin_, -static_cast<uintptr_t>(out));
  return true;
}

bool Writer::makeRoom(size_t n) {
  sync();
  if (stream_.streams() && buf_->len >= kStreamChunk && !flushFront()) return false;
  uintptr_t origin = reinterpret_cast<uintptr_t>(origin_) - reinterpret_cast<uintptr_t>(begin_);
  if (!buf_->reserve(buf_->len + n)) return false;
  begin_ = buf_->bytes;
  origin_ = offsetBy(begin_, origin);
  pos_ = buf_->bytes + buf_->len;
  end_ = std::max(limit(), pos_ + n);
  kept_end_ = nullptr;
  return true;
}

void Writer::reserve(size_t n) {
  // A streaming writer never holds more than a chunk and the last append.
  if (stream_.streams()) n = std::min(n, kStreamChunk);
  if (static_cast<size_t>(end_ - pos_) < n) makeRoom(n);
}

bool Writer::grow(size_t n) {
  if (kept_end_ != nullptr) {
    end_ = kept_end_;
    kept_end_ = nullptr;
    if (room(n)) return true;
  }
  if (makeRoom(n)) return true;
  // Sticky: the entry reports the allocator's (or the descriptor's) error
  // after the statement.
  if (orig_err_ == Error::None) orig_err_ = Error::OutOfMemory;
  err_ = Error::WriteFailed;
  return false;
}

}  // namespace tolvik::js_printer
