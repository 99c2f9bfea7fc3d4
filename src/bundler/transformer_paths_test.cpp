/*
 * Pins the path functions down with fixed inputs and expected texts. They work on strings alone,
 * so none of the folders named here has to exist.
 */
#include "bundler/transformer_paths.h"

#include <gtest/gtest.h>

namespace tolvik::bundler {
namespace {

TEST(TransformerPaths, Normalize) {
  struct Case {
    const char* in;
    const char* out;
  } cases[] = {{"/a/./b/../c", "/a/c"}, {"/../a", "/a"}, {"a/../../b", "../b"}, {"./a//b/", "a/b"}, {".", ""}, {"/", "/"}};
  for (const Case& c : cases) EXPECT_EQ(normalizePath(c.in), c.out) << c.in;
  EXPECT_EQ(absoluteEntryPath("/w", "src/../a.ts"), "/w/a.ts");
  EXPECT_EQ(absoluteEntryPath("/w", "/x/y.ts"), "/x/y.ts");
  EXPECT_EQ(relativePath("/w/p", "/w/q/r"), "../q/r");
  EXPECT_EQ(displayPath("/w", "/w/src/a.ts"), "src/a.ts");
  EXPECT_EQ(displayPath("/w", "/w"), ".");
  // Relative to "/w" this begins with "../", so the whole path is shown, normalised.
  EXPECT_EQ(displayPath("/w", "/x/../elsewhere/a.ts"), "/elsewhere/a.ts");
}

// An output never leaves the output directory.
TEST(TransformerPaths, OutputPlacement) {
  // Both relative entries that climb out normalise to "../outside.ts" and so share a place.
  // "/elsewhere/a.ts" is "../elsewhere/a.ts" from "/w", which gives it one "__parent" as well.
  struct Case {
    const char* entry;
    const char* out;
  } cases[] = {
      {"src/app.tsx", "src/app.tsx"},
      {"./src/app.tsx", "src/app.tsx"},
      {"/w/src/app.tsx", "src/app.tsx"},
      {"../outside.ts", "__outside/__parent/outside.ts"},
      {"src/../../outside.ts", "__outside/__parent/outside.ts"},
      {"/elsewhere/a.ts", "__outside/__parent/elsewhere/a.ts"},
      {".", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(outputRelativePath("/w", c.entry), c.out) << c.entry;
}

// Outputs import the runtime module written at the top of the output
// directory.
TEST(TransformerPaths, RuntimeImportPath) {
  // One "../" is expected for each slash in the output's path.
  EXPECT_EQ(runtimePathFrom("app.ts"), "./__runtime.js");
  EXPECT_EQ(runtimePathFrom("src/app.ts"), "../__runtime.js");
  EXPECT_EQ(runtimePathFrom("src/a/b/app.ts"), "../../../__runtime.js");
}

}  // namespace
}  // namespace tolvik::bundler
