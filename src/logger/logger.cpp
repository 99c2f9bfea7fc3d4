#include "logger/logger.h"

#include <emmintrin.h>

#include <algorithm>
#include <charconv>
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
  bool cut;                // a sequence that the end stopped short
};

Step stepCodePoint(const unsigned char* p, const unsigned char* end) {
  unsigned char b = p[0];
  size_t want = b < 0x80 ? 1 : (b & 0xE0) == 0xC0 ? 2 : (b & 0xF0) == 0xE0 ? 3 : 4;
  size_t have = 1;
  while (have < want && p + have < end && (p[have] & 0xC0) == 0x80) have++;
  if (have < want) return Step{have, false, p + have == end};
  bool ls = want == 3 && b == 0xE2 && p[1] == 0x80 && (p[2] == 0xA8 || p[2] == 0xA9);
  return Step{want, ls, false};
}

bool isLineSeparatorAt(std::string_view s, size_t i) {
  return static_cast<unsigned char>(s[i]) == 0xE2 && i + 2 < s.size() &&
         static_cast<unsigned char>(s[i + 1]) == 0x80 &&
         (static_cast<unsigned char>(s[i + 2]) == 0xA8 || static_cast<unsigned char>(s[i + 2]) == 0xA9);
}

bool isTerminatorAt(std::string_view s, size_t i) { return s[i] == '\n' || s[i] == '\r' || isLineSeparatorAt(s, i); }

bool isContinuation(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

// Walks from the cursor's position to `stop`, counting lines and columns.
// The cursor is left where a later walk may go on from: before a sequence
// that `stop` cut short, since a longer walk reads it whole.
LineCursor walk(const unsigned char* base, LineCursor& cursor, size_t stop) {
  LineCursor c = cursor;
  const unsigned char* end = base + stop;
  const unsigned char* p = base + c.pos;
  LineCursor before_cut = c;
  bool cut = false;
  while (p < end) {
    // Plain ASCII moves only the column: such runs are skipped 16 bytes at a
    // time, since a message far into a big file would otherwise cost a
    // branchy step per byte before it.
    if (end - p >= 16) {
      const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
      const auto high = static_cast<unsigned>(_mm_movemask_epi8(v));
      const auto feeds = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(v, _mm_set1_epi8('\n'))));
      const auto returns = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(v, _mm_set1_epi8('\r'))));
      // ASCII lines ended by "\n" alone, as most source text is: the
      // sixteen bytes move the line count and the column at once (a "\n"
      // right after a "\r" of the bytes before is left to the steps below).
      if ((high | returns) == 0 && feeds != 0 && !(c.prev == '\r' && (feeds & 1) != 0)) {
        const auto last = static_cast<unsigned>(31 - __builtin_clz(feeds));
        c.line += __builtin_popcount(feeds);
        c.column = static_cast<int32_t>(16 - last);
        c.line_start = static_cast<size_t>(p - base) + last + 1;
        c.prev = p[15];
        p += 16;
        continue;
      }
      const unsigned special = high | feeds | returns;
      const unsigned plain = special == 0 ? 16 : static_cast<unsigned>(__builtin_ctz(special));
      if (plain != 0) {
        c.column += static_cast<int32_t>(plain);
        c.prev = p[plain - 1];
        p += plain;
        continue;
      }
    }
    unsigned char b = *p;
    if (b == '\n') {
      if (c.prev != '\r') c.line++;
      c.column = 1;
      p++;
      c.line_start = static_cast<size_t>(p - base);
    } else if (b == '\r') {
      c.line++;
      c.column = 1;
      p++;
      c.line_start = static_cast<size_t>(p - base);
    } else {
      Step step = stepCodePoint(p, end);
      if (step.cut) {
        before_cut = c;
        before_cut.pos = static_cast<size_t>(p - base);
        cut = true;
      }
      p += step.len;
      if (step.is_line_separator) {
        c.line++;
        c.column = 1;
        c.line_start = static_cast<size_t>(p - base);
      } else {
        c.column++;
      }
    }
    c.prev = b;
  }
  c.pos = static_cast<size_t>(p - base);
  cursor = cut ? before_cut : c;
  return c;
}

// How much of a long line a message shows on each side of its position.
constexpr size_t kWindowBefore = 60;
constexpr size_t kWindowAfter = 60;
constexpr std::string_view kEllipsis = "...";

}  // namespace

std::optional<Location> Location::initOrNil(const Source* source, Loc loc) {
  if (source == nullptr) return std::nullopt;
  std::string_view contents = source->contents;
  size_t offset = loc.start < 0 ? 0 : static_cast<size_t>(loc.start);
  size_t region_end = contents.empty() ? 0 : std::min(offset, contents.size() - 1);

  // Messages mostly come in source order: the walk goes on from where the
  // last one of this source ended, and starts over only for one before it.
  LineCursor& cursor = source->cursor;
  if (cursor.data != contents.data() || cursor.size != contents.size() || cursor.pos > region_end) {
    cursor = LineCursor{};
    cursor.data = contents.data();
    cursor.size = contents.size();
  }
  const auto* base = reinterpret_cast<const unsigned char*>(contents.data());
  LineCursor at = walk(base, cursor, region_end);

  // The line text is a window around the position, so a message in a long
  // (minified) line costs its window, not the line.
  size_t from = at.line_start;
  bool cut_front = false;
  if (region_end - from > kWindowBefore) {
    from = region_end - kWindowBefore;
    while (from < region_end && isContinuation(contents[from])) from++;
    cut_front = true;
  }
  size_t limit = std::min(contents.size(), region_end + kWindowAfter);
  size_t line_end = region_end;
  while (line_end < limit && !isTerminatorAt(contents, line_end)) line_end++;
  bool cut_back = false;
  if (line_end == limit && limit < contents.size() && !isTerminatorAt(contents, limit)) {
    while (line_end > region_end && isContinuation(contents[line_end])) line_end--;
    cut_back = true;
  }

  Location location;
  location.file = std::string(source->path.pretty.empty() ? source->path.text : source->path.pretty);
  location.namespace_ = std::string(source->path.namespace_);
  location.line = at.line;
  location.column = at.column;
  location.length = contents.size();
  std::string text;
  text.reserve(line_end - from + 2 * kEllipsis.size());
  if (cut_front) text += kEllipsis;
  text += contents.substr(from, line_end - from);
  if (cut_back) text += kEllipsis;
  location.line_text = std::move(text);
  location.offset = offset;
  return location;
}

namespace {

template <class Number>
void appendNumber(std::string& out, Number n) {
  char digits[24];
  out.append(digits, std::to_chars(digits, digits + sizeof digits, n).ptr);
}

}  // namespace

void Msg::writeFormat(std::string& out) const {
  out += "\n\n";
  out += kindString(kind);
  out += ": ";
  out += data.text;
  if (data.location) {
    const Location& l = *data.location;
    out += '\n';
    out += l.line_text ? std::string_view(*l.line_text) : std::string_view("null");
    // Appended piece by piece: a build with many messages spends more in
    // reading a format string than in the digits.
    out += '\n';
    out += l.file;
    out += ':';
    appendNumber(out, l.line);
    out += ':';
    appendNumber(out, l.column);
    out += ' ';
    appendNumber(out, l.offset);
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
