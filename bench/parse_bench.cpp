// The full parse (parse pass, visit pass, module tree) of large real files,
// in MB/s. The files come from the shared corpus (TOLVIK_CORPUS_DIR in the
// environment, else ../shared/corpus from the working directory).
#include <benchmark/benchmark.h>

#include <string>

#include "corpus_file.h"
#include "js_ast/js_ast.h"
#include "js_ast/module_ast.h"
#include "js_parser/js_parser.h"
#include "logger/logger.h"

namespace {

using namespace tolvik;

void BM_FullParse(benchmark::State& state, const char* name, bool typescript) {
  std::string code = bench::readLargeCorpusFile(name);
  if (code.empty()) {
    state.SkipWithError("corpus file not found (set TOLVIK_CORPUS_DIR)");
    return;
  }
  logger::Source source = bench::corpusSource(name, code);
  for (auto _ : state) {
    js_ast::resetStores();
    js_ast::Arena arena;
    logger::Log log;
    js_parser::Parser parser = js_parser::Parser::init(bench::parseOptions(typescript), log, source, nullptr, arena);
    auto ast = parser.parse();
    if (!ast.ok()) {
      state.SkipWithError("parse failed");
      return;
    }
    benchmark::DoNotOptimize(ast.value().parts.size());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(code.size()));
}

BENCHMARK_CAPTURE(BM_FullParse, three_core, "three.core.js", false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_FullParse, react_dom, "react-dom.development.js", false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_FullParse, typescript, "typescript.js", false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_FullParse, effect_schema, "Schema.ts", true)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
