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
  // A block of another size serves the largest power of two inside it.
  void* odd = arena.allocBlock(96);
  std::memset(odd, 7, 96);
  arena.freeBlock(odd, 96);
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
