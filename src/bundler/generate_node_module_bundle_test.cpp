/*
 * Checks the pieces of the bundle that can be tested without packing a project: the fixed prefix,
 * the module path cut from a file path, and the header. The header cases fill the generator's
 * lists by hand, then look at the order, ranges, hash and string pointers that result.
 */
#include "bundler/generate_node_module_bundle.h"

#include <gtest/gtest.h>

#include "bundler/runtime.h"

namespace tolvik::bundler {
namespace {

TEST(NodeModuleBundlePrefix, FirstLineZeroLengthRuntimeAndTwoLineFeeds) {
  std::string p = bundlePrefix();
  // 28 is 23 bytes of first line and line feeds, 4 of code length and 1 more line feed.
  ASSERT_EQ(p.size(), 28 + runtime::size() + 2);
  EXPECT_EQ(p.substr(0, 23), "#!/usr/bin/env tolvik\n\n");
  EXPECT_EQ(p.substr(23, 4), std::string(4, '\0'));
  EXPECT_EQ(p[27], '\n');
  EXPECT_EQ(p.substr(28, runtime::size()), runtime::text());
  EXPECT_EQ(p.substr(p.size() - 2), "\n\n");
}

TEST(NodeModuleBundlePrefix, ModulePathsStartAfterTheFirstNodeModules) {
  EXPECT_EQ(pathAfterNodeModules("/p/node_modules/react/index.js"), "react/index.js");
  // Only the first node_modules counts, so a nested dependency keeps its full path below it.
  EXPECT_EQ(pathAfterNodeModules("/p/node_modules/a/node_modules/b/x.js"), "a/node_modules/b/x.js");
  EXPECT_EQ(pathAfterNodeModules("/p/src/app.js"), std::nullopt);
}

TEST(NodeModuleBundleHeader, ModulesSortedByPathWithPackageRanges) {
  GenerateNodeModuleBundle g;
  auto add = [&](std::string_view path, uint32_t offset, uint32_t package) {
    api::JavascriptBundledModule m;
    m.path = *g.appendHeaderString(path);
    m.code_offset = offset;
    m.package_id = package;
    g.module_list.push_back(m);
  };
  api::JavascriptBundledPackage a, b;
  a.hash = 1;
  b.hash = 2;
  g.package_list = {a, b};
  // Added out of order, with offsets that rise in order of adding, so a module that lost its
  // offset in the sort would show.
  add("react/index.js", 0, 0);
  add("dom/b.js", 10, 1);
  add("react/cjs/react.js", 20, 0);
  add("dom/a.js", 30, 1);
  add("react", 40, 0);
  g.finishHeader();
  std::vector<std::string> paths;
  std::vector<uint32_t> offsets;
  for (const auto& m : g.module_list) {
    paths.emplace_back(reinterpret_cast<const char*>(g.header_string_buffer.data()) + m.path.offset, m.path.length);
    offsets.push_back(m.code_offset);
  }
  EXPECT_EQ(paths, (std::vector<std::string>{"dom/a.js", "dom/b.js", "react", "react/cjs/react.js", "react/index.js"}));
  // Code offsets stay with their modules.
  EXPECT_EQ(offsets, (std::vector<uint32_t>{30, 10, 40, 20, 0}));
  // Package 1 holds the two dom modules, which sort first, so its range is 0 to 1. Package 0
  // follows at 2 with three. The package list itself keeps its order, as modules refer to it by
  // index.
  EXPECT_EQ(g.package_list[1].modules_offset, 0u);
  EXPECT_EQ(g.package_list[1].modules_length, 2u);
  EXPECT_EQ(g.package_list[0].modules_offset, 2u);
  EXPECT_EQ(g.package_list[0].modules_length, 3u);

  // Finishing an already sorted copy again must give the same hash.
  GenerateNodeModuleBundle same = g;
  same.finishHeader();
  EXPECT_EQ(same.content_hash, g.content_hash);
  // A changed package hash alone must change the content hash.
  g.package_list[0].hash = 9;
  g.finishHeader();
  EXPECT_NE(same.content_hash, g.content_hash);
}

TEST(NodeModuleBundleHeader, HeaderStringsArePointersIntoOneBuffer) {
  GenerateNodeModuleBundle g;
  auto a = g.appendHeaderString("react");
  // An empty string takes no bytes: it points at the current end, offset 5, which the next string
  // then shares.
  auto b = g.appendHeaderString("");
  auto c = g.appendHeaderString("17.0.2");
  EXPECT_EQ(a->offset, 0u);
  EXPECT_EQ(a->length, 5u);
  EXPECT_EQ(b->offset, 5u);
  EXPECT_EQ(b->length, 0u);
  EXPECT_EQ(c->offset, 5u);
  EXPECT_EQ(c->length, 6u);
  EXPECT_EQ(std::string(g.header_string_buffer.begin(), g.header_string_buffer.end()), "react17.0.2");
}

}  // namespace
}  // namespace tolvik::bundler
