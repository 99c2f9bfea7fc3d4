#pragma once
// Whole-file reads for the resolver, the Bundler, the transform mode and the
// development server. The caching kind keeps each file's contents for the
// life of the process, keyed by its path text; the non-caching kind reads
// from disk every time. Every read owns its bytes: contents stay valid as
// long as any copy of the returned entry (or, when caching, the cache) does,
// so a later read never overwrites a source still being parsed or printed.
#include <memory>
#include <mutex>
#include <optional>
#include <string_view>

#include "fs/file_id.h"
#include "fs/fs.h"
#include "global/result.h"
#include "hash_map/hash_map.h"

namespace tolvik::cache {

struct Entry {
  std::string_view contents;
  int fd = 0;  // the handle the file was read through while it stays open
  std::optional<fs::ModKey> mod_key;  // absent when the key was refused
  fs::FileId id;                      // the file read, as fstat told it
  std::shared_ptr<const char[]> storage;  // owns `contents`
};

class Fs {
 public:
  explicit Fs(bool cache_files) : cache_files_(cache_files) {}
  Fs(const Fs&) = delete;
  Fs& operator=(const Fs&) = delete;

  bool cachesFiles() const { return cache_files_; }

  // Reads the whole file. With `dirname_fd` above 0 the file is opened by
  // its last path segment relative to that directory handle, else by the
  // whole path. Open and read errors (FileNotFound, AccessDenied, IsDir,
  // FileTooBig, ...) are returned and nothing is cached. The caching kind
  // answers a path it has read before from memory; the path is copied into
  // the facade's directory-name pool, so callers may pass scratch buffers.
  Result<Entry> readFile(fs::FileSystem& fs, std::string_view path, int dirname_fd);

  // Number of files the caching kind holds.
  uint32_t count() const { return entries.count(); }

  std::mutex mutex;  // guards `entries`
  hash_map::StringHashMap<Entry> entries;

 private:
  Result<Entry> readFromDisk(fs::FileSystem& fs, std::string_view path, int dirname_fd);

  bool cache_files_;
};

}  // namespace tolvik::cache
