#pragma once
// Turns the parsed command line into the transform-options record: settles
// the working directory, reads the tsconfig override, splits defines and
// loaders, checks the words given to --resolve, --platform and
// --jsx-runtime, and fills in the default output directory.
#include <string>
#include <string_view>
#include <vector>

#include "api/schema.h"
#include "clap/clap.h"
#include "global/result.h"

namespace tolvik::cli {

// Memory the record borrows from; it lives as long as the record.
struct ArgumentStorage {
  std::string working_dir;
  std::string tsconfig_override;
  std::string output_dir;
  std::string public_dir;
  std::vector<std::string_view> define_keys, define_values, loader_keys, external, entry_points, inject,
      main_fields, extension_order;
  std::vector<api::Loader> loader_values;
};

struct KeyValue {
  std::string_view key;
  std::string_view value;
};

// Splits at the first ":" or "=", whichever comes first; InvalidSeparator
// when there is neither.
Result<KeyValue> splitKeyValue(std::string_view item);

// "automatic" gives automatic; "classic" and "fallback" give classic.
Result<api::JSXRuntime> resolveJsxRuntime(std::string_view word);

// The record, or an error. Errors that were already reported to the user
// in full come back as ParseErrorAlreadyLogged (the run then ends with
// status 1 and no further line).
Result<api::TransformOptions> toTransformOptions(const clap::ParseResult& args, ArgumentStorage& storage,
                                                 int stderr_fd);

}  // namespace tolvik::cli
