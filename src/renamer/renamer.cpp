/*
 * Handles refs the table lookup turned away: a source slice becomes a view of the text, anything
 * else panics.
 */
#include "renamer/renamer.h"

#include "global/output.h"

namespace tolvik::renamer {

std::string_view Renamer::nameOutsideTable(ast::Ref ref) const {
  if (ref.isSourceContentsSlice()) {
    size_t start = ref.sourceIndex();
    size_t end = (start + ref.innerIndex()) & ast::Ref::max_index;
    // The masked sum can wrap, hence the test for an end below the start.
    if (start > source_.size() || end > source_.size() || end < start) return {};
    return source_.substr(start, end - start);
  }
  global::panic("Invalid symbol {}\n", fmt::format("Ref(source {}, inner {})", uint32_t(ref.sourceIndex()), uint32_t(ref.innerIndex())));
}

}  // namespace tolvik::renamer
