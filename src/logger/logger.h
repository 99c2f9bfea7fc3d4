#pragma once
// Messages about the user's input, with the source positions they refer to,
// and their printed form.
#include <fmt/format.h>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "fs/path.h"
#include "global/result.h"

namespace tolvik::logger {

enum class Kind : uint8_t { error = 0, warning = 1, note = 2, debug = 3, verbose = 4 };

// "error", "warn", "note", "debug", "verbose".
std::string_view kindString(Kind kind);

// A byte offset into a source; -1 means no position.
struct Loc {
  int32_t start = -1;
  static constexpr Loc none() { return Loc{-1}; }
  constexpr bool operator==(const Loc&) const = default;
};

struct Range {
  Loc loc;
  int32_t len = 0;
  static constexpr Range none() { return Range{Loc{-1}, 0}; }
  constexpr int32_t end() const { return loc.start + len; }
  constexpr bool operator==(const Range&) const = default;
  // A range from two offsets; the length is clamped to 2147483647.
  static Range fromOffsets(int64_t start, int64_t end);
};

// How far the line and column count of a source's messages has gone, so
// the next message further on goes on from there. It belongs to the
// contents it was counted over.
struct LineCursor {
  const char* data = nullptr;
  size_t size = 0;
  size_t pos = 0;
  int32_t line = 1;
  int32_t column = 1;
  size_t line_start = 0;
  unsigned char prev = 0;
};

// One input file as messages see it. It owns nothing.
struct Source {
  fs::Path path;
  fs::Path key_path;
  std::string_view identifier_name;
  std::string_view contents;
  uint32_t index = 0;
  mutable LineCursor cursor;

  // The range of the quoted string literal starting at loc, both quotes
  // included; length 0 when no quote starts there or it never closes.
  static Range rangeOfString(std::string_view contents, Loc loc);
  Range rangeOfString(Loc loc) const { return rangeOfString(contents, loc); }
};

// The printable position of a message. It owns copies of its texts, so a
// message outlives the source it was found in. The file is the source's
// pretty path (relative to the project for a project file); the line text
// is a window of at most about 120 bytes around the position, with "..."
// where the line was cut.
struct Location {
  std::string file;
  std::string namespace_;
  int32_t line = 1;    // from 1
  int32_t column = 1;  // from 1, in code points
  size_t length = 0;   // byte length of the whole source
  std::optional<std::string> line_text;
  size_t offset = 0;

  static std::optional<Location> initOrNil(const Source* source, Loc loc);
};

struct Data {
  std::string text;
  std::optional<Location> location;
};

struct Msg {
  Kind kind = Kind::error;
  Data data;
  std::vector<Data> notes;

  // Appends the printed form: "\n\n{kind}: {text}\n{line}\n{file}:{line}:{column} {offset}"
  // with a location, "\n\n{kind}: {text}\n" without.
  void writeFormat(std::string& out) const;
};

// A fixed block of bytes with a write position; writes stop silently when full.
struct FixedBuffer {
  char* bytes = nullptr;
  size_t capacity = 0;
  size_t pos = 0;
  bool full() const { return pos >= capacity; }
  void write(std::string_view text);
  std::string_view written() const { return {bytes, pos}; }
};

struct Log {
  size_t warnings = 0;
  size_t errors = 0;
  std::vector<Msg> msgs;
  uint8_t level = 1;  // 0 is verbose

  Status addError(const Source* source, Loc loc, std::string_view text);
  Status addWarning(const Source* source, Loc loc, std::string_view text);
  Status addRangeError(const Source* source, Range r, std::string_view text);
  Status addRangeErrorWithNotes(const Source* source, Range r, std::string_view text, std::vector<Data> notes);
  Status addRangeWarning(const Source* source, Range r, std::string_view text);
  Status addRangeDebug(const Source* source, Range r, std::string_view text);
  Status addVerbose(const Source* source, Loc loc, std::string_view text);
  Status addMsg(Msg msg);

  template <class... Args>
  void addErrorFmt(fmt::format_string<Args...> f, Args&&... args) {
    (void)addError(nullptr, Loc::none(), fmt::format(f, std::forward<Args>(args)...));
  }
  template <class... Args>
  void addRangeErrorFmt(const Source* source, Range r, fmt::format_string<Args...> f, Args&&... args) {
    (void)addRangeError(source, r, fmt::format(f, std::forward<Args>(args)...));
  }
  template <class... Args>
  void addRangeWarningFmt(const Source* source, Range r, fmt::format_string<Args...> f, Args&&... args) {
    (void)addRangeWarning(source, r, fmt::format(f, std::forward<Args>(args)...));
  }

  bool hasErrors() const { return errors > 0; }

  // Moves every message into other, in order, with both counts.
  Status appendTo(Log& other);

  // Prints every message into the fixed buffer until it is full.
  void print(FixedBuffer& buffer) const;

 private:
  Status add(Kind kind, const Source* source, Loc loc, std::string_view text, std::vector<Data> notes = {});
};

}  // namespace tolvik::logger
