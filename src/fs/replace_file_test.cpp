/*
 * Runs ReplacementFile on real directories and checks what is left on disk: the bytes at the path,
 * its inode and times, and the names in the tree. The ReplaceFile tests send both kinds, through
 * create and through createOrKeep, down the same cases, because contents that change must end up
 * the same in each. The KeepSameFile tests use createOrKeep alone, where an unchanged inode shows
 * that the old file was kept and a new one that it was replaced. Each case has its own TestDir, so
 * the names can be compared exactly and a leftover temporary name fails it.
 */
#include "fs/replace_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <vector>

#include "fs/test_dir.h"

namespace tolvik::fs {
namespace {

using testing::TestDir;
using Kind = ReplacementFile::Kind;

// A path that cannot be opened also reads as an empty string, so a test that expects empty
// contents needs the list of names beside it to show that the file exists.
std::string readAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Every name under the directory, recursively, relative to it (symlinks
// by their own names).
std::set<std::string> tree(const TestDir& t) {
  std::set<std::string> out;
  // lexically_relative works on the path text alone; std::filesystem::relative would resolve a
  // symlink and list its target instead.
  for (auto& e : std::filesystem::recursive_directory_iterator(t.path()))
    out.insert(e.path().lexically_relative(t.path()).string());
  return out;
}

// Holds a directory open for a scope. The tests declare it before the ReplacementFile that works
// under it, so it is closed after that file is destroyed.
class DirHandle {
 public:
  explicit DirHandle(const std::string& path) : fd_(::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)) {}
  ~DirHandle() { ::close(fd_); }
  int fd() const { return fd_; }

 private:
  int fd_;
};

bool writeText(ReplacementFile& f, std::string_view text) { return f.write(text).ok(); }

// What a path names: its inode and modification time.
struct Stamp {
  ino_t ino = 0;
  timespec mtime{};
};

// Uses lstat, so the stamp of a symlink is the link's own and a test can see the link itself being
// replaced.
Stamp stampOf(const std::string& path) {
  struct stat st {};
  ::lstat(path.c_str(), &st);
  return Stamp{st.st_ino, st.st_mtim};
}

struct Way {
  Kind kind;
  bool keeping;  // createOrKeep rather than create
};

// Both ways of making the new file, with and without keeping an old file
// that holds the same bytes, behave alike for a file that changes.
class ReplaceFile : public ::testing::TestWithParam<Way> {
 protected:
  Result<ReplacementFile> start(int dir_fd, std::string_view rel) const {
    return GetParam().keeping ? ReplacementFile::createOrKeep(dir_fd, rel, GetParam().kind)
                              : ReplacementFile::create(dir_fd, rel, GetParam().kind);
  }
};

INSTANTIATE_TEST_SUITE_P(Ways, ReplaceFile,
                         ::testing::Values(Way{Kind::unnamed, false}, Way{Kind::named_temp, false},
                                           Way{Kind::unnamed, true}, Way{Kind::named_temp, true}),
                         [](const auto& info) {
                           // gtest wants a distinct name of letters, digits and underscores for
                           // each parameter; these become unnamed, named_temp, unnamed_keeping and
                           // named_temp_keeping.
                           std::string name = info.param.kind == Kind::unnamed ? "unnamed" : "named_temp";
                           return name + (info.param.keeping ? "_keeping" : "");
                         });

TEST_P(ReplaceFile, OldContentsAreReplacedWholeAndNothingIsLeftBehind) {
  struct Case {
    const char* old_text;  // nullptr: no file before
    const char* new_text;
  };
  // Going from a long text to a short one would show a leftover tail if the old file were
  // overwritten in place; the last case ends with an existing but empty file.
  for (Case c : {Case{nullptr, "fresh"}, Case{"a much longer old file\n", "short"},
                 Case{"old", "a new file longer than the old one"}, Case{"old", ""}}) {
    TestDir t;
    t.dir("out/sub");
    if (c.old_text) t.file("out/sub/a.js", c.old_text);
    DirHandle out(t.at("out"));
    Result<ReplacementFile> f = start(out.fd(), "sub/a.js");
    ASSERT_TRUE(f.ok());
    ASSERT_TRUE(writeText(*f, c.new_text));
    // Until the commit, readers of the path see the old file.
    if (c.old_text) EXPECT_EQ(readAll(t.at("out/sub/a.js")), c.old_text);
    else EXPECT_FALSE(std::filesystem::exists(t.at("out/sub/a.js")));
    ASSERT_TRUE(f->commit().ok());
    EXPECT_EQ(readAll(t.at("out/sub/a.js")), c.new_text);
    // The tree is listed from above the target's directory, so a stray name in out or in out/sub
    // would show.
    EXPECT_EQ(tree(t), (std::set<std::string>{"out", "out/sub", "out/sub/a.js"}));
  }
}

TEST_P(ReplaceFile, AReaderOfTheOldFileKeepsTheOldBytes) {
  TestDir t;
  t.file("a.js", "old contents");
  // Opened before the replacement starts, so this descriptor stays on the old inode whatever the
  // path names later.
  int reader = ::open(t.at("a.js").c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_GE(reader, 0);
  {
    DirHandle dir(t.path());
    Result<ReplacementFile> f = start(dir.fd(), "a.js");
    ASSERT_TRUE(f.ok());
    ASSERT_TRUE(writeText(*f, "new"));
    ASSERT_TRUE(f->commit().ok());
  }
  char buf[32] = {};
  // "old contents" is 12 bytes. Truncating and rewriting the same inode would give 3 here, the
  // length of "new". The rest of buf stays zero and ends the string for the next check.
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
      Result<ReplacementFile> f = start(dir.fd(), "a.js");
      ASSERT_TRUE(f.ok());
      // The scope ends without a commit, so the destructor has to discard these bytes.
      ASSERT_TRUE(writeText(*f, "half a fi"));
    }
    if (had_old) {
      EXPECT_EQ(readAll(t.at("a.js")), "old");
      EXPECT_EQ(tree(t), std::set<std::string>{"a.js"});
    } else {
      // With no file before, even a hidden temporary name would make the tree non-empty.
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
    Result<ReplacementFile> f = start(dir.fd(), "a.js");
    ASSERT_TRUE(f.ok());
    ASSERT_TRUE(writeText(*f, "new"));
    // Starting and writing succeed with a directory at the path; the refusal comes only here,
    // since a rename or link cannot put a regular file over a directory.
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
  Result<ReplacementFile> f = start(dir.fd(), "a.js");
  ASSERT_TRUE(f.ok());
  ASSERT_TRUE(writeText(*f, "output"));
  ASSERT_TRUE(f->commit().ok());
  // Opening the path for writing would have followed the link and overwritten the input.
  EXPECT_EQ(readAll(t.at("input.js")), "the input");
  EXPECT_FALSE(std::filesystem::is_symlink(t.at("a.js")));
  EXPECT_EQ(readAll(t.at("a.js")), "output");
}

TEST_P(ReplaceFile, TheDescriptorStaysOpenAfterTheCommit) {
  TestDir t;
  DirHandle dir(t.path());
  Result<ReplacementFile> f = start(dir.fd(), "a.js");
  ASSERT_TRUE(f.ok());
  ASSERT_TRUE(writeText(*f, "abc"));
  ASSERT_TRUE(f->commit().ok());
  // From here the test owns the descriptor and has to close it; the ReplacementFile no longer
  // does.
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
    // Both texts are 3 bytes long, so against the old file only the contents tell them apart:
    // "old" may be kept by createOrKeep, "new" may not.
    for (std::string text : {"new", "old"}) {
      TestDir t;
      t.file("a.js", "old");
      ino_t old_ino = stampOf(t.at("a.js")).ino;
      DirHandle dir(t.path());
      {
        Result<ReplacementFile> f = start(dir.fd(), "a.js");
        ASSERT_TRUE(f.ok());
        ASSERT_TRUE(writeText(*f, text));
        bool closed = f->closeHandle();
        // (An unnamed file falls back to a named one where the file system
        // has none. A file kept or not made yet holds its bytes in memory.)
        if (GetParam().kind == Kind::named_temp || GetParam().keeping) {
          EXPECT_TRUE(closed);
        }
        // heldDescriptor() also counts the old file's descriptor, so a successful close must leave
        // neither of the two open.
        EXPECT_EQ(f->heldDescriptor() < 0, closed);
        EXPECT_EQ(readAll(t.at("a.js")), "old");
        if (commit) {
          ASSERT_TRUE(f->commit().ok());
          int fd = f->release();
          // One made or kept at the commit has a descriptor again.
          if (!GetParam().keeping) {
            // A plain named file is committed by its name alone and gets no descriptor back, so
            // release() gives -1 exactly when the handle was closed before.
            EXPECT_EQ(fd < 0, closed);
          }
          if (fd >= 0) ::close(fd);
        }
      }
      EXPECT_EQ(readAll(t.at("a.js")), commit ? text : "old");
      // The inode survives if nothing was committed, or if createOrKeep was given the same "old"
      // again. Plain create makes a new inode even for equal bytes.
      EXPECT_EQ(stampOf(t.at("a.js")).ino == old_ino, !commit || (GetParam().keeping && text == "old"));
      EXPECT_EQ(tree(t), std::set<std::string>{"a.js"});
    }
  }
}

TEST_P(ReplaceFile, AMissingDirectoryIsAnError) {
  TestDir t;
  DirHandle dir(t.path());
  Result<ReplacementFile> f = start(dir.fd(), "missing/a.js");
  ASSERT_FALSE(f.ok());
  // The error comes from the start, before anything is written, and the check below shows that the
  // missing directory is not created on the way.
  EXPECT_EQ(f.error(), Error::FileNotFound);
  EXPECT_TRUE(tree(t).empty());
}

// Sets the file's times an hour back, so that a touch shows.
void ageFile(const std::string& path) {
  struct stat st {};
  ::stat(path.c_str(), &st);
  // Access and modification time both become the old modification time less 3600 seconds, in whole
  // seconds because the tests compare tv_sec.
  timespec old[2] = {{st.st_mtim.tv_sec - 3600, 0}, {st.st_mtim.tv_sec - 3600, 0}};
  ::utimensat(AT_FDCWD, path.c_str(), old, 0);
}

// Writes `pieces` through createOrKeep over the file `a.js` and commits.
void replaceWith(const TestDir& t, const std::vector<std::string>& pieces, Kind kind = Kind::unnamed) {
  std::set<std::string> names = tree(t);
  DirHandle dir(t.path());
  Result<ReplacementFile> f = ReplacementFile::createOrKeep(dir.fd(), "a.js", kind);
  ASSERT_TRUE(f.ok());
  // ASSERT_TRUE returns only from the function it stands in, which must return void. A failure
  // here ends this helper, and the calling test goes on to its own checks.
  for (const std::string& piece : pieces) ASSERT_TRUE(f->write(piece).ok());
  // Until the commit no new name shows.
  if (kind == Kind::unnamed) {
    // Checked only for the unnamed kind, because a named temporary may already show its hidden
    // name in the tree.
    EXPECT_EQ(tree(t), names);
  }
  ASSERT_TRUE(f->commit().ok());
  // After the commit the descriptor is the file at the path.
  struct stat by_fd {}, by_name {};
  // This must hold whether the old file was kept or a new one made, so callers can use fd()
  // without asking which happened.
  ASSERT_EQ(::fstat(f->fd(), &by_fd), 0);
  ASSERT_EQ(::stat(t.at("a.js").c_str(), &by_name), 0);
  EXPECT_EQ(by_fd.st_ino, by_name.st_ino);
}

TEST(KeepSameFile, AnOldFileWithTheSameBytesIsKeptAndTouched) {
  struct Case {
    const char* name;
    std::string old_text;
    std::vector<std::string> pieces;  // the new bytes, as written
  };
  // Written below as 70000 and then 130000 bytes, so the second comparison has to go on from the
  // middle of the old file. The "both empty" case makes no write at all, which leaves the decision
  // to the commit.
  std::string big(200000, 'x');
  for (const Case& c : {Case{"one write", "export {};\n", {"export {};\n"}},
                        Case{"several writes", "abcdef", {"ab", "", "cd", "ef"}},
                        Case{"both empty", "", {}},
                        Case{"larger than a read", big, {big.substr(0, 70000), big.substr(70000)}}}) {
    for (Kind kind : {Kind::unnamed, Kind::named_temp}) {
      SCOPED_TRACE(c.name);
      TestDir t;
      t.file("a.js", c.old_text);
      // Aged before the stamp is taken; otherwise the touch could fall in the same second as the
      // file's creation and go unseen.
      ageFile(t.at("a.js"));
      Stamp before = stampOf(t.at("a.js"));
      replaceWith(t, c.pieces, kind);
      Stamp after = stampOf(t.at("a.js"));
      EXPECT_EQ(after.ino, before.ino);
      EXPECT_GT(after.mtime.tv_sec, before.mtime.tv_sec) << "a rewrite sets the time";
      EXPECT_EQ(readAll(t.at("a.js")), c.old_text);
      EXPECT_EQ(tree(t), std::set<std::string>{"a.js"});
    }
  }
}

TEST(KeepSameFile, DifferentBytesReplaceTheOldFileWhole) {
  struct Case {
    const char* name;
    std::string old_text;
    std::vector<std::string> pieces;
  };
  std::string big(150000, 'y');
  std::string big_changed = big;
  // Offset 140000 lies in the third piece, which starts at 131072, so two pieces of 65536 bytes
  // match before the difference shows, and they must still reach the new file.
  big_changed[140000] = 'z';
  // With "abc" over "abcdef" every written byte matches, and only the length at the commit tells
  // the files apart. With "abc" then "def" over "abc" the first write matches the whole old file
  // and the second runs past its end. The last case writes the same 2 MiB the old file holds and
  // still expects a new inode.
  for (const Case& c : {Case{"same size", "export const a = 1;\n", {"export const a = 2;\n"}},
                        Case{"shorter", "export const a = 1;\n", {"export {};\n"}},
                        Case{"shorter, a prefix of the old", "abcdef", {"abc"}},
                        Case{"longer, the old as its prefix", "abc", {"abc", "def"}},
                        Case{"differs in a later write", "abcdef", {"ab", "cd", "eX"}},
                        Case{"empty over bytes", "abc", {}},
                        Case{"bytes over empty", "", {"abc"}},
                        Case{"differs past the first chunks", big,
                             {big_changed.substr(0, 65536), big_changed.substr(65536, 65536),
                              big_changed.substr(131072)}},
                        Case{"the same bytes, too many to compare", std::string(1 << 21, 'q'),
                             {std::string(1 << 20, 'q'), std::string(1 << 20, 'q')}}}) {
    for (Kind kind : {Kind::unnamed, Kind::named_temp}) {
      SCOPED_TRACE(c.name);
      TestDir t;
      t.file("a.js", c.old_text);
      Stamp before = stampOf(t.at("a.js"));
      replaceWith(t, c.pieces, kind);
      std::string expected;
      for (const std::string& piece : c.pieces) expected += piece;
      EXPECT_EQ(readAll(t.at("a.js")), expected);
      EXPECT_NE(stampOf(t.at("a.js")).ino, before.ino);
      EXPECT_EQ(tree(t), std::set<std::string>{"a.js"});
    }
  }
}

TEST(KeepSameFile, AFileThatANewOneWouldNotEqualIsReplacedEvenWithTheSameBytes) {
  const std::string text = "export {};\n";
  struct Case {
    const char* name;
    // A plain function pointer, so the lambdas below cannot capture and get the text as a
    // parameter.
    void (*prepare)(const TestDir& t, const std::string& text);
  };
  for (Case c : {Case{"other permissions",
                      [](const TestDir& t, const std::string& text) {
                        t.file("a.js", text);
                        ::chmod(t.at("a.js").c_str(), 0755);
                      }},
                 Case{"a second name",
                      [](const TestDir& t, const std::string& text) {
                        t.file("a.js", text);
                        ::link(t.at("a.js").c_str(), t.at("other.js").c_str());
                      }},
                 Case{"a symlink to such a file",
                      [](const TestDir& t, const std::string& text) {
                        t.file("other.js", text);
                        t.link(t.at("other.js"), "a.js");
                      }},
                 Case{"a FIFO", [](const TestDir& t, const std::string&) { ::mkfifo(t.at("a.js").c_str(), 0644); }}}) {
    SCOPED_TRACE(c.name);
    TestDir t;
    c.prepare(t, text);
    Stamp before = stampOf(t.at("a.js"));
    std::set<std::string> names = tree(t);
    // The bytes are the same in each case that has any, so the replacement must come from what the
    // old entry is. A plain blocking open of the FIFO for reading would wait for a writer and hang
    // the test.
    replaceWith(t, {text});
    struct stat st {};
    ASSERT_EQ(::lstat(t.at("a.js").c_str(), &st), 0);
    EXPECT_TRUE(S_ISREG(st.st_mode));
    // In the "second name" case the old inode had two links. One link here shows that a.js is a
    // file of its own and no longer shares other.js's inode.
    EXPECT_EQ(st.st_nlink, 1u);
    EXPECT_NE(st.st_ino, before.ino);
    EXPECT_EQ(readAll(t.at("a.js")), text);
    EXPECT_EQ(tree(t), names);
    // The hard link's other name and the symlink's target must both outlive the replacement with
    // their bytes unchanged.
    if (names.count("other.js")) {
      EXPECT_EQ(readAll(t.at("other.js")), text);
    }
  }
}

// The old file is kept only if it is still the file first looked at: one
// put in its place meanwhile, even with the same bytes, is replaced by the
// new file, whether it came before the bytes were compared or after.
TEST(KeepSameFile, AFileSwappedInSinceTheLookIsReplaced) {
  const std::string text = "export {};\n";
  for (bool before_compare : {true, false}) {
    SCOPED_TRACE(before_compare ? "swapped before the compare" : "swapped after the compare");
    TestDir t;
    t.file("a.js", text);
    // Same bytes but another inode, so only the file's identity can give the swap away.
    t.file("other.js", text);
    DirHandle dir(t.path());
    Result<ReplacementFile> f = ReplacementFile::createOrKeep(dir.fd(), "a.js");
    ASSERT_TRUE(f.ok());
    // The look has already happened at this point, so both swaps below come after it.
    ASSERT_TRUE(f->found().has_value());
    auto swap = [&] { ASSERT_EQ(::rename(t.at("other.js").c_str(), t.at("a.js").c_str()), 0); };
    if (before_compare) swap();
    ASSERT_TRUE(f->write(text).ok());
    if (!before_compare) swap();
    // Taken after the swap in both orders, so the inode check below is against the file that was
    // swapped in, not the first one.
    Stamp swapped = stampOf(t.at("a.js"));
    ASSERT_TRUE(f->commit().ok());
    EXPECT_FALSE(f->kept());
    EXPECT_NE(stampOf(t.at("a.js")).ino, swapped.ino);
    EXPECT_EQ(readAll(t.at("a.js")), text);
    EXPECT_EQ(tree(t), std::set<std::string>{"a.js"});
  }
}

TEST(KeepSameFile, AnUncommittedFileLeavesTheOldOneUntouched) {
  // The three texts drop the file at different points: equal to the old file so far, different at
  // the third byte, and running past its end.
  for (const char* written : {"abc", "abX", "abcdef"}) {
    TestDir t;
    t.file("a.js", "abc");
    ageFile(t.at("a.js"));
    Stamp before = stampOf(t.at("a.js"));
    {
      DirHandle dir(t.path());
      Result<ReplacementFile> f = ReplacementFile::createOrKeep(dir.fd(), "a.js");
      ASSERT_TRUE(f.ok());
      ASSERT_TRUE(f->write(written).ok());
    }
    Stamp after = stampOf(t.at("a.js"));
    EXPECT_EQ(after.ino, before.ino);
    // Comparing alone must not touch the times; that belongs to the commit.
    EXPECT_EQ(after.mtime.tv_sec, before.mtime.tv_sec);
    EXPECT_EQ(readAll(t.at("a.js")), "abc");
    EXPECT_EQ(tree(t), std::set<std::string>{"a.js"});
  }
}

TEST(KeepSameFile, CommitEmptyLeavesAnEmptyFile) {
  for (const char* old_text : {"", "abc"}) {
    TestDir t;
    t.file("a.js", old_text);
    DirHandle dir(t.path());
    Result<ReplacementFile> f = ReplacementFile::createOrKeep(dir.fd(), "a.js");
    ASSERT_TRUE(f.ok());
    // "ab" begins "abc" but runs past the empty file, so commitEmpty() has to drop the written
    // bytes both while they still match and after they differ.
    ASSERT_TRUE(f->write("ab").ok());
    ASSERT_TRUE(f->commitEmpty().ok());
    EXPECT_EQ(readAll(t.at("a.js")), "");
    EXPECT_EQ(tree(t), std::set<std::string>{"a.js"});
  }
}

}  // namespace
}  // namespace tolvik::fs
