/*
 * Keeps the pointers given to init in two file-level records and looks variables up there; no
 * string is copied.
 */
#include "main/process.h"

namespace tolvik::process {

namespace {
Args g_args;
Env g_env;
}  // namespace

void init(int argc, char** argv, char** envp) {
  g_args = Args{argv, argc};
  size_t count = 0;
  if (envp)
    while (envp[count]) count++;
  g_env = Env{envp, count};
}

const Args& args() { return g_args; }
const Env& env() { return g_env; }

std::optional<std::string_view> getenv(std::string_view name) {
  for (size_t i = 0; i < g_env.count; i++) {
    std::string_view entry = g_env.entries[i];
    // The "=" must follow the name directly: "PATH" does not match "PATHX=1".
    if (entry.size() > name.size() && entry.substr(0, name.size()) == name && entry[name.size()] == '=')
      return entry.substr(name.size() + 1);
  }
  return std::nullopt;
}

}  // namespace tolvik::process
