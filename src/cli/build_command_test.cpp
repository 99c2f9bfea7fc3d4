// The build and pack roads run through the built program on small projects.
#include "cli/build_command.h"

#include <gtest/gtest.h>

#include "bundler/runtime.h"
#include "cli/test_run.h"

namespace tolvik::cli {
namespace {

using bundler::testing::TestProject;
using namespace cli::testing;

// The two entry points lead to four files: the utility module is built because the application
// imports it, while the stylesheet is reached but neither written nor listed.
TEST(BuildRoad, DevModeBuildsEveryReachedFileWithRewrittenImports) {
  TestProject p;
  p.file("src/app.js", "import { add } from './lib/util';\nimport './style.css';\nconsole.log(add(1, 2));\n");
  p.file("src/lib/util.js", "export function add(a, b) { return a + b; }\n");
  p.file("src/style.css", ".a {}\n");
  p.file("src/data.json", "{\"k\": [1, \"two\"]}\n");
  RunResult r = run(p, "src/app.js src/data.json --resolve dev");
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "");
  // Two entry points: the default output directory.
  std::string app = slurp(p.at("out/src/app.js"));
  // The import was written without an extension; the output names the real file.
  EXPECT_NE(app.find("from \"./lib/util.js\""), std::string::npos) << app;
  EXPECT_TRUE(exists(p.at("out/src/lib/util.js")));
  EXPECT_FALSE(exists(p.at("out/src/style.css")));
  EXPECT_NE(r.err.find("\n  src/app.js "), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("\n  src/lib/util.js "), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("\n  src/data.json "), std::string::npos) << r.err;
  EXPECT_EQ(r.err.find("style.css"), std::string::npos) << r.err;
  // Searching backwards from position zero can match only at the start, so this checks that the
  // tracing block opens the error output.
  EXPECT_EQ(r.err.rfind("\n---Tracing---\nResolve time:      ", 0), 0u) << r.err;
  // The recorded size is the file's.
  std::string line = "\n  src/lib/util.js";
  size_t at = r.err.find(line);
  ASSERT_NE(at, std::string::npos);
  // The first text after the padding is the size, and the number conversion stops at whatever
  // follows the digits.
  std::string size_text = r.err.substr(r.err.find_first_not_of(' ', at + line.size()));
  double kb = std::stod(size_text);
  // The figure counts thousands of bytes. A tolerance of 5 bytes covers rounding to hundredths,
  // where one step is 10 bytes.
  EXPECT_NEAR(kb * 1000, double(slurp(p.at("out/src/lib/util.js")).size()), 5.0);

