// libFuzzer target: every input goes through the lexer alone, through the
// whole transform (parse pass, visit pass, printer) as JavaScript with JSX,
// as TypeScript and as TSX, through the import scan, and through the JSON
// and tsconfig readers. Any
// crash, hang, sanitizer report or internal error is a fault; error messages
// about the input are not.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "../../bench/lexer_driver.h"
#include "fs/path.h"
#include "js_ast/js_ast.h"
#include "js_ast/module_ast.h"
#include "js_lexer/js_lexer.h"
#include "js_parser/js_parser.h"
#include "js_printer/js_printer.h"
#include "json_parser/json_parser.h"
#include "logger/logger.h"

namespace {

using namespace tolvik;

logger::Source sourceOf(std::string_view text, const char* name) {
  logger::Source source;
  source.path = fs::Path::init(name);
  source.key_path = source.path;
  source.identifier_name = "fuzz";
  source.contents = text;
  return source;
}

void lexAlone(std::string_view text) {
  logger::Source source = sourceOf(text, "fuzz.js");
  logger::Log log;
  js_ast::Arena arena;
  auto lexer = js_lexer::Lexer::init(log, source, arena);
  if (!lexer.ok()) return;
  lexer_driver::Counts counts;
  (void)lexer_driver::lexAll(*lexer, counts);
}

void transform(std::string_view text, bool typescript, bool jsx) {
  logger::Source source = sourceOf(text, typescript ? (jsx ? "fuzz.tsx" : "fuzz.ts") : "fuzz.jsx");
  js_ast::resetStores();
  js_ast::Arena arena;
  logger::Log log;
  js_parser::Parser::Options options;
  options.typescript = typescript;
  options.jsx.parse = jsx;
  js_parser::Parser parser = js_parser::Parser::init(options, log, source, nullptr, arena);
  if (parser.error != Error::None) return js_ast::resetStores();
  auto ast = parser.parse();
  if (ast.ok() && log.errors == 0) {
    js_ast::Symbol::Map symbols =
        js_ast::Symbol::Map::initList(std::span<js_ast::Symbol>(ast->symbols), ast->namespace_aliases);
    js_printer::Tree tree{ast->parts, ast->import_records};
    js_printer::Options print_options;
    print_options.runtime_imports = ast->runtime_imports;
    js_printer::Buffer buffer;
    js_printer::Writer writer(&buffer);
    (void)js_printer::printInto(writer, tree, symbols, source, print_options, false);
  }
  js_ast::resetStores();
}

// The parse pass alone, as the scan command and the dev server's import
// scan run it.
void scanImports(std::string_view text, bool typescript) {
  logger::Source source = sourceOf(text, typescript ? "fuzz.ts" : "fuzz.jsx");
  js_ast::resetStores();
  js_ast::Arena arena;
  logger::Log log;
  js_parser::Parser::Options options;
  options.typescript = typescript;
  options.jsx.parse = !typescript;
  js_parser::Parser parser = js_parser::Parser::init(options, log, source, nullptr, arena);
  js_parser::ScanPassResult result;
  if (parser.error == Error::None) (void)parser.scanImports(result);
  js_ast::resetStores();
}

void readJSON(std::string_view text) {
  logger::Source source = sourceOf(text, "fuzz.json");
  for (bool tsconfig : {false, true}) {
    js_ast::resetStores();
    js_ast::Arena arena;
    logger::Log log;
    (void)(tsconfig ? json_parser::parseTSConfig(source, log, arena) : json_parser::parseJSON(source, log, arena));
  }
  js_ast::resetStores();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string text(reinterpret_cast<const char*>(data), size);
  lexAlone(text);
  transform(text, false, true);
  transform(text, true, false);
  transform(text, true, true);
  scanImports(text, false);
  scanImports(text, true);
  readJSON(text);
  return 0;
}
