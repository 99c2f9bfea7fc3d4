/*
 * Joins byte strings, searches backward and compares UTF-16 with UTF-8, keeping no state between
 * calls. The backward search settles the trivial needles first, then picks a plain scan or a
 * skip-table scan, so both helpers may assume a non-empty needle no longer than the text. The
 * comparison encodes one character at a time into a small buffer and allocates nothing.
 */
#include "string_immutable/string_immutable.h"

#include <array>
#include <new>
#include <stdexcept>

namespace tolvik::string_immutable {

Result<std::string> cat(std::string_view first, std::string_view second) {
  std::string out;
  if (first.empty() && second.empty()) return out;
  try {
    // This is the one allocating step: with the full size reserved, the appends below cannot throw
    // outside the try.
    out.reserve(first.size() + second.size());
  } catch (const std::bad_alloc&) {
    return Error::OutOfMemory;
  } catch (const std::length_error&) {
    return Error::OutOfMemory;
  }
  out.append(first);
  out.append(second);
  return out;
}

Result<std::string> append(std::string_view first, std::string_view second) { return cat(first, second); }

namespace {

std::optional<size_t> lastIndexOfLinear(std::string_view text, std::string_view needle) {
  // One past the last possible start, so the decrement in the loop also reaches index 0 without
  // the unsigned counter wrapping.
  size_t i = text.size() - needle.size() + 1;
  while (i > 0) {
    --i;
    if (text.compare(i, needle.size(), needle) == 0) return i;
  }
  return std::nullopt;
}

// Boyer-Moore-Horspool run from the end: the skip of a byte is its distance
// from the needle's start, taken from its first occurrence after index 0.
std::optional<size_t> lastIndexOfHorspool(std::string_view text, std::string_view needle) {
  std::array<size_t, 256> skip;
  skip.fill(needle.size());
  // Going downward lets the smallest index win: in "needle", "e" ends at 1, not 5. Index 0 is left
  // out because a step of 0 would never advance.
  for (size_t i = needle.size() - 1; i > 0; --i) skip[static_cast<uint8_t>(needle[i])] = i;
  size_t i = text.size() - needle.size();
  while (true) {
    if (text.compare(i, needle.size(), needle) == 0) return i;
    size_t step = skip[static_cast<uint8_t>(text[i])];
    // A step equal to i still leaves start 0 to compare; a larger one would wrap.
    if (step > i) return std::nullopt;
    i -= step;
  }
}

}  // namespace

std::optional<size_t> lastIndexOf(std::string_view text, std::string_view needle) {
  if (needle.size() > text.size()) return std::nullopt;
  if (needle.empty()) return text.size();
  if (text.size() < 52 || needle.size() <= 4) return lastIndexOfLinear(text, needle);
  return lastIndexOfHorspool(text, needle);
}

bool utf16EqlString(std::u16string_view utf16, std::string_view utf8) {
  // No UTF-16 unit encodes to less than one byte, and a pair's two units take four.
  if (utf8.size() < utf16.size()) return false;
  size_t j = 0;
  unsigned char enc[4];
  for (size_t i = 0; i < utf16.size(); ++i) {
    uint32_t c = utf16[i];
    if (c >= 0xD800 && c <= 0xDBFF && i + 1 < utf16.size() && utf16[i + 1] >= 0xDC00 && utf16[i + 1] <= 0xDFFF) {
      c = 0x10000 + ((c - 0xD800) << 10) + (utf16[i + 1] - 0xDC00);
      ++i;
    }
    size_t n;
    if (c < 0x80) {
      enc[0] = static_cast<unsigned char>(c);
      n = 1;
    } else if (c < 0x800) {
      enc[0] = static_cast<unsigned char>(0xC0 | (c >> 6));
      enc[1] = static_cast<unsigned char>(0x80 | (c & 0x3F));
      n = 2;
    } else if (c < 0x10000) {
      enc[0] = static_cast<unsigned char>(0xE0 | (c >> 12));
      enc[1] = static_cast<unsigned char>(0x80 | ((c >> 6) & 0x3F));
      enc[2] = static_cast<unsigned char>(0x80 | (c & 0x3F));
      n = 3;
    } else {
      enc[0] = static_cast<unsigned char>(0xF0 | (c >> 18));
      enc[1] = static_cast<unsigned char>(0x80 | ((c >> 12) & 0x3F));
      enc[2] = static_cast<unsigned char>(0x80 | ((c >> 6) & 0x3F));
      enc[3] = static_cast<unsigned char>(0x80 | (c & 0x3F));
      n = 4;
    }
    // j never exceeds utf8.size(), so this subtraction cannot wrap.
    if (utf8.size() - j < n) return false;
    for (size_t k = 0; k < n; ++k) {
      if (static_cast<unsigned char>(utf8[j + k]) != enc[k]) return false;
    }
    j += n;
  }
  return j == utf8.size();
}

}  // namespace tolvik::string_immutable
