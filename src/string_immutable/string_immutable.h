#pragma once
// Byte-string operations shared by the parser, the resolver and the Bundler.
#include <string.h>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "global/result.h"

namespace tolvik::string_immutable {

// The index of the last byte `c` in `text`, or npos: rfind with the C
// library's vectorised search.
inline size_t lastIndexOfByte(std::string_view text, char c) {
  if (text.empty()) return std::string_view::npos;
  const void* at = ::memrchr(text.data(), c, text.size());
  return at == nullptr ? std::string_view::npos : static_cast<size_t>(static_cast<const char*>(at) - text.data());
}

// A new string holding first followed by second; OutOfMemory when it cannot
// be allocated. Two empty inputs allocate nothing.
Result<std::string> cat(std::string_view first, std::string_view second);

// The same result as cat.
Result<std::string> append(std::string_view first, std::string_view second);

// The position of the last occurrence of needle in text. An empty needle is
// found at text.size(); a needle longer than the text is never found.
std::optional<size_t> lastIndexOf(std::string_view text, std::string_view needle);

// Whether the UTF-16 text and the UTF-8 text hold the same characters. A lone
// surrogate compares equal to its own three-byte encoding.
bool utf16EqlString(std::u16string_view utf16, std::string_view utf8);
inline bool utf16EqlString(const uint16_t* units, size_t len, std::string_view utf8) {
  return utf16EqlString(std::u16string_view(reinterpret_cast<const char16_t*>(units), len), utf8);
}

}  // namespace tolvik::string_immutable
