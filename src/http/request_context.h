#pragma once
// One request from its parse to its report: what it asked for, the log its
// on-demand transpile reports into, and the answer sent on its connection.
#include <netinet/in.h>

#include <cstdint>
#include <span>
#include <string_view>

#include "global/result.h"
#include "http/headers.h"
#include "http/mime_type.h"
#include "http/request.h"
#include "logger/logger.h"

namespace tolvik::bundler {
class NewBundler;
}
namespace tolvik::resolver {
struct Result;
}

namespace tolvik::http {

struct Connection {
  int fd = -1;
  sockaddr_in peer{};
};

class RequestContext {
 public:
  // The request as it came.
  std::string_view method_text;
  std::string_view target;
  std::span<const PhrHeader> headers;
  Method method = Method::GET;
  URLPath url;
  Connection conn;
  logger::Log log;
  bundler::NewBundler* bundler = nullptr;
  bool keep_alive = true;
  uint16_t status = 0;
  bool has_status = false;
  bool is_done = false;
  mime_type::MimeType mime_type = mime_type::kOther;
  size_t header_count = 0;

  // Sends every byte (a short send is continued); a failure prints
  // "Write error: {s}" and is returned, a send that takes nothing is
  // SocketClosed. `more` says that further bytes of the answer follow, so
  // the kernel may join them into one packet.
  static Status writeSocket(int fd, std::string_view bytes, bool more = false);
  // Sends `size` bytes of the file from offset 0 inside the kernel.
  static Status sendFile(int fd, int file_fd, uint64_t size);

  // Collects a header; the texts must live until the next flush.
  void appendHeader(std::string_view name, std::string_view value);
  // Sends the status line and records the status.
  Status sendStatus(uint16_t code);
  // Formats and sends the collected headers and the blank line; the count
  // goes back to 0 whatever the outcome.
  Status flushHeaders();
  // "Content-Length" with the length, then the flush.
  Status prepareToSendBody(size_t length);
  Status sendNotModified();
  // Shuts the write side down, discards what the client sent and was not
  // read (closing with unread bytes would reset the connection and could
  // destroy the answer in flight), and closes.
  void done();

  // Answers: a file by its descriptor (closed here), bytes held in memory,
  // the printed text of a transpiled source, an external module (400), and
  // the 404 of a path that is not there.
  Status answerFile(int file_fd, std::string_view path, uint64_t size, int64_t mtime_ns);
  Status answerRuntime(std::string_view bytes);
  Status answerTranspiled(std::string_view body);
  Status answerExternal();
  Status answerNotFound();

  // Answers a GET, HEAD or OPTIONS from the public directory, the runtime
  // module or the project's sources (request_routing.cpp).
  Status handleGet();

 private:
  // Reads, parses, links and prints a resolved source, then answers its
  // text; a source that does not read or parse gets no answer.
  Status answerPending(const resolver::Result& result);
  // The public directory's answer, or NotFile; `found` stays false when no
  // candidate is a regular file.
  Status answerFromPublicDir(std::string_view path, bool& found);
  bool sendsBody() const { return method == Method::GET; }
  Status conditional(std::string_view tag, bool& not_modified);

  char content_length_[24] = {};
  char etag_[kETagBufferSize] = {};
};

}  // namespace tolvik::http
