#pragma once
// The module resolver: from the directory of an importing file and an import
// path as written, the file it names, an external module, or a data URL.
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <unordered_map>
#include <string>
#include <string_view>

#include "fs/path.h"
#include "global/result.h"
#include "logger/logger.h"
#include "options/pragma.h"
#include "resolver/data_url.h"
#include "resolver/debug_logs.h"
#include "resolver/dir_info.h"
#include "resolver/dir_listing.h"
#include "resolver/resolver_options.h"

namespace tolvik::resolver {

struct PathPair {
  fs::Path primary;
  // The "main" file of a package entered through "module", for require.
  std::optional<fs::Path> secondary;
};

struct Result {
  PathPair path_pair;
  options::Pragma jsx;  // always the defaults
  bool is_external = false;
  bool is_from_node_modules = false;
  std::optional<CaseDifference> different_case;
  std::optional<std::string_view> package_json_name;
  std::optional<std::string_view> package_json_version;
  ModuleType module_type = ModuleType::unknown;
  uint32_t dirname_fd = 0;
  // Externals and data URLs keep the import path as written; the result owns
  // that text, so it stays valid wherever the result is copied.
  std::shared_ptr<const std::string> owned_text;
};

struct FileLoadResult {
  std::string_view path;  // pooled
  std::optional<CaseDifference> different_case;
  uint32_t dirname_fd = 0;
};

struct LoadResult {
  PathPair path_pair;
  uint32_t dirname_fd = 0;
  std::optional<std::string_view> package_json_version;
  std::optional<std::string_view> package_json_name;
  std::optional<CaseDifference> different_case;
};

// The answer of a "browser" map lookup: no entry, disabled (an empty
// replacement) or a replacement path.
using BrowserMapAnswer = std::optional<std::string>;

class NewResolver {
 public:
  // cache_files: configuration files are read through the contents cache
  // (build, scan); without it they are read from disk and plain files under
  // node_modules are tagged with their package (serve, pack).
  NewResolver(ResolverOptions opts, ResolverFS& fs, DirInfoCache& dir_cache, logger::Log& log, bool cache_files);
  // A Bundler's resolver: its own copy of the build options, the process's
  // facade and contents cache, and the process-wide directory records.
  NewResolver(const options::BundleOptions& opts, fs::FileSystem& facade, cache::Fs& contents, logger::Log& log,
              bool cache_files);
  NewResolver(const NewResolver&) = delete;
  NewResolver& operator=(const NewResolver&) = delete;

  tolvik::Result<Result> resolve(std::string_view source_dir, std::string_view import_path, ImportKind kind);

  // The record of a directory, building it and its missing ancestors. None
  // when the directory does not exist or cannot be read.
  tolvik::Result<DirInfo*> dirInfoCached(std::string_view path);

  void setLog(logger::Log& log) { log_ = &log; }
  logger::Log& log() { return *log_; }
  int64_t elapsed() const { return elapsed_; }  // nanoseconds spent in resolve
  const ResolverOptions& opts() const { return opts_; }

  // Exposed for tests of the individual steps.
  std::optional<Result> resolveWithoutSymlinks(std::string_view source_dir, std::string_view import_path,
                                               ImportKind kind);
  // directory_only: the import named a directory ("./dir/", "." or ".."),
  // so no file beside it is tried.
  std::optional<LoadResult> loadAsFileOrDirectory(std::string_view path, ImportKind kind, bool directory_only = false);
  std::optional<FileLoadResult> loadAsFile(std::string_view path);
  BrowserMapAnswer checkBrowserMap(const PackageJSON& pkg, std::string_view path);
  std::optional<LoadResult> matchTSConfigPaths(const TSConfigJSON& tsconfig, std::string_view path, ImportKind kind);

 private:
  std::optional<LoadResult> resolveWithoutRemapping(DirInfo& dir, std::string_view import_path, ImportKind kind,
                                                    bool& from_node_modules);
  std::optional<LoadResult> loadNodeModules(std::string_view import_path, ImportKind kind, DirInfo& dir);
  std::optional<LoadResult> loadAsIndex(DirInfo& dir, std::string_view path);
  std::optional<LoadResult> loadAsIndexWithBrowserRemapping(DirInfo& dir, std::string_view path);
  std::optional<LoadResult> loadFromMainField(std::string_view path, DirInfo& dir, std::string_view field_value,
                                              std::string_view field_name);
  void tagWithPackage(LoadResult& result);
  Result toResult(const LoadResult& found, bool from_node_modules);
  Result finish(const LoadResult& found, bool from_node_modules, ImportKind kind);
  Result externalResult(std::string_view text, ModuleType module_type, std::string_view ns = "file");
  DirInfo* browserScopeOf(const DirInfo& dir);
  DirInfo* dirInfoForFile(std::string_view path);
  void flushDebugLogs(bool succeeded);

  // The cached record at the index; in serve mode described again first when
  // its directory changed since it was listed.
  DirInfo* refreshedAt(IndexType index);
  DirInfo dirInfoUncached(std::string_view path, DirEntry& listing, IndexType own_index, DirInfo* parent,
                          IndexType parent_index, uint32_t handle);
  const PackageJSON* readPackageJSON(std::string_view dir, const Entry& file, uint32_t handle);
  const TSConfigJSON* readTSConfigJSON(std::string_view dir, const Entry& file, uint32_t handle);
  std::optional<logger::Source> readConfigFile(std::string_view dir, const Entry& file, uint32_t handle, bool is_tsconfig);

  LoadResult fromFile(const FileLoadResult& file);
  std::string_view pooled(std::string_view text) { return fs_->poolFile(text); }

  ResolverOptions opts_;
  std::unique_ptr<ResolverFS> owned_fs_;
  ResolverFS* fs_;
  DirInfoCache* dir_cache_;
  logger::Log* log_;
  bool cache_files_;
  // What a relative import found, by the absolute path it names, the kind
  // of import and whether it names a directory: many files of a directory
  // import the same sibling. Only where listings never change (cache_files_)
  // and no notes are taken.
  global::TextMap<Result> relative_found_;
  std::optional<DebugLogs> debug_logs_;
  int64_t elapsed_ = 0;
  std::mutex mutex_;  // held for the whole search of one resolve call
};

}  // namespace tolvik::resolver
