#pragma once
// The Bundler: the build options, resolver, result map and resolve queue
// that the build, scan and pack roads (and the development server) run on.
#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "api/schema.h"
#include "bundler/resolve_queue.h"
#include "cache/cache.h"
#include "fs/fs.h"
#include "global/result.h"
#include "js_ast/js_ast.h"
#include "js_printer/buffer.h"
#include "linker/linker.h"
#include "logger/logger.h"
#include "options/bundle_options.h"
#include "options/output_file.h"
#include "resolver/resolver.h"

namespace tolvik::bundler {

// One parsed file, kept until it is printed.
struct ParseResult {
  logger::Source source;
  options::Loader loader = options::Loader::jsx;
  js_ast::Ast ast;
  std::unique_ptr<js_ast::Arena> arena;  // binding data of the tree
  std::shared_ptr<const char[]> contents_storage;
  std::string identifier_storage;
};

class NewBundler {
 public:
  options::BundleOptions options;
  logger::Log* log = nullptr;
  fs::FileSystem* fs = nullptr;
  // cache_files: contents are kept for the process (build, scan); without
  // it every read goes to disk (serve, pack).
  bool cache_files = true;
  std::unique_ptr<cache::Fs> contents;
  std::unique_ptr<resolver::ResolverFS> resolver_fs;
  std::unique_ptr<resolver::DirInfoCache> dir_cache;
  std::unique_ptr<resolver::NewResolver> resolver;
  std::vector<options::OutputFile> output_files;
  std::unique_ptr<ResolveResults> resolve_results;
  ResolveQueue resolve_queue;
  int64_t parse_elapsed = 0;  // nanoseconds in parse()
  size_t unresolved_entry_points = 0;
  int64_t parse_started = 0;
  int64_t last_parse_elapsed = 0;
  linker::NewLinker linker;

  // Over the process's file system facade, created from the record's
  // working directory.
  static Result<std::unique_ptr<NewBundler>> init(logger::Log& log, const api::TransformOptions& opts,
                                                  bool cache_files);
  // Over a facade the caller owns (tests, tools).
  static Result<std::unique_ptr<NewBundler>> initWithFs(fs::FileSystem& facade, logger::Log& log,
                                                        const api::TransformOptions& opts, bool cache_files);

  // Points the linker at this Bundler; the runtime module's path is the
  // top-level directory joined with "__runtime.js".
  void configureLinker();

  // The path to resolve for an entry point as typed: "./" and its path
  // relative to the top-level directory when the file exists, else the
  // entry unchanged. The text lives as long as the Bundler.
  std::string_view normalizeEntryPointPath(std::string_view entry);

  // Normalises, resolves and queues every entry point of the options once,
  // and records each as a source of the run. A failure prints "Error
  // resolving ..." to `stderr_fd`, is counted and the loop goes on.
  void enqueueEntryPoints(int stderr_fd);

  // Builds every queued file into the output directory (build road). The
  // outputs are put in place only once the queue is drained, when every
  // source of the run is known: none replaces a source, wherever it lies.
  void processResolveQueue();

  // Reads and parses one file; absent when it cannot be read or parsed.
  std::optional<ParseResult> parse(std::string_view abs_path, std::string_view rel_path, options::Loader loader,
                                   uint32_t dirname_fd);

  // True when the tsconfig.json enclosing the file asks for imports that
  // are not used as values to be kept.
  bool tsconfigPreservesImports(std::string_view abs_path);

  // Prints a linked file into the descriptor or output file of `into`; the
  // number of bytes written. With inline_runtime the runtime helpers are
  // defined in the output rather than imported.
  Result<size_t> print(const ParseResult& file, js_printer::FileWriterInternal into, bool inline_runtime = false);

  // How messages name the output at `place` under the output directory:
  // relative to the top-level directory when inside it.
  std::string shownOutput(std::string_view place) const;

  // Stable copies that live as long as the Bundler.
  std::string_view keep(std::string_view text);

 private:
  std::deque<std::string> strings_;
};

// Logs that the output of the source `output_of` would replace the source
// `input` (possibly itself), so it is not written.
void refuseOverInput(logger::Log& log, std::string_view output_of, std::string_view input);

// Nanoseconds since the epoch from the real-time clock.
int64_t nowNs();

}  // namespace tolvik::bundler
