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

struct InteropCase {
  const char* name;
  std::vector<std::pair<const char*, const char*>> files;  // src/main.js among them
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
    {"an imported name re-exported",
     {{"src/main.js", "import { extra, hello } from './again.js';\nconsole.log(extra, hello);\n"},
      {"src/again.js", "import greet, { extra } from 'plain';\nconst hello = greet('re');\nexport { extra, hello };\n"}},
     "x hi re\n"},
};

TEST(Interop, ImportsAndRequiresAcrossModuleKindsRunUnderNode) {
  if (!haveNode()) GTEST_SKIP() << "node is not installed";
  for (const InteropCase& c : kCases) {
    TestProject p;
    for (const auto& [path, text] : kPackages) p.file(path, text);
    for (const auto& [path, text] : c.files) p.file(path, text);
    RunResult r = run(p, "--resolve dev --outdir out src/main.js");
    EXPECT_EQ(r.status, 0) << c.name << "\n" << r.err;
    EXPECT_EQ(r.err.find("error"), std::string::npos) << c.name << "\n" << r.err;
    p.file("out/package.json", R"({"type":"module"})");
    // Outputs keep their extension: a JSON module is JavaScript in a .json
    // file, which Node loads as a module through this hook.
    p.file("json-as-module.mjs",
           "export async function load(url, context, next) {\n"
           "  if (!url.endsWith('.json')) return next(url, context);\n"
           "  const { readFile } = await import('node:fs/promises');\n"
           "  return { format: 'module', source: await readFile(new URL(url)), shortCircuit: true };\n"
           "}\n");
    EXPECT_EQ(node(p, "out/src/main.js", "--no-warnings --loader ./json-as-module.mjs"), c.prints) << c.name << "\n" << slurp(p.at("out/src/main.js"));
  }
}

// Output that uses a runtime helper loads as written, in every mode: the
// helpers are imported from a __runtime.js the run wrote, or defined in code
// printed to standard output.
TEST(Interop, RuntimeHelpersAreThereInEveryMode) {
  if (!haveNode()) GTEST_SKIP() << "node is not installed";
  struct Case {
    const char* args;
    const char* runs;  // the output file Node runs; empty: standard output
  };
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
    p.file("package.json", R"({"type":"module"})");
    RunResult r = run(p, c.args);
    EXPECT_EQ(r.status, 0) << c.args << "\n" << r.err;
    std::string file = c.runs;
    if (file.empty()) {
      file = "stdout.js";
      p.file(file, r.out);
    } else {
      EXPECT_EQ(slurp(p.at("out/__runtime.js")), std::string(bundler::runtime::text())) << c.args;
    }
    EXPECT_EQ(node(p, file), "dep dep\n") << c.args << "\n" << slurp(p.at(file));
    EXPECT_EQ(r.out.find("<RUNTIME"), std::string::npos) << c.args;
  }
}

}  // namespace
}  // namespace tolvik::cli
