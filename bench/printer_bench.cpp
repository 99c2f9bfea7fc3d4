// Printing of large real files, in MB/s of input: each file is parsed once,
// then printed again and again into one buffer. The files come from the
// shared corpus (TOLVIK_CORPUS_DIR in the environment, else ../shared/corpus
// from the working directory).
#include <benchmark/benchmark.h>

#include <string>

#include "corpus_file.h"
#include "js_ast/js_ast.h"
#include "js_ast/module_ast.h"
#include "js_parser/js_parser.h"
#include "js_printer/js_printer.h"
#include "logger/logger.h"

namespace {

using namespace tolvik;

void BM_Print(benchmark::State& state, const char* name, bool typescript) {
  std::string code = bench::readLargeCorpusFile(name);
  if (code.empty()) {
    state.SkipWithError("corpus file not found (set TOLVIK_CORPUS_DIR)");
    return;
  }
  logger::Source source = bench::corpusSource(name, code);
  js_ast::resetStores();
  js_ast::Arena arena;
  logger::Log log;
  js_parser::Parser parser = js_parser::Parser::init(bench::parseOptions(typescript), log, source, nullptr, arena);
  auto ast = parser.parse();
  if (!ast.ok()) {
    state.SkipWithError("parse failed");
    return;
  }
  js_ast::Symbol::Map symbols = js_ast::Symbol::Map::initList(std::span<js_ast::Symbol>(ast->symbols), ast->namespace_aliases);
  js_printer::Tree tree{ast->parts, ast->import_records};
  js_printer::Options print_options;
  print_options.runtime_imports = ast->runtime_imports;
  js_printer::Buffer buffer;
  for (auto _ : state) {
    buffer.len = 0;
    js_printer::Writer writer(&buffer);
    Status status = js_printer::printInto(writer, tree, symbols, source, print_options, false);
    if (!status.ok()) {
      state.SkipWithError("print failed");
      break;
    }
    benchmark::DoNotOptimize(buffer.bytes);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(code.size()));
  js_ast::resetStores();
}

BENCHMARK_CAPTURE(BM_Print, three_core, "three.core.js", false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Print, typescript, "typescript.js", false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Print, effect_schema, "Schema.ts", true)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
