/*
 * Remembers the sources and outputs of a run by the FileId taken from their stat data, so a file
 * is recognized through another path to it. Sources are entered at once or queued by path; read()
 * settles a queued path with an id the caller has, and a lookup through sourceAt() or sourceWith()
 * first settles the rest. Lookups return views into the stored strings, which clear() ends.
 */
#include "fs/run_inputs.h"

#include <fcntl.h>
#include <sys/stat.h>

namespace tolvik::fs {

namespace {

// Only regular files get an id, so directories and devices are not entered or matched by path.
std::optional<FileId> idOf(const struct stat& st) {
  if (!S_ISREG(st.st_mode)) return std::nullopt;
  return FileId::of(st);
}

std::optional<FileId> idAt(int dir_fd, std::string_view path) {
  std::string text(path);
  struct stat st {};
  // Flag 0 follows symlinks: a link gets the id of its target.
  if (::fstatat(dir_fd, text.c_str(), &st, 0) != 0) return std::nullopt;
  return idOf(st);
}

std::optional<FileId> idOfOpen(int fd) {
  struct stat st {};
  if (::fstat(fd, &st) != 0) return std::nullopt;
  return idOf(st);
}

using Files = std::unordered_map<FileId, std::string, FileIdHash>;

std::optional<std::string_view> find(const Files& files, FileId id) {
  auto found = files.find(id);
  if (found == files.end()) return std::nullopt;
  return std::string_view(found->second);
}

std::optional<std::string_view> findAt(const Files& files, int dir_fd, std::string_view path) {
  // Saves the stat call when nothing could match.
  if (files.empty()) return std::nullopt;
  std::optional<FileId> id = idAt(dir_fd, path);
  if (!id) return std::nullopt;
  return find(files, *id);
}

}  // namespace

RunInputs& RunInputs::get() {
  static RunInputs inputs;
  return inputs;
}

void RunInputs::add(std::string_view path, std::string_view shown) {
  // try_emplace keeps the first shown text when a file is added twice.
  if (std::optional<FileId> id = idAt(AT_FDCWD, path)) sources_.try_emplace(*id, shown);
}

void RunInputs::addFile(const struct stat& st, std::string_view shown) {
  if (std::optional<FileId> id = idOf(st)) sources_.try_emplace(*id, shown);
}

void RunInputs::addQueued(std::string_view path, std::string_view shown) {
  queued_.try_emplace(std::string(path), shown);
}

void RunInputs::read(std::string_view path, FileId id) {
  if (queued_.empty()) return;
  auto found = queued_.find(path);
  if (found == queued_.end()) return;
  sources_.try_emplace(id, std::move(found->second));
  queued_.erase(found);
}

void RunInputs::settleQueued() {
  // A path with no regular file behind it is dropped, as the queue is cleared afterwards.
  for (auto& [path, shown] : queued_)
    if (std::optional<FileId> id = idAt(AT_FDCWD, path)) sources_.try_emplace(*id, std::move(shown));
  queued_.clear();
}

std::optional<std::string_view> RunInputs::sourceAt(int dir_fd, std::string_view rel) {
  settleQueued();
  return findAt(sources_, dir_fd, rel);
}

std::optional<std::string_view> RunInputs::sourceWith(FileId id) {
  settleQueued();
  return find(sources_, id);
}

// Being const, it does not settle the queue, so a source still queued is not found.
std::optional<std::string_view> RunInputs::knownSourceWith(FileId id) const { return find(sources_, id); }

void RunInputs::addOutput(int fd, std::string_view shown) {
  if (std::optional<FileId> id = idOfOpen(fd)) addOutput(*id, shown);
}

// Unlike sources, the latest text for an output wins.
void RunInputs::addOutput(FileId id, std::string_view shown) { outputs_.insert_or_assign(id, std::string(shown)); }

std::optional<std::string_view> RunInputs::outputAt(std::string_view path) const {
  return findAt(outputs_, AT_FDCWD, path);
}

void RunInputs::clear() {
  sources_.clear();
  outputs_.clear();
  queued_.clear();
}

}  // namespace tolvik::fs
