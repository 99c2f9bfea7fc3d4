/*
 * Sends error text to the descriptor of the current output record and carries out the fatal stop.
 * writeError() and panicText() take the descriptor from output() and write through writeAll().
 */
#include "global/output.h"

#include <execinfo.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <mutex>

namespace tolvik::global {

namespace {
const Output kDefaultOutput{};
const Output* g_output = &kDefaultOutput;

std::mutex g_panic_lock;
// How far this thread has come in stopping: 0 not stopping, 1 printing the
// first message, 2 printing the nested message.
thread_local int t_panic_stage = 0;
}  // namespace

// Only the pointer is kept, so the record must outlive its use; null brings back the defaults.
void setOutput(const Output* out) { g_output = out ? out : &kDefaultOutput; }
const Output& output() { return *g_output; }

bool writeAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    bytes.remove_prefix(static_cast<size_t>(n));
  }
  return true;
}

void Output::writeError(std::string_view text) { writeAll(output().error_stream, text); }

void panicText(std::string_view message) {
  int fd = output().error_stream;
  if (t_panic_stage == 1) {
    t_panic_stage = 2;
    writeAll(fd, "Panicked during a panic. Aborting.\n");
    std::abort();
  }
  if (t_panic_stage == 2) std::abort();
  // Set before the lock is taken, so a panic raised while printing ends above instead of waiting
  // for a lock this thread holds.
  t_panic_stage = 1;
  // Held until abort(), so a second panicking thread waits here and does not mix its text into
  // this one.
  std::lock_guard<std::mutex> guard(g_panic_lock);
  std::string line = fmt::format("thread {} panic: {}\n", static_cast<long>(::syscall(SYS_gettid)), message);
  if (!writeAll(fd, line)) std::abort();
  void* frames[64];
  int count = ::backtrace(frames, 64);
  ::backtrace_symbols_fd(frames, count, fd);
  std::abort();
}

}  // namespace tolvik::global
