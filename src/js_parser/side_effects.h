#pragma once
// Compile-time answers about expressions and statements, without running
// them: truthiness, numbers, typeof text, nullishness, literal equality,
// what of an unused expression must remain, and whether code can go.
//
// Identifiers are judged by the kind of their symbol, read from the file's
// symbol list; nothing here reports a message, creates a symbol or records a
// use. simplifyBoolean and simplifyUnusedExpr rewrite the tree they are
// given in place.
#include <optional>
#include <span>
#include <string_view>

#include "js_ast/js_ast.h"

namespace tolvik::js_parser {

struct SideEffects {
  enum class Effects : uint8_t { could_have_side_effects = 0, no_side_effects = 1 };

  // Truthiness (toBoolean) or nullishness (toNullOrUndefined). When ok is
  // false the other fields mean nothing.
  struct Result {
    Effects side_effects = Effects::could_have_side_effects;
    bool ok = false;
    bool value = false;
  };

  struct Equality {
    bool equal = false;
    bool ok = false;
  };

  using Symbols = std::span<const js_ast::Symbol>;

  static Result toBoolean(js_ast::Expr expr);
  static std::optional<double> toNumber(js_ast::Expr expr);
  static std::optional<std::string_view> toTypeof(js_ast::Expr::Tag tag);
  static Result toNullOrUndefined(js_ast::Expr expr);
  static Equality eql(js_ast::Expr left, js_ast::Expr right);

  // For an expression used only for its truthiness.
  static js_ast::Expr simplifyBoolean(js_ast::Expr expr);
  // What must remain of an expression whose value is never used; nothing
  // when it can go altogether.
  static std::optional<js_ast::Expr> simplifyUnusedExpr(Symbols symbols, js_ast::Expr expr);
  // Whether the expression always gives a primitive, so `==` on it cannot run
  // user code.
  static bool isPrimitiveWithSideEffects(js_ast::Expr expr);
  // Whether a statement that can never run must still stay because what it
  // declares reaches beyond it.
  static bool shouldKeepStmtInDeadControlFlow(js_ast::Stmt stmt);

  static bool exprCanBeRemovedIfUnused(Symbols symbols, js_ast::Expr expr);
  static bool bindingCanBeRemovedIfUnused(Symbols symbols, js_ast::Binding binding);
  static bool classCanBeRemovedIfUnused(Symbols symbols, const js_ast::G::Class& class_);

  // The value of a BigInt literal's digits is zero ("0", "0x0", "0b00").
  static bool bigIntIsZero(std::string_view digits);
};

}  // namespace tolvik::js_parser
