#pragma once
// Prefetches of the visit pass, on top of the shared ones of the tree: the
// records and source text that the visit reads, and the first records of
// the statement it reaches next.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "js_ast/js_ast.h"
#include "js_ast/prefetch.h"

namespace tolvik::js_parser::visit_prefetch {

using js_ast::prefetch::ahead;
using js_ast::prefetch::at;
using js_ast::prefetch::stmtLists;

// The expression kinds whose data is a record address that the visit reads
// (an identifier's is in the node word but for a rare few).
constexpr uint64_t kExprKindsWithRecord = [] {
  using T = js_ast::Expr::Tag;
  uint64_t mask = 0;
  for (T t : {T::e_array, T::e_unary, T::e_binary, T::e_new, T::e_function, T::e_call, T::e_dot, T::e_index,
              T::e_arrow, T::e_object, T::e_spread, T::e_template, T::e_await, T::e_yield, T::e_if,
              T::e_import, T::e_class})
    mask |= uint64_t{1} << static_cast<unsigned>(t);
  return mask;
}();

[[gnu::always_inline]] inline void recordAhead(js_ast::Expr e) {
  if ((kExprKindsWithRecord >> static_cast<unsigned>(e.tag())) & 1) ahead(e.data.ptr());
}

// Names and property names are mostly slices of the source, which the
// visit reads in order, long after the lexer did. Without a bounds check:
// a prefetch never faults, and a made-up node's start (-1) stays near the
// text.
[[gnu::always_inline]] inline void sourceAhead(std::string_view contents, int32_t start) {
  ahead(reinterpret_cast<const void*>(reinterpret_cast<uintptr_t>(contents.data()) + static_cast<intptr_t>(start)));
}

// While one statement is visited, the lists of the one two places on are
// fetched (stmtLists), and the first records in the lists of the next one
// (whose lists were fetched a statement ago).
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
