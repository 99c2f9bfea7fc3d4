/*
 * Checks the extension lookup with one list of cases run through a single loop, comparing the type
 * text and the category. The rows cover each extension in the lookup tables, then inputs that must
 * fall back to the default type. An extension added to the tables needs a row here to be covered.
 */
#include "http/mime_type.h"

#include <gtest/gtest.h>

#include <vector>

namespace tolvik::http::mime_type {
namespace {

using Category = MimeType::Category;

TEST(MimeType, ByExtension) {
  struct Case {
    // Expected types are spelled out rather than taken from kCss or kOther, so a change to those
    // constants shows up as a failure.
    std::string_view ext, type;
    Category category;
  };
  // The last rows each miss for a reason: PNG has the wrong case, .png keeps its dot and is
  // searched among four-byte keys, j and the empty text are too short, aac and aiff have a valid
  // length but no row, woff22 and xhtmlx are one byte too long.
  for (const Case& c : std::vector<Case>{
           {"js", "text/javascript;charset=utf-8", Category::javascript},
           {"mjs", "text/javascript;charset=utf-8", Category::javascript},
           {"jsx", "text/javascript;charset=utf-8", Category::javascript},
           {"json", "application/json;charset=utf-8", Category::json},
           {"html", "text/html;charset=utf-8", Category::html},
           {"htm", "text/html;charset=utf-8", Category::html},
           {"xhtml", "application/xhtml+xml;charset=utf-8", Category::html},
           {"txt", "text/plain", Category::other},
           {"csv", "text/csv", Category::other},
           {"xml", "text/xml", Category::other},
           {"zip", "application/zip", Category::other},
           {"jpg", "image/jpeg", Category::image},
           {"jpeg", "image/jpeg", Category::image},
           {"png", "image/png", Category::image},
           {"gif", "image/gif", Category::image},
           {"bmp", "image/bmp", Category::image},
           {"svg", "image/svg+xml", Category::image},
           {"tiff", "image/tiff", Category::image},
           {"webp", "image/webp", Category::image},
           {"ico", "image/vnd.microsoft.icon", Category::image},
           {"ttf", "font/ttf", Category::font},
           {"otf", "font/otf", Category::font},
           {"woff", "font/woff", Category::font},
           {"woff2", "font/woff2", Category::font},
           {"wav", "audio/wave", Category::audio},
           {"mid", "audio/mid", Category::audio},
           {"midi", "audio/midi", Category::audio},
           {"mp3", "audio/mpeg", Category::audio},
           {"mp4", "video/mp4", Category::video},
           {"webm", "video/webm", Category::video},
           {"wasm", "application/wasm", Category::wasm},
           // Browsers apply stylesheets only when they are sent as text/css.
           {"css", "text/css;charset=utf-8", Category::other},
           {"PNG", "application/octet-stream", Category::other},
           {".png", "application/octet-stream", Category::other},
           {"j", "application/octet-stream", Category::other},
           {"", "application/octet-stream", Category::other},
           {"aac", "application/octet-stream", Category::other},
           {"aiff", "application/octet-stream", Category::other},
           {"woff22", "application/octet-stream", Category::other},
           {"xhtmlx", "application/octet-stream", Category::other},
       }) {
    MimeType m = byExtension(c.ext);
    // The extension is added to the message because all rows share this line; EXPECT lets the
    // remaining rows run after a failure.
    EXPECT_EQ(m.value, c.type) << c.ext;
    // The category is not implied by the text: css is sent as text/css yet counts as other.
    EXPECT_EQ(m.category, c.category) << c.ext;
  }
}

}  // namespace
}  // namespace tolvik::http::mime_type
