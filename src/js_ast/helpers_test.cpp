/*
 * Checks the tree's small operations by building nodes by hand and comparing what comes back:
 * operator and kind-name tables, pattern-to-expression conversion, comma joins, negation folding,
 * strict-mode spreading and the arena map. The tests share a fixture whose short builders put
 * expression records in the thread's node stores, while lists, bindings and map storage come from
 * its arena. Many checks compare the data word of a node instead of its contents, which shows
 * whether an operation reused a node or made another. Table-driven tests put the row's text, tag
 * or index in the failure message.
 */
#include "js_ast/helpers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "js_ast/js_ast.h"

namespace tolvik::js_ast {
namespace {

class HelpersTest : public ::testing::Test {
 protected:
  // Expression records live in the thread's stores, not in the fixture, so they would pile up from
  // test to test without this reset. No node may be read after it.
  void TearDown() override { resetStores(); }
  Arena arena;

  Expr num(double v, int32_t at = 0) { return Expr::alloc(E::Number{v}, Loc{at}); }
  Expr id(uint32_t inner, int32_t at = 0) {
    return Expr::alloc(E::Identifier{Ref::init(inner, 0, false)}, Loc{at});
  }
  // The result takes the left operand's location, as the conversion of a pattern default does.
  Expr bin(Op::Code op, Expr l, Expr r) { return Expr::alloc(E::Binary{.left = l, .right = r, .op = op}, l.loc); }
  Expr unary(Op::Code op, Expr v) { return Expr::alloc(E::Unary{.op = op, .value = v}, v.loc); }
  Expr missing() { return Expr{Loc{0}, EMissing}; }
};

// The identifier conversion of the hoisting kind: each identifier becomes an
// e_identifier of the same ref, and the conversion counts its calls.
struct CountingWrapper {
  // Held by reference, so the lists toExpr builds land in the test's own arena and stay readable
  // after the wrapper is gone.
  Arena& a;
  int calls = 0;
  Arena& arena() { return a; }
  Expr wrapIdentifier(Loc loc, Ref ref) {
    // Holes never get here, because toExpr returns a missing expression for them itself. The count
    // therefore equals the number of names in the pattern.
    calls++;
    return Expr::alloc(E::Identifier{ref}, loc);
  }
};

TEST_F(HelpersTest, OperatorTableRows) {
  struct Row {
    Op::Code code;
    std::string_view text;
    Op::Level level;
    bool keyword;
  };
  // The backslash in the last but one text keeps two question marks and an equals sign from being
  // read as a trigraph for the hash sign.
  const Row rows[] = {
      {Op::Code::plus, "+", Op::Level::prefix, false},
      {Op::Code::void_, "void", Op::Level::prefix, true},
      {Op::Code::post_increment, "++", Op::Level::postfix, false},
      {Op::Code::power, "**", Op::Level::exponentiation, false},
      {Op::Code::in, "in", Op::Level::compare, true},
      {Op::Code::instanceof, "instanceof", Op::Level::compare, true},
      {Op::Code::nullish, "??", Op::Level::nullish_coalescing, false},
      {Op::Code::bit_and, "&", Op::Level::bitwise_and, false},
      {Op::Code::bit_xor, "^", Op::Level::bitwise_xor, false},
      {Op::Code::bit_or, "|", Op::Level::bitwise_or, false},
      {Op::Code::comma, ",", Op::Level::comma, false},
      {Op::Code::nullish_assign, "?\?=", Op::Level::assign, false},
      {Op::Code::and_assign, "&&=", Op::Level::assign, false},
  };
  for (const Row& row : rows) {
    const Op::Entry& e = Op::entry(row.code);
    // The code is printed as a number here because the text is the very thing that may be wrong;
    // the later checks can print the text.
    EXPECT_EQ(e.text, row.text) << int(row.code);
    EXPECT_EQ(e.level, row.level) << row.text;
    EXPECT_EQ(e.is_keyword, row.keyword) << row.text;
  }
  // Pins the numbers themselves: a code or level inserted before one of these shifts it and fails
  // here, even if the rows above still agree.
  EXPECT_EQ(static_cast<int>(Op::Code::in), 21);
  EXPECT_EQ(static_cast<int>(Op::Code::and_assign), 52);
  EXPECT_EQ(static_cast<int>(Op::Level::member), 22);
  // A higher level binds tighter, so a & b ^ c groups as (a & b) ^ c.
  EXPECT_TRUE(Op::Level::bitwise_and > Op::Level::bitwise_xor);
  // Subtracting one from a level gives the next looser one, so the order of the levels carries
  // meaning and cannot be shuffled.
  EXPECT_EQ(Op::Level::add - 1, Op::Level::shift);
  // The rows above cover three keyword operators; counting over the whole table also catches a
  // wrong flag in a row not listed there.
  int keywords = 0;
  for (const auto& e : Op::Table) keywords += e.is_keyword;
  EXPECT_EQ(keywords, 5);
}

TEST_F(HelpersTest, KindNamesFollowTheTagNumbers) {
  EXPECT_EQ(tagName(Expr::Tag::e_if), "e_if");
  // Number and name are checked together, so adding a kind before this one shows up even when its
  // name was added as well.
  EXPECT_EQ(static_cast<int>(Expr::Tag::e_require), 35);
  EXPECT_EQ(tagName(Expr::Tag::e_require), "e_require");
  EXPECT_EQ(tagName(Stmt::Tag::s_for_in), "s_for_in");
  EXPECT_EQ(static_cast<int>(Stmt::Tag::s_with), 32);
  EXPECT_EQ(tagName(Stmt::Tag::s_with), "s_with");
  EXPECT_EQ(tagName(Binding::Tag::b_object), "b_object");
  EXPECT_EQ(kindName(Scope::Kind::function_body), "function_body");
  EXPECT_EQ(kindName(Symbol::Kind::other), "other");
  // The enumerator needs a trailing underscore because import is reserved in newer C++, but the
  // name shown to readers has none.
  EXPECT_EQ(kindName(Symbol::Kind::import_), "import");
}

TEST_F(HelpersTest, ArrayPatternWithDefaultHoleAndRest) {
  // [a = 1, , ...rest]
  auto items = List<ArrayBinding>::fromList(
      arena, {ArrayBinding{Binding::alloc(arena, B::Identifier{.ref = Ref::init(1, 0, false)}, Loc{1}), num(1, 5)},
              ArrayBinding{Binding::missing(Loc{8}), std::nullopt},
              ArrayBinding{Binding::alloc(arena, B::Identifier{.ref = Ref::init(2, 0, false)}, Loc{13}), std::nullopt}});
  // The spread flag belongs to the whole pattern and concerns its last item: with three items,
  // toExpr wraps index 2, since 2 + 1 == 3. The default at index 0 is unaffected.
  Binding pattern = Binding::alloc(arena, B::Array{.items = items, .has_spread = true, .is_single_line = true}, Loc{0});
  CountingWrapper w{arena};
  Expr e = Binding::toExpr(pattern, w);
  ASSERT_TRUE(e.is<E::Array>());
  auto* arr = e.as<E::Array>();
  EXPECT_TRUE(arr->is_single_line);
  // toExpr leaves this field unset, so the record's default must be false.
  EXPECT_FALSE(arr->is_parenthesized);
  ASSERT_EQ(arr->items.size(), 3u);
  auto* assign = arr->items[0].getIf<E::Binary>();
  ASSERT_NE(assign, nullptr);
  EXPECT_EQ(assign->op, Op::Code::assign);
  EXPECT_EQ(assign->left.identifier().ref(), Ref::init(1, 0, false));
  EXPECT_EQ(assign->right.number(), 1);
  // The assignment sits at the target's location, 1, and not at that of the default value, 5.
  EXPECT_EQ(arr->items[0].loc.start, 1);
  EXPECT_TRUE(arr->items[1].isMissing());
  auto* spread = arr->items[2].getIf<E::Spread>();
  ASSERT_NE(spread, nullptr);
  EXPECT_EQ(spread->value.identifier().ref(), Ref::init(2, 0, false));
  // Two names and one hole: the hole must not reach the wrapper.
  EXPECT_EQ(w.calls, 2);
}

TEST_F(HelpersTest, ObjectPatternWithDefaultAndSpread) {
  // {a: b = 1, ...c}
  Expr key = Expr::alloc(E::String{String::init("a")}, Loc{1});
  // The rest property has no key, so it carries a missing one, which toExpr copies over as it
  // stands.
  auto props = List<B::Property>::fromList(
      arena, {B::Property{.key = key,
                          .value = Binding::alloc(arena, B::Identifier{.ref = Ref::init(1, 0, false)}, Loc{4}),
                          .default_value = num(1, 8)},
              B::Property{.flags = {.is_spread = true},
                          .key = Expr{Loc{11}, EMissing},
                          .value = Binding::alloc(arena, B::Identifier{.ref = Ref::init(2, 0, false)}, Loc{14})}});
  Binding pattern = Binding::alloc(arena, B::Object{.properties = props}, Loc{0});
  CountingWrapper w{arena};
  Expr e = Binding::toExpr(pattern, w);
  auto* obj = e.getIf<E::Object>();
  ASSERT_NE(obj, nullptr);
  ASSERT_EQ(obj->properties.size(), 2u);
  const G::Property& p0 = obj->properties[0];
  EXPECT_EQ(p0.kind, G::Property::Kind::normal);
  EXPECT_TRUE(p0.key->as<E::String>()->eql("a"));
  EXPECT_EQ(p0.value->identifier().ref(), Ref::init(1, 0, false));
  // An object default goes into the property's initializer, while an array default becomes an
  // assign node around the target. Code that walks converted patterns has to handle both forms.
  ASSERT_TRUE(p0.initializer.has_value());
  EXPECT_EQ(p0.initializer->number(), 1);
  const G::Property& p1 = obj->properties[1];
  // The kind is derived from the spread flag, and the flags are copied too, so both must say the
  // same.
  EXPECT_EQ(p1.kind, G::Property::Kind::spread);
  EXPECT_TRUE(p1.flags.is_spread);
  EXPECT_FALSE(p1.initializer.has_value());
  EXPECT_EQ(p1.value->identifier().ref(), Ref::init(2, 0, false));
}

TEST_F(HelpersTest, CommaJoinsSkipMissingOperands) {
  Expr x = id(1, 3), y = id(2, 9);
  // One gap leads and one lies between the operands, so a join that skipped just the first would
  // still fail.
  std::vector<Expr> items = {missing(), x, missing(), y};
  Expr joined = Expr::joinAllWithComma(items);
  auto* comma = joined.getIf<E::Binary>();
  ASSERT_NE(comma, nullptr);
  EXPECT_EQ(comma->op, Op::Code::comma);
  // The location comes from the first operand that is present, x at 3, and not from the missing
  // one at 0.
  EXPECT_EQ(joined.loc.start, 3);
  EXPECT_EQ(comma->left.data, x.data);
  EXPECT_EQ(comma->right.data, y.data);

  std::vector<Expr> one = {x};
  // A single operand comes back as it is, with no comma node around it.
  EXPECT_EQ(Expr::joinAllWithComma(one).data, x.data);
  std::vector<Expr> none = {missing(), missing()};
  EXPECT_TRUE(Expr::joinAllWithComma(none).isMissing());

  // Left-nested: ((a, b), c).
  Expr c = id(3, 20);
  // Nesting to the left keeps c as the outer right operand, so the value of the whole is found
  // with one step to the right.
  std::vector<Expr> three = {x, y, c};
  auto* outer = Expr::joinAllWithComma(three).as<E::Binary>();
  EXPECT_EQ(outer->right.data, c.data);
  EXPECT_TRUE(outer->left.is<E::Binary>());
}

TEST_F(HelpersTest, NegationOfConstants) {
  struct Case {
    Expr operand;
    // The value of !operand, not of the operand itself; nullopt means that no simpler form is
    // offered.
    std::optional<bool> folded;
  };
  auto big = [&](std::string_view digits) { return Expr::alloc(E::BigInt{digits}, Loc{0}); };
  // Zero, negative zero and NaN are falsy, so their negation is true. BigInt text has to be read
  // past its base prefix: 0b00 is zero, whereas 0x10 has a nonzero digit and negates to false.
  // Arrows and regular expressions are objects and thus truthy, whatever they contain.
  const Case cases[] = {
      {num(0), true},
      {num(-0.0), true},
      {num(std::numeric_limits<double>::quiet_NaN()), true},
      {num(1), false},
      {big("0"), true},
      {big("1"), false},
      {big("0x0"), true},
      {big("0b00"), true},
      {big("0o0"), true},
      {big("0x10"), false},
      {Expr::init(Expr::Tag::e_null, Loc{0}), true},
      {Expr::init(Expr::Tag::e_undefined, Loc{0}), true},
      {Expr::initBoolean(true, Loc{0}), false},
      {Expr::initBoolean(false, Loc{0}), true},
      {Expr::alloc(E::Arrow{}, Loc{0}), false},
      {Expr::alloc(E::RegExp{"/a/"}, Loc{0}), false},
      {Expr::alloc(E::String{String::init("")}, Loc{0}), std::nullopt},
  };
  for (const Case& c : cases) {
    auto r = Expr::maybeSimplifyNot(c.operand);
    // Must stop the test on a mismatch, since the lines below read the result.
    ASSERT_EQ(r.has_value(), c.folded.has_value()) << tagName(c.operand.tag());
    if (!r) continue;
    ASSERT_TRUE(r->is<E::Boolean>());
    EXPECT_EQ(r->boolean(), *c.folded) << tagName(c.operand.tag());
  }
}

TEST_F(HelpersTest, NegationRewritesEqualityAndCommaInPlace) {
  struct Case {
    Op::Code op, negated;
  };
  const Case cases[] = {{Op::Code::loose_equal, Op::Code::loose_not_equal},
                        {Op::Code::loose_not_equal, Op::Code::loose_equal},
                        {Op::Code::strict_equal, Op::Code::strict_not_equal},
                        {Op::Code::strict_not_equal, Op::Code::strict_equal}};
  for (const Case& c : cases) {
    Expr e = bin(c.op, id(1), id(2));
    auto r = Expr::maybeSimplifyNot(e);
    ASSERT_TRUE(r);
    // The same record comes back with its operator changed, so e itself now means the negation. A
    // caller that still needs the old meaning must not share the node.
    EXPECT_EQ(r->data, e.data);
    EXPECT_EQ(e.as<E::Binary>()->op, c.negated);
  }
  // (f(), a === b) becomes (f(), a !== b); (f(), x) has no simpler negation.
  Expr call = Expr::alloc(E::Call{.target = id(9)}, Loc{0});
  // The value of a comma expression is its right operand, so just that side is negated and the
  // call on the left stays for its effects.
  Expr seq = bin(Op::Code::comma, call, bin(Op::Code::strict_equal, id(1), id(2)));
  auto r = Expr::maybeSimplifyNot(seq);
  ASSERT_TRUE(r);
  EXPECT_EQ(r->data, seq.data);
  EXPECT_EQ(seq.as<E::Binary>()->right.as<E::Binary>()->op, Op::Code::strict_not_equal);
  EXPECT_FALSE(Expr::maybeSimplifyNot(bin(Op::Code::comma, call, id(3))));
  // !(a < b) negated gives a < b back; !x of a plain name does not.
  Expr less = bin(Op::Code::less, id(1), id(2));
  // The argument is already a negation, so the answer stands for !!operand. Dropping both signs is
  // right when the operand yields a boolean, as a < b does; for a plain name it would lose the
  // conversion to boolean.
  auto back = Expr::maybeSimplifyNot(unary(Op::Code::not_, less));
  ASSERT_TRUE(back);
  EXPECT_EQ(back->data, less.data);
  EXPECT_FALSE(Expr::maybeSimplifyNot(unary(Op::Code::not_, id(1))));
}

TEST_F(HelpersTest, BooleanValuedExpressions) {
  Expr a = bin(Op::Code::less, id(1), id(2));
  Expr b = bin(Op::Code::instanceof, id(1), id(2));
  Expr name = id(3);
  Expr t = Expr::initBoolean(true, Loc{0}), f = Expr::initBoolean(false, Loc{0});
  struct Case {
    Expr e;
    bool boolean;
  };
  // && and || return one of their operands, not a boolean made from it, so both sides must be
  // boolean: a && name may yield name. A conditional depends on its two branches and not on its
  // test, and adding two booleans gives a number.
  const Case cases[] = {
      {t, true},
      {unary(Op::Code::not_, name), true},
      {unary(Op::Code::delete_, name), true},
      {unary(Op::Code::typeof_, name), false},
      {a, true},
      {bin(Op::Code::and_, a, b), true},
      {bin(Op::Code::and_, a, name), false},
      {bin(Op::Code::or_, name, a), false},
      {bin(Op::Code::or_, a, bin(Op::Code::and_, b, t)), true},
      {Expr::alloc(E::If{.test_ = name, .yes = t, .no = f}, Loc{0}), true},
      {Expr::alloc(E::If{.test_ = name, .yes = t, .no = name}, Loc{0}), false},
      {bin(Op::Code::add, a, b), false},
      {name, false},
  };
  for (size_t i = 0; i < std::size(cases); i++) EXPECT_EQ(Expr::isBoolean(cases[i].e), cases[i].boolean) << i;
}

TEST_F(HelpersTest, StringValueAndComparison) {
  const uint16_t e_acute[] = {0xE9};
  // A surrogate pair is one code point: 0xD83D and 0xDE00 combine to U+1F600, which takes four
  // bytes in UTF-8 and not two groups of three.
  const uint16_t pair[] = {0xD83D, 0xDE00};
  // A surrogate without its partner is legal in a JavaScript string. It is written as its own
  // three bytes, ED A0 80, so the value is not lost, although strict UTF-8 does not allow them.
  const uint16_t lone[] = {'a', 0xD800, 'b'};
  const uint16_t ctor[] = {'c', 'o', 'n', 's', 't', 'r', 'u', 'c', 't', 'o', 'r'};
  struct Case {
    String s;
    std::string_view utf8;
  };
  // The expected text of the lone surrogate is split into two literals because b is a hex digit
  // and would otherwise become part of the escape before it.
  const Case cases[] = {
      {String::init("plain"), "plain"},
      {String::initUTF16(e_acute), "\xC3\xA9"},
      {String::initUTF16(pair), "\xF0\x9F\x98\x80"},
      {String::initUTF16(lone), "a\xED\xA0\x80" "b"},
      {String::initUTF16(ctor), "constructor"},
      {String{}, ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.s.string(arena), c.utf8);
    EXPECT_TRUE(c.s.eql(c.utf8)) << c.utf8;
  }
  String plain = String::init("abc");
  // Equal pointers show that text already held as bytes is returned without taking arena memory.
  EXPECT_EQ(plain.string(arena).data(), plain.utf8().data());  // no copy
  // Eleven units against twelve bytes with the same beginning: a comparison that stops at the end
  // of the shorter text would call them equal.
  EXPECT_FALSE(String::initUTF16(ctor).eql("constructors"));
  EXPECT_FALSE(String::initUTF16(ctor).eql("prototype"));
  const uint16_t two[] = {'a', 'b'};
  EXPECT_FALSE(String::initUTF16(two).eql("abc"));
  // One unit against one byte, so the lengths agree and the contents must decide.
  EXPECT_FALSE(String::initUTF16(e_acute).eql("e"));
}

TEST_F(HelpersTest, StrictModeKeepsTheFirstReasonOfEachSubtree) {
  Scope module{.kind = Scope::Kind::entry};
  Scope fn_body{.parent = &module, .kind = Scope::Kind::function_body,
                .strict_mode = StrictModeKind::explicit_strict_mode};
  Scope inner{.parent = &fn_body, .kind = Scope::Kind::block};
  Scope block{.parent = &module, .kind = Scope::Kind::block};
  Scope nested{.parent = &block, .kind = Scope::Kind::block};
  // The walk goes down through children, so the parent pointers set above are not enough and both
  // directions are linked by hand.
  module.children.append(arena, &fn_body);
  module.children.append(arena, &block);
  fn_body.children.append(arena, &inner);
  block.children.append(arena, &nested);
  module.recursiveSetStrictMode(StrictModeKind::implicit_strict_mode_import);
  EXPECT_EQ(module.strict_mode, StrictModeKind::implicit_strict_mode_import);
  EXPECT_EQ(fn_body.strict_mode, StrictModeKind::explicit_strict_mode);
  // The walk stops at a scope that is already strict and does not go below it. The inner block
  // therefore keeps sloppy_mode although it lies in strict code, so its own field alone does not
  // tell whether it is strict.
  EXPECT_EQ(inner.strict_mode, StrictModeKind::sloppy_mode);
  EXPECT_EQ(block.strict_mode, StrictModeKind::implicit_strict_mode_import);
  EXPECT_EQ(nested.strict_mode, StrictModeKind::implicit_strict_mode_import);
}

// Entering the scopes parents first and letting each inherit on entry gives
// every scope what the walk gives it, also under an explicit "use strict"
// scope, a class inside an ES module and a class inside a class.
TEST_F(HelpersTest, StrictModeTakenOnEntryMatchesTheWalk) {
  using K = StrictModeKind;
  // One scope of a tree. Parents are given as indexes, so the same description can be built twice.
  struct Node {
    int parent;         // an earlier node, -1 for the root
    K parsed;           // as the parse pass left it
    bool class_scope;   // the visit starts a class's strict mode here
  };
  struct Tree {
    K file;  // sloppy_mode: not an ES module
    std::vector<Node> nodes;
  };
  // Nodes are listed parents first, which both the linking and the entry loop rely on. In the
  // second tree node 9 lies under the explicit node 6 and has to stay sloppy, while its child,
  // node 10, takes the class reason.
  const Tree trees[] = {
      {K::implicit_strict_mode_import,
       {{-1, K::sloppy_mode, false}, {0, K::explicit_strict_mode, false}, {1, K::sloppy_mode, false},
        {1, K::explicit_strict_mode, false}, {0, K::sloppy_mode, false}, {4, K::sloppy_mode, true},
        {5, K::sloppy_mode, false}}},
      {K::sloppy_mode,
       {{-1, K::sloppy_mode, false}, {0, K::sloppy_mode, true}, {1, K::sloppy_mode, false},
        {2, K::sloppy_mode, true}, {3, K::sloppy_mode, false}, {0, K::sloppy_mode, false},
        {0, K::explicit_strict_mode, false}, {6, K::sloppy_mode, true}, {7, K::sloppy_mode, false},
        {6, K::sloppy_mode, false}, {9, K::sloppy_mode, true}}},
      {K::implicit_strict_mode_export,
       {{-1, K::explicit_strict_mode, false}, {0, K::sloppy_mode, false}, {1, K::sloppy_mode, true},
        {2, K::sloppy_mode, false}}},
      {K::implicit_strict_mode_top_level_await,
       {{-1, K::sloppy_mode, false}, {0, K::sloppy_mode, false}, {1, K::sloppy_mode, false},
        {0, K::sloppy_mode, true}}},
  };
  for (size_t t = 0; t < std::size(trees); t++) {
    const Tree& tree = trees[t];
    const size_t n = tree.nodes.size();
    // Both vectors get their full size at once: scopes point at each other inside them, and growth
    // would move them and leave those pointers dangling.
    std::vector<Scope> walked(n), entered(n);
    for (std::vector<Scope>* scopes : {&walked, &entered}) {
      for (size_t i = 0; i < n; i++) {
        Scope& scope = (*scopes)[i];
        scope.strict_mode = tree.nodes[i].parsed;
        // The root has no parent to link to.
        if (tree.nodes[i].parent < 0) continue;
        scope.parent = &(*scopes)[tree.nodes[i].parent];
        scope.parent->children.append(arena, &scope);
      }
    }
    // The reference result: the file's reason is spread over the finished tree first, then each
    // class's, in index order, so an outer class comes before one inside it.
    if (tree.file != K::sloppy_mode) walked[0].recursiveSetStrictMode(tree.file);
    for (size_t i = 0; i < n; i++)
      if (tree.nodes[i].class_scope) walked[i].recursiveSetStrictMode(K::implicit_strict_mode_class);

    // Marks the root before any scope is entered; the scopes below pick the mode up when their
    // turn comes.
    if (tree.file != K::sloppy_mode) entered[0].setStrictModeOfSubtree(tree.file);
    for (size_t i = 0; i < n; i++) {
      // Inheriting comes before the class starts its own mode, so a class scope in an ES module,
      // such as node 5 of the first tree, has the file's reason before the class's is offered.
      entered[i].inheritStrictMode();
      if (tree.nodes[i].class_scope) entered[i].setStrictModeOfSubtree(K::implicit_strict_mode_class);
      EXPECT_EQ(entered[i].strict_mode, walked[i].strict_mode) << "tree " << t << ", scope " << i;
    }
  }
}

// A string-keyed map that may remove (a scope's MemberMap never does).
using RemovableNames = ArenaMap<std::string_view, Member, StringHash>;

TEST_F(HelpersTest, ArenaMapKeepsInsertionOrderThroughGrowthAndRemoval) {
  RemovableNames members;
  std::vector<std::string> names;
  for (int i = 0; i < 100; i++) names.push_back("name" + std::to_string(i));
  // The keys are views into these strings, so the vector is filled before the first put. Growing
  // it afterwards would move short strings and leave the keys pointing at old memory. The location
  // holds the index, which lets later checks tell entries apart.
  for (int i = 0; i < 100; i++) members.put(arena, names[i], Member::of(Ref::init(i, 0, false), 0, Loc{i}));
  EXPECT_EQ(members.count(), 100u);
  for (int i = 0; i < 100; i += 2) EXPECT_TRUE(members.remove(names[i]));
  // A second removal of the same name reports that nothing was there.
  EXPECT_FALSE(members.remove("name0"));
  EXPECT_EQ(members.count(), 50u);
  for (int i = 0; i < 100; i++) {
    // Lookups must still find the odd names past the places that the removed even ones held.
    Member* m = members.get(names[i]);
    if (i % 2) {
      ASSERT_NE(m, nullptr) << i;
      EXPECT_EQ(m->loc.start, i);
    } else {
      EXPECT_EQ(m, nullptr) << i;
    }
  }
  std::vector<int> order;
  members.forEach([&](std::string_view, const Member& m) { order.push_back(m.loc.start); });
  ASSERT_EQ(order.size(), 50u);
  // The odd indexes remain in the order they were put: 1, 3, 5 up to 99.
  for (size_t i = 0; i < order.size(); i++) EXPECT_EQ(order[i], int(2 * i + 1));
  std::vector<int> iterated;
  for (auto& entry : members) iterated.push_back(entry.value.loc.start);
  EXPECT_EQ(iterated, order);
  auto again = members.getOrPut(arena, "name0");
  // A removed name counts as new, so the caller has to fill in its value again.
  EXPECT_FALSE(again.found_existing);
  EXPECT_TRUE(members.getOrPut(arena, "name1").found_existing);

  SymbolUseMap uses;
  // A new entry starts at zero, so callers can add to it without checking whether it was found: 2
  // and then 1 give 3.
  uses.getOrPut(arena, Ref::init(3, 1, false)).value->count_estimate += 2;
  uses.getOrPut(arena, Ref::init(3, 1, false)).value->count_estimate += 1;
  EXPECT_EQ(uses.get(Ref::init(3, 1, false))->count_estimate, 3u);
  // The same two numbers swapped form another ref, so key comparison may not ignore which is
  // which.
  EXPECT_EQ(uses.get(Ref::init(1, 3, false)), nullptr);
}

TEST_F(HelpersTest, ArenaMapReserveAndHashedLookupAgreeWithThePlainOnes) {
  RemovableNames members;
  std::vector<std::string> names;
  for (int i = 0; i < 300; i++) names.push_back("name" + std::to_string(i));
  members.put(arena, names[0], Member::of(Ref::init(0, 0, false), 0, Loc{0}));
  members.put(arena, names[1], Member::of(Ref::init(1, 0, false), 0, Loc{1}));
  // Leaves one live and one removed entry, the mixed state that the reservation has to cope with.
  EXPECT_TRUE(members.remove(names[1]));
  // Reserving re-lays a map that holds live and removed entries.
  members.reserve(arena, 300);
  // Starts at 1, so the removed name is put again and takes its place right after name0.
  for (int i = 1; i < 300; i++) members.put(arena, names[i], Member::of(Ref::init(i, 0, false), 0, Loc{i}));
  // Past the reserved room it grows as before.
  members.put(arena, "late", Member::of(Ref::init(300, 0, false), 0, Loc{300}));
  EXPECT_EQ(members.count(), 301u);
  std::vector<int> order;
  for (auto& entry : members) order.push_back(entry.value.loc.start);
  ASSERT_EQ(order.size(), 301u);
  // Location equals position throughout, including the re-added entry at 1 and the late one at
  // 300.
  for (int i = 0; i <= 300; i++) EXPECT_EQ(order[i], i);
  for (int i = 0; i < 300; i++) {
    Member* plain = members.get(names[i]);
    ASSERT_NE(plain, nullptr) << i;
    // The hash passed in must come from the map's own StringHash. Comparing pointers shows that
    // both lookups reach the same entry and not an equal copy.
    EXPECT_EQ(members.getHashed(names[i], StringHash{}(names[i])), plain) << i;
  }
  EXPECT_EQ(members.getHashed("absent", StringHash{}("absent")), nullptr);
  // An empty scope's map reads no names.
  MemberMap empty;
  EXPECT_EQ(empty.getHashed("x", StringHash{}("x"), MemberNames(nullptr)), nullptr);
}

TEST_F(HelpersTest, NodesShareTheirRecordAcrossCopies) {
  E::Dot dot{.target = id(1), .name = "b"};
  // Set before alloc, which copies the record into the store; a later change to this local would
  // not reach the node.
  dot.setOptionalChain(OptionalChain::start);
  Expr a = Expr::alloc(dot, Loc{0});
  Expr copy = a;
  // The copy has its own location and data word but the same record, so renaming through it also
  // changes a.
  copy.as<E::Dot>()->name = "c";
  EXPECT_EQ(a.as<E::Dot>()->name, "c");
  EXPECT_EQ(a.getIf<E::Index>(), nullptr);
  EXPECT_EQ(*a.as<E::Dot>()->optionalChain(), OptionalChain::start);
  Stmt s = Stmt::alloc(S::ExportDefault{.value = a}, Loc{0});
  // The value field is a variant, and passing an expression must select its Expr alternative.
  EXPECT_TRUE(std::holds_alternative<Expr>(s.as<S::ExportDefault>()->value));
}

}  // namespace
}  // namespace tolvik::js_ast
