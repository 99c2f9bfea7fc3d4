/*
 * Starts a real server as a child process in a throwaway project copy and speaks to it over plain
 * sockets, so that a test can check the bytes of a reply. ServerProcess forks the child, sends its
 * output to files, and learns that it is ready by polling those files. With a server up, request()
 * opens a new Client, sends text such as get() builds, reads until the connection closes and
 * splits the result into a Response. The port is fixed, so start() refuses to launch while another
 * listener holds it.
 */
#pragma once
// Test support: the built tolvik serving a copy of a fixture project on the
// fixed port 9000, and a raw TCP client to talk to it.
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

namespace tolvik::serve_test {

namespace stdfs = std::filesystem;
using namespace std::chrono_literals;

inline constexpr uint16_t kPort = 9000;

// A file that cannot be opened reads as an empty string, so polling may begin before the child has
// created its output files.
inline std::string readAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Empty when the port can be bound (as the server binds it), else why not.
inline std::string portProblem() {
  int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  int one = 1;
  ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_port = htons(kPort);
  addr.sin_addr.s_addr = htonl(INADDR_ANY);
  int rc = ::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
  // Saved before close(), which may overwrite errno.
  int err = errno;
  ::close(fd);
  if (rc == 0) return {};
  return "port 9000 is not free (" + std::string(strerror(err)) +
         "): another program is listening on it; stop it before running the server tests";
}

struct Response {
  std::string raw;
  std::string status_line;
  std::vector<std::pair<std::string, std::string>> headers;
  std::string body;

  // Names are compared exactly, case included, and the first of several equal headers wins.
  std::string header(const std::string& name) const {
    for (auto& [n, v] : headers)
      if (n == name) return v;
    return "<none>";
  }
  bool has(const std::string& name) const { return header(name) != "<none>"; }
};

// With "HTTP/1.1 200 OK\r\nA: b\r\n\r\nhi" the first line break is at 15, so headers start at 17.
// The line at 17 gives A and b, the empty line at 23 ends the headers, and the body is "hi" from
// 25.
inline Response parseResponse(const std::string& raw) {
  Response r;
  r.raw = raw;
  size_t end = raw.find("\r\n");
  if (end == std::string::npos) return r;
  // The status line keeps its "\r\n", so an expected value must include it.
  r.status_line = raw.substr(0, end + 2);
  size_t at = end + 2;
  while (at < raw.size()) {
    size_t line_end = raw.find("\r\n", at);
    if (line_end == std::string::npos) break;
    if (line_end == at) {
      at += 2;
      r.body = raw.substr(at);
      return r;
    }
    std::string line = raw.substr(at, line_end - at);
    size_t colon = line.find(": ");
    // Repeated headers stay as separate entries in the order received; a line without ": " is left
    // out.
    if (colon != std::string::npos) r.headers.emplace_back(line.substr(0, colon), line.substr(colon + 2));
    at = line_end + 2;
  }
  return r;
}

// A connection to the server.
class Client {
 public:
  Client() {
    fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(kPort);
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    connected_ = ::connect(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
  }
  ~Client() {
    if (fd_ >= 0) ::close(fd_);
  }
  bool connected() const { return connected_; }
  // send() may take only part of the bytes, hence the loop. MSG_NOSIGNAL turns a write to a closed
  // connection into an error return; otherwise SIGPIPE could end the test program.
  void send(std::string_view bytes) {
    while (!bytes.empty()) {
      ssize_t n = ::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL);
      if (n <= 0) return;
      bytes.remove_prefix(size_t(n));
    }
  }
  // Everything until the server closes the connection (or the timeout).
  std::string receiveAll(std::chrono::milliseconds timeout = 10s) {
    std::string out;
    // One deadline covers the whole reply; arriving data does not extend it.
    auto deadline = std::chrono::steady_clock::now() + timeout;
    char buf[65536];
    while (true) {
      auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
      if (left.count() <= 0) break;
      pollfd p{fd_, POLLIN, 0};
      if (::poll(&p, 1, int(left.count())) <= 0) break;
      ssize_t n = ::recv(fd_, buf, sizeof buf, 0);
      // Zero means the server closed its side. Here, as on a timeout, the bytes gathered so far
      // are returned, so the caller cannot tell the two apart.
      if (n <= 0) break;
      out.append(buf, size_t(n));
    }
    return out;
  }

 private:
  int fd_ = -1;
  bool connected_ = false;
};

// A failed connection marks the test as failed but does not stop it. Reading lasts until the
// server closes, so a connection kept open costs the full 10 seconds.
inline Response request(std::string_view bytes) {
  Client c;
  EXPECT_TRUE(c.connected());
  c.send(bytes);
  return parseResponse(c.receiveAll());
}

// Each line in extra must bring its own "\r\n", because the blank line that ends the headers is
// added straight after it.
inline std::string get(const std::string& target, const std::string& method = "GET", const std::string& extra = "") {
  return method + " " + target + " HTTP/1.1\r\nHost: localhost\r\n" + extra + "\r\n";
}

// `tolvik --serve` in a scratch copy of the fixture project, its standard
// output and error collected in files.
class ServerProcess {
 public:
  std::string root;

