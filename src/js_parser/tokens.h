/*
 * Gives the token kinds constexpr names and a few group tests that compare their numbers. k turns
 * a number into a kind and num turns it back, so both the names and the tests can be used in
 * constant expressions and as case labels. The groups are contiguous, and the tests depend on
 * that: a renumbering must also move the bounds 52, 67, 69 and 71.
 */
#pragma once
// Short names for the token kinds the parser switches on. The numbering of
// the kinds is fixed (the lexer, the printer and the messages share it), so
// the parser spells each kind by its number once, here.
#include <cstdint>

#include "js_lexer_tables/js_lexer_tables.h"

namespace tolvik::js_parser::tk {

using T = js_lexer_tables::T;
// The cast checks nothing: the number must be the one the shared enum gives that kind.
constexpr T k(uint8_t v) { return static_cast<T>(v); }

inline constexpr T end_of_file = k(0), syntax_error = k(1), hashbang = k(2), no_substitution_template = k(3),
                   numeric_literal = k(4), string_literal = k(5), big_integer_literal = k(6), template_head = k(7),
                   template_middle = k(8), template_tail = k(9);
inline constexpr T amp = k(10), amp_amp = k(11), star = k(12), star_star = k(13), at = k(14), bar = k(15),
                   bar_bar = k(16), caret = k(17), close_brace = k(18), close_bracket = k(19), close_paren = k(20),
                   colon = k(21), comma = k(22), dot = k(23), dot_dot_dot = k(24), eq_eq = k(25), eq_eq_eq = k(26),
                   arrow = k(27), bang = k(28), bang_eq = k(29), bang_eq_eq = k(30), gt = k(31), gt_eq = k(32),
                   gt_gt = k(33), gt_gt_gt = k(34), lt = k(35), lt_eq = k(36), lt_lt = k(37), minus = k(38),
                   minus_minus = k(39), open_brace = k(40), open_bracket = k(41), open_paren = k(42), percent = k(43),
                   plus = k(44), plus_plus = k(45), question = k(46), question_dot = k(47),
                   question_question = k(48), semicolon = k(49), slash = k(50), tilde = k(51);
// Assignments: 52..66 compound, 59 plain "=", 67 "/=".
inline constexpr T amp_amp_eq = k(52), amp_eq = k(53), star_star_eq = k(54), star_eq = k(55), bar_bar_eq = k(56),
                   bar_eq = k(57), caret_eq = k(58), eq = k(59), gt_gt_eq = k(60), gt_gt_gt_eq = k(61),
                   lt_lt_eq = k(62), minus_eq = k(63), percent_eq = k(64), plus_eq = k(65),
                   question_question_eq = k(66), slash_eq = k(67);
// The order matters: a private name (68) lies below the bound of isIdentifierOrKeyword, and an
// escaped keyword (70) passes that test but not isKeyword.
inline constexpr T private_identifier = k(68), identifier = k(69), escaped_keyword = k(70);
// Keywords must stay last, since isKeyword has a lower bound only: a kind added after 106 would
// count as a keyword.
inline constexpr T kw_break = k(71), kw_case = k(72), kw_catch = k(73), kw_class = k(74), kw_const = k(75),
                   kw_continue = k(76), kw_debugger = k(77), kw_default = k(78), kw_delete = k(79), kw_do = k(80),
                   kw_else = k(81), kw_enum = k(82), kw_export = k(83), kw_extends = k(84), kw_false = k(85),
                   kw_finally = k(86), kw_for = k(87), kw_function = k(88), kw_if = k(89), kw_import = k(90),
                   kw_in = k(91), kw_instanceof = k(92), kw_new = k(93), kw_null = k(94), kw_return = k(95),
                   kw_super = k(96), kw_switch = k(97), kw_this = k(98), kw_throw = k(99), kw_true = k(100),
                   kw_try = k(101), kw_typeof = k(102), kw_var = k(103), kw_void = k(104), kw_while = k(105),
                   kw_with = k(106);

constexpr uint8_t num(T t) { return static_cast<uint8_t>(t); }
// Keywords and identifiers may follow "." and name object members.
constexpr bool isIdentifierOrKeyword(T t) { return num(t) >= 69; }
constexpr bool isKeyword(T t) { return num(t) >= 71; }
// Plain `=` (59) lies inside the range, so it counts as well as the compound forms.
constexpr bool isAssign(T t) { return num(t) >= 52 && num(t) <= 67; }
// The tokens that begin with `<`. A longer one can hide a single `<`, as in `f<<T>() => void>()`,
// where the text starts with `<<`.
constexpr bool isLessThanFamily(T t) { return t == lt || t == lt_eq || t == lt_lt || t == lt_lt_eq; }

}  // namespace tolvik::js_parser::tk
