/*
 * Picks the temporary directory by name and stores its resolved path for the process.
 */
#include "fs/tmpdir.h"

#include <climits>
#include <cstdlib>
#include <string>

#include "main/process.h"

namespace tolvik::fs {

std::string tmpdir_path;

std::string_view tmpdirName() {
  auto env = process::getenv("TMPDIR");
  if (env && !env->empty()) return *env;
  return "/tmp";
}

bool setTmpdirPath() {
  // realpath needs a terminated string, which a string_view does not promise.
  std::string name(tmpdirName());
  char real[PATH_MAX];
  if (!realpath(name.c_str(), real)) return false;
  tmpdir_path = real;
  return true;
}

}  // namespace tolvik::fs
