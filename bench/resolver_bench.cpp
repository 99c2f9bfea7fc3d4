// Resolves every require() and import of every .js file of a real
// node_modules tree (the packages bundled with Node's npm, or the tree named
// by TOLVIK_BENCH_TREE) and reports resolutions per second. The first pass
// builds the directory records; later passes show the cached cost.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "resolver/resolver.h"

namespace {

using namespace tolvik::resolver;

struct Import {
  std::string dir;
  std::string path;
  ImportKind kind;
};

// The environment variable wins and is not tested for existence: a missing tree then yields an
// empty import list. Without it the first existing npm directory is used, and an empty result
// makes the benchmark skip.
std::string treeRoot() {
  if (const char* env = getenv("TOLVIK_BENCH_TREE")) return env;
  for (const char* p : {"/usr/lib/node_modules/npm", "/usr/local/lib/node_modules/npm"})
    if (std::filesystem::exists(p)) return p;
  return {};
}

std::vector<Import> collectImports(const std::string& root) {
  std::vector<Import> out;
  // A textual match, so requests inside comments and strings count too. Group 1 is the request:
  // require("./a") gives ./a. A dynamic import("./a") is not matched, because import must be
  // followed by white space.
  static const std::regex re(R"((?:require\(\s*|from\s+|import\s+)['"]([^'"\n]+)['"])");
  std::error_code ec;
  for (auto it = std::filesystem::recursive_directory_iterator(root, ec); it != std::filesystem::recursive_directory_iterator();
       it.increment(ec)) {
    if (ec) break;
    const auto& p = it->path();
    if (!it->is_regular_file() || (p.extension() != ".js" && p.extension() != ".mjs" && p.extension() != ".cjs")) continue;
    std::ifstream in(p);
    std::stringstream ss;
    ss << in.rdbuf();
    std::string text = ss.str();
    for (auto m = std::sregex_iterator(text.begin(), text.end(), re); m != std::sregex_iterator(); ++m) {
      std::string request = (*m)[1].str();
      // Group 0 is the whole match, so its first word tells the two forms apart; both "from" and a
      // bare "import" become stmt.
      ImportKind kind = (*m)[0].str().starts_with("require") ? ImportKind::require : ImportKind::stmt;
      out.push_back({p.parent_path().string(), request, kind});
    }
  }
  return out;
}

void BM_ResolveTree(benchmark::State& state, bool warm) {
  std::string root = treeRoot();
  if (root.empty()) {
    state.SkipWithError("no node_modules tree (set TOLVIK_BENCH_TREE)");
    return;
  }
  // Static, so the tree is walked and read once, although the function runs for both the cold and
  // the warm case.
  static const std::vector<Import> imports = collectImports(root);
  ResolverOptions opts = ResolverOptions::forPlatform(Platform::node);
  size_t found = 0;
  auto fresh = std::make_unique<ResolverFS>(root);
  auto cache = std::make_unique<DirInfoCache>();
  tolvik::logger::Log log;
  auto resolver = std::make_unique<NewResolver>(opts, *fresh, *cache, log, true);
  for (auto _ : state) {
    if (!warm) {
      // A cold pass gets a new file system object, cache and resolver, built with the clock
      // stopped. The operating system's own file cache is left as it is.
      state.PauseTiming();
      fresh = std::make_unique<ResolverFS>(root);
      cache = std::make_unique<DirInfoCache>();
      resolver = std::make_unique<NewResolver>(opts, *fresh, *cache, log, true);
      state.ResumeTiming();
    }
    // Reset per pass, so the "resolved" counter reports one pass and not the sum of them.
    found = 0;
    for (const auto& imp : imports) {
      auto r = resolver->resolve(imp.dir, imp.path, imp.kind);
      found += r.ok();
    }
    benchmark::DoNotOptimize(found);
  }
  state.counters["imports"] = static_cast<double>(imports.size());
  state.counters["resolved"] = static_cast<double>(found);
  // The rate multiplies the count by the iterations and divides by the measured time: 1000 imports
  // over 10 passes in 2 seconds give 5000 per second.
  state.counters["resolutions/s"] =
      benchmark::Counter(static_cast<double>(imports.size()), benchmark::Counter::kIsIterationInvariantRate);
}

BENCHMARK_CAPTURE(BM_ResolveTree, cold, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ResolveTree, warm, true)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
