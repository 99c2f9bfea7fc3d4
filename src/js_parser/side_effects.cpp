/*
 * Answers from the syntax tree alone what an expression is known to evaluate to, and what may go
 * when its value is unused. toBoolean, toNullOrUndefined and eql return a value with a flag that
 * says whether it is known, so callers test the flag first. simplifyBoolean and simplifyUnusedExpr
 * return a smaller expression and may rewrite nodes in place, while the removal checks only read
 * the tree. An expression kind that is not recognized gets the cautious answer: unknown, or kept.
 * The checks on identifiers need the symbol table, because reading an unbound name can throw.
 */
#include "js_parser/side_effects.h"

#include <cmath>
#include <string>
#include <vector>

#include "string_immutable/string_immutable.h"

namespace tolvik::js_parser {

using js_ast::Binding;
using js_ast::Expr;
using js_ast::Stmt;
using Code = js_ast::Op::Code;
using ETag = Expr::Tag;
namespace E = js_ast::E;
namespace S = js_ast::S;
namespace B = js_ast::B;

namespace {

constexpr SideEffects::Effects kNone = SideEffects::Effects::no_side_effects;
constexpr SideEffects::Effects kMay = SideEffects::Effects::could_have_side_effects;

// For answers that are certain. Where nothing is certain the methods return an empty Result, whose
// ok flag callers must test before they read the value.
SideEffects::Result known(bool value, SideEffects::Effects effects) { return {effects, true, value}; }

// Arithmetic, comparison, in, instanceof, shift, equality and bitwise
// operators, and the arithmetic, shift and bitwise compound assignments:
// each always gives a number, a bigint, a boolean or a string.
bool alwaysPrimitiveBinary(Code op) {
  // The ranges rest on the declaration order of Op::Code. An operator added between two of these
  // end points counts as giving a primitive, and moving an end point changes the answer for its
  // whole range.
  auto c = static_cast<int>(op);
  return (c >= static_cast<int>(Code::add) && c <= static_cast<int>(Code::strict_not_equal)) ||
         (c >= static_cast<int>(Code::bit_or) && c <= static_cast<int>(Code::bit_xor)) ||
         (c >= static_cast<int>(Code::add_assign) && c <= static_cast<int>(Code::bit_xor_assign));
}

// Compares two literals whose texts may be held in different encodings. Only when both are UTF-16
// are the units compared here, after the lengths, so the loop can index both sides by one counter.
bool stringsEqual(const js_ast::String& a, const js_ast::String& b) {
  const bool a8 = a.isUTF8(), b8 = b.isUTF8();
  if (a8 && b8) return a.utf8() == b.utf8();
  if (a8) return string_immutable::utf16EqlString(b.value().data(), b.value().size(), a.utf8());
  if (b8) return string_immutable::utf16EqlString(a.value().data(), a.value().size(), b.utf8());
  const js_ast::UTF16 av = a.value(), bv = b.value();
  if (av.size() != bv.size()) return false;
  for (size_t i = 0; i < av.size(); i++)
    if (av[i] != bv[i]) return false;
  return true;
}

// A BigInt literal's value in a canonical text: decimal literals as their
// digits without leading zeros, prefixed ones as binary digits without
// leading zeros. Two literals of the same family compare by this text; a
// decimal and a prefixed one are comparable only when both are zero.
struct BigIntValue {
  bool decimal = true;
  std::string digits;  // empty for zero
  // False once a character is not a digit of the literal's base. The digits read up to then stay
  // in place, so they mean nothing unless this is true.
  bool ok = true;
};

BigIntValue canonicalBigInt(std::string_view text) {
  BigIntValue v;
  // A prefix is a 0 followed by something other than a digit. A lone 0 is too short for one and
  // takes the decimal path below, where it leaves no digits. Setting bit 0x20 turns an upper-case
  // letter into lower case, so 0X and 0x are read alike.
  if (text.size() >= 2 && text[0] == '0' && (text[1] | 0x20) != '0' && !(text[1] >= '0' && text[1] <= '9')) {
    v.decimal = false;
    int bits;
    switch (text[1] | 0x20) {
      case 'x': bits = 4; break;
      case 'o': bits = 3; break;
      case 'b': bits = 1; break;
      default: v.ok = false; return v;
    }
    for (char c : text.substr(2)) {
      int d;
      if (c >= '0' && c <= '9') d = c - '0';
      else if ((c | 0x20) >= 'a' && (c | 0x20) <= 'f') d = (c | 0x20) - 'a' + 10;
      else if (c == '_') continue;
      else { v.ok = false; return v; }
      // Letters are read as hex digits whatever the base, so this is where a digit too big for its
      // base is turned down: in 0b2 the digit is 2 and the limit is 1 << 1 = 2.
      if (d >= (1 << bits)) { v.ok = false; return v; }
      // Each digit gives its bits from the highest down, and zeros ahead of the first 1 are
      // skipped. 0x1F gives 1 and then 1111, so 11111, the same text as 0b11111 gives; 0o17 gives
      // 1 and then 111.
      for (int i = bits - 1; i >= 0; i--) {
        char bit = ((d >> i) & 1) ? '1' : '0';
        if (bit == '0' && v.digits.empty()) continue;
        v.digits.push_back(bit);
      }
    }
    return v;
  }
  for (char c : text) {
    if (c == '_') continue;
    if (c < '0' || c > '9') { v.ok = false; return v; }
    // Leading zeros are dropped and later ones kept: 0 leaves no digits at all, while 1_000
    // becomes 1000.
    if (c == '0' && v.digits.empty()) continue;
    v.digits.push_back(c);
  }
  return v;
}

}  // namespace

bool SideEffects::bigIntIsZero(std::string_view digits) {
  BigIntValue v = canonicalBigInt(digits);
  // Empty digits alone do not prove a zero, as a text that failed on its first character has none
  // either.
  return v.ok && v.digits.empty();
}

// Tells whether the expression is truthy, with a note on whether evaluating it may do something
// besides. The value can be known while the effects are not: [f()] is truthy, yet f still has to
// run. A caller that drops the expression must therefore look at both.
SideEffects::Result SideEffects::toBoolean(Expr expr) {
  switch (expr.tag()) {
    case ETag::e_null:
    case ETag::e_undefined:
      return known(false, kNone);
    case ETag::e_boolean:
      return known(expr.boolean(), kNone);
    case ETag::e_number: {
      double n = expr.number();
      // Both zeros compare equal to 0, so 0, -0 and NaN are the falsy numbers.
      return known(!(n == 0 || std::isnan(n)), kNone);
    }
    case ETag::e_big_int:
      return known(!bigIntIsZero(expr.as<E::BigInt>()->value), kNone);
    case ETag::e_string:
      return known(!expr.as<E::String>()->isEmpty(), kNone);
    case ETag::e_function:
    case ETag::e_arrow:
    case ETag::e_reg_exp:
      return known(true, kNone);
    case ETag::e_array:
    case ETag::e_object:
    case ETag::e_class:
      return known(true, kMay);
    case ETag::e_unary: {
      auto* u = expr.as<E::Unary>();
      switch (u->op) {
        case Code::not_: {
          // Negation turns the value round and keeps the operand's effects, so !0 is true without
          // effects and ![] is false with possible ones.
          Result r = toBoolean(u->value);
          if (r.ok) r.value = !r.value;
          return r;
        }
        case Code::void_:
          return known(false, kMay);
        case Code::typeof_:
          // typeof gives a string that is never empty, hence truthy.
          return known(true, kMay);
        default:
          return {};
      }
    }
    case ETag::e_binary: {
      auto* b = expr.as<E::Binary>();
      switch (b->op) {
        case Code::or_: {
          Result r = toBoolean(b->right);
          // With a truthy right side the result is truthy whichever side is picked. A falsy right
          // side settles nothing, as the left one may be truthy. The effects are only possible
          // ones because the left side has not been looked at.
          if (r.ok && r.value) return known(true, kMay);
          return {};
        }
        case Code::and_: {
          Result r = toBoolean(b->right);
          // The mirror of the case above: a && 0 is falsy whatever a is, while a && 1 depends on
          // a.
          if (r.ok && !r.value) return known(false, kMay);
          return {};
        }
        case Code::comma: {
          Result r = toBoolean(b->right);
          // The right side alone gives the value, but the left side still runs first.
          if (r.ok) return known(r.value, kMay);
          return {};
        }
        default:
          return {};
      }
    }
    default:
      return {};
  }
}

// Converts only the literals listed here. Strings and bigints give nullopt even where JavaScript
// could convert them, so an empty result means unknown and not NaN; undefined is what gives NaN.
std::optional<double> SideEffects::toNumber(Expr expr) {
  switch (expr.tag()) {
    case ETag::e_boolean:
      return expr.boolean() ? 1.0 : 0.0;
    case ETag::e_null:
      return 0.0;
    case ETag::e_undefined:
      return std::nan("");
    case ETag::e_number:
      return expr.number();
    default:
      return std::nullopt;
  }
}

// Works from the tag alone, without the node. A null literal gives object, as the language defines
// it. Arrays, objects, classes and regular expressions are left unanswered.
std::optional<std::string_view> SideEffects::toTypeof(ETag tag) {
  switch (tag) {
    case ETag::e_boolean: return "boolean";
    case ETag::e_null: return "object";
    case ETag::e_undefined: return "undefined";
    case ETag::e_function:
    case ETag::e_arrow: return "function";
    case ETag::e_number: return "number";
    case ETag::e_big_int: return "bigint";
    case ETag::e_string: return "string";
    default: return std::nullopt;
  }
}

// The value is true for null or undefined and false for what can be neither. Every known answer is
// marked as possibly having effects, literals included, so the mark says nothing about whether the
// operand may be dropped.
SideEffects::Result SideEffects::toNullOrUndefined(Expr expr) {
  switch (expr.tag()) {
    case ETag::e_null:
    case ETag::e_undefined:
      return known(true, kMay);
    case ETag::e_boolean:
    case ETag::e_number:
    case ETag::e_big_int:
    case ETag::e_string:
    case ETag::e_reg_exp:
    case ETag::e_function:
    case ETag::e_arrow:
    case ETag::e_array:
    case ETag::e_object:
    case ETag::e_class:
      return known(false, kMay);
    case ETag::e_unary:
      switch (expr.as<E::Unary>()->op) {
        case Code::void_:
          return known(true, kMay);
        // These operators give a number, a bigint, a boolean or a string, whatever their operand
        // is.
        case Code::bit_not:
        case Code::plus:
        case Code::minus:
        case Code::pre_decrement:
        case Code::pre_increment:
        case Code::post_decrement:
        case Code::post_increment:
        case Code::not_:
        case Code::typeof_:
        case Code::delete_:
          return known(false, kMay);
        default:
          return {};
      }
    case ETag::e_binary: {
      auto* b = expr.as<E::Binary>();
      if (alwaysPrimitiveBinary(b->op)) return known(false, kMay);
      // A comma has the value of its right side. The logical operators are left unknown, since
      // either side may be the result.
      if (b->op == Code::comma) return toNullOrUndefined(b->right);
      return {};
    }
    default:
      return {};
  }
}

SideEffects::Equality SideEffects::eql(Expr left, Expr right) {
  // With two literals of one type, loose and strict equality agree, so one answer serves both.
  // Across types they can differ: null == undefined holds and null === undefined does not, so that
  // is left unknown.
  if (left.tag() != right.tag()) return {};
  switch (left.tag()) {
    case ETag::e_boolean:
      return {left.boolean() == right.boolean(), true};
    case ETag::e_null:
    case ETag::e_undefined:
      return {true, true};
    case ETag::e_number:
      // Comparing as doubles gives what JavaScript gives: NaN is unequal to itself, and 0 equals
      // -0.
      return {left.number() == right.number(), true};
    case ETag::e_big_int: {
      std::string_view a = left.as<E::BigInt>()->value, b = right.as<E::BigInt>()->value;
      // The same text is the same value, which spares reading the digits.
      if (a == b) return {true, true};
      BigIntValue va = canonicalBigInt(a), vb = canonicalBigInt(b);
      if (!va.ok || !vb.ok) return {};
      // Zero is the one value whose text is the same in both families, so 0 and 0x0 compare equal
      // here, before the test on the family.
      if (va.digits.empty() && vb.digits.empty()) return {true, true};
      // Different bases with a non-zero value: comparing them would need
      // arbitrary-precision arithmetic, so the answer stays unknown.
      if (va.decimal != vb.decimal) return {};
      return {va.digits == vb.digits, true};
    }
    case ETag::e_string: {
      const js_ast::String& a = *left.as<E::String>();
      const js_ast::String& b = *right.as<E::String>();
      // A UTF-8 form is the source text, which may still hold the escapes
      // that need no decoding (\n, \'): unequal texts may then be equal.
      bool escaped = a.utf8().find('\\') != std::string_view::npos || b.utf8().find('\\') != std::string_view::npos;
      bool equal = stringsEqual(a, b);
      if (escaped && !equal) return {};
      return {equal, true};
    }
    default:
      return {};
  }
}

// For places where only the truthiness of the result counts, such as a condition. Elsewhere the
// rewrite would change the value: 0 || false is false, while the 0 left by this method is a
// number. Operands of ! are replaced in the node itself.
Expr SideEffects::simplifyBoolean(Expr expr) {
  for (;;) {
    if (expr.tag() == ETag::e_unary) {
      auto* u = expr.as<E::Unary>();
      if (u->op != Code::not_) return expr;
      // A pair of negations keeps the truthiness, so both go and the loop looks at what was
      // inside. !!!a becomes !a in one turn, and the next turn simplifies a.
      if (u->value.tag() == ETag::e_unary && u->value.as<E::Unary>()->op == Code::not_) {
        expr = u->value.as<E::Unary>()->value;
        continue;
      }
      u->value = simplifyBoolean(u->value);
      return expr;
    }
    if (expr.tag() == ETag::e_binary) {
      auto* b = expr.as<E::Binary>();
      if (b->op == Code::or_) {
        Result r = toBoolean(b->right);
        // a || false is as truthy as a, and so is a && true below. The right side may go only if
        // it has no effects: a && [f()] stays whole, because an array is truthy but marked as
        // possibly having effects.
        if (r.ok && !r.value && r.side_effects == kNone) return b->left;
      } else if (b->op == Code::and_) {
        Result r = toBoolean(b->right);
        if (r.ok && r.value && r.side_effects == kNone) return b->left;
      }
    }
    return expr;
  }
}

// True when the result is sure to be a primitive, whatever effects evaluating it has.
// simplifyUnusedExpr relies on this to drop a loose comparison, which on an object could call its
// valueOf or toString.
bool SideEffects::isPrimitiveWithSideEffects(Expr expr) {
  switch (expr.tag()) {
    case ETag::e_null:
    case ETag::e_undefined:
    case ETag::e_boolean:
    case ETag::e_number:
    case ETag::e_big_int:
    case ETag::e_string:
    case ETag::e_unary:
      return true;
    case ETag::e_binary: {
      // Left-leaning chains (a ?? b ?? c ...) are walked in a loop.
      for (;;) {
        auto* b = expr.as<E::Binary>();
        if (alwaysPrimitiveBinary(b->op)) return true;
        switch (b->op) {
          case Code::nullish:
          case Code::or_:
          case Code::and_:
          case Code::nullish_assign:
          case Code::or_assign:
          case Code::and_assign:
            // Either side may be the result, so both must be primitive. For (x + 1) || "a" the
            // string passes, the walk moves to the left side, and the addition there ends it with
            // true.
            if (!isPrimitiveWithSideEffects(b->right)) return false;
            expr = b->left;
            if (expr.tag() != ETag::e_binary) return isPrimitiveWithSideEffects(expr);
            continue;
          case Code::comma:
            return isPrimitiveWithSideEffects(b->right);
          default:
            return false;
        }
      }
    }
    case ETag::e_if: {
      auto* e = expr.as<E::If>();
      return isPrimitiveWithSideEffects(e->yes) && isPrimitiveWithSideEffects(e->no);
    }
    default:
      return false;
  }
}

namespace {

bool identifierIsUnbound(SideEffects::Symbols symbols, js_ast::Ref ref) {
  // A ref that leads to no entry in the symbol table counts as unbound, so the identifier is kept
  // unless it is marked as removable. The test also guards the index below.
  if (ref.isNull() || ref.isSourceContentsSlice() || ref.innerIndex() >= symbols.size()) return true;
  return symbols[ref.innerIndex()].kind == js_ast::Symbol::Kind::unbound;
}

}  // namespace

// Returns what has to stay of an expression whose value nobody reads, or nullopt when nothing has
// to. The result may be the same node, changed in place, so a caller must use the result and not
// the expression it passed in.
std::optional<Expr> SideEffects::simplifyUnusedExpr(Symbols symbols, Expr expr) {
  switch (expr.tag()) {
    case ETag::e_boolean:
    case ETag::e_null:
    case ETag::e_undefined:
    case ETag::e_function:
    case ETag::e_import_meta:
    case ETag::e_arrow:
    case ETag::e_missing:
    case ETag::e_number:
    case ETag::e_big_int:
    case ETag::e_string:
    case ETag::e_reg_exp:
    case ETag::e_this:
      return std::nullopt;
    case ETag::e_dot:
      // Reading a property can run a getter or throw on null, so it stays unless the node is
      // marked as removable.
      if (expr.as<E::Dot>()->removableIfUnused()) return std::nullopt;
      return expr;
    case ETag::e_identifier: {
      E::Identifier id = expr.identifier();
      // The mark to keep is tested first and wins over the other two reasons. Without it a
      // declared name goes, while an unbound one stays, because reading a global that does not
      // exist throws a ReferenceError.
      if (id.keepIfUnused()) return expr;
      if (id.removableIfUnused() || !identifierIsUnbound(symbols, id.ref())) return std::nullopt;
      return expr;
    }
    case ETag::e_call:
    case ETag::e_new: {
      bool unwrappable;
      js_ast::FixedList<Expr> args;
      if (expr.tag() == ETag::e_call) {
        unwrappable = expr.as<E::Call>()->call_unwrappable_if_unused;
        args = expr.as<E::Call>()->args;
      } else {
        unwrappable = expr.as<E::New>()->call_unwrappable_if_unused;
        args = expr.as<E::New>()->args;
      }
      if (!unwrappable) return expr;
      if (args.empty()) return std::nullopt;
      // Only the call goes. The arguments still run in their order, so a marked f(a(), b())
      // becomes a(), b(). They are joined as they are, without being simplified one by one.
      return Expr::joinAllWithComma(args.slice());
    }
    case ETag::e_binary: {
      // `a == b` of primitives keeps only its operands' effects. A chain of
      // them on the left (x == 1 == 2 ...) is walked down in a loop and
      // joined on the way back, innermost first.
      auto primitiveEquality = [](Expr e) {
        if (e.tag() != ETag::e_binary) return false;
        auto* b = e.as<E::Binary>();
        return (b->op == Code::loose_equal || b->op == Code::loose_not_equal) && isPrimitiveWithSideEffects(b->left) &&
               isPrimitiveWithSideEffects(b->right);
      };
      if (!primitiveEquality(expr)) return expr;
      std::vector<const E::Binary*> chain;
      // The chain is gathered from the outermost comparison inwards. For -a() == 1 == 2 it holds
      // the comparison with 2 and then the one with 1, so its last entry has the leftmost operand,
      // -a().
      for (Expr at = expr; primitiveEquality(at); at = at.as<E::Binary>()->left) chain.push_back(at.as<E::Binary>());
      std::optional<Expr> joined = simplifyUnusedExpr(symbols, chain.back()->left);
      for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
        const E::Binary* b = *it;
        std::optional<Expr> r = simplifyUnusedExpr(symbols, b->right);
        // A missing expression stands in for an operand that left nothing. Left comes before right
        // in each join, which keeps the order of evaluation.
        Expr both = Expr::joinWithComma(joined ? *joined : Expr{b->left.loc, js_ast::EMissing},
                                        r ? *r : Expr{b->right.loc, js_ast::EMissing});
        joined = both.isMissing() ? std::nullopt : std::optional<Expr>(both);
      }
      return joined;
    }
    case ETag::e_if: {
      auto* e = expr.as<E::If>();
      std::optional<Expr> yes = simplifyUnusedExpr(symbols, e->yes);
      std::optional<Expr> no = simplifyUnusedExpr(symbols, e->no);
      // With neither branch left the choice no longer matters, and only the effects of the test
      // remain.
      if (!yes && !no) return simplifyUnusedExpr(symbols, e->test_);
      // A conditional never keeps an empty branch: `a ? b : <nothing>` is
      // `a && b`, and `a ? <nothing> : c` is `a || c`.
      if (!no) return Expr::alloc(E::Binary{.left = e->test_, .right = *yes, .op = Code::and_}, expr.loc);
      if (!yes) return Expr::alloc(E::Binary{.left = e->test_, .right = *no, .op = Code::or_}, expr.loc);
      e->yes = *yes;
      e->no = *no;
      return expr;
    }
    default:
      return expr;
  }
}