  // The runtime is written only when some output imports it, so its absence is no failure.
  if (exists(p.at("out/__runtime.js"))) {
    EXPECT_EQ(slurp(p.at("out/__runtime.js")), bundler::runtime::text());
  }
  // The checks above need no Node.js and have already run when the test is skipped here.
  if (!haveNode()) GTEST_SKIP() << "node is not installed";
  // Makes Node.js load the built .js files as ES modules. It is added after the build, so it
  // cannot influence resolving.
  std::ofstream(p.at("out/package.json")) << "{\"type\":\"module\"}";
  EXPECT_EQ(node(p, "out/src/app.js"), "3\n");
  // The built data file holds JavaScript under a .json name, so it is copied to a name that
  // Node.js loads as a module.
  std::filesystem::copy_file(p.at("out/src/data.json"), p.at("out/data.mjs"));
  std::ofstream(p.at("out/check.mjs")) << "import d from './data.mjs';\nconsole.log(JSON.stringify(d));\n";
  // The space after the comma in the source is gone because JSON.stringify writes none.
  EXPECT_EQ(node(p, "out/check.mjs"), "{\"k\":[1,\"two\"]}\n");
}

TEST(BuildRoad, LazyModeRewritesImportsButBuildsOnlyTheEntryPoints) {
  TestProject p;
  p.file("app.js", "import { v } from './dep';\nconsole.log(v);\n");
  p.file("dep.js", "export const v = 'dep';\n");
  // No --resolve is given, so this runs in the default lazy mode.
  RunResult r = run(p, "app.js --outdir out");
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_NE(slurp(p.at("out/app.js")).find("from \"./dep.js\""), std::string::npos);
  EXPECT_FALSE(exists(p.at("out/dep.js")));
}

TEST(BuildRoad, OneEntryWithoutAnOutputDirectoryPrintsToStandardOutput) {
  TestProject p;
  p.file("app.js", "import { v } from './dep';\nconsole.log(v);\n");
  p.file("dep.js", "export const v = 'dep';\n");
  RunResult r = run(p, "app.js");
  EXPECT_EQ(r.status, 0) << r.err;
  // The import is rewritten here too, although nothing is written to disk.
  EXPECT_NE(r.out.find("from \"./dep.js\""), std::string::npos) << r.out;
  EXPECT_FALSE(exists(p.at("out")));
}

TEST(BuildRoad, UnresolvedImportsAreLocatedErrorsAndEndWithStatusOne) {
  TestProject p;
  p.file("app.js", "import './missing';\nimport 'lodash';\nimport 'fs';\n");
  RunResult r = run(p, "app.js --outdir out");
  EXPECT_EQ(r.status, 1) << r.err;
  // A relative path gets no hint, a package name gets the install hint, and a Node.js built-in
  // gets the platform hint.
  for (std::string text : {"Could not resolve: \"./missing\"",
                           "Could not resolve: \"lodash\". Maybe you need to \"npm install\" (or yarn/pnpm)?",
                           "Could not resolve: \"fs\". Try setting --platform=\"node\""})
    EXPECT_NE(r.err.find(text), std::string::npos) << text << "\n" << r.err;
  EXPECT_NE(r.err.find("app.js:2:"), std::string::npos) << r.err;
  // The file is still written, importing the paths as written.
  EXPECT_NE(slurp(p.at("out/app.js")).find("\"./missing\""), std::string::npos);
}

TEST(BuildRoad, FileWithASyntaxErrorIsNotWrittenAndOthersAre) {
  TestProject p;
  p.file("a.js", "let x = (;\n");
  p.file("b.js", "export const b = 2;\n");
  // Far longer than the new output, so leftover "#" characters would show if the old file were
  // overwritten without being cut.
  p.file("out/b.js", std::string(5000, '#'));  // an older, longer output
  RunResult r = run(p, "a.js b.js");
  EXPECT_EQ(r.status, 1) << r.err;
  EXPECT_NE(r.err.find("error: "), std::string::npos) << r.err;
  EXPECT_FALSE(exists(p.at("out/a.js")));
  std::string b = slurp(p.at("out/b.js"));
  EXPECT_EQ(b.find('#'), std::string::npos) << "not truncated";
  EXPECT_NE(b.find("export const b = 2;"), std::string::npos) << b;
  // The error message may name the file; the pattern with two leading spaces matches only a
  // summary row.
  EXPECT_EQ(r.err.find("\n  a.js "), std::string::npos) << r.err;
}

TEST(BuildRoad, OutputsNeverReplaceTheirInputsNorLeaveTheOutputDirectory) {
  TestProject p;
  std::string source = "export const v = 1;\n";
  p.file("proj/src/a.js", source);
  p.file("lib/b.js", source);
  // The project itself as the output directory: every output is its input.
  RunResult same = run(p, "--cwd proj src/a.js --outdir proj");
  EXPECT_EQ(same.status, 1) << same.err;
  EXPECT_EQ(slurp(p.at("proj/src/a.js")), source);
  EXPECT_NE(same.err.find("src/a.js"), std::string::npos) << same.err;

  // A file outside the project goes under the output directory's folder
  // for such files.
  RunResult outside = run(p, "--cwd proj ../lib/b.js --outdir out");
  EXPECT_EQ(outside.status, 0) << outside.err;
  EXPECT_EQ(slurp(p.at("lib/b.js")), source);
  // The leading ".." becomes the folder "__parent", so the output cannot climb out of the output
  // directory.
  EXPECT_EQ(slurp(p.at("out/__outside/__parent/lib/b.js")), "export const v = 1;\n");
  EXPECT_FALSE(exists(p.at("proj/lib/b.js")));
  EXPECT_FALSE(exists(p.at("lib/lib/b.js")));
}

// The header after the code, read back field by field.
struct HeaderReader {
  std::string_view in;
  size_t at = 0;
  // Four bytes, lowest first: 01 00 00 00 reads as 1. Reading past the end throws, so a header cut
  // short fails the test.
  uint32_t u32() {
    uint32_t v = 0;
    for (int i = 0; i < 4; i++) v |= uint32_t(uint8_t(in.at(at++))) << (8 * i);
    return v;
  }
  uint8_t u8() { return uint8_t(in.at(at++)); }
  // A byte string is stored as its length followed by that many bytes.
  std::string_view bytes() {
    uint32_t n = u32();
    std::string_view s = in.substr(at, n);
    at += n;
    return s;
  }
};

// Both project files import left-pad, yet its modules must appear once, and the project files
// themselves must stay out of the bundle.
TEST(PackRoad, BundleHoldsTheRuntimeThenEachNodeModuleOnceWithItsHeader) {
  TestProject p;
  p.file("src/app.mjs", "import pad from 'left-pad';\nimport './local.mjs';\nconsole.log(pad('x', 3));\n");
  p.file("src/local.mjs", "import 'left-pad';\nexport {};\n");
  p.file("node_modules/left-pad/package.json", R"({"name":"left-pad","version":"1.3.0","main":"index.js"})");
  p.file("node_modules/left-pad/index.js", "var repeat = require('./repeat');\nmodule.exports = function (s, n) { return repeat(' ', n - s.length) + s; };\n");
  p.file("node_modules/left-pad/repeat.js", "module.exports = function (c, n) { return c.repeat(n); };\n");
  p.file("tmp/.keep", "");
  // Pointing the temporary directory into the project lets the test see whether anything is left
  // there.
  RunResult r = run(p, "--jsbundle src/app.mjs", "TMPDIR='" + p.at("tmp") + "'");
  ASSERT_EQ(r.status, 0) << r.err;
  std::string file = slurp(p.at("node_modules.jsbundle"));
  ASSERT_GT(file.size(), 28u);
  // Renamed away from the temporary directory.
  size_t left = 0;
  for (auto& e : std::filesystem::directory_iterator(p.at("tmp"))) left += e.path().filename() != ".keep";
  EXPECT_EQ(left, 0u);

  EXPECT_EQ(file.substr(0, 23), "#!/usr/bin/env tolvik\n\n");
  // The length follows the 23 opening bytes and takes four; one more byte precedes the code, which
  // therefore starts at 28.
  HeaderReader len{file, 23};
  uint32_t code_length = len.u32();
  EXPECT_EQ(file.substr(28, bundler::runtime::size()), bundler::runtime::text());
  ASSERT_LE(28u + code_length, file.size());
  std::string_view code = std::string_view(file).substr(28, code_length);

  // The header starts right after the code, so its position depends on the length read above.
  HeaderReader h{file, 28 + size_t(code_length)};
  ASSERT_EQ(h.u8(), 1);
  EXPECT_EQ(h.u32(), 1u);
  ASSERT_EQ(h.u8(), 2);
  uint32_t modules = h.u32();
  ASSERT_EQ(modules, 2u);
  struct M {
    uint32_t path_off, path_len, code_off, code_len, pkg;
  } m[2];
  // Values in a braced list are evaluated left to right, so the reads match the order of the
  // fields. Ordinary function arguments would not guarantee this.
  for (auto& x : m) x = {h.u32(), h.u32(), h.u32(), h.u32(), h.u32()};
  ASSERT_EQ(h.u32(), 1u);  // one package
  uint32_t name_off = h.u32(), name_len = h.u32(), ver_off = h.u32(), ver_len = h.u32();
  // These values are not checked, but must be read to keep the position right.
  h.u32();
  h.u32();
  h.u32();
  EXPECT_EQ(h.bytes().size(), 8u);
  h.u32();
  EXPECT_EQ(h.bytes(), "");
  EXPECT_EQ(h.bytes(), "node_modules.jsbundle");
  // The name, version and path offsets read earlier point into this block, so they can be compared
  // only from here on.
  std::string_view strings = h.bytes();
  ASSERT_EQ(h.u8(), 3);
  // The length at the end must agree with the one stored before the code.
  EXPECT_EQ(h.u32(), code_length);
  EXPECT_EQ(h.u8(), 0);
  // Nothing may follow the closing zero byte.
  EXPECT_EQ(h.at, file.size());

  EXPECT_EQ(strings.substr(name_off, name_len), "left-pad");
  EXPECT_EQ(strings.substr(ver_off, ver_len), "1.3.0");
  EXPECT_EQ(strings.substr(m[0].path_off, m[0].path_len), "left-pad/index.js");
  EXPECT_EQ(strings.substr(m[1].path_off, m[1].path_len), "left-pad/repeat.js");
  for (const M& x : m) {
    EXPECT_EQ(x.pkg, 0u);
    // Module offsets count from the start of the code, not of the file.
    ASSERT_LE(x.code_off + x.code_len, code_length);
    std::string_view mod = code.substr(x.code_off, x.code_len);
    EXPECT_TRUE(mod.ends_with("\n\n"));
  }
  // The import inside the bundle names the module by its bundle path.
  std::string_view index_code = code.substr(m[0].code_off, m[0].code_len);
  // The module requires "./repeat", which must not turn into a path on disk.
  EXPECT_EQ(index_code.find("node_modules/"), std::string_view::npos) << index_code;

  RunResult printed = run(p, "node_modules.jsbundle");
  EXPECT_EQ(printed.status, 0) << printed.err;
  // Printing gives the code alone, without the opening lines, the length or the header.
  EXPECT_EQ(printed.out, std::string(code));
}

TEST(PackRoad, ProjectWithoutNodeModulesGivesTheRuntimeAndAnEmptyHeader) {
  TestProject p;
  p.file("app.js", "import './b';\nconsole.log(1);\n");
  p.file("b.js", "export {};\n");
  p.file("tmp/.keep", "");
  RunResult r = run(p, "--jsbundle app.js", "TMPDIR='" + p.at("tmp") + "'");
  ASSERT_EQ(r.status, 0) << r.err;
  std::string file = slurp(p.at("node_modules.jsbundle"));
  HeaderReader len{file, 23};
  uint32_t code_length = len.u32();
  // With no modules the code is the runtime and two line breaks.
  EXPECT_EQ(code_length, bundler::runtime::size() + 2);
  HeaderReader h{file, 28 + size_t(code_length)};
  EXPECT_EQ(h.u8(), 1);
  EXPECT_EQ(h.u32(), 1u);
  EXPECT_EQ(h.u8(), 2);
  // The lists are still present with a count of zero, so the fields after them are read as usual.
  EXPECT_EQ(h.u32(), 0u);  // modules
  EXPECT_EQ(h.u32(), 0u);  // packages
  EXPECT_EQ(h.bytes().size(), 8u);
  h.u32();
  EXPECT_EQ(h.bytes(), "");
  EXPECT_EQ(h.bytes(), "node_modules.jsbundle");
  EXPECT_EQ(h.bytes(), "");
  EXPECT_EQ(h.u8(), 3);
  EXPECT_EQ(h.u32(), code_length);
  EXPECT_EQ(h.u8(), 0);
  EXPECT_EQ(h.at, file.size());
  RunResult printed = run(p, "node_modules.jsbundle");
  EXPECT_EQ(printed.out, std::string(bundler::runtime::text()) + "\n\n");
}

TEST(PackRoad, EntryPointThatDoesNotResolveEndsThePack) {
  TestProject p;
  p.file("tmp/.keep", "");
  RunResult r = run(p, "--jsbundle nothere.js", "TMPDIR='" + p.at("tmp") + "'");
  EXPECT_EQ(r.status, 1);
  // Comparing the whole text also shows that a pack prints no tracing block.
  EXPECT_EQ(r.err, "\n\nerror: Cannot resolve \"nothere.js\": ModuleNotFound\n\n");
  EXPECT_FALSE(exists(p.at("node_modules.jsbundle")));
  // The temporary file went with the failure.
  EXPECT_EQ(namesIn(p.at("tmp")), std::vector<std::string>{".keep"});
}

}  // namespace
}  // namespace tolvik::cli
