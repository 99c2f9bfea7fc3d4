#include "allocators/bulk_pages.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <memory>

namespace tolvik::allocators::bulk {
namespace {

TEST(BulkPages, BlocksAreAlignedWhollyUsableAndApart) {
  const size_t sizes[] = {1, 63, 64, 65, 4096, 100000};
  void* blocks[std::size(sizes)];
  for (size_t i = 0; i < std::size(sizes); i++) {
    blocks[i] = take(sizes[i]);
    ASSERT_NE(blocks[i], nullptr);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(blocks[i]) % 64, 0u);
    EXPECT_TRUE(owns(blocks[i]));
    std::memset(blocks[i], int(i + 1), sizes[i]);
  }
  // No block's bytes were overwritten by another's.
  for (size_t i = 0; i < std::size(sizes); i++) {
    const auto* bytes = static_cast<const unsigned char*>(blocks[i]);
    for (size_t j = 0; j < sizes[i]; j++) ASSERT_EQ(bytes[j], i + 1) << "block " << i << " byte " << j;
  }
  for (void* block : blocks) give(block);
}

TEST(BulkPages, GivenBackBlocksServeTheNextRequestsBySmallestFit) {
  void* big = take(256 * 1024);
  void* small = take(64 * 1024);
  give(big);
  give(small);
  // The next file asks again: the small request must not take the big block.
  EXPECT_EQ(take(60 * 1024), small);
  EXPECT_EQ(take(200 * 1024), big);
  give(big);
  give(small);
}

TEST(BulkPages, AMuchBiggerBlockGivenBackIsSplitAndItsRestServesTheNextRequest) {
  // Sizes far above the other tests' blocks, so the given-back block is the
  // only one that fits; its pages are never touched but where written here.
  constexpr size_t kBig = size_t{48} << 20;
  constexpr size_t kFirst = size_t{20} << 20;
  constexpr size_t kSecond = size_t{10} << 20;
  auto* big = static_cast<char*>(take(kBig));
  ASSERT_NE(big, nullptr);
  give(big);
  auto* first = static_cast<char*>(take(kFirst));
  auto* second = static_cast<char*>(take(kSecond));
  EXPECT_EQ(first, big);
  // The rest starts behind the first part and its own header.
  EXPECT_EQ(second, big + kFirst + 64);
  // Both parts are writable at their ends, the second's header included.
  for (char* end : {first, first + kFirst - 1, second, second + kSecond - 1}) *end = 1;
  give(first);
  give(second);
  // A request that fits with little to spare takes the whole block.
  EXPECT_EQ(take(kFirst - 1000), first);
  give(first);
}

TEST(BulkPages, ExpectedWorkStartsOnAFreshLargePage) {
  constexpr uintptr_t kLargePage = uintptr_t{2} << 20;
  void* before = take(1000);
  ASSERT_NE(before, nullptr);
  // Too little work for large pages: blocks keep following each other.
  expect(900 << 10);
  void* next = take(1000);
  EXPECT_LT(reinterpret_cast<uintptr_t>(next) - reinterpret_cast<uintptr_t>(before), 4096u);
  // Enough for one large page: the page the earlier blocks sit on is left
  // to them.
  expect(3 << 20);
  void* fresh = take(1000);
  EXPECT_EQ((reinterpret_cast<uintptr_t>(fresh) - 64) % kLargePage, 0u);
  EXPECT_GT(fresh, next);
  EXPECT_TRUE(inLargePages(fresh));
  // Files expecting more work on from there.
  expect(size_t{16} << 20);
  expect(size_t{16} << 20);
  void* later = take(1000);
  EXPECT_LT(reinterpret_cast<uintptr_t>(later) - reinterpret_cast<uintptr_t>(fresh), 4096u);
  EXPECT_TRUE(inLargePages(later));
  for (void* block : {before, next, fresh, later}) give(block);
}

TEST(BulkPages, ARequestLargerThanTheRangeIsRefused) {
  EXPECT_EQ(take(SIZE_MAX), nullptr);
  EXPECT_EQ(take(SIZE_MAX - 10), nullptr);
  EXPECT_NE(take(100), nullptr);
}

TEST(BulkPages, HeapMemoryIsNotOwned) {
  auto heap = std::make_unique<char[]>(128);
  EXPECT_FALSE(owns(heap.get()));
  EXPECT_FALSE(inLargePages(heap.get()));
  int local = 0;
  EXPECT_FALSE(owns(&local));
}

}  // namespace
}  // namespace tolvik::allocators::bulk
