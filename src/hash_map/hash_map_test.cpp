/*
 * Checks the map through its public calls: when it grows, whether it agrees with
 * std::unordered_map, and how it treats supplied hashes, reserved room and values that own memory.
 * String maps store views, so the key strings are kept alive and unmoved while a map reads them.
 * Insertions without room are checked in child processes, since they end the process.
 */
#include "hash_map/hash_map.h"

#include <gtest/gtest.h>

#include <string>
#include <unordered_map>
#include <vector>

namespace tolvik::hash_map {
namespace {

TEST(HashMap, GrowthFollowsTheLoadRule) {
  StringHashMap<uint32_t> map;
  EXPECT_EQ(map.capacity(), 0u);
  std::vector<std::string> keys;
  for (int i = 0; i < 40; ++i) keys.push_back("k" + std::to_string(i));
  // A table of 8 slots takes 8 * 80 / 100 = 6 entries. The seventh needs 7 * 100 / 80 + 1 = 9
  // slots, so the capacity becomes 16, which takes 12; 32 slots take 25.
  struct Step {
    int inserted;
    uint32_t capacity;
  } steps[] = {{1, 8}, {6, 8}, {7, 16}, {12, 16}, {13, 32}, {25, 32}, {26, 64}};
  int n = 0;
  for (const Step& s : steps) {
    for (; n < s.inserted; ++n) ASSERT_TRUE(map.put(keys[n], n).ok());
    EXPECT_EQ(map.capacity(), s.capacity) << s.inserted;
    EXPECT_EQ(map.count(), static_cast<uint32_t>(s.inserted));
  }
}

TEST(HashMap, AgreesWithUnorderedMapAcrossGrowths) {
  StringHashMap<uint64_t> map;
  std::unordered_map<std::string, uint64_t> want;
  std::vector<std::string> keys;  // views into these stay valid: reserved up front
  keys.reserve(5000);
  uint64_t seed = 12345;
  for (int i = 0; i < 5000; ++i) {
    seed = seed * 6364136223846793005ull + 1442695040888963407ull;
    keys.push_back(std::to_string(seed % 3000));  // repeats on purpose
    const std::string& k = keys.back();
    // Writing only new entries keeps the first value, as emplace does; put replaces the value, as
    // operator[] with assignment does below.
    if (i % 3 == 0) {
      auto r = map.getOrPut(k);
      ASSERT_TRUE(r.ok());
      EXPECT_EQ(r->found_existing, want.count(k) == 1) << k;
      if (!r->found_existing) *r->value_ptr = i;
      want.emplace(k, i);
    } else {
      ASSERT_TRUE(map.put(k, i).ok());
      want[k] = i;
    }
  }
  EXPECT_EQ(map.count(), want.size());
  for (const auto& [k, v] : want) {
    // Look up through a copy at another address.
    std::string copy = k;
    ASSERT_NE(map.get(copy), nullptr) << k;
    EXPECT_EQ(*map.get(copy), v);
    EXPECT_TRUE(map.contains(copy));
  }
  EXPECT_EQ(map.get("absent"), nullptr);
  // Counting the walk catches entries that are skipped or stored twice.
  size_t visited = 0;
  for (auto& e : map) {
    EXPECT_EQ(want.at(std::string(e.key)), e.value);
    ++visited;
  }
  EXPECT_EQ(visited, want.size());
  EXPECT_LE(map.count() * 100, map.capacity() * 80u);
}

TEST(HashMap, KeysAndValues) {
  StringHashMap<bool> map;
  EXPECT_EQ(map.get(""), nullptr);
  EXPECT_FALSE(map.contains("x"));
  ASSERT_TRUE(map.put("", true).ok());
  ASSERT_TRUE(map.put("a", false).ok());
  EXPECT_EQ(*map.get(""), true);
  EXPECT_EQ(*map.get("a"), false);
  ASSERT_TRUE(map.put("a", true).ok());
  EXPECT_EQ(*map.get("a"), true);
  EXPECT_EQ(map.count(), 2u);

  // Two arrays give equal bytes at different addresses, so the match cannot come from comparing
  // pointers.
  char one[] = "same";
  char two[] = "same";
  StringHashMap<> set;
  EXPECT_FALSE(set.getOrPut(std::string_view(one, 4))->found_existing);
  EXPECT_TRUE(set.getOrPut(std::string_view(two, 4))->found_existing);
  EXPECT_EQ(set.count(), 1u);
}

TEST(HashMap, CallerHashAndReservedRoom) {
  StringHashMap<uint32_t> map;
  // A supplied hash has to equal the map's own, because growing hashes the keys again.
  uint64_t h = hashString("name");
  EXPECT_EQ(h, StringHashMap<uint32_t>::hash("name"));
  auto r = map.getOrPutWithHash("name", h);
  ASSERT_TRUE(r.ok());
  *r->value_ptr = 7;
  EXPECT_EQ(*map.getWithHash("name", h), 7u);
  EXPECT_EQ(*map.get("name"), 7u);

  // One entry plus 100 needs 101 * 100 / 80 + 1 = 127 slots, so 128 are allocated. They take 102
  // entries, which leaves 101 available.
  ASSERT_TRUE(map.growIfNeeded(100).ok());
  uint32_t cap = map.capacity();
  EXPECT_GE(map.available(), 100u);
  std::vector<std::string> keys;
  for (int i = 0; i < 100; ++i) keys.push_back("n" + std::to_string(i));
  for (const std::string& k : keys) EXPECT_FALSE(map.getOrPutAssumeCapacity(k).found_existing);
  EXPECT_EQ(map.capacity(), cap);
  EXPECT_EQ(map.count(), 101u);
  ASSERT_TRUE(map.growIfNeeded(0).ok());
  EXPECT_EQ(map.capacity(), cap);
}

// Values that own memory survive rehashing (checked under the sanitizers).
TEST(HashMap, OwningValuesMoveOnGrowth) {
  HashMap<uint64_t, std::vector<uint32_t>> lists;
  HashMap<uint64_t, StringHashMap<double>> nested;
  // Growing from 8 to 256 slots moves the earliest values five times.
  for (uint32_t i = 0; i < 200; ++i) {
    auto r = lists.getOrPut(hashRefParts(1, i, false));
    ASSERT_TRUE(r.ok());
    r->value_ptr->assign(i % 7 + 1, i);
    // Key 0 works like other keys: occupied slots are marked in the metadata, not by a key value.
    auto n = nested.getOrPut(i);
    ASSERT_TRUE(n.ok());
    ASSERT_TRUE(n->value_ptr->put("x", i * 0.5).ok());
  }
  for (uint32_t i = 0; i < 200; ++i) {
    const auto* v = lists.get(hashRefParts(1, i, false));
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(v->size(), i % 7 + 1);
    EXPECT_EQ(v->back(), i);
    EXPECT_EQ(*nested.get(i)->get("x"), i * 0.5);
  }
  HashMap<uint64_t, std::vector<uint32_t>> moved = std::move(lists);
  EXPECT_EQ(moved.count(), 200u);
  // The move took the whole table, leaving the source an empty map that can still be queried.
  EXPECT_EQ(lists.count(), 0u);
  EXPECT_EQ(lists.get(1), nullptr);
}

TEST(HashMap, ReferenceHash) {
  // Nine little-endian bytes: source index, inner index, flag.
  unsigned char bytes[9] = {0x04, 0x03, 0x02, 0x01, 0x08, 0x07, 0x06, 0x05, 0x01};
  EXPECT_EQ(hashRefParts(0x01020304, 0x05060708, true), wyhash(bytes, 9, 0, _wyp));
  EXPECT_NE(hashRefParts(3, 9, true), hashRefParts(3, 9, false));
  EXPECT_NE(hashRefParts(3, 9, false), hashRefParts(9, 3, false));
  EXPECT_EQ(hashString("abc"), wyhash("abc", 3, 0, _wyp));
}

}  // namespace
}  // namespace tolvik::hash_map

namespace tolvik::hash_map {
namespace {

TEST(HashMapDeathTest, InsertingWithoutReservedRoomStops) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  StringHashMap<uint32_t> empty;
  EXPECT_DEATH(empty.getOrPutAssumeCapacity("x"), "without reserved room");
  StringHashMap<uint32_t> full;
  // Six entries need 6 * 100 / 80 + 1 = 8 slots, which have room for exactly 6.
  ASSERT_TRUE(full.growIfNeeded(6).ok());
  std::string keys[7] = {"a", "b", "c", "d", "e", "f", "g"};
  for (int i = 0; i < 6; ++i) full.getOrPutAssumeCapacity(keys[i]);
  EXPECT_TRUE(full.getOrPutAssumeCapacity("a").found_existing);  // present keys need no room
  // Two slots are still free, so the search for the key ends, but the load limit leaves no room
  // for a seventh entry.
  EXPECT_DEATH(full.getOrPutAssumeCapacity(keys[6]), "without reserved room");
}

}  // namespace
}  // namespace tolvik::hash_map
