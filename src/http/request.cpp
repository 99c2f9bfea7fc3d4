/*
 * Interprets the method, target and headers of a request without copying: the URL slices and
 * header pointers refer to the caller's memory, which must outlive them. The keep-alive choice
 * goes through the header lookup, which uses the case-insensitive comparison, so the first header
 * of a name decides.
 */
#include "http/request.h"

namespace tolvik::http {

std::string_view methodName(Method method) {
  // Indexed by the enum's value, so the order must follow Method from GET = 0 to TRACE = 7.
  static constexpr std::string_view kNames[] = {"GET", "HEAD", "PATCH", "PUT", "POST", "OPTIONS", "CONNECT", "TRACE"};
  return kNames[static_cast<uint8_t>(method)];
}

Result<Method> methodFromText(std::string_view text) {
  if (text.size() < 3) return Error::InvalidMethod;
  struct Pair {
    char upper[3];
    Method method;
  };
  static constexpr Pair kPairs[] = {{"GE", Method::GET},     {"HE", Method::HEAD},    {"PA", Method::PATCH},
                                    {"PU", Method::PUT},     {"PO", Method::POST},    {"OP", Method::OPTIONS},
                                    {"CO", Method::CONNECT}, {"TR", Method::TRACE}};
  for (const Pair& p : kPairs) {
    // Two letters are needed since PATCH, PUT and POST share the P. GET and get match but Get does
    // not, as each test wants both letters in one case.
    if (text[0] == p.upper[0] && text[1] == p.upper[1]) return p.method;
    if (text[0] == p.upper[0] + ('a' - 'A') && text[1] == p.upper[1] + ('a' - 'A')) return p.method;
  }
  return Error::InvalidMethod;
}

URLPath splitURLPath(std::string_view target) {
  constexpr size_t none = std::string_view::npos;
  size_t dot = none;
  size_t slash = none;
  size_t question = none;
  // Scanning from the end makes the first hit of each mark its last in the target. In /a.b/c?x=1.2
  // the query's dot is forgotten at the "?", then the slash at 4 and the dot at 2 are found.
  for (size_t i = target.size(); i-- > 0;) {
    char c = target[i];
    if (c == '?') {
      if (question == none) {
        question = i;
        // What was found after the query's "?" belongs to the query.
        dot = none;
        slash = none;
      }
    } else if (c == '.') {
      if (dot == none) dot = i;
    } else if (c == '/') {
      if (slash == none) slash = i;
    }
  }
  // A dot before the last slash belongs to a directory, so /a.b/c has no extension.
  if (dot != none && slash != none && slash > dot) dot = none;

  size_t end = question == none ? target.size() : question;
  URLPath url;
  if (dot != none) url.extname = target.substr(dot + 1, end - dot - 1);
  if (question != none) url.query_string = target.substr(question);
  if (target.size() == 1) {
    url.path = ".";
  } else if (end > 0) {
    url.path = target.substr(1, end - 1);
  }
  return url;
}

bool equalsIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); i++) {
    char x = a[i] >= 'A' && a[i] <= 'Z' ? char(a[i] + 32) : a[i];
    char y = b[i] >= 'A' && b[i] <= 'Z' ? char(b[i] + 32) : b[i];
    if (x != y) return false;
  }
  return true;
}

const PhrHeader* findHeader(std::span<const PhrHeader> headers, std::string_view name) {
  for (const PhrHeader& h : headers) {
    if (equalsIgnoringCase({h.name, h.name_len}, name)) return &h;
  }
  return nullptr;
}

bool keepAliveFrom(std::span<const PhrHeader> headers) {
  const PhrHeader* connection = findHeader(headers, "Connection");
  if (connection == nullptr) return true;
  // The whole value is compared, so "close" and a list such as "keep-alive, Upgrade" both give
  // false.
  return equalsIgnoringCase({connection->value, connection->value_len}, "keep-alive");
}

}  // namespace tolvik::http
