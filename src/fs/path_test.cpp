/*
 * Runs a table of paths through PathName::init and compares the three slices, including leading
 * dots, trailing slashes and paths without a directory.
 */
#include "fs/path.h"

#include <gtest/gtest.h>

namespace tolvik::fs {
namespace {

TEST(PathName, InitTable) {
  struct Case {
    std::string_view path;
    bool has_dir;
    std::string_view dir, base, ext;
  } cases[] = {
      {"/a/b/c.test.js", true, "/a/b", "c.test", ".js"},
      {"Makefile", false, "", "Makefile", ""},
      {".env", false, "", "", ".env"},
      {"/a/b/", true, "/a", "b", ""},
      {"/x", true, "", "x", ""},
      {"x/", false, "", "x/", ""},
      {"a/b.c/d", true, "a/b.c", "d", ""},
      {"src/app.tsx", true, "src", "app", ".tsx"},
  };
  for (const Case& c : cases) {
    PathName n = PathName::init(c.path);
    // "/x" and "x/" both compare equal to an empty dir, so only the null pointer shows that "x/"
    // has none.
    EXPECT_EQ(n.dir.data() != nullptr, c.has_dir) << c.path;
    EXPECT_EQ(n.dir, c.dir) << c.path;
    EXPECT_EQ(n.base, c.base) << c.path;
    EXPECT_EQ(n.ext, c.ext) << c.path;
  }
}

}  // namespace
}  // namespace tolvik::fs
