#pragma once
// Copying a file's bytes between two open descriptors without passing them
// through user memory where the kernel can avoid it.
#include <cstdint>

#include "global/result.h"

namespace tolvik::options {

// Clones `src` into `dst` (FICLONE) where the file system shares blocks;
// else copies with copy_file_range; else with pread/pwrite. Each way copies
// from offset 0 until the source ends. Fewer bytes than `expected` (the
// source's size when the copy began) is PartialWrite, never success.
Status copyFileData(int src, int dst, uint64_t expected);

// The two copying ways on their own, for when cloning is not possible. Both
// return the number of bytes copied. copyByKernel sets `unsupported` and
// copies nothing when the kernel cannot copy between these two files.
Result<uint64_t> copyByKernel(int src, int dst, bool& unsupported);
Result<uint64_t> copyByReadWrite(int src, int dst);

}  // namespace tolvik::options
