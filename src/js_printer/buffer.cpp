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

bool Writer::grow(size_t n) {
  if (buf_->reserve(buf_->len + n)) return true;
  // Sticky: the entry reports the allocator's error after the statement.
  orig_err_ = Error::OutOfMemory;
  err_ = Error::WriteFailed;
  return false;
}

}  // namespace tolvik::js_printer
