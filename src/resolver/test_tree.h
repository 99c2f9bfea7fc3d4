#pragma once
// Test helper: a resolver over one fixture tree under tests/fixtures/resolver,
// with answers printed relative to the tree so that tables stay readable.
#include <string>
#include <string_view>

#include "resolver/resolver.h"

namespace tolvik::resolver::testing {

inline std::string fixtureRoot(std::string_view tree) {
  return std::string(TOLVIK_SOURCE_DIR) + "/tests/fixtures/resolver/" + std::string(tree);
}

struct Tree {
  std::string root;
  ResolverFS fs;
  DirInfoCache cache;
  logger::Log log;
  NewResolver resolver;

  explicit Tree(std::string_view name, ResolverOptions opts = ResolverOptions::forPlatform(Platform::browser),
                bool cache_files = true)
      : root(fixtureRoot(name)), fs(root), resolver(std::move(opts), fs, cache, log, cache_files) {}

  // "<none>" stands for an empty source directory.
  std::string abs(std::string_view rel) const {
    if (rel == "<none>") return {};
    return rel.empty() ? root : root + "/" + std::string(rel);
  }

  std::string rel(std::string_view path) const {
    if (path.starts_with(root + "/")) return std::string(path.substr(root.size() + 1));
    return std::string(path);
  }

  // "path", "path (disabled)", "primary | secondary", "external:text",
  // "dataurl:text", or the error name.
  std::string show(const tolvik::Result<Result>& r) const {
    if (!r.ok()) return std::string(errorName(r.error()));
    const fs::Path& p = r->path_pair.primary;
    std::string out;
    if (r->is_external) out = "external:";
    if (p.namespace_ == "dataurl") out += "dataurl:";
    out += rel(p.text);
    if (p.is_disabled) out += " (disabled)";
    if (r->path_pair.secondary) out += " | " + rel(r->path_pair.secondary->text);
    return out;
  }

  std::string resolve(std::string_view from, std::string_view import_path, ImportKind kind = ImportKind::stmt) {
    return show(resolver.resolve(abs(from), import_path, kind));
  }
};

}  // namespace tolvik::resolver::testing
