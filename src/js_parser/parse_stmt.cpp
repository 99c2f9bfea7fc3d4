// Statements: the statement list with its directive prologue, and every
// statement form but imports, exports and TypeScript's own.
#include "js_parser/parser.h"

namespace tolvik::js_parser {

namespace {

bool isLoopStmt(Stmt stmt) {
  switch (stmt.tag()) {
    case StmtTag::s_for:
    case StmtTag::s_for_in:
    case StmtTag::s_for_of:
    case StmtTag::s_while:
    case StmtTag::s_do_while:
      return true;
    default:
      return false;
  }
}

}  // namespace

// Reads statements until the current token is end and leaves that token for the caller to consume.
// Statements that are nothing but types are dropped, leading string statements become directives,
// and a bare return followed by an expression draws a warning.
template <bool TS, bool JSX, bool SCAN>
Result<List<Stmt>> NewParser<TS, JSX, SCAN>::parseStmtsUpTo(tk::T end, const ParseStatementOptions& opts) {
  // Declared before stmts and therefore destroyed after it, so the release happens once the list
  // no longer uses the scratch space.
  ScratchRelease release_when_done(scratch, opts.is_module_scope);
  ScratchList<Stmt> stmts(scratch.stmts);
  bool in_prologue = true;
  // Offset of a bare return that ended without a semicolon, if it was the statement just before;
  // otherwise -1.
  int32_t pending_return = -1;
  ParseStatementOptions stmt_opts = opts;
  // Inside a list declarations are allowed, whatever the options passed in say.
  stmt_opts.lexical_declarations = LexicalDecl::allow_all;

  for (;;) {
    // Comes before the check for end, so that comments standing just before a closing brace are
    // kept as well.
    if (!lexer.kept_comments.empty()) {
      Loc at = tokenLoc();
      for (const auto& comment : lexer.kept_comments) stmts.push_back(s(S::Comment{comment.text}, at));
      lexer.kept_comments.clear();
    }
    if (lexer.token == end) break;

    auto parsed = parseStmt(stmt_opts);
    TOLVIK_TRY(parsed);
    Stmt stmt = *parsed;
    // Skipped before the prologue and return checks, so a type-only statement neither ends the
    // prologue nor clears a pending return.
    if (stmt.tag() == StmtTag::s_type_script) continue;

    if (in_prologue) {
      bool is_directive = false;
      if (auto* expr = stmt.getIf<S::SExpr>()) {
        // A directive is a statement of one string literal: a parenthesised
        // string (the statement starts before the literal) is an expression.
        Loc at = expr->value.loc;
        auto* str = expr->value.template getIf<E::String>();
        // A template literal is not a directive, even when it is the whole statement.
        if (str && !str->prefer_template && at.start == stmt.loc.start && at.start >= 0 &&
            static_cast<size_t>(at.start) + 2 <= source.contents.size()) {
          Range r = logger::Source::rangeOfString(source.contents, at);
          if (r.len >= 2) {
            is_directive = true;
            std::string_view raw = source.contents.substr(at.start, r.len);
            // Only the exact source form counts: escapes make it a plain string.
            std::string_view text = raw.substr(1, raw.size() - 2);
            // Set as soon as the directive is read, so that the statements after it are parsed
            // under it. The comparison uses the raw text between the quotes: the 12 characters of
            // "use strict" with quotes leave 10.
            if (text == "use strict") current_scope->strict_mode = StrictModeKind::explicit_strict_mode;
            // "use asm" is replaced by an empty statement, but it still counts as a directive, so
            // another may follow it.
            stmt = text == "use asm" ? Stmt::empty(stmt.loc) : s(S::Directive{str->value(), raw}, stmt.loc);
          }
        }
      }
      if (!is_directive) in_prologue = false;
    }

    stmts.push_back(stmt);

    if (!options.suppress_return_asi_warning) {
      // For "return", a line break and then "x", the return has no value and had no semicolon, so
      // its offset is kept; the expression x that follows triggers the warning. With "return;"
      // nothing is kept. Any other statement in between clears the offset.
      if (auto* ret = stmt.getIf<S::Return>(); ret && !ret->value && !latest_return_had_semicolon) {
        pending_return = stmt.loc.start;
      } else {
        if (pending_return >= 0 && stmt.tag() == StmtTag::s_expr) {
          (void)log.addWarning(&source, Loc{pending_return + 6},
                               "The following expression is not returned because of an automatically-inserted semicolon");
        }
        pending_return = -1;
      }
    }
  }
  return toList(stmts);
}

// Picks the statement form by its first token and reads the whole statement, including its
// semicolon where it has one. Forms that do not start with a keyword or mark of their own go to
// parseExpressionStmt. Nested statements come back through here, so the depth guard bounds how
// deep they can recurse.
template <bool TS, bool JSX, bool SCAN>
Result<Stmt> NewParser<TS, JSX, SCAN>::parseStmt(const ParseStatementOptions& opts) {
  DepthGuard guard(*this);
  TOLVIK_TRY(guard.status());
  Loc loc = tokenLoc();

  // Reports the declaration but lets it be parsed, so that one misplaced const or class does not
  // end the parse.
  auto singleStatementCheck = [&]() {
    if (opts.lexical_declarations != LexicalDecl::allow_all)
      addRangeError(tokenRange(), "Cannot use a declaration in a single-statement context");
  };

  switch (tk::num(lexer.token)) {
    case tk::num(tk::semicolon):
      TOLVIK_TRY(lexer.next());
      return Stmt::empty(Loc::none());

    case tk::num(tk::open_brace): {
      TOLVIK_TRY(lexer.next());
      auto scope = pushScopeForParsePass(ScopeKind::block, loc);
      TOLVIK_TRY(scope);
      auto stmts = parseStmtsUpTo(tk::close_brace, ParseStatementOptions{});
      TOLVIK_TRY(stmts);
      // parseStmtsUpTo succeeds only with "}" as the current token, so it can be consumed without
      // another check.
      TOLVIK_TRY(lexer.next());
      popScope();
      return s(S::Block{*stmts}, loc);
    }

    case tk::num(tk::kw_var): {
      TOLVIK_TRY(lexer.next());
      return parseLocalStmt(loc, opts, SymbolKind::hoisted, S::Local::Kind::k_var);
    }

    case tk::num(tk::kw_const): {
      singleStatementCheck();
      TOLVIK_TRY(lexer.next());
      // "const enum" is recognised after const has been consumed, by the token that follows.
      if constexpr (TS) {
        if (lexer.token == tk::kw_enum) return parseTypescriptEnumStmt(loc, opts);
      }
      return parseLocalStmt(loc, opts, SymbolKind::constant, S::Local::Kind::k_const);
    }

    case tk::num(tk::kw_if): {
      TOLVIK_TRY(lexer.next());
      TOLVIK_TRY(lexer.expect(tk::open_paren));
      auto test = parseOperand(Level::lowest);
      TOLVIK_TRY(test);
      TOLVIK_TRY(lexer.expect(tk::close_paren));
      // A plain function may stand directly as a branch, as in if (a) function f() {}; parseFnStmt
      // then gives it a block scope of its own. The other declarations are refused.
      ParseStatementOptions branch;
      branch.lexical_declarations = LexicalDecl::allow_fn_inside_if;
      auto yes = parseStmt(branch);
      TOLVIK_TRY(yes);
      S::If rec;
      rec.test_ = *test;
      rec.yes = *yes;
      // The innermost if still being read sees the else first, so in if (a) if (b) c; else d the
      // else belongs to b.
      if (lexer.token == tk::kw_else) {
        TOLVIK_TRY(lexer.next());
        auto no = parseStmt(branch);
        TOLVIK_TRY(no);
        rec.no = *no;
      }
      return s(rec, loc);
    }

    case tk::num(tk::kw_do): {
      TOLVIK_TRY(lexer.next());
      auto body = parseStmt(ParseStatementOptions{});
      TOLVIK_TRY(body);
      TOLVIK_TRY(lexer.expect(tk::kw_while));
      TOLVIK_TRY(lexer.expect(tk::open_paren));
      auto test = parseExpr(Level::lowest);
      TOLVIK_TRY(test);
      TOLVIK_TRY(lexer.expect(tk::close_paren));
      // The semicolon is optional here even without a line break: do a(); while (b) c() is valid.
      if (lexer.token == tk::semicolon) TOLVIK_TRY(lexer.next());
      return s(S::DoWhile{*body, *test}, loc);
    }

    case tk::num(tk::kw_while): {
      TOLVIK_TRY(lexer.next());
      TOLVIK_TRY(lexer.expect(tk::open_paren));
      auto test = parseOperand(Level::lowest);
      TOLVIK_TRY(test);
      TOLVIK_TRY(lexer.expect(tk::close_paren));
      auto body = parseStmt(ParseStatementOptions{});
      TOLVIK_TRY(body);
      return s(S::While{*test, *body}, loc);
    }

    case tk::num(tk::kw_with): {
      // Kept as a statement with its own scope, so that its body keeps its
      // meaning.
      if (isStrictHere())
        markStrictModeFeature(StrictModeFeature::with_statement, tokenRange(), "");
      TOLVIK_TRY(lexer.next());
      TOLVIK_TRY(lexer.expect(tk::open_paren));
      auto value = parseExpr(Level::lowest);
      TOLVIK_TRY(value);
      TOLVIK_TRY(lexer.expect(tk::close_paren));
      Loc body_loc = tokenLoc();
      // Pushed after the object expression has been read, so that names in it belong to the scope
      // outside.
      auto scope = pushScopeForParsePass(ScopeKind::with, body_loc);
      TOLVIK_TRY(scope);
      auto body = parseStmt(ParseStatementOptions{});
      TOLVIK_TRY(body);
      popScope();
      return s(S::With{*value, *body, body_loc}, loc);
    }

    case tk::num(tk::kw_for):
      return parseForStmt(loc);
    case tk::num(tk::kw_switch):
      return parseSwitchStmt(loc);
    case tk::num(tk::kw_try):
      return parseTryStmt(loc);

    case tk::num(tk::kw_break):
    case tk::num(tk::kw_continue): {
      // Noted before next() moves past the keyword.
      bool is_break = lexer.token == tk::kw_break;
      TOLVIK_TRY(lexer.next());
      auto label = parseLabelName();
      TOLVIK_TRY(label);
      TOLVIK_TRY(lexer.expectOrInsertSemicolon());
      if (is_break) return s(S::Break{*label}, loc);
      return s(S::Continue{*label}, loc);
    }

    case tk::num(tk::kw_return): {
      TOLVIK_TRY(lexer.next());
      S::Return rec;
      // The value must begin on the same line. A line break, a semicolon, a closing brace or the
      // end of the file leaves the return without one.
      if (lexer.token != tk::semicolon && !lexer.has_newline_before && lexer.token != tk::end_of_file &&
          lexer.token != tk::close_brace) {
        auto value = parseOperand(Level::lowest);
        TOLVIK_TRY(value);
        rec.value = *value;
      }
      // Must be read before the semicolon is consumed. parseStmtsUpTo uses it to tell "return;"
      // from a return ended by a line break.
      latest_return_had_semicolon = lexer.token == tk::semicolon;
      TOLVIK_TRY(lexer.expectOrInsertSemicolon());
      return s(rec, loc);
    }

    case tk::num(tk::kw_throw): {
      TOLVIK_TRY(lexer.next());
      // Unlike return, throw has no form without a value, so a line break after it is an error. It
      // is placed at loc + 5, just past the five letters of the word.
      if (lexer.has_newline_before) {
        addRangeError(Range{Loc{loc.start + 5}, 0}, "Unexpected newline after \"throw\"");
        return Error::SyntaxError;
      }
      auto value = parseOperand(Level::lowest);
      TOLVIK_TRY(value);
      TOLVIK_TRY(lexer.expectOrInsertSemicolon());
      return s(S::Throw{*value}, loc);
    }

    case tk::num(tk::kw_debugger):
      TOLVIK_TRY(lexer.next());
      TOLVIK_TRY(lexer.expectOrInsertSemicolon());
      return s(S::Debugger{}, loc);

    case tk::num(tk::kw_function):
      // parseFnStmt starts after the function keyword, whereas parseClassStmt consumes its own
      // keyword because it needs the range.
      TOLVIK_TRY(lexer.next());
      return parseFnStmt(loc, opts, std::nullopt);

    case tk::num(tk::kw_class):
      singleStatementCheck();
      return parseClassStmt(loc, opts);

    case tk::num(tk::kw_import):
      return parseImportStmt(loc, opts);
    case tk::num(tk::kw_export):
      return parseExportStmt(loc, opts);

    case tk::num(tk::kw_enum):
      if constexpr (TS) return parseTypescriptEnumStmt(loc, opts);
      lexer.unexpected();
      return Error::SyntaxError;

    case tk::num(tk::at): {
      if constexpr (TS) {
        // Taken before the decorators are read, so it marks where the scopes they push begin.
        size_t scope_index = scope_order.size();
        auto decorators = parseTypeScriptDecorators();
        TOLVIK_TRY(decorators);
        ParseStatementOptions decorated = opts;
        decorated.decorators = DeferredDecorators{*decorators, scope_index};
        // Decorators must lead to a class, possibly behind export, abstract or declare. The last
        // two are ordinary identifiers, hence the comparison by text. The statement then goes
        // through parseStmt again with the decorators in its options.
        bool ok = lexer.token == tk::kw_export || lexer.token == tk::kw_class ||
                  (lexer.token == tk::identifier && (raw() == "abstract" || raw() == "declare"));
        if (!ok) TOLVIK_TRY(lexer.expected(tk::kw_class));
        return parseStmt(decorated);
      }
      lexer.unexpected();
      return Error::SyntaxError;
    }

    default:
      return parseExpressionStmt(loc, opts);
  }
}

// Finishes var and const statements after their keyword. A let goes through parseExprOrLetStmt
// instead, because that word can also be an expression.
template <bool TS, bool JSX, bool SCAN>
Result<Stmt> NewParser<TS, JSX, SCAN>::parseLocalStmt(Loc loc, const ParseStatementOptions& opts, SymbolKind kind,
                                                      S::Local::Kind local_kind) {
  auto decls = parseAndDeclareDecls(kind, opts);
  TOLVIK_TRY(decls);
  TOLVIK_TRY(lexer.expectOrInsertSemicolon());
  // One declaration with a value, the common case, meets both rules.
  const bool one_with_value = decls->size() == 1 && (*decls)[0].value;
  // const x; and var {a}; both lack a needed value, while var x; is fine. Ambient declarations,
  // such as declare const x: T, are exempt.
  if (!one_with_value && !opts.is_typescript_declare) {
    if (local_kind == S::Local::Kind::k_const) requireInitializers(*decls);
    if (local_kind == S::Local::Kind::k_var) requirePatternInitializers(*decls);
  }
  S::Local rec;
  rec.kind = local_kind;
  rec.decls = *decls;
  rec.is_export = opts.is_export;
  return s(rec, loc);
}

// `using x = f()` and `await using x = f()` declare names whose values are
// disposed of when the block ends; there is no lowering for that, and read
// as expressions they would mean something else.
// Out of line: its copy of the lexer would weigh on every caller's frame.
template <bool TS, bool JSX, bool SCAN>
[[gnu::noinline]] Status NewParser<TS, JSX, SCAN>::refuseUsingDeclarationAtWord() {
  // Leaves on the first word in the usual case, before the lexer is copied.
  if (raw() != "using" && raw() != "await") return {};
  // The following words are read ahead on the live lexer, which is then put back from this copy,
  // whatever the outcome.
  js_lexer::Lexer saved = lexer;
  Range start = tokenRange();
  bool was_lookahead = lexer.lookahead;
  lexer.lookahead = true;
  bool is_using = false;
  Status st = {};
  if (raw() == "await") {
    st = lexer.next();
    if (!(st.ok() && lexer.token == tk::identifier && raw() == "using" && !lexer.has_newline_before)) {
      lexer = saved;
      return {};
    }
  }
  // It is a declaration only if a name follows on the same line: using x is one, while using(x),
  // using = 1 and a name on the next line stay expressions.
  st = lexer.next();
  is_using = st.ok() && lexer.token == tk::identifier && !lexer.has_newline_before && raw() != "in" &&
             raw() != "instanceof";
  lexer = saved;
  lexer.lookahead = was_lookahead;
  if (!is_using) return {};
  addRangeError(start, "\"using\" declarations are not supported");
  return Error::SyntaxError;
}

// Tries the forms that begin with an ordinary word, in order: using, async, let, a label and, in
// TypeScript, its own words. What is left is an expression followed by a semicolon or a line break
// that stands for one.
template <bool TS, bool JSX, bool SCAN>
Result<Stmt> NewParser<TS, JSX, SCAN>::parseExpressionStmt(Loc loc, const ParseStatementOptions& opts) {
  // Noted before anything is consumed. It tells the label in a: x from (a): x, where the
  // expression is also just a name.
  bool starts_with_identifier = lexer.token == tk::identifier;
  TOLVIK_TRY(refuseUsingDeclaration());

  if (lexer.token == tk::identifier && raw() == "async") {
    Range async_range = tokenRange();
    TOLVIK_TRY(lexer.next());
    // "async" followed by a line break and "function" is two statements: the name async, and then
    // an ordinary function.
    if (lexer.token == tk::kw_function && !lexer.has_newline_before) {
      TOLVIK_TRY(lexer.next());
      return parseFnStmt(loc, opts, async_range);
    }
    // Covers the other uses of the word, such as async x => x and async(x). Just the start is read
    // there; _parseSuffix adds what follows, for example a member access or a call.
    auto prefix = parseAsyncPrefixExpr(async_range, Level::lowest);
    TOLVIK_TRY(prefix);
    auto expr = _parseSuffix(*prefix, Level::lowest, nullptr, expr_flags_none);
    TOLVIK_TRY(expr);
    TOLVIK_TRY(lexer.expectOrInsertSemicolon());
    return s(S::SExpr{*expr}, loc);
  }

  Expr expr;
  if (starts_with_identifier && raw() == "let") {
    auto parsed = parseExprOrLetStmt(opts);
    TOLVIK_TRY(parsed);
    if (parsed->let_stmt) {
      // The semicolon and the check for pattern values belong here and not in parseExprOrLetStmt,
      // because that method also reads for headers, where neither rule applies yet.
      TOLVIK_TRY(lexer.expectOrInsertSemicolon());
      if (!opts.is_typescript_declare) requirePatternInitializers(parsed->let_stmt->template as<S::Local>()->decls);
      return *parsed->let_stmt;
    }
    expr = parsed->expr;
  } else {
    // What parseExprOrLetStmt does for anything but "let", without its
    // larger result.
    auto parsed = parseExpr(Level::lowest);
    TOLVIK_TRY(parsed);
    expr = *parsed;
  }

  // A lone name followed by ":" is a label. With decorators in front it is not taken as one.
  if (starts_with_identifier && expr.tag() == ExprTag::e_identifier && lexer.token == tk::colon &&
      !(opts.decorators && !opts.decorators->values.empty())) {
    std::string_view label = loadNameFromRef(expr.identifier().ref());
    if (isStrictHere() && js_lexer_tables::isStrictModeReservedWord(label))
      markStrictModeFeature(StrictModeFeature::reserved_word, rangeOfIdentifier(loc), label);
    // The label scope is pushed before the ":" is consumed and spans the labelled statement.
    auto scope = pushScopeForParsePass(ScopeKind::label, loc);
    TOLVIK_TRY(scope);
    TOLVIK_TRY(lexer.next());
    ParseStatementOptions inner;
    // A function under a label is allowed where the label itself stands in a list or under another
    // such label. Under an if it is not: in if (x) a: function f() {} the options say
    // allow_fn_inside_if, so the inner statement gets forbid and parseFnStmt reports it.
    inner.lexical_declarations =
        (opts.lexical_declarations == LexicalDecl::allow_all || opts.lexical_declarations == LexicalDecl::allow_fn_inside_label)
            ? LexicalDecl::allow_fn_inside_label
            : LexicalDecl::forbid;
    auto stmt = parseStmt(inner);
    TOLVIK_TRY(stmt);
    popScope();
    ast::Ref ref = expr.identifier().ref();
    (void)isLoopStmt;
    return s(S::Label{LocRef{expr.loc, ref}, *stmt}, loc);
  }

  if constexpr (TS) {
    if (starts_with_identifier && expr.tag() == ExprTag::e_identifier) {
      // Gets the first word as an already parsed name. With no statement in the result, the name
      // is an ordinary expression and falls through to the semicolon.
      auto word = parseTypeScriptWordStmt(loc, opts, expr);
      TOLVIK_TRY(word);
      if (*word) return **word;
    }
  }

  TOLVIK_TRY(lexer.expectOrInsertSemicolon());
  return s(S::SExpr{expr}, loc);
}

// Decides whether let starts a declaration or is a plain name, by looking at the token after it.
// On return either let_stmt is set or expr is the result, and no semicolon has been consumed.
template <bool TS, bool JSX, bool SCAN>
Result<ExprOrLetStmt> NewParser<TS, JSX, SCAN>::parseExprOrLetStmt(const ParseStatementOptions& opts) {
  if (lexer.token == tk::identifier && raw() == "let") {
    Loc let_loc = tokenLoc();
    Range let_range = tokenRange();
    TOLVIK_TRY(lexer.next());
    tk::T t = lexer.token;
    if (t == tk::open_brace || t == tk::open_bracket || t == tk::identifier) {
      bool as_declaration = true;
      if (opts.lexical_declarations != LexicalDecl::allow_all) {
        // Where a single statement is expected, let followed by a name or "{" on a new line is the
        // expression let, ended by the line break. "let [" is refused across a line break too. In
        // the error case the text is still read as a declaration.
        if (t != tk::open_bracket && lexer.has_newline_before) {
          as_declaration = false;
        } else {
          addRangeError(tokenRange(), "Cannot use a declaration in a single-statement context");
        }
      }
      if (as_declaration) {
        auto decls = parseAndDeclareDecls(SymbolKind::other, opts);
        TOLVIK_TRY(decls);
        S::Local rec;
        rec.kind = S::Local::Kind::k_let;
        rec.decls = *decls;
        rec.is_export = opts.is_export;
        return ExprOrLetStmt{s(rec, let_loc), Expr{}};
      }
    }
    (void)let_range;
    // let was an ordinary name after all, so its node is built from the three characters at its
    // start and the suffix parser goes on from the token already reached.
    Expr id = e(E::Identifier{storeNameInRef(source.contents.substr(let_loc.start, 3))}, let_loc);
    auto expr = _parseSuffix(id, Level::lowest, nullptr, expr_flags_none);
    TOLVIK_TRY(expr);
    return ExprOrLetStmt{std::nullopt, *expr};
  }
  auto expr = parseExpr(Level::lowest);
  TOLVIK_TRY(expr);
  return ExprOrLetStmt{std::nullopt, *expr};
}

// Reads the optional label of break and continue. It must be on the same line: break, a line break
// and then foo are two statements. No label is a success with an empty value.
template <bool TS, bool JSX, bool SCAN>
Result<std::optional<LocRef>> NewParser<TS, JSX, SCAN>::parseLabelName() {
  if (lexer.token != tk::identifier || lexer.has_newline_before) return std::optional<LocRef>{};
  LocRef name{tokenLoc(), storeNameInRef(lexer.identifier)};
  TOLVIK_TRY(lexer.next());
  return std::optional<LocRef>{name};
}

// Reads the first part of the header before it knows which loop this is; then "of", "in" or ";"
// decides. The checks on initialisers wait for that, as the forms have opposite rules. One block
// scope holds the header and the body.
template <bool TS, bool JSX, bool SCAN>
Result<Stmt> NewParser<TS, JSX, SCAN>::parseForStmt(Loc loc) {
  auto scope = pushScopeForParsePass(ScopeKind::block, loc);
  TOLVIK_TRY(scope);
  TOLVIK_TRY(lexer.next());

  bool is_for_await = false;
  if (lexer.token == tk::identifier && raw() == "await") {
    Range await_range = tokenRange();
    if (fn_ctx.await_mode == KeywordMode::as_expression) {
      is_for_await = true;
      // An await outside any function is noted for the module as a whole.
      if (fn_ctx.is_top_level) top_level_await_keyword = await_range;
    } else {
      addRangeError(await_range, "Cannot use \"await\" outside an async function");
    }
    TOLVIK_TRY(lexer.next());
  }

  TOLVIK_TRY(lexer.expect(tk::open_paren));
  // Without this, x in y would be read as one comparison and the loop form would be lost. It must
  // be true again before the rest of the header and the body are read.
  allow_in = false;
  // Remembers a header that starts with let. A real declaration clears it, so what remains is let
  // used as a name, as in for (let.x of xs), which is an error before "of".
  std::optional<Range> bad_let_range;
  if (lexer.token == tk::identifier && raw() == "let") bad_let_range = tokenRange();
  TOLVIK_TRY(refuseUsingDeclaration());

  std::optional<Stmt> init;
  js_ast::FixedList<G::Decl> decls;
  bool has_decls = false;
  Loc init_loc = tokenLoc();
  if (lexer.token == tk::kw_var || lexer.token == tk::kw_const) {
    bool is_var = lexer.token == tk::kw_var;
    TOLVIK_TRY(lexer.next());
    auto list = parseAndDeclareDecls(is_var ? SymbolKind::hoisted : SymbolKind::constant, ParseStatementOptions{});
    if (!list.ok()) {
      allow_in = true;
      return list.error();
    }
    decls = *list;
    has_decls = true;
    S::Local rec;
    rec.kind = is_var ? S::Local::Kind::k_var : S::Local::Kind::k_const;
    rec.decls = decls;
    init = s(rec, init_loc);
  } else if (lexer.token != tk::semicolon) {
    ParseStatementOptions let_opts;
    let_opts.lexical_declarations = LexicalDecl::allow_all;
    auto parsed = parseExprOrLetStmt(let_opts);
    if (!parsed.ok()) {
      allow_in = true;
      return parsed.error();
    }
    if (parsed->let_stmt) {
      init = *parsed->let_stmt;
      decls = init->as<S::Local>()->decls;
      has_decls = true;
      bad_let_range.reset();
    } else {
      init = s(S::SExpr{parsed->expr}, init_loc);
    }
  }
  allow_in = true;

  // for await goes this way whatever follows, so that a header without "of" is reported there
  // instead of being read as a plain loop.
  if ((lexer.token == tk::identifier && raw() == "of") || is_for_await) {
    if (bad_let_range) {
      addRangeError(*bad_let_range, "\"let\" must be wrapped in parentheses to be used as an expression here");
      return Error::SyntaxError;
    }
    if (is_for_await && !(lexer.token == tk::identifier && raw() == "of")) {
      if (!init) {
        lexer.unexpected();
        return Error::SyntaxError;
      }
      lexer.expectedString("\"of\"");
    }
    // In this form the loop supplies the values, so for (var x = 1 of xs) is an error.
    if (has_decls) forbidInitializers(decls, "of");
    // An expression in the header is written to on each pass, so it must be something that can be
    // assigned to: a.b passes, a() does not.
    if (init && init->tag() == StmtTag::s_expr) checkAssignTarget(init->as<S::SExpr>()->value, true);
    TOLVIK_TRY(lexer.next());
    // "of" takes a single expression, so for (x of a, b) fails at the comma. The "in" form below
    // reads at the lowest level and accepts one.
    auto value = parseExpr(Level::comma);
    TOLVIK_TRY(value);
    TOLVIK_TRY(lexer.expect(tk::close_paren));
    auto body = parseStmt(ParseStatementOptions{});
    TOLVIK_TRY(body);
    popScope();
    S::ForOf rec;
    rec.is_await = is_for_await;
    rec.init = init ? *init : Stmt::empty(init_loc);
    rec.value = *value;
    rec.body = *body;
    return s(rec, loc);
  }

  if (lexer.token == tk::kw_in) {
    if (has_decls) forbidInitializers(decls, "in");
    if (init && init->tag() == StmtTag::s_expr) checkAssignTarget(init->as<S::SExpr>()->value, true);
    TOLVIK_TRY(lexer.next());
    auto value = parseExpr(Level::lowest);
    TOLVIK_TRY(value);
    TOLVIK_TRY(lexer.expect(tk::close_paren));
    auto body = parseStmt(ParseStatementOptions{});
    TOLVIK_TRY(body);
    popScope();
    S::ForIn rec;
    rec.init = init ? *init : Stmt::empty(init_loc);
    rec.value = *value;
    rec.body = *body;
    return s(rec, loc);
  }

  // The header is now known to be a plain loop, so the usual rules apply: const needs a value for
  // every name, let and var only for patterns.
  if (init) {
    if (auto* local = init->template getIf<S::Local>()) {
      if (local->kind == S::Local::Kind::k_const) requireInitializers(local->decls);
      else requirePatternInitializers(local->decls);
    }
  }
  TOLVIK_TRY(lexer.expect(tk::semicolon));
  S::For rec;
  rec.init = init;
  // An omitted test or update stays unset, as in for (;;).
  if (lexer.token != tk::semicolon) {
    auto test = parseExpr(Level::lowest);
    TOLVIK_TRY(test);
    rec.test_ = *test;
  }
  TOLVIK_TRY(lexer.expect(tk::semicolon));
  if (lexer.token != tk::close_paren) {
    auto update = parseExpr(Level::lowest);
    TOLVIK_TRY(update);
    rec.update = *update;
  }
  TOLVIK_TRY(lexer.expect(tk::close_paren));
  auto body = parseStmt(ParseStatementOptions{});
  TOLVIK_TRY(body);
  rec.body = *body;
  popScope();
  return s(rec, loc);
}

// The tested value is read before the scope is pushed, so it belongs to the scope outside. All
// clauses share a single scope, so a let in one clause is in the same scope as those in the
// others.
template <bool TS, bool JSX, bool SCAN>
Result<Stmt> NewParser<TS, JSX, SCAN>::parseSwitchStmt(Loc loc) {
  TOLVIK_TRY(lexer.next());
  TOLVIK_TRY(lexer.expect(tk::open_paren));
  auto test = parseExpr(Level::lowest);
  TOLVIK_TRY(test);
  TOLVIK_TRY(lexer.expect(tk::close_paren));
  Loc body_loc = tokenLoc();
  auto scope = pushScopeForParsePass(ScopeKind::block, body_loc);
  TOLVIK_TRY(scope);
  TOLVIK_TRY(lexer.expect(tk::open_brace));

  ScratchList<G::Case> cases(scratch.cases);
  bool found_default = false;
  while (lexer.token != tk::close_brace) {
    G::Case clause;
    if (lexer.token == tk::kw_default) {
      if (found_default) {
        addRangeError(tokenRange(), "Multiple default clauses are not allowed");
        return Error::SyntaxError;
      }
      found_default = true;
      TOLVIK_TRY(lexer.next());
      TOLVIK_TRY(lexer.expect(tk::colon));
    } else {
      TOLVIK_TRY(lexer.expect(tk::kw_case));
      auto value = parseOperand(Level::lowest);
      TOLVIK_TRY(value);
      clause.value = *value;
      TOLVIK_TRY(lexer.expect(tk::colon));
    }
    ScratchList<Stmt> body(scratch.stmts);
    // A clause has three possible ends, so parseStmtsUpTo with its single end token does not fit.
    // As a result a string at the start of a clause is an expression and not a directive.
    while (lexer.token != tk::close_brace && lexer.token != tk::kw_case && lexer.token != tk::kw_default) {
      // Without this check an unclosed switch would ask parseStmt for a statement at the end of
      // the file; here it is reported as a missing "}".
      if (lexer.token == tk::end_of_file) {
        TOLVIK_TRY(lexer.expect(tk::close_brace));
        return Error::SyntaxError;
      }
      ParseStatementOptions stmt_opts;
      stmt_opts.lexical_declarations = LexicalDecl::allow_all;
      auto stmt = parseStmt(stmt_opts);
      TOLVIK_TRY(stmt);
      if (stmt->tag() != StmtTag::s_type_script) body.push_back(*stmt);
    }
    clause.body = toList(body);
    cases.push_back(clause);
  }
  TOLVIK_TRY(lexer.expect(tk::close_brace));
  popScope();
  return s(S::Switch{*test, body_loc, toList(cases)}, loc);
}

// The blocks of try, catch and finally get scopes side by side: each is popped before the next is
// pushed, so none sees the names of another.
template <bool TS, bool JSX, bool SCAN>
Result<Stmt> NewParser<TS, JSX, SCAN>::parseTryStmt(Loc loc) {
  TOLVIK_TRY(lexer.next());
  Loc body_loc = tokenLoc();
  TOLVIK_TRY(lexer.expect(tk::open_brace));
  auto scope = pushScopeForParsePass(ScopeKind::block, loc);
  TOLVIK_TRY(scope);
  auto body = parseStmtsUpTo(tk::close_brace, ParseStatementOptions{});
  TOLVIK_TRY(body);
  TOLVIK_TRY(lexer.next());
  popScope();

  S::Try rec;
  rec.body_loc = body_loc;
  rec.body = *body;

  if (lexer.token == tk::kw_catch) {
    Loc catch_loc = tokenLoc();
    // One scope holds both the parameter and the statements of the catch body.
    auto catch_scope = pushScopeForParsePass(ScopeKind::block, catch_loc);
    TOLVIK_TRY(catch_scope);
    TOLVIK_TRY(lexer.next());
    G::Catch clause;
    clause.loc = catch_loc;
    // The parameter is optional: catch {} goes straight to the body.
    if (lexer.token != tk::open_brace) {
      TOLVIK_TRY(lexer.expect(tk::open_paren));
      auto binding = parseBinding();
      TOLVIK_TRY(binding);
      if constexpr (TS) {
        if (lexer.token == tk::colon) {
          TOLVIK_TRY(lexer.next());
          TOLVIK_TRY(skipTypeScriptType(Level::lowest));
        }
      }
      TOLVIK_TRY(lexer.expect(tk::close_paren));
      // A simple name gets a kind of its own because JavaScript lets var e in the body repeat it
      // in catch (e), which it does not allow for names from a pattern. They are declared before
      // the body, so a repeat is met while the body is read.
      SymbolKind kind =
          binding->tag() == BindingTag::b_identifier ? SymbolKind::catch_identifier : SymbolKind::other;
      declareBinding(kind, *binding, ParseStatementOptions{});
      clause.binding = *binding;
    }
    TOLVIK_TRY(lexer.expect(tk::open_brace));
    auto stmts = parseStmtsUpTo(tk::close_brace, ParseStatementOptions{});
    TOLVIK_TRY(stmts);
    TOLVIK_TRY(lexer.next());
    popScope();
    clause.body = *stmts;
    rec.catch_ = clause;
  }

  // Also entered when there was no catch, so that a lone try {} is reported as lacking finally.
  if (lexer.token == tk::kw_finally || !rec.catch_) {
    Loc finally_loc = tokenLoc();
    auto finally_scope = pushScopeForParsePass(ScopeKind::block, finally_loc);
    TOLVIK_TRY(finally_scope);
    TOLVIK_TRY(lexer.expect(tk::kw_finally));
    TOLVIK_TRY(lexer.expect(tk::open_brace));
    auto stmts = parseStmtsUpTo(tk::close_brace, ParseStatementOptions{});
    TOLVIK_TRY(stmts);
    TOLVIK_TRY(lexer.next());
    popScope();
    rec.finally = G::Finally{finally_loc, *stmts};
  }
  return s(rec, loc);
}

// Starts after the function keyword. The name is read first but declared last, once it is known
// that the function has a body and in which scope the name belongs.
template <bool TS, bool JSX, bool SCAN>
Result<Stmt> NewParser<TS, JSX, SCAN>::parseFnStmt(Loc loc, ParseStatementOptions opts,
                                                   std::optional<Range> async_range) {
  bool is_generator = false;
  if (lexer.token == tk::star) {
    is_generator = true;
    TOLVIK_TRY(lexer.next());
  }
  bool is_async = async_range.has_value();

  // A plain function may stand under an if, or under a label that allows it, in sloppy code. Async
  // functions, generators, ambient declarations and strict code lose that exception, so if (a)
  // function* g() {} is reported.
  if (opts.lexical_declarations == LexicalDecl::forbid ||
      ((opts.lexical_declarations == LexicalDecl::allow_fn_inside_if ||
        opts.lexical_declarations == LexicalDecl::allow_fn_inside_label) &&
       (is_async || is_generator || opts.is_typescript_declare ||
        isStrictHere()))) {
    addRangeError(tokenRange(), "Cannot use a declaration in a single-statement context");
  }

  std::optional<LocRef> name;
  std::string_view name_text;
  // The name may be left out only where the options say so. Then any token but an identifier means
  // there is none.
  if (!(opts.is_name_optional && lexer.token != tk::identifier)) {
    Loc name_loc = tokenLoc();
    if (lexer.token != tk::identifier) {
      // During a speculative read a mismatch is signalled to the caller instead of being logged.
      if (lexer.lookahead) return Error::Backtrack;
      lexer.expectedString("identifier");
    }
    name_text = lexer.identifier;
    // The name is bound where the declaration stands: inside a generator or
    // an async function yield or await cannot be that name.
    if ((fn_ctx.await_mode != KeywordMode::as_identifier && !fn_ctx.is_top_level && name_text == "await") ||
        (fn_ctx.yield_mode != KeywordMode::as_identifier && name_text == "yield"))
      addRangeError(tokenRange(), "Cannot use \"yield\" or \"await\" here.");
    TOLVIK_TRY(lexer.next());
    // This symbol is not in any scope yet. It is replaced below by the declared one if the
    // function has a body.
    name = LocRef{name_loc, newSymbol(SymbolKind::other, name_text)};
  }

  if constexpr (TS) TOLVIK_TRY(skipTypeScriptTypeParameters());

  std::optional<size_t> if_scope;
  // A function directly under an if behaves as if it had braces around it, so a block scope is
  // pushed first, outside the parameter scope.
  if (opts.lexical_declarations == LexicalDecl::allow_fn_inside_if) {
    auto pushed = pushScopeForParsePass(ScopeKind::block, loc);
    TOLVIK_TRY(pushed);
    if_scope = *pushed;
  }

  auto args_scope = pushScopeForParsePass(ScopeKind::function_args, tokenLoc());
  TOLVIK_TRY(args_scope);
  FunctionParseContext ctx;
  ctx.async_range = async_range ? *async_range : Range::none();
  // await and yield are operators in the body only if this function is async or a generator; the
  // setting of the function around it does not carry over.
  ctx.await_mode = is_async ? KeywordMode::as_expression : KeywordMode::as_identifier;
  ctx.yield_mode = is_generator ? KeywordMode::as_expression : KeywordMode::as_identifier;
  ctx.allows_missing_body = TS;
  ctx.is_declare_context = opts.is_typescript_declare;
  auto fn = parseFn(name, ctx);
  TOLVIK_TRY(fn);

  bool has_body = !fn->flags.is_forward_declaration;
  // A TypeScript overload such as function f(a: T): void; has no body. It leaves no statement
  // behind, so its parameter scope is discarded with it and its name is not declared.
  if (opts.is_typescript_declare || !has_body) {
    popAndDiscardScope(*args_scope);
    if (if_scope) popScope();
    if (opts.is_typescript_declare && opts.is_namespace_scope && opts.is_export)
      has_non_local_export_declare_inside_namespace = true;
    return s(S::TypeScript{}, loc);
  }

  // The parameter scope must go first, so that the name is declared in the scope around the
  // function and not among its own parameters.
  popScope();
  if (name) {
    SymbolKind kind = (is_async || is_generator) ? SymbolKind::generator_or_async_function : SymbolKind::hoisted_function;
    fn->name->ref = declareSymbol(kind, name->loc, name_text);
  }
  // Popped after the name is declared, which puts the name inside this block.
  if (if_scope) {
    popScope();
    fn->flags.has_if_scope = true;
  }
  fn->flags.is_export = opts.is_export;
  return s(S::Function{*fn}, loc);
}

template <bool TS, bool JSX, bool SCAN>
Result<Stmt> NewParser<TS, JSX, SCAN>::parseClassStmt(Loc loc, ParseStatementOptions opts) {
  Range class_keyword = tokenRange();
  TOLVIK_TRY(lexer.expect(tk::kw_class));

  std::optional<LocRef> name;
  // Where the name is optional, a word reserved in strict mode is not taken as one, so in export
  // default class implements I {} the class has no name.
  bool take_name = !(opts.is_name_optional &&
                     !(lexer.token == tk::identifier && !js_lexer_tables::isStrictModeReservedWord(raw())));
  if (take_name) {
    Loc name_loc = tokenLoc();
    // Class code is strict, so such a word cannot be the name either when one is required.
    if (lexer.token == tk::identifier && js_lexer_tables::isStrictModeReservedWord(raw())) {
      lexer.unexpected();
      return Error::SyntaxError;
    }
    if (lexer.token != tk::identifier) {
      if (lexer.lookahead) return Error::Backtrack;
      lexer.expectedString("identifier");
    }
    std::string_view name_text = lexer.identifier;
    checkClassName(name_text);
    TOLVIK_TRY(lexer.next());
    // Declared in the scope around the class, before the class's own scope is pushed. An ambient
    // class leaves nothing behind, so its name is stored but not declared.
    ast::Ref ref = opts.is_typescript_declare ? storeNameInRef(name_text)
                                              : declareSymbol(SymbolKind::class_, name_loc, name_text);
    name = LocRef{name_loc, ref};
  }

  if constexpr (TS) TOLVIK_TRY(skipTypeScriptTypeParameters());

  auto scope = pushScopeForParsePass(ScopeKind::class_name, loc);
  TOLVIK_TRY(scope);
  ClassOptions class_opts;
  if (opts.decorators) class_opts.ts_decorators = opts.decorators->values;
  class_opts.decorators_allowed = true;
  class_opts.is_typescript_declare = opts.is_typescript_declare;
  auto cls = parseClass(class_keyword, name, class_opts);
  TOLVIK_TRY(cls);

  // Everything read for an ambient class is thrown away with its scopes, and a type-only statement
  // stands in for it.
  if (opts.is_typescript_declare) {
    popAndDiscardScope(*scope);
    if (opts.is_namespace_scope && opts.is_export) has_non_local_export_declare_inside_namespace = true;
    return s(S::TypeScript{}, loc);
  }
  popScope();
  S::Class rec;
  rec.class_ = *cls;
  rec.is_export = opts.is_export;
  return s(rec, loc);
}

// Stops the program with a report that holds everything logged so far, closed by the given text at
// the current token.
template <bool TS, bool JSX, bool SCAN>
[[noreturn]] void NewParser<TS, JSX, SCAN>::panic(std::string_view text) {
  Range range = tokenRange();
  // A negative length is not a usable one, so it is replaced by the largest int32.
  if (range.len < 0) range.len = 2147483647;
  (void)log.addRangeError(&source, range, text);
  // The messages are written into a buffer of fixed size, and just the part that was filled is
  // passed on.
  std::string buffer(32768, '\0');
  logger::FixedBuffer fixed{buffer.data(), buffer.size(), 0};
  log.print(fixed);
  global::panic("{}", fixed.written());
}

TOLVIK_INSTANTIATE_PARSER

}  // namespace tolvik::js_parser
