// The leaf loaders: a path as a file, a directory as its index or as a
// package through its main fields.
#include "resolver/path_util.h"
#include "resolver/resolver.h"

namespace tolvik::resolver {

namespace {

// Indents the debug notes for as long as the guard lives, through every early return. The open
// flag records that the indent was really raised, so the destructor lowers it only then.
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
    if (open && logs) logs->decreaseIndent();
  }
};

// Directory and base name of a file path: trailing "/" ignored; "/" when the
// text before the last "/" is empty or there is no "/".
std::pair<std::string_view, std::string_view> splitFilePath(std::string_view path) {
  while (!path.empty() && path.back() == '/') path.remove_suffix(1);
  // "/a/b.js" gives "/a" and "b.js", and "/b.js" gives "/" and "b.js". A bare "/" has been trimmed
  // to nothing by now and gives an empty base name, which loadAsFile turns away.
  size_t slash = path.rfind('/');
  if (slash == std::string_view::npos) return {"/", path};
  std::string_view dir = path.substr(0, slash);
  return {dir.empty() ? std::string_view("/") : dir, path.substr(slash + 1)};
}

std::string joinName(std::string_view dir, std::string_view name) {
  std::string out(dir);
  // The root already ends in a slash, so "/" and "a.js" make "/a.js" and not "//a.js".
  if (out.empty() || out.back() != '/') out.push_back('/');
  out.append(name);
  return out;
}

}  // namespace

// The package name and version stay unset here; callers that know the package fill them in.
LoadResult NewResolver::fromFile(const FileLoadResult& file) {
  LoadResult r;
  r.path_pair.primary = fs::Path::init(file.path);
  r.dirname_fd = file.dirname_fd;
  r.different_case = file.different_case;
  return r;
}

std::optional<FileLoadResult> NewResolver::loadAsFile(std::string_view path) {
  if (debug_logs_) debug_logs_->addNote(fmt::format("Attempting to load \"{}\" as a file", path));
  IndentGuard indent(debug_logs_);

  // Plain variables, not a structured binding: the lambdas below capture
  // them, which clang before 16 refuses for bindings.
  const auto split = splitFilePath(path);
  const std::string_view dir = split.first;
  const std::string_view base = split.second;
  // A candidate no file system call accepts is a miss, never a cut path.
  if (path.size() >= kMaxPathLength || base.empty()) {
    if (debug_logs_) debug_logs_->addNote(fmt::format("Failed to find \"{}\" ", path));
    return std::nullopt;
  }
  auto listed = fs_->readDirectory(dir);
  if (!listed.ok()) return std::nullopt;
  if (listed->err != Error::None) {
    // A missing directory, or a file where a directory was expected, just
    // holds nothing; anything else is worth telling the user, once.
    if (listed->fresh && listed->err != Error::ENOENT_ && listed->err != Error::ENOTDIR_) {
      log_->addErrorFmt("Cannot read directory \"{}\": {}", dir, errorName(listed->err));
    }
    return std::nullopt;
  }
  DirEntry& entries = *listed->entries;

  auto fileHit = [&](std::string_view name) -> std::optional<Lookup> {
    auto hit = fs_->get(entries, name);
    // A directory of the same name doesn't count: with a directory lib and a file lib.ts, "lib"
    // passes over the first and finds the second once .ts is tried.
    if (hit && fs_->isFile(*hit->entry)) return hit;
    return std::nullopt;
  };
  // Linux names are case-sensitive, so the path handed on is always the
  // name as it is on disk; a case-folded hit says so in different_case.
  auto found = [&](const Lookup& hit) {
    return FileLoadResult{pooled(joinName(dir, hit.entry->base)), hit.different_case, entries.fd};
  };

  if (debug_logs_) debug_logs_->addNote(fmt::format("Checking for file \"{}\" ", base));
  if (auto hit = fileHit(base)) {
    if (debug_logs_) debug_logs_->addNote(fmt::format("Found file \"{}\" ", base));
    return found(*hit);
  }

  std::string candidate(base);
  for (const auto& ext : opts_.extension_order) {
    // Cuts off the extension of the previous round; without this, "a" would grow to "a.tsx.jsx"
    // instead of "a.jsx".
    candidate.resize(base.size());
    candidate.append(ext);
    if (debug_logs_) debug_logs_->addNote(fmt::format("Checking for file \"{}{}\" ", base, ext));
    if (auto hit = fileHit(candidate)) {
      if (debug_logs_) debug_logs_->addNote(fmt::format("Found file \"{}{}\" ", path, ext));
      return found(*hit);
    }
  }

  // "./a.js" written in TypeScript sources names the file a.ts.
  size_t dot = base.rfind('.');
  // Compares the whole last extension, so "a.mjs" is left alone. For "a.jsx" the order is still
  // a.ts first, then a.tsx.
  if (dot != std::string_view::npos && (base.substr(dot) == ".js" || base.substr(dot) == ".jsx")) {
    std::string_view stem = base.substr(0, dot);
    for (std::string_view ext : {std::string_view(".ts"), std::string_view(".tsx")}) {
      candidate.assign(stem).append(ext);
      if (auto hit = fileHit(candidate)) {
        if (debug_logs_) debug_logs_->addNoteFmt("Rewrote to \"{}\" ", candidate);
        return found(*hit);
      }
      if (debug_logs_) debug_logs_->addNote(fmt::format("Failed to rewrite \"{}\" ", base));
    }
  }

  if (debug_logs_) debug_logs_->addNote(fmt::format("Failed to find \"{}\" ", path));
  return std::nullopt;
}

