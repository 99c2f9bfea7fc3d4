#pragma once
// One place where a file names another file: an import or export-from
// statement, a require() or import() call, the JSX runtime or a runtime
// helper. Statements and expressions refer to a record by its index in the
// file's list.
#include <cstdint>
#include <string_view>

#include "fs/path.h"
#include "logger/logger.h"

namespace tolvik::import_record {

enum class ImportKind : uint8_t {
  entry_point = 0,
  stmt = 1,
  require = 2,
  dynamic = 3,
  require_resolve = 4,
  at = 5,
  at_conditional = 6,
  url = 7,
  internal = 8,
};

// The tag name the scan report prints ("stmt", "require", ...).
std::string_view kindName(ImportKind kind);

// Field order is the order in which the scan report prints the fields.
struct ImportRecord {
  static constexpr uint32_t no_source_index = 0x3fffffff;

  // The quoted path in the source, quotes included; location -1 and length 0
  // when the record has no place in the source.
  logger::Range range;
  fs::Path path;
  uint32_t source_index = no_source_index;
  bool handles_import_errors = false;
  // Set by the linker on a require() in a try block that does not resolve:
  // no import of it is printed, so the call fails where the program
  // catches it.
  bool is_unused = false;
  bool contains_import_star = false;
  bool contains_default_alias = false;
  bool calls_run_time_re_export_fn = false;
  bool wrap_with_to_module = false;
  bool is_inside_try_body = false;
  bool was_originally_bare_import = false;
  ImportKind kind = ImportKind::stmt;
  // Set by the linker on a require() of a JSON file, whose value is the
  // module's default export (the scan report does not print it).
  bool is_json_module = false;
};

}  // namespace tolvik::import_record
