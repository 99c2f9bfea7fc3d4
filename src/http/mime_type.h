#pragma once
// The content type the development server sends for a file, chosen by the
// file's extension (without its dot, letter case exact).
#include <cstdint>
#include <string_view>

namespace tolvik::http::mime_type {

struct MimeType {
  enum class Category : uint8_t {
    image = 0,
    html = 2,
    font = 3,
    other = 4,
    json = 6,
    audio = 7,
    video = 8,
    javascript = 9,
    wasm = 10,
  };

  std::string_view value;
  Category category = Category::other;
};

inline constexpr MimeType kOther{"application/octet-stream", MimeType::Category::other};
inline constexpr MimeType kJavascript{"text/javascript;charset=utf-8", MimeType::Category::javascript};
// Browsers apply a stylesheet only when it is sent as text/css.
inline constexpr MimeType kCss{"text/css;charset=utf-8", MimeType::Category::other};

// The type of an extension; application/octet-stream for one not listed.
// Extensions are compared as one small integer per length, so a lookup is a
// few comparisons and no hashing.
MimeType byExtension(std::string_view ext);

}  // namespace tolvik::http::mime_type