// The order of extensions decides between several index files in one directory. Without a listing
// each candidate is only noted as missing.
std::optional<LoadResult> NewResolver::loadAsIndex(DirInfo& dir, std::string_view path) {
  std::string candidate;
  for (const auto& ext : opts_.extension_order) {
    candidate.assign("index").append(ext);
    if (dir.entries != nullptr) {
      auto hit = fs_->get(*dir.entries, candidate);
      if (hit && fs_->isFile(*hit->entry)) {
        std::string joined = joinAbs(fs_->topLevelDir(), {path, hit->entry->base});
        if (debug_logs_) debug_logs_->addNote(fmt::format("Found file: \"{}\"", joined));
        LoadResult r;
        r.path_pair.primary = fs::Path::init(pooled(joined));
        r.dirname_fd = dir.entries->fd;
        r.different_case = hit->different_case;
        return r;
      }
    }
    if (debug_logs_) debug_logs_->addNote(fmt::format("Failed to find file: \"{}/{}\"", path, candidate));
  }
  return std::nullopt;
}

std::optional<LoadResult> NewResolver::loadAsIndexWithBrowserRemapping(DirInfo& dir, std::string_view path) {
  DirInfo* scope = browserScopeOf(dir);
  if (scope == nullptr) return loadAsIndex(dir, path);
  const PackageJSON& pkg = *scope->package_json;
  // The index of a subdirectory is a different file from the package's own
  // index, so the map is asked about it by its path inside the package.
  std::string index_path = joinAbs(fs_->topLevelDir(), {path, "index"});
  // With the package at /p and path /p/lib, the map is asked about /p/lib/index relative to /p,
  // without an extension. No answer means the ordinary index search, an empty one disables the
  // module, and any other text is the replacement.
  BrowserMapAnswer answer = checkBrowserMap(pkg, relativePath(scope->abs_path, index_path));
  if (!answer) return loadAsIndex(dir, path);

  if (answer->empty()) {
    LoadResult r;
    r.path_pair.primary = fs::Path::init(pooled(index_path));
    // A disabled result is returned without looking on disk, so its path has no extension and need
    // not name a real file.
    r.path_pair.primary.is_disabled = true;
    r.package_json_version = std::string_view(pkg.version);
    r.package_json_name = std::string_view(pkg.name);
    return r;
  }
  // Replacements are written relative to the package's directory.
  std::string joined = joinAbs(fs_->topLevelDir(), {scope->abs_path, *answer});
  if (auto f = loadAsFile(joined)) return fromFile(*f);
  auto sub = dirInfoCached(joined);
  // The plain index search is used here so that the replacement isn't mapped again, which could go
  // round in circles if two entries named each other.
  if (sub.ok() && *sub != nullptr) return loadAsIndex(**sub, joined);
  return std::nullopt;
}

void NewResolver::tagWithPackage(LoadResult& result) {
  std::string_view text = result.path_pair.primary.text;
  constexpr std::string_view kNodeModules = "node_modules/";
  // The last occurrence picks the innermost package when packages are nested. For
  // /p/node_modules/@s/n/x.js the slash search stops after @s/n, so /p/node_modules/@s/n is the
  // directory asked. A file lying directly in node_modules or in a scope directory gets no tag.
  size_t at = text.rfind(kNodeModules);
  if (at == std::string_view::npos) return;
  size_t name_start = at + kNodeModules.size();
  if (name_start >= text.size()) return;
  // A scoped package's directory is two segments deep: @scope/name.
  size_t slash = text.find('/', name_start);
  if (text[name_start] == '@' && slash != std::string_view::npos) slash = text.find('/', slash + 1);
  if (slash == std::string_view::npos) return;
  auto dir = dirInfoCached(text.substr(0, slash));
  if (!dir.ok() || *dir == nullptr || (*dir)->package_json == nullptr) return;
  result.package_json_version = std::string_view((*dir)->package_json->version);
  result.package_json_name = std::string_view((*dir)->package_json->name);
}

