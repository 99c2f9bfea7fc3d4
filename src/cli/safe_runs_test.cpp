// Runs of the built program that must never lose a file and must tell the
// truth: outputs never replace sources, failures give status 1 and name
// their paths, per-file failures leave no output, and a pack fails cleanly.
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <unistd.h>

#include <filesystem>
#include <map>

#include "bundler/runtime.h"
#include "bundler/test_project.h"
#include "cli/test_run.h"

namespace tolvik::cli {
namespace {

using bundler::testing::TestProject;
using namespace cli::testing;

// Every layout where an output would land on a source of the run: the
// output is refused with status 1 and every source keeps its bytes.
TEST(SafeRuns, NoOutputReplacesASource) {
  struct Layout {
    const char* name;
    std::map<std::string, std::string> files;
    std::map<std::string, std::string> links;  // name -> target
    std::string args;
  } layouts[] = {
      {"output directory is the source directory", {{"src/a.js", "export let a = 1;\n"}}, {},
       "--resolve disable --outdir . src/a.js"},
      {"output directory is the project, following imports",
       {{"main.js", "import './src/b.js';\n"}, {"src/b.js", "export let b = 2;\n"}}, {},
       "--resolve dev --outdir . main.js"},
      {"output directory inside a source directory",
       {{"main.js", "import './src/main.js';\n"}, {"src/main.js", "export let m = 3;\n"}}, {},
       "--resolve dev --outdir src main.js"},
      {"output directory a symlink to the project", {{"src/a.js", "export let a = 1;\n"}}, {{"link", "."}},
       "--resolve disable --outdir link src/a.js"},
      {"output directory a symlink to a source directory",
       {{"main.js", "import './src/main.js';\n"}, {"src/main.js", "export let m = 3;\n"}}, {{"lnk", "src"}},
       "--resolve dev --outdir lnk main.js"},
      {"one entry's output is the other entry",
       {{"main.js", "export let a = 1;\n"}, {"src/main.js", "export let b = 2;\n"}}, {},
       "--resolve disable --outdir src main.js src/main.js"},
      {"the same in a build", {{"main.js", "export let a = 1;\n"}, {"src/main.js", "export let b = 2;\n"}}, {},
       "--outdir src main.js src/main.js"},
      {"an old output that is a symlink to its source", {{"a.js", "export let a = 1;\n"}}, {{"out/a.js", "../a.js"}},
       "--resolve disable --outdir out a.js"},
      // The source an output lands on is known only once a file queued
      // after that output imports it.
      {"output directory inside a source directory, the source imported later",
       {{"main.js", "import './a.js';\n"}, {"a.js", "import './src/main.js';\n"}, {"src/main.js", "export let m = 3;\n"}},
       {}, "--resolve dev --outdir src main.js"},
      {"output directory a symlink to the project, a renamed output on a source imported later",
       {{"main.js", "import './a.ts';\n"},
        {"a.ts", "import './b.js';\nexport let a: number = 1;\n"},
        {"b.js", "import './a.js';\n"},
        {"a.js", "export let old = 1;\n"}},
       {{"lnk", "."}}, "--resolve dev --public-url / --outdir lnk main.js"},
      {"output directory a symlink into the sources, the source imported later",
       {{"main.js", "import './a.js';\n"}, {"a.js", "import './lib/main.js';\n"}, {"lib/main.js", "export let m = 3;\n"}},
       {{"out", "lib"}}, "--resolve dev --outdir out main.js"},
      // A queued source that is never read is still looked at before any
      // output is put in place.
      {"a renamed output on an imported file that is copied, not read",
       {{"main.ts", "import './src/main.js';\nexport let a: number = 1;\n"}, {"src/main.js", "export let m = 3;\n"}},
       {}, "--resolve dev --public-url / --loader .js=file --outdir src main.ts"},
      // Files the run reads that are not built.
      {"an output on a package.json the resolver reads",
       {{"main.js", "import pkg from './package.json';\nimport './src/x.js';\n"},
        {"package.json", "{\"name\": \"top\"}\n"},
        {"src/package.json", "{\"type\": \"module\"}\n"},
        {"src/x.js", "export let x = 1;\n"}},
       {}, "--resolve dev --outdir src main.js"},
      {"an output on the tsconfig override",
       {{"x.js", "export let x = 1;\n"}, {"src/x.js", "{\"compilerOptions\": {}}\n"}}, {},
       "--tsconfig-override src/x.js --resolve disable --outdir src x.js"},
  };
  for (const Layout& l : layouts) {
    TestProject p;
    for (const auto& [path, text] : l.files) p.file(path, text);
    for (const auto& [name, target] : l.links) {
      std::filesystem::create_directories(std::filesystem::path(p.at(name)).parent_path());
      std::filesystem::create_symlink(target, p.at(name));
    }
    // With descriptors to spare, and with too few to keep one for each
    // output waiting to be put in place.
    for (std::string env : {"", "ulimit -n 200;"}) {
      RunResult r = run(p, l.args, env);
      EXPECT_EQ(r.status, 1) << l.name << " " << env << "\n" << r.err;
      EXPECT_NE(r.err.find("error: Refusing to write the output of \""), std::string::npos)
          << l.name << " " << env << "\n" << r.err;
      for (const auto& [path, text] : l.files) EXPECT_EQ(slurp(p.at(path)), text) << l.name << " " << env << ": " << path;
      for (const auto& e : std::filesystem::recursive_directory_iterator(p.root()))
        EXPECT_EQ(e.path().filename().string().find(".tolvik-"), std::string::npos) << l.name << " " << e.path();
    }
  }
}

// Outputs wait for the end of the queue with a descriptor each, or, with
// too few descriptors, without one: either way every output is written,
// fresh or over an old one, and no temporary file stays behind.
TEST(SafeRuns, OutputsArePutInPlaceWithAndWithoutDescriptorsToSpare) {
  TestProject p;
  p.file("src/main.js", "import { a } from './a.js';\nimport { b } from './lib/b.js';\nconsole.log(a + b);\n");
  p.file("src/a.js", "export let a = 1;\n");
  p.file("src/lib/b.js", "export let b = 2;\n");
  p.file("out-few/src/a.js", "an old output\n");
  for (std::string run_twice : {"first", "again"}) {
    RunResult plenty = run(p, "--resolve dev --outdir out src/main.js");
    RunResult few = run(p, "--resolve dev --outdir out-few src/main.js", "ulimit -n 200;");
    EXPECT_EQ(plenty.status, 0) << plenty.err;
    EXPECT_EQ(few.status, 0) << few.err;
    for (std::string file : {"src/main.js", "src/a.js", "src/lib/b.js"}) {
      EXPECT_NE(slurp(p.at("out/" + file)), "") << run_twice << " " << file;
      EXPECT_EQ(slurp(p.at("out-few/" + file)), slurp(p.at("out/" + file))) << run_twice << " " << file;
    }
    EXPECT_EQ(namesIn(p.at("out-few/src")), (std::vector<std::string>{"a.js", "lib", "main.js"}));
  }
}

// Command, status and the first line of standard error.
TEST(SafeRuns, ExitStatusAndFirstLineOfStandardError) {
  TestProject p;
  p.file("main.js", "export let a = 1;\n");
  p.file("src/x.js", "export let x = 1;\n");
  p.file("bad.json", "{ \"compilerOptions\": ");
  p.file("list.json", "[1, 2]");
  p.file("ok.json", "{ // comments are allowed\n \"compilerOptions\": {}, }");
  p.file("bad.js", "let = ;\n");
  struct Case {
    std::string args;
    int status;
    std::string first_line;
  } cases[] = {
      {"--resolve disable main.js", 0, "export let a = 1;"},
      {"src/nope.js", 1, "Error resolving \"src/nope.js\": ModuleNotFound"},
      {"--resolve dev src/nope.js", 1, "Error resolving \"src/nope.js\": ModuleNotFound"},
      {"--resolve disable src/nope.js", 1, "error: Cannot read \"src/nope.js\": FileNotFound"},
      {"--resolve disable src", 1, "error: Cannot read \"src\": IsDir"},
      {"src", 1, "Error resolving \"./src\": ModuleNotFound"},
      {".", 1, "Error resolving \"./\": ModuleNotFound"},
      {"--scan src/nope.js", 1, "Error resolving \"src/nope.js\": ModuleNotFound"},
      {"--jsbundle src/nope.js", 1, "error: Cannot resolve \"src/nope.js\": ModuleNotFound"},
      {"nope.jsbundle", 1, "error: Cannot print \"nope.jsbundle\": FileNotFound"},
      {"--cwd /nonexistent main.js", 1, "error: Cannot open the working directory \"/nonexistent\": FileNotFound"},
      {"--cwd main.js main.js", 1, "error: Cannot open the working directory \"main.js\": NotDir"},
      {"--tsconfig-override nope.json main.js", 1,
       "Error reading file \"nope.json\" for tsconfig.json: FileNotFound"},
      {"--tsconfig-override bad.json main.js", 1, "error: Unexpected end of file"},
      {"--tsconfig-override list.json main.js", 1, "error: A tsconfig.json file must hold one object"},
      {"--tsconfig-override ok.json --resolve disable main.js", 0, "export let a = 1;"},
      {"--resolve disable bad.js", 1, "error: Unexpected ;"},
      // A define that is no JSON value is shown with its place in every mode.
      {"--define 'x:{' main.js", 1, "error: Expected string but found end of file"},
      {"--scan --define 'x:[1' main.js", 1, "error: Expected \",\" but found end of file"},
      {"--jsbundle --define 'x:{' main.js", 1, "error: Expected string but found end of file"},
      {"--resolve disable --define 'x:{' main.js", 1, "error: Expected string but found end of file"},
      {"--inject x.js --resolve disable main.js", 0, "warn: --inject has no effect: no module is injected"},
      {"--react-fast-refresh --resolve disable main.js", 0,
       "warn: --react-fast-refresh has no effect: no refresh code is written"},
  };
  for (const Case& c : cases) {
    RunResult r = run(p, c.args);
    EXPECT_EQ(r.status, c.status) << c.args << "\n" << r.err;
    std::string first = firstLine(c.first_line.starts_with("export") ? r.out : r.err);
    EXPECT_EQ(first, c.first_line) << c.args << "\n" << r.err;
  }
  // A file the scan cannot parse fails the command; its message follows
  // the report's timing on standard error.
  RunResult scan = run(p, "--scan bad.js");
  EXPECT_EQ(scan.status, 1) << scan.err;
  EXPECT_EQ(scan.out.rfind("{\"import_records\":", 0), 0u) << scan.out;
  EXPECT_NE(scan.err.find("\nerror: Unexpected ;\nlet = ;\nbad.js:1:"), std::string::npos) << scan.err;
  // A warning about an option is given once, however often it is given.
  RunResult twice = run(p, "-i a.js -i b.js --resolve disable main.js");
  EXPECT_EQ(twice.err.find("--inject"), twice.err.rfind("--inject")) << twice.err;
}

// The runtime module that cannot be placed is named, with status 1.
TEST(SafeRuns, RuntimeModuleThatCannotBeWrittenIsNamed) {
  TestProject p;
  p.file("a.js", "import v from 'cjs';\nconsole.log(v);\n");
  p.file("node_modules/cjs/package.json", "{\"name\":\"cjs\",\"main\":\"index.js\"}");
  p.file("node_modules/cjs/index.js", "module.exports = 1;\n");
  p.file("out/__runtime.js/.keep", "");
  RunResult r = run(p, "--outdir out a.js");
  EXPECT_EQ(r.status, 1) << r.err;
  EXPECT_NE(r.err.find("\n\nerror: Cannot write \"__runtime.js\": IsDir\n"), std::string::npos) << r.err;
  EXPECT_EQ(r.err.find("ParseErrorAlreadyLogged"), std::string::npos) << r.err;
}

// A transform of several entries: each failing one is reported and leaves
// no output (not even an old one truncated), and the others are written.
TEST(SafeRuns, PerFileFailuresInATransform) {
  TestProject p;
  p.file("ok.js", "export let ok = <div />;\n");
  p.file("broken.js", "let x = (;\n");
  p.file("typed.js", "let n: number = 1;\nexport { n };\n");  // TypeScript read as JSX
  p.file("last.js", "export let last = 1;\n");
  p.file("out/broken.js", "old output\n");
  RunResult r = run(p, "--resolve disable --loader .js:jsx --outdir out ok.js broken.js typed.js missing.js last.js");
  EXPECT_EQ(r.status, 1) << r.err;
  EXPECT_TRUE(exists(p.at("out/ok.js")));
  EXPECT_TRUE(exists(p.at("out/last.js")));
  EXPECT_FALSE(exists(p.at("out/typed.js")));
  EXPECT_FALSE(exists(p.at("out/missing.js")));
  EXPECT_EQ(slurp(p.at("out/broken.js")), "old output\n");
  EXPECT_NE(r.err.find("broken.js:1:"), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("typed.js:1:"), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("error: Cannot read \"missing.js\": FileNotFound"), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("\n  ok.js "), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("\n  last.js "), std::string::npos) << r.err;
  EXPECT_EQ(r.err.find("\n  broken.js "), std::string::npos) << r.err;
}

// Messages about project files name them by their path in the project,
// never by the absolute path.
TEST(SafeRuns, MessagesNameProjectFilesRelatively) {
  TestProject p;
  p.file("src/main.js", "import './lib/bad.js';\nimport 'broken';\n");
  p.file("src/lib/bad.js", "let x = (;\n");
  p.file("node_modules/broken/package.json", "{ \"main\": ");
  p.file("node_modules/broken/index.js", "export {};\n");
  RunResult r = run(p, "--resolve dev --outdir out src/main.js");
  EXPECT_EQ(r.status, 1) << r.err;
  EXPECT_NE(r.err.find("\nsrc/lib/bad.js:1:"), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("\nnode_modules/broken/package.json:1:"), std::string::npos) << r.err;
  EXPECT_EQ(r.err.find(p.root()), std::string::npos) << r.err;
  // A file whose output takes another name is named as it is.
  p.file("src/typed.ts", "export let n: number = (;\n");
  p.file("src/entry.js", "import './typed.ts';\n");
  RunResult renamed = run(p, "--resolve dev --public-url / --outdir out src/entry.js");
  EXPECT_EQ(renamed.status, 1) << renamed.err;
  EXPECT_NE(renamed.err.find("\nsrc/typed.ts:1:"), std::string::npos) << renamed.err;
}

// Bad files given to print-bundle: a clear error, status 1, nothing on
// standard output.
TEST(SafeRuns, PrintBundleRefusesFilesThatAreNoBundle) {
  TestProject p;
  std::string prefix = "#!/usr/bin/env tolvik\n\n";
  auto withLength = [&](uint32_t n, std::string rest) {
    std::string out = prefix;
    for (int i = 0; i < 4; i++) out.push_back(char(n >> (8 * i)));
    return out + "\n" + rest;
  };
  struct Case {
    std::string name;
    std::string bytes;
    std::string error;
  } cases[] = {
      {"random.jsbundle", std::string(300, 'r'), "JSBundleBadHeader"},
      {"short.jsbundle", "#!/usr/bin/env", "JSBundleBadHeaderTooShort"},
      {"long.jsbundle", withLength(1000, "abc"), "JSBundleCodePastEnd"},
      {"empty.jsbundle", "", "JSBundleBadHeaderTooShort"},
  };
  for (const Case& c : cases) {
    p.file(c.name, c.bytes);
    RunResult r = run(p, c.name);
    EXPECT_EQ(r.status, 1) << c.name;
    EXPECT_EQ(r.out, "") << c.name;
    EXPECT_EQ(r.err, "error: Cannot print \"" + c.name + "\": it is not a bundle file (" + c.error + ")\n");
  }
  p.file("dir.jsbundle/.keep", "");
  RunResult dir = run(p, "dir.jsbundle");
  EXPECT_EQ(dir.status, 1);
  EXPECT_EQ(dir.out, "");
}

// A tmpfs mounted on `dir`; unmounted when the value goes.
class TmpfsMount {
 public:
  explicit TmpfsMount(std::string dir) : dir_(std::move(dir)) {
    std::filesystem::create_directories(dir_);
    mounted_ = ::mount("tmpfs", dir_.c_str(), "tmpfs", 0, "size=16m") == 0;
  }
  ~TmpfsMount() {
    if (mounted_) ::umount2(dir_.c_str(), MNT_DETACH);
  }
  bool mounted() const { return mounted_; }
  bool remountReadOnly() {
    return ::mount(nullptr, dir_.c_str(), nullptr, MS_REMOUNT | MS_RDONLY, "size=16m") == 0;
  }

