// Parse-pass throughput over large real files: the pass that builds the
// tree without the visit pass, and the import scan (records only).
#include <benchmark/benchmark.h>

#include <string>

#include "corpus_file.h"
#include "js_parser/parser.h"

namespace {

using namespace tolvik;

// TS picks the parser instantiation at compile time, and the run-time options must come from the
// same flag: JSX is on exactly when TypeScript is off, both in the NewParser arguments and in
// parseOptions.
template <bool TS>
void parsePass(benchmark::State& state, const char* name) {
  // The source made below views this text. The cache is static and std::map does not move its
  // elements, so the view holds for the whole run.
  const std::string& text = bench::cachedLargeCorpusFile(name);
  if (text.empty()) {
    state.SkipWithError("corpus file missing");
    return;
  }
  logger::Source source = bench::corpusSource(name, text);
  source.identifier_name = "bench";
  js_parser::Parser::Options options = bench::parseOptions(TS);
  for (auto _ : state) {
    js_ast::Arena arena;
    logger::Log log;
    auto lexer = js_lexer::Lexer::init(log, source, arena);
    js_parser::NewParser<TS, !TS, false> p(arena, options, log, source, nullptr, *lexer);
    p.prepareForParse();
    js_parser::ParseStatementOptions opts;
    opts.is_module_scope = true;
    auto stmts = p.parseStmtsUpTo(js_parser::tk::end_of_file, opts);
    if (!stmts.ok() || log.errors) state.SkipWithError("parse failed");
    benchmark::DoNotOptimize(stmts);
    // The nodes live in per-thread stores, not in a local of this loop, so they are dropped here,
    // after the last use of stmts; without this the trees of all iterations would pile up.
    js_ast::resetStores();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(text.size()));
}

template <bool TS>
void scanImports(benchmark::State& state, const char* name) {
  const std::string& text = bench::cachedLargeCorpusFile(name);
  if (text.empty()) {
    state.SkipWithError("corpus file missing");
    return;
  }
  logger::Source source = bench::corpusSource(name, text);
  source.identifier_name = "bench";
  js_parser::Parser::Options options = bench::parseOptions(TS);
  for (auto _ : state) {
    js_ast::Arena arena;
    logger::Log log;
    // Made anew in each iteration, so the records of one scan are not added to those of the one
    // before.
    js_parser::ScanPassResult result;
    auto parser = js_parser::Parser::init(options, log, source, nullptr, arena);
    Status st = parser.scanImports(result);
    if (!st.ok() || log.errors) state.SkipWithError("scan failed");
    benchmark::DoNotOptimize(result);
    js_ast::resetStores();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(text.size()));
}

// BENCHMARK_CAPTURE builds the reported name from the function's name, so these wrappers give each
// template instance a plain one, as in parseJs/three_core_js.
void parseJs(benchmark::State& state, const char* name) { parsePass<false>(state, name); }
void parseTs(benchmark::State& state, const char* name) { parsePass<true>(state, name); }
void scanJs(benchmark::State& state, const char* name) { scanImports<false>(state, name); }
void scanTs(benchmark::State& state, const char* name) { scanImports<true>(state, name); }

BENCHMARK_CAPTURE(parseJs, three_core_js, "three.core.js")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(parseJs, typescript_js, "typescript.js")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(parseTs, schema_ts, "Schema.ts")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(scanJs, three_core_js, "three.core.js")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(scanTs, schema_ts, "Schema.ts")->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
