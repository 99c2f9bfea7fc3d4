#pragma once
// NameBindings: what each name means at the current point of the visit pass.
// Every name has a stack of its bindings in the scopes around the point,
// innermost on top: entering a scope pushes its members, leaving it pops
// them. A lookup is then one probe of one table, where a walk over the
// scopes probes a map per scope on the way, and the scopes' own maps stay
// as they are.
//
// The outermost bindings (the module scope's members, and the names that no
// scope binds, which the module scope takes as lookups meet them) lie under
// every other binding of their name and are never popped.
#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "allocators/bulk_allocator.h"
#include "ast/base.h"
#include "js_ast/name_hash.h"
#include "js_ast/transient_array.h"

namespace tolvik::js_parser {

class NameBindings {
 public:
  // Refs are kept and handed out as their words.
  struct Found {
    uint64_t ref_bits;  // ast::Ref::None's: the name has no binding
    // A `with` body lies between the point and the binding: the name may
    // read a property of the object instead.
    bool inside_with = false;
    ast::Ref ref() const { return ast::Ref::fromBits(ref_bits); }
    bool isNull() const { return ref_bits == kNoRef; }
  };

  // The table's hash of a name: the one the scopes' member maps use and keep,
  // so that binding a scope's members hashes nothing. Only the low 32 bits
  // of a hash are read.
  [[gnu::always_inline]] static uint64_t hashOf(std::string_view name) { return js_ast::nameHash(name); }

  // Starts over, empty, with room for about `names` distinct names. The
  // table's memory comes from the top of room's current chunk where it is
  // free (room may be null).
  void reset(size_t names, js_ast::Arena* room = nullptr) {
    room_ = room;
    stack_size_ = 0;
    marks_.clear();
    with_floors_.clear();
    with_floor_ = 0;
    used_ = 0;
    const size_t want = std::bit_ceil(std::max<size_t>(kMinSlots, names * 10 / 7));
    slots_.assign(room_, want, Slot{});
    table_ = slots_.data();
    mask_ = static_cast<uint32_t>(want - 1);
  }

  // Gives the table's memory back and starts over, empty, as before reset():
  // the visit is over, and what comes after it takes memory of its own.
  void release() {
    // A swap with an empty vector frees; clear() would keep the memory.
    slots_.release();
    decltype(stack_)().swap(stack_);
    decltype(marks_)().swap(marks_);
    decltype(with_floors_)().swap(with_floors_);
    stack_size_ = 0;
    with_floor_ = 0;
    used_ = 0;
    table_ = const_cast<Slot*>(kEmptyTable);
    mask_ = 0;
  }

  // Binds a name (not empty) outermost; it must have no binding yet.
  void bindOutermost(std::string_view name, uint64_t hash, ast::Ref ref) {
    // The slot first: taking it may move the table.
    const uint32_t at = slotFor(name, hash);
    Slot& slot = table_[at];
    slot.ref_bits = ref.bits();
    slot.depth = 0;
  }
  // Binds names in scope, the innermost scope entered, over their outer
  // bindings until leave(scope): each (name, ref, hashOf(name)) that
  // for_each hands to its argument, empty names left out. A name whose innermost binding is the
  // same ref already, with no `with` body between, keeps that binding: a
  // function body repeats its parameters.
  template <class ForEach>
  void bindAll(const void* scope, ForEach&& for_each) {
    const uint32_t mark = startBinding();
    for_each([&](std::string_view name, ast::Ref ref, uint64_t hash) { bind(name, ref, hash); });
    endBinding(scope, mark);
  }
  // bindAll in steps, for a caller with a loop of its own: startBinding(),
  // bind() for each name (hash: hashOf(name)), endBinding() with what
  // startBinding() gave.
  uint32_t startBinding() const { return stack_size_; }
  [[gnu::always_inline]] void bind(std::string_view name, ast::Ref ref, uint64_t hash) {
    if (name.empty()) return;
    const uint64_t ref_bits = ref.bits();
    const uint32_t at = slotFor(name, hash);
    Slot& slot = table_[at];
    if (slot.ref_bits == ref_bits && slot.depth >= with_floor_) return;
    if (stack_size_ == stack_.size()) [[unlikely]] growStack();
    stack_[stack_size_] = Binding{slot.ref_bits, at, slot.depth};
    slot.ref_bits = ref_bits;
    slot.depth = ++stack_size_;
  }
  void endBinding(const void* scope, uint32_t mark) {
    if (stack_size_ != mark && (marks_.empty() || marks_.back().scope != scope)) marks_.push_back(Mark{scope, mark});
  }

  // Scope, the innermost scope entered, is a `with` body: the bindings made
  // before this are seen through its object.
  void enterWith() {
    with_floors_.push_back(with_floor_);
    with_floor_ = stack_size_ + 1;
  }
  // Scope, the innermost scope entered, ends; is_with says whether
  // enterWith() was called for it.
  void leave(const void* scope, bool is_with) {
    if (is_with && !with_floors_.empty()) {
      with_floor_ = with_floors_.back();
      with_floors_.pop_back();
    }
    if (marks_.empty() || marks_.back().scope != scope) return;
    const uint32_t mark = marks_.back().stack_size;
    marks_.pop_back();
    for (uint32_t i = stack_size_; i-- > mark;) {
      Slot& slot = table_[stack_[i].slot];
      slot.ref_bits = stack_[i].prev_ref_bits;
      slot.depth = stack_[i].prev_depth;
    }
    stack_size_ = mark;
  }

