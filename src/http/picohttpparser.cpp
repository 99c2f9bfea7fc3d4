/*
 * Finds the request parser in a shared library at run time and keeps its address for later calls.
 */
#include "http/picohttpparser.h"

#include <dlfcn.h>

#include "global/output.h"

#ifndef TOLVIK_PICOHTTPPARSER_LIBRARY
#define TOLVIK_PICOHTTPPARSER_LIBRARY "libh2o-evloop.so.0.13"
#endif

namespace tolvik::http {

Result<ParseRequestFn> loadParseRequest() {
  // Set only on success, so after a failure the next call tries the load again.
  static ParseRequestFn loaded = nullptr;
  if (loaded != nullptr) return loaded;
  // RTLD_NOW resolves the library's undefined functions here, so a missing one fails the load
  // instead of a later call.
  void* library = ::dlopen(TOLVIK_PICOHTTPPARSER_LIBRARY, RTLD_NOW | RTLD_LOCAL);
  if (library == nullptr) {
    const char* why = ::dlerror();
    global::Output::printError("Loading the HTTP request parser failed: {}\n", why ? why : TOLVIK_PICOHTTPPARSER_LIBRARY);
    return Error::NotSupported;
  }
  void* symbol = ::dlsym(library, "phr_parse_request");
  if (symbol == nullptr) {
    const char* why = ::dlerror();
    global::Output::printError("Loading the HTTP request parser failed: {}\n", why ? why : "phr_parse_request");
    return Error::NotSupported;
  }
  loaded = reinterpret_cast<ParseRequestFn>(symbol);
  return loaded;
}

}  // namespace tolvik::http
