#pragma once
// The bytes of a response head: status lines, the header block and entity
// tags. Pure functions over caller buffers, so they allocate nothing.
#include <cstdint>
#include <span>
#include <string_view>

#include "http/request.h"

namespace tolvik::http {

inline constexpr std::string_view kStatus200 = "HTTP/1.1 200 OK\r\n";
inline constexpr std::string_view kStatus204 = "HTTP/1.1 204 OK\r\n";
inline constexpr std::string_view kStatus304 = "HTTP/1.1 304 =>\r\n";
inline constexpr std::string_view kStatus400 = "HTTP/1.1 400 UH\r\n";
inline constexpr std::string_view kStatus404 = "HTTP/1.1 404 UH\r\n";
// The whole answer to a request that cannot be read or parsed.
inline constexpr std::string_view kBadRequest = "HTTP/1.1 400 UH\r\n\r\n\r\n";

inline constexpr std::string_view kCacheImmutable = "public, immutable, max-age=31556952";
inline constexpr std::string_view kCacheNoCache = "no-cache";

inline constexpr size_t kHeaderBlockSize = 4096;
inline constexpr size_t kMaxResponseHeaders = 100;

// "name: value\r\n" for each header, then "\r\n". A piece that does not fit
// the buffer is cut to the space left and later pieces are dropped.
std::string_view formatHeaderBlock(std::span<const Header> headers, std::span<char> out);

// Tags are hexadecimal capitals, most significant digit first, no leading
// zeros. A buffer of 32 bytes holds either.
inline constexpr size_t kETagBufferSize = 32;

// "W/" and the Wyhash (seed 1) of the path's bytes, then the size and the
// modification time (nanoseconds), each 8 bytes little-endian: a file edited
// without a change of size still gets a new tag.
std::string_view weakETag(std::string_view path, uint64_t size, int64_t mtime_ns, std::span<char, kETagBufferSize> out);

// The Wyhash (seed 1) of the bytes.
std::string_view strongETag(std::string_view bytes, std::span<char, kETagBufferSize> out);

// Whether the first "If-None-Match" header (letter case of the name
// ignored) carries exactly this tag.
bool matchesIfNoneMatch(std::span<const PhrHeader> headers, std::string_view tag);

}  // namespace tolvik::http
