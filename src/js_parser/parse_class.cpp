// Class bodies and the members of classes and object literals.
#include "js_parser/parser.h"

namespace tolvik::js_parser {

// Starts with the lexer just past the class name, or past `class` when there is none, and returns
// with the closing brace consumed. Members come from parseProperty and parseClassStaticBlock and
// are gathered in source order. A failed Status ends the parse, while a broken rule such as a
// second constructor is logged through addRangeError and parsing goes on.
template <bool TS, bool JSX, bool SCAN>
Result<G::Class> NewParser<TS, JSX, SCAN>::parseClass(Range class_keyword, std::optional<LocRef> name,
                                                      ClassOptions opts) {
  // All code of a class is strict, from its heritage on: what the parse
  // pass checks in strict code it checks here too.
  struct KeepClassState {
    // The parser's own fields are held by reference beside copies of their old values, so the
    // destructor restores them on each way out, including the early returns of TOLVIK_TRY. Nested
    // classes unwind in order this way.
    Range& keyword;
    Range saved_keyword;
    bool& in_class;
    bool saved_in_class;
    ~KeepClassState() {
      keyword = saved_keyword;
      in_class = saved_in_class;
    }
  } keep_class_state{enclosing_class_keyword, enclosing_class_keyword, in_class_code, in_class_code};
  enclosing_class_keyword = class_keyword;
  in_class_code = true;
  G::Class cls;
  cls.class_keyword = class_keyword;
  cls.ts_decorators = opts.ts_decorators;
  cls.class_name = name;

  // The heritage is parsed before allow_in, allow_private_identifiers and the body scope change,
  // so it is read under the settings of the code around the class.
  if (lexer.token == tk::kw_extends) {
    TOLVIK_TRY(lexer.next());
    auto base = parseExpr(Level::new_);
    TOLVIK_TRY(base);
    cls.extends = *base;
    if constexpr (TS) {
      // Type arguments of the base class, as in `extends Base<A, B>`, are skipped and leave no
      // trace in the tree.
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
  }
  if constexpr (TS) {
    // An `implements` list has no run-time meaning, so its types are skipped. Without TS the word
    // is left in place and the expect of `{` below fails on it.
    if (lexer.isContextualKeyword("implements")) {
      TOLVIK_TRY(lexer.next());
      for (;;) {
        TOLVIK_TRY(skipTypeScriptType(Level::lowest));
        if (lexer.token != tk::comma) break;
        TOLVIK_TRY(lexer.next());
      }
    }
  }

  cls.body_loc = tokenLoc();
  NewTargetScope new_target_scope(new_target_depth);
  TOLVIK_TRY(lexer.expect(tk::open_brace));
  bool has_constructor = false;

  bool old_allow_in = allow_in;
  bool old_allow_private = allow_private_identifiers;
  // A class may stand in a `for` header, where `in` is not an operator. Inside the braces it is
  // one again, as in `for (x = class { y = a in b }; ;)`.
  allow_in = true;
  allow_private_identifiers = true;
  // Unlike the state kept above, these two flags are not restored by a destructor. From here until
  // the last restore(), an exit has to call it first, which is why the member loop stores failures
  // in `st` and breaks instead of returning.
  auto restore = [&]() {
    allow_in = old_allow_in;
    allow_private_identifiers = old_allow_private;
  };
  auto body_scope = pushScopeForParsePass(ScopeKind::class_body, cls.body_loc);
  if (!body_scope.ok()) {
    restore();
    return body_scope.error();
  }

  ScratchList<G::Property> properties(scratch.properties);
  Status st;
  while (lexer.token != tk::close_brace) {
    if (lexer.token == tk::semicolon) {
      st = lexer.next();
      if (!st.ok()) break;
      continue;
    }
    // Without this check the end of the input would be handed to parseProperty as a member. The
    // second assignment makes sure the loop ends with an error even if expect() reports none.
    if (lexer.token == tk::end_of_file) {
      st = lexer.expect(tk::close_brace);
      if (st.ok()) st = Error::SyntaxError;
      break;
    }
    if (lexer.isContextualKeyword("static")) {
      // `static` may open a block, be a modifier or be a member's own name, and only the next
      // token tells. If it is not `{`, the lexer copy is put back so that parseProperty reads
      // `static` itself, as it must for `static = 1` or `static() {}`.
      js_lexer::Lexer saved = lexer;
      st = lexer.next();
      if (!st.ok()) break;
      if (lexer.token == tk::open_brace) {
        auto block = parseClassStaticBlock(saved.loc(), properties.size());
        // The number of members so far makes the block's name distinct from those of other blocks:
        // each block is pushed, so the next one sees a larger size. A block after two members gets
        // index 2, and the following one at least 3.
        if (!block.ok()) {
          st = block.error();
          break;
        }
        properties.push_back(*block);
        continue;
      }
      lexer = saved;
    }
    MemberOptions member;
    member.in_class_body = true;
    // Passed down so that parseProperty allows `super()` only in the constructor of a class with
    // an `extends` clause.
    member.has_base_class = cls.extends.has_value();
    member.decorators_allowed = opts.decorators_allowed;
    // Taken before the decorators are read, so the error about a decorated constructor points at
    // the first `@` and not at the key.
    Loc member_loc = tokenLoc();
    if constexpr (TS) {
      if (opts.decorators_allowed && lexer.token == tk::at) {
        ScratchList<Expr> decorators(scratch.exprs);
        while (lexer.token == tk::at) {
          warnAboutDecorator(tokenRange());
          st = lexer.next();
          if (!st.ok()) break;
          auto decorator = parseExprCommon(Level::new_, nullptr, expr_flag_is_decorator);
          if (!decorator.ok()) {
            st = decorator.error();
            break;
          }
          decorators.push_back(*decorator);
        }
        // The breaks above leave only the decorator loop; this one carries the failure out of the
        // member loop.
        if (!st.ok()) break;
        member.ts_decorators = toList(decorators);
      }
    }
    bool had_decorators = !member.ts_decorators.empty();
    auto property = parseProperty(G::Property::Kind::normal, member, nullptr);
    if (!property.ok()) {
      st = property.error();
      break;
    }
    // An empty optional is not a failure. It stands for a member with nothing to emit: an index
    // signature, a method overload without a body, or a field that is only a type.
    if (*property) {
      const G::Property& added = **property;
      // The key is matched by location and not by text because parseProperty records
      // constructor_key_loc only for a plain, non-static `constructor` key. A computed
      // `["constructor"]() {}` is an ordinary method and does not count. Getters and setters also
      // carry is_method, hence the test of the kind.
      if (added.flags.is_method && !added.flags.is_static && added.kind == G::Property::Kind::normal && added.key &&
          added.key->loc == constructor_key_loc && constructor_key_loc.start >= 0) {
        if (has_constructor) addRangeError(Range{added.key->loc, 0}, "Classes may not have more than one constructor");
        has_constructor = true;
      }
      if (had_decorators) {
        if (!(*property)->key) panic("Internal error: Expected property to have a key.");
        if (auto* key = (*property)->key->template getIf<E::String>(); key && key->eql("constructor")) {
          addRangeError(Range{member_loc, 0}, "TypeScript does not allow decorators on class constructors");
        }
      }
      properties.push_back(**property);
    }
  }
  if (!st.ok()) {
    restore();
    return st.error();
  }

  // A class that is only declared has its body scope discarded, not merely closed, so the scope
  // does not remain for a class that has no run-time code.
  if (opts.is_typescript_declare) {
    popAndDiscardScope(*body_scope);
  } else {
    popScope();
  }
  // Must come before the expect below, which can return early and would leave the class's flags
  // set for the code that follows.
  restore();
  TOLVIK_TRY(lexer.expect(tk::close_brace));
  cls.properties = toList(properties);
  return cls;
}

// Called with `static` consumed and the lexer on `{`. With index 2, `static { a(); }` comes out as
// `static #static_block_2 = (() => { a(); })()`, so it runs in its place among the static fields'
// initializers.
template <bool TS, bool JSX, bool SCAN>
Result<G::Property> NewParser<TS, JSX, SCAN>::parseClassStaticBlock(Loc loc, size_t index) {
  // The syntax tree has no static block, so `static { ... }` becomes a static
  // private field whose initializer calls an arrow function holding the
  // block: the arrow keeps the class as `this`, and the block's declarations
  // stay inside it.
  auto scope = pushScopeForParsePass(ScopeKind::function_args, loc);
  TOLVIK_TRY(scope);
  FunctionParseContext ctx;
  // JavaScript does not allow `await` in a static block, even when the class itself stands in an
  // async function.
  ctx.await_mode = KeywordMode::forbidden;
  auto body = parseFnBody(ctx);
  // Popped before the result is checked, so a failed body does not leave the scope open. It also
  // has to precede declareSymbol below, which must put the private name in the class body's scope
  // and not in the arrow's.
  popScope();
  TOLVIK_TRY(body);
  E::Arrow arrow;
  arrow.body = *body;
  Expr call = e(E::Call{.target = e(arrow, loc)}, loc);
  // The formatted string is a temporary, so the name is copied into the arena to live as long as
  // the symbol that refers to it.
  std::string_view name = allocator.dupString(fmt::format("#static_block_{}", index));
  G::Property property;
  property.kind = G::Property::Kind::normal;
  property.key = e(E::PrivateIdentifier{declareSymbol(SymbolKind::private_static_field, loc, name)}, loc);
  property.initializer = call;
  property.flags.is_static = true;
  return property;
}

// Prefers the key as written in the source, so a string key keeps its quotes: for `get "a b"(x)`
// no identifier starts at the quote, the range is empty, and the string's range is used instead.
// Keys of other kinds, such as numbers, give the word "property".
template <bool TS, bool JSX, bool SCAN>
std::string NewParser<TS, JSX, SCAN>::keyNameForError(Expr key) {
  if (key.tag() == ExprTag::e_string || key.tag() == ExprTag::e_private_identifier) {
    // Guards the lookups in the source text against a location that is unset or past its end.
    if (key.loc.start >= 0 && static_cast<size_t>(key.loc.start) < source.contents.size()) {
      Range r = rangeOfIdentifier(key.loc);
      if (r.len == 0) r = logger::Source::rangeOfString(source.contents, key.loc);
      if (r.len > 0) return std::string(source.contents.substr(r.loc.start, r.len));
    }
    if (auto* str = key.getIf<E::String>()) return std::string(str->string(allocator));
  }
  return "property";
}

// Parses one member of a class or object literal, modifiers included. `kind` and `opts` are copies
// that the loop updates as it meets modifiers. An empty optional means the member was read but
// yields nothing. `errors` is where an object literal that may still become a pattern notes what
// is wrong only for a literal; parseClass passes null.
template <bool TS, bool JSX, bool SCAN>
Result<std::optional<G::Property>> NewParser<TS, JSX, SCAN>::parseProperty(G::Property::Kind kind, MemberOptions opts,
                                                                          PendingExprErrors* errors) {
  using Kind = G::Property::Kind;
  using Absent = std::optional<G::Property>;
  std::optional<Expr> key;
  Loc key_loc = tokenLoc();
  Range key_range = tokenRange();
  bool is_computed = false;
  // Class fields declared with `declare` (or `abstract`) exist only as types.
  bool is_type_only_field = false;

  // Each turn takes either one modifier and continues, or the key and leaves. For `static async
  // *foo() {}` the turns set is_static, is_async and is_generator, and the fourth takes `foo` as
  // the key.
  for (;;) {
    // Read anew each turn, so that errors point at the key and not at a modifier before it.
    key_loc = tokenLoc();
    key_range = tokenRange();
    tk::T t = lexer.token;
    if (t == tk::numeric_literal) {
      key = e(E::Number{lexer.number}, key_loc);
      TOLVIK_TRY(lexer.next());
      break;
    }
    if (t == tk::string_literal) {
      key = e(currentString(), key_loc);
      TOLVIK_TRY(lexer.next());
      break;
    }
    if (t == tk::big_integer_literal) {
      key = e(E::BigInt{allocator.dupString(lexer.identifier)}, key_loc);
      TOLVIK_TRY(lexer.next());
      break;
    }
    if (t == tk::star) {
      // Refuses `get *x` and a second star.
      if (kind != Kind::normal || opts.is_generator) {
        lexer.unexpected();
        return Error::SyntaxError;
      }
      TOLVIK_TRY(lexer.next());
      opts.is_generator = true;
      continue;
    }
    if (t == tk::open_bracket) {
      TOLVIK_TRY(lexer.next());
      is_computed = true;
      if constexpr (TS) {
        if (opts.in_class_body && lexer.token == tk::identifier) {
          // An index signature [name: type]: type.
          js_lexer::Lexer saved = lexer;
          // `[name` can also begin a computed key, so the lexer is rewound below unless a colon
          // follows. An index signature is consumed through its semicolon and yields no member.
          TOLVIK_TRY(lexer.next());
          if (lexer.token == tk::colon) {
            TOLVIK_TRY(lexer.next());
            TOLVIK_TRY(skipTypeScriptType(Level::lowest));
            TOLVIK_TRY(lexer.expect(tk::close_bracket));
            TOLVIK_TRY(lexer.expect(tk::colon));
            TOLVIK_TRY(skipTypeScriptType(Level::lowest));
            TOLVIK_TRY(lexer.expectOrInsertSemicolon());
            return Absent{};
          }
          lexer = saved;
        }
      }
      bool old_allow_in = allow_in;
      allow_in = true;
      auto value = parseOperand(Level::comma);
      // Restored before the result is checked, so an error return does not leave `in` allowed in
      // an enclosing `for` header.
      allow_in = old_allow_in;
      TOLVIK_TRY(value);
      key = *value;
      TOLVIK_TRY(lexer.expect(tk::close_bracket));
      break;
    }
    if (t == tk::private_identifier) {
      if (!opts.in_class_body || !opts.ts_decorators.empty()) {
        // During lookahead a misplaced private name only shows that this reading is the wrong one,
        // so the parser backtracks before an error is logged.
        if (lexer.lookahead) return Error::Backtrack;
        lexer.expectedString("identifier");
      }
      // For now the ref carries just the name's text. Once the member's form is known,
      // declareSymbol replaces it with a real symbol.
      key = e(E::PrivateIdentifier{storeNameInRef(lexer.identifier)}, key_loc);
      TOLVIK_TRY(lexer.next());
      break;
    }
    if (!tk::isIdentifierOrKeyword(t)) {
      if (lexer.lookahead) return Error::Backtrack;
      lexer.expectedString("identifier");
      // Steps over the offending token and takes the next one as the name, so the location has to
      // be read again.
      TOLVIK_TRY(lexer.next());
      key_loc = tokenLoc();
      key_range = tokenRange();
    }
    // A name: maybe a modifier.
    std::string_view name = lexer.identifier;
    // The spelling and token kind must be taken before next() moves on. Modifiers are matched on
    // the raw text, so a word written with an escape does not act as one.
    std::string_view raw_name = raw();
    bool is_keyword = tk::isKeyword(lexer.token);
    bool is_escaped = lexer.token == tk::escaped_keyword;
    TOLVIK_TRY(lexer.next());
    // After `get`, `set` or `*` the next word has to be the key, so in `get static() {}` the name
    // is `static`.
    if (kind == Kind::normal && !opts.is_generator) {
      tk::T n = lexer.token;
      // A word is a modifier only if another key can start after it. In `get: 1`, `get() {}` and
      // `get = 1` the word is the member's own name.
      bool could_be_modifier = tk::isIdentifierOrKeyword(n) || n == tk::star || n == tk::open_bracket ||
                               n == tk::private_identifier || n == tk::numeric_literal || n == tk::string_literal ||
                               n == tk::big_integer_literal;
      // With a line break after it, or with no key following, `accessor` is an ordinary field name
      // and is not refused.
      if (could_be_modifier && !is_escaped && opts.in_class_body && raw_name == "accessor" &&
          !lexer.has_newline_before) {
        // An auto-accessor field defines a getter and a setter over hidden
        // storage; printed as a plain field it would mean something else.
        refuseAccessorField(key_range);
      }
      if (could_be_modifier && !is_escaped) {
        auto modifier = js_lexer_tables::propertyModifierKeyword(raw_name);
        if (modifier) {
          using M = js_lexer_tables::PropertyModifierKeyword;
          bool restart = false;
          switch (*modifier) {
            case M::abstract:
            case M::declare:
            case M::override:
            case M::private_:
            case M::protected_:
            case M::public_:
            case M::readonly:
              // Outside TypeScript classes these words do not restart the loop and become the key
              // themselves.
              if (TS && opts.in_class_body) {
                if (*modifier == M::declare || *modifier == M::abstract) is_type_only_field = true;
                restart = true;
              }
              break;
            case M::async:
              // A line break ends the modifier: `async`, newline, `foo() {}` in a class is a field
              // named `async` followed by a plain method.
              if (!opts.is_async && !lexer.has_newline_before) {
                opts.is_async = true;
                opts.async_range = key_range;
                restart = true;
              }
              break;
            case M::get:
              if (!opts.is_async) {
                kind = Kind::get;
                restart = true;
              }
              break;
            case M::set:
              if (!opts.is_async) {
                kind = Kind::set;
                restart = true;
              }
              break;
            case M::static_:
              if (opts.in_class_body && !opts.is_static && !opts.is_async) {
                opts.is_static = true;
                restart = true;
              }
              break;
          }
          if (restart) continue;
        }
      }
    }

    key = e(js_ast::String::init(name), key_loc);

    // Shorthand property of an object literal.
    if (!opts.in_class_body && kind == Kind::normal && !opts.is_generator && lexer.token != tk::colon &&
        lexer.token != tk::open_paren && lexer.token != tk::lt && !is_keyword && !is_escaped) {
      // A shorthand reads a variable of that name, which is impossible where the word is an
      // operator. `{await: 1}` does not come this way and stays valid.
      if ((name == "await" && fn_ctx.await_mode != KeywordMode::as_identifier) ||
          (name == "yield" && fn_ctx.yield_mode != KeywordMode::as_identifier)) {
        addRangeError(key_range, "Cannot use \"yield\" or \"await\" here.");
      }
      G::Property property;
      property.kind = Kind::normal;
      property.key = key;
      property.value = e(E::Identifier{storeNameInRef(name)}, key_loc);
      property.flags.was_shorthand = true;
      // `{a = 1}` is valid only as a pattern. The range of the `=` is noted so the caller can
      // report it if the braces turn out to be a literal. With no `errors` the `=` stays unread
      // for the caller to meet.
      if (errors && lexer.token == tk::eq) {
        errors->default_value_range = tokenRange();
        TOLVIK_TRY(lexer.next());
        auto init = parseExpr(Level::comma);
        TOLVIK_TRY(init);
        property.initializer = *init;
      }
      return Absent{property};
    }
    break;
  }

  if constexpr (TS) {
    // Optional and definite marks and type parameters are skipped here because the choice between
    // field and method below depends on whether the next token is `(`.
    if (opts.in_class_body && (lexer.token == tk::question || lexer.token == tk::bang)) TOLVIK_TRY(lexer.next());
    TOLVIK_TRY(skipTypeScriptTypeParameters());
  }

  auto keyIsString = [&](std::string_view text) {
    // A computed key is exempt from the rules on reserved names: `["constructor"] = 1` is a legal
    // field.
    if (!key || is_computed) return false;
    auto* str = key->template getIf<E::String>();
    return str && str->eql(text);
  };
  // Reads the text kept in the ref, so it must be called before declareSymbol overwrites that ref.
  // An empty result means the key is not private.
  auto privateName = [&]() -> std::string_view {
    if (!key) return {};
    if (auto* pid = key->template getIf<E::PrivateIdentifier>()) return loadNameFromRef(pid->ref);
    return {};
  };

  // Class field.
  if (opts.in_class_body && kind == Kind::normal && !opts.is_async && !opts.is_generator &&
      lexer.token != tk::open_paren) {
    // `constructor` is refused as a field whether static or not, `prototype` only when static,
    // since a class already has its own `prototype` property.
    if (keyIsString("constructor") || (opts.is_static && keyIsString("prototype"))) {
      addRangeError(key_range, "Invalid field name");
    }
    if constexpr (TS) {
      if (lexer.token == tk::colon) {
        TOLVIK_TRY(lexer.next());
        TOLVIK_TRY(skipTypeScriptType(Level::lowest));
      }
    }
    G::Property property;
    property.ts_decorators = numberDecorators(opts.ts_decorators);
    property.kind = Kind::normal;
    property.key = key;
    property.flags.is_computed = is_computed;
    property.flags.is_static = opts.is_static;
    if (lexer.token == tk::eq) {
      TOLVIK_TRY(lexer.next());
      auto init = parseExpr(Level::comma);
      TOLVIK_TRY(init);
      property.initializer = *init;
    }
    std::string_view private_name = privateName();
    if (!private_name.empty()) {
      if (private_name == "#constructor") addRangeError(key_range, "Invalid field name \"#constructor\"");
      SymbolKind pkind = opts.is_static ? SymbolKind::private_static_field : SymbolKind::private_field;
      key->template as<E::PrivateIdentifier>()->ref = declareSymbol(pkind, key->loc, private_name);
    }
    TOLVIK_TRY(lexer.expectOrInsertSemicolon());
    // TypeScript emits nothing for a field that is declared only as a type.
    if (TS && is_type_only_field) return Absent{};
    return Absent{property};
  }

  // Object property with a value.
  if (!opts.in_class_body && kind == Kind::normal && !opts.is_async && !opts.is_generator &&
      lexer.token != tk::open_paren) {
    // Keywords and literals used as keys are not taken as shorthand, so `{if}` arrives here and
    // fails for want of a colon.
    TOLVIK_TRY(lexer.expect(tk::colon));
    // Passing `errors` on lets nested patterns such as `{a: {b = 1}}` put off their errors in the
    // same way.
    auto value = parseExprCommon(Level::comma, errors, expr_flags_none);
    TOLVIK_TRY(value);
    G::Property property;
    property.kind = Kind::normal;
    property.key = key;
    property.value = *value;
    property.flags.is_computed = is_computed;
    return Absent{property};
  }

  // Method, getter or setter.
  Loc args_loc = tokenLoc();
  auto scope = pushScopeForParsePass(ScopeKind::function_args, args_loc);
  TOLVIK_TRY(scope);
  bool is_constructor = false;
  // `static constructor() {}` is an ordinary method. The forms refused below leave is_constructor
  // false, so their bodies are not parsed with a constructor's rights to `super()` or parameter
  // properties.
  if (opts.in_class_body && !opts.is_static && keyIsString("constructor")) {
    constructor_key_loc = key->loc;
    if (kind == Kind::get) {
      addRangeError(key_range, "Class constructor cannot be a getter");
    } else if (kind == Kind::set) {
      addRangeError(key_range, "Class constructor cannot be a setter");
    } else if (opts.is_async) {
      addRangeError(key_range, "Class constructor cannot be an async function");
    } else if (opts.is_generator) {
      addRangeError(key_range, "Class constructor cannot be a generator function");
    } else {
      is_constructor = true;
    }
  }
  if (opts.in_class_body && opts.is_static && keyIsString("prototype")) {
    addRangeError(key_range, "Invalid static method name \"prototype\"");
  }

  FunctionParseContext ctx;
  ctx.async_range = opts.async_range;
  // Both modes come from this method's own modifiers, so a plain method inside an async function
  // does not inherit `await` as an operator.
  ctx.await_mode = opts.is_async ? KeywordMode::as_expression : KeywordMode::as_identifier;
  ctx.yield_mode = opts.is_generator ? KeywordMode::as_expression : KeywordMode::as_identifier;
  ctx.allows_super_call = is_constructor && opts.has_base_class;
  // Only TypeScript has methods without a body (overloads, abstract ones).
  ctx.allows_missing_body = TS && opts.in_class_body;
  ctx.allows_decorators = opts.decorators_allowed;
  // Parameter properties are only recognised in a constructor, so that the
  // visit pass can assign them at the start of its body.
  ctx.is_class_constructor = TS && is_constructor;
  auto fn = parseFn(std::nullopt, ctx);
  if (!fn.ok()) {
    popScope();
    return fn.error();
  }
  // Overloads and abstract methods stop here, before the private name is declared. Otherwise an
  // overload of `#m` and its implementation would declare the same name twice.
  if (fn->flags.is_forward_declaration) {
    popAndDiscardScope(*scope);
    return Absent{};
  }
  popScope();
  // JavaScript forbids repeated parameter names in methods even outside strict code.
  fn->flags.is_unique_formal_parameters = true;
  Expr value = e(E::Function{*fn}, args_loc);

  size_t arg_count = fn->args.size();
  if (kind == Kind::get && arg_count > 0) {
    addRangeError(rangeOfIdentifier(fn->args[0].binding.loc),
                  fmt::format("Getter {} must have zero arguments", keyNameForError(*key)));
  } else if (kind == Kind::set && arg_count != 1) {
    // The count is not 1 here, so when it is not 0 there are at least two arguments and args[1]
    // exists. For `set x(a, b)` the error points at `b`; with no arguments it points at the
    // parenthesis.
    Loc at = arg_count == 0 ? args_loc : fn->args[1].binding.loc;
    addRangeError(rangeOfIdentifier(at), fmt::format("Setter {} must have exactly 1 argument (there are {})",
                                                     keyNameForError(*key), arg_count));
  } else if (kind == Kind::set && fn->flags.has_rest_arg) {
    addRangeError(rangeOfIdentifier(fn->args[0].binding.loc),
                  fmt::format("Setter {} cannot have a rest argument", keyNameForError(*key)));
  }

  std::string_view private_name = privateName();
  if (!private_name.empty()) {
    if (private_name == "#constructor") addRangeError(key_range, "Invalid method name \"#constructor\"");
    SymbolKind pkind;
    // Getters and setters get kinds of their own because JavaScript lets one of each share a
    // private name, while other repeats are errors.
    if (kind == Kind::get) {
      pkind = opts.is_static ? SymbolKind::private_static_get : SymbolKind::private_get;
    } else if (kind == Kind::set) {
      pkind = opts.is_static ? SymbolKind::private_static_set : SymbolKind::private_set;
    } else {
      pkind = opts.is_static ? SymbolKind::private_static_method : SymbolKind::private_method;
    }
    key->template as<E::PrivateIdentifier>()->ref = declareSymbol(pkind, key->loc, private_name);
  }

  G::Property property;
  property.ts_decorators = numberDecorators(opts.ts_decorators);
  property.kind = kind;
  property.key = key;
  property.value = value;
  // Set for getters and setters too, so code that wants plain methods must also look at `kind`.
  property.flags.is_method = true;
  property.flags.is_computed = is_computed;
  property.flags.is_static = opts.is_static;
  return Absent{property};
}

// Kept out of parseProperty, whose frame every nested literal stacks.
template <bool TS, bool JSX, bool SCAN>
[[gnu::noinline]] void NewParser<TS, JSX, SCAN>::refuseAccessorField(Range range) {
  addRangeError(range, "Auto-accessor fields (\"accessor\") are not supported");
}

// The member templates are defined in this source file and not in a header, so they have to be
// instantiated here, after the last definition, for other sources to link to them.
TOLVIK_INSTANTIATE_PARSER

}  // namespace tolvik::js_parser
