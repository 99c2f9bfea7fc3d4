#include "fs/replace_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

#include "fs/test_dir.h"

namespace tolvik::fs {
namespace {

using testing::TestDir;
using Kind = ReplacementFile::Kind;

std::string readAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Every name under the directory, recursively, relative to it.
std::set<std::string> tree(const TestDir& t) {
  std::set<std::string> out;
  for (auto& e : std::filesystem::recursive_directory_iterator(t.path()))
    out.insert(std::filesystem::relative(e.path(), t.path()).string());
  return out;
}

class DirHandle {
 public:
  explicit DirHandle(const std::string& path) : fd_(::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)) {}
  ~DirHandle() { ::close(fd_); }
  int fd() const { return fd_; }

 private:
  int fd_;
};

bool writeText(const ReplacementFile& f, std::string_view text) {
  return ::write(f.fd(), text.data(), text.size()) == static_cast<ssize_t>(text.size());
}

// Both ways of making the new file behave alike.
class ReplaceFile : public ::testing::TestWithParam<Kind> {};

INSTANTIATE_TEST_SUITE_P(Kinds, ReplaceFile, ::testing::Values(Kind::unnamed, Kind::named_temp),
                         [](const auto& info) { return info.param == Kind::unnamed ? "unnamed" : "named_temp"; });

TEST_P(ReplaceFile, OldContentsAreReplacedWholeAndNothingIsLeftBehind) {
  struct Case {
    const char* old_text;  // nullptr: no file before
    const char* new_text;
  };
  for (Case c : {Case{nullptr, "fresh"}, Case{"a much longer old file\n", "short"},
                 Case{"old", "a new file longer than the old one"}, Case{"old", ""}}) {
    TestDir t;
    t.dir("out/sub");
    if (c.old_text) t.file("out/sub/a.js", c.old_text);
    DirHandle out(t.at("out"));
    Result<ReplacementFile> f = ReplacementFile::create(out.fd(), "sub/a.js", GetParam());
    ASSERT_TRUE(f.ok());
    ASSERT_TRUE(writeText(*f, c.new_text));
    // Until the commit, readers of the path see the old file.
    if (c.old_text) EXPECT_EQ(readAll(t.at("out/sub/a.js")), c.old_text);
    else EXPECT_FALSE(std::filesystem::exists(t.at("out/sub/a.js")));
    ASSERT_TRUE(f->commit().ok());
    EXPECT_EQ(readAll(t.at("out/sub/a.js")), c.new_text);
    EXPECT_EQ(tree(t), (std::set<std::string>{"out", "out/sub", "out/sub/a.js"}));
  }
}

TEST_P(ReplaceFile, AReaderOfTheOldFileKeepsTheOldBytes) {
  TestDir t;
  t.file("a.js", "old contents");
  int reader = ::open(t.at("a.js").c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_GE(reader, 0);
  {
    DirHandle dir(t.path());
    Result<ReplacementFile> f = ReplacementFile::create(dir.fd(), "a.js", GetParam());
    ASSERT_TRUE(f.ok());
    ASSERT_TRUE(writeText(*f, "new"));
    ASSERT_TRUE(f->commit().ok());
  }
  char buf[32] = {};
  EXPECT_EQ(::pread(reader, buf, sizeof buf, 0), 12);
  EXPECT_EQ(std::string(buf), "old contents");
  ::close(reader);
  EXPECT_EQ(readAll(t.at("a.js")), "new");
}

TEST_P(ReplaceFile, AnUncommittedFileLeavesTheOldOneAndNoTrace) {
  for (bool had_old : {true, false}) {
    TestDir t;
    if (had_old) t.file("a.js", "old");
    DirHandle dir(t.path());
    {
      Result<ReplacementFile> f = ReplacementFile::create(dir.fd(), "a.js", GetParam());
      ASSERT_TRUE(f.ok());
      ASSERT_TRUE(writeText(*f, "half a fi"));
    }
    if (had_old) {
      EXPECT_EQ(readAll(t.at("a.js")), "old");
      EXPECT_EQ(tree(t), std::set<std::string>{"a.js"});
    } else {
      EXPECT_TRUE(tree(t).empty());
    }
  }
}

TEST_P(ReplaceFile, ADirectoryInTheWayIsLeftAlone) {
  TestDir t;
  t.dir("a.js");
  t.file("a.js/inner", "inner");
  DirHandle dir(t.path());
  {
    Result<ReplacementFile> f = ReplacementFile::create(dir.fd(), "a.js", GetParam());
    ASSERT_TRUE(f.ok());
    ASSERT_TRUE(writeText(*f, "new"));
    EXPECT_FALSE(f->commit().ok());
  }
  EXPECT_EQ(readAll(t.at("a.js/inner")), "inner");
  EXPECT_EQ(tree(t), (std::set<std::string>{"a.js", "a.js/inner"}));
}

TEST_P(ReplaceFile, ASymlinkIsReplacedAndItsTargetKept) {
  TestDir t;
  t.file("input.js", "the input");
  t.link(t.at("input.js"), "a.js");
  DirHandle dir(t.path());
  Result<ReplacementFile> f = ReplacementFile::create(dir.fd(), "a.js", GetParam());
  ASSERT_TRUE(f.ok());
  ASSERT_TRUE(writeText(*f, "output"));
  ASSERT_TRUE(f->commit().ok());
  EXPECT_EQ(readAll(t.at("input.js")), "the input");
  EXPECT_FALSE(std::filesystem::is_symlink(t.at("a.js")));
  EXPECT_EQ(readAll(t.at("a.js")), "output");
}

TEST_P(ReplaceFile, TheDescriptorStaysOpenAfterTheCommit) {
  TestDir t;
  DirHandle dir(t.path());
  Result<ReplacementFile> f = ReplacementFile::create(dir.fd(), "a.js", GetParam());
  ASSERT_TRUE(f.ok());
  ASSERT_TRUE(writeText(*f, "abc"));
  ASSERT_TRUE(f->commit().ok());
  int fd = f->release();
  struct stat by_fd {}, by_name {};
  ASSERT_EQ(::fstat(fd, &by_fd), 0);
  ASSERT_EQ(::stat(t.at("a.js").c_str(), &by_name), 0);
  EXPECT_EQ(by_fd.st_ino, by_name.st_ino);
  EXPECT_EQ(by_fd.st_size, 3);
  ::close(fd);
}

// A named file waits for its commit without a descriptor (and is still
// removed when dropped); an unnamed one keeps its descriptor.
TEST_P(ReplaceFile, AFileCanWaitForItsCommitWithoutADescriptor) {
  for (bool commit : {true, false}) {
    TestDir t;
    t.file("a.js", "old");
    DirHandle dir(t.path());
    {
      Result<ReplacementFile> f = ReplacementFile::create(dir.fd(), "a.js", GetParam());
      ASSERT_TRUE(f.ok());
      ASSERT_TRUE(writeText(*f, "new"));
      bool closed = f->closeHandle();
      // (An unnamed file falls back to a named one where the file system
      // has none.)
      if (GetParam() == Kind::named_temp) {
        EXPECT_TRUE(closed);
      }
      EXPECT_EQ(f->fd() < 0, closed);
      EXPECT_EQ(readAll(t.at("a.js")), "old");
      if (commit) {
        ASSERT_TRUE(f->commit().ok());
        int fd = f->release();
        EXPECT_EQ(fd < 0, closed);
        if (fd >= 0) ::close(fd);
      }
    }
    EXPECT_EQ(readAll(t.at("a.js")), commit ? "new" : "old");
    EXPECT_EQ(tree(t), std::set<std::string>{"a.js"});
  }
}

TEST_P(ReplaceFile, AMissingDirectoryIsAnError) {
  TestDir t;
  DirHandle dir(t.path());
  Result<ReplacementFile> f = ReplacementFile::create(dir.fd(), "missing/a.js", GetParam());
  ASSERT_FALSE(f.ok());
  EXPECT_EQ(f.error(), Error::FileNotFound);
  EXPECT_TRUE(tree(t).empty());
}

}  // namespace
}  // namespace tolvik::fs
