#pragma once
// Where temporary files go: the TMPDIR environment variable, else "/tmp".
#include <string>
#include <string_view>

namespace tolvik::fs {

// The real path of the temporary directory; empty until the bundle writer
// sets it (setTmpdirPath) before it writes the bundle file.
extern std::string tmpdir_path;

// TMPDIR when set and not empty, else "/tmp".
std::string_view tmpdirName();

// Resolves tmpdirName() to its real path and stores it in tmpdir_path;
// returns false (tmpdir_path unchanged) when the directory cannot be
// resolved.
bool setTmpdirPath();

}  // namespace tolvik::fs
