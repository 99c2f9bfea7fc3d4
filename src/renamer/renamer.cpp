#include "renamer/renamer.h"

#include "global/output.h"

namespace tolvik::renamer {

std::string_view Renamer::nameOutsideTable(ast::Ref ref) const {
  if (ref.is_source_contents_slice) {
    size_t start = ref.source_index;
    size_t end = (start + ref.inner_index) & ast::Ref::max_index;
    if (start > source_.size() || end > source_.size() || end < start) return {};
    return source_.substr(start, end - start);
  }
  global::panic("Invalid symbol {}\n", fmt::format("Ref(source {}, inner {})", uint32_t(ref.source_index), uint32_t(ref.inner_index)));
}

}  // namespace tolvik::renamer
