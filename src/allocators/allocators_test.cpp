/*
 * Tests the slot index, the string pool and the keyed map through their public calls. The pool and
 * map are filled past their static part, so both static and overflow storage get checked. With the
 * map, getOrPut looks a key up, put or markNotFound then settles it, and atIndex turns the
 * resulting index back into an address.
 */
#include "allocators/allocators.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace tolvik::allocators {
namespace {

TEST(IndexType, Marks) {
  // The marks are the two highest values with the top bit clear. The top bit tells overflow slots
  // apart and the other 31 bits hold the index, so overflow slot 5 is 0x80000005.
  EXPECT_EQ(IndexType::unassigned().raw, 0x7ffffffeu);
  EXPECT_EQ(IndexType::notFound().raw, 0x7fffffffu);
  EXPECT_TRUE(IndexType::unassigned().isMark());
  EXPECT_FALSE(IndexType::staticSlot(0).isMark());
  IndexType o = IndexType::overflowSlot(5);
  EXPECT_TRUE(o.isOverflow());
  EXPECT_EQ(o.index(), 5u);
  EXPECT_EQ(o.raw, 0x80000005u);
}

TEST(BSSStringList, StaticPartThenHeap) {
  auto pool = std::make_unique<BSSStringList<1024, 64>>();
  auto empty = pool->append("");
  ASSERT_TRUE(empty.ok());
  EXPECT_EQ(*empty, "");
  // Even an empty string uses up a slot, though it takes no static bytes.
  EXPECT_EQ(pool->slotsUsed(), 1u);

  // Fill the static bytes up to 65534.
  std::string big(65530, 'a');
  auto first = pool->append(big);
  ASSERT_TRUE(first.ok());
  EXPECT_TRUE(pool->isStatic(*first));
  auto fits = pool->append("abcd");  // ends at byte 65534
  ASSERT_TRUE(fits.ok());
  EXPECT_TRUE(pool->isStatic(*fits));
  auto spills = pool->append("x");  // would end at 65535
  ASSERT_TRUE(spills.ok());
  EXPECT_FALSE(pool->isStatic(*spills));
  EXPECT_EQ(*spills, "x");
  // 65530 + 4 = 65534: neither the empty string, a terminator nor the spilled "x" was counted.
  EXPECT_EQ(pool->staticBytesUsed(), 65534u);
  auto still_empty = pool->append("");
  ASSERT_TRUE(still_empty.ok());
  EXPECT_EQ(*still_empty, "");
}

TEST(BSSStringList, OverflowSlotsKeepCopies) {
  auto pool = std::make_unique<BSSStringList<1024, 64>>();
  std::vector<std::string_view> stored;
  std::vector<std::string> texts;
  for (int i = 0; i < 3000; ++i) texts.push_back("name-" + std::to_string(i));
  for (const std::string& t : texts) {
    auto r = pool->append(t);
    ASSERT_TRUE(r.ok());
    // A different address shows that the view points at the pool's copy and not at the caller's
    // string.
    EXPECT_NE(r->data(), t.data());
    stored.push_back(*r);
  }
  EXPECT_EQ(pool->slotsUsed(), 1024u);
  EXPECT_EQ(pool->overflowSlotsUsed(), 3000u - 1024u);
  // Compared only after the last append, so a copy that moved while the overflow part grew would
  // show up here.
  for (size_t i = 0; i < texts.size(); ++i) EXPECT_EQ(stored[i], texts[i]);
}

struct Record {
  uint64_t a = 0;
  std::string name;
};

TEST(BSSMapType, LookupStatusAndSlots) {
  auto map = std::make_unique<BSSMapType<Record>>();
  auto r = map->getOrPut("/p");
  ASSERT_TRUE(r.ok());
  EXPECT_EQ(r->status, ItemStatus::new_);
  EXPECT_EQ(r->index, IndexType::unassigned());
  // The hash covers the two bytes of the key, with seed 999.
  EXPECT_EQ(r->hash, wyhash("/p", 2, 999, _wyp));
  EXPECT_EQ(map->atIndex(r->index), nullptr);

  // Still unassigned: a second look reports new again.
  auto again = map->getOrPut("/p");
  EXPECT_EQ(again->status, ItemStatus::new_);

  // put also writes the chosen slot into the result passed to it, which is why r->index changes
  // from unassigned to static slot 0.
  auto stored = map->put(*r, Record{1, "p"});
  ASSERT_TRUE(stored.ok());
  EXPECT_EQ(r->index, IndexType::staticSlot(0));
  auto third = map->getOrPut("/p");
  EXPECT_EQ(third->status, ItemStatus::exists);
  EXPECT_EQ(third->index, IndexType::staticSlot(0));
  EXPECT_EQ(map->atIndex(third->index), *stored);

  // Overwrite keeps the slot and the address.
  auto over = map->put(*third, Record{2, "p2"});
  EXPECT_EQ(*over, *stored);
  EXPECT_EQ((*stored)->name, "p2");

  auto missing = map->getOrPut("/missing");
  // Records that the key has no value, so the next lookup reports not_found instead of new.
  ASSERT_TRUE(map->markNotFound(*missing).ok());
  auto nf = map->getOrPut("/missing");
  EXPECT_EQ(nf->status, ItemStatus::not_found);
  EXPECT_EQ(nf->index, IndexType::notFound());
  EXPECT_EQ(map->atIndex(nf->index), nullptr);
  // A key marked not found can still be given a value later, and then counts as existing.
  auto given = map->put(*nf, Record{3, "m"});
  ASSERT_TRUE(given.ok());
  EXPECT_EQ(map->getOrPut("/missing")->status, ItemStatus::exists);

  // Only two records are stored by now, both in static slots, so these two indexes name slots that
  // were never filled and give null.
  EXPECT_EQ(map->atIndex(IndexType::overflowSlot(0)), nullptr);
  EXPECT_EQ(map->atIndex(IndexType::staticSlot(400)), nullptr);
}

TEST(BSSMapType, AddressesSurviveOverflow) {
  auto map = std::make_unique<BSSMapType<Record>>();
  std::vector<Record*> addrs;
  std::vector<IndexType> indexes;
  for (uint64_t i = 0; i < 2000; ++i) {
    auto r = map->getOrPut("/dir/" + std::to_string(i));
    ASSERT_TRUE(r.ok());
    auto p = map->put(*r, Record{i, std::to_string(i)});
    ASSERT_TRUE(p.ok());
    addrs.push_back(*p);
    indexes.push_back(r->index);
  }
  // The 512 static slots serve i = 0 to 511. Item 512 is the first to overflow, and overflow slots
  // count from 0 again.
  EXPECT_FALSE(indexes[511].isOverflow());
  EXPECT_TRUE(indexes[512].isOverflow());
  EXPECT_EQ(indexes[512].index(), 0u);
  EXPECT_EQ(map->staticUsed(), 512u);
  EXPECT_EQ(map->overflowUsed(), 2000u - 512u);
  // The addresses were taken while the map was still growing; checking them after the last put
  // proves that no record moved.
  for (uint64_t i = 0; i < 2000; ++i) {
    EXPECT_EQ(map->atIndex(indexes[i]), addrs[i]);
    EXPECT_EQ(addrs[i]->a, i);
    EXPECT_EQ(addrs[i]->name, std::to_string(i));
    auto r = map->getOrPut("/dir/" + std::to_string(i));
    EXPECT_EQ(r->status, ItemStatus::exists);
    EXPECT_EQ(r->index, indexes[i]);
  }
}

}  // namespace
}  // namespace tolvik::allocators
