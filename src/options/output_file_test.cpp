/*
 * Exercises the record that describes a file to be copied, and the result record built around such
 * files, using real files in a temporary directory. The low-level copies are checked on open
 * descriptors, while copyTo is driven through its source forms, its closing of descriptors and its
 * refusal of bad destinations. Two guards carry the shared setup: one owns the directory, the
 * other changes the process-wide descriptor limits that decide whether copyTo closes its source,
 * and puts them back before the next test.
 */
#include "options/output_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "fs/fs.h"
#include "fs/tmpdir.h"
#include "options/file_copy.h"

namespace tolvik::options {
namespace {

namespace stdfs = std::filesystem;

// Owns a fresh directory for one test. Removal sits in the destructor because a failed ASSERT
// returns from the test early, and the tree must go then too.
struct TempDir {
  stdfs::path path;
  TempDir() {
    // mkdtemp writes the chosen name over the six X characters, so it needs a writable string
    // rather than a literal.
    std::string tmpl = (stdfs::temp_directory_path() / "tolvik-out-XXXXXX").string();
    path = mkdtemp(tmpl.data());
  }
  ~TempDir() { stdfs::remove_all(path); }
};

std::string readFile(const stdfs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// Replaces existing contents, since an output stream opened without append truncates. The stream
// closes on return, so a later open sees the bytes.
void writeFile(const stdfs::path& p, std::string_view bytes) {
  std::ofstream out(p, std::ios::binary);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// Larger than one read/write chunk and not a multiple of it; no two chunks alike.
std::string bigContents() {
  std::string s;
  // Grows by one number at a time ("0,", "7919,", "15838,") until it holds at least 307217
  // characters, so callers take the exact length from the string.
  for (int i = 0; s.size() < 300 * 1024 + 17; i++) s += std::to_string(i * 7919) + ',';
  return s;
}

// F_GETFD just reads the descriptor's flags, so asking changes nothing; for a closed number it
// fails with -1.
bool isOpen(int fd) { return fcntl(fd, F_GETFD) != -1; }

// Sets the process-wide facade's open-file limit and the highest descriptor
// number for one test, and puts them back afterwards.
struct DescriptorLimits {
  // Filled in the constructor body, since the limit is reached through the facade; the maximum
  // below is a plain variable, saved by its initialiser before the body overwrites it.
  uint64_t saved_limit;
  uint32_t saved_max_fd = fs::max_fd;
  DescriptorLimits(uint64_t limit, uint32_t max_fd) {
    auto facade = fs::FileSystem::init1(std::nullopt);
    EXPECT_TRUE(facade.ok());
    saved_limit = (*facade)->fs.file_limit;
    (*facade)->fs.file_limit = limit;
    fs::max_fd = max_fd;
  }
  ~DescriptorLimits() {
    fs::FileSystem::instance()->fs.file_limit = saved_limit;
    // Copying can raise this number too, so without the reset a later test would start from a
    // stale maximum.
    fs::max_fd = saved_max_fd;
  }
};

TEST(OptionsOutputFile, InitFileDescribesACopy) {
  OutputFile out = OutputFile::initFile(7, "/srv/app/public/logo.png", 42);
  EXPECT_EQ(out.kind, OutputFile::Kind::copy);
  EXPECT_EQ(out.loader, Loader::file);
  EXPECT_EQ(out.size, 42u);
  EXPECT_EQ(out.input.text, "/srv/app/public/logo.png");
  EXPECT_EQ(out.input.pretty, "/srv/app/public/logo.png");
  EXPECT_EQ(out.input.namespace_, "file");
  EXPECT_EQ(out.input.name.dir, "/srv/app/public");
  EXPECT_EQ(out.input.name.base, "logo");
  EXPECT_EQ(out.input.name.ext, ".png");
  EXPECT_FALSE(out.input.is_disabled);
  EXPECT_EQ(out.file.fd, 7);
  EXPECT_EQ(out.file.dir, 0);
  EXPECT_FALSE(out.file.is_tmpdir);
}

TEST(OptionsOutputFile, EveryCopyingWayCopiesEveryByte) {
  TempDir tmp;
  const std::string contents = bigContents();
  writeFile(tmp.path / "src.bin", contents);
  using Way = Status (*)(int, int, uint64_t);
  // Each entry adapts one copy function to a common signature. The two lower-level ones return a
  // byte count, so their wrappers turn a short count into PartialWrite.
  const std::pair<const char*, Way> ways[] = {
      {"best", [](int s, int d, uint64_t n) { return copyFileData(s, d, n); }},
      {"kernel",
       [](int s, int d, uint64_t n) -> Status {
         bool unsupported = false;
         auto r = copyByKernel(s, d, unsupported);
         TOLVIK_TRY(r);
         if (unsupported) return Error::NotSupported;
         return *r == n ? Status{} : Status{Error::PartialWrite};
       }},
      {"read_write",
       [](int s, int d, uint64_t n) -> Status {
         auto r = copyByReadWrite(s, d);
         TOLVIK_TRY(r);
         return *r == n ? Status{} : Status{Error::PartialWrite};
       }},
  };
  for (auto [name, way] : ways) {
    SCOPED_TRACE(name);
    int src = open((tmp.path / "src.bin").c_str(), O_RDONLY);
    // The source position must not matter.
    ASSERT_EQ(lseek(src, 1000, SEEK_SET), 1000);
    stdfs::path dest = tmp.path / (std::string(name) + ".out");
    int dst = open(dest.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    Status st = way(src, dst, contents.size());
    close(src);
    close(dst);
    // The kernel wrapper reports NotSupported where the system can't do such a copy; that is no
    // failure, and its output is left unchecked. Both descriptors are closed by now, so neither
    // this nor a failed ASSERT leaks them.
    if (st.error() == Error::NotSupported) continue;
    ASSERT_TRUE(st.ok()) << errorName(st.error());
    EXPECT_EQ(readFile(dest), contents);
  }
}

TEST(OptionsOutputFile, FewerBytesThanExpectedIsAnError) {
  TempDir tmp;
  // Three bytes on disk against the 4 asked for below, so the copy meets the end of the file one
  // byte short.
  writeFile(tmp.path / "src.bin", "abc");
  int src = open((tmp.path / "src.bin").c_str(), O_RDONLY);
  int dst = open((tmp.path / "d").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  // As when the source shrinks while it is copied.
  EXPECT_EQ(copyFileData(src, dst, 4).error(), Error::PartialWrite);
  close(src);
  close(dst);
}

TEST(OptionsOutputFile, CopyToByDescriptorPathAndTmpdir) {
  TempDir tmp;
  stdfs::create_directories(tmp.path / "in" / "sub");
  stdfs::create_directories(tmp.path / "out" / "deep");
  const std::string contents = bigContents();
  writeFile(tmp.path / "in" / "a.png", contents);
  writeFile(tmp.path / "in" / "sub" / "b.txt", "bee");
  int out_dir = open((tmp.path / "out").c_str(), O_RDONLY | O_DIRECTORY);
  ASSERT_GE(out_dir, 0);
  // A high limit and a low maximum keep the budget from being tight at the start, whatever the
  // machine's own settings are.
  DescriptorLimits roomy(10240, 0);

  // By an open descriptor.
  std::string path_a = (tmp.path / "in" / "a.png").string();
  int fd = open(path_a.c_str(), O_RDONLY);
  OutputFile by_fd = OutputFile::initFile(fd, path_a, contents.size());
  ASSERT_TRUE(by_fd.copyTo("a.png", out_dir).ok());
  EXPECT_EQ(readFile(tmp.path / "out" / "a.png"), contents);
  // The maximum was set to 0 above, so this holds only if the copy recorded a descriptor number at
  // least as high as the source's.
  EXPECT_GE(fs::max_fd, static_cast<uint32_t>(fd));

  // By path, overwriting a longer existing file completely.
  writeFile(tmp.path / "out" / "deep" / "b.txt", "a much longer old file");
  std::string path_b = (tmp.path / "in" / "sub" / "b.txt").string();
  // Descriptor 0 means that none is given, so the source is opened by its path.
  OutputFile by_path = OutputFile::initFile(0, path_b, 3);
  ASSERT_TRUE(by_path.copyTo("deep/b.txt", out_dir).ok());
  // The old file held 22 bytes; a copy that didn't truncate would leave 19 of them after "bee".
  EXPECT_EQ(readFile(tmp.path / "out" / "deep" / "b.txt"), "bee");

  // Relative to the temporary directory.
  std::string saved = fs::tmpdir_path;
  fs::tmpdir_path = (tmp.path / "in").string();
  OutputFile from_tmp = OutputFile::initFile(0, "sub/b.txt", 3);
  // The flag makes "sub/b.txt" resolve against fs::tmpdir_path, which points at the "in" folder
  // for this one copy.
  from_tmp.file.is_tmpdir = true;
  // EXPECT rather than ASSERT, so that a failure still reaches the line that restores the global
  // path.
  EXPECT_TRUE(from_tmp.copyTo("c.txt", out_dir).ok());
  fs::tmpdir_path = saved;
  EXPECT_EQ(readFile(tmp.path / "out" / "c.txt"), "bee");

  // A missing source is its open error, and nothing is created.
  std::string path_missing = (tmp.path / "in" / "nope").string();
  OutputFile missing = OutputFile::initFile(0, path_missing, 0);
  EXPECT_EQ(missing.copyTo("nope", out_dir).error(), Error::FileNotFound);
  EXPECT_FALSE(stdfs::exists(tmp.path / "out" / "nope"));
  // copyTo sets the field to 0 when it closes the source itself, and closing the number again
  // could hit an unrelated file.
  if (by_fd.file.fd > 0) close(fd);
  close(out_dir);
}

TEST(OptionsOutputFile, DescriptorsCloseOnlyWhenTheBudgetIsTight) {
  TempDir tmp;
  writeFile(tmp.path / "s", "x");
  int out_dir = open(tmp.path.c_str(), O_RDONLY | O_DIRECTORY);
  struct Case {
    uint64_t limit;
    uint32_t max_fd;
    bool closed;
  };
  // The rows pin both conditions. With a maximum of 20, a limit of 254 closes the source and 255
  // keeps it open; a limit of 300 is still too tight once the maximum is 200.
  for (Case c : {Case{10240, 20, false}, Case{200, 20, true}, Case{254, 20, true}, Case{255, 20, false},
                 Case{300, 200, true}}) {
    int fd = open((tmp.path / "s").c_str(), O_RDONLY);
    // Built anew in each round, so a maximum raised by one copy doesn't carry over into the next
    // row.
    DescriptorLimits limits(c.limit, c.max_fd);
    OutputFile out = OutputFile::initFile(fd, "s", 1);
    ASSERT_TRUE(out.copyTo("d", out_dir).ok());
    EXPECT_EQ(isOpen(fd), !c.closed) << c.limit;
    // Closing must also zero the field, or the record would keep a number that the system may hand
    // out again.
    EXPECT_EQ(out.file.fd, c.closed ? 0 : fd) << c.limit;
    if (!c.closed) close(fd);
  }
  close(out_dir);
}

TEST(OptionsOutputFile, NeverReplacesItsInputOrLeavesTheDirectory) {
  TempDir tmp;
  stdfs::create_directories(tmp.path / "out");
  writeFile(tmp.path / "out" / "same.txt", "keep me");
  writeFile(tmp.path / "secret", "outside");
  // Both links lead to the data of same.txt under another name, so comparing path text wouldn't
  // notice them, and truncating either would empty the source.
  stdfs::create_hard_link(tmp.path / "out" / "same.txt", tmp.path / "out" / "hard.txt");
  stdfs::create_symlink(tmp.path / "out" / "same.txt", tmp.path / "out" / "soft.txt");
  int out_dir = open((tmp.path / "out").c_str(), O_RDONLY | O_DIRECTORY);
  DescriptorLimits limits(10240, 0);
  std::string same = (tmp.path / "out" / "same.txt").string();

  struct Case {
    std::string_view dest;
    Error want;
  };
  // The destinations are other names for the source, paths that leave the directory and an empty
  // name. "a/../../secret" begins inside and climbs out later, so checking just the first segment
  // would miss it.
  const Case cases[] = {
      {"same.txt", Error::PathAlreadyExists}, {"./same.txt", Error::PathAlreadyExists},
      {"hard.txt", Error::PathAlreadyExists}, {"soft.txt", Error::PathAlreadyExists},
      {"../secret", Error::BadPathName},      {"a/../../secret", Error::BadPathName},
      {"..", Error::BadPathName},             {"/tmp/escape", Error::BadPathName},
      {"", Error::BadPathName},
  };
  for (const Case& c : cases) {
    OutputFile out = OutputFile::initFile(0, same, 7);
    EXPECT_EQ(out.copyTo(c.dest, out_dir).error(), c.want) << c.dest;
  }
  // An error code alone doesn't prove that nothing was written before the refusal, so the contents
  // are compared as well.
  EXPECT_EQ(readFile(tmp.path / "out" / "same.txt"), "keep me");
  EXPECT_EQ(readFile(tmp.path / "secret"), "outside");
  // A name that only looks like a parent segment is an ordinary file.
  OutputFile out = OutputFile::initFile(0, same, 7);
  EXPECT_TRUE(out.copyTo("..same", out_dir).ok());
  EXPECT_EQ(readFile(tmp.path / "out" / "..same"), "keep me");
  close(out_dir);
}

TEST(OptionsTransformResult, KeepsErrorsAndWarningsInLogOrder) {
  logger::Log log;
  (void)log.addError(nullptr, logger::Loc::none(), "e1");
  (void)log.addRangeDebug(nullptr, logger::Range::none(), "d");
  (void)log.addWarning(nullptr, logger::Loc::none(), "w1");
  (void)log.addVerbose(nullptr, logger::Loc::none(), "v");
  (void)log.addMsg(logger::Msg{logger::Kind::note, {"n", std::nullopt}, {}});
  (void)log.addError(nullptr, logger::Loc::none(), "e2");
  std::vector<OutputFile> files(2);
  // Of the six messages the two errors and the warning are sorted into separate lists, each in log
  // order; the debug, verbose and note messages reach neither.
  auto result = TransformResult::init("/out", std::move(files), log);
  ASSERT_TRUE(result.ok());
  ASSERT_EQ(result->errors.size(), 2u);
  EXPECT_EQ(result->errors[0].data.text, "e1");
  EXPECT_EQ(result->errors[1].data.text, "e2");
  ASSERT_EQ(result->warnings.size(), 1u);
  EXPECT_EQ(result->warnings[0].data.text, "w1");
  EXPECT_EQ(result->output_files.size(), 2u);
  EXPECT_EQ(result->outbase, "/out");
}

}  // namespace
}  // namespace tolvik::options
