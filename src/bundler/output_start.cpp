/*
 * Decides whether an output place holds a source of the run, and starts and records the outputs
 * written there. Files are compared by identity rather than by path, so a source reached through a
 * symlink is still recognised. A caller looks at the place once and hands that look to the checks
 * and to the start of the output.
 */
#include "bundler/output_start.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>

#include "fs/run_inputs.h"

namespace tolvik::bundler {

namespace {

// The identity of the regular file the entry looked at is or leads to.
std::optional<fs::FileId> fileAt(int root, const std::string& place, const fs::ReplacementFile::Look& look) {
  if (!look.found) return std::nullopt;
  if (S_ISREG(look.st.st_mode)) return fs::FileId::of(look.st);
  if (!S_ISLNK(look.st.st_mode)) return std::nullopt;
  struct stat target;
  // Follows the link. One that dangles, or leads to something other than a regular file, has no
  // identity to compare.
  if (::fstatat(root, place.c_str(), &target, 0) != 0 || !S_ISREG(target.st_mode)) return std::nullopt;
  return fs::FileId::of(target);
}

}  // namespace

bool makePathAt(int root, std::string_view dir) {
  std::string partial;
  size_t at = 0;
  while (at <= dir.size()) {
    size_t slash = dir.find('/', at);
    if (slash == std::string_view::npos) slash = dir.size();
    // Empty pieces are skipped: "a//b" makes "a", then "a/b".
    if (slash > at) {
      if (!partial.empty()) partial.push_back('/');
      partial.append(dir.substr(at, slash - at));
      // A directory that is already there is fine, so the call can be repeated or race with
      // another.
      if (::mkdirat(root, partial.c_str(), 0755) != 0 && errno != EEXIST) return false;
    }
    at = slash + 1;
  }
  return true;
}

std::optional<std::string_view> knownSourceAt(int root, const std::string& place,
                                              const fs::ReplacementFile::Look& look) {
  std::optional<fs::FileId> id = fileAt(root, place, look);
  return id ? fs::RunInputs::get().knownSourceWith(*id) : std::nullopt;
}

std::optional<std::string_view> sourceAt(int root, const std::string& place, const fs::ReplacementFile::Look& look) {
  if (!look.found) return fs::RunInputs::get().sourceAt(root, place);
  std::optional<fs::FileId> id = fileAt(root, place, look);
  return id ? fs::RunInputs::get().sourceWith(*id) : std::nullopt;
}

Result<fs::ReplacementFile> startOutput(int root, const std::string& place, const fs::ReplacementFile::Look& look,
                                        fs::ReplacementFile::Kind kind) {
  Result<fs::ReplacementFile> created = fs::ReplacementFile::createOrKeep(root, place, look, kind);
  // Only a missing directory is worth a second try; success and other errors go straight back.
  if (created.ok() || created.error() != Error::FileNotFound) return created;
  size_t slash = place.rfind('/');
  // Without a directory part there is nothing to make, so the first error stands.
  if (slash == std::string::npos || slash == 0) return created;
  if (!makePathAt(root, std::string_view(place).substr(0, slash))) return errorFromErrno(errno);
  return fs::ReplacementFile::createOrKeep(root, place, look, kind);
}

void noteOutput(const fs::ReplacementFile& file, int fd, std::string_view source) {
  // A kept file is recorded by its looked-at identity, a new one through its descriptor. With
  // neither, nothing is recorded.
  if (file.kept() && file.found())
    fs::RunInputs::get().addOutput(*file.found(), source);
  else if (fd >= 0)
    fs::RunInputs::get().addOutput(fd, source);
}

}  // namespace tolvik::bundler
