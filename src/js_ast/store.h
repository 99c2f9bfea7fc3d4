#pragma once
// Per-thread node stores: expression, identifier and statement records are
// copied into fixed-size slots of big blocks and all die together when the
// stores are reset after a file. Blocks are never moved or freed, so a
// record's address is stable until the next reset.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>
#include <type_traits>

#include "js_ast/nodes.h"

namespace tolvik::js_ast {

namespace store_detail {
template <class... Ts>
inline constexpr size_t max_size = std::max({sizeof(Ts)...});
template <class... Ts>
inline constexpr size_t max_align = std::max({alignof(Ts)...});
[[noreturn]] void outOfMemory(size_t bytes);
}  // namespace store_detail

// One store design; SlotSize and SlotAlign fit its largest record type.
template <size_t SlotSize, size_t SlotAlign, size_t N>
class NewBaseStore {
 public:
  static constexpr size_t slots_per_block = N;

  struct Block {
    alignas(SlotAlign) unsigned char items[N][SlotSize];
    size_t used;

    template <class T>
    T* append(const T& record) {
      static_assert(sizeof(T) <= SlotSize && alignof(T) <= SlotAlign);
      T* slot = new (items[used]) T(record);
      used++;
      return slot;
    }
  };

  template <class T>
  T* append(const T& record) {
    static_assert(std::is_trivially_destructible_v<T>, "store records are never destroyed");
    if (first_.used < N) return first_.template append<T>(record);
    return heapBlock()->template append<T>(record);
  }

  // Empties the store, keeping every block for the next file. Only blocks up
  // to the current one can hold records; nothing past the list is touched.
  void reset() {
    first_.used = 0;
    size_t end = std::min(current_ + 1, heap_len_);
    for (size_t i = 0; i < end; i++) heap_[i]->used = 0;
    current_ = 0;
  }

  // Returns the heap blocks to the allocator (stores that are not the
  // thread's own, such as a test's). Records are gone afterwards.
  void release() {
    for (size_t i = 0; i < heap_len_; i += 2) std::free(heap_[i]);
    std::free(heap_);
    heap_ = nullptr;
    heap_len_ = heap_cap_ = current_ = 0;
    first_.used = 0;
  }

  // Inspection, for tests and statistics.
  size_t heapBlockCount() const { return heap_len_; }
  size_t current() const { return current_; }
  size_t firstBlockUsed() const { return first_.used; }
  size_t heapBlockUsed(size_t i) const { return heap_[i]->used; }
  size_t recordCount() const {
    size_t n = first_.used;
    size_t end = std::min(current_ + 1, heap_len_);
    for (size_t i = 0; i < end; i++) n += heap_[i]->used;
    return n;
  }

 private:
  // The heap block that receives the next record; blocks before `current_`
  // are full, none at or after it is.
  Block* heapBlock() {
    if (current_ >= heap_len_) addTwoBlocks();
    Block* block = heap_[current_];
    if (block->used + 1 == N) current_++;
    return block;
  }
  void addTwoBlocks() {
    // The list grows as needed: a very large generated file still parses.
    if (heap_len_ + 2 > heap_cap_) {
      size_t new_cap = heap_cap_ ? heap_cap_ * 2 : 500;
      auto** grown = static_cast<Block**>(std::realloc(heap_, new_cap * sizeof(Block*)));
      if (grown == nullptr) store_detail::outOfMemory(new_cap * sizeof(Block*));
      heap_ = grown;
      heap_cap_ = new_cap;
    }
    // Two blocks per allocation halve the number of allocations.
    auto* pair = static_cast<Block*>(std::aligned_alloc(alignof(Block), sizeof(Block) * 2));
    if (pair == nullptr) store_detail::outOfMemory(sizeof(Block) * 2);
    pair[0].used = 0;
    pair[1].used = 0;
    heap_[heap_len_++] = &pair[0];
    heap_[heap_len_++] = &pair[1];
  }

