// The module syntax tree: exports recorded, namespace imports used only
// through property accesses turned into named imports, unused TypeScript
// imports dropped, empty parts dropped, and the CommonJS wrapper.
#include <algorithm>

#include "js_lexer/identifier_helpers.h"
#include "js_parser/parser.h"

namespace tolvik::js_parser {

using namespace js_ast;
using STag = Stmt::Tag;

// These two spell the head of each member definition below; the three parameters must keep the
// same order in both.
#define VISIT_TEMPLATE template <bool typescript, bool jsx, bool scan_only>
#define VISIT_PARSER NewParser<typescript, jsx, scan_only>

namespace {

// Words that cannot name an imported binding in a module.
constexpr std::string_view kNotBindable[] = {
    "arguments", "await",   "break",    "case",       "catch",     "class",     "const",  "continue",
    "debugger",  "default", "delete",   "do",         "else",      "enum",      "eval",   "export",
    "extends",   "false",   "finally",  "for",        "function",  "if",        "implements", "import",
    "in",        "instanceof", "interface", "let",    "new",       "null",      "package", "private",
    "protected", "public",  "return",   "static",     "super",     "switch",    "this",   "throw",
    "true",      "try",     "typeof",   "undefined",  "var",       "void",      "while",  "with",
    "yield",
};

// The lengths and first letters of those words: a name matching neither
// needs no look through the list.
constexpr uint64_t notBindableBits(bool of_length) {
  // One bit per length or per first letter: "class" sets bit 5 in the one mask and bit 2 in the
  // other. A word added to the list must start with a lower-case letter and be shorter than 64
  // characters, or the shift is out of range.
  uint64_t bits = 0;
  for (std::string_view word : kNotBindable) bits |= uint64_t{1} << (of_length ? word.size() : word[0] - 'a');
  return bits;
}
constexpr uint64_t kNotBindableLengths = notBindableBits(true);
constexpr uint64_t kNotBindableFirsts = notBindableBits(false);

bool isBindableName(std::string_view name) {
  if (!js_lexer::isIdentifier(name)) return false;
  // The subtraction wraps for characters below 'a': 'A' gives a huge number, so capitals, '_' and
  // '$' fail the range test and count as bindable at once.
  const unsigned first = static_cast<unsigned char>(name[0]) - 'a';
  // The range tests stand before their shifts because shifting a 64-bit word by 64 or more is
  // undefined. "value" passes both masks (length 5 as "class", 'v' as "var"), so it goes on to the
  // list, where it isn't found.
  if (name.size() >= 64 || !((kNotBindableLengths >> name.size()) & 1) || first >= 26 ||
      !((kNotBindableFirsts >> first) & 1))
    return true;
  for (std::string_view word : kNotBindable)
    if (word == name) return false;
  return true;
}

// A slot of the sieve in front of the symbol name count, from the length
// and the end letters (twelve bits).
uint32_t nameSieveSlot(std::string_view name) {
  // front() and back() need at least one character.
  if (name.empty()) return 0;
  const uint32_t mixed = static_cast<uint32_t>(name.size()) * 0x9E3779B1u ^
                         static_cast<uint32_t>(static_cast<unsigned char>(name.front())) * 0x85EBCA6Bu ^
                         static_cast<uint32_t>(static_cast<unsigned char>(name.back())) * 0xC2B2AE35u;
  // The top 12 bits give a slot from 0 to 4095, which is word 0 to 63 of the sieve. Names that
  // share a slot only cost a lookup, since the exact count is taken from the map.
  return mixed >> 20;
}

// Shortens "/app/node_modules/react/index.js" to "react/index.js"; with nested packages the last
// marker counts. A path with nothing after the marker and its separator is returned whole. The
// result is a view into the argument, not a copy.
std::string_view wrapperName(std::string_view path) {
  constexpr std::string_view marker = "node_modules";
  size_t at = path.rfind(marker);
  if (at != std::string_view::npos && at + marker.size() + 1 < path.size()) return path.substr(at + marker.size() + 1);
  return path;
}

}  // namespace

// The first call enters the names read through all namespaces, not just those in names, so that
// the counts serve the later star imports of the file too. Each call then counts only the symbols
// added since the last one and tests its own names against the result.
VISIT_TEMPLATE
bool VISIT_PARSER::canConvertStarImport(const std::vector<std::pair<std::string_view, LocRef>>& names) {
  // Named imports bind the names themselves in the module scope: each must
  // be a plain identifier that no other symbol of the file bears.
  // Only names read through a namespace can matter: the count is kept for
  // them alone, which is a few hundred names where the file has thousands.
  if (!symbol_name_counts_keyed) {
    // A name read through two namespaces is added twice, so this is an upper bound. Growing the
    // map once by that much is what permits the insertions below to assume capacity.
    uint32_t read = 0;
    import_items_for_namespace.forEach([&](const Ref&, const ImportItemsMap& items) { read += items.count(); });
    if (!symbol_name_counts.growIfNeeded(read)) panic("out of memory");
    import_items_for_namespace.forEach([&](const Ref&, const ImportItemsMap& items) {
      items.forEach([&](std::string_view name, const LocRef&) {
        symbol_name_counts.getOrPutAssumeCapacity(name);
        const uint32_t slot = nameSieveSlot(name);
        symbol_name_sieve[slot / 64] |= uint64_t{1} << (slot % 64);
      });
    });
    symbol_name_counts_keyed = true;
  }
  // Most symbols bear a name no namespace read: the sieve turns them away
  // before they are hashed.
  for (; symbol_names_counted_end < symbols.size(); symbol_names_counted_end++) {
    // The end index is a member and carries over between calls; starting again from 0 would count
    // symbols twice and refuse conversions for no reason.
    std::string_view name = symbols[symbol_names_counted_end].original_name;
    const uint32_t slot = nameSieveSlot(name);
    if (!((symbol_name_sieve[slot / 64] >> (slot % 64)) & 1)) continue;
    if (uint32_t* count = symbol_name_counts.get(name)) ++*count;
  }
  for (const auto& [name, item] : names) {
    if (!isBindableName(name)) return false;
    const uint32_t* bearing = symbol_name_counts.get(name);
    // Every name read through a namespace was counted; one that was not
    // keeps the namespace.
    if (bearing == nullptr) return false;
    // The symbol made for the property may bear the name itself and is then part of the count. For
    // ns.foo alone the count is 1 - 1 = 0 and foo can be bound; with a local foo elsewhere it is 2
    // - 1 = 1 and the namespace stays.
    uint32_t others = *bearing;
    if (others > 0 && item.ref && item.ref->innerIndex() < symbols.size() &&
        symbols[item.ref->innerIndex()].original_name == name)
      others--;
    if (others > 0) return false;
  }
  return true;
}

// Turns `import * as ns` with reads of ns.a and ns.b into `import { a, b }`, or else records each
// read name as a property of ns. Call it before recordNamedImports, which then sees the final
// clause. An import with no recorded property reads is left as it is.
VISIT_TEMPLATE
void VISIT_PARSER::convertStarImport(S::Import* import_stmt, allocators::BulkVector<DeclaredSymbol>& declared) {
  ImportItemsMap* found = import_items_for_namespace.get(import_stmt->namespace_ref);
  if (found == nullptr || found->empty()) return;
  std::vector<std::pair<std::string_view, LocRef>> names;
  found->forEach([&](std::string_view name, const LocRef& item) { names.emplace_back(name, item); });
  // Sorting by name makes the order of the printed clause independent of the order in which the
  // map yields its entries.
  std::sort(names.begin(), names.end(), [](const auto& a, const auto& b) { return a.first < b.first; });

  Ref ns = import_stmt->namespace_ref;
  // A use count above 0 means that the namespace object itself is needed, as when it is passed to
  // a function. The name check comes last because it may have to count symbols.
  if (symbolOf(ns).use_count_estimate > 0 || !import_stmt->items.empty() || !canConvertStarImport(names)) {
    // The namespace stays; each accessed name prints as a property of it.
    for (const auto& [name, item] : names) {
      if (!item.ref) continue;
      named_imports.put(allocator, *item.ref, NamedImport{.alias = name,
                                               .alias_loc = item.loc,
                                               .namespace_ref = ns,
                                               .import_record_index = import_stmt->import_record_index});
      namespace_aliases.put(allocator, *item.ref, Symbol::NamespaceAlias{ns, name});
    }
    return;
  }
  // The capacity is an upper bound: names without a symbol are skipped below.
  List<ClauseItem> items = List<ClauseItem>::initCapacity(allocator, names.size());
  for (const auto& [name, item] : names) {
    if (!item.ref) continue;
    items.append(allocator, ClauseItem{.alias = name,
                                       .alias_loc = item.loc,
                                       .name = LocRef{item.loc, *item.ref},
                                       .original_name = symbolOf(*item.ref).original_name});
    // The new bindings belong to the part that holds the import. toAST writes this list back to
    // the part before it maps top-level symbols to parts.
    declared.push_back(DeclaredSymbol{*item.ref, true});
    named_imports.put(allocator, *item.ref, NamedImport{.alias = name,
                                             .alias_loc = item.loc,
                                             .namespace_ref = ns,
                                             .import_record_index = import_stmt->import_record_index});
  }
  import_stmt->items = items;
  // With the star name gone, recordNamedImports makes no namespace entry for this statement.
  import_stmt->star_name_loc.reset();
  import_stmt->is_single_line = true;
}

// Removes the unused bindings from the statement in place and returns whether the statement itself
// must stay. On false the caller drops it.
VISIT_TEMPLATE
bool VISIT_PARSER::elideUnusedImportItems(S::Import* import_stmt) {
  // TypeScript drops imports used only as types, which the parse pass skipped:
  // a name never used as a value does not exist at run time.
  auto isUsed = [&](Ref ref) { return symbolOf(ref).use_count_estimate > 0; };
  bool any_left = false;
  if (import_stmt->default_name && import_stmt->default_name->ref) {
    if (isUsed(*import_stmt->default_name->ref)) {
      any_left = true;
    } else {
      import_stmt->default_name.reset();
    }
  }
  // Compacts the items in place: kept never runs ahead of i, so a write can't hit an item not yet
  // read. For { a, b, c } with b unused, c moves to index 1 and the list shrinks to 2.
  size_t kept = 0;
  for (size_t i = 0; i < import_stmt->items.size(); i++) {
    ClauseItem item = import_stmt->items[i];
    if (item.name.ref && isUsed(*item.name.ref)) import_stmt->items[kept++] = item;
  }
  import_stmt->items.shrink(kept);
  if (kept > 0) any_left = true;
  if (import_stmt->star_name_loc) {
    bool used = isUsed(import_stmt->namespace_ref);
    // Reads such as ns.a are counted on the symbol of the property, so a namespace with no use of
    // its own may still be needed through them.
    if (ImportItemsMap* found = import_items_for_namespace.get(import_stmt->namespace_ref)) {
      found->forEach([&](std::string_view, const LocRef& item) {
        if (item.ref && isUsed(*item.ref)) used = true;
      });
    }
    if (used) {
      any_left = true;
    } else {
      import_stmt->star_name_loc.reset();
    }
  }
  if (any_left) return true;
  // A statement that imported only for its effects stays, and so does every
  // statement when the project asks for imports to be preserved.
  return options.preserve_unused_imports_ts ||
         (*import_records)[import_stmt->import_record_index].was_originally_bare_import;
}

// Every name an import statement binds is one named import of the module.
VISIT_TEMPLATE
void VISIT_PARSER::recordNamedImports(const S::Import* s) {
  uint32_t record = s->import_record_index;
  if (s->default_name && s->default_name->ref) {
    named_imports.put(allocator, *s->default_name->ref,
                      NamedImport{.alias = "default", .alias_loc = s->default_name->loc, .namespace_ref = s->namespace_ref,
                                  .import_record_index = record});
  }
  for (const ClauseItem& item : s->items) {
    // convertStarImport may have recorded these symbols already, and its entries are kept.
    if (!item.name.ref || named_imports.contains(*item.name.ref)) continue;
    named_imports.put(allocator, *item.name.ref,
                      NamedImport{.alias = item.alias, .alias_loc = item.alias_loc, .namespace_ref = s->namespace_ref,
                                  .import_record_index = record});
  }
  // The entry is keyed by the namespace's own symbol and has no alias, since it stands for the
  // whole module and not for one export.
  if (s->star_name_loc) {
    named_imports.put(allocator, s->namespace_ref,
                      NamedImport{.alias_loc = *s->star_name_loc, .namespace_ref = s->namespace_ref,
                                  .import_record_index = record, .is_namespace_import = true});
  }
}

// Cleans the parts first, then marks re-exports, adds the CommonJS wrapper if commonjs_call is
// given, and last hands everything over to the Ast. The order matters because part indices are
// final only after the wrapper. The symbols, import records and parts are moved out, so this is
// the last step of a parse and can't be repeated.
VISIT_TEMPLATE
Result<Ast> VISIT_PARSER::toAST(std::vector<Part>& parts, uint8_t module_kind, std::optional<Expr> commonjs_call,
                                std::optional<size_t> main_index) {
  bool elide_imports = typescript;
  bool first_pass = true;
  size_t kept_parts = 0;
  std::optional<size_t> kept_main;
  // Dropping one `import a = b.c` can leave another unused, so the pass repeats until none is
  // dropped. With `import a = x.y; import b = a.z` and b unused, the first pass keeps a, drops b
  // and takes back the use of a; the second pass can then drop a.
  for (;;) {
    bool dropped_import_equals = false;
    kept_parts = 0;
    kept_main.reset();
    // Uses taken back while dropping go to the main part, wherever it is now.
    taken_symbol_uses = main_index ? &parts[*main_index].symbol_uses : nullptr;
    for (size_t part_index = 0; part_index < parts.size(); part_index++) {
      Part& part = parts[part_index];
      bool is_main = main_index && part_index == *main_index;
      // The part keeps its lists unless this pass changes them: they are
      // copied only once a statement is dropped or a declaration added (the
      // main part of a big file declares hundreds of thousands of names).
      std::optional<allocators::BulkVector<DeclaredSymbol>> declared;
      std::optional<allocators::BulkVector<Stmt>> kept;
      const size_t stmt_count = part.stmts.size();
      for (size_t stmt_index = 0; stmt_index < stmt_count; stmt_index++) {
        const Stmt stmt = part.stmts[stmt_index];
        // The statements before this one are all kept.
        auto drop = [&] {
          // Only the first drop copies: dropping the second of three statements starts the list
          // with the first, and the third is appended at the end of the loop body. The caller must
          // follow with continue, or the dropped statement would be appended as well.
          if (!kept) kept.emplace(part.stmts.begin(), part.stmts.begin() + stmt_index);
        };
        switch (stmt.tag()) {
          case STag::s_class: {
            auto* s = stmt.as<S::Class>();
            // Exports are recorded in the first pass only, as a repeated pass meets the same
            // statements again.
            if (first_pass && s->is_export) {
              if (s->class_.class_name && s->class_.class_name->ref) {
                Ref ref = *s->class_.class_name->ref;
                recordExport(s->class_.class_name->loc, symbolOf(ref).original_name, ref);
              } else {
                (void)log.addRangeError(&source, logger::Range{stmt.loc, 0}, "Exported classes must have a name");
              }
            }
            break;
          }
          case STag::s_function: {
            auto* s = stmt.as<S::Function>();
            if (first_pass && s->func.flags.is_export) {
              if (s->func.name && s->func.name->ref) {
                Ref ref = *s->func.name->ref;
                recordExport(s->func.name->loc, symbolOf(ref).original_name, ref);
              } else {
                (void)log.addRangeError(&source, logger::Range{stmt.loc, 2}, "Exported functions must have a name");
              }
            }
            break;
          }
          case STag::s_export_clause:
            if (first_pass) {
              // For `export { a as b }` the alias b is the exported name, while the symbol is that
              // of a.
              for (const ClauseItem& item : stmt.as<S::ExportClause>()->items) {
                if (item.name.ref) recordExport(item.alias_loc, item.alias, *item.name.ref);
              }
            }
            break;
          case STag::s_export_default: {
            auto* s = stmt.as<S::ExportDefault>();
            if (first_pass && s->default_name.ref) recordExport(s->default_name.loc, "default", *s->default_name.ref);
            break;
          }
          case STag::s_export_from: {
            auto* s = stmt.as<S::ExportFrom>();
            if (first_pass) {
              for (const ClauseItem& item : s->items) {
                if (!item.name.ref) continue;
                // `export { a as b } from "x"` is both an import and an export: a is the name
                // looked up in the other module, b the one this module offers, and one symbol
                // links the two.
                named_imports.put(allocator, *item.name.ref, NamedImport{.alias = item.original_name,
                                                              .alias_loc = item.alias_loc,
                                                              .namespace_ref = s->namespace_ref,
                                                              .import_record_index = s->import_record_index,
                                                              .is_exported = true});
                recordExport(item.alias_loc, item.alias, *item.name.ref);
              }
            }
            break;
          }
          case STag::s_export_star: {
            auto* s = stmt.as<S::ExportStar>();
            if (first_pass) {
              // A plain `export *` binds no name here, so only its import record is kept. `export
              // * as ns` does make a binding and is recorded as an exported namespace import.
              if (!s->alias) {
                export_star_import_records.push_back(s->import_record_index);
              } else {
                named_imports.put(allocator, s->namespace_ref, NamedImport{.alias_loc = s->alias->loc,
                                                                .namespace_ref = s->namespace_ref,
                                                                .import_record_index = s->import_record_index,
                                                                .is_namespace_import = true,
                                                                .is_exported = true});
                recordExport(s->alias->loc, s->alias->original_name, s->namespace_ref);
              }
            }
            break;
          }
          case STag::s_import: {
            auto* s = stmt.as<S::Import>();
            // These steps build on each other: unused names go first, so that they are neither
            // converted nor recorded; then the star import is converted; the last step records the
            // names that remain.
            if (first_pass && is_main) {
              if (elide_imports && !elideUnusedImportItems(s)) {
                drop();
                continue;
              }
              if (options.convert_star_imports && s->star_name_loc) {
                // convertStarImport appends to this list, so it has to start from the names the
                // part already declares.
                if (!declared) declared.emplace(part.declared_symbols.begin(), part.declared_symbols.end());
                convertStarImport(s, *declared);
              }
              recordNamedImports(s);
            }
            break;
          }
          case STag::s_local: {
            auto* s = stmt.as<S::Local>();
            // An exported declaration is visible to other modules and stays even with a use count
            // of 0; the break also skips the test for `import a = b.c` below.
            if (s->is_export) {
              if (first_pass) {
                for (const G::Decl& decl : s->decls) recordExportedBinding(decl.binding);
              }
              break;
            }
            if (s->was_ts_import_equals && !s->decls.empty() && s->decls[0].value) {
              // `import a = b.c`: the identifier at the root of the value is
              // what the declaration uses.
              Expr value = *s->decls[0].value;
              while (value.tag() == Expr::Tag::e_dot) value = value.as<E::Dot>()->target;
              if (value.tag() != Expr::Tag::e_identifier) break;
              Binding binding = s->decls[0].binding;
              if (binding.tag() == Binding::Tag::b_identifier &&
                  symbolOf(binding.as<B::Identifier>()->ref).use_count_estimate == 0) {
                // The use is taken back before the statement goes, so that the next pass sees the
                // lower count of the root name.
                ignoreUsage(value.identifier().ref());
                dropped_import_equals = true;
                drop();
                continue;
              }
            }
            break;
          }
          default:
            break;
        }
        if (kept) kept->push_back(stmt);
      }
      if (kept) {
        // An emptied part is skipped without advancing kept_parts, so the next kept part takes its
        // place. If it was the main part, kept_main stays unset.
        if (kept->empty()) continue;
        part.stmts = List<Stmt>::fromVector(allocator, *kept);
      } else if (stmt_count == 0) {
        continue;
      }
      if (declared) part.declared_symbols = List<DeclaredSymbol>::fromVector(allocator, *declared);
      // Code run by a direct eval can name any binding in reach, so a part that declares names
      // can't be judged unused.
      if (!part.declared_symbols.empty() && module_scope->contains_direct_eval) part.can_be_removed_if_unused = false;
      if (is_main) kept_main = kept_parts;
      // kept_parts is never above part_index, so this overwrites only parts already handled. With
      // an empty part at 0 and the main part at 2, the main part ends up at 1, which is why its
      // index is tracked anew in each pass.
      if (kept_parts != part_index) parts[kept_parts] = part;
      kept_parts++;
    }
    parts.resize(kept_parts);
    first_pass = false;
    main_index = kept_main;
    if (!dropped_import_equals) break;
  }
  if (kept_main) taken_symbol_uses = &parts[*kept_main].symbol_uses;

  // Export clauses that re-export imported names.
  for (Part& part : parts) {
    for (Stmt stmt : part.stmts) {
      if (stmt.tag() != STag::s_export_clause) continue;
      for (const ClauseItem& item : stmt.as<S::ExportClause>()->items) {
        if (!item.name.ref) continue;
        if (NamedImport* named = named_imports.get(*item.name.ref)) named->is_exported = true;
      }
    }
  }

  // The CommonJS wrapper takes the main part's code; its import statements
  // stay outside the function, where they are valid.
  if (commonjs_call) {
    // The result has the shape `import ...; export default wrap(function(module, exports) { ... },
    // "react/index.js")`. Both lists keep the statements in source order.
    std::vector<Stmt> imports;
    std::vector<Stmt> body;
    if (kept_main) {
      for (Stmt stmt : parts[*kept_main].stmts) {
        (stmt.tag() == STag::s_import ? imports : body).push_back(stmt);
      }
    }
    G::Arg module_arg{.binding = Binding::alloc(allocator, B::Identifier{*module_ref}, logger::Loc::none())};
    G::Arg exports_arg{.binding = Binding::alloc(allocator, B::Identifier{*exports_ref}, logger::Loc::none())};
    // The parameters come in the order module, exports, and they are the file's own symbols for
    // those names, so references in the body resolve to them.
    Expr fn = Expr::alloc(
        E::Function{.func = G::Fn{.open_parens_loc = logger::Loc::none(),
                                  .args = List<G::Arg>::fromList(allocator, {module_arg, exports_arg}),
                                  .body = G::FnBody{.loc = logger::Loc::none(), .stmts = List<Stmt>::fromVector(allocator, body)}}},
        logger::Loc::none());
    auto* call = commonjs_call->as<E::Call>();
    // The call must arrive with room for two arguments, as both are stored by index. They are set
    // before the call becomes the value of the default export.
    call->args[0] = fn;
    call->args[1] = Expr::alloc(E::String::init(wrapperName(source.path.text)), logger::Loc::none());
    imports.push_back(Stmt::alloc(S::ExportDefault{.default_name = LocRef{logger::Loc::none(), std::nullopt},
                                                   .value = *commonjs_call},
                                  logger::Loc::none()));
    // A file whose main part was dropped still gets its wrapper, with an empty function body, in a
    // part made for it.
    if (kept_main) {
      parts[*kept_main].stmts = List<Stmt>::fromVector(allocator, imports);
    } else {
      Part part;
      part.stmts = List<Stmt>::fromVector(allocator, imports);
      parts.push_back(part);
    }
  }

  // Has to run while the parser still holds the symbols, which move to the result further down.
  nameGeneratedSymbols();
  Ast ast;
  ast.lexed_text = lexer.lexedText();
  ast.runtime_imports = runtime_imports;
  ast.module_kind = static_cast<ModuleKind>(module_kind);
  ast.names_let = names_let;
  if (import_keyword.len > 0) ast.import_keyword = import_keyword;
  if (export_keyword.len > 0) ast.export_keyword = export_keyword;
  ast.exports_ref = exports_ref;
  ast.module_ref = module_ref;
  // Room for every top-level name at once (a name declared twice counts
  // twice): the map would otherwise grow a few times per file.
  size_t top_level_declared = 0;
  for (const Part& part : parts)
    for (const DeclaredSymbol& declared : part.declared_symbols) top_level_declared += declared.isTopLevel();
  ast.top_level_symbol_to_parts.reserve(top_level_declared);
  for (uint32_t i = 0; i < parts.size(); i++) {
    for (const DeclaredSymbol& declared : parts[i].declared_symbols) {
      // The index i is valid because no part moves after this point. A name declared twice in one
      // part lists that part twice.
      if (declared.isTopLevel()) ast.top_level_symbol_to_parts.getOrPut(declared.ref()).append(allocator, i);
    }
  }
  ast.parts = std::move(parts);
  // The parts now belong to the result, so the pointer into them is cleared.
  taken_symbol_uses = nullptr;
  ast.module_scope = *module_scope;
  ast.export_star_import_records = std::move(export_star_import_records);
  ast.named_imports.reserve(named_imports.count());
  named_imports.forEach([&](Ref ref, const NamedImport& named) { ast.named_imports.put(ref, named); });
  ast.named_exports.reserve(named_exports.count());
  named_exports.forEach([&](std::string_view alias, const NamedExport& named) { ast.named_exports.putNew(alias, named); });
  ast.import_records = std::move(*import_records);
  ast.symbols = std::move(symbols);
  ast.namespace_aliases = namespace_aliases;
  return ast;
}

// The members above are templates, so their instantiation stands at the end, where all the
// definitions have been seen.
TOLVIK_INSTANTIATE_PARSER

}  // namespace tolvik::js_parser
