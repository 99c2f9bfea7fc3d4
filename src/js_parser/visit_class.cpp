// The visit of a class: its name scope, its members' keys and values with
// `this` and `arguments` as a class body sees them, and the lowering of
// TypeScript parameter properties into assignments in the constructor.
#include "js_parser/parser.h"

namespace tolvik::js_parser {

using namespace js_ast;
using Code = Op::Code;

#define VISIT_TEMPLATE template <bool typescript, bool jsx, bool scan_only>
#define VISIT_PARSER NewParser<typescript, jsx, scan_only>

VISIT_TEMPLATE
std::optional<Ref> VISIT_PARSER::visitClass(logger::Loc name_scope_loc, G::Class& class_) {
  for (auto& decorator : class_.ts_decorators) decorator = visitExpr(decorator);
  if (class_.class_name && class_.class_name->ref) recordDeclaredSymbol(*class_.class_name->ref);

  pushScopeForVisitPass(Scope::Kind::class_name, name_scope_loc);
  logger::Range saved_class_keyword = enclosing_class_keyword;
  enclosing_class_keyword = class_.class_keyword;
  current_scope->setStrictModeOfSubtree(StrictModeKind::implicit_strict_mode_class);

  // The shadowing symbol stands for the class inside its own body. It is
  // not entered as a scope member: user code that names `_Foo` inside
  // `class Foo` means its own `_Foo`.
  Ref class_name_ref;
  if (class_.class_name && class_.class_name->ref) {
    class_name_ref = *class_.class_name->ref;
  } else {
    class_name_ref = newSymbol(Symbol::Kind::other, "this");
  }
  std::string shadow_name = fmt::format("_{}", symbolOf(class_name_ref).original_name);
  Ref shadow_ref = newSymbol(Symbol::Kind::constant, allocator.dupString(shadow_name));
  recordDeclaredSymbol(shadow_ref);

  if (class_.extends) class_.extends = visitExpr(*class_.extends);

  pushScopeForVisitPass(Scope::Kind::class_body, class_.body_loc);
  Scope* body_scope = current_scope;
  for (G::Property& property : class_.properties) {
    for (auto& decorator : decoratorsOf(property.ts_decorators)) decorator = visitExpr(decorator);
    if (property.key) {
      if (property.key->tag() == Expr::Tag::e_private_identifier) {
        recordDeclaredSymbol(property.key->as<E::PrivateIdentifier>()->ref);
      } else {
        property.key = visitExpr(*property.key);
      }
    }
    body_scope->forbid_arguments = true;
    bool saved_this_nested = is_this_nested;
    is_this_nested = true;
    if (property.value) property.value = visitExpr(*property.value);
    if (property.initializer) property.initializer = visitExpr(*property.initializer);
    is_this_nested = saved_this_nested;
    body_scope->forbid_arguments = false;

    if constexpr (typescript) {
      bool is_constructor = property.flags.is_method && !property.flags.is_static && !property.flags.is_computed &&
                            property.key && property.key->tag() == Expr::Tag::e_string &&
                            property.key->as<E::String>()->eql("constructor");
      if (is_constructor && property.value && property.value->tag() == Expr::Tag::e_function) {
        lowerParameterProperties(property.value->as<E::Function>()->func, class_.extends.has_value());
      }
    }
  }
  popScope();
  popScope();
  enclosing_class_keyword = saved_class_keyword;

  if (class_.class_name && symbolOf(shadow_ref).use_count_estimate > 0) return shadow_ref;
  return std::nullopt;
}

namespace {
bool isSuperCallStmt(Stmt stmt) {
  if (stmt.tag() != Stmt::Tag::s_expr) return false;
  Expr value = stmt.as<S::SExpr>()->value;
  return value.tag() == Expr::Tag::e_call && value.as<E::Call>()->target.tag() == Expr::Tag::e_super;
}
}  // namespace

// `constructor(private x: number)` assigns the parameter to the instance at
// the start of the constructor, after `super(...)` in a derived class (the
// instance does not exist before it).
VISIT_TEMPLATE
void VISIT_PARSER::lowerParameterProperties(G::Fn& ctor, bool has_base_class) {
  if (!ctor.body) return;
  std::vector<Stmt> assignments;
  for (const G::Arg& arg : ctor.args) {
    if (!arg.is_typescript_ctor_field || arg.binding.tag() != Binding::Tag::b_identifier) continue;
    Ref ref = arg.binding.as<B::Identifier>()->ref;
    logger::Loc loc = arg.binding.loc;
    std::string_view name = symbolOf(ref).original_name;
    recordUsage(ref);
    Expr target = Expr::alloc(E::Dot{.target = Expr::init(Expr::Tag::e_this, loc), .name = name, .name_loc = loc}, loc);
    Expr assign =
        Expr::alloc(E::Binary{.left = target, .right = Expr::alloc(E::Identifier{ref}, loc), .op = Code::assign},
                    loc);
    assignments.push_back(Stmt::alloc(S::SExpr{.value = assign}, loc));
  }
  if (assignments.empty()) return;

  List<Stmt>& body = ctor.body->stmts;
  size_t insert_at = 0;
  if (has_base_class) {
    for (size_t i = 0; i < body.size(); i++) {
      if (isSuperCallStmt(body[i])) {
        insert_at = i + 1;
        break;
      }
    }
  } else {
    // Directives stay in front.
    while (insert_at < body.size() && body[insert_at].tag() == Stmt::Tag::s_directive) insert_at++;
  }
  List<Stmt> merged = List<Stmt>::initCapacity(allocator, body.size() + assignments.size());
  for (size_t i = 0; i < insert_at; i++) merged.append(allocator, body[i]);
  for (Stmt s : assignments) merged.append(allocator, s);
  for (size_t i = insert_at; i < body.size(); i++) merged.append(allocator, body[i]);
  body = merged;
}

TOLVIK_INSTANTIATE_PARSER

}  // namespace tolvik::js_parser
