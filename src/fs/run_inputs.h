#pragma once
// The source files a run reads, so that no output of the run is ever written
// over one of them. Files are told apart by device and inode (FileId); the
// outputs written are kept the same way, so a file the run itself replaced
// is never read back as a source.
#include <sys/stat.h>
#include <sys/types.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

#include "fs/file_id.h"
#include "global/text_hash.h"

namespace tolvik::fs {

class RunInputs {
 public:
  // The process's one record.
  static RunInputs& get();

  // Records the file at `path` (absolute, or relative to the current
  // directory; symlinks followed) as a source of this run, named `shown` in
  // messages. A path that names no file is not recorded.
  void add(std::string_view path, std::string_view shown);
  // The same for a file the run has open, by the status fstat gave it.
  void addFile(const struct stat& st, std::string_view shown);

  // Records `path` as a source the run is going to read. Which file it is
  // gets known when it is read (read()), so that no extra look at the file
  // is needed; one never read is looked at by the first question about all
  // sources (sourceAt, sourceWith).
  void addQueued(std::string_view path, std::string_view shown);
  // The queued source at `path` was read from the file `id`.
  void read(std::string_view path, FileId id);

  // The shown name of the source that the file at `rel` under the directory
  // `dir_fd` is (symlinks followed); none when it is no source or missing.
  std::optional<std::string_view> sourceAt(int dir_fd, std::string_view rel);
  // The shown name of the source that is the file `id`.
  std::optional<std::string_view> sourceWith(FileId id);
  // The same among the sources already known by identity: queued sources
  // not yet read are left out, and no file is looked at.
  std::optional<std::string_view> knownSourceWith(FileId id) const;

  // Records the open output file `fd`, written for the source `shown`.
  void addOutput(int fd, std::string_view shown);
  // The same for an output known by its identity.
  void addOutput(FileId id, std::string_view shown);
  // The source whose output replaced the file at `path`, when this run
  // wrote one there.
  std::optional<std::string_view> outputAt(std::string_view path) const;

  // Forgets everything (tests).
  void clear();

 private:
  // Looks at every queued source not yet read and records it by identity.
  void settleQueued();

  std::unordered_map<FileId, std::string, FileIdHash> sources_;
  std::unordered_map<FileId, std::string, FileIdHash> outputs_;
  // Looked up by a path's text without making a string of it.
  global::TextMap<std::string> queued_;  // path -> shown
};

}  // namespace tolvik::fs
