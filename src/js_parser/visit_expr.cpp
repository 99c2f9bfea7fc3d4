// The visit pass over expressions: binds identifiers, substitutes defines,
// rewrites property accesses of namespace imports, enums and module.require,
// folds constants and hands require()/import() calls, functions, classes and
// JSX elements to their own steps.
#include <cmath>

#include "defines/defines.h"
#include "js_lexer/js_lexer.h"
#include "js_parser/parser.h"
#include "js_parser/visit_prefetch.h"

namespace tolvik::js_parser {

using namespace js_ast;
using Code = Op::Code;
using ETag = Expr::Tag;

// Kept apart from VISIT_PARSER because a member template such as visitLink needs its own template
// line between the two.
#define VISIT_TEMPLATE template <bool typescript, bool jsx, bool scan_only>
#define VISIT_PARSER NewParser<typescript, jsx, scan_only>

namespace {

// Goes by the tag alone. finishBinary uses it to decide which side of an equality holds the
// literal.
bool isPrimitiveLiteral(ETag tag) {
  switch (tag) {
    case ETag::e_boolean:
    case ETag::e_null:
    case ETag::e_undefined:
    case ETag::e_number:
    case ETag::e_big_int:
    case ETag::e_string:
      return true;
    default:
      return false;
  }
}

// A range test on the enum's order: whatever lies between these two enumerators counts as a
// compound assignment. Plain `=` is tested before this by enterBinary.
bool isCompoundAssign(Code op) { return op >= Code::add_assign && op <= Code::and_assign; }

// JavaScript's remainder: the sign of the dividend, NaN for a zero divisor.
double jsRemainder(double a, double b) { return std::fmod(a, b); }

}  // namespace

// A dispatcher only: each kind with more to do than a call has its own
// function, so that this one, entered for every expression, stays small.
VISIT_TEMPLATE
Expr VISIT_PARSER::visitExprInOut(Expr expr, ExprIn in) {
  // Both hints come before the switch so that they cover every kind. The loop in visitChain
  // bypasses this function and therefore gives them itself.
  visit_prefetch::recordAhead(expr);
  visit_prefetch::sourceAhead(source.contents, expr.loc.start);
  switch (expr.tag()) {
    // Nothing below these nodes needs a visit, so the node goes back as it came.
    case ETag::e_boolean:
    case ETag::e_super:
    case ETag::e_null:
    case ETag::e_undefined:
    case ETag::e_new_target:
    case ETag::e_import_identifier:
    case ETag::e_missing:
    case ETag::e_number:
    case ETag::e_big_int:
    case ETag::e_string:
    case ETag::e_template_part:
    case ETag::e_reg_exp:
    case ETag::e_require_or_require_resolve:
    case ETag::e_require:
      return expr;

    case ETag::e_array:
      return visitArray(expr, in);

    case ETag::e_unary:
      return visitUnary(expr, in);
    case ETag::e_binary:
      return visitBinary(expr, in);

    case ETag::e_new:
      return visitNew(expr);

    case ETag::e_function:
    case ETag::e_class:
    case ETag::e_private_identifier:
    case ETag::e_spread:
    case ETag::e_yield:
    case ETag::e_await:
      return visitOtherExpr(expr);
    case ETag::e_arrow:
      return visitArrow(expr);

    case ETag::e_import_meta:
      return visitImportMeta(expr, in);

    case ETag::e_call:
      return visitCall(expr, in);
    case ETag::e_dot:
      return visitDot(expr, in);
    case ETag::e_index:
      return visitIndex(expr, in);
    case ETag::e_identifier:
      return visitIdentifier(expr, in);

    // The lowering is compiled only into the parsers with JSX; the others hand the node back.
    case ETag::e_jsx_element:
      if constexpr (jsx) {
        return lowerJSXElement(expr);
      } else {
        return expr;
      }

    case ETag::e_object:
      return visitObject(expr, in);

    case ETag::e_template:
      return visitChain(expr, in);
    case ETag::e_if:
      return visitIf(expr, in);

    case ETag::e_import:
      return visitImportCall(expr);

    case ETag::e_this:
      return visitThis(expr);
  }
  return expr;
}

// The kinds whose visit is more than a call and that the expression comes
// back from as it is: kept out of visitExprInOut, whose every case is then
// a jump without a frame of its own.
VISIT_TEMPLATE
Expr VISIT_PARSER::visitOtherExpr(Expr expr) {
  switch (expr.tag()) {
    case ETag::e_function:
      visitFunc(expr.as<E::Function>()->func, expr.loc);
      break;
    case ETag::e_class:
      visitClass(expr.loc, *expr.as<E::Class>());
      break;
    case ETag::e_private_identifier:
      // Only `#x in obj` and `obj.#x` hold private names, and both bind them
      // before coming here; anything else is reported, not a stop.
      bindPrivateName(expr);
      break;
    case ETag::e_spread: {
      auto* e = expr.as<E::Spread>();
      e->value = visitExpr(e->value);
      break;
    }
    case ETag::e_yield: {
      auto* e = expr.as<E::Yield>();
      if (e->value) e->value = visitExpr(*e->value);
      break;
    }
    case ETag::e_await: {
      auto* e = expr.as<E::Await>();
      // visitImportCall compares its own node with this pointer, so the mark holds for `await
      // import(x)` but not for the import in `await f(import(x))`. It must be set before the
      // operand is visited.
      await_target = e->value.data.ptr();
      e->value = visitExpr(e->value);
      break;
    }
    default:
      break;
  }
  return expr;
}

// Property accesses, calls, tagged templates and binary operators hold their
// first operand on the left, and real code chains them by the thousand
// (a.b.c, f()(), a + b + c, a, b, c). Each link is entered, then its first
// operand visited, then the link finished. The first kChainRecursion links on
// the stack of visits recurse, the fast way for the short chains of most
// code; past them, the rest of a chain is entered in a loop and finished on
// the way back, in the same order, so a chain of any length takes no stack.
VISIT_TEMPLATE
template <class Enter, class Finish>
[[gnu::always_inline]] inline Expr VISIT_PARSER::visitLink(Expr expr, ExprIn in, Enter enter, Finish finish) {
  // At the limit the whole link goes to visitChain before anything is entered, so no enter step
  // runs twice.
  if (chain_recursion >= kChainRecursion) return visitChain(expr, in);
  ChainLink link;
  link.expr = expr;
  link.in = in;
  // A false return means that the enter step finished the node: link.expr is the result, and
  // neither the operand nor the finish step may run.
  if (!enter(link)) return link.expr;
  // Counts first operands under visit, not depth in general. It is lowered before the finish step,
  // so right sides and arguments do not use up the budget of the chain they hang on.
  chain_recursion++;
  Expr operand = visitExprInOut(link.operand, link.operand_in);
  chain_recursion--;
  return finish(link, operand);
}

VISIT_TEMPLATE
Expr VISIT_PARSER::visitBinary(Expr expr, ExprIn in) {
  return visitLink(
      expr, in, [this](ChainLink& link) { return enterBinary(link); },
      [this](const ChainLink& link, Expr left) { return finishBinary(link.expr, left); });
}

// Most accesses match no define and are no `.then`/`.catch` of a promise
// chain: they are visited here without a ChainLink, in a small frame; the
// rest go the general way of visitChain.
VISIT_TEMPLATE
Expr VISIT_PARSER::visitDot(Expr expr, ExprIn in) {
  auto* e = expr.as<E::Dot>();
  // The define test looks at the last name only: a define for `process.env.NODE_ENV` also sends
  // `x.NODE_ENV` the general way, where enterDot compares the full path.
  if (chain_recursion >= kChainRecursion ||
      (then_catch_chain.next_target == expr.data.ptr() && (e->name == "then" || e->name == "catch")) ||
      (define && define_dot_names->mayContain(e->name) && define->dots.get(e->name) != nullptr)) {
    return visitChain(expr, in);
  }
  // Taken before the target is visited, because calls and deletes inside it overwrite the shared
  // pointers: in `f().b()`, visiting `f()` moves call_target to `f`.
  const AccessUse use{.assign_target = in.assign_target,
                      .is_call_target = call_target == expr.data.ptr(),
                      .is_delete_target = delete_target == expr.data.ptr()};
  chain_recursion++;
  // In `a?.b.c` the `.c` link is a continuation, so its target `a?.b` is told that the chain goes
  // on above it.
  Expr target = visitExprInOut(e->target, ExprIn{.has_chain_parent = e->optionalChain() == OptionalChain::continuation});
  chain_recursion--;
  return finishDot(expr, use, target);
}

VISIT_TEMPLATE
Expr VISIT_PARSER::visitIndex(Expr expr, ExprIn in) {
  return visitLink(
      expr, in,
      [this](ChainLink& link) {
        // The index itself waits for finishIndex, so it is visited after the target, in source
        // order.
        enterIndex(link);
        return true;
      },
      [this](const ChainLink& link, Expr target) { return finishIndex(link, target); });
}

// A call's enter step never finishes it: no ChainLink is needed short of
// the chains that visitChain takes in a loop.
VISIT_TEMPLATE
Expr VISIT_PARSER::visitCall(Expr expr, ExprIn in) {
  if (chain_recursion >= kChainRecursion) return visitChain(expr, in);
  // Must run before the target's visit: it leaves the marks by which the target knows that it is
  // being called.
  const ExprIn target_in = enterCall(expr);
  chain_recursion++;
  Expr target = visitExprInOut(expr.as<E::Call>()->target, target_in);
  chain_recursion--;
  return finishCall(expr, target);
}

// Tagged templates at any depth, and the other links past the first ones.
VISIT_TEMPLATE
Expr VISIT_PARSER::visitChain(Expr expr, ExprIn in) {
  // The enter step: false when the node is finished already (link.expr is
  // then its value).
  auto enter = [this](ChainLink& link) {
    switch (link.expr.tag()) {
      case ETag::e_binary:
        return enterBinary(link);
      case ETag::e_dot:
        return enterDot(link);
      case ETag::e_index:
        enterIndex(link);
        return true;
      case ETag::e_call:
        link.operand = link.expr.template as<E::Call>()->target;
        link.operand_in = enterCall(link.expr);
        return true;
      default: {
        // A template: only a tagged one has a first operand.
        Expr tmpl = link.expr;
        auto* e = tmpl.as<E::Template>();
        // An untagged template has nothing on its left to descend into, so its parts are visited
        // at once and the chain ends here.
        if (!e->tag) {
          link.expr = finishTemplate(tmpl);
          return false;
        }
        link.operand = *e->tag;
        return true;
      }
    }
  };
  // The counterpart of enter: both switches must handle the same kinds, or a link entered as one
  // kind would be finished as another.
  auto finish = [this](const ChainLink& link, Expr operand) {
    switch (link.expr.tag()) {
      case ETag::e_binary:
        return finishBinary(link.expr, operand);
      case ETag::e_dot:
        return finishDot(link.expr, link.use(), operand);
      case ETag::e_index:
        return finishIndex(link, operand);
      case ETag::e_call:
        return finishCall(link.expr, operand);
      default: {
        Expr tagged = link.expr;
        // The tag is stored before the parts are visited, so the tag's names are bound ahead of
        // those in the substitutions.
        tagged.as<E::Template>()->tag = operand;
        return finishTemplate(tagged);
      }
    }
  };

  ChainLink link;
  link.expr = expr;
  link.in = in;
  // Templates come here at any depth, and visitDot sends its special accesses; below the limit
  // they recurse for one link, as visitLink does.
  if (chain_recursion < kChainRecursion) {
    if (!enter(link)) return link.expr;
    chain_recursion++;
    Expr operand = visitExprInOut(link.operand, link.operand_in);
    chain_recursion--;
    return finish(link, operand);
  }

  // chain_links is shared by nested runs: a finish step may visit an argument that holds a long
  // chain of its own. Each run pops back to its own base and leaves the outer run's links alone.
  const size_t base = chain_links.size();
  // For `a.b.c.d` past the limit the loop pushes `.d`, `.c` and `.b`, then visits `a`; the loop
  // below finishes `.b`, `.c` and `.d` in that order.
  for (;;) {
    // A node finished on entry is not pushed: its value is the operand of the link pushed before
    // it.
    if (!enter(link)) {
      expr = link.expr;
      break;
    }
    chain_links.push_back(link);
    expr = link.operand;
    in = link.operand_in;
    // The first operand that is not a link ends the descent and gets an ordinary visit.
    if (!isChainLink(expr.tag())) {
      expr = visitExprInOut(expr, in);
      break;
    }
    visit_prefetch::recordAhead(expr);
    visit_prefetch::sourceAhead(source.contents, expr.loc.start);
    // Starts from an empty link, since not every enter step sets the call and delete flags, and
    // those of the link above must not carry over.
    link = ChainLink{};
    link.expr = expr;
    link.in = in;
  }
  while (chain_links.size() > base) {
    // Copied and popped before finishing, because the finish step can push new links into the same
    // storage.
    const ChainLink done = chain_links.back();
    chain_links.pop_back();
    expr = finish(done, expr);
  }
  return expr;
}

// Serves array literals and destructuring patterns alike; in.assign_target tells them apart and is
// handed down, so that the names in `[a, [b]] = c` are seen as written.
VISIT_TEMPLATE
Expr VISIT_PARSER::visitArray(Expr expr, ExprIn in) {
  auto* e = expr.as<E::Array>();
  // `[...a,]` is fine as a literal but not as a pattern. The error covers the comma's one
  // character, and the visit goes on.
  if (in.assign_target != AssignTarget::none && e->comma_after_spread) {
    (void)log.addRangeError(&source, logger::Range{*e->comma_after_spread, 1},
                            "Unexpected \",\" after rest pattern");
  }
  for (auto& item : e->items) {
    switch (item.tag()) {
      case ETag::e_missing:
        break;
      // The spread node stays and its operand takes the target: in `[...rest] = x` the name `rest`
      // is written.
      case ETag::e_spread: {
        auto* spread = item.as<E::Spread>();
        spread->value = visitExprInOut(spread->value, ExprIn{.assign_target = in.assign_target});
        break;
      }
      case ETag::e_binary: {
        auto* b = item.as<E::Binary>();
        // In the pattern `[a = 1] = b` the `=` gives a default: `a` is written and `1` is read.
        if (b->op == Code::assign && in.assign_target != AssignTarget::none) {
          b->left = visitExprInOut(b->left, ExprIn{.assign_target = AssignTarget::replace});
          b->right = visitExpr(b->right);
          break;
        }
        item = visitExprInOut(item, ExprIn{.assign_target = in.assign_target});
        break;
      }
      default:
        item = visitExprInOut(item, ExprIn{.assign_target = in.assign_target});
        break;
    }
  }
  return expr;
}

VISIT_TEMPLATE
Expr VISIT_PARSER::visitNew(Expr expr) {
  // No call mark is set for the target, so `new module.require(x)` is not rewritten the way the
  // call `module.require(x)` is.
  auto* e = expr.as<E::New>();
  e->target = visitExpr(e->target);
  for (auto& arg : e->args) arg = visitExpr(arg);
  return expr;
}

VISIT_TEMPLATE
Expr VISIT_PARSER::visitImportMeta(Expr expr, ExprIn in) {
  // Defines are filed under their last name, so `import.meta` is looked up as "meta"; the match
  // then checks the full path, and the first matching entry wins.
  if (const auto* list = define ? define->dots.get("meta") : nullptr) {
    for (const defines::DotDefine& entry : *list) {
      if (isDotDefineMatch(expr, entry.parts)) {
        return valueForDefine(expr.loc, in.assign_target, false, entry.data);
      }
    }
  }
  // Comes after the defines, so a define for `import.meta` takes precedence. The use is counted on
  // the symbol that replaces the node.
  if (import_meta_ref) {
    recordUsage(*import_meta_ref);
    return Expr::alloc(E::Identifier{*import_meta_ref}, expr.loc);
  }
  return expr;
}

VISIT_TEMPLATE
Expr VISIT_PARSER::finishTemplate(Expr expr) {
  auto* e = expr.as<E::Template>();
  for (E::TemplatePart& part : e->parts) part.value = visitExpr(part.value);
  return expr;
}

VISIT_TEMPLATE
Expr VISIT_PARSER::visitImportCall(Expr expr) {
  auto* e = expr.as<E::Import>();
  // Both marks are read before the argument is visited, since an await or a call inside it would
  // overwrite them.
  bool is_await_target = await_target == expr.data.ptr();
  // has_catch means something only while next_target is this very node. It is set for
  // `import(x).catch(f)` and, because of the second argument, for `import(x).then(f, g)`.
  bool is_then_catch_target = then_catch_chain.has_catch && then_catch_chain.next_target == expr.data.ptr();
  e->expr = visitExpr(e->expr);
  return transposeImport(e->expr, expr.loc, is_await_target, is_then_catch_target);
}

VISIT_TEMPLATE
Expr VISIT_PARSER::visitThis(Expr expr) {
  // A nested `this`, as in the member values that visitClass visits, belongs to the inner body and
  // stays.
  if (is_this_nested) return expr;
  // At the top level of an ES module `this` is undefined; in a CommonJS module it is the exports
  // object, so `this.x = 1` becomes `exports.x = 1`. exports_ref must therefore be set whenever
  // esm is false.
  if (esm) return Expr::init(ETag::e_undefined, expr.loc);
  recordUsage(*exports_ref);
  return Expr::alloc(E::Identifier{*exports_ref}, expr.loc);
}

VISIT_TEMPLATE
void VISIT_PARSER::bindPrivateName(Expr private_name) {
  auto* e = private_name.as<E::PrivateIdentifier>();
  // Until this call the node's ref leads to the name's text, and afterwards to the symbol, so the
  // name must be read first and a node bound just once.
  std::string_view name = loadNameFromRef(e->ref);
  FindSymbolResult found = findSymbol(private_name.loc, name);
  e->ref = found.ref;
  // The ref is stored even when the found symbol is not a private one; the error is logged and the
  // visit continues.
  if (!Symbol::isKindPrivate(symbolOf(found.ref).kind)) {
    log.addRangeErrorFmt(&source, logger::Range{private_name.loc, static_cast<int32_t>(name.size())},
                         "Private name \"{}\" must be declared in an enclosing class", name);
  }
}

VISIT_TEMPLATE
Expr VISIT_PARSER::visitUnary(Expr expr, ExprIn) {
  auto* e = expr.as<E::Unary>();
  switch (e->op) {
    case Code::typeof_: {
      e->value = visitExpr(e->value);
      // Asked after the operand's visit, so an operand that a define or a fold turned into a
      // literal is judged by its new kind.
      if (auto name = SideEffects::toTypeof(e->value.tag())) {
        return Expr::alloc(E::String::init(*name), expr.loc);
      }
      return expr;
    }
    case Code::delete_: {
      // Set ahead of the visit, which asks for it. Property accesses compare node pointers; an
      // identifier is marked by a flag and its location. The mark keeps defines from replacing
      // what is being deleted.
      delete_target = e->value.data.ptr();
      has_delete_identifier = e->value.is<E::Identifier>();
      delete_identifier_loc = e->value.loc;
      e->value = visitExprInOut(e->value, ExprIn{.has_chain_parent = true});
      // Cleared at once, so that an identifier visited later is not taken for the operand of this
      // delete.
      has_delete_identifier = false;
      return expr;
    }
    default:
      break;
  }
  // These operators read and write their operand, so `a++` on a constant or an import is reported
  // like an assignment.
  bool is_update = e->op == Code::pre_decrement || e->op == Code::pre_increment || e->op == Code::post_decrement ||
                   e->op == Code::post_increment;
  e->value = visitExprInOut(e->value, ExprIn{.assign_target = is_update ? AssignTarget::update : AssignTarget::none});
  switch (e->op) {
    case Code::plus:
      // Unlike the binary arithmetic in finishBinary, the signs fold whether or not
      // should_fold_numeric_constants is set.
      if (auto n = SideEffects::toNumber(e->value)) return Expr::alloc(E::Number{*n}, expr.loc);
      return expr;
    case Code::minus:
      // Negating the double keeps the sign of zero: `-0` stays negative zero.
      if (auto n = SideEffects::toNumber(e->value)) return Expr::alloc(E::Number{-*n}, expr.loc);
      return expr;
    case Code::not_: {
      // The operand goes away with the fold, so it must be free of effects:
      // `![f()]` keeps the call.
      SideEffects::Result r = SideEffects::toBoolean(e->value);
      if (r.ok && r.side_effects == SideEffects::Effects::no_side_effects) {
        return Expr::initBoolean(!r.value, expr.loc);
      }
      if (auto simpler = Expr::maybeSimplifyNot(e->value)) return *simpler;
      return expr;
    }
    case Code::void_:
      // `void` gives undefined whatever its operand is, so an operand that can be removed goes
      // away; one that must run keeps the node.
      if (exprCanBeRemovedIfUnused(e->value)) return Expr::init(ETag::e_undefined, expr.loc);
      return expr;
    default:
      return expr;
  }
}

VISIT_TEMPLATE
[[gnu::always_inline]] inline bool VISIT_PARSER::enterBinary(ChainLink& link) {
  Expr expr = link.expr;
  auto* e = expr.as<E::Binary>();
  // In `#x in obj` the left side is a name and not a value, so there is no first operand to
  // descend into: the name is bound, the right side visited, and the node is finished here.
  if (e->left.tag() == ETag::e_private_identifier && e->op == Code::in) {
    bindPrivateName(e->left);
    e->right = visitExpr(e->right);
    return false;
  }

  // `a = 1` replaces its target and `a += 1` also reads it; for other operators the left side is a
  // plain read. Patterns pass the mark on to the names inside them.
  AssignTarget left_target = AssignTarget::none;
  if (e->op == Code::assign) {
    left_target = AssignTarget::replace;
  } else if (isCompoundAssign(e->op)) {
    left_target = AssignTarget::update;
  }
  link.operand = e->left;
  link.operand_in = ExprIn{.assign_target = left_target};
  return true;
}

VISIT_TEMPLATE
[[gnu::always_inline]] inline Expr VISIT_PARSER::finishBinary(Expr expr, Expr left) {
  auto* e = expr.as<E::Binary>();
  e->left = left;

  bool right_is_dead = false;
  switch (e->op) {
    case Code::or_: {
      SideEffects::Result r = SideEffects::toBoolean(e->left);
      right_is_dead = r.ok && r.value;
      break;
    }
    case Code::and_: {
      SideEffects::Result r = SideEffects::toBoolean(e->left);
      right_is_dead = r.ok && !r.value;
      break;
    }
    case Code::nullish: {
      SideEffects::Result r = SideEffects::toNullOrUndefined(e->left);
      // For this call r.value means that the operand is null or undefined, so a known false makes
      // the right side unreachable.
      right_is_dead = r.ok && !r.value;
      break;
    }
    default:
      break;
  }
  // Saved and restored rather than cleared: the whole expression may already lie in dead code, and
  // that must hold after the right side.
  bool was_dead = is_control_flow_dead;
  if (right_is_dead) is_control_flow_dead = true;
  e->right = visitExpr(e->right);
  is_control_flow_dead = was_dead;

  bool is_equality = e->op == Code::loose_equal || e->op == Code::loose_not_equal || e->op == Code::strict_equal ||
                     e->op == Code::strict_not_equal;
  // A literal has no effects, so the swap changes no order of evaluation. `undefined != x` becomes
  // `x != undefined`, which puts the literal where the rewrite to null below looks for it.
  if (is_equality && isPrimitiveLiteral(e->left.tag()) && !isPrimitiveLiteral(e->right.tag())) {
    std::swap(e->left, e->right);
  }

  // Asked after both sides are visited, so folds build on each other: in `1 + 2 * 3` the right
  // side is already 6, and the sum folds to 7.
  auto bothNumbers = [&] { return e->left.tag() == ETag::e_number && e->right.tag() == ETag::e_number; };
  auto fold = [&](double value) { return Expr::alloc(E::Number{value}, expr.loc); };
  switch (e->op) {
    case Code::add:
    case Code::subtract:
    case Code::multiply:
    case Code::divide:
    case Code::remainder:
    case Code::power: {
      if (!should_fold_numeric_constants || !bothNumbers()) return expr;
      double a = e->left.number(), b = e->right.number();
      switch (e->op) {
        case Code::add: return fold(a + b);
        case Code::subtract: return fold(a - b);
        case Code::multiply: return fold(a * b);
        // Doubles divide as JavaScript numbers do: `1 / 0` folds to Infinity and `0 / 0` to NaN.
        case Code::divide: return fold(a / b);
        case Code::remainder: return fold(jsRemainder(a, b));
        default: return fold(std::pow(a, b));
      }
    }
    case Code::loose_equal:
    case Code::strict_equal: {
      SideEffects::Equality eq = SideEffects::eql(e->left, e->right);
      // When eq.ok is false the comparison cannot be decided here, and the node stays for run
      // time.
      if (eq.ok) return Expr::initBoolean(eq.equal, expr.loc);
      return expr;
    }
    case Code::loose_not_equal:
    case Code::strict_not_equal: {
      SideEffects::Equality eq = SideEffects::eql(e->left, e->right);
      if (eq.ok) return Expr::initBoolean(!eq.equal, expr.loc);
      // A loose comparison treats null and undefined alike, so `x != undefined` may become `x !=
      // null`. The strict operator tells them apart and is left out.
      if (e->op == Code::loose_not_equal && e->right.tag() == ETag::e_undefined) {
        e->right = Expr::init(ETag::e_null, e->right.loc);
      }
      return expr;
    }
    case Code::nullish: {
      SideEffects::Result r = SideEffects::toNullOrUndefined(e->left);
      // The left node itself is the result, with any effects it has. The right side can be dropped
      // because its names were visited as dead and counted no uses.
      if (r.ok && !r.value) return e->left;
      return expr;
    }
    case Code::or_: {
      SideEffects::Result r = SideEffects::toBoolean(e->left);
      // Returns the operand and not a boolean: `"a" || b` has the value "a", and by the same rule
      // `0 && b` below has the value 0.
      if (r.ok && r.value) return e->left;
      return expr;
    }
    case Code::and_: {
      SideEffects::Result r = SideEffects::toBoolean(e->left);
      if (r.ok && !r.value) return e->left;
      return expr;
    }
    default:
      return expr;
  }
}

VISIT_TEMPLATE
[[gnu::always_inline]] inline typename VISIT_PARSER::ExprIn VISIT_PARSER::enterCall(Expr expr) {
  auto* e = expr.as<E::Call>();
  call_target = e->target.data.ptr();
  // Compares with this call before next_target moves on. For `import(x).then(f).catch(g)`: the
  // outer call points at `.catch`, which sets has_catch and points at the inner call; this line
  // keeps the flag there, `.then` passes it on, and the import finds it set.
  then_catch_chain.has_catch = then_catch_chain.next_target == expr.data.ptr() && then_catch_chain.has_catch;
  then_catch_chain.next_target = e->target.data.ptr();
  // A second argument of `then` handles rejections as `catch` does; enterDot reads this once it
  // knows the method's name.
  then_catch_chain.has_multiple_args = e->args.size() >= 2;

  // The target is told of a chain parent when it is itself part of an optional chain, as in
  // `a?.b()`, or when the call is, as in `a?.()`.
  bool chain_continues = false;
  if (e->target.tag() == ETag::e_dot) {
    chain_continues = e->target.as<E::Dot>()->optionalChain().has_value();
  } else if (e->target.tag() == ETag::e_index) {
    chain_continues = e->target.as<E::Index>()->optional_chain.has_value();
  }
  return ExprIn{.has_chain_parent = chain_continues || e->optional_chain.has_value()};
}

VISIT_TEMPLATE
[[gnu::always_inline]] inline Expr VISIT_PARSER::finishCall(Expr expr, Expr target) {
  auto* e = expr.as<E::Call>();
  e->target = target;
  // After the target and from left to right, as the call evaluates them.
  for (auto& arg : e->args) arg = visitExpr(arg);

  // `eval(...)` as written is a direct eval: it sees the local scope, so it
  // must print as written, and the names it may reach stay as they are.
  if (!e->optional_chain && e->target.tag() == ETag::e_identifier) {
    Ref ref = e->target.identifierRef();
    // The ref must belong to a symbol before symbolOf may look it up; a slice of the source or the
    // reserved highest index does not. An optional call `eval?.(x)` is left out above because the
    // language makes it indirect.
    if (!ref.isSourceContentsSlice() && ref.sourceIndex() != Ref::max_index && symbolOf(ref).original_name == "eval") {
      e->is_direct_eval = true;
      // Marks every scope up to the root, since the evaluated text can name variables from any of
      // them.
      for (Scope* scope = current_scope; scope != nullptr; scope = scope->parent) scope->contains_direct_eval = true;
    }
  }

  if (!e->optional_chain && e->target.tag() == ETag::e_identifier &&
      env_require_ref && e->target.identifierRef().eql(*env_require_ref)) {
    // `module.require("x")` arrives here too, because finishDot has already turned its target into
    // this identifier. Just one argument is handed on; with any other count the call stays and a
    // debug message is logged.
    if (e->args.size() == 1) return transposeRequire(e->args[0], expr.loc);
    (void)log.addRangeDebug(&source, rangeOfIdentifier(expr.loc),
                            "This call to \"require\" will not be bundled because it has multiple arguments");
  }
  return expr;
}

VISIT_TEMPLATE
[[gnu::always_inline]] inline bool VISIT_PARSER::enterDot(ChainLink& link) {
  Expr expr = link.expr;
  ExprIn in = link.in;
  auto* e = expr.as<E::Dot>();
  // Read now and kept in the link: by the finish step, the visits below have moved both pointers
  // on.
  bool is_call_target = call_target == expr.data.ptr();
  bool is_delete_target = delete_target == expr.data.ptr();
  link.is_call_target = is_call_target;
  link.is_delete_target = is_delete_target;

  // The name filter comes before the table lookup, so an access whose name ends no define costs
  // one cheap test.
  if (const auto* list = define && define_dot_names->mayContain(e->name) ? define->dots.get(e->name) : nullptr) {
    for (const defines::DotDefine& entry : *list) {
      // The names in the target are compared unbound, so this must come before the target's visit.
      if (!isDotDefineMatch(expr, entry.parts)) continue;
      if (!entry.data.valueless) {
        // A define replaces reads; a write keeps the property the code
        // assigns to.
        if (in.assign_target == AssignTarget::none && !is_delete_target) {
          // The target is left unvisited, so replacing `process.env.NODE_ENV` counts no use of
          // `process`.
          link.expr = valueForDefine(expr.loc, in.assign_target, is_delete_target, entry.data);
          return false;
        }
      } else {
        // An entry without a value replaces nothing; it only marks the access for later removal
        // when unused, and the visit goes on as usual.
        if (entry.data.removable_if_unused) e->setRemovableIfUnused(true);
        if (entry.data.call_unwrappable_if_unused && !options.ignore_pure_annotations) {
          e->setCallUnwrappableIfUnused(true);
        }
      }
      break;
    }
  }

  // Both conditions are needed: in `p.then` without a call no handler is attached.
  if (is_call_target && then_catch_chain.next_target == expr.data.ptr()) {
    if (e->name == "then") {
      then_catch_chain.next_target = e->target.data.ptr();
      // `then` passes on a handler found further out and adds its own when it has two arguments.
      then_catch_chain.has_catch = then_catch_chain.has_catch || then_catch_chain.has_multiple_args;
      then_catch_chain.has_multiple_args = false;
    } else if (e->name == "catch") {
      then_catch_chain.next_target = e->target.data.ptr();
      then_catch_chain.has_catch = true;
      then_catch_chain.has_multiple_args = false;
    }
  }

  link.operand = e->target;
  link.operand_in = ExprIn{.has_chain_parent = e->optionalChain() == OptionalChain::continuation};
  return true;
}

VISIT_TEMPLATE
[[gnu::always_inline]] inline Expr VISIT_PARSER::finishDot(Expr expr, AccessUse use, Expr target) {
  auto* e = expr.as<E::Dot>();
  e->target = target;
  // A link of an optional chain keeps its form: `ns?.a` is not rewritten, though `ns.a` may be.
  if (e->optionalChain()) return expr;
  // A quick test before the larger function. It must let through every access that
  // maybeRewritePropertyAccess would rewrite, or that rewrite is silently lost.
  if (!mayRewritePropertyAccess(e->target, use.is_call_target)) return expr;
  if (auto rewritten = maybeRewritePropertyAccess(expr.loc, use.assign_target, use.is_delete_target, e->target,
                                                  e->name, e->name_loc, use.is_call_target)) {
    return *rewritten;
  }
  return expr;
}

VISIT_TEMPLATE
[[gnu::always_inline]] inline void VISIT_PARSER::enterIndex(ChainLink& link) {
  Expr expr = link.expr;
  auto* e = expr.as<E::Index>();
  // Saved for finishIndex, because the target's visit may set both pointers anew.
  link.is_call_target = call_target == expr.data.ptr();
  link.is_delete_target = delete_target == expr.data.ptr();
  link.operand = e->target;
  link.operand_in = ExprIn{.has_chain_parent = e->optional_chain == OptionalChain::continuation};
}

VISIT_TEMPLATE
[[gnu::always_inline]] inline Expr VISIT_PARSER::finishIndex(const ChainLink& link, Expr target) {
  Expr expr = link.expr;
  ExprIn in = link.in;
  bool is_call_target = link.is_call_target;
  bool is_delete_target = link.is_delete_target;
  auto* e = expr.as<E::Index>();
  e->target = target;
  if (e->index.tag() == ETag::e_private_identifier) {
    // `obj.#x` binds its private name as `#x in obj` does.
    bindPrivateName(e->index);
  } else {
    e->index = visitExpr(e->index);
  }

  // `ns["a"]` is handled like `ns.a`. The test follows the index's visit, so an index that became
  // a string there counts as well.
  if (!e->optional_chain && e->index.tag() == ETag::e_string && mayRewritePropertyAccess(e->target, is_call_target)) {
    std::string_view name = e->index.as<E::String>()->string(allocator);
    if (auto rewritten = maybeRewritePropertyAccess(expr.loc, in.assign_target, is_delete_target, e->target, name,
                                                    e->index.loc, is_call_target)) {
      return *rewritten;
    }
  }
  // Reached when no rewrite applied, for example `ns[key] = 1` with a key known only at run time.
  // The write is reported on the import itself.
  if ((in.assign_target != AssignTarget::none || is_delete_target) && e->target.tag() == ETag::e_identifier) {
    const Symbol& symbol = symbolOf(e->target.identifierRef());
    if (symbol.kind == Symbol::Kind::import_) {
      log.addRangeErrorFmt(&source, rangeOfIdentifier(e->target.loc),
                           "Cannot assign to property on import \"{}\"", symbol.original_name);
    }
  }
  return expr;
}

// Most identifiers are plain reads of a name bound in a scope around: they
// are bound and counted here, in a small frame, and the rest goes to
// finishIdentifier.
VISIT_TEMPLATE
Expr VISIT_PARSER::visitIdentifier(Expr expr, ExprIn in) {
  // An identifier holds its ref either in the node word or in a separate record. The bit tells
  // which, and each form has its own copy of the code.
  if (expr.data.bits() & E::Identifier::inline_bit) [[likely]] return visitIdentifierAs<true>(expr, in);
  return visitIdentifierInRecord(expr, in);
}

// Kept as a function of its own because visitIdentifierAs is inlined wherever it is used: the
// rarer copy then stays out of visitIdentifier.
VISIT_TEMPLATE
Expr VISIT_PARSER::visitIdentifierInRecord(Expr expr, ExprIn in) { return visitIdentifierAs<false>(expr, in); }

// The form of the node is known in each copy, which then reads and binds
// the ref without asking it.
VISIT_TEMPLATE
template <bool in_node_word>
[[gnu::always_inline]] inline Expr VISIT_PARSER::visitIdentifierAs(Expr expr, ExprIn in) {
  // Must come before the binding below, which overwrites the text reference this name is read
  // from.
  std::string_view name = in_node_word ? loadNameFromNodeWord(expr.data.bits()) : loadNameFromRef(expr.identifierRef());

  // The quick filter on the name runs first, so the scope and the exact table are asked for few
  // names.
  if (js_lexer_tables::mayBeStrictModeReservedWord(name) && current_scope->isStrictMode() &&
      js_lexer_tables::isStrictModeReservedWord(name)) {
    markStrictModeFeature(StrictModeFeature::reserved_word, rangeOfIdentifier(expr.loc), name);
  }
  const uint64_t ref_bits = boundRefBits(name);
  // No binding was found the fast way; the slow lookup also tells whether a `with` lies between.
  if (ref_bits == Ref::none_bits) [[unlikely]] return visitUnboundIdentifier(expr, in, name);
  expr.setIdentifierRefBits(ref_bits);
  // A member's ref: a symbol of this file, found once for the count and for
  // the kind.
  Symbol& symbol = symbols[innerIndexOf(ref_bits)];
  // Uses in dead code are not counted, so in `false && x` the name is bound but adds nothing to
  // the uses of `x`.
  if (!is_control_flow_dead) recordOwnUsage(symbol, ref_bits);
  // Asked anew for each identifier, because property accesses add import items while the visit
  // runs.
  bool rewrites_none = is_import_item.empty();
  if constexpr (typescript) rewrites_none = rewrites_none && is_exported_inside_namespace.empty();
  // Writes, deletes and unbound names need the checks in finishIdentifier: constants, imports and
  // defines.
  if (rewrites_none && in.assign_target == AssignTarget::none && !isDeleteTargetIdentifier(expr) &&
      symbol.kind != Symbol::Kind::unbound) {
    return expr;
  }
  return finishIdentifier(expr, in, false, name);
}

VISIT_TEMPLATE
Expr VISIT_PARSER::visitUnboundIdentifier(Expr expr, ExprIn in, std::string_view name) {
  NameBindings::Found found = lookupNameSlow(expr.loc, name);
  expr.setIdentifierRef(found.ref());
  recordUsageBits(found.ref_bits);
  return finishIdentifier(expr, in, found.inside_with, name);
}

VISIT_TEMPLATE
Expr VISIT_PARSER::finishIdentifier(Expr expr, ExprIn in, bool inside_with, std::string_view name) {
  bool is_delete_target = isDeleteTargetIdentifier(expr);
  // Through `with` the name may read a property of the object, whose getter
  // must still run when the value is unused.
  if (inside_with) {
    // The identifier is a copy: flags set on it take effect when it is written back to the node.
    E::Identifier id = expr.identifier();
    id.setKeepIfUnused(true);
    expr.setIdentifier(id);
  }
  const Symbol& symbol = symbolOf(expr.identifierRef());

  // Covers `a = 1`, `a++` and patterns alike, since all of them arrive with an assign target.
  if (in.assign_target != AssignTarget::none && symbol.kind == Symbol::Kind::constant) {
    log.addRangeErrorFmt(&source, rangeOfIdentifier(expr.loc),
                         "Cannot assign to {} because it is a constant", name);
  }

  std::optional<std::string_view> binding_name;
  // Defines replace globals only: not a name declared in the file, one that a `with` object may
  // supply, or the operand of a delete.
  if (symbol.kind == Symbol::Kind::unbound && !inside_with && !is_delete_target) {
    if (const defines::DefineData* data =
            define && define_identifier_names->mayContain(name) ? define->identifiers.get(name) : nullptr) {
      if (!data->valueless) {
        bool value_is_identifier = data->value.tag() == ETag::e_identifier;
        // With `X` defined as `5`, a read of `X` becomes `5`, but `X = 1` stays, since a literal
        // cannot be written. With `X` defined as the name `Y`, `X = 1` becomes `Y = 1`.
        if (in.assign_target == AssignTarget::none || value_is_identifier) {
          // The replaced identifier's use goes with it.
          ignoreUsage(expr.identifierRef());
          return valueForDefine(expr.loc, in.assign_target, is_delete_target, *data);
        }
        binding_name = data->identifier_text;
      }
      // Without a replacement the define's flags still go onto the identifier.
      E::Identifier id = expr.identifier();
      if (data->removable_if_unused) id.setRemovableIfUnused(true);
      if (data->call_unwrappable_if_unused && !options.ignore_pure_annotations) id.setCallUnwrappableIfUnused(true);
      expr.setIdentifier(id);
    }
  }
  // A plain read of a name that no import or namespace export rewrites is
  // the node itself, as handleIdentifier would hand it back.
  bool rewrites_none = is_import_item.empty();
  if constexpr (typescript) rewrites_none = rewrites_none && is_exported_inside_namespace.empty();
  if (rewrites_none && !binding_name && in.assign_target == AssignTarget::none && !is_delete_target) return expr;
  return handleIdentifier(expr.loc, expr.identifier(), binding_name,
                          IdentifierOpts{.assign_target = in.assign_target,
                                         .is_delete_target = is_delete_target,
                                         .was_originally_identifier = true,
                                         .node = &expr});
}

VISIT_TEMPLATE
Expr VISIT_PARSER::handleIdentifier(logger::Loc loc, E::Identifier ident, std::optional<std::string_view> binding_name,
                                    IdentifierOpts opts) {
  Ref ref = ident.ref();
  // Reported for the name itself, as in `a = 1` after `import { a } from "m"`; the node is still
  // built so that the visit can go on.
  if ((opts.assign_target != AssignTarget::none || opts.is_delete_target) && !ref.isNull() &&
      symbolOf(ref).kind == Symbol::Kind::import_) {
    log.addRangeErrorFmt(&source, rangeOfIdentifier(loc), "Cannot assign to import \"{}\"",
                         symbolOf(ref).original_name);
  }
  // Comes before the namespace rewrite: an import item turns into its own kind of node, which
  // records whether the source had a bare name or `ns.a`.
  if (is_import_item.contains(ref)) {
    return Expr::alloc(E::ImportIdentifier{.ref = ref, .was_originally_identifier = opts.was_originally_identifier},
                       loc);
  }
  if constexpr (typescript) {
    // Inside a namespace its exported members live on the namespace object, so a bare `x` becomes
    // `N.x`, unless its value is a known enum number.
    if (const Ref* mapped = is_exported_inside_namespace.get(ref)) {
      Ref ns = *mapped;
      std::string_view name = symbolOf(ref).original_name;
      auto values = known_enum_values.find(ns);
      if (values != known_enum_values.end()) {
        auto value = values->second->find(name);
        if (value != values->second->end()) {
          // Takes back the use counted when the name was bound, since the number no longer refers
          // to it.
          ignoreUsage(ref);
          return Expr::alloc(E::Number{value->second}, loc);
        }
      }
      // Moves the use from the member to the namespace, which is what the new access reads.
      ignoreUsage(ref);
      recordUsage(ns);
      return Expr::alloc(E::Dot{.target = Expr::alloc(E::Identifier{ns}, loc), .name = name, .name_loc = loc},
                         loc);
    }
  }
  if (binding_name) ident.setRef(findSymbol(loc, *binding_name).ref);
  // The identifier's own node, now bound, stays with the define's flags.
  if (opts.node == nullptr) return Expr::alloc(E::Identifier{ident.ref()}, loc);
  Expr node = *opts.node;
  if (binding_name) node.setIdentifier(ident);
  return node;
}

VISIT_TEMPLATE
Expr VISIT_PARSER::valueForDefine(logger::Loc loc, AssignTarget assign_target, bool is_delete_target,
                                  const defines::DefineData& data) {
  if (data.value.tag() == ETag::e_identifier) {
    // The identifier of a define refers to no symbol: bind it by name here.
    std::string_view name = data.identifier_text ? *data.identifier_text : std::string_view{};
    // Looked up from the place of use, so the name means what it would mean if written there.
    FindSymbolResult found = findSymbol(loc, name);
    Expr result = handleIdentifier(loc, E::Identifier{found.ref}, std::nullopt,
                                   IdentifierOpts{.assign_target = assign_target,
                                                  .is_delete_target = is_delete_target,
                                                  .was_originally_identifier = true});
    // handleIdentifier may have returned an import item or a namespace access instead, and those
    // do not take this flag.
    if (result.is<E::Identifier>()) {
      E::Identifier id = result.identifier();
      id.setRemovableIfUnused(data.removable_if_unused);
      result.setIdentifier(id);
    }
    return result;
  }
  // The value comes from the define, and the location is that of the code it replaces.
  return Expr{loc, data.value};
}

VISIT_TEMPLATE
bool VISIT_PARSER::isDotDefineMatch(Expr expr, std::span<const std::string_view> parts) {
  // Counts the parts still to match, from the right. For `process.env.NODE_ENV` it starts at 3,
  // drops to 2 after `NODE_ENV` and to 1 after `env`, and the identifier must then be `process`.
  size_t left = parts.size();
  for (;;) {
    switch (expr.tag()) {
      case ETag::e_dot: {
        auto* e = expr.as<E::Dot>();
        // One part left must be the root, so `a.process.env` fails against `process.env`: after
        // `.env`, another access stands where the root should be. Links of an optional chain do
        // not match either.
        if (e->optionalChain() || left < 2 || e->name != parts[left - 1]) return false;
        left--;
        expr = e->target;
        continue;
      }
      case ETag::e_identifier: {
        // More than one part left means that the code is shorter than the define, as
        // `env.NODE_ENV` is.
        if (left != 1) return false;
        // Reads the name out of an identifier that is not bound yet, so the match has to run
        // before the target is visited.
        std::string_view name = loadNameFromRef(expr.identifierRef());
        if (name != parts[0]) return false;
        // Only a global of that name matches: a local `process` is the
        // user's own. The lookup counts no use: the target is visited (and
        // counted) on its own when the define does not apply.
        NameBindings::Found found = lookupName(expr.loc, name);
        return !found.inside_with && symbolOfBits(found.ref_bits).kind == Symbol::Kind::unbound;
      }
      case ETag::e_import_meta:
        // This one node stands for two parts: for `import.meta.env` the count is 2 once `env` is
        // matched.
        return left == 2 && parts[0] == "import" && parts[1] == "meta";
      default:
        return false;
    }
  }
}

VISIT_TEMPLATE
std::optional<Expr> VISIT_PARSER::maybeRewritePropertyAccess(logger::Loc loc, AssignTarget assign_target,
                                                             bool is_delete_target, Expr target, std::string_view name,
                                                             logger::Loc, bool is_call_target) {
  // Here the target has been visited, so its ref is a symbol; a target that became another kind of
  // node has nothing to look up.
  if (target.tag() != ETag::e_identifier) return std::nullopt;
  Ref ref = target.identifierRef();

  if (ImportItemsMap* items = import_items_for_namespace.get(ref)) {
    LocRef item;
    // The first access to `ns.a` creates a symbol for the item; later ones share it, so all uses
    // of `a` are counted together.
    if (const LocRef* existing = items->get(name)) {
      item = *existing;
    } else {
      // One copy in the parser's allocator serves as both the symbol's name and the map's key, so
      // neither depends on the storage of the name passed in.
      std::string_view stored = allocator.dupString(name);
      Ref item_ref = newSymbol(Symbol::Kind::import_, stored);
      addGeneratedSymbol(module_scope, item_ref);
      item = LocRef{loc, item_ref};
      items->put(allocator, stored, item);
      // Without this entry handleIdentifier would return a plain identifier instead of an import
      // item.
      is_import_item.put(allocator, item_ref, true);
    }
    // The use moves from the namespace to the item: a namespace that is read through rewritten
    // accesses alone keeps no use of its own.
    ignoreUsage(ref);
    recordUsage(*item.ref);
    return handleIdentifier(loc, E::Identifier{*item.ref}, std::nullopt,
                            IdentifierOpts{.assign_target = assign_target, .is_delete_target = is_delete_target});
  }

  // Only the called form is rewritten; `const r = module.require` keeps its access. finishCall
  // then recognizes the new identifier as require.
  if (is_call_target && module_ref && env_require_ref && ref.eql(*module_ref) && name == "require") {
    ignoreUsage(*module_ref);
    recordUsage(*env_require_ref);
    return Expr::alloc(E::Identifier{*env_require_ref}, loc);
  }

  if constexpr (typescript) {
    auto values = known_enum_values.find(ref);
    if (values != known_enum_values.end()) {
      auto value = values->second->find(name);
      // With `enum E { A = 2 }`, `E.A` becomes `2` and the use of `E` is taken back. A member
      // without a known number keeps its access.
      if (value != values->second->end()) {
        ignoreUsage(ref);
        return Expr::alloc(E::Number{value->second}, loc);
      }
    }
  }
  return std::nullopt;
}

VISIT_TEMPLATE
Expr VISIT_PARSER::visitIf(Expr expr, ExprIn) {
  auto* e = expr.as<E::If>();
  // Read first, because calls in the test and the branches overwrite call_target.
  bool is_call_target = call_target == expr.data.ptr();
  e->test_ = SideEffects::simplifyBoolean(visitExpr(e->test_));
  SideEffects::Result r = SideEffects::toBoolean(e->test_);
  if (!r.ok) {
    e->yes = visitExpr(e->yes);
    e->no = visitExpr(e->no);
    return expr;
  }
  // The branch that cannot run is visited as well, so its names are bound but add no uses. Both
  // cases keep the order yes, then no, which is why the flag is switched in between.
  bool was_dead = is_control_flow_dead;
  if (r.value) {
    e->yes = visitExpr(e->yes);
    is_control_flow_dead = true;
    e->no = visitExpr(e->no);
  } else {
    is_control_flow_dead = true;
    e->yes = visitExpr(e->yes);
    is_control_flow_dead = was_dead;
    e->no = visitExpr(e->no);
  }
  is_control_flow_dead = was_dead;
  // A test with a known result may still have work to do: `[f()] ? a : b` is true, but dropping
  // the test would drop the call.
  if (r.side_effects != SideEffects::Effects::no_side_effects) return expr;
  Expr taken = r.value ? e->yes : e->no;
  if (is_call_target && (taken.tag() == ETag::e_dot || taken.tag() == ETag::e_index)) {
    // `(0, a.b)()` keeps `this` undefined in the call, as the conditional did.
    return Expr::joinWithComma(Expr::alloc(E::Number{0}, expr.loc), taken);
  }
  return taken;
}

VISIT_TEMPLATE
Expr VISIT_PARSER::visitObject(Expr expr, ExprIn in) {
  auto* e = expr.as<E::Object>();
  if (in.assign_target != AssignTarget::none && e->comma_after_spread) {
    (void)log.addRangeError(&source, logger::Range{*e->comma_after_spread, 1}, "Unexpected \",\" after rest pattern");
  }
  bool has_proto = false;
  for (G::Property& property : e->properties) {
    // A spread has no key: `{...a}` goes straight to its value.
    if (property.kind != G::Property::Kind::spread) {
      if (!property.key) {
        // A property without key cannot come out of the parse pass; skip it
        // rather than stop.
        continue;
      }
      property.key = visitExpr(*property.key);
      // Only the plain form `__proto__: x` sets the prototype, so it alone may not repeat. A
      // computed key, a method or a shorthand of that name defines an ordinary property, and a
      // pattern merely reads it.
      if (!property.flags.is_computed && !property.flags.is_method && !property.flags.was_shorthand &&
          in.assign_target == AssignTarget::none && property.key->tag() == ETag::e_string &&
          property.key->as<E::String>()->eql("__proto__")) {
        if (has_proto) {
          (void)log.addRangeError(&source, rangeOfIdentifier(property.key->loc),
                                  "Cannot specify the \"__proto__\" property more than once per object");
        }
        has_proto = true;
      }
    }
    // In the pattern `({ a: b } = c)` the value `b` is what gets written, so the target mark goes
    // to the value and not to the key.
    if (property.value) property.value = visitExprInOut(*property.value, ExprIn{.assign_target = in.assign_target});
    // A default in a destructuring pattern is read, never written.
    if (property.initializer) property.initializer = visitExpr(*property.initializer);
  }
  return expr;
}

// Stays at the end, after the member definitions it instantiates; the bodies are in this source
// file and not in a header.
TOLVIK_INSTANTIATE_PARSER

}  // namespace tolvik::js_parser
