#include "fs/run_inputs.h"

#include <fcntl.h>
#include <sys/stat.h>

namespace tolvik::fs {

namespace {

std::optional<FileId> idOf(const struct stat& st) {
  if (!S_ISREG(st.st_mode)) return std::nullopt;
  return FileId{static_cast<uint64_t>(st.st_dev), static_cast<uint64_t>(st.st_ino)};
}

std::optional<FileId> idAt(int dir_fd, std::string_view path) {
  std::string text(path);
  struct stat st {};
  if (::fstatat(dir_fd, text.c_str(), &st, 0) != 0) return std::nullopt;
  return idOf(st);
}

std::optional<FileId> idOfOpen(int fd) {
  struct stat st {};
  if (::fstat(fd, &st) != 0) return std::nullopt;
  return idOf(st);
}

using Files = std::unordered_map<FileId, std::string, FileIdHash>;

std::optional<std::string_view> find(const Files& files, int dir_fd, std::string_view path) {
  if (files.empty()) return std::nullopt;
  std::optional<FileId> id = idAt(dir_fd, path);
  if (!id) return std::nullopt;
  auto found = files.find(*id);
  if (found == files.end()) return std::nullopt;
  return std::string_view(found->second);
}

}  // namespace

RunInputs& RunInputs::get() {
  static RunInputs inputs;
  return inputs;
}

void RunInputs::add(std::string_view path, std::string_view shown) {
  if (std::optional<FileId> id = idAt(AT_FDCWD, path)) sources_.try_emplace(*id, shown);
}

void RunInputs::addOpen(int fd, std::string_view shown) {
  if (std::optional<FileId> id = idOfOpen(fd)) sources_.try_emplace(*id, shown);
}

std::optional<std::string_view> RunInputs::sourceAt(int dir_fd, std::string_view rel) const {
  return find(sources_, dir_fd, rel);
}

void RunInputs::addOutput(int fd, std::string_view shown) {
  if (std::optional<FileId> id = idOfOpen(fd)) outputs_.insert_or_assign(*id, std::string(shown));
}

std::optional<std::string_view> RunInputs::outputAt(std::string_view path) const {
  return find(outputs_, AT_FDCWD, path);
}

void RunInputs::clear() {
  sources_.clear();
  outputs_.clear();
}

}  // namespace tolvik::fs
