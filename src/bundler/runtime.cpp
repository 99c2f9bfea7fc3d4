#include "bundler/runtime.h"

#include <fmt/format.h>
#include <wyhash/wyhash.h>

#include <array>
#include <string>

#include "embedded/runtime.h"

namespace tolvik::bundler::runtime {

std::string_view text() { return embedded::runtime; }
size_t size() { return embedded::runtime.size(); }

namespace {

constexpr std::string_view kExport = "export ";

// The first line of rest with its line feed (a loop: the library's find is
// no constant expression over this array).
constexpr std::string_view firstLine(std::string_view rest) {
  size_t n = 0;
  while (n < rest.size() && rest[n] != '\n') n++;
  return rest.substr(0, n < rest.size() ? n + 1 : n);
}

// The text with "export " dropped from the start of each line, made when
// the program is compiled: every run that prints to standard output needs
// it, and building it at start-up took a tenth of a small file's work.
constexpr size_t inlineSize() {
  size_t n = embedded::runtime.size();
  std::string_view rest = embedded::runtime;
  while (!rest.empty()) {
    if (rest.starts_with(kExport)) n -= kExport.size();
    rest.remove_prefix(firstLine(rest).size());
  }
  return n;
}

constexpr std::array<char, inlineSize()> kInline = [] {
  std::array<char, inlineSize()> out{};
  size_t at = 0;
  std::string_view rest = embedded::runtime;
  while (!rest.empty()) {
    if (rest.starts_with(kExport)) rest.remove_prefix(kExport.size());
    const std::string_view line = firstLine(rest);
    for (char c : line) out[at++] = c;
    rest.remove_prefix(line.size());
  }
  return out;
}();

}  // namespace

std::string_view inlineText() { return {kInline.data(), kInline.size()}; }

std::string_view version() {
  static const std::string kVersion =
      fmt::format("{:016x}", wyhash(embedded::runtime.data(), embedded::runtime.size(), 0, _wyp));
  return kVersion;
}

}  // namespace tolvik::bundler::runtime
