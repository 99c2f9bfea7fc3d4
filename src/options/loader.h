#pragma once
// Loaders, platforms and import-path styles of the build, with their default
// tables and the maps built from the command line's parallel lists.
#include <cstdint>
#include <span>
#include <string_view>
#include <unordered_map>

#include "api/schema.h"

namespace tolvik::options {

enum class Loader : uint8_t { jsx = 0, js = 1, ts = 2, tsx = 3, css = 4, file = 5, json = 6 };
enum class Platform : uint8_t { node = 0, browser = 1 };
// How the linker rewrites import paths.
enum class ImportPathStyle : uint8_t { relative = 0, relative_node = 1, public_url = 2 };

std::string_view loaderName(Loader loader);

// The API's loader numbers onto ours. file and none become jsx: the command
// line cannot ask for the file loader.
Loader loaderFromApi(api::Loader loader);

// Keys borrow their text: from the command line's lists or from literals.
using LoaderMap = std::unordered_map<std::string_view, Loader>;
using StringMap = std::unordered_map<std::string_view, std::string_view>;

// One entry per key, in list order; a later duplicate key replaces the
// earlier value. `values` has at least as many entries as `keys`.
LoaderMap stringHashMapFromArrays(std::span<const std::string_view> keys, std::span<const Loader> values);
StringMap stringHashMapFromArrays(std::span<const std::string_view> keys, std::span<const std::string_view> values);

// The loader of an extension (with its dot): the map's entry, else file.
inline Loader loaderOf(const LoaderMap& loaders, std::string_view ext) {
  auto found = loaders.find(ext);
  return found == loaders.end() ? Loader::file : found->second;
}

// jsx, js, ts and tsx: the loaders that parse into a module that is linked.
constexpr bool isScript(Loader loader) {
  return loader == Loader::jsx || loader == Loader::js || loader == Loader::ts || loader == Loader::tsx;
}

struct DefaultLoader {
  std::string_view ext;
  Loader loader;
};
// Used for every extension the user did not give, in the order they are
// added. ".js" is jsx: plain .js files may hold JSX.
inline constexpr DefaultLoader kDefaultLoaders[] = {
    {".jsx", Loader::jsx}, {".json", Loader::json}, {".js", Loader::jsx}, {".mjs", Loader::js},
    {".css", Loader::css}, {".ts", Loader::ts},     {".tsx", Loader::tsx},
};

// The extensions tried for a path without one.
inline constexpr std::string_view kExtensionOrder[] = {".tsx", ".ts", ".jsx", ".js", ".json"};

inline constexpr std::string_view kBrowserMainFields[] = {"browser", "module", "main"};
inline constexpr std::string_view kNodeMainFields[] = {"module", "main"};

// The package.json fields tried for a package's entry. The result is always
// the same static list for a platform, so a reader can tell by identity
// (data()) that the user gave no main fields.
std::span<const std::string_view> mainFields(Platform platform);

// Output extension per input extension: ".js", ".ts", ".tsx", ".jsx" and
// ".json" become ".js" everywhere; the browser also maps ".mjs" to ".js".
StringMap outExtensions(Platform platform);

}  // namespace tolvik::options
