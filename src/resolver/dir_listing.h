#pragma once
// Directory listings and file contents as the resolver sees them: each
// directory is listed once per process and kept, with each entry's kind
// determined on first need (following symbolic links), and configuration
// files are read relative to the open directory handle when one is kept.
#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "global/result.h"
#include "resolver/name_pool.h"

namespace tolvik::resolver {

enum class EntryKind : uint8_t { file, dir, other };

struct Entry {
  std::string_view dir;   // the listing's directory path
  std::string_view base;  // the name as stored on disk
  EntryKind kind = EntryKind::other;
  bool need_stat = true;     // kind still to be determined
  std::string_view symlink;  // absolute target when the entry is a symbolic link
};

// What a case-insensitive lookup reports when the stored name differs in
// letter case from the name asked.
struct CaseDifference {
  std::string_view dir;
  std::string_view query;
  std::string_view actual;
};

struct DirEntry {
  std::string_view dir;
  uint32_t fd = 0;  // open handle of the directory, 0 for none

  struct Lookup {
    Entry* entry;
    std::optional<CaseDifference> different_case;
  };

  // An entry whose name equals `name` exactly; failing that, the first one
  // whose name equals it ignoring ASCII case (then with the difference).
  // Disks here are case-sensitive, so several names can fold together.
  std::optional<Lookup> get(std::string_view name);
  void addEntry(std::string_view name_pooled, EntryKind kind, bool need_stat);
  size_t size() const { return entries_.size(); }

 private:
  std::deque<Entry> entries_;
  std::unordered_map<std::string, std::vector<uint32_t>> folded_;
};

// A listing, or the error with which listing the directory failed.
struct EntriesOption {
  DirEntry* entries = nullptr;
  Error err = Error::None;
  bool fresh = false;  // this call listed (or failed to list) the directory
};

class ResolverFS {
 public:
  // top_level_dir is absolute; it is kept with a trailing "/".
  explicit ResolverFS(std::string_view top_level_dir);
  ~ResolverFS();
  ResolverFS(const ResolverFS&) = delete;
  ResolverFS& operator=(const ResolverFS&) = delete;

  std::string_view topLevelDir() const { return top_level_dir_; }

  NamePool dir_names;
  NamePool file_names;

  // The cached listing of a directory, listing it on first use (opening it by
  // its path). Fails only on an internal error.
  tolvik::Result<EntriesOption> readDirectory(std::string_view dir);

  // Stores a fresh listing of the open directory handle under its path,
  // replacing any earlier one, and fills it. The error is the iterator's.
  tolvik::Result<DirEntry*> listOpenDirectory(std::string_view dir_pooled, int fd);

  // The listing stored for a directory, if any (an error counts as none).
  DirEntry* cachedListing(std::string_view dir);

  // Remembers that a directory cannot be listed.
  void rememberListingError(std::string_view dir, Error err);

  // Makes sure the entry's kind is known; false when its status cannot be read.
  bool ensureKind(Entry& entry);
  bool isFile(Entry& entry) { return ensureKind(entry) && entry.kind == EntryKind::file; }
  bool isDir(Entry& entry) { return ensureKind(entry) && entry.kind == EntryKind::dir; }

  // The whole contents of a file, opened relative to dirfd by its base name
  // when dirfd is above 0, else by its path. With `cache`, contents are kept
  // for the life of this object and never read twice.
  tolvik::Result<std::string_view> readFile(std::string_view path, uint32_t dirfd, bool cache);

  // Handles are kept open only while the open-file limit leaves room for
  // twice as many as the highest one seen.
  bool mayKeepHandle(int fd);
  void noteHandle(int fd) {
    if (fd > 0 && static_cast<uint32_t>(fd) > max_fd_) max_fd_ = static_cast<uint32_t>(fd);
  }
  void setOpenFileLimit(uint64_t limit) { open_file_limit_ = limit; }

  static uint64_t keyOf(std::string_view path);

 private:
  struct Listing {
    std::unique_ptr<DirEntry> dir;
    Error err = Error::None;
  };
  std::string top_level_dir_;
  std::unordered_map<uint64_t, Listing> listings_;
  std::unordered_map<std::string, std::unique_ptr<std::string>> contents_;
  std::vector<std::unique_ptr<std::string>> uncached_;
  std::vector<int> kept_fds_;
  uint64_t open_file_limit_ = 32;
  uint32_t max_fd_ = 0;
};

}  // namespace tolvik::resolver
