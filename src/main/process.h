#pragma once
// The process arguments and environment, kept by the program entry for the
// argument iterator and for environment lookups.
#include <optional>
#include <span>
#include <string_view>

namespace tolvik::process {

struct Args {
  char** argv = nullptr;
  int argc = 0;
};
struct Env {
  char** entries = nullptr;
  size_t count = 0;
};

void init(int argc, char** argv, char** envp);
const Args& args();
const Env& env();
// The value of an environment variable, if set.
std::optional<std::string_view> getenv(std::string_view name);

}  // namespace tolvik::process
