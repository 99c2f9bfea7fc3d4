#include "bundler/runtime.h"

#include <fmt/format.h>
#include <wyhash/wyhash.h>

#include <algorithm>
#include <string>

#include "embedded/runtime.h"

namespace tolvik::bundler::runtime {

std::string_view text() { return embedded::runtime; }
size_t size() { return embedded::runtime.size(); }

std::string_view inlineText() {
  static const std::string kInline = [] {
    std::string out;
    std::string_view rest = embedded::runtime;
    constexpr std::string_view kExport = "export ";
    while (!rest.empty()) {
      size_t end = rest.find('\n');
      std::string_view line = rest.substr(0, end == std::string_view::npos ? rest.size() : end + 1);
      if (line.starts_with(kExport)) line.remove_prefix(kExport.size());
      out.append(line);
      rest.remove_prefix(std::min(rest.size(), end == std::string_view::npos ? rest.size() : end + 1));
    }
    return out;
  }();
  return kInline;
}

std::string_view version() {
  static const std::string kVersion =
      fmt::format("{:016x}", wyhash(embedded::runtime.data(), embedded::runtime.size(), 0, _wyp));
  return kVersion;
}

}  // namespace tolvik::bundler::runtime