  // The innermost binding of the name.
  [[gnu::always_inline]] Found find(std::string_view name, uint64_t hash) const {
    uint32_t at = static_cast<uint32_t>(hash) & mask_;
    for (const Slot* slot = &table_[at]; slot->data != nullptr; slot = &table_[at]) {
      if (slot->size == name.size() && bytesEqual(slot->data, name.data(), name.size()))
        return Found{slot->ref_bits, slot->depth < with_floor_};
      at = (at + 1) & mask_;
    }
    return Found{kNoRef, insideWith()};
  }
  // Whether the point is inside a `with` body.
  bool insideWith() const { return with_floor_ != 0; }

 private:
  static constexpr uint64_t kNoRef = ast::Ref::none_bits;
  static constexpr uint32_t kNone = UINT32_MAX;
  static constexpr size_t kMinSlots = 64;

  // A name and its innermost binding, held in the slot itself so that a
  // lookup reads one record. The depth places the binding: 0 for an
  // outermost one (or none), 1 + its index in stack_ for the others.
  struct Slot {
    const char* data = nullptr;  // null: a free slot
    uint32_t size = 0;
    uint32_t depth = 0;
    uint64_t ref_bits = kNoRef;
  };
  // A binding made over the slot's earlier one, which leave() puts back.
  struct Binding {
    uint64_t prev_ref_bits;
    uint32_t slot;
    uint32_t prev_depth;
  };
  struct Mark {
    const void* scope;
    uint32_t stack_size;
  };
  // What find() probes before reset(): one free slot.
  static const Slot kEmptyTable[1];

  static uint64_t load64(const unsigned char* p) {
    uint64_t v;
    std::memcpy(&v, p, 8);
    return v;
  }
  static uint32_t load32(const unsigned char* p) {
    uint32_t v;
    std::memcpy(&v, p, 4);
    return v;
  }
  // Equality of n bytes in words, inline: most names are short, and a call
  // to memcmp per probe costs more than the compare.
  [[gnu::always_inline]] static bool bytesEqual(const char* x, const char* y, size_t n) {
    const auto* p = reinterpret_cast<const unsigned char*>(x);
    const auto* q = reinterpret_cast<const unsigned char*>(y);
    if (n >= 8) {
      // Up to 16 bytes: the first and the last word, which overlap.
      for (size_t i = 8; i + 8 < n; i += 8)
        if (load64(p + i) != load64(q + i)) return false;
      return ((load64(p) ^ load64(q)) | (load64(p + n - 8) ^ load64(q + n - 8))) == 0;
    }
    if (n >= 4) return ((load32(p) ^ load32(q)) | (load32(p + n - 4) ^ load32(q + n - 4))) == 0;
    for (size_t i = 0; i < n; i++)
      if (p[i] != q[i]) return false;
    return true;
  }

  // The slot of the name, taken when the name is new.
  [[gnu::always_inline]] uint32_t slotFor(std::string_view name, uint64_t hash) {
    uint32_t at = static_cast<uint32_t>(hash) & mask_;
    for (;;) {
      const Slot& slot = table_[at];
      if (slot.data == nullptr) return takeSlot(name, hash, at);
      if (slot.size == name.size() && bytesEqual(slot.data, name.data(), name.size())) return at;
      at = (at + 1) & mask_;
    }
  }
  // The name is new: it takes the free slot `at`, where its probe ended.
  // Out of line, so that the probe loops keep their values in registers.
  [[gnu::noinline]] uint32_t takeSlot(std::string_view name, uint64_t hash, uint32_t at) {
    // At most 70% full: the table is live when the file's memory peaks, and
    // probes stay short enough.
    if ((used_ + 1) * 10 > slots_.size() * 7) {
      grow();
      return slotFor(name, hash);
    }
    used_++;
    table_[at].data = name.data();
    table_[at].size = static_cast<uint32_t>(name.size());
    return at;
  }
  [[gnu::noinline]] void growStack() { stack_.resize(stack_.empty() ? 64 : stack_.size() * 2); }

  [[gnu::noinline]] void grow() {
    js_ast::TransientArray<Slot> old;
    old.swap(slots_);
    slots_.assign(room_, std::max<size_t>(kMinSlots, old.size() * 2), Slot{});
    table_ = slots_.data();
    mask_ = static_cast<uint32_t>(slots_.size() - 1);
    // Where each old slot went, for the bindings that name it.
    allocators::BulkVector<uint32_t> moved(old.size(), kNone);
    for (uint32_t i = 0; i < old.size(); i++) {
      if (old[i].data == nullptr) continue;
      uint32_t at = static_cast<uint32_t>(hashOf(std::string_view(old[i].data, old[i].size))) & mask_;
      while (table_[at].data != nullptr) at = (at + 1) & mask_;
      table_[at] = old[i];
      moved[i] = at;
    }
    for (uint32_t i = 0; i < stack_size_; i++) stack_[i].slot = moved[stack_[i].slot];
  }

  js_ast::TransientArray<Slot> slots_;
  js_ast::Arena* room_ = nullptr;
  // slots_'s data, or kEmptyTable before reset(): find() reads it without
  // a check.
  Slot* table_ = const_cast<Slot*>(kEmptyTable);
  // The bindings made over earlier ones in the scopes entered, the first
  // stack_size_ of them; the rest is room.
  allocators::BulkVector<Binding> stack_;
  uint32_t stack_size_ = 0;
  allocators::BulkVector<Mark> marks_;
  allocators::BulkVector<uint32_t> with_floors_;
  // Inside a `with` body: 1 + the depth of the last binding made outside the
  // innermost one, which the bindings below it lie under; 0 outside every
  // `with` body.
  uint32_t with_floor_ = 0;
  uint32_t mask_ = 0;
  size_t used_ = 0;
};

inline const NameBindings::Slot NameBindings::kEmptyTable[1] = {};

}  // namespace tolvik::js_parser
