#pragma once
// "data:" import paths taken apart, and the module types the build can load
// straight from one.
#include <cstdint>
#include <optional>
#include <string_view>

namespace tolvik::resolver {

enum class MimeType : uint8_t { unsupported = 0, text_css = 1, text_javascript = 2, application_json = 3 };

struct DataURL {
  std::string_view mime_type;  // between "data:" and the first ",", without ";base64"
  bool is_base64 = false;
  std::string_view data;       // after the first ","

  // A path that begins with "data:" and holds a ","; nothing otherwise.
  // The fields are slices of the path.
  static std::optional<DataURL> parse(std::string_view path);

  MimeType decode_mime_type() const;
};

}  // namespace tolvik::resolver
