/*
 * Copies the bytes of one open file into another by the cheapest way that works. copyFileData
 * tries a clone, then copyByKernel, and turns to copyByReadWrite only when the kernel way reports
 * unsupported; its other errors go straight back to the caller. Both loops pass explicit offsets,
 * so the descriptors' own file positions are neither used nor moved. Nothing here truncates dst.
 */
#include "options/file_copy.h"

#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>

namespace tolvik::options {

Result<uint64_t> copyByKernel(int src, int dst, bool& unsupported) {
  unsupported = false;
  off64_t in_off = 0;
  off64_t out_off = 0;
  uint64_t total = 0;
  while (true) {
    // Asks for at most 1 GiB a turn and may get less. The call advances both offsets itself, so
    // the loop only has to add up n.
    ssize_t n = copy_file_range(src, &in_off, dst, &out_off, size_t{1} << 30, 0);
    if (n < 0) {
      if (errno == EINTR) continue;
      // These mean "not between these two files", known before any byte moves.
      if (total == 0 && (errno == EXDEV || errno == ENOSYS || errno == EINVAL || errno == EOPNOTSUPP)) {
        // This returns success with 0 bytes, so the flag must be checked before the count is
        // believed.
        unsupported = true;
        return uint64_t{0};
      }
      return errorFromErrno(errno);
    }
    if (n == 0) return total;
    total += static_cast<uint64_t>(n);
  }
}

Result<uint64_t> copyByReadWrite(int src, int dst) {
  std::array<char, 64 * 1024> chunk;
  off_t offset = 0;
  uint64_t total = 0;
  while (true) {
    ssize_t n = pread(src, chunk.data(), chunk.size(), offset);
    if (n < 0) {
      if (errno == EINTR) continue;
      return errorFromErrno(errno);
    }
    if (n == 0) return total;
    ssize_t written = 0;
    // pwrite may take only part of a chunk: with n = 65536 and w = 40000, the next turn writes the
    // remaining 25536 bytes at offset + 40000.
    while (written < n) {
      ssize_t w = pwrite(dst, chunk.data() + written, static_cast<size_t>(n - written), offset + written);
      if (w < 0) {
        if (errno == EINTR) continue;
        return errorFromErrno(errno);
      }
      // A write of 0 bytes would leave written unchanged and repeat forever.
      if (w == 0) return Error::PartialWrite;
      written += w;
    }
    offset += n;
    total += static_cast<uint64_t>(n);
  }
}

Status copyFileData(int src, int dst, uint64_t expected) {
  if (ioctl(dst, FICLONE, src) == 0) {
    // A successful clone gives no byte count, so the size of dst is compared instead.
    struct stat st {};
    if (fstat(dst, &st) != 0) return errorFromErrno(errno);
    if (static_cast<uint64_t>(st.st_size) < expected) return Error::PartialWrite;
    return {};
  }
  bool unsupported = false;
  auto copied = copyByKernel(src, dst, unsupported);
  TOLVIK_TRY(copied);
  if (unsupported) {
    copied = copyByReadWrite(src, dst);
    TOLVIK_TRY(copied);
  }
  if (*copied < expected) return Error::PartialWrite;
  return {};
}

}  // namespace tolvik::options
