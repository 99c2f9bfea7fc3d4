#pragma once
// The source files a run reads, so that no output of the run is ever written
// over one of them. Files are told apart by device and inode, which sees
// through symlinks, hard links and ".." alike; the outputs written are kept
// the same way, so a file the run itself replaced is never read back as a
// source.
#include <sys/types.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

namespace tolvik::fs {

struct FileId {
  uint64_t dev = 0;
  uint64_t ino = 0;
  bool operator==(const FileId&) const = default;
};

struct FileIdHash {
  size_t operator()(const FileId& id) const { return std::hash<uint64_t>()(id.ino * 31 + id.dev); }
};

class RunInputs {
 public:
  // The process's one record.
  static RunInputs& get();

  // Records the file at `path` (absolute, or relative to the current
  // directory; symlinks followed) as a source of this run, named `shown` in
  // messages. A path that names no file is not recorded.
  void add(std::string_view path, std::string_view shown);
  // The same for a file the run has open.
  void addOpen(int fd, std::string_view shown);

  // The shown name of the source that the file at `rel` under the directory
  // `dir_fd` is (symlinks followed); none when it is no source or missing.
  std::optional<std::string_view> sourceAt(int dir_fd, std::string_view rel) const;

  // Records the open output file `fd`, written for the source `shown`.
  void addOutput(int fd, std::string_view shown);
  // The source whose output replaced the file at `path`, when this run
  // wrote one there.
  std::optional<std::string_view> outputAt(std::string_view path) const;

  // Forgets everything (tests).
  void clear();

 private:
  std::unordered_map<FileId, std::string, FileIdHash> sources_;
  std::unordered_map<FileId, std::string, FileIdHash> outputs_;
};

}  // namespace tolvik::fs
