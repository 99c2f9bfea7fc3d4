/*
 * Turns the text of a package.json into the few fields the resolver uses. The text is first read
 * as strict JSON, and only a failure there gives no result. After that each field is taken on its
 * own: one of the wrong type keeps its default, at most with a warning. The options decide which
 * main fields are looked up and whether the "browser" map is read.
 */
#include "resolver/package_json.h"

#include "resolver/json_reader.h"
#include "resolver/path_util.h"

namespace tolvik::resolver {

std::optional<PackageJSON> PackageJSON::parse(const logger::Source& source, const ResolverOptions& opts,
                                              logger::Log& log) {
  // A separate log makes the error count cover this text alone; errors already in the caller's log
  // must not reject it.
  logger::Log fresh;
  fresh.level = log.level;
  std::optional<JsonValue> root = readJson(source, JsonDialect::strict(), fresh);
  bool unreadable = !root || fresh.errors > 0;
  (void)fresh.appendTo(log);
  if (unreadable) return std::nullopt;

  PackageJSON pkg;
  pkg.source = source;
  // Valid JSON such as [] still yields a package, with nothing but its source set.
  if (!root->isObject()) return pkg;

  if (const auto* p = root->find("version"); p && p->value.isString()) pkg.version = p->value.string;
  if (const auto* p = root->find("name"); p && p->value.isString()) pkg.name = p->value.string;
  if (const auto* p = root->find("type")) {
    if (p->value.isString()) {
      if (p->value.string == "commonjs") {
        pkg.module_type = ModuleType::cjs;
      } else if (p->value.string == "module") {
        pkg.module_type = ModuleType::esm;
      } else {
        log.addRangeWarningFmt(&source, source.rangeOfString(p->key_loc),
                               "\"{}\" is not a valid value for \"type\" field (must be either \"commonjs\" or \"module\")",
                               p->value.string);
      }
    } else {
      (void)log.addWarning(&source, p->key_loc, "The value for \"type\" must be a string");
    }
  }
  for (const auto& field : opts.main_fields) {
    const auto* p = root->find(field);
    if (p && p->value.isString() && !p->value.string.empty()) pkg.main_fields.emplace(field, p->value.string);
  }
  if (opts.platform == Platform::browser) {
    const auto* p = root->find("browser");
    if (p && p->value.isObject()) {
      for (const auto& entry : p->value.properties) {
        // "./a.js" and "a.js" become the same key, and the later entry replaces the earlier.
        std::string key = normalizePath(entry.key);
        const JsonValue& v = entry.value;
        if (v.isString()) {
          pkg.browser_map.insert_or_assign(std::move(key), v.string);
        } else if (v.kind == JsonValue::Kind::boolean) {
          if (!v.boolean) pkg.browser_map.insert_or_assign(std::move(key), std::string());
        } else {
          (void)log.addWarning(&source, v.loc, "Each \"browser\" mapping must be a string or boolean");
        }
      }
    }
  }
  return pkg;
}

}  // namespace tolvik::resolver
