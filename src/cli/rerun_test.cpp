// A run over the previous run's output directory: unchanged outputs stay
// the files they were (touched), changed ones are replaced whole, and the
// directory ends up as a run into an empty one leaves it.
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <map>

#include "cli/test_run.h"

namespace tolvik::cli {
namespace {

using bundler::testing::TestProject;
using namespace cli::testing;

// Every file under `dir` (relative name to contents); names that are no
// regular file map to "<not a file>".
std::map<std::string, std::string> filesUnder(const std::string& dir) {
  std::map<std::string, std::string> files;
  for (const auto& e : std::filesystem::recursive_directory_iterator(dir)) {
    if (e.is_directory()) continue;
    std::string rel = e.path().lexically_relative(dir).string();
    files[rel] = e.is_regular_file() && !e.is_symlink() ? slurp(e.path().string()) : "<not a file>";
  }
  return files;
}

struct Stamp {
  ino_t ino = 0;
  time_t mtime = 0;
};

Stamp stampOf(const std::string& path) {
  struct stat st {};
  ::lstat(path.c_str(), &st);
  return Stamp{st.st_ino, st.st_mtim.tv_sec};
}

void ageFile(const std::string& path) {
  struct stat st {};
  ::stat(path.c_str(), &st);
  timespec old[2] = {{st.st_mtim.tv_sec - 3600, 0}, {st.st_mtim.tv_sec - 3600, 0}};
  ::utimensat(AT_FDCWD, path.c_str(), old, 0);
}

TEST(Rerun, UnchangedOutputsAreKeptAndChangedOnesReplacedInBothRoads) {
  struct Road {
    const char* name;
    const char* args;  // ahead of "--outdir DIR"
  };
  for (Road road : {Road{"transform", "--resolve disable app.js same.js resized.js shorter.js"},
                    Road{"build", "--resolve dev app.js"}}) {
    SCOPED_TRACE(road.name);
    TestProject p;
    p.file("app.js", "import './same';\nimport './resized';\nimport './shorter';\nexport class A {}\n");
    p.file("same.js", "export const same = 1;\n");
    p.file("resized.js", "export const value = 1;\n");
    p.file("shorter.js", "export const value = 'a longer string';\n");
    RunResult first = run(p, std::string(road.args) + " --outdir out");
    ASSERT_EQ(first.status, 0) << first.err;
    std::map<std::string, Stamp> before;
    for (const auto& [name, bytes] : filesUnder(p.at("out"))) {
      ageFile(p.at("out/" + name));
      before[name] = stampOf(p.at("out/" + name));
    }
    ASSERT_TRUE(before.count("same.js"));
    ASSERT_TRUE(before.count("shorter.js"));

    // One output changes at the same size, one gets shorter.
    p.file("resized.js", "export const value = 2;\n");
    p.file("shorter.js", "export const value = 'a';\n");
    RunResult again = run(p, std::string(road.args) + " --outdir out");
    ASSERT_EQ(again.status, 0) << again.err;
    RunResult fresh = run(p, std::string(road.args) + " --outdir fresh");
    ASSERT_EQ(fresh.status, 0) << fresh.err;
    EXPECT_EQ(filesUnder(p.at("out")), filesUnder(p.at("fresh")));

    for (const auto& [name, stamp] : before) {
      SCOPED_TRACE(name);
      Stamp now = stampOf(p.at("out/" + name));
      bool changed = name == "resized.js" || name == "shorter.js";
      EXPECT_EQ(now.ino != stamp.ino, changed);
      EXPECT_GT(now.mtime, stamp.mtime) << "every output is as new as the run";
    }
  }
}

}  // namespace
}  // namespace tolvik::cli
