#include "js_ast/transient_array.h"

#include <gtest/gtest.h>

#include <cstdint>

#include "allocators/bulk_pages.h"

namespace tolvik::js_ast {
namespace {

struct Pair {
  uint64_t key = 7;
  uint32_t value = 9;
};

// Wherever its memory comes from (the arena's top where the chunk lies in
// 2 MB pages, the bulk pages, the heap), the array fills, grows keeping its
// items, and gives the memory back: the arena's top is lent again once the
// array lets go of it.
// (Whether a chunk lies in 2 MB pages depends on the work the process
// expected before; the arena's lending itself is tested with the arena.)
TEST(TransientArray, FillsGrowsAndGivesBackWhereverItsMemoryComesFrom) {
  struct Row {
    const char* name;
    bool with_arena;
    size_t first, grown;
  };
  const Row rows[] = {
      {"arena top", true, 100, 300},
      {"heap", false, 100, 300},
      {"bulk pages", false, 10000, 20000},
      {"arena top, then past its room", true, 1000, 1 << 20},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    Arena arena(64 * 1024);
    const bool lends = row.with_arena && allocators::bulk::inLargePages(arena.alloc(64, 8));
    Arena* room = row.with_arena ? &arena : nullptr;
    TransientArray<Pair> items;
    EXPECT_TRUE(items.empty());
    items.assign(room, row.first, Pair{});
    ASSERT_EQ(items.size(), row.first);
    const bool in_top = row.with_arena && items.data() != nullptr &&
                        reinterpret_cast<char*>(items.data()) > static_cast<char*>(arena.alloc(8, 8)) &&
                        reinterpret_cast<char*>(items.data()) < static_cast<char*>(arena.alloc(8, 8)) + 64 * 1024;
    EXPECT_EQ(in_top, lends);
    if (!row.with_arena) {
      EXPECT_EQ(allocators::bulk::owns(items.data()), row.first * sizeof(Pair) >= allocators::kBulkBufferBytes);
    }
    for (size_t i = 0; i < items.size(); i++) items[i].value = static_cast<uint32_t>(i);
    items.grow(room, row.grown, Pair{1, 2});
    ASSERT_EQ(items.size(), row.grown);
    for (size_t i = 0; i < row.first; i++) ASSERT_EQ(items[i].value, i);
    for (size_t i = row.first; i < row.grown; i++) ASSERT_EQ(items[i].key + items[i].value, 3u);
    items.release();
    EXPECT_TRUE(items.empty());
    EXPECT_EQ(items.data(), nullptr);
    if (lends && row.grown * sizeof(Pair) < 20000) {
      // All given back: the top is whole and lent again from its end.
      TransientArray<Pair> again;
      again.assign(room, row.first, Pair{});
      TransientArray<Pair> other;
      other.assign(room, row.first, Pair{});
      EXPECT_LT(other.data(), again.data());
    }
  }
}

}  // namespace
}  // namespace tolvik::js_ast
