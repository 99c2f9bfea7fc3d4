#pragma once
// What the resolver keeps of a tsconfig.json or jsconfig.json: "baseUrl",
// "paths" and the JSX and TypeScript settings of "compilerOptions".
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "logger/logger.h"

namespace tolvik::resolver {

// JSX settings a tsconfig file may override; the defaults are the build's.
struct TSConfigJSX {
  std::vector<std::string> factory{"React", "createElement"};
  std::vector<std::string> fragment{"React", "Fragment"};
  std::string import_source = "react/jsx-dev-runtime";
};

struct TSConfigJSON {
  std::string abs_path;
  std::string base_url;            // absolute; empty when not set
  std::string base_url_for_paths;  // where "paths" substitutions are resolved
  // Pattern -> substitutions, in file order.
  std::vector<std::pair<std::string, std::vector<std::string>>> paths;
  TSConfigJSX jsx;
  std::optional<bool> use_define_for_class_fields;
  bool preserve_imports_not_used_as_values = false;

  // Reads the file whose path and contents `source` holds (comments and
  // trailing commas allowed). Messages go to log. Nothing when the text
  // cannot be read as a value.
  static std::optional<TSConfigJSON> parse(const logger::Source& source, logger::Log& log);

  // The dot-separated parts of a JSX factory name, or nothing when a part is
  // not an identifier (warned about at the string at loc).
  static std::vector<std::string> parseMemberExpressionForJSX(logger::Log& log, const logger::Source& source,
                                                              logger::Loc loc, std::string_view text);
  // At most one "*".
  static bool isValidTSConfigPathPattern(std::string_view text, logger::Log& log, const logger::Source& source,
                                         logger::Loc loc);
  // A substitution usable without "baseUrl": relative, or a drive path.
  static bool isValidTSConfigPathNoBaseURLPattern(std::string_view text, logger::Log& log,
                                                  const logger::Source& source, logger::Loc loc);
};

}  // namespace tolvik::resolver

namespace tolvik::resolver {

// Which "paths" entry an import path selects: the first key equal to it, or
// else the wildcard key with the longest prefix, then the longest suffix,
// then the earliest in the file. `matched` is the text the "*" stands for.
struct PathsMatch {
  size_t index;
  bool exact;
  std::string_view prefix;
  std::string_view suffix;
  std::string_view matched;
};
std::optional<PathsMatch> findPathsMatch(const std::vector<std::pair<std::string, std::vector<std::string>>>& paths,
                                         std::string_view import_path);

// A substitution with its "*" replaced by the matched text (unchanged when it
// holds none).
std::string substitutePathsPattern(std::string_view substitution, std::string_view matched);

}  // namespace tolvik::resolver
