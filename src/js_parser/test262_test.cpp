// The test262 parser suite as a yardstick of exactness: every valid program
// is accepted and means what its fully parenthesised twin means; programs
// that break the grammar or an early-error rule are rejected with a located
// message; no file crashes the parser. The files where this tool decides
// otherwise on purpose are listed below with the reason.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "js_parser/parse_test_support.h"
#include "js_parser/test262_exceptions.h"

namespace tolvik::js_parser {
namespace {

namespace fsys = std::filesystem;

const fsys::path kSuite = fsys::path(TOLVIK_CORPUS_DIR) / "test262-parser-public";

std::string readFile(const fsys::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

std::vector<std::string> filesOf(const char* folder) {
  std::vector<std::string> names;
  for (const auto& entry : fsys::directory_iterator(kSuite / folder))
    if (entry.is_regular_file() && entry.path().extension() == ".js") names.push_back(entry.path().filename());
  std::sort(names.begin(), names.end());
  return names;
}

struct Outcome {
  bool accepted = false;  // parsed with no error message
  bool located = false;   // some error message carries a source location
  std::string output;     // the printed module when accepted
  std::string first_error;
};

Outcome transpile(const std::string& code, const std::string& name) {
  Outcome out;
  auto parsed = testing::parse(code, testing::Lang::js, {}, "/t/" + name);
  for (const logger::Msg& msg : parsed->log.msgs) {
    if (msg.kind != logger::Kind::error) continue;
    if (msg.data.location) out.located = true;
    if (out.first_error.empty()) out.first_error = msg.data.text;
  }
  out.accepted = parsed->ok && !parsed->log.hasErrors();
  if (out.accepted) out.output = parsed->print();
  return out;
}

// The printed text without the layout that the printer keeps from the
// source (single-line or multi-line lists): spaces and line breaks outside
// string and template literals are dropped.
std::string withoutLayout(std::string_view text) {
  std::string out;
  char quote = 0;
  for (size_t i = 0; i < text.size(); i++) {
    char c = text[i];
    if (quote) {
      out.push_back(c);
      if (c == '\\' && i + 1 < text.size()) out.push_back(text[++i]);
      else if (c == quote) quote = 0;
      continue;
    }
    if (c == '"' || c == '\'' || c == '`') quote = c;
    if (c != ' ' && c != '\n') out.push_back(c);
  }
  return out;
}

// The printed form of a valid program, printed once more so that both
// twins are compared in the printer's own form.
Outcome twicePrinted(const fsys::path& file) {
  std::string name = file.filename();
  Outcome first = transpile(readFile(file), name);
  if (!first.accepted) return first;
  Outcome second = transpile(first.output, name);
  second.output = withoutLayout(second.output);
  if (!second.accepted) second.first_error = "output does not parse again: " + second.first_error;
  return second;
}

std::map<std::string, const char*> exceptionsOf(std::span<const test262::Exception> list) {
  std::map<std::string, const char*> out;
  for (const test262::Exception& e : list) out.emplace(e.file, e.reason);
  return out;
}

// Notes stale entries (files that now behave as the suite wants) without
// failing, so that a mend elsewhere does not break this test; the summary
// names them so that the list can be trimmed.
void noteStale(const char* folder, const std::vector<std::string>& stale) {
  if (stale.empty()) return;
  std::string names;
  for (const std::string& s : stale) names += " " + s;
  std::cout << "[ test262 ] " << folder << ": " << stale.size() << " listed exceptions now behave as the suite wants:"
            << names << "\n";
}

class Test262 : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!fsys::exists(kSuite)) GTEST_SKIP() << "no test262 parser suite at " << kSuite;
  }
};

TEST_F(Test262, ValidProgramsAreAcceptedAndKeepTheirMeaning) {
  auto expected = exceptionsOf(test262::kPass);
  std::vector<std::string> stale;
  size_t equal = 0;
  std::vector<std::string> names = filesOf("pass");
  for (const std::string& name : names) {
    Outcome plain = twicePrinted(kSuite / "pass" / name);
    Outcome explicit_ = twicePrinted(kSuite / "pass-explicit" / name);
    std::string problem;
    if (!plain.accepted) problem = "rejected: " + plain.first_error;
    else if (!explicit_.accepted) problem = "explicit twin rejected: " + explicit_.first_error;
    else if (plain.output != explicit_.output) problem = "prints differently from its explicit twin";
    bool listed = expected.count(name) != 0;
    if (problem.empty()) {
      equal++;
      if (listed) stale.push_back(name);
    } else if (!listed) {
      ADD_FAILURE() << "pass/" << name << ": " << problem << "\n"
                    << (plain.accepted && explicit_.accepted ? plain.output + "---\n" + explicit_.output : "");
    }
  }
  noteStale("pass", stale);
  std::cout << "[ test262 ] pass: " << equal << " of " << names.size() << " accepted with equal output\n";
}

void rejectAll(const char* folder, std::span<const test262::Exception> list, double threshold) {
  auto expected = exceptionsOf(list);
  std::vector<std::string> stale;
  std::vector<std::string> names = filesOf(folder);
  size_t rejected = 0;
  for (const std::string& name : names) {
    Outcome out = transpile(readFile(kSuite / folder / name), name);
    bool listed = expected.count(name) != 0;
    if (!out.accepted) {
      rejected++;
      EXPECT_TRUE(out.located) << folder << "/" << name << ": rejected without a located message: " << out.first_error;
      if (listed) stale.push_back(name);
    } else if (!listed) {
      ADD_FAILURE() << folder << "/" << name << ": accepted\n" << readFile(kSuite / folder / name);
    }
  }
  noteStale(folder, stale);
  double share = static_cast<double>(rejected) / static_cast<double>(names.size());
  std::cout << "[ test262 ] " << folder << ": " << rejected << " of " << names.size() << " rejected\n";
  EXPECT_GE(share, threshold) << folder;
}

TEST_F(Test262, ProgramsThatBreakTheGrammarAreRejected) { rejectAll("fail", test262::kFail, 0.97); }

TEST_F(Test262, ProgramsWithEarlyErrorsAreRejected) { rejectAll("early", test262::kEarly, 0.95); }

}  // namespace
}  // namespace tolvik::js_parser
