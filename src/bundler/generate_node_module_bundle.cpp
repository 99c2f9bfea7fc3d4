/*
 * Walks the import graph from the entry points and packs the modules found under node_modules into
 * one file. Code is printed straight into a temporary file while the lists of modules, packages
 * and header strings grow in memory. Application files are only scanned, to find what they import.
 * Once the queue is empty the header is finished and encoded after the code, the code length is
 * filled in at the front, and the file is moved into place. The running write position ties the
 * steps together, since the recorded code offsets come from it.
 */
#include "bundler/generate_node_module_bundle.h"

#include <fcntl.h>
#include <unistd.h>
#include <wyhash/wyhash.h>

#include <algorithm>
#include <cerrno>
#include <fmt/format.h>

#include "bundler/bundle_temp_file.h"
#include "bundler/runtime.h"
#include "bundler/transformer_paths.h"
#include "cache/javascript.h"
#include "global/output.h"
#include "js_printer/js_printer.h"
#include "node_module_bundle/node_module_bundle.h"

namespace tolvik::bundler {

namespace {

// Serves both as the file's name on disk and as the import name stored in the header.
constexpr std::string_view kBundleName = "node_modules.jsbundle";

// Completes short writes; the descriptor's error otherwise.
Status writeAllBytes(int fd, std::string_view bytes) {
  if (!global::writeAll(fd, bytes)) return errorFromErrno(errno);
  return {};
}

// Files with another loader are dropped from the walk, so their imports are not followed either.
bool isJavaScriptLoader(options::Loader loader) {
  return loader == options::Loader::jsx || loader == options::Loader::js || loader == options::Loader::ts ||
         loader == options::Loader::tsx;
}

}  // namespace

// Uses the Bundler's file system, log, resolver and contents cache without checking them, so all
// must be set up before the call.
Status GenerateNodeModuleBundle::generate(NewBundler& b) {
  GenerateNodeModuleBundle state;
  fs::FileSystem& facade = *b.fs;

  // Every way out names what it failed on; the temporary file goes with
  // it unless it became the bundle.
  BundleTempFile temp;
  TOLVIK_TRY(temp.create(facade, *b.log));
  int fd = temp.fd();
  auto cannotWrite = [&](Error e) {
    b.log->addErrorFmt("Cannot write \"{}\": {}", temp.path(), errorName(e));
    return e;
  };
  auto cannotPack = [&](std::string_view what, Error e) {
    b.log->addErrorFmt("Cannot pack \"{}\": {}", what, errorName(e));
    return e;
  };

  std::string prefix = bundlePrefix();
  if (Status s = writeAllBytes(fd, prefix); !s.ok()) return cannotWrite(s.error());
  // Must equal the file offset of the next byte of code: it starts after the prefix and grows by
  // exactly what each print reports.
  uint64_t write_pos = prefix.size();

  ResolveQueue queue;
  std::unordered_set<std::string> queued;
  for (std::string_view entry : b.options.entry_points) {
    std::string_view path = b.normalizeEntryPointPath(entry);
    Result<resolver::Result> result =
        b.resolver->resolve(facade.top_level_dir, path, import_record::ImportKind::entry_point);
    // Stricter than enqueueEntryPoints(): the first entry point that does not resolve ends the
    // pack.
    if (!result.ok()) {
      b.log->addErrorFmt("Cannot resolve \"{}\": {}", path, errorName(result.error()));
      return result.error();
    }
    queue.writeItem(*result);
  }

  auto enqueueImport = [&](const resolver::Result& imported) {
    // insert().second is true only the first time a path is seen, so modules that import each
    // other do not keep the queue from emptying.
    if (queued.insert(std::string(imported.path_pair.primary.text)).second) queue.writeItem(imported);
  };

  while (!queue.empty()) {
    resolver::Result result = queue.readItem();
    if (result.is_external) continue;
    const fs::Path& primary = result.path_pair.primary;
    std::optional<std::string_view> module_path = pathAfterNodeModules(primary.text);
    result.is_from_node_modules = module_path.has_value();
    // An extension without a configured loader counts as a plain file and is skipped by the next
    // check.
    auto found = b.options.loaders.find(primary.name.ext);
    options::Loader loader = found == b.options.loaders.end() ? options::Loader::file : found->second;
    if (!isJavaScriptLoader(loader)) continue;
    std::string_view dir = primary.name.dir;

    // The outcome is judged differently below: an unreadable application file is passed over, an
    // unreadable module ends the pack.
    Result<cache::Entry> read = b.contents->readFile(facade, primary.text, static_cast<int>(result.dirname_fd));

    logger::Source source;
    source.path = primary;
    js_parser::Parser::Options parser_opts;
    parser_opts.jsx = b.options.jsx;
    parser_opts.jsx.parse = loader == options::Loader::jsx || loader == options::Loader::tsx;
    parser_opts.typescript = loader == options::Loader::ts || loader == options::Loader::tsx;

    if (!module_path) {
      // Application code is only scanned for the modules it reaches.
      if (!read.ok()) continue;
      Result<std::string_view> rel = facade.relativeTo(primary.text);
      if (rel.ok()) source.path.pretty = b.keep(*rel);
      source.key_path = fs::Path::init(source.path.pretty);
      source.contents = read->contents;
      js_parser::ScanPassResult scanned;
      logger::Log temp;
      temp.level = b.log->level;
      js_ast::Arena arena;
      js_parser::Parser parser = js_parser::Parser::init(parser_opts, temp, source, b.options.define.get(), arena);
      // The scan's own result is ignored. Whatever import records it gathered are still followed,
      // and its messages reach the main log through the temporary one.
      if (parser.error == Error::None) (void)parser.scanImports(scanned);
      (void)temp.appendTo(*b.log);
      for (const import_record::ImportRecord& record : scanned.import_records) {
        // Imports resolve from the importing file's directory. One that fails to resolve is left
        // alone here without a message.
        Result<resolver::Result> imported = b.resolver->resolve(dir, record.path.text, record.kind);
        if (imported.ok() && !imported->is_external) enqueueImport(*imported);
      }
      js_ast::resetStores();
      continue;
    }

    if (!read.ok()) {
      Result<std::string_view> rel = facade.relativeTo(primary.text);
      b.log->addErrorFmt("Cannot read \"{}\": {}", rel.ok() ? *rel : primary.text, errorName(read.error()));
      return read.error();
    }
    // Messages name the module by its path in the project.
    if (Result<std::string_view> rel = facade.relativeTo(primary.text); rel.ok()) source.path.pretty = b.keep(*rel);
    source.key_path = source.path;
    source.contents = read->contents;
    std::string ident_storage;
    Result<std::string_view> ident = source.path.name.nonUniqueNameString(ident_storage);
    source.identifier_name = ident.ok() ? *ident : std::string_view("_");
    js_ast::Arena arena;
    parser_opts.for_node_modules_bundle = true;
    Result<std::optional<js_ast::Ast>> parsed =
        cache::JavaScript::parse(arena, parser_opts, b.options.define.get(), source, *b.log);
    // A module that gives no tree is left out and the pack goes on. The stores are reset on this
    // way out too, so that the next file starts afresh.
    if (!parsed.ok() || !parsed->has_value()) {
      js_ast::resetStores();
      continue;
    }
    js_ast::Ast& ast = **parsed;
    for (import_record::ImportRecord& record : ast.import_records) {
      Result<resolver::Result> imported = b.resolver->resolve(dir, record.path.text, record.kind);
      if (!imported.ok() || imported->is_external) continue;
      // Rewrites the import to the form in which modules are listed in the header:
      // "/p/node_modules/react/index.js" becomes "react/index.js". The text is copied with keep()
      // because the resolved path belongs to a local result, while the record is read later by the
      // printer.
      if (std::optional<std::string_view> inside = pathAfterNodeModules(imported->path_pair.primary.text)) {
        std::string_view kept = b.keep(*inside);
        record.path = fs::Path::init(kept);
      }
      enqueueImport(*imported);
    }

    js_ast::Symbol::Map symbols = js_ast::Symbol::Map::initList(std::span<js_ast::Symbol>(ast.symbols), ast.namespace_aliases);
    js_printer::Tree tree{ast.parts, ast.import_records, ast.names_let};
    js_printer::Options print_options;
    print_options.indent = 1;
    print_options.runtime_imports = ast.runtime_imports;
    // Files that are not wrapped already (ES modules) get the same wrapper.
    if (ast.module_kind != js_ast::ModuleKind::cjs) print_options.commonjs_wrapper_name = *module_path;
    Result<size_t> printed =
        js_printer::printCommonJS(js_printer::FileWriterInternal::init(fd), tree, symbols, source, print_options);
    if (!printed.ok()) return cannotWrite(printed.error());
    // Taken before the position moves on, so it is where this module's code begins.
    uint64_t code_pos = write_pos;
    write_pos += *printed;
    // Offsets and lengths are stored in 32 bits. The sum is kept in 64 bits so that passing the
    // limit is noticed before the casts below.
    if (write_pos > UINT32_MAX) return cannotWrite(Error::FileTooBig);

    // Identifies a package by name and version, so two versions of one package stay apart. Missing
    // fields count as empty: a module with neither is filed under "@".
    std::string package_text = fmt::format("{}@{}", result.package_json_name.value_or(""),
                                           result.package_json_version.value_or(""));
    if (package_text.size() > 512) return cannotPack(*module_path, Error::NameTooLong);
    uint32_t package_id;
    auto existing = state.package_name_map.find(package_text);
    if (existing != state.package_name_map.end()) {
      package_id = existing->second;
    } else {
      // The id is the index the package is about to take in package_list, so it must be read
      // before the push_back. Later modules of the same package reuse it, and the name and version
      // are stored once.
      package_id = static_cast<uint32_t>(state.package_list.size());
      Result<api::StringPointer> name = state.appendHeaderString(result.package_json_name.value_or(""));
      if (!name.ok()) return cannotPack(*module_path, name.error());
      Result<api::StringPointer> version = state.appendHeaderString(result.package_json_version.value_or(""));
      if (!version.ok()) return cannotPack(*module_path, version.error());
      api::JavascriptBundledPackage pkg;
      pkg.name = *name;
      pkg.version = *version;
      pkg.hash = static_cast<uint32_t>(wyhash(package_text.data(), package_text.size(), 0, _wyp));
      state.package_list.push_back(pkg);
      state.package_name_map.emplace(package_text, package_id);
    }
    Result<api::StringPointer> path_ptr = state.appendHeaderString(*module_path);
    if (!path_ptr.ok()) return cannotPack(*module_path, path_ptr.error());
    api::JavascriptBundledModule module;
    module.path = *path_ptr;
    // Counted from the start of the code area, not of the file.
    module.code_offset = static_cast<uint32_t>(code_pos - node_module_bundle::kCodeStart);
    module.code_length = static_cast<uint32_t>(*printed);
    module.package_id = package_id;
    state.module_list.push_back(module);
    js_ast::resetStores();
  }

  // Computed before the header is encoded, so it covers code only.
  uint32_t code_length = static_cast<uint32_t>(write_pos - node_module_bundle::kCodeStart);
  // Has to run before the lists and the string buffer are moved out below, as it sorts the modules
  // and sets the package ranges and the hash that the etag is made from.
  state.finishHeader();

  api::JavascriptBundleContainer container;
  container.bundle_format_version = 1;
  container.code_length = code_length;
  api::JavascriptBundle bundle;
  bundle.modules = std::move(state.module_list);
  bundle.packages = std::move(state.package_list);
  // Lowest byte first: a hash of 0x0102030405060708 gives 08, 07 and so on down to 01.
  for (int i = 0; i < 8; i++) bundle.etag.push_back(uint8_t(state.content_hash >> (8 * i)));
  bundle.generated_at = static_cast<uint32_t>(nowNs() / 1'000'000);
  bundle.import_from_name = kBundleName;
  bundle.manifest_string = std::move(state.header_string_buffer);
  container.bundle = std::move(bundle);
  if (Status s = container.encode(fd); !s.ok()) return cannotWrite(s.error());

  // Written out by shifts, so the order is little-endian on every host: 0x00012345 becomes 45 23
  // 01 00.
  uint8_t len_bytes[4] = {uint8_t(code_length), uint8_t(code_length >> 8), uint8_t(code_length >> 16),
                          uint8_t(code_length >> 24)};
  // Overwrites the zero length that the prefix put there. Coming after the header, it leaves the
  // length at zero until everything else has been written.
  if (::pwrite(fd, len_bytes, 4, node_module_bundle::kCodeLengthOffset) != 4)
    return cannotWrite(errorFromErrno(errno));

  // The name is joined without a separator, so this relies on the top-level directory ending in a
  // slash.
  std::string shown = displayPath(facade.top_level_dir, facade.top_level_dir + std::string(kBundleName));
  return temp.moveInto(facade.top_level_dir, kBundleName, shown, *b.log);
}

}  // namespace tolvik::bundler
