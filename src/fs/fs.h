#pragma once
// The one file system facade of the process: the project's top-level
// directory, directory listings cached for the life of the process (looked
// up by exact name first, ignoring ASCII case as a fallback), the open-file
// limit and limiter, the name pools, and path helpers anchored at the
// top-level directory.
#include <sys/stat.h>
#include <sys/types.h>

#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "allocators/allocators.h"
#include "fs/path.h"
#include "global/result.h"
#include "hash_map/hash_map.h"
#include "resolver/resolve_path.h"

namespace tolvik::fs {

class RealFS;
class FileSystem;

using Parts = resolver::resolve_path::Parts;

// The highest descriptor number opened so far by directory and file reads.
extern uint32_t max_fd;
void raiseMaxFd(int fd);

// Handles may stay open while the limit is at least 255 and 2 * max_fd + 2
// is below it; otherwise they are closed after use.
constexpr bool canKeepHandles(uint64_t file_limit, uint32_t highest_fd) {
  return file_limit >= 255 && 2 * uint64_t(highest_fd) + 2 < file_limit;
}

// The modification key of a file: identity, size, time and mode.
struct ModKey {
  uint64_t inode = 0;
  uint64_t size = 0;
  __int128 mtime = 0;  // nanoseconds since the epoch
  uint32_t mode = 0;
  bool operator==(const ModKey&) const = default;
};

// One listed directory entry. Entries live in the entry store of their
// RealFS and never move.
struct Entry {
  enum class Kind : uint8_t { dir = 0, file = 1 };

  // For a symbolic link: its name until the kind is resolved, then the
  // link's absolute (real) target. Empty for anything else.
  std::string_view symlink;
  Kind kind = Kind::file;
  std::string_view dir;   // the listing's directory path
  std::string_view base;  // the name as the directory lists it
  std::mutex mutex;       // guards the lazily resolved fields
  // The kind is still to be found (a symbolic link, or a name the directory
  // reader could not classify).
  bool need_stat = false;
  // Another entry of the same listing whose name differs only in letter
  // case (a case-sensitive file system keeps both).
  allocators::IndexType next_same_key = allocators::IndexType::notFound();

  Entry(std::string_view dir_, std::string_view base_, Kind kind_, bool need_stat_, std::string_view symlink_)
      : symlink(symlink_), kind(kind_), dir(dir_), base(base_), need_stat(need_stat_) {}

  // Finds the kind (and a link's target) on first need through RealFS::kind
  // and keeps it; an error leaves the entry unresolved.
  Status ensureKind(RealFS& fs);
  // The kind after ensureKind.
  Result<Kind> resolvedKind(RealFS& fs) {
    TOLVIK_TRY(ensureKind(fs));
    return kind;
  }
};

// What a lookup reports when the stored name differs in case from the name
// asked. `query` is a view of the caller's text.
struct CaseDifference {
  std::string_view dir;
  std::string_view query;
  std::string_view actual;
};

// The cached listing of one directory.
class DirEntry {
 public:
  struct Lookup {
    Entry* entry = nullptr;
    std::optional<CaseDifference> diff_case;
  };

  std::string_view dir;  // pooled
  uint32_t fd = 0;       // the open handle, 0 when closed
  // With the facade's watch switch: the directory's modification time when
  // it was listed, and when the listing was made (nanoseconds).
  int64_t mtime_ns = 0;
  int64_t listed_ns = 0;
  // Lower-cased name -> the most recently listed entry with that key.
  hash_map::StringHashMap<allocators::IndexType> data;

  DirEntry() = default;
  DirEntry(std::string_view dir_, uint32_t fd_, RealFS* owner) : dir(dir_), fd(fd_), owner_(owner) {}
  DirEntry(DirEntry&&) = default;
  DirEntry& operator=(DirEntry&&) = default;

  // Adds one entry as the directory reader reported it (d_type values of
  // <dirent.h>): directories, regular files and symbolic links are kept, a
  // name of unknown kind is kept with its kind to be found, anything else
  // (devices, pipes, sockets) is skipped.
  Status addEntry(std::string_view name, unsigned char d_type);

  // Reads every entry of the open directory (from its start, "." and ".."
  // skipped) and adds it. A handle just opened is at its start already and
  // is not rewound.
  Status readEntries(int dir_fd, bool just_opened = false);
  // Forgets the entries and reads them again (the old entry records stay
  // valid for whoever still holds one).
  Status relist(int dir_fd, bool just_opened = false);

  // Finds a name: the entry of exactly that name, else one whose name
  // differs only in ASCII case, reported with the difference. An empty name
  // or one of more than 256 bytes finds nothing.
  std::optional<Lookup> get(std::string_view name) const;

  size_t count() const { return count_; }
  RealFS* owner() const { return owner_; }
  // Drops the name map; pooled names and entries stay.
  void deinit() { data = {}; }

 private:
  RealFS* owner_ = nullptr;
  size_t count_ = 0;
};

// A directory's cached outcome: its listing, or the error that ended it.
struct EntriesOption {
  enum class Tag : uint8_t { entries, err };
  Tag tag = Tag::err;
  DirEntry entries;
  Error err = Error::None;

  static EntriesOption ofEntries(DirEntry entries) {
    EntriesOption o;
    o.tag = Tag::entries;
    o.entries = std::move(entries);
    return o;
  }
  static EntriesOption ofError(Error e) {
    EntriesOption o;
    o.tag = Tag::err;
    o.err = e;
    return o;
  }
  bool isErr() const { return tag == Tag::err; }
};

// A counting semaphore over open files.
class Limiter {
 public:
  void init(uint64_t count) { count_ = count; }
  void before();  // takes a slot, waiting while none is free
  void after();   // gives a slot back