// Tells whether a statement that can never run must stay for the names it declares. A var belongs
// to the whole function even when its statement is dead, so dropping it could turn a local name
// into a global one. Statements with bodies are searched for such declarations.
bool SideEffects::shouldKeepStmtInDeadControlFlow(Stmt stmt) {
  switch (stmt.tag()) {
    case Stmt::Tag::s_break:
    case Stmt::Tag::s_class:
    case Stmt::Tag::s_continue:
    case Stmt::Tag::s_debugger:
    case Stmt::Tag::s_empty:
    case Stmt::Tag::s_expr:
    case Stmt::Tag::s_return:
    case Stmt::Tag::s_throw:
      return false;
    case Stmt::Tag::s_local:
      // let and const end with their block, so no code outside it can refer to them.
      return stmt.as<S::Local>()->kind == S::Local::Kind::k_var;
    case Stmt::Tag::s_block:
      for (Stmt child : stmt.as<S::Block>()->stmts)
        if (shouldKeepStmtInDeadControlFlow(child)) return true;
      return false;
    case Stmt::Tag::s_do_while:
      return shouldKeepStmtInDeadControlFlow(stmt.as<S::DoWhile>()->body);
    case Stmt::Tag::s_while:
      return shouldKeepStmtInDeadControlFlow(stmt.as<S::While>()->body);
    case Stmt::Tag::s_for_in: {
      auto* s = stmt.as<S::ForIn>();
      // The loop head is a statement too and may hold the var itself, as in for (var k in o).
      return shouldKeepStmtInDeadControlFlow(s->init) || shouldKeepStmtInDeadControlFlow(s->body);
    }
    case Stmt::Tag::s_for_of: {
      auto* s = stmt.as<S::ForOf>();
      return shouldKeepStmtInDeadControlFlow(s->init) || shouldKeepStmtInDeadControlFlow(s->body);
    }
    case Stmt::Tag::s_for: {
      auto* s = stmt.as<S::For>();
      return (s->init && shouldKeepStmtInDeadControlFlow(*s->init)) || shouldKeepStmtInDeadControlFlow(s->body);
    }
    case Stmt::Tag::s_if: {
      auto* s = stmt.as<S::If>();
      return shouldKeepStmtInDeadControlFlow(s->yes) || (s->no && shouldKeepStmtInDeadControlFlow(*s->no));
    }
    case Stmt::Tag::s_label:
      return shouldKeepStmtInDeadControlFlow(stmt.as<S::Label>()->stmt);
    default:
      // Kinds not named above are kept without a look inside.
      return true;
  }
}

