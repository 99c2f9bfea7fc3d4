// Label lookup for break and continue; only the visit pass binds labels, so
// this lives apart from the other scope operations.
#include "js_parser/parser.h"

namespace tolvik::js_parser {

template <bool TS, bool JSX, bool SCAN>
FindLabelSymbolResult NewParser<TS, JSX, SCAN>::findLabelSymbol(logger::Loc loc, std::string_view name) {
  for (Scope* scope = current_scope; scope != nullptr; scope = scope->parent) {
    if (scope->kind == ScopeKind::label) {
      ast::Ref label = labelRefOf(scope);
      if (!label.isNull() && symbols[label.innerIndex()].original_name == name) {
        recordUsage(label);
        return {label, scope->label_stmt_is_loop, true};
      }
    }
    if (scope->kind == ScopeKind::entry || scope->kind == ScopeKind::function_args ||
        scope->kind == ScopeKind::function_body)
      break;
  }
  (void)log.addRangeError(&source, rangeOfIdentifier(loc),
                          fmt::format("There is no containing label named {}", name));
  ast::Ref ref = newSymbol(SymbolKind::unbound, name);
  recordUsage(ref);
  return {ast::Ref::None, false, false};
}

template <bool TS, bool JSX, bool SCAN>
bool NewParser<TS, JSX, SCAN>::labelIsOpen(std::string_view name) const {
  // The label scope being entered is the current one and has no name yet.
  for (const Scope* scope = current_scope; scope != nullptr; scope = scope->parent) {
    if (scope->kind == ScopeKind::label) {
      ast::Ref label = labelRefOf(scope);
      if (!label.isNull() && symbols[label.innerIndex()].original_name == name) return true;
    }
    if (scope->kind == ScopeKind::entry || scope->kind == ScopeKind::function_args ||
        scope->kind == ScopeKind::function_body)
      break;
  }
  return false;
}

template <bool TS, bool JSX, bool SCAN>
ast::Ref NewParser<TS, JSX, SCAN>::labelRefOf(const Scope* scope) const {
  // Labels nest a few deep at most: a walk beats a table.
  for (size_t i = open_labels.size(); i-- > 0;)
    if (open_labels[i].scope == scope) return open_labels[i].ref;
  return ast::Ref::None;
}

TOLVIK_INSTANTIATE_PARSER

}  // namespace tolvik::js_parser
