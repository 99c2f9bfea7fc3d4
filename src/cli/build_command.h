#pragma once
// The roads of the command line that run on a Bundler: build, scan and pack,
// and the printing of a bundle file.
#include <cstdint>
#include <string_view>

#include "api/schema.h"
#include "global/result.h"
#include "logger/logger.h"

namespace tolvik::cli {

// Each returns the exit status of a command that ran to its end (1 when its
// log holds errors or an entry point did not resolve), or the error that
// stopped it.
Result<uint8_t> runBuild(const api::TransformOptions& opts, logger::Log& log, int stdout_fd, int stderr_fd,
                         __int128 start_ns);
Result<uint8_t> runScan(const api::TransformOptions& opts, logger::Log& log, int stdout_fd, int stderr_fd);
Result<uint8_t> runPack(const api::TransformOptions& opts, logger::Log& log, int stderr_fd);
// Copies the code of the bundle file named by `entry` to standard output.
// A file that cannot be read or is no bundle is reported on `stderr_fd`,
// naming it, with status 1 and nothing printed.
Result<uint8_t> runPrintBundle(std::string_view entry, int stdout_fd, int stderr_fd);

// The tracing block of a build or a scan, unbuffered: the time spent
// resolving and parsing, in nanoseconds. A failed write is ignored.
void printTracing(int fd, int64_t resolve_ns, int64_t parse_ns);

}  // namespace tolvik::cli
