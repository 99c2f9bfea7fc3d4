#pragma once
// Joining, normalising and relativising "/"-separated paths, following POSIX
// path resolution. Results go into fixed per-thread buffers or a buffer the
// caller passes, so no call allocates. A result that would not fit its buffer
// is refused with NameTooLong; nothing is written past a buffer. A result in a
// per-thread buffer is valid until the next call that writes that buffer on
// the same thread: copy it first if it must live longer. Inputs may point into
// any of these buffers: every input is read before the result is written.
#include <array>
#include <cstddef>
#include <initializer_list>
#include <span>
#include <string_view>

#include "global/result.h"

namespace tolvik::resolver::resolve_path {

using Parts = std::span<const std::string_view>;

inline constexpr size_t kJoinBufferSize = 1024;
inline constexpr size_t kRelativeBufferSize = 4096;

// The per-thread buffers. parser_join_input_buffer holds the results of
// joinAbsString and of the file system's abs(); parser_buffer those of the
// file system's normalize(); relative_to_common_path_buf those of relative().
extern thread_local std::array<char, kJoinBufferSize> parser_join_input_buffer;
extern thread_local std::array<char, kJoinBufferSize> parser_buffer;
extern thread_local std::array<char, kJoinBufferSize> join_buf;
extern thread_local std::array<char, kRelativeBufferSize> relative_from_buf;
extern thread_local std::array<char, kRelativeBufferSize> relative_to_buf;
extern thread_local std::array<char, kRelativeBufferSize> relative_to_common_path_buf;

// How ".." at the start of a path is handled, and whether a trailing "/" of
// the input survives.
enum class Normalize {
  posix,          // ".." never climbs above the start; no trailing "/"
  keep_parent,    // leading ".." kept; no trailing "/"
  keep_trailing,  // leading ".." kept; trailing "/" kept on a non-empty result
};

// Removes empty and "." segments and resolves ".." segments. The result
// never begins with "/". Writes into `buf`; NameTooLong when it does not fit.
tolvik::Result<std::string_view> normalizeInto(std::string_view path, std::span<char> buf, Normalize mode);

// The path normalised, never above its start ("." alone gives "").
tolvik::Result<std::string_view> normalizeStringPosixBuf(std::string_view path, std::span<char> buf);
// The path normalised, keeping leading ".." and a trailing "/".
tolvik::Result<std::string_view> normalizeStringBuf(std::string_view path, std::span<char> buf);

// Whether no segment of `path` is empty, "." or "..", but the empty one a
// trailing "/" ends it with: normalising would change nothing but that.
bool segmentsAreNormal(std::string_view path);

// The parts joined onto the absolute working directory and normalised: "/"
// followed by the normalised text. The last part that begins with "/"
// replaces everything before it; empty parts are skipped.
tolvik::Result<std::string_view> joinAbsStringBuf(std::string_view cwd, std::span<char> buf, Parts parts);
inline tolvik::Result<std::string_view> joinAbsStringBuf(std::string_view cwd, std::span<char> buf,
                                                  std::initializer_list<std::string_view> parts) {
  return joinAbsStringBuf(cwd, buf, Parts(parts.begin(), parts.size()));
}
// The same, in parser_join_input_buffer.
tolvik::Result<std::string_view> joinAbsString(std::string_view cwd, Parts parts);
inline tolvik::Result<std::string_view> joinAbsString(std::string_view cwd, std::initializer_list<std::string_view> parts) {
  return joinAbsString(cwd, Parts(parts.begin(), parts.size()));
}

// The non-empty parts joined with "/" and normalised (never above the start),
// not anchored; the result begins with "/" when the first part does.
tolvik::Result<std::string_view> joinStringBuf(std::span<char> buf, Parts parts);
inline tolvik::Result<std::string_view> joinStringBuf(std::span<char> buf, std::initializer_list<std::string_view> parts) {
  return joinStringBuf(buf, Parts(parts.begin(), parts.size()));
}

// The path of `to` relative to the directory `from`: one ".." per segment of
// `from` below their common directory, then the rest of `to`; no leading "/"
// and no "./". Equal paths give "". In relative_to_common_path_buf.
tolvik::Result<std::string_view> relative(std::string_view from, std::string_view to);

// The climb and descent from `from` to `to`, two paths normalised as
// relative() does, given their common directory `common_path` (a prefix of
// both, normally ending in "/"). Writes into `buf`.
tolvik::Result<std::string_view> relativeToCommonPath(std::string_view common_path, std::string_view normalized_from,
                                              std::string_view normalized_to, std::span<char> buf);

// The longest prefix of all paths that ends with a separator ("/" or "\"),
// separator included; "/" when they share none. No paths give "", one path
// (or several equal ones) that path. When the shortest path is a prefix of
// every other and each of those continues with a separator right after it,
// the result is the shortest path plus that separator. The result is a slice
// of one of the paths, or a literal.
std::string_view longestCommonPath(std::span<const std::string_view> paths);
inline std::string_view longestCommonPath(std::initializer_list<std::string_view> paths) {
  return longestCommonPath(std::span<const std::string_view>(paths.begin(), paths.size()));
}

}  // namespace tolvik::resolver::resolve_path
