// JSX elements become calls: of the automatic runtime's function
//   jsxDEV("div", {className: "a", children: x}, undefined, false, {fileName, lineNumber}, this)
// or, in the classic form, of the factory
//   createElement("div", {className: "a"}, x)
#include "js_parser/parser.h"
#include "js_lexer/scan_tables.h"

namespace tolvik::js_parser {

using namespace js_ast;
using ETag = Expr::Tag;

#define VISIT_TEMPLATE template <bool typescript, bool jsx, bool scan_only>
#define VISIT_PARSER NewParser<typescript, jsx, scan_only>

VISIT_TEMPLATE
uint32_t VISIT_PARSER::lineNumberAt(logger::Loc loc) {
  // Elements are lowered mostly in source order: count on from the last
  // answer instead of from the start of the file.
  size_t target = loc.start < 0 ? 0 : std::min(static_cast<size_t>(loc.start), source.contents.size());
  const auto* bytes = reinterpret_cast<const unsigned char*>(source.contents.data());
  if (target >= jsx_line_offset)
    jsx_line_number += js_lexer::scan::countLineFeeds(bytes + jsx_line_offset, target - jsx_line_offset);
  else
    jsx_line_number -= js_lexer::scan::countLineFeeds(bytes + target, jsx_line_offset - target);
  jsx_line_offset = target;
  return jsx_line_number;
}

VISIT_TEMPLATE
Expr VISIT_PARSER::lowerJSXElement(Expr expr) {
  auto* e = expr.as<E::JSXElement>();
  logger::Loc loc = expr.loc;
  const options::Pragma& pragma = options.jsx;
  // Before the children, which stand later in the file.
  uint32_t line = pragma.development ? lineNumberAt(loc) : 0;

  Expr tag;
  if (e->tag) {
    tag = visitExpr(*e->tag);
  } else {
    recordUsage(*jsx_fragment_ref);
    tag = Expr::alloc(E::Identifier{*jsx_fragment_ref}, loc);
  }
  for (G::Property& property : e->properties) {
    if (property.kind != G::Property::Kind::spread && property.key) property.key = visitExpr(*property.key);
    if (property.value) property.value = visitExpr(*property.value);
    if (property.initializer) property.initializer = visitExpr(*property.initializer);
  }
  if (e->key) e->key = visitExpr(*e->key);
  for (auto& child : e->children) child = visitExpr(child);

  bool automatic = pragma.runtime == 1 && (e->flags & E::JSXElement::flag_key_before_spread) == 0;
  // The call's arguments go straight into arena memory: at most six for the
  // automatic runtime, the props and the children for the factory.
  List<Expr> args = List<Expr>::initCapacity(allocator, automatic ? 6 : 2 + e->children.size());
  args.append(allocator, tag);
  Ref target_ref;

  if (automatic) {
    // The runtime's contract: no `children` without children, the child
    // itself for one, an array (static children) for two or more.
    List<G::Property> props = List<G::Property>::fromSpan(allocator, e->properties.slice());
    size_t child_count = e->children.size();
    bool is_static = child_count >= 2;
    if (child_count == 1) {
      props.append(allocator, G::Property{.key = Expr::alloc(E::String::init("children"), loc), .value = e->children[0]});
    } else if (child_count >= 2) {
      Expr array = Expr::alloc(E::Array{.items = List<Expr>::fromSpan(allocator, e->children.slice())}, loc);
      props.append(allocator, G::Property{.key = Expr::alloc(E::String::init("children"), loc), .value = array});
    }
    args.append(allocator, Expr::alloc(E::Object{.properties = props}, loc));
    args.append(allocator, e->key.value_or(Expr::init(ETag::e_undefined, loc)));
    if (pragma.development) {
      args.append(allocator, Expr::initBoolean(is_static, loc));
      List<G::Property> source_props;
      recordUsage(*jsx_filename_ref);
      source_props.append(allocator, G::Property{.key = Expr::alloc(E::String::init("fileName"), loc),
                                                 .value = Expr::alloc(E::Identifier{*jsx_filename_ref}, loc)});
      source_props.append(allocator,
                          G::Property{.key = Expr::alloc(E::String::init("lineNumber"), loc),
                                      .value = Expr::alloc(E::Number{static_cast<double>(line)}, loc)});
      args.append(allocator, Expr::alloc(E::Object{.properties = source_props}, loc));
      args.append(allocator, Expr::init(ETag::e_this, loc));
      target_ref = *jsx_runtime_ref;
    } else {
      target_ref = is_static && jsx_runtime_static_ref ? *jsx_runtime_static_ref : *jsx_runtime_ref;
    }
  } else {
    if (!e->properties.empty() || e->key) {
      List<G::Property> props = List<G::Property>::fromSpan(allocator, e->properties.slice());
      if (e->key) props.append(allocator, G::Property{.key = Expr::alloc(E::String::init("key"), loc), .value = *e->key});
      args.append(allocator, Expr::alloc(E::Object{.properties = props}, loc));
    } else {
      args.append(allocator, Expr::init(ETag::e_null, loc));
    }
    for (Expr child : e->children) args.append(allocator, child);
    target_ref = *jsx_factory_ref;
  }

  recordUsage(target_ref);
  return Expr::alloc(E::Call{.target = Expr::alloc(E::Identifier{target_ref}, loc),
                             .args = args,
                             .call_unwrappable_if_unused = !options.ignore_pure_annotations},
                     loc);
}

TOLVIK_INSTANTIATE_PARSER

}  // namespace tolvik::js_parser
