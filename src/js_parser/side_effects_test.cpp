/*
 * Builds small expression, binding and statement trees by hand and checks what SideEffects answers
 * about them, with no parser involved. Literal and truthiness questions need just the tree, while
 * removal questions also take the fixture's symbol list, whose order the identifier helpers depend
 * on. Larger groups run as tables in which each row carries its source text as the failure label.
 * Answers come with an ok flag or an optional, so "cannot tell" is tested apart from "no".
 * Rewrites are checked by node identity: a matching data pointer shows that an existing node came
 * back.
 */
#include "js_parser/side_effects.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace tolvik::js_parser {
namespace {

using namespace js_ast;
using Code = Op::Code;
using Tag = Expr::Tag;

// Hand-built trees: two symbols, 0 an undeclared global and 1 a local.
struct SideEffectsTest : ::testing::Test {
  // Holds the lists and bindings that trees point to; expression nodes are allocated without it.
  // The test framework makes a new fixture per test, so nothing carries over.
  Arena arena;
  // The position is the identity: global() refers to index 0 and local() to index 1, so inserting
  // or reordering entries changes what both helpers mean.
  std::vector<Symbol> symbols{Symbol::init(Symbol::Kind::unbound, "g"), Symbol::init(Symbol::Kind::hoisted, "l")};
  void TearDown() override { resetStores(); }

