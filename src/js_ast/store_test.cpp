#include "js_ast/store.h"

#include <gtest/gtest.h>

#include <vector>

namespace tolvik::js_ast {
namespace {

class StoreTest : public ::testing::Test {
 protected:
  void SetUp() override { resetStores(); }
  void TearDown() override { resetStores(); }
};

TEST_F(StoreTest, FirstHeapBlocksComeAsAPairWhenTheFirstBlockIsFull) {
  ExprStore& store = exprStore();
  for (int i = 0; i < 512; i++) Expr::alloc(E::Number{double(i)}, Loc{i});
  EXPECT_EQ(store.heapBlockCount(), 0u);
  Expr e = Expr::alloc(E::Number{512}, Loc{512});
  EXPECT_EQ(store.heapBlockCount(), 2u);
  EXPECT_EQ(store.heapBlockUsed(0), 1u);
  EXPECT_EQ(e.as<E::Number>()->value, 512);
}

TEST_F(StoreTest, StatementBlocksHold128AndCurrentMovesPastFullBlocks) {
  StmtStore& store = stmtStore();
  for (int i = 0; i < 512; i++) Stmt::alloc(S::Return{}, Loc{i});
  // First block and three heap blocks full; the fourth heap block is empty.
  EXPECT_EQ(store.heapBlockCount(), 4u);
  EXPECT_EQ(store.current(), 3u);
  EXPECT_EQ(store.heapBlockUsed(3), 0u);
  EXPECT_EQ(store.recordCount(), 512u);
}

TEST_F(StoreTest, RecordsKeepTheirAddressesAndValuesWhileTheStoreGrows) {
  std::vector<Expr> nodes;
  for (int i = 0; i < 5000; i++) nodes.push_back(Expr::alloc(E::Number{double(i)}, Loc{i}));
  for (int i = 0; i < 5000; i++) {
    ASSERT_EQ(nodes[i].as<E::Number>()->value, i);
    ASSERT_EQ(nodes[i].loc.start, i);
  }
}

TEST_F(StoreTest, ResetRefillsTheSameBlocksFromTheStart) {
  ExprStore& store = exprStore();
  Expr first = Expr::alloc(E::Number{1}, Loc{0});
  for (int i = 0; i < 2000; i++) Expr::alloc(E::Number{double(i)}, Loc{i});
  size_t blocks = store.heapBlockCount();
  Store::reset();
  EXPECT_EQ(store.recordCount(), 0u);
  EXPECT_EQ(store.current(), 0u);
  Expr again = Expr::alloc(E::Number{2}, Loc{0});
  EXPECT_EQ(again.data.ptr(), first.data.ptr());
  for (int i = 0; i < 2000; i++) Expr::alloc(E::Number{double(i)}, Loc{i});
  EXPECT_EQ(store.heapBlockCount(), blocks);
  for (size_t i = 0; i < store.current(); i++) EXPECT_EQ(store.heapBlockUsed(i), 512u);
}

TEST_F(StoreTest, ResetAfterEveryHeapBlockIsFullStaysInsideTheList) {
  // 512 + 2 * 512 identifiers: both heap blocks full, current is past the list.
  IdentifierStore& store = identifierStore();
  for (int i = 0; i < 512 * 3; i++) Expr::alloc(E::Identifier{}, Loc{i});
  EXPECT_EQ(store.heapBlockCount(), 2u);
  EXPECT_EQ(store.current(), 2u);
  Store::reset();
  EXPECT_EQ(store.heapBlockUsed(0), 0u);
  EXPECT_EQ(store.heapBlockUsed(1), 0u);
  EXPECT_EQ(store.current(), 0u);
}

TEST_F(StoreTest, GrowsPastFiveHundredHeapBlocks) {
  StmtStore& store = stmtStore();
  size_t count = 128 * 600;
  Stmt last;
  for (size_t i = 0; i < count; i++) last = Stmt::alloc(S::Throw{.value = Expr{}}, Loc{int32_t(i)});
  EXPECT_GT(store.heapBlockCount(), 500u);
  EXPECT_EQ(store.recordCount(), count);
  EXPECT_EQ(last.loc.start, int32_t(count - 1));
  EXPECT_TRUE(last.is<S::Throw>());
}

TEST_F(StoreTest, KindsWithoutRecordsTakeNoSlot) {
  Expr b = Expr::alloc(E::Boolean{true}, Loc{1});
  Expr s = Expr::alloc(E::Super{}, Loc{2});
  Stmt d = Stmt::alloc(S::Debugger{}, Loc{3});
  EXPECT_EQ(exprStore().recordCount(), 0u);
  EXPECT_EQ(stmtStore().recordCount(), 0u);
  EXPECT_TRUE(b.boolean());
  EXPECT_FALSE(Expr::initBoolean(false, Loc{0}).boolean());
  EXPECT_EQ(s.tag(), Expr::Tag::e_super);
  EXPECT_EQ(d.tag(), Stmt::Tag::s_debugger);
}

}  // namespace
}  // namespace tolvik::js_ast
