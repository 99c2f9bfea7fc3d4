#pragma once
// Reading node_modules.jsbundle back: its code region (the runtime module and
// every module's code) copied to another descriptor. The header after the
// code is not read.
#include <cstdint>
#include <string_view>

#include "global/result.h"

namespace tolvik::node_module_bundle {

// The layout's fixed prefix: the first line, the code length at offset 23
// (u32 little-endian) and a line feed; the code starts at byte 28.
inline constexpr uint32_t kCodeLengthOffset = 23;
inline constexpr uint32_t kCodeStart = 28;
inline constexpr std::string_view kFirstLine = "#!/usr/bin/env tolvik\n\n";

struct NodeModuleBundle {
  // Copies code-length bytes from byte 28 of `in_fd` to `out_fd` (fewer when
  // the file shrinks while it is read). Nothing is written for a file that
  // is no bundle: JSBundleBadHeaderTooShort when it is shorter than its
  // 28-byte prefix, JSBundleBadHeader when its first line (or the line feed
  // at byte 27) is not the bundle's, JSBundleCodePastEnd when its code
  // length runs past its end. A write error is returned.
  static Status printBundle(int in_fd, int out_fd);
};

}  // namespace tolvik::node_module_bundle
