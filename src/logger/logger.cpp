#include "logger/logger.h"

#include <emmintrin.h>

#include <algorithm>
#include <cstring>

namespace tolvik::logger {

std::string_view kindString(Kind kind) {
  switch (kind) {
    case Kind::error: return "error";
    case Kind::warning: return "warn";
    case Kind::note: return "note";
    case Kind::debug: return "debug";
    case Kind::verbose: return "verbose";
  }
  return "error";
}

Range Range::fromOffsets(int64_t start, int64_t end) {
  int64_t len = std::clamp<int64_t>(end - start, 0, INT32_MAX);
  return Range{Loc{static_cast<int32_t>(start)}, static_cast<int32_t>(len)};
}

Range Source::rangeOfString(std::string_view contents, Loc loc) {
  if (loc.start < 0 || static_cast<size_t>(loc.start) >= contents.size()) return Range::none();
  size_t start = static_cast<size_t>(loc.start);
  char quote = contents[start];
  if (quote != '"' && quote != '\'') return Range{loc, 0};
  for (size_t i = start + 1; i < contents.size(); i++) {
    char c = contents[i];
    if (c == '\\') {
      i++;
    } else if (c == quote) {
      return Range::fromOffsets(static_cast<int64_t>(start), static_cast<int64_t>(i + 1));
    }
  }
  return Range{loc, 0};
}

namespace {

// The byte length of one code point starting at p, never past end, and
// whether it is a line terminator. An invalid sequence advances over its
// lead byte and the continuation bytes actually present.
struct Step {
  size_t len;
  bool is_line_separator;  // U+2028 or U+2029
};

Step stepCodePoint(const unsigned char* p, const unsigned char* end) {
  unsigned char b = p[0];
  size_t want = b < 0x80 ? 1 : (b & 0xE0) == 0xC0 ? 2 : (b & 0xF0) == 0xE0 ? 3 : 4;
  size_t have = 1;
  while (have < want && p + have < end && (p[have] & 0xC0) == 0x80) have++;
  if (have < want) return Step{have, false};
  bool ls = want == 3 && b == 0xE2 && p[1] == 0x80 && (p[2] == 0xA8 || p[2] == 0xA9);
  return Step{want, ls};
}

}  // namespace

std::optional<Location> Location::initOrNil(const Source* source, Loc loc) {
  if (source == nullptr) return std::nullopt;
  std::string_view contents = source->contents;
  size_t offset = loc.start < 0 ? 0 : static_cast<size_t>(loc.start);
  size_t region_end = contents.empty() ? 0 : std::min(offset, contents.size() - 1);

  const auto* base = reinterpret_cast<const unsigned char*>(contents.data());
  const unsigned char* end = base + region_end;
  const unsigned char* p = base;
  int32_t line = 1;
  int32_t column = 1;
  size_t line_start = 0;
  unsigned char prev = 0;
  while (p < end) {
    // Plain ASCII moves only the column: such runs are skipped 16 bytes at a
    // time, since a message far into a big file would otherwise cost a
    // branchy step per byte before it.
    if (end - p >= 16) {
      const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
      const unsigned special = static_cast<unsigned>(
          _mm_movemask_epi8(v) | _mm_movemask_epi8(_mm_cmpeq_epi8(v, _mm_set1_epi8('\n'))) |
          _mm_movemask_epi8(_mm_cmpeq_epi8(v, _mm_set1_epi8('\r'))));
      const unsigned plain = special == 0 ? 16 : static_cast<unsigned>(__builtin_ctz(special));
      if (plain != 0) {
        column += static_cast<int32_t>(plain);
        prev = p[plain - 1];
        p += plain;
        continue;
      }
    }
    unsigned char b = *p;
    if (b == '\n') {
      if (prev != '\r') line++;
      column = 1;
      p++;
      line_start = static_cast<size_t>(p - base);
    } else if (b == '\r') {
      line++;
      column = 1;
      p++;
      line_start = static_cast<size_t>(p - base);
    } else {
      Step step = stepCodePoint(p, end);
      p += step.len;
      if (step.is_line_separator) {
        line++;
        column = 1;
        line_start = static_cast<size_t>(p - base);
      } else {
        column++;
      }
    }
    prev = b;
  }

  size_t line_end = region_end;
  while (line_end < contents.size()) {
    char c = contents[line_end];
    if (c == '\n' || c == '\r') break;
    if (static_cast<unsigned char>(c) == 0xE2 && line_end + 2 < contents.size() &&
        static_cast<unsigned char>(contents[line_end + 1]) == 0x80 &&
        (static_cast<unsigned char>(contents[line_end + 2]) == 0xA8 ||
         static_cast<unsigned char>(contents[line_end + 2]) == 0xA9))
      break;
    line_end++;
  }

  Location location;
  location.file = std::string(source->path.text);
  location.namespace_ = std::string(source->path.namespace_);
  location.line = line;
  location.column = column;
  location.length = contents.size();
  location.line_text = std::string(contents.substr(line_start, line_end - line_start));
  location.offset = offset;
  return location;
}

void Msg::writeFormat(std::string& out) const {
  out += "\n\n";
  out += kindString(kind);
  out += ": ";
  out += data.text;
  if (data.location) {
    const Location& l = *data.location;
    out += '\n';
    out += l.line_text ? std::string_view(*l.line_text) : std::string_view("null");
    fmt::format_to(std::back_inserter(out), "\n{}:{}:{} {}", l.file, l.line, l.column, l.offset);
  } else {
    out += '\n';
  }
}

void FixedBuffer::write(std::string_view text) {
  size_t room = capacity - std::min(pos, capacity);
  size_t n = std::min(room, text.size());
  if (n > 0) std::memcpy(bytes + pos, text.data(), n);
  pos += n;
}

Status Log::add(Kind kind, const Source* source, Loc loc, std::string_view text, std::vector<Data> notes) {
  if (kind == Kind::error) errors++;
  if (kind == Kind::warning) warnings++;
  Msg msg;
  msg.kind = kind;
  msg.data.text = std::string(text);
  msg.data.location = Location::initOrNil(source, loc);
  msg.notes = std::move(notes);
  msgs.push_back(std::move(msg));
  return {};
}

Status Log::addError(const Source* source, Loc loc, std::string_view text) { return add(Kind::error, source, loc, text); }
Status Log::addWarning(const Source* source, Loc loc, std::string_view text) {
  return add(Kind::warning, source, loc, text);
}
Status Log::addRangeError(const Source* source, Range r, std::string_view text) {
  return add(Kind::error, source, r.loc, text);
}
Status Log::addRangeErrorWithNotes(const Source* source, Range r, std::string_view text, std::vector<Data> notes) {
  return add(Kind::error, source, r.loc, text, std::move(notes));
}
Status Log::addRangeWarning(const Source* source, Range r, std::string_view text) {
  return add(Kind::warning, source, r.loc, text);
}
Status Log::addRangeDebug(const Source* source, Range r, std::string_view text) {
  return add(Kind::debug, source, r.loc, text);
}
Status Log::addVerbose(const Source* source, Loc loc, std::string_view text) {
  return add(Kind::verbose, source, loc, text);
}
Status Log::addMsg(Msg msg) {
  if (msg.kind == Kind::error) errors++;
  if (msg.kind == Kind::warning) warnings++;
  msgs.push_back(std::move(msg));
  return {};
}

Status Log::appendTo(Log& other) {
  other.msgs.reserve(other.msgs.size() + msgs.size());
  for (Msg& m : msgs) other.msgs.push_back(std::move(m));
  other.errors += errors;
  other.warnings += warnings;
  msgs.clear();
  msgs.shrink_to_fit();
  errors = 0;
  warnings = 0;
  return {};
}

void Log::print(FixedBuffer& buffer) const {
  std::string text;
  for (const Msg& m : msgs) {
    if (buffer.full()) return;
    text.clear();
    m.writeFormat(text);
    buffer.write(text);
  }
}

}  // namespace tolvik::logger
