// Cost of making syntax-tree nodes: records copied into the per-thread stores
// and reset per "file", next to one malloc per record as a baseline.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <vector>

#include "js_ast/js_ast.h"

using namespace tolvik::js_ast;

namespace {

constexpr int nodes_per_file = 200000;

void BM_ExprStoreBinaryNodes(benchmark::State& state) {
  for (auto _ : state) {
    Expr left = Expr::alloc(E::Number{1}, Loc{0});
    for (int i = 0; i < nodes_per_file; i++) {
      Expr right = Expr::alloc(E::Identifier{Ref::init(i, 0, false)}, Loc{i});
      left = Expr::alloc(E::Binary{.left = left, .right = right, .op = Op::Code::add}, Loc{i});
    }
    benchmark::DoNotOptimize(left);
    resetStores();
  }
  state.SetItemsProcessed(state.iterations() * nodes_per_file * 2);
}
BENCHMARK(BM_ExprStoreBinaryNodes);

void BM_StmtStoreNodes(benchmark::State& state) {
  Expr value = Expr::alloc(E::Number{1}, Loc{0});
  for (auto _ : state) {
    Stmt last;
    for (int i = 0; i < nodes_per_file; i++) last = Stmt::alloc(S::SExpr{.value = value}, Loc{i});
    benchmark::DoNotOptimize(last);
    resetStores();
  }
  state.SetItemsProcessed(state.iterations() * nodes_per_file);
}
BENCHMARK(BM_StmtStoreNodes);

// Baseline: the same records, one malloc each, freed per file.
void BM_MallocBinaryNodes(benchmark::State& state) {
  std::vector<void*> blocks;
  blocks.reserve(nodes_per_file * 2);
  for (auto _ : state) {
    for (int i = 0; i < nodes_per_file; i++) {
      blocks.push_back(std::malloc(sizeof(E::Identifier)));
      void* b = std::malloc(sizeof(E::Binary));
      benchmark::DoNotOptimize(b);
      blocks.push_back(b);
    }
    for (void* b : blocks) std::free(b);
    blocks.clear();
  }
  state.SetItemsProcessed(state.iterations() * nodes_per_file * 2);
}
BENCHMARK(BM_MallocBinaryNodes);

}  // namespace

BENCHMARK_MAIN();
