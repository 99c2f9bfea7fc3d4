// The visit pass over functions, parameter lists and binding patterns, the
// lookup that binds a name to its symbol, and the use-count bookkeeping.
#include "js_lexer/js_lexer.h"
#include "js_parser/parser.h"
#include "js_parser/visit_prefetch.h"

namespace tolvik::js_parser {

using namespace js_ast;

#define VISIT_TEMPLATE template <bool typescript, bool jsx, bool scan_only>
#define VISIT_PARSER NewParser<typescript, jsx, scan_only>

// ---- Use counts ------------------------------------------------------------

// A ref of one of this file's symbols has the file's source index; only
// those have a slot, any other ref is looked for in the whole list.
VISIT_TEMPLATE
typename VISIT_PARSER::PartUse* VISIT_PARSER::findPartUse(Ref ref) {
  if (hasPartUseSlot(ref)) {
    if (ref.innerIndex() >= part_use_slot.size()) return nullptr;
    uint32_t slot = part_use_slot[ref.innerIndex()];
    return slot ? &part_uses[slot - 1] : nullptr;
  }
  for (PartUse& use : std::span(part_uses, part_use_count))
    if (!use.removed() && use.key == ref) return &use;
  return nullptr;
}

VISIT_TEMPLATE
void VISIT_PARSER::dropPartUse(PartUse& use) {
  // The key first: a removed entry's key holds the flag.
  if (hasPartUseSlot(use.key)) part_use_slot[use.key.innerIndex()] = 0;
  use.setRemoved(true);
}

VISIT_TEMPLATE
SymbolUseMap VISIT_PARSER::takePartUses() {
  // The live entries close up, in order, and become the map's.
  uint32_t live = 0;
  for (PartUse& use : std::span(part_uses, part_use_count)) {
    if (use.removed()) continue;
    if (&part_uses[live] != &use) part_uses[live] = use;
    live++;
  }
  SymbolUseMap map;
  if (live > 0) map.adoptEntries(allocator, part_uses, live, part_use_cap);
  // Only live entries hold a slot: once most symbols have one, clearing
  // the whole table is cheaper than a scattered store for each.
  if (live > part_use_slot.size() / 8) {
    std::fill(part_use_slot.begin(), part_use_slot.end(), 0);
  } else {
    // The entries are the map's now: only their slots are cleared.
    for (const PartUse& use : std::span(part_uses, live))
      if (hasPartUseSlot(use.key)) part_use_slot[use.key.innerIndex()] = 0;
  }
  if (live > 0) {
    part_uses = nullptr;
    part_use_cap = 0;
  }
  part_use_count = 0;
  return map;
}

VISIT_TEMPLATE
void VISIT_PARSER::clearPartUses() {
  for (PartUse& use : std::span(part_uses, part_use_count))
    if (!use.removed()) dropPartUse(use);
  part_use_count = 0;
}

VISIT_TEMPLATE
void VISIT_PARSER::reservePartUses(uint32_t uses) {
  if (uses <= part_use_cap) return;
  // From allocBlock: aligned to 8, as the map that takes the list over needs
  // to hand its blocks back when it grows.
  auto* grown = static_cast<PartUse*>(allocator.allocBlock(sizeof(PartUse) * uses));
  if (part_use_count != 0) std::memcpy(static_cast<void*>(grown), part_uses, sizeof(PartUse) * part_use_count);
  if (part_uses != nullptr) allocator.freeBlock(part_uses, sizeof(PartUse) * part_use_cap);
  part_uses = grown;
  part_use_cap = uses;
}

VISIT_TEMPLATE
void VISIT_PARSER::addPartUse(Ref ref) {
  // recordUsage has found no slot for a ref of this file's symbols.
  const bool has_slot = hasPartUseSlot(ref);
  if (!has_slot) {
    if (PartUse* use = findPartUse(ref)) {
      use->value.count_estimate++;
      return;
    }
  }
  if (part_use_count == part_use_cap) [[unlikely]] reservePartUses(part_use_cap ? part_use_cap * 2 : 64);
  PartUse& use = part_uses[part_use_count++];
  use.key = ref;
  use.value.count_estimate = 1;
  use.setRemoved(false);
  if (has_slot) {
    if (ref.innerIndex() >= part_use_slot.size()) growPartUseSlots();
    part_use_slot[ref.innerIndex()] = part_use_count;
  }
}

VISIT_TEMPLATE
void VISIT_PARSER::growPartUseSlots() {
  // Room for the symbols the visit makes as it goes (names bound nowhere,
  // generated ones: a few hundred in a large file), so that the table is
  // rarely copied; every slot is written, so spare room is memory taken.
  // The table lives until the main part takes its uses: its room comes
  // from the top of the arena's chunk where that is free.
  const size_t want = symbols.size() + symbols.size() / 16 + 64;
  if (want > part_use_slot.size()) part_use_slot.grow(&allocator, want, 0);
}

VISIT_TEMPLATE
void VISIT_PARSER::ignoreUsage(Ref ref) {
  if (is_control_flow_dead) return;
  if (ref.isNull() || ref.isSourceContentsSlice() || ref.innerIndex() >= symbols.size()) return;
  Symbol& symbol = symbols[ref.innerIndex()];
  if (symbol.use_count_estimate > 0) symbol.use_count_estimate--;
  if (PartUse* use = findPartUse(ref)) {
    if (use->value.count_estimate <= 1) {
      dropPartUse(*use);
    } else {
      use->value.count_estimate--;
    }
    return;
  }
  // Once the main part has taken the use lists over, its map holds the use.
  if (taken_symbol_uses == nullptr) return;
  Use* use = taken_symbol_uses->get(ref);
  if (use == nullptr) return;  // nothing was counted for it: nothing to take back
  if (use->count_estimate <= 1) {
    taken_symbol_uses->remove(ref);
  } else {
    use->count_estimate--;
  }
}

VISIT_TEMPLATE
Ref VISIT_PARSER::followSymbols(Ref ref) {
  for (size_t guard = 0; guard < symbols.size() + 1; guard++) {
    if (ref.isNull() || ref.isSourceContentsSlice() || ref.innerIndex() >= symbols.size()) return ref;
    const Symbol& symbol = symbols[ref.innerIndex()];
    if (symbol.link.isNull() || symbol.link.eql(ref)) return ref;
    ref = symbol.link;
  }
  return ref;
}

// ---- Generated names ---------------------------------------------------------

// Generated symbols get their final names once the visit has bound every
// name of the file, so that a reference the visit had not reached when the
// symbol was made is seen too. Until then they carry the name they want.
VISIT_TEMPLATE
Ref VISIT_PARSER::newGeneratedSymbol(Symbol::Kind kind, std::string_view wanted) {
  Ref ref = symbolRef(addSymbol(kind, allocator.dupString(wanted)));
  if (unnamed_generated_symbols.capacity() == 0) unnamed_generated_symbols.reserve(16);
  unnamed_generated_symbols.push_back(ref);
  return ref;
}

// A generated symbol takes its wanted name W or "W_<n>", so the only names
// that can stand in its way are of those two forms. The names of the
// symbols that existed at the first naming (other than the generated ones)
// are scanned once for each new wanted name; names chosen are added as they
// are handed out.
VISIT_TEMPLATE
void VISIT_PARSER::nameGeneratedSymbols() {
  bool first = !taken_names_ready;
  if (first) {
    names_scanned_end = static_cast<uint32_t>(symbols.size());
    taken_names_ready = true;
  }
  hash_map::HashMap<std::string_view> new_wanted;
  // Most names fail on their length, the rest mostly on their first byte
  // and length together: per first byte, a bit for each wanted length (63
  // stands for 63 and longer).
  std::array<uint64_t, 256> lengths_after{};
  uint64_t lengths = 0;
  auto lengthBit = [](size_t size) { return uint64_t{1} << (size < 63 ? size : 63); };
  size_t shortest = SIZE_MAX;
  // Each table takes about one name per symbol: room for them at once,
  // where growing one step at a time would rehash it several times.
  const auto unnamed = static_cast<uint32_t>(unnamed_generated_symbols.size());
  if (!new_wanted.growIfNeeded(unnamed).ok() || !taken_names.growIfNeeded(unnamed).ok()) panic("out of memory");
  for (Ref ref : unnamed_generated_symbols) {
    std::string_view wanted = symbolOf(ref).original_name;
    if (scanned_wanted.contains(wanted) || addName(new_wanted, wanted)) continue;
    if (!wanted.empty()) lengths_after[static_cast<unsigned char>(wanted[0])] |= lengthBit(wanted.size());
    lengths |= lengthBit(wanted.size());
    shortest = std::min(shortest, wanted.size());
  }
  if (new_wanted.count() > 0) {
    // At the first naming the generated symbols still carry their wanted
    // names, which take nothing; later they carry names already taken.
    std::vector<bool> skip;
    if (first) {
      skip.resize(names_scanned_end);
      for (Ref ref : unnamed_generated_symbols)
        if (ref.innerIndex() < names_scanned_end) skip[ref.innerIndex()] = true;
    }
    // A name in the way is W itself or W, "_" and digits, so W's first
    // byte and W's length or a digit at the end, with a length of W's plus
    // two or more. Nearly every name fails that test, and which ones pass is
    // not predictable, so it is worked out without branches.
    const uint64_t empty_wanted = lengths & 1;
    const size_t numbered_from = shortest + 2;
    static constexpr char kNoName = 0;
    // The names lie all over the source text: their bytes are fetched some
    // symbols ahead, or each would wait for memory.
    constexpr uint32_t kAhead = 64;
    // Nothing to find when no symbol was ever made with a wanted name or
    // one of its numbered forms.
    bool may_be_taken = false;
    for (const auto& entry : new_wanted) may_be_taken = may_be_taken || mayBeSymbolName(entry.key);
    for (uint32_t i = 0; may_be_taken && i < names_scanned_end; i++) {
      if (i + kAhead < names_scanned_end) __builtin_prefetch(symbols[i + kAhead].original_name.data());
      if (first && skip[i]) continue;
      std::string_view name = symbols[i].original_name;
      const size_t size = name.size();
      const char* text = size != 0 ? name.data() : &kNoName;
      const uint64_t fits = lengths_after[static_cast<unsigned char>(text[0])];
      const unsigned last_digit = static_cast<unsigned char>(text[size != 0 ? size - 1 : 0]) - unsigned{'0'};
      const uint64_t numbered = static_cast<uint64_t>(last_digit <= 9) & static_cast<uint64_t>(size >= numbered_from);
      const uint64_t may = (fits & lengthBit(size)) | (numbered & (fits != 0)) | (empty_wanted & (size == 0));
      if (may == 0) continue;
      if (!new_wanted.contains(name)) {
        std::string_view base = withoutNumberSuffix(name);
        if (base.size() == size || !new_wanted.contains(base)) continue;
      }
      (void)addName(taken_names, name);
    }
    if (!scanned_wanted.growIfNeeded(new_wanted.count()).ok()) panic("out of memory");
    for (const auto& entry : new_wanted) (void)addName(scanned_wanted, entry.key);
  }
  for (Ref ref : unnamed_generated_symbols) {
    Symbol& symbol = symbolOf(ref);
    std::string_view wanted = symbol.original_name;
    std::string_view chosen = wanted;
    for (size_t n = 1; taken_names.contains(chosen); n++) {
      chosen = allocator.dupString(fmt::format("{}_{}", wanted, n));
    }
    (void)addName(taken_names, chosen);
    symbol.original_name = chosen;
  }
  unnamed_generated_symbols.clear();
}

// ---- Symbol lookup -----------------------------------------------------------

VISIT_TEMPLATE
NameBindings::Found VISIT_PARSER::lookupNameSlow(logger::Loc loc, std::string_view name) {
  const bool walk = name.empty() || name == "arguments";
  NameBindings::Found found = walk ? walkScopes(loc, name, true) : name_bindings.find(name, NameBindings::hashOf(name));
  if (found.isNull()) {
    Ref ref = newSymbol(Symbol::Kind::unbound, name);
    module_scope->members.put(allocator, name, memberOf(ref, logger::Loc::none()), memberNames());
    if (!name.empty()) name_bindings.bindOutermost(name, NameBindings::hashOf(name), ref);
    found.ref_bits = ref.bits();
  }
  // Renaming the symbol would change which property the name reads.
  if (found.inside_with) symbolOf(found.ref()).must_not_be_renamed = true;
  return found;
}

VISIT_TEMPLATE
NameBindings::Found VISIT_PARSER::walkScopes(logger::Loc loc, std::string_view name, bool report_forbidden) {
  bool inside_with = false;
  bool reported_arguments = !report_forbidden;
  const uint64_t hash = StringHash{}(name);
  for (Scope* scope = current_scope; scope != nullptr; scope = scope->parent) {
    if (scope->kind == Scope::Kind::with) inside_with = true;
    if (scope->forbid_arguments && name == "arguments" && !reported_arguments) {
      reported_arguments = true;
      log.addRangeErrorFmt(&source, rangeOfIdentifier(loc), "Cannot access \"{}\" here", name);
    }
    if (scope->members.empty()) continue;
    if (const Member* member = scope->members.getHashed(name, hash, memberNames())) return {memberRef(*member).bits(), inside_with};
  }
  return {Ref::None.bits(), inside_with};
}

// The bindings must give the answer of the walk over the scopes, which the
// tests' builds check at every lookup.
VISIT_TEMPLATE
void VISIT_PARSER::checkBindingAgainstScopes(std::string_view name, NameBindings::Found found) {
  if (name.empty()) return;
  NameBindings::Found walked = walkScopes(logger::Loc::none(), name, false);
  if (walked.ref_bits != found.ref_bits || walked.inside_with != found.inside_with) {
    panic(fmt::format("Internal error: the bindings of \"{}\" disagree with its scopes", name));
  }
  // visitIdentifier reads a bound name's symbol without checking its ref.
  if (!found.isNull() && (isSourceSlice(found.ref_bits) || innerIndexOf(found.ref_bits) >= symbols.size() ||
                          sourceIndexOf(found.ref_bits) != (source.index & Ref::max_index))) {
    panic(fmt::format("Internal error: \"{}\" is bound to a symbol of another file", name));
  }
}

// ---- Functions -----------------------------------------------------------------

VISIT_TEMPLATE
void VISIT_PARSER::visitFunc(G::Fn& func, logger::Loc scope_loc) {
  FnOrArrowVisit saved = fn_or_arrow_data_visit;
  bool saved_this_nested = is_this_nested;
  fn_or_arrow_data_visit = FnOrArrowVisit{.is_async = func.flags.is_async};
  is_this_nested = true;

  if (func.name && func.name->ref) {
    Ref ref = *func.name->ref;
    recordDeclaredSymbol(ref);
    std::string_view name = symbolOf(ref).original_name;
    if ((name.size() == 4 && name == "eval") || (name.size() == 9 && name == "arguments")) {
      markStrictModeFeature(StrictModeFeature::eval_or_arguments, rangeOfIdentifier(func.name->loc),
                            name);
    }
    // A "use strict" body makes the function's own name strict code too.
    if (func.body && current_scope->strict_mode == StrictModeKind::sloppy_mode &&
        js_lexer_tables::isStrictModeReservedWord(name) &&
        useStrictLoc(func.body->stmts)) {
      current_scope->strict_mode = StrictModeKind::explicit_strict_mode;
      markStrictModeFeature(StrictModeFeature::reserved_word, rangeOfIdentifier(func.name->loc), name);
      current_scope->strict_mode = StrictModeKind::sloppy_mode;
    }
  }

  pushScopeForVisitPass(Scope::Kind::function_args, scope_loc);
  VisitArgsOptions opts;
  opts.has_rest_arg = func.flags.has_rest_arg;
  opts.is_unique_formal_parameters = func.flags.is_unique_formal_parameters;
  if (func.body) opts.body = func.body->stmts;
  visitArgs(func.args.slice(), opts);
  if (func.body) {
    pushScopeForVisitPass(Scope::Kind::function_body, func.body->loc);
    visitStmts(func.body->stmts);
    popScope();
  }
  popScope();

  fn_or_arrow_data_visit = saved;
  is_this_nested = saved_this_nested;
}

VISIT_TEMPLATE
Expr VISIT_PARSER::visitArrow(Expr expr) {
  auto* arrow = expr.as<E::Arrow>();
  FnOrArrowVisit saved = fn_or_arrow_data_visit;
  fn_or_arrow_data_visit = FnOrArrowVisit{.is_arrow = true, .is_async = arrow->is_async};

  pushScopeForVisitPass(Scope::Kind::function_args, expr.loc);
  visitArgs(arrow->args.slice(), VisitArgsOptions{.body = arrow->body.stmts,
                                          .has_rest_arg = arrow->has_rest_arg,
                                          .is_unique_formal_parameters = true});
  pushScopeForVisitPass(Scope::Kind::function_body, arrow->body.loc);
  visitStmts(arrow->body.stmts);
  popScope();
  popScope();

  fn_or_arrow_data_visit = saved;
  return expr;
}

namespace {
bool isUseStrict(Stmt stmt) {
  if (stmt.tag() != Stmt::Tag::s_directive) return false;
  // Only the literal written without escapes is the directive.
  std::string_view raw = stmt.as<S::Directive>()->raw;
  if (!raw.empty()) return raw.substr(1, raw.size() - 2) == "use strict";
  UTF16 value = stmt.as<S::Directive>()->value;
  constexpr std::string_view text = "use strict";
  if (value.size() != text.size()) return false;
  for (size_t i = 0; i < text.size(); i++)
    if (value[i] != static_cast<uint16_t>(text[i])) return false;
  return true;
}
}  // namespace

VISIT_TEMPLATE
std::optional<logger::Loc> VISIT_PARSER::useStrictLoc(List<Stmt> body) const {
  for (Stmt stmt : body) {
    if (stmt.tag() != Stmt::Tag::s_directive) break;  // the directive prologue ends here
    if (isUseStrict(stmt)) return stmt.loc;
  }
  return std::nullopt;
}

VISIT_TEMPLATE
void VISIT_PARSER::visitArgs(std::span<G::Arg> args, const VisitArgsOptions& opts) {
  std::optional<logger::Loc> use_strict_loc = useStrictLoc(opts.body);
  bool is_simple = !opts.has_rest_arg;
  for (const G::Arg& arg : args) {
    if (arg.binding.tag() != Binding::Tag::b_identifier || arg.default_) is_simple = false;
  }
  if (!is_simple && use_strict_loc) {
    (void)log.addRangeError(&source, source.rangeOfString(*use_strict_loc),
                            "Cannot use a \"use strict\" directive in a function with a non-simple parameter list");
  }
  DistinctNames duplicates;
  bool check_duplicates =
      !is_simple || use_strict_loc || opts.is_unique_formal_parameters || current_scope->isStrictMode();
  bool late_strict = use_strict_loc && current_scope->strict_mode == StrictModeKind::sloppy_mode;
  if (late_strict) current_scope->strict_mode = StrictModeKind::explicit_strict_mode;
  for (G::Arg& arg : args) {
    for (auto& decorator : decoratorsOf(arg.ts_decorators)) decorator = visitExpr(decorator);
    check_reserved_bindings = late_strict;
    visitBinding(arg.binding, check_duplicates ? &duplicates : nullptr);
    check_reserved_bindings = false;
    if (arg.default_) arg.default_ = visitExpr(*arg.default_);
  }
  if (late_strict) current_scope->strict_mode = StrictModeKind::sloppy_mode;
}

VISIT_TEMPLATE
void VISIT_PARSER::visitBinding(Binding binding, DistinctNames* duplicate_names) {
  switch (binding.tag()) {
    case Binding::Tag::b_identifier: {
      visit_prefetch::ahead(binding.data.ptr());
      Ref ref = binding.as<B::Identifier>()->ref;
      // The symbol is looked up once; a ref that names no symbol of this
      // file (as under `declare`) binds a name that is empty.
      const uint32_t inner = innerIndexOf(ref.bits());
      const Symbol* symbol = !isSourceSlice(ref.bits()) && inner < symbols.size() ? &symbols[inner] : nullptr;
      // Declared symbols are listed in declaration order.
      if (symbol != nullptr) visit_prefetch::ahead(symbol);
      recordDeclaredSymbol(ref);
      std::string_view name = symbol != nullptr ? symbol->original_name : std::string_view{};
      if ((name.size() == 4 && name == "eval") || (name.size() == 9 && name == "arguments")) {
        markStrictModeFeature(StrictModeFeature::eval_or_arguments, rangeOfIdentifier(binding.loc),
                              name);
      }
      if (check_reserved_bindings && js_lexer_tables::isStrictModeReservedWord(name))
        markStrictModeFeature(StrictModeFeature::reserved_word, rangeOfIdentifier(binding.loc), name);
      if (duplicate_names != nullptr && duplicate_names->add(name)) {
        log.addRangeErrorFmt(&source, rangeOfIdentifier(binding.loc),
                             "\"{}\" cannot be bound multiple times in the same parameter list", name);
      }
      return;
    }
    case Binding::Tag::b_array:
      for (ArrayBinding& item : binding.as<B::Array>()->items) {
        visitBinding(item.binding, duplicate_names);
        if (item.default_value) item.default_value = visitExpr(*item.default_value);
      }
      return;
    case Binding::Tag::b_object:
      for (B::Property& property : binding.as<B::Object>()->properties) {
        if (!property.flags.is_spread) property.key = visitExpr(property.key);
        visitBinding(property.value, duplicate_names);
        if (property.default_value) property.default_value = visitExpr(*property.default_value);
      }
      return;
    case Binding::Tag::b_missing:
      return;
    case Binding::Tag::b_property:
      break;
  }
  panic(fmt::format("Unexpected binding {}", tagName(binding.tag())));
}

TOLVIK_INSTANTIATE_PARSER

}  // namespace tolvik::js_parser
