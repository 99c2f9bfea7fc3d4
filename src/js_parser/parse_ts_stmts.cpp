// TypeScript statements: type aliases and interfaces (skipped), namespaces,
// enums, import aliases, declare forms and decorators.
#include "js_parser/parser.h"

namespace tolvik::js_parser {

// On entry the bare word has already been read as the expression expr, and the lexer stands on the
// token after it. A filled result means the word began a TypeScript statement that has now been
// read to its end. An empty result means the word is an ordinary name and the caller goes on with
// expr. That is why each empty return below comes before the lexer has moved.
template <bool TS, bool JSX, bool SCAN>
Result<std::optional<Stmt>> NewParser<TS, JSX, SCAN>::parseTypeScriptWordStmt(Loc loc, ParseStatementOptions opts,
                                                                               Expr expr) {
  using K = js_lexer_tables::TypescriptStmtKeyword;
  using Out = std::optional<Stmt>;
  // The statement is only the bare word: its source text must be exactly the
  // word (an escaped or longer expression stays an expression).
  std::string_view word;
  {
    Range r = rangeOfIdentifier(expr.loc);
    word = source.contents.substr(r.loc.start, r.len);
    if (word != loadNameFromRef(expr.identifier().ref())) return Out{};
  }
  auto kw = js_lexer_tables::typescriptStmtKeyword(word);
  if (!kw) return Out{};

  switch (*kw) {
    case K::type:
      // The newline test keeps "type", a line break and "Foo = 1;" as two statements, the
      // expression type and an assignment to Foo.
      if (lexer.token == tk::identifier && !lexer.has_newline_before) {
        ParseStatementOptions inner;
        // The scope flag is handed on because it decides whether the skipped name is recorded in
        // local_type_names.
        inner.is_module_scope = opts.is_module_scope;
        TOLVIK_TRY(skipTypeScriptTypeStmt(inner));
        // The S::TypeScript placeholder tells the caller that a statement was read although it has
        // no output. An empty optional would instead make it treat the word as an expression.
        return Out{s(S::TypeScript{}, loc)};
      }
      return Out{};

    case K::namespace_:
    case K::module:
      // Elsewhere, for example in a function body, the word stays a name. A string as the name is
      // taken under declare alone, as in declare module 'fs'.
      if ((opts.is_module_scope || opts.is_namespace_scope) &&
          (lexer.token == tk::identifier || (lexer.token == tk::string_literal && opts.is_typescript_declare)) &&
          !lexer.has_newline_before) {
        auto stmt = parseTypeScriptNamespaceStmt(loc, opts);
        TOLVIK_TRY(stmt);
        return Out{*stmt};
      }
      return Out{};

    case K::interface:
      if (lexer.token == tk::identifier && !lexer.has_newline_before) {
        ParseStatementOptions inner;
        inner.is_module_scope = opts.is_module_scope;
        TOLVIK_TRY(skipTypeScriptInterfaceStmt(inner));
        return Out{s(S::TypeScript{}, loc)};
      }
      return Out{};

    case K::abstract:
      // With decorators waiting, the word is not given back as an expression: the class parser
      // takes over whatever token follows.
      if ((lexer.token == tk::kw_class && !lexer.has_newline_before) || opts.decorators) {
        auto stmt = parseClassStmt(loc, opts);
        TOLVIK_TRY(stmt);
        return Out{*stmt};
      }
      return Out{};

    case K::global:
      // This is the form without its own declare, as in declare module 'm' { global { } }. The
      // brace is tested before anything is consumed, so a variable named global still works as an
      // expression.
      if (opts.is_namespace_scope && opts.is_typescript_declare && lexer.token == tk::open_brace) {
        TOLVIK_TRY(lexer.next());
        // The statements are parsed to find the closing brace and are then dropped.
        auto stmts = parseStmtsUpTo(tk::close_brace, opts);
        TOLVIK_TRY(stmts);
        TOLVIK_TRY(lexer.next());
        return Out{s(S::TypeScript{}, loc)};
      }
      return Out{};

    case K::declare: {
      // `declare` begins a statement only when what follows is on the same
      // line and can start a declaration.
      if (lexer.has_newline_before) return Out{};
      tk::T t = lexer.token;
      bool starts_declaration = t == tk::kw_var || t == tk::kw_const || t == tk::kw_function || t == tk::kw_class ||
                                t == tk::kw_enum || t == tk::kw_import || t == tk::kw_export ||
                                t == tk::identifier;
      // In declare(x) the next token is "(", which is not in the list, so the text stays a call to
      // a function named declare. An identifier is in the list because type, interface, namespace,
      // module, abstract and global are identifiers to the lexer.
      if (!starts_declaration) return Out{};
      // opts is this function's own copy, so the changes reach the statement parsed below but not
      // the caller.
      opts.lexical_declarations = LexicalDecl::allow_all;
      opts.is_typescript_declare = true;
      // Decorators can only belong to a class, so any other declaration after them is reported
      // here, before it is parsed.
      if (opts.decorators) {
        if (!(lexer.token == tk::kw_class || lexer.isContextualKeyword("abstract")))
          TOLVIK_TRY(lexer.expected(tk::kw_class));
      }
      // The word global is consumed before the brace is checked, so after declare a missing brace
      // is an error and not a way back to an expression.
      if (lexer.isContextualKeyword("global")) {
        TOLVIK_TRY(lexer.next());
        TOLVIK_TRY(lexer.expect(tk::open_brace));
        auto stmts = parseStmtsUpTo(tk::close_brace, opts);
        TOLVIK_TRY(stmts);
        TOLVIK_TRY(lexer.next());
        return Out{s(S::TypeScript{}, loc)};
      }
      auto stmt = parseStmt(opts);
      TOLVIK_TRY(stmt);
      // The declared class vanishes together with its decorators, so the scopes opened since the
      // index kept with the decorators must go too. Otherwise the scope tree would hold scopes
      // that no statement owns.
      if (opts.decorators) discardScopesUpTo(opts.decorators->scope_index);
      // An exported declare inside a namespace has no code of its own, but its names must remain
      // known as exports. For export declare let {a, b: [c]} the result is an exported var with
      // two declarations, a and c, neither with a value. Because that statement is real, the
      // enclosing namespace is kept as well.
      if (opts.is_namespace_scope && opts.is_export) {
        if (auto* local = stmt->template getIf<S::Local>()) {
          std::vector<G::Decl> decls;
          for (auto& decl : local->decls) extractDeclsForBinding(decl.binding, decls);
          // An empty pattern such as {} binds no name, so it ends as the placeholder like any
          // other declare.
          if (!decls.empty()) {
            S::Local rec;
            rec.kind = S::Local::Kind::k_var;
            rec.decls = toList(decls);
            rec.is_export = true;
            return Out{s(rec, loc)};
          }
        }
      }
      return Out{s(S::TypeScript{}, loc)};
    }
  }
  return Out{};
}

// Flattens a pattern into one declaration for each name it binds, in source order, appending to
// decls. Default values inside the pattern are not carried over, and a binding of another kind,
// such as a gap in an array pattern, adds nothing.
template <bool TS, bool JSX, bool SCAN>
void NewParser<TS, JSX, SCAN>::extractDeclsForBinding(Binding binding, std::vector<G::Decl>& decls) {
  switch (binding.tag()) {
    case BindingTag::b_identifier:
      decls.push_back(G::Decl{binding, std::nullopt});
      return;
    case BindingTag::b_array:
      for (auto& item : binding.as<B::Array>()->items) extractDeclsForBinding(item.binding, decls);
      return;
    case BindingTag::b_object:
      for (auto& property : binding.as<B::Object>()->properties) extractDeclsForBinding(property.value, decls);
      return;
    default:
      return;
  }
}

// Skips a type alias from the token after the word type. The caller makes the placeholder
// statement; this function only moves the lexer and may record the name.
template <bool TS, bool JSX, bool SCAN>
Status NewParser<TS, JSX, SCAN>::skipTypeScriptTypeStmt(ParseStatementOptions opts) {
  // This is export type { A } from 'x'. The clause and the path are parsed for their effect on the
  // lexer alone and their results are dropped.
  if (opts.is_export && lexer.token == tk::open_brace) {
    auto clause = parseExportClause();
    TOLVIK_TRY(clause);
    if (lexer.isContextualKeyword("from")) {
      TOLVIK_TRY(lexer.next());
      auto path = parsePath();
      TOLVIK_TRY(path);
    }
    return lexer.expectOrInsertSemicolon();
  }
  // The name is taken before expect, because moving on replaces lexer.identifier with the text of
  // the next token.
  std::string_view name = lexer.identifier;
  TOLVIK_TRY(lexer.expect(tk::identifier));
  // Only names at module scope are recorded, so an alias inside a block or namespace leaves no
  // trace.
  if (opts.is_module_scope) local_type_names.put(allocator, name, true);
  TOLVIK_TRY(skipTypeScriptTypeParameters());
  TOLVIK_TRY(lexer.expect(tk::eq));
  TOLVIK_TRY(skipTypeScriptType(Level::lowest));
  return lexer.expectOrInsertSemicolon();
}

template <bool TS, bool JSX, bool SCAN>
Status NewParser<TS, JSX, SCAN>::skipTypeScriptInterfaceStmt(ParseStatementOptions opts) {
  std::string_view name = lexer.identifier;
  TOLVIK_TRY(lexer.expect(tk::identifier));
  if (opts.is_module_scope) local_type_names.put(allocator, name, true);
  TOLVIK_TRY(skipTypeScriptTypeParameters());
  if (lexer.token == tk::kw_extends) {
    TOLVIK_TRY(lexer.next());
    for (;;) {
      TOLVIK_TRY(skipTypeScriptType(Level::lowest));
      if (lexer.token != tk::comma) break;
      TOLVIK_TRY(lexer.next());
    }
  }
  if (lexer.isContextualKeyword("implements")) {
    TOLVIK_TRY(lexer.next());
    for (;;) {
      TOLVIK_TRY(skipTypeScriptType(Level::lowest));
      if (lexer.token != tk::comma) break;
      TOLVIK_TRY(lexer.next());
    }
  }
  // The body's closing brace ends the statement, so no semicolon is asked for, unlike after a type
  // alias.
  return skipTypeScriptObjectType();
}

// Reads a namespace from its name onward. The body is parsed first inside its own scope, and only
// then is it known whether anything remains at run time. If nothing does, the scope is discarded
// and a placeholder returned. If something does, the namespace gets its two symbols, the inner arg
// and the outer name.
template <bool TS, bool JSX, bool SCAN>
Result<Stmt> NewParser<TS, JSX, SCAN>::parseTypeScriptNamespaceStmt(Loc loc, ParseStatementOptions opts) {
  // Each namespace, also each part of a dotted name, nests the statements
  // inside it once more, through this function and the statement readers.
  DepthGuard guard(*this);
  TOLVIK_TRY(guard.status());
  Loc name_loc = tokenLoc();
  std::string_view name = lexer.token == tk::string_literal ? lexer.string_literal_slice : lexer.identifier;
  TOLVIK_TRY(lexer.next());

  auto scope_index = pushScopeForParsePass(ScopeKind::entry, loc);
  TOLVIK_TRY(scope_index);
  // The flag belongs to the namespace being read. It is saved and cleared here and put back after
  // the body, so that a nested namespace neither sees nor changes the value of the one around it.
  bool saved_flag = has_non_local_export_declare_inside_namespace;
  has_non_local_export_declare_inside_namespace = false;

  ScratchList<Stmt> body(scratch.stmts);
  if (lexer.token == tk::dot) {
    Loc dot_loc = tokenLoc();
    TOLVIK_TRY(lexer.next());
    // A dotted name is read as nested namespaces. In A.B.C the part after each dot becomes an
    // exported namespace that is the single statement of the part before it, so A holds B and B
    // holds C.
    ParseStatementOptions inner;
    inner.is_namespace_scope = true;
    inner.is_export = true;
    inner.is_typescript_declare = opts.is_typescript_declare;
    auto stmt = parseTypeScriptNamespaceStmt(dot_loc, inner);
    TOLVIK_TRY(stmt);
    // A part that vanished adds nothing. In namespace A.B {} the inner B returns a placeholder,
    // the body of A stays empty, and A vanishes too.
    if (stmt->tag() != StmtTag::s_type_script) body.push_back(*stmt);
  } else if (lexer.token != tk::open_brace && opts.is_typescript_declare) {
    // This is the form without a body, declare module 'fs';. Without declare the next branch
    // demands the brace.
    TOLVIK_TRY(lexer.expectOrInsertSemicolon());
  } else {
    TOLVIK_TRY(lexer.expect(tk::open_brace));
    ParseStatementOptions inner;
    inner.is_namespace_scope = true;
    inner.is_typescript_declare = opts.is_typescript_declare;
    auto stmts = parseStmtsUpTo(tk::close_brace, inner);
    TOLVIK_TRY(stmts);
    TOLVIK_TRY(lexer.next());
    // The size test below counts these statements, so a namespace of types alone vanishes only
    // because no placeholder is left in the list.
    for (Stmt stmt : *stmts) body.push_back(stmt);
  }

  bool has_non_local_export_declare = has_non_local_export_declare_inside_namespace;
  has_non_local_export_declare_inside_namespace = saved_flag;

  // An unexported import alias does not keep a namespace alive. With import a = b.c as the whole
  // body the count is 1 of 1 and the namespace vanishes; with export import a = b.c it is 0 of 1
  // and it stays. An empty body gives 0 of 0 and vanishes, unless the flag reports an exported
  // declare that left no statement.
  size_t import_equals_count = 0;
  for (Stmt stmt : body.items()) {
    if (auto* local = stmt.getIf<S::Local>(); local && local->was_ts_import_equals && !local->is_export)
      import_equals_count++;
  }
  if ((import_equals_count == body.size() && !has_non_local_export_declare) || opts.is_typescript_declare) {
    popAndDiscardScope(*scope_index);
    // No value symbol is declared for the name, so at module scope it is recorded with the type
    // names instead.
    if (opts.is_module_scope) local_type_names.put(allocator, name, true);
    return s(S::TypeScript{}, loc);
  }

  ast::Ref arg;
  // The arg symbol must not share its name with a member of the body, so namespace N { export let
  // N = 1 } uses _N. The test needs the body's scope and therefore has to run before popScope.
  if (current_scope->members.contains(name, memberNames())) {
    std::string_view generated = allocator.dupString(fmt::format("_{}", name));
    arg = newSymbol(SymbolKind::hoisted, generated);
    addGeneratedSymbol(current_scope, arg);
  } else {
    arg = newSymbol(SymbolKind::hoisted, name);
  }
  // The namespace's own name belongs to the surrounding scope, so the body's scope is left before
  // the name is declared.
  popScope();

  ast::Ref name_ref = storeNameInRef(name);
  if (!opts.is_typescript_declare) name_ref = declareSymbol(SymbolKind::ts_namespace, name_loc, name);

  S::Namespace rec;
  rec.name = LocRef{name_loc, name_ref};
  rec.arg = arg;
  rec.stmts = toList(body);
  rec.is_export = opts.is_export;
  return s(rec, loc);
}

// Reads an enum from the enum keyword. Under declare the members are only skipped: no symbol and
// no scope is made, and a placeholder is returned.
template <bool TS, bool JSX, bool SCAN>
Result<Stmt> NewParser<TS, JSX, SCAN>::parseTypescriptEnumStmt(Loc loc, ParseStatementOptions opts) {
  TOLVIK_TRY(lexer.expect(tk::kw_enum));
  Loc name_loc = tokenLoc();
  std::string_view name = lexer.identifier;
  TOLVIK_TRY(lexer.expect(tk::identifier));

  ast::Ref name_ref = storeNameInRef(name);
  std::optional<size_t> scope_index;
  if (!opts.is_typescript_declare) {
    // The order matters here: the enum's name goes into the surrounding scope, and the scope
    // pushed next receives the members.
    name_ref = declareSymbol(SymbolKind::ts_enum, name_loc, name);
    auto pushed = pushScopeForParsePass(ScopeKind::entry, loc);
    TOLVIK_TRY(pushed);
    scope_index = *pushed;
  }

  TOLVIK_TRY(lexer.expect(tk::open_brace));
  ScratchList<js_ast::EnumValue> values(scratch.enum_values);
  while (lexer.token != tk::close_brace) {
    js_ast::EnumValue value;
    value.loc = tokenLoc();
    value.ref = ast::Ref::None;
    if (lexer.token == tk::string_literal) {
      // A member named by a string cannot be referred to by a bare name, so it keeps Ref::None and
      // uses no symbol.
      value.name = currentString();
    } else if (tk::isIdentifierOrKeyword(lexer.token)) {
      value.name = js_ast::String::init(lexer.identifier);
      // Declaring the member lets a later initializer use it by its bare name, as C = A | B does.
      if (!opts.is_typescript_declare) value.ref = declareSymbol(SymbolKind::other, value.loc, lexer.identifier);
    } else {
      TOLVIK_TRY(lexer.expect(tk::identifier));
      continue;
    }
    TOLVIK_TRY(lexer.next());
    if (lexer.token == tk::eq) {
      TOLVIK_TRY(lexer.next());
      // Level::comma stops the initializer at the comma between members, which would otherwise be
      // read as a comma operator.
      auto init = parseExpr(Level::comma);
      TOLVIK_TRY(init);
      value.value = *init;
    }
    values.push_back(value);
    // A semicolon separates members just as a comma does. A separator before the closing brace is
    // fine, because the loop tests for the brace again.
    if (lexer.token != tk::comma && lexer.token != tk::semicolon) break;
    TOLVIK_TRY(lexer.next());
  }

  ast::Ref arg = ast::Ref::None;
  if (!opts.is_typescript_declare) {
    // As with namespaces, enum E { E } gets the name _E for its arg. This has to happen while the
    // enum's scope is still current.
    if (current_scope->members.contains(name, memberNames())) {
      std::string_view generated = allocator.dupString(fmt::format("_{}", name));
      arg = newSymbol(SymbolKind::hoisted, generated);
      addGeneratedSymbol(current_scope, arg);
    } else {
      arg = declareSymbol(SymbolKind::hoisted, name_loc, name);
    }
    popScope();
  }
  TOLVIK_TRY(lexer.expect(tk::close_brace));

  if (opts.is_typescript_declare) {
    // The declared enum leaves no statement behind, so this flag is what keeps an exporting
    // namespace around it from counting as empty.
    if (opts.is_namespace_scope && opts.is_export) has_non_local_export_declare_inside_namespace = true;
    return s(S::TypeScript{}, loc);
  }
  S::Enum rec;
  rec.name = LocRef{name_loc, name_ref};
  rec.arg = arg;
  rec.values = toList(values);
  rec.is_export = opts.is_export;
  return s(rec, loc);
}

// Reads the rest of import name = ... from the equals sign. The right side is either a require
// call or a dotted path, and the result is a const declaration of default_name.
template <bool TS, bool JSX, bool SCAN>
Result<Stmt> NewParser<TS, JSX, SCAN>::parseTypeScriptImportEqualsStmt(Loc loc, ParseStatementOptions opts,
                                                                       Loc default_name_loc,
                                                                       std::string_view default_name) {
  (void)default_name_loc;
  TOLVIK_TRY(lexer.expect(tk::eq));
  Loc first_loc = tokenLoc();
  std::string_view first = lexer.identifier;
  Expr value = e(E::Identifier{storeNameInRef(first)}, first_loc);
  TOLVIK_TRY(lexer.expect(tk::identifier));

  // The name require is special only before a parenthesis: import x = require.y takes the dotted
  // path below.
  if (first == "require" && lexer.token == tk::open_paren) {
    TOLVIK_TRY(lexer.next());
    Loc path_loc = tokenLoc();
    Expr path = e(currentString(), path_loc);
    TOLVIK_TRY(lexer.expect(tk::string_literal));
    TOLVIK_TRY(lexer.expect(tk::close_paren));
    auto call = makeCall(value, List<Expr>::one(allocator, path), std::nullopt, first_loc);
    TOLVIK_TRY(call);
    value = *call;
  } else {
    // Each step wraps the value so far, so a.b.c becomes (a.b).c. The property name is stored
    // before expect, which checks it and moves past it.
    while (lexer.token == tk::dot) {
      TOLVIK_TRY(lexer.next());
      E::Dot dot;
      dot.target = value;
      dot.name = lexer.identifier;
      dot.name_loc = tokenLoc();
      value = e(dot, first_loc);
      TOLVIK_TRY(lexer.expect(tk::identifier));
    }
  }
  TOLVIK_TRY(lexer.expectOrInsertSemicolon());

  // The test comes after the whole statement has been read but before the name is declared, so a
  // declared alias leaves no symbol.
  if (opts.is_typescript_declare) return s(S::TypeScript{}, loc);

  ast::Ref ref = declareSymbol(SymbolKind::constant, Loc::none(), default_name);
  G::Decl decl;
  decl.binding = b(B::Identifier{ref}, Loc::none());
  decl.value = value;
  S::Local rec;
  rec.kind = S::Local::Kind::k_const;
  rec.decls = List<G::Decl>::one(allocator, decl);
  rec.is_export = opts.is_export;
  // The namespace parser counts statements with this mark to decide whether a namespace holds
  // anything but aliases.
  rec.was_ts_import_equals = true;
  return s(rec, loc);
}

// Reads decorators as long as an "@" follows and returns them in source order; without one the
// list is empty and the lexer does not move.
template <bool TS, bool JSX, bool SCAN>
Result<List<Expr>> NewParser<TS, JSX, SCAN>::parseTypeScriptDecorators() {
  ScratchList<Expr> decorators(scratch.exprs);
  while (lexer.token == tk::at) {
    // The range is taken while the lexer is still on the "@", since that is where the warning is
    // to point.
    Range at_range = tokenRange();
    TOLVIK_TRY(lexer.next());
    auto value = parseExprCommon(Level::new_, nullptr, expr_flag_is_decorator);
    TOLVIK_TRY(value);
    decorators.push_back(*value);
    warnAboutDecorator(at_range);
  }
  return toList(decorators);
}

// Out of line: decorators are rare, and the parameter and member parsers
// that call this are hot.
template <bool TS, bool JSX, bool SCAN>
G::DecoratorsNumber NewParser<TS, JSX, SCAN>::numberDecorators(List<Expr> decorators) {
  // Numbers start at 1 so that 0 can mean no decorators. The first list stored gets 1 and lies at
  // index 0, so a reader must subtract one.
  if (decorators.empty()) return 0;
  ts_decorator_lists.push_back(decorators);
  return static_cast<G::DecoratorsNumber>(ts_decorator_lists.size());
}

template <bool TS, bool JSX, bool SCAN>
void NewParser<TS, JSX, SCAN>::warnAboutDecorator(Range at_range) {
  // Nothing lowers decorators, so they would otherwise vanish without a word.
  (void)log.addRangeWarning(&source, at_range, "Decorators are not supported yet and are left out of the output");
}

// Maps each name bound by an exported declaration to the namespace ns_ref. For export const {a, b:
// [c]} it makes two entries, for a and c, by walking the pattern down to its identifiers.
template <bool TS, bool JSX, bool SCAN>
void NewParser<TS, JSX, SCAN>::markExportedBindingInsideNamespace(ast::Ref ns_ref, Binding binding) {
  switch (binding.tag()) {
    case BindingTag::b_identifier:
      is_exported_inside_namespace.put(allocator, binding.as<B::Identifier>()->ref, ns_ref);
      return;
    case BindingTag::b_array:
      for (auto& item : binding.as<B::Array>()->items) markExportedBindingInsideNamespace(ns_ref, item.binding);
      return;
    case BindingTag::b_object:
      for (auto& property : binding.as<B::Object>()->properties)
        markExportedBindingInsideNamespace(ns_ref, property.value);
      return;
    // A gap in a pattern binds no name, so there is nothing to record.
    case BindingTag::b_missing:
      return;
    default:
      // Any other kind stops the program, whereas extractDeclsForBinding passes over it: an export
      // left unrecorded here would go unnoticed.
      panic(fmt::format("Unexpected binding type in namespace. This is a bug. {}\n", js_ast::tagName(binding.tag())));
  }
}

// Member templates defined in a .cpp file have to be instantiated there for other files to link to
// them, so this stays after the last definition.
TOLVIK_INSTANTIATE_PARSER

}  // namespace tolvik::js_parser
