// JSX lowering judged by the printed calls, for both runtimes.
#include <gtest/gtest.h>

#include "js_parser/parse_test_support.h"

namespace tolvik::js_parser {
namespace {

using testing::Lang;
using testing::parse;

// Every test here runs source text through the parse helper and compares the printed JavaScript
// with an exact expected string, so import lines, spacing and generated names all count.
// withPragma builds the parser options for one runtime, and expectOutputs runs a list of input and
// output pairs under those options. The pairs hold plain pointers, so their text must outlive the
// call that uses them.
struct Case {
  const char* in;
  const char* out;
};

Parser::Options withPragma(bool automatic, bool development) {
  Parser::Options options;
  options.jsx.runtime = automatic ? 1 : 2;
  options.jsx.development = development;
  if (!development) {
    options.jsx.import_source = "react/jsx-runtime";
    options.jsx.function_name = "jsx";
  }
  return options;
}

// One options value serves the whole list. The path given to parse matters: development output
// prints it as `__jsxFilename`.
void expectOutputs(const std::vector<Case>& cases, Parser::Options options) {
  for (const Case& c : cases) {
    auto parsed = parse(c.in, Lang::jsx, options, "/p/app.jsx");
    EXPECT_EQ(parsed->print(), c.out) << "input: " << c.in << "\nmessages:\n" << parsed->messages();
    // Checked apart from the text, because an input could print as expected and still have logged
    // an error.
    EXPECT_EQ(parsed->log.errors, 0u) << c.in << "\n" << parsed->messages();
  }
}

// The third argument is the key, or `undefined` without one. A key after the spread stays in that
// place, while a key before it moves into the props, behind `...p`. The header declares just the
// names a case uses, so jsxs appears only where an element has two children.
TEST(JSXLowering, AutomaticProduction) {
  expectOutputs({
      {"x = <div/>;", "import * as jsx_runtime_runtime from \"react/jsx-runtime\";\nvar jsx = __require(jsx_runtime_runtime).jsx;\nx = jsx(\"div\", {}, undefined);\n"},
      // One child is the `children` value itself.
      {"x = <div a=\"1\">t</div>;", "import * as jsx_runtime_runtime from \"react/jsx-runtime\";\nvar jsx = __require(jsx_runtime_runtime).jsx;\nx = jsx(\"div\", {\n  a: \"1\",\n  children: \"t\"\n}, undefined);\n"},
      // Two or more children are static: an array, and jsxs.
      {"x = <A.b c {...d}><i/><i/></A.b>;", "import * as jsx_runtime_runtime from \"react/jsx-runtime\";\nvar jsx = __require(jsx_runtime_runtime).jsx, jsxs = __require(jsx_runtime_runtime).jsxs;\nx = jsxs(A.b, {\n  c: true,\n  ...d,\n  children: [\n    jsx(\"i\", {}, undefined),\n    jsx(\"i\", {}, undefined)\n  ]\n}, undefined);\n"},
      {"x = <></>;", "import * as jsx_runtime_runtime from \"react/jsx-runtime\";\nimport * as React_dot_jsx from \"react\";\nvar jsx = __require(jsx_runtime_runtime).jsx, Fragment = __require(React_dot_jsx).Fragment;\nx = jsx(Fragment, {}, undefined);\n"},
      // A key before a spread falls back to the package's createElement.
      {"x = <a key=\"1\" {...p} />;", "import * as React_dot_jsx from \"react\";\nvar createElement = __require(React_dot_jsx).createElement;\nx = createElement(\"a\", {\n  ...p,\n  key: \"1\"\n});\n"},
      {"x = <a {...p} key=\"1\" />;", "import * as jsx_runtime_runtime from \"react/jsx-runtime\";\nvar jsx = __require(jsx_runtime_runtime).jsx;\nx = jsx(\"a\", {\n  ...p\n}, \"1\");\n"},
  }, withPragma(true, false));
}

// `{[1]}` is one child whose value is an array, so `children` is `[1]` and the fourth argument is
// false; it would be true from two children on.
TEST(JSXLowering, AutomaticDevelopment) {
  expectOutputs({
      // A single array child is not static; lineNumber counts lines from 1.
      {"x = <div/>;\ny = <div>{[1]}</div>;", "import * as jsx_dev_runtime_runtime from \"react/jsx-dev-runtime\";\nvar jsxDEV = __require(jsx_dev_runtime_runtime).jsxDEV, __jsxFilename = \"/p/app.jsx\";\nx = jsxDEV(\"div\", {}, undefined, false, {\n  fileName: __jsxFilename,\n  lineNumber: 1\n}, this);\ny = jsxDEV(\"div\", {\n  children: [1]\n}, undefined, false, {\n  fileName: __jsxFilename,\n  lineNumber: 2\n}, this);\n"},
  }, withPragma(true, true));
}

// In this form the key remains an ordinary property, absent props become `null`, and children
// follow as separate arguments: `t{u}` gives `"t", u`.
TEST(JSXLowering, Classic) {
  expectOutputs({
      {"x = <div/>;", "import * as React_dot_jsx from \"react\";\nvar createElement = __require(React_dot_jsx).createElement;\nx = createElement(\"div\", null);\n"},
      {"x = <div a=\"1\" key=\"k\">t{u}</div>;", "import * as React_dot_jsx from \"react\";\nvar createElement = __require(React_dot_jsx).createElement;\nx = createElement(\"div\", {\n  a: \"1\",\n  key: \"k\"\n}, \"t\", u);\n"},
      {"x = <></>;", "import * as React_dot_jsx from \"react\";\nvar createElement = __require(React_dot_jsx).createElement, Fragment = __require(React_dot_jsx).Fragment;\nx = createElement(Fragment, null);\n"},
  }, withPragma(false, false));
}

// JSX strings keep their characters: a backslash or a line break in an
// attribute or in text is part of the value, never a JavaScript escape.
TEST(JSXLowering, StringsKeepTheirValue) {
  const char* prefix = "import * as React_dot_jsx from \"react\";\nvar createElement = __require(React_dot_jsx).createElement;\n";
  // The C++ literals add their own layer of escapes. The input holds a\b with one backslash, the
  // printed JavaScript holds two, and so the expected literal needs four.
  std::vector<Case> cases = {
      {"x = <a t=\"a\\b\" />;", "x = createElement(\"a\", {\n  t: \"a\\\\b\"\n});\n"},
      {"x = <a t=\"1\n2\" />;", "x = createElement(\"a\", {\n  t: \"1\\n2\"\n});\n"},
      {"x = <a>c:\\d</a>;", "x = createElement(\"a\", null, \"c:\\\\d\");\n"},
  };
  for (Case& c : cases) {
    // The pair below points into this string, which lives until the end of the iteration and so
    // outlasts the call.
    std::string out = std::string(prefix) + c.out;
    expectOutputs({{c.in, out.c_str()}}, withPragma(false, false));
  }
}

// The generated names give way with a `_1` suffix, and the user's import and function print
// unchanged. The constant `jsx` meets no rival here, since the classic form generates no such
// name.
TEST(JSXLowering, UserNamesStayTheUsers) {
  expectOutputs({
      {"import { Fragment } from \"react\"; function createElement() {} const jsx = 1; x = <><b/></>;", "import * as React_dot_jsx from \"react\";\nvar createElement_1 = __require(React_dot_jsx).createElement, Fragment_1 = __require(React_dot_jsx).Fragment;\nimport {Fragment} from \"react\";\nfunction createElement() {\n}\nconst jsx = 1;\nx = createElement_1(Fragment_1, null, createElement_1(\"b\", null));\n"},
  }, withPragma(false, false));
}

}  // namespace
}  // namespace tolvik::js_parser
