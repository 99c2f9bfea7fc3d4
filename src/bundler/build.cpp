// The build road's queue: each file read, parsed, linked and printed into
// its own output file under the output directory.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <deque>
#include <fmt/format.h>

#include "allocators/allocators.h"
#include "bundler/bundler.h"
#include "bundler/output_start.h"
#include "bundler/runtime.h"
#include "bundler/transformer_paths.h"
#include "cache/javascript.h"
#include "fs/replace_file.h"
#include "fs/run_inputs.h"
#include "global/output.h"
#include "js_printer/js_printer.h"
#include "json_parser/json_parser.h"
#include "options/output_place.h"

namespace tolvik::bundler {

namespace {

// The relative paths of the outputs a build writes, kept for the process.
allocators::BSSStringList<512, 128>& relativePathPool() {
  static allocators::BSSStringList<512, 128> pool;
  return pool;
}

options::Loader loaderFor(const options::BundleOptions& options, std::string_view ext) {
  auto found = options.loaders.find(ext);
  return found == options.loaders.end() ? options::Loader::file : found->second;
}

bool isJavaScriptLoader(options::Loader loader) {
  return loader == options::Loader::jsx || loader == options::Loader::js || loader == options::Loader::ts ||
         loader == options::Loader::tsx;
}

// In the public URL style an import names a file by its output extension
// (".tsx" as ".js"), so the file is written under that name too. Empty when
// the name stays.
std::string outputPathFor(const options::BundleOptions& options, std::string_view rel) {
  if (options.import_path_style != options::ImportPathStyle::public_url || options.serve) return {};
  size_t slash = rel.rfind('/');
  size_t dot = rel.rfind('.');
  if (dot == std::string_view::npos || (slash != std::string_view::npos && dot < slash)) return {};
  auto mapped = options.out_extensions.find(rel.substr(dot));
  if (mapped == options.out_extensions.end() || mapped->second == rel.substr(dot)) return {};
  return std::string(rel.substr(0, dot)) + std::string(mapped->second);
}

// An output printed into its new file, waiting to be put in place until the
// queue is drained: only then is every source of the run known, so only
// then can a clash with a source that a later file imports be refused, and
// no import meanwhile can reach a file this run wrote.
struct HeldOutput {
  fs::ReplacementFile file;
  std::string_view source;  // as messages name it
  size_t index;             // of its record in output_files
};

// True when there is no entry at all at `rel` under the directory.
bool nothingAt(int dir_fd, const std::string& rel) {
  struct stat st {};
  return ::fstatat(dir_fd, rel.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0 && errno == ENOENT;
}

}  // namespace

void refuseOverInput(logger::Log& log, std::string_view output_of, std::string_view input) {
  if (input == output_of)
    log.addErrorFmt("Refusing to write the output of \"{}\" over its own input", output_of);
  else
    log.addErrorFmt("Refusing to write the output of \"{}\" over the input file \"{}\"", output_of, input);
}

std::string NewBundler::shownOutput(std::string_view place) const {
  return displayPath(fs->top_level_dir, options.output_dir + "/" + std::string(place));
}

bool NewBundler::tsconfigPreservesImports(std::string_view abs_path) {
  if (!resolver) return false;
  size_t slash = abs_path.rfind('/');
  std::string_view dir = slash == std::string_view::npos ? std::string_view(".")
                         : slash == 0                    ? std::string_view("/")
                                                         : abs_path.substr(0, slash);
  tolvik::Result<resolver::DirInfo*> info = resolver->dirInfoCached(dir);
  if (!info.ok() || info.value() == nullptr) return false;
  const resolver::TSConfigJSON* tsconfig = info.value()->tsconfig_json;
  return tsconfig != nullptr && tsconfig->preserve_imports_not_used_as_values;
}

std::optional<ParseResult> NewBundler::parse(std::string_view abs_path, std::string_view rel_path,
                                             options::Loader loader, uint32_t dirname_fd) {
  parse_started = nowNs();
  struct Timer {
    NewBundler* b;
    ~Timer() {
      b->last_parse_elapsed = nowNs() - b->parse_started;
      b->parse_elapsed += b->last_parse_elapsed;
    }
  } timer{this};

  // A file this run has already replaced with an output holds no source
  // any more; building it would turn an output into an input.
  if (std::optional<std::string_view> writer = fs::RunInputs::get().outputAt(abs_path)) {
    log->addErrorFmt("Cannot read \"{}\": it was replaced by the output of \"{}\" earlier in this run", rel_path,
                     *writer);
    return std::nullopt;
  }
  Result<cache::Entry> read = contents->readFile(*fs, abs_path, static_cast<int>(dirname_fd));
  if (!read.ok()) {
    log->addErrorFmt("Cannot read \"{}\": {}", rel_path, errorName(read.error()));
    return std::nullopt;
  }
  fs::RunInputs::get().read(abs_path, read->id);

  std::optional<ParseResult> out;
  out.emplace();
  ParseResult& file = *out;
  file.contents_storage = read->storage;
  file.loader = loader;
  file.arena = std::make_unique<js_ast::Arena>();
  file.source.path = fs::Path::init(abs_path);
  file.source.path.pretty = rel_path;
  file.source.key_path = fs::Path::init(rel_path);
  file.source.contents = read->contents;
  Result<std::string_view> ident = file.source.path.name.nonUniqueNameString(file.identifier_storage);
  file.source.identifier_name = ident.ok() ? *ident : std::string_view("_");

  switch (loader) {
    case options::Loader::jsx:
    case options::Loader::js:
    case options::Loader::ts:
    case options::Loader::tsx: {
      js_parser::Parser::Options opts;
      opts.jsx = options.jsx;
      opts.jsx.parse = loader == options::Loader::jsx || loader == options::Loader::tsx;
      opts.typescript = loader == options::Loader::ts || loader == options::Loader::tsx;
      if (opts.typescript) opts.preserve_unused_imports_ts = tsconfigPreservesImports(abs_path);
      Result<std::optional<js_ast::Ast>> ast =
          cache::JavaScript::parse(*file.arena, opts, options.define.get(), file.source, *log);
      if (!ast.ok() || !ast->has_value()) return std::nullopt;
      file.ast = std::move(**ast);
      return out;
    }
    case options::Loader::json: {
      Result<js_ast::Expr> value = json_parser::parseJSON(file.source, *log, *file.arena);
      if (!value.ok()) return std::nullopt;
      js_ast::Stmt stmt = js_ast::Stmt::alloc(
          js_ast::S::ExportDefault{.default_name = js_ast::LocRef{logger::Loc{0}, std::nullopt}, .value = *value},
          logger::Loc{0});
      js_ast::Part part;
      part.stmts = js_ast::List<js_ast::Stmt>::one(*file.arena, stmt);
      file.ast.parts.push_back(part);
      return out;
    }
    case options::Loader::css:
      return std::nullopt;
    default:
      global::panic("Unsupported loader {} for path: {}\n", options::loaderName(loader), abs_path);
  }
}

Result<size_t> NewBundler::print(const ParseResult& file, js_printer::FileWriterInternal into, bool inline_runtime) {
  js_ast::Symbol::Map symbols =
      js_ast::Symbol::Map::initList(std::span<js_ast::Symbol>(const_cast<js_ast::Ast&>(file.ast).symbols), file.ast.namespace_aliases);
  js_printer::Tree tree{file.ast.parts, file.ast.import_records, file.ast.names_let};
  js_printer::Options print_options;
  print_options.runtime_imports = file.ast.runtime_imports;
  if (inline_runtime) print_options.inline_runtime = runtime::inlineText();
  return js_printer::printAst(into, tree, symbols, file.source, print_options);
}

namespace {

// Puts a printed output at its place and notes it as an output of the run:
// the descriptor of the file now there (-1 when none is left open), or
// absent when it could not be put there, which is reported.
std::optional<int> commitOutput(NewBundler& b, fs::ReplacementFile& file, std::string_view place,
                                std::string_view source) {
  if (Status committed = file.commit(); !committed.ok()) {
    b.log->addErrorFmt("Cannot write \"{}\": {}", b.shownOutput(place), errorName(committed.error()));
    return std::nullopt;
  }
  int fd = file.release();
  noteOutput(file, fd, source);
  return fd;
}

// Puts each held output in place, unless it would replace a source of the
// run; the records of the outputs not written are dropped.
void putInPlace(NewBundler& b, std::deque<HeldOutput>& held) {
  bool dropped = false;
  for (HeldOutput& h : held) {
    options::OutputFile& out = b.output_files[h.index];
    std::string place = options::outputPlace(out.input.pretty);
    // A refused or failed file is dropped with `held`, which leaves the
    // path as it was. Only now is every source known; the file found at the
    // place is known by the look taken when it was started.
    std::optional<fs::FileId> found = h.file.found();
    std::optional<std::string_view> input =
        found ? fs::RunInputs::get().sourceWith(*found) : fs::RunInputs::get().sourceAt(out.file.dir, place);
    if (input) {
      refuseOverInput(*b.log, h.source, *input);
      out.kind = options::OutputFile::Kind::nothing;
      dropped = true;
      continue;
    }
    std::optional<int> fd = commitOutput(b, h.file, place, h.source);
    if (!fd) {
      out.kind = options::OutputFile::Kind::nothing;
      dropped = true;
      continue;
    }
    if (*fd < 0) continue;
    if (fs::canKeepHandles(b.fs->fs.file_limit, fs::max_fd))
      out.file.fd = *fd;
    else
      ::close(*fd);
  }
  held.clear();
  if (dropped)
    std::erase_if(b.output_files, [](const options::OutputFile& f) { return f.kind == options::OutputFile::Kind::nothing; });
}

}  // namespace

void NewBundler::processResolveQueue() {
  // A deque: a waiting file is never moved again once queued.
  std::deque<HeldOutput> held;
  while (!resolve_queue.empty()) {
    resolver::Result result = resolve_queue.readItem();
    js_ast::resetStores();
    struct ResetAfter {
      ~ResetAfter() { js_ast::resetStores(); }
    } reset_after;
    if (result.is_external) continue;

    const fs::Path& primary = result.path_pair.primary;
    options::Loader loader = loaderFor(options, primary.name.ext);
    Result<std::string_view> rel_tmp = fs->relativeTo(primary.text);
    if (!rel_tmp.ok()) continue;
    std::string renamed = outputPathFor(options, *rel_tmp);
    Result<std::string_view> rel_pooled = relativePathPool().append(renamed.empty() ? *rel_tmp : renamed);
    if (!rel_pooled.ok()) continue;
    std::string_view rel = *rel_pooled;
    // Messages name the source itself, not the name its output takes.
    std::string_view source_rel = rel;
    if (!renamed.empty()) {
      Result<std::string_view> kept = relativePathPool().append(*rel_tmp);
      if (kept.ok()) source_rel = *kept;
    }

    if (loader == options::Loader::css || loader == options::Loader::file) continue;

    std::optional<ParseResult> file = parse(primary.text, source_rel, loader, result.dirname_fd);
    if (!file) continue;
    if (isJavaScriptLoader(loader) && !linker.link(file->source, file->ast).ok()) continue;

    int fd = -1;
    std::optional<fs::ReplacementFile> output;
    bool to_stdout = !options.output_dir_handle.has_value();
    std::string place;
    bool at_once = false;
    if (to_stdout) {
      // Without an output directory (one entry point, no --outdir) the
      // code goes to standard output, as a transform's would.
      fd = 1;
    } else {
      int root = *options.output_dir_handle;
      place = options::outputPlace(rel);
      if (place.empty()) {
        log->addErrorFmt("Cannot write the output of \"{}\": it names no file", source_rel);
        continue;
      }
      // Refused at once when the place holds a source already read; one
      // read later is refused when the outputs are put in place.
      fs::ReplacementFile::Look look = fs::ReplacementFile::lookAt(root, place);
      if (std::optional<std::string_view> input = knownSourceAt(root, place, look)) {
        refuseOverInput(*log, source_rel, *input);
        continue;
      }
      // While descriptors are plenty each waiting file keeps one (an
      // unnamed file lives only by it). Past that, a file that would
      // replace something waits as a named temporary without one, and one
      // with nothing at its path is put in place at once: it can replace
      // nothing, and parse() refuses to read it back.
      bool keep_handle = fs::canKeepHandles(fs->fs.file_limit, fs::max_fd);
      at_once = !keep_handle && nothingAt(root, place);
      Result<fs::ReplacementFile> created = startOutput(
          root, place, look,
          keep_handle || at_once ? fs::ReplacementFile::Kind::unnamed : fs::ReplacementFile::Kind::named_temp);
      if (!created.ok()) {
        log->addErrorFmt("Cannot write \"{}\": {}", shownOutput(place), errorName(created.error()));
        continue;
      }
      output.emplace(std::move(*created));
    }

    // Code on standard output has no runtime file beside it.
    js_printer::FileWriterInternal into =
        output ? js_printer::FileWriterInternal::init(*output) : js_printer::FileWriterInternal::init(fd);
    Result<size_t> written = print(*file, into, to_stdout);
    if (!written.ok()) {
      // No output is better than a cut or empty one: the new file is
      // dropped and whatever was at its place stays as it was.
      log->addErrorFmt("Cannot write \"{}\": {}", to_stdout ? std::string("stdout") : shownOutput(place),
                       errorName(written.error()));
      continue;
    }

    options::OutputFile out;
    out.loader = loader;
    out.input = primary;
    out.input.pretty = to_stdout ? std::string_view("stdout") : rel;
    out.kind = options::OutputFile::Kind::written;
    out.size = *written;
    out.file.pathname = out.input.pretty;
    if (to_stdout) {
      out.file.fd = 1;
      output_files.push_back(std::move(out));
      continue;
    }
    out.file.dir = *options.output_dir_handle;
    fs::raiseMaxFd(output->heldDescriptor());
    out.file.fd = 0;
    if (at_once) {
      std::optional<int> placed = commitOutput(*this, *output, place, source_rel);
      if (!placed) continue;
      if (*placed >= 0) ::close(*placed);
    } else {
      if (!fs::canKeepHandles(fs->fs.file_limit, fs::max_fd)) output->closeHandle();
      held.push_back(HeldOutput{std::move(*output), source_rel, output_files.size()});
    }
    output_files.push_back(std::move(out));
  }
  putInPlace(*this, held);
}

}  // namespace tolvik::bundler
