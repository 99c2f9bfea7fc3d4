// Assignment targets: the left side of "=" may be a reference or a
// destructuring pattern; compound assignments, "++"/"--" and nothing else
// need a plain reference. The parser reads both sides as expressions, so
// what cannot be assigned to is reported here, where the operator is met.
#include "js_parser/parser.h"

namespace tolvik::js_parser {

namespace {
bool isReference(Expr e) {
  switch (e.tag()) {
    case Expr::Tag::e_identifier:
      return true;
    case Expr::Tag::e_dot:
      return !e.as<E::Dot>()->optionalChain();
    case Expr::Tag::e_index:
      return !e.as<E::Index>()->optional_chain;
    default:
      return false;
  }
}
}  // namespace

// Out of line and cold: the parse steps that call checkAssignTarget nest in
// every expression, and the common targets never get here.
template <bool TS, bool JSX, bool SCAN>
[[gnu::noinline, gnu::cold]] void NewParser<TS, JSX, SCAN>::reportInvalidAssignTarget(Expr target,
                                                                                  bool allow_pattern) {
  if (auto bad = invalidAssignTarget(target, allow_pattern))
    addRangeError(Range{*bad, 0}, "Invalid assignment target");
}

template <bool TS, bool JSX, bool SCAN>
std::optional<Loc> NewParser<TS, JSX, SCAN>::invalidAssignTarget(Expr target, bool allow_pattern) {
  if (target.is<E::Identifier>()) {
    // Strict code may not assign to eval or arguments.
    if (isStrictHere()) {
      std::string_view name = loadNameFromRef(target.identifier().ref());
      if (name == "eval" || name == "arguments")
        markStrictModeFeature(StrictModeFeature::eval_or_arguments_assign, rangeOfIdentifier(target.loc), name);
    }
    return std::nullopt;
  }
  if (isReference(target)) return std::nullopt;
  if (!allow_pattern) return target.loc;
  if (auto* array = target.getIf<E::Array>()) {
    if (array->is_parenthesized) return target.loc;
    for (size_t i = 0; i < array->items.size(); i++) {
      Expr item = array->items[i];
      if (item.tag() == Expr::Tag::e_missing) continue;
      if (auto* spread = item.getIf<E::Spread>()) {
        // A rest element has no default and ends the pattern.
        if (i + 1 != array->items.size()) return item.loc;
        if (spread->value.tag() == Expr::Tag::e_binary) return spread->value.loc;
        item = spread->value;
      } else if (auto* bin = item.getIf<E::Binary>(); bin && bin->op == OpCode::assign) {
        if (bin->is_parenthesized) return item.loc;
        item = bin->left;
      }
      if (auto bad = invalidAssignTarget(item, true)) return bad;
    }
    return std::nullopt;
  }
  if (auto* object = target.getIf<E::Object>()) {
    if (object->is_parenthesized) return target.loc;
    for (const G::Property& prop : object->properties) {
      if (prop.kind == G::Property::Kind::get || prop.kind == G::Property::Kind::set || prop.flags.is_method)
        return prop.key ? prop.key->loc : target.loc;
      if (!prop.value) continue;
      Expr value = *prop.value;
      if (prop.kind == G::Property::Kind::spread) {
        if (!isReference(value)) return value.loc;
        if (auto bad = invalidAssignTarget(value, false)) return bad;
        continue;
      }
      if (auto* bin = value.getIf<E::Binary>(); bin && bin->op == OpCode::assign) {
        if (bin->is_parenthesized) return value.loc;
        value = bin->left;
      }
      if (auto bad = invalidAssignTarget(value, true)) return bad;
    }
    return std::nullopt;
  }
  return target.loc;
}

TOLVIK_INSTANTIATE_PARSER

}  // namespace tolvik::js_parser
