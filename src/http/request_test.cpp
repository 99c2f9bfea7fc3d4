// Reading a request: the target split, the method and the keep-alive choice.
#include "http/request.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tolvik::http {
namespace {

// The path loses its leading slash, and a bare "/" becomes ".". A trailing slash stays, as in
// "docs/", because lookupPath removes it later. The query keeps its "?", and the extension comes
// without its dot.
TEST(URLPath, SplitsTargets) {
  struct Case {
    std::string_view target, path, extname, query;
  };
  for (const Case& c : std::vector<Case>{
           {"/", ".", "", ""},
           {"/src/app.tsx?v=1.2", "src/app.tsx", "tsx", "?v=1.2"},
           {"/a.b/c", "a.b/c", "", ""},                     // the dot belongs to a directory
           {"/a?b?c", "a?b", "", "?c"},                     // the query starts at the last "?"
           {"?x", "", "", "?x"},                            // a query at the first byte
           {"/x.js?dir/y.css", "x.js", "js", "?dir/y.css"},  // dots and slashes of the query don't count
           {"/archive.tar.gz", "archive.tar.gz", "gz", ""},
           {"/noext", "noext", "", ""},
           {"/docs/", "docs/", "", ""},
           {"/.env", ".env", "env", ""},
       }) {
    URLPath url = splitURLPath(c.target);
    EXPECT_EQ(url.path, c.path) << c.target;
    EXPECT_EQ(url.extname, c.extname) << c.target;
    EXPECT_EQ(url.query_string, c.query) << c.target;
  }
}

// "GETX" passes as GET, but "GE" fails, so two matching letters are not enough without a third
// character. Mixed case fails whichever letter differs: "Get" and "gET" are both refused.
TEST(Method, OnlyTheFirstTwoLettersOfOneCaseCount) {
  struct Case {
    std::string_view text;
    // No value means that the text must be refused with InvalidMethod.
    std::optional<Method> method;
  };
  for (const Case& c : std::vector<Case>{
           {"GET", Method::GET},         {"get", Method::GET},         {"GETX", Method::GET},
           {"HEAD", Method::HEAD},       {"PATCH", Method::PATCH},     {"PUT", Method::PUT},
           {"POST", Method::POST},       {"post", Method::POST},       {"OPTIONS", Method::OPTIONS},
           {"CONNECT", Method::CONNECT}, {"TRACE", Method::TRACE},     {"Get", std::nullopt},
           {"GE", std::nullopt},         {"", std::nullopt},           {"DELETE", std::nullopt},
           {"gET", std::nullopt},
       }) {
    Result<Method> m = methodFromText(c.text);
    if (c.method) {
      // ASSERT ends the test here, because the next line reads the value and a failed result has
      // none.
      ASSERT_TRUE(m.ok()) << c.text;
      EXPECT_EQ(*m, *c.method) << c.text;
    } else {
      EXPECT_EQ(m.error(), Error::InvalidMethod) << c.text;
    }
  }
  EXPECT_EQ(methodName(Method::OPTIONS), "OPTIONS");
  EXPECT_EQ(methodName(Method::TRACE), "TRACE");
}

// The entries point into the text of `pairs` without copying it, so that text must outlive the
// returned vector. String literals, as used below, do.
std::vector<PhrHeader> headers(const std::vector<std::pair<std::string_view, std::string_view>>& pairs) {
  std::vector<PhrHeader> out;
  for (auto& [n, v] : pairs) out.push_back({n.data(), n.size(), v.data(), v.size()});
  return out;
}

// Without a Connection header the connection counts as keep-alive. Name and value match in any
// case, but the value must match as a whole: "keep-alive, Upgrade" gives false. With two such
// headers the second changes nothing, which the last two rows check in both orders.
TEST(KeepAlive, TheFirstConnectionHeaderDecides) {
  struct Case {
    std::vector<std::pair<std::string_view, std::string_view>> headers;
    bool keep_alive;
  };
  for (const Case& c : std::vector<Case>{
           {{}, true},
           {{{"Host", "x"}}, true},
           {{{"Connection", "keep-alive"}}, true},
           {{{"Connection", "Keep-Alive"}}, true},
           {{{"connection", "KEEP-ALIVE"}}, true},
           {{{"Connection", "close"}}, false},
           {{{"Connection", "keep-alive, Upgrade"}}, false},
           {{{"Connection", "close"}, {"Connection", "keep-alive"}}, false},
           {{{"Connection", "keep-alive"}, {"Connection", "close"}}, true},
       }) {
    std::vector<PhrHeader> h = headers(c.headers);
    // The label is the first header's value, or "none" for the row without headers.
    EXPECT_EQ(keepAliveFrom(h), c.keep_alive) << (c.headers.empty() ? "none" : std::string(c.headers[0].second));
  }
}

}  // namespace
}  // namespace tolvik::http
