// Request paths never leave the directory they are looked up in, and
// hidden names are never looked up.
#include "http/request_path.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tolvik::http {
namespace {

std::string lookup(std::string_view path, size_t size = kPathBufferSize) {
  std::vector<char> decoded(size), out(size);
  Result<std::string_view> r = lookupPath(path, decoded, out);
  return r.ok() ? std::string(*r) : "<" + std::string(errorName(r.error())) + ">";
}

TEST(RequestPath, DecodesAndNormalises) {
  struct Case {
    std::string_view url_path, want;
  };
  for (const Case& c : std::vector<Case>{
           {".", ""},
           {"", ""},
           {"src/App.tsx", "src/App.tsx"},
           {"my%20file.png", "my file.png"},
           {"caf%C3%A9.txt", "caf\xc3\xa9.txt"},
           {"../../etc/passwd", "etc/passwd"},
           {"/x", "x"},  // the target //x
           {"%2e%2e/%2E%2E/x", "x"},
           {"a/./b/../c", "a/c"},
           {"docs/", "docs"},
           {"a%2Fb", "<ModuleNotFound>"},  // an escaped "/" is not a separator
           {"a%00b", "<ModuleNotFound>"},
           {"a%2", "<ModuleNotFound>"},
           {"a%", "<ModuleNotFound>"},
           {"a%zz", "<ModuleNotFound>"},
           {".env", "<ModuleNotFound>"},
           {".git/config", "<ModuleNotFound>"},
           {"src/.secret", "<ModuleNotFound>"},
           {"src/%2esecret", "<ModuleNotFound>"},
           {"src/../.env", "<ModuleNotFound>"},
           {"a..b/c", "a..b/c"},
           {"__runtime.js", "__runtime.js"},
       }) {
    EXPECT_EQ(lookup(c.url_path), c.want) << c.url_path;
  }
}

TEST(RequestPath, APathLongerThanTheBuffersNamesNoFile) {
  std::string fits(kPathBufferSize - 1, 'a');
  EXPECT_EQ(lookup(fits), fits);
  EXPECT_EQ(lookup(std::string(kPathBufferSize + 1, 'a')), "<ModuleNotFound>");
  // Escapes shrink the text: three bytes each decode to one.
  std::string escaped;
  for (size_t i = 0; i < kPathBufferSize - 1; i++) escaped += "%61";
  EXPECT_EQ(lookup(escaped), fits);
}

}  // namespace
}  // namespace tolvik::http
