#include "js_printer/wrapped_imports.h"

#include <fmt/format.h>

namespace tolvik::js_printer {

using namespace js_ast;

std::unique_ptr<WrappedImports> WrappedImports::collect(std::span<const Part> parts,
                                                        std::span<const import_record::ImportRecord> records,
                                                        const Symbol::Map& symbols) {
  bool any = false;
  for (const import_record::ImportRecord& record : records) any = any || record.wrap_with_to_module;
  if (!any) return nullptr;

  auto wrapped = std::make_unique<WrappedImports>();
  for (std::span<Symbol> list : symbols.symbols_for_source) {
    for (const Symbol& symbol : list) wrapped->taken_.insert(symbol.original_name);
  }
  std::vector<Ref> exported;
  for (const Part& part : parts) {
    for (const Stmt& stmt : part.stmts) {
      if (const S::Import* s = stmt.getIf<S::Import>()) {
        if (s->import_record_index >= records.size() || !records[s->import_record_index].wrap_with_to_module) continue;
        // The namespace of `import * as x` is the user's own name; the one
        // the parser made for the other forms was never printed before and
        // may be taken.
        const Symbol* ns = symbols.get(s->namespace_ref);
        if (ns != nullptr && !s->star_name_loc && !wrapped->namespace_names_.count(s->namespace_ref.bits()))
          wrapped->namespace_names_.emplace(s->namespace_ref.bits(), wrapped->unique(std::string(ns->original_name)));
        if (s->default_name && s->default_name->ref)
          wrapped->aliases_.emplace(s->default_name->ref->bits(), Symbol::NamespaceAlias{s->namespace_ref, "default"});
        for (const ClauseItem& item : s->items) {
          if (item.name.ref)
            wrapped->aliases_.emplace(item.name.ref->bits(), Symbol::NamespaceAlias{s->namespace_ref, item.alias});
        }
      } else if (const S::ExportClause* s = stmt.getIf<S::ExportClause>()) {
        for (const ClauseItem& item : s->items) {
          if (item.name.ref) exported.push_back(*item.name.ref);
        }
      }
    }
  }
  for (Ref ref : exported) {
    if (wrapped->aliases_.count(ref.bits())) wrapped->exported_.insert(ref.bits());
  }
  return wrapped;
}

std::string_view WrappedImports::unique(std::string wanted) {
  std::string name = wanted;
  for (int n = 2; taken_.count(name); n++) name = fmt::format("{}{}", wanted, n);
  std::string_view kept = chosen_.emplace_back(std::move(name));
  taken_.insert(kept);
  return kept;
}

std::string_view WrappedImports::moduleName(std::string_view base) { return unique(fmt::format("{}_module", base)); }

}  // namespace tolvik::js_printer
