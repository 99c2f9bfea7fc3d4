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
#include <string>
#include <string_view>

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

  ReplacementFile(ReplacementFile&& other) noexcept;
  ReplacementFile& operator=(ReplacementFile&& other) noexcept;
  ReplacementFile(const ReplacementFile&) = delete;
  ReplacementFile& operator=(const ReplacementFile&) = delete;
  // Discards the file unless it was committed.
  ~ReplacementFile();

  // The descriptor to write the new contents to.
  int fd() const { return fd_; }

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
  // and nothing closed, for an unnamed file: it would be lost with it.
  bool closeHandle();

 private:
  ReplacementFile() = default;
  void discard();
  void close();
  Status linkInto(std::string_view name);

  int fd_ = -1;
  int dir_fd_ = -1;
  bool committed_ = false;
  std::string rel_;
  std::string temp_;  // the temporary name while one exists
};

}  // namespace tolvik::fs
