/*
 * Checks text against the ASCII identifier rule and rewrites what fails it. The rewrite copies the
 * valid leading run, then replaces each run of other bytes with one underscore.
 */
#include "string_mutable/string_mutable.h"

#include <new>

namespace tolvik::string_mutable {

bool MutableString::isValidIdentifier(std::string_view text) {
  if (text.empty() || !isIdentifierStart(text[0])) return false;
  for (char c : text.substr(1)) {
    if (!isIdentifierContinue(c)) return false;
  }
  return true;
}

Result<std::string_view> MutableString::ensureValidIdentifier(std::string_view text, std::string& storage) {
  if (text.empty()) return std::string_view("_");

  // The valid leading run: a start byte, then continue bytes.
  size_t valid = 0;
  if (isIdentifierStart(text[0])) {
    valid = 1;
    while (valid < text.size() && isIdentifierContinue(text[valid])) ++valid;
    if (valid == text.size()) return text;
  }

  try {
    // Clearing comes before text is read again, so text must not point into storage.
    storage.clear();
    storage.reserve(text.size() + 1);
  } catch (const std::bad_alloc&) {
    return Error::OutOfMemory;
  }
  storage.append(text.substr(0, valid));
  // The underscore waits until its run ends: "a..b" gives "a_b", and a run at the end is written
  // after the loop.
  bool pending_underscore = false;
  for (char c : text.substr(valid)) {
    if (isIdentifierContinue(c)) {
      if (pending_underscore) storage.push_back('_');
      pending_underscore = false;
      storage.push_back(c);
    } else {
      pending_underscore = true;
    }
  }
  if (pending_underscore) storage.push_back('_');
  return std::string_view(storage);
}

}  // namespace tolvik::string_mutable
