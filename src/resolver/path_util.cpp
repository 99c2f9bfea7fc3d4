#include "resolver/path_util.h"

#include <array>

#include "resolver/resolve_path.h"

namespace tolvik::resolver {

// Each call joins into its own buffer and hands back a copy: a candidate is
// never a view into storage that the next join rewrites, and one too long
// for the buffer comes back empty (a miss), never cut short.

std::string normalizePath(std::string_view path) {
  std::array<char, kMaxPathLength> buf;
  auto r = resolve_path::normalizeStringBuf(path, buf);
  if (!r.ok()) return std::string(path);
  return r->empty() ? std::string(".") : std::string(*r);
}

std::string joinAbs(std::string_view base, std::initializer_list<std::string_view> parts) {
  std::array<char, kMaxPathLength> buf;
  auto r = resolve_path::joinAbsStringBuf(base, buf, resolve_path::Parts(parts.begin(), parts.size()));
  return r.ok() ? std::string(*r) : std::string();
}

std::string relativePath(std::string_view from, std::string_view to) {
  auto r = resolve_path::relative(from, to);
  return r.ok() ? std::string(*r) : std::string();
}

std::string_view parentDir(std::string_view path) {
  while (!path.empty() && path.back() == '/') path.remove_suffix(1);
  size_t slash = path.rfind('/');
  if (slash == std::string_view::npos) return {};
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

std::string_view baseName(std::string_view path) {
  while (!path.empty() && path.back() == '/') path.remove_suffix(1);
  size_t slash = path.rfind('/');
  return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

}  // namespace tolvik::resolver