std::optional<LoadResult> NewResolver::loadAsFileOrDirectory(std::string_view path, ImportKind kind,
                                                              bool directory_only) {
  if (auto f = directory_only ? std::nullopt : loadAsFile(path)) {
    LoadResult r = fromFile(*f);
    if (!cache_files_) tagWithPackage(r);
    return r;
  }
  if (debug_logs_) debug_logs_->addNote(fmt::format("Attempting to load \"{}\" as a directory", path));
  IndentGuard indent(debug_logs_);

  auto dir_or = dirInfoCached(path);
  if (!dir_or.ok() || *dir_or == nullptr) return std::nullopt;
  DirInfo& dir = **dir_or;
  const PackageJSON* pkg = dir.package_json;
  // Reads pkg without a check, so it may be called only inside the branch below that has tested
  // it.
  auto withPackage = [&](LoadResult r) {
    r.package_json_version = std::string_view(pkg->version);
    r.package_json_name = std::string_view(pkg->name);
    return r;
  };

  if (pkg != nullptr && !pkg->main_fields.empty()) {
    if (debug_logs_) {
      debug_logs_->addNote(fmt::format("Searching for main fields in \"{}\"", pkg->source.path.text));
    }
    // The configured order decides, not the order in package.json. A field that is absent, or
    // whose target can't be loaded, is passed over for the next one.
    for (const auto& name : opts_.main_fields) {
      auto field = pkg->main_fields.find(name);
      if (field == pkg->main_fields.end()) {
        if (debug_logs_) debug_logs_->addNote(fmt::format("Did not find main field \"{}\"", name));
        continue;
      }
      auto found = loadFromMainField(path, dir, field->second, name);
      if (!found) continue;
      // Only "module" under the default field list goes on to look for a fallback; any other hit
      // is final.
      if (!(opts_.main_fields_are_default && name == "module")) return withPackage(*found);

      // An ES module entry gets the package's CommonJS file beside it, for
      // importers that use require.
      std::optional<LoadResult> fallback;
      // The index stands in only when there is no "main" at all. A "main" that can't be loaded
      // gives no fallback, and the module entry is then returned alone.
      auto main = pkg->main_fields.find("main");
      if (main != pkg->main_fields.end()) {
        fallback = loadFromMainField(path, dir, main->second, "main");
      } else {
        fallback = loadAsIndexWithBrowserRemapping(dir, path);
      }
      if (!fallback) return withPackage(*found);
      // With "module" as esm.js and "main" as cjs.js, a require gets cjs.js alone, while other
      // kinds get esm.js as primary and cjs.js as secondary.
      if (kind == ImportKind::require) {
        if (debug_logs_) {
          debug_logs_->addNoteFmt("Resolved to \"{}\" using the \"{}\" field in \"{}\"",
                                  fallback->path_pair.primary.text, name, pkg->source.path.text);
        }
        return withPackage(*fallback);
      }
      if (debug_logs_) {
        debug_logs_->addNoteFmt("Resolved to \"{}\" using the \"module\" field in \"{}\"",
                                found->path_pair.primary.text, pkg->source.path.text);
        debug_logs_->addNoteFmt("The fallback path in case of \"require\" is {}", fallback->path_pair.primary.text);
      }
      LoadResult pair = *found;
      pair.path_pair.secondary = fallback->path_pair.primary;
      return withPackage(pair);
    }
  }

  // Also reached when the package has main fields but none of them led to a file.
  auto index = loadAsIndexWithBrowserRemapping(dir, path);
  if (!index) return std::nullopt;
  if (pkg != nullptr) {
    // A disabled index already carries the name and version of the package whose map disabled it,
    // so only empty slots are filled.
    if (!index->package_json_version) index->package_json_version = std::string_view(pkg->version);
    if (!index->package_json_name) index->package_json_name = std::string_view(pkg->name);
  }
  return index;
}

std::optional<LoadResult> NewResolver::loadFromMainField(std::string_view path, DirInfo& dir,
                                                         std::string_view field_value, std::string_view field_name) {
  if (debug_logs_) {
    debug_logs_->addNote(fmt::format("Found main field \"{}\" with path \"{}\"", field_name, field_value));
  }
  IndentGuard indent(debug_logs_);

  std::string value(field_value);
  if (DirInfo* scope = browserScopeOf(dir)) {
    // The map is asked about the value as package.json writes it, before it is joined to the
    // directory. An empty answer disables the entry under its original path; without an answer the
    // value is kept.
    BrowserMapAnswer answer = checkBrowserMap(*scope->package_json, field_value);
    if (answer && answer->empty()) {
      LoadResult r;
      r.path_pair.primary = fs::Path::init(pooled(joinAbs(fs_->topLevelDir(), {path, field_value})));
      r.path_pair.primary.is_disabled = true;
      return r;
    }
    if (answer) value = std::move(*answer);
  }
  std::string joined = joinAbs(fs_->topLevelDir(), {path, value});
  // The value may name a file, a file without its extension, or a directory: "lib" is tried as
  // lib, then with each extension, and last as the index inside lib. That index goes through the
  // browser map too, as it may have an entry of its own.
  if (auto f = loadAsFile(joined)) return fromFile(*f);
  auto sub = dirInfoCached(joined);
  if (sub.ok() && *sub != nullptr) return loadAsIndexWithBrowserRemapping(**sub, joined);
  return std::nullopt;
}

}  // namespace tolvik::resolver
