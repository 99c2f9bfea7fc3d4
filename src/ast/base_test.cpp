/*
 * Checks the bit layout of Ref, its null word and its hash against hand-built words.
 */
#include "ast/base.h"

#include <gtest/gtest.h>

namespace tolvik::ast {
namespace {

TEST(Ref, PacksSourceThenInnerIndexThenSliceFlag) {
  // Inner index 5 sits above 30 bits of source index 3, giving 5368709123.
  EXPECT_EQ(Ref::init(5, 3, false).bits(), uint64_t{5} * (uint64_t{1} << 30) + 3);
  EXPECT_EQ(Ref::None.bits(), uint64_t{0x0fffffffffffffff});
  EXPECT_EQ(Ref::None.bits(), Ref::none_bits);
  EXPECT_TRUE(Ref::None.isNull());
  Ref slice = Ref::init(7, 100, true);
  EXPECT_EQ(slice.bits(), (uint64_t{1} << 60) | (uint64_t{7} << 30) | 100);
  EXPECT_FALSE(slice.isNull());
  EXPECT_FALSE(slice.eql(Ref::init(7, 100, false)));
  // Sets bits 61 to 63, which fromBits() must mask off.
  EXPECT_TRUE(Ref::fromBits(slice.bits() | (uint64_t{7} << 61)).eql(slice));
  EXPECT_NE(RefHash{}(Ref::init(1, 0, false)), RefHash{}(Ref::init(0, 1, false)));
}

}  // namespace
}  // namespace tolvik::ast
