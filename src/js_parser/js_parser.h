#pragma once
// The door into the JavaScript parser: one Parser per source file, made with
// init, then exactly one call of parse (the whole pipeline, giving a module
// syntax tree) or scanImports (the parse pass alone, collecting the file's
// import records into the caller's list).
#include <cstdint>
#include <vector>

#include "global/result.h"
#include "import_record/import_record.h"
#include "js_ast/arena.h"
#include "js_lexer/js_lexer.h"
#include "logger/logger.h"
#include "options/pragma.h"

namespace tolvik::defines {
struct Define;
}
namespace tolvik::js_ast {
struct Ast;
}

namespace tolvik::js_parser {

// The caller's list of import records, shared by every file it scans;
// scanImports appends to its end.
struct ScanPassResult {
  std::vector<import_record::ImportRecord> import_records;
};

class Parser {
 public:
  struct Options {
    // The complete JSX settings of the file; `jsx.parse` decides whether
    // JSX syntax is accepted.
    options::Pragma jsx;
    bool typescript = false;
    bool ignore_pure_annotations = true;
    bool suppress_return_asi_warning = true;
    bool for_node_modules_bundle = false;
    bool convert_star_imports = true;
    // TypeScript still drops import items used only as types, but keeps the
    // statement as a bare import so the module's side effects still run
    // ("importsNotUsedAsValues" of the enclosing tsconfig.json).
    bool preserve_unused_imports_ts = false;
  };

  Options options;
  js_lexer::Lexer lexer;
  logger::Log* log = nullptr;
  const logger::Source* source = nullptr;
  const defines::Define* define = nullptr;
  js_ast::Arena* allocator = nullptr;
  // None when the first token was read; else the lexer's error for it.
  Error error = Error::None;

  // Sets up the lexer on the first token. The caller checks `error` before
  // calling anything else.
  static Parser init(const Options& options, logger::Log& log, const logger::Source& source,
                     const defines::Define* define, js_ast::Arena& allocator);

  // The whole pipeline: parse pass, hoisting, visit pass, module tree.
  Result<js_ast::Ast> parse();

  // The parse pass alone; the file's import records are appended to
  // result.import_records. Returns the statement parser's error, if any.
  Status scanImports(ScanPassResult& result);
};

}  // namespace tolvik::js_parser
