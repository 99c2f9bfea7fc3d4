#pragma once
// The end of a build or a transform on standard error: one line per output
// file with its size, the log's errors then warnings, and the time taken.
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "global/result.h"
#include "logger/logger.h"

namespace tolvik::cli {

struct SummaryOutput {
  std::string_view path;        // the output's path
  std::string_view input_path;  // what a written output shows
  bool in_memory = false;       // bytes still to be written under the output directory
  std::string_view bytes;
  uint64_t size = 0;
  // Where an in-memory output goes under the output directory, when its
  // producer knows; else its path relative to the outputs' common path.
  std::string_view place;
};

// Size in kilobytes with two decimals, rounded half up on the shortest
// decimal form of size / 1000 (1005 bytes give "1.01").
std::string formatKB(uint64_t size);

// A buffered writer over a descriptor: one write per 4096 bytes.
class SummaryWriter {
 public:
  explicit SummaryWriter(int fd) : fd_(fd) {}
  Status print(std::string_view text);
  Status flush();

 private:
  int fd_;
  std::string pending_;
};

// Nanoseconds since the epoch from the real-time clock; 0 when it fails.
__int128 nowNs();

// Writes the summary. Messages are printed, not returned; the result is a
// write failure or success. An in-memory output that cannot be placed is
// reported, naming it, and ends the summary with ParseErrorAlreadyLogged.
Status printSummary(int fd, std::span<const SummaryOutput> outputs, const logger::Log& log, bool write,
                    int output_dir_fd, __int128 start_ns);

// Writes the log's errors, then its warnings, each followed by "\n".
Status printMessages(SummaryWriter& out, const logger::Log& log);

// What the user sees of a road that stopped before its summary: the log's
// messages, so that an error is shown with its place before its name.
Status printLogMessages(int fd, const logger::Log& log);

}  // namespace tolvik::cli
