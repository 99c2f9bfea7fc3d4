// The visit pass over statements: re-enters the parse pass's scopes in the
// same order, binds and counts names, folds constant conditions, drops code
// that can never run and moves nested top-level `var`s to the top.
#include "js_lexer/js_lexer.h"
#include "js_parser/parser.h"
#include "js_parser/visit_prefetch.h"

namespace tolvik::js_parser {

using namespace js_ast;
using Code = Op::Code;
using STag = Stmt::Tag;

// These two macros spell the head and the class name for the member definitions below. The three
// flags are compile-time constants, so a branch such as `if constexpr (!typescript)` is gone from
// the parsers it doesn't concern.
#define VISIT_TEMPLATE template <bool typescript, bool jsx, bool scan_only>
#define VISIT_PARSER NewParser<typescript, jsx, scan_only>

// Replays the parse pass's scopes instead of making new ones: the cursor walks scope_order, and
// the slot it points at must match the caller's kind and start position. Callers therefore have to
// push scopes in exactly the parse pass's order, even for code that will be dropped, since one
// skipped scope makes the next push mismatch.
VISIT_TEMPLATE
void VISIT_PARSER::pushScopeForVisitPass(Scope::Kind kind, logger::Loc loc) {
  // Once the order is lost the slots mean nothing any more, so this test comes before any slot is
  // read.
  if (visit_scopes_lost || visit_scope_cursor >= scope_order.size()) return pushMissingScope(kind, loc);
  const ScopeOrder& slot = scope_order[visit_scope_cursor];
  Scope* scope = slot.scope;
  // The scopes to come, in the order the visit enters them.
  if (visit_scope_cursor + 2 < scope_order.size()) visit_prefetch::at(scope_order[visit_scope_cursor + 2].scope);
  logger::Loc found_loc = slot.loc;
  // The write below relies on the cursor having been at least 1 on entry, as its index is the
  // advanced cursor less 2. Reading slot 5 moves the cursor to 6 and writes list entry 4, bytes 32
  // to 39, well before slot 5 at byte 60.
  visit_scope_cursor++;
  // Both parts are compared because two scopes can start at the same place, such as a label's
  // scope and a block's, and differ in kind alone.
  if (found_loc.start != loc.start || scope->kind != kind) return pushMismatchedScope(kind, loc, scope, found_loc);
  // The file's or an enclosing class's implicit strict mode reaches the
  // scope here; its parent was entered before it.
  scope->inheritStrictMode();
  // Lookups from inside start with the scope's own names.
  if (!scope->members.empty()) visit_prefetch::at(scope->members.entries());
  current_scope = scope;
  // The main part's scope list: the scopes entered, in order, written over
  // the scope order's slots already read (scope i of the list ends at byte
  // 8i + 8, where slot i + 1, the one just read, starts at 12i + 12).
  new (reinterpret_cast<Scope**>(scope_order.ptr) + (visit_scope_cursor - 2)) Scope*(scope);
  bindScopeMembers(*scope);
}

// The visit and the parse pass disagree on the scopes: a fault of the
// parser, reported at the place instead of stopping the process; the file's
// parse then fails.
VISIT_TEMPLATE
void VISIT_PARSER::pushMismatchedScope(Scope::Kind kind, logger::Loc loc, const Scope* found, logger::Loc found_loc) {
  (void)log.addRangeError(&source, rangeOfIdentifier(loc),
                          fmt::format("Internal error: expected scope ({}, {}) in {}, found scope ({}, {})",
                                      kindName(kind), loc.start, source.path.text, kindName(found->kind),
                                      found_loc.start));
  // The visit goes on in a fresh scope, so the caller's matching popScope still has something to
  // leave.
  pushMissingScope(kind, loc);
}

// Gives the visit a scope to stand in when the parse pass's list has none that fits. The new scope
// starts without members and is not written to the main part's scope list, which ends with the
// last scope that matched.
VISIT_TEMPLATE
void VISIT_PARSER::pushMissingScope(Scope::Kind kind, logger::Loc loc) {
  // The flag is set just below, so running off the end of the list is reported at most once. Later
  // calls come here with it set and stay silent.
  if (!visit_scopes_lost && visit_scope_cursor >= scope_order.size()) {
    (void)log.addRangeError(&source, rangeOfIdentifier(loc),
                            fmt::format("Internal error: expected scope ({}, {}) in {}, found no scope",
                                        kindName(kind), loc.start, source.path.text));
  }
  // From here on every scope is a fresh one, so the visit still ends.
  visit_scopes_lost = true;
  Scope* scope = allocator.template make<Scope>();
  // Kind, parent and strict mode are filled in by hand, since the parse pass never saw this scope.
  // Walks up the parents, such as nearestFunctionOrModuleScope, depend on the first two.
  scope->kind = kind;
  scope->parent = current_scope;
  scope->strict_mode = current_scope->strict_mode;
  current_scope = scope;
  bindScopeMembers(*scope);
}

// Makes the scope's members the current meaning of their names, as one group between startBinding
// and endBinding. For a function body it walks the parameters and the body's members side by side.
// With parameters a, b and members a, b, x, the first two match by symbol index and are skipped; x
// runs the walk to its end and is bound.
VISIT_TEMPLATE
void VISIT_PARSER::bindMembers(const Scope& scope) {
  const uint32_t mark = name_bindings.startBinding();
  // A function body's members start with copies of its parameters' (the
  // parse pass put them there, in order), which the parameter scope just
  // bound: a copy that still has the parameter's ref is bound to it
  // already, and is passed over without reading its name.
  const Scope* params = scope.kind == Scope::Kind::function_body && scope.parent != nullptr &&
                                scope.parent->kind == Scope::Kind::function_args && !scope.parent->members.empty()
                            ? scope.parent
                            : nullptr;
  // Plain pointers serve here because the entries lie next to each other in insertion order; the
  // walk depends on the copies keeping the parameters' order.
  const auto* param = params ? &*params->members.begin() : nullptr;
  const auto* params_end = params ? param + params->members.entryCount() : nullptr;
  const js_ast::MemberNames names = memberNames();
  // Read once: the bindings' stores could alias it.
  const uint32_t source_index = source.index;
  for (const auto& member : scope.members) {
    // A parameter without a copy is stepped over. A member that matches no remaining parameter
    // ends the walk for good, so later members are bound even if they are copies; that merely
    // repeats a binding to the same ref.
    if (param != nullptr) {
      while (param != params_end && param->value.symbol_index != member.value.symbol_index) ++param;
      if (param != params_end) {
        ++param;
        continue;
      }
      param = nullptr;  // past the copies
    }
    name_bindings.bind(names(member.value), member.value.ref(source_index), member.hash.value);
  }
  name_bindings.endBinding(&scope, mark);
}

// Declares a name after its scope was entered. The scope's members were bound at the push, so a
// name added later has to go into both the member table and the live bindings, or lookups through
// one of them would miss it. The hash is computed once and serves both.
VISIT_TEMPLATE
void VISIT_PARSER::addMemberToCurrentScope(std::string_view name, Ref ref) {
  const uint64_t hash = StringHash{}(name);
  current_scope->members.putHashed(allocator, name, memberOf(ref, logger::Loc::none()), hash, memberNames());
  const uint32_t mark = name_bindings.startBinding();
  name_bindings.bind(name, ref, hash);
  name_bindings.endBinding(current_scope, mark);
}

// Tells whether a statement would change meaning if the block around it were removed. `let`,
// `const`, classes and functions belong to their block, so the answer is true; a `var` belongs to
// the function, and a nested block brings its own scope. Kinds not listed fall to true, which at
// worst keeps a block that could have gone.
VISIT_TEMPLATE
bool VISIT_PARSER::stmtCaresAboutScope(Stmt stmt) const {
  switch (stmt.tag()) {
    case STag::s_block:
    case STag::s_break:
    case STag::s_continue:
    case STag::s_debugger:
    case STag::s_directive:
    case STag::s_do_while:
    case STag::s_empty:
    case STag::s_expr:
    case STag::s_for_in:
    case STag::s_for_of:
    case STag::s_for:
    case STag::s_if:
    case STag::s_return:
    case STag::s_switch:
    case STag::s_throw:
    case STag::s_try:
    case STag::s_while:
    case STag::s_with:
      return false;
    case STag::s_local:
      return stmt.as<S::Local>()->kind != S::Local::Kind::k_var;
    default:
      return true;
  }
}

namespace {
// Decides whether `continue` may name a label: the label case stores the answer on the label's
// scope.
bool isLoop(Stmt stmt) {
  switch (stmt.tag()) {
    case STag::s_do_while:
    case STag::s_for_in:
    case STag::s_for_of:
    case STag::s_for:
    case STag::s_while:
      return true;
    default:
      return false;
  }
}

bool isDirective(Stmt stmt) { return stmt.tag() == STag::s_directive; }

// In these scopes visitStmts moves hoisted function declarations to the front of the list.
// Elsewhere, as in a function body or at the top level, they keep their place.
bool isBlockLike(Scope::Kind kind) {
  return kind == Scope::Kind::block || kind == Scope::Kind::with || kind == Scope::Kind::label ||
         kind == Scope::Kind::class_name || kind == Scope::Kind::class_body;
}
}  // namespace

// Visits a list and rewrites it in place as hoisted functions, then the other statements, then
// `export =`. So `{ a(); function f() {} }` comes out with f first if its symbol is a hoisted
// function. The list may grow or shrink, because a statement can yield none, one or several.
VISIT_TEMPLATE
void VISIT_PARSER::visitStmts(List<Stmt>& stmts) {
  // Taken on entry, since it decides below whether the list is filtered, and put back at the end
  // so that a nested change can't leak to the caller.
  bool was_dead = is_control_flow_dead;
  // This call keeps its statements in kept_stmts from `base` on; nested
  // calls use the room above and give it back before they return. Hoisted
  // functions and `export =` are rare and get lists of their own.
  const size_t base = kept_stmts.size();
  StmtBuffer hoisted_functions;
  StmtBuffer tail;

  // The list is read in place: it is only rewritten below, once every
  // statement has been visited.
  const js_ast::Packed<Stmt>* input = stmts.begin();
  const size_t count = stmts.size();
  bool in_prologue = true;
  if (count > 0) visit_prefetch::ahead(input);
  for (size_t i = 0; i < count; i++) {
    Stmt stmt = input[i];
    if (i + 2 < count) visit_prefetch::stmtLists(input[i + 2]);
    if (i + 1 < count) visit_prefetch::stmtFirsts(input[i + 1]);
    // Directives ("use strict", "use client") are string statements at the
    // start of the list; they change what the code means and stay as written.
    if (in_prologue && isDirective(stmt)) {
      kept_stmts.push_back(stmt);
      continue;
    }
    in_prologue = false;
    StmtBuffer* target = &kept_stmts;
    // The assignment to `module.exports` must run after the rest of the list, wherever the source
    // puts it.
    if (stmt.tag() == STag::s_export_equals) {
      target = &tail;
    } else if (stmt.tag() == STag::s_function && isBlockLike(current_scope->kind)) {
      auto* fn = stmt.as<S::Function>();
      // A name's ref can still be a slice of the source text rather than a symbol, and symbolOf
      // needs a symbol, so that test has to come before the lookup.
      if (fn->func.name && fn->func.name->ref && !fn->func.name->ref->isSourceContentsSlice() &&
          symbolOf(*fn->func.name->ref).kind == Symbol::Kind::hoisted_function) {
        target = &hoisted_functions;
      }
    }
    visitAndAppendStmt(*target, stmt);
  }

  // Computed after the loop, because pushes by this call or nested ones may have moved the buffer.
  // An address taken before the loop could dangle, while the index `base` stays valid.
  Stmt* main_begin = kept_stmts.begin() + base;
  // In code that can't run, just the statements that shouldKeepStmtInDeadControlFlow asks for
  // stay. The filter runs after the visit, not instead of it, since the visit has to enter the
  // scopes inside dropped statements too.
  if (was_dead) {
    // remove_if keeps the order of what remains, and starting at main_begin leaves the callers'
    // statements below `base` untouched.
    Stmt* kept_end = std::remove_if(main_begin, kept_stmts.end(),
                                    [](Stmt s) { return !SideEffects::shouldKeepStmtInDeadControlFlow(s); });
    kept_stmts.truncate(static_cast<size_t>(kept_end - kept_stmts.begin()));
  }

  // From here on `input` must not be read: the storage is overwritten and may be replaced by a
  // larger one. The total can exceed the old count, as an exported class in a namespace becomes
  // two statements.
  stmts.clear();
  const size_t total = hoisted_functions.size() + (kept_stmts.size() - base) + tail.size();
  stmts.ensureUnusedCapacity(allocator, total);
  // Copied through a local pointer, with room made above: append() would
  // reload the list's fields after every store. The count is known, which
  // spares a division of the pointers' distance by the 12-byte item.
  js_ast::Packed<Stmt>* out = stmts.ptr;
  for (Stmt s : hoisted_functions) *out++ = s;
  for (const Stmt* it = main_begin; it != kept_stmts.end(); ++it) *out++ = *it;
  for (Stmt s : tail) *out++ = s;
  // The items were written past the list's length, so the length is set by hand once they are in
  // place.
  stmts.len = static_cast<uint32_t>(total);
  // Gives the room back. Callers count on kept_stmts ending where it did before the call, with
  // their own statements on top.
  kept_stmts.truncate(base);
  is_control_flow_dead = was_dead;
}

// Visits a statement in a place that holds exactly one, such as a loop body or a branch of `if`,
// and packs whatever comes out into one again: nothing becomes an empty statement, one stays as it
// is unless it needs a block, and several are wrapped in a block.
VISIT_TEMPLATE
Stmt VISIT_PARSER::visitSingleStmt(Stmt stmt) {
  // For a function with this flag the parse pass opened a block scope of its own. It must be
  // entered here too, or the scope order would slip by one.
  bool has_if_scope = stmt.tag() == STag::s_function && stmt.as<S::Function>()->func.flags.has_if_scope;
  if (has_if_scope) pushScopeForVisitPass(Scope::Kind::block, stmt.loc);
  List<Stmt> list;
  // A dead statement goes through visitStmts for the sake of its filter, so the list may come back
  // empty.
  if (is_control_flow_dead) {
    list = List<Stmt>::one(allocator, stmt);
    visitStmts(list);
  } else {
    // What visitStmts does with a list of this one statement, without
    // making the list: live code drops no statement, and a hoisted function
    // or an `export =` has no other statement to go before or after.
    const size_t base = kept_stmts.size();
    visitAndAppendStmt(kept_stmts, stmt);
    list = List<Stmt>::initCapacity(allocator, kept_stmts.size() - base);
    for (const Stmt* it = kept_stmts.begin() + base; it != kept_stmts.end(); ++it) list.ptr[list.len++] = *it;
    // The results were copied to the arena's list first, since this drops them from the shared
    // buffer.
    kept_stmts.truncate(base);
  }
  if (has_if_scope) popScope();

  // One way to get here is `for (;;) var y;` at the top level: visitLocal moves the name up and,
  // with no value to assign, appends nothing. The loop still needs a body.
  if (list.empty()) return Stmt::empty(stmt.loc);
  if (list.size() == 1) {
    Stmt only = list[0];
    // A bare `let` or `const` is not allowed as the body of a loop or an `if`, so it gets a block
    // around it.
    if (only.tag() == STag::s_local && only.as<S::Local>()->kind != S::Local::Kind::k_var) {
      return Stmt::alloc(S::Block{.stmts = list}, stmt.loc);
    }
    return only;
  }
  return Stmt::alloc(S::Block{.stmts = list}, stmt.loc);
}

// Visits the head of a loop in place; the statement returned is the one passed in, so callers may
// ignore the result. Declarations don't go through visitLocal, because turning a `var` here into
// an assignment statement, or into nothing, would leave the loop without its binding.
VISIT_TEMPLATE
Stmt VISIT_PARSER::visitForLoopInit(Stmt stmt, bool is_for_in_or_of) {
  switch (stmt.tag()) {
    case STag::s_expr: {
      auto* s = stmt.as<S::SExpr>();
      ExprIn in;
      // In `for (x of list)` the head is written to on each round, not read, so it is visited as
      // the target of an assignment.
      if (is_for_in_or_of) in.assign_target = AssignTarget::replace;
      s->value = visitExprInOut(s->value, in);
      break;
    }
    case STag::s_local: {
      auto* s = stmt.as<S::Local>();
      for (G::Decl& decl : s->decls) {
        visitBinding(decl.binding, nullptr);
        if (decl.value) decl.value = visitExpr(*decl.value);
      }
      break;
    }
    default:
      // The parse pass only puts expressions and declarations here.
      break;
  }
  return stmt;
}

// Appends the branch that remains once its `if` is gone. A block is opened up if nothing in it
// depends on its scope: `{ a(); var b; }` yields two statements, while `{ a(); let c; }` stays
// whole, so that c can't clash with a name outside.
VISIT_TEMPLATE
void VISIT_PARSER::appendIfBodyPreservingScope(StmtBuffer& out, Stmt body) {
  if (body.tag() == STag::s_block) {
    auto* block = body.as<S::Block>();
    if (block->stmts.empty()) {
      out.push_back(body);
      return;
    }
    // The whole block is checked before anything is appended, as a block opened halfway would be
    // output twice.
    for (Stmt s : block->stmts) {
      if (stmtCaresAboutScope(s)) {
        out.push_back(body);
        return;
      }
    }
    for (Stmt s : block->stmts) out.push_back(s);
    return;
  }
  if (!stmtCaresAboutScope(body)) {
    out.push_back(body);
    return;
  }
  // What is left is a lone statement tied to a scope, for instance a function declaration. The
  // block keeps its name from reaching the surrounding list.
  out.push_back(Stmt::alloc(S::Block{.stmts = List<Stmt>::one(allocator, body)}, body.loc));
}

// Marks the body as inside a loop, which the `break` and `continue` cases consult. The old value
// is put back rather than cleared, since the loop may itself sit in another loop's body.
VISIT_TEMPLATE
void VISIT_PARSER::visitLoopBody(js_ast::Packed<Stmt>& body) {
  bool was_inside_loop = fn_or_arrow_data_visit.is_inside_loop;
  fn_or_arrow_data_visit.is_inside_loop = true;
  body = visitSingleStmt(body);
  fn_or_arrow_data_visit.is_inside_loop = was_inside_loop;
}

// Visits both branches whatever the condition, because each has scopes to enter in order, and only
// then decides what to keep. With `if (false) a(); else b();` the first branch is visited as dead
// and comes back empty, and `b();` alone is appended.
VISIT_TEMPLATE
void VISIT_PARSER::visitIfStmt(StmtBuffer& out, Stmt stmt) {
  auto* s = stmt.as<S::If>();
  s->test_ = SideEffects::simplifyBoolean(visitExpr(s->test_));
  SideEffects::Result r = SideEffects::toBoolean(s->test_);

  bool was_dead = is_control_flow_dead;
  // A false condition makes this branch dead, a true one the other. Each time the flag returns to
  // was_dead, not to false, since the whole `if` may already be in dead code.
  if (r.ok && !r.value) is_control_flow_dead = true;
  s->yes = visitSingleStmt(s->yes);
  is_control_flow_dead = was_dead;

  if (s->no) {
    if (r.ok && r.value) is_control_flow_dead = true;
    s->no = visitSingleStmt(*s->no);
    is_control_flow_dead = was_dead;
    // An `else` left with nothing to do is dropped before the tests below, which then see an `if`
    // without one.
    if (s->no->tag() == STag::s_empty) s->no.reset();
  }

  if (!r.ok) {
    out.push_back(stmt);
    return;
  }
  // A condition with a known outcome may still do something when evaluated. What remains of it
  // after simplification becomes a statement of its own, appended ahead of the branch because it
  // ran first.
  auto keepTestEffects = [&] {
    if (r.side_effects != SideEffects::Effects::could_have_side_effects) return;
    if (std::optional<Expr> left = SideEffects::simplifyUnusedExpr(symbolSpan(), s->test_)) {
      out.push_back(Stmt::alloc(S::SExpr{.value = *left}, left->loc));
    }
  };
  if (!r.value) {
    // If the dead branch holds something that must survive, the `if` stays whole; the statement
    // can't be split without losing it.
    if (SideEffects::shouldKeepStmtInDeadControlFlow(s->yes)) {
      out.push_back(stmt);
      return;
    }
    keepTestEffects();
    if (s->no) appendIfBodyPreservingScope(out, *s->no);
    return;
  }
  if (s->no && SideEffects::shouldKeepStmtInDeadControlFlow(*s->no)) {
    out.push_back(stmt);
    return;
  }
  keepTestEffects();
  appendIfBodyPreservingScope(out, s->yes);
}

namespace {

// Identifier conversions of Binding::toExpr used by the statement visit.
template <class Parser>
struct NamespaceWrapper {
  // Turns a name of an exported declaration into a property of the namespace's argument, so that
  // with an argument `ns` the name x becomes `ns.x`. The property carries the symbol's original
  // name, and the use counted is the namespace's.
  Parser& p;
  Ref namespace_ref;
  Arena& arena() { return p.allocator; }
  Expr wrapIdentifier(logger::Loc loc, Ref ref) {
    p.recordUsage(namespace_ref);
    return Expr::alloc(E::Dot{.target = Expr::alloc(E::Identifier{namespace_ref}, loc),
                              .name = p.symbolOf(ref).original_name,
                              .name_loc = loc},
                       loc);
  }
};

template <class Parser>
struct HoistingWrapper {
  // Leaves the name a plain identifier but notes it in relocated_top_level_vars, so converting a
  // binding also records each name in it, those inside patterns included.
  Parser& p;
  Arena& arena() { return p.allocator; }
  Expr wrapIdentifier(logger::Loc loc, Ref ref) {
    p.relocated_top_level_vars.push_back(LocRef{loc, ref});
    p.recordUsage(ref);
    return Expr::alloc(E::Identifier{ref}, loc);
  }
};

// Climbs past blocks, labels and class scopes to the scope that a `var` belongs to. The result is
// null if the chain ends without one.
Scope* nearestFunctionOrModuleScope(Scope* scope) {
  while (scope != nullptr && scope->kind != Scope::Kind::entry && scope->kind != Scope::Kind::function_args &&
         scope->kind != Scope::Kind::function_body) {
    scope = scope->parent;
  }
  return scope;
}

}  // namespace

// Visits a declaration, then picks one of three results: assignments to the namespace's argument
// for an exported one, the declaration unchanged, or plain assignments for a `var` nested in
// blocks at the top level.
VISIT_TEMPLATE
void VISIT_PARSER::visitLocal(StmtBuffer& out, Stmt stmt) {
  auto* s = stmt.as<S::Local>();
  for (G::Decl& decl : s->decls) {
    visitBinding(decl.binding, nullptr);
    if (decl.value) decl.value = visitExpr(*decl.value);
  }

  if (s->is_export && enclosing_namespace_arg_ref) {
    Ref ns = *enclosing_namespace_arg_ref;
    for (G::Decl& decl : s->decls) {
      // With no value there is nothing to assign: `export let x = 1, y;` yields `ns.x = 1;` and no
      // statement for y.
      if (!decl.value) continue;
      recordUsage(ns);
      NamespaceWrapper<VISIT_PARSER> wrapper{*this, ns};
      Expr target = Binding::toExpr(decl.binding, wrapper);
      out.push_back(Stmt::alloc(
          S::SExpr{.value = Expr::alloc(E::Binary{.left = target, .right = *decl.value, .op = Code::assign}, stmt.loc)},
          stmt.loc));
    }
    return;
  }
  // Only a `var` below the module scope, with no function in between, goes on. In `{ var a = 1, b,
  // c = 2; }` at the top level all three names are recorded, and `a = 1, c = 2;` is appended.
  if (s->kind != S::Local::Kind::k_var || current_scope == module_scope ||
      nearestFunctionOrModuleScope(current_scope) != module_scope) {
    out.push_back(stmt);
    return;
  }

  // A `var` nested in blocks at the module's top level: the names move to the
  // top level and the declaration becomes assignments.
  std::optional<Expr> assignments;
  for (G::Decl& decl : s->decls) {
    HoistingWrapper<VISIT_PARSER> wrapper{*this};
    // The conversion has to come before the test for a value, because it is what records the name.
    // A name without a value gets no assignment, which would overwrite what it already holds with
    // undefined.
    Expr target = Binding::toExpr(decl.binding, wrapper);
    if (!decl.value) continue;
    Expr assign = Expr::alloc(E::Binary{.left = target, .right = *decl.value, .op = Code::assign}, target.loc);
    assignments = assignments ? Expr::alloc(E::Binary{.left = *assignments, .right = assign, .op = Code::comma},
                                            assignments->loc)
                              : assign;
  }
  // If no declaration had a value, nothing is appended, and the caller has to cope with an empty
  // result.
  if (assignments) out.push_back(Stmt::alloc(S::SExpr{.value = *assignments}, assignments->loc));
}

// Visits one statement and appends what it becomes, which may be nothing or several statements.
// Each case visits the parts in the order in which the parse pass opened their scopes, so
// reordering calls within a case breaks pushScopeForVisitPass.
VISIT_TEMPLATE
void VISIT_PARSER::visitAndAppendStmt(StmtBuffer& out, Stmt stmt) {
  if (stmt.tag() != STag::s_empty) visit_prefetch::ahead(stmt.data.ptr());
  switch (stmt.tag()) {
    case STag::s_block: {
      auto* s = stmt.as<S::Block>();
      pushScopeForVisitPass(Scope::Kind::block, stmt.loc);
      // visitStmts may replace the list's storage, so it works on a local list that is then stored
      // back into the record.
      List<Stmt> stmts = s->stmts.list();
      visitStmts(stmts);
      s->stmts = stmts;
      popScope();
      if (s->stmts.empty()) {
        // The block goes away if it does nothing: an empty one becomes an empty statement, and `{
        // a(); }` becomes `a();`. A single `let` keeps its braces.
        out.push_back(Stmt::empty(stmt.loc));
      } else if (s->stmts.size() == 1 && !stmtCaresAboutScope(s->stmts[0])) {
        out.push_back(s->stmts[0]);
      } else {
        out.push_back(stmt);
      }
      return;
    }

    case STag::s_break: {
      auto* s = stmt.as<S::Break>();
      if (s->label) {
        if (!s->label->ref) panic("Expected label to have a ref");
        // Until now the ref stood for the label's name as written; the lookup swaps it for the
        // symbol of an enclosing label.
        auto found = findLabelSymbol(s->label->loc, loadNameFromRef(*s->label->ref));
        if (found.found) {
          s->label->ref = found.ref;
        } else {
          s->label.reset();
        }
      } else if (!fn_or_arrow_data_visit.is_inside_loop && !fn_or_arrow_data_visit.is_inside_switch) {
        (void)log.addRangeError(&source, rangeOfIdentifier(stmt.loc), "Cannot use \"break\" here");
      }
      out.push_back(stmt);
      return;
    }

    case STag::s_class: {
      auto* s = stmt.as<S::Class>();
      visitClass(stmt.loc, s->class_);
      if (s->is_export && enclosing_namespace_arg_ref && s->class_.class_name && s->class_.class_name->ref) {
        // Inside a namespace an export is a property of its argument: the class stays as a local
        // declaration and `ns.C = C;` follows it. The flag is cleared so that it isn't exported a
        // second time.
        s->is_export = false;
        out.push_back(stmt);
        Ref name_ref = *s->class_.class_name->ref;
        logger::Loc name_loc = s->class_.class_name->loc;
        recordUsage(*enclosing_namespace_arg_ref);
        recordUsage(name_ref);
        Expr dot = Expr::alloc(E::Dot{.target = Expr::alloc(E::Identifier{*enclosing_namespace_arg_ref}, stmt.loc),
                                      .name = symbolOf(name_ref).original_name,
                                      .name_loc = name_loc},
                               stmt.loc);
        Expr value = Expr::alloc(E::Identifier{name_ref}, name_loc);
        out.push_back(Stmt::alloc(
            S::SExpr{.value = Expr::alloc(E::Binary{.left = dot, .right = value, .op = Code::assign}, stmt.loc)},
            stmt.loc));
        return;
      }
      out.push_back(stmt);
      return;
    }

    case STag::s_continue: {
      auto* s = stmt.as<S::Continue>();
      if (s->label) {
        if (!s->label->ref) panic("Expected continue label to have a ref");
        // The name is read before the ref is replaced, since the error message below still needs
        // it.
        std::string_view name = loadNameFromRef(*s->label->ref);
        auto found = findLabelSymbol(s->label->loc, name);
        s->label->ref = found.ref;
        if (found.found && !found.is_loop) {
          log.addRangeErrorFmt(&source, rangeOfIdentifier(stmt.loc),
                               "Cannot \"continue\" to label {}", name);
        }
        if (!found.found) s->label.reset();
      } else if (!fn_or_arrow_data_visit.is_inside_loop) {
        (void)log.addRangeError(&source, rangeOfIdentifier(stmt.loc),
                                "Cannot use \"continue\" here");
      }
      out.push_back(stmt);
      return;
    }

    case STag::s_do_while: {
      // The body comes first in the source, and the parse pass opened its
      // scopes before those of the condition.
      auto* s = stmt.as<S::DoWhile>();
      visitLoopBody(s->body);
      s->test_ = visitExpr(s->test_);
      out.push_back(stmt);
      return;
    }

    case STag::s_enum:
      lowerEnum(out, stmt);
      return;

    case STag::s_export_clause: {
      auto* s = stmt.as<S::ExportClause>();
      // Kept items are moved down over dropped ones within the same list. `kept` can't pass `i`,
      // so no item is overwritten before it is read.
      size_t kept = 0;
      for (size_t i = 0; i < s->items.size(); i++) {
        ClauseItem item = s->items[i];
        if (!item.name.ref) continue;
        std::string_view name = loadNameFromRef(*item.name.ref);
        FindSymbolResult found = findSymbol(item.alias_loc, name);
        if (symbolOf(found.ref).kind == Symbol::Kind::unbound) {
          // The lookup counted a use of a name the export will not keep.
          ignoreUsage(found.ref);
          // In TypeScript an undeclared name may be that of a type, which has no value to export,
          // so the item is dropped without an error.
          if constexpr (!typescript) {
            log.addRangeErrorFmt(&source, rangeOfIdentifier(item.name.loc),
                                 "\"{}\" is not declared in this file", name);
          }
          continue;
        }
        item.name.ref = found.ref;
        s->items[kept++] = item;
      }
      s->items.shrink(kept);
      out.push_back(stmt);
      return;
    }

    case STag::s_export_default: {
      auto* s = stmt.as<S::ExportDefault>();
      if (s->default_name.ref) recordDeclaredSymbol(*s->default_name.ref);
      if (auto* expr = std::get_if<Expr>(&s->value)) {
        *expr = visitExpr(*expr);
        if constexpr (typescript) {
          if (expr->tag() == Expr::Tag::e_identifier) {
            Ref ref = expr->identifier().ref();
            const Symbol& symbol = symbolOf(ref);
            if (symbol.kind == Symbol::Kind::unbound) {
              // `export default Foo` where Foo is just a type has nothing to export at run time,
              // so the statement is dropped. Both signs are needed: no value is bound to the name,
              // and the file declared it as a type. The use that visiting the expression counted
              // is taken back.
              const bool* is_type = local_type_names.get(symbol.original_name);
              if (is_type != nullptr && *is_type) {
                ignoreUsage(ref);
                return;
              }
            }
          }
        }
        out.push_back(stmt);
        return;
      }
      Stmt inner = std::get<Stmt>(s->value);
      if (inner.tag() == STag::s_class) {
        visitClass(inner.loc, inner.as<S::Class>()->class_);
      } else if (inner.tag() == STag::s_function) {
        auto* fn = inner.as<S::Function>();
        // An unnamed default function takes on the name made for the default export, which must
        // happen before visitFunc sees it.
        if (!fn->func.name) fn->func.name = s->default_name;
        visitFunc(fn->func, fn->func.open_parens_loc);
      }
      out.push_back(stmt);
      return;
    }

    // Rewrites `export = x` as `module.exports = x`. The value is visited first, as it sits at its
    // place in the source; visitStmts moves the result to the end of its list.
    case STag::s_export_equals: {
      auto* s = stmt.as<S::ExportEquals>();
      Expr value = visitExpr(s->value);
      recordUsage(*module_ref);
      Expr target = Expr::alloc(
          E::Dot{.target = Expr::alloc(E::Identifier{*module_ref}, stmt.loc), .name = "exports", .name_loc = stmt.loc},
          stmt.loc);
      out.push_back(Stmt::alloc(
          S::SExpr{.value = Expr::alloc(E::Binary{.left = target, .right = value, .op = Code::assign}, stmt.loc)},
          stmt.loc));
      return;
    }

    case STag::s_export_from: {
      auto* s = stmt.as<S::ExportFrom>();
      std::string_view ns_name = loadNameFromRef(s->namespace_ref);
      s->namespace_ref = newSymbol(Symbol::Kind::other, ns_name);
      addGeneratedSymbol(current_scope, s->namespace_ref);
      recordDeclaredSymbol(s->namespace_ref);
      // The names refer to another module's exports, so they aren't looked up in the file's
      // scopes. Each gets a fresh symbol in place of its written name.
      for (ClauseItem& item : s->items) {
        if (!item.name.ref) continue;
        Ref ref = newSymbol(Symbol::Kind::other, loadNameFromRef(*item.name.ref));
        addGeneratedSymbol(current_scope, ref);
        recordDeclaredSymbol(ref);
        item.name.ref = ref;
      }
      out.push_back(stmt);
      return;
    }

    case STag::s_export_star: {
      auto* s = stmt.as<S::ExportStar>();
      if (!s->alias) {
        s->namespace_ref = newSymbol(Symbol::Kind::other, loadNameFromRef(s->namespace_ref));
        addGeneratedSymbol(current_scope, s->namespace_ref);
        recordDeclaredSymbol(s->namespace_ref);
        out.push_back(stmt);
        return;
      }
      // `export * as ns from "m"` is an import of the namespace and an export
      // of it. The namespace's local name is printed, so it must not be one
      // the file uses for something else.
      Ref ns = newGeneratedSymbol(Symbol::Kind::other, s->alias->original_name);
      addGeneratedSymbol(current_scope, ns);
      recordDeclaredSymbol(ns);
      s->namespace_ref = ns;
      recordUsage(ns);
      // The import goes first and shares the record index of the original statement; the export
      // clause after it refers to the same symbol, which is the use counted above.
      out.push_back(Stmt::alloc(S::Import{.namespace_ref = ns,
                                          .star_name_loc = s->alias->loc,
                                          .import_record_index = s->import_record_index},
                                stmt.loc));
      ClauseItem item{.alias = s->alias->original_name,
                      .alias_loc = s->alias->loc,
                      .name = LocRef{s->alias->loc, ns},
                      .original_name = s->alias->original_name};
      out.push_back(
          Stmt::alloc(S::ExportClause{.items = List<ClauseItem>::one(allocator, item), .is_single_line = true}, stmt.loc));
      return;
    }

    case STag::s_expr: {
      auto* s = stmt.as<S::SExpr>();
      s->value = visitExpr(s->value);
      std::optional<Expr> kept = SideEffects::simplifyUnusedExpr(symbolSpan(), s->value);
      // An expression whose value is unused and which has no effect leaves a missing expression
      // behind. The statement itself is still appended.
      s->value = kept ? *kept : Expr{s->value.loc, EMissing};
      out.push_back(stmt);
      return;
    }

    case STag::s_for_in:
    case STag::s_for_of: {
      // Both loops visit alike: their scope, the binding, the value, the body.
      auto visitEachLoop = [&](auto* s) {
        // The loop's scope is entered before the binding and the value, so both are visited inside
        // it, as the parse pass had them.
        pushScopeForVisitPass(Scope::Kind::block, stmt.loc);
        visitForLoopInit(s->init, true);
        s->value = visitExpr(s->value);
        visitLoopBody(s->body);
        popScope();
      };
      if (stmt.tag() == STag::s_for_in) {
        visitEachLoop(stmt.as<S::ForIn>());
      } else {
        visitEachLoop(stmt.as<S::ForOf>());
      }
      out.push_back(stmt);
      return;
    }

    case STag::s_for: {
      auto* s = stmt.as<S::For>();
      pushScopeForVisitPass(Scope::Kind::block, stmt.loc);
      // Init, condition, update and body follow the source, which is also the order of any scopes
      // inside them, such as those of arrow functions.
      if (s->init) visitForLoopInit(*s->init, false);
      if (s->test_) s->test_ = visitExpr(*s->test_);
      if (s->update) s->update = visitExpr(*s->update);
      visitLoopBody(s->body);
      popScope();
      out.push_back(stmt);
      return;
    }

    case STag::s_function: {
      auto* s = stmt.as<S::Function>();
      visitFunc(s->func, s->func.open_parens_loc);
      if (s->func.flags.is_export && enclosing_namespace_arg_ref && s->func.name && s->func.name->ref) {
        // Same shape as an exported class: the function stays local and an assignment to the
        // namespace's argument follows.
        s->func.flags.is_export = false;
        out.push_back(stmt);
        Ref name_ref = *s->func.name->ref;
        logger::Loc name_loc = s->func.name->loc;
        recordUsage(*enclosing_namespace_arg_ref);
        recordUsage(name_ref);
        Expr dot = Expr::alloc(E::Dot{.target = Expr::alloc(E::Identifier{*enclosing_namespace_arg_ref}, stmt.loc),
                                      .name = loadNameFromRef(name_ref),
                                      .name_loc = name_loc},
                               stmt.loc);
        out.push_back(Stmt::alloc(
            S::SExpr{.value = Expr::alloc(
                         E::Binary{.left = dot, .right = Expr::alloc(E::Identifier{name_ref}, name_loc), .op = Code::assign},
                         stmt.loc)},
            stmt.loc));
        return;
      }
      out.push_back(stmt);
      return;
    }

    case STag::s_if:
      visitIfStmt(out, stmt);
      return;

    case STag::s_import: {
      auto* s = stmt.as<S::Import>();
      // An import has nothing to visit; its names are just recorded as declared by this part of
      // the file.
      recordDeclaredSymbol(s->namespace_ref);
      if (s->default_name && s->default_name->ref) recordDeclaredSymbol(*s->default_name->ref);
      for (const ClauseItem& item : s->items)
        if (item.name.ref) recordDeclaredSymbol(*item.name.ref);
      out.push_back(stmt);
      return;
    }

    case STag::s_label: {
      auto* s = stmt.as<S::Label>();
      pushScopeForVisitPass(Scope::Kind::label, stmt.loc);
      std::string_view name = s->name.ref ? loadNameFromRef(*s->name.ref) : std::string_view{};
      // Checked before this label is opened, or it would be found as its own duplicate. The error
      // doesn't stop the visit.
      if (labelIsOpen(name))
        (void)log.addRangeError(&source, rangeOfIdentifier(s->name.loc), fmt::format("Duplicate label {}", name));
      Ref ref = newSymbol(Symbol::Kind::label, name);
      s->name.ref = ref;
      // Open for exactly the time its statement is visited, so a `break` or `continue` outside
      // can't find it. The entry is removed before the scope is left.
      open_labels.push_back(OpenLabel{current_scope, ref});
      // Every label of a chain `a: b: while (...)` labels the loop.
      Stmt labelled = s->stmt;
      while (const auto* inner = labelled.getIf<S::Label>()) labelled = inner->stmt;
      // Has to be set before the statement is visited, because a `continue` inside asks for it.
      if (isLoop(labelled)) current_scope->label_stmt_is_loop = true;
      s->stmt = visitSingleStmt(s->stmt);
      open_labels.pop_back();
      popScope();
      out.push_back(stmt);
      return;
    }

    case STag::s_local:
      visitLocal(out, stmt);
      return;

    case STag::s_namespace:
      lowerNamespace(out, stmt);
      return;

    case STag::s_return: {
      auto* s = stmt.as<S::Return>();
      // A return outside a function is reported only if the file has shown itself to be an
      // ECMAScript module, by an `export` or a top-level `await`. The error points at that
      // keyword, not at the return.
      if (fn_or_arrow_data_visit.is_outside_fn_or_arrow) {
        std::optional<logger::Range> where;
        if (export_keyword.len > 0) {
          where = export_keyword;
        } else if (top_level_await_keyword.len > 0) {
          where = top_level_await_keyword;
        }
        if (where) {
          (void)log.addRangeError(&source, *where, "Top-level return cannot be used inside an ECMAScript module");
        }
      }
      if (s->value) {
        s->value = visitExpr(*s->value);
        // `return undefined` and `return` mean the same, so the value is dropped. The test follows
        // the visit, which may have folded the value to undefined.
        if (s->value->tag() == Expr::Tag::e_undefined) s->value.reset();
      }
      out.push_back(stmt);
      return;
    }

    case STag::s_switch: {
      auto* s = stmt.as<S::Switch>();
      // The tested value is outside the scope of the cases, so it is visited before the push. All
      // cases then share one scope, and a `let` in one is visible in the others.
      s->test_ = visitExpr(s->test_);
      pushScopeForVisitPass(Scope::Kind::block, s->body_loc);
      bool was_inside_switch = fn_or_arrow_data_visit.is_inside_switch;
      fn_or_arrow_data_visit.is_inside_switch = true;
      for (G::Case& c : s->cases) {
        if (c.value) c.value = visitExpr(*c.value);
        visitStmts(c.body);
      }
      fn_or_arrow_data_visit.is_inside_switch = was_inside_switch;
      popScope();
      out.push_back(stmt);
      return;
    }

    case STag::s_throw: {
      auto* s = stmt.as<S::Throw>();
      s->value = visitExpr(s->value);
      out.push_back(stmt);
      return;
    }

    case STag::s_try: {
      auto* s = stmt.as<S::Try>();
      pushScopeForVisitPass(Scope::Kind::block, stmt.loc);
      // Counts the enclosing try bodies, so it covers the body alone: an error thrown in the catch
      // or finally part isn't caught by this statement. A count, rather than a flag, allows
      // nesting.
      fn_or_arrow_data_visit.try_body_count++;
      visitStmts(s->body);
      fn_or_arrow_data_visit.try_body_count--;
      popScope();
      if (s->catch_) {
        pushScopeForVisitPass(Scope::Kind::block, s->catch_->loc);
        // The catch binding and the catch body are visited in the same scope, entered at the
        // catch's own position.
        if (s->catch_->binding) visitBinding(*s->catch_->binding, nullptr);
        visitStmts(s->catch_->body);
        popScope();
      }
      if (s->finally) {
        pushScopeForVisitPass(Scope::Kind::block, s->finally->loc);
        visitStmts(s->finally->stmts);
        popScope();
      }
      out.push_back(stmt);
      return;
    }

    case STag::s_type_script:
      // Nothing is appended, so the statement disappears from the output.
      return;

    case STag::s_while: {
      auto* s = stmt.as<S::While>();
      // The condition comes before the body here, the reverse of do-while, as each follows the
      // source.
      s->test_ = visitExpr(s->test_);
      visitLoopBody(s->body);
      out.push_back(stmt);
      return;
    }

    case STag::s_with: {
      // The body sits in the with scope the parse pass opened at its start:
      // names looked up through it are never renamed.
      auto* s = stmt.as<S::With>();
      // The value is evaluated outside the `with`, so it is visited before that scope is entered.
      s->value = visitExpr(s->value);
      pushScopeForVisitPass(Scope::Kind::with, s->body_loc);
      s->body = visitSingleStmt(s->body);
      popScope();
      out.push_back(stmt);
      return;
    }

    case STag::s_lazy_export: {
      auto* s = stmt.as<S::LazyExport>();
      s->value = visitExpr(s->value);
      out.push_back(stmt);
      return;
    }

    case STag::s_comment:
    case STag::s_debugger:
    case STag::s_empty:
    case STag::s_directive:
      // Directives stay: "use strict" and "use client" change what the
      // output means.
      out.push_back(stmt);
      return;
  }
}

TOLVIK_INSTANTIATE_PARSER

}  // namespace tolvik::js_parser
