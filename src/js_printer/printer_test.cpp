// Golden tests of the printer over hand-built trees: each table covers one
// behaviour, source shape to exact output.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "import_record/import_record.h"
#include "js_ast/js_ast.h"
#include "js_printer/js_printer.h"

namespace tolvik::js_printer {
namespace {

using namespace js_ast;
using C = Op::Code;
// Shared by the nodes built here, since the expected texts depend on no position. Where a location
// field is optional, as with star_name_loc in the import cases, setting it to L still matters: its
// presence alone makes the star clause print.
constexpr Loc L{0};

// Holds what a hand-built tree points into: arena text and lists, symbols and import records. It
// must therefore outlive the call to print. The helpers refer to names and records by number, so a
// tree from one Builder means nothing to another.
struct Builder {
  Arena arena;
  // A Ref carries a position in this vector, so entries are appended and never moved or removed.
  // Growing it may relocate the storage, which is why print takes its span after the tree is
  // complete.
  std::vector<Symbol> symbols;
  Symbol::NamespaceAliasMap aliases;  // none: no test here builds a namespace import
  // Makes repeated uses of a name share one symbol: id("a") and bid("a") in the same case give the
  // same Ref.
  std::map<std::string, Ref> by_name;
  std::vector<import_record::ImportRecord> records;
  std::vector<std::u16string> u16_storage;

  // Finds the symbol for a name or creates it on first use. The kind counts on that first use
  // alone: asking for an existing name with another kind returns the old symbol unchanged.
  Ref ref(const std::string& name, Symbol::Kind kind = Symbol::Kind::hoisted) {
    auto it = by_name.find(name);
    if (it != by_name.end()) return it->second;
    // The size is read before the push, so it equals the slot the new symbol is about to take: the
    // first name gets 0, the second 1.
    Ref r = Ref::init(static_cast<uint32_t>(symbols.size()), 0, false);
    symbols.push_back(Symbol::init(kind, arena.dupString(name)));
    by_name.emplace(name, r);
    return r;
  }
  Expr id(const std::string& name) { return Expr::alloc(E::Identifier{ref(name)}, L); }
  // Gives an unbound symbol if the name is new to this Builder. If id() has already made it, the
  // earlier hoisted symbol comes back.
  Expr unbound(const std::string& name) { return Expr::alloc(E::Identifier{ref(name, Symbol::Kind::unbound)}, L); }
  Expr num(double v) { return Expr::alloc(E::Number{.value = v}, L); }
  Expr str(std::string_view utf8) { return Expr::alloc(String::init(arena.dupString(utf8)), L); }
  // Builds a string expression from UTF-16 code units rather than UTF-8 bytes; the string cases
  // expect different quoting for the two forms. The node points at the arena array, so growth of
  // u16_storage cannot leave it dangling.
  Expr str16(const std::u16string& text) {
    u16_storage.push_back(text);
    const std::u16string& s = u16_storage.back();
    uint16_t* units = arena.makeArray<uint16_t>(s.size());
    // The count is in bytes, two per unit. Empty text skips the copy because memcpy needs valid
    // pointers even for zero bytes.
    if (!s.empty()) std::memcpy(units, s.data(), s.size() * 2);
    return Expr::alloc(String::initUTF16(UTF16(units, s.size())), L);
  }
  // Same copy as str16, but returns the bare units for fields that take text instead of an
  // expression, such as a directive's value or a template's head.
  UTF16 units(const std::u16string& s) {
    uint16_t* u = arena.makeArray<uint16_t>(s.size());
    // Ten units, as in u"use strict", make 20 bytes.
    if (!s.empty()) std::memcpy(u, s.data(), s.size() * 2);
    return UTF16(u, s.size());
  }
  Expr bin(C op, Expr l, Expr r) { return Expr::alloc(E::Binary{.left = l, .right = r, .op = op}, L); }
  Expr un(C op, Expr v) { return Expr::alloc(E::Unary{.op = op, .value = v}, L); }
  template <class T>
  List<T> list(std::initializer_list<T> items) {
    // The array behind an initializer list ends with the full expression, while many cases keep a
    // node in a local and print it later. The arena gives the list storage with a longer life.
    return List<T>::fromList(arena, items);
  }
  // The chain argument has three meanings: start prints "?.", continuation prints as a plain
  // access inside the running chain, and nullopt over a chain closes that chain with parentheses.
  Expr call(Expr t, std::initializer_list<Expr> args = {}, std::optional<OptionalChain> chain = std::nullopt) {
    return Expr::alloc(E::Call{.target = t, .args = list(args), .optional_chain = chain}, L);
  }
  Expr dot(Expr t, std::string_view name, std::optional<OptionalChain> chain = std::nullopt) {
    // The name is copied into the arena because callers pass temporaries, such as std::string(n,
    // 'm'), that are gone before printing.
    E::Dot dot{.target = t, .name = arena.dupString(name)};
    dot.setOptionalChain(chain);
    return Expr::alloc(dot, L);
  }
  Expr index(Expr t, Expr i, std::optional<OptionalChain> chain = std::nullopt) {
    return Expr::alloc(E::Index{.target = t, .index = i, .optional_chain = chain}, L);
  }
  Expr newExpr(Expr t, std::initializer_list<Expr> args = {}) {
    return Expr::alloc(E::New{.target = t, .args = list(args)}, L);
  }
  // With single left true the properties stay on one line, and the expected texts then have a
  // space before the closing brace, as in "{a }". False puts each property on its own line.
  Expr obj(std::initializer_list<G::Property> props, bool single = true) {
    return Expr::alloc(E::Object{.properties = list(props), .is_single_line = single}, L);
  }
  // Shorthand is not requested here: a string key "a" with identifier a as its value prints as "a"
  // because the two names match.
  G::Property prop(Expr key, Expr value) { return G::Property{.key = key, .value = value}; }
  Expr arr(std::initializer_list<Expr> items, bool single = true) {
    return Expr::alloc(E::Array{.items = list(items), .is_single_line = single}, L);
  }
  // Stands for an absent expression: a hole in an array literal, or the argument of a dynamic
  // import whose path comes from its import record.
  Expr missing() { return Expr{L, EMissing}; }
  Binding bid(const std::string& name) { return Binding::alloc(arena, B::Identifier{.ref = ref(name)}, L); }
  G::FnBody body(std::initializer_list<Stmt> stmts) { return G::FnBody{.loc = L, .stmts = list(stmts)}; }
  Expr fn(std::initializer_list<Stmt> stmts = {}) {
    return Expr::alloc(E::Function{.func = G::Fn{.body = body(stmts)}}, L);
  }
  // Stores the value as a return statement in the body; prefer_expr is what makes it print as "()
  // => b" instead of a braced body.
  Expr arrowExpr(Expr value, std::initializer_list<G::Arg> args = {}) {
    return Expr::alloc(E::Arrow{.args = list(args), .body = body({ret(value)}), .prefer_expr = true}, L);
  }
  Stmt expr(Expr e) { return Stmt::alloc(S::SExpr{.value = e}, L); }
  Stmt ret(std::optional<Expr> e) { return Stmt::alloc(S::Return{.value = e}, L); }
  // Makes a statement with a single declaration. A value of nullopt gives the form without an
  // initializer, as in "let x;".
  Stmt local(S::Local::Kind kind, Binding b, std::optional<Expr> value, bool is_export = false) {
    return Stmt::alloc(S::Local{.decls = list({G::Decl{.binding = b, .value = value}}), .kind = kind, .is_export = is_export}, L);
  }
  Stmt block(std::initializer_list<Stmt> stmts) { return Stmt::alloc(S::Block{.stmts = list(stmts)}, L); }
  Stmt ifStmt(Expr test, Stmt yes, std::optional<Stmt> no = std::nullopt) {
    return Stmt::alloc(S::If{.test_ = test, .yes = yes, .no = no}, L);
  }
  // Returns the new record's position, which the import and export nodes store. One number may
  // serve several statements, as r2 does in the imports table.
  uint32_t record(std::string_view path, import_record::ImportKind kind = import_record::ImportKind::stmt) {
    import_record::ImportRecord r;
    r.path = fs::Path::init(arena.dupString(path));
    r.kind = kind;
    records.push_back(r);
    return static_cast<uint32_t>(records.size() - 1);
  }
  // The alias is the name seen from outside the module and local is the symbol inside it. Hence
  // item("b", "c") prints as "b as c" in an import, while item("a-b", "c") prints as 'c as "a-b"'
  // in an export.
  ClauseItem item(std::string_view alias, const std::string& local) {
    return ClauseItem{.alias = arena.dupString(alias), .name = LocRef{L, ref(local)}};
  }

