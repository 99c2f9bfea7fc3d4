#include "cache/cache.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>

namespace tolvik::cache {

namespace {

// The last segment of a path, a trailing "/" ignored.
std::string_view lastSegment(std::string_view path) {
  while (path.size() > 1 && path.back() == '/') path.remove_suffix(1);
  size_t slash = path.rfind('/');
  return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

}  // namespace

Result<Entry> Fs::readFromDisk(fs::FileSystem& facade, std::string_view path, int dirname_fd) {
  std::array<char, 4096> cpath;
  std::string_view name = dirname_fd > 0 ? lastSegment(path) : path;
  if (name.size() >= cpath.size()) return Error::NameTooLong;
  std::memcpy(cpath.data(), name.data(), name.size());
  cpath[name.size()] = 0;

  // Non-blocking for the open itself, so that a FIFO cannot hang it; a
  // regular file reads the same either way, so only other kinds are made
  // blocking again, to be read to their end.
  int fd = openat(dirname_fd > 0 ? dirname_fd : AT_FDCWD, cpath.data(),
                  O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
  if (fd < 0) return errorFromErrno(errno);
  struct stat st;
  if (fstat(fd, &st) != 0) {
    Error e = errorFromErrno(errno);
    close(fd);
    return e;
  }
  if (!S_ISREG(st.st_mode)) {
    int flags = fcntl(fd, F_GETFL);
    if (flags >= 0) fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
  }

  Entry entry;
  entry.id = fs::FileId::of(st);
  if (auto key = fs::RealFS::modKeyOf(st); key.ok()) entry.mod_key = *key;

  auto file = fs::RealFS::readFileWithHandle(path, fd, st, entry.storage);
  if (!file.ok()) {
    close(fd);
    return file.error();
  }
  entry.contents = file->contents;

  // Only the caching kind keeps its handle: nothing reads a handle of the
  // non-caching kind, and a server re-reading files on every request would
  // otherwise pile up descriptors.
  if (cache_files_ && facade.fs.canKeepHandles()) {
    entry.fd = fd;
  } else {
    close(fd);
    entry.fd = 0;
  }
  return entry;
}

Result<Entry> Fs::readFile(fs::FileSystem& facade, std::string_view path, int dirname_fd) {
  if (!cache_files_) return readFromDisk(facade, path, dirname_fd);

  {
    std::lock_guard<std::mutex> lock(mutex);
    if (entries.count() > 0) {
      if (Entry* hit = entries.get(path)) return *hit;
    }
  }

  auto entry = readFromDisk(facade, path, dirname_fd);
  TOLVIK_TRY(entry);

  std::lock_guard<std::mutex> lock(mutex);
  uint64_t h = decltype(entries)::hash(path);
  if (Entry* raced = entries.getWithHash(path, h)) {
    *raced = *entry;
    return *entry;
  }
  auto key = facade.dirname_store.append(path);
  TOLVIK_TRY(key);
  auto slot = entries.getOrPutWithHash(*key, h);
  TOLVIK_TRY(slot);
  *slot->value_ptr = *entry;
  return *entry;
}

}  // namespace tolvik::cache
