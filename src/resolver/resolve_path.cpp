#include "resolver/resolve_path.h"

#include <emmintrin.h>

#include <cstdint>
#include <algorithm>
#include <cstring>
#include <functional>
#include <new>
#include <optional>
#include <string>
#include <vector>

namespace tolvik::resolver::resolve_path {

thread_local std::array<char, kJoinBufferSize> parser_join_input_buffer;
thread_local std::array<char, kJoinBufferSize> parser_buffer;
thread_local std::array<char, kJoinBufferSize> join_buf;
thread_local std::array<char, kRelativeBufferSize> relative_from_buf;
thread_local std::array<char, kRelativeBufferSize> relative_to_buf;
thread_local std::array<char, kRelativeBufferSize> relative_to_common_path_buf;

namespace {

bool overlaps(std::string_view text, std::span<char> buf) {
  if (text.empty() || buf.empty()) return false;
  auto lo = reinterpret_cast<uintptr_t>(buf.data());
  auto hi = lo + buf.size();
  auto t = reinterpret_cast<uintptr_t>(text.data());
  return t < hi && t + text.size() > lo;
}

// Walks the segments of the concatenation parts[0] + "/" + parts[1] + ...
// from the last one to the first, resolving ".." by cancelling the segments
// before it. Calls keep(segment) for every segment that survives, last first,
// and returns how many ".." climb above the start.
template <class Keep>
size_t walkBackwards(Parts parts, Keep&& keep) {
  size_t climb = 0;
  for (size_t p = parts.size(); p-- > 0;) {
    std::string_view part = parts[p];
    size_t end = part.size();
    while (true) {
      size_t slash = end == 0 ? std::string_view::npos : part.rfind('/', end - 1);
      size_t begin = slash == std::string_view::npos ? 0 : slash + 1;
      std::string_view seg = part.substr(begin, end - begin);
      if (seg.empty() || seg == ".") {
      } else if (seg == "..") {
        ++climb;
      } else if (climb > 0) {
        --climb;
      } else {
        keep(seg);
      }
      if (slash == std::string_view::npos) break;
      end = slash;
    }
  }
  return climb;
}

// Normalises the joined parts into buf. With `leading_slash` the result is
// "/" followed by the normalised text ("/" alone when that is empty).
tolvik::Result<std::string_view> normalizeParts(Parts parts, std::span<char> buf, Normalize mode, bool leading_slash,
                                        bool trailing_slash) {
  // Inputs that live in the output buffer are copied first, so that writing
  // the result cannot clobber what is still to be read.
  std::vector<std::string> copies;
  std::vector<std::string_view> copied_parts;
  for (std::string_view part : parts) {
    if (overlaps(part, buf)) {
      try {
        copies.reserve(parts.size());
        copied_parts.reserve(parts.size());
        for (std::string_view q : parts) copies.emplace_back(q);
        for (const std::string& q : copies) copied_parts.emplace_back(q);
      } catch (const std::bad_alloc&) {
        return Error::OutOfMemory;
      }
      parts = Parts(copied_parts);
      break;
    }
  }

  // One forward pass writes the result directly; only a path whose
  // intermediate text would overrun the buffer takes the exact two-pass
  // route below, which sizes the final text first.
  {
    size_t prefix = leading_slash ? 1 : 0;
    if (buf.size() >= prefix) {
      char* out = buf.data();
      size_t base = prefix;
      size_t pos = base;
      size_t depth = 0;
      bool overflow = false;
      auto put = [&](std::string_view seg) {
        size_t need = seg.size() + (pos > base ? 1 : 0);
        if (pos + need > buf.size()) {
          overflow = true;
          return;
        }
        if (pos > base) out[pos++] = '/';
        std::memcpy(out + pos, seg.data(), seg.size());
        pos += seg.size();
      };
      for (size_t p = 0; p < parts.size() && !overflow; ++p) {
        std::string_view part = parts[p];
        if (mode == Normalize::posix) {
          // A part with nothing to resolve (a directory of the program's
          // own, mostly) is copied whole. Where ".." never stays, a
          // segment is left to climb out of whenever the text is not empty,
          // so the depth needs no count.
          std::string_view inner = part;
          while (!inner.empty() && inner.front() == '/') inner.remove_prefix(1);
          while (!inner.empty() && inner.back() == '/') inner.remove_suffix(1);
          if (inner.empty()) continue;
          if (segmentsAreNormal(inner)) {
            put(inner);
            continue;
          }
        }
        size_t i = 0;
        while (i <= part.size() && !overflow) {
          size_t slash = part.find('/', i);
          if (slash == std::string_view::npos) slash = part.size();
          std::string_view seg = part.substr(i, slash - i);
          i = slash + 1;
          if (seg.empty() || seg == ".") continue;
          if (seg == "..") {
            if (mode == Normalize::posix ? pos > base : depth > 0) {
              if (depth > 0) --depth;
              size_t q = pos;
              while (q > base && out[q - 1] != '/') --q;
              pos = q > base ? q - 1 : base;
            } else if (mode != Normalize::posix) {
              put(seg);
            }
            continue;
          }
          put(seg);
          ++depth;
        }
      }
      if (!overflow && trailing_slash && pos > base) {
        if (pos + 1 > buf.size()) {
          overflow = true;
        } else {
          out[pos++] = '/';
        }
      }
      if (!overflow) {
        if (leading_slash) out[0] = '/';
        return std::string_view(buf.data(), pos);
      }
    }
  }

  size_t kept = 0;
  size_t total = 0;
  size_t climb = walkBackwards(parts, [&](std::string_view seg) {
    total += seg.size();
    ++kept;
  });
  if (mode == Normalize::posix) climb = 0;
  size_t items = kept + climb;
  total += climb * 2;
  if (items > 1) total += items - 1;
  if (trailing_slash && items > 0) total += 1;
  size_t prefix = leading_slash ? 1 : 0;
  if (prefix + total > buf.size()) return Error::NameTooLong;

  char* out = buf.data() + prefix;
  size_t pos = total;
  if (trailing_slash && items > 0) out[--pos] = '/';
  walkBackwards(parts, [&](std::string_view seg) {
    pos -= seg.size();
    std::memcpy(out + pos, seg.data(), seg.size());
    if (pos > 0) out[--pos] = '/';
  });
  for (size_t i = 0; i < climb; ++i) {
    pos -= 2;
    out[pos] = '.';
    out[pos + 1] = '.';
    if (pos > 0) out[--pos] = '/';
  }
  if (leading_slash) buf[0] = '/';
  return std::string_view(buf.data(), prefix + total);
}

bool endsWithSlash(std::string_view path) { return !path.empty() && path.back() == '/'; }

}  // namespace

tolvik::Result<std::string_view> normalizeInto(std::string_view path, std::span<char> buf, Normalize mode) {
  bool trailing = mode == Normalize::keep_trailing && endsWithSlash(path);
  return normalizeParts(Parts(&path, 1), buf, mode, false, trailing);
}

tolvik::Result<std::string_view> normalizeStringPosixBuf(std::string_view path, std::span<char> buf) {
  return normalizeInto(path, buf, Normalize::posix);
}

tolvik::Result<std::string_view> normalizeStringBuf(std::string_view path, std::span<char> buf) {
  return normalizeInto(path, buf, Normalize::keep_trailing);
}

tolvik::Result<std::string_view> joinAbsStringBuf(std::string_view cwd, std::span<char> buf, Parts parts) {
  // The last absolute part restarts the path.
  size_t first = 0;
  bool from_cwd = true;
  for (size_t i = parts.size(); i-- > 0;) {
    if (!parts[i].empty() && parts[i][0] == '/') {
      first = i;
      from_cwd = false;
      break;
    }
  }
  std::array<std::string_view, 8> small;
  std::vector<std::string_view> large;
  std::span<std::string_view> list;
  size_t n = parts.size() - first + (from_cwd ? 1 : 0);
  if (n <= small.size()) {
    list = std::span<std::string_view>(small.data(), n);
  } else {
    try {
      large.resize(n);
    } catch (const std::bad_alloc&) {
      return Error::OutOfMemory;
    }
    list = std::span<std::string_view>(large);
  }
  size_t k = 0;
  if (from_cwd) list[k++] = cwd;
  for (size_t i = first; i < parts.size(); ++i) list[k++] = parts[i];
  return normalizeParts(Parts(list.data(), list.size()), buf, Normalize::posix, true, false);
}

tolvik::Result<std::string_view> joinAbsString(std::string_view cwd, Parts parts) {
  return joinAbsStringBuf(cwd, parser_join_input_buffer, parts);
}

tolvik::Result<std::string_view> joinStringBuf(std::span<char> buf, Parts parts) {
  bool leading = false;
  for (std::string_view part : parts) {
    if (part.empty()) continue;
    leading = part[0] == '/';
    break;
  }
  return normalizeParts(parts, buf, Normalize::posix, leading, false);
}

tolvik::Result<std::string_view> relativeToCommonPath(std::string_view common_path, std::string_view normalized_from,
                                              std::string_view normalized_to, std::span<char> buf) {
  std::string_view from_rest = normalized_from.substr(std::min(common_path.size(), normalized_from.size()));
  std::string_view to_rest = normalized_to.substr(std::min(common_path.size(), normalized_to.size()));
  while (!from_rest.empty() && from_rest.front() == '/') from_rest.remove_prefix(1);
  while (!to_rest.empty() && to_rest.front() == '/') to_rest.remove_prefix(1);

  size_t climbs = 0;
  size_t i = 0;
  while (i < from_rest.size()) {
    size_t slash = from_rest.find('/', i);
    if (slash == std::string_view::npos) slash = from_rest.size();
    if (slash > i) ++climbs;
    i = slash + 1;
  }
  size_t total = climbs * 3 + to_rest.size();
  if (climbs > 0 && to_rest.empty()) total -= 1;  // no "/" after the last ".."
  if (total > buf.size()) return Error::NameTooLong;
  std::string to_copy;
  if (overlaps(to_rest, buf)) {
    try {
      to_copy.assign(to_rest);
    } catch (const std::bad_alloc&) {
      return Error::OutOfMemory;
    }
    to_rest = to_copy;
  }

  size_t pos = 0;
  for (size_t c = 0; c < climbs; ++c) {
    buf[pos++] = '.';
    buf[pos++] = '.';
    if (c + 1 < climbs || !to_rest.empty()) buf[pos++] = '/';
  }
  if (!to_rest.empty()) std::memcpy(buf.data() + pos, to_rest.data(), to_rest.size());
  pos += to_rest.size();
  return std::string_view(buf.data(), pos);
}

namespace {

// Whether the segment that starts with the "." at `at` is "." or "..".
bool isDotSegmentAt(std::string_view path, size_t at) {
  size_t end = at + 1;
  if (end < path.size() && path[end] == '.') end++;
  return end == path.size() || path[end] == '/';
}

}  // namespace

bool segmentsAreNormal(std::string_view path) {
  // A segment starts at the first byte and after each "/": one that starts
  // with "/" is empty, and only one that starts with "." can be "." or "..".
  // Sixteen bytes are looked at a step, the slashes and dots of each as bits.
  const char* text = path.data();
  const size_t size = path.size();
  uint32_t after_slash = 1;
  size_t i = 0;
  for (; i + 16 <= size; i += 16) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text + i));
    const auto slashes = static_cast<uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(v, _mm_set1_epi8('/'))));
    const auto dots = static_cast<uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(v, _mm_set1_epi8('.'))));
    const uint32_t starts = ((slashes << 1) | after_slash) & 0xFFFF;
    after_slash = slashes >> 15;
    if ((starts & slashes) != 0) return false;
    for (uint32_t dot_starts = starts & dots; dot_starts != 0; dot_starts &= dot_starts - 1)
      if (isDotSegmentAt(path, i + static_cast<size_t>(__builtin_ctz(dot_starts)))) return false;
  }
  for (; i < size; i++) {
    const char c = text[i];
    if (after_slash != 0 && (c == '/' || (c == '.' && isDotSegmentAt(path, i)))) return false;
    after_slash = c == '/';
  }
  return true;
}

