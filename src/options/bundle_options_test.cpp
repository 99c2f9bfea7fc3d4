/*
 * Checks how fromApi maps an API record onto options, and how the output and public directories
 * are opened. Most tests build a record, call fromApi with a facade at "/p/" and compare fields;
 * keeping that top-level directory apart from the process's own shows which of the two a path is
 * resolved against. Serve mode and writing use temporary directories, with warnings captured
 * through the global output record. Failures that end the process run as death tests.
 */
#include "options/bundle_options.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "defines/defines.h"
#include "global/output.h"

namespace tolvik::options {
namespace {

namespace stdfs = std::filesystem;

// A fresh directory for one test, removed with everything in it when the object goes out of scope.
// mkdtemp writes the final name over the X's, so it needs a string it can change.
struct TempDir {
  stdfs::path path;
  TempDir() {
    std::string tmpl = (stdfs::temp_directory_path() / "tolvik-opts-XXXXXX").string();
    path = mkdtemp(tmpl.data());
  }
  ~TempDir() { stdfs::remove_all(path); }
};

// The base for expected output paths, because a relative output directory follows the process and
// not the facade.
std::string cwd() { return stdfs::current_path().string(); }

// A facade whose top-level directory is `top`.
std::unique_ptr<fs::FileSystem> facadeAt(std::string_view top) {
  auto facade = fs::FileSystem::create(top);
  EXPECT_TRUE(facade.ok());
  return std::move(*facade);
}

// Runs `fn` with the process in `dir` and standard error of the output
// record sent to a file; returns what was written there.
template <class Fn>
std::string inDirCapturingErrors(const stdfs::path& dir, Fn fn) {
  // The current directory belongs to the whole process, so it is saved here and put back before
  // returning; nothing else may depend on it while fn runs.
  stdfs::path saved = stdfs::current_path();
  stdfs::current_path(dir);
  std::string log_path = (dir / "stderr.txt").string();
  int fd = open(log_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  // The second descriptor is the one that errors and warnings go to.
  global::Output out{1, fd};
  global::setOutput(&out);
  fn();
  // The record is a local variable, so the global pointer must be cleared before this function
  // returns.
  global::setOutput(nullptr);
  close(fd);
  stdfs::current_path(saved);
  std::ifstream in(log_path);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

TEST(OptionsBundle, EmptyRecordGivesTheDefaults) {
  logger::Log log;
  api::TransformOptions api;
  auto opts = BundleOptions::fromApi(*facadeAt("/p/"), log, api);
  ASSERT_TRUE(opts.ok());
  // Plain ".js" is read as jsx by default, while ".mjs" is read as js.
  const LoaderMap want{{".jsx", Loader::jsx}, {".json", Loader::json}, {".js", Loader::jsx}, {".mjs", Loader::js},
                       {".css", Loader::css}, {".ts", Loader::ts},     {".tsx", Loader::tsx}};
  EXPECT_EQ(opts->loaders, want);
  // Under the process's directory, although the facade's top-level directory is "/p/".
  EXPECT_EQ(opts->output_dir, cwd() + "/out");
  EXPECT_EQ(opts->resolve_mode, api::ResolveMode::dev);
  EXPECT_EQ(opts->platform, Platform::browser);
  // Compares addresses, not contents: readers tell the default list from a user's list by
  // identity, so an equal copy would not do.
  EXPECT_EQ(opts->main_fields.data(), kBrowserMainFields);
  EXPECT_EQ(opts->extension_order.data(), kExtensionOrder);
  EXPECT_EQ(opts->import_path_style, ImportPathStyle::relative);
  EXPECT_FALSE(opts->output_dir_handle.has_value());
  EXPECT_FALSE(opts->public_dir_handle.has_value());
  EXPECT_FALSE(opts->write);
  EXPECT_FALSE(opts->serve);
  EXPECT_FALSE(opts->versioned_imports);
  EXPECT_TRUE(opts->external.node_modules.empty());
  EXPECT_TRUE(opts->out_extensions.contains(".mjs"));
  EXPECT_EQ(opts->jsx.function_name, "jsxDEV");
  EXPECT_EQ(opts->log, &log);
  EXPECT_EQ(log.msgs.size(), 0u);
  ASSERT_NE(opts->define, nullptr);
  // The define "process.env.NODE_ENV" is filed under its last part. Its value is the parsed
  // string, without the quotes it was written with.
  auto* env = opts->define->dots.get("NODE_ENV");
  ASSERT_NE(env, nullptr);
  ASSERT_EQ(env->size(), 1u);
  EXPECT_TRUE((*env)[0].data.value.as<js_ast::String>()->eql("development"));
}

TEST(OptionsBundle, UserDefinesReplaceTheDefaultAndBadValuesFail) {
  // "DEBUG" is a good key with a good value; "1x" cannot be an identifier, as it starts with a
  // digit.
  const std::string_view keys[] = {"DEBUG", "1x"};
  const std::string_view values[] = {"true", "0"};
  api::TransformOptions api;
  api.define_keys = keys;
  api.define_values = values;
  logger::Log log;
  auto opts = BundleOptions::fromApi(*facadeAt("/p/"), log, api);
  ASSERT_TRUE(opts.ok());
  // A single user define is enough to drop the default NODE_ENV.
  EXPECT_EQ(opts->define->dots.get("NODE_ENV"), nullptr);
  EXPECT_EQ(opts->define->identifiers.get("DEBUG")->value.tag(), js_ast::Expr::Tag::e_boolean);
  // A bad key is a message, not a failure.
  EXPECT_EQ(log.errors, 1u);

  const std::string_view bad[] = {"window.foo"};
  // Only "DEBUG" is kept, now with a value that is refused. Unlike a bad key, a bad value fails
  // the whole call as well as logging a message.
  api.define_keys = std::span(keys, 1);
  api.define_values = bad;
  logger::Log log2;
  EXPECT_EQ(BundleOptions::fromApi(*facadeAt("/p/"), log2, api).error(), Error::ParserError);
  EXPECT_EQ(log2.errors, 1u);
}

TEST(OptionsBundle, RecordFieldsMapOntoOptions) {
  const std::string_view loader_keys[] = {".js", ".svg"};
  const api::Loader loader_values[] = {api::Loader::js, api::Loader::file};
  const std::string_view main_fields[] = {"main"};
  const std::string_view ext_order[] = {".js"};
  const std::string_view externals[] = {"react", "./vendor"};
  const std::string_view entries[] = {"./a.js", "b.ts"};

  struct Case {
    const char* name;
    std::optional<api::Platform> platform;
    std::optional<std::string_view> public_url;
    Platform want_platform;
    ImportPathStyle want_style;
  };
  // The rows cover both orders of precedence: a public URL sets the style for browser builds, but
  // node keeps relative_node even when a URL is given.
  const Case cases[] = {
      {"none", std::nullopt, std::nullopt, Platform::browser, ImportPathStyle::relative},
      {"url", std::nullopt, "http://x/", Platform::browser, ImportPathStyle::public_url},
      {"browser+url", api::Platform::browser, "/pub/", Platform::browser, ImportPathStyle::public_url},
      {"node", api::Platform::node, std::nullopt, Platform::node, ImportPathStyle::relative_node},
      {"node+url", api::Platform::node, "/pub/", Platform::node, ImportPathStyle::relative_node},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    api::TransformOptions api;
    api.platform = c.platform;
    api.public_url = c.public_url;
    api.loader_keys = loader_keys;
    api.loader_values = loader_values;
    api.external = externals;
    api.entry_points = entries;
    // The ".." part has to be resolved away, so the expected path ends in "/build" with no trace
    // of "dist".
    api.output_dir = "dist/../build";
    api.resolve = api::ResolveMode::disable;
    logger::Log log;
    auto opts = BundleOptions::fromApi(*facadeAt("/p/"), log, api);
    ASSERT_TRUE(opts.ok());
    EXPECT_EQ(opts->platform, c.want_platform);
    EXPECT_EQ(opts->import_path_style, c.want_style);
    EXPECT_EQ(opts->public_url, c.public_url.value_or(""));
    // Again an identity check, this time against the static list of the wanted platform.
    EXPECT_EQ(opts->main_fields.data(), mainFields(c.want_platform).data());
    EXPECT_EQ(opts->out_extensions.contains(".mjs"), c.want_platform == Platform::browser);
    EXPECT_EQ(opts->loaders.at(".js"), Loader::js);
    EXPECT_EQ(opts->loaders.at(".svg"), Loader::jsx);
    EXPECT_EQ(opts->loaders.at(".mjs"), Loader::js);
    // Seven defaults plus ".svg"; the user's ".js" replaces a default and adds nothing to the
    // count.
    EXPECT_EQ(opts->loaders.size(), 8u);
    // "fs" is not in the user's list, so it can only come from the node platform.
    EXPECT_EQ(opts->external.node_modules.contains("fs"), c.want_platform == Platform::node);
    EXPECT_TRUE(opts->external.node_modules.contains("react"));
    // Externals that are paths follow the facade's top-level directory, unlike the output
    // directory checked below.
    EXPECT_TRUE(opts->external.abs_paths.contains("/p/vendor"));
    EXPECT_EQ(opts->output_dir, cwd() + "/build");
    EXPECT_EQ(opts->resolve_mode, api::ResolveMode::disable);
    EXPECT_EQ(opts->entry_points.size(), 2u);
  }

  api::TransformOptions api;
  api.main_fields = main_fields;
  api.extension_order = ext_order;
  api.platform = api::Platform::node;
  api.output_dir = "/abs/out";
  api::JSX jsx;
  // Turning development off changes both the function, from jsxDEV to jsx, and the import source.
  jsx.development = false;
  api.jsx = jsx;
  logger::Log log;
  auto opts = BundleOptions::fromApi(*facadeAt("/p/"), log, api);
  ASSERT_TRUE(opts.ok());
  // Node was also requested, which sets its own list first; the user's list must still win.
  EXPECT_EQ(opts->main_fields.data(), main_fields);
  EXPECT_EQ(opts->extension_order.data(), ext_order);
  EXPECT_EQ(opts->output_dir, "/abs/out");
  EXPECT_EQ(opts->jsx.import_source, "react/jsx-runtime");
  EXPECT_EQ(opts->jsx.function_name, "jsx");
}

TEST(OptionsBundle, WritingOpensAndCreatesTheOutputDirectory) {
  TempDir tmp;
  api::TransformOptions api;
  // Does not exist yet, so the first attempt to open it fails and openOutputDir has to create it.
  std::string out = (tmp.path / "out").string();
  api.output_dir = out;
  api.write = true;
  logger::Log log;
  auto opts = BundleOptions::fromApi(*facadeAt("/p/"), log, api);
  ASSERT_TRUE(opts.ok());
  ASSERT_TRUE(opts->output_dir_handle.has_value());
  EXPECT_TRUE(stdfs::is_directory(tmp.path / "out"));
  struct stat st {};
  ASSERT_EQ(fstat(*opts->output_dir_handle, &st), 0);
  EXPECT_TRUE(S_ISDIR(st.st_mode));
  // The descriptor must not leak into programs started later.
  EXPECT_NE(fcntl(*opts->output_dir_handle, F_GETFD) & FD_CLOEXEC, 0);
  // The options never close their handles, so the test does.
  close(*opts->output_dir_handle);
}

TEST(OptionsBundle, ServeModeFindsOrWarnsAboutThePublicDirectory) {
  const std::string w1 =
      "warn: \"public\" folder missing. If there are external assets used in your project, pass "
      "--public-dir=\"public-folder-name\"";
  const std::string w2 =
      "warn: \"public\" folder missing. If you want to use \"static\" as the public folder, pass "
      "--public-dir=\"static\".";
  struct Case {
    const char* name;
    bool make_public;
    bool make_static;
    std::optional<std::string_view> public_dir;
    std::string want_stderr;
    bool want_enabled;
  };
  const Case cases[] = {
      {"public exists", true, false, std::nullopt, "", true},
      {"only static", false, true, std::nullopt, w2, false},
      {"neither", false, false, std::nullopt, w1, false},
      {"named missing", false, false, "assets", w2, false},
      // An empty name is the top-level directory itself, which exists.
      {"empty name", false, false, "", "", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir tmp;
    if (c.make_public) stdfs::create_directory(tmp.path / "public");
    if (c.make_static) stdfs::create_directory(tmp.path / "static");
    api::TransformOptions api;
    api.serve = true;
    // Differs from the expected lazy mode on purpose, to show that serve mode overrides the
    // request.
    api.resolve = api::ResolveMode::bundle;
    api.public_dir = c.public_dir;
    std::string top = tmp.path.string() + "/";
    std::optional<BundleOptions> opts;
    // The process must be inside the temporary directory here, because the check for a "static"
    // folder uses the current directory.
    std::string err = inDirCapturingErrors(tmp.path, [&] {
      logger::Log log;
      auto r = BundleOptions::fromApi(*facadeAt(top), log, api);
      // A failed ASSERT leaves only the lambda, with opts still empty; the has_value check below
      // then stops the test. The log is local to the lambda, so opts->log must not be used after
      // it.
      ASSERT_TRUE(r.ok());
      opts = std::move(*r);
    });
    ASSERT_TRUE(opts.has_value());
    EXPECT_EQ(err, c.want_stderr);
    EXPECT_TRUE(opts->serve);
    EXPECT_TRUE(opts->versioned_imports);
    EXPECT_EQ(opts->resolve_mode, api::ResolveMode::lazy);
    EXPECT_EQ(opts->public_dir_enabled, c.want_enabled);
    // The handle and the flag go together: a missing folder leaves no descriptor behind.
    EXPECT_EQ(opts->public_dir_handle.has_value(), c.want_enabled);
    std::string_view name = c.public_dir.value_or("public");
    // The expected path for an empty name is the top-level directory without its trailing slash.
    EXPECT_EQ(opts->public_dir, name.empty() ? tmp.path.string() : (tmp.path / name).string());
    if (opts->public_dir_handle) close(*opts->public_dir_handle);
  }
}

// EXPECT_EXIT runs each call in a child process, so exiting does not stop the test run, and
// matches the pattern against the child's standard error. The child exits without destroying
// locals, so the temporary directory is still there for the next call.
TEST(OptionsBundleDeathTest, OutputDirectoryFailuresEndTheProcess) {
  TempDir tmp;
  std::ofstream(tmp.path / "file") << "x";
  // Only one level is created, so a missing parent makes mkdir fail with ENOENT.
  std::string missing_parent = (tmp.path / "no" / "out").string();
  std::string regular = (tmp.path / "file").string();
  // 1101 characters, over the limit of 1023, so the name is refused before the file system is
  // asked.
  std::string too_long = "/" + std::string(1100, 'a');
  EXPECT_EXIT(openOutputDir(missing_parent), testing::ExitedWithCode(1),
              "error: Unable to mkdir \".*/no/out\": \"FileNotFound\"");
  EXPECT_EXIT(openOutputDir(regular), testing::ExitedWithCode(1),
              "error: Unable to mkdir \".*/file\": \"PathAlreadyExists\"");
  EXPECT_EXIT(openOutputDir(too_long), testing::ExitedWithCode(1), "Unable to mkdir \"/a+\": \"NameTooLong\"");
}

}  // namespace
}  // namespace tolvik::options
