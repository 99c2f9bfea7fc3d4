#pragma once
// The resolver's candidate paths: the foundation's joins, normalisation and
// relativising, handed back as owned strings so that no candidate can be
// rewritten under a caller that still holds it. A result too long for any
// file system call comes back empty, which every loader treats as a miss.
#include <initializer_list>
#include <string>
#include <string_view>

namespace tolvik::resolver {

// "." and ".." segments resolved, leading ".." and a trailing "/" kept, no
// leading "/"; "." when nothing is left.
std::string normalizePath(std::string_view path);

// The parts joined onto base with "/" and normalised; a part that begins with
// "/" replaces everything before it. base must be absolute. The result never
// ends in "/" unless it is "/".
std::string joinAbs(std::string_view base, std::initializer_list<std::string_view> parts);

// The path of `to` relative to the directory `from` (both absolute).
std::string relativePath(std::string_view from, std::string_view to);

// Trailing "/" removed, then the text before the last "/"; "/" when that is
// the first byte; empty when there is no "/".
std::string_view parentDir(std::string_view path);

// The last component (trailing "/" removed); empty for "/".
std::string_view baseName(std::string_view path);

// Candidates longer than this are misses: no file system call accepts them.
inline constexpr size_t kMaxPathLength = 4096;

}  // namespace tolvik::resolver
