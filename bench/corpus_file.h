#pragma once
// A file of the shared corpus's large/ directory, read whole, for the
// benchmarks (TOLVIK_CORPUS_DIR in the environment, else ../shared/corpus
// from the working directory). Empty when the file is not there.
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

namespace tolvik::bench {

inline std::string readLargeCorpusFile(const char* name) {
  const char* dir = std::getenv("TOLVIK_CORPUS_DIR");
  std::ifstream in(std::string(dir ? dir : "../shared/corpus") + "/large/" + name, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

}  // namespace tolvik::bench
