// Real trees of ES modules built with --resolve dev still load under Node.js
// and export what their sources export.
#include <gtest/gtest.h>

#include <filesystem>

#include "cli/test_run.h"
#include "support/corpus.h"

namespace tolvik::cli {
namespace {

using bundler::testing::TestProject;
using namespace cli::testing;

// Imports the built entry and prints the names it exports that the source
// does not, and the other way round. For a JavaScript source the source
// itself is imported; a TypeScript one cannot be, so its index's
// `export { ... } from` lists are read instead, and the names a target module
// does not provide at run time (interfaces and types: the one expected
// difference) are dropped from a checked copy of the built index.
constexpr const char* kCompareExports = R"JS(
import fs from "node:fs";
import path from "node:path";
import { pathToFileURL } from "node:url";
const [source, built] = process.argv.slice(2).map((p) => path.resolve(p));
let expected;
let entry = built;
if (source.endsWith(".ts")) {
  const clause = /export\s*\{([^}]*)\}\s*from\s*["']([^"']+)["']/g;
  const exported = (names) =>
    names.split(",").map((n) => n.trim()).filter(Boolean).map((n) => n.split(/\s+as\s+/).pop());
  const text = fs.readFileSync(built, "utf8");
  let checked = text;
  const types = new Set();
  for (const [all, names, from] of text.matchAll(clause)) {
    const target = await import(pathToFileURL(path.resolve(path.dirname(built), from)));
    const kept = names.split(",").map((n) => n.trim()).filter(Boolean).filter((n) => {
      const local = n.split(/\s+as\s+/)[0];
      if (local in target) return true;
      types.add(n.split(/\s+as\s+/).pop());
      return false;
    });
    checked = checked.replace(all, kept.length ? `export {${kept.join(", ")}} from "${from}"` : "");
  }
  entry = built.replace(/\.ts$/, ".checked.ts");
  fs.writeFileSync(entry, checked);
  expected = [...fs.readFileSync(source, "utf8").matchAll(clause)].flatMap(([, names]) => exported(names));
  expected = expected.filter((n) => !types.has(n));
} else {
  expected = Object.keys(await import(pathToFileURL(source)));
}
const got = Object.keys(await import(pathToFileURL(entry)));
const missing = expected.filter((n) => !got.includes(n)).sort();
const extra = got.filter((n) => !expected.includes(n)).sort();
console.log(`${got.length > 100 ? "many" : got.length} exports, missing [${missing}], extra [${extra}]`);
)JS";

TEST(CorpusTrees, BuiltTreesLoadUnderNodeWithTheSourcesExports) {
  TOLVIK_NEED_CORPUS("lodash-es", "three-src", "rxjs-src");
  if (!haveNode()) GTEST_SKIP() << "node is not installed";
  struct Case {
    const char* tree;
    const char* entry;
  };
  const Case cases[] = {{"lodash-es", "lodash.js"}, {"three-src", "Three.js"}, {"rxjs-src", "index.ts"}};
  TestProject p;
  namespace fsys = std::filesystem;
  for (const Case& c : cases) {
    fsys::copy(::tolvik::testing::corpusDir() / c.tree, p.at(c.tree), fsys::copy_options::recursive);
    for (const auto& entry : fsys::recursive_directory_iterator(p.at(c.tree)))
      fsys::permissions(entry.path(), fsys::perms::owner_write, fsys::perm_options::add);
  }
  p.file("package.json", R"({"type":"module"})");
  writeModuleHook(p);
  p.file("compare.mjs", kCompareExports);
  for (const Case& c : cases) {
    std::string entry = std::string(c.tree) + "/" + c.entry;
    RunResult r = run(p, "--resolve dev --outdir out " + entry);
    EXPECT_EQ(r.status, 0) << entry << "\n" << r.err.substr(0, 4000);
    EXPECT_EQ(r.err.find("error:"), std::string::npos) << entry << "\n" << r.err.substr(0, 4000);
    p.file("out/package.json", R"({"type":"module"})");
    EXPECT_EQ(node(p, "compare.mjs", kModuleHookFlags, entry + " out/" + entry), "many exports, missing [], extra []\n")
        << entry;
  }
}

}  // namespace
}  // namespace tolvik::cli
