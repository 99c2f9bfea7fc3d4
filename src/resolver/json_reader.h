#pragma once
// Reads package.json and tsconfig.json text with the program's JSON-like
// parser and copies the value out of the per-thread expression store into a
// small tree that keeps the source position of every key and value, so the
// configuration records can be read after the store is reset. Two dialects:
// strict JSON, and the lenient one of tsconfig files (comments and trailing
// commas allowed).
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "logger/logger.h"

namespace tolvik::resolver {

struct JsonProperty;

struct JsonValue {
  enum class Kind : uint8_t { null, boolean, number, string, array, object };
  Kind kind = Kind::null;
  logger::Loc loc;
  bool boolean = false;
  double number = 0;
  std::string string;  // decoded
  std::vector<JsonValue> items;
  std::vector<JsonProperty> properties;

  bool isString() const { return kind == Kind::string; }
  bool isObject() const { return kind == Kind::object; }
  // The first property whose decoded key equals name, in file order.
  const JsonProperty* find(std::string_view name) const;
};

struct JsonProperty {
  std::string key;  // decoded
  logger::Loc key_loc;
  JsonValue value;
};

struct JsonDialect {
  bool allow_comments = false;
  bool allow_trailing_commas = false;
  static JsonDialect strict() { return {}; }
  static JsonDialect tsconfig() { return {true, true}; }
};

// The value of the whole text, or nothing when it could not be read; every
// error and warning goes to log, located in source.
std::optional<JsonValue> readJson(const logger::Source& source, JsonDialect dialect, logger::Log& log);

}  // namespace tolvik::resolver
