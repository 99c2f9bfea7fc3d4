#pragma once
// Prefetches for the passes that walk a finished tree (the visit and the
// printer). The parse pass stores records, lists and symbols in about the
// order they are read again, but a walk reaches each one through the
// previous one and would wait for memory at every step. A prefetch a fixed
// distance past each record read keeps the next ones of its kind on their way.
#include <cstddef>
#include <cstdint>

#include "js_ast/js_ast.h"

namespace tolvik::js_ast::prefetch {

constexpr size_t kAhead = 1024;

#ifdef TOLVIK_PREFETCH_SIM
// Cachegrind ignores prefetches: a load of the line (within the page) shows their effect.
[[gnu::always_inline]] inline void at(const void* p) { (void)*static_cast<const volatile char*>(p); }
[[gnu::always_inline]] inline void ahead(const void* p) {
  uintptr_t q = reinterpret_cast<uintptr_t>(p) + kAhead;
  if ((q >> 12) == (reinterpret_cast<uintptr_t>(p) >> 12)) at(reinterpret_cast<const void*>(q));
}
#else
[[gnu::always_inline]] inline void at(const void* p) { __builtin_prefetch(p); }
// The address is computed as a number: `p` may be the null address of an
// empty list, and pointer arithmetic on that is undefined.
[[gnu::always_inline]] inline void ahead(const void* p) {
  at(reinterpret_cast<const void*>(reinterpret_cast<uintptr_t>(p) + kAhead));
}
#endif

// Lists are made when they end, so a statement's lists lie after its inner
// records and the prefetch ahead misses them, while the statements' own
// records are at hand: a walk fetches the lists of a statement a few places
// on. An empty list has no items (and may have no address): a fetch of the
// null page would cost a page walk for nothing.
template <class ListT>
[[gnu::always_inline]] inline void items(const ListT& list) {
  if (!list.empty()) at(list.ptr);
}
inline void fnLists(const G::Fn& fn) {
  items(fn.args);
  if (fn.body) items(fn.body->stmts);
}
inline void stmtLists(Stmt s) {
  using T = Stmt::Tag;
  switch (s.tag()) {
    case T::s_local: items(s.as<S::Local>()->decls); break;
    case T::s_function: fnLists(s.as<S::Function>()->func); break;
    case T::s_class: items(s.as<S::Class>()->class_.properties); break;
    case T::s_block: items(s.as<S::Block>()->stmts); break;
    default: break;
  }
}

}  // namespace tolvik::js_ast::prefetch
