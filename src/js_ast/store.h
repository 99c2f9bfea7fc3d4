#pragma once
// Per-thread node stores: expression and statement records are
// copied into fixed-size slots of big blocks and all die together when the
// stores are reset after a file. Blocks are never moved or freed, so a
// record's address is stable until the next reset.
// Every block, the first one too, is taken from the bulk pages when a store
// takes its first record: a store never used costs no memory, and in a run
// big enough for 2 MB pages the blocks lie in pages faulted in once, not in
// the thread's own 4 KB pages, each its own fault.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>
#include <tuple>
#include <type_traits>

#include "allocators/bulk_pages.h"
#include "js_ast/nodes.h"

namespace tolvik::js_ast {

namespace store_detail {
[[noreturn]] void outOfMemory(size_t bytes);
// Set when a store of the thread takes its first record after a reset (the
// slow path of every store's first record): resetStores() then has work,
// and without it does not read the twenty stores' pages at all.
extern constinit thread_local bool records_since_reset;
}  // namespace store_detail

template <class T>
[[gnu::always_inline]] inline T* copyRecord(void* slot, const T& record) {
  return new (slot) T(record);
}

// One store of fixed-size slots; SlotSize and SlotAlign fit its largest
// record type. The first block holds FirstN slots; the heap blocks after it
// come in pairs of one size, each pair twice the size of the one before, up
// to N slots.
template <size_t SlotSize, size_t SlotAlign, size_t N, size_t FirstN = N>
class NewBaseStore {
 public:
  static constexpr size_t slots_per_block = N;
  static constexpr size_t slots_in_first_block = FirstN;
  static_assert(FirstN >= 2 && N >= 2);

  // The count comes first, on the page of the first records: a store that
  // takes a few records touches one page, not also one at the block's end.
  // The slots follow it; the two sizes of block share this layout.
  struct Block {
    size_t used;
  };
  static constexpr size_t kSlotsAt = (sizeof(Block) + SlotAlign - 1) / SlotAlign * SlotAlign;
  static constexpr size_t blockBytes(size_t slots) {
    constexpr size_t align = std::max(alignof(Block), SlotAlign);
    return (kSlotsAt + slots * SlotSize + align - 1) / align * align;
  }

  // The hot path makes no call and no multiply: the open block's next free
  // slot takes the record while the block keeps room for another (`last_`
  // is its last slot; both are null while no block is open). Picking a
  // block, and the record that fills one, go through appendSlow.
  template <class T>
  [[gnu::always_inline]] T* append(const T& record) {
    static_assert(std::is_trivially_destructible_v<T>, "store records are never destroyed");
    static_assert(sizeof(T) <= SlotSize && alignof(T) <= SlotAlign);
    unsigned char* slot = next_;
    if (slot < last_) [[likely]] {
      next_ = slot + SlotSize;
      return copyRecord(slot, record);
    }
    return appendSlow(record);
  }

  // Empties the store, keeping every block for the next file. Only blocks up
  // to the current one can hold records; nothing past the list is touched.
  void reset() {
    // An empty store is only read: writing its unchanged fields would turn
    // the page read in into one of its own.
    if (open_ == nullptr && (first_ == nullptr || first_->used == 0)) return;
    closeOpenBlock();
    first_->used = 0;
    size_t end = std::min(current_ + 1, heap_len_);
    for (size_t i = 0; i < end; i++) heap_[i]->used = 0;
    current_ = 0;
  }

  // Returns the blocks to the allocator (stores that are not the thread's
  // own, such as a test's). Records are gone afterwards.
  void release() {
    for (size_t i = 0; i < heap_len_; i++) freeBlocks(heap_[i]);
    if (first_ != nullptr) freeBlocks(first_);
    std::free(heap_);
    heap_ = nullptr;
    heap_len_ = heap_cap_ = current_ = 0;
    first_ = nullptr;
    open_ = nullptr;
    next_ = last_ = nullptr;
  }

