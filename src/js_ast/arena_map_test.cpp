#include "js_ast/arena_map.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "js_ast/symbols.h"

namespace tolvik::js_ast {
namespace {

// Every key gets the same hash: every hash byte matches and every probe
// collides, so only the key compare tells entries apart.
struct SameHash {
  uint64_t operator()(std::string_view) const { return 0xfedcba9876543210ull; }
};

std::vector<std::string> names(int n) {
  std::vector<std::string> out;
  // Same lengths and shared prefixes, as the names of one scope often have.
  for (int i = 0; i < n; i++) out.push_back("v" + std::to_string(1000 + i));
  return out;
}

// Symbols named by keys, for maps that read a member's key from its symbol:
// the member for keys[i] has the ref of symbol i.
std::vector<Symbol> symbolsNamed(const std::vector<std::string>& keys) {
  std::vector<Symbol> out;
  for (const std::string& key : keys) out.push_back(Symbol::init(Symbol::Kind::hoisted, key));
  return out;
}

// Every entry's handed-out hash is the low half of its key's, kept or
// computed, and finds the entry again.
template <class Hash, class Map>
void expectHashesHandedOut(Map& map, const typename Map::Reader& read = {}) {
  size_t seen = 0;
  map.forEachHashed([&](std::string_view key, const Member& m, uint32_t hash) {
    EXPECT_EQ(hash, static_cast<uint32_t>(Hash{}(key))) << key;
    EXPECT_EQ(map.getHashed(key, hash, read), &m) << key;
    seen++;
  }, read);
  EXPECT_EQ(seen, map.count());
}

template <class Map>
void expectOrder(const Map& map, const std::vector<int>& want, const typename Map::Reader& read = {}) {
  std::vector<int> seen;
  map.forEach([&](std::string_view, const Member& m) { seen.push_back(m.loc.start); }, read);
  EXPECT_EQ(seen, want);
  std::vector<int> iterated;
  for (auto& entry : map) iterated.push_back(entry.value.loc.start);
  EXPECT_EQ(iterated, want);
}

// Filled by getOrPut, or by putNew (keys known to be absent). Without
// stored keys (kKeyless), the keys are read from symbols named by them.
template <class Hash, bool kRemovable, bool kKeepsHash = false, bool kKeyless = false>
void checkFillAndLookUp(int n, bool put_new) {
  SCOPED_TRACE(n);
  SCOPED_TRACE(put_new);
  SCOPED_TRACE(kKeepsHash);
  SCOPED_TRACE(kKeyless);
  using Map = ArenaMap<std::string_view, Member, Hash, kRemovable, kKeepsHash,
                       std::conditional_t<kKeyless, MemberNames, StoredKeys>>;
  Arena arena;
  Map map;
  std::vector<std::string> keys = names(n);
  std::vector<Symbol> symbols = symbolsNamed(keys);
  const typename Map::Reader read = [&] {
    if constexpr (kKeyless) {
      return MemberNames(symbols.data());
    } else {
      return StoredKeys{};
    }
  }();
  std::vector<int> order;
  for (int i = 0; i < n; i++) {
    if (put_new) {
      map.putNew(arena, keys[i], Member::of(Ref::init(i, 0, false), 0, Loc{i}));
    } else {
      auto put = map.getOrPut(arena, keys[i], read);
      ASSERT_FALSE(put.found_existing) << i;
      *put.value = Member::of(Ref::init(i, 0, false), 0, Loc{i});
    }
    order.push_back(i);
    // Earlier keys stay reachable after every step, across the switch to
    // the probe table.
    for (int j = 0; j <= i; j++) ASSERT_EQ(map.get(keys[j], read)->loc.start, j) << i << " " << j;
  }
  EXPECT_EQ(map.count(), size_t(n));
  for (int i = 0; i < n; i++) {
    EXPECT_TRUE(map.getOrPut(arena, keys[i], read).found_existing);
    EXPECT_EQ(map.getHashed(keys[i], Hash{}(keys[i]), read), map.get(keys[i], read));
  }
  for (std::string absent : {"v999", "v10000", "w1000", "", "v100"}) {
    EXPECT_EQ(map.get(absent, read), nullptr) << absent;
    EXPECT_EQ(map.getHashed(absent, Hash{}(absent), read), nullptr) << absent;
  }
  expectOrder(map, order, read);
  expectHashesHandedOut<Hash>(map, read);
}

TEST(ArenaMap, FindsEveryKeyAcrossTheSwitchFromSmallToLargeForm) {
  for (int n : {0, 1, 2, 7, 8, 9, 12, 13, 40, 300}) {
    for (bool put_new : {false, true}) {
      checkFillAndLookUp<StringHash, false>(n, put_new);
      checkFillAndLookUp<SameHash, false>(n, put_new);
      checkFillAndLookUp<StringHash, true>(n, put_new);
      checkFillAndLookUp<SameHash, true>(n, put_new);
      checkFillAndLookUp<StringHash, false, true>(n, put_new);
      checkFillAndLookUp<SameHash, false, true>(n, put_new);
      checkFillAndLookUp<StringHash, true, true>(n, put_new);
      checkFillAndLookUp<StringHash, false, true, true>(n, put_new);
      checkFillAndLookUp<SameHash, false, true, true>(n, put_new);
    }
  }
}

template <class Hash>
void checkRemoval() {
  Arena arena;
  ArenaMap<std::string_view, Member, Hash> map;
  std::vector<std::string> keys = names(20);
  for (int i = 0; i < 5; i++) map.put(arena, keys[i], Member::of(Ref::init(i, 0, false), 0, Loc{i}));
  // Small form: the removed entry keeps its place and hash byte, but is
  // found no more; putting its key again appends it at the end.
  EXPECT_TRUE(map.remove(keys[2]));
  EXPECT_FALSE(map.remove(keys[2]));
  EXPECT_EQ(map.get(keys[2]), nullptr);
  EXPECT_EQ(map.count(), 4u);
  expectOrder(map, {0, 1, 3, 4});
  auto again = map.getOrPut(arena, keys[2]);
  EXPECT_FALSE(again.found_existing);
  *again.value = Member::of(Ref::init(2, 0, false), 0, Loc{102});
  EXPECT_EQ(map.get(keys[2])->loc.start, 102);
  expectOrder(map, {0, 1, 3, 4, 102});
  // Removed places count towards the small form's room: the table comes
  // with the entries after them and leaves the removed ones out.
  for (int i = 5; i < 9; i++) map.put(arena, keys[i], Member::of(Ref::init(i, 0, false), 0, Loc{i}));
  EXPECT_EQ(map.count(), 9u);
  expectOrder(map, {0, 1, 3, 4, 102, 5, 6, 7, 8});
  EXPECT_EQ(map.get(keys[2])->loc.start, 102);
  EXPECT_TRUE(map.remove(keys[0]));
  EXPECT_TRUE(map.remove(keys[8]));
  EXPECT_EQ(map.get(keys[0]), nullptr);
  for (int i : {1, 3, 4, 5, 6, 7}) EXPECT_EQ(map.get(keys[i])->loc.start, i) << i;
  expectOrder(map, {1, 3, 4, 102, 5, 6, 7});
}

TEST(ArenaMap, RemovalKeepsTheOrderOfTheOthersInBothForms) {
  checkRemoval<StringHash>();
  checkRemoval<SameHash>();
}

TEST(ArenaMap, PutAllNewCopiesTheKeptEntriesInOrder) {
  Arena arena;
  std::vector<std::string> keys = names(30);
  std::vector<std::string> extra;
  for (int i = 0; i < 10; i++) extra.push_back("extra" + std::to_string(i));
  std::vector<std::string> all = keys;
  all.insert(all.end(), extra.begin(), extra.end());
  std::vector<Symbol> symbols = symbolsNamed(all);
  const MemberNames read(symbols.data());
  auto keepOdd = [](const Member& m) { return m.loc.start % 2 == 1; };
  for (int parent_size : {0, 3, 8, 9, 30}) {
    SCOPED_TRACE(parent_size);
    MemberMap parent;
    for (int i = 0; i < parent_size; i++) parent.put(arena, keys[i], Member::of(Ref::init(i, 0, false), 0, Loc{i}), read);
    MemberMap child;
    child.putAllNew(arena, parent, keepOdd, read);
    std::vector<int> want;
    for (int i = 1; i < parent_size; i += 2) want.push_back(i);
    expectOrder(child, want, read);
    expectHashesHandedOut<StringHash>(child, read);
    for (int i = 0; i < parent_size; i++) {
      const Member* m = child.get(keys[i], read);
      if (i % 2) {
        ASSERT_NE(m, nullptr) << i;
        EXPECT_EQ(m->loc.start, i);
      } else {
        EXPECT_EQ(m, nullptr) << i;
      }
    }
    // The copy is a map of its own: it grows and takes new names without
    // touching the parent.
    for (int i = 0; i < 10; i++) {
      child.put(arena, extra[i], Member::of(Ref::init(30 + i, 0, false), 0, Loc{100 + i}), read);
    }
    for (int i = 0; i < 10; i++) want.push_back(100 + i);
    expectOrder(child, want, read);
    expectHashesHandedOut<StringHash>(child, read);
    EXPECT_EQ(parent.count(), size_t(parent_size));
    EXPECT_EQ(parent.get(extra[0], read), nullptr);
  }
}

// A member keeps only its symbol's index: it gives back the ref it was made
// of, and one made of another file's symbol (whose index would name the
// wrong symbol here) or of a ref that names no symbol stops a debug build.
TEST(Member, KeepsTheIndexOfASymbolOfItsOwnFile) {
  for (Ref ref : {Ref::init(0, 0, false), Ref::init(7, 3, false), Ref::init(Ref::max_index - 1, 3, false),
                  Ref::init(5, Ref::max_index - 1, false)}) {
    const Member member = Member::of(ref, ref.sourceIndex(), Loc{9});
    EXPECT_EQ(member.ref(ref.sourceIndex()), ref);
    EXPECT_EQ(member.symbol_index, ref.innerIndex());
    EXPECT_EQ(member.loc.start, 9);
  }
  EXPECT_DEBUG_DEATH(Member::of(Ref::init(7, 3, false), 4, Loc{}), "a member is a symbol of its own file");
  EXPECT_DEBUG_DEATH(Member::of(Ref::init(7, 3, true), 3, Loc{}), "a member is a symbol of its own file");
  EXPECT_DEBUG_DEATH(Member::of(Ref::None, Ref::None.sourceIndex(), Loc{}), "a member is a symbol of its own file");
}

TEST(ArenaMap, ReserveKeepsContentsAndOrder) {
  Arena arena;
  std::vector<std::string> keys = names(40);
  std::vector<Symbol> symbols = symbolsNamed(keys);
  const MemberNames read(symbols.data());
  for (uint32_t reserve : {3u, 8u, 9u, 33u}) {
    SCOPED_TRACE(reserve);
    MemberMap map;
    map.put(arena, keys[0], Member::of(Ref::init(0, 0, false), 0, Loc{0}), read);
    map.reserve(arena, reserve);
    std::vector<int> want{0};
    for (int i = 1; i < 40; i++) {
      map.put(arena, keys[i], Member::of(Ref::init(i, 0, false), 0, Loc{i}), read);
      want.push_back(i);
    }
    expectOrder(map, want, read);
    for (int i = 0; i < 40; i++) EXPECT_EQ(map.get(keys[i], read)->loc.start, i);
  }
}

}  // namespace
}  // namespace tolvik::js_ast
