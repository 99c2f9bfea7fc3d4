#pragma once
// Path text helpers of the resolver: joining candidates onto a directory,
// normalising "." and ".." away, and relativising. Every result is an owned
// string, so no candidate can be rewritten under a caller that still holds it.
#include <initializer_list>
#include <string>
#include <string_view>

namespace tolvik::resolver {

// "/"-separated normalisation: "." segments and repeated "/" go, ".." eats
// the segment before it and never climbs above the root of an absolute path
// (a relative path keeps its leading ".." segments). An empty result of a
// relative path is "."; a trailing "/" is kept.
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
