// Building the define table happens once per build configuration; it should
// stay a matter of map insertions (the built-in names come pre-split), and
// lookups are what the visit pass does for every unbound name.
#include <benchmark/benchmark.h>

#include "defines/defines.h"
#include "js_ast/store.h"

namespace {

using namespace tolvik;

void BM_DefineInitBuiltIns(benchmark::State& state) {
  for (auto _ : state) {
    auto define = defines::Define::init(std::nullopt);
    benchmark::DoNotOptimize(define.ok());
  }
}
BENCHMARK(BM_DefineInitBuiltIns);

void BM_DefineInitWithUserDefines(benchmark::State& state) {
  const options::StringMap raw{{"process.env.NODE_ENV", "\"production\""},
                               {"DEBUG", "false"},
                               {"__VERSION__", "\"1.2.3\""},
                               {"console.log", "noop"},
                               {"FEATURES", "{\"a\": [1, 2, 3], \"b\": null}"}};
  for (auto _ : state) {
    logger::Log log;
    auto parsed = defines::DefineData::from_input(raw, log);
    auto define = defines::Define::init(std::move(*parsed));
    benchmark::DoNotOptimize(define.ok());
    js_ast::resetStores();
  }
}
BENCHMARK(BM_DefineInitWithUserDefines);

void BM_DefineLookup(benchmark::State& state) {
  auto define = defines::Define::init(std::nullopt);
  const std::string_view names[] = {"window", "document", "myLocal", "Object", "log", "fetch", "x", "setTimeout"};
  for (auto _ : state) {
    for (std::string_view name : names) {
      benchmark::DoNotOptimize(define->identifiers.get(name));
      benchmark::DoNotOptimize(define->dots.get(name));
    }
  }
}
BENCHMARK(BM_DefineLookup);

}  // namespace

BENCHMARK_MAIN();
