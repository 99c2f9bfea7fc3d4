#pragma once
// The transform mode: every entry point transpiled alone, then the summary.
#include <cstdint>

#include "api/schema.h"
#include "global/result.h"
#include "logger/logger.h"

namespace tolvik::cli {

// The exit status of a transform that ran to its end: 1 when the log holds
// errors, else 0. An error stops the road.
Result<uint8_t> runTransform(const api::TransformOptions& opts, logger::Log& log, int stdout_fd, int stderr_fd,
                             __int128 start_ns);

}  // namespace tolvik::cli
