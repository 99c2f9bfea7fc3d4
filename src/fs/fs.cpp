/*
 * Lists directories, finds out what their entries are and reads files through Linux calls, turning
 * errno into Error codes. RealFS::readDirectory looks a path up in a cache; on a miss it fills a
 * DirEntry from the disk and stores either the listing or the read error. A DirEntry holds indices
 * into entry stores shared by all listings, and links and entries of unknown type are examined
 * later, by Entry::ensureKind. FileSystem ties this to a top directory, and its setUp comes before
 * the first listing because it gives the limiter its count.
 */
#include "fs/fs.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <new>

#include "allocators/bulk_pages.h"

namespace tolvik::fs {

namespace rp = resolver::resolve_path;

uint32_t max_fd = 0;

// Only ever moves the mark up. Negative numbers are left out, since -1 from a failed open would
// turn into a huge unsigned value.
void raiseMaxFd(int fd) {
  if (fd > 0 && static_cast<uint32_t>(fd) > max_fd) max_fd = static_cast<uint32_t>(fd);
}

namespace {

// Copies a path into a NUL-terminated buffer; false when it does not fit.
template <size_t N>
bool toCString(std::string_view path, std::array<char, N>& out) {
  // The NUL needs a byte too: with N = 1024 the longest path that fits has 1023 bytes.
  if (path.size() >= N) return false;
  std::memcpy(out.data(), path.data(), path.size());
  out[path.size()] = 0;
  return true;
}

constexpr bool isUpper(char c) { return c >= 'A' && c <= 'Z'; }

// The lookup buffer of DirEntry::get.
thread_local std::array<char, 256> lower_case_buf;

}  // namespace

// ---- Limiter ----

void Limiter::before() {
  std::unique_lock<std::mutex> lock(mutex_);
  // The count is tested again after each wake-up, so a spurious one cannot take it below zero.
  cond_.wait(lock, [&] { return count_ > 0; });
  --count_;
  // Hands the wake-up on while slots remain, so that another waiter can go ahead as well.
  if (count_ > 0) cond_.notify_one();
}

// Must run once for every before(), on failing paths too, or the slot is lost.
void Limiter::after() {
  std::lock_guard<std::mutex> lock(mutex_);
  ++count_;
  cond_.notify_one();
}

// ---- Entry ----

Status Entry::ensureKind(RealFS& fs) {
  // Held across the stat, so threads asking about the same entry wait for one answer instead of
  // each fetching it.
  std::lock_guard<std::mutex> lock(mutex);
  if (!need_stat) return {};
  auto k = fs.kind(dir, base);
  TOLVIK_TRY(k);
  kind = k->kind;
  symlink = k->symlink;
  // Cleared last: if the stat fails, the flag stays set and the next call tries again.
  need_stat = false;
  return {};
}

// ---- DirEntry ----

Status DirEntry::addEntry(std::string_view name, unsigned char d_type) {
  Entry::Kind kind;
  bool need_stat = false;
  bool is_link = false;
  switch (d_type) {
    case DT_DIR: kind = Entry::Kind::dir; break;
    case DT_REG: kind = Entry::Kind::file; break;
    case DT_LNK:
      // Provisional, as the target may be a directory; need_stat makes ensureKind put the real
      // kind here.
      kind = Entry::Kind::file;
      need_stat = true;
      is_link = true;
      break;
    // Some file systems do not report a type in the listing, so it has to be asked for later.
    case DT_UNKNOWN:
      kind = Entry::Kind::file;
      need_stat = true;
      break;
    // Sockets, pipes and devices are left out of the listing without an error.
    default: return {};
  }
  FileSystem& owner = owner_->owner();
  // The name points into the read buffer of readEntries, which the next batch overwrites, so the
  // entry needs a stored copy.
  auto stored = owner.filename_store.append(name);
  TOLVIK_TRY(stored);
  std::string_view key = *stored;
  bool has_upper = false;
  for (char c : name) has_upper |= isUpper(c);
  // The map is keyed by the name with ASCII capitals lowered: "Foo.TS" is stored as is and filed
  // under "foo.ts". A name without capitals serves as its own key.
  if (has_upper) {
    std::string_view lowered = *stored;
    // Lower-case in the scratch buffer when it fits, else through a copy.
    std::string scratch;
    char small[256];
    char* out = small;
    if (name.size() > sizeof(small)) {
      try {
        scratch.resize(name.size());
      } catch (const std::bad_alloc&) {
        return Error::OutOfMemory;
      }
      out = scratch.data();
    }
    for (size_t i = 0; i < lowered.size(); ++i) out[i] = isUpper(lowered[i]) ? char(lowered[i] + 32) : lowered[i];
    auto key_copy = owner.filename_store.append(std::string_view(out, lowered.size()));
    TOLVIK_TRY(key_copy);
    key = *key_copy;
  }

  auto slot = owner_->entry_store.emplace(dir, *stored, kind, need_stat, is_link ? *stored : std::string_view());
  TOLVIK_TRY(slot);
  auto r = data.getOrPut(key);
  TOLVIK_TRY(r);
  // Names that differ only in case share a key and form a chain with the newest at its head. After
  // "README" and then "readme", the key leads to "readme", which links to "README".
  if (r->found_existing) owner_->entry_store.at(*slot)->next_same_key = *r->value_ptr;
  *r->value_ptr = *slot;
  // Counts entries, not keys, so it can exceed the size of the map.
  ++count_;
  return {};
}

Status DirEntry::readEntries(int dir_fd, bool just_opened) {
  // A descriptor handed in may have been read before; without the rewind, getdents64 would go on
  // from there and names would be missing.
  if (!just_opened && lseek(dir_fd, 0, SEEK_SET) < 0 && errno != ESPIPE) return errorFromErrno(errno);
  // The records are read in place as dirent64, which has 64-bit fields, hence the alignment.
  alignas(8) char buf[8192];
  while (true) {
    ssize_t n = getdents64(dir_fd, buf, sizeof(buf));
    if (n < 0) {
      if (errno == EINTR) continue;
      return errorFromErrno(errno);
    }
    if (n == 0) return {};
    for (ssize_t off = 0; off < n;) {
      auto* d = reinterpret_cast<struct dirent64*>(buf + off);
      // Steps on before the test below, so that skipping "." does not meet the same record again.
      off += d->d_reclen;
      std::string_view name(d->d_name);
      if (name == "." || name == "..") continue;
      TOLVIK_TRY(addEntry(name, d->d_type));
    }
  }
}

Status DirEntry::relist(int dir_fd, bool just_opened) {
  // Drops the keys only. Earlier entries stay in the store, no longer reached through this map.
  data = {};
  count_ = 0;
  return readEntries(dir_fd, just_opened);
}

std::optional<DirEntry::Lookup> DirEntry::get(std::string_view name) const {
  // A name longer than the buffer is treated as absent, which also keeps the loop below within
  // bounds.
  if (name.empty() || name.size() > lower_case_buf.size() || data.count() == 0 || !owner_) return std::nullopt;
  // Must fold exactly as addEntry does, or stored keys would not be found.
  for (size_t i = 0; i < name.size(); ++i) lower_case_buf[i] = isUpper(name[i]) ? char(name[i] + 32) : name[i];
  const allocators::IndexType* head = data.get(std::string_view(lower_case_buf.data(), name.size()));
  if (!head) return std::nullopt;
  Entry* first = owner_->entry_store.at(*head);
  if (!first) return std::nullopt;
  // An exact match wins over a case-folded one.
  for (Entry* e = first; e; e = owner_->entry_store.at(e->next_same_key)) {
    if (e->base == name) return Lookup{e, std::nullopt};
  }
  // Only another spelling exists: get("foo") with "Foo" on disk returns that entry along with both
  // spellings, so the caller can tell.
  return Lookup{first, CaseDifference{dir, name, first->base}};
}

// ---- RealFS ----

uint64_t RealFS::adjustUlimit() {
  struct rlimit lim;
  // Returns the limit in force on every path: a low guess of 32 if it cannot be read, the old soft
  // limit if raising fails, else the hard limit. A soft limit of 1024 under a hard one of 4096
  // gives 4096.
  if (getrlimit(RLIMIT_NOFILE, &lim) != 0) return 32;
  if (lim.rlim_cur >= lim.rlim_max) return lim.rlim_cur;
  rlim_t old = lim.rlim_cur;
  lim.rlim_cur = lim.rlim_max;
  if (setrlimit(RLIMIT_NOFILE, &lim) != 0) return old;
  return lim.rlim_max;
}

// A handle passed in stays the caller's and is not closed here. A descriptor opened here is closed
// on failure, and on success is kept in the listing only if canKeepHandles allows it.
Result<EntriesOption*> RealFS::readDirectory(std::string_view dir, std::optional<int> handle, bool just_opened) {
  allocators::BSSMapType<EntriesOption>::LookupResult lookup;
  {
    // Held for the lookup only, so that a slow disk read does not hold up other lookups.
    std::lock_guard<std::mutex> lock(entries_mutex);
    auto r = entries.getOrPut(dir);
    TOLVIK_TRY(r);
    lookup = *r;
    if (lookup.status == allocators::ItemStatus::exists) {
      // An index can exist without a value; the directory is then read as on a miss.
      if (EntriesOption* cached = entries.atIndex(lookup.index)) return cached;
    }
  }

  int fd;
  bool opened = false;
  if (handle) {
    fd = *handle;
  } else {
    std::array<char, 1024> cpath;
    if (!toCString(dir, cpath)) return Error::NameTooLong;
    fd = open(cpath.data(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) {
      // Saved at once, because the lstat below may overwrite errno.
      int err = errno;
      // Linux reports a symbolic link opened as a directory without
      // following it as "not a directory".
      if (err == ENOTDIR) {
        struct stat st;
        if (lstat(cpath.data(), &st) == 0 && S_ISLNK(st.st_mode)) return Error::SymLinkLoop;
      }
      return errorFromErrno(err);
    }
    opened = true;
  }

  auto close_opened = [&] {
    if (opened) close(fd);
  };
  // The listing keeps a view of its path, so the path goes into the store first.
  auto pooled = owner_->filename_store.append(dir);
  if (!pooled.ok()) {
    close_opened();
    return pooled.error();
  }

  limiter.before();
  raiseMaxFd(fd);
  DirEntry listing(*pooled, static_cast<uint32_t>(fd), this);
  // Stamped before reading: a change made during the read then gets a later time than the stamp
  // and shows up at the next check.
  if (watch) stampListing(listing, fd);
  Status read = listing.readEntries(fd, opened || just_opened);
  limiter.after();

  EntriesOption option;
  if (read.ok()) {
    if (opened && !canKeepHandles()) {
      close(fd);
      // Cleared because the system may give the closed number to another file.
      listing.fd = 0;
    }
    option = EntriesOption::ofEntries(std::move(listing));
  } else {
    close_opened();
    // Lack of memory may pass, so it is not cached. Other read errors are stored, and later calls
    // get them without touching the disk.
    if (read.error() == Error::OutOfMemory) return Error::OutOfMemory;
    option = EntriesOption::ofError(read.error());
  }

  std::lock_guard<std::mutex> lock(entries_mutex);
  auto stored = entries.put(lookup, std::move(option));
  TOLVIK_TRY(stored);
  return *stored;
}

namespace {

// 64 bits hold about 292 years of nanoseconds from the epoch.
int64_t nanoseconds(const timespec& ts) { return int64_t(ts.tv_sec) * 1'000'000'000 + ts.tv_nsec; }

// A listing made less than this long after its directory's last change may
// miss a further change that the file system stamps with the same time.
constexpr int64_t kListingSettleNs = 1'000'000'000;

}  // namespace

void RealFS::stampListing(DirEntry& listing, int fd) {
  struct stat st;
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  listing.listed_ns = nanoseconds(now);
  // Zero will not match a real change time, so a failed fstat leads to a new listing at the next
  // check.
  listing.mtime_ns = fstat(fd, &st) == 0 ? nanoseconds(st.st_mtim) : 0;
}

// Returns true only when a new listing was read to its end; false also covers an unchanged
// directory and a failed call.
bool RealFS::refreshIfChanged(DirEntry& listing) {
  if (!watch) return false;
  // Only the project's own directories: those above it (such as /tmp)
  // change all the time for reasons of their own, and every new listing
  // keeps its entries for the life of the process.
  std::string_view top = owner_->top_level_dir;
  // The top directory ends in a slash, but its own listing may be named without one. With "/app/",
  // both "/app" and "/app/src" are inside and "/app2" is not.
  bool inside = listing.dir.starts_with(top) || (top.size() > 1 && listing.dir == top.substr(0, top.size() - 1));
  if (!inside) return false;
  std::array<char, 1024> cpath;
  if (!toCString(listing.dir, cpath)) return false;
  struct stat st;
  if (stat(cpath.data(), &st) != 0) return false;
  // A directory changed at 10.2 s and listed at 10.5 s is read again even if its time is the same;
  // listed at 11.2 s or later, it is kept.
  bool settled = listing.listed_ns - listing.mtime_ns >= kListingSettleNs;
  if (nanoseconds(st.st_mtim) == listing.mtime_ns && settled) return false;
  // Used for this read only; the descriptor kept in the listing is not touched.
  int fd = open(cpath.data(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return false;
  stampListing(listing, fd);
  Status read = listing.relist(fd, true);
  close(fd);
  return read.ok();
}

Result<RealFS::KindResult> RealFS::kind(std::string_view dir, std::string_view name) {
  std::array<char, 1024> joined_buf;
  // The span is one byte short of the buffer, which leaves room for the NUL added below.
  auto joined = rp::joinAbsStringBuf(cwd, std::span<char>(joined_buf.data(), joined_buf.size() - 1), {dir, name});
  TOLVIK_TRY(joined);
  joined_buf[joined->size()] = 0;
  const char* path = joined_buf.data();

  KindResult result;
  struct stat st;
  if (fstatat(AT_FDCWD, path, &st, AT_SYMLINK_NOFOLLOW) != 0) return errorFromErrno(errno);
  if (S_ISLNK(st.st_mode)) {
    // Overwrites the link's own data, so the kind is that of the target. A link to nothing ends
    // here with an error.
    if (fstatat(AT_FDCWD, path, &st, 0) != 0) return errorFromErrno(errno);
    char real[PATH_MAX];
    if (!realpath(path, real)) return errorFromErrno(errno);
    auto pooled = owner_->filename_store.append(real);
    TOLVIK_TRY(pooled);
    result.symlink = *pooled;
  }
  result.kind = S_ISDIR(st.st_mode) ? Entry::Kind::dir : Entry::Kind::file;
  return result;
}

Result<ModKey> RealFS::modKeyOf(const struct stat& st) {
  struct timespec now_ts;
  __int128 now = 0;
  if (clock_gettime(CLOCK_REALTIME, &now_ts) == 0) now = __int128(now_ts.tv_sec) * 1000000000 + now_ts.tv_nsec;
  __int128 mtime = __int128(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
  // Refuses a change time ahead of the clock within the same second: at 100.4 s, 100.7 s is
  // unusable, while 101.2 s still gives a key.
  if (mtime > now && mtime / 1000000000 == now / 1000000000) return Error::Unusable;
  return ModKey{static_cast<uint64_t>(st.st_ino), static_cast<uint64_t>(st.st_size), mtime,
                static_cast<uint32_t>(st.st_mode)};
}

namespace {

constexpr uint64_t kMaxFileSize = (uint64_t(1) << 31) - 1;  // locations are 32-bit

// Big inputs go in bulk pages, beside the syntax tree made from them.
constexpr size_t kBulkInputBytes = 64 * 1024;

std::shared_ptr<const char[]> allocateShared(size_t n) {
  if (n >= kBulkInputBytes) {
    if (void* block = allocators::bulk::take(n)) {
      try {
        return std::shared_ptr<const char[]>(static_cast<const char*>(block),
                                             [](const char* p) { allocators::bulk::give(const_cast<char*>(p)); });
      } catch (const std::bad_alloc&) {
        allocators::bulk::give(block);
        return nullptr;
      }
    }
  }
  std::unique_ptr<char[]> owned(new (std::nothrow) char[n]);
  if (!owned) return nullptr;
  // Making the shared count can throw; the unique_ptr then still owns the bytes and frees them.
  try {
    return std::shared_ptr<const char[]>(std::move(owned));
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}

}  // namespace

// Reads from the descriptor's current position and leaves it open. The contents are a view into
// storage, so the caller must keep storage for as long as it uses them.
Result<File> RealFS::readFileWithHandle(std::string_view path, int fd, const struct stat& st,
                                        std::shared_ptr<const char[]>& storage) {
  if (S_ISDIR(st.st_mode)) return Error::IsDir;
  // Pipes and devices report no useful size: they are read to their end.
  const bool known_size = S_ISREG(st.st_mode);
  const uint64_t want = known_size ? static_cast<uint64_t>(st.st_size) : 0;
  if (want > kMaxFileSize) return Error::FileTooBig;

  File file;
  file.path = Path::init(path);
  // Lets go of an earlier file's bytes, so storage stays empty when this file is empty or fails.
  storage.reset();
  raiseMaxFd(fd);

  if (known_size) {
    if (want > 0) {
      // One byte more than the size asked for tells a file that grew. A
      // regular file reads short only at its end, so a read that stops
      // short at the expected size needs no second read to find the end.
      const uint64_t room = want + 1;
      auto buf = allocateShared(room);
      if (!buf) return Error::OutOfMemory;
      char* bytes = const_cast<char*>(buf.get());
      uint64_t got = 0;
      while (got < room) {
        const uint64_t asked = room - got;
        ssize_t n = read(fd, bytes + got, asked);
        if (n < 0) {
          if (errno == EINTR) continue;
          return errorFromErrno(errno);
        }
        if (n == 0) break;  // the end, or the file shrank
        got += static_cast<uint64_t>(n);
        // With 100 bytes expected, the first read asks for 101 and getting 100 ends the loop. If
        // it returns 60, the next asks for 41 and ends it with 40.
        if (got == want && static_cast<uint64_t>(n) < asked) break;
      }
      if (got > want) return Error::FileTooBig;
      storage = std::move(buf);
      // Covers the bytes actually read, which are fewer than expected if the file shrank.
      file.contents = std::string_view(storage.get(), got);
    } else {
      // With an expected size of zero, one byte is enough to tell whether there is content after
      // all.
      char extra;
      ssize_t n;
      do {
        n = read(fd, &extra, 1);
      } while (n < 0 && errno == EINTR);
      if (n > 0) return Error::FileTooBig;
      file.contents = std::string_view("", 0);
    }
    return file;
  }

  // Unknown size: read until the end into a buffer that grows.
  std::string bytes;
  try {
    bytes.resize(64 * 1024);
    size_t got = 0;
    while (true) {
      if (got == bytes.size()) {
        if (bytes.size() > kMaxFileSize) return Error::FileTooBig;
        // Grows by half, from 65536 to 98312 at first, so the number of copies stays small for
        // long input.
        bytes.resize(bytes.size() + bytes.size() / 2 + 8);
      }
      ssize_t n = read(fd, bytes.data() + got, bytes.size() - got);
      if (n < 0) {
        if (errno == EINTR) continue;
        return errorFromErrno(errno);
      }
      if (n == 0) break;
      got += static_cast<size_t>(n);
    }
    // Needed besides the check in the loop, since the last growth can take the buffer past the
    // limit.
    if (got > kMaxFileSize) return Error::FileTooBig;
    bytes.resize(got);
  } catch (const std::bad_alloc&) {
    return Error::OutOfMemory;
  }
  if (!bytes.empty()) {
    // Copied into a block of the exact size, so the spare room of the growing buffer is not kept
    // with the file.
    auto buf = allocateShared(bytes.size());
    if (!buf) return Error::OutOfMemory;
    std::memcpy(const_cast<char*>(buf.get()), bytes.data(), bytes.size());
    storage = std::move(buf);
    file.contents = std::string_view(storage.get(), bytes.size());
  } else {
    file.contents = std::string_view("", 0);
  }
  return file;
}

// ---- FileSystem ----

namespace {
FileSystem* g_instance = nullptr;
std::mutex g_instance_mutex;
}  // namespace

FileSystem* FileSystem::instance() { return g_instance; }

Status FileSystem::setUp(std::optional<std::string_view> top) {
  try {
    if (top) {
      top_level_dir.assign(*top);
    } else {
      char buf[PATH_MAX];
      if (!getcwd(buf, sizeof(buf))) return errorFromErrno(errno);
      top_level_dir.assign(buf);
    }
    // The closing slash lets a plain prefix test tell "/app/" from "/app2/", as refreshIfChanged
    // relies on.
    if (top_level_dir.empty() || top_level_dir.back() != '/') top_level_dir.push_back('/');
  } catch (const std::bad_alloc&) {
    return Error::OutOfMemory;
  }
  fs.file_limit = RealFS::adjustUlimit();
  fs.limiter.init(fs.file_limit);
  fs.cwd = top_level_dir;
  return {};
}

Result<std::unique_ptr<FileSystem>> FileSystem::create(std::optional<std::string_view> top) {
  // Default-initialised, not value-initialised: the pools' fixed storage is
  // written before it is read, and zeroing it first would touch every page.
  std::unique_ptr<FileSystem> facade(new (std::nothrow) FileSystem);
  // Separate from the process-wide instance: g_instance is not set, so instance() does not return
  // this one.
  if (!facade) return Error::OutOfMemory;
  TOLVIK_TRY(facade->setUp(top));
  return facade;
}

Result<FileSystem*> FileSystem::init1(std::optional<std::string_view> top, bool watch) {
  std::lock_guard<std::mutex> lock(g_instance_mutex);
  // The first successful call decides; later ones get the same object and their arguments are
  // ignored.
  if (g_instance) return g_instance;
  // Static storage, never destroyed: the facade lives as long as the process.
  // Default-initialised (see create), so the pools' pages stay untouched
  // until they are used.
  alignas(FileSystem) static unsigned char storage[sizeof(FileSystem)];
  auto* facade = new (storage) FileSystem;
  Status s = facade->setUp(top);
  if (!s.ok()) {
    // Ends the object's life so that a later call can build a new one in the same storage.
    facade->~FileSystem();
    return s.error();
  }
  facade->fs.watch = watch;
  // Set last, so a failed setUp leaves instance() null.
  g_instance = facade;
  return facade;
}

Result<std::string_view> FileSystem::abs(Parts parts) const { return rp::joinAbsString(top_level_dir, parts); }

Result<std::string> FileSystem::absAlloc(Parts parts) const {
  auto r = rp::joinAbsString(top_level_dir, parts);
  TOLVIK_TRY(r);
  try {
    // Copies the joined path, so the result is the caller's own, where abs returns only a view.
    return std::string(*r);
  } catch (const std::bad_alloc&) {
    return Error::OutOfMemory;
  }
}

Result<std::string_view> FileSystem::joinBuf(Parts parts, std::span<char> buf) const {
  return rp::joinStringBuf(buf, parts);
}

Result<std::string> FileSystem::joinAlloc(Parts parts) const {
  auto r = rp::joinStringBuf(rp::join_buf, parts);
  TOLVIK_TRY(r);
  try {
    // Taken out of the shared join buffer before another join can overwrite it.
    return std::string(*r);
  } catch (const std::bad_alloc&) {
    return Error::OutOfMemory;
  }
}

Result<std::string_view> FileSystem::normalize(std::string_view path) const {
  // The result lies in a shared buffer and lasts only until that buffer is next used.
  return rp::normalizeInto(path, rp::parser_buffer, rp::Normalize::keep_parent);
}

Result<std::string_view> FileSystem::relative(std::string_view from, std::string_view to) const {
  return rp::relative(from, to);
}

Result<std::string_view> FileSystem::relativeTo(std::string_view path) const {
  return rp::relative(top_level_dir, path);
}

}  // namespace tolvik::fs
