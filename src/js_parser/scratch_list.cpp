/*
 * Adds up the room held by a parser's scratch stacks and passes small, empty stacks from one
 * file's parser to the next on the same thread, through a single thread-local slot.
 */
#include "js_parser/scratch_list.h"

#include <optional>

namespace tolvik::js_parser {

namespace {

template <class T>
size_t bytesOf(const ScratchStack<T>& stack) {
  return stack.capacity() * sizeof(T);
}

thread_local std::optional<ScratchStacks> spare_stacks;

}  // namespace

size_t ScratchStacks::bytesHeld() const {
  return bytesOf(stmts) + bytesOf(exprs) + bytesOf(properties) + bytesOf(decls) + bytesOf(args) + bytesOf(cases) +
         bytesOf(binding_properties) + bytesOf(array_bindings) + bytesOf(clause_items) + bytesOf(enum_values);
}

ScratchStacks takeSpareStacks() {
  if (!spare_stacks) return {};
  // The slot is reset after the move, so a second take gets fresh stacks.
  ScratchStacks stacks = std::move(*spare_stacks);
  spare_stacks.reset();
  return stacks;
}

void keepSpareStacks(ScratchStacks&& stacks) {
  if (!stacks.empty() || stacks.bytesHeld() > kSpareStackBytes) return;
  spare_stacks = std::move(stacks);
}

}  // namespace tolvik::js_parser
