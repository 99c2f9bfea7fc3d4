/*
 * Checks directory listings, lazy kind resolution, path helpers and whole-file reads, mostly
 * against real files. Directory tests build a tree in their own TestDir and open a separate facade
 * on it with makeFs, so a listing cached in one test is not seen by another. Order matters inside
 * a test: a listing is a snapshot taken at the first request, so a file must exist by then to be
 * found. The init1 facade and the temporary directory path are process-wide state, which outlives
 * the test that sets it.
 */
#include "fs/fs.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <set>

#include "fs/test_dir.h"
#include "fs/tmpdir.h"

namespace tolvik::fs {
namespace {

using testing::TestDir;

// EXPECT_TRUE stands here because the ASSERT macros return without a value, which a function
// returning a pointer cannot do. After a failure the caller gets null.
std::unique_ptr<FileSystem> makeFs(std::optional<std::string_view> top) {
  auto r = FileSystem::create(top);
  EXPECT_TRUE(r.ok());
  return r.ok() ? std::move(*r) : nullptr;
}

// Each map value is only the head of a chain of entries whose lower-cased names are equal, so the
// inner loop follows next_same_key until at() gives null. Without it one of "README" and "readme"
// would be lost.
std::set<std::string> names(const DirEntry& listing) {
  std::set<std::string> out;
  for (auto& e : listing.data) {
    for (Entry* x = listing.owner()->entry_store.at(e.value); x; x = listing.owner()->entry_store.at(x->next_same_key))
      out.insert(std::string(x->base));
  }
  return out;
}

TEST(DirectoryCache, ListsKindsAndKeepsEveryName) {
  TestDir t;
  t.file("a.js", "a");
  // This pair needs a case-sensitive file system; elsewhere both calls would write one file and
  // the expected set of names would not come out.
  t.file("README", "r");
  t.file("readme", "r2");
  t.dir("src");
  t.link(t.at("src"), "linked-dir");
  t.link("a.js", "linked-file");
  t.link("nowhere", "dangling");
  ASSERT_EQ(mkfifo(t.at("pipe").c_str(), 0644), 0);
  auto fs = makeFs(t.path());

  auto r = fs->fs.readDirectory(t.path());
  ASSERT_TRUE(r.ok());
  ASSERT_FALSE((*r)->isErr());
  DirEntry& listing = (*r)->entries;
  EXPECT_EQ(listing.dir, t.path());
  // "pipe" is left out because a FIFO is skipped while listing, whereas "dangling" is kept because
  // links are not followed until their kind is asked for.
  EXPECT_EQ(names(listing), (std::set<std::string>{"README", "a.js", "dangling", "linked-dir", "linked-file",
                                                    "readme", "src"}));

  auto src = listing.get("src");
  ASSERT_TRUE(src);
  EXPECT_EQ(src->entry->kind, Entry::Kind::dir);
  EXPECT_FALSE(src->entry->need_stat);
  EXPECT_EQ(src->entry->dir, t.path());

  // Names that differ only in case are two files; the exact one wins.
  auto upper = listing.get("README");
  auto lower = listing.get("readme");
  ASSERT_TRUE(upper && lower);
  EXPECT_EQ(upper->entry->base, "README");
  EXPECT_FALSE(upper->diff_case);
  EXPECT_EQ(lower->entry->base, "readme");
  EXPECT_FALSE(lower->diff_case);
  // Both stored names match this spelling equally well, so the test does not fix which one is
  // found, only that the reported name belongs to the returned entry.
  auto mixed = listing.get("ReadMe");
  ASSERT_TRUE(mixed);
  ASSERT_TRUE(mixed->diff_case);
  EXPECT_EQ(mixed->diff_case->query, "ReadMe");
  EXPECT_EQ(mixed->diff_case->actual, mixed->entry->base);

  // Case folding is the fallback, with the difference reported.
  auto folded = listing.get("A.JS");
  ASSERT_TRUE(folded);
  EXPECT_EQ(folded->entry->base, "a.js");
  ASSERT_TRUE(folded->diff_case);
  EXPECT_EQ(folded->diff_case->dir, t.path());
  EXPECT_EQ(folded->diff_case->query, "A.JS");
  EXPECT_EQ(folded->diff_case->actual, "a.js");

  EXPECT_FALSE(listing.get(""));
  EXPECT_FALSE(listing.get("pipe"));
  EXPECT_FALSE(listing.get("missing"));
  // 300 bytes is over the 256-byte limit for a lookup.
  EXPECT_FALSE(listing.get(std::string(300, 'a')));
}

TEST(DirectoryCache, LinksResolveLazilyToTheirTarget) {
  TestDir t;
  t.dir("real/dir");
  t.file("real/f.txt", "x");
  t.dir("p");
  t.link(t.at("real/dir"), "p/link");
  t.link("../real/f.txt", "p/flink");
  t.link("missing", "p/dangling");
  auto fs = makeFs(t.path());
  auto r = fs->fs.readDirectory(t.at("p"));
  ASSERT_TRUE(r.ok());
  DirEntry& listing = (*r)->entries;

  // The first link holds an absolute path and the second a relative one, "../real/f.txt" seen from
  // "p". Both must resolve to an absolute target.
  struct Case {
    const char* name;
    Entry::Kind kind;
    std::string target;
  } cases[] = {{"link", Entry::Kind::dir, t.at("real/dir")}, {"flink", Entry::Kind::file, t.at("real/f.txt")}};
  for (const Case& c : cases) {
    Entry* e = listing.get(c.name)->entry;
    EXPECT_TRUE(e->need_stat);
    EXPECT_EQ(e->symlink, c.name);  // its name until resolved
    auto kind = e->resolvedKind(fs->fs);
    ASSERT_TRUE(kind.ok()) << c.name;
    EXPECT_EQ(*kind, c.kind) << c.name;
    EXPECT_FALSE(e->need_stat);
    EXPECT_EQ(e->symlink, c.target) << c.name;
  }
  Entry* dangling = listing.get("dangling")->entry;
  EXPECT_EQ(dangling->resolvedKind(fs->fs).error(), Error::FileNotFound);
  // The failed lookup leaves the entry unresolved rather than recording a guessed kind.
  EXPECT_TRUE(dangling->need_stat);

  auto k = fs->fs.kind(t.path(), "real");
  ASSERT_TRUE(k.ok());
  EXPECT_EQ(k->kind, Entry::Kind::dir);
  EXPECT_EQ(k->symlink, "");
  EXPECT_EQ(fs->fs.kind(t.path(), "nope").error(), Error::FileNotFound);
}

TEST(DirectoryCache, KindOfAFifoDoesNotOpenIt) {
  TestDir t;
  ASSERT_EQ(mkfifo(t.at("pipe").c_str(), 0644), 0);
  auto fs = makeFs(t.path());
  auto k = fs->fs.kind(t.path(), "pipe");  // would block forever if opened
  ASSERT_TRUE(k.ok());
  // A FIFO counts as a file here, although a listing would skip it: kind() only tells directories
  // from everything else.
  EXPECT_EQ(k->kind, Entry::Kind::file);
}

TEST(DirectoryCache, UnknownKindsAreLookedUp) {
  TestDir t;
  t.file("f", "");
  t.dir("d");
  auto fs = makeFs(t.path());
  // The listing is filled by hand so that DT_UNKNOWN is tested even where the file system reports
  // real types. "f" and "d" must exist on disk because their kinds are looked up there; "fifo" and
  // "dev" need not, being dropped on their reported type alone.
  DirEntry listing(t.path(), 0, &fs->fs);
  ASSERT_TRUE(listing.addEntry("f", DT_UNKNOWN).ok());
  ASSERT_TRUE(listing.addEntry("d", DT_UNKNOWN).ok());
  ASSERT_TRUE(listing.addEntry("fifo", DT_FIFO).ok());
  ASSERT_TRUE(listing.addEntry("dev", DT_CHR).ok());
  EXPECT_EQ(listing.count(), 2u);
  EXPECT_FALSE(listing.get("fifo"));
  Entry* f = listing.get("f")->entry;
  Entry* d = listing.get("d")->entry;
  EXPECT_TRUE(f->need_stat);
  EXPECT_EQ(*f->resolvedKind(fs->fs), Entry::Kind::file);
  EXPECT_EQ(*d->resolvedKind(fs->fs), Entry::Kind::dir);
  EXPECT_EQ(d->symlink, "");
}

TEST(DirectoryCache, ListsOnceAndCachesByPathText) {
  TestDir t;
  t.file("one", "1");
  auto fs = makeFs(t.path());
  auto first = fs->fs.readDirectory(t.path());
  ASSERT_TRUE(first.ok());
  // Created after the first listing, with the watch switch off, so the cached listing must not
  // show it.
  t.file("two", "2");
  auto second = fs->fs.readDirectory(t.path());
  ASSERT_TRUE(second.ok());
  EXPECT_EQ(*first, *second);
  EXPECT_FALSE((*second)->entries.get("two"));  // the disk was not read again

  // Another text for the same directory is another key.
  auto other = fs->fs.readDirectory(t.path() + "/");
  ASSERT_TRUE(other.ok());
  EXPECT_NE(*other, *first);
  EXPECT_TRUE((*other)->entries.get("two"));
}

TEST(DirectoryCache, OpenFailuresAreReturnedAndNotCached) {
  TestDir t;
  t.dir("target");
  t.file("target/x", "");
  t.link(t.at("target"), "link");
  t.file("plain", "");
  auto fs = makeFs(t.path());

  // The link fails although its target is a directory, since the last component is not followed.
  // The long path has 1031 bytes, over the limit of 1023.
  struct Case {
    std::string path;
    Error want;
  } cases[] = {
      {t.at("missing"), Error::FileNotFound},
      {t.at("link"), Error::SymLinkLoop},
      {t.at("plain"), Error::NotDir},
      {t.at("plain/sub"), Error::NotDir},
      {"/" + std::string(1030, 'a'), Error::NameTooLong},
  };
  for (const Case& c : cases) {
    auto r = fs->fs.readDirectory(c.path);
    ASSERT_FALSE(r.ok()) << c.path;
    EXPECT_EQ(r.error(), c.want) << c.path;
  }
  // The link's target lists fine.
  auto target = fs->fs.readDirectory(t.at("target"));
  ASSERT_TRUE(target.ok());
  EXPECT_TRUE((*target)->entries.get("x"));

  // A directory that appears later is listed on the next request.
  t.dir("missing");
  t.file("missing/now", "");
  auto later = fs->fs.readDirectory(t.at("missing"));
  ASSERT_TRUE(later.ok());
  ASSERT_FALSE((*later)->isErr());
  EXPECT_TRUE((*later)->entries.get("now"));
}

TEST(DirectoryCache, UnreadableDirectory) {
  // Root may open a directory whatever its mode, so the refusal expected below would not occur.
  if (geteuid() == 0) GTEST_SKIP() << "permission bits do not deny root";
  TestDir t;
  t.dir("locked");
  ASSERT_EQ(chmod(t.at("locked").c_str(), 0), 0);
  auto fs = makeFs(t.path());
  EXPECT_EQ(fs->fs.readDirectory(t.at("locked")).error(), Error::AccessDenied);
  ASSERT_EQ(chmod(t.at("locked").c_str(), 0755), 0);
  auto again = fs->fs.readDirectory(t.at("locked"));
  ASSERT_TRUE(again.ok());
  EXPECT_FALSE((*again)->isErr());
}

TEST(DirectoryCache, CallerHandleIsUsedAndKept) {
  TestDir t;
  t.file("x", "");
  t.file("plain", "");
  auto fs = makeFs(t.path());
  int dfd = open(t.path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  ASSERT_GE(dfd, 0);
  auto r = fs->fs.readDirectory(t.path(), dfd);
  ASSERT_TRUE(r.ok());
  EXPECT_EQ((*r)->entries.fd, static_cast<uint32_t>(dfd));
  EXPECT_TRUE((*r)->entries.get("x"));
  // fcntl would return -1 for a closed descriptor, so getting the flag back proves that
  // readDirectory did not close the handle.
  EXPECT_EQ(fcntl(dfd, F_GETFD), FD_CLOEXEC);  // still open
  close(dfd);

  // An error while reading entries is cached in place of the listing.
  int ffd = open(t.at("plain").c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_GE(ffd, 0);
  // Passing a handle skips the open by path, so the plain file is refused only when its entries
  // are read. That is why the call itself succeeds and the error sits in the cached outcome.
  auto bad = fs->fs.readDirectory(t.at("plain"), ffd);
  ASSERT_TRUE(bad.ok());
  ASSERT_TRUE((*bad)->isErr());
  EXPECT_EQ((*bad)->err, Error::NotDir);
  close(ffd);
  // Opening by path would make this call fail; it succeeds because the cached outcome is found
  // first.
  auto cached = fs->fs.readDirectory(t.at("plain"));
  ASSERT_TRUE(cached.ok());
  EXPECT_EQ(*cached, *bad);
}

TEST(DirectoryCache, ManyListingsAndEntriesKeepTheirAddresses) {
  TestDir t;
  for (int i = 0; i < 40; ++i) {
    t.dir("d" + std::to_string(i));
    for (int j = 0; j < 40; ++j) t.file("d" + std::to_string(i) + "/F" + std::to_string(j) + ".js", "");
  }
  auto fs = makeFs(t.path());
  std::vector<EntriesOption*> listings;
  std::vector<Entry*> some;
  for (int i = 0; i < 40; ++i) {
    auto r = fs->fs.readDirectory(t.at("d" + std::to_string(i)));
    ASSERT_TRUE(r.ok());
    listings.push_back(*r);
    some.push_back((*r)->entries.get("F7.js")->entry);
  }
  // 40 directories of 40 files make 1600 entries, more than the 1024 that entry_store is sized
  // for. This check proves that the overflow was reached, so the address comparisons below cover
  // it.
  EXPECT_GT(fs->fs.entry_store.overflowUsed(), 0u);
  for (int i = 0; i < 40; ++i) {
    EXPECT_EQ(*fs->fs.readDirectory(t.at("d" + std::to_string(i))), listings[i]);
    auto e = listings[i]->entries.get("f7.JS");
    ASSERT_TRUE(e);
    EXPECT_EQ(e->entry, some[i]);
    EXPECT_EQ(e->entry->base, "F7.js");
    EXPECT_EQ(listings[i]->entries.count(), 40u);
  }
}

TEST(DirectoryCache, HandleKeepingRule) {
  // A highest descriptor of 200 needs a limit above 2 * 200 + 2 = 402, so 256 is too low and 10240
  // is enough.
  EXPECT_FALSE(canKeepHandles(256, 200));
  EXPECT_TRUE(canKeepHandles(10240, 200));
  // 254 fails the minimum of 255 however few descriptors are open. At 255, descriptor 126 gives
  // 254 and passes, while 127 gives 256 and does not.
  EXPECT_FALSE(canKeepHandles(254, 1));
  EXPECT_TRUE(canKeepHandles(255, 126));
  EXPECT_FALSE(canKeepHandles(255, 127));
}

TEST(FileSystem, SetUpAndAnchoredPaths) {
  auto fs = makeFs("/p");
  EXPECT_EQ(fs->top_level_dir, "/p/");
  EXPECT_EQ(makeFs("")->top_level_dir, "/");
  auto cwd = makeFs(std::nullopt);
  char buf[4096];
  ASSERT_NE(getcwd(buf, sizeof(buf)), nullptr);
  // A working directory of "/" already ends in the separator and must not get a second one.
  EXPECT_EQ(cwd->top_level_dir, std::string(buf) == "/" ? "/" : std::string(buf) + "/");

  struct rlimit lim;
  // Read after makeFs, because the set-up raises the soft limit that is compared here.
  ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &lim), 0);
  EXPECT_EQ(fs->fs.file_limit, lim.rlim_cur);

  // The abs forms start from "/p/" unless a part is itself absolute; the join forms below add no
  // top-level directory, so "a" stays relative.
  EXPECT_EQ(*fs->abs({"src", "../lib/x.js"}), "/p/lib/x.js");
  EXPECT_EQ(*fs->absAlloc({"/abs", "y.js"}), "/abs/y.js");
  std::array<char, 64> jb;
  EXPECT_EQ(*fs->joinBuf({"/real/dir", "sub"}, jb), "/real/dir/sub");
  EXPECT_EQ(*fs->joinAlloc({"a", "./b/../c"}), "a/c");
  // The first ".." cancels "a" and the second has nothing left to cancel, so it is kept.
  EXPECT_EQ(*fs->normalize("a/../../b"), "../b");
  // The leading "/" is dropped along with the trailing one, so the result does not tell an
  // absolute path from a relative one.
  EXPECT_EQ(*fs->normalize("/a/./b//c/"), "a/b/c");
  EXPECT_EQ(*fs->relativeTo("/p/a.js"), "a.js");
  EXPECT_EQ(*fs->relativeTo("/p/src/a.js"), "src/a.js");
  EXPECT_EQ(*fs->relativeTo("/q/b.js"), "../q/b.js");
  EXPECT_EQ(*fs->relative("/p/src/", "/p/lib/b.js"), "../lib/b.js");
}

TEST(FileSystem, ProcessWideFacadeIsCreatedOnce) {
  auto first = FileSystem::init1(std::string_view("/first"));
  ASSERT_TRUE(first.ok());
  // The second argument is ignored, and "/first" stays in force for later init1 calls in this
  // process.
  auto second = FileSystem::init1(std::string_view("/second"));
  ASSERT_TRUE(second.ok());
  EXPECT_EQ(*first, *second);
  EXPECT_EQ(FileSystem::instance(), *first);
}

// A whole-file read trusts the size the caller's status gave only as far as
// the file agrees: one that grew since is refused, one that shrank is read
// to its end.
TEST(FileRead, FileThatChangedSinceItsStatus) {
  TestDir t;
  std::string big(100 * 1024, 'x');  // read into bulk pages
  struct Case {
    std::string contents;
    // Put in place of the real st_size, to imitate a file that changed after fstat without having
    // to race a writer. For the six bytes "abcdef", 5 means it grew and 9 means it shrank.
    off_t status_size;
    Result<std::string> expected;
  } cases[] = {
      {"abcdef", 6, std::string("abcdef")},
      {"abcdef", 5, Error::FileTooBig},
      {"abcdef", 0, Error::FileTooBig},
      {"abcdef", 9, std::string("abcdef")},
      {"", 0, std::string()},
      {big, static_cast<off_t>(big.size()), big},
      {big, static_cast<off_t>(big.size() - 1), Error::FileTooBig},
  };
  for (const Case& c : cases) {
    t.file("f", c.contents);
    int fd = ::open(t.at("f").c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    struct stat st;
    ASSERT_EQ(::fstat(fd, &st), 0);
    st.st_size = c.status_size;
    // Owns the bytes that read->contents views, so it must live until the comparison is done.
    std::shared_ptr<const char[]> storage;
    Result<File> read = RealFS::readFileWithHandle("f", fd, st, storage);
    ::close(fd);
    // Only the first 8 bytes are shown, to keep the 100 KiB rows out of the failure message.
    std::string shown = c.contents.substr(0, 8) + " as " + std::to_string(c.status_size);
    ASSERT_EQ(read.ok(), c.expected.ok()) << shown;
    if (read.ok())
      EXPECT_EQ(read->contents, c.expected.value()) << shown;
    else
      EXPECT_EQ(read.error(), c.expected.error()) << shown;
  }
}

TEST(TmpDir, DefaultsToSlashTmp) {
  // The test binary keeps no process environment, so TMPDIR reads as unset.
  EXPECT_EQ(tmpdirName(), "/tmp");
  // Holds only if nothing in this process has called setTmpdirPath before.
  EXPECT_TRUE(tmpdir_path.empty());
  ASSERT_TRUE(setTmpdirPath());
  // The stored path has its links resolved, which matters where "/tmp" is itself a link.
  EXPECT_EQ(tmpdir_path, std::filesystem::canonical("/tmp").string());
}

}  // namespace
}  // namespace tolvik::fs
