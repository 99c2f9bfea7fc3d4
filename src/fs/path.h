#pragma once
// Path records that imports, resolver results and sources carry around.
#include <string>
#include <string_view>

#include "global/result.h"
#include "string_immutable/string_immutable.h"
#include "string_mutable/string_mutable.h"

namespace tolvik::fs {

// A path split into dir (before the last "/"), base (after it, without its
// extension) and ext (from the last "." of the base, dot included). All three
// are slices of the text given to init. A trailing "/" is not a separator
// while another "/" comes before it ("/a/b/" has dir "/a" and base "b"). A
// path without a separator has no dir at all (dir.data() is null), which
// differs from the empty dir of "/x".
struct PathName {
  std::string_view base;
  std::string_view dir;
  std::string_view ext;

  static PathName init(std::string_view path) {
    PathName name;
    size_t end = path.size();
    size_t slash = std::string_view::npos;
    while (end > 0) {
      slash = string_immutable::lastIndexOfByte(path.substr(0, end), '/');
      if (slash == std::string_view::npos || slash + 1 != end) break;
      // The "/" ends the text: skip it when another "/" remains before it.
      if (slash == 0 || string_immutable::lastIndexOfByte(path.substr(0, slash), '/') == std::string_view::npos) {
        slash = std::string_view::npos;
        end = path.size();
        break;
      }
      end = slash;
    }
    std::string_view rest = path;
    if (slash != std::string_view::npos) {
      name.dir = path.substr(0, slash);
      rest = path.substr(slash + 1, end - slash - 1);
    }
    size_t dot = string_immutable::lastIndexOfByte(rest, '.');
    if (dot != std::string_view::npos) {
      name.ext = rest.substr(dot);
      rest = rest.substr(0, dot);
    } else {
      name.ext = rest.substr(rest.size());
    }
    name.base = rest;
    return name;
  }

  // An identifier-safe name for the file, from its base name, or from its
  // directory's name for "index" files ("components" for
  // "/p/components/index.js"). Not unique: equal names give equal results.
  // Returns a slice of the path when it is already valid, "_" for an empty
  // name, else a rewritten name held in `storage`.
  Result<std::string_view> nonUniqueNameString(std::string& storage) const {
    std::string_view name = base;
    if (name == "index" && !dir.empty()) name = PathName::init(dir).base;
    return string_mutable::MutableString::ensureValidIdentifier(name, storage);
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
