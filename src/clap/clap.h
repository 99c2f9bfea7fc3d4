#pragma once
// A small streaming option parser driven by a fixed table of parameters:
// flags, options with one value, options with a list of values and
// positional entry points. The same table prints the help text.
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "global/result.h"

namespace tolvik::clap {

enum class ValueKind : uint8_t { none, one, many };

struct Parameter {
  // Index within its kind: flags, one-value options, list options and
  // positionals are each numbered from 0 in table order.
  uint8_t id = 0;
  char short_name = 0;  // 0: none
  std::string_view long_name;  // empty: none
  ValueKind kind = ValueKind::none;
  std::string_view placeholder;
  std::string_view help;

  bool isPositional() const { return short_name == 0 && long_name.empty(); }
};

// What the parser keeps about the argument that failed.
struct Diagnostic {
  std::string_view arg;
  char short_name = 0;
  std::string_view long_name;
  bool has_long = false;

  // Writes the one-line report of err to fd, unbuffered.
  Status report(int fd, Error err) const;
};

// The help text: one line per named parameter, aligned on the widest column.
Status help(int fd, std::span<const Parameter> params);

// The help text as bytes (what help writes).
std::string helpText(std::span<const Parameter> params);

struct Arg {
  const Parameter* param = nullptr;
  std::optional<std::string_view> value;
};

class StreamingClap {
 public:
  StreamingClap(std::span<const Parameter> params, std::span<const std::string_view> args)
      : params_(params), args_(args) {}

  // The next parameter found, std::nullopt at the end, or an error with the
  // diagnostic filled in.
  Result<std::optional<Arg>> next(Diagnostic* diag);

 private:
  enum class State : uint8_t { normal, chain, rest_positional };

  std::optional<std::string_view> nextArg() {
    if (index_ >= args_.size()) return std::nullopt;
    return args_[index_++];
  }
  Result<std::optional<Arg>> chaining(Diagnostic* diag);
  Result<std::optional<Arg>> positional(std::string_view arg);

  std::span<const Parameter> params_;
  std::span<const std::string_view> args_;
  size_t index_ = 0;
  State state_ = State::normal;
  std::string_view chain_text_;
  size_t chain_index_ = 0;
  const Parameter* positional_ = nullptr;
};

// The collected results of a whole command line.
struct ParseResult {
  std::vector<bool> flags;
  std::vector<std::optional<std::string_view>> options;
  std::vector<std::vector<std::string_view>> lists;
  std::vector<std::string_view> positionals;
};

// Runs the parser to the end; the first error stops it.
Result<ParseResult> parse(std::span<const Parameter> params, std::span<const std::string_view> args,
                          Diagnostic* diag);

}  // namespace tolvik::clap
