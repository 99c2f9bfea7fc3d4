// Lowered code run under Node.js: the output must do what the input did.
// Each case is transpiled, written with the runtime module beside it, run,
// and its printed lines compared. Skipped when Node.js is not installed.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "js_parser/parse_test_support.h"

namespace tolvik::js_parser {
namespace {

using testing::Lang;

// A zero status from the shell means that node was found and ran. The redirection keeps its
// version line out of the test log.
bool haveNode() { return std::system("node --version > /dev/null 2>&1") == 0; }

// Owns one temporary directory per test. Modules go in through write() first, then run() starts
// node on one of them, and the destructor deletes the directory with everything the test put
// there.
struct NodeRun {
  std::filesystem::path dir;
  NodeRun() {
    // mkdtemp writes the generated suffix over the six X's in place, so the template has to be a
    // writable array and not a pointer to a literal.
    char tmpl[] = "/tmp/tolvik-lowering-XXXXXX";
    dir = mkdtemp(tmpl);
    // The .mjs ending makes Node load the runtime as an ES module, and its place beside the test
    // modules is what "./runtime.mjs" resolves to.
    std::filesystem::copy_file(std::filesystem::path(TOLVIK_SOURCE_DIR) / "src/bundler/runtime.embed.js",
                               dir / "runtime.mjs");
  }
  ~NodeRun() { std::filesystem::remove_all(dir); }

  // Transpiles the module as `name` (the runtime path filled in, as the
  // linker does) and returns false with a message when it does not parse.
  void write(const std::string& name, std::string_view code, Lang lang, Parser::Options options = {}) {
    auto parsed = testing::parse(code, lang, options, (dir / name).string());
    // ASSERT_TRUE leaves write() alone, not the test that called it: the test goes on to run()
    // without this module on disk.
    ASSERT_TRUE(parsed->ok && !parsed->log.hasErrors()) << name << "\n" << parsed->messages();
    std::string text = parsed->print(false);
    // The 10 characters replaced include both quotes. The search starts over from the front each
    // time and ends because the new text doesn't contain the placeholder.
    for (size_t at; (at = text.find("\"<RUNTIME\"")) != std::string::npos;) text.replace(at, 10, "\"./runtime.mjs\"");
    // The unnamed stream is destroyed at the end of the statement, which flushes and closes the
    // file before node can read it.
    std::ofstream(dir / name) << text;
  }

