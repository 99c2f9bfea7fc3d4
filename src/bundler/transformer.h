#pragma once
// The transform road: each entry point read, parsed and printed alone, into
// its own file under the output directory or to standard output. Imports
// are printed as written and never followed.
#include <deque>
#include <string>
#include <string_view>
#include <vector>

#include "global/result.h"
#include "js_parser/js_parser.h"
#include "logger/logger.h"
#include "options/loader.h"
#include "options/output_file.h"

namespace tolvik::defines {
struct Define;
}

namespace tolvik::bundler {

struct Transformer {
  logger::Log* log = nullptr;
  std::string cwd;  // absolute: the top-level directory of the run
  std::string output_dir;  // absolute; names outputs in messages
  const defines::Define* define = nullptr;
  // Texts the output records point into.
  std::deque<std::string> strings;
  // Set once an output file imports the runtime module, which the caller
  // then writes as "__runtime.js" at the top of the output directory.
  bool runtime_imported = false;

  // Transpiles one entry point. With output_dir_fd >= 0 the result goes into
  // a file under that directory at the entry's place; otherwise to the
  // descriptor stdout_fd. Appends one output record. Runtime helpers are
  // imported from the output directory's "__runtime.js", or defined in the
  // code printed to stdout_fd. A failure is logged with the path it was
  // about (or the parse's own messages) and returned; it leaves no output
  // file.
  Status processEntryPoint(std::string_view entry, std::vector<options::OutputFile>& outputs, int output_dir_fd,
                           int stdout_fd, bool close_input, bool default_loaders, const options::LoaderMap& loaders,
                           const js_parser::Parser::Options& parser_options);
};

}  // namespace tolvik::bundler
