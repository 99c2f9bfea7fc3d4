#pragma once
// What a build produced: one record per output file, and the result of a
// whole build with the log's errors and warnings.
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "fs/path.h"
#include "global/result.h"
#include "logger/logger.h"
#include "options/loader.h"

namespace tolvik::resolver {
struct Result;
}

namespace tolvik::options {

struct FileOperation {
  std::string_view pathname;
  int32_t fd = 0;   // an open descriptor of pathname; 0 or less: none
  int32_t dir = 0;  // a directory descriptor; 0: none
  bool is_tmpdir = false;
};

struct OutputFile {
  enum class Kind : uint8_t { written = 0, copy = 1, nothing = 2, in_memory = 3, pending = 4 };

  Loader loader = Loader::jsx;
  fs::Path input;
  // The value of the kind: file for written and copy, bytes for in_memory,
  // pending for pending.
  FileOperation file;
  std::string_view bytes;
  std::shared_ptr<const resolver::Result> pending;
  Kind kind = Kind::nothing;
  uint64_t size = 0;

  // A copy of the open file at `path`, of `size` bytes, with the file loader.
  static OutputFile initFile(int32_t fd, std::string_view path, uint64_t size);

  // Copies this copy-kind file to `rel_path` inside the directory `dir_fd`,
  // by clone when the file system can, else by the kernel's copy, else by
  // read and write. Refuses a destination that leaves the directory (an
  // absolute path or a ".." segment: BadPathName) or that is the source file
  // itself (PathAlreadyExists). Copying fewer bytes than the source holds is
  // PartialWrite. A relative pathname marked is_tmpdir is read from the
  // temporary directory (fs::tmpdir_path). Both descriptors are closed
  // afterwards when the process is near its open-file limit (as the file
  // system facade recorded it); a closed fd of this record is reset to 0.
  Status copyTo(std::string_view rel_path, int32_t dir_fd);
};

struct TransformResult {
  std::vector<logger::Msg> errors;
  std::vector<logger::Msg> warnings;
  std::vector<OutputFile> output_files;
  std::string_view outbase;

  // Errors and warnings of the log in log order; other kinds are left out.
  static Result<TransformResult> init(std::string_view outbase, std::vector<OutputFile> output_files,
                                      const logger::Log& log);
};

}  // namespace tolvik::options
