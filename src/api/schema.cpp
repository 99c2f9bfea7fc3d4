/*
 * Maps words to the API's enum values, each function searching its own constant table through one
 * shared lookup. An unknown word gives nullopt, which leaves the response to the caller.
 */
#include "api/schema.h"

#include <array>
#include <utility>

namespace tolvik::api {

namespace {

// A linear scan with exact, case-sensitive comparison: "ts" is found, "TS" is not.
template <class E, size_t N>
std::optional<E> lookup(const std::array<std::pair<std::string_view, E>, N>& table, std::string_view word) {
  for (const auto& [name, value] : table) {
    if (name == word) return value;
  }
  return std::nullopt;
}

}  // namespace

std::optional<Loader> loaderFromWord(std::string_view word) {
  // The entry count is part of the type, so adding a word means raising the 7 as well; with too
  // many entries the table does not compile.
  static constexpr std::array<std::pair<std::string_view, Loader>, 7> kWords{{
      {"jsx", Loader::jsx},
      {"js", Loader::js},
      {"ts", Loader::ts},
      {"tsx", Loader::tsx},
      {"css", Loader::css},
      {"file", Loader::file},
      {"json", Loader::json},
  }};
  return lookup(kWords, word);
}

std::optional<ResolveMode> resolveModeFromWord(std::string_view word) {
  static constexpr std::array<std::pair<std::string_view, ResolveMode>, 4> kWords{{
      {"disable", ResolveMode::disable},
      {"lazy", ResolveMode::lazy},
      {"dev", ResolveMode::dev},
      {"bundle", ResolveMode::bundle},
  }};
  return lookup(kWords, word);
}

std::optional<Platform> platformFromWord(std::string_view word) {
  static constexpr std::array<std::pair<std::string_view, Platform>, 2> kWords{{
      {"browser", Platform::browser},
      {"node", Platform::node},
  }};
  return lookup(kWords, word);
}

}  // namespace tolvik::api
