#include "js_parser/scratch_list.h"

#include <gtest/gtest.h>

namespace tolvik::js_parser {
namespace {

using js_ast::Expr;

Expr at(int32_t start) { return Expr{logger::Loc{start}, js_ast::EMissing}; }

std::vector<int32_t> starts(js_ast::List<Expr> list) {
  std::vector<int32_t> out;
  for (const auto& e : list) out.push_back(e.loc.start);
  return out;
}

TEST(ScratchList, NestedListsOnOneStackKeepTheirOwnItems) {
  js_ast::Arena arena;
  ScratchStack<Expr> stack;
  js_ast::List<Expr> outer_list, inner_list, second_inner;
  {
    ScratchList<Expr> outer(stack);
    outer.push_back(at(1));
    {
      // Enough items to make the vector move its storage under the outer list.
      ScratchList<Expr> inner(stack);
      for (int32_t i = 0; i < 100; i++) inner.push_back(at(100 + i));
      EXPECT_EQ(inner.size(), 100u);
      inner_list = inner.toList(arena);
    }
    EXPECT_EQ(outer.size(), 1u);
    outer.push_back(at(2));
    {
      ScratchList<Expr> inner(stack);
      EXPECT_TRUE(inner.empty());
      inner.push_back(at(7));
      second_inner = inner.toList(arena);
    }
    outer.push_back(at(3));
    outer_list = outer.toList(arena);
  }
  EXPECT_TRUE(stack.empty());
  EXPECT_EQ(starts(outer_list), (std::vector<int32_t>{1, 2, 3}));
  EXPECT_EQ(inner_list.size(), 100u);
  EXPECT_EQ(inner_list[99].loc.start, 199);
  EXPECT_EQ(starts(second_inner), (std::vector<int32_t>{7}));
}

TEST(ScratchList, ListLeftWithoutTakingItDropsItsItems) {
  ScratchStack<Expr> stack;
  ScratchList<Expr> outer(stack);
  outer.push_back(at(1));
  {
    // As when a parse error returns early from the reader of a nested list.
    ScratchList<Expr> failed(stack);
    failed.push_back(at(5));
    failed.push_back(at(6));
  }
  EXPECT_EQ(stack.size(), 1u);
  EXPECT_EQ(outer.size(), 1u);
  EXPECT_EQ(outer[0].loc.start, 1);
}

TEST(ScratchList, StacksAreReleasedOnlyWhenNothingIsLeftOnThem) {
  ScratchStacks stacks;
  stacks.exprs.reserve(64);
  {
    ScratchRelease release(stacks, true);
    ScratchList<Expr> list(stacks.exprs);
    list.push_back(at(1));
  }
  EXPECT_EQ(stacks.exprs.capacity(), 0u);

  // Not the file's outermost list: another list is still being read.
  stacks.exprs.push_back(at(9));
  stacks.stmts.reserve(64);
  {
    ScratchRelease release(stacks, true);
    ScratchList<js_ast::Stmt> list(stacks.stmts);
  }
  EXPECT_EQ(stacks.exprs.size(), 1u);
  EXPECT_GE(stacks.stmts.capacity(), 64u);

  // Not a file at all.
  stacks.exprs.clear();
  {
    ScratchRelease release(stacks, false);
  }
  EXPECT_GE(stacks.stmts.capacity(), 64u);
}

// A file's small stacks serve the next file's parser on the thread, once;
// big ones are not kept.
TEST(ScratchList, SmallStacksServeTheNextFileOnce) {
  (void)takeSpareStacks();
  {
    ScratchStacks stacks;
    stacks.stmts.reserve(100);
    ScratchRelease release(stacks, true);
  }
  ScratchStacks next = takeSpareStacks();
  EXPECT_GE(next.stmts.capacity(), 100u);
  EXPECT_EQ(takeSpareStacks().stmts.capacity(), 0u);

  {
    ScratchStacks stacks;
    stacks.exprs.reserve(kSpareStackBytes / sizeof(Expr) + 1);
    ScratchRelease release(stacks, true);
  }
  EXPECT_EQ(takeSpareStacks().exprs.capacity(), 0u);
}

// A table of properties past the bulk size grows its stack by a quarter at a
// time, not by doubling, and keeps its items in order through every move.
TEST(ScratchList, ABigTableOfPropertiesGrowsItsStackByAQuarter) {
  js_ast::Arena arena;
  ScratchStack<js_ast::G::Property> stack;
  const size_t bulk_items = allocators::kBulkBufferBytes / sizeof(js_ast::G::Property);
  js_ast::List<js_ast::G::Property> table;
  {
    ScratchList<js_ast::G::Property> list(stack);
    for (size_t i = 0; i < 6 * bulk_items; i++) {
      js_ast::G::Property property;
      property.key = at(static_cast<int32_t>(i));
      list.push_back(property);
      if (stack.capacity() > 2 * bulk_items) {
        ASSERT_LE(stack.capacity(), stack.size() + stack.size() / 4 + 1) << i;
      }
    }
    table = list.toList(arena);
  }
  ASSERT_EQ(table.size(), 6 * bulk_items);
  for (size_t i = 0; i < table.size(); i++) ASSERT_EQ(table[i].key.value().loc.start, static_cast<int32_t>(i));
}

}  // namespace
}  // namespace tolvik::js_parser
