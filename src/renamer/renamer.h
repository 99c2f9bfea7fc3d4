#pragma once
// Printed names of symbols. Names are printed exactly as declared: a ref
// names a symbol of the file, or a slice of the source text.
#include <string_view>

#include "ast/base.h"
#include "js_ast/js_ast.h"

namespace tolvik::renamer {

class Renamer {
 public:
  Renamer(const js_ast::Symbol::Map* symbols, std::string_view source_contents)
      : symbols_(symbols), source_(source_contents) {}

  // The name of the symbol or source slice; a null ref is an internal error.
  std::string_view nameForSymbol(ast::Ref ref) const;

 private:
  const js_ast::Symbol::Map* symbols_;
  std::string_view source_;
};

}  // namespace tolvik::renamer
