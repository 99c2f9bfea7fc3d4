#pragma once
// Path steps of the transform road: absolute input paths and the place of
// each output under the output directory.
#include <string>
#include <string_view>

#include "global/result.h"

namespace tolvik::bundler {

// "/"-separated path with "." and ".." segments removed; an absolute path
// never climbs above the root, a relative one keeps leading "..".
std::string normalizePath(std::string_view path);

// The entry made absolute against the working directory, normalised.
std::string absoluteEntryPath(std::string_view cwd, std::string_view entry);

// Where an entry's output goes, relative to the output directory: the entry
// as typed when relative, its path relative to the working directory when
// absolute; normalised, and placed as options::outputPlace says (an entry
// outside the working directory goes under its fixed folder). Empty when it
// names no file.
std::string outputRelativePath(std::string_view cwd, std::string_view entry);

// The import path of the output directory's "__runtime.js" from the output
// at `output_rel` (relative to the output directory, normalised).
std::string runtimePathFrom(std::string_view output_rel);

// The path of `to` relative to the directory `from` (both absolute).
std::string relativePath(std::string_view from, std::string_view to);

// How messages name the absolute path `path`: relative to the directory
// `dir` when it lies inside it, else the whole path (normalised).
std::string displayPath(std::string_view dir, std::string_view path);

}  // namespace tolvik::bundler
