#pragma once
// Process-wide output record, unbuffered writers to standard error, and the
// fatal stop for states that cannot happen.
#include <fmt/format.h>

#include <string_view>

namespace tolvik::global {

struct Output {
  int stream = 1;        // standard output
  int error_stream = 2;  // standard error

  // Writes the text straight to the error descriptor; a failed write ends the
  // line silently, a short write is retried for the rest.
  template <class... Args>
  static void printError(fmt::format_string<Args...> f, Args&&... args) {
    writeError(fmt::format(f, std::forward<Args>(args)...));
  }
  template <class... Args>
  static void printErrorln(fmt::format_string<Args...> f, Args&&... args) {
    std::string text = fmt::format(f, std::forward<Args>(args)...);
    text.push_back('\n');
    writeError(text);
  }
  static void writeError(std::string_view text);
};

// Set once by the program entry before anything else runs.
void setOutput(const Output* out);
const Output& output();

// Writes every byte to the descriptor, retrying short writes; false on error.
bool writeAll(int fd, std::string_view bytes);

[[noreturn]] void panicText(std::string_view message);

// The fatal stop: "thread {d} panic: " + message, a stack trace, abort().
template <class... Args>
[[noreturn]] void panic(fmt::format_string<Args...> f, Args&&... args) {
  panicText(fmt::format(f, std::forward<Args>(args)...));
}

}  // namespace tolvik::global
