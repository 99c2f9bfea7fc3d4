/*
 * Answers path resolution's questions about directories and files from cached state where it can.
 * A listing request goes first to the remembered errors, then to the facade's listing cache, and
 * only then opens the directory. Both stores use the same hash of the directory text, so a
 * directory has to be spelled the same way on each call to be found again. A descriptor opened
 * here for a listing either becomes that listing's own or is closed before the call returns.
 */
#include "resolver/dir_listing.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <mutex>
#include <string>

#include "global/output.h"

namespace tolvik::resolver {

ResolverFS::ResolverFS(fs::FileSystem& facade, cache::Fs& contents) : facade_(&facade), contents_(&contents) {}

ResolverFS::ResolverFS(std::string_view top_level_dir) {
  auto facade = fs::FileSystem::create(top_level_dir);
  if (!facade.ok()) global::panic("cannot set up the file system facade: {}", errorName(facade.error()));
  owned_facade_ = std::move(*facade);
  owned_contents_ = std::make_unique<cache::Fs>(true);
  facade_ = owned_facade_.get();
  contents_ = owned_contents_.get();
}

uint64_t ResolverFS::keyOf(std::string_view path) { return allocators::BSSMapType<fs::EntriesOption>::hashKey(path); }

std::string_view ResolverFS::poolDir(std::string_view text) {
  auto r = facade_->dirname_store.append(text);
  if (!r.ok()) global::panic("out of memory pooling a directory name");
  return *r;
}

std::string_view ResolverFS::poolFile(std::string_view text) {
  if (watches()) {
    if (auto known = pooled_files_.find(text); known != pooled_files_.end()) return *known;
  }
  auto r = facade_->filename_store.append(text);
  if (!r.ok()) global::panic("out of memory pooling a file name");
  // The set holds views, so the pooled copy goes in rather than the argument, whose buffer may be
  // gone by the next lookup.
  if (watches()) pooled_files_.insert(*r);
  return *r;
}

std::optional<Lookup> ResolverFS::get(DirEntry& listing, std::string_view name) {
  auto hit = listing.get(name);
  if (!hit) return std::nullopt;
  Lookup out{hit->entry, hit->diff_case};
  // The asked name is often a scratch candidate; the record outlives it.
  if (out.different_case) out.different_case->query = poolFile(name);
  return out;
}

DirEntry* ResolverFS::cachedListing(std::string_view dir) {
  fs::RealFS& real = facade_->fs;
  std::lock_guard<std::mutex> lock(real.entries_mutex);
  const allocators::IndexType* index = real.entries.findHash(keyOf(dir));
  // Null covers a directory not yet seen, an index that is a mark and, below, a cached error;
  // readDirectory then goes on to open the directory.
  if (index == nullptr || index->isMark()) return nullptr;
  fs::EntriesOption* option = real.entries.atIndex(*index);
  return option == nullptr || option->isErr() ? nullptr : &option->entries;
}

void ResolverFS::rememberListingError(std::string_view dir, Error err) {
  if (watches() && (err == Error::ENOENT_ || err == Error::ENOTDIR_ || err == Error::FileNotFound ||
                    err == Error::NotDir))
    return;
  errors_[keyOf(dir)] = err;
}

tolvik::Result<EntriesOption> ResolverFS::readDirectory(std::string_view dir) {
  uint64_t key = keyOf(dir);
  // Both answers from memory leave fresh false, so a caller that reports only fresh failures
  // reports a remembered one once.
  if (auto it = errors_.find(key); it != errors_.end()) return EntriesOption{nullptr, it->second, false};
  if (DirEntry* cached = cachedListing(dir)) {
    refreshListing(*cached);
    return EntriesOption{cached, Error::None, false};
  }

  // A name too long to exist is as absent as a missing one.
  Error err = Error::None;
  int fd = -1;
  if (dir.size() >= 1024) {
    err = Error::ENOENT_;
  } else {
    std::string z(dir);
    // The view may lack a terminating null, hence the copy. O_DIRECTORY makes a regular file fail
    // with ENOTDIR here instead of later in the reader.
    fd = open(z.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
      int e = errno;
      err = e == ENOENT || e == ENAMETOOLONG ? Error::ENOENT_ : e == ENOTDIR ? Error::ENOTDIR_ : errorFromErrno(e);
    }
  }
  if (fd < 0) {
    rememberListingError(dir, err);
    return EntriesOption{nullptr, err, true};
  }
  auto listed = facade_->fs.readDirectory(dir, fd, true);
  // A failed result is an internal error and is passed on without being remembered; an error
  // inside the option belongs to the directory and is.
  if (!listed.ok()) {
    close(fd);
    return listed.error();
  }
  if ((*listed)->isErr()) {
    close(fd);
    rememberListingError(dir, (*listed)->err);
    return EntriesOption{nullptr, (*listed)->err, true};
  }
  DirEntry* listing = &(*listed)->entries;
  settleHandle(*listing, fd);
  return EntriesOption{listing, Error::None, true};
}

tolvik::Result<DirEntry*> ResolverFS::listOpenDirectory(std::string_view dir, int fd) {
  auto listed = facade_->fs.readDirectory(dir, fd, true);
  if (!listed.ok()) return listed.error();
  if ((*listed)->isErr()) return Error::Unexpected;
  // readDirectory consults errors_ before the listings, so a stale error left here would hide the
  // listing just made. The descriptor stays the caller's to settle.
  errors_.erase(keyOf(dir));
  return &(*listed)->entries;
}

void ResolverFS::settleHandle(DirEntry& listing, int fd) {
  if (listing.fd == static_cast<uint32_t>(fd) && facade_->fs.canKeepHandles()) return;
  // Zero means no handle. It is set before the close so that the listing doesn't name a number the
  // system may hand out again.
  if (listing.fd == static_cast<uint32_t>(fd)) listing.fd = 0;
  close(fd);
}

tolvik::Result<std::string_view> ResolverFS::readFile(std::string_view path, uint32_t dirfd, bool cache) {
  cache::Fs& from = cache ? *contents_ : uncached_;
  auto entry = from.readFile(*facade_, path, static_cast<int>(dirfd));
  if (!entry.ok()) return entry.error();
  // Uncached storage would otherwise be freed with entry on return, leaving the returned view
  // dangling.
  if (!from.cachesFiles() && entry->storage) kept_.push_back(entry->storage);
  return entry->contents;
}

}  // namespace tolvik::resolver
