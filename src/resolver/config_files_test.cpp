// package.json and tsconfig.json reading: what is kept, and what is warned about.
#include <gtest/gtest.h>

#include "resolver/package_json.h"
#include "resolver/tsconfig_json.h"

namespace tolvik::resolver {
namespace {

// Wraps literal text as a source under the given path, so a test can parse a config without
// putting it on disk; the path matters because tsconfig values are resolved against its folder.
logger::Source sourceOf(std::string_view path, std::string_view text) {
  logger::Source s;
  s.path = fs::Path::init(path);
  s.key_path = s.path;
  s.contents = text;
  return s;
}

// Flattens each message to "kind: text" in log order, so one vector comparison checks the number,
// order, severity and wording of the messages.
std::vector<std::string> texts(const logger::Log& log) {
  std::vector<std::string> out;
  for (const auto& m : log.msgs) out.push_back(std::string(logger::kindString(m.kind)) + ": " + m.data.text);
  return out;
}

TEST(PackageJSON, Fields) {
  ResolverOptions node = ResolverOptions::forPlatform(Platform::node);
  ResolverOptions browser = ResolverOptions::forPlatform(Platform::browser);
  std::string text =
      R"({"name": "a", "version": "1.0.0", "type": "module", "main": "lib/a.js", "module": "es/a.js", "browser": "./b.js"})";
  // The same text is parsed for both platforms. A string "browser" value counts as a main field on
  // the browser platform and is left out on node; in neither case does it fill the browser map.
  for (const auto* opts : {&node, &browser}) {
    logger::Log log;
    auto pkg = PackageJSON::parse(sourceOf("/p/package.json", text), *opts, log);
    ASSERT_TRUE(pkg);
    EXPECT_EQ(pkg->name, "a");
    EXPECT_EQ(pkg->version, "1.0.0");
    EXPECT_EQ(pkg->module_type, ModuleType::esm);
    EXPECT_EQ(pkg->main_fields.at("main"), "lib/a.js");
    EXPECT_EQ(pkg->main_fields.at("module"), "es/a.js");
    EXPECT_EQ(pkg->main_fields.contains("browser"), opts == &browser);  // only a configured field
    EXPECT_TRUE(pkg->browser_map.empty());
    EXPECT_TRUE(log.msgs.empty());
  }
}

TEST(PackageJSON, BrowserMapOnTheBrowserPlatformOnly) {
  std::string text = R"({"browser": {"./lib/node.js": "./lib/browser.js", "fs": false, "path": true, "./a/../x.js": "./y.js"}})";
  logger::Log log;
  auto pkg = PackageJSON::parse(sourceOf("/p/package.json", text), ResolverOptions::forPlatform(Platform::browser), log);
  ASSERT_TRUE(pkg);
  // Keys are normalised while values keep their text: "./a/../x.js" becomes "x.js", but "./y.js"
  // stays. False is stored as an empty string, and true adds no entry.
  std::unordered_map<std::string, std::string> want{{"lib/node.js", "./lib/browser.js"}, {"fs", ""}, {"x.js", "./y.js"}};
  EXPECT_EQ(pkg->browser_map, want);
  // The second parse shares the log with the first, so the empty log at the end covers both
  // platforms.
  auto on_node = PackageJSON::parse(sourceOf("/p/package.json", text), ResolverOptions::forPlatform(Platform::node), log);
  ASSERT_TRUE(on_node);
  EXPECT_TRUE(on_node->browser_map.empty());
  EXPECT_TRUE(log.msgs.empty());
}

TEST(PackageJSON, ProblemsAndWhatSurvivesThem) {
  struct Case {
    const char* text;
    bool has_record;
    ModuleType type;
    std::vector<std::string> messages;
  };
  // The rows fall into two groups. A wrong value costs at most a warning and still yields a
  // record, even for an array at the top; a syntax error, which here includes comments and
  // trailing commas, yields none.
  std::vector<Case> cases = {
      {R"({"type": "esm"})", true, ModuleType::unknown,
       {"warn: \"esm\" is not a valid value for \"type\" field (must be either \"commonjs\" or \"module\")"}},
      {R"({"type": 1})", true, ModuleType::unknown, {"warn: The value for \"type\" must be a string"}},
      {R"({"type": "Module"})", true, ModuleType::unknown,
       {"warn: \"Module\" is not a valid value for \"type\" field (must be either \"commonjs\" or \"module\")"}},
      {R"({"type": "commonjs"})", true, ModuleType::cjs, {}},
      {R"({"browser": {"a": 1}})", true, ModuleType::unknown, {"warn: Each \"browser\" mapping must be a string or boolean"}},
      {R"({"main": ""})", true, ModuleType::unknown, {}},
      {R"([1, 2])", true, ModuleType::unknown, {}},
      {R"({"name": "a", "name": "b"})", true, ModuleType::unknown, {"warn: Duplicate key \"name\" in object literal"}},
      {R"({"name": "a",})", false, ModuleType::unknown, {"error: JSON does not support trailing commas"}},
      {"{\"name\": \"a\" // no\n}", false, ModuleType::unknown, {"error: JSON does not support comments"}},
      {R"({"name": )", false, ModuleType::unknown, {"error: Unexpected end of file"}},
      {"", false, ModuleType::unknown, {"error: Unexpected end of file"}},
  };
  for (const auto& c : cases) {
    logger::Log log;
    auto pkg = PackageJSON::parse(sourceOf("/p/package.json", c.text), ResolverOptions::forPlatform(Platform::browser), log);
    EXPECT_EQ(pkg.has_value(), c.has_record) << c.text;
    if (pkg) {
      EXPECT_EQ(pkg->module_type, c.type) << c.text;
      // Holds for the rows with "main" and "browser" too: an empty main path isn't kept, and a
      // mapping to a number is dropped with its warning.
      EXPECT_TRUE(pkg->main_fields.empty()) << c.text;
      EXPECT_TRUE(pkg->browser_map.empty()) << c.text;
    }
    EXPECT_EQ(texts(log), c.messages) << c.text;
  }
  logger::Log log;
  // The table can't tell which of two equal keys wins, so the name is checked separately here.
  auto dup = PackageJSON::parse(sourceOf("/p/package.json", R"({"name": "a", "name": "b"})"),
                                ResolverOptions::forPlatform(Platform::node), log);
  EXPECT_EQ(dup->name, "a");  // the first of two keys
}

TEST(PackageJSON, WarningsAreLocatedInTheFile) {
  std::string text = "{\n  \"type\": \"esm\"\n}";
  logger::Log log;
  (void)PackageJSON::parse(sourceOf("/p/package.json", text), ResolverOptions::forPlatform(Platform::node), log);
  ASSERT_EQ(log.msgs.size(), 1u);
  ASSERT_TRUE(log.msgs[0].data.location);
  EXPECT_EQ(log.msgs[0].data.location->file, "/p/package.json");
  EXPECT_EQ(log.msgs[0].data.location->line, 2);
  // Column 3 is where the key starts, after two spaces, counting from 1. The value starts at
  // column 11, so the warning points at the key.
  EXPECT_EQ(log.msgs[0].data.location->column, 3);
  EXPECT_EQ(log.warnings, 1u);
}

TEST(TSConfigJSON, BaseUrlAndPaths) {
  struct Case {
    const char* text;
    const char* base_url;
    // Expected empty unless at least one substitution survives. It then equals the base URL if
    // there is one, and otherwise the config's own folder, so "/p" appears even in rows with no
    // "baseUrl".
    const char* base_url_for_paths;
    // A vector of pairs rather than a map, so the comparison also checks the order of the
    // patterns.
    std::vector<std::pair<std::string, std::vector<std::string>>> paths;
    std::vector<std::string> messages;
  };
  using P = std::vector<std::pair<std::string, std::vector<std::string>>>;
  std::vector<Case> cases = {
      {R"({"compilerOptions": {"baseUrl": "./src"}})", "/p/src", "", {}, {}},
      {R"({"compilerOptions": {"baseUrl": "/abs"}})", "/abs", "", {}, {}},
      {R"({"compilerOptions": {"paths": {"ui/*": ["./src/ui/*"]}}})", "", "/p", P{{"ui/*", {"./src/ui/*"}}}, {}},
      {R"({"compilerOptions": {"paths": {"ui/*": ["src/ui/*"]}}})", "", "", {},
       {"warn: Non-relative path \"src/ui/*\" is not allowed when \"baseUrl\" is not set (did you forget a leading \"./\"?)"}},
      {R"({"compilerOptions": {"baseUrl": ".", "paths": {"ui/*": ["src/ui/*"]}}})", "/p", "/p", P{{"ui/*", {"src/ui/*"}}}, {}},
      {R"({"compilerOptions": {"baseUrl": "lib", "paths": {"x": ["y"]}}})", "/p/lib", "/p/lib", P{{"x", {"y"}}}, {}},
      {R"({"compilerOptions": {"paths": {"k": ["x", "ab", ".", "./", "C:/lib/*", "/abs/*", 7]}}})", "", "/p",
       P{{"k", {".", "./", "C:/lib/*"}}},
       {"warn: Non-relative path \"/abs/*\" is not allowed when \"baseUrl\" is not set (did you forget a leading \"./\"?)"}},
      {R"({"compilerOptions": {"baseUrl": ".", "paths": {"a/*/b/*": ["x"], "c": ["d/*/*", "e"]}}})", "/p", "/p",
       P{{"c", {"e"}}},
       {"warn: Invalid pattern \"a/*/b/*\", must have at most one \"*\" character",
        "warn: Invalid pattern \"d/*/*\", must have at most one \"*\" character"}},
      {R"({"compilerOptions": {"baseUrl": ".", "paths": {"a": "x"}}})", "/p", "", {},
       {"warn: Substitutions for pattern \"a\" should be an array"}},
      {R"({"compilerOptions": {"baseUrl": ".", "paths": {"a": ["1"], "b": ["2"], "a": ["3"]}}})", "/p", "/p",
       P{{"a", {"3"}}, {"b", {"2"}}}, {"warn: Duplicate key \"a\" in object literal"}},
      {R"({"compilerOptions": {"baseUrl": 5, "paths": []}})", "", "", {}, {}},
      {R"({"extends": "./base.json"})", "", "", {}, {"warn: \"extends\" is not implemented yet"}},
      {"{\n // comment\n \"compilerOptions\": {\"baseUrl\": \".\",},\n}", "/p", "", {}, {}},
  };
  for (const auto& c : cases) {
    logger::Log log;
    auto cfg = TSConfigJSON::parse(sourceOf("/p/tsconfig.json", c.text), log);
    // Each row yields a config whatever it warns about, and the last one shows that comments and
    // trailing commas are accepted here, unlike in package.json.
    ASSERT_TRUE(cfg) << c.text;
    EXPECT_EQ(cfg->abs_path, "/p/tsconfig.json");
    EXPECT_EQ(cfg->base_url, c.base_url) << c.text;
    EXPECT_EQ(cfg->base_url_for_paths, c.base_url_for_paths) << c.text;
    EXPECT_EQ(cfg->paths, c.paths) << c.text;
    EXPECT_EQ(texts(log), c.messages) << c.text;
  }
  logger::Log log;
  // A missing value is a syntax error, the one case in this test where no config comes back.
  EXPECT_FALSE(TSConfigJSON::parse(sourceOf("/p/tsconfig.json", "{\"compilerOptions\": }"), log));
  EXPECT_EQ(log.errors, 1u);
}

TEST(TSConfigJSON, JsxAndTypeScriptSettings) {
  struct Case {
    const char* options;
    std::vector<std::string> factory;
    std::vector<std::string> messages;
  };
  // Empty pieces are dropped, so "a..b." gives "a" and "b". A string that is empty or has an
  // invalid piece leaves an empty list, while a value that isn't a string leaves the default
  // factory in place.
  std::vector<Case> cases = {
      {R"("jsxFactory": "h")", {"h"}, {}},
      {R"("jsxFactory": "preact.h")", {"preact", "h"}, {}},
      {R"("jsxFactory": "a..b.")", {"a", "b"}, {}},
      {R"("jsxFactory": "React.create-element")", {}, {"warn: Invalid JSX member expression: \"create-element\""}},
      {R"("jsxFactory": "")", {}, {}},
      {R"("jsxFactory": "\u00e9")", {}, {"warn: Invalid JSX member expression: \"\xC3\xA9\""}},
      {R"("jsxFactory": 3)", {"React", "createElement"}, {}},
  };
  for (const auto& c : cases) {
    logger::Log log;
    // The row supplies just the inner members; the braces for the options and the whole document
    // are added around them.
    std::string text = std::string(R"({"compilerOptions": {)") + c.options + "}}";
    auto cfg = TSConfigJSON::parse(sourceOf("/p/tsconfig.json", text), log);
    ASSERT_TRUE(cfg) << text;
    EXPECT_EQ(cfg->jsx.factory, c.factory) << text;
    EXPECT_EQ(texts(log), c.messages) << text;
  }
  struct Flags {
    const char* options;
    bool preserve;
    // Empty means the setting was absent or not a boolean, which must stay distinct from an
    // explicit false.
    std::optional<bool> define;
    size_t warnings;
  };
  // Both "error" and "preserve" keep unused imports, and "remove" doesn't. The last row shows that
  // the value is case-sensitive and that the string "yes" isn't taken for true; together they
  // bring one warning.
  for (const Flags& f : std::vector<Flags>{
           {R"("importsNotUsedAsValues": "error")", true, std::nullopt, 0},
           {R"("importsNotUsedAsValues": "preserve", "useDefineForClassFields": false)", true, false, 0},
           {R"("importsNotUsedAsValues": "remove", "useDefineForClassFields": true)", false, true, 0},
           {R"("importsNotUsedAsValues": "Preserve", "useDefineForClassFields": "yes")", false, std::nullopt, 1},
       }) {
    logger::Log log;
    std::string text = std::string(R"({"compilerOptions": {)") + f.options + "}}";
    auto cfg = TSConfigJSON::parse(sourceOf("/p/tsconfig.json", text), log);
    ASSERT_TRUE(cfg);
    EXPECT_EQ(cfg->preserve_imports_not_used_as_values, f.preserve) << text;
    EXPECT_EQ(cfg->use_define_for_class_fields, f.define) << text;
    EXPECT_EQ(log.warnings, f.warnings) << text;
  }
}

TEST(TSConfigPaths, PatternChoice) {
  std::vector<std::pair<std::string, std::vector<std::string>>> paths = {
      {"app/*", {"a/*"}}, {"app/ui/*", {"b/*"}}, {"jquery", {"vendor/jquery.js"}}, {"*", {"x/*"}},
      {"lib/*.js", {"src/*.ts"}}, {"lib/*", {"other/*"}}, {"dup/*", {"first/*"}}, {"dup/*", {"second/*"}},
  };
  struct Case {
    const char* import_path;
    const char* key;  // nullptr: no match
    const char* matched;
  };
  for (const Case& c : std::vector<Case>{
           {"app/ui/button", "app/ui/*", "button"},
           {"app/x", "app/*", "x"},
           {"jquery", "jquery", ""},
           {"lib/a/b.js", "lib/*.js", "a/b"},  // equal prefixes: the longer suffix
           {"lib/a.jsx", "lib/*", "a.jsx"},
           {"dup/z", "dup/*", "z"},
           {"react", "*", "react"},
       }) {
    auto m = findPathsMatch(paths, c.import_path);
    ASSERT_TRUE(m) << c.import_path;
    EXPECT_EQ(paths[m->index].first, c.key) << c.import_path;
    EXPECT_EQ(m->matched, c.matched) << c.import_path;
  }
  EXPECT_EQ(findPathsMatch(paths, "dup/z")->index, 6u);  // the first of equals
  // Without the "*" pattern a failed match has nothing to fall back on. "lib/a.jsx" has the prefix
  // but not the suffix ".js", and the empty key matches neither path.
  std::vector<std::pair<std::string, std::vector<std::string>>> no_star = {{"lib/*.js", {"s"}}, {"", {"e"}}};
  EXPECT_FALSE(findPathsMatch(no_star, "lib/a.jsx"));
  EXPECT_FALSE(findPathsMatch(no_star, "lib.js"));  // shorter than prefix and suffix together
  // The matched text takes the place of the star, slashes included; a target with no star, as in
  // the next line, comes back unchanged.
  EXPECT_EQ(substitutePathsPattern("src/*.ts", "a/b"), "src/a/b.ts");
  EXPECT_EQ(substitutePathsPattern("fixed.ts", "a"), "fixed.ts");
}

}  // namespace
}  // namespace tolvik::resolver
