#pragma once
// Name tests over text already read: whether a text can be written as a bare
// identifier, and the extent of the identifier at a source position (for the
// ranges of messages).
#include <string_view>

#include "logger/logger.h"

namespace tolvik::js_lexer {

// True when the UTF-8 text is not empty, starts with an ASCII letter, "$" or
// "_" and goes on with ASCII letters, digits, "$", "_", U+200C or U+200D.
bool isIdentifier(std::string_view text);

// The range of the identifier (or "#" private name) starting at loc; length 0
// when none starts there. loc must lie inside the contents or at their end.
logger::Range rangeOfIdentifier(const logger::Source& source, logger::Loc loc);

}  // namespace tolvik::js_lexer