// True only if the whole expression can go, with no part left over. Unlike simplifyUnusedExpr it
// builds nothing and changes nothing, so it can be asked before deciding on a larger construct
// around the expression.
bool SideEffects::exprCanBeRemovedIfUnused(Symbols symbols, Expr expr) {
  switch (expr.tag()) {
    case ETag::e_null:
    case ETag::e_undefined:
    case ETag::e_boolean:
    case ETag::e_number:
    case ETag::e_big_int:
    case ETag::e_string:
    case ETag::e_reg_exp:
    case ETag::e_missing:
    case ETag::e_this:
    case ETag::e_function:
    case ETag::e_arrow:
    case ETag::e_import_meta:
    case ETag::e_import_identifier:
      return true;
    case ETag::e_array:
      for (Expr item : expr.as<E::Array>()->items)
        if (!exprCanBeRemovedIfUnused(symbols, item)) return false;
      return true;
    case ETag::e_unary: {
      auto* u = expr.as<E::Unary>();
      // These three never convert their operand through user code, so the operand alone decides.
      // Others can: -x may call valueOf on x.
      if (u->op == Code::not_ || u->op == Code::void_ || u->op == Code::typeof_)
        return exprCanBeRemovedIfUnused(symbols, u->value);
      return false;
    }
    case ETag::e_binary: {
      // A left-leaning chain (a, b, c, ...) is walked down its left side in
      // a loop: it may be as long as the file.
      for (;;) {
        auto* b = expr.as<E::Binary>();
        switch (b->op) {
          case Code::strict_equal:
          case Code::strict_not_equal:
          case Code::nullish:
          case Code::or_:
          case Code::and_:
          case Code::comma:
            // The operators that get here do not convert their operands. Loose equality and
            // arithmetic are turned down, as they may call valueOf or toString.
            break;
          default:
            return false;
        }
        if (!exprCanBeRemovedIfUnused(symbols, b->right)) return false;
        expr = b->left;
        // The walk ends at the first left operand that is not a binary expression; until then each
        // turn checks one right operand.
        if (expr.tag() != ETag::e_binary) return exprCanBeRemovedIfUnused(symbols, expr);
      }
    }
    case ETag::e_call:
    case ETag::e_new: {
      bool unwrappable;
      js_ast::FixedList<Expr> args;
      if (expr.tag() == ETag::e_call) {
        unwrappable = expr.as<E::Call>()->call_unwrappable_if_unused;
        args = expr.as<E::Call>()->args;
      } else {
        unwrappable = expr.as<E::New>()->call_unwrappable_if_unused;
        args = expr.as<E::New>()->args;
      }
      // Without the mark the call itself may do anything. With it the arguments decide, since they
      // are evaluated before the call.
      if (!unwrappable) return false;
      for (Expr arg : args)
        if (!exprCanBeRemovedIfUnused(symbols, arg)) return false;
      return true;
    }
    case ETag::e_dot:
      return expr.as<E::Dot>()->removableIfUnused();
    case ETag::e_identifier: {
      E::Identifier id = expr.identifier();
      if (id.keepIfUnused()) return false;
      return id.removableIfUnused() || !identifierIsUnbound(symbols, id.ref());
    }
    case ETag::e_object:
      for (const js_ast::G::Property& p : expr.as<E::Object>()->properties) {
        // A spread reads the properties of another object, which can run getters, and a computed
        // key is converted to a property key, which can call toString. Either one keeps the
        // object.
        if (p.kind == js_ast::G::Property::Kind::spread || p.flags.is_spread || p.flags.is_computed) return false;
        if (p.value && !exprCanBeRemovedIfUnused(symbols, *p.value)) return false;
      }
      return true;
    case ETag::e_if: {
      auto* e = expr.as<E::If>();
      return exprCanBeRemovedIfUnused(symbols, e->test_) && exprCanBeRemovedIfUnused(symbols, e->yes) &&
             exprCanBeRemovedIfUnused(symbols, e->no);
    }
    case ETag::e_class:
      return classCanBeRemovedIfUnused(symbols, *expr.as<E::Class>());
    default:
      return false;
  }
}

