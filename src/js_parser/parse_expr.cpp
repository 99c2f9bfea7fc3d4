// Expressions: the precedence loop over one prefix expression, and the
// prefix and primary forms.
#include <array>
#include <cctype>

#include "js_parser/parser.h"

namespace tolvik::js_parser {

namespace {

// The precedence loop takes the operator only while its level is below stop, and reads the right
// operand at level right. Equal values make it left-associative: in 1 - 2 - 3 the operand 2 is
// read at Level::add, where the second minus stops it, so the loop builds (1 - 2) - 3.
struct BinaryRule {
  Level stop;
  Level right;
  OpCode op;
};

// The left-associative (and the two right-associative) binary operators.
constexpr std::optional<BinaryRule> binaryRuleOf(tk::T t) {
  switch (tk::num(t)) {
    // List elements, arguments and similar operands are read at Level::comma, which is why a comma
    // ends them instead of joining them.
    case tk::num(tk::comma): return BinaryRule{Level::comma, Level::comma, OpCode::comma};
    case tk::num(tk::question_question): return BinaryRule{Level::nullish_coalescing, Level::nullish_coalescing, OpCode::nullish};
    case tk::num(tk::bar): return BinaryRule{Level::bitwise_or, Level::bitwise_or, OpCode::bit_or};
    case tk::num(tk::caret): return BinaryRule{Level::bitwise_xor, Level::bitwise_xor, OpCode::bit_xor};
    case tk::num(tk::amp): return BinaryRule{Level::bitwise_and, Level::bitwise_and, OpCode::bit_and};
    case tk::num(tk::eq_eq): return BinaryRule{Level::equals, Level::equals, OpCode::loose_equal};
    case tk::num(tk::bang_eq): return BinaryRule{Level::equals, Level::equals, OpCode::loose_not_equal};
    case tk::num(tk::eq_eq_eq): return BinaryRule{Level::equals, Level::equals, OpCode::strict_equal};
    case tk::num(tk::bang_eq_eq): return BinaryRule{Level::equals, Level::equals, OpCode::strict_not_equal};
    case tk::num(tk::lt): return BinaryRule{Level::compare, Level::compare, OpCode::less};
    case tk::num(tk::gt): return BinaryRule{Level::compare, Level::compare, OpCode::greater};
    case tk::num(tk::lt_eq): return BinaryRule{Level::compare, Level::compare, OpCode::less_equal};
    case tk::num(tk::gt_eq): return BinaryRule{Level::compare, Level::compare, OpCode::greater_equal};
    case tk::num(tk::kw_instanceof): return BinaryRule{Level::compare, Level::compare, OpCode::instanceof};
    case tk::num(tk::lt_lt): return BinaryRule{Level::shift, Level::shift, OpCode::shift_left};
    case tk::num(tk::gt_gt): return BinaryRule{Level::shift, Level::shift, OpCode::shift_right};
    case tk::num(tk::gt_gt_gt): return BinaryRule{Level::shift, Level::shift, OpCode::unsigned_shift_right};
    case tk::num(tk::plus): return BinaryRule{Level::add, Level::add, OpCode::add};
    case tk::num(tk::minus): return BinaryRule{Level::add, Level::add, OpCode::subtract};
    case tk::num(tk::star): return BinaryRule{Level::multiply, Level::multiply, OpCode::multiply};
    case tk::num(tk::slash): return BinaryRule{Level::multiply, Level::multiply, OpCode::divide};
    case tk::num(tk::percent): return BinaryRule{Level::multiply, Level::multiply, OpCode::remainder};
    // The right level lies below the stop level, which makes the operator right-associative. In 2
    // ** 3 ** 2 the operand 3 is read at Level::multiply, so the second ** is still taken there
    // and the result is 2 ** (3 ** 2).
    case tk::num(tk::star_star): return BinaryRule{Level::exponentiation, Level::multiply, OpCode::power};
    // Assignments are right-associative in the same way: a = b = c reads b at Level::yield, below
    // Level::assign, and so gives a = (b = c).
    case tk::num(tk::eq): return BinaryRule{Level::assign, Level::yield, OpCode::assign};
    case tk::num(tk::plus_eq): return BinaryRule{Level::assign, Level::yield, OpCode::add_assign};
    case tk::num(tk::minus_eq): return BinaryRule{Level::assign, Level::yield, OpCode::subtract_assign};
    case tk::num(tk::star_eq): return BinaryRule{Level::assign, Level::yield, OpCode::multiply_assign};
    case tk::num(tk::slash_eq): return BinaryRule{Level::assign, Level::yield, OpCode::divide_assign};
    case tk::num(tk::percent_eq): return BinaryRule{Level::assign, Level::yield, OpCode::remainder_assign};
    case tk::num(tk::star_star_eq): return BinaryRule{Level::assign, Level::yield, OpCode::power_assign};
    case tk::num(tk::lt_lt_eq): return BinaryRule{Level::assign, Level::yield, OpCode::shift_left_assign};
    case tk::num(tk::gt_gt_eq): return BinaryRule{Level::assign, Level::yield, OpCode::shift_right_assign};
    case tk::num(tk::gt_gt_gt_eq): return BinaryRule{Level::assign, Level::yield, OpCode::unsigned_shift_right_assign};
    case tk::num(tk::bar_eq): return BinaryRule{Level::assign, Level::yield, OpCode::bit_or_assign};
    case tk::num(tk::amp_eq): return BinaryRule{Level::assign, Level::yield, OpCode::bit_and_assign};
    case tk::num(tk::caret_eq): return BinaryRule{Level::assign, Level::yield, OpCode::bit_xor_assign};
    case tk::num(tk::question_question_eq): return BinaryRule{Level::assign, Level::yield, OpCode::nullish_assign};
    case tk::num(tk::bar_bar_eq): return BinaryRule{Level::assign, Level::yield, OpCode::or_assign};
    case tk::num(tk::amp_amp_eq): return BinaryRule{Level::assign, Level::yield, OpCode::and_assign};
    // The operators &&, || and `in` have no rule either. They have cases of their own in
    // _parseSuffix, and makeSuffixExits enters their levels by hand.
    default: return std::nullopt;
  }
}


// The rules by token, so the precedence loop reads one table entry; a token
// that is no binary operator has stop = lowest, which every level reaches.
constexpr std::array<BinaryRule, 256> makeBinaryRules() {
  std::array<BinaryRule, 256> rules{};
  for (int i = 0; i < 256; i++) {
    auto rule = binaryRuleOf(static_cast<tk::T>(i));
    // The operator of the filler entry is not meant to be read, since its stop level already ends
    // the loop at every level. The comma merely fills the field.
    rules[i] = rule ? *rule : BinaryRule{Level::lowest, Level::lowest, OpCode::comma};
  }
  return rules;
}
constexpr std::array<BinaryRule, 256> binary_rules = makeBinaryRules();

// The suffix loop gives the assignments a case of their own (they check their
// left side) and leaves the rest of the table to its default case.
constexpr bool assignmentsAre(std::initializer_list<tk::T> tokens) {
  // The check runs both ways. Each listed token must have an assignment rule, and the number of
  // assignment rules in the whole table must equal the length of the list, so an operator added to
  // the table alone is noticed.
  int count = 0;
  for (tk::T t : tokens) {
    const BinaryRule& rule = binary_rules[tk::num(t)];
    if (!js_ast::Op::isAssign(rule.op) || rule.stop != Level::assign || rule.right != Level::yield) return false;
  }
  for (const BinaryRule& rule : binary_rules) count += rule.stop != Level::lowest && js_ast::Op::isAssign(rule.op);
  return count == static_cast<int>(tokens.size());
}
// A new assignment operator needs a rule, an entry here and a case label in _parseSuffix. The
// assertion compares the list with the table only; the labels have to be kept in step by hand.
static_assert(assignmentsAre({tk::eq, tk::plus_eq, tk::minus_eq, tk::star_eq, tk::slash_eq, tk::percent_eq,
                              tk::star_star_eq, tk::lt_lt_eq, tk::gt_gt_eq, tk::gt_gt_gt_eq, tk::bar_eq, tk::amp_eq,
                              tk::caret_eq, tk::question_question_eq, tk::bar_bar_eq, tk::amp_amp_eq}));

// For each token, the lowest level at which it ends the suffix loop at once
// (the loop then returns the expression as it is); `never` marks tokens
// whose case does more than compare the level first. Checked before the
// loop is entered, this spares most operands the call.
constexpr uint8_t never = 0xff;
template <bool TS>
constexpr std::array<uint8_t, 256> makeSuffixExits() {
  std::array<uint8_t, 256> exits{};
  // The stops of the binary operators are the starting point, and tokens without a rule get the
  // lowest level, which ends the loop everywhere. The entries below replace those whose suffix
  // case differs from the table.
  for (int i = 0; i < 256; i++) exits[i] = static_cast<uint8_t>(binary_rules[i].stop);
  auto at = [&](tk::T t, uint8_t level) { exits[tk::num(t)] = level; };
  auto lv = [](Level level) { return static_cast<uint8_t>(level); };
  at(tk::dot, never);
  at(tk::question_dot, never);
  at(tk::no_substitution_template, never);
  at(tk::template_head, never);
  at(tk::open_bracket, never);
  // Level::member reaches Level::call, so the target of `new` ends before an opening parenthesis
  // and leaves the arguments to parseNewExpr.
  at(tk::open_paren, lv(Level::call));
  at(tk::question, lv(Level::conditional));
  // In TypeScript this is the non-null suffix and depends on the level. In JavaScript the case
  // itself has to run, because it decides between a new statement and a syntax error.
  at(tk::bang, TS ? lv(Level::postfix) : never);
  at(tk::minus_minus, lv(Level::postfix));
  at(tk::plus_plus, lv(Level::postfix));
  at(tk::amp_amp, lv(Level::logical_and));
  at(tk::bar_bar, lv(Level::logical_or));
  at(tk::kw_in, lv(Level::compare));
  // In TypeScript the token may open type arguments, as in f<T>(x), which belong to the operand
  // even at levels where a comparison would stop.
  at(tk::lt, TS ? never : lv(Level::compare));
  // In TypeScript the identifier may be `as` or `satisfies`. In JavaScript no identifier continues
  // an expression, so every level ends here.
  at(tk::identifier, TS ? never : lv(Level::lowest));
  return exits;
}
template <bool TS>
constexpr std::array<uint8_t, 256> suffix_exits = makeSuffixExits<TS>();

template <bool TS>
bool endsSuffix(tk::T t, Level level) {
  // The value `never` is 0xff, above the levels in use, so the comparison fails for it and the
  // loop has to decide.
  return static_cast<uint8_t>(level) >= suffix_exits<TS>[tk::num(t)];
}

// The same for the operand a name begins: an arrow makes it a function.
template <bool TS>
constexpr std::array<uint8_t, 256> makeNameOperandExits() {
  std::array<uint8_t, 256> exits = suffix_exits<TS>;
  // An arrow has no binary rule, so its inherited entry would be the lowest level and would end
  // the operand at the name. For x => x the name must go on to parseExprAfterName instead.
  exits[tk::num(tk::arrow)] = never;
  return exits;
}

// With the u or v flag a regular expression reads \u{...} as a code point,
// which may not pass U+10FFFF. Returns the offset of such an escape.
std::optional<size_t> invalidUnicodeEscapeInRegExp(std::string_view literal) {
  // The flags cannot contain a slash, so the last one closes the literal even when the body holds
  // slashes. A result of 0 means that only the opening slash was found.
  size_t end = literal.rfind('/');
  if (end == 0 || end == std::string_view::npos) return std::nullopt;
  std::string_view flags = literal.substr(end + 1);
  if (flags.find('u') == std::string_view::npos && flags.find('v') == std::string_view::npos) return std::nullopt;
  // The scan starts after the opening slash, and the bound keeps the two characters looked at
  // behind a backslash inside the body.
  for (size_t i = 1; i + 2 < end; i++) {
    if (literal[i] != '\\') continue;
    if (literal[i + 1] == 'u' && literal[i + 2] == '{') {
      uint32_t value = 0;
      size_t j = i + 3;
      for (; j < end && std::isxdigit(static_cast<unsigned char>(literal[j])); j++) {
        value = value * 16 + static_cast<uint32_t>(std::isdigit(static_cast<unsigned char>(literal[j]))
                                                       ? literal[j] - '0'
                                                       : (std::tolower(static_cast<unsigned char>(literal[j])) - 'a' + 10));
        if (value > 0x10FFFF) return i;
      }
    }
    i++;  // the escaped character
  }
  return std::nullopt;
}

}  // namespace

// The tables are fixed at compile time, which constinit enforces, so no read can come before they
// are initialised.
constinit const std::array<uint8_t, 256> name_operand_exits_js = makeNameOperandExits<false>();
constinit const std::array<uint8_t, 256> name_operand_exits_ts = makeNameOperandExits<true>();

// Inlined into parseExprCommon, where most operands start.
template <bool TS, bool JSX, bool SCAN>
[[gnu::always_inline]] inline Result<Expr> NewParser<TS, JSX, SCAN>::parseIdentifierExpr(Level level,
                                                                                         PendingExprErrors* errors) {
  (void)errors;
  // "await", "yield" and "async" are five letters long: every other name
  // takes the short way.
  if (lexer.identifier.size() == 5) return parseFiveLetterIdentifierExpr(level);
  Loc loc = tokenLoc();
  // Made before the next token is read, so that the name is not held across
  // that call.
  ast::Ref ref = identifierTokenRef();
  TOLVIK_TRY(lexer.next());
  // An arrow function is an assignment-level expression. In a + x => x the name is read at a
  // higher level, so the arrow is left for the caller, which cannot use it.
  if (level <= Level::assign && lexer.token == tk::arrow) return parseSingleParamArrow(ref, loc);
  return e(E::Identifier{ref}, loc);
}

template <bool TS, bool JSX, bool SCAN>
Result<Expr> NewParser<TS, JSX, SCAN>::parseExprCommon(Level level, PendingExprErrors* errors, uint8_t flags) {
  // The guard lives as long as this frame, and its status is checked before anything recurses. Too
  // deeply nested input thus ends in an error instead of exhausting the stack.
  DepthGuard guard(*this);
  TOLVIK_TRY(guard.status());
  // Most operands are plain names. A caller that holds nothing back passes
  // no record: a construct that would defer an error then reports it at once.
  auto left = lexer.token == tk::identifier ? parseIdentifierExpr(level, errors) : _parsePrefix(level, errors, flags);
  TOLVIK_TRY(left);
  // In f(a, b) the operand a is read at Level::comma and the next token is a comma, so it returns
  // here without entering the suffix loop.
  if (endsSuffix<TS>(lexer.token, level)) return left;
  return _parseSuffix(*left, level, errors, flags);
}

template <bool TS, bool JSX, bool SCAN>
Result<Expr> NewParser<TS, JSX, SCAN>::parseExprAfterName(ast::Ref ref, Loc loc, Level level) {
  // The rest of parseExprCommon's way for such a name.
  DepthGuard guard(*this);
  TOLVIK_TRY(guard.status());
  // The caller has already read past the name, so the current token is the one that follows it.
  // That is why the name arrives as a ref with its own location.
  if (level <= Level::assign && lexer.token == tk::arrow) return parseSingleParamArrow(ref, loc);
  Expr left = e(E::Identifier{ref}, loc);
  if (endsSuffix<TS>(lexer.token, level)) return left;
  return _parseSuffix(left, level, nullptr, expr_flags_none);
}

template <bool TS, bool JSX, bool SCAN>
void NewParser<TS, JSX, SCAN>::logExprErrors(const PendingExprErrors& errors) {
  // A default such as {a = 1} is valid only in a pattern. The range was held back until it was
  // clear that the braces are a value, and a negative start or zero length means none was
  // recorded.
  if (errors.default_value_range.loc.start >= 0 && errors.default_value_range.len > 0) {
    addRangeError(errors.default_value_range, "Unexpected \"=\"");
  }
  if (errors.after_question_range.loc.start >= 0) {
    // The range covers the token after a question mark that could have marked an optional
    // parameter. The text stays empty if the range does not fit the source.
    Range r = errors.after_question_range;
    std::string_view text;
    if (r.loc.start >= 0 && r.end() <= static_cast<int32_t>(source.contents.size()))
      text = source.contents.substr(r.loc.start, r.len);
    addRangeError(r, fmt::format("Unexpected {}", text));
  }
}

template <bool TS, bool JSX, bool SCAN>
Result<Expr> NewParser<TS, JSX, SCAN>::makeCall(Expr target, List<Expr> args,
                                                std::optional<js_ast::OptionalChain> chain, Loc loc) {
  if constexpr (SCAN) {
    // Without a visit pass, require("x") is recorded here.
    if (!chain && args.size() == 1 && target.tag() == ExprTag::e_identifier && args[0].tag() == ExprTag::e_string) {
      if (loadNameFromRef(target.identifier().ref()) == "require") {
        std::string_view path = args[0].as<E::String>()->string(allocator);
        addImportRecord(import_record::ImportKind::require, loc, path);
      }
    }
  }
  E::Call call;
  call.target = target;
  call.args = args;
  call.optional_chain = chain;
  return e(call, loc);
}

template <bool TS, bool JSX, bool SCAN>
Result<Expr> NewParser<TS, JSX, SCAN>::_parseSuffix(Expr left, Level level, PendingExprErrors* errors,
                                                    uint8_t flags) {
  using js_ast::OptionalChain;
  // Every node built below gets the start of the whole expression as its location, so in a.b.c
  // both accesses are placed at a.
  Loc loc = left.loc;
  // Inside an optional chain every further access continues it.
  bool in_chain = false;
  // In a?.b.c the access to b is the start, and c is marked as a continuation, so a nullish a
  // skips both.
  auto chainMark = [&](bool is_start) -> std::optional<OptionalChain> {
    if (is_start) return OptionalChain::start;
    if (in_chain) return OptionalChain::continuation;
    return std::nullopt;
  };

  for (;;) {
    // Nothing may be applied directly to an arrow function with a block body, so a token standing
    // right after it ends the loop, even an operator or an opening parenthesis. Breaking instead
    // of returning still lets the comma loop at the end run.
    if (tokenLoc() == after_arrow_body_loc) break;
    // Only TypeScript's "as" sets this mark.
    if constexpr (TS) {
      if (forbid_suffix_after_as_loc.start >= 0 && tokenLoc() == forbid_suffix_after_as_loc) return left;
    }

    tk::T t = lexer.token;
    // The test is repeated on each turn, because each suffix taken brings a new token. The level
    // itself stays the same for the whole loop.
    if (endsSuffix<TS>(t, level)) return left;
    switch (tk::num(t)) {
      case tk::num(tk::dot): {
        TOLVIK_TRY(lexer.next());
        if (lexer.token == tk::private_identifier && allow_private_identifiers) {
          // The error for super.#x is logged without stopping, so the access is still built and
          // later errors can be found.
          if (left.tag() == ExprTag::e_super) lexer.expectedString("identifier");
          Loc name_loc = tokenLoc();
          // The name is copied out of the lexer before the next token is read, because that call
          // replaces lexer.identifier.
          std::string_view name = lexer.identifier;
          TOLVIK_TRY(lexer.next());
          Expr index = e(E::PrivateIdentifier{storeNameInRef(name)}, name_loc);
          E::Index rec;
          rec.target = left;
          rec.index = index;
          rec.optional_chain = chainMark(false);
          left = e(rec, loc);
          break;
        }
        // Keywords are valid property names, as in a.if or a.default. For any other token expect
        // reports the missing identifier.
        if (!tk::isIdentifierOrKeyword(lexer.token)) TOLVIK_TRY(lexer.expect(tk::identifier));
        E::Dot dot;
        dot.target = left;
        dot.name = lexer.identifier;
        dot.name_loc = tokenLoc();
        dot.setOptionalChain(chainMark(false));
        TOLVIK_TRY(lexer.next());
        left = e(dot, loc);
        break;
      }
      case tk::num(tk::question_dot): {
        TOLVIK_TRY(lexer.next());
        switch (tk::num(lexer.token)) {
          case tk::num(tk::open_paren): {
            if (level >= Level::call) return left;
            auto args = parseCallArgs();
            TOLVIK_TRY(args);
            auto call = makeCall(left, *args, OptionalChain::start, loc);
            TOLVIK_TRY(call);
            left = *call;
            break;
          }
          case tk::num(tk::open_bracket): {
            TOLVIK_TRY(lexer.next());
            // Inside the brackets `in` is an operator again, even within a for header that has
            // turned it off. The old value is put back before the result is checked, so a failure
            // leaves the flag as it was.
            bool old_allow_in = allow_in;
            allow_in = true;
            auto index = parseExpr(Level::lowest);
            allow_in = old_allow_in;
            TOLVIK_TRY(index);
            TOLVIK_TRY(lexer.expect(tk::close_bracket));
            E::Index rec;
            rec.target = left;
            rec.index = *index;
            rec.optional_chain = OptionalChain::start;
            left = e(rec, loc);
            break;
          }
          case tk::num(tk::lt): {
            // Type arguments as in a?.<T>(x) are read and dropped, and a call has to follow them.
            // Without TypeScript the token falls through to the default case, which reports a
            // missing identifier.
            if constexpr (TS) {
              TOLVIK_TRY(lexer.expectLessThan());
              for (;;) {
                TOLVIK_TRY(skipTypeScriptType(Level::lowest));
                if (lexer.token != tk::comma) break;
                TOLVIK_TRY(lexer.next());
              }
              TOLVIK_TRY(lexer.expectGreaterThan());
              if (lexer.token != tk::open_paren) TOLVIK_TRY(lexer.expected(tk::open_paren));
              if (level >= Level::call) return left;
              auto args = parseCallArgs();
              TOLVIK_TRY(args);
              auto call = makeCall(left, *args, OptionalChain::start, loc);
              TOLVIK_TRY(call);
              left = *call;
              break;
            }
            [[fallthrough]];
          }
          default: {
            if (lexer.token == tk::private_identifier && allow_private_identifiers) {
              Loc name_loc = tokenLoc();
              std::string_view name = lexer.identifier;
              TOLVIK_TRY(lexer.next());
              E::Index rec;
              rec.target = left;
              rec.index = e(E::PrivateIdentifier{storeNameInRef(name)}, name_loc);
              rec.optional_chain = OptionalChain::start;
              left = e(rec, loc);
              break;
            }
            if (!tk::isIdentifierOrKeyword(lexer.token)) TOLVIK_TRY(lexer.expect(tk::identifier));
            E::Dot dot;
            dot.target = left;
            dot.name = lexer.identifier;
            dot.name_loc = tokenLoc();
            dot.setOptionalChain(OptionalChain::start);
            TOLVIK_TRY(lexer.next());
            left = e(dot, loc);
            break;
          }
        }
        // This is set after whichever form followed the ?. token, so that later accesses continue
        // the chain until an operator builds a new value.
        in_chain = true;
        break;
      }
      case tk::num(tk::no_substitution_template): {
        TOLVIK_TRY(forbidTagAfterUpdate(left));
        E::Template tmpl;
        // The head of a tagged template keeps the lexer's slice, since the tag function can see
        // the raw text. An untagged template goes through currentString in _parsePrefix instead.
        tmpl.tag = left;
        tmpl.head = js_ast::String::init(lexer.string_literal_slice);
        TOLVIK_TRY(lexer.next());
        left = e(tmpl, loc);
        break;
      }
      case tk::num(tk::template_head): {
        TOLVIK_TRY(forbidTagAfterUpdate(left));
        E::Template tmpl;
        tmpl.tag = left;
        tmpl.head = js_ast::String::init(lexer.string_literal_slice);
        auto parts = parseTemplateParts(true);
        TOLVIK_TRY(parts);
        tmpl.parts = *parts;
        left = e(tmpl, loc);
        break;
      }
      case tk::num(tk::open_bracket): {
        // After a decorator a bracket may open a computed member name, so it must not be taken as
        // an index into the decorator expression.
        if (flags & expr_flag_is_decorator) return left;
        TOLVIK_TRY(lexer.next());
        bool old_allow_in = allow_in;
        allow_in = true;
        auto index = parseOperand(Level::lowest);
        allow_in = old_allow_in;
        TOLVIK_TRY(index);
        TOLVIK_TRY(lexer.expect(tk::close_bracket));
        E::Index rec;
        rec.target = left;
        rec.index = *index;
        rec.optional_chain = chainMark(false);
        left = e(rec, loc);
        break;
      }
      case tk::num(tk::open_paren): {
        if (level >= Level::call) return left;
        auto args = parseCallArgs();
        TOLVIK_TRY(args);
        auto call = makeCall(left, *args, chainMark(false), loc);
        TOLVIK_TRY(call);
        left = *call;
        break;
      }
      case tk::num(tk::question): {
        if (level >= Level::conditional) return left;
        TOLVIK_TRY(lexer.next());
        if constexpr (TS) {
          // In TypeScript `(a?: number) => a` looks like the start of a conditional. When the
          // operand sits where an arrow parameter may start and the next token is a closing
          // parenthesis, colon or comma, no conditional can follow. The token is recorded for
          // logExprErrors in case the parentheses turn out not to be parameters; without a record
          // to hold it, it is an error at once.
          if (left.loc == latest_arrow_arg_loc &&
              (lexer.token == tk::close_paren || lexer.token == tk::colon || lexer.token == tk::comma)) {
            if (errors == nullptr) {
              lexer.unexpected();
              return Error::SyntaxError;
            }
            errors->after_question_range = tokenRange();
            return left;
          }
        }
        // Only the middle branch always allows `in`, as it is enclosed by ? and the colon. The
        // last branch keeps the surrounding setting, so a for header can still end there.
        bool old_allow_in = allow_in;
        allow_in = true;
        auto yes = parseOperand(Level::comma);
        allow_in = old_allow_in;
        TOLVIK_TRY(yes);
        TOLVIK_TRY(lexer.expect(tk::colon));
        auto no = parseOperand(Level::comma);
        TOLVIK_TRY(no);
        left = e(E::If{left, *yes, *no}, loc);
        // The result is a new value and no longer part of the chain, so a later access to it must
        // not be skipped with the chain. The operator cases below reset the flag for the same
        // reason.
        in_chain = false;
        break;
      }
      case tk::num(tk::bang): {
        if constexpr (TS) {
          if (level >= Level::postfix || lexer.has_newline_before) return left;
          // The assertion leaves no node, and in_chain is kept, so in a?.b!.c the access to c
          // still continues the chain.
          TOLVIK_TRY(lexer.next());
          break;
        } else {
          // After a newline the token starts the next statement, as in a followed by !b on its own
          // line. On the same line it is an error.
          if (lexer.has_newline_before) return left;
          lexer.unexpected();
          return Error::SyntaxError;
        }
      }
      case tk::num(tk::minus_minus):
      case tk::num(tk::plus_plus): {
        // An update operator may not be separated from its operand by a newline: a, then ++b on
        // the next line, are two statements.
        if (level >= Level::postfix || lexer.has_newline_before) return left;
        OpCode op = t == tk::plus_plus ? OpCode::post_increment : OpCode::post_decrement;
        checkAssignTarget(left, false);
        TOLVIK_TRY(lexer.next());
        left = e(E::Unary{op, left}, loc);
        in_chain = false;
        break;
      }
      case tk::num(tk::amp_amp): {
        if (level >= Level::logical_and) return left;
        if (level == Level::nullish_coalescing) {
          lexer.unexpected();
          return Error::SyntaxError;
        }
        TOLVIK_TRY(lexer.next());
        auto right = parseOperand(Level::logical_and);
        TOLVIK_TRY(right);
        left = e(E::Binary{left, *right, OpCode::and_}, loc);
        in_chain = false;
        if (level < Level::nullish_coalescing) {
          auto more = _parseSuffix(left, Level::logical_or, nullptr, flags);
          TOLVIK_TRY(more);
          left = *more;
          if (lexer.token == tk::question_question) {
            lexer.unexpected();
            return Error::SyntaxError;
          }
        }
        break;
      }
      case tk::num(tk::bar_bar): {
        if (level >= Level::logical_or) return left;
        if (level == Level::nullish_coalescing) {
          lexer.unexpected();
          return Error::SyntaxError;
        }
        TOLVIK_TRY(lexer.next());
        auto right = parseOperand(Level::logical_or);
        TOLVIK_TRY(right);
        left = e(E::Binary{left, *right, OpCode::or_}, loc);
        in_chain = false;
        auto more = _parseSuffix(left, Level::logical_or, nullptr, flags);
        TOLVIK_TRY(more);
        left = *more;
        if (lexer.token == tk::question_question) {
          lexer.unexpected();
          return Error::SyntaxError;
        }
        break;
      }
      case tk::num(tk::kw_in): {
        // In a for header allow_in is false, and the token must be left to the statement, which
        // reads for (x in y) itself.
        if (level >= Level::compare || !allow_in) return left;
        TOLVIK_TRY(lexer.next());
        auto right = parseExpr(Level::compare);
        TOLVIK_TRY(right);
        left = e(E::Binary{left, *right, OpCode::in}, loc);
        in_chain = false;
        break;
      }
      case tk::num(tk::lt): {
        if constexpr (TS) {
          // If the tokens form type arguments they are dropped, and the loop goes on with what
          // follows, such as the call in f<T>(x). If not, the token is still the less-than sign
          // and is treated as a comparison below.
          auto skipped = trySkipTypeScriptTypeArgumentsWithBacktracking();
          TOLVIK_TRY(skipped);
          if (*skipped) break;
        }
        if (level >= Level::compare) return left;
        TOLVIK_TRY(lexer.next());
        auto right = parseExpr(Level::compare);
        TOLVIK_TRY(right);
        left = e(E::Binary{left, *right, OpCode::less}, loc);
        in_chain = false;
        break;
      }
      case tk::num(tk::identifier): {
        if constexpr (TS) {
          // `x satisfies T` is read like `x as T`: only the value remains.
          if (level < Level::compare && !lexer.has_newline_before && (raw() == "as" || raw() == "satisfies")) {
            // A newline before the word makes it an ordinary identifier on the next line, which is
            // why the condition excludes it. The type is skipped and left stays as it is.
            TOLVIK_TRY(lexer.next());
            TOLVIK_TRY(skipTypeScriptType(Level::lowest));
            tk::T n = lexer.token;
            if (n == tk::no_substitution_template || n == tk::template_head || n == tk::plus_plus ||
                n == tk::minus_minus || n == tk::open_paren || n == tk::open_bracket || n == tk::question_dot ||
                tk::isAssign(n)) {
              // These tokens cannot continue a cast without parentheses. The mark makes the
              // enclosing suffix loops stop at the same token too; returning alone would let an
              // outer loop apply it to the cast value.
              forbid_suffix_after_as_loc = tokenLoc();
              return left;
            }
            break;
          }
        }
        return left;
      }
      // The assignments, apart from the other binary operators: only they
      // check their left side.
      case tk::num(tk::eq):
      case tk::num(tk::plus_eq):
      case tk::num(tk::minus_eq):
      case tk::num(tk::star_eq):
      case tk::num(tk::slash_eq):
      case tk::num(tk::percent_eq):
      case tk::num(tk::star_star_eq):
      case tk::num(tk::lt_lt_eq):
      case tk::num(tk::gt_gt_eq):
      case tk::num(tk::gt_gt_gt_eq):
      case tk::num(tk::bar_eq):
      case tk::num(tk::amp_eq):
      case tk::num(tk::caret_eq):
      case tk::num(tk::question_question_eq):
      case tk::num(tk::bar_bar_eq):
      case tk::num(tk::amp_amp_eq): {
        const BinaryRule& rule = binary_rules[tk::num(t)];
        if (level >= Level::assign) return left;
        // The second argument is true for plain = only, the one assignment whose left side may be
        // an array or object pattern: [a, b] = c is valid and [a] += 1 is not. The check comes
        // before the next token is read, while the operator is still current.
        checkAssignTarget(left, t == tk::eq);
        TOLVIK_TRY(lexer.next());
        // Level::yield makes a = b = c group to the right and admits a yield as the value, since
        // parseFiveLetterIdentifierExpr objects only above Level::assign.
        auto right = parseOperand(Level::yield);
        TOLVIK_TRY(right);
        left = e(E::Binary{left, *right, rule.op}, loc);
        in_chain = false;
        break;
      }
      default: {
        const BinaryRule& rule = binary_rules[tk::num(t)];
        // Tokens that are no operator, such as a closing parenthesis or a semicolon, have the
        // lowest stop level, so they always return here.
        if (level >= rule.stop) return left;
        TOLVIK_TRY(lexer.next());
        auto right = parseOperand(rule.right);
        TOLVIK_TRY(right);
        left = e(E::Binary{left, *right, rule.op}, loc);
        in_chain = false;
        break;
      }
    }
  }

  // An arrow function with a block body may only be followed by a comma.
  while (lexer.token == tk::comma && level == Level::lowest) {
    // Only the break for an arrow body leads here. In () => {}, 1 the comma still joins the two at
    // the lowest level, while in an argument list the level is higher and the comma is left to the
    // caller.
    TOLVIK_TRY(lexer.next());
    auto right = parseExpr(Level::comma);
    TOLVIK_TRY(right);
    left = e(E::Binary{left, *right, OpCode::comma}, loc);
  }
  return left;
}

template <bool TS, bool JSX, bool SCAN>
Result<Expr> NewParser<TS, JSX, SCAN>::_parsePrefix(Level level, PendingExprErrors* errors, uint8_t flags) {
  Loc loc = tokenLoc();
  tk::T t = lexer.token;
  switch (tk::num(t)) {
    case tk::num(tk::string_literal): {
      Expr str = e(currentString(), loc);
      TOLVIK_TRY(lexer.next());
      return str;
    }
    case tk::num(tk::no_substitution_template): {
      js_ast::String value = currentString();
      // An untagged template without substitutions becomes an ordinary string. The flag keeps the
      // fact that it was written with backticks.
      value.prefer_template = true;
      TOLVIK_TRY(lexer.next());
      return e(value, loc);
    }
    case tk::num(tk::numeric_literal): {
      double value = lexer.number;
      // 0777 and 08 are sloppy-mode forms only.
      const char* text = source.contents.data() + lexer.start;
      // A zero followed by another digit is the legacy form, so 0777 and 08 match. A lone 0 is too
      // short, and 0.5 and 0x10 have no digit in second place. The text is inspected before next,
      // which moves lexer.start and lexer.end.
      if (lexer.end - lexer.start > 1 && text[0] == '0' && text[1] >= '0' && text[1] <= '9' && isStrictHere())
        reportStrictFeature(StrictModeFeature::legacy_octal_number, tokenRange());
      TOLVIK_TRY(lexer.next());
      return e(E::Number{value}, loc);
    }
    case tk::num(tk::big_integer_literal): {
      std::string_view digits = lexer.identifier;
      const char* base = source.contents.data();
      // Digits that lie within the source can be kept as a view of it. Text held anywhere else is
      // copied into the arena before the next token is read, so the node does not depend on the
      // lexer's storage.
      if (!(digits.data() >= base && digits.data() + digits.size() <= base + source.contents.size()))
        digits = allocator.dupString(digits);
      TOLVIK_TRY(lexer.next());
      return e(E::BigInt{digits}, loc);
    }
    case tk::num(tk::template_head): {
      E::Template tmpl;
      tmpl.head = currentString();
      auto parts = parseTemplateParts(false);
      TOLVIK_TRY(parts);
      tmpl.parts = *parts;
      return e(tmpl, loc);
    }
    case tk::num(tk::slash):
    case tk::num(tk::slash_eq): {
      // The lexer cannot tell a division from a regular expression by itself. An operand is
      // expected here, so the slash must open a literal, and the lexer reads on from it; /= may
      // likewise be the start of one.
      TOLVIK_TRY(lexer.scanRegExp());
      std::string_view value = raw();
      checkRegExp(value, loc);
      TOLVIK_TRY(lexer.next());
      return e(E::RegExp{value}, loc);
    }
    case tk::num(tk::bang):
    case tk::num(tk::minus):
    case tk::num(tk::plus):
    case tk::num(tk::tilde):
    case tk::num(tk::kw_typeof):
    case tk::num(tk::kw_void):
    case tk::num(tk::kw_delete): {
      OpCode op = t == tk::bang    ? OpCode::not_
                  : t == tk::minus ? OpCode::minus
                  : t == tk::plus  ? OpCode::plus
                  : t == tk::tilde ? OpCode::bit_not
                  : t == tk::kw_typeof ? OpCode::typeof_
                  : t == tk::kw_void   ? OpCode::void_
                                       : OpCode::delete_;
      TOLVIK_TRY(lexer.next());
      auto value = parseOperand(Level::prefix);
      TOLVIK_TRY(value);
      // The language refuses -a ** b because it could be read two ways. Written as (-a) ** b, the
      // unary expression is enclosed in parentheses and this test does not see the operator.
      if (lexer.token == tk::star_star) {
        lexer.unexpected();
        return Error::SyntaxError;
      }
      // Strict code may not delete a plain name, parenthesised or not.
      if (op == OpCode::delete_ && value->tag() == ExprTag::e_identifier &&
          isStrictHere())
        reportStrictFeature(StrictModeFeature::delete_bare_name, Range{loc, 6});
      return e(E::Unary{op, *value}, loc);
    }
    case tk::num(tk::minus_minus):
    case tk::num(tk::plus_plus): {
      OpCode op = t == tk::plus_plus ? OpCode::pre_increment : OpCode::pre_decrement;
      TOLVIK_TRY(lexer.next());
      // The operand is read at Level::prefix, so property accesses and calls belong to it: ++a.b
      // increments a.b. Only then is it known whether the target can be assigned to.
      auto value = parseExpr(Level::prefix);
      TOLVIK_TRY(value);
      checkAssignTarget(*value, false);
      return e(E::Unary{op, *value}, loc);
    }
    case tk::num(tk::open_paren): {
      TOLVIK_TRY(lexer.next());
      // At these levels the parentheses may turn out to be arrow parameters, which parseParenExpr
      // has to sort out. At higher levels, as in 2 * (a), an arrow function cannot stand here, and
      // a plain value is enough.
      if (level <= Level::assign) return parseParenExpr(loc, level, ParenExprOptions{});
      bool old_allow_in = allow_in;
      allow_in = true;
      auto value = parseExpr(Level::lowest);
      allow_in = old_allow_in;
      TOLVIK_TRY(value);
      // Parentheses leave no node of their own, so the inner node carries the mark. It matters for
      // an array or object, which in parentheses is a value and not an assignment pattern.
      if (auto* array = value->template getIf<E::Array>()) array->is_parenthesized = true;
      if (auto* object = value->template getIf<E::Object>()) object->is_parenthesized = true;
      if (auto* bin = value->template getIf<E::Binary>()) bin->is_parenthesized = true;
      TOLVIK_TRY(lexer.expect(tk::close_paren));
      return *value;
    }
    case tk::num(tk::open_brace):
      return parseObjectLiteral(loc, errors);
    case tk::num(tk::open_bracket):
      return parseArrayLiteral(loc, errors);
    case tk::num(tk::kw_false):
      TOLVIK_TRY(lexer.next());
      return Expr::initBoolean(false, loc);
    case tk::num(tk::kw_true):
      TOLVIK_TRY(lexer.next());
      return Expr::initBoolean(true, loc);
    case tk::num(tk::kw_null):
      TOLVIK_TRY(lexer.next());
      return Expr::init(ExprTag::e_null, loc);
    case tk::num(tk::kw_this):
      TOLVIK_TRY(lexer.next());
      return Expr::init(ExprTag::e_this, loc);
    case tk::num(tk::kw_function):
      return parseFnExpr(loc, false, Range::none());
    case tk::num(tk::kw_class):
      return parseClassExpr(loc);
    case tk::num(tk::kw_import):
      TOLVIK_TRY(lexer.next());
      return parseImportExpr(loc, level);
    case tk::num(tk::kw_new):
      return parseNewExpr(loc, flags);
    case tk::num(tk::kw_super): {
      Range range = tokenRange();
      TOLVIK_TRY(lexer.next());
      // The word needs a property access or a call after it. A call is allowed only where the
      // function context permits it, and not as the target of `new`, which is read at
      // Level::member. The error does not stop the parse.
      bool ok = lexer.token == tk::dot || lexer.token == tk::open_bracket ||
                (lexer.token == tk::open_paren && level < Level::call && fn_ctx.allows_super_call);
      if (!ok) addRangeError(range, "Unexpected \"super\"");
      return e(E::Super{}, loc);
    }
    case tk::num(tk::private_identifier): {
      // Outside a member access a private name can only be the left side of `in`, as in #x in obj.
      // It is therefore refused where private names or the operator are not allowed.
      if (!allow_private_identifiers || !allow_in) {
        lexer.unexpected();
        return Error::SyntaxError;
      }
      std::string_view name = lexer.identifier;
      TOLVIK_TRY(lexer.next());
      // The operator is only checked for and not consumed; the suffix loop takes it and builds the
      // binary expression.
      if (lexer.token != tk::kw_in) TOLVIK_TRY(lexer.expected(tk::kw_in));
      return e(E::PrivateIdentifier{storeNameInRef(name)}, loc);
    }
    case tk::num(tk::identifier):
      return parseIdentifierExpr(level, errors);
    case tk::num(tk::lt):
      return parseLessThanPrefix(loc, level, errors, flags);
    default:
      lexer.unexpected();
      return Error::SyntaxError;
  }
}

template <bool TS, bool JSX, bool SCAN>
Result<Expr> NewParser<TS, JSX, SCAN>::parseSingleParamArrow(ast::Ref ref, Loc loc) {
  List<G::Arg> args;
  G::Arg arg;
  arg.binding = b(B::Identifier{ref}, loc);
  args.append(allocator, arg);
  // The parameter scope is open while the body is read and is closed before the result is checked,
  // so the scope stack stays balanced when the body fails. The lexer stands at the arrow on entry.
  auto scope = pushScopeForParsePass(ScopeKind::function_args, loc);
  TOLVIK_TRY(scope);
  auto arrow = parseArrowBody(args, FunctionParseContext{});
  popScope();
  TOLVIK_TRY(arrow);
  return e(*arrow, loc);
}

template <bool TS, bool JSX, bool SCAN>
Result<Expr> NewParser<TS, JSX, SCAN>::parseFiveLetterIdentifierExpr(Level level) {
  Loc loc = tokenLoc();
  Range range = tokenRange();
  std::string_view name = lexer.identifier;
  std::string_view raw_text = raw();
  TOLVIK_TRY(lexer.next());
  if (name == "await") {
    switch (fn_ctx.await_mode) {
      case KeywordMode::forbidden:
        // After this error the word is treated as a plain name below, so the parse goes on. The
        // escaped form leaves the switch the same way.
        addRangeError(range, "The keyword \"await\" cannot be used here.");
        break;
      case KeywordMode::as_expression: {
        if (raw_text != name) {
          addRangeError(range, "The keyword \"await\" cannot be escaped.");
          break;
        }
        if (fn_ctx.is_top_level) top_level_await_keyword = range;
        // The word may stand inside parentheses that later prove to be arrow parameters, where it
        // is not allowed. Its range is kept so that the decision can be made once that is known.
        if (fn_ctx.arrow_arg_errors) fn_ctx.arrow_arg_errors->await_range = range;
        auto value = parseExpr(Level::prefix);
        TOLVIK_TRY(value);
        // An await counts as a unary operator here, so await a ** b is refused like -a ** b.
        if (lexer.token == tk::star_star) {
          lexer.unexpected();
          return Error::SyntaxError;
        }
        return e(E::Await{*value}, loc);
      }
      case KeywordMode::as_identifier:
        break;
    }
  } else if (name == "yield") {
    switch (fn_ctx.yield_mode) {
      case KeywordMode::as_expression:
        if (raw_text != name) {
          addRangeError(range, "The keyword \"yield\" cannot be escaped");
          break;
        }
        // A yield binds as loosely as an assignment, so a + yield b needs parentheses. The error
        // is logged and the expression is still read.
        if (level > Level::assign) addRangeError(range, "Cannot use a \"yield\" here without parentheses");
        if (fn_ctx.arrow_arg_errors) fn_ctx.arrow_arg_errors->yield_range = range;
        return parseYieldExpr(loc);
      case KeywordMode::forbidden:
        addRangeError(range, "The keyword \"yield\" cannot be used here");
        break;
      case KeywordMode::as_identifier: {
        tk::T n = lexer.token;
        // Here the word is a name, and a name directly followed by an operand on the same line
        // cannot be valid. It looks like a yield written outside a generator, so the message says
        // so. A newline makes the operand a new statement.
        if (!lexer.has_newline_before &&
            (n == tk::identifier || n == tk::numeric_literal || n == tk::string_literal ||
             n == tk::big_integer_literal || n == tk::kw_true || n == tk::kw_false || n == tk::kw_null)) {
          addRangeError(range, "Cannot use \"yield\" outside a generator function");
        }
        break;
      }
    }
  } else if (name == "async" && raw_text == "async") {
    // Only the unescaped word can begin an async function. An escaped one goes on as a plain name.
    return parseAsyncPrefixExpr(range, level);
  }

  ast::Ref ref = storeNameInRef(name);
  if (level <= Level::assign && lexer.token == tk::arrow) return parseSingleParamArrow(ref, loc);
  return e(E::Identifier{ref}, loc);
}

// These report from helpers of their own: the callers' frames stack up in
// every nested expression.
template <bool TS, bool JSX, bool SCAN>
[[gnu::noinline]] void NewParser<TS, JSX, SCAN>::checkRegExp(std::string_view literal, Loc loc) {
  // The helper returns an offset within the literal, so the literal's own start is added: a bad
  // escape at offset 1 in an expression that starts at 10 is reported at 11.
  if (auto bad = invalidUnicodeEscapeInRegExp(literal))
    addRangeError(Range{Loc{loc.start + static_cast<int32_t>(*bad)}, 0}, "Invalid Unicode escape in regular expression");
}

template <bool TS, bool JSX, bool SCAN>
[[gnu::noinline]] void NewParser<TS, JSX, SCAN>::reportNewTargetOutsideFunction(Range range) {
  addRangeError(range, "Cannot use \"new.target\" here");
}

template <bool TS, bool JSX, bool SCAN>
[[gnu::noinline]] void NewParser<TS, JSX, SCAN>::reportStrictFeature(StrictModeFeature feature, Range range) {
  markStrictModeFeature(feature, range, "");
}

// A class is strict code, its name included.
template <bool TS, bool JSX, bool SCAN>
void NewParser<TS, JSX, SCAN>::checkClassName(std::string_view name) {
  // The range reported is that of the current token, so this has to be called before the lexer
  // moves past the name.
  if (name == "eval" || name == "arguments")
    addRangeError(tokenRange(), fmt::format("Cannot use \"{}\" as an identifier here", name));
}

// A template after a++ would tag the update expression, which the grammar
// does not allow (a++`x` is not (a++)`x`).
template <bool TS, bool JSX, bool SCAN>
[[gnu::noinline]] Status NewParser<TS, JSX, SCAN>::forbidTagAfterUpdate(Expr left) {
  if (auto* u = left.getIf<E::Unary>(); u && (u->op == OpCode::post_increment || u->op == OpCode::post_decrement)) {
    lexer.unexpected();
    return Error::SyntaxError;
  }
  return {};
}

template <bool TS, bool JSX, bool SCAN>
Result<Expr> NewParser<TS, JSX, SCAN>::parseYieldExpr(Loc loc) {
  bool is_star = false;
  if (lexer.token == tk::star) {
    // Unlike a missing value, a star on the next line cannot be read as a separate statement, so
    // it is an error.
    if (lexer.has_newline_before) {
      lexer.unexpected();
      return Error::SyntaxError;
    }
    TOLVIK_TRY(lexer.next());
    is_star = true;
  }
  E::Yield rec;
  rec.is_star = is_star;
  tk::T t = lexer.token;
  // A yield may stand without a value before a closing token, a separator or a newline. After a
  // star a newline does not end it, because the operand is required.
  bool no_value = t == tk::close_brace || t == tk::close_bracket || t == tk::close_paren || t == tk::colon ||
                  t == tk::comma || t == tk::semicolon || (!is_star && lexer.has_newline_before);
  if (no_value && is_star) {
    // yield* delegates to an operand it must have.
    lexer.unexpected();
    return Error::SyntaxError;
  }
  if (!no_value) {
    // At this level a comma is not taken, so yield a, b yields a and leaves b to the enclosing
    // expression.
    auto value = parseExpr(Level::yield);
    TOLVIK_TRY(value);
    rec.value = *value;
  }
  return e(rec, loc);
}

template <bool TS, bool JSX, bool SCAN>
Result<Expr> NewParser<TS, JSX, SCAN>::parseAsyncPrefixExpr(Range async_range, Level level) {
  Loc loc = async_range.loc;
  // A newline after the word makes it a plain name: `async` followed by a function on the next
  // line is two statements. Everything that starts an async function is therefore inside this
  // condition.
  if (!lexer.has_newline_before) {
    if (lexer.token == tk::kw_function) return parseFnExpr(loc, true, async_range);
    // For new async(x) the target is read at Level::member, so the word stays a plain name and the
    // parentheses are left to `new`.
    if (level < Level::member) {
      // In async => x the word is the parameter itself, and the arrow function is not an async
      // one. The name is taken from the source, where the unescaped word is five characters long.
      if (lexer.token == tk::arrow && level <= Level::assign)
        return parseSingleParamArrow(storeNameInRef(source.contents.substr(loc.start, 5)), loc);
      if constexpr (TS) {
        if (lexer.token == tk::lt) {
          // Whether the token opens type parameters, as in async <T>(x) => x, is known only after
          // trying. The lexer is copied so that async < b can be read again as a comparison.
          js_lexer::Lexer saved = lexer;
          bool old_lookahead = lexer.lookahead;
          lexer.lookahead = true;
          Status skipped = skipTypeScriptTypeParameters();
          if (skipped.ok() && lexer.token == tk::open_paren) {
            lexer.lookahead = old_lookahead;
            TOLVIK_TRY(lexer.next());
            return parseParenExpr(loc, level, ParenExprOptions{async_range, true, false});
          }
          // Running out of memory says nothing about the syntax, so it is passed on and not taken
          // as a failed guess.
          if (!skipped.ok() && skipped.error() == Error::OutOfMemory) return Error::OutOfMemory;
          lexer = saved;
          lexer.lookahead = old_lookahead;
        }
      }
      if (lexer.token == tk::open_paren) {
        TOLVIK_TRY(lexer.next());
        return parseParenExpr(loc, level, ParenExprOptions{async_range, true, false});
      }
      if (lexer.token == tk::identifier && level <= Level::assign) {
        ast::Ref ref = storeNameInRef(lexer.identifier);
        List<G::Arg> args;
        G::Arg arg;
        arg.binding = b(B::Identifier{ref}, loc);
        args.append(allocator, arg);
        TOLVIK_TRY(lexer.next());
        auto scope = pushScopeForParsePass(ScopeKind::function_args, loc);
        TOLVIK_TRY(scope);
        FunctionParseContext ctx;
        // The body must read await as an operator, so the mode is set before parseArrowBody runs.
        // The is_async flag on the result is set afterwards and would come too late for that.
        ctx.await_mode = KeywordMode::as_expression;
        auto arrow = parseArrowBody(args, ctx);
        popScope();
        TOLVIK_TRY(arrow);
        arrow->is_async = true;
        return e(*arrow, loc);
      }
    }
  }
  return e(E::Identifier{storeNameInRef(source.contents.substr(loc.start, 5))}, loc);
}

template <bool TS, bool JSX, bool SCAN>
Result<Expr> NewParser<TS, JSX, SCAN>::parseNewExpr(Loc loc, uint8_t flags) {
  TOLVIK_TRY(lexer.next());
  if (lexer.token == tk::dot) {
    TOLVIK_TRY(lexer.next());
    // The raw text is compared, so an escaped spelling of target is refused.
    if (!(lexer.token == tk::identifier && raw() == "target")) {
      lexer.unexpected();
      return Error::SyntaxError;
    }
    // The range runs from the start of `new` to the end of target, which is still the current
    // token. The node is built all the same.
    if (new_target_depth == 0) reportNewTargetOutsideFunction(Range{loc, lexer.range().end() - loc.start});
    TOLVIK_TRY(lexer.next());
    return Expr::init(ExprTag::e_new_target, loc);
  }
  // Level::member lets the target take property accesses but no call: in new a.b(c) the target is
  // a.b, and the arguments are read below.
  auto target = parseExprCommon(Level::member, nullptr, flags);
  TOLVIK_TRY(target);
  if constexpr (TS) {
    if (lexer.token == tk::bang && !lexer.has_newline_before) TOLVIK_TRY(lexer.next());
    if (tk::isLessThanFamily(lexer.token)) {
      // The result does not matter beyond an error: type arguments, as in new Map<K, V>(), are
      // skipped, and otherwise the token is left for the caller's suffix loop.
      auto skipped = trySkipTypeScriptTypeArgumentsWithBacktracking();
      TOLVIK_TRY(skipped);
    }
  }
  E::New rec;
  rec.target = *target;
  // The argument list is optional, so new A leaves args empty.
  if (lexer.token == tk::open_paren) {
    auto args = parseCallArgs();
    TOLVIK_TRY(args);
    rec.args = *args;
  }
  return e(rec, loc);
}

template <bool TS, bool JSX, bool SCAN>
Result<Expr> NewParser<TS, JSX, SCAN>::parseClassExpr(Loc loc) {
  Range class_range = tokenRange();
  TOLVIK_TRY(lexer.next());
  // The name of a class expression is visible only within the class, so it gets a scope of its
  // own, opened before the name's symbol is made and closed before the result is checked.
  auto scope = pushScopeForParsePass(ScopeKind::class_name, loc);
  TOLVIK_TRY(scope);
  std::optional<LocRef> name;
  // A class is strict code, so reserved words such as implements are not names. In TypeScript this
  // also lets class implements I {} be read as an unnamed class.
  if (lexer.token == tk::identifier && !js_lexer_tables::isStrictModeReservedWord(lexer.identifier)) {
    checkClassName(lexer.identifier);
    name = LocRef{tokenLoc(), newSymbol(SymbolKind::other, lexer.identifier)};
    TOLVIK_TRY(lexer.next());
  }
  if constexpr (TS) TOLVIK_TRY(skipTypeScriptTypeParameters());
  auto cls = parseClass(class_range, name, ClassOptions{});
  popScope();
  TOLVIK_TRY(cls);
  return e(*cls, loc);
}

template <bool TS, bool JSX, bool SCAN>
Result<Expr> NewParser<TS, JSX, SCAN>::parseLessThanPrefix(Loc loc, Level level, PendingExprErrors* errors,
                                                           uint8_t flags) {
  // The template flags pick one of the four readings at compile time, so each parser contains only
  // its own branch.
  if constexpr (!TS && !JSX) {
    (void)loc, (void)level, (void)errors, (void)flags;
    lexer.unexpected();
    return Error::SyntaxError;
  } else if constexpr (JSX && !TS) {
    (void)level, (void)errors, (void)flags;
    TOLVIK_TRY(lexer.nextInsideJSXElement());
    auto element = parseJSXElement(loc);
    TOLVIK_TRY(element);
    // The token after the element is read by the ordinary rules, since the element itself was read
    // by those for JSX.
    TOLVIK_TRY(lexer.next());
    return *element;
  } else if constexpr (TS && !JSX) {
    // A generic arrow function, or a cast that leaves only the value.
    js_lexer::Lexer saved = lexer;
    bool old_lookahead = lexer.lookahead;
    lexer.lookahead = true;
    Status params = skipTypeScriptTypeParameters();
    // Both <T>(x) => x and the cast <T>(x) arrive here, and parseParenExpr tells them apart. The
    // parenthesis is consumed first, as that method expects.
    if (params.ok() && lexer.token == tk::open_paren) {
      lexer.lookahead = old_lookahead;
      TOLVIK_TRY(lexer.expect(tk::open_paren));
      return parseParenExpr(loc, level, ParenExprOptions{});
    }
    if (!params.ok() && params.error() == Error::OutOfMemory) return Error::OutOfMemory;
    // The guess failed, so the lexer goes back to the opening bracket and the same text is read
    // again as a cast.
    lexer = saved;
    lexer.lookahead = old_lookahead;
    // Casts nest (<T><U>x) without passing through parseExprCommon.
    DepthGuard guard(*this);
    TOLVIK_TRY(guard.status());
    TOLVIK_TRY(lexer.expectLessThan());
    TOLVIK_TRY(skipTypeScriptType(Level::lowest));
    TOLVIK_TRY(lexer.expectGreaterThan());
    // Only the operand is returned, so the cast leaves no trace: in <number>require('x') the
    // result here is the name require, and the caller's suffix loop adds the call.
    return _parsePrefix(level, errors, flags);
  } else {
    (void)errors, (void)flags;
    // TypeScript with JSX: a type parameter list is told from an element by
    // the tokens after the first name.
    js_lexer::Lexer saved = lexer;
    // The text is an element unless the lookahead proves otherwise, so <T>(x) is read as JSX here.
    // A type parameter list must show a comma, as in <T,>, or a constraint.
    bool is_jsx = true;
    TOLVIK_TRY(lexer.next());
    if (lexer.token == tk::identifier) {
      TOLVIK_TRY(lexer.next());
      if (lexer.token == tk::comma) {
        is_jsx = false;
      } else if (lexer.token == tk::kw_extends) {
        TOLVIK_TRY(lexer.next());
        // After the word extends, an equals sign or a closing bracket means an attribute of that
        // name, as in <T extends>. Anything else, as in <T extends U>, is a constraint.
        is_jsx = lexer.token == tk::eq || lexer.token == tk::gt;
      }
    }
    // The lookahead has read up to three tokens, and both branches below start again at the
    // opening bracket.
    lexer = saved;
    if (is_jsx) {
      TOLVIK_TRY(lexer.nextInsideJSXElement());
      auto element = parseJSXElement(loc);
      TOLVIK_TRY(element);
      TOLVIK_TRY(lexer.next());
      return *element;
    }
    TOLVIK_TRY(skipTypeScriptTypeParameters());
    TOLVIK_TRY(lexer.expect(tk::open_paren));
    return parseParenExpr(loc, level, ParenExprOptions{Range::none(), false, true});
  }
}

template <bool TS, bool JSX, bool SCAN>
bool NewParser<TS, JSX, SCAN>::willNeedBindingPattern() {
  // The token after a literal tells whether it was a pattern: an equals sign always does, while
  // `in` and `of` do so only in a for header, which is recognised by allow_in being false. The
  // flag must therefore have its outer value when this is called.
  switch (tk::num(lexer.token)) {
    case tk::num(tk::eq):
      return true;
    case tk::num(tk::kw_in):
      return !allow_in;
    case tk::num(tk::identifier):
      return !allow_in && raw() == "of";
    default:
      return false;
  }
}

template <bool TS, bool JSX, bool SCAN>
Result<Expr> NewParser<TS, JSX, SCAN>::parseObjectLiteral(Loc loc, PendingExprErrors* errors) {
  TOLVIK_TRY(lexer.next());
  bool is_single_line = !lexer.has_newline_before;
  // Errors are gathered per literal, since each one is judged on its own by the token that follows
  // it.
  PendingExprErrors self_errors;
  bool old_allow_in = allow_in;
  allow_in = true;
  // A comma after a spread is fine in a value, but in a pattern the rest element must be last. The
  // place is kept for a later report.
  std::optional<Loc> comma_after_spread;
  // The elements are gathered in a scratch buffer of the parser, and toList makes the final list
  // once their number is known.
  ScratchList<G::Property> properties(scratch.properties);
  while (lexer.token != tk::close_brace) {
    if (lexer.token == tk::dot_dot_dot) {
      TOLVIK_TRY(lexer.next());
      auto value = parseExpr(Level::comma);
      if (!value.ok()) {
        allow_in = old_allow_in;
        return value.error();
      }
      G::Property property;
      property.kind = G::Property::Kind::spread;
      property.value = *value;
      properties.push_back(property);
      if (lexer.token == tk::comma) comma_after_spread = tokenLoc();
    } else {
      auto property = parseProperty(G::Property::Kind::normal, MemberOptions{}, &self_errors);
      if (!property.ok()) {
        allow_in = old_allow_in;
        return property.error();
      }
      // parseProperty can succeed without giving a property, in which case nothing is added.
      if (*property) properties.push_back(**property);
    }
    // Without a comma the list must be over. If something else follows, the expect in
    // finishLiteral reports it.
    if (lexer.token != tk::comma) break;
    if (lexer.has_newline_before) is_single_line = false;
    TOLVIK_TRY(lexer.next());
    if (lexer.has_newline_before) is_single_line = false;
  }
  TOLVIK_TRY(finishLiteral(tk::close_brace, is_single_line, old_allow_in, self_errors, errors));
  E::Object object;
  object.properties = toList(properties);
  object.comma_after_spread = comma_after_spread;
  object.is_single_line = is_single_line;
  return e(object, loc);
}

template <bool TS, bool JSX, bool SCAN>
Status NewParser<TS, JSX, SCAN>::finishLiteral(tk::T close, bool& is_single_line, bool old_allow_in,
                                               const PendingExprErrors& self_errors, PendingExprErrors* errors) {
  // The closing bracket of an object or array literal; the errors the
  // literal held back are logged now, or handed to the enclosing list when
  // it may still turn out to be a pattern.
  if (lexer.has_newline_before) is_single_line = false;
  Status closed = lexer.expect(close);
  // The outer setting is restored before the status is checked and before willNeedBindingPattern
  // reads it. In the wrong order the header for ({a = 1} of list) would not be recognised as
  // holding a pattern.
  allow_in = old_allow_in;
  TOLVIK_TRY(closed);
  // If a pattern follows, the held-back errors are dropped: ({a = 1} = b) is valid, while ({a =
  // 1}) on its own is reported.
  if (!willNeedBindingPattern()) {
    if (errors == nullptr) {
      logExprErrors(self_errors);
    } else {
      // The literal sits in a list that may itself become a pattern, as {a = 1} does in [{a = 1}]
      // = b, so the decision passes to that list.
      self_errors.mergeInto(*errors);
    }
  }
  return {};
}

template <bool TS, bool JSX, bool SCAN>
Result<Expr> NewParser<TS, JSX, SCAN>::parseArrayLiteral(Loc loc, PendingExprErrors* errors) {
  TOLVIK_TRY(lexer.next());
  bool is_single_line = !lexer.has_newline_before;
  PendingExprErrors self_errors;
  bool old_allow_in = allow_in;
  allow_in = true;
  ScratchList<Expr> items(scratch.exprs);
  std::optional<Loc> comma_after_spread;
  while (lexer.token != tk::close_bracket) {
    // A comma where an item should start is a hole. For [a,,b] this gives a, a missing item and b,
    // whereas in [a,] the loop ends at the bracket and no hole is added.
    if (lexer.token == tk::comma) {
      items.push_back(Expr::init(ExprTag::e_missing, tokenLoc()));
    } else if (lexer.token == tk::dot_dot_dot) {
      Loc spread_loc = tokenLoc();
      TOLVIK_TRY(lexer.next());
      auto value = parseExprCommon(Level::comma, &self_errors, expr_flags_none);
      if (!value.ok()) {
        allow_in = old_allow_in;
        return value.error();
      }
      items.push_back(e(E::Spread{*value}, spread_loc));
      // Recorded like the object literal's, so that a pattern reports it.
      if (lexer.token == tk::comma) comma_after_spread = tokenLoc();
    } else {
      // The shared record is passed down so that a nested literal hands its errors to this one
      // instead of logging them.
      auto value = parseExprCommon(Level::comma, &self_errors, expr_flags_none);
      if (!value.ok()) {
        allow_in = old_allow_in;
        return value.error();
      }
      items.push_back(*value);
    }
    if (lexer.token != tk::comma) break;
    if (lexer.has_newline_before) is_single_line = false;
    TOLVIK_TRY(lexer.next());
    if (lexer.has_newline_before) is_single_line = false;
  }
  TOLVIK_TRY(finishLiteral(tk::close_bracket, is_single_line, old_allow_in, self_errors, errors));
  E::Array array;
  array.items = toList(items);
  array.comma_after_spread = comma_after_spread;
  array.is_single_line = is_single_line;
  return e(array, loc);
}

// The member templates are defined in this source file, so other files can link to them only if
// they are instantiated here, after all the definitions.
TOLVIK_INSTANTIATE_PARSER

}  // namespace tolvik::js_parser
