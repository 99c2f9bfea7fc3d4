// The --scan road: every file reached from the entry points is read and run
// through the scan-only parser, and the import records found are reported.
#include <string>
#include <vector>

#include "bundler/bundler.h"
#include "cli/build_command.h"
#include "cli/scan_report.h"
#include "cli/summary.h"
#include "js_parser/js_parser.h"

namespace tolvik::cli {

namespace {

bool isScannedLoader(options::Loader loader) {
  switch (loader) {
    case options::Loader::jsx:
    case options::Loader::js:
    case options::Loader::ts:
    case options::Loader::tsx:
    case options::Loader::json:
      return true;
    default:
      return false;
  }
}

}  // namespace

Result<uint8_t> runScan(const api::TransformOptions& opts, logger::Log& log, int stdout_fd, int stderr_fd) {
  api::TransformOptions copy = opts;
  copy.resolve = api::ResolveMode::dev;
  Result<std::unique_ptr<bundler::NewBundler>> made = bundler::NewBundler::init(log, copy, true);
  if (!made.ok()) {
    (void)printLogMessages(stderr_fd, log);
    return made.error();
  }
  bundler::NewBundler& b = **made;
  b.configureLinker();

  js_parser::ScanPassResult shared;
  std::vector<ScanResult> results;
  b.enqueueEntryPoints(stderr_fd);

  while (!b.resolve_queue.empty()) {
    resolver::Result result = b.resolve_queue.readItem();
    js_ast::resetStores();
    if (result.is_external) continue;
    const fs::Path& primary = result.path_pair.primary;
    auto found = b.options.loaders.find(primary.name.ext);
    options::Loader loader = found == b.options.loaders.end() ? options::Loader::file : found->second;
    Result<std::string_view> rel = b.fs->relativeTo(primary.text);
    if (!rel.ok()) continue;
    std::string_view pretty = b.keep(*rel);
    if (!isScannedLoader(loader)) continue;

    Result<cache::Entry> read = b.contents->readFile(*b.fs, primary.text, static_cast<int>(result.dirname_fd));
    if (!read.ok()) continue;

    logger::Source source;
    source.path = primary;
    source.path.pretty = pretty;
    source.key_path = fs::Path::init(pretty);
    source.contents = read->contents;
    std::string ident_storage;
    Result<std::string_view> ident = source.path.name.nonUniqueNameString(ident_storage);
    source.identifier_name = ident.ok() ? *ident : std::string_view("_");

    bool is_node_module =
        result.is_from_node_modules || primary.text.find("node_modules/") != std::string_view::npos;

    js_parser::Parser::Options parser_opts;
    parser_opts.jsx = b.options.jsx;
    parser_opts.jsx.parse = loader == options::Loader::jsx || loader == options::Loader::tsx;
    parser_opts.typescript = loader == options::Loader::ts || loader == options::Loader::tsx;

    size_t start = shared.import_records.size();
    logger::Log temp;
    temp.level = log.level;
    js_ast::Arena arena;
    js_parser::Parser parser = js_parser::Parser::init(parser_opts, temp, source, b.options.define.get(), arena);
    bool ok = parser.error == Error::None && parser.scanImports(shared).ok();
    (void)temp.appendTo(log);
    if (!ok) continue;

    // The records keep their paths as written; the files they name join
    // the scan once each, keyed like entry points by their absolute path,
    // so a file both typed and imported is reported once.
    std::string_view dir = primary.name.dir;
    for (size_t i = start; i < shared.import_records.size(); i++) {
      const import_record::ImportRecord& record = shared.import_records[i];
      Result<resolver::Result> imported = b.resolver->resolve(dir, record.path.text, record.kind);
      // A file that a "browser" map disables is not reached, nor is a data URL.
      if (!imported.ok() || imported->is_external || imported->path_pair.primary.is_disabled ||
          imported->path_pair.primary.namespace_ == "dataurl")
        continue;
      if (b.resolve_results->insert(imported->path_pair.primary.text, *imported))
        b.resolve_queue.writeItem(*imported);
    }

    ScanResult scanned;
    scanned.path = source.path;
    scanned.is_node_module = is_node_module;
    scanned.file_size = static_cast<uint32_t>(read->contents.size());
    scanned.import_record_start = static_cast<uint32_t>(start);
    scanned.import_record_length = static_cast<uint32_t>(shared.import_records.size() - start);
    results.push_back(scanned);
  }
  js_ast::resetStores();

  printTracing(stderr_fd, b.resolver->elapsed(), b.parse_elapsed);
  TOLVIK_TRY(printScanResults(stdout_fd, shared.import_records, results));
  // A file that could not be scanned fails the command, with its messages
  // shown (standard output keeps only the report).
  if (log.hasErrors()) (void)printLogMessages(stderr_fd, log);
  return uint8_t(log.hasErrors() || b.unresolved_entry_points > 0 ? 1 : 0);
}

}  // namespace tolvik::cli