  // Wraps the statements in one part, prints them into memory and returns the text. The statements
  // are built as arguments, so their symbols and records exist before the body takes views of
  // those vectors.
  std::string print(std::initializer_list<Stmt> stmts, bool strip_imports = false) {
    Part part;
    part.stmts = list(stmts);
    // The map looks at the vector's current storage, so no helper that might add a symbol may run
    // between this line and the end of printing.
    Symbol::Map map = Symbol::Map::initList(std::span<Symbol>(symbols), aliases);
    Tree tree{std::span<const Part>(&part, 1), records};
    logger::Source source;
    Buffer buffer;
    Writer writer(&buffer);
    Options options;
    // EXPECT is needed here because the ASSERT macros return without a value, which does not
    // compile in a function returning a string.
    EXPECT_TRUE(printInto(writer, tree, map, source, options, strip_imports).ok());
    // Checks the writer's byte count against the bytes that arrived, so each table case also
    // covers the count that the entry points report.
    EXPECT_EQ(static_cast<size_t>(writer.written()), buffer.len);
    // Copied out because the view refers to a buffer that ends with this function.
    return std::string(buffer.view());
  }
};

// One row of a table. The lambda builds and prints its tree with the Builder it is handed, and
// expected is compared byte for byte, final newline included.
struct Case {
  const char* name;
  std::function<std::string(Builder&)> run;
  std::string expected;
};

// Gives each case a new Builder, so symbol and record numbers start again at 0 and no name leaks
// from one row to the next.
void runCases(const std::vector<Case>& cases) {
  for (const Case& c : cases) {
    Builder b;
    // A mismatch is reported with the case name and the loop goes on, so one run shows all failing
    // rows of a table.
    EXPECT_EQ(c.run(b), c.expected) << c.name;
    // Expr::alloc and Stmt::alloc are not given the Builder's arena, so dropping the Builder does
    // not cover their nodes. The reset waits until the comparison is done, when just plain strings
    // are left; a case must not keep a node for a later one.
    resetStores();
  }
}

// Parentheses here come from the tree's shape, since the trees carry no record of source
// parentheses. Spacing is pinned too: a comma operator has a space before it after an identifier,
// "a , b", and none after a call, "f(), g()".
TEST(Printer, PrecedenceAndParentheses) {
  runCases({
      {"comma after identifier", [](Builder& b) { return b.print({b.expr(b.bin(C::comma, b.id("a"), b.id("b")))}); }, "a , b;\n"},
      {"comma after call", [](Builder& b) { return b.print({b.expr(b.bin(C::comma, b.call(b.id("f")), b.call(b.id("g"))))}); }, "f(), g();\n"},
      {"in on the right of assign", [](Builder& b) {
         // The grammar would accept this without parentheses, but the expected text has them; the
         // for-init case at the end of this table shows where they are indispensable.
         return b.print({b.expr(b.bin(C::assign, b.id("x"), b.bin(C::in, b.id("a"), b.id("b"))))});
       }, "x = (a in b);\n"},
      {"add keeps right grouping", [](Builder& b) {
         // Subtraction groups to the left, so a right-hand subtraction must keep its parentheses:
         // 5 - (3 - 1) is 3, whereas 5 - 3 - 1 is 1.
         return b.print({b.expr(b.bin(C::subtract, b.id("a"), b.bin(C::subtract, b.id("b"), b.id("c"))))});
       }, "a - (b - c);\n"},
      {"mul over add", [](Builder& b) {
         return b.print({b.expr(b.bin(C::multiply, b.bin(C::add, b.id("a"), b.id("b")), b.id("c")))});
       }, "(a + b) * c;\n"},
      {"power right assoc", [](Builder& b) {
         // Power groups to the right, so this shape needs no parentheses: 2 ** 3 ** 2 already
         // means 2 ** 9, or 512.
         return b.print({b.expr(b.bin(C::power, b.id("a"), b.bin(C::power, b.id("b"), b.id("c"))))});
       }, "a ** b ** c;\n"},
      {"power left grouped", [](Builder& b) {
         // The mirrored tree does need them: (2 ** 3) ** 2 is 64, not 512.
         return b.print({b.expr(b.bin(C::power, b.bin(C::power, b.id("a"), b.id("b")), b.id("c")))});
       }, "(a ** b) ** c;\n"},
      {"power of negative literal", [](Builder& b) { return b.print({b.expr(b.bin(C::power, b.num(-2), b.id("x")))}); }, "(-2) ** x;\n"},
      {"power of unary", [](Builder& b) { return b.print({b.expr(b.bin(C::power, b.un(C::minus, b.id("y")), b.id("x")))}); }, "(-y) ** x;\n"},
      {"power with negated right", [](Builder& b) { return b.print({b.expr(b.bin(C::power, b.num(2), b.un(C::minus, b.id("x"))))}); }, "2 ** -x;\n"},
      {"nullish with or", [](Builder& b) {
         return b.print({b.expr(b.bin(C::nullish, b.bin(C::or_, b.id("a"), b.id("b")), b.bin(C::and_, b.id("c"), b.id("d"))))});
       }, "(a || b) ?? (c && d);\n"},
      {"conditional in conditional test", [](Builder& b) {
         Expr inner = Expr::alloc(E::If{.test_ = b.id("a"), .yes = b.id("b"), .no = b.id("c")}, L);
         // Without parentheses, "a ? b : c ? d : e" would put the second conditional into the else
         // branch of the first.
         return b.print({b.expr(Expr::alloc(E::If{.test_ = inner, .yes = b.id("d"), .no = b.id("e")}, L))});
       }, "(a ? b : c) ? d : e;\n"},
      {"double minus spaced", [](Builder& b) { return b.print({b.expr(b.un(C::minus, b.un(C::minus, b.id("x"))))}); }, "- -x;\n"},
      {"minus minus literal", [](Builder& b) { return b.print({b.expr(b.bin(C::subtract, b.id("x"), b.num(-1)))}); }, "x - -1;\n"},
      {"plus plus prefix", [](Builder& b) { return b.print({b.expr(b.un(C::plus, b.un(C::pre_increment, b.id("x"))))}); }, "+ ++x;\n"},
      {"operators of every length", [](Builder& b) {
         // Covers the four-character ">>>=" and a word operator, which needs spaces to stay apart
         // from its operands. The statement's comma follows identifier c, hence the space before
         // it.
         Expr shift = b.bin(C::unsigned_shift_right_assign, b.id("a"), b.bin(C::instanceof, b.id("b"), b.id("c")));
         return b.print({b.expr(b.bin(C::comma, shift, b.bin(C::strict_not_equal, b.id("d"), b.id("e"))))});
       }, "a >>>= b instanceof c , d !== e;\n"},
      {"assignment groups to the right", [](Builder& b) {
         // Two trees over the same three names: the one nested on the right prints bare, the one
         // nested on the left gets parentheses.
         return b.print({b.expr(b.bin(C::assign, b.id("a"), b.bin(C::assign, b.id("b"), b.id("c")))),
                         b.expr(b.bin(C::assign, b.bin(C::assign, b.id("a"), b.id("b")), b.id("c")))});
       }, "a = b = c;\n(a = b) = c;\n"},
      {"operator then unary of the same sign", [](Builder& b) {
         // The space between the signs is required, since "a ++b" would be read with an increment
         // token. After instanceof the space separates the word from its operand.
         return b.print({b.expr(b.bin(C::add, b.id("a"), b.un(C::plus, b.id("b")))),
                         b.expr(b.bin(C::instanceof, b.id("a"), b.un(C::plus, b.id("b"))))});
       }, "a + +b;\na instanceof +b;\n"},
      {"typeof keyword", [](Builder& b) { return b.print({b.expr(b.un(C::typeof_, b.id("x")))}); }, "typeof x;\n"},
      {"postfix then greater", [](Builder& b) {
         // The space keeps "-->" from forming, which scripts may treat as a comment when it begins
         // a line.
         return b.print({b.expr(b.bin(C::greater, b.un(C::post_decrement, b.id("x")), b.id("y")))});
       }, "x-- > y;\n"},
      {"await in unary", [](Builder& b) {
         // Await sits at the level of the unary operators, so minus takes it without parentheses.
         return b.print({b.expr(b.un(C::minus, Expr::alloc(E::Await{.value = b.id("x")}, L)))});
       }, "-await x;\n"},
      {"await power", [](Builder& b) {
         // The grammar does not allow a unary-level expression, await included, as the bare left
         // operand of "**".
         return b.print({b.expr(b.bin(C::power, Expr::alloc(E::Await{.value = b.id("x")}, L), b.num(2)))});
       }, "(await x) ** 2;\n"},
      {"destructuring assign at statement start", [](Builder& b) {
         // A brace at the start of a statement opens a block. The parentheses enclose the whole
         // assignment because "({a}) = b" is not a valid pattern assignment; with "({}).x" it is
         // enough to wrap the object.
         return b.print({b.expr(b.bin(C::assign, b.obj({b.prop(b.str("a"), b.id("a"))}), b.id("b")))});
       }, "({a } = b);\n"},
      {"object member at statement start", [](Builder& b) { return b.print({b.expr(b.dot(b.obj({}), "x"))}); }, "({}).x;\n"},
      {"function at statement start", [](Builder& b) { return b.print({b.expr(b.call(b.fn()))}); }, "(function() {\n})();\n"},
      {"arrow object body", [](Builder& b) { return b.print({b.expr(b.arrowExpr(b.obj({})))}); }, "() => ({});\n"},
      {"arrow as operand", [](Builder& b) {
         // An arrow function ranks with assignment, so it cannot be a bare operand of "||".
         return b.print({b.expr(b.bin(C::or_, b.id("a"), b.arrowExpr(b.id("b"))))});
       }, "a || (() => b);\n"},
      {"yield star", [](Builder& b) {
         return b.print({b.expr(Expr::alloc(E::Yield{.value = b.id("x"), .is_star = true}, L))});
       }, "yield* x;\n"},
      {"in inside for init", [](Builder& b) {
         // In a for header a bare "in" would turn the loop into a for-in, so the initializer's
         // operator must be wrapped.
         Stmt init = b.local(S::Local::Kind::k_var, b.bid("x"), b.bin(C::in, b.id("a"), b.id("b")));
         // Test and update are left unset, and both semicolons must still appear: "(...;; )".
         return b.print({Stmt::alloc(S::For{.init = init, .body = b.block({})}, L)});
       }, "for (var x = (a in b);; ) {\n}\n"},
  });
}

// The target of new decides its parentheses. "new Foo" may drop the empty argument list, but
// before a member it must be written, since "new Foo.bar" constructs Foo.bar. A call as target is
// wrapped, or its arguments would be taken by new.
TEST(Printer, CallsNewAndOptionalChains) {
  runCases({
      {"new without args", [](Builder& b) { return b.print({b.expr(b.newExpr(b.id("Foo")))}); }, "new Foo;\n"},
      {"new then member", [](Builder& b) { return b.print({b.expr(b.dot(b.newExpr(b.id("Foo")), "bar"))}); }, "new Foo().bar;\n"},
      {"new of call", [](Builder& b) { return b.print({b.expr(b.newExpr(b.call(b.id("f")), {b.num(1)}))}); }, "new (f())(1);\n"},
      {"new of optional chain", [](Builder& b) {
         // An optional chain may not be the bare target of new, so it is closed with parentheses
         // first.
         return b.print({b.expr(b.newExpr(b.dot(b.id("a"), "b", OptionalChain::start), {b.num(1)}))});
       }, "new (a?.b)(1);\n"},
      {"chain continues", [](Builder& b) {
         // With a nullish, "a?.b.c" skips both reads and gives undefined. The next case,
         // "(a?.b).c", ends the chain early and would throw, so the two trees must not print
         // alike.
         return b.print({b.expr(b.dot(b.dot(b.id("a"), "b", OptionalChain::start), "c", OptionalChain::continuation))});
       }, "a?.b.c;\n"},
      {"chain cut by parens", [](Builder& b) { return b.print({b.expr(b.dot(b.dot(b.id("a"), "b", OptionalChain::start), "c"))}); }, "(a?.b).c;\n"},
      {"optional index", [](Builder& b) { return b.print({b.expr(b.index(b.id("a"), b.num(0), OptionalChain::start))}); }, "a?.[0];\n"},
      {"optional call", [](Builder& b) { return b.print({b.expr(b.call(b.id("f"), {b.id("x")}, OptionalChain::start))}); }, "f?.(x);\n"},
      {"number member", [](Builder& b) { return b.print({b.expr(b.call(b.dot(b.num(1), "toString")))}); }, "1 .toString();\n"},
      {"members at the lengths of the inline copies", [](Builder& b) {
         // Builds a.mmm… with a name of exactly n letters. It captures b by reference and is used
         // within this case.
         auto member = [&](size_t n) { return b.dot(b.id("a"), std::string(n, 'm')); };
         // Name lengths fall just below, on and just above 16 and 32, and targets have 32 and 33
         // letters, so an off-by-one at either size shows as lost or extra text. The last two
         // names print in brackets: one has a non-ASCII letter, the other starts with a digit.
         return b.print({b.expr(b.arr({member(1), member(15), member(16), member(17), member(31), member(32), member(33),
                                       b.dot(b.id(std::string(32, 't')), "x"), b.dot(b.id(std::string(33, 'u')), "x"),
                                       b.dot(Expr::init(Expr::Tag::e_this, L), "x"), b.dot(b.id("a"), "$_9z"),
                                       b.dot(b.id("a"), "caf\xc3\xa9"), b.dot(b.id("a"), "9a")}))});
       }, "[a.m, a." + std::string(15, 'm') + ", a." + std::string(16, 'm') + ", a." + std::string(17, 'm') + ", a." +
              std::string(31, 'm') + ", a." + std::string(32, 'm') + ", a." + std::string(33, 'm') + ", " +
              std::string(32, 't') + ".x, " + std::string(33, 'u') + ".x, this.x, a.$_9z, a[\"caf\xc3\xa9\"], a[\"9a\"]];\n"},
      {"member of a name after a word", [](Builder& b) {
         // The word before must stay separated whether the member's target is a name or this;
         // otherwise "typeofa.b" would result.
         return b.print({b.expr(b.un(C::typeof_, b.dot(b.id("a"), "b"))), b.expr(b.un(C::typeof_, b.dot(Expr::init(Expr::Tag::e_this, L), "b")))});
       }, "typeof a.b;\ntypeof this.b;\n"},
      {"non-identifier member", [](Builder& b) { return b.print({b.expr(b.dot(b.id("a"), "b-c", OptionalChain::start))}); }, "a?.[\"b-c\"];\n"},
      {"indirect eval", [](Builder& b) { return b.print({b.expr(b.call(b.unbound("eval"), {b.id("x")}))}); }, "(0, eval)(x);\n"},
      {"direct eval", [](Builder& b) {
         // Calling eval by its own name runs code in the local scope, while "(0, eval)" runs it
         // globally. The flag on the call picks the form, so a call without it, as in the case
         // above, must not print as a plain eval.
         Expr c = Expr::alloc(E::Call{.target = b.unbound("eval"), .args = b.list({b.id("x")}), .is_direct_eval = true}, L);
         return b.print({b.expr(c)});
       }, "eval(x);\n"},
      {"pure call at statement start", [](Builder& b) {
         // No arguments are set, and the empty pair of parentheses still prints after the
         // annotation.
         return b.print({b.expr(Expr::alloc(E::Call{.target = b.id("f"), .call_unwrappable_if_unused = true}, L))});
       }, "/* @__PURE__ */ f();\n"},
      {"pure call as member target", [](Builder& b) {
         // As a member's target the annotated call is wrapped, so the annotation stays with the
         // call and not with the whole member expression.
         Expr c = Expr::alloc(E::Call{.target = b.id("f"), .call_unwrappable_if_unused = true}, L);
         return b.print({b.expr(b.dot(c, "x"))});
       }, "(/* @__PURE__ */ f()).x;\n"},
      {"optional chain as tag", [](Builder& b) {
         // A template literal cannot directly follow an optional chain in JavaScript, so the tag
         // is wrapped.
         Expr tag = b.dot(b.id("a"), "b", OptionalChain::start);
         return b.print({b.expr(Expr::alloc(E::Template{.tag = tag, .head = String::init("x")}, L))});
       }, "(a?.b)`x`;\n"},
      {"require and dynamic import", [](Builder& b) {
         // Records are numbered in call order, so in this new Builder r is 0 and d is 1; the
         // printed paths come from these entries.
         uint32_t r = b.record("./a.js", import_record::ImportKind::require);
         uint32_t d = b.record("./b.js", import_record::ImportKind::dynamic);
         return b.print({b.expr(Expr::alloc(E::Require{.import_record_index = r}, L)),
                         b.expr(b.dot(Expr::alloc(E::Import{.expr = b.missing(), .import_record_index = d}, L), "then"))});
       }, "require(\"./a.js\");\nimport(\"./b.js\").then;\n"},
  });
}

// Values are written out in full digits: 1e-7 becomes 0.0000001 and 1e21 gets its 21 zeros, where
// JavaScript's own conversion would switch to an exponent. Negative literals are wrapped as a
// member target, because "-1 .x" would negate the member, but not under "!".
TEST(Printer, Numbers) {
  runCases({
      {"plain", [](Builder& b) { return b.print({b.expr(b.arr({b.num(1), b.num(1.5), b.num(100), b.num(0.1), b.num(1e-7), b.num(1e21)}))}); },
       "[1, 1.5, 100, 0.1, 0.0000001, 1000000000000000000000];\n"},
      {"specials", [](Builder& b) {
         // Negative zero keeps its sign because it is a different value: 1 / -0 is -Infinity.
         // Negative infinity is expected in parentheses even inside an array.
         return b.print({b.expr(b.arr({b.num(NAN), b.num(INFINITY), b.num(-INFINITY), b.num(-0.0)}))});
       }, "[NaN, Infinity, (-Infinity), -0];\n"},
      {"whole numbers at digit and word boundaries", [](Builder& b) {
         // The values sit where the digit count changes and where 32 bits end: 4294967295 is 2^32
         // - 1, the next value no longer fits, and 4294967295.5 must not lose its fraction. The
         // last, 2^53 - 1, is the largest integer below which doubles skip none.
         return b.print({b.expr(b.arr({b.num(0), b.num(9), b.num(10), b.num(99), b.num(100), b.num(4294967295.0),
                                       b.num(4294967296.0), b.num(4294967295.5), b.num(9007199254740991.0)}))});
       }, "[0, 9, 10, 99, 100, 4294967295, 4294967296, 4294967295.5, 9007199254740991];\n"},
      {"whole number after a word", [](Builder& b) { return b.print({b.expr(b.un(C::typeof_, b.num(7)))}); }, "typeof 7;\n"},
      {"negative as member target", [](Builder& b) { return b.print({b.expr(b.dot(b.num(-1), "x"))}); }, "(-1).x;\n"},
      {"negative under not", [](Builder& b) { return b.print({b.expr(b.un(C::not_, b.num(-1)))}); }, "!-1;\n"},
      {"largest double", [](Builder& b) { return b.print({b.expr(b.num(1.7976931348623157e308))}); },
       "179769313486231570000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000"
       "000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000"
       "000000000000000000000000000000000000000000000000000000000000000000000000000;\n"},
  });
}

// A statement of one string prints in parentheses: bare, it would read
// back as a directive.
TEST(Printer, StringsAndTemplates) {
  // UTF-16 text changes its quotes to suit the content: a double quote inside gives single quotes,
  // both kinds give a template. UTF-8 text stays in double quotes, escapes a double quote and
  // passes existing backslash sequences through. A template literal is never a directive, so it
  // needs no parentheses.
  runCases({
      {"empty", [](Builder& b) { return b.print({b.expr(b.str(""))}); }, "(\"\");\n"},
      {"utf16 double quote", [](Builder& b) { return b.print({b.expr(b.str16(u"a\"b"))}); }, "('a\"b');\n"},
      {"utf16 both quotes", [](Builder& b) { return b.print({b.expr(b.str16(u"\"'"))}); }, "`\"'`;\n"},
      {"utf8 with quotes", [](Builder& b) { return b.print({b.expr(b.str("say \"hi\""))}); }, "(\"say \\\"hi\\\"\");\n"},
      {"source escapes kept", [](Builder& b) { return b.print({b.expr(b.str("it\\'s \\n"))}); }, "(\"it\\'s \\n\");\n"},
      {"template with parts", [](Builder& b) {
         // The untagged head holds real characters, so its newline stays a newline, while "${"
         // gains a backslash to avoid opening a substitution. The backtick in the tail is escaped
         // for the same reason.
         Expr t = Expr::alloc(E::Template{.head = String::initUTF16(b.units(u"a\nb${")),
                                          .parts = b.list({E::TemplatePart{.value = b.id("x"), .tail = String::init("c`")}})}, L);
         return b.print({b.expr(t)});
       }, "`a\nb\\${${x}c\\``;\n"},
      {"tagged keeps raw", [](Builder& b) {
         // A tag function can read the raw text, so the escapes must come out exactly as stored;
         // the tail's backslash is not doubled.
         Expr t = Expr::alloc(E::Template{.tag = b.id("tag"), .head = String::init("\\u{41}\\n\u00e9"),
                                          .parts = b.list({E::TemplatePart{.value = b.id("x"), .tail = String::init("\\`")}})}, L);
         return b.print({b.expr(t)});
       }, "tag`\\u{41}\\n\u00e9${x}\\``;\n"},
      {"prefer template", [](Builder& b) {
         String s = String::init("a`b");
         // Must be set before the string is wrapped in an expression. It forces backticks on text
         // that double quotes would have held without escapes.
         s.prefer_template = true;
         return b.print({b.expr(Expr::alloc(s, L))});
       }, "`a\\`b`;\n"},
      {"directive quotes", [](Builder& b) {
         // Directives print without the parentheses that string statements get, because here they
         // are meant to be read as directives. The second text holds two double quotes and one
         // single quote: in single quotes it needs one escape instead of two.
         return b.print({Stmt::alloc(S::Directive{.value = b.units(u"use strict")}, L),
                         Stmt::alloc(S::Directive{.value = b.units(u"\"\"'")}, L)});
       }, "\"use strict\";\n'\"\"\\'';\n"},
  });
}

TEST(Printer, StatementsAndBlankLines) {
  using K = S::Local::Kind;
  // Blank lines depend on the neighbouring statements, so most rows print more than one statement,
  // and a change in grouping shows as an extra or absent empty line.
  runCases({
      {"blank line after imports", [](Builder& b) {
         uint32_t r = b.record("./a.js");
         // The namespace reference is filled in although no star clause is wanted; without
         // star_name_loc its name does not appear in the output.
         Stmt imp = Stmt::alloc(S::Import{.namespace_ref = b.ref("ns"), .default_name = LocRef{L, b.ref("a")}, .import_record_index = r}, L);
         // The first constant follows the import directly, and the empty line comes between the
         // two constants.
         return b.print({imp, b.local(K::k_const, b.bid("b"), b.num(1)), b.local(K::k_const, b.bid("c"), b.num(2))});
       }, "import a from \"./a.js\";\nconst b = 1;\n\nconst c = 2;\n"},
      {"a class first in a block looks at the statement before the block", [](Builder& b) {
         auto cls = [&](const char* name) { return Stmt::alloc(S::Class{.class_ = G::Class{.class_name = LocRef{L, b.ref(name)}}}, L); };
         // Both classes come first in their blocks, yet the results differ: nothing precedes the
         // first block, so A has no empty line above it, whereas "x;" precedes the if, so C has
         // one.
         return b.print({b.block({cls("A")}), b.expr(b.id("x")), b.ifStmt(b.id("a"), b.block({cls("C")}))});
       }, "{\n  class A {\n  }\n}\nx;\nif (a) {\n\n  class C {\n  }\n}\n"},
      {"exports grouped", [](Builder& b) {
         Stmt e1 = Stmt::alloc(S::ExportClause{.items = b.list({b.item("a", "a")}), .is_single_line = true}, L);
         Stmt e2 = Stmt::alloc(S::ExportClause{.items = b.list({b.item("b", "b")}), .is_single_line = true}, L);
         // Neighbouring export clauses stay together, and the clause after the declaration is set
         // apart. Passing e1 twice also shows that printing leaves a node usable.
         return b.print({e1, e2, b.local(K::k_let, b.bid("x"), std::nullopt), e1});
       }, "export {a};\nexport {b};\nlet x;\n\nexport {a};\n"},
      {"for loops", [](Builder& b) {
         // With no header parts the separators remain, as "(;; )", and a body that is not a block
         // goes indented on the next line.
         Stmt f1 = Stmt::alloc(S::For{.body = b.expr(b.call(b.id("x")))}, L);
         Stmt f2 = Stmt::alloc(S::For{.init = b.local(K::k_let, b.bid("i"), b.num(0)), .test_ = b.id("i"),
                                      .update = b.un(C::post_decrement, b.id("i")), .body = b.block({})}, L);
         return b.print({f1, f2});
       }, "for (;; )\n  x();\nfor (let i = 0;i; i--) {\n}\n"},
      {"nested if gets braces", [](Builder& b) {
         // The inner if is put in braces although no else is present here that could attach to it.
         return b.print({b.ifStmt(b.id("a"), b.ifStmt(b.id("b"), b.expr(b.call(b.id("c")))))});
       }, "if (a) {\n  if (b)\n    c();\n}\n"},
      {"else if chain", [](Builder& b) {
         // An if in the else position continues on the same line instead of nesting deeper, and
         // the final block opens beside its else.
         return b.print({b.ifStmt(b.id("a"), b.expr(b.call(b.id("b"))),
                                  b.ifStmt(b.id("c"), b.expr(b.call(b.id("d"))), b.block({b.expr(b.call(b.id("e")))})))});
       }, "if (a)\n  b();\nelse if (c)\n  d();\nelse {\n  e();\n}\n"},
      {"label over if keeps else", [](Builder& b) {
         Stmt inner = b.ifStmt(b.id("b"), b.expr(b.call(b.id("c"))));
         Stmt label = Stmt::alloc(S::Label{.name = LocRef{L, b.ref("l")}, .stmt = inner}, L);
         // Without the braces the else would attach to the inner if (b). The check has to see
         // through the label to find that if.
         return b.print({b.ifStmt(b.id("a"), label, b.expr(b.call(b.id("d"))))});
       }, "if (a) {\n  l:\n    if (b)\n      c();\n} else\n  d();\n"},
      {"switch", [](Builder& b) {
         // A case whose body is a single block opens it on the case line. The second entry has no
         // value and so prints as default, with nothing below it.
         Stmt s = Stmt::alloc(S::Switch{.test_ = b.id("x"), .cases = b.list({G::Case{.value = b.num(1), .body = b.list({b.block({b.expr(b.call(b.id("a")))})})},
                                                                          G::Case{}})}, L);
         return b.print({s});
       }, "switch (x) {\n  case 1: {\n    a();\n  }\n  default:\n}\n"},
      {"try catch finally", [](Builder& b) {
         // The element type is spelled out because it cannot be deduced from empty braces. Empty
         // catch and finally parts still print, since what counts is that they are present.
         Stmt t = Stmt::alloc(S::Try{.body = b.list({b.expr(b.id("a"))}), .catch_ = G::Catch{.binding = b.bid("e"), .body = b.list<Stmt>({})},
                                     .finally = G::Finally{.stmts = b.list<Stmt>({})}}, L);
         return b.print({t});
       }, "try {\n  a;\n} catch (e) {\n} finally {\n}\n"},
      {"do while and comments", [](Builder& b) {
         Stmt d = Stmt::alloc(S::DoWhile{.body = b.expr(b.id("a")), .test_ = b.id("b")}, L);
         Stmt c = Stmt::alloc(S::Comment{.text = "/* x\n   y */"}, L);
         // Each line of the comment gets the block's indentation on top of its own: the second
         // line has three spaces in the text and five in the output.
         return b.print({d, b.block({c, Stmt::alloc(S::Comment{.text = "// z"}, L)})});
       }, "do\n  a;\nwhile (b);\n{\n  /* x\n     y */\n  // z\n}\n"},
      {"generator statement", [](Builder& b) {
         G::Fn fn{.name = LocRef{L, b.ref("g")}, .body = b.body({})};
         // This flag alone turns the function into a generator. The two spaces between the star
         // and the name belong to the exact output.
         fn.flags.is_generator = true;
         return b.print({Stmt::alloc(S::Function{.func = fn}, L)});
       }, "function*  g() {\n}\n"},
      {"class with members", [](Builder& b) {
         // A field keeps its right-hand side in initializer, while a method keeps its function in
         // value and needs is_method to print as "m() {" instead of a key with a function.
         G::Class cls{.class_name = LocRef{L, b.ref("A")}, .extends = b.id("B"),
                      .properties = b.list({G::Property{.key = b.str("x"), .initializer = b.num(1)},
                                            G::Property{.key = b.str("m"), .value = b.fn(), .flags = {.is_method = true}},
                                            G::Property{.key = b.str("y"), .initializer = b.num(2), .flags = {.is_static = true}}})};
         // The leading expression gives the class a predecessor, which brings out the empty line
         // before it.
         return b.print({b.expr(b.id("z")), Stmt::alloc(S::Class{.class_ = cls}, L)});
       }, "z;\n\nclass A extends B {\n  x = 1;\n  m() {\n  }\n  static y = 2;\n}\n"},
  });
}

TEST(Printer, ImportsAndExports) {
  runCases({
      {"css import", [](Builder& b) {
         // A path ending in .css with no imported name becomes a comment instead of an import. It
         // starts at column zero even inside the indented block.
         uint32_t r = b.record("./style.css");
         return b.print({b.block({Stmt::alloc(S::Import{.namespace_ref = b.ref("ns"), .import_record_index = r}, L)})});
       }, "{\n//@import url(\"./style.css\"); css-import-facade\n}\n"},
      {"css module", [](Builder& b) {
         uint32_t r = b.record("./s.css");
         // A default name on a stylesheet needs a value, so a variable follows the comment. Its
         // proxy answers each property read with the property's own name: s.button gives "button".
         return b.print({Stmt::alloc(S::Import{.namespace_ref = b.ref("ns"), .default_name = LocRef{L, b.ref("s")}, .import_record_index = r}, L)});
       }, "//@import url(\"./s.css\"); css-module-facade\nvar s = new Proxy({}, {get(_,className,__){return className;}});\n"},
      {"multi-line clause", [](Builder& b) {
         uint32_t r = b.record("x");
         // is_single_line is left unset, which puts each item on its own line; "as" appears just
         // where alias and local name differ.
         return b.print({Stmt::alloc(S::Import{.namespace_ref = b.ref("ns"), .items = b.list({b.item("a", "a"), b.item("b", "c")}), .import_record_index = r}, L)});
       }, "import {\n  a,\n  b as c\n} from \"x\";\n"},
      {"clause and namespace never share a statement", [](Builder& b) {
         uint32_t r = b.record("x");
         // The grammar has no form that joins a braced clause with a star clause, so one node
         // prints as two imports of the same path.
         return b.print({Stmt::alloc(S::Import{.namespace_ref = b.ref("ns"), .items = b.list({b.item("a", "a")}), .star_name_loc = L,
                                               .import_record_index = r, .is_single_line = true}, L)});
       }, "import {a} from \"x\";\nimport * as ns from \"x\";\n"},
      {"default and namespace", [](Builder& b) {
         uint32_t r = b.record("x");
         // A default name, unlike a braced clause, may share its statement with the star clause.
         return b.print({Stmt::alloc(S::Import{.namespace_ref = b.ref("ns"), .default_name = LocRef{L, b.ref("d")}, .star_name_loc = L, .import_record_index = r}, L)});
       }, "import d, * as ns from \"x\";\n"},
      {"bare import and strings as names", [](Builder& b) {
         uint32_t r = b.record("./side.js");
         uint32_t r2 = b.record("y");
         // An import without names still prints, since loading the module can have effects. "a-b"
         // is not an identifier and must be quoted as an export name. The three statement kinds
         // are separated by empty lines.
         return b.print({Stmt::alloc(S::Import{.namespace_ref = b.ref("ns"), .import_record_index = r}, L),
                         Stmt::alloc(S::ExportFrom{.items = b.list({b.item("a-b", "c")}), .import_record_index = r2, .is_single_line = true}, L),
                         Stmt::alloc(S::ExportStar{.alias = ExportStarAlias{.original_name = "z"}, .import_record_index = r2}, L)});
       }, "import \"./side.js\";\n\nexport {c as \"a-b\"} from \"y\";\n\nexport * as z from \"y\";\n"},
      {"export default forms", [](Builder& b) {
         G::Fn fn{.body = b.body({})};
         fn.flags.is_generator = true;
         // The value may be a statement or an expression. The function given as an expression is
         // wrapped, because a bare "function" after "export default" reads as a declaration; the
         // nameless function and class statements print as they are.
         return b.print({Stmt::alloc(S::ExportDefault{.value = Stmt::alloc(S::Function{.func = fn}, L)}, L),
                         Stmt::alloc(S::ExportDefault{.value = b.fn()}, L),
                         Stmt::alloc(S::ExportDefault{.value = Stmt::alloc(S::Class{}, L)}, L)});
       }, "export default function* () {\n}\nexport default (function() {\n});\nexport default class {\n}\n"},
      {"stripped imports", [](Builder& b) {
         uint32_t r = b.record("y");
         // The final true asks print to strip imports. The import's text disappears, but the
         // output still ends with one extra newline.
         return b.print({Stmt::alloc(S::Import{.namespace_ref = b.ref("ns"), .default_name = LocRef{L, b.ref("x")}, .import_record_index = r}, L),
                         b.expr(b.call(b.id("f")))}, true);
       }, "f();\n\n"},
  });
}

TEST(Printer, PatternsAndProperties) {
  using K = S::Local::Kind;
  runCases({
      {"object pattern shorthand", [](Builder& b) {
         // The first entry shortens to "a" because key and bound name agree, the second shows a
         // rename with a default, the third a key that needs quotes, and the last is a rest entry,
         // which has no key.
         Binding o = Binding::alloc(b.arena, B::Object{.properties = b.list({B::Property{.key = b.str("a"), .value = b.bid("a")},
                                                                           B::Property{.key = b.str("b"), .value = b.bid("c"), .default_value = b.num(1)},
                                                                           B::Property{.key = b.str("a-b"), .value = b.bid("d")},
                                                                           B::Property{.flags = {.is_spread = true}, .value = b.bid("r")}}),
                                                    .is_single_line = true}, L);
         return b.print({b.local(K::k_const, o, b.id("x"))});
       }, "const { a, b: c = 1, \"a-b\": d, ...r } = x;\n"},
      {"array pattern holes and rest", [](Builder& b) {
         // The final hole needs its own comma: "[a, ,]" has two elements, "[a,]" one.
         Binding a = Binding::alloc(b.arena, B::Array{.items = b.list({ArrayBinding{.binding = b.bid("a")}, ArrayBinding{.binding = Binding::missing(L)}}),
                                                   .is_single_line = true}, L);
         // The rest marker is set on the array pattern, not on the item it applies to.
         Binding r = Binding::alloc(b.arena, B::Array{.items = b.list({ArrayBinding{.binding = b.bid("rest")}}), .has_spread = true, .is_single_line = true}, L);
         return b.print({b.local(K::k_let, a, b.id("x")), b.local(K::k_let, r, b.id("y"))});
       }, "let [a, ,] = x;\nlet [...rest] = y;\n"},
      {"object literal keys", [](Builder& b) {
         // Assigning to o keeps the object away from the statement start, so no outer parentheses
         // blur the result. A key holding a double quote changes to single quotes, the empty key
         // prints as a pair of quotes and the numeric key stays bare.
         return b.print({b.expr(b.bin(C::assign, b.id("o"), b.obj({b.prop(b.str("a"), b.id("a")), b.prop(b.str("a-b"), b.num(1)),
                                                                      b.prop(b.str("q\"r"), b.num(2)), b.prop(b.str16(u""), b.num(3)),
                                                                      b.prop(b.num(4), b.num(5))})))});
       }, "o = {a, \"a-b\": 1, 'q\"r': 2, \"\": 3, 4: 5 };\n"},
      {"methods and accessors", [](Builder& b) {
         auto method = [&](const char* key, bool async, bool gen, G::Property::Kind kind = G::Property::Kind::normal) {
           G::Fn fn{.body = b.body({})};
           fn.flags.is_async = async;
           fn.flags.is_generator = gen;
           // A getter is recognised by its kind, so is_method is set for normal properties alone.
           return G::Property{.key = b.str(key), .value = Expr::alloc(E::Function{.func = fn}, L), .kind = kind, .flags = {.is_method = kind == G::Property::Kind::normal}};
         };
         // Passing false puts each property on its own line. The async generator pins the order of
         // the prefixes: async, then the star, then the name.
         return b.print({b.expr(b.bin(C::assign, b.id("o"), b.obj({method("gen", true, true), method("f", true, false), method("g", false, true),
                                                                      method("x", false, false, G::Property::Kind::get)}, false)))});
       }, "o = {\n  async* gen() {\n  },\n  async f() {\n  },\n  *g() {\n  },\n  get x() {\n  }\n};\n"},
      {"computed and spread", [](Builder& b) {
         // The brackets come from is_computed, not from the key being an identifier. The spread
         // entry carries just a value.
         return b.print({b.expr(b.bin(C::assign, b.id("o"), b.obj({G::Property{.key = b.id("k"), .value = b.id("v"), .flags = {.is_computed = true}},
                                                                      G::Property{.value = b.id("s"), .kind = G::Property::Kind::spread}})))});
       }, "o = {[k]: v, ...s };\n"},
      {"array with final hole", [](Builder& b) { return b.print({b.expr(b.arr({b.id("a"), b.missing()}))}); }, "[a, ,];\n"},
  });
}

// Runs the two entry points that write to a file descriptor, which Builder::print does not reach,
// and checks both the returned byte counts and the bytes received.
TEST(Printer, EntryWritesAndCounts) {
  Builder b;
  Part part;
  // Must come before the map is made, because building the identifier adds its symbol to the
  // vector the map views.
  part.stmts = b.list({b.expr(b.id("a"))});
  Symbol::Map map = Symbol::Map::initList(std::span<Symbol>(b.symbols), b.aliases);
  Tree tree{std::span<const Part>(&part, 1), b.records};
  logger::Source source;
  int fds[2];
  // Stops the test on failure, since the later writes and reads would use unset descriptors. Both
  // outputs are tiny and fit in the pipe, so writing before anyone reads does not block.
  ASSERT_EQ(pipe(fds), 0);
  Result<size_t> n = printAst(FileWriterInternal::init(fds[1]), tree, map, source, Options{});
  ASSERT_TRUE(n.ok());
  // "a;" and its newline make 3 bytes.
  EXPECT_EQ(*n, 3u);
  Tree empty{};
  Result<size_t> cjs = printCommonJS(FileWriterInternal::init(fds[1]), empty, map, source, Options{});
  ASSERT_TRUE(cjs.ok());
  // An empty tree still yields two newlines in this form, so the pipe now holds 3 + 2 = 5 bytes.
  EXPECT_EQ(*cjs, 2u);
  // The write end is closed before reading, so an empty pipe gives end of file instead of a read
  // that waits forever.
  close(fds[1]);
  char buf[16];
  // One read is enough: the 5 expected bytes are already in the pipe and the buffer has room for
  // 16.
  ssize_t got = read(fds[0], buf, sizeof buf);
  close(fds[0]);
  // A failed read returns -1, which as a length would be enormous; it is taken as 0, so the
  // comparison fails on an empty string.
  EXPECT_EQ(std::string(buf, got > 0 ? got : 0), "a;\n\n\n");
  // Done by hand because this test does not go through runCases.
  resetStores();
}

}  // namespace
}  // namespace tolvik::js_printer
