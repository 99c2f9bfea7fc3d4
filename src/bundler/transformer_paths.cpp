/*
 * Works on the text of paths alone and never asks the file system, so ".." takes away the segment
 * before it even where that is a symbolic link. A path is cut into segments, resolved and joined
 * again, unless it is already normal and can be copied. The functions for entries, messages and
 * outputs build on these steps.
 */
#include "bundler/transformer_paths.h"

#include <vector>

#include "options/output_place.h"

namespace tolvik::bundler {

namespace {
// The views point into `path`, which must outlive the list. The relative "a/../../b" gives "..",
// "b": the first ".." removes "a", the second finds nothing to remove and stays. In an absolute
// path it is dropped.
std::vector<std::string_view> segments(std::string_view path, bool absolute) {
  std::vector<std::string_view> out;
  size_t i = 0;
  while (i <= path.size()) {
    size_t slash = path.find('/', i);
    if (slash == std::string_view::npos) slash = path.size();
    std::string_view seg = path.substr(i, slash - i);
    i = slash + 1;
    if (seg.empty() || seg == ".") continue;
    if (seg == "..") {
      // A ".." that was kept must not be removed by the next one, or "../.." would come out empty.
      if (!out.empty() && out.back() != "..") {
        out.pop_back();
      } else if (!absolute) {
        out.push_back(seg);
      }
      continue;
    }
    out.push_back(seg);
  }
  return out;
}

// Whether the path is already what segments and joinSegments would make of
// it (no empty, "." or ".." segment): most entry paths are, and copying them
// as they are spares a list per path.
bool isNormal(std::string_view path, bool absolute) {
  // With `absolute` set the path must start with "/". The root alone is then empty and counts as
  // normal.
  if (absolute) path.remove_prefix(1);
  if (path.empty()) return true;
  size_t i = 0;
  while (true) {
    size_t slash = path.find('/', i);
    if (slash == std::string_view::npos) slash = path.size();
    std::string_view seg = path.substr(i, slash - i);
    if (seg.empty() || seg == "." || seg == "..") return false;
    if (slash == path.size()) return true;
    i = slash + 1;
  }
}

std::string joinSegments(const std::vector<std::string_view>& segs, bool absolute) {
  std::string out;
  if (absolute) out.push_back('/');
  for (size_t i = 0; i < segs.size(); i++) {
    if (i) out.push_back('/');
    out.append(segs[i]);
  }
  return out;
}
}  // namespace

std::string normalizePath(std::string_view path) {
  bool absolute = !path.empty() && path[0] == '/';
  if (isNormal(path, absolute)) return std::string(path);
  return joinSegments(segments(path, absolute), absolute);
}

std::string absoluteEntryPath(std::string_view cwd, std::string_view entry) {
  if (!entry.empty() && entry[0] == '/') return normalizePath(entry);
  std::string joined(cwd);
  joined.push_back('/');
  joined.append(entry);
  return normalizePath(joined);
}

std::string relativePath(std::string_view from, std::string_view to) {
  // A path inside the folder is its tail.
  if (from.starts_with('/') && to.starts_with('/') && isNormal(from, true) && isNormal(to, true)) {
    // The root already ends in the slash that the prefix test below looks for after `from`.
    if (from.size() == 1) return std::string(to.substr(1));
    if (to == from) return {};
    // The slash keeps "/w/pq" from counting as inside "/w/p". The index is in range, since `to`
    // starts with `from` and is not equal to it.
    if (to.starts_with(from) && to[from.size()] == '/') return std::string(to.substr(from.size() + 1));
  }
  std::vector<std::string_view> a = segments(from, true);
  std::vector<std::string_view> b = segments(to, true);
  size_t common = 0;
  while (common < a.size() && common < b.size() && a[common] == b[common]) common++;
  std::vector<std::string_view> out;
  // One step up for each segment of `from` past the common ones.
  for (size_t i = common; i < a.size(); i++) out.push_back("..");
  for (size_t i = common; i < b.size(); i++) out.push_back(b[i]);
  return joinSegments(out, false);
}

std::string displayPath(std::string_view dir, std::string_view path) {
  std::string rel = relativePath(dir, path);
  // Testing for "../" with its slash keeps a name such as "..a" inside the directory.
  if (rel == ".." || rel.starts_with("../")) return normalizePath(path);
  return rel.empty() ? std::string(".") : rel;
}

std::string outputRelativePath(std::string_view cwd, std::string_view entry) {
  std::string rel = !entry.empty() && entry[0] == '/' ? relativePath(cwd, entry) : normalizePath(entry);
  return options::outputPlace(rel);
}

std::string runtimePathFrom(std::string_view output_rel) {
  std::string path;
  for (char c : output_rel)
    if (c == '/') path += "../";
  // Without "./" an import would take the bare name for a package.
  if (path.empty()) path = "./";
  return path + "__runtime.js";
}

}  // namespace tolvik::bundler
