/*
 * Splits a "data:" path at its first comma into slices of the caller's string, which must outlive
 * them, then maps the type before any ";" to a loadable module type.
 */
#include "resolver/data_url.h"

namespace tolvik::resolver {

std::optional<DataURL> DataURL::parse(std::string_view path) {
  if (path.size() < 5 || path.substr(0, 5) != "data:") return std::nullopt;
  size_t comma = path.find(',');
  if (comma == std::string_view::npos) return std::nullopt;
  DataURL url;
  std::string_view mime = path.substr(5, comma - 5);
  constexpr std::string_view kBase64 = ";base64";
  // Only a marker at the very end counts; parameters before it stay in mime_type.
  if (mime.size() >= kBase64.size() && mime.substr(mime.size() - kBase64.size()) == kBase64) {
    url.is_base64 = true;
    mime.remove_suffix(kBase64.size());
  }
  url.mime_type = mime;
  url.data = path.substr(comma + 1);
  return url;
}

MimeType DataURL::decode_mime_type() const {
  std::string_view cut = mime_type.substr(0, mime_type.find(';'));
  // "text/css" has 8 characters and "application/json" 16, so no other length can match.
  if (cut.size() < 8 || cut.size() > 16) return MimeType::unsupported;
  if (cut == "text/css") return MimeType::text_css;
  if (cut == "text/javascript") return MimeType::text_javascript;
  if (cut == "application/json") return MimeType::application_json;
  return MimeType::unsupported;
}

}  // namespace tolvik::resolver
