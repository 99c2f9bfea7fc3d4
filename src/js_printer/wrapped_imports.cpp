/*
 * Works out how the names bound by marked imports print. collect() walks the parts in passes: it
 * finds the generated namespaces, reserves the other symbol names, then gives each generated
 * namespace a free name and maps imported names to members of their namespace. Names asked for
 * later through moduleName() pass through the same taken_ set, so they clash neither with the
 * file's symbols nor with names chosen before.
 */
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
  auto wrappedImport = [&](const Stmt& stmt) -> const S::Import* {
    const S::Import* s = stmt.getIf<S::Import>();
    if (s == nullptr || s->import_record_index >= records.size()) return nullptr;
    return records[s->import_record_index].wrap_with_to_module ? s : nullptr;
  };
  // The namespaces the parser made for imports without `* as x` were never
  // printed before, so another name of the file may be theirs: they are
  // named here, after every other name.
  std::unordered_set<uint64_t> generated;
  for (const Part& part : parts) {
    for (const Stmt stmt : part.stmts) {
      if (const S::Import* s = wrappedImport(stmt); s != nullptr && !s->star_name_loc)
        generated.insert(s->namespace_ref.bits());
    }
  }
  for (size_t source = 0; source < symbols.symbols_for_source.size(); source++) {
    std::span<Symbol> list = symbols.symbols_for_source[source];
    for (size_t i = 0; i < list.size(); i++) {
      if (!generated.count(Ref::init(static_cast<uint32_t>(i), static_cast<uint32_t>(source), false).bits()))
        wrapped->taken_.insert(list[i].original_name);
    }
  }
  std::vector<Ref> exported;
  for (const Part& part : parts) {
    for (const Stmt stmt : part.stmts) {
      if (const S::Import* s = wrappedImport(stmt)) {
        const Symbol* ns = symbols.get(s->namespace_ref);
        // A namespace_ref met again keeps its first name; without the count test unique() would
        // reserve a further name that emplace() then drops.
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
  // Checked only after the walk, since an export clause may stand before the import that binds its
  // name, when aliases_ does not hold it yet.
  for (Ref ref : exported) {
    if (wrapped->aliases_.count(ref.bits())) wrapped->exported_.insert(ref.bits());
  }
  return wrapped;
}

// Tries the plain name first, then numbers from 2: with foo and foo2 taken, foo becomes foo3. The
// result goes into the deque chosen_, whose elements stay put as it grows at the end, so the views
// in taken_ and those returned stay valid while this object lives.
std::string_view WrappedImports::unique(std::string wanted) {
  std::string name = wanted;
  for (int n = 2; taken_.count(name); n++) name = fmt::format("{}{}", wanted, n);
  std::string_view kept = chosen_.emplace_back(std::move(name));
  taken_.insert(kept);
  return kept;
}

std::string_view WrappedImports::moduleName(std::string_view base) { return unique(fmt::format("{}_module", base)); }

}  // namespace tolvik::js_printer
