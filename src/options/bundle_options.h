#pragma once
// The resolved build configuration of a Bundler: what the resolver, the
// linker and the development server read instead of the raw API record.
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "api/schema.h"
#include "fs/fs.h"
#include "global/result.h"
#include "logger/logger.h"
#include "options/external_modules.h"
#include "options/loader.h"
#include "options/pragma.h"

namespace tolvik::defines {
struct Define;
}

namespace tolvik::options {

struct BundleOptions {
  // Built once per configuration and shared by every copy of the options.
  std::shared_ptr<const defines::Define> define;
  LoaderMap loaders;  // extension with its dot
  Pragma jsx;
  std::string_view public_url;
  std::string public_dir = "public";  // absolute once serve mode set it up
  bool public_dir_enabled = true;
  std::string output_dir;  // absolute
  std::optional<int> output_dir_handle;
  std::optional<int> public_dir_handle;
  bool write = false;
  bool serve = false;
  // Adds "?v=" versions to rewritten import paths; set only in serve mode.
  bool versioned_imports = false;
  api::ResolveMode resolve_mode = api::ResolveMode::dev;
  Platform platform = Platform::browser;
  // The platform's static list unless the user gave main fields, so that a
  // reader can tell the two apart by identity.
  std::span<const std::string_view> main_fields = kBrowserMainFields;
  logger::Log* log = nullptr;
  ExternalModules external;
  std::span<const std::string_view> entry_points;
  std::span<const std::string_view> extension_order = kExtensionOrder;
  StringMap out_extensions;
  ImportPathStyle import_path_style = ImportPathStyle::relative;

  // Builds the options from the API record; paths are made absolute with
  // the file system facade. Opens the public directory in serve mode and the
  // output directory when writing; failures to open them print their
  // message and end the process.
  static Result<BundleOptions> fromApi(const fs::FileSystem& fs, logger::Log& log,
                                       const api::TransformOptions& transform);
};

// Opens the absolute directory, creating it (one level, mode 0755) when it
// cannot be opened. Prints "error: Unable to mkdir ..." or "error: Unable to
// open ..." and ends the process with status 1 on failure.
int openOutputDir(std::string_view path);

}  // namespace tolvik::options
