#pragma once
// Prints a module syntax tree back as JavaScript: unminified, deterministic,
// "\n" line ends, two spaces per indentation level. Output is assembled in
// the thread's buffer and written to the descriptor in chunks as it grows.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

#include "global/result.h"
#include "js_ast/js_ast.h"
#include "js_parser/runtime_imports.h"
#include "js_printer/buffer.h"
#include "logger/logger.h"

namespace tolvik::js_parser {
struct RuntimeImports;
}

namespace tolvik::import_record {
struct ImportRecord;
}

namespace tolvik::js_printer {

struct Options {
  size_t indent = 0;
  js_parser::RuntimeImports runtime_imports;
  bool require_resolve_as_url = true;
  // The runtime module's text without its export keywords. When set, the
  // file's imports of runtime helpers are left out and the helpers it
  // imported are defined at the top of the output from this text instead:
  // for output that has no runtime file beside it (standard output).
  std::string_view inline_runtime{};
  // The bundle-file variant, for an ES module: its name. The module is then
  // printed inside a __commonJS wrapper of that name, as the bundle's
  // CommonJS files are, so that nothing of it runs when the bundle loads.
  std::string_view commonjs_wrapper_name{};
};

// What printAst needs of a parsed module.
struct Tree {
  std::span<const js_ast::Part> parts;
  std::span<const import_record::ImportRecord> import_records;
  // Whether a symbol of the tree may be named let (Ast::names_let).
  bool names_let = true;
};

enum class ExprFlag : uint8_t {
  forbid_call = 1,
  forbid_in = 2,
  has_non_optional_chain_parent = 4,
  stmt_value = 8,
};

// Prints every statement into the thread's file buffer, which is written to
// the context's descriptor whenever it holds a chunk and once more at the
// end. The byte count, or the first failure.
Result<size_t> printAst(FileWriterInternal ctx, const Tree& tree, const js_ast::Symbol::Map& symbols,
                        const logger::Source& source, const Options& options);

// The bundle-file variant: imports (except CSS ones) print nothing and
// "\n\n" follows the last statement.
Result<size_t> printCommonJS(FileWriterInternal ctx, const Tree& tree, const js_ast::Symbol::Map& symbols,
                             const logger::Source& source, const Options& options);

// Prints into the writer only (the server sends the buffer itself).
Status printInto(Writer& writer, const Tree& tree, const js_ast::Symbol::Map& symbols, const logger::Source& source,
                 const Options& options, bool strip_imports);

}  // namespace tolvik::js_printer
