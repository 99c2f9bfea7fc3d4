/*
 * Checks the one-sided promise of NameFilter: an added name is always admitted, while others may
 * be admitted by chance and are held to a bound.
 */
#include "defines/name_filter.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tolvik::defines {
namespace {

TEST(NameFilter, AdmitsEveryNameAddedAndTurnsAwayMostOthers) {
  NameFilter filter;
  EXPECT_FALSE(filter.mayContain("log"));
  EXPECT_FALSE(filter.mayContain(""));
  const std::vector<std::string> added = {"log", "NODE_ENV", "abs", "x", "", std::string(300, 'q'), "\xff\x80"};
  for (const std::string& name : added) filter.add(name);
  for (const std::string& name : added) EXPECT_TRUE(filter.mayContain(name)) << name;
  // Names of other lengths or ends fall in other classes.
  int admitted = 0;
  // These names form 30 classes (three lengths, ten last digits), so one shared bit can admit 90.
  for (int i = 0; i < 1000; i++) admitted += filter.mayContain("name" + std::to_string(i)) ? 1 : 0;
  EXPECT_LT(admitted, 50);
}

}  // namespace
}  // namespace tolvik::defines
