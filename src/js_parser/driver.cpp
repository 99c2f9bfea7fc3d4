// The parse driver: parse pass, hoisting, the implicit CommonJS and JSX
// symbols, the visit pass, and the assembly of the file's parts (runtime
// helper imports, the JSX runtime import, the imports made for require()
// calls and the CommonJS wrapper) into the module syntax tree.
#include <algorithm>

#include "defines/defines.h"
#include "js_lexer/js_lexer.h"
#include "js_parser/parser.h"

namespace tolvik::js_parser {

using namespace js_ast;
using ETag = Expr::Tag;
using STag = Stmt::Tag;

#define VISIT_TEMPLATE template <bool typescript, bool jsx, bool scan_only>
#define VISIT_PARSER NewParser<typescript, jsx, scan_only>

// Only the scopes marked while parsing are visited, in the same order as a
// walk of the whole tree: the others hold no hoisted name and hoist nothing.
VISIT_TEMPLATE
void VISIT_PARSER::hoistSymbols(Scope* scope) {
  if (scope->kind <= Scope::Kind::class_body) {
    scope->members.forEachHashed([&](std::string_view name, Member& member, uint32_t hash) {
      Symbol& symbol = memberSymbol(member);
      if (!Symbol::isKindHoisted(symbol.kind)) return;
      for (Scope* up = scope->parent; up != nullptr; up = up->parent) {
        if (up->kind == Scope::Kind::with) symbol.must_not_be_renamed = true;
        if (Member* existing = up->members.getHashed(name, hash, memberNames())) {
          Symbol::Kind kind = memberSymbol(*existing).kind;
          bool function_scope = up->kind == Scope::Kind::entry || up->kind == Scope::Kind::function_body;
          if (kind == Symbol::Kind::unbound || kind == Symbol::Kind::hoisted ||
              (Symbol::isKindFunction(kind) && function_scope)) {
            symbol.link = memberRef(*existing);
            return;
          }
        }
        if (up->kind == Scope::Kind::entry || up->kind == Scope::Kind::function_args ||
            up->kind == Scope::Kind::function_body) {
          up->members.putHashed(allocator, name, member, hash, memberNames());
          return;
        }
      }
    }, memberNames());
  }
  for (Scope* child : scope->children)
    if (child->has_hoisted_names) hoistSymbols(child);
}

namespace {

// A name for generated symbols made from a path: identifier-safe, never empty.
std::string safeNameFromPath(std::string_view path) {
  std::string storage;
  fs::PathName name = fs::PathName::init(path);
  if (auto safe = name.nonUniqueNameString(storage)) return std::string(*safe);
  return "_";
}

std::string withSuffix(std::string base, std::string_view suffix) {
  if (!base.empty() && base.back() == '_' && suffix.front() == '_') suffix.remove_prefix(1);
  base.append(suffix);
  return base;
}

}  // namespace

VISIT_TEMPLATE
void VISIT_PARSER::declareJSXSymbols() {
  // None of these is a member of a scope: user code that names `Fragment`
  // or `createElement` means its own declaration or the global, never the
  // runtime's.
  const options::Pragma& pragma = options.jsx;
  auto make = [&](std::string_view wanted) {
    Ref ref = newGeneratedSymbol(Symbol::Kind::hoisted, wanted);
    addGeneratedSymbol(module_scope, ref);
    return ref;
  };
  if (pragma.development) jsx_filename_ref = make("__jsxFilename");
  jsx_fragment_ref = make(pragma.fragment.empty() ? "Fragment" : pragma.fragment.back());
  jsx_runtime_ref = make(pragma.function_name);
  if (!pragma.development) jsx_runtime_static_ref = make("jsxs");
  jsx_factory_ref = make(pragma.factory.empty() ? "createElement" : pragma.factory.back());
  std::string classic = withSuffix(safeNameFromPath(pragma.factory.empty() ? "React" : pragma.factory.front()), "_dot_jsx");
  jsx_classic_ns_ref = make(classic);
  if (!pragma.import_source.empty()) {
    jsx_automatic_ns_ref = make(withSuffix(safeNameFromPath(pragma.import_source), "_runtime"));
  }
}

VISIT_TEMPLATE
bool VISIT_PARSER::jsxImportPart(Part& part) {
  const options::Pragma& pragma = options.jsx;
  auto used = [&](const std::optional<Ref>& ref) { return ref && symbolOf(*ref).use_count_estimate > 0; };
  bool function_used = used(jsx_runtime_ref) || used(jsx_runtime_static_ref);
  bool classic_used = used(jsx_factory_ref) || used(jsx_fragment_ref);
  if (function_used && jsx_automatic_ns_ref) recordUsage(*jsx_automatic_ns_ref);
  if (classic_used) recordUsage(*jsx_classic_ns_ref);
  bool automatic_ns_used = function_used && jsx_automatic_ns_ref;
  if (!automatic_ns_used && !classic_used) return false;

  // At most two imports, one declaration and five names: room for them
  // once.
  std::vector<Stmt> stmts;
  stmts.reserve(3);
  std::vector<uint32_t> records;
  records.reserve(2);
  std::vector<DeclaredSymbol> declared;
  declared.reserve(7);
  auto importNamespace = [&](Ref ns, std::string_view path) {
    uint32_t index = addImportRecord(import_record::ImportKind::internal, logger::Loc{0}, path);
    records.push_back(index);
    stmts.push_back(Stmt::alloc(
        S::Import{.namespace_ref = ns, .star_name_loc = logger::Loc{0}, .import_record_index = index, .is_single_line = true},
        logger::Loc{0}));
    named_imports.put(allocator, ns, NamedImport{.alias = symbolOf(ns).original_name,
                                      .alias_loc = logger::Loc{0},
                                      .namespace_ref = ns,
                                      .import_record_index = index,
                                      .is_namespace_import = true});
    is_import_item.put(allocator, ns, true);
    declared.push_back(DeclaredSymbol{ns, true});
  };
  if (automatic_ns_used) importNamespace(*jsx_automatic_ns_ref, pragma.import_source);
  // The classic factory and the fragment come from the package itself: the
  // development runtime does not export createElement.
  if (classic_used) importNamespace(*jsx_classic_ns_ref, pragma.package_name);

  std::vector<G::Decl> decls;
  decls.reserve(5);
  auto member = [&](Ref target, Ref ns, std::string_view name) {
    Expr call = callRuntime(logger::Loc{0}, "__require",
                            List<Expr>::one(allocator, Expr::alloc(E::Identifier{ns}, logger::Loc{0})));
    E::Dot dot{.target = call, .name = name, .name_loc = logger::Loc{0}};
    dot.setRemovableIfUnused(true);
    Expr value = Expr::alloc(dot, logger::Loc{0});
    decls.push_back(G::Decl{.binding = Binding::alloc(allocator, B::Identifier{target}, logger::Loc{0}), .value = value});
    declared.push_back(DeclaredSymbol{target, true});
  };
  if (automatic_ns_used) {
    if (used(jsx_runtime_ref)) member(*jsx_runtime_ref, *jsx_automatic_ns_ref, pragma.function_name);
    if (used(jsx_runtime_static_ref)) member(*jsx_runtime_static_ref, *jsx_automatic_ns_ref, "jsxs");
    if (used(jsx_filename_ref)) {
      decls.push_back(G::Decl{.binding = Binding::alloc(allocator, B::Identifier{*jsx_filename_ref}, logger::Loc{0}),
                              .value = Expr::alloc(E::String::init(source.path.text), logger::Loc{0})});
      declared.push_back(DeclaredSymbol{*jsx_filename_ref, true});
    }
  }
  if (used(jsx_factory_ref)) {
    member(*jsx_factory_ref, *jsx_classic_ns_ref,
           pragma.factory.empty() ? "createElement" : pragma.factory.back());
  }
  if (used(jsx_fragment_ref)) {
    member(*jsx_fragment_ref, *jsx_classic_ns_ref,
           pragma.fragment.empty() ? "Fragment" : pragma.fragment.back());
  }
  if (!decls.empty()) {
    stmts.push_back(Stmt::alloc(S::Local{.decls = List<G::Decl>::fromVector(allocator, decls), .kind = S::Local::Kind::k_var},
                                logger::Loc{0}));
  }
  part.stmts = List<Stmt>::fromVector(allocator, stmts);
  part.import_record_indices = List<uint32_t>::fromVector(allocator, records);
  part.declared_symbols = List<DeclaredSymbol>::fromVector(allocator, declared);
  part.can_be_removed_if_unused = false;
  return true;
}

VISIT_TEMPLATE
Part VISIT_PARSER::runtimeImportPart(std::string_view name, Ref ref) {
  constexpr std::string_view runtime_path = "<RUNTIME";
  uint32_t index = static_cast<uint32_t>(import_records->size());
  import_record::ImportRecord record;
  record.range = logger::Range::none();
  record.path = fs::Path::init(runtime_path);
  record.kind = import_record::ImportKind::stmt;
  import_records->push_back(record);

  std::string ns_name = "import_" + safeNameFromPath(runtime_path);
  Ref ns = newSymbol(Symbol::Kind::other, allocator.dupString(ns_name));
  addGeneratedSymbol(module_scope, ns);

  ClauseItem item{.alias = name, .alias_loc = logger::Loc::none(), .name = LocRef{logger::Loc::none(), ref}, .original_name = name};
  Stmt stmt = Stmt::alloc(S::Import{.namespace_ref = ns, .items = List<ClauseItem>::one(allocator, item), .import_record_index = index},
                          logger::Loc::none());
  named_imports.put(allocator, ref, NamedImport{.alias = name, .alias_loc = logger::Loc::none(), .namespace_ref = ns, .import_record_index = index});
  is_import_item.put(allocator, ref, true);

  Part part;
  part.stmts = List<Stmt>::one(allocator, stmt);
  part.declared_symbols = List<DeclaredSymbol>::one(allocator, DeclaredSymbol{ref, true});
  part.import_record_indices = List<uint32_t>::one(allocator, index);
  part.can_be_removed_if_unused = false;
  return part;
}

VISIT_TEMPLATE
bool VISIT_PARSER::mainPartCanBeRemovedIfUnused(std::span<const js_ast::Packed<Stmt>> stmts) const {
  auto symbols_view = symbolSpan();
  for (Stmt stmt : stmts) {
    switch (stmt.tag()) {
      case STag::s_empty:
      case STag::s_export_clause:
      case STag::s_export_from:
      case STag::s_function:
      case STag::s_import:
      case STag::s_directive:
        continue;
      case STag::s_class:
        if (!SideEffects::classCanBeRemovedIfUnused(symbols_view, stmt.as<S::Class>()->class_)) return false;
        continue;
      case STag::s_local:
        for (const G::Decl& decl : stmt.as<S::Local>()->decls) {
          if (!bindingCanBeRemovedIfUnused(decl.binding)) return false;
          if (decl.value && !exprCanBeRemovedIfUnused(*decl.value)) return false;
        }
        continue;
      case STag::s_export_default: {
        auto* s = stmt.as<S::ExportDefault>();
        if (auto* expr = std::get_if<Expr>(&s->value)) {
          if (!exprCanBeRemovedIfUnused(*expr)) return false;
          continue;
        }
        Stmt inner = std::get<Stmt>(s->value);
        if (inner.tag() == STag::s_class &&
            !SideEffects::classCanBeRemovedIfUnused(symbols_view, inner.as<S::Class>()->class_)) {
          return false;
        }
        continue;
      }
      case STag::s_expr:
        if (!exprCanBeRemovedIfUnused(stmt.as<S::SExpr>()->value)) return false;
        continue;
      default:
        return false;
    }
  }
  return true;
}

VISIT_TEMPLATE
Result<Ast> VISIT_PARSER::runDriver() {
  // Step 3: the parse pass.
  ParseStatementOptions top_level;
  top_level.is_module_scope = true;
  auto parsed = parseStmtsUpTo(tk::end_of_file, top_level);
  if (!parsed) return parsed.error();
  List<Stmt> stmts = *parsed;

  // Step 4: the scopes the visit re-enters, in the order the parse opened
  // them. The parse's order list is compacted in place and read by the
  // visit as it is: a copy of it would be held beside it, at the point where
  // the file's memory use peaks.
  {
    ScopeOrder* out = scope_order.ptr;
    for (const ScopeOrder& slot : scope_order) {
      *out = slot;
      // A slot that lost its scope is written over by the next one.
      out += slot.scope != nullptr;
    }
    scope_order.shrink(static_cast<size_t>(out - scope_order.ptr));
  }
  if (scope_order.empty() || scope_order[0].scope != module_scope || scope_order[0].loc.start != -100) {
    panic(fmt::format("Expected scope ({}, {}) in {}, found scope ({}, {})", kindName(Scope::Kind::entry), -100, source.path.text,
          scope_order.empty() ? std::string_view("none") : kindName(scope_order[0].scope->kind),
          scope_order.empty() ? 0 : scope_order[0].loc.start));
  }
  visit_scope_cursor = 1;
  current_scope = module_scope;
  fn_or_arrow_data_visit.is_outside_fn_or_arrow = true;

  // Step 5: import, export or top-level await make an ES module. The kind
  // reaches the other scopes as the visit enters them.
  if (import_keyword.len > 0) {
    module_scope->setStrictModeOfSubtree(StrictModeKind::implicit_strict_mode_import);
    esm = true;
  } else if (export_keyword.len > 0) {
    module_scope->setStrictModeOfSubtree(StrictModeKind::implicit_strict_mode_export);
    esm = true;
  } else if (top_level_await_keyword.len > 0) {
    module_scope->setStrictModeOfSubtree(StrictModeKind::implicit_strict_mode_top_level_await);
    esm = true;
  }

  // Step 6.
  if (module_scope->has_hoisted_names) hoistSymbols(module_scope);

  // Step 7: `require`. The file's `require` names the environment's; a call
  // of it on a string is lowered to the runtime helper, imported under a
  // name of its own so that calls it cannot follow keep the real one.
  if (module_scope->members.get("require", memberNames()) == nullptr) {
    env_require_ref = newSymbol(Symbol::Kind::unbound, "require");
    module_scope->members.put(allocator, "require", memberOf(*env_require_ref, logger::Loc::none()), memberNames());
  }
  require_ref = newGeneratedSymbol(Symbol::Kind::other, "__require");
  addGeneratedSymbol(module_scope, *require_ref);

  // Step 8: `exports` and `module`. A top-level `var` of a CommonJS file is
  // the implicit symbol itself; any other declaration of the name is the
  // user's own, valid in JavaScript, and the implicit symbol stands beside it.
  auto declareCommonJS = [&](std::string_view name) {
    if (Member* existing = module_scope->members.get(name, memberNames())) {
      if (memberSymbol(*existing).kind == Symbol::Kind::hoisted && !esm) return memberRef(*existing);
      Ref ref = newSymbol(Symbol::Kind::hoisted, name);
      addGeneratedSymbol(module_scope, ref);
      return ref;
    }
    Ref ref = newSymbol(Symbol::Kind::hoisted, name);
    module_scope->members.put(allocator, name, memberOf(ref, logger::Loc::none()), memberNames());
    return ref;
  };
  exports_ref = declareCommonJS("exports");
  module_ref = declareCommonJS("module");

  // Step 9.
  runtime_imports.__require = require_ref;

  // Step 10.
  if constexpr (jsx) {
    if (saw_jsx_element) declareJSXSymbols();
  }

  // Step 11: the visit pass.
  if (define != nullptr) {
    const defines::Define::NameFilters& filters = define->nameFilters();
    define_dot_names = &filters.dots;
    define_identifier_names = &filters.identifiers;
  }
  clearPartUses();
  import_records_for_current_part.clear();
  // The main part visits every scope and declares and uses most symbols:
  // room for all of them, so that the lists never copy themselves.
  declared_symbols = List<DeclaredSymbol>::initCapacity(allocator, symbols.size());
  reservePartUses(static_cast<uint32_t>(symbols.size()));
  growPartUseSlots();
  // Most names are declared in several scopes: a table for a fourth of the
  // symbols' count grows at most once or twice.
  name_bindings.reset(symbols.size() / 4, &allocator);
  module_scope->members.forEachHashed([&](std::string_view name, const Member& member, uint32_t hash) {
    if (!name.empty()) name_bindings.bindOutermost(name, hash, memberRef(member));
  }, memberNames());
  visitStmts(stmts);
  if (visit_scopes_lost) return Error::ParserError;
  // The bindings are read by no later step: their memory goes back before
  // the parts are made, which is when the file's memory peaks. The scope
  // order's memory holds the scopes entered (the slot of the module scope,
  // which is not entered, is their room too).
  List<Scope*> entered_scopes;
  if (visit_scope_cursor > 1) {
    entered_scopes.ptr = reinterpret_cast<Scope**>(scope_order.ptr);
    entered_scopes.len = entered_scopes.cap = static_cast<uint32_t>(visit_scope_cursor - 1);
  }
  scope_order = {};
  name_bindings.release();
  nameGeneratedSymbols();

  // Step 12: the `var`s that the visit moved to the top level.
  {
    std::unordered_set<Ref, ast::RefHash> emitted;
    for (LocRef& entry : relocated_top_level_vars) {
      if (!entry.ref) continue;
      Ref ref = followSymbols(*entry.ref);
      entry.ref = ref;
      if (!emitted.insert(ref).second) continue;
      G::Decl decl{.binding = Binding::alloc(allocator, B::Identifier{ref}, entry.loc)};
      stmts.append(allocator, Stmt::alloc(S::Local{.decls = List<G::Decl>::one(allocator, decl), .kind = S::Local::Kind::k_var},
                                          entry.loc));
    }
  }

  // Mostly the JSX import, a helper or two and the main part.
  std::vector<Part> before;
  before.reserve(4);
  std::optional<Part> main_part;

  // Step 13: the main part takes the current-part lists over.
  if (!stmts.empty()) {
    Part part;
    part.stmts = stmts;
    // The arena lists become the part's as they are; the others go back as
    // soon as the part holds its copy.
    part.scopes = entered_scopes;
    part.import_record_indices = List<uint32_t>::fromVector(allocator, import_records_for_current_part);
    part.declared_symbols = declared_symbols;
    declared_symbols = {};
    // The slots go back before the map takes memory; no part is visited
    // after this one, and a fresh list would make them anew.
    part_use_slot.release();
    part.symbol_uses = takePartUses();
    part.can_be_removed_if_unused = mainPartCanBeRemovedIfUnused(stmts.slice());
    main_part = part;
  }

  // Step 14: the JSX runtime import.
  if constexpr (jsx) {
    Part part;
    if (jsxImportPart(part)) before.push_back(part);
  }

  // Step 15: a file that uses `exports` or `module` and is no ES module is
  // wrapped in __commonJS.
  std::optional<Expr> commonjs_call;
  uint8_t module_kind = 2;
  if (export_keyword.len == 0 && top_level_await_keyword.len == 0 &&
      (symbolOf(*exports_ref).use_count_estimate > 0 || symbolOf(*module_ref).use_count_estimate > 0)) {
    List<Expr> args = List<Expr>::init(allocator, 2);
    commonjs_call = callRuntime(logger::Loc::none(), "__commonJS", args);
    module_kind = 1;
  }

  // Step 16: one import part per runtime helper in use. `__require` is
  // always declared, but a file that never calls it must not import it: an
  // unused import of the placeholder path makes the output unloadable.
  for (std::string_view name : RuntimeImports::all) {
    std::optional<Ref>* ref = runtime_imports.at(name);
    if (ref->has_value() && symbolOf(**ref).use_count_estimate > 0) before.push_back(runtimeImportPart(name, **ref));
  }

  // Step 17: the imports made for require() calls.
  if (!options.for_node_modules_bundle && !generated_import_stmts.empty()) {
    Part part;
    std::vector<DeclaredSymbol> declared;
    std::vector<uint32_t> records;
    for (Stmt s : generated_import_stmts) {
      auto* import_stmt = s.as<S::Import>();
      declared.push_back(DeclaredSymbol{import_stmt->namespace_ref, true});
      records.push_back(import_stmt->import_record_index);
    }
    part.stmts = List<Stmt>::fromVector(allocator, generated_import_stmts);
    part.declared_symbols = List<DeclaredSymbol>::fromVector(allocator, declared);
    part.import_record_indices = List<uint32_t>::fromVector(allocator, records);
    before.push_back(part);
  }

  // Step 18.
  std::vector<Part> parts = std::move(before);
  size_t main_index = parts.size();
  if (main_part) parts.push_back(*main_part);
  // A late ignoreUsage (toAST's drops) takes its use back from the main part.
  taken_symbol_uses = main_part ? &parts[main_index].symbol_uses : nullptr;

  // Step 19.
  return toAST(parts, module_kind, commonjs_call, main_part ? std::optional<size_t>(main_index) : std::nullopt);
}

TOLVIK_INSTANTIATE_PARSER

}  // namespace tolvik::js_parser

namespace tolvik::js_parser {

namespace {

template <bool typescript, bool jsx>
Result<js_ast::Ast> parseWith(Parser& parser) {
  // The variant's state is large; it lives on the heap for the one call.
  auto p = std::make_unique<NewParser<typescript, jsx, false>>(*parser.allocator, parser.options, *parser.log,
                                                               *parser.source, parser.define, parser.lexer);
  p->prepareForParse();
  if (p->lexer.token == tk::hashbang) TOLVIK_TRY(p->lexer.next());
  return p->runDriver();
}

}  // namespace

Result<js_ast::Ast> Parser::parse() {
  if (options.typescript) {
    if (options.jsx.parse) return parseWith<true, true>(*this);
    return parseWith<true, false>(*this);
  }
  if (options.jsx.parse) return parseWith<false, true>(*this);
  return parseWith<false, false>(*this);
}

}  // namespace tolvik::js_parser
