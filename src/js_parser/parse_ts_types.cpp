// Skipping TypeScript types. Nothing of a type is kept: the routines only move
// the lexer past it, trying alternatives with a saved lexer where TypeScript
// and JavaScript read the same tokens differently.
#include <bit>
#include <cstring>

#include "js_parser/parser.h"

namespace tolvik::js_parser {

namespace {

// How a name at the start of a type is treated. A word of kind none is an ordinary type name and
// may have type arguments, and a primitive may not. A prefix word is followed by an operand type.
// The other three act as special words only with the right token after them and are plain names
// otherwise.
enum class TypeWord : uint8_t { none, primitive, prefix, unique, abstract, asserts };

// The identifier token's text when it is written without escapes, else
// empty: an escape makes the source text longer than the name, and a word
// spelled with one is never one of TypeScript's words here (they compare
// the source text).
[[gnu::always_inline]] inline std::string_view plainWord(const js_lexer::Lexer& lexer) {
  return lexer.end - lexer.start == lexer.identifier.size() ? lexer.identifier : std::string_view{};
}

// Whether the identifier token is the word, as written in the source.
template <size_t N>
[[gnu::always_inline]] inline bool isWord(const js_lexer::Lexer& lexer, const char (&word)[N]) {
  // N counts the terminating zero of the literal, so "is" has N = 3 and must match two bytes.
  // Comparing the source length as well as the name's length is what turns away an escaped
  // spelling.
  if (lexer.token != tk::identifier || lexer.end - lexer.start != N - 1) return false;
  std::string_view w = lexer.identifier;
  if (w.size() != N - 1) return false;
  for (size_t i = 0; i + 1 < N; i++)
    if (w[i] != word[i]) return false;
  return true;
}

// Up to eight bytes of a word in one integer, the first byte lowest, so
// that a word compares with each candidate of its length at once.
template <size_t N>
uint64_t packed(const char* p) {
  // Exactly N bytes are read from p, so the caller must already know that the word has at least
  // that length. Both branches put the first byte lowest, so the result agrees with word() on
  // machines of either byte order.
  uint64_t v = 0;
  if constexpr (std::endian::native == std::endian::little) {
    std::memcpy(&v, p, N);
  } else {
    for (size_t i = 0; i < N; i++) v |= uint64_t{static_cast<unsigned char>(p[i])} << (8 * i);
  }
  return v;
}
template <size_t N>
constexpr uint64_t word(const char (&w)[N]) {
  // This is the compile-time partner of packed. "any" has the bytes 61, 6e and 79 in hexadecimal
  // and gives 0x796e61. A word may have at most eight letters, since a ninth would be shifted out
  // of the 64 bits.
  uint64_t v = 0;
  for (size_t i = 0; i + 1 < N; i++) v |= uint64_t{static_cast<unsigned char>(w[i])} << (8 * i);
  return v;
}

[[gnu::always_inline]] inline TypeWord typeWord(std::string_view w) {
  const char* p = w.data();
  // Choosing by length first keeps the reads in packed within the word and leaves few candidates
  // to compare. An empty view, as plainWord gives for an escaped word, matches no case and ends as
  // none.
  switch (w.size()) {
    case 3:
      if (packed<3>(p) == word("any")) return TypeWord::primitive;
      break;
    case 5: {
      const uint64_t v = packed<5>(p);
      if (v == word("never")) return TypeWord::primitive;
      if (v == word("keyof") || v == word("infer")) return TypeWord::prefix;
      break;
    }
    case 6: {
      const uint64_t v = packed<6>(p);
      if (v == word("object") || v == word("number") || v == word("string") || v == word("bigint") ||
          v == word("symbol"))
        return TypeWord::primitive;
      if (v == word("unique")) return TypeWord::unique;
      break;
    }
    case 7: {
      const uint64_t v = packed<7>(p);
      if (v == word("unknown") || v == word("boolean")) return TypeWord::primitive;
      if (v == word("asserts")) return TypeWord::asserts;
      break;
    }
    case 8: {
      const uint64_t v = packed<8>(p);
      if (v == word("readonly")) return TypeWord::prefix;
      if (v == word("abstract")) return TypeWord::abstract;
      break;
    }
    case 9:
      // Nine letters do not fit in one integer, so the first eight are compared at once and the
      // last by itself.
      if (packed<8>(p) == word("undefine") && p[8] == 'd') return TypeWord::primitive;
      break;
    default:
      break;
  }
  return TypeWord::none;
}

// Tokens that may follow the type arguments of an expression such as f<T>(x).
constexpr uint64_t followBits() {
  uint64_t bits = 0;
  // These are token numbers as tk::num gives them, not names. Renumbering the tokens would change
  // the set without a compile error, so the two have to be kept in step.
  for (int b : {0, 3, 7, 10, 11, 15, 16, 17, 18, 19, 20, 21, 23, 25, 26, 29, 30, 42, 46, 48, 49})
    bits |= uint64_t{1} << b;
  return bits;
}
constexpr uint64_t kFollowAfterTypeArgs = followBits();

bool inFollowSet(tk::T t) {
  uint8_t n = tk::num(t);
  // The range test comes first because a shift by 64 or more is undefined; a token with such a
  // number is simply not in the set.
  return n < 64 && ((kFollowAfterTypeArgs >> n) & 1);
}

// Used to tell whether the token after ">" could be the right operand of a comparison. Plus and
// minus are missing because canFollowTypeArguments deals with them before it asks.
bool startsExpression(tk::T t) {
  switch (tk::num(t)) {
    case tk::num(tk::identifier): case tk::num(tk::escaped_keyword): case tk::num(tk::private_identifier):
    case tk::num(tk::numeric_literal): case tk::num(tk::string_literal): case tk::num(tk::big_integer_literal):
    case tk::num(tk::no_substitution_template): case tk::num(tk::template_head):
    case tk::num(tk::open_paren): case tk::num(tk::open_bracket): case tk::num(tk::open_brace):
    case tk::num(tk::bang): case tk::num(tk::tilde): case tk::num(tk::plus_plus): case tk::num(tk::minus_minus):
    case tk::num(tk::slash): case tk::num(tk::slash_eq): case tk::num(tk::lt): case tk::num(tk::at):
    case tk::num(tk::kw_this): case tk::num(tk::kw_super): case tk::num(tk::kw_null): case tk::num(tk::kw_true):
    case tk::num(tk::kw_false): case tk::num(tk::kw_function): case tk::num(tk::kw_class): case tk::num(tk::kw_new):
    case tk::num(tk::kw_delete): case tk::num(tk::kw_void): case tk::num(tk::kw_typeof): case tk::num(tk::kw_import):
      return true;
    default:
      return false;
  }
}

// Whether type arguments just skipped in an expression stand: the tokens of
// the fixed follow set, and (instantiation expressions such as f<T>) any
// token on a new line or one that cannot start an expression, except those
// that would make "<" and ">" comparisons or shifts.
bool canFollowTypeArguments(tk::T t, bool newline_before) {
  if (inFollowSet(t)) return true;
  // This comes before the newline test, so a line break does not help these four tokens: f<T>
  // followed by a new line and "- x" is still read as comparisons.
  if (t == tk::lt || t == tk::gt || t == tk::plus || t == tk::minus) return false;
  // In x = f<T>; the semicolon cannot start an expression, so the arguments stand. In a < b > c
  // the c can, and without a line break before it the arguments are given up.
  return newline_before || !startsExpression(t);
}

// Tokens after a plain name that may carry the type on: "is", type
// arguments and the suffix operators. Any other token ends the type there.
constexpr uint64_t continueBits() {
  uint64_t bits = 0;
  // The longer tokens that begin with "<" are listed because type arguments may start with the
  // first character of one, as in A<<T>(x: T) => T>, where the lexer first sees "<<".
  for (tk::T t : {tk::amp, tk::bar, tk::dot, tk::bang, tk::open_bracket, tk::lt, tk::lt_eq, tk::lt_lt, tk::lt_lt_eq})
    bits |= uint64_t{1} << tk::num(t);
  return bits;
}
constexpr uint64_t kContinueAfterName = continueBits();

[[gnu::always_inline]] inline bool mayContinueAfterName(tk::T t) {
  const uint8_t n = tk::num(t);
  // The mask covers numbers below 64, and identifier and extends are compared only above that.
  // Both must therefore keep numbers of 64 or more; with a smaller one they would be looked up in
  // the mask, which does not hold them.
  return n < 64 ? ((kContinueAfterName >> n) & 1) != 0 : t == tk::identifier || t == tk::kw_extends;
}

}  // namespace

// level is the binding strength of the operator to the left. The skip stops before an operator
// that binds no tighter, which is then left to the caller.
template <bool TS, bool JSX, bool SCAN>
Status NewParser<TS, JSX, SCAN>::skipTypeScriptType(Level level) {
  return skipTypeScriptTypeWithOpts(level, false);
}

// The flag allows the form asserts x, which means something only in a return type. Elsewhere
// asserts is an ordinary type name.
template <bool TS, bool JSX, bool SCAN>
Status NewParser<TS, JSX, SCAN>::skipTypescriptReturnType() {
  return skipTypeScriptTypeWithOpts(Level::lowest, true);
}

// Most types are one plain name (A, string) that a comma, a bracket or an
// "=" ends: those are skipped here, without the nesting guard and the many
// forms of the full routine; the depth test keeps its limit exact.
template <bool TS, bool JSX, bool SCAN>
Status NewParser<TS, JSX, SCAN>::skipTypeScriptTypeWithOpts(Level level, bool is_return_type) {
  // At the depth limit the short way is not taken, so the guard in the full routine reports the
  // error just as it does for any other type.
  if (lexer.token == tk::identifier && depth < stack_check_depth) {
    // The word is sorted before the lexer moves, because plainWord looks at the current token.
    const TypeWord kind = typeWord(plainWord(lexer));
    // Words such as keyof, unique and asserts are left to the full routine with the lexer still on
    // them, since their meaning depends on what follows.
    if (kind == TypeWord::none || kind == TypeWord::primitive) {
      TOLVIK_TRY(lexer.next());
      // In let v: A = 1 the token after A is "=", which is not in the mask, and the type is
      // finished after one step.
      if (!mayContinueAfterName(lexer.token)) return {};
      return skipTypeScriptTypeAfterName(level, kind == TypeWord::none);
    }
  }
  return skipTypeScriptTypeFull(level, is_return_type);
}

// The rest of a type whose first name was just passed.
template <bool TS, bool JSX, bool SCAN>
Status NewParser<TS, JSX, SCAN>::skipTypeScriptTypeAfterName(Level level, bool check_type_args) {
  // The guard is needed from here on, since arguments and suffixes lead back into the type
  // routines. The return type flag is not passed along because asserts, the one word that needs
  // it, does not come this way.
  DepthGuard guard(*this);
  TOLVIK_TRY(guard.status());
  bool was_predicate = false;
  TOLVIK_TRY(skipTypeScriptTypeNameEnd(check_type_args, &was_predicate));
  // The type after is has already been read with its own suffixes, so the predicate ends here.
  if (was_predicate) return {};
  return skipTypeScriptTypeSuffix(level);
}

// What may follow a type's name: "is" and the rest of a type predicate
// (which then ends the type), or the name's type arguments.
template <bool TS, bool JSX, bool SCAN>
[[gnu::always_inline]] inline Status NewParser<TS, JSX, SCAN>::skipTypeScriptTypeNameEnd(bool check_type_args,
                                                                                       bool* was_predicate) {
  // A word is on a new line belongs to the next statement. The predicate x is string is accepted
  // wherever a type is read, not only in return types.
  if (isWord(lexer, "is") && !lexer.has_newline_before) {
    *was_predicate = true;
    TOLVIK_TRY(lexer.next());
    return skipTypeScriptType(Level::lowest);
  }
  // Most names have no arguments: the test is made here, not in a call.
  if (check_type_args && !lexer.has_newline_before && tk::isLessThanFamily(lexer.token)) {
    auto skipped = skipTypeScriptTypeArguments();
    TOLVIK_TRY(skipped);
  }
  return {};
}

// Reads every form of type in two parts. The loop handles the start: continue means that a leading
// token was passed and the type itself is still to come, break means that an operand is complete,
// and a return inside it ends the whole type. After a break the suffix routine takes the operators
// that follow.
template <bool TS, bool JSX, bool SCAN>
Status NewParser<TS, JSX, SCAN>::skipTypeScriptTypeFull(Level level, bool is_return_type) {
  DepthGuard guard(*this);
  TOLVIK_TRY(guard.status());
  // Prefix part.
  for (;;) {
    tk::T t = lexer.token;
    // Names come first: most types are one.
    if (t == tk::identifier) {
      TypeWord kind = typeWord(plainWord(lexer));
      bool check_type_args = true;
      if (kind == TypeWord::prefix) {
        // This has to be asked before the lexer moves off the word.
        bool is_infer = isWord(lexer, "infer");
        TOLVIK_TRY(lexer.next());
        // The operand binds tightly: in keyof A | B it ends before the bar, which the suffix
        // routine then takes for the whole type, while in keyof T[K] the index belongs to the
        // operand.
        TOLVIK_TRY(skipTypeScriptType(Level::prefix));
        // `infer E extends C` constrains E unless the "extends" begins a
        // conditional type (a "?" follows its type).
        if (is_infer && lexer.token == tk::kw_extends && !lexer.has_newline_before) {
          // The only way to tell the two readings apart is to try one. In infer U extends string ?
          // U : never a "?" follows string, so the lexer goes back and the suffix routine reads a
          // conditional type. In [infer U extends string] a bracket follows, so the constraint
          // stands and the lexer stays behind it.
          js_lexer::Lexer saved = lexer;
          bool old_lookahead = lexer.lookahead;
          lexer.lookahead = true;
          Status st = lexer.next();
          // Level::conditional keeps the tried type from taking a further extends, so that the "?"
          // looked for is seen right after it.
          if (st.ok()) st = skipTypeScriptType(Level::conditional);
          bool is_constraint = st.ok() && lexer.token != tk::question;
          // Running out of memory says nothing about the syntax, so it is passed on and not taken
          // as a failed attempt.
          if (!st.ok() && st.error() == Error::OutOfMemory) return Error::OutOfMemory;
          // When the constraint stands, the lexer is not copied back, so the flag must be reset by
          // hand.
          lexer.lookahead = old_lookahead;
          if (!is_constraint) lexer = saved;
        }
        break;
      }
      TOLVIK_TRY(lexer.next());
      if (kind == TypeWord::primitive) {
        // This is what makes any<number> an error: the "<" is not consumed and the caller meets
        // it.
        check_type_args = false;
      } else if (kind == TypeWord::unique) {
        // Without a name after it unique is itself a type name and may have type arguments.
        // Followed by the plain word symbol it forms the type unique symbol.
        if (lexer.token != tk::identifier) {
          if (!lexer.has_newline_before) {
            auto skipped = skipTypeScriptTypeArguments();
            TOLVIK_TRY(skipped);
          }
          break;
        }
        if (isWord(lexer, "symbol")) {
          TOLVIK_TRY(lexer.next());
          break;
        }
        TOLVIK_TRY(lexer.next());
      } else if (kind == TypeWord::abstract) {
        // For abstract new () => T the loop runs again and the branch for new reads the rest.
        // Without new the word is a plain type name and goes on below.
        if (lexer.token == tk::kw_new) continue;
      } else if (kind == TypeWord::asserts) {
        if (is_return_type && !lexer.has_newline_before) {
          if (lexer.token == tk::kw_this || lexer.token == tk::identifier) {
            // In asserts x is string only x is passed here; the name-end step below then finds is
            // and reads the type. When no such step follows, asserts x is complete by itself.
            TOLVIK_TRY(lexer.next());
          } else {
            // No parameter name follows, so asserts was an ordinary type name that may have
            // arguments.
            auto skipped = skipTypeScriptTypeArguments();
            TOLVIK_TRY(skipped);
            break;
          }
        }
      }
      bool was_predicate = false;
      TOLVIK_TRY(skipTypeScriptTypeNameEnd(check_type_args, &was_predicate));
      if (was_predicate) return {};
      break;
    }
    if (t == tk::numeric_literal || t == tk::string_literal || t == tk::big_integer_literal ||
        t == tk::no_substitution_template || t == tk::kw_const || t == tk::kw_false || t == tk::kw_null ||
        t == tk::kw_true || t == tk::kw_void) {
      TOLVIK_TRY(lexer.next());
      break;
    }
    if (t == tk::template_head) {
      // In `a${string}b` the head is passed, string is skipped, and the lexer then stands on a
      // plain "}". It must be scanned again from there, because the characters after the brace are
      // template text and not tokens. A middle piece repeats the loop, and the tail ends it.
      for (;;) {
        TOLVIK_TRY(lexer.next());
        TOLVIK_TRY(skipTypeScriptType(Level::lowest));
        if (lexer.token != tk::close_brace) TOLVIK_TRY(lexer.expected(tk::close_brace));
        TOLVIK_TRY(lexer.rescanCloseBraceAsTemplateToken());
        if (lexer.token == tk::template_tail) break;
      }
      TOLVIK_TRY(lexer.next());
      break;
    }
    if (t == tk::amp || t == tk::bar) {
      // A leading bar or ampersand, as in a union written with one alternative to a line, has no
      // operand before it and is passed over.
      TOLVIK_TRY(lexer.next());
      continue;
    }
    if (t == tk::lt) {
      TOLVIK_TRY(skipTypeScriptTypeParameters());
      TOLVIK_TRY(skipTypeScriptParenOrFnType());
      break;
    }
    if (t == tk::minus) {
      TOLVIK_TRY(lexer.next());
      // A minus is allowed only directly before a number or a big integer, as in -1.
      if (lexer.token == tk::big_integer_literal) {
        TOLVIK_TRY(lexer.next());
      } else {
        TOLVIK_TRY(lexer.expect(tk::numeric_literal));
      }
      break;
    }
    if (t == tk::open_brace) {
      TOLVIK_TRY(skipTypeScriptObjectType());
      break;
    }
    if (t == tk::open_bracket) {
      TOLVIK_TRY(lexer.next());
      for (;;) {
        // The bracket is tested on each round, so both [] and a comma before the closing bracket
        // are accepted.
        bool was_close = lexer.token == tk::close_bracket;
        if (lexer.token == tk::dot_dot_dot) TOLVIK_TRY(lexer.next());
        if (was_close) break;
        TOLVIK_TRY(skipTypeScriptType(Level::lowest));
        // A label is read as if it were a type. In [a: string, b?: number] the skip passes a, and
        // the colon shows that the real type is still to come; for b the question mark is passed
        // first.
        if (lexer.token == tk::question) TOLVIK_TRY(lexer.next());
        if (lexer.token == tk::colon) {
          TOLVIK_TRY(lexer.next());
          TOLVIK_TRY(skipTypeScriptType(Level::lowest));
        }
        if (lexer.token != tk::comma) break;
        TOLVIK_TRY(lexer.next());
      }
      TOLVIK_TRY(lexer.expect(tk::close_bracket));
      break;
    }
    if (t == tk::open_paren) {
      // A parenthesis opens either parameters or a type in parentheses, and only the arrow after
      // it decides. In (string | number)[] the parameter reading takes string as a name and fails
      // at the bar, so the lexer is back at "(" and the second form is read. The brackets are left
      // to the suffix routine.
      auto arrow = trySkipTypeScriptArrowArgsWithBacktracking();
      TOLVIK_TRY(arrow);
      if (*arrow) {
        TOLVIK_TRY(skipTypescriptReturnType());
      } else {
        TOLVIK_TRY(lexer.expect(tk::open_paren));
        TOLVIK_TRY(skipTypeScriptType(Level::lowest));
        TOLVIK_TRY(lexer.expect(tk::close_paren));
      }
      break;
    }
    if (t == tk::kw_import) {
      TOLVIK_TRY(lexer.next());
      TOLVIK_TRY(lexer.expect(tk::open_paren));
      TOLVIK_TRY(lexer.expect(tk::string_literal));
      TOLVIK_TRY(lexer.expect(tk::close_paren));
      // What follows, such as .Z<number>, is read by the suffix routine.
      break;
    }
    if (t == tk::kw_new) {
      TOLVIK_TRY(lexer.next());
      TOLVIK_TRY(skipTypeScriptTypeParameters());
      TOLVIK_TRY(skipTypeScriptParenOrFnType());
      break;
    }
    if (t == tk::kw_this) {
      TOLVIK_TRY(lexer.next());
      if (isWord(lexer, "is") && !lexer.has_newline_before) {
        TOLVIK_TRY(lexer.next());
        return skipTypeScriptType(Level::lowest);
      }
      break;
    }
    if (t == tk::kw_typeof) {
      TOLVIK_TRY(lexer.next());
      // For typeof import('x') the branch for import reads the rest.
      if (lexer.token == tk::kw_import) continue;
      if (!tk::isIdentifierOrKeyword(lexer.token)) TOLVIK_TRY(lexer.expected(tk::identifier));
      TOLVIK_TRY(lexer.next());
      while (lexer.token == tk::dot) {
        TOLVIK_TRY(lexer.next());
        if (!tk::isIdentifierOrKeyword(lexer.token)) TOLVIK_TRY(lexer.expected(tk::identifier));
        TOLVIK_TRY(lexer.next());
      }
      // `typeof f<T>`: the type of an instantiation expression.
      if (!lexer.has_newline_before) {
        auto skipped = skipTypeScriptTypeArguments();
        TOLVIK_TRY(skipped);
      }
      break;
    }
    lexer.unexpected();
    // Backtrack and not SyntaxError is returned because skipTypeScriptParenOrFnType tries its
    // second form only after the former.
    return Error::Backtrack;
  }
  return skipTypeScriptTypeSuffix(level);
}

// The operators after a type: "&", "|", qualified names, "!", arrays and
// indexed access, and conditional types.
template <bool TS, bool JSX, bool SCAN>
Status NewParser<TS, JSX, SCAN>::skipTypeScriptTypeSuffix(Level level) {
  // Take A | B & C[] at the lowest level. After A the bar is taken and the right side read at
  // bitwise_or. There B is followed by "&", which binds tighter, so it is taken too, and C[] is
  // read at bitwise_and. In A & B | C the right side stops at the bar instead and the outer loop
  // takes it.
  for (;;) {
    switch (tk::num(lexer.token)) {
      case tk::num(tk::amp):
        if (level >= Level::bitwise_and) return {};
        TOLVIK_TRY(lexer.next());
        TOLVIK_TRY(skipTypeScriptType(Level::bitwise_and));
        break;
      case tk::num(tk::bar):
        if (level >= Level::bitwise_or) return {};
        TOLVIK_TRY(lexer.next());
        TOLVIK_TRY(skipTypeScriptType(Level::bitwise_or));
        break;
      case tk::num(tk::dot):
        TOLVIK_TRY(lexer.next());
        if (!tk::isIdentifierOrKeyword(lexer.token)) TOLVIK_TRY(lexer.expect(tk::identifier));
        TOLVIK_TRY(lexer.next());
        if (tk::isLessThanFamily(lexer.token)) {
          TOLVIK_TRY(lexer.expectLessThan());
          for (;;) {
            TOLVIK_TRY(skipTypeScriptType(Level::lowest));
            if (lexer.token != tk::comma) break;
            TOLVIK_TRY(lexer.next());
          }
          TOLVIK_TRY(lexer.expectGreaterThan());
        }
        break;
      case tk::num(tk::bang):
        if (lexer.has_newline_before) return {};
        TOLVIK_TRY(lexer.next());
        break;
      case tk::num(tk::open_bracket):
        // After a line break the bracket starts a new statement, as in let a: T followed by [1].x
        // on the next line.
        if (lexer.has_newline_before) return {};
        TOLVIK_TRY(lexer.next());
        // Empty brackets make an array type; with a type between them they are an indexed access
        // such as T[K].
        if (lexer.token != tk::close_bracket) {
          TOLVIK_TRY(skipTypeScriptType(Level::lowest));
          if (lexer.token != tk::close_bracket) TOLVIK_TRY(lexer.expected(tk::close_bracket));
        }
        TOLVIK_TRY(lexer.next());
        break;
      case tk::num(tk::kw_extends):
        // The type after extends is read at Level::conditional, where this same test refuses
        // another extends, so the "?" belongs to this conditional. Both branches are read at the
        // lowest level and may be conditional types themselves.
        if (level >= Level::conditional || lexer.has_newline_before) return {};
        TOLVIK_TRY(lexer.next());
        TOLVIK_TRY(skipTypeScriptType(Level::conditional));
        TOLVIK_TRY(lexer.expect(tk::question));
        TOLVIK_TRY(skipTypeScriptType(Level::lowest));
        TOLVIK_TRY(lexer.expect(tk::colon));
        TOLVIK_TRY(skipTypeScriptType(Level::lowest));
        break;
      default:
        return {};
    }
  }
}

template <bool TS, bool JSX, bool SCAN>
Status NewParser<TS, JSX, SCAN>::skipTypeScriptTypeParameters() {
  // Without a "<" nothing happens, so callers use this wherever parameters are optional.
  if (lexer.token != tk::lt) return {};
  TOLVIK_TRY(lexer.next());
  for (;;) {
    // Variance and const modifiers before the name: <in T>, <out T>, <const T>.
    while ((lexer.token == tk::kw_const || lexer.token == tk::kw_in || isWord(lexer, "out"))) {
      // A modifier counts as one only if a name or another modifier follows. In <out T> the word
      // out is passed. In <out> the next token is ">", so the lexer returns and out is read as the
      // parameter's name.
      js_lexer::Lexer saved = lexer;
      TOLVIK_TRY(lexer.next());
      if (lexer.token != tk::identifier && lexer.token != tk::kw_in && lexer.token != tk::kw_const) {
        lexer = saved;
        break;
      }
    }
    TOLVIK_TRY(lexer.expect(tk::identifier));
    if (lexer.token == tk::kw_extends) {
      TOLVIK_TRY(lexer.next());
      TOLVIK_TRY(skipTypeScriptType(Level::lowest));
    }
    if (lexer.token == tk::eq) {
      TOLVIK_TRY(lexer.next());
      TOLVIK_TRY(skipTypeScriptType(Level::lowest));
    }
    if (lexer.token != tk::comma) break;
    TOLVIK_TRY(lexer.next());
    // This allows <T,>, the form that marks a generic arrow function in .tsx files.
    if (lexer.token == tk::gt) break;
  }
  return lexer.expectGreaterThan();
}

template <bool TS, bool JSX, bool SCAN>
Result<bool> NewParser<TS, JSX, SCAN>::skipTypeScriptTypeArguments() {
  // False means that no list was there and nothing moved, true that a whole list was passed. A
  // broken list is an error, since nothing is restored here;
  // trySkipTypeScriptTypeArgumentsWithBacktracking is the variant for expressions.
  if (!tk::isLessThanFamily(lexer.token)) return false;
  TOLVIK_TRY(lexer.expectLessThan());
  for (;;) {
    TOLVIK_TRY(skipTypeScriptType(Level::lowest));
    if (lexer.token != tk::comma) {
      // In Array<Array<number>> the inner list takes one ">" off the ">>" and leaves the other for
      // the outer list.
      TOLVIK_TRY(lexer.expectGreaterThan());
      return true;
    }
    TOLVIK_TRY(lexer.next());
  }
}

template <bool TS, bool JSX, bool SCAN>
Status NewParser<TS, JSX, SCAN>::skipTypeScriptObjectType() {
  // Each round reads one member: an optional key, a question mark or "!", type parameters, then a
  // type or a parameter list, and a separator. A member needs a key or parameters, which also
  // ensures that each round moves the lexer.
  TOLVIK_TRY(lexer.expect(tk::open_brace));
  for (;;) {
    if (lexer.token == tk::close_brace) return lexer.next();
    if (lexer.token == tk::minus || lexer.token == tk::plus) TOLVIK_TRY(lexer.next());
    bool has_key = false;
    // Modifiers and the key are passed alike, as many words as follow, so readonly x and new need
    // no cases of their own. A word that was only a modifier also sets has_key.
    while (tk::isIdentifierOrKeyword(lexer.token) || lexer.token == tk::numeric_literal ||
           lexer.token == tk::string_literal) {
      TOLVIK_TRY(lexer.next());
      has_key = true;
    }
    // Three forms share the bracket. In [K in keyof T as Foo] the key, its source and the renaming
    // are three types in a row; in [key: string] the name is skipped as a type before the colon; a
    // computed key is one type alone.
    if (lexer.token == tk::open_bracket) {
      TOLVIK_TRY(lexer.next());
      TOLVIK_TRY(skipTypeScriptType(Level::lowest));
      if (lexer.token == tk::kw_in) {
        TOLVIK_TRY(lexer.next());
        TOLVIK_TRY(skipTypeScriptType(Level::lowest));
        if (isWord(lexer, "as")) {
          TOLVIK_TRY(lexer.next());
          TOLVIK_TRY(skipTypeScriptType(Level::lowest));
        }
      } else if (lexer.token == tk::colon) {
        TOLVIK_TRY(lexer.next());
        TOLVIK_TRY(skipTypeScriptType(Level::lowest));
      }
      TOLVIK_TRY(lexer.expect(tk::close_bracket));
      // This is the sign in "-?" or "+?" after a mapped key; the question mark is passed just
      // below.
      if (lexer.token == tk::plus || lexer.token == tk::minus) TOLVIK_TRY(lexer.next());
      has_key = true;
    }
    if (has_key && (lexer.token == tk::question || lexer.token == tk::bang)) TOLVIK_TRY(lexer.next());
    TOLVIK_TRY(skipTypeScriptTypeParameters());
    if (lexer.token == tk::colon) {
      // A colon without a key is wrong, and expect reports it, since the current token is not an
      // identifier.
      if (!has_key) TOLVIK_TRY(lexer.expect(tk::identifier));
      else TOLVIK_TRY(lexer.next());
      TOLVIK_TRY(skipTypeScriptType(Level::lowest));
    } else if (lexer.token == tk::open_paren) {
      // No key is asked for here, so a call signature such as (x: number): string passes as well
      // as a method.
      TOLVIK_TRY(skipTypescriptFnArgs());
      if (lexer.token == tk::colon) {
        TOLVIK_TRY(lexer.next());
        TOLVIK_TRY(skipTypescriptReturnType());
      }
    } else if (!has_key) {
      lexer.unexpected();
      return Error::SyntaxError;
    }
    // The brace is left for the top of the loop, which consumes it and returns.
    if (lexer.token == tk::close_brace) continue;
    if (lexer.token == tk::comma || lexer.token == tk::semicolon) {
      TOLVIK_TRY(lexer.next());
    } else if (!lexer.has_newline_before) {
      lexer.unexpected();
      return Error::SyntaxError;
    }
  }
}

template <bool TS, bool JSX, bool SCAN>
Status NewParser<TS, JSX, SCAN>::skipTypescriptFnArgs() {
  TOLVIK_TRY(lexer.expect(tk::open_paren));
  for (;;) {
    // After the dots a parameter must follow, while without them a closing parenthesis ends the
    // list. That test runs on each round and so also allows a comma after the last parameter.
    if (lexer.token == tk::dot_dot_dot) {
      TOLVIK_TRY(lexer.next());
    } else if (lexer.token == tk::close_paren) {
      return lexer.next();
    }
    TOLVIK_TRY(skipTypeScriptBinding());
    if (lexer.token == tk::question) TOLVIK_TRY(lexer.next());
    if (lexer.token == tk::colon) {
      TOLVIK_TRY(lexer.next());
      TOLVIK_TRY(skipTypeScriptType(Level::lowest));
    }
    if (lexer.token != tk::comma) return lexer.expect(tk::close_paren);
    TOLVIK_TRY(lexer.next());
  }
}

// Skips one parameter name or pattern, nested patterns included. It stands apart from the type
// routines because a parameter list is often only a guess: its failure tells the caller to read a
// type instead.
template <bool TS, bool JSX, bool SCAN>
Status NewParser<TS, JSX, SCAN>::skipTypeScriptBinding() {
  DepthGuard guard(*this);
  TOLVIK_TRY(guard.status());
  switch (tk::num(lexer.token)) {
    case tk::num(tk::identifier):
    case tk::num(tk::kw_this):
      return lexer.next();
    case tk::num(tk::open_bracket): {
      TOLVIK_TRY(lexer.next());
      while (lexer.token == tk::comma) TOLVIK_TRY(lexer.next());
      if (lexer.token != tk::close_bracket) {
        for (;;) {
          TOLVIK_TRY(skipTypeScriptBinding());
          if (lexer.token != tk::comma) break;
          TOLVIK_TRY(lexer.next());
          // A comma may come before the closing bracket, as in [a, ].
          if (lexer.token == tk::close_bracket) break;
        }
      }
      return lexer.expect(tk::close_bracket);
    }
    case tk::num(tk::open_brace): {
      TOLVIK_TRY(lexer.next());
      while (lexer.token != tk::close_brace) {
        bool found_colon = false;
        if (lexer.token == tk::identifier) {
          TOLVIK_TRY(lexer.next());
          // A plain name may be the whole property, as in {a}, or a key with a binding after the
          // colon, as in {a: b}.
          if (lexer.token == tk::colon) found_colon = true;
        } else if (lexer.token == tk::string_literal || lexer.token == tk::numeric_literal ||
                   tk::isIdentifierOrKeyword(lexer.token)) {
          TOLVIK_TRY(lexer.next());
          // A string, a number or a keyword cannot be bound as a name, so here the colon and a
          // binding are required.
          if (lexer.token != tk::colon) TOLVIK_TRY(lexer.expected(tk::colon));
          found_colon = true;
        } else {
          lexer.unexpected();
          return Error::Backtrack;
        }
        if (found_colon) {
          TOLVIK_TRY(lexer.next());
          TOLVIK_TRY(skipTypeScriptBinding());
        }
        if (lexer.token == tk::comma) {
          TOLVIK_TRY(lexer.next());
        } else {
          if (lexer.token != tk::close_brace) TOLVIK_TRY(lexer.expected(tk::close_brace));
          break;
        }
      }
      return lexer.next();
    }
    default:
      // No message is logged. The token cannot begin a parameter, as in ('lit'), and the callers
      // may still read the parenthesis as a type.
      return Error::Backtrack;
  }
}

// Reads what follows new or type parameters. The parameter list with its arrow is tried first and
// the return type read after it. If that does not fit, the lexer goes back to the parenthesis and
// reads a type enclosed in it.
template <bool TS, bool JSX, bool SCAN>
Status NewParser<TS, JSX, SCAN>::skipTypeScriptParenOrFnType() {
  js_lexer::Lexer saved = lexer;
  bool old_lookahead = lexer.lookahead;
  lexer.lookahead = true;
  Status args = skipTypescriptFnArgs();
  if (args.ok() && lexer.token == tk::arrow) {
    Status moved = lexer.next();
    if (moved.ok()) {
      // The attempt has become the real reading, so the flag is reset before the return type is
      // read and errors there count as usual.
      lexer.lookahead = old_lookahead;
      return skipTypescriptReturnType();
    }
  } else if (!args.ok() && args.error() != Error::Backtrack) {
    // Not a question of which form: the error is dropped and the return
    // type read from where the lexer stands.
    lexer.lookahead = old_lookahead;
    return skipTypescriptReturnType();
  }
  // This is reached when the parameters did not fit or no arrow followed them.
  lexer = saved;
  lexer.lookahead = old_lookahead;
  TOLVIK_TRY(lexer.expect(tk::open_paren));
  TOLVIK_TRY(skipTypeScriptType(Level::lowest));
  return lexer.expect(tk::close_paren);
}

template <bool TS, bool JSX, bool SCAN>
Result<bool> NewParser<TS, JSX, SCAN>::trySkipTypeScriptTypeArgumentsWithBacktracking() {
  // Without a list the lexer does not move, and the answer is whether the current token is in the
  // follow set. A true result therefore does not prove that arguments were skipped.
  if (!tk::isLessThanFamily(lexer.token)) return inFollowSet(lexer.token);
  js_lexer::Lexer saved = lexer;
  bool old_lookahead = lexer.lookahead;
  lexer.lookahead = true;
  // In an expression the list must close with a ">" of its own: a ">" taken
  // off ">=" or ">>" means a comparison or a shift (x < y >= z).
  Status st = lexer.expectLessThan();
  while (st.ok()) {
    st = skipTypeScriptType(Level::lowest);
    if (!st.ok() || lexer.token != tk::comma) break;
    st = lexer.next();
  }
  // In x < y >= z the type y ends at ">=", which is not a single ">", so the attempt fails. In
  // f<A<T>>(x) the inner list has already taken one ">" off the ">>", and the one left over passes
  // the test.
  if (st.ok()) st = lexer.token == tk::gt ? lexer.next() : Status(Error::Backtrack);
  if (!st.ok()) {
    if (st.error() == Error::OutOfMemory) return Error::OutOfMemory;
    lexer = saved;
    lexer.lookahead = old_lookahead;
    return false;
  }
  lexer.lookahead = old_lookahead;
  // A well-formed list is not enough: a < b > c gets this far and is given up because of the c.
  // The flag was reset above, and the saved lexer carries the same old value.
  if (!canFollowTypeArguments(lexer.token, lexer.has_newline_before)) {
    lexer = saved;
    return false;
  }
  return true;
}

template <bool TS, bool JSX, bool SCAN>
Result<bool> NewParser<TS, JSX, SCAN>::trySkipTypeScriptArrowArgsWithBacktracking() {
  // On success the lexer stands behind the arrow, ready for the return type. Otherwise it is back
  // at the parenthesis as if nothing had been read, and false is returned.
  js_lexer::Lexer saved = lexer;
  bool old_lookahead = lexer.lookahead;
  lexer.lookahead = true;
  Status args = skipTypescriptFnArgs();
  if (args.ok() && lexer.token == tk::arrow && lexer.next().ok()) {
    lexer.lookahead = old_lookahead;
    return true;
  }
  if (!args.ok() && args.error() == Error::OutOfMemory) return Error::OutOfMemory;
  lexer = saved;
  lexer.lookahead = old_lookahead;
  return false;
}

template <bool TS, bool JSX, bool SCAN>
Result<bool> NewParser<TS, JSX, SCAN>::trySkipTypeScriptArrowReturnTypeWithBacktracking() {
  js_lexer::Lexer saved = lexer;
  bool old_lookahead = lexer.lookahead;
  lexer.lookahead = true;
  bool ok = false;
  if (lexer.token == tk::colon && lexer.next().ok()) {
    Status ret = skipTypescriptReturnType();
    // The arrow is only looked at and stays the current token, unlike in the function above. In x
    // ? (a) : b the type b is skipped but no arrow follows, so the lexer goes back to the colon,
    // which then belongs to the conditional expression.
    if (ret.ok() && lexer.token == tk::arrow) ok = true;
    if (!ret.ok() && ret.error() == Error::OutOfMemory) return Error::OutOfMemory;
  }
  if (ok) {
    lexer.lookahead = old_lookahead;
    return true;
  }
  lexer = saved;
  lexer.lookahead = old_lookahead;
  return false;
}

TOLVIK_INSTANTIATE_PARSER

}  // namespace tolvik::js_parser
