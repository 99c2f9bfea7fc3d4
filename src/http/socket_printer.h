#pragma once
// The printer's context in the development server: the printed file stays
// in the thread's socket buffer, from which the server sends it.
#include "js_printer/buffer.h"

namespace tolvik::http {

class RequestContext;

struct SocketPrinterInternal {
  RequestContext* context = nullptr;
  js_printer::Buffer* buffer = nullptr;

  // Empties the thread's socket buffer, keeping its storage.
  static SocketPrinterInternal init(RequestContext& context) {
    js_printer::Buffer& buffer = js_printer::socketBuffer();
    buffer.len = 0;
    return {&context, &buffer};
  }
};

}  // namespace tolvik::http
