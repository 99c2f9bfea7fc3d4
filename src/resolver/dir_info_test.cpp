// The per-directory records: what each one knows, what it inherits, and
// that each directory is built once.
#include <gtest/gtest.h>

#include "resolver/test_tree.h"

namespace tolvik::resolver {
namespace {

using testing::Tree;

DirInfo& info(Tree& tree, std::string_view rel) {
  auto r = tree.resolver.dirInfoCached(tree.abs(rel));
  EXPECT_TRUE(r.ok() && *r != nullptr) << rel;
  static DirInfo none;
  return r.ok() && *r != nullptr ? **r : none;
}

TEST(DirInfo, AncestorsFirstAndOnce) {
  Tree tree("dirs");
  DirInfo& deeper = info(tree, "both/sub/deeper");
  size_t built = tree.cache.size();
  DirInfo* sub = tree.cache.at(deeper.parent);
  ASSERT_NE(sub, nullptr);
  EXPECT_EQ(sub->abs_path, tree.abs("both/sub"));
  EXPECT_EQ(tree.cache.at(sub->parent)->abs_path, tree.abs("both"));
  // The walk reached the root, which has no parent of its own.
  DirInfo* top = sub;
  while (tree.cache.at(top->parent) != nullptr) top = tree.cache.at(top->parent);
  EXPECT_EQ(top->abs_path, "/");
  EXPECT_EQ(top->parent, kIndexNotFound);
  // Asking again, with or without a trailing "/", builds nothing new.
  EXPECT_EQ(&info(tree, "both/sub/deeper/"), &deeper);
  EXPECT_EQ(&info(tree, "both/./sub//x/../deeper"), &deeper);
  EXPECT_EQ(&info(tree, "both/sub"), sub);
  EXPECT_EQ(tree.cache.size(), built);
  auto missing = tree.resolver.dirInfoCached(tree.abs("both/nothing/here"));
  ASSERT_TRUE(missing.ok());
  EXPECT_EQ(*missing, nullptr);
  auto file = tree.resolver.dirInfoCached(tree.abs("both/tsconfig.json"));
  ASSERT_TRUE(file.ok());
  EXPECT_EQ(*file, nullptr);
  EXPECT_TRUE(tree.log.msgs.empty());
}

TEST(DirInfo, NodeModulesDirectories) {
  Tree tree("dirs");
  struct Case {
    const char* dir;
    bool has_node_modules;
  };
  for (const Case& c : std::vector<Case>{
           {"nm-in-nm", true},
           {"nm-in-nm/node_modules", false},  // a node_modules directory is not searched for another
           {"nm-file", false},                // a file named node_modules
           {"nm-link", true},                 // a link to a directory counts as the directory
           {"both", false},
       }) {
    EXPECT_EQ(info(tree, c.dir).has_node_modules, c.has_node_modules) << c.dir;
  }
  EXPECT_EQ(tree.resolve("nm-link", "pkg"), "nm-link/node_modules/pkg/index.js");
}

TEST(DirInfo, ConfigFilesAndInheritance) {
  Tree tree("dirs");
  DirInfo& both = info(tree, "both");
  ASSERT_NE(both.tsconfig_json, nullptr);
  EXPECT_EQ(both.tsconfig_json->base_url, tree.abs("both/ts"));  // tsconfig.json over jsconfig.json
  EXPECT_EQ(info(tree, "both/sub/deeper").tsconfig_json, both.tsconfig_json);  // the very same record
  DirInfo& tsdir = info(tree, "tsdir");
  ASSERT_NE(tsdir.tsconfig_json, nullptr);
  EXPECT_EQ(tsdir.tsconfig_json->base_url, tree.abs("tsdir/js"));  // tsconfig.json is a directory here
  EXPECT_EQ(info(tree, "bad-tsconfig/sub").tsconfig_json, nullptr);
  DirInfo& parent_ts = info(tree, "parent-ts");
  EXPECT_EQ(info(tree, "parent-ts/bad").tsconfig_json, parent_ts.tsconfig_json);  // unreadable: inherited
  ASSERT_NE(info(tree, "upper").package_json, nullptr);
  EXPECT_EQ(info(tree, "upper").package_json->name, "upper-case");
  EXPECT_EQ(tree.log.errors, 2u);  // the two broken tsconfig files
}

TEST(DirInfo, BrowserScopesBeginAtEachPackage) {
  Tree tree("dirs");
  struct Case {
    const char* dir;
    const char* scope;  // nullptr: none
  };
  for (const Case& c : std::vector<Case>{
           {"scopes", "scopes"},
           {"scopes/lib", "scopes"},
           {"scopes/inner-map", "scopes/inner-map"},
           {"scopes/inner-map/sub", "scopes/inner-map"},
           {"scopes/inner-plain", nullptr},  // its own package.json, without a map
           {"scopes/inner-plain/sub", nullptr},
           {"scopes/inner-broken", nullptr},  // a package.json that cannot be read still begins a package
       }) {
    DirInfo* scope = tree.cache.at(info(tree, c.dir).enclosing_browser_scope);
    if (c.scope == nullptr) {
      EXPECT_EQ(scope, nullptr) << c.dir;
    } else {
      ASSERT_NE(scope, nullptr) << c.dir;
      EXPECT_EQ(scope->abs_path, tree.abs(c.scope)) << c.dir;
    }
  }
  Tree node("dirs", ResolverOptions::forPlatform(Platform::node));
  EXPECT_EQ(node.cache.at(info(node, "scopes/lib").enclosing_browser_scope), nullptr);
}

}  // namespace
}  // namespace tolvik::resolver
