// TypeScript enums and namespaces become a variable and an immediately
// called function that fills it:
//   var Color; (function(Color) { ... })(Color || (Color = {}));
#include "js_parser/parser.h"

namespace tolvik::js_parser {

using namespace js_ast;
using Code = Op::Code;

// Enums and namespaces are lowered in two stages. lowerEnum and lowerNamespace open the scope,
// make earlier members of the same name visible and prepare the body; the closure generator then
// appends an optional variable declaration and the call to the output. The parser keeps tables
// keyed by the enclosing scope and the name, which is how a reopened declaration finds what
// earlier ones defined. The generator reads the current scope and the enclosing namespace, so both
// must be back to their outer values before it is called.
#define VISIT_TEMPLATE template <bool typescript, bool jsx, bool scan_only>
#define VISIT_PARSER NewParser<typescript, jsx, scan_only>

VISIT_TEMPLATE
void VISIT_PARSER::generateClosureForTypeScriptNamespaceOrEnum(StmtBuffer& out, logger::Loc stmt_loc,
                                                               bool is_export, logger::Loc name_loc, Ref name_ref,
                                                               Ref arg_ref, List<Stmt> body) {
  // Resolved first, so that the kind, the name and each reference emitted below come from the same
  // symbol.
  Ref ref = followSymbols(name_ref);
  const Symbol& symbol = symbolOf(ref);
  bool inside_namespace = enclosing_namespace_arg_ref.has_value();

  // Inside a namespace the variable is a `let` of the enclosing closure:
  // declaring it twice there would be an error, so it is declared once, and
  // it is never exported (the closure's body is not a module).
  bool declare = false;
  // Scope and name together form the key, so an equal name in another scope gets a variable of its
  // own.
  auto key = std::make_pair(static_cast<const Scope*>(current_scope), symbol.original_name);
  // Repeating a `var` is legal, so each block of a namespace outside any other may declare it
  // again. An enum is declared once per scope: `enum E { A } enum E { B }` gives one `var E` and
  // two calls. For any other symbol kind no variable is emitted.
  if (symbol.kind == Symbol::Kind::ts_namespace && !inside_namespace) {
    declare = true;
    emitted_closure_vars.insert(key);
  } else if (symbol.kind == Symbol::Kind::ts_namespace || symbol.kind == Symbol::Kind::ts_enum) {
    declare = emitted_closure_vars.insert(key).second;
  }
  if (declare) {
    G::Decl decl{.binding = Binding::alloc(allocator, B::Identifier{ref}, name_loc)};
    out.push_back(Stmt::alloc(S::Local{.decls = List<G::Decl>::one(allocator, decl),
                                       .kind = inside_namespace ? S::Local::Kind::k_let : S::Local::Kind::k_var,
                                       .is_export = is_export && !inside_namespace},
                              stmt_loc));
  }

  auto ident = [&](Ref r) { return Expr::alloc(E::Identifier{r}, name_loc); };
  Expr arg;
  // The first call creates the object and later calls receive the one already filled. R is written
  // twice in this form, hence two recorded uses.
  if (!is_export || !inside_namespace) {
    // R || (R = {})
    recordUsage(ref);
    recordUsage(ref);
    Expr assign = Expr::alloc(
        E::Binary{.left = ident(ref), .right = Expr::alloc(E::Object{}, name_loc), .op = Code::assign}, name_loc);
    arg = Expr::alloc(E::Binary{.left = ident(ref), .right = assign, .op = Code::or_}, name_loc);
  } else {
    // R = N.name || (N.name = {})
    Ref ns = *enclosing_namespace_arg_ref;
    // The property takes the name from the source, while R is an identifier tied to a symbol.
    // Renaming the local variable therefore leaves what N exposes unchanged. For `namespace N {
    // export enum E {} }` the argument is `E = N.E || (N.E = {})`, which uses N twice and E once.
    std::string_view name = symbol.original_name;
    recordUsage(ns);
    recordUsage(ns);
    recordUsage(ref);
    auto dot = [&] { return Expr::alloc(E::Dot{.target = ident(ns), .name = name, .name_loc = name_loc}, name_loc); };
    Expr fill = Expr::alloc(E::Binary{.left = dot(), .right = Expr::alloc(E::Object{}, name_loc), .op = Code::assign},
                            name_loc);
    Expr either = Expr::alloc(E::Binary{.left = dot(), .right = fill, .op = Code::or_}, name_loc);
    arg = Expr::alloc(E::Binary{.left = ident(ref), .right = either, .op = Code::assign}, name_loc);
  }

  // The parameter has its own symbol, distinct from the outer variable, and the body refers to the
  // object through it.
  G::Arg param{.binding = Binding::alloc(allocator, B::Identifier{arg_ref}, name_loc)};
  List<Stmt> stmts = List<Stmt>::fromSpan(allocator, body.slice());
  Expr fn = Expr::alloc(E::Function{.func = G::Fn{.open_parens_loc = stmt_loc,
                                                  .args = List<G::Arg>::one(allocator, param),
                                                  .body = G::FnBody{.loc = stmt_loc, .stmts = stmts}}},
                        stmt_loc);
  Expr call = Expr::alloc(E::Call{.target = fn, .args = List<Expr>::one(allocator, arg)}, stmt_loc);
  // Must follow the declaration in the output: a `let` read before its declaration would throw at
  // run time.
  out.push_back(Stmt::alloc(S::SExpr{.value = call}, stmt_loc));
}

VISIT_TEMPLATE
void VISIT_PARSER::lowerEnum(StmtBuffer& out, Stmt stmt) {
  auto* s = stmt.as<S::Enum>();
  if (!s->name.ref) panic("Expected data.name.ref");
  Ref name_ref = *s->name.ref;
  recordDeclaredSymbol(name_ref);
  // The name is recorded in the outer scope and the argument in the enum's own. The table key
  // below uses the parent of the current scope, so it depends on this push having happened.
  pushScopeForVisitPass(Scope::Kind::entry, stmt.loc);
  recordDeclaredSymbol(s->arg);

  // Done before any initializer is visited, so that `B = A` can read A as a property of the
  // closure's argument. Members without a symbol are skipped.
  for (const EnumValue& value : s->values) {
    if (!value.ref.isNull()) is_exported_inside_namespace.put(allocator, value.ref, s->arg);
  }

  // A reopened enum adds to the values already known under its name.
  auto table_key = std::make_pair(static_cast<const Scope*>(current_scope->parent), symbolOf(name_ref).original_name);
  // The slot is null for the first declaration. The table lives on the heap under a unique_ptr, so
  // the raw pointers stored here and below stay valid as more tables are added.
  EnumValueTable*& by_name = enum_tables_by_name[table_key];
  if (by_name == nullptr) by_name = enum_value_tables.emplace_back(std::make_unique<EnumValueTable>()).get();
  EnumValueTable* table = by_name;
  // Both symbols lead to one table: the outer name serves uses outside the closure, the argument
  // those inside it.
  known_enum_values[name_ref] = table;
  known_enum_values[s->arg] = table;

  // Members of an earlier declaration of the same enum are in scope here
  // too (`enum E { A } enum E { B = A }`); they read through that closure's
  // argument, the same object.
  std::vector<std::pair<std::string_view, Ref>>& earlier = enum_members_by_name[table_key];
  // A member the current declaration defines itself wins over an earlier one of the same name.
  for (const auto& [member_name, member_ref] : earlier) {
    if (!current_scope->members.contains(member_name, memberNames())) addMemberToCurrentScope(member_name, member_ref);
  }
  // Appended for the next declaration, so a third block sees the members of the first two.
  for (const EnumValue& value : s->values) {
    if (!value.ref.isNull()) earlier.emplace_back(value.name.string(allocator), value.ref);
  }

  // Initializers need folding whatever the surrounding setting is: once `A = 1 + 2` has become the
  // number 3, A can be recorded and the following member gets 4. The old setting returns after the
  // loop.
  bool saved_fold = should_fold_numeric_constants;
  should_fold_numeric_constants = true;
  double next = 0;
  std::vector<Stmt> members;
  // Source order matters, since a value may refer to members before it and those enter the table
  // as the loop goes. In `enum E { A, B = 5, C }`, A takes 0, B sets `next` to 6 and C takes 6.
  for (EnumValue& value : s->values) {
    std::string_view key = value.name.string(allocator);
    bool two_way = true;
    if (value.value) {
      value.value = visitExpr(*value.value);
      if (value.value->tag() == Expr::Tag::e_number) {
        double n = value.value->number();
        (*table)[key] = n;
        next = n + 1;
      } else if (value.value->tag() == Expr::Tag::e_string) {
        // A string member gets no reverse entry and is not put in the table. A computed value is
        // not put there either, but it does keep its reverse entry.
        two_way = false;
      }
    } else {
      value.value = Expr::alloc(E::Number{next}, value.loc);
      (*table)[key] = next;
      next += 1;
    }

    // Each call allocates a new node, so the two places that need the name or the argument do not
    // share one.
    auto name_string = [&] { return Expr::alloc(E::String::init(key), value.loc); };
    auto arg_ident = [&] { return Expr::alloc(E::Identifier{s->arg}, value.loc); };
    recordUsage(s->arg);
    Expr target = Expr::alloc(
        E::Binary{.left = Expr::alloc(E::Index{.target = arg_ident(), .index = name_string()}, value.loc),
                  .right = *value.value,
                  .op = Code::assign},
        value.loc);
    Expr member = target;
    if (two_way) {
      // An assignment yields the assigned value, which serves as the index of the outer one: A
      // with value 0 becomes `E[E["A"] = 0] = "A"`. The initializer is thus evaluated once, even
      // if it is a call.
      member = Expr::alloc(E::Binary{.left = Expr::alloc(E::Index{.target = arg_ident(), .index = target}, value.loc),
                                     .right = name_string(),
                                     .op = Code::assign},
                           value.loc);
    }
    recordUsage(s->arg);
    members.push_back(Stmt::alloc(S::SExpr{.value = member}, value.loc));
  }
  should_fold_numeric_constants = saved_fold;

  // The generator looks up the emitted variable under the current scope, which must be the
  // enclosing one again.
  popScope();
  generateClosureForTypeScriptNamespaceOrEnum(out, stmt.loc, s->is_export, s->name.loc, name_ref, s->arg,
                                              List<Stmt>::fromVector(allocator, members));
}

VISIT_TEMPLATE
void VISIT_PARSER::lowerNamespace(StmtBuffer& out, Stmt stmt) {
  auto* s = stmt.as<S::Namespace>();
  if (!s->name.ref) panic("Expected data.name.ref");
  recordDeclaredSymbol(*s->name.ref);
  // Exported variables are marked before the visit, so a use that stands ahead of its declaration
  // is already known to belong to the namespace object.
  for (Stmt child : s->stmts) {
    if (child.tag() != Stmt::Tag::s_local) continue;
    auto* local = child.as<S::Local>();
    if (!local->is_export) continue;
    for (const G::Decl& decl : local->decls) markExportedBindingInsideNamespace(s->arg, decl.binding);
  }

  // What this block exports, read before the visit turns the declarations
  // into assignments.
  std::vector<std::pair<std::string_view, Ref>> exported;
  // Names that are absent or have no symbol are left out.
  auto exportName = [&](std::optional<LocRef> name) {
    if (name && name->ref) exported.emplace_back(symbolOf(*name->ref).original_name, *name->ref);
  };
  for (Stmt child : s->stmts) {
    switch (child.tag()) {
      case Stmt::Tag::s_local:
        if (child.as<S::Local>()->is_export) {
          for (const G::Decl& decl : child.as<S::Local>()->decls) {
            if (decl.binding.tag() == Binding::Tag::b_identifier) {
              Ref ref = decl.binding.as<B::Identifier>()->ref;
              exported.emplace_back(symbolOf(ref).original_name, ref);
            }
          }
        }
        break;
      case Stmt::Tag::s_function:
        if (child.as<S::Function>()->func.flags.is_export) exportName(child.as<S::Function>()->func.name);
        break;
      case Stmt::Tag::s_class:
        if (child.as<S::Class>()->is_export) exportName(child.as<S::Class>()->class_.class_name);
        break;
      case Stmt::Tag::s_enum:
        if (child.as<S::Enum>()->is_export) exportName(child.as<S::Enum>()->name);
        break;
      case Stmt::Tag::s_namespace:
        if (child.as<S::Namespace>()->is_export) exportName(child.as<S::Namespace>()->name);
        break;
      default:
        break;
    }
  }

  // Nested declarations see this block's argument and attach their exports to it. The outer value
  // is restored before this block's own closure is generated, because that one belongs to the
  // outer namespace.
  std::optional<Ref> saved_ns = enclosing_namespace_arg_ref;
  enclosing_namespace_arg_ref = s->arg;
  std::string_view own_name = symbolOf(*s->name.ref).original_name;
  // Two blocks of A have different scopes, so a nested B could not be matched by its direct
  // parent. The key therefore keeps the outermost scope and a dotted path: B in either block gets
  // `A.B`. The lookup has to happen before the push, while the current scope is still the
  // enclosing one.
  NamespaceKey members_key{current_scope, std::string(own_name)};
  if (auto outer = namespace_key_of_scope.find(current_scope); outer != namespace_key_of_scope.end())
    members_key = NamespaceKey{outer->second.first, outer->second.second + "." + std::string(own_name)};
  pushScopeForVisitPass(Scope::Kind::entry, stmt.loc);
  // Lets namespaces nested in this body extend the path from here.
  namespace_key_of_scope.emplace(current_scope, members_key);
  recordDeclaredSymbol(s->arg);
  // What an earlier block of the same namespace exported is in scope here,
  // read as a property of the namespace object.
  std::vector<std::pair<std::string_view, Ref>>& earlier = namespace_members_by_name[members_key];
  for (const auto& [member_name, member_ref] : earlier) {
    if (!current_scope->members.contains(member_name, memberNames())) addMemberToCurrentScope(member_name, member_ref);
  }
  visitStmts(s->stmts);
  popScope();
  // Variables were marked before the visit and keep their entry; the remaining exports are mapped
  // here. The names join the list only now, ready for a later block of the same namespace.
  for (const auto& [member_name, member_ref] : exported) {
    if (!is_exported_inside_namespace.contains(member_ref)) is_exported_inside_namespace.put(allocator, member_ref, s->arg);
    earlier.emplace_back(member_name, member_ref);
  }
  enclosing_namespace_arg_ref = saved_ns;

  generateClosureForTypeScriptNamespaceOrEnum(out, stmt.loc, s->is_export, s->name.loc, *s->name.ref, s->arg,
                                              s->stmts);
}

TOLVIK_INSTANTIATE_PARSER

}  // namespace tolvik::js_parser
