// JSX elements: tags, attributes and children read into e_jsx_element nodes.
#include "js_parser/parser.h"

namespace tolvik::js_parser {

// Turns JSX markup into element nodes, with parseJSXElement calling itself for nested elements and
// parseJSXTag reading opening and closing tags alike. The lexer has separate scanning modes for
// tag contents, child text and plain JavaScript, and the code must pick the mode for the next
// token each time it advances. An element therefore ends with its last ">" still current, leaving
// that choice to the caller. When lexer.lookahead is set, several mismatches return Backtrack in
// place of a message, so that a trial reading can be given up.
template <bool TS, bool JSX, bool SCAN>
Result<JSXTag> NewParser<TS, JSX, SCAN>::parseJSXTag() {
  JSXTag tag;
  Loc loc = tokenLoc();
  // A fragment, "<>" or "</>", has no name. Its data stays empty, which parseJSXElement later
  // takes to mean that there are no attributes to read.
  if (lexer.token == tk::gt) {
    tag.range = Range{loc, 0};
    return tag;
  }
  if (lexer.token != tk::identifier) {
    if (lexer.lookahead) return Error::Backtrack;
    lexer.expectedString("identifier");
  }
  // Name and range are taken before the lexer advances, since both describe the current token.
  std::string_view name = lexer.identifier;
  tag.range = tokenRange();
  TOLVIK_TRY(lexer.nextInsideJSXElement());

  bool is_component = name.find("-:") == std::string_view::npos &&
                      (lexer.token == tk::dot || name.empty() || !(name[0] >= 'a' && name[0] <= 'z'));
  if (!is_component) {
    tag.data = e(js_ast::String::init(name), loc);
    return tag;
  }

  // Only the name is stored in the reference at this point; no symbol is looked up.
  Expr value = e(E::Identifier{storeNameInRef(name)}, loc);
  std::string joined(name);
  bool has_members = false;
  // Builds the member chain from the left: "a.b.c" becomes c of (b of a), the joined text grows to
  // "a.b.c", and the range is stretched to the end of the last member.
  while (lexer.token == tk::dot) {
    TOLVIK_TRY(lexer.nextInsideJSXElement());
    if (lexer.token != tk::identifier) {
      if (lexer.lookahead) return Error::Backtrack;
      lexer.expectedString("identifier");
    }
    std::string_view member = lexer.identifier;
    Range member_range = tokenRange();
    TOLVIK_TRY(lexer.nextInsideJSXElement());
    // JSX names may contain dashes, but a member name may not. In "<a.b-c>" the member starts at
    // offset 3 and the dash is at index 1 within it, so the error points at offset 4.
    if (size_t dash = member.find('-'); dash != std::string_view::npos) {
      (void)log.addError(&source, Loc{member_range.loc.start + static_cast<int32_t>(dash)}, "Unexpected \"-\"");
      return Error::SyntaxError;
    }
    joined.push_back('.');
    joined.append(member);
    has_members = true;
    E::Dot dot;
    dot.target = value;
    dot.name = member;
    dot.name_loc = member_range.loc;
    value = e(dot, loc);
    tag.range = Range::fromOffsets(loc.start, member_range.end());
  }
  tag.data = value;
  // The joined text is a local string, so it is copied into the allocator to outlive this call. A
  // single name needs no copy.
  tag.name = has_members ? allocator.dupString(joined) : name;
  return tag;
}

// Called with "=" as the current token, and returns with the token after the value already scanned
// in tag mode. string_loc is written only for a quoted value and is left alone for one in braces.
template <bool TS, bool JSX, bool SCAN>
Result<Expr> NewParser<TS, JSX, SCAN>::parseJSXPropValueIdentifier(int32_t& string_loc) {
  TOLVIK_TRY(lexer.nextInsideJSXElement());
  if (lexer.token == tk::string_literal) {
    // Takes the later of the string's start and the last recorded backslash, so a backslash from
    // before this string cannot move the location backwards.
    int32_t at = std::max<int32_t>(lexer.jsx_backslash_range.loc.start, lexer.start);
    string_loc = at;
    Expr value = e(currentString(), Loc{at});
    TOLVIK_TRY(lexer.nextInsideJSXElement());
    return value;
  }
  if (lexer.token != tk::open_brace) {
    if (lexer.lookahead) return Error::Backtrack;
    lexer.expectedString("\"{\"");
  }
  // The value in braces is ordinary JavaScript, so scanning changes mode here and returns to tag
  // mode after the close brace.
  TOLVIK_TRY(lexer.next());
  auto value = parseExpr(Level::lowest);
  TOLVIK_TRY(value);
  if (lexer.token != tk::close_brace) {
    if (lexer.lookahead) return Error::Backtrack;
    lexer.expectedString("\"}\"");
  }
  TOLVIK_TRY(lexer.nextInsideJSXElement());
  return *value;
}

// Expects "<" to be consumed already and loc to point at it. Since children recurse into this
// method, the guard turns too deep a nesting into an error before the stack runs out.
template <bool TS, bool JSX, bool SCAN>
Result<Expr> NewParser<TS, JSX, SCAN>::parseJSXElement(Loc loc) {
  saw_jsx_element = true;
  DepthGuard guard(*this);
  TOLVIK_TRY(guard.status());
  auto tag = parseJSXTag();
  TOLVIK_TRY(tag);

  if constexpr (TS) {
    // Type arguments on a tag, as in "<Foo<T> a={1}>", are read past and leave nothing in the
    // node.
    if (tk::isLessThanFamily(lexer.token)) {
      TOLVIK_TRY(lexer.expectLessThan());
      for (;;) {
        TOLVIK_TRY(skipTypeScriptType(Level::lowest));
        if (lexer.token != tk::comma) break;
        TOLVIK_TRY(lexer.next());
      }
      TOLVIK_TRY(lexer.expectGreaterThan());
    }
  }

  E::JSXElement element;
  element.tag = tag->data;
  ScratchList<G::Property> properties(scratch.properties);
  int32_t string_loc = -1;
  if (tag->data) {
    // Counts attributes in source order, including key, which is not stored among the properties.
    // The positions of key and the last spread can thus be compared.
    int32_t counter = 0;
    int32_t key_index = -1;
    int32_t last_spread_index = -1;
    Loc last_spread_loc = Loc::none();
    while (lexer.token == tk::identifier || lexer.token == tk::open_brace) {
      if (lexer.token == tk::identifier) {
        std::string_view name = lexer.identifier;
        Range name_range = tokenRange();
        TOLVIK_TRY(lexer.nextInsideJSXElement());
        if (name == "key") {
          if (lexer.token == tk::eq) {
            auto value = parseJSXPropValueIdentifier(string_loc);
            TOLVIK_TRY(value);
            // key is kept apart from the properties. If it is given twice, the later value wins.
            element.key = *value;
            key_index = counter;
          } else {
            (void)log.addWarning(&source, name_range.loc, "\"key\" prop ignored. Must be a string, number or symbol.");
          }
        } else {
          G::Property property;
          property.kind = G::Property::Kind::normal;
          property.key = e(js_ast::String::init(name), name_range.loc);
          if (lexer.token == tk::eq) {
            auto value = parseJSXPropValueIdentifier(string_loc);
            TOLVIK_TRY(value);
            property.value = *value;
          } else {
            // An attribute without a value means true. It has no text of its own, so it is located
            // at the end of the name.
            property.value = Expr::initBoolean(true, Loc{name_range.end()});
          }
          properties.push_back(property);
        }
      } else {
        TOLVIK_TRY(lexer.next());
        if (lexer.token != tk::dot_dot_dot) {
          if (lexer.lookahead) return Error::Backtrack;
          lexer.expectedString("\"...\"");
        }
        TOLVIK_TRY(lexer.next());
        last_spread_loc = tokenLoc();
        auto value = parseExpr(Level::comma);
        TOLVIK_TRY(value);
        G::Property property;
        property.kind = G::Property::Kind::spread;
        property.value = *value;
        properties.push_back(property);
        if (lexer.token != tk::close_brace) {
          if (lexer.lookahead) return Error::Backtrack;
          lexer.expectedString("\"}\"");
        }
        TOLVIK_TRY(lexer.nextInsideJSXElement());
        last_spread_index = counter;
      }
      counter++;
    }
    // For '<a key="x" {...p}>' key is at 0 and the spread at 1, so the flag is set. For '<a {...p}
    // key="x">' the positions are 1 and 0 and it is not. The warning is given only for the
    // automatic runtime and only once per parser, but the flag is set regardless.
    if (key_index >= 0 && key_index < last_spread_index) {
      element.flags |= E::JSXElement::flag_key_before_spread;
      if (options.jsx.isAutomatic() && !has_warned_key_before_spread) {
        (void)log.addWarning(&source, last_spread_loc,
                             "\"key\" prop before a {...spread} is deprecated in JSX. Falling back to classic runtime.");
        has_warned_key_before_spread = true;
      }
    }
  }
  element.properties = toList(properties);

  // A self-closing element returns here without children, with ">" checked but not consumed.
  if (lexer.token == tk::slash) {
    TOLVIK_TRY(lexer.nextInsideJSXElement());
    if (lexer.token != tk::gt) TOLVIK_TRY(lexer.expected(tk::gt));
    return e(element, loc);
  }

  if (lexer.token != tk::gt) {
    // string_loc starts at -1, so this case needs an earlier quoted value. A stray backslash then
    // suggests a JavaScript-style escape in that value, which the message explains better than a
    // missing ">" would.
    if (lexer.token == tk::syntax_error && raw() == "\\" && string_loc > 0) {
      (void)log.addRangeError(&source, Range{tokenLoc(), 1},
                              "Invalid JSX escape - use XML entity codes quotes or pass a JavaScript string instead");
      return Error::SyntaxError;
    }
    if (lexer.lookahead) return Error::Backtrack;
    lexer.expectedString("\">\"");
  }

  ScratchList<Expr> children(scratch.exprs);
  // From here on, characters are read as child text until a "<" or an open brace.
  TOLVIK_TRY(lexer.nextJSXElementChild());
  for (;;) {
    switch (tk::num(lexer.token)) {
      case tk::num(tk::string_literal): {
        children.push_back(e(currentString(), loc));
        TOLVIK_TRY(lexer.nextJSXElementChild());
        break;
      }
      case tk::num(tk::lt): {
        Loc child_loc = tokenLoc();
        TOLVIK_TRY(lexer.nextInsideJSXElement());
        // Only the token after "<" tells a closing tag from a nested element, so both are scanned
        // in tag mode first.
        if (lexer.token == tk::slash) {
          TOLVIK_TRY(lexer.nextInsideJSXElement());
          auto closing = parseJSXTag();
          TOLVIK_TRY(closing);
          // Member tags are compared by their joined names, so "<a.b></a.c>" is rejected because
          // "a.b" differs from "a.c".
          if (closing->name != tag->name) {
            (void)log.addRangeError(&source, closing->range,
                                    fmt::format("Expected closing tag </{}> to match opening tag <{}>",
                                                closing->name, tag->name));
            return Error::SyntaxError;
          }
          if (lexer.token != tk::gt) TOLVIK_TRY(lexer.expected(tk::gt));
          element.tag = closing->data;
          element.children = toList(children);
          return e(element, loc);
        }
        auto child = parseJSXElement(child_loc);
        TOLVIK_TRY(child);
        children.push_back(*child);
        // The child stopped on its own ">", and this step resumes text scanning right after it.
        TOLVIK_TRY(lexer.nextJSXElementChild());
        break;
      }
      case tk::num(tk::open_brace): {
        TOLVIK_TRY(lexer.next());
        if (lexer.token == tk::dot_dot_dot) TOLVIK_TRY(lexer.next());
        // Empty braces, or braces holding only a comment, add no child.
        if (lexer.token != tk::close_brace) {
          auto value = parseExpr(Level::lowest);
          TOLVIK_TRY(value);
          children.push_back(*value);
          if (lexer.token != tk::close_brace) {
            if (lexer.lookahead) return Error::Backtrack;
            lexer.expectedString("\"}\"");
          }
        }
        TOLVIK_TRY(lexer.nextJSXElementChild());
        break;
      }
      // Reached for instance when the input ends before the closing tag.
      default:
        lexer.unexpected();
        return Error::SyntaxError;
    }
  }
}

TOLVIK_INSTANTIATE_PARSER

}  // namespace tolvik::js_parser
