// Lexer throughput over large real files, next to plain byte scans of the
// same bytes: the lexer should stay within a small factor of them.
#include <benchmark/benchmark.h>

#include <cstring>
#include <string>

#include "corpus_file.h"
#include "../bench/lexer_driver.h"

namespace {

using namespace tolvik;

void lexFile(benchmark::State& state, const char* name) {
  const std::string& text = bench::cachedLargeCorpusFile(name);
  if (text.empty()) {
    state.SkipWithError("corpus file missing");
    return;
  }
  logger::Source source;
  source.contents = text;
  uint64_t tokens = 0;
  for (auto _ : state) {
    logger::Log log;
    js_ast::Arena arena;
    js_lexer::Lexer lx = js_lexer::Lexer::initWithoutScanning(log, source, arena);
    lexer_driver::Counts counts;
    if (!lexer_driver::lexAll(lx, counts).ok()) {
      state.SkipWithError("lexing failed");
      return;
    }
    tokens = counts.tokens;
    benchmark::DoNotOptimize(counts);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
  state.counters["tokens"] = static_cast<double>(tokens);
}

// The floor: memchr over every byte, counting line feeds.
void memchrScan(benchmark::State& state, const char* name) {
  const std::string& text = bench::cachedLargeCorpusFile(name);
  for (auto _ : state) {
    size_t lines = 0;
    const char* p = text.data();
    const char* end = p + text.size();
    while ((p = static_cast<const char*>(std::memchr(p, '\n', static_cast<size_t>(end - p)))) != nullptr) {
      lines++;
      p++;
    }
    benchmark::DoNotOptimize(lines);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}

// A byte-at-a-time loop with one table lookup per byte, counting the bytes
// where a token could start: what any scanner must at least do.
void byteTableScan(benchmark::State& state, const char* name) {
  const std::string& text = bench::cachedLargeCorpusFile(name);
  std::array<uint8_t, 256> starts{};
  for (int c = 0; c < 256; c++) {
    starts[c] = !(c == ' ' || c == '\t' || c == '\n' || c == '\r' || (c >= 'a' && c <= 'z') ||
                  (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '$');
  }
  for (auto _ : state) {
    uint64_t count = 0;
    for (unsigned char c : text) count += starts[c];
    benchmark::DoNotOptimize(count);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}

// A byte-at-a-time state machine (in a word, in a space, elsewhere) that
// counts word starts: each step depends on the last, as in any scanner, so
// this loop cannot be vectorized.
void stateMachineScan(benchmark::State& state, const char* name) {
  const std::string& text = bench::cachedLargeCorpusFile(name);
  std::array<uint8_t, 256> cls{};
  for (int c = 0; c < 256; c++) {
    bool word = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '$';
    bool space = c == ' ' || c == '\t' || c == '\n' || c == '\r';
    cls[c] = word ? 1 : space ? 2 : 0;
  }
  // next[state * 3 + class]; entering state 1 from another state starts a word.
  static constexpr uint8_t next[9] = {0, 1, 2, 0, 1, 2, 0, 1, 2};
  for (auto _ : state) {
    uint64_t words = 0;
    uint8_t st = 0;
    for (unsigned char c : text) {
      uint8_t to = next[st * 3 + cls[c]];
      if (to == 1 && st != 1) words++;
      st = to;
    }
    benchmark::DoNotOptimize(words);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}

BENCHMARK_CAPTURE(lexFile, typescript, "typescript.js")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(memchrScan, typescript, "typescript.js")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(byteTableScan, typescript, "typescript.js")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(stateMachineScan, typescript, "typescript.js")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(lexFile, three_core, "three.core.js")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(memchrScan, three_core, "three.core.js")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(byteTableScan, three_core, "three.core.js")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(stateMachineScan, three_core, "three.core.js")->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
