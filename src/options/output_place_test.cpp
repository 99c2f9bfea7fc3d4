/*
 * Checks how relative source paths map to output places, with a table for files and single cases
 * for directories.
 */
#include "options/output_place.h"

#include <gtest/gtest.h>

namespace tolvik::options {
namespace {

TEST(OutputPlace, InsideKeepsItsPathAndOutsideGoesUnderOneFolder) {
  struct Case {
    std::string_view rel;
    std::string_view place;
  } cases[] = {
      {"src/main.js", "src/main.js"},
      {"./src/main.js", "src/main.js"},
      {"../node_modules/lib/index.js", "__outside/__parent/node_modules/lib/index.js"},
      {"../../x.js", "__outside/__parent/__parent/x.js"},
      // A project folder that looks like a parent step is still inside.
      {"..lib/x.js", "..lib/x.js"},
      {"", ""},
      {".", ""},
      {"..", ""},
      {"../..", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(outputPlace(c.rel), c.place) << c.rel;
  // Directories differ from files when nothing follows the parent steps: ".." is itself a folder,
  // so it gets "__outside/__parent" where a file gets an empty place.
  EXPECT_EQ(outputDirPlace(""), "");
  EXPECT_EQ(outputDirPlace("src"), "src");
  EXPECT_EQ(outputDirPlace(".."), "__outside/__parent");
  EXPECT_EQ(outputDirPlace("../node_modules/lib"), "__outside/__parent/node_modules/lib");
}

}  // namespace
}  // namespace tolvik::options
