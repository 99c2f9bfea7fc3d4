// Inputs that once crashed or hung the process: flat chains of a hundred
// thousand terms go through the parse pass, the visit pass and the printer
// without deep recursion; unfinished TypeScript ends with an error instead
// of a loop; an invalid arrow parameter leaves the scopes in order.
#include <gtest/gtest.h>

#include <string>

#include "js_ast/js_ast.h"
#include "js_ast/module_ast.h"
#include "js_parser/js_parser.h"
#include "js_printer/js_printer.h"
#include "logger/logger.h"

namespace tolvik::js_parser {
namespace {

// Each test feeds generated or broken source to transform and looks at the result it returns: the
// printed output, the logged messages and a success flag. transform parses, collects the messages,
// and prints only if the parse succeeded without errors, so a failed input leaves the output empty
// and the flag false. The repeat helper builds the large inputs. A crash or a hang shows up as a
// test that does not finish, not as a failed comparison.
struct Transformed {
  std::string output;
  std::string messages;
  bool ok = false;
};

// The whole transform of one file, as `tolvik --resolve disable` runs it.
Transformed transform(const std::string& text, bool typescript = false) {
  // Runs again at the end of the function. By then the messages and the output are strings of
  // their own, so the result does not depend on the syntax tree.
  js_ast::resetStores();
  js_ast::Arena arena;
  logger::Log log;
  logger::Source source;
  source.path = fs::Path::init(typescript ? "test.ts" : "test.js");
  source.key_path = source.path;
  source.identifier_name = "test";
  source.contents = text;
  Parser::Options options;
  options.typescript = typescript;
  // With JSX parsing off, `<any>y` can be read as a type assertion and not as the start of an
  // element.
  options.jsx.parse = false;
  Parser parser = Parser::init(options, log, source, nullptr, arena);
  Transformed out;
  auto ast = parser.parse();
  // Collected before the success check so that failed inputs keep their messages. Each ends in a
  // line feed, which the tests use to cut out the first one.
  for (const auto& msg : log.msgs) out.messages += std::string(logger::kindString(msg.kind)) + ": " + msg.data.text + "\n";
  if (ast.ok() && log.errors == 0) {
    js_ast::Symbol::Map symbols =
        js_ast::Symbol::Map::initList(std::span<js_ast::Symbol>(ast->symbols), ast->namespace_aliases);
    js_printer::Tree tree{ast->parts, ast->import_records};
    js_printer::Options print_options;
    print_options.runtime_imports = ast->runtime_imports;
    js_printer::Buffer buffer;
    js_printer::Writer writer(&buffer);
    out.ok = js_printer::printInto(writer, tree, symbols, source, print_options, false).ok();
    out.output = std::string(buffer.view());
  }
  js_ast::resetStores();
  return out;
}

// The separator goes between units only: `repeat("a", 3, ", ")` gives `a, a, a`, and a count of
// zero gives an empty string.
std::string repeat(std::string_view unit, size_t n, std::string_view separator = "") {
  std::string s;
  for (size_t i = 0; i < n; i++) {
    if (i) s += separator;
    s += unit;
  }
  return s;
}

TEST(LongInput, FlatChainsOfAHundredThousandTerms) {
  constexpr size_t n = 100000;
  struct Case {
    const char* name;
    std::string input;
    std::string output;
  };
  // The printer puts a space on both sides of a comma operator, hence `" , "` in the expected
  // text. The last case is the one that shrinks: its result is unused, and a single comparison
  // remains of the whole chain. The others must come back with every term.
  const Case cases[] = {
      {"comma", "x = " + repeat("a", n, ", ") + ";", "x = " + repeat("a", n, " , ") + ";\n"},
      {"plus", "x = " + repeat("a", n, " + ") + ";", "x = " + repeat("a", n, " + ") + ";\n"},
      {"or", "x = " + repeat("a", n, " || ") + ";", "x = " + repeat("a", n, " || ") + ";\n"},
      {"nullish", "x = " + repeat("a", n, " ?? ") + ";", "x = " + repeat("a", n, " ?? ") + ";\n"},
      {"dots", "x = a" + repeat(".b", n) + ";", "x = a" + repeat(".b", n) + ";\n"},
      {"optional chain", "x = a" + repeat("?.b", n) + ";", "x = a" + repeat("?.b", n) + ";\n"},
      {"calls", "x = a" + repeat("()", n) + ";", "x = a" + repeat("()", n) + ";\n"},
      {"indexes", "x = a" + repeat("[0]", n) + ";", "x = a" + repeat("[0]", n) + ";\n"},
      {"tagged templates", "x = a" + repeat("``", n) + ";", "x = a" + repeat("``", n) + ";\n"},
      {"methods", "x = a" + repeat(".b()", n) + ";", "x = a" + repeat(".b()", n) + ";\n"},
      // Unused statements go through the side-effect checks as well.
      {"statement", repeat("a", n, ", ") + ";", repeat("a", n, " , ") + ";\n"},
      {"assignment target", "a" + repeat(".b", n) + " = 1;", "a" + repeat(".b", n) + " = 1;\n"},
      {"unused equality", "x" + repeat(" == 1", n) + ";", "x == 1;\n"},
  };
  for (const Case& c : cases) {
    Transformed t = transform(c.input);
    EXPECT_TRUE(t.ok) << c.name << "\n" << t.messages.substr(0, 500);
    // A plain EXPECT_EQ would print both strings in full on failure, and these run to hundreds of
    // thousands of characters. The boolean form lets the message show just the first 200.
    EXPECT_TRUE(t.output == c.output) << c.name << ": " << t.output.substr(0, 200);
  }
}

TEST(LongInput, DeepNestingOfTypeScriptFormsIsALocatedError) {
  struct Case {
    const char* name;
    std::string input;
  };
  // Each entry nests in a different way: blocks inside blocks, one long dotted name, and a run of
  // prefix assertions. The same three shapes at a depth of 100 must succeed further down, so a
  // limit set too low fails this test as well.
  const Case cases[] = {
      {"namespaces", repeat("namespace N {", 2000) + repeat("}", 2000)},
      {"dotted namespace name", "namespace " + repeat("A", 11000, ".") + " {}"},
      {"type assertions", "x = " + repeat("<any>", 2000) + "y;"},
  };
  for (const Case& c : cases) {
    Transformed t = transform(c.input, true);
    EXPECT_FALSE(t.ok) << c.name;
    // Only the first message is compared, so errors that follow from it do not matter.
    EXPECT_EQ(t.messages.substr(0, t.messages.find('\n')), "error: Maximum nesting depth exceeded") << c.name;
  }
  // Reasonable depths still transform.
  EXPECT_TRUE(transform(repeat("namespace N {", 100) + repeat("}", 100), true).ok);
  EXPECT_TRUE(transform("namespace " + repeat("A", 100, ".") + " {}", true).ok);
  EXPECT_TRUE(transform("x = " + repeat("<any>", 100) + "y;", true).ok);
}

TEST(LongInput, UnfinishedInputEndsWithAnError) {
  struct Case {
    const char* input;
    const char* first_message;
  };
  // The inputs stop at different points of an enum: before its name, after a comma, after a value,
  // and inside a namespace. After `A = 1` the parser wants the closing brace; in the others it
  // wants a name.
  const Case cases[] = {
      {"enum", "error: Expected identifier but found end of file"},
      {"enum E { A,", "error: Expected identifier but found end of file"},
      {"enum E { A = 1", "error: Expected \"}\" but found end of file"},
      {"namespace N { enum E {", "error: Expected identifier but found end of file"},
  };
  for (const Case& c : cases) {
    Transformed t = transform(c.input, true);
    EXPECT_FALSE(t.ok) << c.input;
    EXPECT_EQ(t.messages.substr(0, t.messages.find('\n')), c.first_message) << c.input;
  }
}

// Each input begins as a valid expression that contains a function, and only the `=>` shows that
// it had to be a parameter list. By then the function's scopes have been recorded, although the
// part that holds them is dropped.
TEST(LongInput, InvalidArrowParametersKeepTheScopesInOrder) {
  // Each gives its located error and nothing else: no internal error about
  // the scopes of the dropped parts.
  const char* cases[] = {
      "({a(){}})=>1",
      "({a(){}}, b = function() {}) => b",
      "async ({get a() { return 1; }}) => 1",
      "(f(function() {})) => 1",
      "([() => 1]) => 1",
  };
  for (const char* input : cases) {
    Transformed t = transform(input);
    EXPECT_FALSE(t.ok) << input;
    // Searches all the messages, so an internal error logged after the expected one also fails the
    // test.
    EXPECT_EQ(t.messages.find("Internal error"), std::string::npos) << input << "\n" << t.messages;
    EXPECT_EQ(t.messages.substr(0, t.messages.find('\n')), "error: Invalid binding pattern") << input;
  }
}

}  // namespace
}  // namespace tolvik::js_parser
