// Where an answer comes from: the public directory, the runtime module, or
// a project file found by the resolver (static, or transpiled on demand).
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "bundler/bundler.h"
#include "bundler/runtime.h"
#include "global/output.h"
#include "http/request_context.h"
#include "http/request_path.h"
#include "resolver/resolve_path.h"

namespace tolvik::http {

namespace {

// Candidate and joined paths; the decoded and the normalised request path.
thread_local char tmp_buildfile_buf[kPathBufferSize];
// The candidate sits in tmp_buildfile_buf while it is joined to the public directory's path, so
// the result needs a buffer of its own.
thread_local char joined_path_buf[kPathBufferSize];
thread_local char decoded_path_buf[kPathBufferSize];
// The path from lookupPath is still needed after the public directory has been tried, and that
// step overwrites tmp_buildfile_buf.
thread_local char normalized_path_buf[kPathBufferSize];

// Seconds and nanoseconds become one integer: 2 s and 5 ns give 2000000005. It goes into the
// file's tag, so two writes within one second can still differ.
int64_t mtimeNs(const struct stat& st) { return int64_t(st.st_mtim.tv_sec) * 1'000'000'000 + st.st_mtim.tv_nsec; }

// The extension after the last "." of the last segment, without the dot.
std::string_view extensionOf(std::string_view path) {
  // The last segment is cut off first so that a directory's dot does not count: "a.b/c" has no
  // extension, "x.tar.gz" gives "gz".
  size_t slash = path.rfind('/');
  std::string_view base = slash == std::string_view::npos ? path : path.substr(slash + 1);
  size_t dot = base.rfind('.');
  return dot == std::string_view::npos ? std::string_view() : base.substr(dot + 1);
}

// "a" + "b" in the buffer as a C string; false when it does not fit.
bool buildCandidate(std::string_view a, std::string_view b, std::string_view& out) {
  // The extra byte is the terminator openat needs: 1023 characters fit, 1024 do not.
  if (a.size() + b.size() + 1 > sizeof tmp_buildfile_buf) return false;
  // An empty view may hold a null pointer, which memcpy must not be given even for zero bytes.
  if (!a.empty()) std::memcpy(tmp_buildfile_buf, a.data(), a.size());
  if (!b.empty()) std::memcpy(tmp_buildfile_buf + a.size(), b.data(), b.size());
  tmp_buildfile_buf[a.size() + b.size()] = '\0';
  out = std::string_view(tmp_buildfile_buf, a.size() + b.size());
  return true;
}

}  // namespace

// Success with `found` still false means no candidate matched, and handleGet goes on to the
// runtime and the resolver. The directory is opened on first use and its descriptor kept in the
// options for later requests.
Status RequestContext::answerFromPublicDir(std::string_view path, bool& found) {
  options::BundleOptions& opts = bundler->options;
  if (!opts.public_dir_handle) {
    int fd = -1;
    if (opts.public_dir.size() <= 1023) {
      fd = ::open(opts.public_dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    } else {
      // Setting errno by hand lets a path that is too long take the same error branch as a failed
      // open.
      errno = ENAMETOOLONG;
    }
    if (fd < 0) {
      std::string_view name = errorName(errorFromErrno(errno));
      log.addErrorFmt("Opening public directory failed: {}", name);
      global::Output::printError("Opening public directory failed: {}\n", name);
      // The options outlive the request, so one failure turns the public directory off for later
      // requests too; this request ends with the error.
      opts.public_dir_enabled = false;
      return Error::PublicDirError;
    }
    opts.public_dir_handle = fd;
  }
  int dir_fd = *opts.public_dir_handle;

  std::string_view candidates[3][2];
  size_t count = 0;
  if (path.empty()) {
    candidates[count++][0] = "index.html";
  } else {
    candidates[count++][0] = path;
    // For "docs" the order is "docs", "docs.html", "docs/index.html". A one-letter path, or a
    // target with an extension, is tried only as it stands.
    if (path.size() >= 2 && url.extname.empty()) {
      candidates[count][0] = path;
      candidates[count++][1] = ".html";
      candidates[count][0] = path;
      candidates[count++][1] = path.ends_with("/") ? "index.html" : "/index.html";
    }
  }

  for (size_t i = 0; i < count; i++) {
    std::string_view candidate;
    if (!buildCandidate(candidates[i][0], candidates[i][1], candidate)) continue;
    // Non-blocking, so that a FIFO or a device is seen for what it is
    // instead of stalling the server in open().
    int fd = ::openat(dir_fd, tmp_buildfile_buf, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) continue;
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
      // close may change errno, so it is saved first.
      int err = errno;
      ::close(fd);
      return errorFromErrno(err);
    }
    if (S_ISDIR(st.st_mode)) {
      ::close(fd);
      // A directory "docs" is passed over here so that "docs.html" or "docs/index.html" can still
      // match.
      continue;
    }
    if (!S_ISREG(st.st_mode)) {
      ::close(fd);
      // Unlike ModuleNotFound, this error gets no 404 answer: the server closes the connection and
      // prints it.
      return Error::NotFile;
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    Result<std::string_view> joined = resolver::resolve_path::joinAbsStringBuf(
        opts.public_dir, std::span<char>(joined_path_buf, sizeof joined_path_buf), {candidate});
    if (!joined.ok()) {
      ::close(fd);
      continue;
    }
    found = true;
    mime_type = mime_type::byExtension(extensionOf(*joined));
    // answerFile takes over the descriptor and closes it on every path, so it must not be closed
    // here.
    return answerFile(fd, *joined, static_cast<uint64_t>(st.st_size), mtimeNs(st));
  }
  return {};
}

Status RequestContext::handleGet() {
  bundler::NewBundler& b = *bundler;
  Result<std::string_view> lookup =
      lookupPath(url.path, std::span<char>(decoded_path_buf, sizeof decoded_path_buf),
                 std::span<char>(normalized_path_buf, sizeof normalized_path_buf));
  if (!lookup.ok()) return lookup.error();
  std::string_view path = *lookup;

  // The public directory comes first, so a file there wins over the runtime module and over a
  // project file with the same path.
  if (b.options.public_dir_enabled && !b.options.public_dir.empty()) {
    bool found = false;
    TOLVIK_TRY(answerFromPublicDir(path, found));
    if (found) return {};
  }

  // This compares the path as it came in the target, before percent-escapes are decoded.
  if (url.path == bundler::runtime::kFileName) {
    mime_type = mime_type::kJavascript;
    return answerRuntime(bundler::runtime::text());
  }

  std::string_view top = b.fs->top_level_dir;
  // The candidates are finished with by now, so their buffer can hold the absolute path while the
  // resolver reads it.
  Result<std::string_view> abs = resolver::resolve_path::joinAbsStringBuf(
      top, std::span<char>(tmp_buildfile_buf, sizeof tmp_buildfile_buf), {path});
  if (!abs.ok()) return Error::ModuleNotFound;
  Result<resolver::Result> resolved = b.resolver->resolve(top, *abs, import_record::ImportKind::entry_point);
  if (!resolved.ok()) return resolved.error();
  const resolver::Result& result = *resolved;

  const fs::Path& file = result.path_pair.primary;
  options::Loader loader = options::loaderOf(b.options.loaders, file.name.ext);
  if (options::isScript(loader)) {
    mime_type = mime_type::kJavascript;
    return answerPending(result);
  }
  if (loader == options::Loader::json) {
    std::string_view ext = file.name.ext;
    // JSON is printed like a script, so its type follows the output extension: if ".json" were
    // mapped to ".js", the type would be looked up for "js".
    auto out = b.options.out_extensions.find(ext);
    if (out != b.options.out_extensions.end()) ext = out->second;
    if (ext.starts_with(".")) ext.remove_prefix(1);
    mime_type = mime_type::byExtension(ext);
    return answerPending(result);
  }

  // css and file: sent as they are.
  std::string path_text(file.text);
  int fd = ::open(path_text.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return errorFromErrno(errno);
  struct stat st {};
  if (::fstat(fd, &st) != 0) {
    int err = errno;
    ::close(fd);
    return errorFromErrno(err);
  }
  if (!S_ISREG(st.st_mode)) {
    ::close(fd);
    return Error::NotFile;
  }
  ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  // The loader decides for css, whatever extension was configured for it; other files go by their
  // own extension.
  mime_type = loader == options::Loader::css ? mime_type::kCss
                                             : mime_type::byExtension(extensionOf(file.text));
  return answerFile(fd, file.text, static_cast<uint64_t>(st.st_size), mtimeNs(st));
}

}  // namespace tolvik::http
