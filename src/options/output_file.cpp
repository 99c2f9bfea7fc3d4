/*
 * Makes the records of a finished build and copies files that a record only points to.
 * OutputFile::initFile fills in a copy record; copyTo later takes its descriptor, or opens its
 * pathname, and writes the bytes below an output directory. In copyTo the order matters: the
 * destination is opened, compared with the source, emptied and only then filled.
 * TransformResult::init splits the log by kind and takes over the records. Paths and outbase are
 * kept as views, so their text must outlive the records.
 */
#include "options/output_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "options/file_copy.h"
#include "fs/fs.h"
#include "fs/tmpdir.h"
#include "resolver/resolve_path.h"

namespace tolvik::options {

OutputFile OutputFile::initFile(int32_t fd, std::string_view path, uint64_t size) {
  OutputFile out;
  out.loader = Loader::file;
  out.kind = Kind::copy;
  // Only recorded here: copyTo measures the source again with fstat.
  out.size = size;
  out.input = fs::Path::init(path);
  out.file = FileOperation{path, fd, 0, false};
  return out;
}

namespace {

Error lastError() { return errorFromErrno(errno); }

// Compares whole segments, so ".." and "a/../b" are caught while "a..b" and "..x/y" pass.
bool hasParentSegment(std::string_view path) {
  size_t start = 0;
  while (true) {
    size_t slash = path.find('/', start);
    size_t end = slash == std::string_view::npos ? path.size() : slash;
    if (path.substr(start, end - start) == "..") return true;
    if (slash == std::string_view::npos) return false;
    start = slash + 1;
  }
}

}  // namespace

Status OutputFile::copyTo(std::string_view rel_path, int32_t dir_fd) {
  // The destination is named relative to the output directory and must stay
  // inside it.
  if (rel_path.empty() || rel_path.starts_with('/') || hasParentSegment(rel_path)) return Error::BadPathName;
  // openat needs a terminated string, which a view does not promise.
  std::string dest(rel_path);

  int src = file.fd;
  bool opened_src = false;
  // Descriptor 0 counts as none, so the file is opened by name. opened_src lets the early failures
  // below close that descriptor while leaving the caller's open.
  if (src <= 0) {
    std::string source_path(file.pathname);
    if (file.is_tmpdir && !file.pathname.starts_with('/')) {
      auto joined = resolver::resolve_path::joinAbsString(fs::tmpdir_path, {file.pathname});
      TOLVIK_TRY(joined);
      source_path = *joined;
    }
    src = open(source_path.c_str(), O_RDONLY | O_CLOEXEC);
    if (src < 0) return lastError();
    opened_src = true;
  }
  struct stat src_stat {};
  if (fstat(src, &src_stat) != 0) {
    // The error is read before close, which may overwrite errno.
    Error err = lastError();
    if (opened_src) close(src);
    return err;
  }

  // Opened without truncating, so that a destination that turns out to be
  // the source itself (same file, a hard link, a symbolic link to it) is
  // refused before a byte of it is lost.
  int dst = openat(dir_fd, dest.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0666);
  if (dst < 0) {
    Error err = lastError();
    if (opened_src) close(src);
    return err;
  }
  struct stat dst_stat {};
  Status status;
  // From here on a failure sets status instead of returning, so that both descriptors reach the
  // shared closing step at the end.
  if (fstat(dst, &dst_stat) != 0) {
    status = lastError();
  } else if (dst_stat.st_dev == src_stat.st_dev && dst_stat.st_ino == src_stat.st_ino) {
    status = Error::PathAlreadyExists;
  } else if (ftruncate(dst, 0) != 0) {
    status = lastError();
  }

  fs::raiseMaxFd(src);
  fs::raiseMaxFd(dst);
  const fs::FileSystem* facade = fs::FileSystem::instance();
  // With no file system instance the limit passed on is 0.
  bool close_after = !fs::canKeepHandles(facade ? facade->fs.file_limit : 0, fs::max_fd);

  // The expected size was taken before the copy: if a source of 100 bytes is cut to 60 meanwhile,
  // the result is PartialWrite.
  if (status.ok()) status = copyFileData(src, dst, static_cast<uint64_t>(src_stat.st_size));

  // A refused or failed copy never keeps descriptors the caller cannot see.
  if (close_after || !status.ok()) {
    close(dst);
    // After a failed copy alone, a source descriptor that came with the record stays open. When
    // close_after is set it is closed too, and fd becomes 0 so that a later copyTo opens the
    // pathname again instead of using a dead number.
    if (opened_src || close_after) {
      close(src);
      if (!opened_src) file.fd = 0;
    }
  }
  return status;
}

Result<TransformResult> TransformResult::init(std::string_view outbase, std::vector<OutputFile> output_files,
                                              const logger::Log& log) {
  TransformResult result;
  // The log's counters only size the vectors; the kind of each message decides where it goes.
  result.errors.reserve(log.errors);
  result.warnings.reserve(log.warnings);
  for (const logger::Msg& msg : log.msgs) {
    if (msg.kind == logger::Kind::error) {
      result.errors.push_back(msg);
    } else if (msg.kind == logger::Kind::warning) {
      result.warnings.push_back(msg);
    }
  }
  result.errors.shrink_to_fit();
  result.warnings.shrink_to_fit();
  result.output_files = std::move(output_files);
  result.outbase = outbase;
  return result;
}

}  // namespace tolvik::options
