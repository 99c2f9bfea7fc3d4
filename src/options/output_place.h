#pragma once
// Where a source's output goes under the output directory. A source inside
// the project's top-level directory keeps its relative path; one outside it
// (a package hoisted into a workspace's node_modules above the project, an
// entry point beside the project) goes under one fixed folder, with each
// leading ".." turned into a folder name, so no written path ever climbs out
// of the output directory and two different sources never share a place.
#include <string>
#include <string_view>

namespace tolvik::options {

// The folder under the output directory for sources outside the top-level
// directory, and the name that stands for each ".." step out of it.
inline constexpr std::string_view kOutsideFolder = "__outside";
inline constexpr std::string_view kParentFolder = "__parent";

// `rel` is a source's path relative to the top-level directory ("/"
// separated, normalised, so ".." appears only at its front). The place of
// its output relative to the output directory; empty when `rel` names no
// file (empty, ".", or only ".." steps).
std::string outputPlace(std::string_view rel);

// The same for a directory: empty for the top-level directory itself.
std::string outputDirPlace(std::string_view rel);

// Whether the relative path `rel` leaves the top-level directory.
bool isOutside(std::string_view rel);

}  // namespace tolvik::options
