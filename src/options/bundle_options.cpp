/*
 * Turns the API record into BundleOptions, filling in defaults and letting the user's values win.
 * The order matters: the platform is settled before the external modules and output extensions
 * that depend on it, and serve mode comes late because it overrides the resolve mode. Directories
 * are opened last, so no error is returned once a descriptor is open. Bad input comes back as an
 * error, a missing public folder only warns, and other failures to open a directory end the
 * process.
 */
#include "options/bundle_options.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>

#include "defines/defines.h"
#include "global/output.h"

namespace tolvik::options {

namespace {

// The names the mkdir message uses; anything not listed is Unexpected.
std::string_view mkdirErrorName(int err) {
  switch (err) {
    case EACCES:
    case EPERM: return "AccessDenied";
    case ENOENT: return "FileNotFound";
    case ENOMEM: return "SystemResources";
    case EEXIST: return "PathAlreadyExists";
    case ENOTDIR: return "NotDir";
    case ENOSPC: return "NoSpaceLeft";
    case EROFS: return "ReadOnlyFileSystem";
    case EMLINK: return "LinkQuotaExceeded";
    case ELOOP: return "SymLinkLoop";
    case ENAMETOOLONG: return "NameTooLong";
    case EDQUOT: return "DiskQuota";
    default: return "Unexpected";
  }
}

// O_DIRECTORY makes a regular file fail here instead of being handed out as a directory; O_CLOEXEC
// keeps the descriptor out of programs the process executes.
int openDir(const std::string& path) { return openat(AT_FDCWD, path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); }

Result<std::string> currentWorkingDir() {
  char buf[PATH_MAX];
  if (getcwd(buf, sizeof buf) == nullptr) {
    // getcwd gives ENOENT when the current directory has been removed, which gets an error of its
    // own.
    if (errno == ENOENT) return Error::CurrentWorkingDirectoryUnlinked;
    return errorFromErrno(errno);
  }
  return std::string(buf);
}

Status openPublicDir(BundleOptions& options, const api::TransformOptions& transform, const fs::FileSystem& fs) {
  std::string_view name = transform.public_dir.value_or("public");
  auto abs = fs.absAlloc({name});
  TOLVIK_TRY(abs);
  options.public_dir = std::move(*abs);
  int fd = openDir(options.public_dir);
  if (fd >= 0) {
    options.public_dir_handle = fd;
    return {};
  }
  // Saved at once, since the calls below may overwrite errno.
  int err = errno;
  if (err == ENOENT) {
    bool named = transform.public_dir.has_value() && !transform.public_dir->empty();
    if (named || faccessat(AT_FDCWD, "static", F_OK, 0) == 0) {
      global::Output::printError(
          "warn: \"public\" folder missing. If you want to use \"static\" as the public folder, pass "
          "--public-dir=\"static\".");
    } else {
      global::Output::printError(
          "warn: \"public\" folder missing. If there are external assets used in your project, pass "
          "--public-dir=\"public-folder-name\"");
    }
    // Building goes on without the folder: the flag is off and the handle stays empty.
    options.public_dir_enabled = false;
    return {};
  }
  if (err == EACCES || err == EPERM) {
    global::Output::printError(
        "error: access denied when trying to open public_dir: \"{}\".\nPlease re-open Tolvik with access to this "
        "folder or pass a different folder via \"--public-dir\". Note: --public-dir is relative to --cwd (or the "
        "process' current working directory).\n\nThe public folder is where static assets such as images, fonts, "
        "and .html files go.",
        options.public_dir);
    std::exit(1);
  }
  global::Output::printError("error: \"{}\" when accessing public folder: \"{}\"", errorName(errorFromErrno(err)),
                             options.public_dir);
  std::exit(1);
}

}  // namespace

int openOutputDir(std::string_view path_view) {
  std::string path(path_view);
  // Paths of 1024 bytes or more are refused before any system call is made.
  if (path.size() > 1023) {
    global::Output::printError("error: Unable to mkdir \"{}\": \"{}\"\n", path, "NameTooLong");
    std::exit(1);
  }
  // Opening first lets an existing directory skip mkdir. A regular file fails to open and then
  // fails mkdir with EEXIST, so it is reported as PathAlreadyExists.
  int fd = openDir(path);
  if (fd >= 0) return fd;
  if (mkdir(path.c_str(), 0755) != 0) {
    global::Output::printError("error: Unable to mkdir \"{}\": \"{}\"\n", path, mkdirErrorName(errno));
    std::exit(1);
  }
  fd = openDir(path);
  if (fd < 0) {
    global::Output::printError("error: Unable to open \"{}\": \"{}\"\n", path, errorName(errorFromErrno(errno)));
    std::exit(1);
  }
  return fd;
}

Result<BundleOptions> BundleOptions::fromApi(const fs::FileSystem& fs, logger::Log& log,
                                             const api::TransformOptions& transform) {
  BundleOptions options;
  options.log = &log;

  // Loaders: the user's first, then every default whose extension is free.
  options.loaders.reserve(transform.loader_keys.size() + std::size(kDefaultLoaders));
  // Stops at the shorter list; when a key is given twice, the later value wins.
  for (size_t i = 0; i < transform.loader_keys.size() && i < transform.loader_values.size(); i++) {
    options.loaders.insert_or_assign(transform.loader_keys[i], loaderFromApi(transform.loader_values[i]));
  }
  // emplace leaves existing keys alone, so a user's ".js" loader survives the default one.
  for (const DefaultLoader& entry : kDefaultLoaders) options.loaders.emplace(entry.ext, entry.loader);

  // Defines: any user define at all replaces the default NODE_ENV one.
  StringMap raw_defines = stringHashMapFromArrays(transform.define_keys, transform.define_values);
  // The inner quotes are part of the value: it is parsed as an expression and has to give a
  // string.
  if (transform.define_keys.empty()) raw_defines.emplace("process.env.NODE_ENV", "\"development\"");
  auto parsed_defines = defines::DefineData::from_input(raw_defines, log);
  TOLVIK_TRY(parsed_defines);

  auto cwd = currentWorkingDir();
  TOLVIK_TRY(cwd);

  std::string_view output_dir_name = transform.output_dir.value_or("out");
  options.resolve_mode = transform.resolve.value_or(api::ResolveMode::dev);

  auto define = defines::Define::init(std::move(*parsed_defines));
  TOLVIK_TRY(define);
  options.define = std::make_shared<const defines::Define>(std::move(*define));

  // A relative name is resolved against the process's directory, not the file system's top-level
  // one; an absolute name stands as it is.
  auto output_dir = fs.absAlloc({*cwd, output_dir_name});
  TOLVIK_TRY(output_dir);
  options.output_dir = std::move(*output_dir);
  options.platform =
      transform.platform == api::Platform::node ? Platform::node : Platform::browser;
  options.write = transform.write.value_or(false);
  // The span and string_view fields only refer to their data, so the storage behind the record
  // must outlive the options.
  options.entry_points = transform.entry_points;

  if (transform.public_url) {
    options.public_url = *transform.public_url;
    options.import_path_style = ImportPathStyle::public_url;
  }
  if (transform.jsx) {
    auto pragma = Pragma::fromApi(*transform.jsx);
    TOLVIK_TRY(pragma);
    options.jsx = *pragma;
  }
  if (!transform.extension_order.empty()) options.extension_order = transform.extension_order;
  if (transform.platform) {
    options.platform = *transform.platform == api::Platform::browser ? Platform::browser : Platform::node;
    options.main_fields = mainFields(options.platform);
  }
  // Comes after the public URL step so that node wins: node with "/pub/" keeps the URL but ends
  // with relative_node.
  if (options.platform == Platform::node) options.import_path_style = ImportPathStyle::relative_node;
  // Must follow the platform step, which would otherwise replace the user's list.
  if (!transform.main_fields.empty()) options.main_fields = transform.main_fields;

  // Needs the final platform: node brings its own externals, such as "fs".
  options.external = ExternalModules::init(fs.top_level_dir, transform.external, log, options.platform);
  options.out_extensions = outExtensions(options.platform);

  if (transform.serve.value_or(false)) {
    options.serve = true;
    options.versioned_imports = true;
    // Replaces whatever resolve mode the user asked for.
    options.resolve_mode = api::ResolveMode::lazy;
    TOLVIK_TRY(openPublicDir(options, transform, fs));
  }
  // The handle is a plain int that BundleOptions does not close; whoever holds the options has to.
  if (options.write && !options.output_dir.empty()) options.output_dir_handle = openOutputDir(options.output_dir);
  return options;
}

}  // namespace tolvik::options
