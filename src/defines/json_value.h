#pragma once
// Reads one strict-JSON value (a define's value) into syntax-tree nodes whose
// records live in the given arena, with messages located in the source.
#include "global/result.h"
#include "js_ast/arena.h"
#include "js_ast/nodes.h"
#include "logger/logger.h"

namespace tolvik::defines {

// Whatever follows the first complete value is not examined. A token that
// cannot start a value is "Unexpected {s}" and ParserError; a missing
// separator is logged and reading goes on.
Result<js_ast::Expr> parseJSONValue(const logger::Source& source, logger::Log& log, js_ast::Arena& arena);

}  // namespace tolvik::defines
