#pragma once
// Runs the whole parser on a snippet and prints the module back, for tests
// that judge the visit pass and the module assembly by their output.
#include <memory>
#include <string>
#include <string_view>

#include "fs/path.h"
#include "js_ast/js_ast.h"
#include "js_ast/module_ast.h"
#include "js_parser/js_parser.h"
#include "js_printer/js_printer.h"
#include "logger/logger.h"

namespace tolvik::js_parser::testing {

enum class Lang { js, jsx, ts, tsx };

struct Parsed {
  // Owners first: the tree points into them.
  std::unique_ptr<js_ast::Arena> arena = std::make_unique<js_ast::Arena>();
  std::string path;
  std::string contents;
  std::unique_ptr<logger::Source> source = std::make_unique<logger::Source>();
  logger::Log log;
  Result<js_ast::Ast> ast{js_ast::Ast{}};
  bool ok = false;

  // The printed module. With skip_runtime, the runtime helper imports that
  // every file gets are left out.
  std::string print(bool skip_runtime = true) const {
    if (!ok) return "<no tree>";
    const js_ast::Ast& tree = ast.value();
    std::vector<js_ast::Part> parts;
    for (const js_ast::Part& part : tree.parts) {
      bool runtime = skip_runtime && part.stmts.size() == 1 && part.stmts[0].tag() == js_ast::Stmt::Tag::s_import &&
                     tree.import_records[part.stmts[0].as<js_ast::S::Import>()->import_record_index].path.text ==
                         "<RUNTIME";
      if (!runtime) parts.push_back(part);
    }
    std::vector<js_ast::Symbol> symbols(tree.symbols.begin(), tree.symbols.end());
    js_ast::Symbol::Map map = js_ast::Symbol::Map::initList(std::span<js_ast::Symbol>(symbols), tree.namespace_aliases);
    js_printer::Tree t{std::span<const js_ast::Part>(parts), tree.import_records, tree.names_let};
    js_printer::Buffer buffer;
    js_printer::Writer writer(&buffer);
    js_printer::Options options;
    options.runtime_imports = tree.runtime_imports;
    if (!js_printer::printInto(writer, t, map, *source, options, false).ok()) return "<print failed>";
    // Blank lines are the printer's layout, not what these tests judge.
    std::string out(buffer.view());
    for (size_t at; (at = out.find("\n\n")) != std::string::npos;) out.erase(at, 1);
    return out;
  }

  std::string messages() const {
    std::string out;
    for (const logger::Msg& msg : log.msgs) {
      out += logger::kindString(msg.kind);
      out += ": ";
      out += msg.data.text;
      out += "\n";
    }
    return out;
  }

  // The symbol a top-level name stands for.
  const js_ast::Symbol* symbolNamed(std::string_view name) const {
    if (!ok || !ast.value().module_scope) return nullptr;
    const js_ast::Member* member = ast.value().module_scope->members.get(name, js_ast::MemberNames(ast.value().symbols.data()));
    if (member == nullptr) return nullptr;
    return &ast.value().symbols[member->symbol_index];
  }
};

inline std::unique_ptr<Parsed> parse(std::string_view code, Lang lang = Lang::js, Parser::Options options = {},
                                     std::string_view path = "/p/input.js", const defines::Define* define = nullptr) {
  auto out = std::make_unique<Parsed>();
  js_ast::resetStores();
  out->path = std::string(path);
  out->contents = std::string(code);
  out->source->path = fs::Path::init(out->path);
  out->source->key_path = out->source->path;
  out->source->contents = out->contents;
  options.typescript = lang == Lang::ts || lang == Lang::tsx;
  options.jsx.parse = lang == Lang::jsx || lang == Lang::tsx;
  Parser parser = Parser::init(options, out->log, *out->source, define, *out->arena);
  if (parser.error != Error::None) return out;
  out->ast = parser.parse();
  out->ok = out->ast.ok();
  return out;
}

}  // namespace tolvik::js_parser::testing