namespace {

// What normalizing `path` (a trailing slash kept) into a buffer of `room`
// bytes gives, when that is `path` itself less its leading slashes. Most
// paths the resolver and the linker compare are such, and need no copy.
std::optional<std::string_view> alreadyNormal(std::string_view path, size_t room) {
  size_t start = path.find_first_not_of('/');
  if (start == std::string_view::npos) return std::string_view();
  std::string_view rest = path.substr(start);
  if (rest.size() > room || !segmentsAreNormal(rest)) return std::nullopt;
  return rest;
}

}  // namespace

tolvik::Result<std::string_view> relative(std::string_view from, std::string_view to) {
  std::optional<std::string_view> f_normal = alreadyNormal(from, relative_from_buf.size());
  std::optional<std::string_view> t_normal = alreadyNormal(to, relative_to_buf.size());
  if (!f_normal) {
    auto from_norm = normalizeStringBuf(from, relative_from_buf);
    TOLVIK_TRY(from_norm);
    f_normal = *from_norm;
  }
  if (!t_normal) {
    auto to_norm = normalizeStringBuf(to, relative_to_buf);
    TOLVIK_TRY(to_norm);
    t_normal = *to_norm;
  }
  std::string_view f = *f_normal;
  std::string_view t = *t_normal;

  // The common directory: whole leading segments that both share. Up to the
  // first byte that differs, the last segment that both end there or
  // before.
  size_t same = 0;
  const size_t shorter = std::min(f.size(), t.size());
  while (same < shorter && f[same] == t[same]) same++;
  size_t common;
  bool f_ends = same == f.size() || f[same] == '/';
  bool t_ends = same == t.size() || t[same] == '/';
  if (same > 0 && f_ends && t_ends) {
    common = same < f.size() ? same + 1 : same;
  } else {
    size_t slash = same == 0 ? std::string_view::npos : f.rfind('/', same - 1);
    common = slash == std::string_view::npos ? 0 : slash + 1;
  }
  return relativeToCommonPath(f.substr(0, common), f, t, relative_to_common_path_buf);
}

