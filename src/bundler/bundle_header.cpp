// The bundle file's fixed prefix and the header lists of the pack road.
#include <wyhash/wyhash.h>

#include <algorithm>

#include "bundler/generate_node_module_bundle.h"
#include "bundler/runtime.h"

namespace tolvik::bundler {

namespace {
constexpr std::string_view kFirstLine = "#!/usr/bin/env tolvik\n\n";
constexpr std::string_view kNodeModules = "node_modules/";
}  // namespace

// The first line takes 23 bytes, so the four zero bytes lie at offsets 23 to 26 and the runtime
// text starts at 28. The zeros make the length count: read as a C string, the prefix would end at
// offset 23.
std::string bundlePrefix() {
  std::string out(kFirstLine);
  out.append(4, '\0');
  out.push_back('\n');
  out.append(runtime::text());
  out.append("\n\n");
  return out;
}

std::optional<std::string_view> pathAfterNodeModules(std::string_view path) {
  size_t at = path.find(kNodeModules);
  // The first match wins: "/a/node_modules/b/node_modules/c.js" gives "b/node_modules/c.js".
  if (at == std::string_view::npos) return std::nullopt;
  return path.substr(at + kNodeModules.size());
}

Result<api::StringPointer> GenerateNodeModuleBundle::appendHeaderString(std::string_view text) {
  // Taken before the insert, so the offset is where the text will begin. Offsets, unlike pointers,
  // stay right when the buffer grows.
  api::StringPointer ptr{static_cast<uint32_t>(header_string_buffer.size()), static_cast<uint32_t>(text.size())};
  try {
    header_string_buffer.insert(header_string_buffer.end(), text.begin(), text.end());
  } catch (const std::bad_alloc&) {
    return Error::OutOfMemory;
  }
  return ptr;
}

// The view points into header_string_buffer, so a later appendHeaderString() may invalidate it.
std::string_view GenerateNodeModuleBundle::moduleText(const api::JavascriptBundledModule& m) const {
  return {reinterpret_cast<const char*>(header_string_buffer.data()) + m.path.offset, m.path.length};
}

void GenerateNodeModuleBundle::finishHeader() {
  std::stable_sort(module_list.begin(), module_list.end(),
                   [this](const auto& a, const auto& b) { return moduleText(a) < moduleText(b); });
  // Each package's range is the run of its modules in the sorted list; the
  // content hash covers every module path and package hash in that order.
  std::string fed;
  // Zero marks a package whose run has not begun, which also lets this function be run again.
  for (auto& p : package_list) p.modules_length = 0;
  for (uint32_t i = 0; i < module_list.size(); i++) {
    const auto& m = module_list[i];
    fed.append(moduleText(m));
    if (m.package_id >= package_list.size()) continue;
    api::JavascriptBundledPackage& pkg = package_list[m.package_id];
    // Sorted modules with package ids 0, 0, 1 give package 0 offset 0 and length 2, and package 1
    // offset 2 and length 1.
    if (pkg.modules_length == 0 || pkg.modules_offset + pkg.modules_length != i) {
      pkg.modules_offset = i;
      pkg.modules_length = 1;
      // Spelled out low byte first, so the content hash doesn't depend on the machine's byte
      // order.
      uint8_t h[4] = {uint8_t(pkg.hash), uint8_t(pkg.hash >> 8), uint8_t(pkg.hash >> 16), uint8_t(pkg.hash >> 24)};
      fed.append(reinterpret_cast<const char*>(h), 4);
    } else {
      pkg.modules_length++;
    }
  }
  content_hash = wyhash(fed.data(), fed.size(), 0, _wyp);
}

}  // namespace tolvik::bundler
