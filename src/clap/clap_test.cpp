/*
 * Runs the parser over the program's own parameter table, so a change to that table can change
 * what is expected here. One test pairs failing command lines with the error and the exact line
 * reported for it, another pairs valid ones with the collected values, and the last checks the
 * layout of the help text.
 */
#include "clap/clap.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>

#include "cli/params.h"

namespace tolvik::clap {
namespace {

using cli::params;

struct ParseCase {
  std::vector<std::string_view> args;
  Error error;
  std::string diag_line;  // the reported line on error
};

// Captures the report through a pipe. The line is short enough to fit the pipe's buffer, so
// writing before anyone reads does not block. Closing the write end first makes the read return at
// once even if nothing was written.
std::string reportLine(const Diagnostic& d, Error e) {
  int fds[2];
  EXPECT_EQ(pipe(fds), 0);
  EXPECT_TRUE(d.report(fds[1], e).ok());
  close(fds[1]);
  char buf[256];
  ssize_t n = read(fds[0], buf, sizeof buf);
  close(fds[0]);
  return std::string(buf, n > 0 ? n : 0);
}

TEST(Clap, ErrorsAndDiagnostics) {
  // "-hv" accepts h and fails at v, so only '-v' is named. "---serve" loses two dashes and is
  // looked up as "-serve". The case with both -x and --bogus shows that the first error ends the
  // run.
  std::vector<ParseCase> cases = {
      {{"-hv"}, Error::InvalidArgument, "Invalid argument '-v'\n"},
      {{"-h=1"}, Error::DoesntTakeValue, "The argument '-h' does not take a value\n"},
      {{"--serve=yes"}, Error::DoesntTakeValue, "The argument '--serve' does not take a value\n"},
      {{"a", "--outdir"}, Error::MissingValue, "The argument '--outdir' requires a value but none was supplied\n"},
      {{"-o"}, Error::MissingValue, "The argument '-o' requires a value but none was supplied\n"},
      {{"--Serve"}, Error::InvalidArgument, "Invalid argument '--Serve'\n"},
      {{"---serve"}, Error::InvalidArgument, "Invalid argument '---serve'\n"},
      {{"a", "-x", "--bogus"}, Error::InvalidArgument, "Invalid argument '-x'\n"},
  };
  for (const ParseCase& c : cases) {
    Diagnostic diag;
    Result<ParseResult> r = parse(params(), c.args, &diag);
    ASSERT_FALSE(r.ok()) << c.args[0];
    EXPECT_EQ(r.error(), c.error) << c.args[0];
    EXPECT_EQ(reportLine(diag, r.error()), c.diag_line);
  }
  // An empty Diagnostic with an error outside the three special cases falls back to the error's
  // name.
  EXPECT_EQ(reportLine(Diagnostic{}, Error::MissingEntryPoint), "Error while parsing arguments: MissingEntryPoint\n");
}

TEST(Clap, Values) {
  struct Case {
    std::vector<std::string_view> args;
    std::optional<std::string_view> outdir;
    std::vector<std::string_view> defines;
    std::vector<std::string_view> entries;
    bool serve;
  };
  // Only "--" turns later options into plain words; "" and "-" are entries themselves, yet --serve
  // after them still counts.
  std::vector<Case> cases = {
      {{"-o=out"}, "out", {}, {}, false},
      {{"-oout"}, "out", {}, {}, false},
      {{"-o", "out"}, "out", {}, {}, false},
      {{"--outdir="}, "", {}, {}, false},
      {{"--outdir", "--serve"}, "--serve", {}, {}, false},
      {{"--outdir=a", "--outdir", "b"}, "b", {}, {}, false},
      {{"-d", "a:b", "--define=c:d", "x"}, std::nullopt, {"a:b", "c:d"}, {"x"}, false},
      {{"--", "--serve", "b"}, std::nullopt, {}, {"--serve", "b"}, false},
      {{"", "-", "--serve"}, std::nullopt, {}, {"", "-"}, true},
      {{"--"}, std::nullopt, {}, {}, false},
  };
  for (const Case& c : cases) {
    Diagnostic diag;
    Result<ParseResult> r = parse(params(), c.args, &diag);
    ASSERT_TRUE(r.ok()) << c.args[0];
    // Compares optionals, so "--outdir=" (present but empty) differs from an option that was not
    // given.
    EXPECT_EQ(r->options[cli::opt_outdir], c.outdir) << c.args[0];
    EXPECT_EQ(r->lists[cli::list_define], c.defines) << c.args[0];
    EXPECT_EQ(r->positionals, c.entries) << c.args[0];
    EXPECT_EQ(r->flags[cli::flag_serve], c.serve) << c.args[0];
  }
}

TEST(Clap, HelpLayout) {
  std::string text = helpText(params());
  // Column width 30, set by the longest column, --extension-order.
  EXPECT_EQ(text.substr(0, text.find('\n') + 1), "\t-h, --help" + std::string(20, ' ') + "\tDisplay this help and exit.\n");
  EXPECT_NE(text.find("\n\t    --extension-order <STR>...\tdefaults to: .tsx,.ts,.jsx,.js,.json\n"), std::string::npos);
  // The column "    --cwd <STR>" has 15 characters and is padded with 15 more to reach 30.
  EXPECT_NE(text.find("\n\t    --cwd <STR>               \tAbsolute path"), std::string::npos);
  EXPECT_EQ(text.find("POS"), std::string::npos);  // the entry points are not listed
  // One line per named parameter, so adding or removing one in the table changes this number.
  EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 23);
  EXPECT_EQ(text.find(" \n"), std::string::npos);
}

}  // namespace
}  // namespace tolvik::clap
