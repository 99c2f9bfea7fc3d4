/*
 * Sets up a bundler and fills its queue with the entry points. The init functions build the
 * options, caches and resolver, configureLinker() points the linker at them, and
 * enqueueEntryPoints() resolves each entry and queues it once per resolved path. The linker shares
 * that queue and the table of resolved paths with the bundler.
 */
#include "bundler/bundler.h"

#include <fmt/format.h>
#include <unistd.h>

#include <ctime>

#include "fs/run_inputs.h"
#include "global/output.h"
#include "resolver/resolve_path.h"
#include "resolver/resolver_options.h"

namespace tolvik::bundler {

// Wall-clock time, so a clock adjustment between two calls shows up in their difference. 2 seconds
// and 5 nanoseconds give 2000000005; a failed read gives 0.
int64_t nowNs() {
  timespec ts{};
  if (clock_gettime(CLOCK_REALTIME, &ts) != 0) return 0;
  return int64_t(ts.tv_sec) * 1'000'000'000 + ts.tv_nsec;
}

Result<std::unique_ptr<NewBundler>> NewBundler::init(logger::Log& log, const api::TransformOptions& opts,
                                                     bool cache_files) {
  Result<fs::FileSystem*> facade = fs::FileSystem::init1(opts.absolute_working_dir, opts.serve.value_or(false));
  if (!facade.ok()) return facade.error();
  return initWithFs(**facade, log, opts, cache_files);
}

// The bundler keeps plain pointers to the log and the file system facade, so both must outlive it.
Result<std::unique_ptr<NewBundler>> NewBundler::initWithFs(fs::FileSystem& facade, logger::Log& log,
                                                           const api::TransformOptions& opts, bool cache_files) {
  Result<options::BundleOptions> bundle_options = options::BundleOptions::fromApi(facade, log, opts);
  if (!bundle_options.ok()) return bundle_options.error();
  try {
    auto b = std::make_unique<NewBundler>();
    b->options = std::move(*bundle_options);
    b->log = &log;
    b->fs = &facade;
    b->cache_files = cache_files;
    // Order matters from here: the resolver's file layer takes a reference to this cache, and the
    // resolver takes references to that layer and to the directory cache.
    b->contents = std::make_unique<cache::Fs>(cache_files);
    b->resolver_fs = std::make_unique<resolver::ResolverFS>(facade, *b->contents);
    b->dir_cache = std::make_unique<resolver::DirInfoCache>();
    b->resolver = std::make_unique<resolver::NewResolver>(resolver::resolverOptionsFrom(b->options), *b->resolver_fs,
                                                          *b->dir_cache, log, cache_files);
    b->resolve_results = std::make_unique<ResolveResults>();
    return b;
  } catch (const std::bad_alloc&) {
    return Error::OutOfMemory;
  }
}

// Call this after init, since it copies raw pointers to the resolver and the result table. The
// linker also points at members of this object, which must therefore stay at its address while
// linking.
void NewBundler::configureLinker() {
  linker.options = &options;
  linker.fs = fs;
  linker.log = log;
  linker.resolve_queue = &resolve_queue;
  linker.resolver = resolver.get();
  linker.resolve_results = resolve_results.get();
  linker.runtime_imported = false;
  Result<std::string_view> joined = resolver::resolve_path::joinAbsString(fs->top_level_dir, {"__runtime.js"});
  // An empty path stands for a join that failed.
  linker.runtime_source_path = joined.ok() ? std::string(*joined) : std::string();
}

// Copies text into the bundler's own storage. The returned view needs strings_ to live on and keep
// its elements in place.
std::string_view NewBundler::keep(std::string_view text) {
  strings_.emplace_back(text);
  return strings_.back();
}

std::string_view NewBundler::normalizeEntryPointPath(std::string_view entry) {
  // A joined path longer than the buffer is tried as typed.
  thread_local char parser_join_input_buffer[1024];
  Result<std::string_view> joined = resolver::resolve_path::joinAbsStringBuf(
      fs->top_level_dir, std::span<char>(parser_join_input_buffer, sizeof parser_join_input_buffer) , {entry});
  if (!joined.ok()) return entry;
  // The copy frees the result from the thread's shared buffer, which the next call overwrites, and
  // gives access() a terminated string.
  std::string path(*joined);
  // A name with no file behind it goes back as typed, leaving its meaning to the resolver.
  if (::access(path.c_str(), F_OK) != 0) return entry;
  Result<std::string_view> rel = fs->relativeTo(path);
  if (!rel.ok()) return entry;
  if (rel->size() >= 2 && rel->starts_with("./")) return keep(*rel);
  // A relative path "src/a.ts" becomes "./src/a.ts"; one already starting with "./" is kept
  // without a second prefix.
  return keep("./" + std::string(*rel));
}

void NewBundler::enqueueEntryPoints(int stderr_fd) {
  if (options.resolve_mode != api::ResolveMode::lazy) resolve_queue.ensureTotalCapacity(24);
  for (std::string_view entry : options.entry_points) {
    std::string_view path = normalizeEntryPointPath(entry);
    Result<resolver::Result> result =
        resolver->resolve(fs->top_level_dir, path, import_record::ImportKind::entry_point);
    if (!result.ok()) {
      (void)global::writeAll(stderr_fd,
                             fmt::format("Error resolving \"{}\": {}\n", path, errorName(result.error())));
      // A failed entry is counted and the loop goes on, so one run reports every entry that
      // doesn't resolve.
      unresolved_entry_points++;
    } else {
      std::string_view key = result->path_pair.primary.text;
      // Every entry point is known as a source before any output is
      // written, so no output can replace a later one.
      Result<std::string_view> rel = fs->relativeTo(key);
      fs::RunInputs::get().add(key, rel.ok() ? *rel : key);
      // Two spellings of one file resolve to the same key, so the second is not queued again. An
      // entry whose insert reports false is not queued either.
      if (!resolve_results->contains(key) && resolve_results->insert(key, *result)) resolve_queue.writeItem(*result);
    }
    js_ast::resetStores();
  }
}

}  // namespace tolvik::bundler
