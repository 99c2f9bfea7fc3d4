/*
 * Tests the linker's import handling by building small projects on a test file system, linking
 * hand-made import records and checking the changed syntax tree. No JavaScript is parsed: a helper
 * makes the records, another wraps them in a source and links it, and the checks then read the
 * records, log, resolve queue and linker state. The cases cover the path styles, error texts,
 * externals, queueing per resolve mode, CommonJS wrapping, JSON requires and the runtime import.
 * Tests that loop over cases make a new bundler wherever queue or linker state would carry over
 * from one case to the next.
 */
#include "linker/linker.h"

#include <gtest/gtest.h>

#include "bundler/runtime.h"
#include "bundler/test_project.h"

namespace tolvik::linker {
namespace {

using bundler::testing::TestProject;
using import_record::ImportKind;
using import_record::ImportRecord;

// Builds the record a parser would hand over. `at` is the offset of the opening quote, and the
// length adds 2 for both quotes, so "./util" gives 8.
ImportRecord record(std::string_view path, ImportKind kind, int32_t at = 0) {
  ImportRecord r;
  r.path = fs::Path::init(path);
  r.kind = kind;
  r.range = logger::Range{logger::Loc{at}, int32_t(path.size() + 2)};
  return r;
}

// The source holds views only: its path text is kept by the bundler and its contents belong to the
// caller, so both must outlive this value.
struct Linked {
  js_ast::Ast ast;
  logger::Source source;
};

// Links a file whose syntax tree holds nothing but the given records, so whatever parts or symbols
// a test finds afterwards were added by the link step.
Linked linkFile(bundler::NewBundler& b, const std::string& abs_path, std::vector<ImportRecord> records,
                std::string_view contents = "") {
  Linked out;
  out.source.path = fs::Path::init(b.keep(abs_path));
  out.source.contents = contents;
  out.ast.import_records = std::move(records);
  // EXPECT rather than ASSERT, because a gtest ASSERT returns without a value and cannot be used
  // in a function that returns one.
  EXPECT_TRUE(b.linker.link(out.source, out.ast).ok());
  return out;
}

// gtest builds a new fixture for each test, but the bundlers made within one test share this
// project's files and log.
class LinkerTest : public ::testing::Test {
 protected:
  // The package files differ in the fields the CommonJS decision depends on: "cjs" has no "type",
  // "esm" says "module", and "lib" says "commonjs" while lying outside node_modules. LICENSE is
  // there as a target without an extension.
  void SetUp() override {
    p.file("src/app.js", "");
    p.file("src/util.ts", "");
    p.file("src/deep/x.js", "");
    p.file("LICENSE", "");
    p.file("node_modules/cjs/package.json", R"({"name":"cjs","version":"1.2.3","main":"index.js"})");
    p.file("node_modules/cjs/index.js", "");
    p.file("node_modules/esm/package.json", R"({"name":"esm","version":"2.0.0","type":"module","main":"i.js","browser":{"./none.js":false}})");
    p.file("node_modules/esm/i.js", "");
    p.file("src/lib/package.json", R"({"name":"lib","type":"commonjs","browser":{"./none.js":false}})");
    p.file("src/lib/old.js", "");
  }
  TestProject p;
};

TEST_F(LinkerTest, ImportPathsInEachStyle) {
  struct Case {
    options::ImportPathStyle style;
    std::string from_dir;
    std::string target;
    std::optional<std::string_view> version;
    std::string text;
    std::string pretty;
  };
  // The root ends with a separator, so names are appended to it directly.
  std::string r = p.root();
  const Case cases[] = {
      // A sibling keeps "./" so that it is not read as a package name.
      {options::ImportPathStyle::relative, r + "src", r + "src/util.ts", std::nullopt, "./util.ts", "./util.ts"},
      {options::ImportPathStyle::relative, r + "src/deep", r + "src/util.ts", std::nullopt, "../util.ts", "../util.ts"},
      {options::ImportPathStyle::relative, r + "src", r + "src/deep/x.js", std::nullopt, "./deep/x.js", "./deep/x.js"},
      {options::ImportPathStyle::relative_node, r + "src", r + "src/util.ts", std::nullopt, "./util", "./util.ts"},
      {options::ImportPathStyle::relative_node, r + "src", r + "LICENSE", std::nullopt, "../LICENSE", "../LICENSE"},
      {options::ImportPathStyle::public_url, r + "src", r + "src/util.ts", std::nullopt, "/assets/src/util.js",
       "/assets/src/util.js"},
      // Versions are written only when serving.
      {options::ImportPathStyle::public_url, r + "src", r + "__runtime.js", "abc", "/assets/__runtime.js",
       "/assets/__runtime.js"},
  };
  api::TransformOptions opts;
  // Only the public_url cases show this prefix: "/assets/" plus "src/util.ts" with its extension
  // changed gives "/assets/src/util.js".
  opts.public_url = "/assets/";
  auto b = p.bundler(opts);
  ASSERT_TRUE(b);
  for (const Case& c : cases) {
    Result<fs::Path> got = b->linker.generateImportPath(c.style, c.from_dir, c.target, c.version);
    ASSERT_TRUE(got.ok()) << c.target;
    EXPECT_EQ(got->text, c.text) << c.target;
    EXPECT_EQ(got->pretty, c.pretty) << c.target;
    EXPECT_EQ(got->namespace_, "file");
    // The parsed name must match the rewritten text, not the path of the target file on disk.
    EXPECT_EQ(got->name.base, fs::PathName::init(c.text).base);
  }

  // Set only after the loop, since the cases above expect the ".js" extension and no version. The
  // linker sees the change without being rebuilt.
  b->options.versioned_imports = true;
  b->options.serve = true;
  Result<fs::Path> served =
      b->linker.generateImportPath(options::ImportPathStyle::public_url, r + "src", r + "src/util.ts", "abc");
  ASSERT_TRUE(served.ok());
  // Serving keeps the extension and adds the version.
  EXPECT_EQ(served->text, "/assets/src/util.ts?v=abc");
}

TEST_F(LinkerTest, RuntimeSourcePathIsUnderTheTopLevelDirectory) {
  auto b = p.bundler({});
  ASSERT_TRUE(b);
  EXPECT_EQ(b->linker.runtime_source_path, p.root() + "__runtime.js");
  EXPECT_FALSE(b->linker.runtime_imported);
}

// The hint depends on the import's form: relative and absolute paths get none, a Node built-in
// suggests the platform option, and other bare names suggest an install.
TEST_F(LinkerTest, UnresolvedImportsAreReportedAtTheirStringAndKeepTheirPath) {
  struct Case {
    std::optional<api::Platform> platform;
    std::string path;
    std::string message;
  };
  const Case cases[] = {
      {std::nullopt, "./missing", "Could not resolve: \"./missing\""},
      {std::nullopt, "/nowhere/x", "Could not resolve: \"/nowhere/x\""},
      {std::nullopt, "..", "Could not resolve: \"..\""},
      {std::nullopt, "fs", "Could not resolve: \"fs\". Try setting --platform=\"node\""},
      {std::nullopt, "lodash", "Could not resolve: \"lodash\". Maybe you need to \"npm install\" (or yarn/pnpm)?"},
      // 20 bytes: longer than any built-in name.
      {std::nullopt, "aaaaaaaaaaaaaaaaaaaa",
       "Could not resolve: \"aaaaaaaaaaaaaaaaaaaa\". Maybe you need to \"npm install\" (or yarn/pnpm)?"},
  };
  for (const Case& c : cases) {
    // A new project for each case starts with an empty log, which the check for exactly one error
    // relies on.
    TestProject q;
    q.file("src/app.js", "");
    api::TransformOptions opts;
    opts.platform = c.platform;
    auto b = q.bundler(opts);
    ASSERT_TRUE(b);
    std::string contents = "import x from \"" + c.path + "\";";
    Linked l = linkFile(*b, q.at("src/app.js"), {record(c.path, ImportKind::stmt, 14)}, contents);
    ASSERT_EQ(q.log.errors, 1u) << c.path;
    EXPECT_EQ(q.log.msgs[0].data.text, c.message);
    ASSERT_TRUE(q.log.msgs[0].data.location.has_value());
    // The quote follows the 14 bytes of `import x from `, so its offset is 14, and columns count
    // from 1, which gives 15.
    EXPECT_EQ(q.log.msgs[0].data.location->column, 15);
    EXPECT_EQ(l.ast.import_records[0].path.text, c.path);
  }
}

// An external is listed by the index of its record, here 1 for "fs", and raises no error, though
// the same import fails without the node platform.
TEST_F(LinkerTest, NodeBuiltinsAreExternalOnTheNodePlatform) {
  api::TransformOptions opts;
  opts.platform = api::Platform::node;
  auto b = p.bundler(opts);
  ASSERT_TRUE(b);
  Linked l = linkFile(*b, p.at("src/app.js"), {record("./util", ImportKind::stmt), record("fs", ImportKind::stmt)});
  EXPECT_EQ(p.log.errors, 0u);
  EXPECT_EQ(l.ast.externals, std::vector<uint32_t>{1});
  EXPECT_EQ(l.ast.import_records[1].path.text, "fs");
  EXPECT_EQ(l.ast.import_records[0].path.text, "./util");  // node style drops the extension
}

TEST_F(LinkerTest, QueueingFollowsTheResolveMode) {
  for (api::ResolveMode mode : {api::ResolveMode::lazy, api::ResolveMode::dev, api::ResolveMode::bundle}) {
    api::TransformOptions opts;
    opts.resolve = mode;
    auto b = p.bundler(opts);
    ASSERT_TRUE(b);
    linkFile(*b, p.at("src/app.js"), {record("./util", ImportKind::stmt), record("cjs", ImportKind::require)});
    linkFile(*b, p.at("src/deep/x.js"), {record("../util", ImportKind::stmt)});
    // Three records name two distinct files. "util" is reached from both importing files but must
    // be queued once, so the count is 2 and not 3.
    size_t expected = mode == api::ResolveMode::lazy ? 0 : 2;
    EXPECT_EQ(b->resolve_queue.count(), expected);
    if (expected) {
      EXPECT_TRUE(b->resolve_results->contains("src/util.ts"));
      EXPECT_TRUE(b->resolve_results->contains("node_modules/cjs/index.js"));
      // Each read takes an item off the queue, in the order of discovery: first util.ts, then the
      // file from node_modules. The two checks cannot be swapped.
      EXPECT_EQ(b->resolve_queue.readItem().path_pair.primary.text, p.at("src/util.ts"));
      EXPECT_TRUE(b->resolve_queue.readItem().is_from_node_modules);
    }
  }
}

TEST_F(LinkerTest, CommonJSImportStatementsAreWrappedAndPullInTheRuntime) {
  struct Case {
    std::string path;
    ImportKind kind;
    bool wrapped;
  };
  const Case cases[] = {
      {"cjs", ImportKind::stmt, true},       // no "type": under node_modules
      {"cjs", ImportKind::require, false},   // only import statements
      {"cjs", ImportKind::dynamic, true},    // import() resolves to what an import binds
      {"esm", ImportKind::stmt, false},      // "type": "module"
      {"./lib/old", ImportKind::stmt, true}, // "type": "commonjs", outside node_modules
      {"./util", ImportKind::stmt, false},   // the project's own file
  };
  for (const Case& c : cases) {
    // `runtime_imported` stays set on a linker once a file needed the runtime, so a shared bundler
    // would spoil the cases that expect false.
    auto b = p.bundler({});
    ASSERT_TRUE(b);
    Linked l = linkFile(*b, p.at("src/app.js"), {record(c.path, ImportKind(c.kind))});
    EXPECT_EQ(l.ast.import_records[0].wrap_with_to_module, c.wrapped) << c.path;
    EXPECT_EQ(l.ast.needs_runtime, c.wrapped) << c.path;
    EXPECT_EQ(b->linker.runtime_imported, c.wrapped) << c.path;
    // Wrapping appends the runtime record after the file's own, so existing record indices stay
    // valid and the new one is at index 1.
    ASSERT_EQ(l.ast.import_records.size(), c.wrapped ? 2u : 1u) << c.path;
    if (c.wrapped) {
      const ImportRecord& added = l.ast.import_records[1];
      EXPECT_EQ(added.path.text, "../__runtime.js");
      EXPECT_EQ(added.kind, ImportKind::stmt);
      EXPECT_EQ(added.source_index, ImportRecord::no_source_index);
      // The added import has no text in the source, hence an empty range at 0.
      EXPECT_EQ(added.range.loc.start, 0);
      EXPECT_EQ(added.range.len, 0);
      // False because the file itself did not import the runtime; the linker added that record.
      EXPECT_FALSE(l.ast.imports_runtime);
      // The printer gets a __toModule symbol and, first of all, its import
      // through the added record.
      ASSERT_TRUE(l.ast.runtime_imports.__toModule);
      EXPECT_EQ(l.ast.symbols[l.ast.runtime_imports.__toModule->innerIndex()].original_name, "__toModule");
      ASSERT_EQ(l.ast.parts.size(), 1u);
      ASSERT_EQ(l.ast.parts[0].stmts.size(), 1u);
      const js_ast::S::Import* imp = l.ast.parts[0].stmts[0].getIf<js_ast::S::Import>();
      ASSERT_NE(imp, nullptr);
      EXPECT_EQ(imp->import_record_index, 1u);
      ASSERT_EQ(imp->items.size(), 1u);
      EXPECT_EQ(imp->items[0].alias, "__toModule");
    } else {
      EXPECT_FALSE(l.ast.runtime_imports.__toModule);
    }
  }
}

// Both the kind and the target count: a JSON file is marked for `require` but not for an import
// statement, and the script beside it is never marked.
TEST_F(LinkerTest, RequireOfJSONIsMarked) {
  p.file("src/data.json", "{}");
  for (ImportKind kind : {ImportKind::require, ImportKind::stmt}) {
    auto b = p.bundler({});
    ASSERT_TRUE(b);
    Linked l = linkFile(*b, p.at("src/app.js"), {record("./data.json", kind), record("./util", kind)});
    EXPECT_EQ(l.ast.import_records[0].is_json_module, kind == ImportKind::require);
    EXPECT_FALSE(l.ast.import_records[1].is_json_module);
  }
}

// A file that already carries the runtime placeholder has that record's path rewritten, two levels
// up from src/deep. The wrapped "cjs" import then reuses it, so the count stays at 2 where the
// case without a placeholder gains a record.
TEST_F(LinkerTest, RuntimePlaceholderIsRewrittenNotDuplicated) {
  auto b = p.bundler({});
  ASSERT_TRUE(b);
  Linked l = linkFile(*b, p.at("src/deep/x.js"),
                      {record("cjs", ImportKind::stmt), record(bundler::runtime::kPlaceholderPath, ImportKind::stmt)});
  ASSERT_EQ(l.ast.import_records.size(), 2u);
  EXPECT_EQ(l.ast.import_records[1].path.text, "../../__runtime.js");
  EXPECT_TRUE(l.ast.imports_runtime);
  EXPECT_EQ(l.ast.runtime_import_record_index, 1u);
  EXPECT_TRUE(b->linker.runtime_imported);
  // __toModule comes through the file's own runtime record.
  ASSERT_FALSE(l.ast.parts.empty());
  EXPECT_EQ(l.ast.parts[0].stmts[0].as<js_ast::S::Import>()->import_record_index, 1u);
}

}  // namespace
}  // namespace tolvik::linker
