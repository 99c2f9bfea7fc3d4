/*
 * Checks how command-line words become the transform-options record. Small helpers are tested
 * directly, while the record tests go through a shared builder that parses the words with the
 * program's own parameter table and then converts them. Each block has its own storage, because
 * the record borrows from it.
 */
#include "cli/arguments.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include "cli/params.h"

namespace tolvik::cli {
namespace {

Result<api::TransformOptions> build(std::vector<std::string_view> args, ArgumentStorage& storage) {
  clap::Diagnostic diag;
  static std::vector<clap::ParseResult> keep;  // the record borrows from the parse result
  Result<clap::ParseResult> parsed = clap::parse(params(), args, &diag);
  EXPECT_TRUE(parsed.ok());
  keep.push_back(parsed.value());
  // Minus one is no valid descriptor, so only the returned record or error is examined here.
  return toTransformOptions(keep.back(), storage, -1);
}

TEST(Arguments, SplitsAndWords) {
  struct Case {
    std::string_view item;
    std::string_view key, value;
  } cases[] = {{"a=b:c", "a", "b:c"}, {":x", "", "x"}, {"k:v=w", "k", "v=w"}, {"k=", "k", ""}};
  for (const Case& c : cases) {
    Result<KeyValue> kv = splitKeyValue(c.item);
    ASSERT_TRUE(kv.ok());
    EXPECT_EQ(kv->key, c.key);
    EXPECT_EQ(kv->value, c.value);
  }
  EXPECT_EQ(splitKeyValue("novalue").error(), Error::InvalidSeparator);
  EXPECT_EQ(resolveJsxRuntime("fallback").value(), api::JSXRuntime::classic);
  EXPECT_EQ(resolveJsxRuntime("classic").value(), api::JSXRuntime::classic);
  EXPECT_EQ(resolveJsxRuntime("automatic").value(), api::JSXRuntime::automatic);
  // The words are case-sensitive.
  EXPECT_EQ(resolveJsxRuntime("Classic").error(), Error::InvalidJSXRuntime);
}

TEST(Arguments, RecordFields) {
  char cwd[4096];
  ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
  {
    ArgumentStorage st;
    auto r = build({"a.js"}, st);
    ASSERT_TRUE(r.ok());
    // One entry point without an output directory leaves writing off.
    EXPECT_EQ(r->write, false);
    EXPECT_FALSE(r->output_dir.has_value());
    EXPECT_EQ(r->resolve, api::ResolveMode::lazy);
    EXPECT_FALSE(r->jsx.has_value());
    EXPECT_FALSE(r->platform.has_value());
    EXPECT_EQ(r->absolute_working_dir, std::string_view(cwd));
  }
  {
    ArgumentStorage st;
    auto r = build({"a.js", "b.js", "--cwd", "/tmp/../tmp"}, st);
    ASSERT_TRUE(r.ok());
    // A second entry point turns writing on and sets the default directory, "out" below the
    // normalised working directory.
    EXPECT_EQ(r->write, true);
    EXPECT_EQ(r->output_dir, std::string_view("/tmp/out"));
  }
  {
    ArgumentStorage st;
    auto r = build({"a.js", "--outdir", "dist", "--jsx-factory", "h", "-l", ".svg:file", "-d", "A:1", "-d", "B=2"}, st);
    ASSERT_TRUE(r.ok());
    EXPECT_EQ(r->write, true);
    // A directory that was given stays as typed, not joined to the working directory.
    EXPECT_EQ(r->output_dir, std::string_view("dist"));
    // One JSX option is enough to create the JSX record; its other fields take defaults.
    ASSERT_TRUE(r->jsx.has_value());
    EXPECT_EQ(r->jsx->factory, "h");
    EXPECT_EQ(r->jsx->runtime, api::JSXRuntime::automatic);
    EXPECT_TRUE(r->jsx->development);
    EXPECT_EQ(r->jsx->fragment, "");
    ASSERT_EQ(r->loader_values.size(), 1u);
    EXPECT_EQ(r->loader_values[0], api::Loader::file);
    EXPECT_EQ(r->define_keys.size(), 2u);
    EXPECT_EQ(r->define_values[1], "2");
  }
  {
    ArgumentStorage st;
    auto r = build({"a.js", "--jsx-production", "--platform", "node", "--resolve", "disable"}, st);
    ASSERT_TRUE(r.ok());
    EXPECT_FALSE(r->jsx->development);
    EXPECT_EQ(r->platform, api::Platform::node);
    EXPECT_EQ(r->resolve, api::ResolveMode::disable);
  }
  {
    // Steps run in order: a bad loader is reported before the missing entry.
    ArgumentStorage st;
    // The item splits properly, but the upper-case loader word is refused.
    EXPECT_EQ(build({"-l", ".js:JSX"}, st).error(), Error::InvalidLoader);
  }
}

}  // namespace
}  // namespace tolvik::cli
