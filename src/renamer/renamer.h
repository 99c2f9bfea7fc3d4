#pragma once
// Printed names of symbols. Names are printed exactly as declared: a ref
// names a symbol of the file, or a slice of the source text.
#include <span>
#include <string_view>

#include "ast/base.h"
#include "js_ast/js_ast.h"

namespace tolvik::renamer {

class Renamer {
 public:
  Renamer(const js_ast::Symbol::Map* symbols, std::string_view source_contents)
      : sources_(symbols->symbols_for_source.data()),
        source_count_(symbols->symbols_for_source.size()),
        source_(source_contents) {}

  // The name of the symbol or source slice; a null ref is an internal error.
  // Printing asks for a name at every identifier, so the common case (a
  // symbol of a known source) is two array indexes, inline.
  [[gnu::always_inline]] std::string_view nameForSymbol(ast::Ref ref) const {
    const js_ast::Symbol* symbol = tableSymbol(ref);
    return symbol != nullptr ? symbol->original_name : nameOutsideTable(ref);
  }
  // The symbol a ref names, or null for a source slice or a ref outside the
  // table (which nameForSymbol handles).
  [[gnu::always_inline]] const js_ast::Symbol* tableSymbol(ast::Ref ref) const {
    if (ref.isSourceContentsSlice() || ref.sourceIndex() >= source_count_) return nullptr;
    std::span<js_ast::Symbol> list = sources_[ref.sourceIndex()];
    if (ref.innerIndex() >= list.size()) return nullptr;
    const js_ast::Symbol* symbol = &list[ref.innerIndex()];
    // An element of the list is never at null: callers need not test for it
    // a second time.
    if (symbol == nullptr) __builtin_unreachable();
    return symbol;
  }

 private:
  // Source slices, and the internal error for refs that name no symbol.
  std::string_view nameOutsideTable(ast::Ref ref) const;

  const std::span<js_ast::Symbol>* sources_;
  size_t source_count_;
  std::string_view source_;
};

}  // namespace tolvik::renamer