  Block first_{};
  Block** heap_ = nullptr;
  size_t heap_len_ = 0;
  size_t heap_cap_ = 0;
  size_t current_ = 0;
};

using ExprStore = NewBaseStore<
    store_detail::max_size<E::Array, E::Unary, E::Binary, G::Class, E::Boolean, E::New, E::Function, E::Call, E::Dot,
                           E::Index, E::Arrow, E::ImportIdentifier, E::PrivateIdentifier, E::JSXElement, E::Number,
                           E::BigInt, E::Object, E::Spread, E::String, E::TemplatePart, E::Template, E::RegExp,
                           E::Await, E::Yield, E::If, E::Require, E::RequireOrRequireResolve, E::Import>,
    store_detail::max_align<E::Array, E::Unary, E::Binary, G::Class, E::Boolean, E::New, E::Function, E::Call, E::Dot,
                            E::Index, E::Arrow, E::ImportIdentifier, E::PrivateIdentifier, E::JSXElement, E::Number,
                            E::BigInt, E::Object, E::Spread, E::String, E::TemplatePart, E::Template, E::RegExp,
                            E::Await, E::Yield, E::If, E::Require, E::RequireOrRequireResolve, E::Import>,
    512>;

using IdentifierStore = NewBaseStore<sizeof(E::Identifier), alignof(E::Identifier), 512>;

using StmtStore = NewBaseStore<
    store_detail::max_size<S::Block, S::Break, S::Class, S::Comment, S::Continue, S::Directive, S::DoWhile, S::Enum,
                           S::ExportClause, S::ExportDefault, S::ExportEquals, S::ExportFrom, S::ExportStar, S::SExpr,
                           S::ForIn, S::ForOf, S::For, S::Function, S::If, S::Import, S::Label, S::LazyExport,
                           S::Local, S::Namespace, S::Return, S::Switch, S::Throw, S::Try, S::While, S::With>,
    store_detail::max_align<S::Block, S::Break, S::Class, S::Comment, S::Continue, S::Directive, S::DoWhile, S::Enum,
                            S::ExportClause, S::ExportDefault, S::ExportEquals, S::ExportFrom, S::ExportStar, S::SExpr,
                            S::ForIn, S::ForOf, S::For, S::Function, S::If, S::Import, S::Label, S::LazyExport,
                            S::Local, S::Namespace, S::Return, S::Switch, S::Throw, S::Try, S::While, S::With>,
    128>;

// The calling thread's stores. They are zero-initialized thread-locals, so
// they exist before set-up and need no guard on the hot path.
ExprStore& exprStore();
IdentifierStore& identifierStore();
StmtStore& stmtStore();

namespace store_detail {
extern constinit thread_local ExprStore expr_store;
extern constinit thread_local IdentifierStore identifier_store;
extern constinit thread_local StmtStore stmt_store;
extern constinit thread_local bool has_inited;
extern constinit thread_local bool has_inited_stmt;
}  // namespace store_detail

inline ExprStore& exprStore() { return store_detail::expr_store; }
inline IdentifierStore& identifierStore() { return store_detail::identifier_store; }
inline StmtStore& stmtStore() { return store_detail::stmt_store; }

// js_ast::Store: the expression and identifier stores of the calling thread.
struct Store {
  // Set-up before the first file of a thread; idempotent.
  static void create() { store_detail::has_inited = true; }
  static bool hasInited() { return store_detail::has_inited; }
  // Empties the expression and identifier stores.
  static void reset() {
    store_detail::expr_store.reset();
    store_detail::identifier_store.reset();
  }
};

// The statement store of the calling thread.
struct StmtStoreControl {
  static void create() { store_detail::has_inited_stmt = true; }
  static bool hasInited() { return store_detail::has_inited_stmt; }
  static void reset() { store_detail::stmt_store.reset(); }
};

// Empties all three stores of the calling thread (after each file).
inline void resetStores() {
  Store::reset();
  StmtStoreControl::reset();
}

template <class T>
Expr Expr::alloc(const T& record, Loc loc) {
  if constexpr (std::is_same_v<T, E::Boolean>) {
    return initBoolean(record.value, loc);
  } else if constexpr (std::is_empty_v<T>) {
    return init(T::node_tag, loc);
  } else if constexpr (std::is_same_v<T, E::Identifier>) {
    return Expr{loc, Data(T::node_tag, store_detail::identifier_store.append(record))};
  } else {
    return Expr{loc, Data(T::node_tag, store_detail::expr_store.append(record))};
  }
}

template <class T>
Stmt Stmt::alloc(const T& record, Loc loc) {
  if constexpr (std::is_empty_v<T>) {
    return init(T::node_tag, loc);
  } else {
    return Stmt{loc, Data(T::node_tag, store_detail::stmt_store.append(record))};
  }
}

}  // namespace tolvik::js_ast
