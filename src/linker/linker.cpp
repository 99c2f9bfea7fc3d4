#include "linker/linker.h"

#include <fmt/format.h>

#include <algorithm>

#include "bundler/runtime.h"
#include "fs/run_inputs.h"
#include "options/external_modules.h"
#include "options/output_place.h"

namespace tolvik::linker {

namespace {

// What a disabled import loads: a module with nothing in it.
constexpr std::string_view kEmptyModule = "data:text/javascript,";

bool isRelativeOrAbsolute(std::string_view path) {
  return path.starts_with("/") || path == "." || path == ".." || path.starts_with("./") || path.starts_with("../");
}

bool isNodeBuiltin(std::string_view path) {
  if (path.size() < 2 || path.size() > 19) return false;
  const auto& names = options::kNodeBuiltinPatterns;
  return std::find(names.begin(), names.end(), path) != names.end();
}

// The extension of a path's base name, from its last "."; empty when the
// base name has none.
std::string_view extensionOf(std::string_view path) {
  size_t slash = path.rfind('/');
  std::string_view base = slash == std::string_view::npos ? path : path.substr(slash + 1);
  size_t dot = base.rfind('.');
  return dot == std::string_view::npos ? std::string_view() : base.substr(dot);
}

}  // namespace

std::string unresolvedImportText(std::string_view import_path, options::Platform platform) {
  // Joined by hand: a project whose packages are not installed has one of
  // these per bare import.
  std::string_view hint;
  if (isRelativeOrAbsolute(import_path)) {
    hint = "";
  } else if (platform == options::Platform::browser && isNodeBuiltin(import_path)) {
    hint = ". Try setting --platform=\"node\"";
  } else {
    hint = ". Maybe you need to \"npm install\" (or yarn/pnpm)?";
  }
  constexpr std::string_view lead = "Could not resolve: \"";
  std::string text;
  text.reserve(lead.size() + import_path.size() + 1 + hint.size());
  text.append(lead).append(import_path).append("\"").append(hint);
  return text;
}

bool NewLinker::crossesTopLevel(std::string_view source_dir, std::string_view path, std::string& out) const {
  // The usual case, both under the top-level directory, costs two prefix
  // tests.
  std::string_view top = fs->top_level_dir;
  auto inside = [&](std::string_view p) {
    return p.starts_with(top) || (top.size() > 1 && top.ends_with('/') && p == top.substr(0, top.size() - 1));
  };
  if (inside(source_dir) && inside(path)) return false;
  Result<std::string_view> from_rel = fs->relativeTo(source_dir);
  if (!from_rel.ok()) return false;
  std::string from = options::outputDirPlace(*from_rel);
  bool from_outside = options::isOutside(*from_rel);
  Result<std::string_view> to_rel = fs->relativeTo(path);
  if (!to_rel.ok()) return false;
  if (!from_outside && !options::isOutside(*to_rel)) return false;
  std::string to = options::outputPlace(*to_rel);
  if (to.empty()) return false;
  Result<std::string_view> between = fs->relative("/" + from, "/" + to);
  if (!between.ok()) return false;
  out.assign(*between);
  return true;
}

std::string_view NewLinker::keep(std::string text) {
  strings_.push_back(std::move(text));
  return strings_.back();
}

std::string_view NewLinker::importKey(std::string_view resolved_path) const {
  std::string_view top = fs->top_level_dir;
  if (!top.empty() && resolved_path.starts_with(top)) return resolved_path.substr(top.size());
  return resolved_path;
}

Result<fs::Path> NewLinker::generateImportPath(std::string_view source_dir, std::string_view path,
                                               std::optional<std::string_view> version) {
  return generateImportPath(options->import_path_style, source_dir, path, version);
}

Result<fs::Path> NewLinker::generateImportPath(options::ImportPathStyle style, std::string_view source_dir,
                                               std::string_view path, std::optional<std::string_view> version) {
  std::string_view ext = extensionOf(path);
  std::string text;
  std::string pretty;  // how messages show the path, where it is not the text
  bool pretty_is_text = true;
  try {
    switch (style) {
      case options::ImportPathStyle::relative:
      case options::ImportPathStyle::relative_node: {
        // (The relative paths come back in one per-thread buffer, so the
        // crossing test runs first.)
        std::string crossing;
        std::string_view r;
        if (crossesTopLevel(source_dir, path, crossing)) {
          r = crossing;
        } else {
          Result<std::string_view> rel = fs->relative(source_dir, path);
          if (!rel.ok()) return rel.error();
          r = *rel;
        }
        // A path without "./" in front would be read as a package name by
        // Node and by browsers, so a sibling or child file gets one.
        if (r == ".." || r.starts_with("../")) {
          text.assign(r);
        } else {
          text.reserve(r.size() + 2);
          text.append("./");
          text.append(r);
        }
        if (style == options::ImportPathStyle::relative_node && !ext.empty() && text.ends_with(ext)) {
          pretty = text;
          text.resize(text.size() - ext.size());
          pretty_is_text = false;
        }
        break;
      }
      case options::ImportPathStyle::public_url: {
        std::string_view out_ext = ext;
        if (!options->serve && !options->out_extensions.empty() && !ext.empty()) {
          auto found = options->out_extensions.find(ext);
          if (found != options->out_extensions.end()) out_ext = found->second;
        }
        Result<std::string_view> rel = fs->relativeTo(path);
        if (!rel.ok()) return rel.error();
        std::string_view r = *rel;
        // A build writes a file outside the top-level directory under the
        // output directory's fixed folder, and its URL says so.
        std::string placed;
        if (!options->serve && options::isOutside(r)) {
          placed = options::outputPlace(r);
          r = placed;
        }
        if (!ext.empty() && r.ends_with(ext)) r.remove_suffix(ext.size());
        if (options->versioned_imports && version)
          text = fmt::format("{}{}{}?v={}", options->public_url, r, out_ext, *version);
        else
          text = fmt::format("{}{}{}", options->public_url, r, out_ext);
        break;
      }
    }
  } catch (const std::bad_alloc&) {
    return Error::OutOfMemory;
  }
  std::string_view kept_text = keep(std::move(text));
  std::string_view kept_pretty = pretty_is_text ? kept_text : keep(std::move(pretty));
  fs::Path out;
  out.text = kept_text;
  out.pretty = kept_pretty;
  out.namespace_ = "file";
  out.name = fs::PathName::init(kept_text);
  out.is_disabled = false;
  return out;
}

Status NewLinker::importToModule(const logger::Source& source, js_ast::Ast& ast, uint32_t runtime_record) {
  try {
    // The helper's own name, unless the file declares that name itself.
    std::string_view name = "__toModule";
    if (ast.module_scope) {
      for (int n = 1; ast.module_scope->members.contains(name, js_ast::MemberNames(ast.symbols.data())); n++) name = keep(fmt::format("__toModule_{}", n));
    }
    auto inner = static_cast<uint32_t>(ast.symbols.size());
    ast.symbols.push_back(js_ast::Symbol::init(js_ast::Symbol::Kind::other, name));
    ast::Ref ref = ast::Ref::init(inner, source.index, false);
    ast.runtime_imports.__toModule = ref;

    js_ast::ClauseItem& item = to_module_items_.emplace_back();
    item.alias = "__toModule";
    item.alias_loc = logger::Loc::none();
    item.name = js_ast::LocRef{logger::Loc::none(), ref};
    item.original_name = "__toModule";
    js_ast::List<js_ast::ClauseItem> items;
    items.ptr = &item;
    items.len = items.cap = 1;
    js_ast::Packed<js_ast::Stmt>& stmt = to_module_stmts_.emplace_back(js_ast::Stmt::alloc(
        js_ast::S::Import{.namespace_ref = ref, .items = items, .import_record_index = runtime_record},
        logger::Loc::none()));
    js_ast::Part part;
    part.stmts.ptr = &stmt;
    part.stmts.len = part.stmts.cap = 1;
    ast.parts.insert(ast.parts.begin(), part);
  } catch (const std::bad_alloc&) {
    return Error::OutOfMemory;
  }
  return {};
}

Status NewLinker::link(const logger::Source& source, js_ast::Ast& ast) {
  return link(source, ast, options->import_path_style);
}

Status NewLinker::link(const logger::Source& source, js_ast::Ast& ast, options::ImportPathStyle style) {
  using import_record::ImportKind;
  std::string_view source_dir = fs::PathName::init(source.path.text).dir;
  std::string_view runtime_version = bundler::runtime::version();
  std::vector<uint32_t> externals;
  bool needs_runtime = ast.needs_runtime;
  bool imports_runtime = ast.imports_runtime;
  bool wraps = false;

  for (uint32_t i = 0; i < ast.import_records.size(); i++) {
    import_record::ImportRecord& record = ast.import_records[i];

    if (record.path.text == bundler::runtime::kPlaceholderPath) {
      Result<fs::Path> path = generateImportPath(style, source_dir, runtime_source_path, runtime_version);
      if (!path.ok()) return Error::OutOfMemory;
      record.path = *path;
      imports_runtime = true;
      ast.runtime_import_record_index = i;
      needs_runtime = true;
      runtime_imported = true;
      continue;
    }

    Result<resolver::Result> resolved = resolver->resolve(source_dir, record.path.text, record.kind);
    if (!resolved.ok()) {
      // A require() or import() in a try block may fail: the program
      // handles that itself (an optional dependency). No import is printed
      // for it, so the call throws at run time inside that try.
      if (record.handles_import_errors && (record.kind == ImportKind::require || record.kind == ImportKind::dynamic)) {
        record.is_unused = record.kind == ImportKind::require;
        continue;
      }
      if (resolved.error() == Error::ModuleNotFound) {
        std::string text = unresolvedImportText(record.path.text, options->platform);
        (void)log->addError(&source, record.range.loc, text);
      }
      continue;
    }
    resolver::Result& result = *resolved;
    if (result.is_external) {
      externals.push_back(i);
      continue;
    }
    // A data URL is the module itself: it stays as written.
    if (result.path_pair.primary.namespace_ == "dataurl") continue;
    // A file that a "browser" map disables is never loaded: the import
    // binds an empty module instead (through the interop form, so that its
    // names read as undefined), and require() gives an empty namespace.
    if (result.path_pair.primary.is_disabled) {
      record.path = fs::Path::init(kEmptyModule);
      record.path.namespace_ = "dataurl";
      if (record.kind == ImportKind::stmt) {
        record.wrap_with_to_module = true;
        needs_runtime = true;
        wraps = true;
      }
      continue;
    }
    std::string_view resolved_path = result.path_pair.primary.text;
    result.is_from_node_modules = resolved_path.find("/node_modules") != std::string_view::npos;

    if (options->resolve_mode != api::ResolveMode::lazy && resolve_results && resolve_queue) {
      try {
        if (resolve_results->insert(importKey(resolved_path), result)) {
          // A queued file is a source from now on: no output of this run
          // may replace it (outputs are put in place only once the queue is
          // drained, when every source has been read).
          Result<std::string_view> rel = fs->relativeTo(resolved_path);
          fs::RunInputs::get().addQueued(resolved_path, rel.ok() ? *rel : resolved_path);
          resolve_queue->writeItem(result);
        }
      } catch (const std::bad_alloc&) {
        continue;
      }
    }

    Result<fs::Path> path = generateImportPath(style, source_dir, resolved_path, result.package_json_version);
    if (!path.ok()) continue;
    record.path = *path;

    // A require() of a JSON file gives its value, not a namespace.
    if (record.kind == ImportKind::require) {
      auto loader = options->loaders.find(result.path_pair.primary.name.ext);
      record.is_json_module = loader != options->loaders.end() && loader->second == options::Loader::json;
    }

    // Interop: an ES import (or import()) of a file that may be CommonJS
    // binds module.exports through __toModule, which passes ES modules
    // through unchanged.
    if ((record.kind == ImportKind::stmt || record.kind == ImportKind::dynamic) &&
        (result.module_type == resolver::ModuleType::cjs ||
         (result.module_type != resolver::ModuleType::esm && result.is_from_node_modules))) {
      record.wrap_with_to_module = true;
      needs_runtime = true;
      wraps = true;
    }
  }

  ast.externals = std::move(externals);
  uint32_t runtime_record = ast.runtime_import_record_index;
  if (needs_runtime && !imports_runtime) {
    runtime_record = static_cast<uint32_t>(ast.import_records.size());
    Result<fs::Path> path = generateImportPath(style, source_dir, runtime_source_path, runtime_version);
    if (!path.ok()) return Error::OutOfMemory;
    import_record::ImportRecord record;
    record.kind = ImportKind::stmt;
    record.range = logger::Range{logger::Loc{0}, 0};
    record.source_index = import_record::ImportRecord::no_source_index;
    record.path = *path;
    try {
      ast.import_records.push_back(record);
    } catch (const std::bad_alloc&) {
      return Error::OutOfMemory;
    }
    runtime_imported = true;
  }
  if (wraps && !ast.runtime_imports.__toModule) TOLVIK_TRY(importToModule(source, ast, runtime_record));
  ast.needs_runtime = needs_runtime;
  ast.imports_runtime = imports_runtime;
  return {};
}

}  // namespace tolvik::linker
