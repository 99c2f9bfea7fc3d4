#pragma once
// The runtime module that transpiled files import their helpers from. Its
// size and version come from the embedded text itself, so editing the text
// changes both.
#include <string_view>

namespace tolvik::bundler::runtime {

inline constexpr std::string_view kFileName = "__runtime.js";
// The placeholder path of the import through which a file uses the helpers.
inline constexpr std::string_view kPlaceholderPath = "<RUNTIME";

std::string_view text();
size_t size();
// The text without its export keywords, for output that defines the
// helpers itself (there is no file beside it to import them from).
std::string_view inlineText();
// Lowercase hexadecimal Wyhash (seed 0) of the text, 16 digits.
std::string_view version();

}  // namespace tolvik::bundler::runtime
