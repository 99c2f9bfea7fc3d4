/*
 * Gives each operator a numeric code that serves both as an index into a table of text, level and
 * keyword flag, and as a position in contiguous ranges that the is... predicates test with one or
 * two comparisons. Reordering the codes therefore affects the predicates and the table together.
 */
#pragma once
// Operator codes and precedence levels shared by the parser and the printer.
#include <array>
#include <cstdint>
#include <string_view>

namespace tolvik::js_ast {

struct Op {
  // Codes 0 to 10 are unary (0 to 8 prefix, 9 and 10 postfix), 11 to 36
  // binary, 37 to 52 assignments.
  enum class Code : uint8_t {
    plus,
    minus,
    bit_not,
    not_,
    void_,
    typeof_,
    delete_,
    pre_decrement,
    pre_increment,
    post_decrement,
    post_increment,
    add,
    subtract,
    multiply,
    divide,
    remainder,
    power,
    less,
    less_equal,
    greater,
    greater_equal,
    in,
    instanceof,
    shift_left,
    shift_right,
    unsigned_shift_right,
    loose_equal,
    loose_not_equal,
    strict_equal,
    strict_not_equal,
    nullish,
    or_,
    and_,
    bit_or,
    bit_and,
    bit_xor,
    comma,
    assign,
    add_assign,
    subtract_assign,
    multiply_assign,
    divide_assign,
    remainder_assign,
    power_assign,
    shift_left_assign,
    shift_right_assign,
    unsigned_shift_right_assign,
    bit_or_assign,
    bit_and_assign,
    bit_xor_assign,
    nullish_assign,
    or_assign,
    and_assign,
  };
  // One more than the last code, and_assign (52); it must grow with the enum because it sizes
  // Table.
  static constexpr size_t code_count = 53;

  // Ordered from loosest to tightest; compare with < and >=, step with + and -.
  enum class Level : uint8_t {
    lowest,
    comma,
    spread,
    yield,
    assign,
    conditional,
    nullish_coalescing,
    logical_or,
    logical_and,
    bitwise_or,
    bitwise_xor,
    bitwise_and,
    equals,
    compare,
    shift,
    add,
    multiply,
    exponentiation,
    prefix,
    postfix,
    new_,
    call,
    member,
  };

  struct Entry {
    std::string_view text;
    Level level;
    bool is_keyword;
  };

  // Indexed by the code's number, so entries must follow the enum's order: add is 11 and reads
  // Table[11]. Too few initializers would still compile, leaving empty text at the end.
  static const std::array<Entry, code_count> Table;

  static const Entry& entry(Code code) { return Table[static_cast<uint8_t>(code)]; }
  // Needs no lower bound, since plus is 0 and the type is unsigned.
  static constexpr bool isUnary(Code code) { return code <= Code::post_increment; }
  static constexpr bool isPrefix(Code code) { return code <= Code::pre_increment; }
  static constexpr bool isBinary(Code code) { return code >= Code::add && code <= Code::comma; }
  static constexpr bool isAssign(Code code) { return code >= Code::assign; }
};

constexpr Op::Level operator+(Op::Level level, int n) { return static_cast<Op::Level>(static_cast<int>(level) + n); }
// Nothing clamps the result: multiply - 1 is add, but lowest - 1 wraps to 255 and compares tighter
// than member.
constexpr Op::Level operator-(Op::Level level, int n) { return static_cast<Op::Level>(static_cast<int>(level) - n); }

}  // namespace tolvik::js_ast
