// Scopes and symbols of the parse pass: opening and leaving scopes, declaring
// names with the redeclaration rules, and names kept inside refs before they
// are bound.
#include "js_parser/parser.h"

namespace tolvik::js_parser {

namespace {

bool isHoistedOrFunction(SymbolKind k) {
  return k == SymbolKind::hoisted || k == SymbolKind::hoisted_function ||
         k == SymbolKind::generator_or_async_function;
}

}  // namespace

template <bool TS, bool JSX, bool SCAN>
[[gnu::always_inline]] inline void NewParser<TS, JSX, SCAN>::appendScopeOrder(logger::Loc loc, Scope* scope) {
  new (scope_order.ptr + scope_order.len) ScopeOrder{loc, scope};
  scope_order.len++;
}

template <bool TS, bool JSX, bool SCAN>
void NewParser<TS, JSX, SCAN>::reserveScopeOrder(size_t slots) {
  // Aligned to 8 for the part's scope list that the visit writes over it.
  auto* room = static_cast<ScopeOrder*>(allocator.alloc(sizeof(ScopeOrder) * slots, alignof(Scope*)));
  if (scope_order.len != 0) std::memcpy(static_cast<void*>(room), scope_order.ptr, sizeof(ScopeOrder) * scope_order.len);
  // The room outgrown serves the arena's next blocks of its size.
  if (scope_order.ptr != nullptr) allocator.freeBlock(scope_order.ptr, sizeof(ScopeOrder) * scope_order.cap);
  scope_order.ptr = room;
  scope_order.cap = static_cast<uint32_t>(slots);
}

template <bool TS, bool JSX, bool SCAN>
Result<size_t> NewParser<TS, JSX, SCAN>::pushScopeForParsePass(ScopeKind kind, logger::Loc loc) {
  Scope* parent = current_scope;
  // Default-initialized, not value-initialized: the fields are set one by
  // one, where clearing the whole record first took a string store.
  Scope* scope = new (allocator.alloc(sizeof(Scope), alignof(Scope))) Scope;
  scope->kind = kind;
  scope->parent = parent;
  scope->strict_mode = parent ? parent->strict_mode : StrictModeKind::sloppy_mode;
  if (parent) parent->children.append(allocator, scope);
  current_scope = scope;

  // A body declaration that repeats a parameter name must meet the
  // redeclaration rules, so the body starts with the parameters' members.
  // The optional name of a function expression is left out: the body may
  // declare it again.
  if (kind == ScopeKind::function_body && parent) {
    scope->members.putAllNew(
        allocator, parent->members,
        [&](const js_ast::Member& member) { return memberSymbol(member).kind != SymbolKind::hoisted_function; },
        memberNames());
  }

  size_t index = scope_order.size();
  // With room known to be left the slot is written inline, its two fields
  // one by one; the growth is a call of its own.
  if (scope_order.len == scope_order.cap) [[unlikely]] {
    appendScopeOrderGrowing(loc, scope);
  } else {
    appendScopeOrder(loc, scope);
  }
  return index;
}

template <bool TS, bool JSX, bool SCAN>
[[gnu::noinline]] void NewParser<TS, JSX, SCAN>::appendScopeOrderGrowing(logger::Loc loc, Scope* scope) {
  reserveScopeOrder(std::max<size_t>(16, size_t{scope_order.cap} * 2));
  appendScopeOrder(loc, scope);
}

template <bool TS, bool JSX, bool SCAN>
void NewParser<TS, JSX, SCAN>::addGeneratedSymbol(Scope* scope, ast::Ref ref) {
  // Most files that make one make several (an import's namespace each).
  if (generated_symbols.capacity() == 0) generated_symbols.reserve(16);
  generated_symbols.push_back(ScopeGeneratedSymbol{scope, ref});
}

template <bool TS, bool JSX, bool SCAN>
void NewParser<TS, JSX, SCAN>::popScope() {
  Scope* scope = current_scope;
  if (scope->contains_direct_eval) {
    scope->members.forEach([&](std::string_view, const js_ast::Member& member) {
      memberSymbol(member).must_not_be_renamed = true;
    }, memberNames());
  }
  if (scope->parent == nullptr) panic("Internal error: attempted to call popScope() on the topmost scope");
  // The visit pass's lookups stop seeing the scope's names.
  name_bindings.leave(scope, scope->kind == ScopeKind::with);
  current_scope = scope->parent;
}

template <bool TS, bool JSX, bool SCAN>
void NewParser<TS, JSX, SCAN>::popAndDiscardScope(size_t index) {
  Scope* scope = current_scope;
  Scope* parent = scope->parent;
  if (parent == nullptr) panic("Internal error: attempted to call popScope() on the topmost scope");
  current_scope = parent;
  scope_order.shrink(index);
  if (parent->children.empty() || parent->children[parent->children.size() - 1] != scope) panic("Internal error");
  parent->children.shrink(parent->children.size() - 1);
}

template <bool TS, bool JSX, bool SCAN>
void NewParser<TS, JSX, SCAN>::popAndFlattenScope(size_t index) {
  Scope* scope = current_scope;
  Scope* parent = scope->parent;
  if (parent == nullptr) panic("Internal error: attempted to call popScope() on the topmost scope");
  current_scope = parent;
  scope_order[index].scope = nullptr;
  parent->children.shrink(parent->children.size() - 1);
  for (Scope* child : scope->children) {
    child->parent = parent;
    parent->children.append(allocator, child);
  }
}

template <bool TS, bool JSX, bool SCAN>
void NewParser<TS, JSX, SCAN>::discardScopesUpTo(size_t index) {
  if (index >= scope_order.size()) return;
  for (size_t i = index; i < scope_order.size(); i++) {
    Scope* scope = scope_order[i].scope;
    if (scope == nullptr || scope->parent != current_scope) continue;
    auto& children = current_scope->children;
    for (size_t j = children.size(); j-- > 0;) {
      if (children[j] == scope) {
        children.orderedRemove(j);
        break;
      }
    }
  }
  scope_order.shrink(index);
}

template <bool TS, bool JSX, bool SCAN>
ast::Ref NewParser<TS, JSX, SCAN>::newSymbol(SymbolKind kind, std::string_view name) {
  noteSymbolName(name);
  return symbolRef(addSymbol(kind, name));
}

template <bool TS, bool JSX, bool SCAN>
uint32_t NewParser<TS, JSX, SCAN>::addSymbol(SymbolKind kind, std::string_view name) {
  // The growth is a tail call of its own, so the common case saves no
  // registers.
  if (symbols.size() == symbols.capacity()) [[unlikely]] return addSymbolAfterGrowing(kind, name);
  uint32_t inner = static_cast<uint32_t>(symbols.size());
  // Filled in place, like the scope order above.
  js_ast::Symbol& symbol = symbols.emplace_back();
  symbol.original_name = name;
  symbol.kind = kind;
  if (name.size() == 3 && name == "let") [[unlikely]] names_let = true;
  return inner;
}

template <bool TS, bool JSX, bool SCAN>
[[gnu::noinline]] uint32_t NewParser<TS, JSX, SCAN>::addSymbolAfterGrowing(SymbolKind kind, std::string_view name) {
  // A quarter more at a time: the list's unwritten end still takes memory
  // on a large page.
  symbols.reserve(symbols.capacity() + symbols.capacity() / 4 + 64);
  return addSymbol(kind, name);
}

// A var in a block belongs to the function around it: a let, const or class
// of the same name in a block on the way there is a clash. Out of line, so
// that declareSymbol keeps a small frame.
template <bool TS, bool JSX, bool SCAN>
[[gnu::noinline]] void NewParser<TS, JSX, SCAN>::checkVarInBlock(logger::Loc loc, std::string_view name) {
  for (Scope* s = current_scope->parent; s != nullptr; s = s->parent) {
    if (const js_ast::Member* member = s->members.get(name, memberNames())) {
      SymbolKind e = memberSymbol(*member).kind;
      if (e == SymbolKind::other || e == SymbolKind::constant || e == SymbolKind::class_) {
        std::vector<logger::Data> notes;
        notes.push_back(noteAt(rangeOfIdentifier(member->loc), fmt::format("{} was originally declared here", name)));
        (void)log.addRangeErrorWithNotes(&source, rangeOfIdentifier(loc),
                                         fmt::format("{} has already been declared", name), std::move(notes));
        return;
      }
    }
    if (s->kind >= ScopeKind::entry) return;
  }
}

template <bool TS, bool JSX, bool SCAN>
ast::Ref NewParser<TS, JSX, SCAN>::declareSymbol(SymbolKind kind, logger::Loc loc, std::string_view name) {
  if (js_lexer_tables::mayBeStrictModeReservedWord(name) && isStrictHere() &&
      js_lexer_tables::isStrictModeReservedWord(name)) {
    markStrictModeFeature(StrictModeFeature::reserved_word, rangeOfIdentifier(loc), name);
  }

  if (js_ast::Symbol::isKindHoisted(kind) && current_scope->kind <= ScopeKind::class_body) {
    for (Scope* s = current_scope; s != nullptr && !s->has_hoisted_names; s = s->parent) s->has_hoisted_names = true;
  }
  if (kind == SymbolKind::hoisted && current_scope->kind <= ScopeKind::class_body) checkVarInBlock(loc, name);

  // One hash of the name serves the name filter and the scope's members.
  const uint64_t hash = js_ast::nameHash(name);
  noteSymbolName(name, hash);
  const uint32_t symbol_index = addSymbol(kind, name);
  const ast::Ref ref = symbolRef(symbol_index);
  auto entry = current_scope->members.getOrPutHashed(allocator, name, hash, memberNames());
  if (!entry.found_existing) {
    *entry.value = js_ast::Member{symbol_index, loc};
    return ref;
  }

  js_ast::Member& existing = *entry.value;
  SymbolKind e = memberSymbol(existing).kind;
  SymbolKind n = kind;
  ScopeKind scope_kind = current_scope->kind;
  bool take_new;
  if (e == SymbolKind::unbound) {
    take_new = true;
  } else if (TS && e == SymbolKind::import_) {
    take_new = true;
  } else if (n == SymbolKind::ts_enum && (e == SymbolKind::ts_enum || e == SymbolKind::ts_namespace)) {
    take_new = true;
  } else if (isHoistedOrFunction(n) && isHoistedOrFunction(e) &&
             (scope_kind == ScopeKind::entry || scope_kind == ScopeKind::function_body)) {
    take_new = false;
  } else if ((n == SymbolKind::hoisted || n == SymbolKind::hoisted_function) &&
             (e == SymbolKind::hoisted || e == SymbolKind::hoisted_function) &&
             (scope_kind > ScopeKind::class_body || (n == SymbolKind::hoisted && e == SymbolKind::hoisted))) {
    // Two functions of one name in a block are sloppy-script code only: the
    // output is an ES module, where they clash, as a function and a var do.
    take_new = false;
  } else if (n == SymbolKind::hoisted && e == SymbolKind::catch_identifier) {
    take_new = true;
  } else if (n == SymbolKind::hoisted && e == SymbolKind::arguments) {
    take_new = false;
  } else if (n == SymbolKind::ts_namespace &&
             (e == SymbolKind::hoisted_function || e == SymbolKind::generator_or_async_function ||
              e == SymbolKind::class_ || e == SymbolKind::ts_enum || e == SymbolKind::ts_namespace)) {
    take_new = false;
  } else if ((n == SymbolKind::private_set && e == SymbolKind::private_get) ||
             (n == SymbolKind::private_get && e == SymbolKind::private_set) ||
             (n == SymbolKind::private_static_set && e == SymbolKind::private_static_get) ||
             (n == SymbolKind::private_static_get && e == SymbolKind::private_static_set)) {
    take_new = false;
  } else if (n != SymbolKind::hoisted && e == SymbolKind::arguments) {
    take_new = true;
  } else {
    std::vector<logger::Data> notes;
    notes.push_back(noteAt(rangeOfIdentifier(existing.loc),
                           fmt::format("{} was originally declared here", name)));
    (void)log.addRangeErrorWithNotes(&source, rangeOfIdentifier(loc),
                                     fmt::format("{} has already been declared", name), std::move(notes));
    return memberRef(existing);
  }
  if (take_new) {
    existing = js_ast::Member{symbol_index, loc};
    return ref;
  }
  existing.loc = loc;
  return memberRef(existing);
}

template <bool TS, bool JSX, bool SCAN>
void NewParser<TS, JSX, SCAN>::declareBinding(SymbolKind kind, Binding binding, const ParseStatementOptions& opts) {
  switch (binding.data.tag()) {
    case BindingTag::b_identifier: {
      auto* id = binding.data.template as<js_ast::B::Identifier>();
      if (opts.is_typescript_declare && !(opts.is_namespace_scope && opts.is_export)) return;
      std::string_view name = loadNameFromRef(id->ref);
      id->ref = declareSymbol(kind, binding.loc, name);
      return;
    }
    case BindingTag::b_array: {
      auto* array = binding.data.template as<js_ast::B::Array>();
      for (auto& item : array->items) declareBinding(kind, item.binding, opts);
      return;
    }
    case BindingTag::b_object: {
      auto* object = binding.data.template as<js_ast::B::Object>();
      for (auto& property : object->properties) declareBinding(kind, property.value, opts);
      return;
    }
    default:
      return;
  }
}

template <bool TS, bool JSX, bool SCAN>
ast::Ref NewParser<TS, JSX, SCAN>::storeAllocatedName(std::string_view name) {
  // Names outside the source text, or whose offset or length would not fit
  // the two 30-bit fields of a ref.
  uint32_t index = static_cast<uint32_t>(allocated_names.size());
  allocated_names.push_back(name);
  return ast::Ref::init(index, ast::Ref::max_index, false);
}

template <bool TS, bool JSX, bool SCAN>
void NewParser<TS, JSX, SCAN>::markStrictModeFeature(StrictModeFeature feature, logger::Range range,
                                                     std::string_view detail) {
  std::string text;
  switch (feature) {
    case StrictModeFeature::reserved_word:
      text = fmt::format("{} is a reserved word and", detail);
      break;
    case StrictModeFeature::eval_or_arguments_assign:
      text = fmt::format("Assignments to {}", detail);
      break;
    case StrictModeFeature::delete_bare_name:
      text = "Delete of a bare identifier";
      break;
    case StrictModeFeature::legacy_octal_number:
      text = "Legacy octal literals";
      break;
    case StrictModeFeature::with_statement:
      text = "With statements";
      break;
    default:
      text = fmt::format("Declarations with the name {}", detail);
      break;
  }
  StrictModeKind kind = strictModeHere();
  if (kind == StrictModeKind::sloppy_mode) {
    (void)log.addRangeError(&source, range, fmt::format("{} cannot be used with \"esm\" due to strict mode", text));
    return;
  }
  std::vector<logger::Data> notes;
  auto keywordNote = [&](logger::Range where) {
    std::string_view word = where.loc.start >= 0 && where.end() <= static_cast<int32_t>(source.contents.size())
                                ? source.contents.substr(where.loc.start, where.len)
                                : std::string_view{};
    notes.push_back(noteAt(where, fmt::format("This file is implicitly in strict mode because of the \"{}\" keyword here", word)));
  };
  switch (kind) {
    case StrictModeKind::implicit_strict_mode_import:
      keywordNote(import_keyword);
      break;
    case StrictModeKind::implicit_strict_mode_export:
      keywordNote(export_keyword);
      break;
    case StrictModeKind::implicit_strict_mode_top_level_await:
      keywordNote(top_level_await_keyword);
      break;
    case StrictModeKind::implicit_strict_mode_class:
      notes.push_back(noteAt(enclosing_class_keyword, "All code inside a class is implicitly in strict mode"));
      break;
    default:
      break;
  }
  (void)log.addRangeErrorWithNotes(&source, range, fmt::format("{} cannot be used in strict mode", text),
                                   std::move(notes));
}

TOLVIK_INSTANTIATE_PARSER

}  // namespace tolvik::js_parser
