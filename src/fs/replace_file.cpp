#include "fs/replace_file.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fmt/format.h>
#include <utility>

#include "global/output.h"

namespace tolvik::fs {

namespace {

// The directory part of `rel` ("." for a bare name) and its last part.
std::string_view dirOf(std::string_view rel) {
  size_t slash = rel.rfind('/');
  if (slash == std::string_view::npos) return ".";
  if (slash == 0) return "/";
  return rel.substr(0, slash);
}

std::string_view baseOf(std::string_view rel) {
  size_t slash = rel.rfind('/');
  return slash == std::string_view::npos ? rel : rel.substr(slash + 1);
}

// A hidden name beside `rel` that no other run of the program picks: the
// process id and a counter. The base is shortened so the name stays within
// the 255 bytes a directory entry allows.
std::string tempNameFor(std::string_view rel) {
  static uint32_t counter = 0;
  std::string_view dir = dirOf(rel);
  std::string_view base = baseOf(rel).substr(0, 200);
  std::string name;
  if (rel.find('/') != std::string_view::npos) {
    name.append(dir);
    if (dir != "/") name.push_back('/');
  }
  static const int pid = ::getpid();
  fmt::format_to(std::back_inserter(name), ".{}.tolvik-{}-{}.tmp", base, pid, counter++);
  return name;
}

// Errors that mean "this file system or kernel has no unnamed files".
bool noUnnamedFiles(int err) { return err == EOPNOTSUPP || err == EISDIR || err == EINVAL; }

// An unnamed file is given its name through /proc; without /proc (some
// containers) every output takes a named temporary instead.
bool canLinkUnnamed() {
  static const bool can = ::access("/proc/self/fd", F_OK) == 0;
  return can;
}

// The permission bits a new file gets: 0666 less the umask, which only
// /proc tells without changing it. Unknown (-1) keeps no old file.
int newFileMode() {
  static const int mode = [] {
    FILE* status = std::fopen("/proc/self/status", "re");
    if (status == nullptr) return -1;
    char line[128];
    int mask = -1;
    while (std::fgets(line, sizeof line, status) != nullptr) {
      unsigned value = 0;
      if (std::sscanf(line, "Umask: %o", &value) == 1) {
        mask = static_cast<int>(value);
        break;
      }
    }
    std::fclose(status);
    return mask < 0 ? -1 : (0666 & ~mask);
  }();
  return mode;
}

// Whether the file `st` could be left in place of a new one with the same
// bytes: a regular file of its own (no other name shares it) with the
// owner and permissions the new file would get.
bool keepable(const struct stat& st) {
  static const uid_t uid = ::geteuid();
  static const gid_t gid = ::getegid();
  return S_ISREG(st.st_mode) && st.st_nlink == 1 && st.st_uid == uid && st.st_gid == gid &&
         static_cast<int>(st.st_mode & 07777) == newFileMode();
}

// Past this many bytes an output is neither compared nor held: what
// matched, or what is to replace the old file, is held in memory until the
// end, and big outputs are few.
constexpr size_t kHoldLimit = 1 << 20;

}  // namespace

ReplacementFile::ReplacementFile(ReplacementFile&& other) noexcept { *this = std::move(other); }

ReplacementFile& ReplacementFile::operator=(ReplacementFile&& other) noexcept {
  if (this != &other) {
    close();
    fd_ = std::exchange(other.fd_, -1);
    dir_fd_ = other.dir_fd_;
    committed_ = other.committed_;
    exists_ = other.exists_;
    kept_ = other.kept_;
    found_ = other.found_;
    kind_ = other.kind_;
    rel_ = std::move(other.rel_);
    temp_ = std::exchange(other.temp_, {});
    state_ = std::exchange(other.state_, State::writing);
    old_fd_ = std::exchange(other.old_fd_, -1);
    old_dev_ = other.old_dev_;
    old_ino_ = other.old_ino_;
    old_size_ = other.old_size_;
    held_ = std::move(other.held_);
  }
  return *this;
}

ReplacementFile::~ReplacementFile() { close(); }

void ReplacementFile::close() {
  if (!committed_) {
    discard();
  } else if (fd_ >= 0) {
    ::close(fd_);
    fd_ = -1;
  }
}

Result<ReplacementFile> ReplacementFile::create(int dir_fd, std::string_view rel, Kind kind) {
  ReplacementFile file;
  file.dir_fd_ = dir_fd;
  file.rel_ = rel;
  file.kind_ = kind;
  TOLVIK_TRY(file.makeNew(kind));
  return file;
}

ReplacementFile::Look ReplacementFile::lookAt(int dir_fd, std::string_view rel) {
  Look look;
  std::string path(rel);
  look.found = ::fstatat(dir_fd, path.c_str(), &look.st, AT_SYMLINK_NOFOLLOW) == 0;
  return look;
}

Result<ReplacementFile> ReplacementFile::createOrKeep(int dir_fd, std::string_view rel, Kind kind) {
  return createOrKeep(dir_fd, rel, lookAt(dir_fd, rel), kind);
}

Result<ReplacementFile> ReplacementFile::createOrKeep(int dir_fd, std::string_view rel, const Look& look, Kind kind) {
  ReplacementFile file;
  file.dir_fd_ = dir_fd;
  file.rel_ = rel;
  file.kind_ = kind;
  if (look.found) {
    const struct stat& st = look.st;
    file.exists_ = true;
    if (S_ISREG(st.st_mode)) file.found_ = FileId::of(st);
    if (keepable(st)) {
      file.state_ = State::comparing;
      file.old_dev_ = st.st_dev;
      file.old_ino_ = st.st_ino;
      file.old_size_ = static_cast<uint64_t>(st.st_size);
      return file;
    }
  }
  TOLVIK_TRY(file.makeNew(kind));
  return file;
}

Status ReplacementFile::makeNew(Kind kind) {
  if (kind == Kind::unnamed && canLinkUnnamed()) {
    std::string dir(dirOf(rel_));
    fd_ = ::openat(dir_fd_, dir.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
    if (fd_ >= 0) return {};
    if (!noUnnamedFiles(errno)) return errorFromErrno(errno);
  }
  for (int attempt = 0; attempt < 100; attempt++) {
    temp_ = tempNameFor(rel_);
    fd_ = ::openat(dir_fd_, temp_.c_str(), O_CREAT | O_EXCL | O_WRONLY | O_CLOEXEC, 0666);
    if (fd_ >= 0) return {};
    if (errno != EEXIST) break;
  }
  int err = errno;
  temp_.clear();
  return errorFromErrno(err);
}

Status ReplacementFile::write(std::string_view bytes) {
  if (committed_) return Error::NotOpenForWriting;
  if (state_ == State::comparing) {
    if (oldContinuesWith(bytes)) {
      // Bytes that match are the old file's, which they reach in size
      // when it is kept: room for that is made once.
      if (held_.empty()) held_.reserve(static_cast<size_t>(std::min<uint64_t>(old_size_, kHoldLimit)));
      held_.append(bytes);
      return {};
    }
    stopComparing();
  }
  if (state_ == State::holding) {
    if (held_.size() + bytes.size() <= kHoldLimit) {
      held_.append(bytes);
      return {};
    }
    TOLVIK_TRY(writeHeld(kind_));
  }
  if (fd_ < 0) return Error::NotOpenForWriting;
  if (!global::writeAll(fd_, bytes)) return errorFromErrno(errno);
  return {};
}

bool ReplacementFile::openOld() {
  if (old_fd_ >= 0) return true;
  // Not following a symlink, nor waiting on a FIFO that took the file's
  // place since it was looked at. Whether it is still the file looked at
  // is asked once, before it is kept: a file swapped in meanwhile is at
  // worst compared in vain. Reading it leaves its access time alone (it is
  // the owner's, so it may): a kept file gets new times anyway, and an
  // access time update is a journal write of its own.
  old_fd_ = ::openat(dir_fd_, rel_.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOATIME | O_CLOEXEC);
  return old_fd_ >= 0;
}

bool ReplacementFile::oldContinuesWith(std::string_view bytes) {
  uint64_t at = held_.size();
  if (at + bytes.size() > old_size_ || at + bytes.size() > kHoldLimit) return false;
  if (bytes.empty()) return true;
  if (!openOld()) return false;
  char old[16384];
  while (!bytes.empty()) {
    size_t want = std::min(bytes.size(), sizeof old);
    ssize_t got = ::pread(old_fd_, old, want, static_cast<off_t>(at));
    if (got != static_cast<ssize_t>(want) || std::memcmp(old, bytes.data(), want) != 0) return false;
    bytes.remove_prefix(want);
    at += want;
  }
  return true;
}

bool ReplacementFile::keepOld() {
  if (held_.size() != old_size_ || !openOld()) return false;
  struct stat st;
  if (::fstat(old_fd_, &st) != 0 || static_cast<uint64_t>(st.st_size) != old_size_ || !keepable(st) ||
      static_cast<uint64_t>(st.st_dev) != old_dev_ || static_cast<uint64_t>(st.st_ino) != old_ino_)
    return false;
  // The file is as a rewrite would leave it, times included.
  return ::futimens(old_fd_, nullptr) == 0;
}

void ReplacementFile::stopComparing() {
  if (old_fd_ >= 0) ::close(old_fd_);
  old_fd_ = -1;
  state_ = State::holding;
}

Status ReplacementFile::writeHeld(Kind kind) {
  state_ = State::writing;
  std::string held = std::move(held_);
  held_ = {};
  TOLVIK_TRY(makeNew(kind));
  if (!global::writeAll(fd_, held)) return errorFromErrno(errno);
  return {};
}

// Gives the unnamed file the name `name` (which must not exist yet).
Status ReplacementFile::linkInto(std::string_view name) {
  std::string target(name);
  char self[32];
  std::snprintf(self, sizeof self, "/proc/self/fd/%d", fd_);
  if (::linkat(AT_FDCWD, self, dir_fd_, target.c_str(), AT_SYMLINK_FOLLOW) == 0) return {};
  return errorFromErrno(errno);
}

Status ReplacementFile::commit() {
  if (committed_) return Error::NotOpenForWriting;
  if (state_ == State::comparing) {
    if (keepOld()) {
      kept_ = true;
      state_ = State::writing;
      fd_ = std::exchange(old_fd_, -1);
      held_ = {};
      committed_ = true;
      return {};
    }
    stopComparing();
  }
  // The whole file is known and something is at the path: a named file,
  // made only now, is one call less than an unnamed one given a name to
  // swap by, and has that name no longer.
  if (state_ == State::holding) TOLVIK_TRY(writeHeld(Kind::named_temp));
  if (fd_ < 0 && temp_.empty()) return Error::NotOpenForWriting;
  if (temp_.empty()) {
    // Nothing at the path yet: the finished file appears there whole.
    Status linked = exists_ ? Status(Error::PathAlreadyExists) : linkInto(rel_);
    if (linked.ok()) {
      committed_ = true;
      return {};
    }
    if (linked.error() != Error::PathAlreadyExists) return linked;
    // Something is there: give the new file a hidden name to swap it in by.
    for (int attempt = 0;; attempt++) {
      temp_ = tempNameFor(rel_);
      Status named = linkInto(temp_);
      if (named.ok()) break;
      temp_.clear();
      if (named.error() != Error::PathAlreadyExists || attempt == 100) return named;
    }
  }

  // Swap the new file with the old one, then remove the old one under the
  // hidden name. Where nothing is at the path any more, a plain rename that
  // refuses to replace does; where the file system cannot swap, a rename
  // over the old file.
  for (int attempt = 0; attempt < 3; attempt++) {
    if (::renameat2(dir_fd_, temp_.c_str(), dir_fd_, rel_.c_str(), RENAME_EXCHANGE) == 0) {
      if (::unlinkat(dir_fd_, temp_.c_str(), 0) == 0) {
        temp_.clear();
        committed_ = true;
        return {};
      }
      // The old entry cannot be removed (it is a directory, say): put it
      // back, and give up with the new file discarded.
      int err = errno;
      if (::renameat2(dir_fd_, temp_.c_str(), dir_fd_, rel_.c_str(), RENAME_EXCHANGE) != 0) temp_.clear();
      return errorFromErrno(err);
    }
    int err = errno;
    if (err == ENOENT) {
      if (::renameat2(dir_fd_, temp_.c_str(), dir_fd_, rel_.c_str(), RENAME_NOREPLACE) == 0) {
        temp_.clear();
        committed_ = true;
        return {};
      }
      if (errno == EEXIST) continue;  // something appeared meanwhile: swap again
      err = errno;
    }
    if (err != EINVAL && err != ENOSYS) return errorFromErrno(err);
    if (::renameat(dir_fd_, temp_.c_str(), dir_fd_, rel_.c_str()) != 0) return errorFromErrno(errno);
    temp_.clear();
    committed_ = true;
    return {};
  }
  return Error::PathAlreadyExists;
}

Status ReplacementFile::commitEmpty() {
  if (state_ != State::writing) {
    held_.clear();
    if (state_ == State::comparing && old_size_ != 0) stopComparing();
  } else {
    if (fd_ < 0) return Error::NotOpenForWriting;
    if (::ftruncate(fd_, 0) != 0) return errorFromErrno(errno);
  }
  return commit();
}

int ReplacementFile::release() {
  int fd = fd_;
  fd_ = -1;
  return fd;
}

bool ReplacementFile::closeHandle() {
  if (committed_) return false;
  if (state_ != State::writing) {
    // The bytes are held in memory; the old file is opened again to be
    // kept.
    if (old_fd_ >= 0) ::close(old_fd_);
    old_fd_ = -1;
    return true;
  }
  if (fd_ < 0 || temp_.empty()) return false;
  ::close(fd_);
  fd_ = -1;
  return true;
}

void ReplacementFile::discard() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  if (old_fd_ >= 0) ::close(old_fd_);
  old_fd_ = -1;
  held_ = {};
  if (!temp_.empty()) ::unlinkat(dir_fd_, temp_.c_str(), 0);
  temp_.clear();
}

}  // namespace tolvik::fs
