// Functions, call arguments, template literals and import expressions.
#include "js_parser/parser.h"

namespace tolvik::js_parser {

// Parses the constructs that open a nested context: functions, call arguments, template
// substitutions and import(). parseFnExpr reads the header, opens the function_args scope and
// calls parseFn, which reads the parameters and then passes its context to parseFnBody. parseFn
// declares parameters into current_scope, so its caller must have opened that scope and stopped at
// the open parenthesis. The parser fields fn_ctx and allow_in are changed for the inner text and
// put back afterwards, on failure as well, because the surrounding expression continues with the
// same parser object.
template <bool TS, bool JSX, bool SCAN>
Result<G::Fn> NewParser<TS, JSX, SCAN>::parseFn(std::optional<LocRef> name, FunctionParseContext context) {
  NewTargetScope new_target_scope(new_target_depth);
  G::Fn fn;
  fn.name = name;
  fn.flags.is_async = context.await_mode == KeywordMode::as_expression;
  fn.flags.is_generator = context.yield_mode == KeywordMode::as_expression;
  fn.open_parens_loc = tokenLoc();
  TOLVIK_TRY(lexer.expect(tk::open_paren));

  FunctionParseContext saved = fn_ctx;
  // Parameters get a stricter context than the body. In "async function f(a = await b) {}" the
  // default value may not await, although the body may. In a function that is neither async nor a
  // generator, both words are ordinary names.
  fn_ctx.await_mode = fn.flags.is_async ? KeywordMode::forbidden : KeywordMode::as_identifier;
  fn_ctx.yield_mode = fn.flags.is_generator ? KeywordMode::forbidden : KeywordMode::as_identifier;
  fn_ctx.allows_super_call = context.allows_super_call;
  // Needed on each way out until the closing parenthesis has been read; otherwise the outer
  // function would go on with the await and yield rules of this parameter list.
  auto restore = [&]() { fn_ctx = saved; };

  ScratchList<G::Arg> args(scratch.args);
  bool seen_rest = false;
  ParseStatementOptions no_opts;
  Status st;

  if constexpr (TS) {
    // A "this" parameter exists only for the type checker, so it is read past with its type and
    // never reaches args. "(this: T, a)" therefore yields one argument, a.
    while (lexer.token == tk::kw_this) {
      st = lexer.next();
      if (st.ok() && lexer.token == tk::colon) {
        st = lexer.next();
        if (st.ok()) st = skipTypeScriptType(Level::lowest);
      }
      if (!st.ok()) {
        restore();
        return st.error();
      }
      if (lexer.token != tk::comma) break;
      st = lexer.next();
      if (!st.ok()) {
        restore();
        return st.error();
      }
    }
  }

  while (lexer.token != tk::close_paren) {
    G::Arg arg;
    if constexpr (TS) {
      if (context.allows_decorators) {
        auto decorators = parseTypeScriptDecorators();
        if (!decorators.ok()) {
          restore();
          return decorators.error();
        }
        arg.ts_decorators = numberDecorators(*decorators);
      }
    }
    bool is_rest = false;
    if (!seen_rest && lexer.token == tk::dot_dot_dot) {
      st = lexer.next();
      if (!st.ok()) break;
      is_rest = true;
      seen_rest = true;
      fn.flags.has_rest_arg = true;
    }
    // Taken before parseBinding moves the lexer on. Only a plain name can turn out to be a
    // modifier; a destructuring pattern cannot.
    bool was_identifier = lexer.token == tk::identifier;
    auto binding = parseBinding();
    if (!binding.ok()) {
      st = binding.error();
      break;
    }
    arg.binding = *binding;
    if constexpr (TS) {
      if (was_identifier && context.is_class_constructor) {
        // A modifier is first read as if it were the parameter's name and is recognized by what
        // follows. For "private readonly x" the binding is private, then readonly, then x, and the
        // flag is set. For a lone "private" followed by a comma or a parenthesis the loop never
        // runs, and private is the parameter's name.
        while (lexer.token == tk::identifier || lexer.token == tk::open_brace || lexer.token == tk::open_bracket) {
          auto* id = arg.binding.template getIf<B::Identifier>();
          if (id == nullptr) break;
          std::string_view word = loadNameFromRef(id->ref);
          if (word != "public" && word != "private" && word != "protected" && word != "readonly") break;
          arg.is_typescript_ctor_field = true;
          auto again = parseBinding();
          if (!again.ok()) {
            st = again.error();
            break;
          }
          arg.binding = *again;
        }
        // The break above leaves only the modifier loop, so the failure has to be passed on to the
        // parameter loop here.
        if (!st.ok()) break;
      }
      if (lexer.token == tk::question) {
        st = lexer.next();
        if (!st.ok()) break;
      }
      if (lexer.token == tk::colon) {
        st = lexer.next();
        if (st.ok()) st = skipTypeScriptType(Level::lowest);
        if (!st.ok()) break;
      }
    }
    declareBinding(SymbolKind::hoisted, arg.binding, no_opts);
    // A rest parameter cannot have a default. Its "=" is left unread, and the expect for the
    // closing parenthesis fails on it.
    if (!is_rest && lexer.token == tk::eq) {
      st = lexer.next();
      if (!st.ok()) break;
      auto def = parseExpr(Level::comma);
      if (!def.ok()) {
        st = def.error();
        break;
      }
      arg.default_ = *def;
    }
    args.push_back(arg);
    if (lexer.token != tk::comma) break;
    // A rest parameter must be last. Outside a declare context the comma stays current, so the
    // closing parenthesis check rejects "(...a, b)" and also "(...a,)".
    if (is_rest) {
      if (context.is_declare_context) st = lexer.next();
      break;
    }
    // After a trailing comma, as in "(a,)", the loop condition sees the closing parenthesis and no
    // empty argument is added.
    st = lexer.next();
    if (!st.ok()) break;
  }
  if (!st.ok()) {
    restore();
    return st.error();
  }

  // declareSymbol's path for a new name, with one lookup instead of two
  // ("arguments" is no reserved word, so there is nothing to report).
  // The name's hash is the same in every function: it is made once.
  static const uint64_t arguments_hash = js_ast::nameHash("arguments");
  // Runs after the parameters are declared, so a parameter named "arguments" is found here and
  // keeps its own symbol. In that case arguments_ref is left unset.
  if (auto entry = current_scope->members.getOrPutHashed(allocator, "arguments", arguments_hash, memberNames());
      !entry.found_existing) {
    noteSymbolName("arguments", arguments_hash);
    const uint32_t symbol_index = addSymbol(SymbolKind::arguments, "arguments");
    *entry.value = js_ast::Member{symbol_index, fn.open_parens_loc};
    // The name is bound by the language itself, so output under another name would no longer reach
    // the arguments object.
    symbols[symbol_index].must_not_be_renamed = true;
    fn.arguments_ref = symbolRef(symbol_index);
  }

  // The status is kept rather than returned at once, so that the context is restored on both
  // outcomes. The body does not depend on it: parseFnBody installs the context it is given.
  st = lexer.expect(tk::close_paren);
  restore();
  TOLVIK_TRY(st);
  fn.args = toList(args);

  if constexpr (TS) {
    if (lexer.token == tk::colon) {
      TOLVIK_TRY(lexer.next());
      TOLVIK_TRY(skipTypescriptReturnType());
    }
  }

  // Covers signatures without a body, such as TypeScript overloads. The result is flagged as a
  // forward declaration and its body has no location.
  if (context.allows_missing_body && lexer.token != tk::open_brace) {
    TOLVIK_TRY(lexer.expectOrInsertSemicolon());
    fn.flags.is_forward_declaration = true;
    fn.body = G::FnBody{Loc::none(), {}};
    return fn;
  }
  auto body = parseFnBody(context);
  TOLVIK_TRY(body);
  fn.body = *body;
  return fn;
}

// Reads from the open brace through the close brace. "in" is allowed again because a function may
// sit in a for-loop header, where the operator is otherwise held back, while its body is ordinary
// code. If the scope cannot be pushed, only the two saved fields are undone, as there is nothing
// to pop.
template <bool TS, bool JSX, bool SCAN>
Result<G::FnBody> NewParser<TS, JSX, SCAN>::parseFnBody(FunctionParseContext context) {
  bool old_allow_in = allow_in;
  allow_in = true;
  FunctionParseContext saved = fn_ctx;
  fn_ctx = context;
  Loc loc = tokenLoc();
  auto scope = pushScopeForParsePass(ScopeKind::function_body, loc);
  if (!scope.ok()) {
    allow_in = old_allow_in;
    fn_ctx = saved;
    return scope.error();
  }
  Status st = lexer.expect(tk::open_brace);
  Result<List<Stmt>> stmts = List<Stmt>{};
  if (st.ok()) {
    stmts = parseStmtsUpTo(tk::close_brace, ParseStatementOptions{});
    if (stmts.ok()) st = lexer.next();
    else st = stmts.error();
  }
  allow_in = old_allow_in;
  fn_ctx = saved;
  popScope();
  TOLVIK_TRY(st);
  return G::FnBody{loc, *stmts};
}

// Starts with the function keyword as the current token; for async functions the caller has
// already read "async" and passes its range.
template <bool TS, bool JSX, bool SCAN>
Result<Expr> NewParser<TS, JSX, SCAN>::parseFnExpr(Loc loc, bool is_async, Range async_range) {
  TOLVIK_TRY(lexer.next());
  bool is_generator = false;
  if (lexer.token == tk::star) {
    is_generator = true;
    TOLVIK_TRY(lexer.next());
  }
  // Opened before the name is read, so that the name of a function expression is declared inside
  // the function and not in the scope around it.
  auto scope = pushScopeForParsePass(ScopeKind::function_args, loc);
  TOLVIK_TRY(scope);

  std::optional<LocRef> name;
  std::string_view name_text;
  if (lexer.token == tk::identifier) {
    name_text = lexer.identifier;
    Loc name_loc = tokenLoc();
    if (name_text.empty() || name_text == "arguments") {
      // Not declared, so that it cannot hide the arguments object.
      name = LocRef{name_loc, newSymbol(SymbolKind::hoisted_function, name_text)};
    } else {
      name = LocRef{name_loc, declareSymbol(SymbolKind::hoisted_function, name_loc, name_text)};
    }
    TOLVIK_TRY(lexer.next());
  }
  if constexpr (TS) TOLVIK_TRY(skipTypeScriptTypeParameters());

  FunctionParseContext ctx;
  ctx.async_range = async_range;
  ctx.await_mode = is_async ? KeywordMode::as_expression : KeywordMode::as_identifier;
  ctx.yield_mode = is_generator ? KeywordMode::as_expression : KeywordMode::as_identifier;
  auto fn = parseFn(name, ctx);
  if (!fn.ok()) {
    popScope();
    return fn.error();
  }
  // These names are checked only after the whole function has parsed, so a syntax error inside it
  // returns first. The tree is still returned with the message, since a bad name does not hinder
  // parsing.
  if (name) {
    if (is_async && name_text == "await") {
      addRangeError(rangeOfIdentifier(name->loc), "An async function cannot be named \"await\"");
    } else if (is_generator && name_text == "yield") {
      addRangeError(rangeOfIdentifier(name->loc), "An generator function expression cannot be named \"yield\"");
    }
  }
  popScope();
  return e(E::Function{*fn}, loc);
}

// Reads the list with both parentheses. Arguments are parsed at comma level, so "f(a, b)" has two
// arguments and not one comma expression. Inside the parentheses "in" is an operator again, even
// in a for-loop header.
template <bool TS, bool JSX, bool SCAN>
Result<List<Expr>> NewParser<TS, JSX, SCAN>::parseCallArgs() {
  auto parseArg = [&]() __attribute__((always_inline)) -> Result<Expr> {
    Loc loc = tokenLoc();
    if (lexer.token != tk::dot_dot_dot) return parseOperand(Level::comma);
    TOLVIK_TRY(lexer.next());
    auto value = parseOperand(Level::comma);
    TOLVIK_TRY(value);
    return e(E::Spread{*value}, loc);
  };
  bool old_allow_in = allow_in;
  allow_in = true;
  List<Expr> list;
  Status st = lexer.expect(tk::open_paren);
  // Most calls pass no argument or one: their lists skip the scratch stack.
  if (st.ok() && lexer.token != tk::close_paren) {
    auto first = parseArg();
    if (!first.ok()) {
      st = first.error();
    } else if (lexer.token != tk::comma) {
      // "f(a)" ends here with an exact list of one. "f(a,)" has a comma, so it takes the path
      // below, where the inner loop stops at once and the list again holds one item.
      list = List<Expr>::one(allocator, *first);
    } else {
      ScratchList<Expr> args(scratch.exprs);
      args.push_back(*first);
      st = lexer.next();
      while (st.ok() && lexer.token != tk::close_paren) {
        auto arg = parseArg();
        if (!arg.ok()) {
          st = arg.error();
          break;
        }
        args.push_back(*arg);
        if (lexer.token != tk::comma) break;
        st = lexer.next();
      }
      if (st.ok()) list = toList(args);
    }
  }
  if (st.ok()) st = lexer.expect(tk::close_paren);
  allow_in = old_allow_in;
  TOLVIK_TRY(st);
  return list;
}

template <bool TS, bool JSX, bool SCAN>
Status NewParser<TS, JSX, SCAN>::rescanTemplateContinuation() {
  return lexer.rescanCloseBraceAsTemplateToken();
}

// Called on the token that ends at the first "${"; the text before it is the caller's. For
// `a${b}c${d}e` the loop runs twice and returns b with tail "c", then d with tail "e".
template <bool TS, bool JSX, bool SCAN>
Result<List<E::TemplatePart>> NewParser<TS, JSX, SCAN>::parseTemplateParts(bool is_tagged) {
  List<E::TemplatePart> parts = List<E::TemplatePart>::initCapacity(allocator, 1);
  bool old_allow_in = allow_in;
  allow_in = true;
  Status st = lexer.next();
  while (st.ok()) {
    auto value = parseOperand(Level::lowest);
    if (!value.ok()) {
      st = value.error();
      break;
    }
    Loc tail_loc = tokenLoc();
    if (lexer.token != tk::close_brace) {
      st = lexer.expected(tk::close_brace);
      if (!st.ok()) break;
    }
    // The close brace was scanned as an ordinary token. It has to be scanned again as template
    // text before the lexer advances, or the characters after it would be split into JavaScript
    // tokens.
    st = rescanTemplateContinuation();
    if (!st.ok()) break;
    E::TemplatePart part;
    part.value = *value;
    part.tail_loc = tail_loc;
    part.tail = is_tagged ? js_ast::String::init(lexer.string_literal_slice) : currentString();
    parts.append(allocator, part);
    // Remembered before next() replaces the token. After the last part the lexer must already be
    // past the template when the loop ends.
    bool is_tail = lexer.token == tk::template_tail;
    st = lexer.next();
    if (is_tail) break;
  }
  allow_in = old_allow_in;
  TOLVIK_TRY(st);
  return parts;
}

// Entered with "import" already consumed and loc pointing at it. A dot leads to import.meta;
// otherwise a call with exactly one argument is read, as a comma after it fails the closing
// parenthesis check.
template <bool TS, bool JSX, bool SCAN>
Result<Expr> NewParser<TS, JSX, SCAN>::parseImportExpr(Loc loc, Level level) {
  if (lexer.token == tk::dot) {
    import_meta_keyword = rangeOfIdentifier(loc);
    TOLVIK_TRY(lexer.next());
    if (lexer.token == tk::identifier && raw() == "meta") {
      TOLVIK_TRY(lexer.next());
      has_import_meta = true;
      return Expr::init(ExprTag::e_import_meta, loc);
    }
    lexer.expectedString("\"meta\"");
  }
  // Binding tighter than a call happens in "new import(x)". The error is recorded and parsing goes
  // on, so later errors are still found.
  if (level > Level::call) {
    addRangeError(rangeOfIdentifier(loc), "Cannot use an \"import\" expression here without parentheses");
  }
  bool old_allow_in = allow_in;
  allow_in = true;
  lexer.keep_all_comments = true;
  Status st = lexer.expect(tk::open_paren);
  List<G::Comment> comments;
  for (const auto& comment : lexer.kept_comments) comments.append(allocator, comment);
  // Emptied and switched off before the argument is parsed, so that its comments, or those of a
  // later import, are not mixed into this list.
  lexer.kept_comments.clear();
  lexer.keep_all_comments = false;
  if (!st.ok()) {
    allow_in = old_allow_in;
    return st.error();
  }
  auto arg = parseExpr(Level::comma);
  if (!arg.ok()) {
    allow_in = old_allow_in;
    return arg.error();
  }
  st = lexer.expect(tk::close_paren);
  allow_in = old_allow_in;
  TOLVIK_TRY(st);
  E::Import rec;
  rec.expr = *arg;
  rec.import_record_index = 0;
  rec.leading_interior_comments = comments;
  return e(rec, loc);
}

TOLVIK_INSTANTIATE_PARSER

}  // namespace tolvik::js_parser
