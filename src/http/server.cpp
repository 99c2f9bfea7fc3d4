#include "http/server.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <fmt/format.h>
#include <string>

#include "bundler/bundler.h"
#include "global/output.h"
#include "http/picohttpparser.h"
#include "http/request_context.h"
#include "http/socket_printer.h"

namespace tolvik::http {

namespace {

constexpr uint16_t kPort = 9000;
constexpr int kBacklog = 1280;
constexpr size_t kRequestBufferSize = 32000;
constexpr size_t kMaxRequestHeaders = 100;
// A client that sends nothing, or stops half-way through its head, is given
// up after this long, so that it cannot hold the one thread.
constexpr int kReceiveTimeoutSeconds = 3;
// The same for a client that stops reading its answer.
constexpr int kSendTimeoutSeconds = 10;

thread_local char req_buf[kRequestBufferSize];
thread_local PhrHeader req_headers_buf[kMaxRequestHeaders];

void writeOut(int fd, std::string_view text) { (void)global::writeAll(fd, text); }

void sleepMillis(long ms) {
  timespec ts{ms / 1000, (ms % 1000) * 1'000'000};
  while (::nanosleep(&ts, &ts) != 0 && errno == EINTR) {
  }
}

void setTimeout(int fd, int option, int seconds) {
  timeval tv{seconds, 0};
  (void)::setsockopt(fd, SOL_SOCKET, option, &tv, sizeof tv);
}

// For the connections the request loop gives up on before a context exists.
void closeConnection(int fd) {
  RequestContext context;
  context.conn.fd = fd;
  context.done();
}

Result<int> listenSocket() {
  int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return errorFromErrno(errno);
  // Address reuse lets a restarted server bind while old connections linger.
  // Port reuse is not set: on Linux it would let a second server share the
  // port and silently take half the connections.
  int one = 1;
  (void)::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_port = htons(kPort);
  addr.sin_addr.s_addr = htonl(INADDR_ANY);
  if (::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || ::listen(fd, kBacklog) != 0) {
    int err = errno;
    ::close(fd);
    return errorFromErrno(err);
  }
  return fd;
}

// Accepts the next connection; failures are retried, and running out of
// descriptors or memory waits a little instead of spinning.
int acceptConnection(int listener, sockaddr_in& peer) {
  while (true) {
    socklen_t len = sizeof peer;
    int fd = ::accept4(listener, reinterpret_cast<sockaddr*>(&peer), &len, SOCK_CLOEXEC);
    if (fd >= 0) return fd;
    int err = errno;
    if (err == EMFILE || err == ENFILE || err == ENOBUFS || err == ENOMEM) sleepMillis(5);
  }
}

// Reads until the head is complete, the buffer is full or the client stops
// sending. The head's length; ShortRead, BadRequest, or for a receive that
// failed (or a close) before any byte the error and no answer is due.
struct ReadOutcome {
  int parsed = -2;
  size_t len = 0;
  bool nothing = false;      // closed before sending a byte
  bool recv_failed = false;  // the receive itself failed before any byte
};

ReadOutcome readRequest(ParseRequestFn parse, int fd, const char*& method, size_t& method_len, const char*& path,
                        size_t& path_len, size_t& num_headers) {
  ReadOutcome out;
  while (out.len < kRequestBufferSize) {
    ssize_t n = ::recv(fd, req_buf + out.len, kRequestBufferSize - out.len, 0);
    if (n < 0) {
      if (errno == EINTR) continue;
      if (out.len == 0) out.recv_failed = true;
      return out;
    }
    if (n == 0) {
      if (out.len == 0) out.nothing = true;
      return out;
    }
    out.len += static_cast<size_t>(n);
    int minor_version = 0;
    num_headers = kMaxRequestHeaders;
    out.parsed = parse(req_buf, out.len, &method, &method_len, &path, &path_len, &minor_version, req_headers_buf,
                       &num_headers, 0);
    if (out.parsed != -2) return out;
  }
  return out;
}

void printMessages(const logger::Log& log) {
  std::string text;
  for (const logger::Msg& msg : log.msgs) {
    text.clear();
    msg.writeFormat(text);
    global::Output::writeError(text);
  }
}

// For the length of a request the Bundler reports into the request's log,
// and whatever the request leaves behind is cleared on every way out.
struct ServeRequest {
  bundler::NewBundler& b;
  logger::Log* saved_log;
  ServeRequest(bundler::NewBundler& bundler, logger::Log& log) : b(bundler), saved_log(bundler.log) {
    b.log = &log;
    b.linker.log = &log;
    b.resolver->setLog(log);
  }
  ~ServeRequest() {
    b.log = saved_log;
    b.linker.log = saved_log;
    b.resolver->setLog(*saved_log);
    b.linker.releasePaths();
    js_printer::socketBuffer().len = 0;
    js_ast::resetStores();
  }
};

void serve(bundler::NewBundler& b, ParseRequestFn parse, int listener) {
  const int out_fd = global::output().stream;
  while (true) {
    sockaddr_in peer{};
    int fd = acceptConnection(listener, peer);
    setTimeout(fd, SO_RCVTIMEO, kReceiveTimeoutSeconds);
    setTimeout(fd, SO_SNDTIMEO, kSendTimeoutSeconds);

    const char* method = nullptr;
    const char* path = nullptr;
    size_t method_len = 0;
    size_t path_len = 0;
    size_t num_headers = 0;
    ReadOutcome read = readRequest(parse, fd, method, method_len, path, path_len, num_headers);
    if (read.nothing) {
      closeConnection(fd);
      continue;
    }
    if (read.recv_failed) {
      (void)::send(fd, kBadRequest.data(), kBadRequest.size(), MSG_NOSIGNAL);
      closeConnection(fd);
      continue;
    }
    if (read.parsed < 0) {
      (void)::send(fd, kBadRequest.data(), kBadRequest.size(), MSG_NOSIGNAL);
      closeConnection(fd);
      Error err = read.parsed == -1 ? Error::BadRequest : Error::ShortRead;
      global::Output::printError("ERR: {}\n", errorName(err));
      continue;
    }

    RequestContext ctx;
    ctx.method_text = std::string_view(method, method_len);
    ctx.target = std::string_view(path, path_len);
    ctx.headers = std::span<const PhrHeader>(req_headers_buf, num_headers);
    ctx.url = splitURLPath(ctx.target);
    ctx.conn = Connection{fd, peer};
    ctx.bundler = &b;
    ctx.log.level = 1;

    Result<Method> recognised = methodFromText(ctx.method_text);
    if (!recognised.ok()) {
      global::Output::printError("FAIL [{}] - {}: {}\n", ctx.method_text, ctx.target, errorName(recognised.error()));
      ctx.done();
      continue;
    }
    ctx.method = *recognised;
    ctx.keep_alive = keepAliveFrom(ctx.headers);
    int keep = ctx.keep_alive ? 1 : 0;
    (void)::setsockopt(fd, SOL_SOCKET, SO_KEEPALIVE, &keep, sizeof keep);

    Status outcome;
    {
      ServeRequest request(b, ctx.log);
      if (ctx.method == Method::GET || ctx.method == Method::HEAD || ctx.method == Method::OPTIONS) {
        outcome = ctx.handleGet();
        if (!outcome.ok() && outcome.error() == Error::ModuleNotFound && !ctx.is_done) outcome = ctx.answerNotFound();
      } else {
        outcome = ctx.answerNotFound();
      }
    }
    ctx.done();

    if (!outcome.ok()) {
      global::Output::printError("FAIL [{}] - {}: {}\n", ctx.method_text, ctx.target, errorName(outcome.error()));
      continue;
    }
    if (ctx.log.msgs.empty()) {
      writeOut(out_fd, fmt::format("{} \u2013 {} {} as {}\n", ctx.has_status ? ctx.status : 500,
                                   methodName(ctx.method), ctx.target, ctx.mime_type.value));
    } else {
      writeOut(out_fd, fmt::format("{} {}\n", methodName(ctx.method), ctx.target));
      printMessages(ctx.log);
    }
  }
}

}  // namespace

Status Server::start(const api::TransformOptions& opts) {
  // The start-up log; what is logged into it is never printed.
  static logger::Log* startup_log = new logger::Log();
  startup_log->level = 1;
  Result<std::unique_ptr<bundler::NewBundler>> made = bundler::NewBundler::init(*startup_log, opts, false);
  if (!made.ok()) return made.error();
  // Serving never returns, so the Bundler lives until the process ends.
  bundler::NewBundler& b = **made;
  b.configureLinker();
  // Rewritten imports must be paths a browser can follow from any page:
  // without a public URL they start at the server's root.
  if (b.options.public_url.empty()) b.options.public_url = "/";
  (void)fs::RealFS::adjustUlimit();

  Result<ParseRequestFn> parse = loadParseRequest();
  TOLVIK_TRY(parse);

  Result<int> listener = listenSocket();
  TOLVIK_TRY(listener);
  sockaddr_in bound{};
  socklen_t len = sizeof bound;
  if (::getsockname(*listener, reinterpret_cast<sockaddr*>(&bound), &len) != 0) {
    int err = errno;
    ::close(*listener);
    return errorFromErrno(err);
  }
  char address[INET_ADDRSTRLEN] = {};
  ::inet_ntop(AF_INET, &bound.sin_addr, address, sizeof address);
  // sendfile has no flag to keep a vanished peer from raising SIGPIPE.
  ::signal(SIGPIPE, SIG_IGN);
  writeOut(global::output().stream,
           fmt::format("Started Tolvik at http://{}:{}\n", address, ntohs(bound.sin_port)));

  serve(b, *parse, *listener);
  return {};
}

}  // namespace tolvik::http