  Expr num(double v) { return Expr::alloc(E::Number{v}, Loc{0}); }
  Expr str(std::string_view s) { return Expr::alloc(E::String::init(s), Loc{0}); }
  // Takes the digits without the trailing n but with any base prefix, so 0x10n is passed as
  // "0x10".
  Expr big(std::string_view digits) { return Expr::alloc(E::BigInt{digits}, Loc{0}); }
  Expr lit(Tag tag) { return Expr::init(tag, Loc{0}); }
  Expr boolean(bool v) { return Expr::initBoolean(v, Loc{0}); }
  Expr global() { return Expr::alloc(E::Identifier{Ref::init(0, 0, false)}, Loc{0}); }
  Expr local() { return Expr::alloc(E::Identifier{Ref::init(1, 0, false)}, Loc{0}); }
  // Serves as the operand that has to stay: calling an unknown function may do anything, so
  // exprCanBeRemovedIfUnused refuses it.
  Expr call() { return Expr::alloc(E::Call{.target = global()}, Loc{0}); }
  Expr unary(Code op, Expr v) { return Expr::alloc(E::Unary{op, v}, Loc{0}); }
  // The operator comes first here, as in source-like reading order of the helpers, but last in
  // E::Binary.
  Expr binary(Code op, Expr l, Expr r) { return Expr::alloc(E::Binary{l, r, op}, Loc{0}); }
  Expr cond(Expr t, Expr y, Expr n) { return Expr::alloc(E::If{t, y, n}, Loc{0}); }
  Expr array(std::initializer_list<Expr> items) {
    return Expr::alloc(E::Array{.items = List<Expr>::fromList(arena, items)}, Loc{0});
  }
};

TEST_F(SideEffectsTest, ToBooleanKnowsLiteralsAndSaysWhenEffectsMayRemain) {
  struct Case {
    const char* what;
    Expr expr;
    bool ok, value, pure;
  };
  // A known value does not imply purity. In `g || 1` the result is truthy whichever side is taken,
  // yet reading g may throw, so pure is false. In `g || 0` the result depends on g, so ok is
  // false. '0' is truthy because a string is falsy only when empty, and [] counts as possibly
  // having effects even with no items.
  std::vector<Case> cases = {
      {"0", num(0), true, false, true},
      {"-0", num(-0.0), true, false, true},
      {"NaN", num(std::nan("")), true, false, true},
      {"1", num(1), true, true, true},
      {"0n", big("0"), true, false, true},
      {"0x0n", big("0x0"), true, false, true},
      {"0x10n", big("0x10"), true, true, true},
      {"''", str(""), true, false, true},
      {"'0'", str("0"), true, true, true},
      {"null", lit(Tag::e_null), true, false, true},
      {"[]", array({}), true, true, false},
      {"!0", unary(Code::not_, num(0)), true, true, true},
      {"void f()", unary(Code::void_, call()), true, false, false},
      {"g || 1", binary(Code::or_, global(), num(1)), true, true, false},
      {"g && 0", binary(Code::and_, global(), num(0)), true, false, false},
      {"(g, 1)", binary(Code::comma, global(), num(1)), true, true, false},
      {"g || 0", binary(Code::or_, global(), num(0)), false, false, false},
      {"g", global(), false, false, false},
  };
  for (const Case& c : cases) {
    SideEffects::Result r = SideEffects::toBoolean(c.expr);
    EXPECT_EQ(r.ok, c.ok) << c.what;
    // Without ok the value and side_effects fields carry no meaning, so rows with ok false leave
    // their last two columns unchecked.
    if (!c.ok) continue;
    EXPECT_EQ(r.value, c.value) << c.what;
    EXPECT_EQ(r.side_effects == SideEffects::Effects::no_side_effects, c.pure) << c.what;
  }
}

// An ok of false means undecided, not unequal: `1 === '1'` and `null === undefined` get no answer
// here.
TEST_F(SideEffectsTest, EqlComparesLiteralsOfOneKindAndBigIntsByValue) {
  uint16_t units[] = {'a', 'b'};
  Expr utf16 = Expr::alloc(E::String::initUTF16(UTF16(units, 2)), Loc{0});
  struct Case {
    const char* what;
    Expr l, r;
    bool ok, equal;
  };
  // NaN differs from itself and 0 equals -0, as in JavaScript. BigInts are compared across
  // hexadecimal and binary, so 0x10 and 0b10000 both give 16 and match. Hexadecimal against
  // decimal is left undecided, except that zero is recognised in either form. The C++ text "a\\n"
  // is three characters, a backslash among them.
  std::vector<Case> cases = {
      {"1 === 1.0", num(1), num(1.0), true, true},
      {"NaN === NaN", num(std::nan("")), num(std::nan("")), true, false},
      {"0 === -0", num(0), num(-0.0), true, true},
      {"null === null", lit(Tag::e_null), lit(Tag::e_null), true, true},
      {"null === undefined", lit(Tag::e_null), lit(Tag::e_undefined), false, false},
      {"1 === '1'", num(1), str("1"), false, false},
      {"escaped 'ab' === 'ab'", utf16, str("ab"), true, true},
      {"'ab' === 'ac'", str("ab"), str("ac"), true, false},
      // Source text that keeps an escape is not compared with decoded text.
      {"'a\\n' === escaped 'ab'", str("a\\n"), utf16, false, false},
      {"'a\\n' === 'a\\n'", str("a\\n"), str("a\\n"), true, true},
      {"true === false", boolean(true), boolean(false), true, false},
      {"10n === 10n", big("10"), big("10"), true, true},
      {"10n === 11n", big("10"), big("11"), true, false},
      {"0x10n === 0x10n", big("0x10"), big("0x10"), true, true},
      {"0x10n === 0b10000n", big("0x10"), big("0b10000"), true, true},
      {"0x10n === 0x11n", big("0x10"), big("0x11"), true, false},
      {"0x10n === 16n (different bases)", big("0x10"), big("16"), false, false},
      {"0x0n === 0n", big("0x0"), big("0"), true, true},
  };
  for (const Case& c : cases) {
    SideEffects::Equality r = SideEffects::eql(c.l, c.r);
    EXPECT_EQ(r.ok, c.ok) << c.what;
    if (c.ok) {
      EXPECT_EQ(r.equal, c.equal) << c.what;
    }
  }
}

TEST_F(SideEffectsTest, ToNumberTypeofAndNullishness) {
  EXPECT_EQ(SideEffects::toNumber(boolean(true)), 1.0);
  EXPECT_EQ(SideEffects::toNumber(lit(Tag::e_null)), 0.0);
  // NaN never compares equal, even to itself, so this needs isnan rather than EXPECT_EQ.
  EXPECT_TRUE(std::isnan(*SideEffects::toNumber(lit(Tag::e_undefined))));
  // A string gets no number, even one as plain as "3".
  EXPECT_FALSE(SideEffects::toNumber(str("3")).has_value());
  EXPECT_EQ(SideEffects::toTypeof(Tag::e_null), "object");
  EXPECT_EQ(SideEffects::toTypeof(Tag::e_big_int), "bigint");
  EXPECT_FALSE(SideEffects::toTypeof(Tag::e_object).has_value());

  struct Case {
    const char* what;
    Expr expr;
    bool ok, nullish;
  };
  std::vector<Case> cases = {
      {"void 0", unary(Code::void_, num(0)), true, true},
      {"!g", unary(Code::not_, global()), true, false},
      {"typeof g", unary(Code::typeof_, global()), true, false},
      {"(g, null)", binary(Code::comma, global(), lit(Tag::e_null)), true, true},
      {"g ?? l", binary(Code::nullish, global(), local()), false, false},
      {"g = null", binary(Code::assign, global(), lit(Tag::e_null)), false, false},
      {"g + 1", binary(Code::add, global(), num(1)), true, false},
  };
  for (const Case& c : cases) {
    SideEffects::Result r = SideEffects::toNullOrUndefined(c.expr);
    EXPECT_EQ(r.ok, c.ok) << c.what;
    if (c.ok) {
      EXPECT_EQ(r.value, c.nullish) << c.what;
    }
  }
}

// Preserves truthiness, not the value: `!!g` and g may differ as values but always branch the same
// way.
TEST_F(SideEffectsTest, SimplifyBooleanDropsDoubleNegationsAndDeadOperands) {
  Expr g = global();
  EXPECT_EQ(SideEffects::simplifyBoolean(unary(Code::not_, unary(Code::not_, g))).data, g.data);
  // An odd number of negations must leave one: `!!!g` becomes `!g`.
  Expr triple = SideEffects::simplifyBoolean(unary(Code::not_, unary(Code::not_, unary(Code::not_, g))));
  ASSERT_EQ(triple.tag(), Tag::e_unary);
  EXPECT_EQ(triple.as<E::Unary>()->value.data, g.data);
  // `g || false` and `g && 1` are truthy exactly when g is, so the literal can go.
  EXPECT_EQ(SideEffects::simplifyBoolean(binary(Code::or_, g, boolean(false))).data, g.data);
  EXPECT_EQ(SideEffects::simplifyBoolean(binary(Code::and_, g, num(1))).data, g.data);
  // The right side's truthiness is unknown and it may have effects, so the whole expression stays.
  Expr kept = binary(Code::or_, g, call());
  EXPECT_EQ(SideEffects::simplifyBoolean(kept).data, kept.data);
}

TEST_F(SideEffectsTest, SimplifyUnusedExprKeepsOnlyWhatMayHaveEffects) {
  std::span<const Symbol> syms(symbols);
  EXPECT_FALSE(SideEffects::simplifyUnusedExpr(syms, local()).has_value());
  EXPECT_TRUE(SideEffects::simplifyUnusedExpr(syms, global()).has_value());  // may throw if undeclared
  EXPECT_FALSE(SideEffects::simplifyUnusedExpr(syms, binary(Code::loose_equal, num(1), num(2))).has_value());
  // Loose equality may convert objects through user code, so the comparison itself must remain,
  // not just its two calls. With number literals no conversion can run code, and nothing is left.
  Expr calls = binary(Code::loose_equal, call(), call());
  EXPECT_EQ(SideEffects::simplifyUnusedExpr(syms, calls)->data, calls.data);

  // `c ? 1 : 2` leaves the test when it may have effects, nothing otherwise.
  Expr g = global();
  EXPECT_EQ(SideEffects::simplifyUnusedExpr(syms, cond(g, num(1), num(2)))->data, g.data);
  EXPECT_FALSE(SideEffects::simplifyUnusedExpr(syms, cond(local(), num(1), num(2))).has_value());

  // A branch with nothing left is never kept as an empty operand.
  Expr only_no = *SideEffects::simplifyUnusedExpr(syms, cond(g, num(1), call()));
  // `g ? 1 : f()` must run the call just when g is falsy, which `g || f()` does; swapping the
  // operator would run it in the opposite case.
  ASSERT_EQ(only_no.tag(), Tag::e_binary);
  EXPECT_EQ(only_no.as<E::Binary>()->op, Code::or_);
  Expr only_yes = *SideEffects::simplifyUnusedExpr(syms, cond(g, call(), lit(Tag::e_undefined)));
  ASSERT_EQ(only_yes.tag(), Tag::e_binary);
  EXPECT_EQ(only_yes.as<E::Binary>()->op, Code::and_);

  // An unwrappable call leaves its arguments.
  Expr arg = call();
  // The flag lets the call and its target go, even though the target is an undeclared global that
  // would be kept on its own.
  Expr pure_call = Expr::alloc(
      E::Call{.target = global(), .args = List<Expr>::fromList(arena, {arg}), .call_unwrappable_if_unused = true},
      Loc{0});
  EXPECT_EQ(SideEffects::simplifyUnusedExpr(syms, pure_call)->data, arg.data);
}

TEST_F(SideEffectsTest, RemovabilityOfExpressionsAndBindings) {
  std::span<const Symbol> syms(symbols);
  struct Case {
    const char* what;
    Expr expr;
    bool removable;
  };
  // `l === 1` never converts its operands, but `l == 1` may call a conversion method if l holds an
  // object. The typeof rows follow their operand: removable for the local, not for the global.
  std::vector<Case> cases = {
      {"f()", call(), false},
      {"[1, 'a']", array({num(1), str("a")}), true},
      {"typeof l", unary(Code::typeof_, local()), true},
      {"typeof g", unary(Code::typeof_, global()), false},
      {"l = 1", binary(Code::assign, local(), num(1)), false},
      {"l === 1", binary(Code::strict_equal, local(), num(1)), true},
      {"l == 1", binary(Code::loose_equal, local(), num(1)), false},
  };
  for (const Case& c : cases) EXPECT_EQ(SideEffects::exprCanBeRemovedIfUnused(syms, c.expr), c.removable) << c.what;

  // The computed key alone blocks removal, since key and value are both literals.
  G::Property computed{.key = str("k"), .value = num(1), .flags = {.is_computed = true}};
  Expr obj = Expr::alloc(E::Object{.properties = List<G::Property>::fromList(arena, {computed})}, Loc{0});
  EXPECT_FALSE(SideEffects::exprCanBeRemovedIfUnused(syms, obj));

  Binding a = Binding::alloc(arena, B::Identifier{Ref::init(1, 0, false)}, Loc{0});
  // Destructuring `[l = f()]` may run the default, so removal depends on that default as well as
  // on the name bound.
  Binding with_call = Binding::alloc(
      arena, B::Array{.items = List<ArrayBinding>::fromList(arena, {ArrayBinding{a, call()}})}, Loc{0});
  Binding with_num = Binding::alloc(
      arena, B::Array{.items = List<ArrayBinding>::fromList(arena, {ArrayBinding{a, num(1)}})}, Loc{0});
  EXPECT_FALSE(SideEffects::bindingCanBeRemovedIfUnused(syms, with_call));
  EXPECT_TRUE(SideEffects::bindingCanBeRemovedIfUnused(syms, with_num));
}

TEST_F(SideEffectsTest, DeadControlFlowKeepsOnlyWhatDeclaresBeyondItself) {
  // Both declarations bind the same local to the same value, so the differing answers below come
  // from the kind alone.
  auto local_of = [&](S::Local::Kind kind) {
    Binding b = Binding::alloc(arena, B::Identifier{Ref::init(1, 0, false)}, Loc{0});
    return Stmt::alloc(S::Local{.decls = List<G::Decl>::fromList(arena, {G::Decl{b, num(1)}}), .kind = kind}, Loc{0});
  };
  // A var is hoisted to the enclosing function, so its name exists even if the statement never
  // runs; a let ends with its block.
  Stmt var = local_of(S::Local::Kind::k_var);
  Stmt let = local_of(S::Local::Kind::k_let);
  Stmt expr = Stmt::alloc(S::SExpr{.value = call()}, Loc{0});
  EXPECT_TRUE(SideEffects::shouldKeepStmtInDeadControlFlow(var));
  EXPECT_FALSE(SideEffects::shouldKeepStmtInDeadControlFlow(let));
  // A block's answer comes from its contents: the call declares nothing, while the nested var
  // still reaches out.
  EXPECT_FALSE(SideEffects::shouldKeepStmtInDeadControlFlow(Stmt::alloc(S::Block{List<Stmt>::fromList(arena, {expr})}, Loc{0})));
  EXPECT_TRUE(SideEffects::shouldKeepStmtInDeadControlFlow(Stmt::alloc(S::Block{List<Stmt>::fromList(arena, {var})}, Loc{0})));
  // The body is empty, so the var in the loop's initialiser is what keeps the statement.
  EXPECT_TRUE(SideEffects::shouldKeepStmtInDeadControlFlow(
      Stmt::alloc(S::For{.init = var, .body = Stmt::empty(Loc{0})}, Loc{0})));
  EXPECT_FALSE(SideEffects::shouldKeepStmtInDeadControlFlow(Stmt::alloc(S::Return{}, Loc{0})));
  EXPECT_TRUE(SideEffects::shouldKeepStmtInDeadControlFlow(Stmt::alloc(S::Function{}, Loc{0})));
}

}  // namespace
}  // namespace tolvik::js_parser
