#include "js_parser/distinct_names.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tolvik::js_parser {
namespace {

// A name is reported on its second and every later add, whether the first
// add was among the names kept in place or those past them in the map.
TEST(DistinctNames, FindsRepeatsOnBothSidesOfTheSwitchToTheMap) {
  for (int n : {1, 7, 8, 9, 30}) {
    SCOPED_TRACE(n);
    std::vector<std::string> names;
    for (int i = 0; i < n; i++) names.push_back("p" + std::to_string(i));
    DistinctNames seen;
    for (const std::string& name : names) EXPECT_FALSE(seen.add(name)) << name;
    for (const std::string& name : names) EXPECT_TRUE(seen.add(name)) << name;
    EXPECT_FALSE(seen.add("q"));
    EXPECT_TRUE(seen.add("q"));
    // Same bytes at another address.
    std::string copy = names[0];
    EXPECT_TRUE(seen.add(copy));
  }
}

TEST(DistinctNames, TellsPrefixesAndTheEmptyNameApart) {
  DistinctNames seen;
  for (std::string_view name : {"a", "ab", "", "abc", "b"}) EXPECT_FALSE(seen.add(name)) << name;
  EXPECT_TRUE(seen.add(""));
  EXPECT_TRUE(seen.add("ab"));
}

}  // namespace
}  // namespace tolvik::js_parser
