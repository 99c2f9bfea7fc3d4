// Statements: forms, directives, single-statement contexts, labels, loops,
// switch and try, and their messages.
#include <gtest/gtest.h>

#include "js_parser/parser_test_support.h"

namespace tolvik::js_parser {
namespace {

using testing::js;
using testing::ts;

// Feeds short snippets to the parser and compares what comes back: a printed tree, the collected
// messages, or fields of the parser itself. Table-driven tests share this input and tree pair or a
// local variant, and go through the text helper, which returns the tree and fills a message
// string. Tests that need scope state, message positions or the recorded await keyword parse into
// a file object instead and read it while that object is alive.
struct Case {
  const char* input;
  const char* tree;
};

TEST(ParseStmt, Forms) {
  // A dash in the expected tree marks an absent part, as in "(for - - - {})". Line breaks matter
  // in some inputs: in "if (a) let\nx = 1;" the word let is a plain expression that ends the if
  // body, so the assignment becomes a separate statement after it.
  const Case cases[] = {
      {"if (a) b; else c;", "(if a b; c;)"},
      {"if (a) function f() {}", "(if a (function (f#2 () {})))"},
      {"do x(); while (y) z;", "(do (call x); y) z;"},
      {"while (a) ;", "(while a ;)"},
      {"for (;;) {}", "(for - - - {})"},
      {"for (let of of []) ;", "(for-of (let of#0) [] ;)"},
      {"for (x.y in z) ;", "(for-in (. x y); z ;)"},
      {"switch (x) { case 1: a(); break; default: b(); }", "(switch x (case 1 {(call a); (break)}) (default {(call b);}))"},
      {"try {} catch {}", "(try {} (catch - {}))"},
      {"try {} finally {}", "(try {} (finally {}))"},
      {"foo: bar: while (x) { break foo; continue bar; }", "(label foo (label bar (while x {(break foo) (continue bar)})))"},
      {"throw new Error();", "(throw (new Error))"},
      {"debugger;", "(debugger)"},
      {"with (o) { x; }", "(with o {x;})"},
      {"return 1;", "(return 1)"},
      {"if (a) let\nx = 1;", "(if a let;) (= x 1);"},
      {"async\nfunction f() {}", "async; (function (f#2 () {}))"},
      {"let x = 1, [y] = z;", "(let x#0=1 [y#1]=z)"},
  };
  for (const auto& c : cases) {
    std::string msgs;
    EXPECT_EQ(js(c.input, &msgs), c.tree) << c.input << "\n" << msgs;
    // Valid input must be silent, so a mere warning fails the case even when the tree matches.
    EXPECT_EQ(msgs, "") << c.input;
  }
}

TEST(ParseStmt, Directives) {
  auto strictness = [](const char* text) {
    auto file = testing::parseFile<false, false>(text);
    return file->parser->module_scope->strict_mode;
  };
  EXPECT_EQ(strictness("'use strict'; x = 1;"), StrictModeKind::explicit_strict_mode);
  // The parser sees the escape \x20 here. It decodes to a space, yet a directive is matched on its
  // raw spelling, so the code stays sloppy.
  EXPECT_EQ(strictness("'use\\x20strict'; x = 1;"), StrictModeKind::sloppy_mode);
  EXPECT_EQ(strictness("`use strict`; x = 1;"), StrictModeKind::sloppy_mode);
  // The call ends the directive prologue, so the later string is an ordinary expression. In the
  // next case a string comes first and the prologue continues.
  EXPECT_EQ(strictness("a(); 'use strict';"), StrictModeKind::sloppy_mode);
  EXPECT_EQ(strictness("'a'; 'use strict';"), StrictModeKind::explicit_strict_mode);
  // The 'use asm' directive leaves only an empty statement, while the unknown directive 'x' is
  // kept.
  EXPECT_EQ(js("function f() { 'use asm'; 'x'; }"), "(function (f#2 () {; \"x\";}))");
}

TEST(ParseStmt, LegalCommentsBecomeStatements) {
  EXPECT_EQ(js("/*! keep */ a; b;"), "(comment /*! keep */) a; b;");
  // No statement follows this comment inside the block, yet it must still be kept before the
  // closing brace.
  EXPECT_EQ(js("{ a; //! end\n}"), "{a; (comment //! end)}");
  EXPECT_EQ(js("/* plain */ a;"), "a;");
}

TEST(ParseStmt, Messages) {
  struct MsgCase {
    const char* input;
    // Text without the "error: " prefix; an empty string means that no message is expected.
    const char* message;
    // True when parsing stops without a tree; false when the parser reports the problem and still
    // returns one.
    bool fails;
  };
  const MsgCase cases[] = {
      {"if (a) function* g() {}", "Cannot use a declaration in a single-statement context", false},
      {"if (a) class C {}", "Cannot use a declaration in a single-statement context", false},
      {"while (a) const x = 1;", "Cannot use a declaration in a single-statement context", false},
      {"if (a) let [x] = y;", "Cannot use a declaration in a single-statement context", false},
      {"for (let.x of y);", "\"let\" must be wrapped in parentheses to be used as an expression here", true},
      {"switch (a) { default: default: }", "Multiple default clauses are not allowed", true},
      {"throw\nnew Error();", "Unexpected newline after \"throw\"", true},
      {"try {}", "Expected \"finally\" but found end of file", true},
      {"for (var a = 1 in b);", "for-in loop variables cannot have an initializer", false},
      {"function f() { for await (x of y); }", "Cannot use \"await\" outside an async function", false},
      {"class let {}", "Unexpected let", true},
      {"class static {}", "Unexpected static", true},
      {"const a;", "The constant \"a\" must be initialized", false},
      {"const [a];", "This constant must be initialized", false},
      {"for (var a = 1 of b);", "for-of loop variables cannot have an initializer", false},
      {"for (let a, b in c);", "for-in loops must have a single declaration", false},
      {"let let = 1;", "Cannot use \"let\" as an identifier here", false},
      {"break foo;", "", false},
  };
  for (const auto& c : cases) {
    std::string msgs;
    std::string tree = js(c.input, &msgs);
    EXPECT_EQ(tree == "<error>", c.fails) << c.input << " -> " << tree;
    // Only the first message is compared, so follow-up messages don't affect a case. With no
    // messages, find returns npos and substr yields an empty string.
    std::string first = msgs.substr(0, msgs.find('\n'));
    EXPECT_EQ(first, *c.message ? std::string("error: ") + c.message : "") << c.input << "\n" << msgs;
  }
}

TEST(ParseStmt, ErrorsAreLocated) {
  auto file = testing::parseFile<false, false>("a;\nthrow\nx;");
  // ASSERT stops the test here, since indexing an empty message list below would be undefined.
  ASSERT_EQ(file->log.msgs.size(), 1u);
  const auto& loc = file->log.msgs[0].data.location;
  ASSERT_TRUE(loc.has_value());
  EXPECT_EQ(loc->line, 2);
  // Lines and columns count from 1. The word throw fills columns 1 to 5, so column 6 is the
  // newline right after it.
  EXPECT_EQ(loc->column, 6);
  EXPECT_EQ(file->error, Error::SyntaxError);
}

TEST(ParseStmt, ReturnWarningWhenEnabled) {
  Parser::Options options;
  options.suppress_return_asi_warning = false;
  auto file = testing::parseFile<false, false>("function f() { return\nfoo(); }", options);
  ASSERT_EQ(file->log.msgs.size(), 1u);
  EXPECT_EQ(file->log.msgs[0].data.text,
            "The following expression is not returned because of an automatically-inserted semicolon");
  // The keyword return occupies offsets 15 to 20, so the warning points at the newline that ends
  // the statement.
  EXPECT_EQ(file->log.msgs[0].data.location->offset, 21u);
  auto quiet = testing::parseFile<false, false>("function f() { return;\nfoo(); }", options);
  EXPECT_TRUE(quiet->log.msgs.empty());
}

TEST(ParseStmt, TopLevelAwaitIsRecorded) {
  auto file = testing::parseFile<false, false>("await x; for await (a of b);");
  EXPECT_EQ(file->log.errors, 0u);
  // Offset 13 is the await of the for loop, not the one at offset 0: a later top-level await
  // replaces the earlier record.
  EXPECT_EQ(file->parser->top_level_await_keyword.loc.start, 13);
  auto inner = testing::parseFile<false, false>("function f() { await(x); }");
  EXPECT_EQ(inner->log.errors, 0u);
  // In a non-async function await(x) is an ordinary call, and length 0 means that no keyword was
  // recorded.
  EXPECT_EQ(inner->parser->top_level_await_keyword.len, 0);
}

}  // namespace
}  // namespace tolvik::js_parser
