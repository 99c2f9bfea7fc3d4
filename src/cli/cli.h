#pragma once
#include <cstdint>

#include "global/result.h"

namespace tolvik::cli {

struct Cli {
  // Parses the arguments, picks one mode and runs it. The value is the exit
  // status of a command that ran to its end (1 when its log holds errors or
  // the command line asked for help); an error is printed by the caller.
  static Result<uint8_t> start(int stdout_fd, int stderr_fd);
};

}  // namespace tolvik::cli
