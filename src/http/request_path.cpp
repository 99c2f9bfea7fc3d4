/*
 * Turns the path of a URL into a normalized lookup path and answers ModuleNotFound for what it
 * refuses. Decoding runs first, then normalizing, then the hidden-segment check, so that check
 * also sees dots that arrived as %2E.
 */
#include "http/request_path.h"

#include "resolver/resolve_path.h"

namespace tolvik::http {

namespace {

int hexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

bool hasHiddenSegment(std::string_view path) {
  size_t at = 0;
  while (at < path.size()) {
    // at is the start of a segment here, so a/.b is hidden and a.b is not.
    if (path[at] == '.') return true;
    size_t slash = path.find('/', at);
    if (slash == std::string_view::npos) break;
    at = slash + 1;
  }
  return false;
}

}  // namespace

Result<std::string_view> percentDecode(std::string_view path, std::span<char> out) {
  size_t n = 0;
  for (size_t i = 0; i < path.size(); i++) {
    char c = path[i];
    if (c == '%') {
      // Both digits must be present: a%4 stops here with 3 >= 3, while %41 goes on and gives 4 *
      // 16 + 1 = 65, "A".
      if (i + 2 >= path.size()) return Error::ModuleNotFound;
      int hi = hexValue(path[i + 1]);
      int lo = hexValue(path[i + 2]);
      if (hi < 0 || lo < 0) return Error::ModuleNotFound;
      c = static_cast<char>(hi * 16 + lo);
      // A decoded slash would add a segment boundary that the URL did not have.
      if (c == '/' || c == '\0') return Error::ModuleNotFound;
      // Skips the two digits, and the decoded byte is not read again: %2541 gives the text %41.
      i += 2;
    } else if (c == '\0') {
      return Error::ModuleNotFound;
    }
    if (n == out.size()) return Error::ModuleNotFound;
    out[n++] = c;
  }
  return std::string_view(out.data(), n);
}

Result<std::string_view> lookupPath(std::string_view url_path, std::span<char> decoded, std::span<char> out) {
  Result<std::string_view> text = percentDecode(url_path, decoded);
  TOLVIK_TRY(text);
  Result<std::string_view> normal = resolver::resolve_path::normalizeStringPosixBuf(*text, out);
  if (!normal.ok()) return Error::ModuleNotFound;
  if (hasHiddenSegment(*normal)) return Error::ModuleNotFound;
  return *normal;
}

}  // namespace tolvik::http
