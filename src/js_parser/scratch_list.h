#pragma once
// Scratch space for the lists the parse pass builds (statements, call
// arguments, properties, ...). Each item type has one vector used as a
// stack: a list being read is the top segment of its stack, and nested lists
// of the same type are pushed above it and gone again before it grows. The
// finished list is copied into the arena, so after the stacks have grown to
// the file's deepest nesting no list costs a heap allocation.
#include <cstddef>
#include <span>
#include <type_traits>
#include <utility>
#include <vector>

#include "allocators/bulk_allocator.h"
#include "js_ast/js_ast.h"

namespace tolvik::js_parser {

// A big file's longest lists (a table of thousands of properties) make big
// stacks: those buffers come from the bulk pages.
template <class T>
using ScratchStack = allocators::BulkVector<T>;

template <class T>
class ScratchList {
 public:
  explicit ScratchList(ScratchStack<T>& stack) : stack_(stack), start_(stack.size()) {}
  // Drops the segment on every way out, errors included.
  [[gnu::always_inline]] ~ScratchList() {
    stack_.erase(stack_.begin() + static_cast<std::ptrdiff_t>(start_), stack_.end());
  }
  ScratchList(const ScratchList&) = delete;
  ScratchList& operator=(const ScratchList&) = delete;

  [[gnu::always_inline]] void push_back(const T& item) {
    // Only tables of properties reach bulk sizes often enough (a big
    // file's message tables) to pay for the check on every push.
    if constexpr (std::is_same_v<T, js_ast::G::Property>) {
      if (stack_.size() == stack_.capacity()) [[unlikely]] growBulkStack(stack_);
    }
    if constexpr (std::is_same_v<T, js_ast::Expr> || std::is_same_v<T, js_ast::Stmt>) {
      // Built from its two words: a node returned in registers is stored as
      // two words, and a wide copy of those waits for both stores.
#if __cpp_aggregate_paren_init
      stack_.emplace_back(item.loc, item.data);
#else
      stack_.push_back(T{item.loc, item.data});
#endif
    } else {
      stack_.push_back(item);
    }
  }
  size_t size() const { return stack_.size() - start_; }
  bool empty() const { return stack_.size() == start_; }
  // References stay valid only until the next push onto the same stack.
  T& operator[](size_t i) { return stack_[start_ + i]; }
  T& back() { return stack_.back(); }
  std::span<const T> items() const { return {stack_.data() + start_, size()}; }
  js_ast::List<T> toList(js_ast::Arena& arena) const { return js_ast::List<T>::fromSpan(arena, items()); }

 private:
  // A full stack in the bulk pages grows by a quarter, where the vector
  // would double: the room it never fills lies in pages the file holds
  // until the parse ends, and the buffers it outgrows serve the next bulk
  // blocks. Smaller stacks are left to the vector.
  [[gnu::noinline]] static void growBulkStack(ScratchStack<T>& stack) {
    const size_t cap = stack.capacity();
    if (cap * sizeof(T) >= allocators::kBulkBufferBytes) stack.reserve(cap + cap / 4);
  }

  ScratchStack<T>& stack_;
  size_t start_;
};

// One stack per item type.
struct ScratchStacks {
  ScratchStack<js_ast::Stmt> stmts;
  ScratchStack<js_ast::Expr> exprs;
  ScratchStack<js_ast::G::Property> properties;
  ScratchStack<js_ast::G::Decl> decls;
  ScratchStack<js_ast::G::Arg> args;
  ScratchStack<js_ast::G::Case> cases;
  ScratchStack<js_ast::B::Property> binding_properties;
  ScratchStack<js_ast::ArrayBinding> array_bindings;
  ScratchStack<js_ast::ClauseItem> clause_items;
  ScratchStack<js_ast::EnumValue> enum_values;

  bool empty() const {
    return stmts.empty() && exprs.empty() && properties.empty() && decls.empty() && args.empty() &&
           cases.empty() && binding_properties.empty() && array_bindings.empty() && clause_items.empty() &&
           enum_values.empty();
  }
  // The bytes of room the stacks hold.
  size_t bytesHeld() const;
};

// Stacks of this size or less are kept for the next file's parser on the
// same thread: a build of many small files would otherwise grow them all
// again for every file. Bigger ones go back at once, as the visit pass that
// follows needs the memory more.
inline constexpr size_t kSpareStackBytes = size_t{64} << 10;

// The stacks an earlier file on this thread left, or empty ones.
ScratchStacks takeSpareStacks();
// Keeps empty stacks for the next parser on this thread, if they are small.
void keepSpareStacks(ScratchStacks&& stacks);

// Gives the stacks' memory back once a file's statement list is read, for
// the passes that follow (small stacks go to the next file's parser). Declared before that list, so it runs after the
// list is dropped; with every stack empty no list is left to use them.
class ScratchRelease {
 public:
  ScratchRelease(ScratchStacks& stacks, bool is_file) : stacks_(stacks), armed_(is_file && stacks.empty()) {}
  ~ScratchRelease() {
    if (!armed_ || !stacks_.empty()) return;
    keepSpareStacks(std::move(stacks_));
    stacks_ = ScratchStacks{};
  }
  ScratchRelease(const ScratchRelease&) = delete;
  ScratchRelease& operator=(const ScratchRelease&) = delete;

 private:
  ScratchStacks& stacks_;
  bool armed_;
};

}  // namespace tolvik::js_parser
