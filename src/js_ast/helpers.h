#pragma once
// Small operations on nodes shared by the parse and visit passes.
#include "global/output.h"
#include "js_ast/nodes.h"
#include "js_ast/store.h"

namespace tolvik::js_ast {

// Binding::toExpr: the expression that assigns to the same targets as the
// pattern. Wrapper supplies `Arena& arena()` for the lists it builds and
// `Expr wrapIdentifier(Loc loc, Ref ref)` for each identifier.
template <class Wrapper>
Expr Binding::toExpr(Binding binding, Wrapper& wrapper) {
  Loc loc = binding.loc;
  switch (binding.tag()) {
    case Tag::b_missing:
      return Expr{loc, EMissing};
    case Tag::b_identifier:
      return wrapper.wrapIdentifier(loc, binding.as<B::Identifier>()->ref);
    case Tag::b_array: {
      auto* b = binding.as<B::Array>();
      Arena& arena = wrapper.arena();
      auto items = List<Expr>::init(arena, b->items.size());
      for (size_t i = 0; i < b->items.size(); i++) {
        const ArrayBinding& item = b->items[i];
        Expr e = toExpr(item.binding, wrapper);
        if (b->has_spread && i + 1 == b->items.size()) {
          e = Expr::alloc(E::Spread{.value = e}, e.loc);
        } else if (item.default_value) {
          e = Expr::alloc(E::Binary{.left = e, .right = *item.default_value, .op = Op::Code::assign}, e.loc);
        }
        items[i] = e;
      }
      return Expr::alloc(E::Array{.items = items, .is_single_line = b->is_single_line}, loc);
    }
    case Tag::b_object: {
      auto* b = binding.as<B::Object>();
      Arena& arena = wrapper.arena();
      auto properties = List<G::Property>::init(arena, b->properties.size());
      for (size_t i = 0; i < b->properties.size(); i++) {
        const B::Property& p = b->properties[i];
        properties[i] = G::Property{
            .key = p.key,
            .value = toExpr(p.value, wrapper),
            .initializer = p.default_value,
            .kind = p.flags.is_spread ? G::Property::Kind::spread : G::Property::Kind::normal,
            .flags = p.flags,
        };
      }
      return Expr::alloc(E::Object{.properties = properties, .is_single_line = b->is_single_line}, loc);
    }
    case Tag::b_property:
      break;
  }
  global::panic("Interanl error");
}

}  // namespace tolvik::js_ast
