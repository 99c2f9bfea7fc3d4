#pragma once
// What the resolver keeps of a package.json: name, version, module type, the
// configured main fields it sets, and its "browser" map.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

#include "logger/logger.h"
#include "resolver/resolver_options.h"

namespace tolvik::resolver {

enum class ModuleType : uint8_t { unknown = 0, cjs = 1, esm = 2 };

struct PackageJSON {
  logger::Source source;
  std::string name;
  std::string version;
  ModuleType module_type = ModuleType::unknown;
  // Configured main field name -> the non-empty path it names.
  std::unordered_map<std::string, std::string> main_fields;
  // Normalised "browser" key -> replacement path; "" means the path is disabled.
  std::unordered_map<std::string, std::string> browser_map;

  // Reads the parsed contents of `source` (whose path and contents the caller
  // set). Messages go to log. Nothing when the text is not valid strict JSON.
  static std::optional<PackageJSON> parse(const logger::Source& source, const ResolverOptions& opts, logger::Log& log);
};

}  // namespace tolvik::resolver
