/*
 * Checks where a BulkVector's buffer lives on each side of the size threshold, and that growth and
 * reuse work across it. bulk::owns tells the two kinds of memory apart.
 */
#include "allocators/bulk_allocator.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>

#include "allocators/bulk_pages.h"

namespace tolvik::allocators {
namespace {

// 64 is the strictest alignment that BulkAllocator accepts.
struct alignas(64) Line {
  unsigned char bytes[64];
};

template <class T>
bool alignedFor(const T* p) {
  return reinterpret_cast<uintptr_t>(p) % alignof(T) == 0;
}

TEST(BulkAllocator, SmallBuffersStayOnTheHeapAndBigOnesComeFromBulkPages) {
  BulkVector<uint32_t> small(100);
  EXPECT_FALSE(bulk::owns(small.data()));
  // 65536 / 4 = 16384 items, exactly the threshold, which already counts as big.
  BulkVector<uint32_t> big(kBulkBufferBytes / sizeof(uint32_t));
  EXPECT_TRUE(bulk::owns(big.data()));
  // Over-aligned items are aligned on both sides of the threshold.
  BulkVector<Line> few(3);
  BulkVector<Line> many(kBulkBufferBytes / sizeof(Line) + 1);
  EXPECT_FALSE(bulk::owns(few.data()));
  EXPECT_TRUE(bulk::owns(many.data()));
  EXPECT_TRUE(alignedFor(few.data()));
  EXPECT_TRUE(alignedFor(many.data()));
}

TEST(BulkAllocator, AVectorGrowingOutOfTheHeapKeepsItsItems) {
  BulkVector<uint64_t> items;
  bool was_on_heap = false;
  for (uint64_t i = 0; i < 100000; i++) {
    items.push_back(i * 7);
    // Sampled at 11 items, far below 64 KB; the full 800000 bytes lie well above it.
    if (i == 10) was_on_heap = !bulk::owns(items.data());
  }
  EXPECT_TRUE(was_on_heap);
  EXPECT_TRUE(bulk::owns(items.data()));
  for (uint64_t i = 0; i < items.size(); i++) ASSERT_EQ(items[i], i * 7) << "item " << i;
}

TEST(BulkAllocator, ABufferGivenBackServesTheNextOfItsSize) {
  // A size no other test asks for, so the block given back is the best fit.
  constexpr size_t kItems = 777777;
  const uint8_t* first;
  {
    BulkVector<uint8_t> bytes(kItems, 1);
    first = bytes.data();
  }
  // Both requests round up to 777792 bytes, so the block just released fits exactly. Only the old
  // address is compared, never read through.
  BulkVector<uint8_t> again(kItems, 2);
  EXPECT_EQ(again.data(), first);
  EXPECT_EQ(again[kItems - 1], 2);
}

}  // namespace
}  // namespace tolvik::allocators
