#pragma once
// Files of the shared corpus's large/ directory as benchmark inputs
// (TOLVIK_CORPUS_DIR in the environment, else ../shared/corpus from the
// working directory).
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

#include "fs/path.h"
#include "js_parser/js_parser.h"
#include "logger/logger.h"

namespace tolvik::bench {

// The whole file; empty when it is not there.
inline std::string readLargeCorpusFile(const char* name) {
  const char* dir = std::getenv("TOLVIK_CORPUS_DIR");
  std::ifstream in(std::string(dir ? dir : "../shared/corpus") + "/large/" + name, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// The same, read once per benchmark program: every run shares one copy.
inline const std::string& cachedLargeCorpusFile(const char* name) {
  static std::map<std::string, std::string> cache;
  auto [it, inserted] = cache.try_emplace(name);
  if (inserted) it->second = readLargeCorpusFile(name);
  return it->second;
}

// The source record of a corpus file; it views code, which must outlive it.
inline logger::Source corpusSource(const char* name, const std::string& code) {
  logger::Source source;
  source.path = fs::Path::init(name);
  source.contents = code;
  return source;
}

// Parse options for a plain JavaScript (with JSX) or a TypeScript file.
inline js_parser::Parser::Options parseOptions(bool typescript) {
  js_parser::Parser::Options options;
  options.typescript = typescript;
  options.jsx.parse = !typescript;
  return options;
}

}  // namespace tolvik::bench
