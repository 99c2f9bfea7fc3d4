/*
 * Checks the step from bundler options to resolver options, first field by field and then through
 * real lookups in the "basic" fixture tree. The table test converts the options itself and hands
 * them to a test tree; the last test gives the bundler's options straight to the resolver,
 * together with a file system facade and a contents cache.
 */
#include "resolver/resolver_options.h"

#include <gtest/gtest.h>

#include "options/bundle_options.h"

namespace tolvik::resolver {
namespace {

TEST(ResolverOptions, FromBundleOptions) {
  options::BundleOptions bundle;
  bundle.platform = options::Platform::node;
  // Makes main_fields refer to the static array, so its address survives and the default flag
  // comes out true below.
  bundle.main_fields = options::kNodeMainFields;
  bundle.external.node_modules.insert("react");
  bundle.external.patterns.push_back({"", ".css"});
  ResolverOptions o = resolverOptionsFrom(bundle);
  EXPECT_EQ(o.platform, Platform::node);
  EXPECT_EQ(o.main_fields, (std::vector<std::string>{"module", "main"}));
  EXPECT_TRUE(o.main_fields_are_default);
  EXPECT_EQ(o.extension_order, (std::vector<std::string>{".tsx", ".ts", ".jsx", ".js", ".json"}));
  EXPECT_TRUE(o.external.node_modules.contains("react"));
  ASSERT_EQ(o.external.patterns.size(), 1u);
  EXPECT_EQ(o.external.patterns[0].suffix, ".css");

  // The same names given by the user are not the default list.
  std::vector<std::string_view> given{"module", "main"};
  // Now main_fields refers to the local vector, whose address differs from that of the static
  // list.
  bundle.main_fields = given;
  EXPECT_FALSE(resolverOptionsFrom(bundle).main_fields_are_default);
}

}  // namespace
}  // namespace tolvik::resolver

#include "resolver/test_tree.h"

namespace tolvik::resolver {
namespace {

TEST(ResolverOptions, NodeBuiltinsAreExternalOnTheNodePlatformOnly) {
  struct Case {
    options::Platform platform;
    const char* import_path;
    const char* want;
  };
  // "fs/promises" comes back as external:fs, so the answer holds the builtin's name without the
  // subpath. The "react" row shows that ordinary packages are still looked up on the node
  // platform.
  for (const Case& c : std::vector<Case>{
           {options::Platform::node, "fs", "external:fs"},
           {options::Platform::node, "fs/promises", "external:fs"},
           {options::Platform::node, "path", "external:path"},
           {options::Platform::node, "react", "node_modules/react/index.js"},
           {options::Platform::browser, "fs", "ModuleNotFound"},
           {options::Platform::browser, "path", "ModuleNotFound"},
       }) {
    std::string root = testing::fixtureRoot("basic");
    logger::Log log;
    options::BundleOptions bundle;
    bundle.platform = c.platform;
    // The conditional needs one type for both arms, hence the explicit spans. They still point at
    // the static lists, so the default flag holds.
    bundle.main_fields = c.platform == options::Platform::node ? std::span<const std::string_view>(options::kNodeMainFields)
                                                                : std::span<const std::string_view>(options::kBrowserMainFields);
    // Built anew for each case, because the platform is an input to the external rules as well as
    // to the main fields.
    bundle.external = options::ExternalModules::init(root + "/", {}, log, c.platform);
    testing::Tree tree("basic", resolverOptionsFrom(bundle));
    EXPECT_EQ(tree.resolve("src", c.import_path), c.want) << c.import_path;
  }
}

}  // namespace
}  // namespace tolvik::resolver

namespace tolvik::resolver {
namespace {

TEST(ResolverOptions, ABundlersResolverOverTheFacade) {
  std::string root = testing::fixtureRoot("basic");
  auto facade = fs::FileSystem::create(root);
  ASSERT_TRUE(facade.ok());
  cache::Fs contents(true);
  logger::Log log;
  options::BundleOptions bundle;
  bundle.platform = options::Platform::node;
  bundle.main_fields = options::kNodeMainFields;
  // The only test on the process-wide directory records: they point into
  // this facade, which ends with the test.
  NewResolver resolver(bundle, **facade, contents, log, true);
  auto r = resolver.resolve(root + "/src", "dual", ImportKind::stmt);
  ASSERT_TRUE(r.ok());
  EXPECT_EQ(r->path_pair.primary.text, root + "/node_modules/dual/esm.js");
  // The secondary path depends on the default flag surviving the conversion; with it false, "dual"
  // would give esm.js alone.
  ASSERT_TRUE(r->path_pair.secondary);
  EXPECT_EQ(r->path_pair.secondary->text, root + "/node_modules/dual/cjs.js");
  EXPECT_GE(contents.count(), 1u);  // package.json went through the contents cache
}

}  // namespace
}  // namespace tolvik::resolver