 private:
  std::string dir_;
  bool mounted_ = false;
};

void writePackProject(const TestProject& p, const std::string& dir) {
  p.file(dir + "/src/main.js", "import { v } from 'pkg';\nconsole.log(v);\n");
  p.file(dir + "/node_modules/pkg/package.json", "{\"name\":\"pkg\",\"version\":\"1.0.0\",\"main\":\"index.js\"}");
  p.file(dir + "/node_modules/pkg/index.js", "exports.v = 42;\n");
}

// TMPDIR on another file system (a tmpfs): the bundle still gets its name
// in one step and no temporary file stays behind anywhere.
TEST(SafeRuns, PackWithTheTemporaryDirectoryOnAnotherFileSystem) {
  TestProject p;
  TmpfsMount tmp(p.at("tmp"));
  if (!tmp.mounted()) GTEST_SKIP() << "cannot mount a tmpfs here (needs root): " << std::strerror(errno);
  writePackProject(p, "proj");
  p.file("proj/node_modules.jsbundle", "the old bundle\n");
  RunResult r = run(p, "--cwd proj --jsbundle src/main.js", "TMPDIR='" + p.at("tmp") + "'");
  EXPECT_EQ(r.status, 0) << r.err;
  std::string bundle = slurp(p.at("proj/node_modules.jsbundle"));
  EXPECT_EQ(bundle.rfind("#!/usr/bin/env tolvik\n\n", 0), 0u);
  EXPECT_NE(bundle.find("exports.v = 42;"), std::string::npos);
  EXPECT_TRUE(namesIn(p.at("tmp")).empty());
  EXPECT_EQ(namesIn(p.at("proj")), (std::vector<std::string>{"node_modules", "node_modules.jsbundle", "src"}));
  RunResult printed = run(p, "proj/node_modules.jsbundle");
  EXPECT_EQ(printed.status, 0);
  EXPECT_EQ(printed.out.rfind(std::string(bundler::runtime::text()), 0), 0u);
}

// A project directory that cannot be written: the pack fails naming the
// bundle's path, the old bundle stays, and no temporary file is left.
TEST(SafeRuns, PackIntoAReadOnlyDirectory) {
  TestProject p;
  TmpfsMount ro(p.at("proj"));
  if (!ro.mounted()) GTEST_SKIP() << "cannot mount a tmpfs here (needs root): " << std::strerror(errno);
  writePackProject(p, "proj");
  p.file("proj/node_modules.jsbundle", "the old bundle\n");
  ASSERT_TRUE(ro.remountReadOnly()) << std::strerror(errno);
  p.file("tmp/.keep", "");
  // The temporary directory on the same file system as the test project
  // and on another one than the read-only project: both ways fail.
  RunResult r = run(p, "--cwd proj --jsbundle src/main.js", "TMPDIR='" + p.at("tmp") + "'");
  EXPECT_EQ(r.status, 1) << r.err;
  EXPECT_NE(r.err.find("error: Cannot write \"node_modules.jsbundle\": ReadOnlyFileSystem"), std::string::npos)
      << r.err;
  EXPECT_EQ(slurp(p.at("proj/node_modules.jsbundle")), "the old bundle\n");
  EXPECT_EQ(namesIn(p.at("tmp")), std::vector<std::string>{".keep"});
}

// An npm workspace whose packages are hoisted to a node_modules above the
// project: the build writes them under the output directory and the result
// runs under Node.js.
TEST(SafeRuns, HoistedWorkspacePackagesAreBuiltInsideTheOutputDirectory) {
  if (!haveNode()) GTEST_SKIP() << "node is not installed";
  TestProject p;
  p.file("ws/package.json", "{\"name\":\"ws\",\"private\":true,\"workspaces\":[\"app\"]}");
  p.file("ws/node_modules/greet/package.json", "{\"name\":\"greet\",\"version\":\"1.0.0\",\"main\":\"index.js\","
                                               "\"type\":\"module\"}");
  p.file("ws/node_modules/greet/index.js", "import { name } from './name.js';\nexport const hello = 'hello ' + name;\n");
  p.file("ws/node_modules/greet/name.js", "export const name = 'world';\n");
  p.file("ws/app/package.json", "{\"name\":\"app\",\"type\":\"module\"}");
  p.file("ws/app/src/main.js", "import { hello } from 'greet';\nimport { tail } from './tail.js';\n"
                               "console.log(hello + tail);\n");
  p.file("ws/app/src/tail.js", "export const tail = '!';\n");
  RunResult r = run(p, "--cwd ws/app --resolve dev --outdir dist src/main.js");
  EXPECT_EQ(r.status, 0) << r.err;
  // (A relative output directory is taken from the process's directory.)
  std::string outside = "dist/__outside/__parent/node_modules/greet/";
  EXPECT_TRUE(exists(p.at(outside + "index.js"))) << r.err;
  EXPECT_TRUE(exists(p.at(outside + "name.js"))) << r.err;
  // Nothing was written outside the output directory.
  EXPECT_EQ(namesIn(p.at("ws/node_modules/greet")), (std::vector<std::string>{"index.js", "name.js", "package.json"}));
  EXPECT_EQ(namesIn(p.at("ws")), (std::vector<std::string>{"app", "node_modules", "package.json"}));
  p.file("dist/package.json", "{\"type\":\"module\"}");
  EXPECT_EQ(node(p, "dist/src/main.js"), "hello world!\n");
}

}  // namespace
}  // namespace tolvik::cli
