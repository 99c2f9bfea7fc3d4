/*
 * Builds, inspects and rewrites expression nodes, and reads string nodes that hold either UTF-8 or
 * UTF-16 text. Comma joins skip missing operands, so callers can fold optional parts into one
 * expression. Negation works out constants, flips equality operators in place and follows a comma
 * to its right operand; it relies on the boolean test to tell when a double negation can be
 * dropped. UTF-16 text is encoded into arena memory one character at a time, while UTF-8 text is
 * handed back as it is.
 */
#include "js_ast/helpers.h"

#include <cmath>

#include "js_ast/symbols.h"
#include "string_immutable/string_immutable.h"

namespace tolvik::js_ast {

// If both are missing, the result is b, so it is missing too. A new node takes the location of its
// left operand.
Expr Expr::joinWithComma(Expr a, Expr b) {
  if (a.isMissing()) return b;
  if (b.isMissing()) return a;
  return Expr::alloc(E::Binary{.left = a, .right = b, .op = Op::Code::comma}, a.loc);
}

namespace {
template <class Item>
Expr joinAll(std::span<const Item> items) {
  // The list must not be empty: the first item is read unchecked. Joins nest to the left, so a, b,
  // c becomes ((a, b), c).
  Expr result = items[0];
  for (size_t i = 1; i < items.size(); i++) result = Expr::joinWithComma(result, items[i]);
  return result;
}
}  // namespace

Expr Expr::joinAllWithComma(std::span<const Expr> items) { return joinAll(items); }
Expr Expr::joinAllWithComma(std::span<const Packed<Expr>> items) { return joinAll(items); }

namespace {

// "0", "0x0", "0b00", "0o0": a big integer literal whose value is zero.
bool isZeroBigInt(std::string_view digits) {
  if (digits.size() >= 2 && digits[0] == '0') {
    char p = digits[1];
    if (p == 'x' || p == 'X' || p == 'b' || p == 'B' || p == 'o' || p == 'O') {
      // A bare prefix such as "0x" has no digits; without this check the search below would find
      // nothing but zeros and call it zero.
      if (digits.size() == 2) return false;
      return digits.find_first_not_of('0', 2) == std::string_view::npos;
    }
  }
  return digits == "0";
}

// Pass only the four equality operators: the default case stands for strict_not_equal and would
// turn any other operator into strict_equal.
Op::Code oppositeEquality(Op::Code op) {
  switch (op) {
    case Op::Code::loose_equal:
      return Op::Code::loose_not_equal;
    case Op::Code::loose_not_equal:
      return Op::Code::loose_equal;
    case Op::Code::strict_equal:
      return Op::Code::strict_not_equal;
    default:
      return Op::Code::strict_equal;
  }
}

}  // namespace

// Gives an expression for !expr, or nullopt with the tree left unchanged. Equality and comma nodes
// are edited in place, so after a success expr itself is already negated and must not be used with
// its old meaning.
std::optional<Expr> Expr::maybeSimplifyNot(Expr expr) {
  switch (expr.tag()) {
    case Tag::e_boolean:
      return initBoolean(!expr.boolean(), expr.loc);
    case Tag::e_null:
    case Tag::e_undefined:
      return initBoolean(true, expr.loc);
    case Tag::e_function:
    case Tag::e_arrow:
    case Tag::e_reg_exp:
      return initBoolean(false, expr.loc);
    case Tag::e_number: {
      double v = expr.number();
      // NaN equals nothing, itself included, so it needs its own test; -0 passes v == 0.
      return initBoolean(v == 0 || std::isnan(v), expr.loc);
    }
    case Tag::e_big_int:
      return initBoolean(isZeroBigInt(expr.as<E::BigInt>()->value), expr.loc);
    case Tag::e_unary: {
      auto* u = expr.as<E::Unary>();
      // Here expr is !x and the result stands for !!x, which equals x only if x is already a
      // boolean.
      if (u->op == Op::Code::not_ && isBoolean(u->value)) return u->value;
      return std::nullopt;
    }
    case Tag::e_binary: {
      auto* b = expr.as<E::Binary>();
      switch (b->op) {
        case Op::Code::loose_equal:
        case Op::Code::loose_not_equal:
        case Op::Code::strict_equal:
        case Op::Code::strict_not_equal:
          b->op = oppositeEquality(b->op);
          return expr;
        case Op::Code::comma:
          // (a, b) becomes (a, !b), keeping a for its effects. The right side is stored only once
          // it could be simplified.
          if (auto right = maybeSimplifyNot(b->right)) {
            b->right = *right;
            return expr;
          }
          return std::nullopt;
        // Relational operators have no safe opposite: with NaN, both a < b and a >= b are false.
        default:
          return std::nullopt;
      }
    }
    default:
      return std::nullopt;
  }
}

// True only if the value is certain to be a boolean; false means unknown. The last operand is
// followed by looping, the other one by recursion.
bool Expr::isBoolean(Expr expr) {
  for (;;) {
    switch (expr.tag()) {
      case Tag::e_boolean:
        return true;
      case Tag::e_if: {
        auto* e = expr.as<E::If>();
        if (!isBoolean(e->yes)) return false;
        expr = e->no;
        continue;
      }
      case Tag::e_unary: {
        auto op = expr.as<E::Unary>()->op;
        return op == Op::Code::not_ || op == Op::Code::delete_;
      }
      case Tag::e_binary: {
        auto* e = expr.as<E::Binary>();
        switch (e->op) {
          case Op::Code::less:
          case Op::Code::less_equal:
          case Op::Code::greater:
          case Op::Code::greater_equal:
          case Op::Code::in:
          case Op::Code::instanceof:
          case Op::Code::loose_equal:
          case Op::Code::loose_not_equal:
          case Op::Code::strict_equal:
          case Op::Code::strict_not_equal:
            return true;
          // These yield one of their operands rather than a converted boolean, so both sides must
          // be boolean.
          case Op::Code::and_:
          case Op::Code::or_:
            if (!isBoolean(e->left)) return false;
            expr = e->right;
            continue;
          default:
            return false;
        }
      }
      default:
        return false;
    }
  }
}

namespace {

// Standard UTF-8 of one UTF-16 character: a surrogate pair is one four-byte
// sequence, a lone surrogate its own three-byte encoding. Returns the byte
// count and advances i.
size_t encodeUTF16Char(UTF16 text, size_t& i, char out[4]) {
  uint32_t c = text[i++];
  // For D83D DE00 this gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600. A surrogate without its
  // partner stays below 0x10000 and takes the three-byte branch.
  if (c >= 0xD800 && c <= 0xDBFF && i < text.size() && text[i] >= 0xDC00 && text[i] <= 0xDFFF) {
    c = 0x10000 + ((c - 0xD800) << 10) + (text[i++] - 0xDC00);
  }
  if (c < 0x80) {
    out[0] = static_cast<char>(c);
    return 1;
  }
  if (c < 0x800) {
    out[0] = static_cast<char>(0xC0 | (c >> 6));
    out[1] = static_cast<char>(0x80 | (c & 0x3F));
    return 2;
  }
  if (c < 0x10000) {
    out[0] = static_cast<char>(0xE0 | (c >> 12));
    out[1] = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out[2] = static_cast<char>(0x80 | (c & 0x3F));
    return 3;
  }
  out[0] = static_cast<char>(0xF0 | (c >> 18));
  out[1] = static_cast<char>(0x80 | ((c >> 12) & 0x3F));
  out[2] = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
  out[3] = static_cast<char>(0x80 | (c & 0x3F));
  return 4;
}

}  // namespace

std::string_view String::string(Arena& arena) const {
  if (isUTF8()) return utf8();
  const UTF16 value = this->value();
  // At most three bytes per code unit (a pair gives four for two units).
  char* out = static_cast<char*>(arena.alloc(value.size() * 3, 1));
  size_t len = 0;
  // No increment here: each call moves i on by one or two units.
  for (size_t i = 0; i < value.size();) len += encodeUTF16Char(value, i, out + len);
  return {out, len};
}

bool String::eql(std::string_view text) const {
  if (isUTF8()) return utf8() == text;
  return string_immutable::utf16EqlString(value().data(), value().size(), text);
}

void Scope::recursiveSetStrictMode(StrictModeKind kind) {
  // A scope that already has a strict mode keeps its kind, and the walk does not go into its
  // children.
  if (strict_mode != StrictModeKind::sloppy_mode) return;
  strict_mode = kind;
  for (Scope* child : children) child->recursiveSetStrictMode(kind);
}

}  // namespace tolvik::js_ast