bool SideEffects::classCanBeRemovedIfUnused(Symbols symbols, const js_ast::G::Class& class_) {
  // The extends expression is evaluated when the class is defined, even if the class is never
  // used.
  if (class_.extends && !exprCanBeRemovedIfUnused(symbols, *class_.extends)) return false;
  for (const js_ast::G::Property& p : class_.properties) {
    if (p.key && !exprCanBeRemovedIfUnused(symbols, *p.key)) return false;
    if (p.value && !exprCanBeRemovedIfUnused(symbols, *p.value)) return false;
    // Initializers are checked without asking whether the field is static, so an instance field
    // with a call in it keeps the class, though that call would run only on construction.
    if (p.initializer && !exprCanBeRemovedIfUnused(symbols, *p.initializer)) return false;
  }
  return true;
}

// Looks at the expressions written inside the pattern, at every depth: default values, and the
// keys of object patterns. The value being taken apart is not passed in, so a caller has to judge
// that one itself.
bool SideEffects::bindingCanBeRemovedIfUnused(Symbols symbols, Binding binding) {
  switch (binding.tag()) {
    case Binding::Tag::b_array:
      for (const js_ast::ArrayBinding& item : binding.as<B::Array>()->items) {
        if (!bindingCanBeRemovedIfUnused(symbols, item.binding)) return false;
        if (item.default_value && !exprCanBeRemovedIfUnused(symbols, *item.default_value)) return false;
      }
      return true;
    case Binding::Tag::b_object:
      for (const B::Property& p : binding.as<B::Object>()->properties) {
        // The key is checked only for an ordinary property, not for a rest element.
        if (!p.flags.is_spread && !exprCanBeRemovedIfUnused(symbols, p.key)) return false;
        if (!bindingCanBeRemovedIfUnused(symbols, p.value)) return false;
        if (p.default_value && !exprCanBeRemovedIfUnused(symbols, *p.default_value)) return false;
      }
      return true;
    default:
      return true;
  }
}

}  // namespace tolvik::js_parser
