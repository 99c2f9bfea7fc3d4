/*
 * Checks the embedded helper text first as text (shape, size, hash format, and the inline form
 * against a second way of dropping the exports), then as code run under Node.js. The code checks
 * write the text and a small script into a temporary folder, run the script through the shell and
 * compare what it printed. Where `node` does not start they skip, so only the text checks count
 * there.
 */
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
  // The cast matters where char is signed: a byte of 128 or more would be negative there and pass
  // the comparison.
  for (char c : t) EXPECT_TRUE(static_cast<unsigned char>(c) < 128 && c != '\r');
  // The hash is padded with zeros to 16 digits, so the length holds for a small hash value too.
  ASSERT_EQ(version().size(), 16u);
  EXPECT_EQ(version().find_first_not_of("0123456789abcdef"), std::string_view::npos);
}

// The inline form is the text with each line's "export " dropped, and it
// defines the same helpers when run inside a function under Node.js (as the
// output printed to standard output does).
TEST(Runtime, InlineTextIsTheTextWithoutExports) {
  // The line feed put in front lets one pattern match the first line as well. Erasing 7 characters
  // from at + 1 keeps the line feed before them, so "\nexport x" becomes "\nx", and the last erase
  // takes the added line feed off again.
  std::string want = "\n" + std::string(text());
  for (size_t at; (at = want.find("\nexport ")) != std::string::npos;) want.erase(at + 1, 7);
  want.erase(0, 1);
  EXPECT_EQ(inlineText(), want);
  if (std::system("node --version >/dev/null 2>&1") != 0) GTEST_SKIP() << "no node";
  // The process id keeps test processes running at the same time out of each other's folder.
  std::filesystem::path dir = std::filesystem::temp_directory_path() / ("tolvik_inline_" + std::to_string(getpid()));
  std::filesystem::create_directories(dir);
  // The stream is a temporary, closed at the end of the statement, so the file is complete before
  // Node.js reads it. The helpers become locals of the arrow function, which would be a syntax
  // error if an export keyword were left.
  std::ofstream(dir / "check.js") << "const rt = (() => {\n" << inlineText()
                                  << "return {__commonJS, __require, __toModule, __name};\n})();\n"
                                     "const load = rt.__commonJS((mod, exports) => { exports.v = 1; }, 'm');\n"
                                     "console.log(rt.__require({default: load}).v, rt.__toModule(null).default);\n";
  // Error output goes into the same file, so a script that throws shows its message in the failed
  // comparison.
  std::string cmd = "node " + (dir / "check.js").string() + " > " + (dir / "out.txt").string() + " 2>&1";
  int rc = std::system(cmd.c_str());
  std::ifstream in(dir / "out.txt");
  std::string out((std::istreambuf_iterator<char>(in)), {});
  std::filesystem::remove_all(dir);
  EXPECT_EQ(rc, 0);
  EXPECT_EQ(out, "1 null\n");
}

// The helpers' behaviour, checked by running the text under Node.js.
TEST(Runtime, HelpersUnderNode) {
  if (std::system("node --version >/dev/null 2>&1") != 0) GTEST_SKIP() << "no node";
  std::filesystem::path dir = std::filesystem::temp_directory_path() / ("tolvik_runtime_" + std::to_string(getpid()));
  std::filesystem::create_directories(dir);
  // The .mjs ending makes Node.js load the text as an ES module, which its export keywords need.
  std::ofstream(dir / "__runtime.mjs") << text();
  // The first failed check prints its name and exits with 1. The expected export list is
  // alphabetical because a module namespace lists its keys sorted, not in source order.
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
const load = rt.__commonJS((mod, exports) => { calls++; exports.v = calls; }, "m");
const ns = { default: load };
if (rt.__require(ns).v !== 1 || rt.__require(ns).v !== 1 || calls !== 1) fail("require caches");
if (rt.__require(rt.__commonJS((mod) => { mod.exports = 42; }, "w")) !== 42) fail("require of a wrapper");
// Anything that is not a __commonJS wrapper is its own value: an ES module
// whose only export is a default function is not called.
const plain = { default: () => 42 };
if (rt.__require(plain) !== plain) fail("require of a default-only namespace");
const module = { x: 1, y: 2 };
if (rt.__require(module) !== module) fail("require of a namespace");
if (rt.__require(null) !== null || rt.__require(5) !== 5) fail("require of a JSON value");
// __toModule of a wrapper's namespace reaches module.exports, evaluated once
// and shared with require().
const t = rt.__toModule(ns);
if (t.default.v !== 1 || t.v !== 1 || calls !== 1 || t.__esModule !== true) fail("toModule of a wrapper");
const es = rt.__commonJS((mod, exports) => { exports.__esModule = true; exports.default = "d"; exports.n = 1; }, "e");
const e = rt.__toModule({ default: es });
if (e.default !== "d" || e.n !== 1) fail("toModule of an __esModule wrapper");
// A real module namespace passes through.
const self = await import("./__runtime.mjs");
if (rt.__toModule(self) !== self) fail("toModule of an ES namespace");
const f = rt.__name(function () {}, "nm");
if (f.name !== "nm" || Object.keys(f).length) fail("__name");
const again = rt.__commonJS((mod, exports) => { exports.k = (exports.k || 0) + 1; }, "mod");
if (again().k !== 1 || again().k !== 1) fail("commonJS re-runs on a fresh record");
console.log("ok");
)JS";
  std::string cmd = "node " + (dir / "check.mjs").string() + " > " + (dir / "out.txt").string() + " 2>&1";
  int rc = std::system(cmd.c_str());
  std::ifstream in(dir / "out.txt");
  std::string out((std::istreambuf_iterator<char>(in)), {});
  std::filesystem::remove_all(dir);
  EXPECT_EQ(rc, 0);
  // "ok" is printed by the script's last statement, so this also proves that it ran to its end.
  EXPECT_EQ(out, "ok\n");
}

}  // namespace
}  // namespace tolvik::bundler::runtime
