#pragma once
// Building strings, and the rule that turns any text into a name made only of
// identifier characters (generated bindings are named from file names).
#include <string>
#include <string_view>

#include "global/result.h"

namespace tolvik::string_mutable {

struct MutableString {
  std::string list;

  // ASCII letter, digit, "_" or "$".
  static constexpr bool isIdentifierContinue(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '$';
  }
  static constexpr bool isIdentifierStart(char c) {
    return isIdentifierContinue(c) && !(c >= '0' && c <= '9');
  }

  // Whether text is already a valid ASCII identifier (non-empty, no leading
  // digit).
  static bool isValidIdentifier(std::string_view text);

  // An identifier-safe form of text: text itself, uncopied, when it is
  // already valid; "_" for an empty text; otherwise a rewritten name built in
  // `storage` (identifier bytes kept, each run of other bytes turned into one
  // "_"), which the caller keeps alive as long as it uses the result. A
  // leading digit is kept: callers put a prefix before the name.
  static Result<std::string_view> ensureValidIdentifier(std::string_view text, std::string& storage);
};

}  // namespace tolvik::string_mutable
