#include "bundler/transformer.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "allocators/bulk_pages.h"
#include "bundler/bundler.h"
#include "bundler/output_start.h"
#include "bundler/runtime.h"
#include "bundler/transformer_paths.h"
#include "defines/defines.h"
#include "fs/fs.h"
#include "fs/replace_file.h"
#include "fs/run_inputs.h"
#include "js_ast/js_ast.h"
#include "js_ast/module_ast.h"
#include "js_printer/js_printer.h"

namespace tolvik::bundler {

namespace {

// The built-in table, by the exact extension of the base name.
std::optional<options::Loader> defaultLoader(std::string_view ext) {
  for (const options::DefaultLoader& d : options::kDefaultLoaders)
    if (d.ext == ext) return d.loader;
  return std::nullopt;
}

std::string_view extensionOf(std::string_view path) {
  while (!path.empty() && path.back() == '/') path.remove_suffix(1);
  size_t slash = path.rfind('/');
  std::string_view base = slash == std::string_view::npos ? path : path.substr(slash + 1);
  size_t dot = base.rfind('.');
  return dot == std::string_view::npos ? std::string_view() : base.substr(dot);
}

struct FdCloser {
  int fd = -1;
  bool active = true;
  ~FdCloser() {
    if (active && fd >= 0) ::close(fd);
  }
};

}  // namespace

Status Transformer::processEntryPoint(std::string_view entry, std::vector<options::OutputFile>& outputs,
                                      int output_dir_fd, int stdout_fd, bool close_input, bool default_loaders,
                                      const options::LoaderMap& loaders,
                                      const js_parser::Parser::Options& parser_options) {
  std::string absolute = absoluteEntryPath(cwd, entry);
  auto cannotRead = [&](Error e) {
    log->addErrorFmt("Cannot read \"{}\": {}", displayPath(cwd, absolute), errorName(e));
    return e;
  };
  int input_fd = ::open(absolute.c_str(), O_RDONLY | O_CLOEXEC);
  if (input_fd < 0) return cannotRead(errorFromErrno(errno));
  // The input is not needed once read; keeping it open only costs a
  // descriptor, so close it unless the caller wants it kept.
  FdCloser input_closer{input_fd, true};
  (void)close_input;
  struct stat input_stat;
  if (::fstat(input_fd, &input_stat) != 0) return cannotRead(errorFromErrno(errno));
  if (S_ISDIR(input_stat.st_mode)) return cannotRead(Error::IsDir);
  // The text, the tree made from it and the parser's lists take six to seven
  // times the file's size in bulk pages (measured on real packages).
  allocators::bulk::expect(static_cast<size_t>(input_stat.st_size > 0 ? input_stat.st_size : 0) * 13 / 2);
  // The file system's reader fills a buffer it has not zeroed first, reads
  // pipes to their end and refuses a file too big for source offsets.
  std::shared_ptr<const char[]> storage;
  Result<fs::File> contents = fs::RealFS::readFileWithHandle(entry, input_fd, input_stat, storage);
  if (!contents.ok()) return cannotRead(contents.error());

  std::string_view ext = extensionOf(entry);
  std::optional<options::Loader> loader;
  if (default_loaders) {
    loader = defaultLoader(ext);
  } else if (auto it = loaders.find(ext); it != loaders.end()) {
    loader = it->second;
  }
  if (!loader) return {};
  if (*loader != options::Loader::jsx && *loader != options::Loader::js && *loader != options::Loader::ts &&
      *loader != options::Loader::tsx)
    return {};

  const std::string& entry_text = strings.emplace_back(entry);
  fs::RunInputs::get().addFile(input_stat, entry_text);
  logger::Source source;
  source.path = fs::Path::init(entry_text);
  source.key_path = source.path;
  std::string name_storage;
  Result<std::string_view> ident = source.path.name.nonUniqueNameString(name_storage);
  source.identifier_name = ident.ok() ? strings.emplace_back(ident.value()) : std::string_view("_");
  source.contents = contents.value().contents;

  js_parser::Parser::Options popts = parser_options;
  popts.jsx.parse = *loader == options::Loader::jsx || *loader == options::Loader::tsx;
  popts.typescript = *loader == options::Loader::ts || *loader == options::Loader::tsx;
  // The previous file's records go now rather than right after its print:
  // the last file's are left to the process exit (emptying the stores
  // touches every block they filled).
  js_ast::resetStores();
  js_ast::Arena arena;
  size_t errors_before = log->errors;
  js_parser::Parser parser = js_parser::Parser::init(popts, *log, source, define, arena);
  if (parser.error != Error::None) {
    js_ast::resetStores();
    return parser.error;
  }
  Result<js_ast::Ast> ast = parser.parse();
  if (!ast.ok()) {
    js_ast::resetStores();
    return ast.error();
  }
  // A tree from a parse that reported errors is no faithful copy of the
  // source; printing it would write invalid or different code.
  if (log->errors != errors_before) {
    js_ast::resetStores();
    return Error::SyntaxError;
  }

  // The output is made only once there is something to put in it, and put
  // in place only when it is whole: a failing file leaves no output, empty
  // or cut, and whatever was at its place stays as it was. It is closed once
  // written, so thousands of entry points do not run out of descriptors.
  std::optional<fs::ReplacementFile> output;
  std::string shown = "stdout";
  std::string rel;
  auto cannotWrite = [&](Error e) {
    if (output_dir_fd < 0)
      log->addErrorFmt("Cannot write the output of \"{}\" to standard output: {}", entry, errorName(e));
    else
      log->addErrorFmt("Cannot write \"{}\": {}", displayPath(cwd, output_dir + "/" + rel), errorName(e));
    return e;
  };
  if (output_dir_fd >= 0) {
    rel = outputRelativePath(cwd, entry);
    if (rel.empty()) {
      log->addErrorFmt("Cannot write the output of \"{}\": it names no file", entry);
      return Error::BadPathName;
    }
    fs::ReplacementFile::Look look = fs::ReplacementFile::lookAt(output_dir_fd, rel);
    if (std::optional<std::string_view> input = sourceAt(output_dir_fd, rel, look)) {
      refuseOverInput(*log, entry, *input);
      return Error::PathAlreadyExists;
    }
    Result<fs::ReplacementFile> created = startOutput(output_dir_fd, rel, look);
    if (!created.ok()) return cannotWrite(created.error());
    output.emplace(std::move(*created));
    shown = relativePath(cwd, absolute);
  }

  js_ast::Symbol::Map symbols = js_ast::Symbol::Map::initList(std::span<js_ast::Symbol>(ast->symbols), ast->namespace_aliases);
  js_printer::Tree tree{ast->parts, ast->import_records, ast->names_let};
  js_printer::Options print_options;
  print_options.runtime_imports = ast->runtime_imports;
  if (output_dir_fd >= 0) {
    std::string_view runtime_path;
    for (import_record::ImportRecord& record : ast->import_records) {
      if (record.path.text != runtime::kPlaceholderPath) continue;
      if (runtime_path.empty()) runtime_path = strings.emplace_back(runtimePathFrom(rel));
      record.path = fs::Path::init(runtime_path);
      runtime_imported = true;
    }
  } else {
    print_options.inline_runtime = runtime::inlineText();
  }
  js_printer::FileWriterInternal into =
      output ? js_printer::FileWriterInternal::init(*output) : js_printer::FileWriterInternal::init(stdout_fd);
  Result<size_t> printed = js_printer::printAst(into, tree, symbols, source, print_options);
  if (!printed.ok()) return cannotWrite(printed.error());
  if (output) {
    if (Status committed = output->commit(); !committed.ok()) return cannotWrite(committed.error());
    noteOutput(*output, output->fd(), entry_text);
  }

  options::OutputFile out;
  out.loader = *loader;
  out.input = fs::Path::init(entry_text);
  out.input.pretty = strings.emplace_back(shown);
  out.kind = options::OutputFile::Kind::written;
  out.file.fd = output_dir_fd >= 0 ? 0 : stdout_fd;
  out.file.dir = output_dir_fd >= 0 ? output_dir_fd : 0;
  out.file.pathname = out.input.pretty;
  out.size = printed.value();
  outputs.push_back(out);
  return {};
}

}  // namespace tolvik::bundler
