#include "resolver/path_util.h"

#include <vector>

namespace tolvik::resolver {

namespace {

void pushSegments(std::string_view path, bool absolute, std::vector<std::string_view>& segs) {
  size_t i = 0;
  while (i <= path.size()) {
    size_t j = path.find('/', i);
    if (j == std::string_view::npos) j = path.size();
    std::string_view seg = path.substr(i, j - i);
    i = j + 1;
    if (seg.empty() || seg == ".") continue;
    if (seg == "..") {
      if (!segs.empty() && segs.back() != "..") {
        segs.pop_back();
      } else if (!absolute) {
        segs.push_back(seg);
      }
      continue;
    }
    segs.push_back(seg);
  }
}

std::string assemble(const std::vector<std::string_view>& segs, bool absolute) {
  std::string out;
  size_t len = absolute ? 1 : 0;
  for (auto s : segs) len += s.size() + 1;
  out.reserve(len);
  if (absolute) out.push_back('/');
  for (size_t k = 0; k < segs.size(); k++) {
    if (k > 0) out.push_back('/');
    out.append(segs[k]);
  }
  return out;
}

}  // namespace

std::string normalizePath(std::string_view path) {
  if (path.empty()) return ".";
  bool absolute = path.front() == '/';
  bool trailing = path.back() == '/';
  std::vector<std::string_view> segs;
  pushSegments(path, absolute, segs);
  std::string out = assemble(segs, absolute);
  if (out.empty()) return absolute ? "/" : (trailing ? "./" : ".");
  if (trailing && out != "/") out.push_back('/');
  return out;
}

std::string joinAbs(std::string_view base, std::initializer_list<std::string_view> parts) {
  // The last absolute part wins; everything before it is dropped.
  std::string_view start = base;
  const std::string_view* first = parts.begin();
  for (const auto* p = parts.begin(); p != parts.end(); ++p) {
    if (!p->empty() && p->front() == '/') {
      start = *p;
      first = p + 1;
    }
  }
  std::vector<std::string_view> segs;
  pushSegments(start, true, segs);
  for (const auto* p = first; p != parts.end(); ++p) pushSegments(*p, true, segs);
  return assemble(segs, true);
}

std::string relativePath(std::string_view from, std::string_view to) {
  std::vector<std::string_view> a, b;
  pushSegments(from, true, a);
  pushSegments(to, true, b);
  size_t common = 0;
  while (common < a.size() && common < b.size() && a[common] == b[common]) common++;
  std::string out;
  for (size_t k = common; k < a.size(); k++) {
    if (!out.empty()) out.push_back('/');
    out.append("..");
  }
  for (size_t k = common; k < b.size(); k++) {
    if (!out.empty()) out.push_back('/');
    out.append(b[k]);
  }
  return out;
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
