#include "bundler/runtime.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace tolvik::bundler::runtime {
namespace {

TEST(Runtime, TextShapeAndVersion) {
  std::string_view t = text();
  ASSERT_FALSE(t.empty());
  EXPECT_EQ(size(), t.size());
  EXPECT_EQ(t.back(), '\n');
  for (char c : t) EXPECT_TRUE(static_cast<unsigned char>(c) < 128 && c != '\r');
  ASSERT_EQ(version().size(), 16u);
  EXPECT_EQ(version().find_first_not_of("0123456789abcdef"), std::string_view::npos);
}

// The helpers' behaviour, checked by running the text under Node.js.
TEST(Runtime, HelpersUnderNode) {
  if (std::system("node --version >/dev/null 2>&1") != 0) GTEST_SKIP() << "no node";
  std::filesystem::path dir = std::filesystem::temp_directory_path() / ("tolvik_runtime_" + std::to_string(getpid()));
  std::filesystem::create_directories(dir);
  std::ofstream(dir / "__runtime.mjs") << text();
  std::ofstream(dir / "check.mjs") << R"JS(
import * as rt from "./__runtime.mjs";
const fail = (m) => { console.log("FAIL " + m); process.exit(1); };
const names = Object.keys(rt).join(",");
if (names !== "__commonJS,__esModule,__markAsModule,__name,__reExport,__require,__toModule") fail("exports " + names);
if (rt.__esModule !== true) fail("__esModule");
const n = rt.__toModule(null);
if (n.default !== null || n.__esModule !== true || Object.keys(n).join() !== "default") fail("toModule(null)");
const esm = { __esModule: true, default: 1, other: 2 };
const m = rt.__toModule(esm);
esm.default = 5; esm.other = 6;
if (m.default !== 5 || m.other !== 6) fail("toModule getters");
const cjs = { a: 1 };
const c = rt.__toModule(cjs);
if (c.default !== cjs || c.a !== 1) fail("toModule cjs");
let calls = 0;
const ns = () => { calls++; return { v: calls }; };
if (rt.__require(ns).v !== 1 || rt.__require(ns).v !== 1 || calls !== 1) fail("require caches");
const wrapped = { default: () => 42 };
if (rt.__require(wrapped) !== 42) fail("require default");
const module = { x: 1, y: 2 };
if (rt.__require(module) !== module) fail("require of a namespace");
const f = rt.__name(function () {}, "nm");
if (f.name !== "nm" || Object.keys(f).length) fail("__name");
const load = rt.__commonJS((mod, exports) => { exports.k = (exports.k || 0) + 1; }, "mod");
if (load().k !== 1 || load().k !== 1) fail("commonJS re-runs on a fresh record");
console.log("ok");
)JS";
  std::string cmd = "node " + (dir / "check.mjs").string() + " > " + (dir / "out.txt").string() + " 2>&1";
  int rc = std::system(cmd.c_str());
  std::ifstream in(dir / "out.txt");
  std::string out((std::istreambuf_iterator<char>(in)), {});
  std::filesystem::remove_all(dir);
  EXPECT_EQ(rc, 0);
  EXPECT_EQ(out, "ok\n");
}

}  // namespace
}  // namespace tolvik::bundler::runtime
