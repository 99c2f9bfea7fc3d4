#pragma once
// The development server: HTTP/1.1 on TCP port 9000 of every IPv4 address,
// one request per connection, one connection at a time.
#include "api/schema.h"
#include "global/result.h"

namespace tolvik::http {

struct Server {
  // Sets up the server's Bundler and the listening socket, prints the
  // start-up line and serves until the process ends. Returns only when
  // start-up fails, with that error.
  static Status start(const api::TransformOptions& opts);
};

}  // namespace tolvik::http
