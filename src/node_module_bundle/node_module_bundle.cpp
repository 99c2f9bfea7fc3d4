#include "node_module_bundle/node_module_bundle.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "global/output.h"

namespace tolvik::node_module_bundle {

namespace {

thread_local uint8_t jsbundle_prefix[kCodeStart];

ssize_t readRetrying(int fd, void* buf, size_t len) {
  for (;;) {
    ssize_t n = ::read(fd, buf, len);
    if (n >= 0 || errno != EINTR) return n;
  }
}


}  // namespace

Status NodeModuleBundle::printBundle(int in_fd, int out_fd) {
  // The copy reads the file front to back; tell the kernel so (failures
  // change nothing).
  (void)::posix_fadvise(in_fd, 0, 0, POSIX_FADV_SEQUENTIAL);

  ssize_t got = readRetrying(in_fd, jsbundle_prefix, kCodeStart);
  if (got < 0) return errorFromErrno(errno);
  if (got < static_cast<ssize_t>(kCodeStart)) return Error::JSBundleBadHeaderTooShort;

  // Only a bundle is printed: any other file would pour its bytes onto
  // standard output and end as a success. So the first line, the line feed
  // after the code length and the code length against the file's size are
  // checked before anything is written.
  if (std::memcmp(jsbundle_prefix, kFirstLine.data(), kFirstLine.size()) != 0 || jsbundle_prefix[kCodeStart - 1] != '\n')
    return Error::JSBundleBadHeader;
  const uint8_t* len_bytes = jsbundle_prefix + kCodeLengthOffset;
  int64_t remaining = int64_t(len_bytes[0]) | int64_t(len_bytes[1]) << 8 | int64_t(len_bytes[2]) << 16 |
                      int64_t(len_bytes[3]) << 24;
  struct stat st {};
  if (::fstat(in_fd, &st) != 0) return errorFromErrno(errno);
  if (!S_ISREG(st.st_mode) || remaining > int64_t(st.st_size) - int64_t(kCodeStart)) return Error::JSBundleCodePastEnd;

  uint8_t buf[4096];
  while (remaining > 0) {
    ssize_t n = readRetrying(in_fd, buf, sizeof buf);
    // A read error ends the copy as the end of the file would.
    if (n <= 0) break;
    size_t take = static_cast<size_t>(n) < static_cast<uint64_t>(remaining) ? static_cast<size_t>(n)
                                                                               : static_cast<size_t>(remaining);
    // A short write is completed, so the copy never silently drops bytes.
    if (!global::writeAll(out_fd, std::string_view(reinterpret_cast<const char*>(buf), take)))
      return errorFromErrno(errno);
    remaining -= n;
  }
  return {};
}

}  // namespace tolvik::node_module_bundle