  // Inspection, for tests and statistics.
  size_t heapBlockCount() const { return heap_len_; }
  size_t current() const { return current_; }
  size_t firstBlockUsed() const { return first_ != nullptr ? blockUsed(first_, open_, next_) : 0; }
  size_t heapBlockUsed(size_t i) const { return blockUsed(heap_[i], open_, next_); }
  size_t recordCount() const {
    size_t n = firstBlockUsed();
    size_t end = std::min(current_ + 1, heap_len_);
    for (size_t i = 0; i < end; i++) n += heapBlockUsed(i);
    return n;
  }

 private:
  static unsigned char* slotsOf(Block* block) { return reinterpret_cast<unsigned char*>(block) + kSlotsAt; }
  // A block's count is written when it fills (or the store is reset); the
  // open block's count is where its next free slot lies. Static, with the
  // fields passed in: g++ 12's null check of `this` in a member called on a
  // thread-local store (under -fsanitize) tests stale flags and fires.
  static size_t blockUsed(Block* block, const Block* open, const unsigned char* next) {
    return block == open ? static_cast<size_t>(next - slotsOf(block)) / SlotSize : block->used;
  }

  // The block that receives the next records is the first block until it is
  // full, then the heap block at `current_` (blocks before it are full, none
  // at or after it is); a heap block that takes its last record moves
  // `current_` on. The first block is taken with the store's first record.
  template <class T>
  [[gnu::noinline]] T* appendSlow(const T& record) {
    store_detail::records_since_reset = true;
    if (open_ == nullptr) openBlock();
    unsigned char* slot = next_;
    next_ = slot + SlotSize;
    T* out = copyRecord(slot, record);
    if (slot == last_) {
      if (open_ != first_) current_++;
      closeOpenBlock();
    }
    return out;
  }
  void openBlock() {
    if (first_ == nullptr) first_ = takeBlock(FirstN);
    Block* block = first_;
    size_t slots = FirstN;
    if (first_->used == FirstN) {
      if (current_ >= heap_len_) addBlock();
      block = heap_[current_];
      slots = heapBlockSlots(current_);
    }
    open_ = block;
    next_ = slotsOf(block);
    last_ = next_ + (slots - 1) * SlotSize;
  }
  // Writes the open block's count and leaves no block open.
  void closeOpenBlock() {
    if (open_ == nullptr) return;
    open_->used = blockUsed(open_, open_, next_);
    open_ = nullptr;
    next_ = last_ = nullptr;
  }
  void addBlock() {
    // The list grows as needed: a very large generated file still parses.
    if (heap_len_ + 1 > heap_cap_) {
      size_t new_cap = heap_cap_ ? heap_cap_ * 2 : 500;
      auto** grown = static_cast<Block**>(std::realloc(heap_, new_cap * sizeof(Block*)));
      if (grown == nullptr) store_detail::outOfMemory(new_cap * sizeof(Block*));
      heap_ = grown;
      heap_cap_ = new_cap;
    }
    // One block per allocation: the last block of a store is partly empty
    // while the tree is alive, and in a large run its empty part is address
    // space of the 2 MB pages that other data would have used.
    heap_[heap_len_] = takeBlock(heapBlockSlots(heap_len_));
    heap_len_++;
  }
  // A store that outgrows a small first block grows by doubling, so that a
  // store used a little leaves little of its blocks empty; in a run on 2 MB
  // pages, empty slots there would push other data onto small pages.
  static constexpr size_t heapBlockSlots(size_t i) {
    const size_t pair = i / 2;
    if (FirstN >= N || pair >= 16) return N;
    return std::min(N, FirstN << (pair + 1));
  }

