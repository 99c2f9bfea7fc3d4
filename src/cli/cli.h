#pragma once
#include "global/result.h"

namespace tolvik::cli {

struct Cli {
  // Parses the arguments, picks one mode and runs it.
  static Status start(int stdout_fd, int stderr_fd);
};

}  // namespace tolvik::cli