std::string_view longestCommonPath(std::span<const std::string_view> paths) {
  if (paths.empty()) return "";
  if (paths.size() == 1) return paths[0];
  auto is_sep = [](char c) { return c == '/' || c == '\\'; };

  size_t shortest = 0;
  for (size_t i = 1; i < paths.size(); ++i) {
    if (paths[i].size() < paths[shortest].size()) shortest = i;
  }
  std::string_view base = paths[shortest];
  size_t common = base.size();
  for (std::string_view p : paths) {
    size_t j = 0;
    while (j < common && p[j] == base[j]) ++j;
    common = j;
  }

  if (common == base.size()) {
    // The shortest path is a prefix of every other one.
    char sep = 0;
    const std::string_view* longer = nullptr;
    bool all_sep = true;
    for (const std::string_view& p : paths) {
      if (p.size() == base.size()) continue;
      if (!is_sep(p[base.size()]) || (sep != 0 && p[base.size()] != sep)) {
        all_sep = false;
        break;
      }
      sep = p[base.size()];
      longer = &p;
    }
    if (longer == nullptr) return base;  // all equal
    if (all_sep) return longer->substr(0, base.size() + 1);
  }
  for (size_t j = common; j-- > 0;) {
    if (is_sep(base[j])) return base.substr(0, j + 1);
  }
  return "/";
}

}  // namespace tolvik::resolver::resolve_path
