/*
 * Runs the file reader against real files in a temporary directory, in its caching and non-caching
 * kinds. Several tests rewrite a file between two reads, so the contents that come back tell
 * whether memory or the disk answered. Other tests provoke failures and check the error code, some
 * of them also checking through count() that nothing was kept. The last test sets file times by
 * hand to see when a modification key is given and what it holds.
 */
#include "cache/cache.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "fs/test_dir.h"

namespace tolvik::cache {
namespace {

using fs::testing::TestDir;

// The facade is built from the path of `t`, and members are initialized in declaration order, so
// `t` must stay first. Destruction runs the other way, so the facade goes before the directory.
struct Fixture {
  TestDir t;
  std::unique_ptr<fs::FileSystem> facade = fs::FileSystem::create(std::string_view(t.path())).value();
};

TEST(FileCache, CachingKindReadsOnce) {
  Fixture f;
  f.t.file("a.js", "let a = 1;\n");
  Fs cache(true);
  std::string path = f.t.at("a.js");
  auto first = cache.readFile(*f.facade, path, 0);
  ASSERT_TRUE(first.ok());
  EXPECT_EQ(first->contents, "let a = 1;\n");
  ASSERT_TRUE(first->mod_key);
  EXPECT_EQ(first->mod_key->size, 11u);

  // The new text is 15 bytes against the old 11, so a second disk read could not pass for the
  // first.
  f.t.file("a.js", "changed on disk");
  auto second = cache.readFile(*f.facade, path, 0);
  ASSERT_TRUE(second.ok());
  EXPECT_EQ(second->contents, "let a = 1;\n");
  // Equal addresses show that both entries share one block of bytes, not two equal copies.
  EXPECT_EQ(second->contents.data(), first->contents.data());
  EXPECT_EQ(cache.count(), 1u);

  // Another text for the same file is read and kept again.
  auto other = cache.readFile(*f.facade, f.t.path() + "/./a.js", 0);
  ASSERT_TRUE(other.ok());
  EXPECT_EQ(other->contents, "changed on disk");
  // The cache now holds old and new contents of one file side by side, because the two path texts
  // are different keys.
  EXPECT_EQ(cache.count(), 2u);
}

TEST(FileCache, KeyIsCopied) {
  Fixture f;
  f.t.file("k.js", "k");
  Fs cache(true);
  std::string scratch = f.t.at("k.js");
  ASSERT_TRUE(cache.readFile(*f.facade, scratch, 0).ok());
  // `again` has the same text in a buffer of its own. Had the cache kept a view of `scratch`, its
  // key would now read "zzz..." and the lookup below would miss and return "new".
  std::string again = scratch;
  scratch.assign(scratch.size(), 'z');  // the caller reuses its buffer
  f.t.file("k.js", "new");
  auto hit = cache.readFile(*f.facade, again, 0);
  ASSERT_TRUE(hit.ok());
  EXPECT_EQ(hit->contents, "k");
}

TEST(FileCache, NonCachingReadsKeepTheirOwnBytes) {
  Fixture f;
  f.t.file("src.js", "source text");
  f.t.file("package.json", "{\"name\":\"p\"}");
  Fs cache(false);
  auto source = cache.readFile(*f.facade, f.t.at("src.js"), 0);
  ASSERT_TRUE(source.ok());
  auto pkg = cache.readFile(*f.facade, f.t.at("package.json"), 0);
  ASSERT_TRUE(pkg.ok());
  // Checked after the second read on purpose: a read buffer shared between calls would by now hold
  // the package.json text.
  EXPECT_EQ(source->contents, "source text");
  EXPECT_EQ(pkg->contents, "{\"name\":\"p\"}");
  EXPECT_EQ(cache.count(), 0u);
  EXPECT_EQ(pkg->fd, 0);

  f.t.file("src.js", "edited");
  auto fresh = cache.readFile(*f.facade, f.t.at("src.js"), 0);
  ASSERT_TRUE(fresh.ok());
  EXPECT_EQ(fresh->contents, "edited");
  EXPECT_EQ(source->contents, "source text");
}

TEST(FileCache, RelativeToDirectoryHandle) {
  Fixture f;
  f.t.dir("d");
  f.t.file("d/x.js", "x");
  int dfd = open(f.t.at("d").c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  ASSERT_GE(dfd, 0);
  for (bool caching : {true, false}) {
    Fs cache(caching);
    // Only the last segment is used with a handle.
    auto r = cache.readFile(*f.facade, "/nonexistent/prefix/x.js", dfd);
    // The directory in the path does not exist, so opening by the whole path would fail with
    // FileNotFound.
    ASSERT_TRUE(r.ok());
    EXPECT_EQ(r->contents, "x");
  }
  close(dfd);
}

TEST(FileCache, EmptyAndFailingReads) {
  Fixture f;
  f.t.file("empty", "");
  f.t.dir("dir");
  ASSERT_EQ(mkfifo(f.t.at("fifo").c_str(), 0644), 0);
  for (bool caching : {true, false}) {
    Fs cache(caching);
    auto empty = cache.readFile(*f.facade, f.t.at("empty"), 0);
    ASSERT_TRUE(empty.ok());
    EXPECT_EQ(empty->contents, "");
    // Size 0 is a valid key. An absent key means something else, so the two are checked
    // separately.
    ASSERT_TRUE(empty->mod_key);
    EXPECT_EQ(empty->mod_key->size, 0u);

    EXPECT_EQ(cache.readFile(*f.facade, f.t.at("dir"), 0).error(), Error::IsDir);
    EXPECT_EQ(cache.readFile(*f.facade, f.t.at("missing"), 0).error(), Error::FileNotFound);
    // Here a regular file stands where a directory is needed, which the system reports differently
    // from a missing name.
    EXPECT_EQ(cache.readFile(*f.facade, f.t.at("empty/x"), 0).error(), Error::NotDir);
    // Of the four reads so far only the empty file succeeded. The count is taken before the FIFO
    // read, which succeeds too.
    EXPECT_EQ(cache.count(), caching ? 1u : 0u);

    // A FIFO without a writer neither hangs the open nor the read.
    auto fifo = cache.readFile(*f.facade, f.t.at("fifo"), 0);
    ASSERT_TRUE(fifo.ok());
    EXPECT_EQ(fifo->contents, "");
  }
}

TEST(FileCache, UnreadableFile) {
  if (geteuid() == 0) GTEST_SKIP() << "permission bits do not deny root";
  Fixture f;
  f.t.file("secret", "s");
  ASSERT_EQ(chmod(f.t.at("secret").c_str(), 0), 0);
  Fs cache(true);
  EXPECT_EQ(cache.readFile(*f.facade, f.t.at("secret"), 0).error(), Error::AccessDenied);
  EXPECT_EQ(cache.count(), 0u);
}

TEST(FileCache, FilesOfTwoGigabytesAreRefused) {
  Fixture f;
  std::string path = f.t.at("huge");
  int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
  ASSERT_GE(fd, 0);
  // 1 << 31 is 2147483648, one more than a signed 32-bit integer can hold, hence the cast before
  // the shift.
  ASSERT_EQ(ftruncate(fd, off_t(1) << 31), 0);  // sparse: no disk used
  close(fd);
  for (bool caching : {true, false}) {
    Fs cache(caching);
    EXPECT_EQ(cache.readFile(*f.facade, path, 0).error(), Error::FileTooBig);
  }
}

// A file whose time lies later in the current second has no key: a change
// within that second could otherwise go unseen.
TEST(FileCache, FutureTimeInTheCurrentSecondHasNoKey) {
  Fixture f;
  f.t.file("fresh.js", "fresh");
  std::string path = f.t.at("fresh.js");
  // Retried when the second ends before the read (a heavily loaded run).
  struct timespec now;
  bool refused = false;
  for (int attempt = 0; attempt < 5 && !refused; ++attempt) {
    // Waits for the first half of a second, for at most about two seconds (100 times 20 ms). The
    // file time set below then lies at least 499 ms ahead.
    for (int tries = 0; tries < 100; ++tries) {
      clock_gettime(CLOCK_REALTIME, &now);
      if (now.tv_nsec < 500000000) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    // The first element is the access time, the second the modification time.
    struct timespec times[2] = {now, {now.tv_sec, 999000000}};
    ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
    // A new cache for each attempt, since a reused one would answer from memory with the key of
    // the earlier attempt.
    Fs cache(true);
    auto r = cache.readFile(*f.facade, path, 0);
    ASSERT_TRUE(r.ok());
    EXPECT_EQ(r->contents, "fresh");
    struct timespec after;
    clock_gettime(CLOCK_REALTIME, &after);
    // Once the second has changed, the file time may have been in the past when it was read, so
    // this attempt proves nothing.
    if (after.tv_sec != now.tv_sec) continue;
    EXPECT_FALSE(r->mod_key);
    refused = true;
  }
  EXPECT_TRUE(refused);

  // A time in the past gives a full key.
  struct timespec past[2] = {{now.tv_sec - 10, 0}, {now.tv_sec - 10, 5}};
  ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), past, 0), 0);
  Fs plain(false);
  auto k = plain.readFile(*f.facade, path, 0);
  ASSERT_TRUE(k.ok());
  ASSERT_TRUE(k->mod_key);
  // The key counts nanoseconds since the epoch. The odd 5 shows that the part below a second is
  // kept as well.
  EXPECT_EQ(k->mod_key->mtime, __int128(now.tv_sec - 10) * 1000000000 + 5);
  struct stat st;
  ASSERT_EQ(stat(path.c_str(), &st), 0);
  EXPECT_EQ(k->mod_key->inode, st.st_ino);
  EXPECT_EQ(k->mod_key->mode, st.st_mode);
}

}  // namespace
}  // namespace tolvik::cache
