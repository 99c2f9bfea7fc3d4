// A map that takes over a list of entries laid out in its own layout must
// answer, walk, remove and grow exactly as one filled key by key.
#include <gtest/gtest.h>

#include <vector>

#include "js_ast/arena_map.h"
#include "js_ast/symbols.h"

namespace tolvik::js_ast {
namespace {

using Entry = SymbolUseMap::Entry;

Ref refOf(uint32_t i) { return Ref::init(i * 7 + 3, 1, false); }

// n entries with distinct keys in an arena block with room for cap.
Entry* entriesIn(Arena& arena, uint32_t n, uint32_t cap) {
  auto* entries = static_cast<Entry*>(arena.allocBlock(sizeof(Entry) * cap));
  for (uint32_t i = 0; i < n; i++) {
    entries[i].key = refOf(i);
    entries[i].value = Use{i + 1};
    entries[i].setRemoved(false);
  }
  return entries;
}

std::vector<uint32_t> countsInOrder(const SymbolUseMap& map) {
  std::vector<uint32_t> out;
  map.forEach([&](Ref, const Use& use) { out.push_back(use.count_estimate); });
  return out;
}

TEST(ArenaMapAdopt, AnswersAsAMapFilledKeyByKey) {
  // Sizes on both sides of the small form's limit and of table growth.
  for (uint32_t n : {1u, 7u, 8u, 9u, 12u, 13u, 100u, 1000u}) {
    Arena arena;
    SymbolUseMap filled;
    for (uint32_t i = 0; i < n; i++) filled.putNew(arena, refOf(i), Use{i + 1});
    SymbolUseMap adopted;
    adopted.adoptEntries(arena, entriesIn(arena, n, n + 5), n, n + 5);

    EXPECT_EQ(adopted.count(), n);
    EXPECT_EQ(countsInOrder(adopted), countsInOrder(filled)) << n;
    for (uint32_t i = 0; i < n; i++) {
      ASSERT_NE(adopted.get(refOf(i)), nullptr) << n << " " << i;
      EXPECT_EQ(adopted.get(refOf(i))->count_estimate, i + 1);
    }
    EXPECT_EQ(adopted.get(refOf(n)), nullptr) << n;

    // Removal, then growth past the room the list had: the map moves to
    // arrays of its own and keeps every entry in order.
    EXPECT_TRUE(adopted.remove(refOf(0)));
    EXPECT_TRUE(filled.remove(refOf(0)));
    for (uint32_t i = n; i < n + 20; i++) {
      adopted.put(arena, refOf(i), Use{i + 1});
      filled.put(arena, refOf(i), Use{i + 1});
    }
    EXPECT_EQ(countsInOrder(adopted), countsInOrder(filled)) << n;
    EXPECT_EQ(adopted.get(refOf(0)), nullptr);
    for (uint32_t i = 1; i < n + 20; i++) ASSERT_NE(adopted.get(refOf(i)), nullptr) << n << " " << i;
  }
}

// A ref-keyed entry keeps its removed flag in the key's word: keys read back
// are the refs put in, the largest indices and refs into other files too,
// and a key removed and put again is found and walked as a new entry.
TEST(ArenaMapRefKeys, RemovedFlagLeavesTheKeysAsTheyWere) {
  const Ref edge[] = {Ref::init(Ref::max_index - 1, Ref::max_index - 1, false), Ref::init(0, 0, false),
                      Ref::init(Ref::max_index - 1, 0, false), Ref::init(5, Ref::max_index - 1, false)};
  for (uint32_t n : {4u, 8u, 9u, 40u}) {
    Arena arena;
    SymbolUseMap map;
    std::vector<Ref> keys;
    for (uint32_t i = 0; i < n; i++) keys.push_back(i < 4 ? edge[i] : refOf(i));
    for (uint32_t i = 0; i < n; i++) map.put(arena, keys[i], Use{i + 1});
    EXPECT_TRUE(map.remove(keys[0]));
    EXPECT_TRUE(map.remove(keys[2]));
    EXPECT_FALSE(map.remove(keys[2]));
    EXPECT_EQ(map.get(keys[0]), nullptr);
    map.put(arena, keys[0], Use{100});
    std::vector<Ref> walked;
    for (const auto& entry : map) walked.push_back(entry.key);
    std::vector<Ref> want(keys.begin() + 1, keys.end());
    want.erase(want.begin() + 1);
    want.push_back(keys[0]);
    EXPECT_EQ(walked, want) << n;
    ASSERT_NE(map.get(keys[0]), nullptr);
    EXPECT_EQ(map.get(keys[0])->count_estimate, 100u);
    EXPECT_EQ(map.get(keys[2]), nullptr);
    EXPECT_EQ(map.count(), n - 1);
  }
}

}  // namespace
}  // namespace tolvik::js_ast
