// Results of nodes and lists keep their error inside the value itself; a
// real node or list must never read as an error, whatever its fields hold.
#include <gtest/gtest.h>

#include <string>

#include "global/result.h"
#include "js_ast/list.h"
#include "js_ast/nodes.h"

namespace tolvik::js_ast {
namespace {

static_assert(sizeof(Result<Expr>) == sizeof(Expr));
static_assert(sizeof(Result<Stmt>) == sizeof(Stmt));
static_assert(sizeof(Result<Binding>) == sizeof(Binding));
static_assert(sizeof(Result<List<Expr>>) == sizeof(List<Expr>));
static_assert(std::is_trivially_copyable_v<Result<Expr>>);
static_assert(std::is_trivially_copyable_v<Result<bool>>);

constexpr Error kErrors[] = {Error::OutOfMemory, Error::SynaxError, Error::FileNotFound,
                             static_cast<Error>(kErrorCount)};

template <class T>
void expectCarriesErrors() {
  for (Error e : kErrors) {
    Result<T> r = e;
    Result<T> copy = r;
    for (const Result<T>* each : {&r, &copy}) {
      EXPECT_FALSE(each->ok()) << errorName(e);
      EXPECT_EQ(each->error(), e);
    }
  }
}

TEST(ResultNiche, NodesAndListsCarryErrors) {
  expectCarriesErrors<Expr>();
  expectCarriesErrors<Stmt>();
  expectCarriesErrors<Binding>();
  expectCarriesErrors<List<Expr>>();
}

TEST(ResultNiche, RealValuesAreNeverErrors) {
  // Locations and lengths that equal an error's number stay values.
  for (Error e : kErrors) {
    const int32_t n = static_cast<int32_t>(e);
    Result<Expr> expr = Expr{Loc{n}, EMissing};
    ASSERT_TRUE(expr.ok());
    EXPECT_EQ(expr->loc.start, n);
    EXPECT_EQ(expr->tag(), Expr::Tag::e_missing);
    EXPECT_EQ(expr.error(), Error::None);

    Result<Stmt> stmt = Stmt{Loc{n}, SEmpty};
    ASSERT_TRUE(stmt.ok());
    EXPECT_EQ(stmt->tag(), Stmt::Tag::s_empty);

    Result<Binding> binding = Binding::missing(Loc{n});
    ASSERT_TRUE(binding.ok());
    EXPECT_EQ(binding->loc.start, n);

    List<Expr> list;
    list.len = static_cast<uint32_t>(n);
    list.cap = static_cast<uint32_t>(n) + 1;
    Result<List<Expr>> listed = list;
    ASSERT_TRUE(listed.ok());
    EXPECT_EQ(listed->len, static_cast<uint32_t>(n));
  }
  Result<List<Expr>> empty = List<Expr>{};
  EXPECT_TRUE(empty.ok());
  EXPECT_EQ(empty.valueOr(List<Expr>{}).len, 0u);
}

// Values that are not trivially copyable still copy, move and assign
// through their own constructors, self-assignment included.
TEST(ResultNiche, OtherValuesKeepTheirOwnCopies) {
  Result<std::string> a = std::string(40, 'x');
  Result<std::string> b = a;
  EXPECT_EQ(*b, std::string(40, 'x'));
  Result<std::string> moved = std::move(b);
  EXPECT_EQ(*moved, std::string(40, 'x'));
  Result<std::string>& alias = a;
  a = alias;
  EXPECT_EQ(*a, std::string(40, 'x'));
  a = Result<std::string>(Error::AccessDenied);
  EXPECT_FALSE(a.ok());
  EXPECT_EQ(a.error(), Error::AccessDenied);
  a = moved;
  ASSERT_TRUE(a.ok());
  EXPECT_EQ(a->size(), 40u);
}

}  // namespace
}  // namespace tolvik::js_ast
