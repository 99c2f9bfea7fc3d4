/*
 * Checks how ExternalModules::init sorts its items and what it leaves behind when one is bad. Each
 * test starts with a fresh log and counts its messages, so good input must log nothing and a bad
 * item exactly one error or message. The first two tests cover the platform's built-ins and the
 * sorting rules. The last two cover the two kinds of failure: a second wildcard ends the list,
 * while an unresolvable path costs only its own item.
 */
#include "options/external_modules.h"

#include <gtest/gtest.h>

namespace tolvik::options {
namespace {

TEST(OptionsExternal, NodePlatformAddsTheBuiltins) {
  logger::Log log;
  ExternalModules browser = ExternalModules::init("/p/", {}, log, Platform::browser);
  EXPECT_TRUE(browser.node_modules.empty());
  EXPECT_TRUE(browser.abs_paths.empty());
  EXPECT_TRUE(browser.patterns.empty());

  ExternalModules node = ExternalModules::init("/p/", {}, log, Platform::node);
  EXPECT_EQ(node.node_modules.size(), 56u);
  EXPECT_EQ(kNodeBuiltinPatterns.size(), 56u);
  for (std::string_view name : {"_http_agent", "fs", "worker_threads", "zlib", "string_decoder", "wasi"}) {
    EXPECT_TRUE(node.node_modules.contains(name)) << name;
  }
  // Lookup is by exact text: neither a subpath nor a "node:" prefix is folded onto the listed
  // "fs".
  EXPECT_FALSE(node.node_modules.contains("fs/promises"));
  EXPECT_FALSE(node.node_modules.contains("node:fs"));
  EXPECT_EQ(log.msgs.size(), 0u);
}

TEST(OptionsExternal, ItemsAreSortedIntoNamesPathsAndPatterns) {
  // Near misses sit beside real paths: ".env" and "..x" begin with dots but lack the slash, so
  // they are expected among the names.
  const std::string_view items[] = {"react", "@scope/pkg", "./lib/x", "../x", "/", ".", ".env", "", "*.css",
                                    "@scope/*", "./a/../b/./c", "..x"};
  logger::Log log;
  ExternalModules ext = ExternalModules::init("/home/p/", items, log, Platform::browser);
  EXPECT_EQ(log.msgs.size(), 0u);

  StringSet names{"react", "@scope/pkg", ".env", "", "..x"};
  EXPECT_EQ(ext.node_modules, names);
  StringSet paths{"/home/p/lib/x", "/home/x", "/", "/home/p", "/home/p/b/c"};
  EXPECT_EQ(ext.abs_paths, paths);
  ASSERT_EQ(ext.patterns.size(), 2u);
  EXPECT_EQ(ext.patterns[0].prefix, "");
  EXPECT_EQ(ext.patterns[0].suffix, ".css");
  EXPECT_EQ(ext.patterns[1].prefix, "@scope/");
  EXPECT_EQ(ext.patterns[1].suffix, "");
}

TEST(OptionsExternal, TwoWildcardsStopTheListAndDropPatterns) {
  // "x*" is already stored when "*b*" fails, so an empty pattern list proves the clearing; "c"
  // comes later and must not show up as a name.
  const std::string_view items[] = {"a", "x*", "*b*", "c", "y*"};
  logger::Log log;
  ExternalModules ext = ExternalModules::init("/p/", items, log, Platform::browser);
  EXPECT_EQ(ext.node_modules, StringSet{"a"});
  EXPECT_TRUE(ext.patterns.empty());
  ASSERT_EQ(log.msgs.size(), 1u);
  EXPECT_EQ(log.errors, 1u);
  EXPECT_EQ(log.msgs[0].data.text, "External path \"*b*\" cannot have more than one \"*\" wildcard");
  EXPECT_FALSE(log.msgs[0].data.location.has_value());
}

TEST(OptionsExternal, APathTooLongToResolveIsReportedAndSkipped) {
  std::string long_path = "./" + std::string(2000, 'x');
  // The array holds only a view of long_path, which must therefore stay alive. "./ok" comes second
  // to show that the loop goes on after the failure.
  const std::string_view items[] = {long_path, "./ok"};
  logger::Log log;
  ExternalModules ext = ExternalModules::init("/p/", items, log, Platform::browser);
  EXPECT_EQ(ext.abs_paths, StringSet{"/p/ok"});
  ASSERT_EQ(log.msgs.size(), 1u);
  EXPECT_EQ(log.msgs[0].data.text, "Invalid external path: " + long_path);
}

}  // namespace
}  // namespace tolvik::options
