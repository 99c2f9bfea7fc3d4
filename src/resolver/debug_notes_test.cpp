// The verbose explanation of a resolution: one message per resolve call, its
// notes in the order the steps ran, nested steps indented one blank deeper.
#include <gtest/gtest.h>

#include "resolver/test_tree.h"

namespace tolvik::resolver {
namespace {

using testing::Tree;

// The root becomes "<root>", so the expected lists hold wherever the tree lies on disk. Order and
// blanks are kept, because the tests check both.
std::vector<std::string> notesOf(const logger::Msg& msg, const Tree& tree) {
  std::vector<std::string> out;
  for (const auto& n : msg.notes) {
    std::string text = n.text;
    // A note can name the root twice, as the "Resolved to" note of "dual" does, hence the loop.
    // Each search starts again at the front, so it ends only because the replacement does not
    // contain the root; an empty root would match forever.
    for (size_t at; (at = text.find(tree.root)) != std::string::npos;) text.replace(at, tree.root.size(), "<root>");
    out.push_back(text);
  }
  return out;
}

// A found file, a missing file and a URL each leave the log empty, since notes are collected only
// while it is verbose.
TEST(DebugNotes, NothingAtTheDefaultLevel) {
  Tree tree("basic");
  // The test rests on a new tree starting at level 1, not at the verbose level 0.
  ASSERT_EQ(tree.log.level, 1);
  (void)tree.resolver.resolve(tree.abs("src"), "./a", ImportKind::stmt);
  (void)tree.resolver.resolve(tree.abs("src"), "./nope", ImportKind::stmt);
  (void)tree.resolver.resolve(tree.abs("src"), "https://x.test/", ImportKind::stmt);
  // This covers the failed "./nope" too: resolve logs no error for a path it cannot find.
  EXPECT_TRUE(tree.log.msgs.empty());
}

TEST(DebugNotes, SequencesAtTheVerboseLevel) {
  struct Case {
    Platform platform;
    const char* from;
    const char* import_path;
    // Debug in the rows for a missing file and a missing directory, verbose in the others, which
    // include the paths marked external.
    logger::Kind kind;
    // Blanks count. Leading ones come from DebugLogs::indent, so the files tried for a main field
    // of "dual" stand four deep; trailing ones belong to the note's own text.
    std::vector<std::string> notes;
  };
  // "./a" stops at "a.ts", the third name tried; "./c.js" tries every added extension before the
  // rewrite to "c.ts"; "./onlyjson" fails as a file and is found as index.json in the directory.
  // For "dual" the "main" field is still looked up after "module" succeeded, because its file
  // becomes the fallback for "require".
  std::vector<Case> cases = {
      {Platform::browser, "src", "./a", logger::Kind::verbose,
       {
           "Attempting to load \"<root>/src/a\" as a file",
           " Checking for file \"a\" ",
           " Checking for file \"a.tsx\" ",
           " Checking for file \"a.ts\" ",
           " Found file \"<root>/src/a.ts\" ",
       }},
      {Platform::browser, "src", "./c.js", logger::Kind::verbose,
       {
           "Attempting to load \"<root>/src/c.js\" as a file",
           " Checking for file \"c.js\" ",
           " Checking for file \"c.js.tsx\" ",
           " Checking for file \"c.js.ts\" ",
           " Checking for file \"c.js.jsx\" ",
           " Checking for file \"c.js.js\" ",
           " Checking for file \"c.js.json\" ",
           " Rewrote to \"c.ts\" ",
       }},
      {Platform::browser, "src", "./nope", logger::Kind::debug,
       {
           "Attempting to load \"<root>/src/nope\" as a file",
           " Checking for file \"nope\" ",
           " Checking for file \"nope.tsx\" ",
           " Checking for file \"nope.ts\" ",
           " Checking for file \"nope.jsx\" ",
           " Checking for file \"nope.js\" ",
           " Checking for file \"nope.json\" ",
           " Failed to find \"<root>/src/nope\" ",
           "Attempting to load \"<root>/src/nope\" as a directory",
       }},
      {Platform::browser, "src", "./onlyjson", logger::Kind::verbose,
       {
           "Attempting to load \"<root>/src/onlyjson\" as a file",
           " Checking for file \"onlyjson\" ",
           " Checking for file \"onlyjson.tsx\" ",
           " Checking for file \"onlyjson.ts\" ",
           " Checking for file \"onlyjson.jsx\" ",
           " Checking for file \"onlyjson.js\" ",
           " Checking for file \"onlyjson.json\" ",
           " Failed to find \"<root>/src/onlyjson\" ",
           "Attempting to load \"<root>/src/onlyjson\" as a directory",
           " Failed to find file: \"<root>/src/onlyjson/index.tsx\"",
           " Failed to find file: \"<root>/src/onlyjson/index.ts\"",
           " Failed to find file: \"<root>/src/onlyjson/index.jsx\"",
           " Failed to find file: \"<root>/src/onlyjson/index.js\"",
           " Found file: \"<root>/src/onlyjson/index.json\"",
       }},
      {Platform::node, "style", "dual", logger::Kind::verbose,
       {
           "Searching for dual in \"node_modules\" directories starting from \"<root>/style\"",
           " Checking for a package in the directory \"<root>/node_modules/dual\"",
           " Attempting to load \"<root>/node_modules/dual\" as a file",
           "  Checking for file \"dual\" ",
           "  Checking for file \"dual.tsx\" ",
           "  Checking for file \"dual.ts\" ",
           "  Checking for file \"dual.jsx\" ",
           "  Checking for file \"dual.js\" ",
           "  Checking for file \"dual.json\" ",
           "  Failed to find \"<root>/node_modules/dual\" ",
           " Attempting to load \"<root>/node_modules/dual\" as a directory",
           "  The file \"<root>/node_modules/dual/package.json\" exists",
           "  Resolved package.json in \"<root>/node_modules/dual\"",
           "  Searching for main fields in \"<root>/node_modules/dual/package.json\"",
           "  Found main field \"module\" with path \"esm.js\"",
           "   Attempting to load \"<root>/node_modules/dual/esm.js\" as a file",
           "    Checking for file \"esm.js\" ",
           "    Found file \"esm.js\" ",
           "  Found main field \"main\" with path \"cjs.js\"",
           "   Attempting to load \"<root>/node_modules/dual/cjs.js\" as a file",
           "    Checking for file \"cjs.js\" ",
           "    Found file \"cjs.js\" ",
           "  Resolved to \"<root>/node_modules/dual/esm.js\" using the \"module\" field in "
           "\"<root>/node_modules/dual/package.json\"",
           "  The fallback path in case of \"require\" is <root>/node_modules/dual/cjs.js",
       }},
      {Platform::browser, "src", "https://x.test/", logger::Kind::verbose, {"Marking this path as implicitly external"}},
      {Platform::browser, "src", "data:text/css,a", logger::Kind::verbose,
       {"Putting this path in the \"dataurl\" namespace"}},
      {Platform::browser, "src", "data:image/png,a", logger::Kind::verbose, {"Marking this \"dataurl\" as external"}},
      {Platform::browser, "<none>", "./a", logger::Kind::debug, {"Cannot resolve this path without a directory"}},
  };
  for (const auto& c : cases) {
    // Each row gets its own tree. readPackageJSON writes its notes only while a directory's record
    // is being built, so a cached, unchanged record would leave them out of the list.
    Tree tree("basic", ResolverOptions::forPlatform(c.platform));
    // Must come before resolve, which collects notes only at the verbose level.
    tree.log.level = 0;
    (void)tree.resolver.resolve(tree.abs(c.from), c.import_path, ImportKind::stmt);
    // However many notes there are, they hang off one message; the assert also guards the msgs[0]
    // below.
    ASSERT_EQ(tree.log.msgs.size(), 1u) << c.import_path;
    const logger::Msg& msg = tree.log.msgs[0];
    EXPECT_EQ(msg.kind, c.kind) << c.import_path;
    EXPECT_EQ(msg.data.text, "");
    EXPECT_FALSE(msg.data.location);
    // Whole lists are compared, so a missing, extra or reordered note fails.
    EXPECT_EQ(notesOf(msg, tree), c.notes) << c.import_path;
    EXPECT_EQ(tree.log.errors + tree.log.warnings, 0u);
  }
}

TEST(DebugNotes, BrowserMapLookups) {
  Tree tree("browser");
  tree.log.level = 0;
  (void)tree.resolver.resolve(tree.abs("lib"), "./node", ImportKind::stmt);
  ASSERT_EQ(tree.log.msgs.size(), 1u);
  // The package.json notes come first because the root's record is built on the way down to "lib".
  // The map is asked with paths relative to that package.json, so "./node" becomes "lib/node" and
  // matches at the fifth form, "lib/node.js". The replacement file is then looked up in the map
  // itself; all six forms miss, so it stands as the result.
  std::vector<std::string> want = {
      "The file \"<root>/package.json\" exists",
      "Resolved package.json in \"<root>\"",
      "Checking for \"lib/node\" in the \"browser\" map in \"<root>/package.json\"",
      "Checking for \"lib/node\" ",
      "Checking for \"lib/node.tsx\" ",
      "Checking for \"lib/node.ts\" ",
      "Checking for \"lib/node.jsx\" ",
      "Checking for \"lib/node.js\" ",
      "Found \"lib/node.js\" remapped to \"./lib/browser.js\"",
      "Attempting to load \"<root>/lib/browser.js\" as a file",
      " Checking for file \"browser.js\" ",
      " Found file \"browser.js\" ",
      "Checking for \"lib/browser.js\" in the \"browser\" map in \"<root>/package.json\"",
      "Checking for \"lib/browser.js\" ",
      "Checking for \"lib/browser.js.tsx\" ",
      "Checking for \"lib/browser.js.ts\" ",
      "Checking for \"lib/browser.js.jsx\" ",
      "Checking for \"lib/browser.js.js\" ",
      "Checking for \"lib/browser.js.json\" ",
  };
  EXPECT_EQ(notesOf(tree.log.msgs[0], tree), want);
  EXPECT_EQ(tree.log.msgs[0].kind, logger::Kind::verbose);
}

}  // namespace
}  // namespace tolvik::resolver
