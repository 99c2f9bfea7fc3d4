#pragma once
// The pack road: every JavaScript, JSX, TypeScript and TSX module that the
// entry points reach under node_modules, printed in CommonJS form after the
// runtime module into one file, node_modules.jsbundle, with a header listing
// the modules and their packages after the code.
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "api/bundle_container.h"
#include "bundler/bundler.h"
#include "global/result.h"

namespace tolvik::bundler {

class GenerateNodeModuleBundle {
 public:
  // Writes the bundle into a temporary file and renames it into the
  // top-level directory. The first error ends it (the temporary file stays).
  static Status generate(NewBundler& bundler);

  // Appends text to the string buffer; where it went.
  Result<api::StringPointer> appendHeaderString(std::string_view text);

  // The sorted module list, the packages' module ranges and the content hash
  // from the gathered modules (the finishing steps, apart from the writes).
  void finishHeader();

  std::vector<api::JavascriptBundledModule> module_list;
  std::vector<api::JavascriptBundledPackage> package_list;
  std::unordered_map<std::string, uint32_t> package_name_map;
  std::vector<uint8_t> header_string_buffer;
  uint64_t content_hash = 0;

 private:
  std::string_view moduleText(const api::JavascriptBundledModule& m) const;
};

// The fixed start of the file: the first line, a zero code length, a line
// feed, the runtime module's text and two line feeds.
std::string bundlePrefix();

// The part of a path after the first "node_modules/", or none.
std::optional<std::string_view> pathAfterNodeModules(std::string_view path);

}  // namespace tolvik::bundler
