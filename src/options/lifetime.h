#pragma once
// Small allocations that the build options keep until the process ends (JSX
// name lists, resolved paths). They stay reachable from here, so they are
// neither freed early nor reported as leaks.
#include <span>
#include <string>
#include <string_view>

namespace tolvik::options {

// An array of n empty string views, valid until the process ends.
std::span<std::string_view> allocForever(size_t n);
// A copy of the text, valid until the process ends.
std::string_view keepForever(std::string text);

}  // namespace tolvik::options
