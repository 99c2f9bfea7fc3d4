#pragma once
// Absolute paths for the build options: a part joined onto an absolute base,
// "." and ".." segments removed, never climbing above "/".
#include <string>
#include <string_view>

namespace tolvik::options {

// `part` joined onto `base` ("/" between); an absolute part replaces the
// base. The result begins with "/" and has no trailing "/" unless it is "/".
std::string absPath(std::string_view base, std::string_view part);

// True when the "/"-separated path has a ".." segment.
bool hasParentSegment(std::string_view path);

}  // namespace tolvik::options
