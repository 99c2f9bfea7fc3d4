#pragma once
// A file told apart from every other by its device and inode, which sees
// through symlinks, hard links and ".." alike.
#include <sys/stat.h>

#include <cstddef>
#include <cstdint>
#include <functional>

namespace tolvik::fs {

struct FileId {
  uint64_t dev = 0;
  uint64_t ino = 0;
  bool operator==(const FileId&) const = default;

  static FileId of(const struct stat& st) {
    return FileId{static_cast<uint64_t>(st.st_dev), static_cast<uint64_t>(st.st_ino)};
  }
};

struct FileIdHash {
  size_t operator()(const FileId& id) const { return std::hash<uint64_t>()(id.ino * 31 + id.dev); }
};

}  // namespace tolvik::fs
