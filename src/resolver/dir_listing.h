#pragma once
// The resolver's view of the file system facade: cached directory listings
// (listed through handles the resolver opens itself, so that a directory
// reached through a symbolic link is listed like any other), entry kinds
// determined on first need, pooled names, and configuration files read
// through the contents caches.
#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "cache/cache.h"
#include "fs/fs.h"
#include "global/result.h"

namespace tolvik::resolver {

using Entry = fs::Entry;
using DirEntry = fs::DirEntry;
using CaseDifference = fs::CaseDifference;

struct Lookup {
  Entry* entry;
  std::optional<CaseDifference> different_case;
};

// A listing, or the error with which listing the directory failed.
struct EntriesOption {
  DirEntry* entries = nullptr;
  Error err = Error::None;
  bool fresh = false;  // this call listed (or failed to list) the directory
};

class ResolverFS {
 public:
  // Over the process's facade; `contents` is the caching contents cache.
  ResolverFS(fs::FileSystem& facade, cache::Fs& contents);
  // A facade and caches of its own, for tests and tools.
  explicit ResolverFS(std::string_view top_level_dir);
  ResolverFS(const ResolverFS&) = delete;
  ResolverFS& operator=(const ResolverFS&) = delete;

  fs::FileSystem& facade() { return *facade_; }
  std::string_view topLevelDir() const { return facade_->top_level_dir; }

  // Copies that live as long as the facade.
  std::string_view poolDir(std::string_view text);
  std::string_view poolFile(std::string_view text);

  // The entry of exactly that name, else one that differs only in ASCII
  // case (with the difference, whose texts are pooled).
  std::optional<Lookup> get(DirEntry& listing, std::string_view name);

  // The cached listing of a directory, listing it on first use. Fails only
  // on an internal error.
  tolvik::Result<EntriesOption> readDirectory(std::string_view dir);

  // The listing of a directory the caller has just opened (listed through
  // that handle, from where it stands, unless it was listed before). The
  // error is the reader's.
  tolvik::Result<DirEntry*> listOpenDirectory(std::string_view dir, int fd);

  // Remembers that a directory cannot be listed. In serve mode a missing
  // directory is not remembered: it may be created while the server runs.
  void rememberListingError(std::string_view dir, Error err);

  // Serve mode: reads a cached listing again when its directory changed;
  // true when it did.
  bool refreshListing(DirEntry& listing) { return facade_->fs.refreshIfChanged(listing); }
  bool watches() const { return facade_->fs.watch; }

  bool ensureKind(Entry& entry) { return entry.ensureKind(facade_->fs).ok(); }
  bool isFile(Entry& entry) { return ensureKind(entry) && entry.kind == Entry::Kind::file; }
  bool isDir(Entry& entry) { return ensureKind(entry) && entry.kind == Entry::Kind::dir; }

  // The whole contents of a file, opened relative to dirfd when it is above
  // 0. With `cache` through the caching contents cache (read once per
  // process), else from disk; the contents stay valid for this object's life.
  tolvik::Result<std::string_view> readFile(std::string_view path, uint32_t dirfd, bool cache);

  // After a walk: the handle stays open as the listing's own while the
  // open-file limit leaves room, else it is closed and the listing keeps none.
  void settleHandle(DirEntry& listing, int fd);
  void noteHandle(int fd) { fs::raiseMaxFd(fd); }

  static uint64_t keyOf(std::string_view path);

 private:
  DirEntry* cachedListing(std::string_view dir);

  std::unique_ptr<fs::FileSystem> owned_facade_;
  std::unique_ptr<cache::Fs> owned_contents_;
  fs::FileSystem* facade_;
  cache::Fs* contents_;
  cache::Fs uncached_{false};
  std::vector<std::shared_ptr<const char[]>> kept_;
  std::unordered_map<uint64_t, Error> errors_;
  // Serve mode resolves the same names on every request: each is pooled once.
  std::unordered_set<std::string_view> pooled_files_;
};

}  // namespace tolvik::resolver
