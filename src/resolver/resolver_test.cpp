/*
 * Checks import resolution against fixture trees on disk. Tables of source directory, import text,
 * kind and expected answer run through a Tree, which prints each result as one string relative to
 * its root. Tests that need details the string leaves out, such as the package name, module type
 * or case difference, call the resolver directly. A tree keeps one directory cache and one log for
 * its whole life, so later lookups run on what earlier ones cached, and a log count covers all
 * calls made before it.
 */
#include "resolver/resolver.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "resolver/test_tree.h"

namespace tolvik::resolver {
namespace {

using testing::Tree;

struct Case {
  const char* from;
  const char* import_path;
  ImportKind kind;
  const char* want;
};

// Runs the rows in order on one tree, so they share its caches. A failed row does not stop the
// ones after it, and the message names the import that failed.
void runTable(Tree& tree, const std::vector<Case>& cases) {
  for (const auto& c : cases) {
    EXPECT_EQ(tree.resolve(c.from, c.import_path, c.kind), c.want) << "import \"" << c.import_path << "\" from " << c.from;
  }
}

constexpr auto stmt = ImportKind::stmt;
constexpr auto req = ImportKind::require;

TEST(Resolver, RelativeAndAbsolutePaths) {
  Tree tree("basic");
  // Held in a named string because the rows store a bare char pointer into it, which must stay
  // valid until runTable returns.
  std::string abs_a = tree.abs("src/a");
  runTable(tree, {
      {"src", "./a", stmt, "src/a.ts"},            // .ts comes before .js
      {"src", "./a.js", stmt, "src/a.js"},         // the exact name wins over the rewrite
      {"src", "./c.js", stmt, "src/c.ts"},         // .js written for a TypeScript file
      {"src", "./d.jsx", stmt, "src/d.tsx"},
      {"src", "./b", stmt, "src/b.js"},
      {"src", "./data.json", stmt, "src/data.json"},
      {"src", "./dir", stmt, "src/dir/index.js"},
      {"src", "./dir/", stmt, "src/dir/index.js"},
      {"src", "./lib", stmt, "src/lib.js"},        // a file beats a directory of the same name
      {"src", "./lib/", stmt, "src/lib/index.js"}, // but a trailing "/" names the directory
      {"src/lib", ".", stmt, "src/lib/index.js"},  // and so do "." and ".."
      {"src", "./lib/.", stmt, "src/lib/index.js"},
      {"src", "./onlyjson", stmt, "src/onlyjson/index.json"},
      {"src", "../src/./a", stmt, "src/a.ts"},
      {"src/dir", "..", stmt, "ModuleNotFound"},   // src has no index
      {"src", "./missing", stmt, "ModuleNotFound"},  // even though node_modules/missing exists
      {"src", "./dir.ts", stmt, "ModuleNotFound"},   // a directory is not a file
      {"src", "./nowhere/a", stmt, "ModuleNotFound"},
      {"src", "./a.ts/x", stmt, "ModuleNotFound"},   // a file used as a directory
      {"<none>", "./a", stmt, "MissingResolveDir"},
      {"src", abs_a.c_str(), stmt, "src/a.ts"},
      {"<none>", abs_a.c_str(), stmt, "MissingResolveDir"},
  });
  // A failed lookup is an answer to the caller and not a log entry, so the ModuleNotFound and
  // MissingResolveDir rows must leave the log without errors.
  EXPECT_EQ(tree.log.errors, 0u);
}

// The tree holds both.ts and Both.ts side by side, so each spelling must find its own file. Case
// folding comes in when no exact name fits, and the answer then uses the spelling on disk.
TEST(Resolver, ExactCaseFirstAndCaseFoldedNamesAsOnDisk) {
  Tree tree("basic");
  runTable(tree, {
      {"src", "./both", stmt, "src/both.ts"},
      {"src", "./Both", stmt, "src/Both.ts"},
      {"src", "./upper", stmt, "src/Upper.ts"},   // only a case-folded match: the name on disk
      {"src", "./UPPER.ts", stmt, "src/Upper.ts"},
      {"src", "./A.JS", stmt, "src/a.js"},        // no rewrite for ".JS"
  });
  auto r = tree.resolver.resolve(tree.abs("src"), "./upper", stmt);
  ASSERT_TRUE(r.ok());
  ASSERT_TRUE(r->different_case.has_value());
  // The query is the file name that was tried, with the extension already added to "upper"; actual
  // is the name found in the directory.
  EXPECT_EQ(r->different_case->query, "upper.ts");
  EXPECT_EQ(r->different_case->actual, "Upper.ts");
  // "./Both" matches a file exactly, so no difference is reported although both.ts would match it
  // once folded.
  auto exact = tree.resolver.resolve(tree.abs("src"), "./Both", stmt);
  ASSERT_TRUE(exact.ok());
  EXPECT_FALSE(exact->different_case.has_value());
  // Every answer names a file that exists as written.
  for (const char* p : {"./upper", "./UPPER.ts", "./A.JS", "./both"}) {
    auto found = tree.resolver.resolve(tree.abs("src"), p, stmt);
    ASSERT_TRUE(found.ok()) << p;
    EXPECT_TRUE(std::filesystem::is_regular_file(std::string(found->path_pair.primary.text))) << p;
  }
}

// The search goes upward from the source directory: from src, "near" is found in src/node_modules,
// while from style it is found in the root's node_modules. "loose" shows that a plain file
// directly inside node_modules can answer a bare import too.
TEST(Resolver, BarePackages) {
  Tree tree("basic");
  runTable(tree, {
      {"src", "react", stmt, "node_modules/react/index.js"},
      {"src/dir", "react/jsx-runtime", stmt, "node_modules/react/jsx-runtime.js"},
      {"src", "near", stmt, "src/node_modules/near/index.js"},  // nearer node_modules wins
      {"<none>", "near", stmt, "MissingResolveDir"},
      {"style", "near", stmt, "node_modules/near/index.js"},
      {"src", "maindir", stmt, "node_modules/maindir/lib/index.js"},
      {"src", "nomain", stmt, "node_modules/nomain/index.js"},
      {"src", "nopkg", stmt, "node_modules/nopkg/index.js"},
      {"src", "@scope/pkg", stmt, "node_modules/@scope/pkg/main.js"},
      {"src", "@scope/pkg/sub", stmt, "node_modules/@scope/pkg/sub.js"},
      {"src", "loose", stmt, "node_modules/loose.js"},
      {"src", "not-installed", stmt, "ModuleNotFound"},
      {"src", "..x", stmt, "ModuleNotFound"},
      {"src", ".x", stmt, "ModuleNotFound"},
      {"src", "nested", stmt, "node_modules/nested/node_modules/inner/x.js"},
  });
}

TEST(Resolver, PackageNameAndVersionOfResults) {
  Tree tree("basic");
  struct Want {
    const char* import_path;
    std::optional<std::string_view> name;
    std::optional<std::string_view> version;
  };
  // A package entered through its main file or index brings its name and version along. A file
  // named by subpath, such as "react/jsx-runtime", has neither here, because this tree runs with
  // cache_files on.
  for (const Want& w : std::vector<Want>{
           {"react", "react", "18.0.0"},
           {"nomain", "nomain", "2.0.0"},  // index of a package without main fields
           {"nopkg", std::nullopt, std::nullopt},
           {"react/jsx-runtime", std::nullopt, std::nullopt},  // plain file hit, caching variant
       }) {
    auto r = tree.resolver.resolve(tree.abs("src"), w.import_path, stmt);
    ASSERT_TRUE(r.ok()) << w.import_path;
    EXPECT_EQ(r->package_json_name, w.name) << w.import_path;
    EXPECT_EQ(r->package_json_version, w.version) << w.import_path;
    // This holds for the rows without a package name too, so it must not depend on a package.json
    // having been found.
    EXPECT_TRUE(r->is_from_node_modules) << w.import_path;
  }
  auto rel = tree.resolver.resolve(tree.abs("src"), "./a", stmt);
  ASSERT_TRUE(rel.ok());
  EXPECT_FALSE(rel->is_from_node_modules);
}

TEST(Resolver, NonCachingVariantTagsPlainFilesWithTheirPackage) {
  // The last argument turns cache_files off. In this variant "react/jsx-runtime" reports the
  // package "react", where the same import in the test above reports none.
  Tree tree("basic", ResolverOptions::forPlatform(Platform::browser), false);
  struct Want {
    const char* import_path;
    std::optional<std::string_view> name;
  };
  for (const Want& w : std::vector<Want>{
           {"react/jsx-runtime", "react"},
           {"nested/node_modules/inner/x", "inner"},  // the last node_modules counts
           {"loose", std::nullopt},                   // no package directory
           {"@scope/pkg/sub", "@scope/pkg"},          // a scoped package is two segments deep
       }) {
    auto r = tree.resolver.resolve(tree.abs("src"), w.import_path, stmt);
    ASSERT_TRUE(r.ok()) << w.import_path;
    EXPECT_EQ(r->package_json_name, w.name) << w.import_path;
  }
}

// With the default list, importing "dual" takes esm.js from "module" and keeps cjs.js from "main"
// as the secondary path, while a require goes straight to cjs.js. "esmonly" falls back to its
// index.js for the secondary path, and "esmnoindex" has nothing to fall back to, so its answer is
// a single path.
TEST(Resolver, MainFieldsPerPlatformAndTheModuleMainPair) {
  Tree node("basic", ResolverOptions::forPlatform(Platform::node));
  runTable(node, {
      {"src", "dual", stmt, "node_modules/dual/esm.js | node_modules/dual/cjs.js"},
      {"src", "dual", req, "node_modules/dual/cjs.js"},
      {"src", "esmonly", stmt, "node_modules/esmonly/esm.js | node_modules/esmonly/index.js"},
      {"src", "esmnoindex", stmt, "node_modules/esmnoindex/esm.js"},
      {"src", "brstring", stmt, "node_modules/brstring/m.js | node_modules/brstring/c.js"},
      // The same directory by a relative path, from two directories and by
      // both kinds of import: each kind keeps its own answer.
      {"src", "../node_modules/dual", stmt, "node_modules/dual/esm.js | node_modules/dual/cjs.js"},
      {"src", "../node_modules/dual", req, "node_modules/dual/cjs.js"},
      {"src/dir", "../../node_modules/dual", req, "node_modules/dual/cjs.js"},
      {"src/dir", "../../node_modules/dual", stmt, "node_modules/dual/esm.js | node_modules/dual/cjs.js"},
  });
  Tree browser("basic", ResolverOptions::forPlatform(Platform::browser));
  runTable(browser, {
      {"src", "brstring", stmt, "node_modules/brstring/b.js"},  // a "browser" string is a main field
      {"src", "dual", req, "node_modules/dual/cjs.js"},
  });
  ResolverOptions given = ResolverOptions::forPlatform(Platform::node);
  // With the flag off there is no pairing and no special case for require: both kinds of import of
  // "dual" get esm.js alone.
  given.main_fields_are_default = false;  // the same names, but given by the user
  Tree user("basic", given);
  runTable(user, {
      {"src", "dual", stmt, "node_modules/dual/esm.js"},
      {"src", "dual", req, "node_modules/dual/esm.js"},
  });
  ResolverOptions main_only = ResolverOptions::forPlatform(Platform::node);
  // "module" is no longer in the list, so "dual" enters through cjs.js, and "esmonly", whose
  // esm.js is now out of reach, ends at its index.js.
  main_only.main_fields = {"main"};
  main_only.main_fields_are_default = false;
  Tree mains("basic", main_only);
  runTable(mains, {{"src", "dual", stmt, "node_modules/dual/cjs.js"}, {"src", "esmonly", stmt, "node_modules/esmonly/index.js"}});
}

TEST(Resolver, ExtensionOrderIsTheConfiguredOne) {
  ResolverOptions opts = ResolverOptions::forPlatform(Platform::browser);
  // With .js ahead of .ts, "./a" finds a.js, the reverse of the default order. Leaving out .json
  // also hides the index.json of "onlyjson", so the order applies to index files as well.
  opts.extension_order = {".js", ".ts"};
  Tree tree("basic", opts);
  runTable(tree, {
      {"src", "./a", stmt, "src/a.js"},
      {"src", "./d", stmt, "ModuleNotFound"},        // .tsx is not configured
      {"src", "./d.jsx", stmt, "src/d.tsx"},         // the rewrite ignores the order
      {"src", "./onlyjson", stmt, "ModuleNotFound"},
  });
}

TEST(Resolver, ExternalsAndImplicitExternals) {
  ResolverOptions opts = ResolverOptions::forPlatform(Platform::browser);
  // A name in this set covers its subpaths, and the answer is cut back to the name: "react/a/b"
  // gives external:react. The name must end at a "/" or at the end of the import, so "reactive" is
  // not covered.
  opts.external.node_modules = {"react", "@scope/pkg"};
  opts.external.patterns = {{"", ".css"}, {"icons/", ""}};
  Tree tree("basic", opts);
  std::string abs_ext = tree.abs("src/b.js");
  ResolverOptions with_abs = opts;
  with_abs.external.abs_paths = {abs_ext, "/abs/external.js"};
  // Shares the tree's file system, directory cache and log, and differs from the tree's own
  // resolver in its absolute external paths alone.
  NewResolver r2(with_abs, tree.fs, tree.cache, tree.log, true);
  runTable(tree, {
      {"src", "react", stmt, "external:react"},
      {"src", "react/jsx-runtime", stmt, "external:react"},
      {"src", "react/a/b", stmt, "external:react"},
      {"src", "reactive", stmt, "ModuleNotFound"},
      {"src", "@scope/pkg/sub", stmt, "external:@scope/pkg"},
      {"src", "./a/b.css", stmt, "external:./a/b.css"},
      {"src", "./a/b.js", stmt, "ModuleNotFound"},
      {"src", "icons/x.svg", stmt, "external:icons/x.svg"},
      {"src", "http://x.test/a.js", stmt, "external:http://x.test/a.js"},
      {"src", "https://x.test/a.js", req, "external:https://x.test/a.js"},
      {"src", "//cdn.test/a.js", ImportKind::dynamic, "external://cdn.test/a.js"},
      {"<none>", "https://x.test/a.js", stmt, "external:https://x.test/a.js"},  // no directory needed
      {"src", "http:/", stmt, "ModuleNotFound"},  // too short to be a URL
      {"src", "#main", ImportKind::url, "external:#main"},
      {"src", "#main", stmt, "ModuleNotFound"},
      {"src", "#main", ImportKind::at, "external:#main"},
  });
  // Tree::resolve goes to the tree's own resolver, so the answers of r2 are passed to show by
  // hand.
  auto show = [&](std::string_view from, std::string_view p) { return tree.show(r2.resolve(tree.abs(from), p, stmt)); };
  // The import is relative but the rule is absolute: "./b.js" from src has to be joined to its
  // full path before it can match abs_ext.
  EXPECT_EQ(show("src", "./b.js"), "external:src/b.js");
  EXPECT_EQ(show("src", "/abs/external.js"), "external:/abs/external.js");
  auto implicit = tree.resolver.resolve(tree.abs("src"), "https://x.test/a.js", stmt);
  // An external URL is known to be an ES module, while a package made external by name leaves its
  // module type open.
  EXPECT_EQ(implicit->module_type, ModuleType::esm);
  auto by_name = tree.resolver.resolve(tree.abs("src"), "react", stmt);
  EXPECT_EQ(by_name->module_type, ModuleType::unknown);
}

TEST(Resolver, ExternalResultsOwnTheirText) {
  Tree tree("basic");
  std::optional<Result> kept;
  {
    std::string path = "https://x.test/" + std::string(64, 'a') + ".js";
    auto r = tree.resolver.resolve(tree.abs("src"), path, stmt);
    ASSERT_TRUE(r.ok());
    kept = *r;  // a copy outlives the import text it came from
    // Overwrites the import text, which is then freed at the end of the block. A result that
    // merely viewed it would show "#" characters or read freed memory in the checks below.
    std::fill(path.begin(), path.end(), '#');
  }
  EXPECT_EQ(kept->path_pair.primary.text, "https://x.test/" + std::string(64, 'a') + ".js");
  // The parsed name is read after the source string is gone as well, so it must not lean on that
  // string either.
  EXPECT_EQ(kept->path_pair.primary.name.ext, ".js");
}

TEST(Resolver, DataURLs) {
  Tree tree("basic");
  runTable(tree, {
      {"src", "data:text/javascript;base64,AAAA", stmt, "dataurl:data:text/javascript;base64,AAAA"},
      {"src", "data:text/javascript;charset=utf-8,x", stmt, "dataurl:data:text/javascript;charset=utf-8,x"},
      {"src", "data:application/json,{}", stmt, "dataurl:data:application/json,{}"},
      {"src", "data:image/png;base64,AAAA", stmt, "external:dataurl:data:image/png;base64,AAAA"},
      {"src", "data:text/css", stmt, "ModuleNotFound"},  // no comma: an ordinary bare path
      {"<none>", "data:text/css,a{}", ImportKind::at, "dataurl:data:text/css,a{}"},
  });
}

// A url import written without "./" is tried as a file in the stylesheet's directory and then as a
// package, which is how "near" is found. The same "logo.png" in a statement is a package name and
// misses.
TEST(Resolver, CssUrlTriesTheFileBesideTheStylesheetFirst) {
  Tree tree("basic");
  runTable(tree, {
      {"style", "logo.png", ImportKind::url, "style/logo.png"},
      {"style", "near", ImportKind::url, "node_modules/near/index.js"},
      {"style", "logo.png", stmt, "ModuleNotFound"},
      {"style", "", ImportKind::url, "ModuleNotFound"},
  });
}

// On the browser platform a package's map can send a path to another file, disable it with false,
// or leave it alone with true. A disabled import still succeeds and keeps a path, marked as
// disabled, so callers must check that mark before loading the file. The map applies to bare names
// as well: inside "swap", the import "real" ends at shim.js.
TEST(Resolver, BrowserMaps) {
  Tree tree("browser");
  runTable(tree, {
      {"", "./index.js", stmt, "index.js (disabled)"},
      {"", "./index", stmt, "index (disabled)"},  // the path as joined, nothing loaded,
      {"lib", "./node.js", stmt, "lib/browser.js"},
      {"lib", "./node", stmt, "lib/browser.js"},
      {"lib", "./remap", stmt, "lib/target.js"},
      {"lib", "./other", stmt, "lib/other.js"},  // true leaves the path alone
      {"", "fs", stmt, "node_modules/fs/index.js (disabled)"},
      {"", "lodash", stmt, "ModuleNotFound"},  // disabled, but not installed
      // A dependency lives in its own scope: the app's "./index.js": false
      // does not reach its index.js.
      {"", "dep", stmt, "node_modules/dep/index.js"},
      {"node_modules/dep", "./index.js", stmt, "node_modules/dep/index.js"},
      {"", "brmain", stmt, "node_modules/brmain/client.js"},
      {"", "brfalse", stmt, "node_modules/brfalse/server.js (disabled)"},
      {"", "brindex", stmt, "node_modules/brindex/browser-index.js"},
      {"", "brindex/sub", stmt, "node_modules/brindex/sub/index.js"},
      {"", "typed/x", stmt, "node_modules/typed/y.js"},
      {"node_modules/swap", "real", stmt, "node_modules/swap/shim.js"},
      {"node_modules/swap", "shimmed", stmt, "node_modules/swap/node_modules/real/index.js"},
      {"node_modules/swap", "./impl.js", stmt, "node_modules/swap/impl.js"},
      {"", "plain", stmt, "node_modules/plain/index.js"},
      // The index under the map's control: disabled with no file at all, or
      // sent to a file that is missing, with no fallback to the real index.
      {"", "idxfalse", stmt, "node_modules/idxfalse/index (disabled)"},
      {"", "idxmissing", stmt, "ModuleNotFound"},
  });
  auto typed = tree.resolver.resolve(tree.abs(""), "typed/x", stmt);
  ASSERT_TRUE(typed.ok());
  // Being sent from x to y.js must not lose the package's module type or name.
  EXPECT_EQ(typed->module_type, ModuleType::esm);
  EXPECT_EQ(typed->package_json_name, "typed");
  auto fs = tree.resolver.resolve(tree.abs(""), "fs", stmt);
  // The disabled "fs" carries the name "app", although its path lies under node_modules/fs.
  EXPECT_EQ(fs->package_json_name, "app");

  // On the node platform the maps have no effect: the same imports that were disabled or
  // redirected above now reach the files they name, and "brmain" enters through server.js.
  Tree node("browser", ResolverOptions::forPlatform(Platform::node));
  runTable(node, {
      {"", "./index.js", stmt, "index.js"},
      {"lib", "./node.js", stmt, "lib/node.js"},
      {"", "fs", stmt, "node_modules/fs/index.js"},
      {"", "brmain", stmt, "node_modules/brmain/server.js"},
  });
}

// Imports are matched against "paths" first and "baseUrl" second, and the file found still goes
// through the extension search and the .js rewrite: "lib/a/b.js" becomes src/a/b.js and ends at
// src/a/b.ts.
TEST(Resolver, TsconfigPathsAndBaseUrl) {
  Tree tree("tsconfig");
  std::string abs_thing = tree.abs("abs/thing");
  runTable(tree, {
      {"src", "app/utils", stmt, "src/utils.ts"},
      {"src", "app/ui/button", stmt, "ui/button.ts"},  // the longer prefix wins
      {"src", "jquery", stmt, "vendor/jquery.js"},
      {"src", "other", stmt, "vendor/other.js"},       // through "*"
      {"src", "lib/a/b.js", stmt, "src/a/b.ts"},
      {"src", "lib/x", stmt, "lib/x.ts"},              // "baseUrl", after "paths" found nothing
      {"src", "util", stmt, "util.js"},
      {"src", abs_thing.c_str(), stmt, "abs/thing.ts"},
      // A dependency's bare import never sees the project's "paths" or "baseUrl".
      {"node_modules/dep", "util", stmt, "node_modules/util/index.js"},
      {"node_modules/dep", "jquery", stmt, "ModuleNotFound"},
      {"nobase/app", "ui/x", stmt, "nobase/src/ui/x.ts"},  // relative to the tsconfig's directory
      {"sub", "thing", stmt, "ModuleNotFound"},
      {"sub", "x", stmt, "lib/x.ts"},                      // tsconfig.json beats jsconfig.json
      {"js", "thing", stmt, "js/lib/thing.js"},            // jsconfig.json when there is no tsconfig
  });
  // The configuration files read here must parse without a warning, and a pattern whose files do
  // not exist must be a silent miss.
  EXPECT_EQ(tree.log.warnings, 0u);
  EXPECT_EQ(tree.log.errors, 0u);
}

TEST(Resolver, SymlinkedPackages) {
  // Whatever is asked first, the linked package resolves the same way.
  for (int order = 0; order < 2; order++) {
    Tree tree("symlink");
    // The second pass caches a directory below the link before anything else, while the first pass
    // meets it during resolution. Each pass has a fresh tree, so no cache carries over.
    if (order == 1) {
      auto first = tree.resolver.dirInfoCached(tree.abs("node_modules/linked/sub"));
      ASSERT_TRUE(first.ok());
      ASSERT_NE(*first, nullptr);
    }
    // Answers keep the path through the link. The real location is reported separately, in
    // abs_real_path.
    EXPECT_EQ(tree.resolve("app", "linked"), "node_modules/linked/main.js");
    EXPECT_EQ(tree.resolve("app", "linked/sub/z"), "node_modules/linked/sub/z.js");
    EXPECT_EQ(tree.resolve("app", "./file-link"), "app/file-link.js");
    auto info = tree.resolver.dirInfoCached(tree.abs("node_modules/linked"));
    ASSERT_TRUE(info.ok() && *info != nullptr);
    // Made canonical because the checkout itself may be reached through a link, in which case the
    // plain fixture path would not compare equal.
    std::string real = std::filesystem::canonical(tree.abs("packages/linked")).string();
    EXPECT_EQ((*info)->abs_real_path, real);
    auto sub = tree.resolver.dirInfoCached(tree.abs("node_modules/linked/sub"));
    // The subdirectory is not itself a link, so its real path has to come from its parent's: the
    // real path of the package plus "/sub".
    EXPECT_EQ((*sub)->abs_real_path, real + "/sub");
    auto root = tree.resolver.dirInfoCached(tree.abs(""));
    EXPECT_TRUE((*root)->has_node_modules);
  }
}

TEST(Resolver, ElapsedGrowsOnEveryCall) {
  Tree tree("basic");
  int64_t before = tree.resolver.elapsed();
  (void)tree.resolver.resolve("", "./a", stmt);  // fails: no directory
  int64_t after_fail = tree.resolver.elapsed();
  (void)tree.resolver.resolve(tree.abs("src"), "./a", stmt);
  // The failing call may be too short for the clock to show, so it is only required not to go
  // backwards. Strict growth is asked across both calls.
  EXPECT_GE(after_fail, before);
  EXPECT_GT(tree.resolver.elapsed(), before);
}

// A tree made at run time, for what a checkout cannot hold.
struct TempTree {
  std::filesystem::path dir;
  TempTree() {
    // mkdtemp replaces the six X characters in place, so this must be a writable array and not a
    // pointer to a literal.
    char tmpl[] = "/tmp/tolvik-resolver-XXXXXX";
    dir = mkdtemp(tmpl);
  }
  ~TempTree() {
    std::error_code ec;
    // Access comes back first, since remove_all could not list a directory with mode 0. The error
    // code overloads keep the destructor from throwing, for example when a test made no "locked"
    // directory.
    std::filesystem::permissions(dir / "locked", std::filesystem::perms::owner_all, ec);
    std::filesystem::remove_all(dir, ec);
  }
  void write(const std::string& rel, const std::string& text) {
    auto p = dir / rel;
    std::filesystem::create_directories(p.parent_path());
    std::ofstream(p) << text;
  }
};

TEST(Resolver, UnreadableDirectoryIsReportedOnce) {
  if (geteuid() == 0) GTEST_SKIP() << "permissions do not bind the superuser";
  TempTree t;
  t.write("locked/a.js", "");
  t.write("src/x.js", "");
  // Must follow the writes above: with mode 0 the file inside could no longer be created.
  chmod((t.dir / "locked").c_str(), 0);
  ResolverFS fs(t.dir.string());
  DirInfoCache cache;
  logger::Log log;
  NewResolver r(ResolverOptions::forPlatform(Platform::browser), fs, cache, log, true);
  // Reaches the locked directory in two ways, by a relative path from src and as the source
  // directory itself. Both give ModuleNotFound rather than an access error, and the repeated
  // rounds show whether the log grows.
  for (int i = 0; i < 3; i++) {
    EXPECT_EQ(r.resolve((t.dir / "src").string(), "../locked/a", stmt).error(), Error::ModuleNotFound);
    EXPECT_EQ(r.resolve((t.dir / "locked").string(), "./a", stmt).error(), Error::ModuleNotFound);
  }
  // Once for the directory, once for the path below it that was tried; the
  // repeated imports add nothing.
  ASSERT_EQ(log.errors, 2u);
  EXPECT_EQ(log.msgs[0].data.text, "Cannot read directory \"" + (t.dir / "locked").string() + "\": AccessDenied");
  EXPECT_EQ(log.msgs[1].data.text, "Cannot read directory \"" + (t.dir / "locked/a").string() + "\": AccessDenied");
}

// On Linux a path is limited to 4096 bytes and a single name usually to 255. The 5000-letter
// imports break the first limit, while the 300-letter segments break the second within a path that
// is short enough. Each must be a plain miss with nothing logged as an error.
TEST(Resolver, OverlongCandidatesAreMisses) {
  Tree tree("basic");
  std::string deep = "./" + std::string(5000, 'a');
  EXPECT_EQ(tree.resolve("src", deep), "ModuleNotFound");
  std::string long_name = "./" + std::string(300, 'b') + "/" + std::string(300, 'c');
  EXPECT_EQ(tree.resolve("src", long_name), "ModuleNotFound");
  std::string bare(5000, 'p');
  EXPECT_EQ(tree.resolve("src", bare), "ModuleNotFound");
  EXPECT_EQ(tree.log.errors, 0u);
}

}  // namespace
}  // namespace tolvik::resolver
