/*
 * Maps a relative source path to its output place by rewriting leading parent steps as folder
 * names, through one helper shared by files and directories.
 */
#include "options/output_place.h"

namespace tolvik::options {

namespace {

bool climbs(std::string_view rel) { return rel == ".." || rel.starts_with("../"); }

std::string place(std::string_view rel, bool is_dir) {
  while (rel.starts_with("./")) rel.remove_prefix(2);
  if (rel == ".") rel = {};
  if (!climbs(rel)) return std::string(rel);
  std::string out(kOutsideFolder);
  while (climbs(rel)) {
    out.push_back('/');
    out.append(kParentFolder);
    // A final ".." has no slash after it, so two characters go; "../x.js" loses three and leaves
    // "x.js".
    rel.remove_prefix(rel.size() == 2 ? 2 : 3);
  }
  if (rel.empty()) return is_dir ? out : std::string();
  out.push_back('/');
  out.append(rel);
  return out;
}

}  // namespace

bool isOutside(std::string_view rel) {
  while (rel.starts_with("./")) rel.remove_prefix(2);
  return climbs(rel);
}

std::string outputPlace(std::string_view rel) { return place(rel, false); }

std::string outputDirPlace(std::string_view rel) { return place(rel, true); }

}  // namespace tolvik::options
