#pragma once
// The request path as the server looks files up by it: percent-escapes
// decoded, "." and ".." segments removed without climbing above the root,
// and hidden names refused.
#include <span>
#include <string_view>

#include "global/result.h"

namespace tolvik::http {

inline constexpr size_t kPathBufferSize = 1024;

// Decodes %XX escapes. An invalid escape, one that decodes to "/" or a NUL
// byte, or a result that does not fit `out` is ModuleNotFound (a path that
// names no file).
Result<std::string_view> percentDecode(std::string_view path, std::span<char> out);

// The path decoded and normalised, never above the directory it is looked up
// in; a path with a segment that begins with "." (".env", ".git/config") is
// ModuleNotFound, since the server answers anyone on the network.
Result<std::string_view> lookupPath(std::string_view url_path, std::span<char> decoded, std::span<char> out);

}  // namespace tolvik::http
