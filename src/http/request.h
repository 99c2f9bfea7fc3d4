#pragma once
// What the server reads of one request: the method, the target split into
// path, extension and query, and the keep-alive choice. Everything is a
// slice of the request bytes.
#include <cstdint>
#include <span>
#include <string_view>

#include "global/result.h"
#include "http/picohttpparser.h"

namespace tolvik::http {

enum class Method : uint8_t { GET = 0, HEAD = 1, PATCH = 2, PUT = 3, POST = 4, OPTIONS = 5, CONNECT = 6, TRACE = 7 };

std::string_view methodName(Method method);

// Only the first two bytes count, all capitals or all small letters; a text
// shorter than 3 bytes or any other pair is InvalidMethod.
Result<Method> methodFromText(std::string_view text);

struct URLPath {
  std::string_view extname;       // after the last dot of the last segment, no dot
  std::string_view path;          // without the leading "/" and the query
  std::string_view query_string;  // from the last "?" on, "?" included
};

// Splits a request target; a one-byte target gives the path ".".
URLPath splitURLPath(std::string_view target);

// A header's name and value as slices.
struct Header {
  std::string_view name;
  std::string_view value;
};

inline Header headerOf(const PhrHeader& h) { return {{h.name, h.name_len}, {h.value, h.value_len}}; }

// ASCII case-insensitive equality (HTTP field names ignore case).
bool equalsIgnoringCase(std::string_view a, std::string_view b);

// The value of the first header of that name (letter case ignored), if any.
const PhrHeader* findHeader(std::span<const PhrHeader> headers, std::string_view name);

// True unless the first "Connection" header says anything but
// "keep-alive" (any letter case).
bool keepAliveFrom(std::span<const PhrHeader> headers);

}  // namespace tolvik::http
