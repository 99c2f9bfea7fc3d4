// ES modules and CommonJS files meet in a dev build: each case is a small
// project built with --resolve dev whose output runs under Node.js.
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "bundler/runtime.h"
#include "cli/test_run.h"

namespace tolvik::cli {
namespace {

using bundler::testing::TestProject;
using namespace cli::testing;

// Checks generated JavaScript by executing it rather than by comparing its text alone. A test
// writes sources into a temporary project, runs the command line on them, checks the status, then
// gives the output to Node.js and compares what it prints with an exact string. The first test
// walks a table over one shared set of packages; the later ones lay out their own projects for the
// runtime helpers, import paths and the packed bundle. Each test is skipped when Node.js is
// absent, and files that only Node.js needs are added after the build.
struct InteropCase {
  const char* name;
  // Written after the shared packages, so a case lists just its own sources. The command names
  // src/main.js as the entry, so a case without it cannot build.
  std::vector<std::pair<const char*, const char*>> files;  // src/main.js among them
  // Compared as a whole string, so the final newline counts.
  const char* prints;
};

// CommonJS packages (no "type" field) and an ES package without one.
const std::vector<std::pair<const char*, const char*>> kPackages = {
    {"node_modules/plain/package.json", R"({"name":"plain","version":"1.0.0"})"},
    {"node_modules/plain/index.js",
     "globalThis.runs = (globalThis.runs || 0) + 1;\n"
     "module.exports = function greet(n) { return 'hi ' + n; };\n"
     "module.exports.extra = 'x';\n"},
    {"node_modules/flagged/package.json", R"({"name":"flagged","version":"1.0.0","main":"lib.js"})"},
    {"node_modules/flagged/lib.js",
     "Object.defineProperty(exports, '__esModule', { value: true });\n"
     "exports.default = 'the default';\nexports.named = 'a name';\n"},
    {"node_modules/esnotype/package.json", R"({"name":"esnotype","version":"1.0.0","main":"index.js"})"},
    {"node_modules/esnotype/index.js",
     "import { Later } from './later.js';\n"
     "export default function f() { return 'not called'; }\n"
     "export let count = 0;\nexport function bump() { count++; }\n"
     "export function make() { return new Later().name; }\n"},
    {"node_modules/esnotype/later.js",
     "import { bump } from './index.js';\nexport class Later { get name() { bump(); return 'later'; } }\n"},
    {"node_modules/helpers/package.json", R"({"name":"helpers","version":"1.0.0"})"},
    {"node_modules/helpers/count.js", "globalThis.counted = (globalThis.counted || 0) + 1;\nexports.n = globalThis.counted;\n"},
    {"node_modules/helpers/needs.js",
     "const es = require('./es.js');\nconst data = require('./data.json');\n"
     "module.exports = { es, data };\n"},
    {"node_modules/helpers/es.js", "export const x = 1;\nexport default 'es default';\n"},
    {"node_modules/helpers/data.json", R"({"k": [1, "two"]})"},
};

const InteropCase kCases[] = {
    {"default import of module.exports",
     {{"src/main.js", "import greet from 'plain';\nconsole.log(greet('you'), greet.extra);\n"}},
     "hi you x\n"},
    {"named and namespace imports of module.exports",
     {{"src/main.js",
       "import { extra } from 'plain';\nimport * as ns from 'plain';\n"
       "console.log(extra, ns.default('ns'), ns.extra, globalThis.runs);\n"}},
     "x hi ns x 1\n"},
    {"__esModule: the default is exports.default",
     {{"src/main.js",
       "import d, { named } from 'flagged';\nimport * as ns from 'flagged';\n"
       "console.log(d, named, ns.default, ns.named);\n"}},
     "the default a name the default a name\n"},
    {"an ES file of a package without a type binds what it exports",
     {{"src/main.js",
       "import f, { count, bump, make } from 'esnotype';\n"
       "console.log(typeof f, f(), count); bump(); console.log(count, make(), count);\n"}},
     "function not called 0\n1 later 2\n"},
    {"require of an ES module, of JSON, of a CommonJS file twice",
     {{"src/main.js",
       "import needs from 'helpers/needs.js';\nimport c1 from 'helpers/count.js';\n"
       "const c2 = require('helpers/count.js');\n"
       "console.log(needs.es.x, needs.es.default, JSON.stringify(needs.data), c1.n, c2.n, c1 === c2);\n"}},
     "1 es default {\"k\":[1,\"two\"]} 1 1 true\n"},
    {"import() of a CommonJS file",
     {{"src/main.js",
       "const m = await import('plain');\nconst f = await import('flagged');\n"
       "console.log(m.default('dyn'), m.extra, f.default, f.named);\n"}},
     "hi dyn x the default a name\n"},
    {"a bare import runs the file, once",
     {{"src/main.js", "import 'plain';\nimport greet from 'plain';\nconsole.log(globalThis.runs, greet('b'));\n"}},
     "1 hi b\n"},
    {"a require() or import() in a try that does not resolve fails there, quietly",
     {{"src/main.js",
       "let seen = 'loaded';\ntry { require('not-installed'); } catch (e) { seen = 'caught ' + e.name; }\n"
       "try { await import('not-installed-either'); } catch (e) { seen += ', caught'; }\nconsole.log(seen);\n"}},
     "caught ReferenceError, caught\n"},
    {"an imported name re-exported",
     {{"src/main.js", "import { extra, hello } from './again.js';\nconsole.log(extra, hello);\n"},
      {"src/again.js", "import greet, { extra } from 'plain';\nconst hello = greet('re');\nexport { extra, hello };\n"}},
     "x hi re\n"},
};

TEST(Interop, ImportsAndRequiresAcrossModuleKindsRunUnderNode) {
  if (!haveNode()) GTEST_SKIP() << "node is not installed";
  for (const InteropCase& c : kCases) {
    // A new project for each case keeps one case's output from satisfying another's imports.
    TestProject p;
    for (const auto& [path, text] : kPackages) p.file(path, text);
    for (const auto& [path, text] : c.files) p.file(path, text);
    RunResult r = run(p, "--resolve dev --outdir out src/main.js");
    EXPECT_EQ(r.status, 0) << c.name << "\n" << r.err;
    // A successful status is not enough: the word "error" anywhere on standard error fails the
    // case. This is what holds the unresolved require() and import() inside a try to being quiet.
    EXPECT_EQ(r.err.find("error"), std::string::npos) << c.name << "\n" << r.err;
    // Node.js takes a .js file's module kind from the nearest package.json, and the built files
    // are ES modules.
    p.file("out/package.json", R"({"type":"module"})");
    // Goes together with kModuleHookFlags below; the hook has to be on disk before Node.js starts.
    writeModuleHook(p);
    EXPECT_EQ(node(p, "out/src/main.js", kModuleHookFlags), c.prints) << c.name << "\n" << slurp(p.at("out/src/main.js"));
  }
}

// Output that uses a runtime helper loads as written, in every mode: the
// helpers are imported from a __runtime.js the run wrote, or defined in code
// printed to standard output.
TEST(Interop, RuntimeHelpersAreThereInEveryMode) {
  if (!haveNode()) GTEST_SKIP() << "node is not installed";
  struct Case {
    const char* args;
    // Also selects the check: with a name, the written __runtime.js is compared too.
    const char* runs;  // the output file Node runs; empty: standard output
  };
  // With --resolve disable imports are not followed, so the second case names dep.js as an entry
  // as well; otherwise out/main.js would import a file that was never written. The third case
  // leaves --resolve at its default.
  const Case cases[] = {
      {"--resolve disable main.js", ""},
      {"--resolve disable --outdir out main.js dep.js", "out/main.js"},
      {"main.js", ""},
      {"--resolve dev --outdir out main.js", "out/main.js"},
  };
  for (const Case& c : cases) {
    TestProject p;
    // require() in an ES file: a __require call at the top level.
    p.file("main.js", "import { v } from './dep.js';\nconst dep = require('./dep.js');\nconsole.log(v, dep.v);\n");
    p.file("dep.js", "export const v = 'dep';\n");
    // Placed at the root, it covers both stdout.js and the files under out, since Node.js looks
    // upwards for the nearest package.json.
    p.file("package.json", R"({"type":"module"})");
    RunResult r = run(p, c.args);
    EXPECT_EQ(r.status, 0) << c.args << "\n" << r.err;
    std::string file = c.runs;
    if (file.empty()) {
      // Saved beside the sources so that a './dep.js' left in the printed code still finds dep.js.
      file = "stdout.js";
      p.file(file, r.out);
    } else {
      // The file must match the built-in runtime text byte for byte.
      EXPECT_EQ(slurp(p.at("out/__runtime.js")), std::string(bundler::runtime::text())) << c.args;
    }
    EXPECT_EQ(node(p, file), "dep dep\n") << c.args << "\n" << slurp(p.at(file));
    EXPECT_EQ(r.out.find("<RUNTIME"), std::string::npos) << c.args;
  }
}

// Every import of a dev build names something that loads: a file the build
// wrote (also when a public URL maps extensions), a data URL as written, a
// directory's index, or, for a file a "browser" map disables, an empty module.
TEST(Interop, ImportPathsNameWhatLoads) {
  if (!haveNode()) GTEST_SKIP() << "node is not installed";
  TestProject p;
  p.file("src/main.js",
         "import { hi } from './greet.jsx';\nimport data from './data.json';\nimport dir from './dir/';\n"
         "import 'data:text/javascript,console.log(\"from a data URL\")';\nimport side from 'sided';\n"
         "console.log(hi(), data.k, dir, side);\n");
  p.file("src/greet.jsx", "export const hi = () => 'hi';\n");
  p.file("src/data.json", R"({"k": 7})");
  // A decoy: './dir/' ends in a slash and so must reach src/dir/index.js, not this file.
  p.file("src/dir.js", "export default 'the file beside';\n");
  p.file("src/dir/index.js", "export default 'the index';\n");
  p.file("node_modules/sided/package.json",
         R"({"name":"sided","version":"1.0.0","main":"index.js","browser":{"./node.js":false}})");
  // Prints what the disabled file turned into: an empty module gives typeof "object" and 0 keys,
  // hence "object 0".
  p.file("node_modules/sided/index.js",
         "const node = require('./node.js');\nmodule.exports = 'browser side, ' + typeof node + ' ' + Object.keys(node).length;\n");
  // Throws if it is ever evaluated, so a build that ignores the browser map fails when run.
  p.file("node_modules/sided/node.js", "throw new Error('the node-only file ran');\n");

  RunResult r = run(p, "--resolve dev --outdir out src/main.js");
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_FALSE(exists(p.at("out/node_modules/sided/node.js")));
  p.file("out/package.json", R"({"type":"module"})");
  writeModuleHook(p);
  // The data URL's line comes first because imported modules are evaluated before the body of
  // main.js.
  EXPECT_EQ(node(p, "out/src/main.js", kModuleHookFlags), "from a data URL\nhi 7 the index browser side, object 0\n")
      << slurp(p.at("out/src/main.js"));

  RunResult scan = run(p, "--scan src/main.js");
  // Keeps only the text from "scan_results" on. If that key is missing, find() gives npos, and
  // min() turns it into the string's length, so substr() returns an empty string instead of
  // throwing.
  std::string reached = scan.out.substr(std::min(scan.out.find("\"scan_results\""), scan.out.size()));
  // Must stay beside the two checks below, which would also pass on an empty string.
  EXPECT_NE(reached.find("sided/index.js"), std::string::npos) << scan.out;
  EXPECT_EQ(reached.find("sided/node.js"), std::string::npos) << scan.out;
  EXPECT_EQ(reached.find("data:"), std::string::npos) << scan.out;

  // With a public URL an import names the output by its mapped extension,
  // and the file is written under that name.
  RunResult pub = run(p, "--resolve dev --public-url /app/ --outdir pub src/main.js");
  EXPECT_EQ(pub.status, 0) << pub.err;
  std::string main = slurp(p.at("pub/src/main.js"));
  // greet.jsx and data.json both appear with .js, while dir/index.js keeps its name. Each is
  // checked twice, as an import in main.js and as a file on disk.
  for (const char* name : {"src/greet.js", "src/data.js", "src/dir/index.js"}) {
    EXPECT_NE(main.find(std::string("\"/app/") + name + "\""), std::string::npos) << name << "\n" << main;
    EXPECT_TRUE(exists(p.at(std::string("pub/") + name))) << name;
  }
  // The data URL gets no /app/ prefix and keeps its text exactly.
  EXPECT_NE(main.find("import 'data:text/javascript,console.log(\"from a data URL\")';"), std::string::npos) << main;
}

// The code region of node_modules.jsbundle is one ES module: the runtime,
// then every module in a __commonJS wrapper, none of which runs on import.
TEST(Interop, PrintedBundleIsAModuleThatLoads) {
  if (!haveNode()) GTEST_SKIP() << "node is not installed";
  TestProject p;
  p.file("app.js", "import { hi } from 'cj';\nimport es from 'es';\nconsole.log(hi(), es);\n");
  p.file("node_modules/cj/package.json", R"({"name":"cj","version":"1.0.0"})");
  p.file("node_modules/cj/index.js", "const es = require('es');\nexports.hi = () => 'hi ' + es.name;\n");
  p.file("node_modules/es/package.json", R"({"name":"es","version":"2.0.0","type":"module"})");
  // Gathers export forms that the wrapper has to rewrite: a star export, an unnamed default
  // function and an alias. The wrappers are not called here, so this shows that the result parses,
  // not what it exports.
  p.file("node_modules/es/index.js",
         "import { helper } from './helper.js';\nexport * from './helper.js';\nexport const name = helper();\n"
         "export default function () { return name; }\nexport { name as alias };\n");
  p.file("node_modules/es/helper.js", "export function helper() { return 'es'; }\nexport default class {}\n");
  // Creates the tmp directory that TMPDIR names before the pack starts.
  p.file("tmp/.keep", "");
  RunResult packed = run(p, "--jsbundle app.js", "TMPDIR='" + p.at("tmp") + "'");
  ASSERT_EQ(packed.status, 0) << packed.err;
  // A .jsbundle given as the entry is printed to standard output instead of being built.
  RunResult printed = run(p, "node_modules.jsbundle");
  ASSERT_EQ(printed.status, 0) << printed.err;
  p.file("bundle.mjs", printed.out);
  // --check parses without running, so a good file prints nothing. The .mjs name makes it an ES
  // module with no package.json.
  EXPECT_EQ(node(p, "bundle.mjs", "--check"), "");
  p.file("load.mjs", "const m = await import('./bundle.mjs');\nconsole.log(Object.keys(m).join());\n");
  // The keys of a module namespace are sorted, so the order of exports in the runtime does not
  // matter. The list is exact: a helper added to or dropped from the exports changes it.
  EXPECT_EQ(node(p, "load.mjs"), "__commonJS,__esModule,__markAsModule,__name,__reExport,__require,__toModule\n")
      << printed.out;
}

}  // namespace
}  // namespace tolvik::cli
