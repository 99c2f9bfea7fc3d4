#pragma once
// Reading node_modules.jsbundle back: its code region (the runtime module and
// every module's code) copied to another descriptor. The header after the
// code is not read.
#include <cstdint>

#include "global/result.h"

namespace tolvik::node_module_bundle {

// The layout's fixed prefix: the first line, the code length at offset 23
// (u32 little-endian) and a line feed; the code starts at byte 28.
inline constexpr uint32_t kCodeLengthOffset = 23;
inline constexpr uint32_t kCodeStart = 28;

struct NodeModuleBundle {
  // Copies code-length bytes from byte 28 of `in_fd` to `out_fd` (fewer when
  // the file ends first). JSBundleBadHeaderTooShort when the file is shorter
  // than its 28-byte prefix; a write error is returned.
  static Status printBundle(int in_fd, int out_fd);
};

}  // namespace tolvik::node_module_bundle
