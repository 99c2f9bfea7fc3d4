#pragma once
// The temporary file the bundle is written into before it gets its final
// name. It is always a new file (never one that was there, never through a
// symlink), and it is removed on every way out but the one that moves it
// into place, so a failed pack leaves nothing behind.
#include <string>
#include <string_view>

#include "fs/fs.h"
#include "global/result.h"
#include "logger/logger.h"

namespace tolvik::bundler {

class BundleTempFile {
 public:
  BundleTempFile() = default;
  BundleTempFile(const BundleTempFile&) = delete;
  BundleTempFile& operator=(const BundleTempFile&) = delete;
  ~BundleTempFile();

  // Creates the file in the temporary directory (TMPDIR, else /tmp) under
  // a random name. A failure is logged, naming the path, and returned.
  Status create(fs::FileSystem& facade, logger::Log& log);

  int fd() const { return fd_; }
  // Its absolute path, for messages.
  std::string path() const;

  // Gives the finished file the name `final_name` in the directory `dest`
  // (absolute) in one rename, replacing a file of that name. When the
  // temporary directory is on another file system the bytes are first
  // copied into a second new file beside the destination, which is then
  // renamed; so the final name always names a whole bundle, the old one or
  // the new. A failure is logged, naming `shown_dest`, and returned.
  Status moveInto(std::string_view dest, std::string_view final_name, std::string_view shown_dest, logger::Log& log);

 private:
  int dir_fd_ = -1;  // the temporary directory's, kept for the process
  int fd_ = -1;
  std::string name_;
};

// A fresh random name: lowercase hexadecimal digits and ".jsbundle".
Result<std::string> temporaryBundleName();

// Creates the new file `name` in `dir_fd` for reading and writing; fails
// with PathAlreadyExists when anything (a symlink too) has that name.
Result<int> createNewFile(int dir_fd, const std::string& name);

}  // namespace tolvik::bundler