  std::string run(const std::string& main) {
    // Error output is merged into the result, so an exception in the lowered code shows up in the
    // failed comparison.
    std::string command = "cd " + dir.string() + " && node " + main + " 2>&1";
    std::string out;
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) return "<popen failed>";
    char buffer[4096];
    for (size_t n; (n = fread(buffer, 1, sizeof buffer, pipe)) > 0;) out.append(buffer, n);
    pclose(pipe);
    return out;
  }
};

TEST(LoweringUnderNode, TypeScriptEnumsNamespacesAndParameterProperties) {
  if (!haveNode()) GTEST_SKIP() << "node is not installed";
  NodeRun node;
  node.write("main.mjs", R"(
    enum Color { Red, Green = 5, Blue }
    enum Color { Black = Blue + 1 }
    enum Word { A = "a", B = A }
    namespace Shapes {
      export const sides = 4;
      export function area(w: number) { return w * w; }
      export namespace Inner { export let depth = sides + 1; }
    }
    namespace Shapes { export const again = sides; }
    class Point {
      constructor(public x: number, private readonly y: number) {}
      sum() { return this.x + this.y; }
    }
    class Point3 extends Point {
      constructor(x: number, public z: number) { super(x, 0); }
    }
    import type { Nothing } from "./nothing";
    let n: Nothing | undefined;
    console.log(Color.Red, Color.Green, Color.Blue, Color[6], Color.Black, Word.B);
    console.log(Shapes.sides, Shapes.area(3), Shapes.Inner.depth, Shapes.again);
    console.log(new Point(1, 2).sum(), new Point3(4, 5).z, new Point3(4, 5).sum(), n);
  )", Lang::ts);
  // Blue follows Green = 5 as 6, so Color[6] gives its name back, and Black = Blue + 1 in the
  // second block is 7. Point3(4, 5) passes 0 for y, hence sum() is 4 while z is 5. "./nothing" is
  // never written, so its type import has to be gone for node to start.
  EXPECT_EQ(node.run("main.mjs"), "0 5 6 Blue 7 a\n4 9 5 4\n3 5 4 undefined\n");
}

TEST(LoweringUnderNode, RequireCommonJSAndFolding) {
  if (!haveNode()) GTEST_SKIP() << "node is not installed";
  NodeRun node;
  // Three ways to export, through exports, module.exports and this, which must all reach the same
  // object.
  node.write("lib.mjs", "exports.twice = (x) => x * 2; module.exports.name = 'lib'; this.viaThis = true;", Lang::js);
  node.write("esm.mjs", "export const value = 42;", Lang::js);
  node.write("main.mjs", R"(
    const lib = require("./lib.mjs");
    const again = require("./lib.mjs");
    const { value } = require("./esm.mjs");
    if (false) { require("./missing.mjs"); }
    var x = 1;
    { var y = x + 1; }
    const z = typeof y === "number" && !0 ? y : 0;
    console.log(lib.twice(21), lib.name, lib.viaThis, lib === again, value, z, [1, 2].length === 2);
  )", Lang::js);
  // The file missing.mjs doesn't exist, so an import left over from the dead branch would fail. y
  // is 1 + 1 = 2 and its type test holds, so z is 2.
  EXPECT_EQ(node.run("main.mjs"), "42 lib true true 42 2 true\n");
}

TEST(LoweringUnderNode, JSXInBothRuntimes) {
  if (!haveNode()) GTEST_SKIP() << "node is not installed";
  NodeRun node;
  // A stand-in for the JSX runtime packages: each call prints its arguments.
  std::filesystem::create_directories(node.dir / "node_modules/react");
  // "type": "module" makes Node read the .js files as ES modules, and the "./jsx-runtime" entry
  // answers the import source set below.
  std::ofstream(node.dir / "node_modules/react/package.json")
      << R"({"name":"react","type":"module","exports":{".":"./index.js","./jsx-runtime":"./jsx.js"}})";
  std::ofstream(node.dir / "node_modules/react/index.js")
      << "export const Fragment = 'F'; export function createElement(t, p, ...c) { return {t, p, c}; }\n";
  // The s field tells which of the two functions was called: true marks an element with several
  // children.
  std::ofstream(node.dir / "node_modules/react/jsx.js")
      << "export function jsx(t, p, k) { return {t, p, k, s: false}; }\n"
         "export function jsxs(t, p, k) { return {t, p, k, s: true}; }\n";
  Parser::Options automatic;
  automatic.jsx.development = false;
  automatic.jsx.import_source = "react/jsx-runtime";
  automatic.jsx.function_name = "jsx";
  node.write("auto.mjs",
             "const A = 'A'; const p = {q: 1};\n"
             "console.log(JSON.stringify([<div/>, <A x=\"1\">t</A>, <><b/><i/></>, <a {...p} key=\"k\"/>, <a key=\"k\" {...p}/>]));",
             Lang::jsx, automatic);
  Parser::Options classic;
  classic.jsx.runtime = 2;
  // The module has a Fragment of its own: the empty element must still reach the package's 'F',
  // while the user's name keeps 'user'.
  node.write("classic.mjs", "const Fragment = 'user'; console.log(JSON.stringify([<div a={1}>x{2}</div>, <></>, Fragment]));",
             Lang::jsx, classic);
  // With the key after the spread, it arrives as the third argument of jsx. With the key before
  // it, the call goes to createElement, seen by the c list and the key left inside p.
  // JSON.stringify leaves out an undefined k.
  EXPECT_EQ(node.run("auto.mjs"),
            R"([{"t":"div","p":{},"s":false},{"t":"A","p":{"x":"1","children":"t"},"s":false},)"
            R"({"t":"F","p":{"children":[{"t":"b","p":{},"s":false},{"t":"i","p":{},"s":false}]},"s":true},)"
            R"({"t":"a","p":{"q":1},"k":"k","s":false},{"t":"a","p":{"q":1,"key":"k"},"c":[]}])"
            "\n");
  EXPECT_EQ(node.run("classic.mjs"), R"([{"t":"div","p":{"a":1},"c":["x",2]},{"t":"F","p":null,"c":[]},"user"])" "\n");
}

}  // namespace
}  // namespace tolvik::js_parser
