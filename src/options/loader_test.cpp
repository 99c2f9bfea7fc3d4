/*
 * Pins down the loader conversions, the maps built from parallel lists and the defaults of each
 * platform. The checks go beyond equal contents where callers depend on more: the numeric value of
 * two loaders, the winner among duplicate keys, and the address of a default list.
 */
#include "options/loader.h"

#include <gtest/gtest.h>

namespace tolvik::options {
namespace {

TEST(OptionsLoader, ApiLoadersMapOntoOwnNumbers) {
  const std::pair<api::Loader, Loader> cases[] = {
      {api::Loader::jsx, Loader::jsx}, {api::Loader::js, Loader::js},   {api::Loader::ts, Loader::ts},
      {api::Loader::tsx, Loader::tsx}, {api::Loader::css, Loader::css}, {api::Loader::json, Loader::json},
      // The command line cannot select the file loader: file and none read as jsx.
      {api::Loader::file, Loader::jsx}, {api::Loader::none, Loader::jsx},
  };
  // The number is printed on failure to show which pair of the table broke.
  for (auto [from, to] : cases) EXPECT_EQ(loaderFromApi(from), to) << static_cast<int>(from);
  // The mapping checks above would still pass if the enum were renumbered; these two would not.
  EXPECT_EQ(static_cast<int>(Loader::file), 5);
  EXPECT_EQ(static_cast<int>(Loader::json), 6);
}

TEST(OptionsLoader, MapsFromParallelListsLetLaterKeysWin) {
  // ".js" stands at index 0 and again at index 2, so three pairs must give two entries, with the
  // value from index 2.
  const std::string_view keys[] = {".js", ".svg", ".js"};
  const Loader values[] = {Loader::js, Loader::file, Loader::ts};
  LoaderMap loaders = stringHashMapFromArrays(keys, values);
  EXPECT_EQ(loaders.size(), 2u);
  EXPECT_EQ(loaders.at(".js"), Loader::ts);
  EXPECT_EQ(loaders.at(".svg"), Loader::file);

  const std::string_view vals[] = {"a", "b", "c"};
  StringMap strings = stringHashMapFromArrays(keys, vals);
  EXPECT_EQ(strings.at(".js"), "c");
  // Three values without a key give no entry, since the loop ends with the shorter list.
  EXPECT_TRUE(stringHashMapFromArrays(std::span<const std::string_view>{}, vals).empty());
}

TEST(OptionsLoader, OutputExtensionsByPlatform) {
  for (Platform platform : {Platform::browser, Platform::node}) {
    StringMap map = outExtensions(platform);
    for (std::string_view ext : {".js", ".ts", ".tsx", ".jsx", ".json"}) EXPECT_EQ(map.at(ext), ".js") << ext;
    // ".css" has no entry on either platform, so a reader of this map must be ready for a missing
    // key.
    EXPECT_FALSE(map.contains(".css"));
  }
  EXPECT_EQ(outExtensions(Platform::browser).at(".mjs"), ".js");
  EXPECT_FALSE(outExtensions(Platform::node).contains(".mjs"));
}

TEST(OptionsLoader, MainFieldsAreOneStaticListPerPlatform) {
  auto browser = mainFields(Platform::browser);
  ASSERT_EQ(browser.size(), 3u);
  EXPECT_EQ(browser[0], "browser");
  EXPECT_EQ(browser[2], "main");
  auto node = mainFields(Platform::node);
  ASSERT_EQ(node.size(), 2u);
  // The node list has no "browser" field, which puts "module" first.
  EXPECT_EQ(node[0], "module");
  // Readers tell "no main fields given" by identity.
  EXPECT_EQ(mainFields(Platform::browser).data(), browser.data());
}

}  // namespace
}  // namespace tolvik::options
