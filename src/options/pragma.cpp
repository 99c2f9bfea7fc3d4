#include "options/pragma.h"

#include <algorithm>

#include "options/lifetime.h"

namespace tolvik::options {

Result<NameList> Pragma::memberListToComponentsIfDifferent(NameList current, std::string_view dotted) {
  // One more piece than there are dots, so "a..b" gives three, the middle one empty.
  size_t count = static_cast<size_t>(std::count(dotted.begin(), dotted.end(), '.')) + 1;
  if (count == current.size()) {
    bool same = true;
    size_t start = 0;
    for (size_t i = 0; i < count && same; i++) {
      size_t dot = dotted.find('.', start);
      size_t end = dot == std::string_view::npos ? dotted.size() : dot;
      same = dotted.substr(start, end - start) == current[i];
      start = end + 1;
    }
    if (same) return current;
  }
  std::span<std::string_view> parts = allocForever(count);
  size_t start = 0;
  for (size_t i = 0; i < count; i++) {
    size_t dot = dotted.find('.', start);
    size_t end = dot == std::string_view::npos ? dotted.size() : dot;
    parts[i] = dotted.substr(start, end - start);
    start = end + 1;
  }
  return NameList(parts);
}

Result<Pragma> Pragma::fromApi(const api::JSX& jsx) {
  Pragma pragma;
  if (!jsx.fragment.empty()) {
    auto list = memberListToComponentsIfDifferent(pragma.fragment, jsx.fragment);
    TOLVIK_TRY(list);
    pragma.fragment = *list;
  }
  if (!jsx.factory.empty()) {
    auto list = memberListToComponentsIfDifferent(pragma.factory, jsx.factory);
    TOLVIK_TRY(list);
    pragma.factory = *list;
  }
  if (!jsx.import_source.empty()) {
    // The function name stays "jsxDEV" here; the check further down changes it to "jsx" for an
    // automatic production build, while a classic one keeps it.
    pragma.import_source = jsx.import_source;
    pragma.development = jsx.development;
  } else if (jsx.development) {
    pragma.import_source = "react/jsx-dev-runtime";
    pragma.function_name = "jsxDEV";
    pragma.development = true;
  } else {
    pragma.import_source = "react/jsx-runtime";
    pragma.function_name = "jsx";
    pragma.development = false;
  }
  pragma.runtime = static_cast<uint8_t>(jsx.runtime);
  // Production runtime modules export jsx but no jsxDEV, so a production
  // build with its own import source must call jsx too.
  if (pragma.isAutomatic() && !pragma.development) pragma.function_name = "jsx";
  pragma.parse = true;
  return pragma;
}

}  // namespace tolvik::options
