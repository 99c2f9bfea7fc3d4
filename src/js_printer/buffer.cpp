#include "js_printer/buffer.h"

#include <cstdlib>

namespace tolvik::js_printer {

Buffer::~Buffer() { std::free(bytes); }

bool Buffer::reserve(size_t need) {
  if (need <= cap) return true;
  size_t next = cap;
  while (next < need) next += next / 2 + 8;
  char* grown = static_cast<char*>(std::realloc(bytes, next));
  if (grown == nullptr) return false;
  bytes = grown;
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

bool Writer::makeRoom(size_t n) {
  sync();
  size_t origin = static_cast<size_t>(origin_ - begin_);
  if (!buf_->reserve(buf_->len + n)) return false;
  begin_ = buf_->bytes;
  origin_ = begin_ + origin;
  pos_ = buf_->bytes + buf_->len;
  end_ = buf_->bytes + buf_->cap;
  return true;
}

void Writer::reserve(size_t n) {
  if (static_cast<size_t>(end_ - pos_) < n) makeRoom(n);
}

bool Writer::grow(size_t n) {
  if (makeRoom(n)) return true;
  // Sticky: the entry reports the allocator's error after the statement.
  orig_err_ = Error::OutOfMemory;
  err_ = Error::WriteFailed;
  return false;
}

}  // namespace tolvik::js_printer
