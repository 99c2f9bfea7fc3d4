/*
 * Finds what an import path names, starting from the importing file's directory. resolve first
 * answers what needs no search, namely external patterns, web addresses and data URLs, then takes
 * mutex_ and hands the rest to resolveWithoutSymlinks. That splits absolute, relative and bare
 * paths, which go to loadAsFileOrDirectory directly or by way of loadNodeModules and
 * matchTSConfigPaths. Relative and ordinary bare hits then pass through finish, which applies the
 * package's "browser" map. Debug notes opened at the start of resolve are flushed before it
 * returns.
 */
#include "resolver/resolver.h"

#include <time.h>

#include <array>
#include <cstring>
#include <span>

#include "resolver/path_util.h"
#include "resolver/resolve_path.h"

namespace tolvik::resolver {

namespace {

// Wall-clock time as one count of nanoseconds, so 2 seconds and 5 nanoseconds give 2000000005. The
// seconds are widened to 64 bits before they are multiplied. A failed reading gives 0.
int64_t nowNs() {
  struct timespec ts;
  if (clock_gettime(CLOCK_REALTIME, &ts) != 0) return 0;
  return static_cast<int64_t>(ts.tv_sec) * 1000000000 + ts.tv_nsec;
}

// The slash is part of the test, so a name such as ".bin" or "..." stays a bare path.
bool isRelative(std::string_view p) {
  return p == "." || p == ".." || p.starts_with("./") || p.starts_with("../");
}

// A path that can only name a directory, as Node reads it: "./dir/", ".",
// "..", and any path ending in "/." or "/..".
bool namesDirectory(std::string_view p) {
  return p.ends_with("/") || p == "." || p == ".." || p.ends_with("/.") || p.ends_with("/..");
}

bool isCssKind(ImportKind k) { return k == ImportKind::at || k == ImportKind::at_conditional || k == ImportKind::url; }

}  // namespace

// The file system, directory cache and log are kept as pointers, so they must outlive the
// resolver.
NewResolver::NewResolver(ResolverOptions opts, ResolverFS& fs, DirInfoCache& dir_cache, logger::Log& log,
                         bool cache_files)
    : opts_(std::move(opts)), fs_(&fs), dir_cache_(&dir_cache), log_(&log), cache_files_(cache_files) {}

// fs_ is read from owned_fs_, which works because the class declares owned_fs_ first and members
// are initialised in the order of declaration, not of this list. Swapping the two declarations
// would make fs_ read a pointer that is not set yet.
NewResolver::NewResolver(const options::BundleOptions& opts, fs::FileSystem& facade, cache::Fs& contents,
                         logger::Log& log, bool cache_files)
    : opts_(resolverOptionsFrom(opts)),
      owned_fs_(std::make_unique<ResolverFS>(facade, contents)),
      fs_(owned_fs_.get()),
      dir_cache_(&DirInfoCache::instance()),
      log_(&log),
      cache_files_(cache_files) {}

// Sends the collected notes as one message, with a kind that tells success from failure, and then
// drops them, so the next resolve starts with none. Without notes it does nothing, which lets
// callers call it on any way out.
void NewResolver::flushDebugLogs(bool succeeded) {
  if (!debug_logs_) return;
  if (!succeeded || log_->level == 0) {
    logger::Msg msg;
    msg.kind = succeeded ? logger::Kind::verbose : logger::Kind::debug;
    msg.data.text = debug_logs_->what;
    debug_logs_->notes.shrink_to_fit();
    msg.notes = std::move(debug_logs_->notes);
    (void)log_->addMsg(std::move(msg));
  }
  debug_logs_.reset();
}

Result NewResolver::externalResult(std::string_view text, ModuleType module_type, std::string_view ns) {
  Result r;
  // The path is built over the owned string and not over text, which may view a stack buffer such
  // as the joined path in resolveWithoutSymlinks. Behind the shared pointer the characters stay at
  // one address when the result is copied or moved.
  r.owned_text = std::make_shared<const std::string>(text);
  r.path_pair.primary = fs::Path::initWithNamespace(*r.owned_text, ns);
  r.module_type = module_type;
  return r;
}

tolvik::Result<Result> NewResolver::resolve(std::string_view source_dir, std::string_view import_path,
                                            ImportKind kind) {
  int64_t start = nowNs();
  // The destructor adds the time on whichever return is taken. Waiting for mutex_ counts too.
  struct AddElapsed {
    int64_t start;
    int64_t& elapsed;
    ~AddElapsed() { elapsed += nowNs() - start; }
  } add_elapsed{start, elapsed_};

  if (log_->level == 0) debug_logs_.emplace();

  bool external = false;
  bool skip_to_dir_check = false;
  for (const auto& p : opts_.external.patterns) {
    // The length is tested because prefix and suffix must not share characters. With "ab" and "ba"
    // the path needs four: "aba" starts with one and ends with the other, yet does not match.
    if (import_path.size() >= p.prefix.size() + p.suffix.size() && import_path.starts_with(p.prefix) &&
        import_path.ends_with(p.suffix)) {
      external = true;
      break;
    }
  }
  // In a stylesheet "#mark" points into a document and names no file to look for. The empty path
  // is tested first, since front() may not be called on it.
  if (!external && isCssKind(kind)) {
    if (import_path.empty()) skip_to_dir_check = true;
    else if (import_path.front() == '#') external = true;
  }
  if (!external && !skip_to_dir_check) {
    // "//" has to be caught here, because resolveWithoutSymlinks would read "//host/x" as an
    // absolute file path.
    if (import_path.starts_with("http://") || import_path.starts_with("https://") || import_path.starts_with("//")) {
      external = true;
    } else if (import_path.size() < 2) {
      // Fewer than two characters cannot form a data URL, so parsing is skipped and a path such as
      // "." goes on to the search.
      skip_to_dir_check = true;
    }
  }
  if (external) {
    if (debug_logs_) debug_logs_->addNote("Marking this path as implicitly external");
    flushDebugLogs(true);
    Result r = externalResult(import_path, ModuleType::esm);
    r.is_external = true;
    return r;
  }

  if (!skip_to_dir_check) {
    if (auto url = DataURL::parse(import_path)) {
      // A data URL holds its own content, so nothing is searched; with an unsupported type it is
      // handed on as external.
      bool known = url->decode_mime_type() != MimeType::unsupported;
      if (debug_logs_) {
        debug_logs_->addNote(known ? "Putting this path in the \"dataurl\" namespace"
                                   : "Marking this \"dataurl\" as external");
      }
      flushDebugLogs(true);
      Result r = externalResult(import_path, ModuleType::unknown, "dataurl");
      r.is_external = !known;
      return r;
    }
  }

  // Tested only now, because externals and data URLs need no directory and still succeed without
  // one.
  if (source_dir.empty()) {
    if (debug_logs_) debug_logs_->addNote("Cannot resolve this path without a directory");
    flushDebugLogs(false);
    return Error::MissingResolveDir;
  }

  std::optional<Result> found;
  {
    // Covers the whole search, which reads and fills relative_found_. The mutex is not recursive,
    // so nothing reached from here may call resolve again. The block ends before the notes are
    // flushed.
    std::lock_guard<std::mutex> lock(mutex_);
    found = resolveWithoutSymlinks(source_dir, import_path, kind);
  }
  flushDebugLogs(found.has_value());
  if (!found) return Error::ModuleNotFound;
  return std::move(*found);
}

// Copies what the load found. module_type stays unknown here and is filled in by finish, so
// results that skip finish keep it unknown.
Result NewResolver::toResult(const LoadResult& found, bool from_node_modules) {
  Result r;
  r.path_pair = found.path_pair;
  r.different_case = found.different_case;
  r.dirname_fd = found.dirname_fd;
  r.package_json_name = found.package_json_name;
  r.package_json_version = found.package_json_version;
  r.is_from_node_modules = from_node_modules;
  return r;
}

// Returns a scope only when it has a package.json, so callers use scope->package_json without a
// test of their own.
DirInfo* NewResolver::browserScopeOf(const DirInfo& dir) {
  DirInfo* scope = dir_cache_->at(dir.enclosing_browser_scope);
  return scope != nullptr && scope->package_json != nullptr ? scope : nullptr;
}

// A failed lookup and a directory that does not exist both come back as null, so callers need one
// test.
DirInfo* NewResolver::dirInfoForFile(std::string_view path) {
  std::string_view dir = parentDir(path);
  if (dir.empty()) return nullptr;
  auto info = dirInfoCached(dir);
  return info.ok() ? *info : nullptr;
}

// Completes a hit from the package.json around the file: its module type, its name and version
// where the load left them open, and its "browser" map. The primary and secondary paths are looked
// up separately, as each may have its own entry. When both have a scope, the secondary's module
// type is the one that stays.
Result NewResolver::finish(const LoadResult& found, bool from_node_modules, ImportKind kind) {
  Result r = toResult(found, from_node_modules);
  auto adjust = [&](fs::Path& path) {
    DirInfo* dir = dirInfoForFile(path.text);
    if (dir == nullptr) return;
    DirInfo* scope = browserScopeOf(*dir);
    if (scope == nullptr) return;
    const PackageJSON& pkg = *scope->package_json;
    r.module_type = pkg.module_type;
    if (!r.package_json_name) r.package_json_name = std::string_view(pkg.name);
    if (!r.package_json_version) r.package_json_version = std::string_view(pkg.version);
    BrowserMapAnswer answer = checkBrowserMap(pkg, relativePath(scope->abs_path, path.text));
    if (!answer) return;
    // A disabled file keeps its path text and is only marked, so the result still names it.
    if (answer->empty()) {
      path.is_disabled = true;
      return;
    }
    bool nm = false;
    // The replacement starts from the package's directory and is not passed through finish again.
    // If it cannot be found, the path stays as it was. The nm answer is dropped, so the result's
    // flag still describes the first hit.
    if (auto remapped = resolveWithoutRemapping(*scope, *answer, kind, nm)) path = remapped->path_pair.primary;
  };
  adjust(r.path_pair.primary);
  if (r.path_pair.secondary) adjust(*r.path_pair.secondary);
  return r;
}

std::optional<Result> NewResolver::resolveWithoutSymlinks(std::string_view source_dir, std::string_view import_path,
                                                          ImportKind kind) {
  std::string_view top = fs_->topLevelDir();

  if (!import_path.empty() && import_path.front() == '/') {
    if (debug_logs_) debug_logs_->addNote(fmt::format("The import \"{}\" is being treated as an absolute path", import_path));
    auto dir = dirInfoCached(source_dir);
    // A "paths" pattern may itself begin with a slash, so the mapping gets its turn before the
    // text is taken as a place on disk.
    if (dir.ok() && *dir != nullptr && (*dir)->tsconfig_json != nullptr && !(*dir)->tsconfig_json->paths.empty()) {
      if (auto m = matchTSConfigPaths(*(*dir)->tsconfig_json, import_path, kind)) return toResult(*m, false);
    }
    if (opts_.external.abs_paths.contains(import_path)) {
      if (debug_logs_) debug_logs_->addNoteFmt("The path \"{}\" is marked as external by the user", import_path);
      Result r = externalResult(import_path, ModuleType::unknown);
      r.is_external = true;
      return r;
    }
    // A hit goes through toResult and not finish, so no "browser" map is applied to an absolute
    // import here.
    if (auto f = loadAsFileOrDirectory(import_path, kind, namesDirectory(import_path))) return toResult(*f, false);
    return std::nullopt;
  }

  bool relative = isRelative(import_path);
  if (relative || kind == ImportKind::url) {
    // The joined path and the cache key after it, on the stack: most
    // relative imports are answered from the cache without a string made.
    std::array<char, kMaxPathLength + 3> joined;
    // The join is offered kMaxPathLength bytes of the array, which leaves three free behind the
    // longest result for the end of the cache key.
    auto join = resolve_path::joinAbsStringBuf(top, std::span<char>(joined.data(), kMaxPathLength),
                                               {source_dir, import_path});
    const std::string_view abs = join.ok() ? *join : std::string_view();
    if (opts_.external.abs_paths.contains(abs)) {
      if (debug_logs_) debug_logs_->addNoteFmt("The path \"{}\" is marked as external by the user", abs);
      Result r = externalResult(abs, ModuleType::unknown);
      r.is_external = true;
      return r;
    }
    bool names_dir = namesDirectory(import_path);
    // The "browser" map is asked before the disk, because a package may disable or replace a path
    // where no file exists. When a replacement cannot be found, the path itself is loaded.
    auto find = [&]() -> std::optional<Result> {
      if (DirInfo* dir = dirInfoForFile(abs)) {
        if (DirInfo* scope = browserScopeOf(*dir)) {
          BrowserMapAnswer answer = checkBrowserMap(*scope->package_json, relativePath(scope->abs_path, abs));
          if (answer && answer->empty()) {
            Result r;
            // abs views the array on this stack frame, so the text is pooled before a result that
            // outlives the call refers to it.
            r.path_pair.primary = fs::Path::init(pooled(abs));
            r.path_pair.primary.is_disabled = true;
            return r;
          }
          if (answer) {
            bool nm = false;
            if (auto remapped = resolveWithoutRemapping(*scope, *answer, kind, nm)) return finish(*remapped, nm, kind);
          }
        }
      }
      // finish asks the map again, now with the path of the file that was found, which may differ
      // from abs.
      if (auto f = loadAsFileOrDirectory(abs, kind, names_dir)) return finish(*f, false, kind);
      return std::nullopt;
    };
    // A stylesheet url such as "img/a.png" does not pass isRelative. It is tried beside the
    // importing file first, and a miss goes on to the package search below. A relative import ends
    // in this block, found or not.
    if (!relative) {
      if (auto found = find()) return found;
    } else if (!cache_files_ || debug_logs_) {
      return find();
    } else {
      char* key = joined.data();
      // Source and target can lie in the same array, hence memmove. Text already at the front is
      // not moved, and an abs left empty by a failed join has nothing to copy.
      if (!abs.empty() && abs.data() != key) std::memmove(key, abs.data(), abs.size());
      key[abs.size()] = '\0';
      key[abs.size() + 1] = static_cast<char>(kind);
      // The mark is needed because joining drops the final slash: "./a" and "./a/" give the same
      // abs, but the second may not be answered by a file.
      key[abs.size() + 2] = names_dir ? '/' : '.';
      const std::string_view key_text(key, abs.size() + 3);
      if (auto known = relative_found_.find(key_text); known != relative_found_.end()) return known->second;
      std::optional<Result> found = find();
      // Only hits are stored, so a miss is searched again next time. The key is copied into a
      // string because key_text views the stack.
      if (found) relative_found_.emplace(std::string(key_text), *found);
      return found;
    }
  }

  // Bare paths: a package name, maybe followed by a path inside the package.
  if (!opts_.external.node_modules.empty()) {
    std::string_view candidate = import_path;
    // Tries the whole path and then each shorter one: "pkg/lib/x", "pkg/lib", "pkg". The result
    // carries the entry that matched, so with "pkg" listed, "pkg/lib/x" comes back as "pkg".
    while (true) {
      if (opts_.external.node_modules.contains(candidate)) {
        if (debug_logs_) debug_logs_->addNoteFmt("The path \"{}\" was marked as external by the user", candidate);
        Result r = externalResult(candidate, ModuleType::unknown);
        r.is_external = true;
        return r;
      }
      size_t slash = candidate.rfind('/');
      if (slash == std::string_view::npos) break;
      candidate = candidate.substr(0, slash);
    }
  }

  auto dir_or = dirInfoCached(source_dir);
  if (!dir_or.ok() || *dir_or == nullptr) return std::nullopt;
  DirInfo& dir = **dir_or;

  if (DirInfo* scope = browserScopeOf(dir)) {
    const PackageJSON& pkg = *scope->package_json;
    BrowserMapAnswer answer = checkBrowserMap(pkg, import_path);
    if (answer && answer->empty()) {
      // A disabled module is still looked up, so that the result can name its file. If it is not
      // installed, the ordinary search below takes over.
      if (auto found = loadNodeModules(import_path, kind, dir)) {
        Result r = toResult(*found, true);
        r.path_pair.primary.is_disabled = true;
        // Name and version are those of the package whose map disabled the module, not of the
        // module.
        r.package_json_name = std::string_view(pkg.name);
        r.package_json_version = std::string_view(pkg.version);
        return r;
      }
    } else if (answer) {
      // The package swaps one module for another (a file of its own or a
      // different package); a replacement that names nothing leaves the
      // import to the ordinary search.
      bool nm = false;
      // The search starts at the scope, because a replacement such as "./shim.js" is relative to
      // the package.json that holds it and not to the importing file.
      if (auto remapped = resolveWithoutRemapping(*scope, *answer, kind, nm)) return toResult(*remapped, nm);
    }
  }

  bool nm = false;
  if (auto found = resolveWithoutRemapping(dir, import_path, kind, nm)) return finish(*found, nm, kind);
  return std::nullopt;
}

// Looks up a path without asking the importing package's map first. from_node_modules tells which
// search was used, not where the file lies: a bare path answered by the tsconfig "paths" sets it
// too. An empty path takes the second way and names dir itself.
std::optional<LoadResult> NewResolver::resolveWithoutRemapping(DirInfo& dir, std::string_view import_path,
                                                               ImportKind kind, bool& from_node_modules) {
  if (!import_path.empty() && import_path.front() != '/' && !isRelative(import_path)) {
    from_node_modules = true;
    return loadNodeModules(import_path, kind, dir);
  }
  from_node_modules = false;
  return loadAsFileOrDirectory(joinAbs(fs_->topLevelDir(), {dir.abs_path, import_path}), kind);
}

namespace {

// Opens one level of the debug notes' outline and closes it on every way out.
struct IndentGuard {
  std::optional<DebugLogs>& logs;
  bool open = false;
  explicit IndentGuard(std::optional<DebugLogs>& l) : logs(l) {
    if (logs) {
      logs->increaseIndent();
      open = true;
    }
  }
  ~IndentGuard() {
    // open records that this guard added the level; logs is tested again because the notes may
    // have been dropped since.
    if (open && logs) logs->decreaseIndent();
  }
};

}  // namespace

// Tries the tsconfig "paths", then its base directory, then node_modules in dir and each directory
// above it. The first hit wins, so a nearer copy of a package hides one further up.
std::optional<LoadResult> NewResolver::loadNodeModules(std::string_view import_path, ImportKind kind, DirInfo& dir) {
  if (debug_logs_) {
    debug_logs_->addNote(fmt::format("Searching for {} in \"node_modules\" directories starting from \"{}\"",
                                     import_path, dir.abs_path));
  }
  IndentGuard indent(debug_logs_);

  // The project's "paths" and "baseUrl" are the project's: a dependency's
  // bare imports never reach into them.
  if (dir.tsconfig_json != nullptr && !dir.is_inside_node_modules) {
    const TSConfigJSON& cfg = *dir.tsconfig_json;
    if (!cfg.paths.empty()) {
      if (auto m = matchTSConfigPaths(cfg, import_path, kind)) return m;
    }
    if (!cfg.base_url.empty()) {
      if (auto f = loadAsFileOrDirectory(joinAbs(fs_->topLevelDir(), {cfg.base_url, import_path}), kind)) return f;
    }
  }

  // The parent is fetched with refreshedAt so that, in serve mode, has_node_modules reflects a
  // directory changed since it was listed.
  for (DirInfo* d = &dir; d != nullptr; d = refreshedAt(d->parent)) {
    if (!d->has_node_modules) continue;
    std::string candidate = joinAbs(fs_->topLevelDir(), {d->abs_path, "node_modules", import_path});
    if (debug_logs_) debug_logs_->addNote(fmt::format("Checking for a package in the directory \"{}\"", candidate));
    if (auto f = loadAsFileOrDirectory(candidate, kind)) return f;
  }
  return std::nullopt;
}

// Looks up the normalised path, then the same path with each configured extension in turn. With
// ".js" among them, "lib/a" also finds an entry for "lib/a.js". An exact entry wins over one with
// an added extension.
BrowserMapAnswer NewResolver::checkBrowserMap(const PackageJSON& pkg, std::string_view path) {
  std::string key = normalizePath(path);
  // "." is the package directory itself, not a module inside it.
  if (key == ".") return std::nullopt;
  if (debug_logs_) {
    debug_logs_->addNote(
        fmt::format("Checking for \"{}\" in the \"browser\" map in \"{}\"", path, pkg.source.path.text));
    debug_logs_->addNote(fmt::format("Checking for \"{}\" ", key));
  }
  auto it = pkg.browser_map.find(key);
  if (it == pkg.browser_map.end()) {
    for (const auto& ext : opts_.extension_order) {
      std::string candidate = key + ext;
      if (debug_logs_) debug_logs_->addNote(fmt::format("Checking for \"{}\" ", candidate));
      it = pkg.browser_map.find(candidate);
      if (it != pkg.browser_map.end()) break;
    }
    // Still at the end here means that no extension matched either.
    if (it == pkg.browser_map.end()) return std::nullopt;
  }
  if (it->second.empty()) {
    if (debug_logs_) debug_logs_->addNote(fmt::format("Found \"{}\" marked as disabled", it->first));
    return std::string();
  }
  if (debug_logs_) debug_logs_->addNote(fmt::format("Found \"{}\" remapped to \"{}\"", it->first, it->second));
  return it->second;
}

std::optional<LoadResult> NewResolver::matchTSConfigPaths(const TSConfigJSON& tsconfig, std::string_view path,
                                                          ImportKind kind) {
  // Relative substitutions start from "baseUrl" when it is set, and otherwise from
  // base_url_for_paths.
  std::string_view base = tsconfig.base_url.empty() ? tsconfig.base_url_for_paths : tsconfig.base_url;
  if (debug_logs_) {
    debug_logs_->addNote(fmt::format("Matching \"{}\" against \"paths\" in \"{}\"", path, tsconfig.abs_path));
    debug_logs_->addNote(fmt::format("Using \"{}\" as \"baseURL\"", base));
  }
  if (tsconfig.paths.empty()) return std::nullopt;
  auto match = findPathsMatch(tsconfig.paths, path);
  if (!match) return std::nullopt;
  if (!match->exact && debug_logs_) {
    debug_logs_->addNote(fmt::format("Found a fuzzy match for \"{}*{}\" in \"paths\"", match->prefix, match->suffix));
  }
  // Substitutions are tried in their listed order and the first that loads wins. If none does, the
  // caller goes on with its other searches.
  for (const auto& substitution : tsconfig.paths[match->index].second) {
    std::string candidate = match->exact ? substitution : substitutePathsPattern(substitution, match->matched);
    if (candidate.empty() || candidate.front() != '/') candidate = joinAbs(fs_->topLevelDir(), {base, candidate});
    if (auto f = loadAsFileOrDirectory(candidate, kind)) return f;
  }
  return std::nullopt;
}

}  // namespace tolvik::resolver
