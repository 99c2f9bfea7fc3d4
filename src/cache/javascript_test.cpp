#include "cache/javascript.h"

#include <gtest/gtest.h>

namespace tolvik::cache {
namespace {

logger::Source sourceOf(std::string_view contents) {
  logger::Source s;
  s.path = fs::Path::init("/p/app.js");
  s.key_path = s.path;
  s.identifier_name = "app";
  s.contents = contents;
  return s;
}

TEST(JavaScriptParse, MessagesJoinTheCallersLogWhateverTheOutcome) {
  struct Case {
    std::string_view contents;
    bool tree;  // a tree comes back exactly when no error was reported
  };
  const Case cases[] = {
      {"export const a = 1;\n", true},
      {"", true},
      {"let x = (;\n", false},
      {"export default 1 +;\n", false},
      // The parser reports this one and carries on; its tree is dropped.
      {"const = ;\n", false},
  };
  for (const Case& c : cases) {
    logger::Log log;
    // A message already there stays and is counted with the new ones.
    (void)log.addWarning(nullptr, logger::Loc{0}, "earlier");
    js_ast::Arena arena;
    logger::Source source = sourceOf(c.contents);
    js_parser::Parser::Options opts;
    Result<std::optional<js_ast::Ast>> got = JavaScript::parse(arena, opts, nullptr, source, log);
    bool has_tree = got.ok() && got->has_value();
    EXPECT_EQ(has_tree, c.tree) << c.contents;
    EXPECT_EQ(log.errors == 0, c.tree) << c.contents;
    EXPECT_EQ(log.warnings, 1u);
    EXPECT_EQ(log.msgs.size(), 1 + log.errors) << c.contents;
    EXPECT_EQ(log.msgs[0].data.text, "earlier");
    if (log.errors) {
      ASSERT_TRUE(log.msgs[1].data.location.has_value());
      EXPECT_EQ(log.msgs[1].data.location->file, "/p/app.js");
    }
    js_ast::resetStores();
  }
}

}  // namespace
}  // namespace tolvik::cache