  // An empty block of `slots` slots.
  static Block* takeBlock(size_t slots) {
    static_assert(std::max(alignof(Block), SlotAlign) <= 64, "bulk blocks are 64-byte aligned");
    const size_t bytes = blockBytes(slots);
    void* memory = allocators::bulk::take(bytes);
    if (memory == nullptr) memory = std::aligned_alloc(64, (bytes + 63) / 64 * 64);
    if (memory == nullptr) store_detail::outOfMemory(bytes);
    return new (memory) Block{0};
  }
  static void freeBlocks(Block* blocks) {
    if (allocators::bulk::owns(blocks)) {
      allocators::bulk::give(blocks);
    } else {
      std::free(blocks);
    }
  }

  unsigned char* next_ = nullptr;  // the open block's next free slot
  unsigned char* last_ = nullptr;  // the open block's last slot
  Block* open_ = nullptr;  // has room, or null
  Block* first_ = nullptr;  // kept across resets once taken
  Block** heap_ = nullptr;
  size_t heap_len_ = 0;
  size_t heap_cap_ = 0;
  size_t current_ = 0;
};

// Records are kept by size: a store per slot size, so that a number or a
// property access does not take the slot of the largest record (a function
// is fourteen times a number). Each store's blocks are about kBlockBytes.
inline constexpr size_t kBlockBytes = 64 * 1024;
// A store's first block fills one 4 KB page with the bulk pages' 64-byte
// header in front of it: many stores take a handful of records per file, so
// a small file touches a page per store in use, and in a large run the few
// rarely used stores leave little of a 2 MB page empty.
inline constexpr size_t kFirstBlockBytes = 4096 - 64;
template <size_t SlotSize, size_t SlotAlign, size_t N>
using FirstPageStore = NewBaseStore<SlotSize, SlotAlign, N, (kFirstBlockBytes - 8) / SlotSize>;

template <size_t... SlotSizes>
class SizeClassStores {
 public:
  static constexpr size_t class_count = sizeof...(SlotSizes);
  static constexpr size_t slot_sizes[class_count] = {SlotSizes...};

  // A slot size that is a multiple of 8 keeps 8-byte alignment; others
  // (records of four-byte fields and nodes) are aligned to 4.
  static constexpr size_t slotAlign(size_t slot_size) { return slot_size % 8 == 0 ? 8 : 4; }

  // The smallest class whose slot holds a T at its alignment.
  template <class T>
  static constexpr size_t classOf() {
    for (size_t i = 0; i < class_count; i++)
      if (sizeof(T) <= slot_sizes[i] && alignof(T) <= slotAlign(slot_sizes[i])) return i;
    return class_count;
  }

  template <class T>
  [[gnu::always_inline]] T* append(const T& record) {
    static_assert(classOf<T>() < class_count, "no store slot is large enough for this record");
    static_assert(alignof(T) <= 8);
    return std::get<classOf<T>()>(stores_).append(record);
  }

  template <size_t I>
  auto& sizeClass() {
    return std::get<I>(stores_);
  }
  void reset() {
    std::apply([](auto&... store) { (store.reset(), ...); }, stores_);
  }
  void release() {
    std::apply([](auto&... store) { (store.release(), ...); }, stores_);
  }
  size_t recordCount() const {
    return std::apply([](const auto&... store) { return (store.recordCount() + ...); }, stores_);
  }

