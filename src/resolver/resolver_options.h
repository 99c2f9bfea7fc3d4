#pragma once
// The part of the build options the resolver reads: platform, main fields,
// extension order and the external rules. The resolver keeps its own copy.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "global/text_hash.h"
#include "import_record/import_record.h"

namespace tolvik::resolver {

enum class Platform : uint8_t { node = 0, browser = 1 };

struct WildcardExternal {
  std::string prefix;  // text before the one "*"
  std::string suffix;  // text after it
};

struct ExternalModules {
  global::TextSet node_modules;  // package names
  global::TextSet abs_paths;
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

using ImportKind = import_record::ImportKind;

}  // namespace tolvik::resolver

namespace tolvik::options {
struct BundleOptions;
}

namespace tolvik::resolver {

// The resolver's own copy of what it reads of a Bundler's options. The main
// fields count as the default list only when they are the platform's static
// list itself.
ResolverOptions resolverOptionsFrom(const options::BundleOptions& bundle);

}  // namespace tolvik::resolver
