#pragma once
// The built-in list of known global names (plain and dotted), in the order
// the define table takes them.
#include <span>
#include <string_view>

namespace tolvik::defines {

inline constexpr size_t kGlobalDefinesCount = 734;
// Each entry is the name's parts: one for a plain name, two or more for a
// dotted one ("Object", "prototype", "toString").
extern const std::span<const std::string_view> kGlobalDefinesKey[kGlobalDefinesCount];

}  // namespace tolvik::defines
