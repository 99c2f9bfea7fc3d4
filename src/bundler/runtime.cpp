#include "bundler/runtime.h"

#include <fmt/format.h>
#include <wyhash/wyhash.h>

#include <string>

#include "embedded/runtime.h"

namespace tolvik::bundler::runtime {

std::string_view text() { return embedded::runtime; }
size_t size() { return embedded::runtime.size(); }

std::string_view version() {
  static const std::string kVersion =
      fmt::format("{:016x}", wyhash(embedded::runtime.data(), embedded::runtime.size(), 0, _wyp));
  return kVersion;
}

}  // namespace tolvik::bundler::runtime
