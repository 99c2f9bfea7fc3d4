/*
 * Produces the closing text of a run and writes the outputs that are still in memory. printSummary
 * goes through the outputs, placing each in-memory one before printing its line, then adds the
 * log's messages and the elapsed time. All text collects in a SummaryWriter, which has no flushing
 * destructor, so each path that ends the printing must call flush or lose what is pending.
 */
#include "cli/summary.h"

#include <fcntl.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <charconv>

#include "fs/replace_file.h"
#include "global/output.h"

namespace tolvik::cli {

std::string formatKB(uint64_t size) {
  // Kilobytes of 1000 bytes with two decimals, the third rounding half up:
  // the bytes' last three digits are the decimals exactly.
  uint64_t whole = size / 1000;
  const uint64_t rest = size % 1000;
  uint64_t hundredths = rest / 10 + (rest % 10 >= 5 ? 1 : 0);
  // Rounding can carry into the whole part: 9995 has rest 995, giving 99 + 1 = 100 hundredths, so
  // 9 becomes 10 and the text is "10.00".
  if (hundredths == 100) {
    whole++;
    hundredths = 0;
  }
  char text[32];
  // A 64-bit size divided by 1000 has at most 17 digits, so the 24 bytes suffice and room remains
  // for the point and two decimals.
  char* end = std::to_chars(text, text + 24, whole).ptr;
  *end++ = '.';
  *end++ = static_cast<char>('0' + hundredths / 10);
  *end++ = static_cast<char>('0' + hundredths % 10);
  return std::string(text, end);
}

Status SummaryWriter::print(std::string_view text) {
  pending_.append(text);
  // Written in large pieces: a build's summary and messages are mostly
  // one write.
  if (pending_.size() >= 65536) return flush();
  return {};
}

Status SummaryWriter::flush() {
  bool ok = global::writeAll(fd_, pending_);
  // Cleared even when the write failed, so a later flush does not send the same text again.
  pending_.clear();
  if (!ok) return Error::WriteFailed;
  return {};
}

__int128 nowNs() {
  struct timespec ts;
  if (clock_gettime(CLOCK_REALTIME, &ts) != 0) return 0;
  // The cast comes before the multiplication so that the product is formed in 128 bits.
  return static_cast<__int128>(ts.tv_sec) * 1000000000 + ts.tv_nsec;
}

namespace {

// The longest leading part common to every path that ends just after a
// separator; a single path is its own common path.
std::string_view commonPath(std::span<const SummaryOutput> outputs) {
  if (outputs.empty()) return {};
  std::string_view first = outputs[0].path;
  if (outputs.size() == 1) return first;
  size_t len = first.size();
  for (const SummaryOutput& o : outputs.subspan(1)) {
    size_t i = 0;
    while (i < len && i < o.path.size() && o.path[i] == first[i]) i++;
    len = i;
  }
  // Cuts back to a whole directory: "out/ab.js" and "out/ac.js" share "out/a", which becomes
  // "out/". Without a shared separator the result is empty.
  size_t cut = 0;
  for (size_t i = 0; i < len; i++)
    if (first[i] == '/' || first[i] == '\\') cut = i + 1;
  return first.substr(0, cut);
}

Status writeFileAt(int dir_fd, std::string_view rel, std::string_view bytes) {
  Result<fs::ReplacementFile> file = fs::ReplacementFile::createOrKeep(dir_fd, rel);
  if (!file.ok()) return file.error();
  if (!file->write(bytes).ok()) {
    (void)file->commitEmpty();
    return Error::WriteFailed;
  }
  return file->commit();
}

}  // namespace

Status printLogMessages(int fd, const logger::Log& log) {
  SummaryWriter out(fd);
  TOLVIK_TRY(printMessages(out, log));
  return out.flush();
}

Status printMessages(SummaryWriter& out, const logger::Log& log) {
  std::string text;  // one buffer for every message
  // One pass per kind, keeping log order within each; messages of other kinds are skipped.
  for (logger::Kind kind : {logger::Kind::error, logger::Kind::warning}) {
    for (const logger::Msg& msg : log.msgs) {
      if (msg.kind != kind) continue;
      text.clear();
      msg.writeFormat(text);
      text.push_back('\n');
      TOLVIK_TRY(out.print(text));
    }
  }
  return {};
}

Status printSummary(int fd, std::span<const SummaryOutput> outputs, const logger::Log& log, bool write,
                    int output_dir_fd, __int128 start_ns) {
  SummaryWriter out(fd);
  // Sends the lines buffered so far and ignores the outcome, so the caller gets the first error.
  auto fail = [&](Error e) -> Status {
    (void)out.flush();
    return e;
  };
  if (write) {
    std::string_view common = commonPath(outputs);
    size_t width = 0;
    for (const SummaryOutput& o : outputs) width = std::max(width, std::max(o.path.size(), common.size()));
    // The common part is a prefix of each path, so the subtraction cannot go below zero.
    width = width - common.size() + 2;
    std::string line;  // one buffer for every line
    for (const SummaryOutput& o : outputs) {
      std::string_view shown = o.input_path;
      std::string relative;
      if (o.in_memory) {
        if (!o.place.empty()) {
          relative = std::string(o.place);
        } else {
          relative = std::string(o.path.substr(std::min(common.size(), o.path.size())));
          // A lone output is its own common path, leaving nothing here, so its file name is used;
          // without a slash, rfind's npos plus 1 is 0 and the whole path is kept.
          if (relative.empty()) relative = std::string(o.path.substr(o.path.rfind('/') + 1));
        }
        shown = relative;
        Status placed = writeFileAt(output_dir_fd, relative, o.bytes);
        if (!placed.ok()) {
          (void)out.print(fmt::format("\n\nerror: Cannot write \"{}\": {}\n", relative, errorName(placed.error())));
          // Later outputs are not placed, and the log's messages are not printed.
          return fail(Error::ParseErrorAlreadyLogged);
        }
      }
      line.assign("\n  ");
      line.append(shown);
      // An input path is shown in full and can be longer than width; the check stops the unsigned
      // subtraction from wrapping and leaves two spaces.
      line.append((width > shown.size() ? width - shown.size() : 0) + 2, ' ');
      line.append(formatKB(o.size));
      line.append(" KB\n");
      Status s = out.print(line);
      if (!s.ok()) return fail(s.error());
    }
  }
  Status s = printMessages(out, log);
  if (!s.ok()) return fail(s.error());
  __int128 elapsed = nowNs() - start_ns;
  if (write && elapsed <= 1999999999) {
    s = out.print(fmt::format("\nCompleted in {}ms", static_cast<int64_t>(elapsed / 1000000)));
    if (!s.ok()) return fail(s.error());
  }
  return out.flush();
}

}  // namespace tolvik::cli
