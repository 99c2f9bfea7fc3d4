#pragma once
// Path records that imports, resolver results and sources carry around.
#include <string_view>

namespace tolvik::fs {

// A path split into dir (before the last "/"), base (after it, without its
// extension) and ext (from the last "." of the base, dot included). All three
// are slices of the text given to init.
struct PathName {
  std::string_view base;
  std::string_view dir;
  std::string_view ext;

  static PathName init(std::string_view path) {
    PathName name;
    std::string_view rest = path;
    size_t slash = path.rfind('/');
    if (slash != std::string_view::npos) {
      name.dir = path.substr(0, slash);
      rest = path.substr(slash + 1);
    }
    size_t dot = rest.rfind('.');
    if (dot != std::string_view::npos) {
      name.ext = rest.substr(dot);
      rest = rest.substr(0, dot);
    }
    name.base = rest;
    return name;
  }
};

struct Path {
  std::string_view text;
  std::string_view pretty;
  std::string_view namespace_ = "file";
  PathName name;
  bool is_disabled = false;

  // A path built from a file name: text and pretty equal it, namespace "file".
  static Path init(std::string_view text) {
    Path p;
    p.text = text;
    p.pretty = text;
    p.name = PathName::init(text);
    return p;
  }
  static Path initWithNamespace(std::string_view text, std::string_view ns) {
    Path p = init(text);
    p.namespace_ = ns;
    return p;
  }
};

}  // namespace tolvik::fs
