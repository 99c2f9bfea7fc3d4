// The answer on the connection: status line, header block, body, close.
#include <sys/sendfile.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <fmt/format.h>

#include "global/output.h"
#include "http/request_context.h"

namespace tolvik::http {

namespace {

// The response headers being collected and the formatted block, one of
// each per thread: answers never overlap.
thread_local Header res_headers_buf[kMaxResponseHeaders];
// flushHeaders formats the block here and sends it before returning, so the next answer can
// overwrite it.
thread_local char resp_header_out_buf[kHeaderBlockSize];

// Transpiled bodies this long or longer are not hashed for a tag.
constexpr size_t kStrongTagLimit = 65536;

// Prints the error and hands it back, so that a caller can report and return in one statement.
Status writeError(Error err) {
  global::Output::writeError(fmt::format("Write error: {}", errorName(err)));
  return err;
}

}  // namespace

// send may take only part of the bytes, so the loop drops what was taken and goes on: if 4000 of
// 10000 are accepted, the next call starts at byte 4000. `more` tells the kernel that further data
// follows, so status line, headers and body can share packets.
Status RequestContext::writeSocket(int fd, std::string_view bytes, bool more) {
  // MSG_NOSIGNAL: a peer that went away is an error value, not SIGPIPE.
  int flags = MSG_NOSIGNAL | (more ? MSG_MORE : 0);
  while (!bytes.empty()) {
    ssize_t n = ::send(fd, bytes.data(), bytes.size(), flags);
    if (n < 0) {
      if (errno == EINTR) continue;
      return writeError(errorFromErrno(errno));
    }
    if (n == 0) return Error::SocketClosed;
    bytes.remove_prefix(static_cast<size_t>(n));
  }
  return {};
}

// sendfile moves `offset` forward itself, so a partial transfer resumes at the right byte. A file
// that has grown since its fstat is cut at `size`, which keeps the body equal to Content-Length.
Status RequestContext::sendFile(int fd, int file_fd, uint64_t size) {
  off_t offset = 0;
  while (static_cast<uint64_t>(offset) < size) {
    // Each call asks for at most 1 GiB: 3000000000 bytes take at least three calls, the last for
    // 852516352 bytes if the others are complete.
    size_t chunk = static_cast<size_t>(std::min<uint64_t>(size - static_cast<uint64_t>(offset), 1u << 30));
    ssize_t n = ::sendfile(fd, file_fd, &offset, chunk);
    if (n < 0) {
      if (errno == EINTR) continue;
      return writeError(errorFromErrno(errno));
    }
    // The file became shorter than its status said: the promised length
    // cannot be kept.
    if (n == 0) return Error::EndOfFile;
  }
  return {};
}

void RequestContext::appendHeader(std::string_view name, std::string_view value) {
  // A header beyond the limit is dropped silently, which keeps the write inside the array.
  if (header_count >= kMaxResponseHeaders) return;
  res_headers_buf[header_count++] = Header{name, value};
}

Status RequestContext::sendStatus(uint16_t code) {
  std::string_view line;
  switch (code) {
    case 200: line = kStatus200; break;
    case 204: line = kStatus204; break;
    case 304: line = kStatus304; break;
    case 400: line = kStatus400; break;
    default: line = kStatus404; break;
  }
  TOLVIK_TRY(writeSocket(conn.fd, line, true));
  // Recorded only after the line was written; the server logs 500 for an answer that has no
  // status.
  status = code;
  has_status = true;
  return {};
}

Status RequestContext::flushHeaders() {
  std::string_view block = formatHeaderBlock(std::span<const Header>(res_headers_buf, header_count),
                                             std::span<char>(resp_header_out_buf, sizeof resp_header_out_buf));
  // Reset before the write, so that a failed send leaves no headers behind for a later block.
  header_count = 0;
  return writeSocket(conn.fd, block, true);
}

// Content-Length is the last header, because the block is sent at once and nothing can be added
// after it.
Status RequestContext::prepareToSendBody(size_t length) {
  auto end = fmt::format_to_n(content_length_, sizeof content_length_, "{}", length);
  appendHeader("Content-Length", std::string_view(content_length_, end.out));
  return flushHeaders();
}

Status RequestContext::sendNotModified() {
  TOLVIK_TRY(sendStatus(304));
  TOLVIK_TRY(flushHeaders());
  done();
  return {};
}

void RequestContext::done() {
  // The server calls this again after each request. A second close could hit a descriptor number
  // that has been reused since.
  if (is_done) return;
  is_done = true;
  ::shutdown(conn.fd, SHUT_WR);
  // Closing a socket with unread input can make TCP reset the connection and lose the answer on
  // its way. Up to 16 reads of 4096 bytes, 65536 in all, are thrown away first, without waiting
  // for more.
  char sink[4096];
  for (int i = 0; i < 16; i++) {
    ssize_t n = ::recv(conn.fd, sink, sizeof sink, MSG_DONTWAIT);
    if (n <= 0 && !(n < 0 && errno == EINTR)) break;
  }
  ::close(conn.fd);
}

// The tag is added before the comparison, so it goes out with a 304 as well as with the full
// answer. When `not_modified` comes back true, the 304 was attempted here and the caller must send
// nothing more.
Status RequestContext::conditional(std::string_view tag, bool& not_modified) {
  appendHeader("ETag", tag);
  not_modified = matchesIfNoneMatch(headers, tag);
  if (not_modified) return sendNotModified();
  return {};
}

Status RequestContext::answerFile(int file_fd, std::string_view path, uint64_t size, int64_t mtime_ns) {
  // Closes the file on every return, including those inside TOLVIK_TRY.
  struct CloseFile {
    int fd;
    ~CloseFile() { ::close(fd); }
  } close_file{file_fd};
  appendHeader("Content-Type", mime_type.value);
  if (keep_alive) appendHeader("Connection", "keep-alive");
  if (mime_type.category == mime_type::MimeType::Category::html) {
    appendHeader("Cache-Control", kCacheNoCache);
  } else {
    bool not_modified = false;
    // Path, size and modification time make the tag, so the file's content need not be read for
    // it.
    std::string_view tag = weakETag(path, size, mtime_ns, std::span<char, kETagBufferSize>(etag_));
    Status sent = conditional(tag, not_modified);
    if (!sent.ok()) {
      done();
      return sent;
    }
    if (not_modified) return {};
  }
  // An empty file is answered with 204, without a Content-Length or a body.
  if (size == 0) {
    Status sent = sendStatus(204);
    if (sent.ok()) sent = flushHeaders();
    done();
    return sent;
  }
  Status sent = sendStatus(200);
  if (!sent.ok()) {
    done();
    return sent;
  }
  TOLVIK_TRY(prepareToSendBody(size));
  // The header block with the full length has gone out by now, even when the body is left out.
  if (sendsBody()) TOLVIK_TRY(sendFile(conn.fd, file_fd, size));
  done();
  return {};
}

Status RequestContext::answerRuntime(std::string_view bytes) {
  appendHeader("Content-Type", mime_type.value);
  if (keep_alive) appendHeader("Connection", "keep-alive");
  if (url.query_string.find("v=") != std::string_view::npos) appendHeader("Cache-Control", kCacheImmutable);
  bool not_modified = false;
  TOLVIK_TRY(conditional(strongETag(bytes, std::span<char, kETagBufferSize>(etag_)), not_modified));
  if (not_modified) return {};
  if (bytes.empty()) {
    TOLVIK_TRY(sendStatus(204));
    TOLVIK_TRY(flushHeaders());
    done();
    return {};
  }
  TOLVIK_TRY(sendStatus(200));
  TOLVIK_TRY(prepareToSendBody(bytes.size()));
  if (sendsBody()) TOLVIK_TRY(writeSocket(conn.fd, bytes));
  done();
  return {};
}

// The body lies in the thread's socket buffer, so nothing may be printed there until it has been
// sent.
Status RequestContext::answerTranspiled(std::string_view body) {
  appendHeader("Content-Type", mime_type.value);
  if (keep_alive) appendHeader("Connection", "keep-alive");
  if (body.empty()) {
    TOLVIK_TRY(sendStatus(204));
    TOLVIK_TRY(flushHeaders());
    done();
    return {};
  }
  // 65535 bytes still get a tag; from 65536 on the body is sent in full each time, whatever
  // If-None-Match says.
  if (body.size() < kStrongTagLimit) {
    bool not_modified = false;
    TOLVIK_TRY(conditional(strongETag(body, std::span<char, kETagBufferSize>(etag_)), not_modified));
    if (not_modified) return {};
  }
  TOLVIK_TRY(sendStatus(200));
  TOLVIK_TRY(prepareToSendBody(body.size()));
  if (sendsBody()) TOLVIK_TRY(writeSocket(conn.fd, body));
  done();
  return {};
}

Status RequestContext::answerExternal() {
  appendHeader("Content-Type", mime_type.value);
  if (keep_alive) appendHeader("Connection", "keep-alive");
  TOLVIK_TRY(sendStatus(400));
  TOLVIK_TRY(flushHeaders());
  done();
  return {};
}

Status RequestContext::answerNotFound() {
  // Headers collected before the lookup failed would otherwise go out with the 404.
  header_count = 0;
  TOLVIK_TRY(sendStatus(404));
  TOLVIK_TRY(flushHeaders());
  done();
  return {};
}

}  // namespace tolvik::http
