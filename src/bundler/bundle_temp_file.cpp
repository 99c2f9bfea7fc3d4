/*
 * Makes a randomly named file in the temporary directory, lets the caller fill it through its
 * descriptor, then moves it to its final name. create() must succeed before moveInto(), which
 * relies on the directory handle, descriptor and name it stores. A non-empty name_ means the
 * temporary name still has to be removed, so the destructor unlinks it unless a rename has already
 * cleared it.
 */
#include "bundler/bundle_temp_file.h"

#include <fcntl.h>
#include <sys/random.h>
#include <unistd.h>

#include <cerrno>
#include <fmt/format.h>

#include "fs/replace_file.h"
#include "fs/tmpdir.h"
#include "global/output.h"

namespace tolvik::bundler {

namespace {

// The temporary directory's handle, opened once per process.
Result<int> tmpdirHandle(fs::FileSystem& facade) {
  if (facade.tmp_dir.present) return facade.tmp_dir.fd;
  if (!fs::setTmpdirPath()) return errorFromErrno(errno);
  int fd = ::open(fs::tmpdir_path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return errorFromErrno(errno);
  facade.tmp_dir = fs::TmpDirHandle{fd, true};
  return fd;
}

// A new file under a fresh random name in dir_fd; a name already taken (by
// chance or by someone else) is never reused, another one is drawn.
Result<int> createUnderNewName(int dir_fd, std::string& name) {
  for (int attempt = 0;; attempt++) {
    Result<std::string> drawn = temporaryBundleName();
    if (!drawn.ok()) return drawn.error();
    name = std::move(*drawn);
    Result<int> fd = createNewFile(dir_fd, name);
    // Only a taken name leads to another draw; any other error returns at once. Attempts 0 to 8
    // make nine draws at most, after which PathAlreadyExists goes to the caller.
    if (fd.ok() || fd.error() != Error::PathAlreadyExists || attempt == 8) return fd;
  }
}

// Copies every byte of `from` into `to`, from the start.
Status copyAll(int from, int to) {
  char buf[65536];
  off_t at = 0;
  for (;;) {
    // pread leaves the descriptor's own offset alone, so the copy starts at byte 0 even though
    // writing the bundle has moved that offset.
    ssize_t n = ::pread(from, buf, sizeof buf, at);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return errorFromErrno(errno);
    if (n == 0) return {};
    if (!global::writeAll(to, std::string_view(buf, static_cast<size_t>(n)))) return errorFromErrno(errno);
    at += n;
  }
}

}  // namespace

Result<std::string> temporaryBundleName() {
  uint64_t value = 0;
  auto* bytes = reinterpret_cast<uint8_t*>(&value);
  size_t got = 0;
  while (got < sizeof value) {
    // getrandom may be interrupted or return fewer bytes than asked, so the loop continues from
    // what it has.
    ssize_t n = ::getrandom(bytes + got, sizeof value - got, 0);
    if (n < 0) {
      if (errno == EINTR) continue;
      return errorFromErrno(errno);
    }
    got += static_cast<size_t>(n);
  }
  // The number isn't padded, so names vary in length: 255 would give "ff.jsbundle".
  return fmt::format("{:x}.jsbundle", value);
}

Result<int> createNewFile(int dir_fd, const std::string& name) {
  // O_EXCL makes the existence check and the creation one step, so no other process can slip a
  // file in between.
  int fd = ::openat(dir_fd, name.c_str(), O_CREAT | O_EXCL | O_NOFOLLOW | O_RDWR | O_CLOEXEC, 0666);
  if (fd < 0) return errno == EEXIST ? Error::PathAlreadyExists : errorFromErrno(errno);
  return fd;
}

BundleTempFile::~BundleTempFile() {
  if (fd_ >= 0) ::close(fd_);
  // dir_fd_ is not closed here, because later bundles in the process use the same handle.
  if (!name_.empty()) ::unlinkat(dir_fd_, name_.c_str(), 0);
}

std::string BundleTempFile::path() const { return fs::tmpdir_path + "/" + name_; }

Status BundleTempFile::create(fs::FileSystem& facade, logger::Log& log) {
  Result<int> dir = tmpdirHandle(facade);
  if (!dir.ok()) {
    log.addErrorFmt("Cannot open the temporary directory \"{}\": {}", fs::tmpdirName(), errorName(dir.error()));
    return dir.error();
  }
  dir_fd_ = *dir;
  std::string name;
  Result<int> fd = createUnderNewName(dir_fd_, name);
  if (!fd.ok()) {
    log.addErrorFmt("Cannot create a temporary file in \"{}\": {}", fs::tmpdir_path, errorName(fd.error()));
    return fd.error();
  }
  fd_ = *fd;
  // Stored only after success, so a failed create() leaves the destructor nothing to unlink.
  name_ = std::move(name);
  return {};
}

Status BundleTempFile::moveInto(std::string_view dest, std::string_view final_name, std::string_view shown_dest,
                                logger::Log& log) {
  auto fail = [&](Error e) {
    log.addErrorFmt("Cannot write \"{}\": {}", shown_dest, errorName(e));
    return e;
  };
  std::string dest_text(dest);
  int dir = ::open(dest_text.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir < 0) return fail(errorFromErrno(errno));
  struct CloseDir {
    int fd;
    ~CloseDir() { ::close(fd); }
  } close_dir{dir};

  std::string final_text(final_name);
  if (::renameat(dir_fd_, name_.c_str(), dir, final_text.c_str()) == 0) {
    // The temporary name no longer exists; clearing it keeps the destructor from unlinking
    // whatever might take that name later.
    name_.clear();
    return {};
  }
  if (errno != EXDEV) return fail(errorFromErrno(errno));

  // Another file system: the bytes go into a new file beside the
  // destination, which replaces the old bundle in one step.
  Result<fs::ReplacementFile> near = fs::ReplacementFile::create(dir, final_text);
  if (!near.ok()) return fail(near.error());
  // name_ stays set on this path, so the destructor removes the temporary original whether or not
  // the copy succeeds.
  Status copied = copyAll(fd_, near->fd());
  if (copied.ok()) copied = near->commit();
  if (!copied.ok()) return fail(copied.error());
  return {};
}

}  // namespace tolvik::bundler
