#include "cli/cli.h"

namespace tolvik::cli {

// Placeholder until the argument parser and the modes land: every mode
// reports that it is not supported yet.
Status Cli::start(int, int) { return Error::NotSupported; }

}  // namespace tolvik::cli
