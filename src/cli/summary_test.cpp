/*
 * Checks the size rounding directly and the whole summary through a pipe, which stands in for
 * standard error. The helper run prints, closes the write end and reads back the text, so the
 * tests compare what would really reach the descriptor.
 */
#include "cli/summary.h"

#include <gtest/gtest.h>
#include <unistd.h>


namespace tolvik::cli {
namespace {

// The table covers rounding down (1004), a half rounding up (1005) and carries into the whole
// part: 999 gives 99 + 1 hundredths and so "1.00".
TEST(Summary, KilobyteRounding) {
  struct Case {
    uint64_t size;
    const char* text;
  } cases[] = {{0, "0.00"},       {1234, "1.23"},     {1005, "1.01"},      {2000, "2.00"},    {123456, "123.46"},
               {999, "1.00"},     {9995, "10.00"},    {1, "0.00"},         {5, "0.01"},       {1004, "1.00"},
               {99999999, "100000.00"}};
  for (const Case& c : cases) EXPECT_EQ(formatKB(c.size), c.text) << c.size;
}

std::string run(std::span<const SummaryOutput> outputs, const logger::Log& log, bool write, __int128 start) {
  int fds[2];
  EXPECT_EQ(pipe(fds), 0);
  // Nothing reads until printSummary returns, so the text must fit in the pipe's buffer. The
  // directory descriptor can be -1 because no output here is in memory.
  EXPECT_TRUE(printSummary(fds[1], outputs, log, write, -1, start).ok());
  // The read loop sees end of file only once the write end is closed.
  close(fds[1]);
  std::string out;
  char buf[4096];
  ssize_t n;
  while ((n = read(fds[0], buf, sizeof buf)) > 0) out.append(buf, n);
  close(fds[0]);
  return out;
}

TEST(Summary, FileLinesMessagesAndTiming) {
  // The warning is added first, so printing the error before it shows ordering by kind.
  logger::Log log;
  (void)log.addWarning(nullptr, logger::Loc::none(), "later warning");
  (void)log.addError(nullptr, logger::Loc::none(), "first error");
  std::vector<SummaryOutput> outputs = {
      {"src/a.ts", "src/a.ts", false, {}, 1234, {}},
      {"src/very/long/name.tsx", "src/very/long/name.tsx", false, {}, 0, {}},
  };
  std::string out = run(outputs, log, true, nowNs());
  // Common path "src/": width = 22 - 4 + 2 = 20; errors before warnings.
  std::string expected_start =
      "\n  src/a.ts" + std::string(14, ' ') + "1.23 KB\n" + "\n  src/very/long/name.tsx  0.00 KB\n" +
      "\n\nerror: first error\n\n\n\nwarn: later warning\n\n\nCompleted in ";
  EXPECT_EQ(out.substr(0, expected_start.size()), expected_start);
  std::string tail = out.substr(expected_start.size());
  ASSERT_GE(tail.size(), 3u);
  EXPECT_EQ(tail.substr(tail.size() - 2), "ms");
  // The elapsed time varies, so only its form is checked: the first non-digit must be the "m" of
  // "ms".
  EXPECT_EQ(tail.find_first_not_of("0123456789"), tail.size() - 2);

  // Nothing written to files: no file lines, no timing line.
  EXPECT_EQ(run(outputs, logger::Log{}, false, nowNs()), "");
  // Two seconds or more: no timing line.
  EXPECT_EQ(run({}, logger::Log{}, true, nowNs() - 2000000000), "");
}

}  // namespace
}  // namespace tolvik::cli
