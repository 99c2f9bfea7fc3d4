/*
 * Converts loader values and builds the lookup maps and default lists that depend on the platform.
 * The functions share no changing state: each map is built anew and belongs to the caller, while
 * mainFields returns views of static arrays. Map keys and text values are views, so the text
 * behind them must outlive the map.
 */
#include "options/loader.h"

namespace tolvik::options {

std::string_view loaderName(Loader loader) {
  switch (loader) {
    case Loader::jsx: return "jsx";
    case Loader::js: return "js";
    case Loader::ts: return "ts";
    case Loader::tsx: return "tsx";
    case Loader::css: return "css";
    case Loader::file: return "file";
    case Loader::json: return "json";
  }
  // Reached only by a value outside the enum, such as one from an unchecked cast.
  return "jsx";
}

Loader loaderFromApi(api::Loader loader) {
  switch (loader) {
    case api::Loader::jsx: return Loader::jsx;
    case api::Loader::js: return Loader::js;
    case api::Loader::ts: return Loader::ts;
    case api::Loader::tsx: return Loader::tsx;
    case api::Loader::css: return Loader::css;
    case api::Loader::json: return Loader::json;
    case api::Loader::file:
    case api::Loader::none: return Loader::jsx;
  }
  return Loader::jsx;
}

LoaderMap stringHashMapFromArrays(std::span<const std::string_view> keys, std::span<const Loader> values) {
  LoaderMap map;
  map.reserve(keys.size());
  // The shorter list sets the length, so 3 keys with 2 values read two pairs and ignore the last
  // key. insert_or_assign lets a later duplicate win; emplace would keep the first.
  for (size_t i = 0; i < keys.size() && i < values.size(); i++) map.insert_or_assign(keys[i], values[i]);
  return map;
}

StringMap stringHashMapFromArrays(std::span<const std::string_view> keys, std::span<const std::string_view> values) {
  StringMap map;
  map.reserve(keys.size());
  for (size_t i = 0; i < keys.size() && i < values.size(); i++) map.insert_or_assign(keys[i], values[i]);
  return map;
}

std::span<const std::string_view> mainFields(Platform platform) {
  if (platform == Platform::node) return kNodeMainFields;
  return kBrowserMainFields;
}

StringMap outExtensions(Platform platform) {
  StringMap map;
  // Room for the larger case: five shared extensions plus ".mjs" for the browser.
  map.reserve(6);
  for (std::string_view ext : {".js", ".ts", ".tsx", ".jsx", ".json"}) map.emplace(ext, ".js");
  if (platform == Platform::browser) map.emplace(".mjs", ".js");
  return map;
}

}  // namespace tolvik::options
