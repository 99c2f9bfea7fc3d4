#pragma once
// Starting one output file under the output directory, shared by the build
// and transform roads: the place is looked at once, and that one look
// answers whether it holds a source of the run, whether the old file may be
// kept, and whether its directories need making.
#include <optional>
#include <string>
#include <string_view>

#include "fs/replace_file.h"
#include "global/result.h"

namespace tolvik::bundler {

// Creates `dir` and its missing parents under the directory handle; false
// with errno set when one cannot be made.
bool makePathAt(int root, std::string_view dir);

// The source of the run already known by identity that the entry looked at
// is: a regular file itself, a symlink the file it leads to. Sources queued
// but not read yet are not asked about.
std::optional<std::string_view> knownSourceAt(int root, const std::string& place,
                                              const fs::ReplacementFile::Look& look);

// The source of the run that the entry looked at is, every queued source
// looked at first. An entry that was missing is looked at again: something
// may have come in its place since.
std::optional<std::string_view> sourceAt(int root, const std::string& place, const fs::ReplacementFile::Look& look);

// ReplacementFile::createOrKeep over the look, making the place's missing
// directories when the first try finds none.
Result<fs::ReplacementFile> startOutput(int root, const std::string& place, const fs::ReplacementFile::Look& look,
                                        fs::ReplacementFile::Kind kind = fs::ReplacementFile::Kind::unnamed);

// Records a committed output, whose descriptor is `fd`, as written for
// `source`: a kept old file by the identity it was looked at with.
void noteOutput(const fs::ReplacementFile& file, int fd, std::string_view source);

}  // namespace tolvik::bundler
