/*
 * Takes the program from raw arguments to an exit status. The arguments are parsed, turned into
 * one options record, and passed to a single mode together with a shared log. Each stage can end
 * the run early, either with a status or with an error for the caller.
 */
#include "cli/cli.h"

#include <string_view>
#include <vector>

#include "clap/clap.h"
#include "cli/arguments.h"
#include "cli/build_command.h"
#include "cli/params.h"
#include "cli/summary.h"
#include "cli/transform_mode.h"
#include "http/server.h"
#include "main/process.h"

namespace tolvik::cli {

Result<uint8_t> Cli::start(int stdout_fd, int stderr_fd) {
  // Taken before parsing, so the time handed to the modes includes it.
  __int128 start_ns = nowNs();
  logger::Log log;
  log.level = 1;

  const process::Args& raw = process::args();
  std::vector<std::string_view> args;
  // The first argument is the program's own name.
  for (int i = 1; i < raw.argc; i++) args.emplace_back(raw.argv[i]);

  clap::Diagnostic diag;
  Result<clap::ParseResult> parsed = clap::parse(params(), args, &diag);
  if (!parsed.ok()) {
    TOLVIK_TRY(diag.report(stderr_fd, parsed.error()));
    return parsed.error();
  }
  if (parsed->flags[flag_help]) {
    TOLVIK_TRY(clap::help(stderr_fd, params()));
    return uint8_t{1};
  }

  // The options borrow from this storage, so it is static and outlives every use of them.
  static ArgumentStorage storage;
  Result<api::TransformOptions> built = toTransformOptions(parsed.value(), storage, stderr_fd);
  if (!built.ok()) {
    // Already reported in full; the run ends with status 1 and no more lines.
    if (built.error() == Error::ParseErrorAlreadyLogged) return uint8_t{1};
    return built.error();
  }
  const api::TransformOptions& opts = built.value();

  // Exactly one mode runs; the first matching row wins.
  std::span<const std::string_view> entries = opts.entry_points;
  // The suffix has 9 characters, so at least 10 means a name stands before it.
  if (entries.size() == 1 && entries[0].size() >= 10 && entries[0].ends_with(".jsbundle"))
    return runPrintBundle(entries[0], stdout_fd, stderr_fd);
  if (opts.serve.value_or(false)) {
    TOLVIK_TRY(http::Server::start(opts));
    return uint8_t{0};
  }
  // Scanning wins over packing, and packing over --resolve disable.
  Result<uint8_t> status = opts.scan_dependencies.value_or(0) != 0 ? runScan(opts, log, stdout_fd, stderr_fd)
                           : opts.generate_node_module_bundle.value_or(false) ? runPack(opts, log, stderr_fd)
                           : opts.resolve == api::ResolveMode::disable
                               ? runTransform(opts, log, stdout_fd, stderr_fd, start_ns)
                               : runBuild(opts, log, stdout_fd, stderr_fd, start_ns);
  // A failure the mode has reported in full, naming its path.
  if (!status.ok() && status.error() == Error::ParseErrorAlreadyLogged) return uint8_t{1};
  return status;
}

}  // namespace tolvik::cli
