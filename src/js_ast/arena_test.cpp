#include "js_ast/arena.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "js_ast/list.h"

namespace tolvik::js_ast {
namespace {

TEST(Arena, AlignsEveryAllocationAndServesOnesBiggerThanAChunk) {
  Arena arena(256);
  const size_t aligns[] = {1, 2, 4, 8, 16, 64};
  for (int round = 0; round < 50; round++) {
    for (size_t align : aligns) {
      void* p = arena.alloc(3 + round, align);
      ASSERT_EQ(reinterpret_cast<uintptr_t>(p) % align, 0u);
      std::memset(p, 0xAB, 3 + round);
    }
  }
  auto* big = static_cast<char*>(arena.alloc(10000, 8));
  std::memset(big, 1, 10000);
  EXPECT_GE(arena.bytesAllocated(), 10000u);
  EXPECT_EQ(arena.dupString("hello"), "hello");
  EXPECT_TRUE(arena.dupString("").empty());
}

TEST(Arena, ResetKeepsOneChunkAndReusesIt) {
  Arena arena(1024);
  void* first = arena.alloc(16, 8);
  for (int i = 0; i < 100; i++) arena.alloc(512, 8);
  size_t before = arena.bytesAllocated();
  arena.reset();
  EXPECT_LT(arena.bytesAllocated(), before);
  EXPECT_GT(arena.bytesAllocated(), 0u);
  // Memory is handed out again from the kept chunk, without growing.
  size_t kept = arena.bytesAllocated();
  for (int i = 0; i < 10; i++) arena.alloc(64, 8);
  EXPECT_EQ(arena.bytesAllocated(), kept);
  (void)first;
}

TEST(Arena, ALargeRequestThatDoesNotFitLeavesTheChunkServingTheNextOnes) {
  Arena arena(64 * 1024);
  // Most of the first chunk used: a large request no longer fits in it.
  auto* before = static_cast<char*>(arena.alloc(40 * 1024, 8));
  auto* small = static_cast<char*>(arena.alloc(64, 8));
  const size_t chunk_bytes = arena.bytesAllocated();
  struct Case {
    size_t bytes;
    size_t align;
  };
  const Case large[] = {{32 * 1024, 8}, {100 * 1024, 64}, {1 << 20, 16}};
  std::vector<char*> blocks;
  for (const Case& c : large) {
    auto* block = static_cast<char*>(arena.alloc(c.bytes, c.align));
    ASSERT_EQ(reinterpret_cast<uintptr_t>(block) % c.align, 0u);
    std::memset(block, 0x5A, c.bytes);
    blocks.push_back(block);
    // The small requests after it go on where the chunk's last one ended.
    auto* next = static_cast<char*>(arena.alloc(64, 8));
    EXPECT_EQ(next, small + 64);
    small = next;
  }
  EXPECT_GE(arena.bytesAllocated(), chunk_bytes + 32 * 1024 + 100 * 1024 + (1 << 20));
  for (size_t i = 0; i < blocks.size(); i++)
    for (size_t j = 0; j < large[i].bytes; j += 4096) ASSERT_EQ(blocks[i][j], 0x5A);
  // A reset gives the large blocks back and keeps only the chunk.
  arena.reset();
  EXPECT_EQ(arena.bytesAllocated(), chunk_bytes);
  EXPECT_EQ(arena.alloc(16, 8), static_cast<void*>(before));
}

TEST(Arena, BlocksGivenBackServeTheNextRequestOfTheirSize) {
  Arena arena;
  void* a = arena.allocBlock(64);
  void* b = arena.allocBlock(64);
  ASSERT_NE(a, b);
  ASSERT_EQ(reinterpret_cast<uintptr_t>(a) % 8, 0u);
  arena.freeBlock(a, 64);
  arena.freeBlock(b, 64);
  // Last given back, first handed out; other sizes do not take them.
  EXPECT_NE(arena.allocBlock(32), b);
  EXPECT_EQ(arena.allocBlock(64), b);
  EXPECT_EQ(arena.allocBlock(64), a);
  EXPECT_NE(arena.allocBlock(64), a);
  // A block of another size serves the largest class inside it.
  void* odd = arena.allocBlock(80);
  std::memset(odd, 7, 80);
  arena.freeBlock(odd, 80);
  EXPECT_NE(arena.allocBlock(128), odd);
  void* again = arena.allocBlock(64);
  EXPECT_EQ(again, odd);
  std::memset(again, 1, 64);
  // A reset forgets the blocks given back; the kept chunk's memory is handed
  // out afresh (and is writable again under the address sanitizer).
  void* c = arena.allocBlock(256);
  arena.freeBlock(c, 256);
  arena.reset();
  void* d = arena.allocBlock(256);
  std::memset(d, 2, 256);
  arena.freeBlock(nullptr, 256);
}

// Tables of 12-byte entries double through 24, 48, 96...: those sizes are
// classes of their own, between the powers of two.
TEST(Arena, BlocksOfThreeTimesAPowerOfTwoAreRecycled) {
  struct Row {
    size_t given;
    size_t asked;
    bool reused;
  };
  const Row rows[] = {
      {24, 24, true},      {48, 48, true},   {96, 96, true},     {3 << 20, 3 << 20, true},
      {24, 16, false},     {48, 32, false},  {32, 24, false},    {64, 48, false},
      {112, 96, true},     {100, 96, true},  {56, 48, true},     {40, 32, true},
      {112, 64, false},    {40, 24, false},  {12, 12, true},     {8, 8, true},
      {(3 << 22) + 8, 3 << 22, true},      {std::size_t{1} << 24, std::size_t{1} << 24, false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(testing::Message() << row.given << " then " << row.asked);
    Arena arena;
    void* block = arena.allocBlock(row.given);
    std::memset(block, 3, row.given);
    arena.freeBlock(block, row.given);
    void* next = arena.allocBlock(row.asked);
    EXPECT_EQ(next == block, row.reused);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(next) % 8, 0u);
    std::memset(next, 4, row.asked);
  }
}

// The top of a chunk's free room lent to a table: the arena serves its own
// requests below it meanwhile, and has the room back once every block is
// returned, in any order.
TEST(ArenaTop, LendsTheTopOfTheRoomAndTakesItBackWhenAllBlocksAreReturned) {
  Arena arena(64 * 1024);
  auto* first = static_cast<char*>(arena.alloc(1024, 8));
  const size_t chunk_bytes = arena.bytesAllocated();
  auto* a = static_cast<char*>(arena.takeTop(10000));
  auto* b = static_cast<char*>(arena.takeTop(8000));
  ASSERT_NE(a, nullptr);
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(reinterpret_cast<uintptr_t>(a) % 64, 0u);
  EXPECT_EQ(reinterpret_cast<uintptr_t>(b) % 64, 0u);
  EXPECT_LE(b + 8000, a);
  std::memset(a, 0xA, 10000);
  std::memset(b, 0xB, 8000);
  // The arena's own requests stay below the blocks, in the same chunk.
  std::vector<char*> below;
  for (int i = 0; i < 20; i++) {
    auto* p = static_cast<char*>(arena.alloc(1000, 8));
    std::memset(p, 1, 1000);
    EXPECT_GT(p, first);
    EXPECT_LE(p + 1000, b);
    below.push_back(p);
  }
  EXPECT_EQ(arena.bytesAllocated(), chunk_bytes);
  for (size_t i = 0; i < 10000; i += 999) ASSERT_EQ(a[i], 0xA);
  // The lower block back first: the room stays lent while the other is out.
  arena.giveTop(b, 8000);
  auto* next = static_cast<char*>(arena.alloc(1000, 8));
  EXPECT_EQ(next, below.back() + 1000);
  arena.giveTop(a, 10000);
  // The room is whole again: requests up to the chunk's end fit in it.
  size_t served = 0;
  while (arena.bytesAllocated() == chunk_bytes) {
    auto* p = static_cast<char*>(arena.alloc(1000, 8));
    std::memset(p, 2, 1000);
    served += 1000;
  }
  EXPECT_GT(served, 40000u);
}

TEST(ArenaTop, RefusesWhatTheRoomCannotSpareAndDropsBlocksOfAChunkLeft) {
  struct Row {
    size_t used;   // bytes of the 64 KB chunk in use first
    size_t asked;
    bool lent;
  };
  // Half the block's size must stay free below it.
  const Row rows[] = {
      {1024, 1000, true}, {1024, 40000, true}, {1024, 44000, false}, {1024, 64 * 1024, false},
      {60000, 2000, true}, {60000, 4000, false}, {1024, 0, false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(testing::Message() << row.used << " used, " << row.asked << " asked");
    Arena arena(64 * 1024);
    arena.alloc(row.used, 8);
    void* block = arena.takeTop(row.asked);
    EXPECT_EQ(block != nullptr, row.lent);
    if (block != nullptr) std::memset(block, 3, row.asked);
    arena.giveTop(block, row.asked);
  }
  // No chunk yet: nothing to lend.
  Arena empty;
  EXPECT_EQ(empty.takeTop(16), nullptr);

  // The arena moves on to a new chunk while a block is out: the block stays
  // valid, its return changes nothing, and the new chunk lends its own top.
  Arena arena(64 * 1024);
  arena.alloc(1024, 8);
  auto* old = static_cast<char*>(arena.takeTop(20000));
  ASSERT_NE(old, nullptr);
  std::memset(old, 4, 20000);
  for (int i = 0; i < 60; i++) std::memset(arena.alloc(1000, 8), 5, 1000);
  const size_t grown = arena.bytesAllocated();
  EXPECT_GT(grown, size_t{64 * 1024});
  EXPECT_EQ(old[19999], 4);
  auto* fresh = static_cast<char*>(arena.takeTop(20000));
  ASSERT_NE(fresh, nullptr);
  std::memset(fresh, 6, 20000);
  arena.giveTop(old, 20000);
  auto* low = static_cast<char*>(arena.alloc(1000, 8));
  EXPECT_TRUE(low + 1000 <= fresh || low >= fresh + 20000);
  arena.giveTop(fresh, 20000);
  EXPECT_EQ(arena.bytesAllocated(), grown);
  // A reset forgets the lent blocks; the kept chunk is whole.
  void* kept = arena.takeTop(1000);
  ASSERT_NE(kept, nullptr);
  arena.reset();
  arena.giveTop(kept, 1000);
  void* again = arena.takeTop(1000);
  ASSERT_NE(again, nullptr);
  std::memset(again, 7, 1000);
}

TEST(List, GrowsInArenaMemoryAndKeepsOrder) {
  Arena arena;
  List<int> list;
  for (int i = 0; i < 100; i++) list.append(arena, i);
  ASSERT_EQ(list.size(), 100u);
  for (int i = 0; i < 100; i++) ASSERT_EQ(list[i], i);
  list.insert(arena, 0, -1);
  list.insert(arena, 50, 1000);
  list.insert(arena, list.size(), 2000);
  EXPECT_EQ(list[0], -1);
  EXPECT_EQ(list[1], 0);
  EXPECT_EQ(list[50], 1000);
  EXPECT_EQ(list[51], 49);
  EXPECT_EQ(list.last(), 2000);
  list.orderedRemove(50);
  EXPECT_EQ(list[50], 49);
  EXPECT_EQ(list.size(), 102u);

  std::vector<int> scratch = {3, 1, 2};
  auto copy = List<int>::fromVector(arena, scratch);
  scratch[0] = 99;
  EXPECT_EQ(copy[0], 3);
  int sum = 0;
  for (int v : copy) sum += v;
  EXPECT_EQ(sum, 6);
  EXPECT_TRUE(List<int>::fromVector(arena, {}).empty());
  auto zeros = List<int>::init(arena, 4);
  EXPECT_EQ(zeros.size(), 4u);
  EXPECT_EQ(zeros[3], 0);
}

// A short list takes the room of its items in arena blocks, and the block it
// outgrows serves the next list; with removals between appends (its room is
// then more than its length says) it keeps its items in order.
TEST(ShortList, GrowsByBlocksThatServeTheNextList) {
  Arena arena;
  ShortList<uint64_t> one;
  one.append(arena, 1);
  uint64_t* outgrown = one.ptr;
  one.append(arena, 2);
  EXPECT_NE(one.ptr, outgrown);
  ShortList<uint64_t> next;
  next.append(arena, 7);
  EXPECT_EQ(next.ptr, outgrown);
  EXPECT_EQ(next[0], 7u);

  ShortList<uint64_t> mixed;
  for (uint64_t i = 0; i < 40; i++) mixed.append(arena, i);
  mixed.orderedRemove(0);
  mixed.shrink(mixed.size() - 1);
  mixed.append(arena, 100);
  ASSERT_EQ(mixed.size(), 39u);
  for (uint64_t i = 0; i < 38; i++) ASSERT_EQ(mixed[i], i + 1);
  EXPECT_EQ(mixed[38], 100u);
  // Down to a power of two and below, then up again past it.
  mixed.shrink(16);
  for (uint64_t i = 0; i < 20; i++) mixed.append(arena, 200 + i);
  mixed.shrink(0);
  for (uint64_t i = 0; i < 3; i++) mixed.append(arena, 300 + i);
  ASSERT_EQ(mixed.size(), 3u);
  for (uint64_t i = 0; i < 3; i++) EXPECT_EQ(mixed[i], 300 + i);
  EXPECT_EQ(one[0] + one[1], 3u);
}

}  // namespace
}  // namespace tolvik::js_ast
