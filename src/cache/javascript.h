#pragma once
// Parsing one source with a log of its own whose messages are merged into
// the caller's log afterwards, whatever the outcome.
#include <optional>

#include "global/result.h"
#include "js_ast/js_ast.h"
#include "js_parser/js_parser.h"
#include "logger/logger.h"

namespace tolvik::defines {
struct Define;
}

namespace tolvik::cache {

struct JavaScript {
  // The tree, absent when the parser could not be set up, produced none or
  // reported errors; or the parse error. The private log is merged into
  // `log` in every case.
  static Result<std::optional<js_ast::Ast>> parse(js_ast::Arena& allocator, const js_parser::Parser::Options& opts,
                                                  const defines::Define* define, const logger::Source& source,
                                                  logger::Log& log);
};

}  // namespace tolvik::cache
