/*
 * Each object makes its own uniquely named directory on construction and deletes it on
 * destruction; the helpers fill it through paths relative to that root.
 */
#pragma once
// A temporary directory for tests, removed with everything in it.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace tolvik::fs::testing {

class TestDir {
 public:
  TestDir() {
    std::string tmpl = (std::filesystem::temp_directory_path() / "tolvik-fs-XXXXXX").string();
    char* made = mkdtemp(tmpl.data());
    // Symlinks in the temporary path are resolved here, so path() can be compared with real paths.
    path_ = made ? std::filesystem::canonical(made).string() : std::string();
  }
  ~TestDir() {
    std::error_code ec;
    for (auto& p : std::filesystem::recursive_directory_iterator(
             path_, std::filesystem::directory_options::skip_permission_denied, ec)) {
      // Opened up before the iterator steps into it, so a directory a test locked can still be
      // emptied. Links are left out because chmod would follow them.
      if (p.is_directory(ec) && !p.is_symlink(ec)) chmod(p.path().c_str(), 0755);
    }
    std::filesystem::remove_all(path_, ec);
  }
  const std::string& path() const { return path_; }
  std::string at(const std::string& rel) const { return path_ + "/" + rel; }

  void file(const std::string& rel, const std::string& contents) const {
    std::ofstream(at(rel), std::ios::binary) << contents;
  }
  void dir(const std::string& rel) const { std::filesystem::create_directories(at(rel)); }
  void link(const std::string& target, const std::string& rel) const {
    std::filesystem::create_symlink(target, at(rel));
  }

 private:
  std::string path_;
};

}  // namespace tolvik::fs::testing