 private:
  std::tuple<FirstPageStore<SlotSizes, slotAlign(SlotSizes), kBlockBytes / SlotSizes>...> stores_;
};

// Expression records: Number 8; Spread, Await 12, BigInt, RegExp, Unary,
// Yield, String 16; Array, Object, Binary, Index, Call, New, Dot 28; If,
// Arrow 36 (and the rarer Import, TemplatePart, 32); Template 44; JSXElement
// 60; Class 76, Function 84. Conditionals and arrows are frequent enough for
// a slot of their size.
using ExprStore = SizeClassStores<8, 16, 28, 36, 44, 60, 84>;

// Statement records: Return, Throw, ExportEquals, LazyExport, Block 12;
// SExpr, Comment, Local 16; Break, Continue, ExportClause 20, While, DoWhile
// 24; Label, With 28, Switch, ExportFrom, Directive 32; ForIn, If 36; ForOf,
// ExportDefault 40; Enum, Namespace 44, For, ExportStar 48; Import 60; Class,
// Try 80, Function 84. Returns and ifs are among the most frequent
// statements: each has a slot of its own size.
using StmtStore = SizeClassStores<12, 16, 24, 32, 36, 40, 48, 60, 84>;

// The calling thread's stores. They are zero-initialized thread-locals, so
// they exist before set-up and need no guard on the hot path.
ExprStore& exprStore();
StmtStore& stmtStore();

namespace store_detail {
extern constinit thread_local ExprStore expr_store;
extern constinit thread_local StmtStore stmt_store;
extern constinit thread_local bool has_inited;
extern constinit thread_local bool has_inited_stmt;
}  // namespace store_detail

inline ExprStore& exprStore() { return store_detail::expr_store; }
inline StmtStore& stmtStore() { return store_detail::stmt_store; }

// js_ast::Store: the expression store of the calling thread.
struct Store {
  // Set-up before the first file of a thread; idempotent.
  static void create() { store_detail::has_inited = true; }
  static bool hasInited() { return store_detail::has_inited; }
  // Empties the expression store.
  static void reset() { store_detail::expr_store.reset(); }
};

// The statement store of the calling thread.
struct StmtStoreControl {
  static void create() { store_detail::has_inited_stmt = true; }
  static bool hasInited() { return store_detail::has_inited_stmt; }
  static void reset() { store_detail::stmt_store.reset(); }
};

// Empties both stores of the calling thread (after each file).
inline void resetStores() {
  if (!store_detail::records_since_reset) return;
  Store::reset();
  StmtStoreControl::reset();
  store_detail::records_since_reset = false;
}

template <class T>
[[gnu::always_inline]] inline Expr Expr::alloc(const T& record, Loc loc) {
  if constexpr (std::is_same_v<T, E::Boolean>) {
    return initBoolean(record.value, loc);
  } else if constexpr (std::is_same_v<T, E::Number>) {
    return initNumber(record.value, loc);
  } else if constexpr (std::is_empty_v<T>) {
    return init(T::node_tag, loc);
  } else if constexpr (std::is_same_v<T, E::Identifier>) {
    if (record.fitsInNodeWord()) [[likely]] return Expr{loc, record.nodeWord()};
    return Expr{loc, Data(T::node_tag, store_detail::expr_store.append(record))};
  } else {
    return Expr{loc, Data(T::node_tag, store_detail::expr_store.append(record))};
  }
}

[[gnu::always_inline]] inline Expr Expr::initNumber(double value, Loc loc) {
  if (E::Number::fitsInline(value)) [[likely]] return Expr{loc, E::Number::inlineData(value)};
  return Expr{loc, Data(Tag::e_number, store_detail::expr_store.append(E::Number{value}))};
}

// A record that the node already has is written in place; a node word that
// can no longer hold the identifier gives way to a new record.
inline void Expr::setIdentifier(E::Identifier id) & {
  if (id.fitsInNodeWord()) [[likely]] {
    data = id.nodeWord();
  } else if (!(data.bits() & E::Identifier::inline_bit)) {
    *data.as<E::Identifier>() = id;
  } else {
    data = Data(Tag::e_identifier, store_detail::expr_store.append(id));
  }
}

// A ref word with bits above the ref's is no ref: it takes the general way,
// which drops them.
[[gnu::always_inline]] inline void Expr::setIdentifierRefBits(uint64_t ref_bits) & {
  if ((data.bits() & E::Identifier::inline_bit) && E::Identifier::refFitsNodeWordAsIs(ref_bits)) [[likely]] {
    data = Data::fromBits(E::Identifier::nodeWordWithRef(data.bits(), ref_bits));
    return;
  }
  E::Identifier id = identifier();
  id.setRef(ast::Ref::fromBits(ref_bits));
  setIdentifier(id);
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
