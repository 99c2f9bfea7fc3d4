// The printed names of node, symbol and scope kinds (internal-error messages).
#include <array>

#include "js_ast/symbols.h"

namespace tolvik::js_ast {

namespace {
// Each table holds one name per enum value, in declaration order, because the tag's number is the
// index: Expr::Tag::e_if is 30 and picks the 31st string. A tag inserted mid-enum needs its name
// at the same position, or later kinds print a neighbour's name. Too few strings still compile and
// leave empty names at the end.
constexpr std::array<std::string_view, Expr::tag_count> expr_names = {
    "e_array", "e_unary", "e_binary", "e_boolean", "e_super", "e_null", "e_undefined", "e_new", "e_function",
    "e_new_target", "e_import_meta", "e_call", "e_dot", "e_index", "e_arrow", "e_identifier", "e_import_identifier",
    "e_private_identifier", "e_jsx_element", "e_missing", "e_number", "e_big_int", "e_object", "e_spread", "e_string",
    "e_template_part", "e_template", "e_reg_exp", "e_await", "e_yield", "e_if", "e_require_or_require_resolve",
    "e_import", "e_this", "e_class", "e_require",
};
constexpr std::array<std::string_view, Stmt::tag_count> stmt_names = {
    "s_block", "s_break", "s_class", "s_comment", "s_continue", "s_debugger", "s_directive", "s_do_while", "s_empty",
    "s_enum", "s_export_clause", "s_export_default", "s_export_equals", "s_export_from", "s_export_star", "s_expr",
    "s_for_in", "s_for_of", "s_for", "s_function", "s_if", "s_import", "s_label", "s_lazy_export", "s_local",
    "s_namespace", "s_return", "s_switch", "s_throw", "s_try", "s_type_script", "s_while", "s_with",
};
constexpr std::array<std::string_view, Binding::tag_count> binding_names = {
    "b_identifier", "b_array", "b_property", "b_object", "b_missing",
};
// The size is written out here and for the scope kinds, so a kind added at the end prints as
// "unknown" until both size and list grow. Every slot counts: "label" must stay at index 17.
constexpr std::array<std::string_view, 23> symbol_kind_names = {
    "unbound", "hoisted", "hoisted_function", "catch_identifier", "generator_or_async_function", "arguments", "class",
    "private_field", "private_method", "private_get", "private_set", "", "private_static_field",
    "private_static_method", "private_static_get", "private_static_set", "", "label", "ts_enum", "ts_namespace",
    "import", "constant", "other",
};
constexpr std::array<std::string_view, 8> scope_kind_names = {
    "block", "with", "label", "class_name", "class_body", "entry", "function_args", "function_body",
};

// The bound check matters because a node word can carry a kind byte outside its enum:
// PackedOptional's none_tag, 0xfe, is 254, past all 36 expression names, and gives "unknown". The
// views point at string literals, so they stay valid for the whole run.
template <size_t N>
std::string_view lookup(const std::array<std::string_view, N>& names, size_t index) {
  return index < N ? names[index] : std::string_view("unknown");
}
}  // namespace

// The argument's type selects the table, since numbers overlap: 5 is "e_null" here, "s_debugger"
// for a statement and "unknown" for a binding.
std::string_view tagName(Expr::Tag tag) { return lookup(expr_names, static_cast<size_t>(tag)); }
std::string_view tagName(Stmt::Tag tag) { return lookup(stmt_names, static_cast<size_t>(tag)); }
std::string_view tagName(Binding::Tag tag) { return lookup(binding_names, static_cast<size_t>(tag)); }
std::string_view kindName(Symbol::Kind kind) { return lookup(symbol_kind_names, static_cast<size_t>(kind)); }
std::string_view kindName(Scope::Kind kind) { return lookup(scope_kind_names, static_cast<size_t>(kind)); }

}  // namespace tolvik::js_ast
