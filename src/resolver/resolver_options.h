#pragma once
// The part of the build options the resolver reads: platform, main fields,
// extension order and the external rules. The resolver keeps its own copy.
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

namespace tolvik::resolver {

enum class Platform : uint8_t { node = 0, browser = 1 };

struct WildcardExternal {
  std::string prefix;  // text before the one "*"
  std::string suffix;  // text after it
};

struct ExternalModules {
  std::unordered_set<std::string> node_modules;  // package names
  std::unordered_set<std::string> abs_paths;
  std::vector<WildcardExternal> patterns;  // in the order given
};

struct ResolverOptions {
  Platform platform = Platform::browser;
  std::vector<std::string> main_fields;
  // True when main_fields is the platform's default list rather than one the
  // user gave (a user list with the same names does not count): only then
  // does a package entered through "module" get a "main" fallback for require.
  bool main_fields_are_default = true;
  std::vector<std::string> extension_order{".tsx", ".ts", ".jsx", ".js", ".json"};
  ExternalModules external;

  static std::vector<std::string> defaultMainFields(Platform p) {
    if (p == Platform::node) return {"module", "main"};
    return {"browser", "module", "main"};
  }
  static ResolverOptions forPlatform(Platform p) {
    ResolverOptions o;
    o.platform = p;
    o.main_fields = defaultMainFields(p);
    return o;
  }
};

}  // namespace tolvik::resolver

namespace tolvik::resolver {

// How a file imports a path (the numbering of import records).
enum class ImportKind : uint8_t {
  entry_point = 0,
  stmt = 1,
  require = 2,
  dynamic = 3,
  require_resolve = 4,
  at = 5,
  at_conditional = 6,
  url = 7,
  internal = 8,
};

}  // namespace tolvik::resolver
