#pragma once
// Prefetches of the visit pass. The parse pass stores records, lists and
// symbols in about the order the visit reads them, but the visit reaches
// each one through the previous one and would wait for memory at every
// step. A prefetch a fixed distance past each record read keeps the next
// ones of its kind on their way.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "js_ast/js_ast.h"

namespace tolvik::js_parser::visit_prefetch {

constexpr size_t kAhead = 1024;

#ifdef TOLVIK_VISIT_PREFETCH_SIM
// Cachegrind ignores prefetches: a load of the line (within the page) shows their effect.
[[gnu::always_inline]] inline void at(const void* p) { (void)*static_cast<const volatile char*>(p); }
[[gnu::always_inline]] inline void ahead(const void* p) {
  const char* q = static_cast<const char*>(p) + kAhead;
  if ((reinterpret_cast<uintptr_t>(q) >> 12) == (reinterpret_cast<uintptr_t>(p) >> 12)) at(q);
}
#else
[[gnu::always_inline]] inline void at(const void* p) { __builtin_prefetch(p); }
[[gnu::always_inline]] inline void ahead(const void* p) { at(static_cast<const char*>(p) + kAhead); }
#endif

// The expression kinds whose data is a record address that the visit reads.
constexpr uint64_t kExprKindsWithRecord = [] {
  using T = js_ast::Expr::Tag;
  uint64_t mask = 0;
  for (T t : {T::e_array, T::e_unary, T::e_binary, T::e_new, T::e_function, T::e_call, T::e_dot, T::e_index,
              T::e_arrow, T::e_identifier, T::e_object, T::e_spread, T::e_template, T::e_await, T::e_yield, T::e_if,
              T::e_import, T::e_class})
    mask |= uint64_t{1} << static_cast<unsigned>(t);
  return mask;
}();

[[gnu::always_inline]] inline void recordAhead(js_ast::Expr e) {
  if ((kExprKindsWithRecord >> static_cast<unsigned>(e.tag())) & 1) ahead(e.data.ptr());
}

// Names and property names are mostly slices of the source, which the
// visit reads in order, long after the lexer did.
[[gnu::always_inline]] inline void sourceAhead(std::string_view contents, int32_t start) {
  if (static_cast<uint32_t>(start) < contents.size()) ahead(contents.data() + start);
}

// Lists are made when they end, so a statement's lists lie after its inner
// records and the prefetch ahead misses them, while the statements' own
// records are at hand. So while one statement is visited, the lists of the
// one two places on are fetched, and the first records in the lists of the
// next one (whose lists were fetched a statement ago).
// An empty list has no items (and may have no address): a fetch of the
// null page would cost a page walk for nothing.
template <class Item>
[[gnu::always_inline]] inline void items(const js_ast::List<Item>& list) {
  if (!list.empty()) at(list.ptr);
}
inline void fnLists(const js_ast::G::Fn& fn) {
  items(fn.args);
  if (fn.body) items(fn.body->stmts);
}
inline void stmtLists(js_ast::Stmt s) {
  using T = js_ast::Stmt::Tag;
  switch (s.tag()) {
    case T::s_local: items(s.as<js_ast::S::Local>()->decls); break;
    case T::s_function: fnLists(s.as<js_ast::S::Function>()->func); break;
    case T::s_class: items(s.as<js_ast::S::Class>()->class_.properties); break;
    case T::s_block: items(s.as<js_ast::S::Block>()->stmts); break;
    default: break;
  }
}
inline void stmtFirsts(js_ast::Stmt s) {
  using T = js_ast::Stmt::Tag;
  switch (s.tag()) {
    case T::s_local: {
      const auto& decls = s.as<js_ast::S::Local>()->decls;
      if (decls.empty()) break;
      at(decls[0].binding.data.ptr());
      if (decls[0].value) recordAhead(*decls[0].value);
      break;
    }
    case T::s_function: {
      const js_ast::G::Fn& fn = s.as<js_ast::S::Function>()->func;
      if (!fn.args.empty()) at(fn.args[0].binding.data.ptr());
      if (fn.body && !fn.body->stmts.empty()) at(fn.body->stmts[0].data.ptr());
      break;
    }
    case T::s_block: {
      const auto& stmts = s.as<js_ast::S::Block>()->stmts;
      if (!stmts.empty()) at(stmts[0].data.ptr());
      break;
    }
    default: break;
  }
}

}  // namespace tolvik::js_parser::visit_prefetch
