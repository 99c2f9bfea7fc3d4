// Program entry: keeps the arguments and environment, publishes the output
// record and runs the command line; an error becomes "error: {name}" and 1.
#include <mutex>

#include "cli/cli.h"
#include "global/output.h"
#include "main/process.h"

namespace {
std::mutex g_stderr_lock;
}

int main(int argc, char** argv, char** envp) {
  tolvik::process::init(argc, argv, envp);
  static const tolvik::global::Output output{1, 2};
  tolvik::global::setOutput(&output);
  tolvik::Result<uint8_t> status = tolvik::cli::Cli::start(1, 2);
  if (status.ok()) return status.value();
  std::lock_guard<std::mutex> guard(g_stderr_lock);
  tolvik::global::Output::printError("error: {}\n", tolvik::errorName(status.error()));
  return 1;
}
