// Serve mode: directory listings follow files and directories created while
// the process runs; the build keeps its first listing.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/time.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "resolver/resolver.h"

namespace tolvik::resolver {
namespace {

namespace stdfs = std::filesystem;

struct Project {
  std::string root;
  Project() {
    char tmpl[] = "/tmp/tolvik-dir-refresh-XXXXXX";
    root = mkdtemp(tmpl);
    write("src/a.js", "export {};\n");
  }
  ~Project() { stdfs::remove_all(root); }
  void write(const std::string& rel, const std::string& text) const {
    stdfs::create_directories(stdfs::path(root + "/" + rel).parent_path());
    std::ofstream(root + "/" + rel) << text;
  }
  // Moves the directory's modification time well into the past, so that a
  // listing made now is settled and only a new change can refresh it.
  void age(const std::string& rel) const {
    timeval old[2] = {{1000000000, 0}, {1000000000, 0}};
    ASSERT_EQ(utimes((root + "/" + rel).c_str(), old), 0);
  }
};

struct Fixture {
  ResolverFS fs;
  DirInfoCache cache;
  logger::Log log;
  NewResolver resolver;
  Fixture(const std::string& root, bool watch)
      : fs(root), resolver(ResolverOptions::forPlatform(Platform::browser), fs, cache, log, false) {
    fs.facade().fs.watch = watch;
  }
  bool finds(const std::string& from, std::string_view path) {
    return resolver.resolve(from, path, import_record::ImportKind::stmt).ok();
  }
};

TEST(DirRefresh, ServeModeFindsFilesCreatedLater) {
  for (bool aged : {false, true}) {
    Project p;
    if (aged) p.age("src");
    Fixture f(p.root, true);
    std::string src = p.root + "/src";
    ASSERT_TRUE(f.finds(src, "./a"));
    EXPECT_FALSE(f.finds(src, "./b"));
    EXPECT_FALSE(f.finds(src, "./lib/c"));
    EXPECT_FALSE(f.finds(src, "newpkg"));

    p.write("src/b.js", "export {};\n");
    p.write("src/lib/c.ts", "export {};\n");
    p.write("node_modules/newpkg/package.json", R"({"name": "newpkg", "version": "1.2.3", "main": "main.js"})");
    p.write("node_modules/newpkg/main.js", "export {};\n");
    EXPECT_TRUE(f.finds(src, "./b")) << "aged " << aged;
    EXPECT_TRUE(f.finds(src, "./lib/c")) << "aged " << aged;
    auto pkg = f.resolver.resolve(src, "newpkg", import_record::ImportKind::stmt);
    ASSERT_TRUE(pkg.ok()) << "aged " << aged;
    EXPECT_EQ(pkg->package_json_version, std::optional<std::string_view>("1.2.3"));

    // A removed file is gone too.
    stdfs::remove(p.root + "/src/b.js");
    EXPECT_FALSE(f.finds(src, "./b")) << "aged " << aged;
  }
}

TEST(DirRefresh, BuildKeepsItsFirstListing) {
  Project p;
  p.age("src");
  Fixture f(p.root, false);
  std::string src = p.root + "/src";
  ASSERT_TRUE(f.finds(src, "./a"));
  EXPECT_FALSE(f.finds(src, "./b"));
  p.write("src/b.js", "export {};\n");
  EXPECT_FALSE(f.finds(src, "./b"));
}

}  // namespace
}  // namespace tolvik::resolver
