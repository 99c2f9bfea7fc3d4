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

}  // namespace

RunInputs& RunInputs::get() {
  static RunInputs inputs;
  return inputs;
}

void RunInputs::add(std::string_view path, std::string_view shown) {
  if (std::optional<FileId> id = idAt(AT_FDCWD, path)) sources_.try_emplace(*id, shown);
}

void RunInputs::addOpen(int fd, std::string_view shown) {
  struct stat st {};
  if (::fstat(fd, &st) != 0) return;
  if (std::optional<FileId> id = idOf(st)) sources_.try_emplace(*id, shown);
}

std::optional<std::string_view> RunInputs::sourceAt(int dir_fd, std::string_view rel) const {
  if (sources_.empty()) return std::nullopt;
  std::optional<FileId> id = idAt(dir_fd, rel);
  if (!id) return std::nullopt;
  auto found = sources_.find(*id);
  if (found == sources_.end()) return std::nullopt;
  return std::string_view(found->second);
}

void RunInputs::addOutput(int fd, std::string_view shown) {
  struct stat st {};
  if (::fstat(fd, &st) != 0) return;
  if (std::optional<FileId> id = idOf(st)) outputs_.insert_or_assign(*id, std::string(shown));
}

std::optional<std::string_view> RunInputs::outputAt(std::string_view path) const {
  if (outputs_.empty()) return std::nullopt;
  std::optional<FileId> id = idAt(AT_FDCWD, path);
  if (!id) return std::nullopt;
  auto found = outputs_.find(*id);
  if (found == outputs_.end()) return std::nullopt;
  return std::string_view(found->second);
}

void RunInputs::clear() {
  sources_.clear();
  outputs_.clear();
}

}  // namespace tolvik::fs
