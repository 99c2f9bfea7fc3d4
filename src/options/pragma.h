#pragma once
// JSX settings the parser lowers JSX with: the classic runtime's factory and
// fragment member chains, the automatic runtime's module and function, and
// the development and parse switches.
#include <cstdint>
#include <span>
#include <string_view>

#include "api/schema.h"
#include "global/result.h"

namespace tolvik::options {

using NameList = std::span<const std::string_view>;

inline constexpr std::string_view kDefaultFactory[] = {"React", "createElement"};
inline constexpr std::string_view kDefaultFragment[] = {"React", "Fragment"};

struct Pragma {
  NameList factory = kDefaultFactory;
  NameList fragment = kDefaultFragment;
  // api::JSXRuntime numbers: 1 is the automatic runtime, anything else classic.
  uint8_t runtime = static_cast<uint8_t>(api::JSXRuntime::automatic);
  std::string_view import_source = "react/jsx-dev-runtime";
  std::string_view package_name = "react";
  std::string_view function_name = "jsxDEV";
  bool development = true;
  bool parse = true;

  bool isAutomatic() const { return runtime == static_cast<uint8_t>(api::JSXRuntime::automatic); }

  // The defaults with the record's given values laid over them.
  static Result<Pragma> fromApi(const api::JSX& jsx);

  // The dotted name split at every "." (empty pieces kept). When that equals
  // `current`, `current` itself comes back and nothing is allocated;
  // otherwise a new list of slices of `dotted`, which must outlive it.
  static Result<NameList> memberListToComponentsIfDifferent(NameList current, std::string_view dotted);
};

}  // namespace tolvik::options
