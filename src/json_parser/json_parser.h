#pragma once
// Reads JSON (package.json, .json modules, define values) and tsconfig-style
// JSON (comments and trailing commas allowed) into expression nodes:
// e_object, e_array, e_string, e_number, e_boolean and e_null.
//
//   auto lexer = js_lexer::Lexer::init(log, source, arena, js_lexer::JSONOptions::strict());
//   if (!lexer.ok()) ...;
//   json_parser::JSONLikeParser<false> p(*lexer, source, log, arena);
//   Result<js_ast::Expr> value = p.parseExpr();
// or in one call: json_parser::parseJSON(source, log, arena) / parseTSConfig(...).
//
// The nodes live in the calling thread's expression store (reset with the
// other stores); lists and decoded strings in the arena.
#include <cstdint>
#include <string_view>
#include <vector>

#include "global/result.h"
#include "js_ast/js_ast.h"
#include "js_lexer/js_lexer.h"
#include "logger/logger.h"

namespace tolvik::json_parser {

// Deeper nesting is reported instead of exhausting the stack.
inline constexpr uint32_t max_nesting_depth = 1000;

template <bool is_tsconfig>
class JSONLikeParser {
 public:
  static constexpr js_lexer::JSONOptions options =
      is_tsconfig ? js_lexer::JSONOptions::tsconfig() : js_lexer::JSONOptions::strict();

  JSONLikeParser(js_lexer::Lexer& lexer, const logger::Source& source, logger::Log& log, js_ast::Arena& arena)
      : lexer_(lexer), source_(source), log_(log), arena_(arena) {}

  // One JSON value; what follows it is not examined.
  Result<js_ast::Expr> parseExpr();

 private:
  Result<js_ast::Expr> parseArray(js_ast::Loc loc);
  Result<js_ast::Expr> parseObject(js_ast::Loc loc);
  void trailingComma(logger::Range comma);

  js_lexer::Lexer& lexer_;
  const logger::Source& source_;
  logger::Log& log_;
  js_ast::Arena& arena_;
  uint32_t depth_ = 0;
};

extern template class JSONLikeParser<false>;
extern template class JSONLikeParser<true>;

// Builds the lexer with the dialect's options and reads one value.
Result<js_ast::Expr> parseJSON(const logger::Source& source, logger::Log& log, js_ast::Arena& arena);
Result<js_ast::Expr> parseTSConfig(const logger::Source& source, logger::Log& log, js_ast::Arena& arena);

}  // namespace tolvik::json_parser
