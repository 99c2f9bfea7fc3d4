#include "cache/javascript.h"

namespace tolvik::cache {

Result<std::optional<js_ast::Ast>> JavaScript::parse(js_ast::Arena& allocator, const js_parser::Parser::Options& opts,
                                                     const defines::Define* define, const logger::Source& source,
                                                     logger::Log& log) {
  logger::Log temp;
  temp.level = log.level;
  Result<std::optional<js_ast::Ast>> out = std::optional<js_ast::Ast>();
  js_parser::Parser parser = js_parser::Parser::init(opts, temp, source, define, allocator);
  if (parser.error == Error::None) {
    Result<js_ast::Ast> ast = parser.parse();
    // A tree from a parse that reported errors is not a faithful copy of
    // the source, so it is not handed on to be printed.
    if (!ast.ok())
      out = ast.error();
    else if (temp.errors == 0)
      out = std::optional<js_ast::Ast>(std::move(*ast));
  }
  (void)temp.appendTo(log);
  return out;
}

}  // namespace tolvik::cache
