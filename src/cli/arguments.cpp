/*
 * Turns a parsed command line into the options of a run. toTransformOptions works through numbered
 * steps, and the first failure ends it. The working directory comes first because later paths are
 * built from it. Text and lists made along the way are put into the caller's ArgumentStorage, and
 * the options are set from there. Some failures are returned as plain error codes; others are
 * written to stderr_fd here and returned as ParseErrorAlreadyLogged, which tells the caller that
 * the message is already out.
 */
#include "cli/arguments.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>

#include "bundler/transformer_paths.h"
#include "cli/params.h"
#include "fs/run_inputs.h"
#include "global/output.h"
#include "js_ast/js_ast.h"
#include "json_parser/json_parser.h"

namespace tolvik::cli {

// Whichever of ':' and '=' comes first separates, and later ones belong to the value: "a:b=c"
// gives "a" and "b=c". Either side may be empty, as in "a:", but an item with no separator is an
// error.
Result<KeyValue> splitKeyValue(std::string_view item) {
  size_t at = item.find_first_of(":=");
  if (at == std::string_view::npos) return Error::InvalidSeparator;
  return KeyValue{item.substr(0, at), item.substr(at + 1)};
}

// The match is exact, so "Automatic" is refused.
Result<api::JSXRuntime> resolveJsxRuntime(std::string_view word) {
  if (word == "automatic") return api::JSXRuntime::automatic;
  // The help text advertises "classic"; "fallback" is the older word for it.
  if (word == "classic" || word == "fallback") return api::JSXRuntime::classic;
  return Error::InvalidJSXRuntime;
}

namespace {

Result<std::string> currentDir() {
  char buf[PATH_MAX];
  if (::getcwd(buf, sizeof buf) == nullptr) return errorFromErrno(errno);
  return std::string(buf);
}

// Takes the size from fstat and reads until that many bytes have arrived, since one read may
// return fewer. Every way out after the open closes the descriptor.
Result<std::string> readWholeFile(const std::string& path) {
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return errorFromErrno(errno);
  struct stat st;
  if (::fstat(fd, &st) != 0) {
    // Saved before close, which may overwrite errno.
    Error e = errorFromErrno(errno);
    ::close(fd);
    return e;
  }
  // Opening a directory for reading succeeds, so it has to be turned away here, before its size is
  // used for a buffer.
  if (S_ISDIR(st.st_mode)) {
    ::close(fd);
    return Error::IsDir;
  }
  std::string bytes(static_cast<size_t>(st.st_size), '\0');
  size_t done = 0;
  while (done < bytes.size()) {
    ssize_t n = ::read(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0) {
      // A signal interrupted the call before any byte was read, so it is simply repeated.
      if (errno == EINTR) continue;
      Error e = errorFromErrno(errno);
      ::close(fd);
      return e;
    }
    // The file became shorter after fstat. The resize below drops the zero bytes that were never
    // filled.
    if (n == 0) break;
    done += static_cast<size_t>(n);
  }
  bytes.resize(done);
  ::close(fd);
  return bytes;
}

// stat follows symbolic links, so a link to a directory passes.
Status checkDirectory(const std::string& path) {
  struct stat st;
  if (::stat(path.c_str(), &st) != 0) return errorFromErrno(errno);
  if (!S_ISDIR(st.st_mode)) return Error::NotDir;
  return {};
}

// The override is read as tsconfig.json is (comments and trailing commas
// allowed) and must hold one object; its messages are printed located.
Status checkTsconfigOverride(std::string_view shown, std::string_view bytes, int stderr_fd) {
  js_ast::Store::create();
  js_ast::StmtStoreControl::create();
  logger::Source source;
  source.path = fs::Path::init(shown);
  source.key_path = source.path;
  source.contents = bytes;
  logger::Log log;
  js_ast::Arena arena;
  Result<js_ast::Expr> value = json_parser::parseTSConfig(source, log, arena);
  // A file holding just `[]` or a number parses without complaint. Logging this as an error at the
  // value's position sends it through the same printing as syntax errors.
  if (value.ok() && !value->is<js_ast::E::Object>())
    (void)log.addError(&source, value->loc, "A tsconfig.json file must hold one object");
  // From here on only the log and the outcome in `value` are used, not its tree, so the node
  // stores can be reset.
  js_ast::resetStores();
  // Both tests are needed, because a value can come back even though errors were logged, as with
  // the shape check above.
  if (value.ok() && !log.hasErrors()) return {};
  std::string text;
  for (const logger::Msg& msg : log.msgs) {
    if (msg.kind != logger::Kind::error) continue;
    msg.writeFormat(text);
    text.push_back('\n');
  }
  // The parse can fail without logging an error. In that case `value` holds the error, so error()
  // may be called, and its name stands in for the missing message.
  if (!log.hasErrors()) text = fmt::format("\n\nerror: Cannot read \"{}\" as tsconfig.json: {}\n", shown,
                                           errorName(value.error()));
  if (!global::writeAll(stderr_fd, text)) return Error::WriteFailed;
  return Error::ParseErrorAlreadyLogged;
}

// Reports "Error while parsing arguments: {name}" and ends the run.
Error reportParseError(int fd, Error e) {
  // An empty Diagnostic names no argument, so the line carries only the error name, for example
  // "Error while parsing arguments: InvalidPlatform".
  Status s = clap::Diagnostic{}.report(fd, e);
  if (!s.ok()) return s.error();
  return Error::ParseErrorAlreadyLogged;
}

}  // namespace

// `args` must have been parsed with the table from params(), because its vectors are indexed by
// that table's constants without a range check. On failure `st` may be left partly filled.
Result<api::TransformOptions> toTransformOptions(const clap::ParseResult& args, ArgumentStorage& st, int stderr_fd) {
  api::TransformOptions opts;
  const auto& option = args.options;
  const auto& list = args.lists;

  // 1. Working directory.
  Result<std::string> process_cwd = currentDir();
  if (!process_cwd.ok()) return process_cwd.error();
  // Settled before anything else: step 2 resolves the override's path against this directory, and
  // step 5 derives the default output directory from it.
  if (option[opt_cwd])
    st.working_dir = bundler::absoluteEntryPath(*process_cwd, *option[opt_cwd]);
  else
    st.working_dir = bundler::normalizePath(*process_cwd);
  opts.absolute_working_dir = st.working_dir;
  // Every mode works from this directory; one that is not there is the
  // user's mistake, not a project with nothing in it.
  if (Status usable = checkDirectory(st.working_dir); !usable.ok()) {
    // Shows the directory as the user typed it, or the process's own directory when none was
    // given.
    std::string line = fmt::format("error: Cannot open the working directory \"{}\": {}\n",
                                   option[opt_cwd].value_or(st.working_dir), errorName(usable.error()));
    if (!global::writeAll(stderr_fd, line)) return Error::WriteFailed;
    return Error::ParseErrorAlreadyLogged;
  }

  // 2. The tsconfig override's contents.
  if (option[opt_tsconfig_override]) {
    // The resolved path is used for reading, while messages keep the text the user typed.
    std::string path = bundler::absoluteEntryPath(st.working_dir, *option[opt_tsconfig_override]);
    Result<std::string> bytes = readWholeFile(path);
    if (!bytes.ok()) {
      std::string line = fmt::format("Error reading file \"{}\" for {}: {}", *option[opt_tsconfig_override],
                                     "tsconfig.json", errorName(bytes.error()));
      if (!global::writeAll(stderr_fd, line)) return Error::WriteFailed;
      return Error::ParseErrorAlreadyLogged;
    }
    st.tsconfig_override = std::move(bytes.value());
    // Added after the read has succeeded but before the contents are checked, so an override that
    // fails the check is recorded too.
    fs::RunInputs::get().add(path, *option[opt_tsconfig_override]);
    opts.tsconfig_override = st.tsconfig_override;
    // An override that does not read as a tsconfig.json file is a mistake
    // the user must hear about: say where and end the run.
    TOLVIK_TRY(checkTsconfigOverride(*option[opt_tsconfig_override], st.tsconfig_override, stderr_fd));
  }

  // 3. Defines.
  for (std::string_view item : list[list_define]) {
    Result<KeyValue> kv = splitKeyValue(item);
    if (!kv.ok()) return kv.error();
    // Keys and values are pushed together, so equal positions in the two vectors belong together.
    // A repeated key is kept, in command-line order.
    st.define_keys.push_back(kv->key);
    st.define_values.push_back(kv->value);
  }
  // Set only after the loop, since push_back may move a vector's elements and would invalidate a
  // view taken earlier.
  opts.define_keys = st.define_keys;
  opts.define_values = st.define_values;

  // 4. Loaders.
  for (std::string_view item : list[list_loader]) {
    Result<KeyValue> kv = splitKeyValue(item);
    if (!kv.ok()) return kv.error();
    std::optional<api::Loader> loader = api::loaderFromWord(kv->value);
    // Checked before either push, so the two loader vectors keep the same length.
    if (!loader) return Error::InvalidLoader;
    st.loader_keys.push_back(kv->key);
    st.loader_values.push_back(*loader);
  }
  opts.loader_keys = st.loader_keys;
  opts.loader_values = st.loader_values;

  // 5. Output directory.
  const std::vector<std::string_view>& entries = args.positionals;
  // Several outputs need a directory, so two or more entries default to "out" below the working
  // directory: "/p" gives "/p/out". An explicit directory wins and is passed on as typed. A single
  // entry without one leaves the field unset.
  if (entries.size() >= 2 && !option[opt_outdir]) {
    st.output_dir = st.working_dir + "/out";
    opts.output_dir = st.output_dir;
  } else if (option[opt_outdir]) {
    opts.output_dir = *option[opt_outdir];
  }

  // 6. Externals.
  st.external.assign(list[list_external].begin(), list[list_external].end());
  opts.external = st.external;

  // 7. Resolve mode.
  if (option[opt_resolve]) {
    std::optional<api::ResolveMode> mode = api::resolveModeFromWord(*option[opt_resolve]);
    if (!mode) return reportParseError(stderr_fd, Error::InvalidResolveOption);
    opts.resolve = *mode;
  } else {
    opts.resolve = api::ResolveMode::lazy;
  }

  // 8. Platform.
  if (option[opt_platform]) {
    std::optional<api::Platform> platform = api::platformFromWord(*option[opt_platform]);
    if (!platform) return reportParseError(stderr_fd, Error::InvalidPlatform);
    opts.platform = *platform;
  }

  // 9. JSX settings.
  if (option[opt_jsx_factory] || option[opt_jsx_fragment] || option[opt_jsx_import_source] ||
      option[opt_jsx_runtime] || args.flags[flag_jsx_production] || args.flags[flag_react_fast_refresh]) {
    // Built only when at least one JSX setting was given; otherwise opts.jsx stays as it was. One
    // setting fills in the whole group, so giving only a factory also turns development on and
    // leaves the fragment and import source empty.
    api::JSX jsx;
    jsx.factory = option[opt_jsx_factory].value_or("");
    jsx.fragment = option[opt_jsx_fragment].value_or("");
    jsx.import_source = option[opt_jsx_import_source].value_or("");
    if (option[opt_jsx_runtime]) {
      Result<api::JSXRuntime> runtime = resolveJsxRuntime(*option[opt_jsx_runtime]);
      if (!runtime.ok()) return runtime.error();
      jsx.runtime = *runtime;
    }
    jsx.development = !args.flags[flag_jsx_production];
    jsx.react_fast_refresh = args.flags[flag_react_fast_refresh];
    opts.jsx = jsx;
  }

  // Options that are read but change nothing: say so once each, so no one
  // waits for an effect that never comes.
  std::string no_effect;
  // These are warnings, so the run goes on. They are gathered and written in one call.
  if (!list[list_inject].empty()) no_effect += "\n\nwarn: --inject has no effect: no module is injected\n";
  if (args.flags[flag_react_fast_refresh])
    no_effect += "\n\nwarn: --react-fast-refresh has no effect: no refresh code is written\n";
  if (!no_effect.empty() && !global::writeAll(stderr_fd, no_effect)) return Error::WriteFailed;

  // 10. Entry points.
  if (entries.empty()) {
    // Reached only after the steps above, so a bad option value is reported in preference to a
    // missing entry point. The help goes out first, leaving the error as the last line.
    Status s = clap::help(stderr_fd, params());
    if (!s.ok()) return s.error();
    return reportParseError(stderr_fd, Error::MissingEntryPoint);
  }
  st.entry_points = entries;
  opts.entry_points = st.entry_points;

  // 11. Public directory.
  if (option[opt_public_dir]) {
    st.public_dir = std::string(*option[opt_public_dir]);
    opts.public_dir = st.public_dir;
  }

  // 12. The rest.
  if (option[opt_public_url]) opts.public_url = *option[opt_public_url];
  // The same condition under which step 5 sets an output directory, so the two must change
  // together. One entry without a directory gives false.
  opts.write = option[opt_outdir].has_value() || entries.size() >= 2;
  // List options that were not given arrive as empty lists and are passed on that way.
  st.inject.assign(list[list_inject].begin(), list[list_inject].end());
  opts.inject = st.inject;
  st.main_fields.assign(list[list_main_fields].begin(), list[list_main_fields].end());
  opts.main_fields = st.main_fields;
  st.extension_order.assign(list[list_extension_order].begin(), list[list_extension_order].end());
  opts.extension_order = st.extension_order;
  opts.serve = bool(args.flags[flag_serve]);
  opts.scan_dependencies = args.flags[flag_scan] ? 2 : 0;
  opts.generate_node_module_bundle = bool(args.flags[flag_jsbundle]);
  return opts;
}

}  // namespace tolvik::cli
