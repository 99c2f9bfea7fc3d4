#pragma once
// The request-head parser of picohttpparser, as Debian ships it inside
// libh2o-evloop (which installs no header of its own). The library is loaded
// when the server starts rather than linked: the program links statically
// for a fast start, and a dynamic link would make every other mode pay for
// loading the library and its TLS dependencies.
#include <cstddef>

#include "global/result.h"

namespace tolvik::http {

// One parsed header: slices of the request bytes.
struct PhrHeader {
  const char* name;
  size_t name_len;
  const char* value;
  size_t value_len;
};

// int phr_parse_request(const char *buf, size_t len, const char **method,
//   size_t *method_len, const char **path, size_t *path_len,
//   int *minor_version, struct phr_header *headers, size_t *num_headers,
//   size_t last_len);
// The head's length, -1 for bytes that are not a request, -2 for a head that
// is not complete yet. num_headers is the capacity in, the count out.
using ParseRequestFn = int (*)(const char* buf, size_t len, const char** method, size_t* method_len,
                               const char** path, size_t* path_len, int* minor_version, PhrHeader* headers,
                               size_t* num_headers, size_t last_len);

// Loads the library once and returns the parser. When it cannot be loaded
// the reason is printed to standard error and NotSupported returned.
Result<ParseRequestFn> loadParseRequest();

}  // namespace tolvik::http
