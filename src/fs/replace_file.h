#pragma once
// Writing an output file so that it replaces the old one whole: the new
// bytes go into a file that has no name yet (or a hidden temporary name
// where the file system has no unnamed files), and only a finished file is
// put in place, in one step. A reader of the path sees the old file or the
// new one, never a part of either; a failed write leaves the old file as it
// was and nothing else behind.
//
// Why not open the old file with O_TRUNC: on ext4 truncating a file whose
// pages are still being written back waits for that write-back (and marks
// the new data to be flushed at close, which makes the next run wait
// again): about a millisecond per file on a busy disk. Renaming over the old
// file starts the same flush. Swapping the new file with the old one
// (RENAME_EXCHANGE) and removing the old one does neither.
//
// Cheaper still is to leave alone an old file that already holds exactly
// the new bytes (createOrKeep): no inode is made or freed and no directory
// changes, which is most outputs of a run over a previous run's output. Its
// times are touched, as a rewrite would have set them.
#include <sys/stat.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "fs/file_id.h"
#include "global/result.h"

namespace tolvik::fs {

class ReplacementFile {
 public:
  // How the new file is made before it is put in place.
  enum class Kind : uint8_t {
    unnamed,     // O_TMPFILE in the target's directory, linked in at commit
    named_temp,  // a hidden temporary name beside the target, renamed at commit
  };

  // Starts a new file that will replace `rel` under the directory handle
  // `dir_fd` (AT_FDCWD for the working directory). The directory must exist.
  // Kind::unnamed falls back to a named temporary by itself where unnamed
  // files are not supported; tests force named_temp.
  static Result<ReplacementFile> create(int dir_fd, std::string_view rel, Kind kind = Kind::unnamed);

  // Like create, except that an old regular file at `rel` that ends up
  // holding exactly the bytes written (and that a new file would give the
  // same owner and mode) is kept instead of replaced. The bytes must go
  // through write(): the new file is only made once they are known to
  // differ (for most files at the commit), so fd() is -1 until then.
  static Result<ReplacementFile> createOrKeep(int dir_fd, std::string_view rel, Kind kind = Kind::unnamed);

  // What is at a path, a symlink not followed; `found` is false when
  // nothing is there or it cannot be looked at.
  struct Look {
    bool found = false;
    struct stat st {};
  };
  static Look lookAt(int dir_fd, std::string_view rel);
  // createOrKeep over what the caller has just looked at: a caller that
  // needs the look first (to refuse a place, say) does not look twice.
  static Result<ReplacementFile> createOrKeep(int dir_fd, std::string_view rel, const Look& look,
                                              Kind kind = Kind::unnamed);

  ReplacementFile(ReplacementFile&& other) noexcept;
  ReplacementFile& operator=(ReplacementFile&& other) noexcept;
  ReplacementFile(const ReplacementFile&) = delete;
  ReplacementFile& operator=(const ReplacementFile&) = delete;
  // Discards the file unless it was committed.
  ~ReplacementFile();

  // The descriptor to write the new contents to (see createOrKeep); after
  // a commit, the file now at the path.
  int fd() const { return fd_; }

  // Appends to the new contents; the error of the failing write.
  Status write(std::string_view bytes);

  // Puts the written file in place of `rel`. On success the descriptor
  // stays open and belongs to the caller (release() hands it over); on
  // failure the old file is unchanged and nothing is left behind.
  Status commit();

  // Puts an empty file in place of `rel` instead of what was written: what
  // a failed output leaves, as opening it with O_TRUNC would have.
  Status commitEmpty();

  // Gives up the descriptor of a committed file to the caller (-1 after
  // closeHandle()).
  int release();

  // Closes the descriptor of a written file that has a temporary name, so
  // that many files can wait for commit() without a descriptor each. False,
  // and nothing closed, for an unnamed file: it would be lost with it. (A
  // file of createOrKeep not yet made holds its bytes in memory and closes
  // the old file's descriptor.)
  bool closeHandle();

  // The regular file that was at the path when the file was started, if
  // one (a symlink is not followed).
  std::optional<FileId> found() const { return found_; }
  // After a commit: whether the old file was kept, being the file now at
  // the path (found()).
  bool kept() const { return kept_; }

  // The descriptor the file holds while it waits for its commit, if any.
  int heldDescriptor() const { return fd_ >= 0 ? fd_ : old_fd_; }

 private:
  ReplacementFile() = default;
  void discard();
  void close();
  Status makeNew(Kind kind);
  Status linkInto(std::string_view name);
  // While comparing: whether the old file goes on with `bytes`.
  bool oldContinuesWith(std::string_view bytes);
  bool openOld();
  // Whether the old file is whole as compared; touches its times if so.
  bool keepOld();
  // The bytes differ from the old file's: they are held from now on.
  void stopComparing();
  // Makes the new file and writes what was held into it.
  Status writeHeld(Kind kind);

  // Where the bytes written so far are.
  enum class State : uint8_t {
    writing,    // in the new file
    comparing,  // in held_, and they begin the old file, which may be kept
    holding,    // in held_ only: the new file is made at the commit
  };

  int fd_ = -1;
  int dir_fd_ = -1;
  bool committed_ = false;
  bool exists_ = false;  // something was at the path when the file was started
  bool kept_ = false;    // the commit left the old file in place
  std::optional<FileId> found_;
  Kind kind_ = Kind::unnamed;
  State state_ = State::writing;
  std::string rel_;
  std::string temp_;  // the temporary name while one exists

  int old_fd_ = -1;  // the old file that may be kept, opened by the first comparison
  uint64_t old_dev_ = 0;
  uint64_t old_ino_ = 0;
  uint64_t old_size_ = 0;
  std::string held_;
};

}  // namespace tolvik::fs
