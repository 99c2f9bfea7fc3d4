#include "cli/transform_mode.h"

namespace tolvik::cli {

// Until the parser is in, the transform road reports that it is missing.
Result<uint8_t> runTransform(const api::TransformOptions&, logger::Log&, int, int, __int128) {
  return Error::NotSupported;
}

}  // namespace tolvik::cli
