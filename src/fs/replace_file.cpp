#include "fs/replace_file.h"

#include <fcntl.h>
#include <stdio.h>
#include <unistd.h>

#include <cerrno>
#include <fmt/format.h>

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

}  // namespace

ReplacementFile::ReplacementFile(ReplacementFile&& other) noexcept
    : fd_(other.fd_),
      dir_fd_(other.dir_fd_),
      committed_(other.committed_),
      rel_(std::move(other.rel_)),
      temp_(std::move(other.temp_)) {
  other.fd_ = -1;
  other.temp_.clear();
}

ReplacementFile& ReplacementFile::operator=(ReplacementFile&& other) noexcept {
  if (this != &other) {
    close();
    fd_ = other.fd_;
    dir_fd_ = other.dir_fd_;
    committed_ = other.committed_;
    rel_ = std::move(other.rel_);
    temp_ = std::move(other.temp_);
    other.fd_ = -1;
    other.temp_.clear();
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
  if (kind == Kind::unnamed && canLinkUnnamed()) {
    std::string dir(dirOf(rel));
    file.fd_ = ::openat(dir_fd, dir.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
    if (file.fd_ >= 0) return file;
    if (!noUnnamedFiles(errno)) return errorFromErrno(errno);
  }
  for (int attempt = 0; attempt < 100; attempt++) {
    file.temp_ = tempNameFor(rel);
    file.fd_ = ::openat(dir_fd, file.temp_.c_str(), O_CREAT | O_EXCL | O_WRONLY | O_CLOEXEC, 0666);
    if (file.fd_ >= 0) return file;
    if (errno != EEXIST) break;
  }
  int err = errno;
  file.temp_.clear();
  return errorFromErrno(err);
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
  if ((fd_ < 0 && temp_.empty()) || committed_) return Error::NotOpenForWriting;
  if (temp_.empty()) {
    // Nothing at the path yet: the finished file appears there whole.
    Status linked = linkInto(rel_);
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
  if (fd_ < 0) return Error::NotOpenForWriting;
  if (::ftruncate(fd_, 0) != 0) return errorFromErrno(errno);
  return commit();
}

int ReplacementFile::release() {
  int fd = fd_;
  fd_ = -1;
  return fd;
}

bool ReplacementFile::closeHandle() {
  if (fd_ < 0 || temp_.empty() || committed_) return false;
  ::close(fd_);
  fd_ = -1;
  return true;
}

void ReplacementFile::discard() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  if (!temp_.empty()) ::unlinkat(dir_fd_, temp_.c_str(), 0);
  temp_.clear();
}

}  // namespace tolvik::fs
