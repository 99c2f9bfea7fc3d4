// Building the per-directory records: walk up to the nearest known ancestor,
// then open and list each missing directory on the way back down, relative
// to its parent's handle, reading its package.json and tsconfig.json once.
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

#include "fs/run_inputs.h"
#include "resolver/path_util.h"
#include "resolver/resolve_path.h"
#include "resolver/resolver.h"

namespace tolvik::resolver {

namespace {

// Whether the absolute path holds "//" or a "." or ".." segment.
bool needsNormalizing(std::string_view path) { return !resolve_path::segmentsAreNormal(path.substr(1)); }

}  // namespace

tolvik::Result<DirInfo*> NewResolver::dirInfoCached(std::string_view path) {
  // "/p/src/", "/p/lib/../src" and "/p/src" are one directory and get one record.
  std::string normalized;
  if (!path.empty() && path.front() == '/' && needsNormalizing(path)) {
    normalized = joinAbs("/", {path});
    path = normalized;
  }
  while (path.size() > 1 && path.back() == '/') path.remove_suffix(1);
  if (path.empty()) return static_cast<DirInfo*>(nullptr);

  uint64_t key = ResolverFS::keyOf(path);
  IndexType known = dir_cache_->slot(key);
  if (known != kIndexUnassigned) return refreshedAt(known);

  struct Pending {
    uint64_t key;
    size_t len;  // the queued path is this prefix of `path`
  };
  std::vector<Pending> queue{{key, path.size()}};
  IndexType top_index = kIndexNotFound;
  std::string_view current = path;
  while (true) {
    std::string_view parent = parentDir(current);
    if (parent.empty()) break;
    uint64_t parent_key = ResolverFS::keyOf(parent);
    IndexType slot = dir_cache_->slot(parent_key);
    if (slot != kIndexUnassigned) {
      top_index = slot;
      break;
    }
    queue.push_back({parent_key, parent.size()});
    current = parent;
  }

  // Every queued path is a prefix of one pooled copy, made once a directory
  // of the walk opens: a directory that does not exist (asked for again on
  // every lookup) pools nothing.
  std::string_view pooled_path;
  DirInfo* answer = nullptr;
  tolvik::Result<DirInfo*> outcome = static_cast<DirInfo*>(nullptr);
  std::vector<std::pair<int, DirEntry*>> opened;
  // The walk down starts from the known ancestor's handle where it kept
  // one, so that each open looks up one name rather than the whole path.
  int prev_fd = -1;
  if (DirInfo* known = dir_cache_->at(top_index); known != nullptr && known->entries != nullptr && known->entries->fd > 0)
    prev_fd = static_cast<int>(known->entries->fd);

  for (size_t i = queue.size(); i-- > 0;) {
    std::string_view dir = (pooled_path.empty() ? path : pooled_path).substr(0, queue[i].len);
    int fd;
    if (prev_fd < 0) {
      if (dir.size() >= kMaxPathLength) {
        errno = ENAMETOOLONG;
        fd = -1;
      } else {
        std::string z(dir);
        fd = open(z.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
      }
    } else {
      std::string name(baseName(dir));
      if (name.size() >= 1024) {
        errno = ENAMETOOLONG;
        fd = -1;
      } else {
        fd = openat(prev_fd, name.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
      }
    }
    if (fd < 0) {
      int e = errno;
      // Missing, not a directory, or a name no directory can have: a miss.
      if (e == ENOENT || e == ENOTDIR || e == EISDIR || e == ENAMETOOLONG) break;
      Error err = errorFromErrno(e);
      dir_cache_->slot(queue[i].key) = kIndexNotFound;
      fs_->rememberListingError(dir, err);
      log_->addErrorFmt("Cannot read directory \"{}\": {}", dir, errorName(err));
      break;
    }
    fs_->noteHandle(fd);
    prev_fd = fd;
    if (pooled_path.empty()) {
      pooled_path = fs_->poolDir(path);
      dir = pooled_path.substr(0, queue[i].len);
    }

    auto listed = fs_->listOpenDirectory(dir, fd);
    if (!listed.ok()) {
      close(fd);
      outcome = listed.error();
      break;
    }
    DirEntry* listing = *listed;
    opened.emplace_back(fd, listing);

    DirInfo* parent = dir_cache_->at(top_index);
    IndexType own_index = dir_cache_->nextIndex();
    DirInfo info = dirInfoUncached(dir, *listing, own_index, parent, top_index, static_cast<uint32_t>(fd));
    top_index = dir_cache_->store(queue[i].key, info);
    if (i == 0) answer = dir_cache_->at(top_index);
  }

  // Handles stay open for later opens relative to them while the open-file
  // limit leaves room; otherwise nothing may refer to them once closed.
  for (auto& [fd, listing] : opened) fs_->settleHandle(*listing, fd);
  if (!outcome.ok()) return outcome;
  return answer;
}

DirInfo* NewResolver::refreshedAt(IndexType index) {
  DirInfo* info = dir_cache_->at(index);
  // Serve mode: a directory that changed is described again (its entries,
  // package.json and tsconfig.json), in the same record.
  if (info != nullptr && info->entries != nullptr && fs_->refreshListing(*info->entries)) {
    DirInfo* parent = dir_cache_->at(info->parent);
    *info = dirInfoUncached(info->abs_path, *info->entries, index, parent, info->parent, info->entries->fd);
  }
  return info;
}

DirInfo NewResolver::dirInfoUncached(std::string_view path, DirEntry& listing, IndexType own_index, DirInfo* parent,
                                     IndexType parent_index, uint32_t handle) {
  DirInfo info;
  std::string_view base = baseName(path);
  info.abs_path = path;
  info.entries = &listing;
  info.parent = parent != nullptr ? parent_index : kIndexNotFound;
  info.enclosing_browser_scope = parent != nullptr ? parent->enclosing_browser_scope : kIndexNotFound;
  info.is_inside_node_modules = base == "node_modules" || (parent != nullptr && parent->is_inside_node_modules);

  if (base != "node_modules" && listing.count() > 0) {
    auto nm = fs_->get(listing, "node_modules");
    info.has_node_modules = nm && !nm->different_case && fs_->isDir(*nm->entry);
  }

  if (parent != nullptr && parent->entries != nullptr) {
    auto self = fs_->get(*parent->entries, base);
    if (self && !self->different_case && fs_->ensureKind(*self->entry)) {
      if (!self->entry->symlink.empty()) {
        info.abs_real_path = self->entry->symlink;
      } else if (!parent->abs_real_path.empty()) {
        info.abs_real_path = pooled(joinAbs(parent->abs_real_path, {base}));
      }
      if (!info.abs_real_path.empty() && debug_logs_) {
        debug_logs_->addNote(fmt::format("Resolved symlink \"{}\" to \"{}\"", path, info.abs_real_path));
      }
    }
  }

  if (auto file = fs_->get(listing, "package.json"); file && fs_->isFile(*file->entry)) {
    info.package_json = readPackageJSON(path, *file->entry, handle);
    // A package.json begins a new "browser" scope, even one without a map.
    bool has_map = info.package_json != nullptr && !info.package_json->browser_map.empty();
    info.enclosing_browser_scope = has_map ? own_index : kIndexNotFound;
  }

  if (!info.is_inside_node_modules) {
    const TSConfigJSON* own = nullptr;
    auto ts = fs_->get(listing, "tsconfig.json");
    if (ts && fs_->isFile(*ts->entry)) {
      own = readTSConfigJSON(path, *ts->entry, handle);
    } else if (auto js = fs_->get(listing, "jsconfig.json"); js && fs_->isFile(*js->entry)) {
      own = readTSConfigJSON(path, *js->entry, handle);
    }
    info.tsconfig_json = own != nullptr ? own : (parent != nullptr ? parent->tsconfig_json : nullptr);
  }
  return info;
}

std::optional<logger::Source> NewResolver::readConfigFile(std::string_view dir, const Entry& file, uint32_t handle,
                                                          bool is_tsconfig) {
  std::string_view path = pooled(joinAbs(fs_->topLevelDir(), {dir, file.base}));
  auto contents = fs_->readFile(path, handle, cache_files_);
  if (!contents.ok()) {
    Error err = contents.error();
    if (err == Error::IsDir) return std::nullopt;
    if (is_tsconfig && err == Error::FileNotFound) {
      log_->addErrorFmt("Cannot find tsconfig file \"{}\"", path);
    } else {
      log_->addErrorFmt("Cannot read file \"{}\": {}", is_tsconfig ? path : dir, errorName(err));
    }
    return std::nullopt;
  }
  logger::Source source;
  source.path = fs::Path::init(path);
  // Messages name a project's configuration file by its path in the project.
  std::string_view top = fs_->topLevelDir();
  if (!top.empty() && path.starts_with(top) && path.size() > top.size()) source.path.pretty = path.substr(top.size());
  source.key_path = source.path;
  source.contents = *contents;
  // The run reads it, so no output of the run may replace it.
  fs::RunInputs::get().add(path, source.path.pretty);
  return source;
}

const PackageJSON* NewResolver::readPackageJSON(std::string_view dir, const Entry& file, uint32_t handle) {
  auto source = readConfigFile(dir, file, handle, false);
  if (!source) return nullptr;
  if (debug_logs_) debug_logs_->addNote(fmt::format("The file \"{}\" exists", source->path.text));
  auto pkg = PackageJSON::parse(*source, opts_, *log_);
  if (!pkg) return nullptr;
  if (debug_logs_) debug_logs_->addNote(fmt::format("Resolved package.json in \"{}\"", dir));
  return dir_cache_->keep(std::move(*pkg));
}

const TSConfigJSON* NewResolver::readTSConfigJSON(std::string_view dir, const Entry& file, uint32_t handle) {
  auto source = readConfigFile(dir, file, handle, true);
  if (!source) return nullptr;
  auto cfg = TSConfigJSON::parse(*source, *log_);
  if (!cfg) return nullptr;
  return dir_cache_->keep(std::move(*cfg));
}

}  // namespace tolvik::resolver
