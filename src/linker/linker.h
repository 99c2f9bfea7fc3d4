#pragma once
// The link step of a parsed file: every import resolved, unresolved ones
// reported, newly found files queued (resolve modes dev and bundle), import
// paths rewritten to what the printer writes, CommonJS imports marked for the
// interop helper, and the runtime module imported when the file needs it.
#include <deque>
#include <optional>
#include <string>
#include <string_view>

#include "bundler/resolve_queue.h"
#include "fs/fs.h"
#include "fs/path.h"
#include "global/result.h"
#include "js_ast/js_ast.h"
#include "logger/logger.h"
#include "options/bundle_options.h"
#include "resolver/resolver.h"

namespace tolvik::linker {

class NewLinker {
 public:
  const options::BundleOptions* options = nullptr;
  fs::FileSystem* fs = nullptr;
  logger::Log* log = nullptr;
  bundler::ResolveQueue* resolve_queue = nullptr;
  resolver::NewResolver* resolver = nullptr;
  bundler::ResolveResults* resolve_results = nullptr;
  // Set once a file was given an import of the runtime module.
  bool runtime_imported = false;
  // The top-level directory joined with "__runtime.js".
  std::string runtime_source_path;

  // Links one parsed JavaScript, JSX, TypeScript or TSX file in place.
  // Fails only when memory runs out while adding the runtime import.
  Status link(const logger::Source& source, js_ast::Ast& ast);
  // The same with the import-path style given (the server always writes
  // public URLs).
  Status link(const logger::Source& source, js_ast::Ast& ast, options::ImportPathStyle style);

  // The path printed for an import of `path` from a file in `source_dir`,
  // in the options' style.
  Result<fs::Path> generateImportPath(std::string_view source_dir, std::string_view path,
                                      std::optional<std::string_view> version);
  Result<fs::Path> generateImportPath(options::ImportPathStyle style, std::string_view source_dir,
                                      std::string_view path, std::optional<std::string_view> version);

  // The resolve-results key of an imported file: its path with the
  // top-level directory cut from the front when it starts with it.
  std::string_view importKey(std::string_view resolved_path) const;

  // Frees the texts of rewritten paths. The server calls it after each
  // request, once nothing refers to that request's import records.
  void releasePaths() { strings_.clear(); }

 private:
  // When the importing directory or the imported file lies outside the
  // top-level directory, their outputs sit elsewhere (options::outputPlace):
  // sets `out` to the path between the two output places and says true.
  bool crossesTopLevel(std::string_view source_dir, std::string_view path, std::string& out) const;
  std::string_view keep(std::string text);
  // Gives the file a symbol for the runtime's __toModule and an import of it
  // through the runtime record at `runtime_record`, placed first.
  Status importToModule(const logger::Source& source, js_ast::Ast& ast, uint32_t runtime_record);
  // Texts of rewritten paths; a deque keeps them in place as it grows.
  std::deque<std::string> strings_;
  // The clause items and statements of the __toModule imports.
  std::deque<js_ast::ClauseItem> to_module_items_;
  std::deque<js_ast::Packed<js_ast::Stmt>> to_module_stmts_;
};

// The text of the message for an import that does not resolve.
std::string unresolvedImportText(std::string_view import_path, options::Platform platform);

}  // namespace tolvik::linker
