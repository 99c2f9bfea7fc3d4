#pragma once
// The transform-options record: the one description of a command that the
// command line fills from the arguments and hands to every mode that builds,
// serves, scans or packs. Strings and lists borrow from the command line's
// memory (the arguments, or copies that live until the process ends); the
// record owns nothing and is copied by value.
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

namespace tolvik::api {

// These numbers are the API's own and differ from options::Loader and
// options::Platform; the build options map between them.
enum class Loader : uint8_t { none = 0, jsx = 1, js = 2, ts = 3, tsx = 4, css = 5, file = 6, json = 7 };
enum class ResolveMode : uint8_t { _none = 0, disable = 1, lazy = 2, dev = 3, bundle = 4 };
enum class Platform : uint8_t { browser = 1, node = 2 };
// The command-line word for classic is "fallback".
enum class JSXRuntime : uint8_t { automatic = 1, classic = 2 };

// The member names double as the command-line words (for the loader, the
// resolve mode and the platform); nullopt for a word that names no member.
std::optional<Loader> loaderFromWord(std::string_view word);
std::optional<ResolveMode> resolveModeFromWord(std::string_view word);
std::optional<Platform> platformFromWord(std::string_view word);

using StringList = std::span<const std::string_view>;

// JSX settings as given. An empty string means the option was not given.
struct JSX {
  std::string_view factory;
  JSXRuntime runtime = JSXRuntime::automatic;
  std::string_view fragment;
  bool development = true;
  std::string_view import_source;
  bool react_fast_refresh = false;
};

// Optional fields are std::optional (absent reads as not given); lists have
// no presence flag: an empty list means not given. Parallel lists
// (define_keys/define_values, loader_keys/loader_values) have equal lengths.
struct TransformOptions {
  std::optional<JSX> jsx;
  std::optional<std::string_view> tsconfig_override;  // the file's whole contents
  std::optional<ResolveMode> resolve;
  std::optional<std::string_view> public_url;
  std::optional<std::string_view> absolute_working_dir;
  StringList define_keys;
  StringList define_values;
  StringList entry_points;
  std::optional<bool> write;
  StringList inject;
  std::optional<std::string_view> output_dir;
  StringList external;
  StringList loader_keys;  // extensions with their dot, ".js"
  std::span<const Loader> loader_values;
  StringList main_fields;
  std::optional<Platform> platform;
  std::optional<bool> serve;
  StringList extension_order;
  std::optional<std::string_view> public_dir;
  std::optional<uint8_t> scan_dependencies;  // 0 off, 2 scan
  std::optional<bool> generate_node_module_bundle;
};

}  // namespace tolvik::api
