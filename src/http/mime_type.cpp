/*
 * Maps a file extension to a content type through constant tables, one for each length from 2 to
 * 5. The extension is packed into an integer, its length picks the table, and a linear scan
 * compares keys; whatever misses gets kOther. A new row must go into the table of its own length,
 * or no lookup will reach it.
 */
#include "http/mime_type.h"

namespace tolvik::http::mime_type {

namespace {

using Category = MimeType::Category;

// The extension's bytes as a little-endian integer (at most 5 bytes).
constexpr uint64_t word(std::string_view ext) {
  // Packing runs from the last byte to the first, so the first ends up lowest: "js" (6A 73)
  // becomes 0x736A. The cast keeps a char above 0x7F from sign-extending over the other bytes.
  uint64_t w = 0;
  for (size_t i = ext.size(); i-- > 0;) w = (w << 8) | static_cast<unsigned char>(ext[i]);
  return w;
}

struct Row {
  uint64_t key;
  MimeType type;
};

constexpr MimeType kJson{"application/json;charset=utf-8", Category::json};
constexpr MimeType kHtml{"text/html;charset=utf-8", Category::html};

constexpr Row kTwo[] = {
    {word("js"), kJavascript},
};
constexpr Row kThree[] = {
    {word("mjs"), kJavascript},
    {word("jsx"), kJavascript},
    {word("htm"), kHtml},
    {word("txt"), {"text/plain", Category::other}},
    {word("csv"), {"text/csv", Category::other}},
    {word("xml"), {"text/xml", Category::other}},
    {word("zip"), {"application/zip", Category::other}},
    {word("jpg"), {"image/jpeg", Category::image}},
    {word("png"), {"image/png", Category::image}},
    {word("gif"), {"image/gif", Category::image}},
    {word("bmp"), {"image/bmp", Category::image}},
    {word("svg"), {"image/svg+xml", Category::image}},
    {word("ico"), {"image/vnd.microsoft.icon", Category::image}},
    {word("ttf"), {"font/ttf", Category::font}},
    {word("otf"), {"font/otf", Category::font}},
    {word("wav"), {"audio/wave", Category::audio}},
    {word("mid"), {"audio/mid", Category::audio}},
    {word("mp3"), {"audio/mpeg", Category::audio}},
    {word("mp4"), {"video/mp4", Category::video}},
    {word("css"), kCss},
};
constexpr Row kFour[] = {
    {word("json"), kJson},
    {word("html"), kHtml},
    {word("jpeg"), {"image/jpeg", Category::image}},
    {word("tiff"), {"image/tiff", Category::image}},
    {word("webp"), {"image/webp", Category::image}},
    {word("woff"), {"font/woff", Category::font}},
    {word("midi"), {"audio/midi", Category::audio}},
    {word("webm"), {"video/webm", Category::video}},
    {word("wasm"), {"application/wasm", Category::wasm}},
};
constexpr Row kFive[] = {
    {word("xhtml"), {"application/xhtml+xml;charset=utf-8", Category::html}},
    {word("woff2"), {"font/woff2", Category::font}},
};

// Keys within a table are distinct, so the order of rows does not change the result.
template <size_t N>
MimeType find(const Row (&rows)[N], uint64_t key) {
  for (const Row& row : rows) {
    if (row.key == key) return row.type;
  }
  return kOther;
}

}  // namespace

MimeType byExtension(std::string_view ext) {
  // Without the upper bound, longer texts would reach the five-byte table through the default
  // case.
  if (ext.size() < 2 || ext.size() > 5) return kOther;
  uint64_t key = word(ext);
  // The key does not hold the length: "js" followed by a zero byte packs to the same number as
  // "js", and only this switch keeps them apart.
  switch (ext.size()) {
    case 2: return find(kTwo, key);
    case 3: return find(kThree, key);
    case 4: return find(kFour, key);
    default: return find(kFive, key);
  }
}

}  // namespace tolvik::http::mime_type