 private:
  std::mutex mutex_;
  std::condition_variable cond_;
  uint64_t count_ = 0;
};

struct File {
  Path path;
  std::string_view contents;
};

class RealFS {
 public:
  struct KindResult {
    std::string_view symlink;  // the absolute target of a link, else empty
    Entry::Kind kind = Entry::Kind::file;
  };

  std::mutex entries_mutex;  // guards `entries`
  allocators::BSSMapType<EntriesOption> entries;
  allocators::BSSList<Entry, 1024> entry_store;
  Limiter limiter;
  std::string_view cwd;
  uint64_t file_limit = 32;
  // Serve mode: listings are read again when their directory changes, so
  // that files created while the process runs are found.
  bool watch = false;

  explicit RealFS(FileSystem* owner) : owner_(owner) {}

  FileSystem& owner() const { return *owner_; }

  // Raises the soft open-file limit to the hard one; returns the limit in
  // force afterwards (32 when the limits cannot be read).
  static uint64_t adjustUlimit();

  bool canKeepHandles() const { return fs::canKeepHandles(file_limit, max_fd); }

  // Lists the directory on first use and keeps the outcome for the life of
  // the process. Opening errors (not found, not a directory, a symbolic
  // link as the last component: SymLinkLoop, no permission, a path of 1024
  // bytes or more: NameTooLong) are returned and not cached; an error while
  // reading the entries is cached in place of the listing. With `handle`
  // the directory is read through it and the handle stays the caller's; a
  // handle `just_opened` is read from where it stands, any other from its
  // start.
  Result<EntriesOption*> readDirectory(std::string_view dir, std::optional<int> handle = std::nullopt,
                                       bool just_opened = false);

  // With `watch`, for a directory in the top-level directory: reads the
  // listing again when the directory's modification time differs from the
  // one it was listed at, or when it was listed so soon after a change that
  // a later change could carry the same time.
  // True when it was read again; a directory that cannot be read keeps its
  // listing.
  bool refreshIfChanged(DirEntry& listing);
  // Records the directory's modification time in a listing just made.
  void stampListing(DirEntry& listing, int fd);

  // The kind of dir/name, following symbolic links, without opening it
  // (opening a FIFO would block); for a link also its real target path.
  Result<KindResult> kind(std::string_view dir, std::string_view name);

  // The modification key of a file from its status; Unusable when its time
  // lies in the current second but after now, so that a change later in the
  // same second cannot go unseen.
  static Result<ModKey> modKeyOf(const struct stat& st);

  // Reads the whole open file into its own new storage; `st` is its status
  // as fstat gave it after the open. A regular file that has grown beyond
  // that size fails with FileTooBig; a file of 2 GiB or more does too.
  // `storage` receives the owning buffer.
  static Result<File> readFileWithHandle(std::string_view path, int fd, const struct stat& st,
                                         std::shared_ptr<const char[]>& storage);

 private:
  FileSystem* owner_;
};

// The handle of the temporary directory, opened once by the bundle writer.
struct TmpDirHandle {
  int fd = -1;
  bool present = false;
};

class FileSystem {
 public:
  std::string top_level_dir;  // absolute, ends in "/"
  RealFS fs{this};
  allocators::BSSStringList<512, 128> dirname_store;
  allocators::BSSStringList<1024, 64> filename_store;
  TmpDirHandle tmp_dir;

  // Creates the process-wide facade on first call (the top-level directory
  // is the argument, else the working directory), raises the open-file
  // limit and publishes it; later calls return the same facade. The watch
  // switch (serve mode) makes listings follow changes of their directory.
  static Result<FileSystem*> init1(std::optional<std::string_view> top_level_dir, bool watch = false);
  // The process-wide facade, or nullptr before init1.
  static FileSystem* instance();

  // A separate facade with the same set-up (tests, tools).
  static Result<std::unique_ptr<FileSystem>> create(std::optional<std::string_view> top_level_dir);

  FileSystem(const FileSystem&) = delete;
  FileSystem& operator=(const FileSystem&) = delete;

  // Path helpers anchored at top_level_dir; see resolver/resolve_path.h for
  // the buffer rules.
  Result<std::string_view> abs(Parts parts) const;
  Result<std::string_view> abs(std::initializer_list<std::string_view> parts) const {
    return abs(Parts(parts.begin(), parts.size()));
  }
  Result<std::string> absAlloc(Parts parts) const;
  Result<std::string> absAlloc(std::initializer_list<std::string_view> parts) const {
    return absAlloc(Parts(parts.begin(), parts.size()));
  }
  Result<std::string_view> joinBuf(Parts parts, std::span<char> buf) const;
  Result<std::string_view> joinBuf(std::initializer_list<std::string_view> parts, std::span<char> buf) const {
    return joinBuf(Parts(parts.begin(), parts.size()), buf);
  }
  Result<std::string> joinAlloc(Parts parts) const;
  Result<std::string> joinAlloc(std::initializer_list<std::string_view> parts) const {
    return joinAlloc(Parts(parts.begin(), parts.size()));
  }
  // "." and ".." removed, leading ".." kept, no trailing "/" (parser_buffer).
  Result<std::string_view> normalize(std::string_view path) const;
  Result<std::string_view> relative(std::string_view from, std::string_view to) const;
  Result<std::string_view> relativeTo(std::string_view path) const;

 private:
  FileSystem() = default;
  Status setUp(std::optional<std::string_view> top_level_dir);
};

}  // namespace tolvik::fs
