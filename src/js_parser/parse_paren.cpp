// Parentheses that may turn out to be arrow-function parameters, the
// conversion of expressions into binding patterns, arrow bodies, and
// binding patterns read directly.
#include "js_parser/parser.h"

namespace tolvik::js_parser {

// Reads a parenthesised list once, as expressions, and puts off the choice between arrow
// parameters and a value until the token after ")" is known. The caller has already consumed "(".
// For an arrow, convertExprToBindingAndInitializer turns each item into a pattern and
// parseArrowBody reads the rest. Otherwise the items become the arguments of a call to async, or
// one value joined by commas. Complaints that hold for just one of the two readings are collected
// on the way and logged once that reading is chosen.
template <bool TS, bool JSX, bool SCAN>
Result<Expr> NewParser<TS, JSX, SCAN>::parseParenExpr(Loc loc, Level level, ParenExprOptions opts) {
  ScratchList<Expr> items(scratch.exprs);
  // Logged on the two paths that keep the items as expressions and dropped when they become
  // parameters.
  PendingExprErrors self_errors;
  InvalidPatternLog invalid_log;
  std::optional<Range> spread_range;
  std::optional<Range> type_colon_range;
  std::optional<Loc> comma_after_spread;

  // Pushed before the first item, so that functions inside default values already nest under the
  // parameter scope. An arrow keeps this scope and pops it after its body; any other outcome
  // flattens it into the parent.
  auto scope_index = pushScopeForParsePass(ScopeKind::function_args, loc);
  TOLVIK_TRY(scope_index);

  // Parentheses make "in" an operator again, even inside a for header: for (x = (a in b);;).
  bool old_allow_in = allow_in;
  allow_in = true;
  FunctionParseContext saved_ctx = fn_ctx;
  ArrowArgErrors arrow_errors;
  // Points at a local of this call, so fn_ctx must be put back before every return that follows,
  // or it would keep the address of a dead object.
  fn_ctx.arrow_arg_errors = &arrow_errors;

  auto restore = [&]() {
    allow_in = old_allow_in;
    fn_ctx = saved_ctx;
  };

  // "()" skips the loop and leaves items empty; a comma just before ")" also ends it here.
  while (lexer.token != tk::close_paren) {
    Loc item_loc = tokenLoc();
    bool is_spread = false;
    if (lexer.token == tk::dot_dot_dot) {
      spread_range = tokenRange();
      is_spread = true;
      Status moved = lexer.next();
      if (!moved.ok()) {
        restore();
        return moved.error();
      }
    }
    latest_arrow_arg_loc = tokenLoc();
    // Taken after any "...", so that the comparison with value.loc below sees just the parentheses
    // around the item and not the dots.
    Loc item_start = latest_arrow_arg_loc;
    // Level::comma stops at the next comma, so each item is read by itself. An untyped default
    // such as a = 1 is already part of the item and arrives as an assignment.
    auto item = parseExprCommon(Level::comma, &self_errors, expr_flags_none);
    if (!item.ok()) {
      restore();
      return item.error();
    }
    Expr value = *item;
    // A name or pattern that starts after its item does sit in parentheses
    // of its own, which a parameter may not: ((a)) => 0.
    if (value.loc != item_start &&
        (value.tag() == Expr::Tag::e_identifier || value.tag() == Expr::Tag::e_array ||
         value.tag() == Expr::Tag::e_object || value.tag() == Expr::Tag::e_binary))
      invalid_log.push_back(item_start);
    if (is_spread) value = e(E::Spread{value}, item_loc);
    if constexpr (TS) {
      if (lexer.token == tk::colon) {
        // A type after an item is legal for a parameter but not for a value. The place is kept and
        // reported further down if no arrow follows.
        type_colon_range = tokenRange();
        Status st = lexer.next();
        if (st.ok()) st = skipTypeScriptType(Level::lowest);
        if (!st.ok()) {
          restore();
          return st.error();
        }
      }
      // After a type the "=" has not been read with the item. In (a: number = 1) the item is a,
      // the type is skipped, and the default is then wrapped into the same assignment node that
      // the untyped a = 1 gives, so the conversion handles one shape.
      if (lexer.token == tk::eq && tokenLoc() != forbid_suffix_after_as_loc) {
        Status st = lexer.next();
        if (!st.ok()) {
          restore();
          return st.error();
        }
        auto def = parseExpr(Level::comma);
        if (!def.ok()) {
          restore();
          return def.error();
        }
        value = e(E::Binary{value, *def, OpCode::assign}, value.loc);
      }
    }
    items.push_back(value);
    if (lexer.token != tk::comma) break;
    // A comma after a spread is fine in the call async(...a, b) but wrong in the parameters (...a,
    // b) => 0, so its place is kept for the arrow path.
    if (is_spread) comma_after_spread = tokenLoc();
    Status st = lexer.next();
    if (!st.ok()) {
      restore();
      return st.error();
    }
  }

  Status closed = lexer.expect(tk::close_paren);
  // Runs before the result of expect is looked at, so that a missing ")" also leaves allow_in and
  // fn_ctx as they were.
  restore();
  TOLVIK_TRY(closed);

  // In TypeScript a ":" may begin a return type, as in (a): T => a, or belong to an enclosing
  // conditional, as in x ? (a) : b. It makes the list a candidate, no more.
  bool is_arrow_candidate = lexer.token == tk::arrow || opts.force_arrow_fn || (TS && lexer.token == tk::colon);
  if (is_arrow_candidate) {
    if (level > Level::assign) {
      lexer.unexpected();
      return Error::SyntaxError;
    }
    // This list is a member shared with nested conversions, so entries left by an earlier one must
    // not be reported against these parameters.
    rest_default_errors.clear();
    ScratchList<G::Arg> args(scratch.args);
    bool has_rest = false;
    // The conversion may run for a list that turns out to be a value, so it records problems in
    // invalid_log and rest_default_errors instead of reporting them.
    for (Expr item : items.items()) {
      bool is_rest = false;
      if (auto* spread = item.getIf<E::Spread>()) {
        item = spread->value;
        is_rest = true;
        has_rest = true;
      }
      auto converted = convertExprToBindingAndInitializer(item, invalid_log, is_rest);
      G::Arg arg;
      // An item that gives no binding still takes a slot, so the later parameters keep their
      // positions.
      arg.binding = converted.binding ? *converted.binding : Binding::missing(item.loc);
      arg.default_ = converted.default_value;
      args.push_back(arg);
    }

    bool is_arrow = lexer.token == tk::arrow || opts.force_arrow_fn;
    // A return type is tried only when every item could be a parameter. In x ? (a.b) : c the item
    // a.b lands in invalid_log, so the ":" is left to the conditional without any backtracking.
    if (!is_arrow && TS && invalid_log.empty()) {
      auto ret = trySkipTypeScriptArrowReturnTypeWithBacktracking();
      TOLVIK_TRY(ret);
      is_arrow = *ret;
    }
    // From here the list is known to be parameters, and what was collected for that case can be
    // reported. The errors do not stop the parse; the body is still read.
    if (is_arrow) {
      maybeCommaSpreadError(comma_after_spread);
      logArrowArgErrors(arrow_errors);
      for (Loc bad : rest_default_errors)
        addRangeError(Range{bad, 1}, "A rest argument cannot have a default initializer");
      rest_default_errors.clear();
      for (Loc bad : invalid_log) addRangeError(Range{bad, 0}, "Invalid binding pattern");
      FunctionParseContext ctx;
      // The body starts from a fresh context: await is an operator in an async arrow and a plain
      // name in any other.
      ctx.await_mode = opts.is_async ? KeywordMode::as_expression : KeywordMode::as_identifier;
      List<G::Arg> arg_list = toList(args);
      if (!invalid_log.empty()) {
        // The parts that are no binding were dropped, and with them any
        // function inside them whose scopes the visit would then look for.
        // The error is reported; the parameters go with all their scopes.
        discardScopesUpTo(*scope_index + 1);
        arg_list = {};
        has_rest = false;
      }
      // Needs the parameter scope pushed at the top to be current still, since the names are
      // declared into it. The scope is popped before the result is checked.
      auto arrow = parseArrowBody(arg_list, ctx);
      popScope();
      TOLVIK_TRY(arrow);
      arrow->is_async = opts.is_async;
      arrow->has_rest_arg = has_rest;
      return e(*arrow, loc);
    }
  }

  // Not an arrow: the scope merges into its parent.
  rest_default_errors.clear();
  popAndFlattenScope(*scope_index);

  // A typed item without an arrow, such as (a: b), ends here.
  if (type_colon_range) {
    addRangeError(*type_colon_range, "Unexpected \":\"");
    return Error::SyntaxError;
  }

  // Comes before the checks for an empty list and for "...", because async() and async(...a) are
  // both valid calls.
  if (opts.is_async) {
    logExprErrors(self_errors);
    // loc must stand at the word itself, since its five characters are cut from the source there.
    Expr target = e(E::Identifier{storeNameInRef(source.contents.substr(loc.start, 5))}, loc);
    return makeCall(target, toList(items), std::nullopt, loc);
  }

  if (!items.empty()) {
    // The items stay expressions, so what was held back for the case of a pattern is now an error.
    logExprErrors(self_errors);
    if (spread_range) {
      addRangeError(*spread_range, "Unexpected \"...\"");
      return Error::SyntaxError;
    }
    Expr value = Expr::joinAllWithComma(items.items());
    // The marks outlive this call: if the value is an item of an outer list, as in (([a])) => 0,
    // convertExprToBinding sees the mark and rejects the pattern.
    if (auto* array = value.getIf<E::Array>()) array->is_parenthesized = true;
    if (auto* object = value.getIf<E::Object>()) object->is_parenthesized = true;
    if (auto* bin = value.getIf<E::Binary>()) bin->is_parenthesized = true;
    return value;
  }

  // Empty parentheses have no value, so the one thing that could follow them is an arrow.
  TOLVIK_TRY(lexer.expected(tk::arrow));
  return Error::SyntaxError;
}

// Splits an assignment into target and default, so a = 1 gives the binding a with the default 1;
// anything else is converted whole with no default. It and convertExprToBinding call each other to
// walk nested patterns.
template <bool TS, bool JSX, bool SCAN>
typename NewParser<TS, JSX, SCAN>::BindingAndDefault NewParser<TS, JSX, SCAN>::convertExprToBindingAndInitializer(
    Expr expr, InvalidPatternLog& invalid_log, bool is_rest) {
  BindingAndDefault result;
  if (auto* binary = expr.getIf<E::Binary>(); binary && binary->op == OpCode::assign) {
    result.default_value = binary->right;
    expr = binary->left;
  }
  result.binding = convertExprToBinding(expr, invalid_log);
  if (result.default_value && is_rest) {
    // The "=" is the nearest one before the default value. Reported only
    // once the list is known to be an arrow's parameters.
    int32_t at = result.default_value->loc.start;
    // Walks back from the default value to just past the "=". In (...a = 1) => 0 the value is at
    // offset 8 and the "=" at 6: eq stops at 7 and 6 is recorded. If no "=" is found, the value's
    // own place is used.
    int32_t eq = at;
    while (eq > 0 && source.contents[eq - 1] != '=') eq--;
    rest_default_errors.push_back(Loc{eq > 0 ? eq - 1 : at});
  }
  return result;
}

// Builds a binding tree that mirrors an array or object literal. A bad part is logged and the walk
// goes on, so one pass gathers every bad place. An empty result means there is no binding; for a
// hole that is no error and nothing is logged, while any other unsuitable expression is logged.
template <bool TS, bool JSX, bool SCAN>
std::optional<Binding> NewParser<TS, JSX, SCAN>::convertExprToBinding(Expr expr, InvalidPatternLog& invalid_log) {
  // In (([a])) => 0 the array starts at offset 2, and the "(" just before it gives 1.
  auto parenPosition = [&](Loc at) {
    // The nearest "(" before the literal.
    int32_t i = at.start;
    while (i > 0 && source.contents[i - 1] != '(') i--;
    return Loc{i > 0 ? i - 1 : at.start};
  };
  switch (expr.tag()) {
    case ExprTag::e_missing:
      return std::nullopt;
    case ExprTag::e_identifier:
      // Reuses the name's ref; nothing is declared yet. parseArrowBody does that once the list is
      // known to be parameters.
      return b(B::Identifier{expr.identifier().ref()}, expr.loc);
    case ExprTag::e_array: {
      auto* array = expr.as<E::Array>();
      // [...a, b] is a valid array but not a valid pattern, where the rest element must come last.
      if (array->comma_after_spread) invalid_log.push_back(*array->comma_after_spread);
      if (array->is_parenthesized) invalid_log.push_back(parenPosition(expr.loc));
      B::Array rec;
      rec.is_single_line = array->is_single_line;
      rec.items = List<js_ast::ArrayBinding>::initCapacity(allocator, array->items.size());
      for (Expr item : array->items) {
        bool is_spread = false;
        if (auto* spread = item.getIf<E::Spread>()) {
          item = spread->value;
          is_spread = true;
          rec.has_spread = true;
        }
        auto converted = convertExprToBindingAndInitializer(item, invalid_log, is_spread);
        js_ast::ArrayBinding binding;
        // The hole in [, a] becomes a missing binding, so that a stays at index 1.
        binding.binding = converted.binding ? *converted.binding : Binding::missing(item.loc);
        binding.default_value = converted.default_value;
        rec.items.append(allocator, binding);
      }
      return b(rec, expr.loc);
    }
    case ExprTag::e_object: {
      auto* object = expr.as<E::Object>();
      if (object->comma_after_spread) invalid_log.push_back(*object->comma_after_spread);
      if (object->is_parenthesized) invalid_log.push_back(parenPosition(expr.loc));
      B::Object rec;
      rec.is_single_line = object->is_single_line;
      rec.properties = List<B::Property>::initCapacity(allocator, object->properties.size());
      for (auto& property : object->properties) {
        // Methods, getters and setters have no counterpart in a pattern, so they are logged and
        // left out of the result.
        if (property.flags.is_method || property.kind == G::Property::Kind::get ||
            property.kind == G::Property::Kind::set) {
          invalid_log.push_back(property.key ? property.key->loc : expr.loc);
          continue;
        }
        bool is_spread = property.kind == G::Property::Kind::spread;
        Expr value_expr = property.value.value_or(Expr::init(ExprTag::e_missing, expr.loc));
        auto converted = convertExprToBindingAndInitializer(value_expr, invalid_log, false);
        B::Property out;
        out.flags = property.flags;
        out.flags.is_spread = is_spread;
        out.key = property.key.value_or(Expr::init(ExprTag::e_missing, expr.loc));
        // A value that gives no binding has been logged as an invalid
        // pattern above; it stays a hole so that nothing stops here.
        out.value = converted.binding ? *converted.binding : Binding::missing(value_expr.loc);
        // The default comes from one of two places: in {a: b = 1} it was split off the value, in
        // the shorthand {a = 1} it sits in the property's initializer.
        out.default_value = converted.default_value ? converted.default_value : std::optional<Expr>(property.initializer);
        rec.properties.append(allocator, out);
      }
      return b(rec, expr.loc);
    }
    default:
      invalid_log.push_back(expr.loc);
      return std::nullopt;
  }
}

// Expects the lexer at "=>" and the parameter scope to be current; popping that scope is left to
// the caller. The caller also sets is_async and has_rest_arg on the result.
template <bool TS, bool JSX, bool SCAN>
Result<E::Arrow> NewParser<TS, JSX, SCAN>::parseArrowBody(List<G::Arg> args, FunctionParseContext context) {
  // The language allows no line break between the parameters and "=>".
  if (lexer.has_newline_before) {
    addRangeError(tokenRange(), "Unexpected newline before \"=>\"");
    return Error::SyntaxError;
  }
  Loc arrow_loc = tokenLoc();
  TOLVIK_TRY(lexer.expect(tk::arrow));
  ParseStatementOptions opts;
  // The parameters are declared before the body is read, into the scope the caller pushed.
  for (auto& arg : args) declareBinding(SymbolKind::hoisted, arg.binding, opts);
  // An arrow has no super of its own, so whether super() is allowed carries over from the function
  // around it.
  context.allows_super_call = fn_ctx.allows_super_call;

  E::Arrow arrow;
  arrow.args = args;
  // A brace here opens a block, not an object literal: () => {} returns nothing.
  if (lexer.token == tk::open_brace) {
    auto body = parseFnBody(context);
    TOLVIK_TRY(body);
    arrow.body = *body;
    after_arrow_body_loc = tokenLoc();
    return arrow;
  }

  auto scope = pushScopeForParsePass(ScopeKind::function_body, arrow_loc);
  TOLVIK_TRY(scope);
  FunctionParseContext saved = fn_ctx;
  fn_ctx = context;
  auto value = parseExpr(Level::comma);
  // Context and scope are both put back before the error check, so a failed body leaves neither
  // behind.
  fn_ctx = saved;
  popScope();
  TOLVIK_TRY(value);
  // An expression body is stored as one return statement, so x => x + 1 has the body "return x +
  // 1". prefer_expr records that it was written in the short form.
  S::Return ret;
  ret.value = *value;
  arrow.body.loc = arrow_loc;
  arrow.body.stmts = List<Stmt>::one(allocator, s(ret, value->loc));
  arrow.prefer_expr = true;
  return arrow;
}

// The ranges are filled through fn_ctx.arrow_arg_errors while the items are read; a length of zero
// means the keyword was not met.
template <bool TS, bool JSX, bool SCAN>
void NewParser<TS, JSX, SCAN>::logArrowArgErrors(const ArrowArgErrors& errors) {
  if (errors.await_range.len > 0) addRangeError(errors.await_range, "Cannot use an \"await\" expression here");
  if (errors.yield_range.len > 0) addRangeError(errors.yield_range, "Cannot use a \"yield\" expression here");
}

template <bool TS, bool JSX, bool SCAN>
void NewParser<TS, JSX, SCAN>::maybeCommaSpreadError(std::optional<Loc> loc) {
  if (loc && loc->start != -1) addRangeError(Range{*loc, 1}, "Unexpected \",\" after rest pattern");
}

// Reads a binding without declaring its names; that is left to the caller, as parseTryStmt does
// with a catch parameter.
template <bool TS, bool JSX, bool SCAN>
Result<Binding> NewParser<TS, JSX, SCAN>::parseBinding() {
  // A plain name, most bindings, is read here; patterns are a call of their
  // own, so that this path keeps a small frame.
  if (lexer.token != tk::identifier) return parseBindingPattern();
  DepthGuard guard(*this);
  TOLVIK_TRY(guard.status());
  Loc loc = tokenLoc();
  std::string_view name = lexer.identifier;
  // Both words arrive as ordinary identifiers, so they are told apart by text. The error does not
  // stop the parse, and the word is still bound as a name.
  if ((fn_ctx.await_mode != KeywordMode::as_identifier && name == "await") ||
      (fn_ctx.yield_mode != KeywordMode::as_identifier && name == "yield")) {
    addRangeError(tokenRange(), "Cannot use \"yield\" or \"await\" here.");
  }
  // Must come before next(), which replaces the current token.
  ast::Ref ref = identifierTokenRef();
  TOLVIK_TRY(lexer.next());
  return b(B::Identifier{ref}, loc);
}

// Reads an array or object pattern and calls parseBinding for each nested target. Failures inside
// the loops are put in st and leave by break, so that allow_in is restored before the error is
// returned.
template <bool TS, bool JSX, bool SCAN>
Result<Binding> NewParser<TS, JSX, SCAN>::parseBindingPattern() {
  DepthGuard guard(*this);
  TOLVIK_TRY(guard.status());
  Loc loc = tokenLoc();
  switch (tk::num(lexer.token)) {
    case tk::num(tk::open_bracket): {
      TOLVIK_TRY(lexer.next());
      bool is_single_line = !lexer.has_newline_before;
      bool old_allow_in = allow_in;
      allow_in = true;
      ScratchList<js_ast::ArrayBinding> items(scratch.array_bindings);
      bool has_spread = false;
      Status st;
      while (lexer.token != tk::close_bracket) {
        // A comma where an element should start is a hole, and the shared code below consumes it:
        // [, a] gives a missing binding and then a. The comma in [a, ] is followed by "]", so it
        // adds no hole.
        if (lexer.token == tk::comma) {
          items.push_back(js_ast::ArrayBinding{Binding::missing(tokenLoc()), std::nullopt});
        } else if (lexer.token == tk::dot_dot_dot) {
          st = lexer.next();
          if (!st.ok()) break;
          has_spread = true;
          auto inner = parseBinding();
          if (!inner.ok()) {
            st = inner.error();
            break;
          }
          // No default is read for a rest element. The break then leads to the check for "]", so
          // [...a = 1] fails at its "=".
          items.push_back(js_ast::ArrayBinding{*inner, std::nullopt});
          if (lexer.token == tk::comma) {
            addRangeError(tokenRange(), "Unexpected \",\" after rest pattern");
            st = Error::SyntaxError;
          }
          break;
        } else {
          auto inner = parseBinding();
          if (!inner.ok()) {
            st = inner.error();
            break;
          }
          js_ast::ArrayBinding item{*inner, std::nullopt};
          if (lexer.token == tk::eq) {
            st = lexer.next();
            if (!st.ok()) break;
            auto def = parseExpr(Level::comma);
            if (!def.ok()) {
              st = def.error();
              break;
            }
            item.default_value = *def;
          }
          items.push_back(item);
        }
        if (lexer.token != tk::comma) break;
        if (lexer.has_newline_before) is_single_line = false;
        st = lexer.next();
        if (!st.ok()) break;
        if (lexer.has_newline_before) is_single_line = false;
      }
      allow_in = old_allow_in;
      TOLVIK_TRY(st);
      if (lexer.has_newline_before) is_single_line = false;
      TOLVIK_TRY(lexer.expect(tk::close_bracket));
      B::Array rec;
      rec.items = toList(items);
      rec.has_spread = has_spread;
      rec.is_single_line = is_single_line;
      return b(rec, loc);
    }
    case tk::num(tk::open_brace): {
      TOLVIK_TRY(lexer.next());
      bool old_allow_in = allow_in;
      allow_in = true;
      ScratchList<B::Property> properties(scratch.binding_properties);
      Status st;
      while (lexer.token != tk::close_brace) {
        B::Property property;
        // Stays true for every key form that must be followed by ":" and a target; a shorthand
        // name clears it.
        bool needs_value = true;
        Loc key_loc = tokenLoc();
        if (lexer.token == tk::numeric_literal) {
          property.key = e(E::Number{lexer.number}, key_loc);
          st = lexer.next();
        } else if (lexer.token == tk::string_literal) {
          property.key = e(currentString(), key_loc);
          st = lexer.next();
        } else if (lexer.token == tk::big_integer_literal) {
          property.key = e(E::BigInt{allocator.dupString(lexer.identifier)}, key_loc);
          st = lexer.next();
        } else if (lexer.token == tk::open_bracket) {
          st = lexer.next();
          if (!st.ok()) break;
          auto key = parseExpr(Level::comma);
          if (!key.ok()) {
            st = key.error();
            break;
          }
          property.key = *key;
          property.flags.is_computed = true;
          st = lexer.expect(tk::close_bracket);
        } else if (lexer.token == tk::dot_dot_dot) {
          st = lexer.next();
          if (!st.ok()) break;
          // Unlike the array form, the rest of an object must be a plain name, so parseBinding is
          // not used and {...[a]} is refused.
          if (lexer.token != tk::identifier) {
            st = lexer.expected(tk::identifier);
            if (!st.ok()) break;
          }
          Loc name_loc = tokenLoc();
          ast::Ref ref = storeNameInRef(lexer.identifier);
          st = lexer.next();
          if (!st.ok()) break;
          property.flags.is_spread = true;
          property.key = Expr::init(ExprTag::e_missing, name_loc);
          property.value = b(B::Identifier{ref}, name_loc);
          properties.push_back(property);
          if (lexer.token == tk::comma) {
            addRangeError(tokenRange(), "Unexpected \",\" after rest pattern");
            st = Error::SyntaxError;
          }
          break;
        } else {
          // Keywords are valid keys, so {if: a} passes here; the shorthand {if} is rejected below,
          // because it would bind the keyword as a name.
          if (!tk::isIdentifierOrKeyword(lexer.token)) {
            lexer.expectedString("identifier");
            st = lexer.next();
            if (!st.ok()) break;
          }
          std::string_view name = lexer.identifier;
          Loc name_loc = tokenLoc();
          bool is_identifier = lexer.token == tk::identifier;
          st = lexer.next();
          if (!st.ok()) break;
          property.key = e(js_ast::String::init(name), name_loc);
          // A "(" is not taken for a shorthand either, so that the check for ":" below reports it.
          if (lexer.token != tk::colon && lexer.token != tk::open_paren) {
            // A shorthand binds its key as a name.
            Range name_range{name_loc, static_cast<int32_t>(name.size())};
            if (!is_identifier) {
              addRangeError(name_range, fmt::format("Cannot use \"{}\" as an identifier here", name));
            } else if ((fn_ctx.await_mode != KeywordMode::as_identifier && name == "await") ||
                       (fn_ctx.yield_mode != KeywordMode::as_identifier && name == "yield")) {
              addRangeError(name_range, "Cannot use \"yield\" or \"await\" here.");
            }
            property.value = b(B::Identifier{storeNameInRef(name)}, name_loc);
            needs_value = false;
            if (lexer.token == tk::eq) {
              st = lexer.next();
              if (!st.ok()) break;
              auto def = parseExpr(Level::comma);
              if (!def.ok()) {
                st = def.error();
                break;
              }
              property.default_value = *def;
            }
          }
        }
        // Catches a failure of the last lexer call in whichever key branch ran.
        if (!st.ok()) break;
        if (needs_value) {
          st = lexer.expect(tk::colon);
          if (!st.ok()) break;
          auto value = parseBinding();
          if (!value.ok()) {
            st = value.error();
            break;
          }
          property.value = *value;
          if (lexer.token == tk::eq) {
            st = lexer.next();
            if (!st.ok()) break;
            auto def = parseExpr(Level::comma);
            if (!def.ok()) {
              st = def.error();
              break;
            }
            property.default_value = *def;
          }
        }
        properties.push_back(property);
        if (lexer.token != tk::comma) break;
        st = lexer.next();
        if (!st.ok()) break;
      }
      allow_in = old_allow_in;
      TOLVIK_TRY(st);
      TOLVIK_TRY(lexer.expect(tk::close_brace));
      B::Object rec;
      rec.properties = toList(properties);
      return b(rec, loc);
    }
    default: {
      TOLVIK_TRY(lexer.expected(tk::identifier));
      TOLVIK_TRY(lexer.next());
      return Binding::missing(loc);
    }
  }
}

TOLVIK_INSTANTIATE_PARSER

}  // namespace tolvik::js_parser
