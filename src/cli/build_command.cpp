/*
 * Runs the commands that need a bundler, and prints the code of a finished bundle file. A build
 * resolves and processes its whole queue before it reports anything, then turns the bundler's
 * output list into a summary. A pack hands the configured bundler to the bundle generator and
 * prints only the log. Problems found along the way gather in the caller's log, which decides the
 * exit status together with the result of the run.
 */
#include "cli/build_command.h"

#include <fcntl.h>
#include <unistd.h>

#include <fmt/format.h>

#include <climits>
#include <cstdlib>
#include <string>
#include <vector>

#include "bundler/bundler.h"
#include "bundler/generate_node_module_bundle.h"
#include "bundler/runtime.h"
#include "cli/summary.h"
#include "global/output.h"
#include "fs/run_inputs.h"
#include "node_module_bundle/node_module_bundle.h"
#include "options/output_place.h"
#include "options/output_file.h"

namespace tolvik::cli {

// Written straight to the descriptor, so in a build the block comes ahead of the summary.
void printTracing(int fd, int64_t resolve_ns, int64_t parse_ns) {
  (void)global::writeAll(fd, fmt::format("\n---Tracing---\nResolve time:      {}\nParsing time:      {}\n---Tracing--\n\n",
                                         resolve_ns, parse_ns));
}

Result<uint8_t> runBuild(const api::TransformOptions& opts, logger::Log& log, int, int stderr_fd,
                         __int128 start_ns) {
  Result<std::unique_ptr<bundler::NewBundler>> made = bundler::NewBundler::init(log, opts, true);
  // The summary is never reached on this path, so the log is printed here. A failure to print it
  // is dropped in favour of the error that stopped the setup.
  if (!made.ok()) {
    (void)printLogMessages(stderr_fd, log);
    return made.error();
  }
  bundler::NewBundler& b = **made;
  b.configureLinker();
  b.enqueueEntryPoints(stderr_fd);
  // The queue must be worked off before the output list, the parse time and the linker's runtime
  // flag are read below.
  b.processResolveQueue();

  // The runtime module goes where the linker's imports point: its place
  // under the output directory, which (with files from outside the project
  // among the outputs) need not be below the outputs' common path. Printed
  // to standard output, files define the helpers themselves.
  std::string runtime_place;
  if (b.linker.runtime_imported && b.options.output_dir_handle) {
    Result<std::string_view> rel = b.fs->relativeTo(b.linker.runtime_source_path);
    // A source path that cannot be made relative falls back to a fixed file name.
    runtime_place = options::outputPlace(rel.ok() ? *rel : std::string_view("__runtime.js"));
    int dir = *b.options.output_dir_handle;
    if (std::optional<std::string_view> input = fs::RunInputs::get().sourceAt(dir, runtime_place)) {
      bundler::refuseOverInput(log, runtime_place, *input);
      // Clearing the flag makes the next block skip the runtime, so an input file standing at that
      // place is not replaced. This is why the same condition is tested twice.
      b.linker.runtime_imported = false;
    }
  }
  if (b.linker.runtime_imported && b.options.output_dir_handle) {
    options::OutputFile runtime_file;
    runtime_file.loader = options::Loader::js;
    runtime_file.input = fs::Path::init(b.linker.runtime_source_path);
    runtime_file.kind = options::OutputFile::Kind::in_memory;
    runtime_file.bytes = bundler::runtime::text();
    runtime_file.size = bundler::runtime::size();
    b.output_files.push_back(runtime_file);
  }

  printTracing(stderr_fd, b.resolver->elapsed(), b.parse_elapsed);

  std::vector<SummaryOutput> outputs;
  outputs.reserve(b.output_files.size());
  for (const options::OutputFile& f : b.output_files) {
    SummaryOutput out;
    out.path = f.input.text;
    out.input_path = f.input.pretty;
    out.in_memory = f.kind == options::OutputFile::Kind::in_memory;
    out.bytes = f.bytes;
    out.size = f.size;
    // Only the runtime is held in memory, so only it needs the place worked out above.
    if (out.in_memory) out.place = runtime_place;
    outputs.push_back(out);
  }
  // Minus one stands for no output directory.
  int output_dir_fd = b.options.output_dir_handle.value_or(-1);
  TOLVIK_TRY(printSummary(stderr_fd, outputs, log, b.options.write, output_dir_fd, start_ns));
  // Judged after the summary, so files that did build are still listed when another one failed.
  return uint8_t(log.hasErrors() || b.unresolved_entry_points > 0 ? 1 : 0);
}

Result<uint8_t> runPack(const api::TransformOptions& opts, logger::Log& log, int stderr_fd) {
  Result<std::unique_ptr<bundler::NewBundler>> made = bundler::NewBundler::init(log, opts, false);
  if (!made.ok()) {
    (void)printLogMessages(stderr_fd, log);
    return made.error();
  }
  bundler::NewBundler& b = **made;
  b.configureLinker();
  // The result is kept rather than returned at once, so the log gets printed first; a failure then
  // becomes status 1.
  Status generated = bundler::GenerateNodeModuleBundle::generate(b);
  // Modules that failed to parse are left out of the bundle; say so rather
  // than end quietly.
  // A failed pack has logged what it failed on, path and all.
  SummaryWriter out(stderr_fd);
  TOLVIK_TRY(printMessages(out, log));
  TOLVIK_TRY(out.flush());
  return uint8_t(!generated.ok() || log.hasErrors() ? 1 : 0);
}

Result<uint8_t> runPrintBundle(std::string_view entry, int stdout_fd, int stderr_fd) {
  // The C calls below need a terminating null, which a string view does not promise.
  std::string path(entry);
  auto fail = [&](Error e) -> Result<uint8_t> {
    // These three errors mean the file was read but has the wrong format, and get their own
    // wording; others are reported plainly.
    bool not_bundle = e == Error::JSBundleBadHeaderTooShort || e == Error::JSBundleBadHeader ||
                      e == Error::JSBundleCodePastEnd;
    std::string line = not_bundle ? fmt::format("error: Cannot print \"{}\": it is not a bundle file ({})\n", entry,
                                                errorName(e))
                                  : fmt::format("error: Cannot print \"{}\": {}\n", entry, errorName(e));
    // When even the report cannot be written, the caller gets an error instead of status 1.
    if (!global::writeAll(stderr_fd, line)) return Error::WriteFailed;
    return uint8_t{1};
  };
  char real[PATH_MAX];
  if (::realpath(path.c_str(), real) == nullptr) return fail(errorFromErrno(errno));
  int fd = ::open(real, O_RDONLY | O_CLOEXEC);
  if (fd < 0) return fail(errorFromErrno(errno));
  // The result is held until the descriptor is closed, so that success and failure both release
  // it.
  Status printed = node_module_bundle::NodeModuleBundle::printBundle(fd, stdout_fd);
  ::close(fd);
  if (!printed.ok()) return fail(printed.error());
  return uint8_t{0};
}

}  // namespace tolvik::cli
