/*
 * Normalises paths by splitting them at slashes onto a stack of slices, which absPath joins again
 * with a slash before each; the slices point into the caller's text and are used only during the
 * call.
 */
#include "options/paths.h"

#include <vector>

namespace tolvik::options {

namespace {
void pushSegments(std::vector<std::string_view>& out, std::string_view path) {
  size_t start = 0;
  while (start <= path.size()) {
    size_t slash = path.find('/', start);
    size_t end = slash == std::string_view::npos ? path.size() : slash;
    std::string_view seg = path.substr(start, end - start);
    if (seg == "..") {
      // At the root there is nothing to pop and the step is dropped: base "/a" with part "../../b"
      // gives "/b".
      if (!out.empty()) out.pop_back();
    } else if (!seg.empty() && seg != ".") {
      out.push_back(seg);
    }
    if (slash == std::string_view::npos) break;
    start = slash + 1;
  }
}
}  // namespace

std::string absPath(std::string_view base, std::string_view part) {
  std::vector<std::string_view> segs;
  if (!part.starts_with('/')) pushSegments(segs, base);
  pushSegments(segs, part);
  std::string out;
  for (std::string_view seg : segs) {
    out.push_back('/');
    out.append(seg);
  }
  if (out.empty()) out.push_back('/');
  return out;
}

bool hasParentSegment(std::string_view path) {
  size_t start = 0;
  while (true) {
    size_t slash = path.find('/', start);
    size_t end = slash == std::string_view::npos ? path.size() : slash;
    // Whole segments are compared, so "..lib" doesn't match.
    if (path.substr(start, end - start) == "..") return true;
    if (slash == std::string_view::npos) return false;
    start = slash + 1;
  }
}

}  // namespace tolvik::options
