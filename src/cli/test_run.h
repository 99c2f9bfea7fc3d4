#pragma once
// Runs the built program, and Node.js on what it wrote, inside a
// TestProject: for tests of whole roads.
#include <sys/wait.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "bundler/test_project.h"

namespace tolvik::cli::testing {

struct RunResult {
  int status = -1;
  std::string out;
  std::string err;
};

inline std::string slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

inline bool exists(const std::string& path) { return std::filesystem::exists(path); }

// The sorted names in a directory.
inline std::vector<std::string> namesIn(const std::string& dir) {
  std::vector<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(dir)) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

// The first line of a text that is not empty.
inline std::string firstLine(const std::string& text) {
  size_t start = text.find_first_not_of('\n');
  if (start == std::string::npos) return {};
  size_t end = text.find('\n', start);
  return text.substr(start, end == std::string::npos ? std::string::npos : end - start);
}

// tolvik with the arguments, run in the project's directory.
inline RunResult run(const bundler::testing::TestProject& p, const std::string& args, const std::string& env = "") {
  std::string cmd = "cd '" + p.root() + "' && " + env + " '" TOLVIK_BINARY "' " + args + " >'" + p.at(".stdout") +
                    "' 2>'" + p.at(".stderr") + "'";
  int rc = std::system(cmd.c_str());
  RunResult r;
  r.status = WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
  r.out = slurp(p.at(".stdout"));
  r.err = slurp(p.at(".stderr"));
  return r;
}

inline bool haveNode() { return std::system("node --version >/dev/null 2>&1") == 0; }

// What `node [flags] file [args]` prints, standard error included.
inline std::string node(const bundler::testing::TestProject& p, const std::string& file,
                        const std::string& flags = "", const std::string& args = "") {
  std::string cmd = "cd '" + p.root() + "' && node " + flags + " '" + file + "' " + args + " >'" + p.at(".node") +
                    "' 2>&1";
  (void)std::system(cmd.c_str());
  return slurp(p.at(".node"));
}

// Outputs keep their source's extension: a .ts or .json output holds
// JavaScript, which Node loads as an ES module through this hook (written
// into the project by writeModuleHook, used with kModuleHookFlags).
inline void writeModuleHook(const bundler::testing::TestProject& p) {
  p.file("module-hook.mjs",
         "export async function load(url, context, next) {\n"
         "  if (!/\\.(ts|tsx|jsx|json)$/.test(url)) return next(url, context);\n"
         "  const { readFile } = await import('node:fs/promises');\n"
         "  return { format: 'module', source: await readFile(new URL(url)), shortCircuit: true };\n"
         "}\n");
}
inline constexpr const char* kModuleHookFlags = "--no-warnings --loader ./module-hook.mjs";

}  // namespace tolvik::cli::testing
