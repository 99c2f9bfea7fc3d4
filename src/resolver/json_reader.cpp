/*
 * Parses JSON text and deep-copies the result into plain values that own their strings. readJson
 * picks the parser by dialect and passes the root to copyOut, which recurses through arrays and
 * objects. The arena ends with that call, so nothing in the returned tree may point into it.
 */
#include "resolver/json_reader.h"

#include "js_ast/arena.h"
#include "js_ast/nodes.h"
#include "json_parser/json_parser.h"

namespace tolvik::resolver {

// Null for a value that isn't an object, since its properties stay empty. The pointer goes into
// the vector and lasts only while that is unchanged.
const JsonProperty* JsonValue::find(std::string_view name) const {
  for (const auto& p : properties)
    if (p.key == name) return &p;
  return nullptr;
}

namespace {

using js_ast::Expr;
namespace E = js_ast::E;

// Copies the parsed value out of the expression store, which the next file
// resets, into a tree the configuration records can keep reading.
JsonValue copyOut(const Expr& expr, js_ast::Arena& arena) {
  JsonValue v;
  v.loc = expr.loc;
  switch (expr.tag()) {
    case Expr::Tag::e_boolean:
      v.kind = JsonValue::Kind::boolean;
      v.boolean = expr.boolean();
      break;
    case Expr::Tag::e_number:
      v.kind = JsonValue::Kind::number;
      v.number = expr.number();
      break;
    case Expr::Tag::e_string:
      v.kind = JsonValue::Kind::string;
      v.string = std::string(expr.as<E::String>()->string(arena));
      break;
    case Expr::Tag::e_array: {
      v.kind = JsonValue::Kind::array;
      const auto& items = expr.as<E::Array>()->items;
      v.items.reserve(items.size());
      for (const Expr item : items) v.items.push_back(copyOut(item, arena));
      break;
    }
    case Expr::Tag::e_object: {
      v.kind = JsonValue::Kind::object;
      const auto& props = expr.as<E::Object>()->properties;
      v.properties.reserve(props.size());
      for (const auto& p : props) {
        if (!p.key || !p.value) continue;
        JsonProperty out;
        out.key_loc = p.key->loc;
        // A key that isn't a string leaves the name empty, but its value and position are still
        // kept.
        if (const auto* key = p.key->getIf<E::String>()) out.key = std::string(key->string(arena));
        out.value = copyOut(*p.value, arena);
        v.properties.push_back(std::move(out));
      }
      break;
    }
    // A JSON null and any expression without a case above both end up as null, so callers can't
    // tell them apart.
    default:
      v.kind = JsonValue::Kind::null;
      break;
  }
  return v;
}

}  // namespace

std::optional<JsonValue> readJson(const logger::Source& source, JsonDialect dialect, logger::Log& log) {
  js_ast::Arena arena;
  auto parsed = dialect.allow_comments ? json_parser::parseTSConfig(source, log, arena)
                                       : json_parser::parseJSON(source, log, arena);
  if (!parsed.ok()) return std::nullopt;
  return copyOut(*parsed, arena);
}

}  // namespace tolvik::resolver
