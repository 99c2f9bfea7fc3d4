#include "cli/transform_mode.h"

#include <limits.h>
#include <malloc.h>
#include <sys/resource.h>
#include <stdlib.h>
#include <unistd.h>

#include "bundler/bundler.h"
#include "bundler/runtime.h"
#include "bundler/transformer.h"
#include "bundler/transformer_paths.h"
#include "cli/summary.h"
#include "defines/defines.h"
#include "fs/run_inputs.h"
#include "js_ast/js_ast.h"
#include "options/bundle_options.h"
#include "options/pragma.h"

namespace tolvik::cli {

namespace {

// Raises the soft open-file limit to the hard one; the limit in force after.
uint64_t raiseOpenFileLimit() {
  struct rlimit lim;
  if (::getrlimit(RLIMIT_NOFILE, &lim) != 0) return 32;
  if (lim.rlim_cur >= lim.rlim_max) return lim.rlim_cur;
  rlim_t old = lim.rlim_cur;
  lim.rlim_cur = lim.rlim_max;
  if (::setrlimit(RLIMIT_NOFILE, &lim) != 0) return old;
  return lim.rlim_cur;
}

}  // namespace

Result<uint8_t> runTransform(const api::TransformOptions& opts, logger::Log& log, int stdout_fd, int stderr_fd,
                             __int128 start_ns) {
  js_ast::Store::create();
  js_ast::StmtStoreControl::create();
  // A fixed threshold: large blocks are always mapped on their own and go
  // back to the system when freed. (The allocator's default raises the
  // threshold after each such free, and the parser's freed scratch then
  // stays resident in the heap.)
  mallopt(M_MMAP_THRESHOLD, 128 * 1024);

  // Defines: the user's, or else NODE_ENV as the string "development".
  options::StringMap raw_defines;
  if (opts.define_keys.empty()) {
    raw_defines.emplace("process.env.NODE_ENV", "\"development\"");
  } else {
    for (size_t i = 0; i < opts.define_keys.size(); i++) raw_defines[opts.define_keys[i]] = opts.define_values[i];
  }
  Result<defines::ParsedDefines> parsed = defines::DefineData::from_input(raw_defines, log);
  if (!parsed.ok()) {
    (void)printLogMessages(stderr_fd, log);
    return parsed.error();
  }
  Result<defines::Define> define = defines::Define::init(std::move(parsed.value()));
  if (!define.ok()) return define.error();

  char real[PATH_MAX];
  std::string working_dir(opts.absolute_working_dir.value_or("."));
  if (::realpath(working_dir.c_str(), real) == nullptr) return errorFromErrno(errno);
  char cwd_buf[PATH_MAX];
  if (::getcwd(cwd_buf, sizeof cwd_buf) == nullptr) return errorFromErrno(errno);

  std::string output_dir = bundler::absoluteEntryPath(cwd_buf, opts.output_dir.value_or("out"));

  std::vector<options::Loader> loader_values;
  for (api::Loader l : opts.loader_values) loader_values.push_back(options::loaderFromApi(l));
  options::LoaderMap loaders = options::stringHashMapFromArrays(opts.loader_keys, loader_values);

  js_parser::Parser::Options parser_options;
  if (opts.jsx) {
    Result<options::Pragma> pragma = options::Pragma::fromApi(*opts.jsx);
    if (!pragma.ok()) return pragma.error();
    parser_options.jsx = pragma.value();
  }

  uint64_t limit = raiseOpenFileLimit();
  size_t entries = opts.entry_points.size();
  bool close_input = 2 * entries >= limit;
  bool default_loaders = loaders.empty();

  bundler::Transformer transformer;
  transformer.log = &log;
  transformer.cwd = real;
  transformer.output_dir = output_dir;
  transformer.define = &define.value();

  // Every entry point is a source of the run before any output is written,
  // so no entry's output can replace a later entry.
  for (std::string_view entry : opts.entry_points) {
    std::string absolute = bundler::absoluteEntryPath(transformer.cwd, entry);
    fs::RunInputs::get().add(absolute, entry);
  }

  std::vector<options::OutputFile> outputs;
  outputs.reserve(entries);
  int dir_fd = -1;
  if (entries >= 2 || opts.output_dir) dir_fd = options::openOutputDir(output_dir);
  // A failing entry is reported and leaves no output; the others still go.
  size_t failed = 0;
  for (std::string_view entry : opts.entry_points) {
    size_t errors_before = log.errors;
    Status s = transformer.processEntryPoint(entry, outputs, dir_fd, stdout_fd, close_input, default_loaders, loaders,
                                             parser_options);
    if (s.ok()) continue;
    failed++;
    if (log.errors == errors_before) log.addErrorFmt("Cannot transform \"{}\": {}", entry, errorName(s.error()));
  }

  if (transformer.runtime_imported && dir_fd >= 0) {
    if (std::optional<std::string_view> input = fs::RunInputs::get().sourceAt(dir_fd, bundler::runtime::kFileName)) {
      bundler::refuseOverInput(log, bundler::runtime::kFileName, *input);
      transformer.runtime_imported = false;
    }
  }
  if (transformer.runtime_imported) {
    options::OutputFile runtime_file;
    runtime_file.loader = options::Loader::js;
    runtime_file.input = fs::Path::init(bundler::runtime::kFileName);
    runtime_file.kind = options::OutputFile::Kind::in_memory;
    runtime_file.bytes = bundler::runtime::text();
    runtime_file.size = bundler::runtime::size();
    outputs.push_back(runtime_file);
  }

  Result<options::TransformResult> result = options::TransformResult::init(output_dir, std::move(outputs), log);
  if (!result.ok()) return result.error();
  std::vector<SummaryOutput> lines;
  for (const options::OutputFile& o : result->output_files) {
    bool in_memory = o.kind == options::OutputFile::Kind::in_memory;
    // The runtime module sits at the top of the output directory, where
    // the outputs' imports of it point.
    std::string_view place = in_memory ? bundler::runtime::kFileName : std::string_view();
    lines.push_back(SummaryOutput{o.input.text, o.input.pretty, in_memory, o.bytes, o.size, place});
  }
  TOLVIK_TRY(printSummary(stderr_fd, lines, log, opts.write.value_or(false), dir_fd, start_ns));
  return static_cast<uint8_t>(failed > 0 || log.hasErrors() ? 1 : 0);
}

}  // namespace tolvik::cli
