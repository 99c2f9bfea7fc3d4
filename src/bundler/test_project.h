#pragma once
// A small project on disk with a Bundler over a file system facade of its
// own, for tests of the Bundler, the linker and the roads.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "api/schema.h"
#include "bundler/bundler.h"
#include "fs/fs.h"
#include "fs/test_dir.h"
#include "logger/logger.h"

namespace tolvik::bundler::testing {

class TestProject {
 public:
  TestProject() { dir_.dir("."); }
  std::string root() const { return dir_.path() + "/"; }
  std::string at(const std::string& rel) const { return dir_.path() + "/" + rel; }
  void file(const std::string& rel, const std::string& contents) const {
    size_t slash = rel.rfind('/');
    if (slash != std::string::npos) dir_.dir(rel.substr(0, slash));
    dir_.file(rel, contents);
  }

  // A configured Bundler over this project; `opts` gets the project as its
  // working directory.
  std::unique_ptr<NewBundler> bundler(api::TransformOptions opts, bool cache_files = true) {
    root_text_ = dir_.path();
    opts.absolute_working_dir = root_text_;
    auto facade = fs::FileSystem::create(root_text_);
    if (!facade.ok()) return nullptr;
    facades_.push_back(std::move(*facade));
    auto made = NewBundler::initWithFs(*facades_.back(), log, opts, cache_files);
    if (!made.ok()) return nullptr;
    (*made)->configureLinker();
    return std::move(*made);
  }

  logger::Log log;

 private:
  fs::testing::TestDir dir_;
  std::string root_text_;
  std::vector<std::unique_ptr<fs::FileSystem>> facades_;
};

}  // namespace tolvik::bundler::testing
