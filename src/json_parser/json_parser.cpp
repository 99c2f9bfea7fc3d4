/*
 * Turns the lexer's tokens into expression nodes by recursive descent. parseExpr() reads a scalar
 * itself and hands brackets and braces to parseArray() and parseObject(), which call it back for
 * their values and share depth_ to bound the recursion. On entry the lexer stands on the value's
 * first token, and on success on the token after it. Some mistakes, such as a trailing comma in
 * strict JSON, are logged while parsing goes on, so a returned value does not mean that the log is
 * empty.
 */
#include "json_parser/json_parser.h"

#include <algorithm>
#include <unordered_set>

namespace tolvik::json_parser {

using js_ast::Expr;
using js_ast::List;
using js_lexer::T;
namespace E = js_ast::E;
namespace G = js_ast::G;

template <bool is_tsconfig>
Result<Expr> JSONLikeParser<is_tsconfig>::parseExpr() {
  js_ast::Loc loc = lexer_.loc();
  switch (lexer_.token) {
    case T::false_:
      TOLVIK_TRY(lexer_.next());
      return Expr::initBoolean(false, loc);
    case T::true_:
      TOLVIK_TRY(lexer_.next());
      return Expr::initBoolean(true, loc);
    case T::null:
      TOLVIK_TRY(lexer_.next());
      return Expr::init(Expr::Tag::e_null, loc);
    case T::string_literal: {
      js_ast::String value = lexer_.toEString();
      TOLVIK_TRY(lexer_.next());
      return Expr::alloc(value, loc);
    }
    case T::numeric_literal: {
      double value = lexer_.number;
      TOLVIK_TRY(lexer_.next());
      return Expr::alloc(E::Number{value}, loc);
    }
    case T::minus: {
      TOLVIK_TRY(lexer_.next());
      // During lookahead the caller gets Backtrack and no message. Otherwise the error is logged
      // and the token is consumed in the number's place, so -true still yields a node.
      if (lexer_.token != T::numeric_literal) {
        if (lexer_.lookahead) return Error::Backtrack;
        lexer_.expectedString("number");
      }
      double value = lexer_.number;
      TOLVIK_TRY(lexer_.next());
      return Expr::alloc(E::Number{-value}, loc);
    }
    case T::open_bracket:
      return parseArray(loc);
    case T::open_brace:
      return parseObject(loc);
    default:
      lexer_.unexpected();
      return Error::ParserError;
  }
}

template <bool is_tsconfig>
void JSONLikeParser<is_tsconfig>::trailingComma(logger::Range comma) {
  // Logged directly: the lexer's once-per-position gate does not apply.
  if constexpr (!is_tsconfig) (void)log_.addRangeError(&source_, comma, "JSON does not support trailing commas");
}

template <bool is_tsconfig>
Result<Expr> JSONLikeParser<is_tsconfig>::parseArray(js_ast::Loc loc) {
  // depth_ counts the open arrays and objects around this one. The 1000th nested level sees 999
  // and passes; the next sees 1000 and stops here, before any further recursion.
  if (depth_ >= max_nesting_depth) {
    if (lexer_.lookahead) return Error::Backtrack;
    (void)log_.addRangeError(&source_, lexer_.range(), "JSON nesting is deeper than 1000 levels");
    return Error::SyntaxError;
  }
  TOLVIK_TRY(lexer_.next());
  std::vector<Expr> items;
  if (lexer_.token != T::close_bracket) {
    depth_++;
    for (;;) {
      auto item = parseExpr();
      if (!item.ok()) return item.error();
      items.push_back(*item);
      if (lexer_.token == T::close_bracket) break;
      // Kept before expect() moves on: whether the comma is a trailing one shows only at the next
      // token, and the message must point at the comma.
      logger::Range comma = lexer_.range();
      TOLVIK_TRY(lexer_.expect(T::comma));
      if (lexer_.token == T::close_bracket) {
        trailingComma(comma);
        break;
      }
    }
    depth_--;
  }
  TOLVIK_TRY(lexer_.expect(T::close_bracket));
  return Expr::alloc(E::Array{.items = List<Expr>::fromVector(arena_, items)}, loc);
}

template <bool is_tsconfig>
Result<Expr> JSONLikeParser<is_tsconfig>::parseObject(js_ast::Loc loc) {
  if (depth_ >= max_nesting_depth) {
    if (lexer_.lookahead) return Error::Backtrack;
    (void)log_.addRangeError(&source_, lexer_.range(), "JSON nesting is deeper than 1000 levels");
    return Error::SyntaxError;
  }
  TOLVIK_TRY(lexer_.next());
  // has_newline_before describes the current token, so it is read after the opening brace, around
  // each comma and before the closing brace. A line break between a colon and a scalar value is
  // not looked at and leaves the object single-line.
  bool is_single_line = !lexer_.has_newline_before;
  std::vector<G::Property> properties;
  // Raw key texts seen in this object; a set only for big objects.
  std::vector<std::string_view> keys;
  std::unordered_set<std::string_view> key_set;
  if (lexer_.token != T::close_brace) {
    depth_++;
    for (;;) {
      js_ast::Loc key_loc = lexer_.loc();
      logger::Range key_range = lexer_.range();
      js_ast::String key_value = lexer_.toEString();
      std::string_view raw = lexer_.string_literal_slice;
      // A key that is not a string is an error already; the lexer's last
      // string is no key of this object, so it is not checked.
      bool duplicate = false;
      if (lexer_.token != T::string_literal) {
      } else if (key_set.empty() && keys.size() < 16) {
        duplicate = std::find(keys.begin(), keys.end(), raw) != keys.end();
        if (!duplicate) keys.push_back(raw);
        // The 16th distinct key copies all of them into the set, and as the set is then no longer
        // empty, later keys take the branch below. Until then a linear scan spares small objects
        // the hashing.
        if (keys.size() == 16) key_set.insert(keys.begin(), keys.end());
      } else {
        duplicate = !key_set.insert(raw).second;
      }
      if (duplicate) {
        (void)log_.addRangeWarningFmt(&source_, key_range, "Duplicate key \"{}\" in object literal", raw);
      }
      if (lexer_.token != T::string_literal) {
        if (lexer_.lookahead) return Error::Backtrack;
        lexer_.expectedString("string");
      }
      TOLVIK_TRY(lexer_.next());
      TOLVIK_TRY(lexer_.expect(T::colon));
      auto value = parseExpr();
      if (!value.ok()) return value.error();
      properties.push_back(G::Property{
          .key = Expr::alloc(key_value, key_loc),
          .value = *value,
          .kind = G::Property::Kind::normal,
      });
      if (lexer_.token == T::close_brace) break;
      if (lexer_.has_newline_before) is_single_line = false;
      logger::Range comma = lexer_.range();
      TOLVIK_TRY(lexer_.expect(T::comma));
      if (lexer_.token == T::close_brace) {
        trailingComma(comma);
        break;
      }
      if (lexer_.has_newline_before) is_single_line = false;
    }
    depth_--;
  }
  if (lexer_.has_newline_before) is_single_line = false;
  TOLVIK_TRY(lexer_.expect(T::close_brace));
  return Expr::alloc(
      E::Object{.properties = List<G::Property>::fromVector(arena_, properties), .is_single_line = is_single_line},
      loc);
}

// The member bodies are defined only here and the header declares both instances extern, so
// without these two lines other files that use the parser would fail to link.
template class JSONLikeParser<false>;
template class JSONLikeParser<true>;

namespace {
template <bool is_tsconfig>
Result<Expr> parseWith(const logger::Source& source, logger::Log& log, js_ast::Arena& arena) {
  // The options come from the same parser type, so lexer and parser agree on the dialect. No
  // next() is called before parseExpr(), which counts on init() having read the first token.
  auto lexer = js_lexer::Lexer::init(log, source, arena, JSONLikeParser<is_tsconfig>::options);
  if (!lexer.ok()) return lexer.error();
  JSONLikeParser<is_tsconfig> parser(*lexer, source, log, arena);
  return parser.parseExpr();
}
}  // namespace

Result<Expr> parseJSON(const logger::Source& source, logger::Log& log, js_ast::Arena& arena) {
  return parseWith<false>(source, log, arena);
}
Result<Expr> parseTSConfig(const logger::Source& source, logger::Log& log, js_ast::Arena& arena) {
  return parseWith<true>(source, log, arena);
}

}  // namespace tolvik::json_parser
