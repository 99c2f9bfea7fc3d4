// The program's hash map against std::unordered_map on the work the parser
// and resolver give it: string keys (identifier-like names) inserted once and
// looked up many times.
#include <benchmark/benchmark.h>

#include <string>
#include <unordered_map>
#include <vector>

#include "hash_map/hash_map.h"
#include "resolver/resolve_path.h"

namespace {

// A xorshift generator with a fixed seed, so calls with the same n give the same list and both map
// benchmarks work on equal keys. The modulo keeps the numbers in 0 to 1000002, so names can
// repeat, more often the larger n is.
std::vector<std::string> makeNames(size_t n) {
  std::vector<std::string> names;
  names.reserve(n);
  uint64_t x = 88172645463325252ull;
  for (size_t i = 0; i < n; ++i) {
    x ^= x << 13;
    x ^= x >> 7;
    x ^= x << 17;
    names.push_back("name_" + std::to_string(x % 1000003));
  }
  return names;
}

void BM_HashMapInsertLookup(benchmark::State& state) {
  auto names = makeNames(static_cast<size_t>(state.range(0)));
  for (auto _ : state) {
    tolvik::hash_map::StringHashMap<uint32_t> map;
    for (uint32_t i = 0; i < names.size(); ++i) (void)map.put(names[i], i);
    uint64_t sum = 0;
    for (int r = 0; r < 4; ++r)
      for (const auto& n : names) sum += *map.get(n);
    benchmark::DoNotOptimize(sum);
  }
  // One insertion and four lookups per name make the 5: with 64 names an iteration counts 320
  // items.
  state.SetItemsProcessed(state.iterations() * state.range(0) * 5);
}

void BM_UnorderedMapInsertLookup(benchmark::State& state) {
  auto names = makeNames(static_cast<size_t>(state.range(0)));
  for (auto _ : state) {
    // The keys are views into names, which is declared outside the loop and so outlives each map;
    // no key text is copied.
    std::unordered_map<std::string_view, uint32_t> map;
    for (uint32_t i = 0; i < names.size(); ++i) map[names[i]] = i;
    uint64_t sum = 0;
    for (int r = 0; r < 4; ++r)
      for (const auto& n : names) sum += map.find(n)->second;
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * state.range(0) * 5);
}

// The first part climbs two levels, from src/components to project, before it enters
// node_modules/react; the second adds a "./" step.
void BM_JoinAbsString(benchmark::State& state) {
  for (auto _ : state) {
    auto r = tolvik::resolver::resolve_path::joinAbsString(
        "/home/user/project/src/components", {"../../node_modules/react", "./cjs/react.development.js"});
    benchmark::DoNotOptimize(r);
  }
}

}  // namespace

BENCHMARK(BM_HashMapInsertLookup)->Arg(64)->Arg(4096)->Arg(100000);
BENCHMARK(BM_UnorderedMapInsertLookup)->Arg(64)->Arg(4096)->Arg(100000);
BENCHMARK(BM_JoinAbsString);
BENCHMARK_MAIN();
