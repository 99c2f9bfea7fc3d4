#include "resolver/dir_listing.h"

#include <dirent.h>
#include <fcntl.h>
#include <limits.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <wyhash/wyhash.h>

#include "resolver/path_util.h"

namespace tolvik::resolver {

namespace {

std::string lowerAscii(std::string_view s) {
  std::string out(s);
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return out;
}

}  // namespace

std::optional<DirEntry::Lookup> DirEntry::get(std::string_view name) {
  auto it = folded_.find(lowerAscii(name));
  if (it == folded_.end()) return std::nullopt;
  for (uint32_t i : it->second)
    if (entries_[i].base == name) return Lookup{&entries_[i], std::nullopt};
  Entry* e = &entries_[it->second.front()];
  return Lookup{e, CaseDifference{dir, name, e->base}};
}

void DirEntry::addEntry(std::string_view name_pooled, EntryKind kind, bool need_stat) {
  entries_.push_back(Entry{dir, name_pooled, kind, need_stat, {}});
  folded_[lowerAscii(name_pooled)].push_back(static_cast<uint32_t>(entries_.size() - 1));
}

ResolverFS::ResolverFS(std::string_view top_level_dir) : top_level_dir_(top_level_dir) {
  if (top_level_dir_.empty() || top_level_dir_.back() != '/') top_level_dir_.push_back('/');
  struct rlimit lim;
  if (getrlimit(RLIMIT_NOFILE, &lim) == 0) open_file_limit_ = lim.rlim_cur;
}

ResolverFS::~ResolverFS() {
  for (int fd : kept_fds_) close(fd);
}

uint64_t ResolverFS::keyOf(std::string_view path) { return wyhash(path.data(), path.size(), 999, _wyp); }

bool ResolverFS::mayKeepHandle(int fd) {
  noteHandle(fd);
  if (open_file_limit_ >= 255 && 2 * static_cast<uint64_t>(max_fd_) + 2 < open_file_limit_) {
    kept_fds_.push_back(fd);
    return true;
  }
  return false;
}

void ResolverFS::rememberListingError(std::string_view dir, Error err) {
  Listing& l = listings_[keyOf(dir)];
  l.dir.reset();
  l.err = err;
}

tolvik::Result<DirEntry*> ResolverFS::listOpenDirectory(std::string_view dir_pooled, int fd) {
  Listing& l = listings_[keyOf(dir_pooled)];
  l.err = Error::None;
  l.dir = std::make_unique<DirEntry>();
  DirEntry* d = l.dir.get();
  d->dir = dir_pooled;
  alignas(8) char buf[8192];
  while (true) {
    ssize_t n = getdents64(fd, buf, sizeof buf);
    if (n < 0) {
      if (errno == EINTR) continue;
      listings_.erase(keyOf(dir_pooled));
      return Error::Unexpected;
    }
    if (n == 0) break;
    for (ssize_t off = 0; off < n;) {
      auto* ent = reinterpret_cast<struct dirent64*>(buf + off);
      off += ent->d_reclen;
      std::string_view name(ent->d_name);
      if (name == "." || name == "..") continue;
      EntryKind kind = EntryKind::other;
      bool need_stat = false;
      switch (ent->d_type) {
        case DT_REG: kind = EntryKind::file; break;
        case DT_DIR: kind = EntryKind::dir; break;
        case DT_LNK:
        case DT_UNKNOWN: need_stat = true; break;
        default: break;
      }
      d->addEntry(file_names.append(name), kind, need_stat);
    }
  }
  return d;
}

tolvik::Result<EntriesOption> ResolverFS::readDirectory(std::string_view dir) {
  auto it = listings_.find(keyOf(dir));
  if (it != listings_.end()) return EntriesOption{it->second.dir.get(), it->second.err};
  if (dir.size() >= kMaxPathLength) {
    rememberListingError(dir, Error::ENOENT_);
    return EntriesOption{nullptr, Error::ENOENT_, true};
  }
  std::string z(dir);
  int fd = open(z.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) {
    // A name too long to exist is as absent as a missing one.
    Error err = errno == ENOENT || errno == ENAMETOOLONG ? Error::ENOENT_
                : errno == ENOTDIR                       ? Error::ENOTDIR_
                                                         : errorFromErrno(errno);
    rememberListingError(dir, err);
    return EntriesOption{nullptr, err, true};
  }
  auto listed = listOpenDirectory(dir_names.append(dir), fd);
  if (!listed.ok()) {
    close(fd);
    return listed.error();
  }
  if (mayKeepHandle(fd)) {
    (*listed)->fd = static_cast<uint32_t>(fd);
  } else {
    close(fd);
  }
  return EntriesOption{*listed, Error::None, true};
}

DirEntry* ResolverFS::cachedListing(std::string_view dir) {
  auto it = listings_.find(keyOf(dir));
  return it == listings_.end() ? nullptr : it->second.dir.get();
}

bool ResolverFS::ensureKind(Entry& entry) {
  if (!entry.need_stat) return true;
  std::string path = joinAbs(entry.dir, {entry.base});
  struct stat st;
  if (lstat(path.c_str(), &st) != 0) return false;
  if (S_ISLNK(st.st_mode)) {
    char real[PATH_MAX];
    if (realpath(path.c_str(), real) != nullptr) entry.symlink = file_names.append(real);
    if (stat(path.c_str(), &st) != 0) return false;
  }
  entry.kind = S_ISREG(st.st_mode) ? EntryKind::file : S_ISDIR(st.st_mode) ? EntryKind::dir : EntryKind::other;
  entry.need_stat = false;
  return true;
}

tolvik::Result<std::string_view> ResolverFS::readFile(std::string_view path, uint32_t dirfd, bool cache) {
  if (cache) {
    auto it = contents_.find(std::string(path));
    if (it != contents_.end()) return std::string_view(*it->second);
  }
  int fd;
  if (dirfd > 0) {
    std::string base(baseName(path));
    fd = openat(static_cast<int>(dirfd), base.c_str(), O_RDONLY | O_CLOEXEC);
  } else {
    std::string z(path);
    fd = open(z.c_str(), O_RDONLY | O_CLOEXEC);
  }
  if (fd < 0) return errorFromErrno(errno);
  auto text = std::make_unique<std::string>();
  char buf[65536];
  while (true) {
    ssize_t n = read(fd, buf, sizeof buf);
    if (n < 0) {
      if (errno == EINTR) continue;
      int e = errno;
      close(fd);
      return errorFromErrno(e);
    }
    if (n == 0) break;
    text->append(buf, static_cast<size_t>(n));
  }
  close(fd);
  // Contents are handed out as views that outlive the call, so they are kept
  // either way; the cache decides only whether a second read hits the disk.
  std::string_view view(*text);
  if (cache) {
    contents_.emplace(std::string(path), std::move(text));
  } else {
    uncached_.push_back(std::move(text));
  }
  return view;
}

}  // namespace tolvik::resolver
