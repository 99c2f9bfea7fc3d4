#include "bundler/transformer.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "allocators/bulk_pages.h"
#include "bundler/runtime.h"
#include "bundler/transformer_paths.h"
#include "defines/defines.h"
#include "fs/fs.h"
#include "fs/replace_file.h"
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

// Creates the directories leading to rel under dir_fd.
Status makeParents(int dir_fd, std::string_view rel) {
  size_t slash = 0;
  while ((slash = rel.find('/', slash)) != std::string_view::npos) {
    std::string parent(rel.substr(0, slash));
    if (::mkdirat(dir_fd, parent.c_str(), 0755) != 0 && errno != EEXIST) return errorFromErrno(errno);
    slash++;
  }
  return {};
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
  int input_fd = ::open(absolute.c_str(), O_RDONLY | O_CLOEXEC);
  if (input_fd < 0) return errorFromErrno(errno);
  // The input is not needed once read; keeping it open only costs a
  // descriptor, so close it unless the caller wants it kept.
  FdCloser input_closer{input_fd, true};
  (void)close_input;
  struct stat input_stat;
  if (::fstat(input_fd, &input_stat) != 0) return errorFromErrno(errno);
  // The text, the tree made from it and the parser's lists take six to seven
  // times the file's size in bulk pages (measured on real packages).
  allocators::bulk::expect(static_cast<size_t>(input_stat.st_size > 0 ? input_stat.st_size : 0) * 13 / 2);
  // The file system's reader fills a buffer it has not zeroed first, reads
  // pipes to their end and refuses a file too big for source offsets.
  std::shared_ptr<const char[]> storage;
  Result<fs::File> contents = fs::RealFS::readFileWithHandle(entry, std::nullopt, input_fd, storage);
  if (!contents.ok()) return contents.error();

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
  logger::Source source;
  source.path = fs::Path::init(entry_text);
  source.key_path = source.path;
  std::string name_storage;
  Result<std::string_view> ident = source.path.name.nonUniqueNameString(name_storage);
  source.identifier_name = ident.ok() ? strings.emplace_back(ident.value()) : std::string_view("_");
  source.contents = contents.value().contents;

  // The output file comes first so that a refused or failing place costs
  // no parse.
  int out_fd = stdout_fd;
  // Closed once written (or, when the file fails, left empty, as a truncated
  // file would be), so thousands of entry points do not run out of
  // descriptors.
  std::optional<fs::ReplacementFile> output;
  struct EmptyOnFailure {
    std::optional<fs::ReplacementFile>& output;
    bool done = false;
    ~EmptyOnFailure() {
      if (output && !done) (void)output->commitEmpty();
    }
  } empty_on_failure{output};
  std::string shown = "stdout";
  std::string rel;
  if (output_dir_fd >= 0) {
    rel = outputRelativePath(cwd, entry);
    if (rel.empty()) {
      log->addErrorFmt("Refusing to write the output of \"{}\" outside the output directory", entry);
      return Error::BadPathName;
    }
    struct stat existing;
    if (::fstatat(output_dir_fd, rel.c_str(), &existing, 0) == 0 && existing.st_dev == input_stat.st_dev &&
        existing.st_ino == input_stat.st_ino) {
      log->addErrorFmt("Refusing to write the output of \"{}\" over its own input", entry);
      return Error::PathAlreadyExists;
    }
    TOLVIK_TRY(makeParents(output_dir_fd, rel));
    Result<fs::ReplacementFile> created = fs::ReplacementFile::create(output_dir_fd, rel);
    if (!created.ok()) return created.error();
    output.emplace(std::move(*created));
    out_fd = output->fd();
    shown = relativePath(cwd, absolute);
  }

  js_parser::Parser::Options popts = parser_options;
  popts.jsx.parse = *loader == options::Loader::jsx || *loader == options::Loader::tsx;
  popts.typescript = *loader == options::Loader::ts || *loader == options::Loader::tsx;
  // The previous file's records go now rather than right after its print:
  // the last file's are left to the process exit (emptying the stores
  // touches every block they filled).
  js_ast::resetStores();
  js_ast::Arena arena;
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

  js_ast::Symbol::Map symbols = js_ast::Symbol::Map::initList(std::span<js_ast::Symbol>(ast->symbols), ast->namespace_aliases);
  js_printer::Tree tree{ast->parts, ast->import_records};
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
  Result<size_t> printed =
      js_printer::printAst(js_printer::FileWriterInternal::init(out_fd), tree, symbols, source, print_options);
  if (!printed.ok()) return printed.error();
  if (output) {
    empty_on_failure.done = true;
    TOLVIK_TRY(output->commit());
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
