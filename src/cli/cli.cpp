#include "cli/cli.h"

#include <string_view>
#include <vector>

#include "clap/clap.h"
#include "cli/params.h"
#include "main/process.h"

namespace tolvik::cli {

Result<uint8_t> Cli::start(int, int stderr_fd) {
  const process::Args& raw = process::args();
  std::vector<std::string_view> args;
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
  return Error::NotSupported;
}

}  // namespace tolvik::cli
