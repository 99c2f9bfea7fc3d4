// On-demand transpiling: a source is read from disk, parsed, linked with
// public URL import paths and printed into the server's printer buffer on
// every request; nothing is written to disk or kept between requests.
#include "bundler/bundler.h"
#include "http/request_context.h"
#include "http/socket_printer.h"
#include "js_printer/js_printer.h"

namespace tolvik::http {

Status RequestContext::answerPending(const resolver::Result& result) {
  if (result.is_external) return answerExternal();
  bundler::NewBundler& b = *bundler;

  SocketPrinterInternal printer = SocketPrinterInternal::init(*this);
  const fs::Path& file = result.path_pair.primary;
  options::Loader loader = options::loaderOf(b.options.loaders, file.name.ext);

  Result<std::string_view> rel_tmp = b.fs->relativeTo(file.text);
  TOLVIK_TRY(rel_tmp);
  std::string rel(*rel_tmp);

  std::optional<bundler::ParseResult> parsed = b.parse(file.text, rel, loader, result.dirname_fd);
  // Nothing is sent: the caller closes the connection and prints the
  // messages of the parse.
  if (!parsed) return {};
  bundler::ParseResult& source = *parsed;

  if (loader != options::Loader::json && !source.ast.import_records.empty()) {
    TOLVIK_TRY(b.linker.link(source.source, source.ast, options::ImportPathStyle::public_url));
  }

  js_ast::Symbol::Map symbols =
      js_ast::Symbol::Map::initList(std::span<js_ast::Symbol>(source.ast.symbols), source.ast.namespace_aliases);
  js_printer::Tree tree{source.ast.parts, source.ast.import_records, source.ast.names_let};
  js_printer::Options print_options;
  print_options.runtime_imports = source.ast.runtime_imports;
  js_printer::Writer writer(printer.buffer);
  TOLVIK_TRY(js_printer::printInto(writer, tree, symbols, source.source, print_options, false));
  return answerTranspiled(printer.buffer->view());
}

}  // namespace tolvik::http
