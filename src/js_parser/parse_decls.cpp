// Declarations, import and export statements, and the import records and
// exports they make.
#include "js_parser/parser.h"

#include <cstring>

namespace tolvik::js_parser {

// Parses declaration lists and import and export statements, and keeps the tables of import
// records and named exports. Binding names are declared as they are read, but import clauses first
// store bare names, and parseImportStmt declares them once the path and the end of the statement
// have been read. Export declarations go back through parseStmt with is_export set, while the
// other export forms build their own statements. Parsers share one error scheme: during lookahead
// a mismatch mostly returns Backtrack without a message, and otherwise it is reported, after which
// some methods carry on. Much of the code reads a token's text or location before calling next,
// which replaces both.
template <bool TS, bool JSX, bool SCAN>
Result<List<G::Decl>> NewParser<TS, JSX, SCAN>::parseAndDeclareDecls(SymbolKind kind, const ParseStatementOptions& opts) {
  ScratchList<G::Decl> decls(scratch.decls);
  for (;;) {
    // var let is accepted, so just these two kinds are checked. The error covers the three letters
    // of the word and parsing goes on.
    if ((kind == SymbolKind::constant || kind == SymbolKind::other) && lexer.token == tk::identifier &&
        raw() == "let") {
      addRangeError(Range{tokenLoc(), 3}, "Cannot use \"let\" as an identifier here");
    }
    auto binding = parseBinding();
    TOLVIK_TRY(binding);
    // The names are declared before the initializer is read, so their symbols exist ahead of any
    // that the initializer makes.
    declareBinding(kind, *binding, opts);
    if constexpr (TS) {
      bool had_bang = false;
      // In TypeScript, x!: T promises a later assignment, so the bang has to be followed by a
      // type. A missing colon is a reason to backtrack during lookahead; otherwise it is reported
      // and the type is skipped all the same.
      if (lexer.token == tk::bang) {
        TOLVIK_TRY(lexer.next());
        had_bang = true;
        if (lexer.token != tk::colon) {
          if (lexer.lookahead) return Error::Backtrack;
          lexer.expectedString(js_lexer_tables::tokenToString(tk::colon));
        }
      }
      // The annotation is read past and leaves no trace in the declaration.
      if (had_bang || lexer.token == tk::colon) {
        TOLVIK_TRY(lexer.next());
        TOLVIK_TRY(skipTypeScriptType(Level::lowest));
      }
    }
    G::Decl decl;
    decl.binding = *binding;
    if (lexer.token == tk::eq) {
      TOLVIK_TRY(lexer.next());
      // Reading at comma level stops the value at the next declarator: a = 1, b = 2 gives two
      // declarations, not one with a comma expression.
      auto value = parseOperand(Level::comma);
      TOLVIK_TRY(value);
      decl.value = *value;
    }
    // For var a = 1; the list is still empty here and the single declaration is returned at once.
    // For a, b the first pass stores a and loops, and the second finds a non-empty list, adds b
    // and leaves the loop.
    if (lexer.token != tk::comma) {
      // Most statements declare one name: that list is made directly.
      if (decls.empty()) return List<G::Decl>::one(allocator, decl);
      decls.push_back(decl);
      break;
    }
    decls.push_back(decl);
    TOLVIK_TRY(lexer.next());
  }
  return toList(decls);
}

// Reports each declaration without a value and keeps going, so const a, b; gives two errors. A
// plain name is underlined and quoted; a pattern has no single name, so its error is an empty
// range at its start.
template <bool TS, bool JSX, bool SCAN>
void NewParser<TS, JSX, SCAN>::requireInitializers(std::span<const G::Decl> decls) {
  for (const auto& decl : decls) {
    if (decl.value) continue;
    if (auto* id = decl.binding.template getIf<B::Identifier>()) {
      addRangeError(rangeOfIdentifier(decl.binding.loc),
                    fmt::format("The constant \"{}\" must be initialized", loadNameFromRef(id->ref)));
    } else {
      addRangeError(Range{decl.binding.loc, 0}, "This constant must be initialized");
    }
  }
}

// A pattern declared by var or let outside a for-in/of head needs a value
// to take apart: var [a]; is not a declaration of a.
template <bool TS, bool JSX, bool SCAN>
void NewParser<TS, JSX, SCAN>::requirePatternInitializers(std::span<const G::Decl> decls) {
  for (const auto& decl : decls) {
    // Plain names may go without a value, and a missing binding is not a pattern. In var a, [b] =
    // c, {d}; the one error is for {d}.
    if (decl.value || decl.binding.tag() == BindingTag::b_identifier || decl.binding.tag() == BindingTag::b_missing)
      continue;
    addRangeError(Range{decl.binding.loc, 0}, "A destructuring declaration must have an initializer");
  }
}

// Reports at most one error per loop head. With for (var a = 1, b of c) the count is wrong, so
// that is reported at a and its initializer is not mentioned. An initializer is looked at when
// there is exactly one declaration.
template <bool TS, bool JSX, bool SCAN>
void NewParser<TS, JSX, SCAN>::forbidInitializers(std::span<const G::Decl> decls, std::string_view loop_word) {
  if (decls.size() > 1) {
    addRangeError(Range{decls[0].binding.loc, 0}, fmt::format("for-{} loops must have a single declaration", loop_word));
  } else if (decls.size() == 1 && decls[0].value) {
    addRangeError(Range{decls[0].value->loc, 0},
                  fmt::format("for-{} loop variables cannot have an initializer", loop_word));
  }
}

// Returns the name after as, which may be an identifier, a keyword or a string, and leaves the
// lexer standing on it. Callers must call next themselves. On a wrong token outside lookahead it
// reports, steps over that token and returns whatever the lexer then holds as its identifier.
template <bool TS, bool JSX, bool SCAN>
Result<std::string_view> NewParser<TS, JSX, SCAN>::parseClauseAlias() {
  if (lexer.token == tk::string_literal) return currentString().string(allocator);
  if (tk::isIdentifierOrKeyword(lexer.token)) return lexer.identifier;
  if (lexer.lookahead) return Error::Backtrack;
  lexer.expectedString("identifier");
  TOLVIK_TRY(lexer.next());
  return lexer.identifier;
}

// On true, the modifier has been consumed and the lexer stands on the item's name. When type
// proves to be the name itself, the lexer is put back so that the caller reads it again.
template <bool TS, bool JSX, bool SCAN>
Result<bool> NewParser<TS, JSX, SCAN>::skipTypeModifierInClause() {
  // TypeScript marks single items type-only: { type A, type B as C }. Such an
  // item names no value and is left out. `type` alone, `type as X` and
  // `type,` name the value "type".
  if constexpr (!TS) {
    return false;
  } else {
    if (!(lexer.token == tk::identifier && raw() == "type")) return false;
    // Telling the cases apart takes up to two more tokens, so the whole lexer state is copied and
    // assigned back to rewind.
    js_lexer::Lexer saved = lexer;
    TOLVIK_TRY(lexer.next());
    if (lexer.token == tk::comma || lexer.token == tk::close_brace) {
      lexer = saved;
      return false;
    }
    // After type as, one further token decides. In { type as } and { type as as X } the first as
    // is the item's name, so the lexer returns to just after type. In { type as X } the value
    // called type is being renamed, so it returns to type.
    if (lexer.isContextualKeyword("as")) {
      js_lexer::Lexer after_type = lexer;
      TOLVIK_TRY(lexer.next());
      bool is_type_only = lexer.token == tk::comma || lexer.token == tk::close_brace || lexer.isContextualKeyword("as");
      lexer = is_type_only ? after_type : saved;
      return is_type_only;
    }
    return tk::isIdentifierOrKeyword(lexer.token) || lexer.token == tk::string_literal;
  }
}

// Reads from the opening brace to past the closing one. Names are stored with storeNameInRef and
// not declared, so a type-only import can use this method and drop the result without leaving
// symbols behind. For { a as b }, alias is the imported name a and original_name is the local name
// b.
template <bool TS, bool JSX, bool SCAN>
Result<typename NewParser<TS, JSX, SCAN>::ClauseResult> NewParser<TS, JSX, SCAN>::parseImportClause() {
  ClauseResult result;
  if (lexer.token != tk::open_brace) {
    if (lexer.lookahead) return Error::Backtrack;
    lexer.expectedString(js_lexer_tables::tokenToString(tk::open_brace));
  }
  TOLVIK_TRY(lexer.next());
  ScratchList<js_ast::ClauseItem> items(scratch.clause_items);
  while (lexer.token != tk::close_brace) {
    // The flag tells of a newline before the current token, so it is tested here before each item
    // and once more at the closing brace. Either one makes the clause multi-line.
    if (lexer.has_newline_before) result.is_single_line = false;
    auto type_only = skipTypeModifierInClause();
    TOLVIK_TRY(type_only);
    Loc item_loc = tokenLoc();
    std::string_view alias;
    // Noted before the lexer moves on. A keyword or a string cannot serve as a local name, so {
    // default as x } is fine while { default } is reported for lacking as.
    bool alias_is_identifier = lexer.token == tk::identifier;
    if (lexer.token == tk::string_literal) {
      alias = currentString().string(allocator);
    } else if (tk::isIdentifierOrKeyword(lexer.token)) {
      alias = lexer.identifier;
    } else {
      if (lexer.lookahead) return Error::Backtrack;
      lexer.expectedString("identifier");
      TOLVIK_TRY(lexer.next());
      alias = lexer.identifier;
    }
    js_ast::ClauseItem item;
    item.alias = alias;
    item.alias_loc = item_loc;
    // The ref holds a stored name for now; parseImportStmt replaces it with the declared symbol.
    item.name = LocRef{item_loc, storeNameInRef(alias)};
    item.original_name = alias;
    TOLVIK_TRY(lexer.next());
    if (lexer.isContextualKeyword("as")) {
      TOLVIK_TRY(lexer.next());
      std::string_view local = lexer.identifier;
      if (lexer.token != tk::identifier) {
        if (lexer.lookahead) return Error::Backtrack;
        lexer.expectedString("identifier");
      }
      item.original_name = local;
      item.name = LocRef{item_loc, storeNameInRef(local)};
      TOLVIK_TRY(lexer.next());
    } else if (!alias_is_identifier) {
      lexer.expectedString("\"as\"");
    }
    // The check is on the local name, since that is what gets bound: { eval as x } passes and { x
    // as eval } is reported.
    if (item.original_name == "eval" || item.original_name == "arguments") {
      addRangeError(rangeOfIdentifier(item_loc),
                    fmt::format("Cannot use \"{}\" as an identifier here", item.original_name));
    }
    // A type-only item is parsed in full, so mistakes in it are still found, and is left out at
    // this point.
    if (!*type_only) items.push_back(item);
    if (lexer.token != tk::comma) {
      if (lexer.token != tk::close_brace) {
        if (lexer.lookahead) return Error::Backtrack;
        lexer.expectedString(js_lexer_tables::tokenToString(tk::close_brace));
      }
      break;
    }
    // The loop condition looks for the closing brace again after the comma, which is what permits
    // a trailing comma.
    TOLVIK_TRY(lexer.next());
  }
  if (lexer.has_newline_before) result.is_single_line = false;
  TOLVIK_TRY(lexer.next());
  result.items = toList(items);
  return result;
}

// Works like parseImportClause with the sides swapped: for { a as b }, original_name is the local
// a and alias is the exported b. Names are stored, not looked up, because until from is seen it is
// unknown whether they belong to this file or to another module.
template <bool TS, bool JSX, bool SCAN>
Result<typename NewParser<TS, JSX, SCAN>::ClauseResult> NewParser<TS, JSX, SCAN>::parseExportClause() {
  ClauseResult result;
  if (lexer.token != tk::open_brace) {
    if (lexer.lookahead) return Error::Backtrack;
    lexer.expectedString(js_lexer_tables::tokenToString(tk::open_brace));
  }
  TOLVIK_TRY(lexer.next());
  ScratchList<js_ast::ClauseItem> items(scratch.clause_items);
  // A keyword or string on the left side is legal when from follows the clause, which is known
  // after the closing brace. The first such place is remembered and judged then.
  std::optional<Loc> first_non_identifier;
  while (lexer.token != tk::close_brace) {
    if (lexer.has_newline_before) result.is_single_line = false;
    auto type_only = skipTypeModifierInClause();
    TOLVIK_TRY(type_only);
    Loc name_loc = tokenLoc();
    std::string_view name;
    if (lexer.token == tk::string_literal) {
      name = currentString().string(allocator);
      if (!first_non_identifier) first_non_identifier = name_loc;
    } else if (tk::isIdentifierOrKeyword(lexer.token)) {
      name = lexer.identifier;
      if (lexer.token != tk::identifier && !first_non_identifier) first_non_identifier = name_loc;
    } else {
      if (lexer.lookahead) return Error::Backtrack;
      lexer.expectedString("identifier");
      TOLVIK_TRY(lexer.next());
      name = lexer.identifier;
    }
    js_ast::ClauseItem item;
    item.alias = name;
    item.alias_loc = name_loc;
    item.name = LocRef{name_loc, storeNameInRef(name)};
    item.original_name = name;
    TOLVIK_TRY(lexer.next());
    if (lexer.isContextualKeyword("as")) {
      TOLVIK_TRY(lexer.next());
      // Taken before the alias is read and the lexer advances, so that later messages can point at
      // the exported name.
      Loc alias_loc = tokenLoc();
      if (lexer.token == tk::string_literal) {
        item.alias = currentString().string(allocator);
      } else if (tk::isIdentifierOrKeyword(lexer.token)) {
        item.alias = lexer.identifier;
      } else {
        if (lexer.lookahead) return Error::Backtrack;
        lexer.expectedString("identifier");
      }
      item.alias_loc = alias_loc;
      TOLVIK_TRY(lexer.next());
    }
    if (!*type_only) items.push_back(item);
    if (lexer.token != tk::comma) {
      if (lexer.token != tk::close_brace) {
        if (lexer.lookahead) return Error::Backtrack;
        lexer.expectedString(js_lexer_tables::tokenToString(tk::close_brace));
      }
      break;
    }
    TOLVIK_TRY(lexer.next());
  }
  // Must come before next, which replaces the flag with that of the token after the brace.
  if (lexer.has_newline_before) result.is_single_line = false;
  TOLVIK_TRY(lexer.next());
  // export { default } from "x" names another module's export and passes. export { default } would
  // need a local called default, so it is reported.
  if (first_non_identifier && !lexer.isContextualKeyword("from")) {
    Range r = rangeOfIdentifier(*first_non_identifier);
    // A quoted name gives an identifier range of length zero, so the range of the string literal
    // is used to quote it in the message.
    if (r.len == 0) r = logger::Source::rangeOfString(source.contents, *first_non_identifier);
    std::string_view text = source.contents.substr(r.loc.start, r.len);
    addRangeError(r, fmt::format("Expected identifier but found \"{}\"", text));
  }
  result.items = toList(items);
  return result;
}

// Accepts a quoted string or a template without substitutions. Outside lookahead a wrong token is
// reported, skipped and answered with an empty path, so callers must cope with empty text after a
// success.
template <bool TS, bool JSX, bool SCAN>
Result<typename NewParser<TS, JSX, SCAN>::PathResult> NewParser<TS, JSX, SCAN>::parsePath() {
  PathResult path{tokenLoc(), lexer.string_literal_slice};
  if (lexer.token != tk::string_literal && lexer.token != tk::no_substitution_template) {
    if (lexer.lookahead) return Error::Backtrack;
    lexer.expectedString("string");
    path.text = {};
  }
  TOLVIK_TRY(lexer.next());
  return path;
}

// Makes the symbol for a default export without a name of its own. With an identifier_name of foo
// the symbol is called foo_default. The formatted text is a temporary, hence the copy in the
// arena.
template <bool TS, bool JSX, bool SCAN>
LocRef NewParser<TS, JSX, SCAN>::createDefaultName(Loc loc) {
  std::string_view name = allocator.dupString(fmt::format("{}_default", source.identifier_name));
  ast::Ref ref = newSymbol(SymbolKind::other, name);
  addGeneratedSymbol(current_scope, ref);
  return LocRef{loc, ref};
}

namespace {

// The identifier-safe name of "import_" followed by a path, or of the path
// alone.
std::string_view namespaceNameFor(js_ast::Arena& arena, std::string_view prefix, std::string_view path) {
  // Joined in the arena, where the name mostly stays as a slice of it.
  char* joined = static_cast<char*>(arena.alloc(prefix.size() + path.size(), 1));
  std::memcpy(joined, prefix.data(), prefix.size());
  // An empty path can come with a null pointer, as parsePath leaves it after an error, and memcpy
  // must not be given null even for zero bytes.
  if (!path.empty()) std::memcpy(joined + prefix.size(), path.data(), path.size());
  std::string_view stable(joined, prefix.size() + path.size());
  std::string storage;
  auto name = fs::PathName::init(stable).nonUniqueNameString(storage);
  // A path that yields no name falls back to import_, whichever prefix was asked for.
  if (!name.ok()) return "import_";
  const char* base = stable.data();
  // The name may point into the joined text or into storage, which dies when this function
  // returns. A name inside the arena bytes is returned as it is; one outside them is copied first.
  if (name->data() >= base && name->data() + name->size() <= base + stable.size()) return *name;
  return arena.dupString(*name);
}

}  // namespace

// Works in two stages: the switch reads the clause and keeps its names as text, then the code
// after it reads the path, adds the import record and declares the names. Forms that are not ES
// imports return from inside the switch and never reach the second stage.
template <bool TS, bool JSX, bool SCAN>
Result<Stmt> NewParser<TS, JSX, SCAN>::parseImportStmt(Loc loc, ParseStatementOptions opts) {
  // Kept so that import(), import.meta, type-only imports and import-equals can put it back.
  // Otherwise such a form would leave its keyword recorded as that of an ES import.
  Range previous_import_keyword = import_keyword;
  import_keyword = tokenRange();
  TOLVIK_TRY(lexer.next());

  // After export, or in a namespace that is not declared, the one form left is import name =
  // value, so a name must follow.
  if (opts.is_export || (opts.is_namespace_scope && !opts.is_typescript_declare)) {
    if (lexer.token != tk::identifier) TOLVIK_TRY(lexer.expected(tk::identifier));
  }

  // Governs the string, star and brace forms. The identifier form has a looser test of its own,
  // because import a = b.c may also stand in an ordinary namespace.
  bool allowed = opts.is_module_scope || (opts.is_namespace_scope && opts.is_typescript_declare);
  auto notAllowed = [&]() -> Error {
    lexer.unexpected();
    return Error::SyntaxError;
  };

  S::Import stmt;
  bool is_bare = false;
  std::optional<Loc> star_loc;
  std::optional<ast::Ref> star_name;
  std::optional<LocRef> default_name;
  std::string_view default_text;
  ClauseResult clause;
  bool has_clause = false;

  switch (tk::num(lexer.token)) {
    // import("x").then(f); and import.meta.url; begin like a declaration but are expressions. The
    // head is parsed first, then whatever follows it, and the result is wrapped as an expression
    // statement.
    case tk::num(tk::open_paren):
    case tk::num(tk::dot): {
      import_keyword = previous_import_keyword;
      auto expr = parseImportExpr(loc, Level::lowest);
      TOLVIK_TRY(expr);
      auto full = _parseSuffix(*expr, Level::lowest, nullptr, expr_flags_none);
      TOLVIK_TRY(full);
      TOLVIK_TRY(lexer.expectOrInsertSemicolon());
      return s(S::SExpr{*full}, loc);
    }
    case tk::num(tk::string_literal):
    case tk::num(tk::no_substitution_template):
      if (!allowed) return notAllowed();
      is_bare = true;
      break;
    case tk::num(tk::star): {
      if (!allowed) return notAllowed();
      TOLVIK_TRY(lexer.next());
      TOLVIK_TRY(lexer.expectContextualKeyword("as"));
      // Location and name are taken before expect, which checks the token and moves past it.
      star_loc = tokenLoc();
      star_name = storeNameInRef(lexer.identifier);
      TOLVIK_TRY(lexer.expect(tk::identifier));
      TOLVIK_TRY(lexer.expectContextualKeyword("from"));
      break;
    }
    case tk::num(tk::open_brace): {
      if (!allowed) return notAllowed();
      auto parsed = parseImportClause();
      TOLVIK_TRY(parsed);
      clause = *parsed;
      has_clause = true;
      TOLVIK_TRY(lexer.expectContextualKeyword("from"));
      break;
    }
    case tk::num(tk::identifier): {
      if (!opts.is_module_scope && !opts.is_namespace_scope) return notAllowed();
      Loc name_loc = tokenLoc();
      default_text = lexer.identifier;
      default_name = LocRef{name_loc, storeNameInRef(default_text)};
      // raw must be asked now, as the next call replaces the token. Whether the word was a
      // modifier or the imported name depends on what follows.
      bool is_type_word = raw() == "type";
      TOLVIK_TRY(lexer.next());

      if constexpr (TS) {
        if (is_type_word) {
          // import type A, import type { and import type * are type-only. In import type from "x"
          // the word from belongs to the statement, so type is an ordinary default import, as it
          // is in import type, { a } from "x".
          bool type_only = lexer.token == tk::star || lexer.token == tk::open_brace ||
                           (lexer.token == tk::identifier && raw() != "from");
          if (type_only) {
            // A type-only import: read to the end of the statement.
            if (lexer.token == tk::star) {
              TOLVIK_TRY(lexer.next());
              TOLVIK_TRY(lexer.expectContextualKeyword("as"));
              TOLVIK_TRY(lexer.expect(tk::identifier));
            } else if (lexer.token == tk::open_brace) {
              auto ignored = parseImportClause();
              TOLVIK_TRY(ignored);
            } else {
              TOLVIK_TRY(lexer.next());
              if (lexer.token == tk::eq) {
                // import type A = require("x")
                import_keyword = previous_import_keyword;
                auto ignored = parseTypeScriptImportEqualsStmt(loc, opts, name_loc, default_text);
                TOLVIK_TRY(ignored);
                return s(S::TypeScript{}, loc);
              }
            }
            if (lexer.isContextualKeyword("from")) {
              TOLVIK_TRY(lexer.next());
              auto path = parsePath();
              TOLVIK_TRY(path);
            }
            TOLVIK_TRY(lexer.expectOrInsertSemicolon());
            // This path returns before addImportRecord, so a type-only import adds no record and
            // declares no symbol.
            import_keyword = previous_import_keyword;
            return s(S::TypeScript{}, loc);
          }
        }
        // An equals sign marks the TypeScript form. With export or in an ordinary namespace no ES
        // import is possible, so the statement goes there whatever follows the name.
        if (lexer.token == tk::eq || opts.is_export || (opts.is_namespace_scope && !opts.is_typescript_declare)) {
          import_keyword = previous_import_keyword;
          return parseTypeScriptImportEqualsStmt(loc, opts, name_loc, default_text);
        }
      }
      (void)is_type_word;

      // A default import can be joined by a namespace or by a clause: import a, * as b or import
      // a, { b }. Another token after the comma is an error.
      if (lexer.token == tk::comma) {
        TOLVIK_TRY(lexer.next());
        if (lexer.token == tk::star) {
          TOLVIK_TRY(lexer.next());
          TOLVIK_TRY(lexer.expectContextualKeyword("as"));
          star_loc = tokenLoc();
          star_name = storeNameInRef(lexer.identifier);
          TOLVIK_TRY(lexer.expect(tk::identifier));
        } else if (lexer.token == tk::open_brace) {
          auto parsed = parseImportClause();
          TOLVIK_TRY(parsed);
          clause = *parsed;
          has_clause = true;
        } else {
          lexer.unexpected();
          return Error::SyntaxError;
        }
      }
      TOLVIK_TRY(lexer.expectContextualKeyword("from"));
      break;
    }
    default:
      lexer.unexpected();
      return Error::SyntaxError;
  }

  auto path = parsePath();
  TOLVIK_TRY(path);
  // The record is addressed by index and not by pointer, as a later import may make the vector
  // move its elements.
  uint32_t record = addImportRecord(import_record::ImportKind::stmt, path->loc, path->text);
  if (is_bare) (*import_records)[record].was_originally_bare_import = true;
  TOLVIK_TRY(lexer.expectOrInsertSemicolon());

  // The statement has a namespace symbol in both cases, because the import items are filed under
  // it below. Without a star it gets a generated name built from the path.
  if (star_loc) {
    stmt.namespace_ref = declareSymbol(SymbolKind::import_, *star_loc, loadNameFromRef(*star_name));
  } else {
    stmt.namespace_ref = newSymbol(SymbolKind::other, namespaceNameFor(allocator, "import_", path->text));
    addGeneratedSymbol(current_scope, stmt.namespace_ref);
  }
  // Stays empty without a star, which tells a written namespace name from a generated one.
  stmt.star_name_loc = star_loc;

  if (default_name) {
    ast::Ref ref = declareSymbol(SymbolKind::import_, default_name->loc, default_text);
    // The stored name in the ref gives way to the symbol just declared.
    default_name->ref = ref;
    is_import_item.put(allocator, ref, true);
    stmt.default_name = default_name;
  }

  ImportItemsMap items_map;
  if (has_clause) {
    // Items are taken by reference so that the declared symbols are written into the clause, which
    // is handed to the statement after the loop.
    for (auto& item : clause.items) {
      ast::Ref ref = declareSymbol(SymbolKind::import_, item.name.loc, item.original_name);
      item.name.ref = ref;
      is_import_item.put(allocator, ref, true);
      // Keyed by the imported name: import { a as b } declares b and files its symbol under a.
      items_map.put(allocator, item.alias, LocRef{item.name.loc, ref});
    }
    stmt.items = clause.items;
    stmt.is_single_line = clause.is_single_line;
  }
  // Runs for bare, star and default imports too, with an empty map. A default import is kept in
  // the statement and not in the map.
  import_items_for_namespace.put(allocator, stmt.namespace_ref, items_map);
  stmt.import_record_index = record;
  return s(stmt, loc);
}

// Entered with the lexer on export. Declarations come back as ordinary statements marked by
// is_export, whereas lists, stars and defaults get export statements of their own. opts is a copy,
// so changes to it do not reach the caller.
template <bool TS, bool JSX, bool SCAN>
Result<Stmt> NewParser<TS, JSX, SCAN>::parseExportStmt(Loc loc, ParseStatementOptions opts) {
  Range previous_export_keyword = export_keyword;
  // The keyword's range is kept for module scope alone. An export inside a namespace makes a
  // namespace member and leaves export_keyword as it was.
  if (opts.is_module_scope) {
    export_keyword = tokenRange();
  } else if (!opts.is_namespace_scope) {
    lexer.unexpected();
    return Error::SyntaxError;
  }
  TOLVIK_TRY(lexer.next());

  // Decorators read before export must end up on a class, so just class, default, abstract and
  // declare may follow.
  if (opts.decorators) {
    bool ok = lexer.token == tk::kw_class || lexer.token == tk::kw_default ||
              (lexer.token == tk::identifier && (raw() == "abstract" || raw() == "declare"));
    if (!ok) TOLVIK_TRY(lexer.expected(tk::kw_class));
  }

  switch (tk::num(lexer.token)) {
    case tk::num(tk::kw_class):
    case tk::num(tk::kw_const):
    case tk::num(tk::kw_function):
    case tk::num(tk::kw_var):
      opts.is_export = true;
      return parseStmt(opts);

    case tk::num(tk::kw_enum):
      if constexpr (TS) {
        opts.is_export = true;
        return parseStmt(opts);
      }
      lexer.unexpected();
      return Error::SyntaxError;

    case tk::num(tk::kw_import):
      if constexpr (TS) {
        if (opts.is_module_scope || opts.is_namespace_scope) {
          opts.is_export = true;
          return parseStmt(opts);
        }
      }
      lexer.unexpected();
      return Error::SyntaxError;

    case tk::num(tk::eq): {
      // Put back because export = is the TypeScript form and should not be remembered as an ES
      // export.
      export_keyword = previous_export_keyword;
      if constexpr (TS) {
        TOLVIK_TRY(lexer.next());
        auto value = parseExpr(Level::lowest);
        TOLVIK_TRY(value);
        TOLVIK_TRY(lexer.expectOrInsertSemicolon());
        return s(S::ExportEquals{*value}, loc);
      }
      lexer.unexpected();
      return Error::SyntaxError;
    }

    case tk::num(tk::star): {
      TOLVIK_TRY(lexer.next());
      S::ExportStar rec;
      PathResult path;
      if (lexer.isContextualKeyword("as")) {
        TOLVIK_TRY(lexer.next());
        Loc alias_loc = tokenLoc();
        auto alias = parseClauseAlias();
        TOLVIK_TRY(alias);
        rec.namespace_ref = storeNameInRef(*alias);
        rec.alias = js_ast::ExportStarAlias{alias_loc, *alias};
        // parseClauseAlias leaves the lexer on the alias, so it is stepped over here.
        TOLVIK_TRY(lexer.next());
        TOLVIK_TRY(lexer.expectContextualKeyword("from"));
        auto parsed = parsePath();
        TOLVIK_TRY(parsed);
        path = *parsed;
      } else {
        TOLVIK_TRY(lexer.expectContextualKeyword("from"));
        auto parsed = parsePath();
        TOLVIK_TRY(parsed);
        path = *parsed;
        // Without an alias the name comes from the path alone. The export-from form below puts
        // import_ in front.
        rec.namespace_ref = storeNameInRef(namespaceNameFor(allocator, "", path.text));
      }
      rec.import_record_index = addImportRecord(import_record::ImportKind::stmt, path.loc, path.text);
      TOLVIK_TRY(lexer.expectOrInsertSemicolon());
      return s(rec, loc);
    }

    case tk::num(tk::open_brace): {
      auto clause = parseExportClause();
      TOLVIK_TRY(clause);
      // With from, the items name exports of the other module and an import record is needed.
      // Without it, they name things in this file and none is added.
      if (lexer.isContextualKeyword("from")) {
        TOLVIK_TRY(lexer.next());
        auto path = parsePath();
        TOLVIK_TRY(path);
        S::ExportFrom rec;
        rec.import_record_index = addImportRecord(import_record::ImportKind::stmt, path->loc, path->text);
        rec.namespace_ref = storeNameInRef(namespaceNameFor(allocator, "import_", path->text));
        rec.items = clause->items;
        rec.is_single_line = clause->is_single_line;
        TOLVIK_TRY(lexer.expectOrInsertSemicolon());
        return s(rec, loc);
      }
      TOLVIK_TRY(lexer.expectOrInsertSemicolon());
      return s(S::ExportClause{clause->items, clause->is_single_line}, loc);
    }

    case tk::num(tk::kw_default): {
      if (!(opts.is_module_scope || (opts.is_namespace_scope && opts.is_typescript_declare))) {
        lexer.unexpected();
        return Error::SyntaxError;
      }
      // Taken while the lexer is on default; the default name carries this location whether it is
      // generated or borrowed from the declaration.
      Loc default_loc = tokenLoc();
      TOLVIK_TRY(lexer.next());
      if (opts.decorators) {
        bool ok = lexer.token == tk::kw_class || (lexer.token == tk::identifier && raw() == "abstract");
        if (!ok) TOLVIK_TRY(lexer.expected(tk::kw_class));
      }

      // A named function or class lends its own symbol to the export, so export default function
      // f() {} refers to f. An unnamed one gets a symbol from createDefaultName. A statement that
      // is TypeScript alone, such as an interface, is passed through without an export around it.
      auto exportStatement = [&](Stmt stmt) -> Result<Stmt> {
        if (stmt.tag() == StmtTag::s_type_script) return stmt;
        std::optional<ast::Ref> name_ref;
        if (auto* fn = stmt.getIf<S::Function>(); fn && fn->func.name) name_ref = fn->func.name->ref;
        if (auto* cls = stmt.getIf<S::Class>(); cls && cls->class_.class_name) name_ref = cls->class_.class_name->ref;
        S::ExportDefault rec;
        rec.default_name = name_ref ? LocRef{default_loc, name_ref} : createDefaultName(default_loc);
        rec.value = stmt;
        return s(rec, loc);
      };

      // `interface` only starts a declaration where TypeScript is parsed;
      // elsewhere it is an ordinary identifier expression.
      bool is_interface = TS && lexer.token == tk::identifier && raw() == "interface";
      if (lexer.token == tk::kw_function || lexer.token == tk::kw_class || is_interface) {
        // Fresh options are used so that is_export stays unset: the export is expressed by the
        // statement built around this one. The name is optional, as in export default class {}.
        ParseStatementOptions inner;
        inner.decorators = opts.decorators;
        inner.lexical_declarations = LexicalDecl::allow_all;
        inner.is_name_optional = true;
        auto stmt = parseStmt(inner);
        TOLVIK_TRY(stmt);
        return exportStatement(*stmt);
      }

      if (lexer.token == tk::identifier && raw() == "async") {
        Range async_range = tokenRange();
        TOLVIK_TRY(lexer.next());
        // A newline after async parts it from function, so the word is then parsed as the start of
        // an expression. The same goes for async x => x.
        if (lexer.token == tk::kw_function && !lexer.has_newline_before) {
          TOLVIK_TRY(lexer.next());
          ParseStatementOptions inner;
          inner.lexical_declarations = LexicalDecl::allow_all;
          inner.is_name_optional = true;
          auto stmt = parseFnStmt(loc, inner, async_range);
          TOLVIK_TRY(stmt);
          return exportStatement(*stmt);
        }
        auto prefix = parseAsyncPrefixExpr(async_range, Level::comma);
        TOLVIK_TRY(prefix);
        // The prefix parser handles what async itself begins; what comes after, such as the member
        // access in async(1).b, is added here.
        auto value = _parseSuffix(*prefix, Level::comma, nullptr, expr_flags_none);
        TOLVIK_TRY(value);
        TOLVIK_TRY(lexer.expectOrInsertSemicolon());
        S::ExportDefault rec;
        rec.default_name = createDefaultName(default_loc);
        rec.value = *value;
        return s(rec, loc);
      }

      bool starts_with_abstract = lexer.token == tk::identifier && raw() == "abstract";
      Loc value_loc = tokenLoc();
      auto value = parseExpr(Level::comma);
      TOLVIK_TRY(value);
      if constexpr (TS) {
        // With decorators, abstract has just been parsed as an identifier expression that stopped
        // at class. That pair is now parsed as a class, with the decorators handed on. Other text
        // after it, as in abstract + 1, is reported and ends the parse.
        if (starts_with_abstract && opts.decorators) {
          if (value->tag() == ExprTag::e_identifier && lexer.token == tk::kw_class) {
            ParseStatementOptions inner;
            inner.decorators = opts.decorators;
            inner.is_name_optional = true;
            inner.lexical_declarations = LexicalDecl::allow_all;
            auto stmt = parseClassStmt(value_loc, inner);
            TOLVIK_TRY(stmt);
            return exportStatement(*stmt);
          }
          addRangeError(tokenRange(), "Expected \"class\" after \"abstract\" in a decorated export");
          return Error::SyntaxError;
        }
      }
      (void)starts_with_abstract;
      (void)value_loc;
      TOLVIK_TRY(lexer.expectOrInsertSemicolon());
      S::ExportDefault rec;
      rec.default_name = createDefaultName(default_loc);
      rec.value = *value;
      return s(rec, loc);
    }

    case tk::num(tk::identifier): {
      std::string_view word = raw();
      // let is a plain identifier to the lexer, so it is recognised by its spelling and not in the
      // switch above.
      if (word == "let") {
        opts.is_export = true;
        return parseStmt(opts);
      }
      // export as namespace A; concerns types alone. It is checked for form and leaves an empty
      // TypeScript statement.
      if (opts.is_typescript_declare && word == "as") {
        TOLVIK_TRY(lexer.next());
        TOLVIK_TRY(lexer.expectContextualKeyword("namespace"));
        TOLVIK_TRY(lexer.expect(tk::identifier));
        TOLVIK_TRY(lexer.expectOrInsertSemicolon());
        return s(S::TypeScript{}, loc);
      }
      if (word == "async") {
        Range async_range = tokenRange();
        TOLVIK_TRY(lexer.next());
        // The newline is reported but parsing goes on. function is consumed here because
        // parseFnStmt expects to start after it.
        if (lexer.has_newline_before) addRangeError(async_range, "Unexpected newline after \"async\"");
        TOLVIK_TRY(lexer.expect(tk::kw_function));
        opts.is_export = true;
        return parseFnStmt(loc, opts, async_range);
      }
      if constexpr (TS) {
        auto kw = js_lexer_tables::typescriptStmtKeyword(word);
        if (kw) {
          using K = js_lexer_tables::TypescriptStmtKeyword;
          switch (*kw) {
            case K::namespace_:
            case K::abstract:
            case K::module:
            case K::interface:
              opts.is_export = true;
              return parseStmt(opts);
            case K::type: {
              Range type_range = tokenRange();
              TOLVIK_TRY(lexer.next());
              if (lexer.has_newline_before) {
                addRangeError(Range{Loc{type_range.end()}, 0}, "Unexpected newline after \"type\"");
                return Error::SynaxError;
              }
              if (lexer.token == tk::star) {
                // export type * [as ns] from "path": types only.
                TOLVIK_TRY(lexer.next());
                if (lexer.isContextualKeyword("as")) {
                  TOLVIK_TRY(lexer.next());
                  // The alias is read for its syntax and then dropped, and the path below gets no
                  // import record.
                  auto alias = parseClauseAlias();
                  TOLVIK_TRY(alias);
                  TOLVIK_TRY(lexer.next());
                }
                TOLVIK_TRY(lexer.expectContextualKeyword("from"));
                auto path = parsePath();
                TOLVIK_TRY(path);
                TOLVIK_TRY(lexer.expectOrInsertSemicolon());
                return s(S::TypeScript{}, loc);
              }
              // Starts from empty options and passes on just the scope and the export mark, since
              // the statement is skipped and not built.
              ParseStatementOptions inner;
              inner.is_module_scope = opts.is_module_scope;
              inner.is_export = true;
              TOLVIK_TRY(skipTypeScriptTypeStmt(inner));
              return s(S::TypeScript{}, loc);
            }
            // The lexer still stands on declare, so parseStmt meets the word itself. The flag set
            // here is what lets forms such as export default through in a declared namespace.
            case K::declare:
              opts.is_export = true;
              opts.lexical_declarations = LexicalDecl::allow_all;
              opts.is_typescript_declare = true;
              return parseStmt(opts);
            // global cannot be exported, so it falls to the error below like an unknown word.
            case K::global:
              break;
          }
        }
      }
      lexer.unexpected();
      return Error::SyntaxError;
    }

    default:
      lexer.unexpected();
      return Error::SyntaxError;
  }
}

// Appends a record and returns its index, which remains valid as the list grows. Two imports of
// the same path get two records, as no search is made for an earlier one.
template <bool TS, bool JSX, bool SCAN>
uint32_t NewParser<TS, JSX, SCAN>::addImportRecord(import_record::ImportKind kind, Loc loc, std::string_view path) {
  import_record::ImportRecord record;
  // When the path was missing at the end of the file, the location equals the source length and
  // there is no string to measure. A negative location has no place in the source and gets an
  // empty range.
  if (loc.start >= 0 && static_cast<size_t>(loc.start) == source.contents.size()) {
    record.range = Range::none();
  } else if (loc.start >= 0) {
    record.range = logger::Source::rangeOfString(source.contents, loc);
  } else {
    record.range = Range{loc, 0};
  }
  record.path = fs::Path::init(path);
  record.kind = kind;
  // Read before the push, so the first record has index 0.
  uint32_t index = static_cast<uint32_t>(import_records->size());
  // A file that imports at all mostly imports a few things: room for
  // several at the first, instead of growing by one, two and four.
  if (import_records->capacity() == 0) import_records->reserve(8);
  import_records->push_back(record);
  return index;
}

// The first export of a name wins. For export { a, b as a } the second a is reported with a note
// pointing at the first, and the table keeps its first entry.
template <bool TS, bool JSX, bool SCAN>
void NewParser<TS, JSX, SCAN>::recordExport(Loc loc, std::string_view alias, ast::Ref ref) {
  if (auto* existing = named_exports.get(alias)) {
    std::vector<logger::Data> notes;
    notes.push_back(noteAt(rangeOfIdentifier(existing->alias_loc), fmt::format("\"{}\" was originally exported here", alias)));
    (void)log.addRangeErrorWithNotes(&source, rangeOfIdentifier(loc),
                                     fmt::format("Multiple exports with the same name {}", alias), std::move(notes));
    return;
  }
  named_exports.put(allocator, alias, js_ast::NamedExport{ref, loc});
}

// Walks a pattern down to its plain names and exports each under its own name. export const { a,
// b: [c] } = x records a and c; b is a property key and not a binding, so it is left out.
template <bool TS, bool JSX, bool SCAN>
void NewParser<TS, JSX, SCAN>::recordExportedBinding(Binding binding) {
  switch (binding.tag()) {
    case BindingTag::b_identifier: {
      ast::Ref ref = binding.as<B::Identifier>()->ref;
      recordExport(binding.loc, loadNameFromRef(ref), ref);
      return;
    }
    case BindingTag::b_array:
      for (auto& item : binding.as<B::Array>()->items) recordExportedBinding(item.binding);
      return;
    case BindingTag::b_object:
      for (auto& property : binding.as<B::Object>()->properties) recordExportedBinding(property.value);
      return;
    // A missing binding, such as a hole in an array pattern, has no name to export.
    case BindingTag::b_missing:
      return;
    default:
      panic("Internal error: unexpected binding kind in an exported declaration");
  }
}

template <bool TS, bool JSX, bool SCAN>
ast::Ref NewParser<TS, JSX, SCAN>::declareCommonJSSymbol(SymbolKind kind, std::string_view name) {
  js_ast::Member* member = module_scope->members.get(name, memberNames());
  // Outside ES modules a top-level var of the same name shares the symbol, so var exports and the
  // module's own exports are one variable.
  if (member && memberSymbol(*member).kind == SymbolKind::hoisted && !esm) return memberRef(*member);
  ast::Ref ref = newSymbol(kind, name);
  // A name already taken by another declaration, such as a let, keeps its entry in the scope, and
  // the new symbol is added as a generated one beside it. A free name is entered in the members,
  // so that uses of it in the file find this symbol.
  if (member) {
    addGeneratedSymbol(module_scope, ref);
  } else {
    module_scope->members.put(allocator, name, memberOf(ref, Loc::none()), memberNames());
  }
  return ref;
}

// The member templates are defined in this source and not in a header, so other sources depend on
// instantiations made here, below the definitions.
TOLVIK_INSTANTIATE_PARSER

}  // namespace tolvik::js_parser
