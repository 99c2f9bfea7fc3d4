/*
 * Runs a table of "data:" paths through parse and then decode_mime_type, checking each field and
 * the module type, and ends with strings that parse must refuse.
 */
#include "resolver/data_url.h"

#include <gtest/gtest.h>

namespace tolvik::resolver {
namespace {

TEST(DataURL, PartsAndMimeTypes) {
  struct Case {
    const char* url;
    const char* mime;
    bool base64;
    const char* data;
    MimeType type;
  };
  // A second comma stays in the data, parameters do not change the decoded type, and case matters.
  // "text/javascriptx" has 16 characters, so it passes the length check and fails on the
  // comparisons.
  for (const Case& c : std::vector<Case>{
           {"data:text/javascript;base64,AAAA", "text/javascript", true, "AAAA", MimeType::text_javascript},
           {"data:text/javascript;charset=utf-8,x", "text/javascript;charset=utf-8", false, "x", MimeType::text_javascript},
           {"data:text/css,a,b", "text/css", false, "a,b", MimeType::text_css},
           {"data:application/json,{}", "application/json", false, "{}", MimeType::application_json},
           {"data:image/png;base64,AAAA", "image/png", true, "AAAA", MimeType::unsupported},
           {"data:Text/CSS,x", "Text/CSS", false, "x", MimeType::unsupported},
           {"data:,x", "", false, "x", MimeType::unsupported},
           {"data:;base64,", "", true, "", MimeType::unsupported},
           {"data:text/javascriptx,x", "text/javascriptx", false, "x", MimeType::unsupported},
       }) {
    auto url = DataURL::parse(c.url);
    // Ends the test on failure, since the lines below dereference url.
    ASSERT_TRUE(url) << c.url;
    EXPECT_EQ(url->mime_type, c.mime) << c.url;
    EXPECT_EQ(url->is_base64, c.base64) << c.url;
    EXPECT_EQ(url->data, c.data) << c.url;
    EXPECT_EQ(url->decode_mime_type(), c.type) << c.url;
  }
  // In turn: no comma, too short, two wrong prefixes, and empty.
  for (const char* not_url : {"data:text/css", "data", "dat:,x", "Data:text/css,x", ""}) {
    EXPECT_FALSE(DataURL::parse(not_url)) << not_url;
  }
}

}  // namespace
}  // namespace tolvik::resolver
