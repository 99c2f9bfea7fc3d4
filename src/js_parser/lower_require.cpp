// Lowering of require("x") into a call of the runtime's require helper on a
// namespace import, of import("x") into an import() that carries its record,
// and the calls of runtime helpers.
#include "js_lexer/js_lexer.h"
#include "js_parser/parser.h"

namespace tolvik::js_parser {

using namespace js_ast;
using ETag = Expr::Tag;

#define VISIT_TEMPLATE template <bool typescript, bool jsx, bool scan_only>
#define VISIT_PARSER NewParser<typescript, jsx, scan_only>

VISIT_TEMPLATE
Expr VISIT_PARSER::callRuntime(logger::Loc loc, std::string_view name, List<Expr> args) {
  std::optional<Ref>* slot = runtime_imports.at(name);
  if (!slot->has_value()) {
    Ref ref = newGeneratedSymbol(Symbol::Kind::other, name);
    addGeneratedSymbol(module_scope, ref);
    *slot = ref;
  }
  Ref ref = **slot;
  recordUsage(ref);
  return Expr::alloc(E::Call{.target = Expr::alloc(E::Identifier{ref}, loc), .args = args}, loc);
}

VISIT_TEMPLATE
Expr VISIT_PARSER::transposeRequire(Expr arg, logger::Loc call_loc) {
  if (arg.tag() == ETag::e_if) {
    auto* e = arg.as<E::If>();
    e->yes = transposeRequire(e->yes, call_loc);
    e->no = transposeRequire(e->no, call_loc);
    return arg;
  }

  // The visit counted a use of `require` for the call's target; the call is
  // replaced by one of the forms below.
  ignoreUsage(*env_require_ref);

  if (arg.tag() != ETag::e_string) {
    // A computed path cannot be followed: the environment's own require
    // is called at run time, as written.
    log.addRangeWarningFmt(&source, rangeOfIdentifier(call_loc),
                           "This call to \"require\" will not be bundled because the argument is not a string literal");
    recordUsage(*env_require_ref);
    return Expr::alloc(E::Call{.target = Expr::alloc(E::Identifier{*env_require_ref}, call_loc),
                               .args = List<Expr>::one(allocator, arg)},
                       call_loc);
  }

  if (is_control_flow_dead) {
    // Code that never runs imports nothing; `undefined` keeps the
    // surrounding expression well formed.
    return Expr::init(ETag::e_undefined, arg.loc);
  }

  std::string_view path = arg.as<E::String>()->string(allocator);
  bool in_try = fn_or_arrow_data_visit.try_body_count > 0;
  Ref ns;
  auto existing = require_namespace_for_path.find(path);
  if (existing != require_namespace_for_path.end()) {
    // One namespace import per path: later calls share the first one's record.
    ns = existing->second;
    uint32_t index = require_record_for_namespace[ns.innerIndex()];
    (*import_records)[index].handles_import_errors = (*import_records)[index].handles_import_errors && in_try;
  } else {
    uint32_t index = addImportRecord(import_record::ImportKind::require, arg.loc, path);
    (*import_records)[index].handles_import_errors = in_try;
    import_records_for_current_part.push_back(index);

    std::string storage;
    fs::PathName name = fs::PathName::init(path);
    std::string_view base = "require";
    if (auto safe = name.nonUniqueNameString(storage)) base = *safe;
    ns = newGeneratedSymbol(Symbol::Kind::hoisted, fmt::format("{}_module", base));
    addGeneratedSymbol(module_scope, ns);
    require_namespace_for_path.emplace(path, ns);
    require_record_for_namespace[ns.innerIndex()] = index;
    generated_import_stmts.push_back(Stmt::alloc(
        S::Import{.namespace_ref = ns, .star_name_loc = arg.loc, .import_record_index = index, .is_single_line = true},
        arg.loc));
  }

  recordUsage(ns);
  E::Identifier ns_id{ns};
  ns_id.setRemovableIfUnused(true);
  return callRuntime(arg.loc, "__require", List<Expr>::one(allocator, Expr::alloc(ns_id, arg.loc)));
}

VISIT_TEMPLATE
Expr VISIT_PARSER::transposeImport(Expr arg, logger::Loc import_loc, bool is_await_target, bool is_then_catch_target) {
  if (arg.tag() == ETag::e_if) {
    auto* e = arg.as<E::If>();
    e->yes = transposeImport(e->yes, import_loc, is_await_target, is_then_catch_target);
    e->no = transposeImport(e->no, import_loc, is_await_target, is_then_catch_target);
    return arg;
  }
  if (arg.tag() == ETag::e_string) {
    if (is_control_flow_dead) return Expr::init(ETag::e_null, arg.loc);
    std::string_view path = arg.as<E::String>()->string(allocator);
    uint32_t index = addImportRecord(import_record::ImportKind::dynamic, arg.loc, path);
    (*import_records)[index].handles_import_errors =
        (is_await_target && fn_or_arrow_data_visit.try_body_count > 0) || is_then_catch_target;
    import_records_for_current_part.push_back(index);
    return Expr::alloc(E::Import{.expr = arg, .import_record_index = index}, import_loc);
  }
  (void)log.addRangeDebug(&source, rangeOfIdentifier(import_loc),
                          "This \"import\" expression will not be bundled because the argument is not a string literal");
  return Expr::alloc(E::Import{.expr = arg}, import_loc);
}

TOLVIK_INSTANTIATE_PARSER

}  // namespace tolvik::js_parser
