#pragma once
// Which imports stay external: left as written, never read or packed.
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "global/text_hash.h"
#include "logger/logger.h"
#include "options/loader.h"

namespace tolvik::options {

// A set of owned strings that answers string_view queries.
using StringSet = global::TextSet;

// A path with one "*": it matches when it starts with prefix and ends with
// suffix. Both are slices of the external item.
struct WildcardPattern {
  std::string_view prefix;
  std::string_view suffix;
};

// The Node built-in module names, external on the node platform.
extern const std::span<const std::string_view> kNodeBuiltinPatterns;

struct ExternalModules {
  StringSet node_modules;  // package names
  StringSet abs_paths;     // absolute file paths
  std::vector<WildcardPattern> patterns;

  // Sorts the --external items: "*" items become patterns, path-like items
  // ("/...", ".", "..", "./...", "../...") absolute paths under
  // top_level_dir, everything else package names. An item with two "*" logs
  // an error and ends the sorting there, dropping every pattern.
  static ExternalModules init(std::string_view top_level_dir, std::span<const std::string_view> externals,
                              logger::Log& log, Platform platform);
};

}  // namespace tolvik::options
