/*
 * Writes header blocks and entity tags into buffers the caller owns and returns views into them,
 * so a view goes stale once its buffer is reused. Both tag functions end in the same digit writer
 * and differ in what they hash and in the prefix. The tag check compares text exactly, without
 * parsing quotes or lists.
 */
#include "http/headers.h"

#include <wyhash/wyhash.h>

#include <algorithm>
#include <cstring>
#include <string>

namespace tolvik::http {

namespace {

// Digits are produced lowest first and copied back reversed: 0x1A3 with at = 2 puts 1A3 at out[2]
// and returns 5 characters, prefix included. At most 16 digits follow the 2-byte prefix, and zero
// still gives one digit.
std::string_view hex(uint64_t value, std::span<char, kETagBufferSize> out, size_t at) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  char digits[16];
  size_t n = 0;
  do {
    digits[n++] = kDigits[value & 15];
    value >>= 4;
  } while (value != 0);
  while (n > 0) out[at++] = digits[--n];
  return {out.data(), at};
}

void putLittleEndian(char* to, uint64_t value) {
  for (int i = 0; i < 8; i++) to[i] = static_cast<char>((value >> (8 * i)) & 0xff);
}

}  // namespace

std::string_view formatHeaderBlock(std::span<const Header> headers, std::span<char> out) {
  size_t pos = 0;
  auto put = [&](std::string_view piece) {
    // pos never passes out.size(), so the subtraction cannot wrap; once full, later pieces copy 0
    // bytes.
    size_t n = std::min(piece.size(), out.size() - pos);
    if (n != 0) std::memcpy(out.data() + pos, piece.data(), n);
    pos += n;
  };
  for (const Header& h : headers) {
    put(h.name);
    put(": ");
    put(h.value);
    put("\r\n");
  }
  put("\r\n");
  return {out.data(), pos};
}

std::string_view weakETag(std::string_view path, uint64_t size, int64_t mtime_ns,
                          std::span<char, kETagBufferSize> out) {
  // Hashing the concatenation is hashing the pieces one after the other.
  thread_local char fed[1024 + 16];
  uint64_t hash;
  // Up to 1024 path bytes leave room for the 16 of size and time. Both branches must hash the same
  // layout.
  if (path.size() <= sizeof fed - 16) {
    if (!path.empty()) std::memcpy(fed, path.data(), path.size());
    putLittleEndian(fed + path.size(), size);
    putLittleEndian(fed + path.size() + 8, static_cast<uint64_t>(mtime_ns));
    hash = wyhash(fed, path.size() + 16, 1, _wyp);
  } else {
    std::string joined(path);
    joined.resize(path.size() + 16);
    putLittleEndian(joined.data() + path.size(), size);
    putLittleEndian(joined.data() + path.size() + 8, static_cast<uint64_t>(mtime_ns));
    hash = wyhash(joined.data(), joined.size(), 1, _wyp);
  }
  out[0] = 'W';
  out[1] = '/';
  return hex(hash, out, 2);
}

std::string_view strongETag(std::string_view bytes, std::span<char, kETagBufferSize> out) {
  return hex(wyhash(bytes.data(), bytes.size(), 1, _wyp), out, 0);
}

bool matchesIfNoneMatch(std::span<const PhrHeader> headers, std::string_view tag) {
  const PhrHeader* h = findHeader(headers, "If-None-Match");
  return h != nullptr && std::string_view(h->value, h->value_len) == tag;
}

}  // namespace tolvik::http