  explicit ServerProcess(const std::string& fixture = "project") {
    // mkdtemp() writes the unique name over the X characters, so this must be a writable array.
    char tmpl[] = "/tmp/tolvik-serve-XXXXXX";
    scratch_ = ::mkdtemp(tmpl);
    // The copy is called "project" whichever fixture it came from.
    root = scratch_ + "/project";
    stdfs::copy(std::string(TOLVIK_SOURCE_DIR) + "/tests/serve/" + fixture, root, stdfs::copy_options::recursive);
  }
  // The server is stopped first because it works inside the folder being removed.
  ~ServerProcess() {
    stop();
    stdfs::remove_all(scratch_);
  }

  // Starts the server with the arguments and waits for its start-up line.
  ::testing::AssertionResult start(std::vector<std::string> args = {"--serve", "src/App.tsx"}) {
    std::string problem = portProblem();
    if (!problem.empty()) return ::testing::AssertionFailure() << problem;
    pid_ = launch(args);
    auto deadline = std::chrono::steady_clock::now() + 20s;
    while (std::chrono::steady_clock::now() < deadline) {
      // The newline is part of the match, so a half-written line does not count as ready.
      if (out().find("Started Tolvik at http://0.0.0.0:9000\n") != std::string::npos) return ::testing::AssertionSuccess();
      int status = 0;
      if (::waitpid(pid_, &status, WNOHANG) == pid_) {
        // waitpid() has already reaped the child, so its number is forgotten and stop() cannot
        // signal an unrelated process.
        pid_ = -1;
        return ::testing::AssertionFailure() << "the server ended: " << err();
      }
      std::this_thread::sleep_for(20ms);
    }
    // pid_ stays set here, so stop() or the destructor still ends the silent server.
    return ::testing::AssertionFailure() << "no start-up line; stdout: " << out() << " stderr: " << err();
  }

  // Runs tolvik to its end (a second server); its exit status.
  int run(std::vector<std::string> args) {
    // The separate name keeps this run from truncating the first server's files; read its output
    // with out("second") and err("second").
    pid_t pid = launch(args, "second");
    int status = 0;
    ::waitpid(pid, &status, 0);
    // A normal exit gives its own code, 127 if the program could not be executed; death by a
    // signal gives -1.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

  // Blocks until the child has ended. A second call does nothing, as pid_ is then -1.
  void stop() {
    if (pid_ <= 0) return;
    ::kill(pid_, SIGTERM);
    int status = 0;
    ::waitpid(pid_, &status, 0);
    pid_ = -1;
  }
  bool running() {
    int status = 0;
    return pid_ > 0 && ::waitpid(pid_, &status, WNOHANG) == 0;
  }

  std::string out(const std::string& name = "server") const { return readAll(scratch_ + "/" + name + ".out"); }
  std::string err(const std::string& name = "server") const { return readAll(scratch_ + "/" + name + ".err"); }

  // Waits until standard output (or error) holds the text: the access line
  // is written after the connection is closed.
  bool waitForOut(const std::string& text, std::chrono::milliseconds timeout = 5s) const {
    return waitFor([&] { return out(); }, text, timeout);
  }
  bool waitForErr(const std::string& text, std::chrono::milliseconds timeout = 5s) const {
    return waitFor([&] { return err(); }, text, timeout);
  }

 private:
  // Each round searches the whole file again, so text left by an earlier request matches at once.
  template <class Read>
  static bool waitFor(Read read, const std::string& text, std::chrono::milliseconds timeout) {
    auto deadline = std::chrono::steady_clock::now() + timeout;
    while (std::chrono::steady_clock::now() < deadline) {
      if (read().find(text) != std::string::npos) return true;
      std::this_thread::sleep_for(10ms);
    }
    return false;
  }

  pid_t launch(const std::vector<std::string>& args, const std::string& name = "server") {
    std::string out_path = scratch_ + "/" + name + ".out";
    std::string err_path = scratch_ + "/" + name + ".err";
    pid_t pid = ::fork();
    if (pid == 0) {
      // The child leaves with _exit(), which skips the exit handlers and stream buffers inherited
      // from the test program.
      if (::chdir(root.c_str()) != 0) _exit(127);
      int o = ::open(out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      int e = ::open(err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      ::dup2(o, 1);
      ::dup2(e, 2);
      std::vector<char*> argv;
      std::string binary = TOLVIK_BINARY;
      argv.push_back(binary.data());
      // execv() wants pointers to non-const characters, so they point into this copy, which must
      // live until the call.
      std::vector<std::string> copy = args;
      for (auto& a : copy) argv.push_back(a.data());
      argv.push_back(nullptr);
      ::execv(binary.c_str(), argv.data());
      _exit(127);
    }
    return pid;
  }

  std::string scratch_;
  pid_t pid_ = -1;
};

}  // namespace tolvik::serve_test
