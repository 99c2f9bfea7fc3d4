#include "renamer/renamer.h"

#include "global/output.h"

namespace tolvik::renamer {

std::string_view Renamer::nameForSymbol(ast::Ref ref) const {
  if (ref.is_source_contents_slice) {
    size_t start = ref.source_index;
    size_t end = (start + ref.inner_index) & ast::Ref::max_index;
    if (start > source_.size() || end > source_.size() || end < start) return {};
    return source_.substr(start, end - start);
  }
  if (ref.source_index == ast::Ref::max_index)
    global::panic("Invalid symbol {}\n", fmt::format("Ref(source {}, inner {})", uint32_t(ref.source_index), uint32_t(ref.inner_index)));
  const js_ast::Symbol* symbol = symbols_->get(ref);
  if (symbol == nullptr)
    global::panic("Invalid symbol {}\n", fmt::format("Ref(source {}, inner {})", uint32_t(ref.source_index), uint32_t(ref.inner_index)));
  return symbol->original_name;
}

}  // namespace tolvik::renamer
