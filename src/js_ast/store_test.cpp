#include "js_ast/store.h"

#include <gtest/gtest.h>

#include <bit>
#include <limits>
#include <memory>
#include <vector>

namespace tolvik::js_ast {
namespace {

// Block arithmetic is checked on stores of the test's own, so that records
// other tests left in the thread's stores do not matter.
template <class Store>
struct OwnStore {
  std::unique_ptr<Store> store = std::make_unique<Store>();
  ~OwnStore() { store->release(); }
  Store* operator->() { return store.get(); }
};

// Slot designs like the thread's: 512 slots a block, and 128 for statements.
using NumberStore = NewBaseStore<sizeof(E::Number), 8, 512>;
using ReturnStore = NewBaseStore<sizeof(S::Throw), 8, 128>;
using IdentifierSlots = NewBaseStore<sizeof(E::Identifier), alignof(E::Identifier), 512>;

// A heap block is taken only when a record needs it: an empty block ahead
// would be memory the tree never uses.
TEST(NodeStore, FirstHeapBlockComesWhenTheFirstBlockIsFull) {
  OwnStore<NumberStore> store;
  for (int i = 0; i < 512; i++) store->append(E::Number{double(i)});
  EXPECT_EQ(store->heapBlockCount(), 0u);
  E::Number* n = store->append(E::Number{512});
  EXPECT_EQ(store->heapBlockCount(), 1u);
  EXPECT_EQ(store->heapBlockUsed(0), 1u);
  EXPECT_EQ(n->value, 512);
}

TEST(NodeStore, StatementBlocksHold128AndCurrentMovesPastFullBlocks) {
  OwnStore<ReturnStore> store;
  for (int i = 0; i < 512; i++) store->append(S::Throw{});
  // First block and three heap blocks full; current is past the list.
  EXPECT_EQ(store->heapBlockCount(), 3u);
  EXPECT_EQ(store->current(), 3u);
  EXPECT_EQ(store->heapBlockUsed(2), 128u);
  EXPECT_EQ(store->recordCount(), 512u);
  // The next record takes a fourth block.
  store->append(S::Throw{});
  EXPECT_EQ(store->heapBlockCount(), 4u);
  EXPECT_EQ(store->heapBlockUsed(3), 1u);
  EXPECT_EQ(store->recordCount(), 513u);
}

TEST(NodeStore, ResetRefillsTheSameBlocksFromTheStart) {
  OwnStore<NumberStore> store;
  E::Number* first = store->append(E::Number{1});
  std::vector<E::Number*> before;
  for (int i = 0; i < 2000; i++) before.push_back(store->append(E::Number{double(i)}));
  size_t blocks = store->heapBlockCount();
  store->reset();
  EXPECT_EQ(store->recordCount(), 0u);
  EXPECT_EQ(store->current(), 0u);
  EXPECT_EQ(store->append(E::Number{2}), first);
  for (int i = 0; i < 2000; i++) ASSERT_EQ(store->append(E::Number{double(i)}), before[i]) << i;
  EXPECT_EQ(store->heapBlockCount(), blocks);
}

TEST(NodeStore, ResetAfterEveryHeapBlockIsFullStaysInsideTheList) {
  // 512 + 2 * 512 identifiers: both heap blocks full, current is past the list.
  OwnStore<IdentifierSlots> store;
  for (int i = 0; i < 512 * 3; i++) store->append(E::Identifier{});
  EXPECT_EQ(store->heapBlockCount(), 2u);
  EXPECT_EQ(store->current(), 2u);
  store->reset();
  EXPECT_EQ(store->heapBlockUsed(0), 0u);
  EXPECT_EQ(store->heapBlockUsed(1), 0u);
  EXPECT_EQ(store->current(), 0u);
  store->append(E::Identifier{});
  EXPECT_EQ(store->recordCount(), 1u);
}

// The thread's stores start with a block of one page and double their heap
// blocks up to the full size; records keep their addresses across the sizes.
TEST(NodeStore, SmallFirstBlockThenDoublingHeapBlocksKeepEveryRecord) {
  using NumberPageStore = FirstPageStore<sizeof(E::Number), 8, kBlockBytes / sizeof(E::Number)>;
  OwnStore<NumberPageStore> store;
  constexpr size_t first = NumberPageStore::slots_in_first_block;
  static_assert(4 * first < NumberPageStore::slots_per_block);
  std::vector<E::Number*> kept;
  for (int i = 0; i < 5000; i++) kept.push_back(store->append(E::Number{double(i)}));
  EXPECT_EQ(store->firstBlockUsed(), first);
  EXPECT_EQ(store->heapBlockUsed(0), 2 * first);
  EXPECT_EQ(store->heapBlockUsed(1), 2 * first);
  EXPECT_EQ(store->heapBlockUsed(2), 4 * first);
  EXPECT_EQ(store->recordCount(), 5000u);
  for (int i = 0; i < 5000; i++) ASSERT_EQ(kept[i]->value, double(i)) << i;
  store->reset();
  EXPECT_EQ(store->recordCount(), 0u);
  for (int i = 0; i < 5000; i++) ASSERT_EQ(store->append(E::Number{0}), kept[i]) << i;
}

TEST(NodeStore, GrowsPastFiveHundredHeapBlocks) {
  OwnStore<ReturnStore> store;
  size_t count = 128 * 600;
  S::Throw* last = nullptr;
  for (size_t i = 0; i < count; i++) last = store->append(S::Throw{.value = Expr{Loc{int32_t(i)}, EMissing}});
  EXPECT_GT(store->heapBlockCount(), 500u);
  EXPECT_EQ(store->recordCount(), count);
  EXPECT_EQ(last->value.loc.start, int32_t(count - 1));
}

TEST(NodeStore, RecordsGoToTheSmallestSlotThatHoldsThem) {
  using Stores = SizeClassStores<8, 16, 40, 112>;
  static_assert(Stores::classOf<E::Number>() == 0);
  static_assert(Stores::classOf<E::Require>() == 0);
  static_assert(Stores::classOf<E::Spread>() == 1);
  static_assert(Stores::classOf<E::Unary>() == 1);
  static_assert(Stores::classOf<E::Dot>() == 2);
  static_assert(Stores::classOf<E::Function>() == 3);
  // A slot size that is no multiple of 8 is four-byte aligned: records with
  // an 8-byte field pass it by.
  using Mixed = SizeClassStores<8, 28, 40>;
  static_assert(Mixed::classOf<E::Binary>() == 1);
  static_assert(Mixed::classOf<E::BigInt>() == 2);
  static_assert(Mixed::classOf<E::Import>() == 2);
  OwnStore<Stores> stores;
  std::vector<E::Number*> numbers;
  std::vector<E::Dot*> dots;
  std::vector<E::Function*> fns;
  // Interleaved kinds past several blocks of every class.
  for (int i = 0; i < 5000; i++) {
    numbers.push_back(stores->append(E::Number{double(i)}));
    dots.push_back(stores->append(E::Dot{.name = "x", .name_loc = Loc{i}}));
    if (i % 10 == 0) fns.push_back(stores->append(E::Function{.func = G::Fn{.open_parens_loc = Loc{i}}}));
  }
  EXPECT_EQ(stores->recordCount(), 5000u + 5000u + 500u);
  EXPECT_EQ(stores->sizeClass<0>().recordCount(), 5000u);
  EXPECT_EQ(stores->sizeClass<1>().recordCount(), 0u);
  EXPECT_EQ(stores->sizeClass<2>().recordCount(), 5000u);
  EXPECT_EQ(stores->sizeClass<3>().recordCount(), 500u);
  // Neighbours inside a block are one slot apart.
  EXPECT_EQ(reinterpret_cast<char*>(numbers[1]) - reinterpret_cast<char*>(numbers[0]), 8);
  EXPECT_EQ(reinterpret_cast<char*>(dots[1]) - reinterpret_cast<char*>(dots[0]), 40);
  for (int i = 0; i < 5000; i++) {
    ASSERT_EQ(numbers[i]->value, i);
    ASSERT_EQ(dots[i]->name_loc.start, i);
    if (i % 10 == 0) {
      ASSERT_EQ(fns[i / 10]->func.open_parens_loc.start, i);
    }
  }
  E::Number* first = numbers[0];
  stores->reset();
  EXPECT_EQ(stores->recordCount(), 0u);
  EXPECT_EQ(stores->append(E::Number{7}), first);
}

// The thread's own stores, through the node constructors.
class ThreadStoresTest : public ::testing::Test {
 protected:
  void SetUp() override { resetStores(); }
  void TearDown() override { resetStores(); }
};

TEST_F(ThreadStoresTest, RecordsKeepTheirAddressesAndValuesWhileTheStoresGrow) {
  std::vector<Expr> nodes;
  std::vector<Stmt> stmts;
  for (int i = 0; i < 5000; i++) {
    nodes.push_back(Expr::alloc(E::Require{.import_record_index = uint32_t(i)}, Loc{i}));
    nodes.push_back(Expr::alloc(E::Identifier{ast::Ref::init(i, 0, false)}, Loc{i}));
    stmts.push_back(Stmt::alloc(S::SExpr{.value = nodes.back()}, Loc{i}));
  }
  for (int i = 0; i < 5000; i++) {
    ASSERT_EQ(nodes[2 * i].as<E::Require>()->import_record_index, uint32_t(i));
    ASSERT_EQ(nodes[2 * i].loc.start, i);
    ASSERT_EQ(nodes[2 * i + 1].identifier().ref().innerIndex(), uint32_t(i));
    ASSERT_EQ(stmts[i].as<S::SExpr>()->value.data, nodes[2 * i + 1].data);
  }
  // The identifiers sit in their node words: only the requires took records.
  EXPECT_EQ(exprStore().recordCount(), 5000u);
  EXPECT_GE(stmtStore().recordCount(), 5000u);
}

TEST_F(ThreadStoresTest, ResetEmptiesBothStores) {
  Expr first = Expr::alloc(E::Require{.import_record_index = 1}, Loc{0});
  for (int i = 0; i < 1000; i++) {
    // An identifier without a ref takes a record.
    EXPECT_FALSE(Expr::alloc(E::Identifier{}, Loc{i}).data.bits() & E::Identifier::inline_bit);
    Stmt::alloc(S::Return{}, Loc{i});
  }
  EXPECT_EQ(exprStore().recordCount(), 1001u);
  resetStores();
  EXPECT_EQ(exprStore().recordCount(), 0u);
  EXPECT_EQ(stmtStore().recordCount(), 0u);
  EXPECT_EQ(Expr::alloc(E::Require{.import_record_index = 2}, Loc{0}).data.ptr(), first.data.ptr());
}

// A number whose low nine bits are zero is kept in the node word, any other
// in a record; either way the value comes back bit for bit (the sign of
// zero, NaN's payload), and the location stays the node's.
TEST_F(ThreadStoresTest, NumbersComeBackBitForBitFromTheWordOrARecord) {
  struct Case {
    double value;
    bool needs_record;
  };
  const Case cases[] = {
      {0, false},
      {-0.0, false},
      {1, false},
      {-7, false},
      {0.5, false},
      {4398046511103, false},  // 2^42 - 1
      {std::numeric_limits<double>::infinity(), false},
      {std::numeric_limits<double>::quiet_NaN(), false},
      {0.1, true},
      {9007199254740991, true},  // 2^53 - 1: every bit of the mantissa set
      {std::numeric_limits<double>::denorm_min(), true},
      {std::bit_cast<double>(uint64_t{0x7ff8000000000123}), true},  // a NaN with a payload
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "value " << c.value);
    const size_t before = exprStore().recordCount();
    const Expr e = Expr::alloc(E::Number{c.value}, Loc{42});
    EXPECT_EQ(exprStore().recordCount(), before + (c.needs_record ? 1 : 0));
    EXPECT_EQ(e.tag(), Expr::Tag::e_number);
    EXPECT_EQ(e.loc.start, 42);
    EXPECT_EQ(std::bit_cast<uint64_t>(e.number()), std::bit_cast<uint64_t>(c.value));
    const Packed<Expr> packed = e;
    EXPECT_EQ(std::bit_cast<uint64_t>(packed.number()), std::bit_cast<uint64_t>(c.value));
  }
}

TEST_F(ThreadStoresTest, KindsWithoutRecordsTakeNoSlot) {
  size_t exprs = exprStore().recordCount(), stmts = stmtStore().recordCount();
  Expr b = Expr::alloc(E::Boolean{true}, Loc{1});
  Expr s = Expr::alloc(E::Super{}, Loc{2});
  Stmt d = Stmt::alloc(S::Debugger{}, Loc{3});
  EXPECT_EQ(exprStore().recordCount(), exprs);
  EXPECT_EQ(stmtStore().recordCount(), stmts);
  EXPECT_TRUE(b.boolean());
  EXPECT_FALSE(Expr::initBoolean(false, Loc{0}).boolean());
  EXPECT_EQ(s.tag(), Expr::Tag::e_super);
  EXPECT_EQ(d.tag(), Stmt::Tag::s_debugger);
  EXPECT_EQ(d.loc.start, 3);
}

}  // namespace
}  // namespace tolvik::js_ast
