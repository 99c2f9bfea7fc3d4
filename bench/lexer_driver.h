#pragma once
// Lexes a whole file without a parser: a "/" is a regular expression where
// the previous token cannot end an expression, and "}" continues a template
// when it closes a substitution. Good enough for real code, and shared by
// the lexer benchmark and the corpus test.
#include <cstdint>
#include <vector>

#include "js_lexer/js_lexer.h"

namespace tolvik::lexer_driver {

using js_lexer::Lexer;
using js_lexer::T;

inline bool endsExpression(T t) {
  switch (t) {
    case T::identifier:
    case T::private_identifier:
    case T::numeric_literal:
    case T::big_integer_literal:
    case T::string_literal:
    case T::no_substitution_template:
    case T::template_tail:
    case T::close_paren:
    case T::close_bracket:
    case T::close_brace:
    case T::this_:
    case T::super:
    case T::null:
    case T::true_:
    case T::false_:
    case T::plus_plus:
    case T::minus_minus:
      return true;
    default:
      return false;
  }
}

struct Counts {
  uint64_t tokens = 0;
  uint64_t identifiers = 0;
  uint64_t strings = 0;
};

// Every token of the file; the error of the first scan that failed.
inline Status lexAll(Lexer& lx, Counts& counts) {
  std::vector<uint32_t> brace_depths;  // open braces inside each template substitution
  T prev = T::end_of_file;
  for (;;) {
    TOLVIK_TRY(lx.next());
    for (;;) {
      if ((lx.token == T::slash || lx.token == T::slash_equals) && prev == T::exclamation) {
        // TypeScript's "x! / y": try a regular expression, else it is a division.
        Lexer saved = lx;
        lx.lookahead = true;
        Status regexp = lx.scanRegExp();
        lx.lookahead = saved.lookahead;
        if (!regexp.ok()) lx = saved;
      } else if ((lx.token == T::slash || lx.token == T::slash_equals) && !endsExpression(prev)) {
        TOLVIK_TRY(lx.scanRegExp());
      } else if (lx.token == T::close_brace && !brace_depths.empty() && brace_depths.back() == 0) {
        brace_depths.pop_back();
        TOLVIK_TRY(lx.rescanCloseBraceAsTemplateToken());
        continue;  // the template part may itself open a substitution
      }
      break;
    }
    counts.tokens++;
    switch (lx.token) {
      case T::end_of_file:
        return Error::None;
      case T::identifier:
        counts.identifiers++;
        break;
      case T::string_literal:
        counts.strings++;
        break;
      case T::template_head:
      case T::template_middle:
        brace_depths.push_back(0);
        break;
      case T::open_brace:
        if (!brace_depths.empty()) brace_depths.back()++;
        break;
      case T::close_brace:
        if (!brace_depths.empty()) brace_depths.back()--;
        break;
      default:
        break;
    }
    prev = lx.token;
  }
}

}  // namespace tolvik::lexer_driver
