/*
 * Turns an import kind into fixed text through one switch; the views point at string literals, so
 * they stay valid for the whole run.
 */
#include "import_record/import_record.h"

namespace tolvik::import_record {

std::string_view kindName(ImportKind kind) {
  switch (kind) {
    case ImportKind::entry_point: return "entry_point";
    case ImportKind::stmt: return "stmt";
    case ImportKind::require: return "require";
    case ImportKind::dynamic: return "dynamic";
    case ImportKind::require_resolve: return "require_resolve";
    case ImportKind::at: return "at";
    case ImportKind::at_conditional: return "at_conditional";
    case ImportKind::url: return "url";
    case ImportKind::internal: return "internal";
  }
  // Reached only by a value outside the enumerators, such as 9.
  return "internal";
}

}  // namespace tolvik::import_record
