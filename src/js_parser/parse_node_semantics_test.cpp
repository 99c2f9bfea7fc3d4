// The parsed-and-printed form of a program must behave as the program does:
// each fixture prints a JSON log of values that depend on how it was parsed
// (precedence, optional chains, patterns, classes, templates, TypeScript
// forms); Node.js runs the original (or, for TypeScript, only the output)
// and the output must print the expected log.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <fstream>
#include <sstream>

#include "js_parser/parse_test_support.h"

namespace tolvik::js_parser {
namespace {

std::string readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

std::string runNode(const std::string& path) {
  std::string command = "node " + path + " 2>&1";
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return "<no node>";
  std::string out;
  std::array<char, 4096> buffer;
  size_t n;
  while ((n = fread(buffer.data(), 1, buffer.size(), pipe)) > 0) out.append(buffer.data(), n);
  pclose(pipe);
  return out;
}

bool haveNode() { return std::system("node --version >/dev/null 2>&1") == 0; }

TEST(ParserSemantics, PrintedProgramsBehaveAsWritten) {
  if (!haveNode()) GTEST_SKIP() << "node not installed";
  struct Fixture {
    const char* name;
    testing::Lang lang;
    const char* expected;  // empty: whatever node prints for the original
  };
  const Fixture fixtures[] = {
      {"semantics.js", testing::Lang::js, ""},
      {"semantics.ts", testing::Lang::ts,
       "[0,5,\"Green\",2,3,3,\"s\",1,1,null,5,9,\"z\",\"o\",true,false,\"function\"]\n"},
  };
  for (const auto& f : fixtures) {
    std::string path = std::string(TOLVIK_SOURCE_DIR) + "/tests/fixtures/parser/" + f.name;
    std::string text = readFile(path);
    ASSERT_FALSE(text.empty()) << path;
    auto parsed = testing::parse(text, f.lang);
    ASSERT_TRUE(parsed->ok) << f.name << "\n" << parsed->messages();
    std::string out_path = ::testing::TempDir() + "tolvik_semantics_" + f.name + ".cjs";
    {
      std::ofstream out(out_path);
      out << parsed->print();
    }
    std::string expected = *f.expected ? f.expected : runNode(path);
    EXPECT_EQ(runNode(out_path), expected) << f.name;
    std::remove(out_path.c_str());
  }
}

}  // namespace
}  // namespace tolvik::js_parser
