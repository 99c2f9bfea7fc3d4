// Members of NewParser that belong to the visit pass, the lowering steps and
// the module assembly. This file is included inside the class body of
// NewParser (parser.h) and nowhere else; the definitions live in
// visit_stmt.cpp, visit_expr.cpp, visit_func.cpp, visit_class.cpp,
// lower_require.cpp, lower_ts.cpp, lower_jsx.cpp and driver.cpp.
// NOLINTBEGIN
public:
// ---- Records of the visit pass -------------------------------------------

enum class AssignTarget : uint8_t { none = 0, replace = 1, update = 2 };

// The in-record of every expression visit.
struct ExprIn {
  bool has_chain_parent = false;
  AssignTarget assign_target = AssignTarget::none;
};

struct IdentifierOpts {
  AssignTarget assign_target = AssignTarget::none;
  bool is_delete_target = false;
  bool was_originally_identifier = false;
  // The expression whose record is the identifier, when it may be handed
  // back as it is instead of a copy.
  const js_ast::Expr* node = nullptr;
};

// Facts of the innermost function or arrow being visited.
struct FnOrArrowVisit {
  bool is_arrow = false;
  bool is_async = false;
  bool is_inside_loop = false;
  bool is_inside_switch = false;
  bool is_outside_fn_or_arrow = false;
  uint32_t try_body_count = 0;
};

// Follows `x.then(...).catch(...)` from the outside in, so that an import()
// at its end learns whether its failure is handled.
struct ThenCatchChain {
  const void* next_target = nullptr;
  bool has_multiple_args = false;
  bool has_catch = false;
};

struct FindSymbolResult {
  js_ast::Ref ref;
  bool is_inside_with_scope = false;
};

struct VisitArgsOptions {
  js_ast::List<js_ast::Stmt> body;
  bool has_rest_arg = false;
  bool is_unique_formal_parameters = false;
};

// The numeric members of one TypeScript enum.
using EnumValueTable = std::unordered_map<std::string_view, double>;

// ---- Visit-pass state ----------------------------------------------------

FnOrArrowVisit fn_or_arrow_data_visit{};
bool is_control_flow_dead = false;
bool is_this_nested = false;
// Set while the parameters of a function whose body says "use strict" are
// visited in sloppy code: the parse pass saw them as sloppy code.
bool check_reserved_bindings = false;
bool should_fold_numeric_constants = false;
// The names the define tables hold, for turning away most property and
// global names without a lookup (set when there is a define table).
const defines::NameFilter* define_dot_names = nullptr;
const defines::NameFilter* define_identifier_names = nullptr;

// The statements kept by the visitStmts calls in progress, each call's on
// top of its caller's: one buffer for all of them instead of lists per call.
StmtBuffer kept_stmts;
// The members of the scopes entered, by name: what a lookup reads instead
// of walking the scopes.
NameBindings name_bindings;
// The next of the parse pass's scopes (scope_order, compacted) to re-enter;
// the slots before it hold the scopes entered (see pushScopeForVisitPass).
size_t visit_scope_cursor = 0;
bool visit_scopes_lost = false;

// jsxs, the production runtime's function for static children.
std::optional<js_ast::Ref> jsx_runtime_static_ref;
// Uses of the current part, counted per symbol without hashing, in the
// order of first use (a use taken back to zero and counted again moves to
// the end, as in the map). The list lies in the arena in the layout of the
// part's map entries, so that the map takes it over instead of a copy: at
// the end of the visit, when the file's memory peaks, the uses are not held
// twice. part_use_slot[i] is 1 + the index of symbol i's live entry, 0 for
// none.
using PartUse = js_ast::SymbolUseMap::Entry;
PartUse* part_uses = nullptr;
uint32_t part_use_count = 0;
uint32_t part_use_cap = 0;
js_ast::TransientArray<uint32_t> part_use_slot;
// After the main part took the use lists over: where a late ignoreUsage goes.
js_ast::SymbolUseMap* taken_symbol_uses = nullptr;

std::optional<js_ast::Ref> enclosing_namespace_arg_ref;
std::unordered_map<js_ast::Ref, EnumValueTable*, ast::RefHash> known_enum_values;
std::vector<std::unique_ptr<EnumValueTable>> enum_value_tables;
// Enum and namespace variables already declared, by the scope that declares
// them and their name: a reopened enum is a new symbol of the same name.
std::set<std::pair<const js_ast::Scope*, std::string_view>> emitted_closure_vars;
std::map<std::pair<const js_ast::Scope*, std::string_view>, EnumValueTable*> enum_tables_by_name;
std::map<std::pair<const js_ast::Scope*, std::string_view>, std::vector<std::pair<std::string_view, js_ast::Ref>>>
    enum_members_by_name;
// What the blocks of a namespace exported so far, by the scope that holds
// the outermost namespace and the dotted path of names from it (`B.C` for
// the inner block of `namespace B.C {}` and of `namespace B { namespace C {} }`).
using NamespaceKey = std::pair<const js_ast::Scope*, std::string>;
std::map<NamespaceKey, std::vector<std::pair<std::string_view, js_ast::Ref>>> namespace_members_by_name;
// The key of each namespace body scope being visited.
std::unordered_map<const js_ast::Scope*, NamespaceKey> namespace_key_of_scope;

// require_ref is the runtime's require helper, imported under a name of its
// own; env_require_ref is the environment's `require`, what the file's own
// `require` names. Calls of it on a string are lowered to the helper.
std::optional<js_ast::Ref> env_require_ref;

// One namespace import (in generated_import_stmts) per required path.
std::unordered_map<std::string_view, js_ast::Ref> require_namespace_for_path;
std::unordered_map<uint32_t, uint32_t> require_record_for_namespace;  // symbol index to record index

// The records of `export * from` statements without alias.
std::vector<uint32_t> export_star_import_records;

// Names handed to generated symbols, so that no two collide.
std::vector<js_ast::Ref> unnamed_generated_symbols;
// Of the names in use, those that a generated symbol could want (see
// nameGeneratedSymbols), and the wanted names whose clashes were looked for
// among the first names_scanned_end symbols.
hash_map::HashMap<std::string_view> taken_names;
hash_map::HashMap<std::string_view> scanned_wanted;
uint32_t names_scanned_end = 0;
bool taken_names_ready = false;
// A filter of the names of the symbols made so far other than the generated
// ones, and, of those that end in "_" and digits, the names without that
// ending: a wanted name that it has never seen stands in no symbol's way,
// and the scan of every symbol's name can be skipped. Two bits per name.
allocators::BulkVector<uint64_t> symbol_name_filter;
uint32_t symbol_name_filter_mask = 0;
void clearSymbolNameFilter(size_t source_size) {
  // About eight bits per symbol of ordinary code (see prepareForParse).
  const size_t bits = std::bit_ceil(std::max<size_t>(512, (source_size / 96 + 64) * 8));
  symbol_name_filter.assign(bits / 64, 0);
  symbol_name_filter_mask = static_cast<uint32_t>(bits - 1);
}
void addToSymbolNameFilter(std::string_view name) {
  if (symbol_name_filter.empty()) return;
  addHashToSymbolNameFilter(NameBindings::hashOf(name));
}
// addToSymbolNameFilter with the name's hash known (a declaration hashes the
// name once for the filter and its scope).
void addHashToSymbolNameFilter(uint64_t hash) {
  if (symbol_name_filter.empty()) return;
  for (uint32_t bit : {static_cast<uint32_t>(hash), static_cast<uint32_t>(hash >> 32)}) {
    bit &= symbol_name_filter_mask;
    symbol_name_filter[bit / 64] |= uint64_t{1} << (bit % 64);
  }
}
bool mayBeSymbolName(std::string_view name) const {
  if (symbol_name_filter.empty()) return true;
  const uint64_t hash = NameBindings::hashOf(name);
  for (uint32_t bit : {static_cast<uint32_t>(hash), static_cast<uint32_t>(hash >> 32)}) {
    bit &= symbol_name_filter_mask;
    if (!((symbol_name_filter[bit / 64] >> (bit % 64)) & 1)) return false;
  }
  return true;
}
void noteSymbolName(std::string_view name) { noteSymbolName(name, NameBindings::hashOf(name)); }
void noteSymbolName(std::string_view name, uint64_t hash) {
  addHashToSymbolNameFilter(hash);
  if (!name.empty() && static_cast<unsigned char>(name.back() - '0') <= 9) {
    std::string_view base = withoutNumberSuffix(name);
    if (base.size() != name.size()) addToSymbolNameFilter(base);
  }
}
// "a_12" -> "a"; a name without such an ending comes back as it is.
static std::string_view withoutNumberSuffix(std::string_view name) {
  size_t end = name.size();
  while (end > 0 && name[end - 1] >= '0' && name[end - 1] <= '9') end--;
  if (end == name.size() || end == 0 || name[end - 1] != '_') return name;
  return name.substr(0, end - 1);
}

// Record identities compared by the expression visit.
const void* call_target = nullptr;
const void* delete_target = nullptr;
const void* await_target = nullptr;
ThenCatchChain then_catch_chain{};
// An identifier has no record of its own to be known by: its node word holds
// the ref, which other nodes share once bound, and binding changes the word.
// An identifier that is the delete's operand is known by its location while
// the operand is visited.
bool has_delete_identifier = false;
logger::Loc delete_identifier_loc{};
bool isDeleteTargetIdentifier(js_ast::Expr expr) const {
  return has_delete_identifier && delete_identifier_loc == expr.loc;
}

// ---- Visit pass over statements ------------------------------------------

void visitStmts(js_ast::List<js_ast::Stmt>& stmts);
js_ast::Stmt visitSingleStmt(js_ast::Stmt stmt);
js_ast::Stmt visitForLoopInit(js_ast::Stmt stmt, bool is_for_in_or_of);
void appendIfBodyPreservingScope(StmtBuffer& out, js_ast::Stmt body);
void visitAndAppendStmt(StmtBuffer& out, js_ast::Stmt stmt);
void visitLoopBody(js_ast::Packed<js_ast::Stmt>& body);
void visitIfStmt(StmtBuffer& out, js_ast::Stmt stmt);
void visitLocal(StmtBuffer& out, js_ast::Stmt stmt);
void pushScopeForVisitPass(js_ast::Scope::Kind kind, logger::Loc loc);
// pushScopeForVisitPass where the parse pass's scope order has no scope or
// another one: the visit goes on in fresh scopes, and the file fails.
[[gnu::noinline]] void pushMismatchedScope(js_ast::Scope::Kind kind, logger::Loc loc, const js_ast::Scope* found,
                                           logger::Loc found_loc);
[[gnu::noinline]] void pushMissingScope(js_ast::Scope::Kind kind, logger::Loc loc);
bool stmtCaresAboutScope(js_ast::Stmt stmt) const;

// ---- Side effects, use counts, declared symbols --------------------------

// Counts a use of the symbol, in the symbol and in the current part. Every
// bound identifier comes here: the common case, a symbol of this file seen
// before in the part, takes no call.
[[gnu::always_inline]] void recordUsage(js_ast::Ref ref) { recordUsageBits(ref.bits()); }
// recordUsage of a ref given as its word, the way the lookups hand refs out.
[[gnu::always_inline]] void recordUsageBits(uint64_t ref_bits) {
  if (is_control_flow_dead) return;
  // A null ref's inner index is past every symbol.
  const uint32_t inner = innerIndexOf(ref_bits);
  if (isSourceSlice(ref_bits) || inner >= symbols.size()) return;
  recordUsageOf(symbols[inner], ref_bits);
}
// recordUsageBits past its checks: the ref names symbol, one of the list's,
// and the flow is live.
[[gnu::always_inline]] void recordUsageOf(js_ast::Symbol& symbol, uint64_t ref_bits) {
  symbol.use_count_estimate++;
  const uint32_t inner = innerIndexOf(ref_bits);
  if (sourceIndexOf(ref_bits) == (source.index & js_ast::Ref::max_index) && inner < part_use_slot.size()) {
    if (uint32_t slot = part_use_slot[inner]) {
      part_uses[slot - 1].value.count_estimate++;
      return;
    }
  }
  addPartUse(js_ast::Ref::fromBits(ref_bits));
}
// recordUsageOf for a symbol of this file (the ref's source is the file's).
[[gnu::always_inline]] void recordOwnUsage(js_ast::Symbol& symbol, uint64_t ref_bits) {
  symbol.use_count_estimate++;
  const uint32_t inner = innerIndexOf(ref_bits);
  if (inner < part_use_slot.size()) {
    if (uint32_t slot = part_use_slot[inner]) {
      part_uses[slot - 1].value.count_estimate++;
      return;
    }
  }
  addPartUse(js_ast::Ref::fromBits(ref_bits));
}
// The fields of a ref's word (see ast::Ref).
static uint32_t sourceIndexOf(uint64_t ref_bits) { return static_cast<uint32_t>(ref_bits) & js_ast::Ref::max_index; }
static uint32_t innerIndexOf(uint64_t ref_bits) {
  return static_cast<uint32_t>(ref_bits >> 30) & js_ast::Ref::max_index;
}
static bool isSourceSlice(uint64_t ref_bits) { return (ref_bits >> 60) & 1; }
// The first use of the ref in the part (recordUsage found no slot for it).
void addPartUse(js_ast::Ref ref);
// Makes a slot for every symbol there is, and room for more.
void growPartUseSlots();
PartUse* findPartUse(js_ast::Ref ref);
// A symbol of this file, whose uses are found through part_use_slot (other
// refs are looked for in the list).
bool hasPartUseSlot(js_ast::Ref ref) const { return ref == js_ast::Ref::init(ref.innerIndex(), source.index, false); }
void dropPartUse(PartUse& use);
// The current part's uses as its map, which takes the list's memory over;
// the part starts with an empty list again.
js_ast::SymbolUseMap takePartUses();
// Drops the current part's uses, keeping the list's room.
void clearPartUses();
// Room for `uses` entries in the use list.
void reservePartUses(uint32_t uses);
void ignoreUsage(js_ast::Ref ref);
// Inline: every declared name of the file comes here.
void recordDeclaredSymbol(js_ast::Ref ref) {
  declared_symbols.append(allocator, js_ast::DeclaredSymbol{ref, current_scope == module_scope});
}
// The symbol of a ref. A ref that names no symbol of this file (a name the
// parse pass left unbound, as under `declare`) reads as a blank symbol
// instead of memory outside the list.
js_ast::Symbol& symbolOf(js_ast::Ref ref) {
  if (ref.isNull() || ref.isSourceContentsSlice() || ref.innerIndex() >= symbols.size()) {
    blank_symbol = js_ast::Symbol::init(js_ast::Symbol::Kind::other, {});
    return blank_symbol;
  }
  return symbols[ref.innerIndex()];
}
js_ast::Symbol blank_symbol{};
// symbolOf for a ref given as its word.
js_ast::Symbol& symbolOfBits(uint64_t ref_bits) {
  const uint32_t inner = innerIndexOf(ref_bits);
  if (isSourceSlice(ref_bits) || inner >= symbols.size()) return symbolOf(js_ast::Ref::fromBits(ref_bits));
  return symbols[inner];
}
SideEffects::Symbols symbolSpan() const { return {symbols.data(), symbols.size()}; }
bool exprCanBeRemovedIfUnused(js_ast::Expr expr) const {
  return SideEffects::exprCanBeRemovedIfUnused(symbolSpan(), expr);
}
bool bindingCanBeRemovedIfUnused(js_ast::Binding binding) const {
  return SideEffects::bindingCanBeRemovedIfUnused(symbolSpan(), binding);
}

// ---- Visit pass over expressions -----------------------------------------

js_ast::Expr visitExpr(js_ast::Expr expr) { return visitExprInOut(expr, ExprIn{}); }
js_ast::Expr visitExprInOut(js_ast::Expr expr, ExprIn in);
[[gnu::noinline]] js_ast::Expr visitOtherExpr(js_ast::Expr expr);
js_ast::Expr visitArray(js_ast::Expr expr, ExprIn in);
js_ast::Expr visitNew(js_ast::Expr expr);
js_ast::Expr visitImportMeta(js_ast::Expr expr, ExprIn in);
js_ast::Expr visitImportCall(js_ast::Expr expr);
js_ast::Expr visitThis(js_ast::Expr expr);
js_ast::Expr visitUnary(js_ast::Expr expr, ExprIn in);
// How a property access is used, for its finish step: three bytes, kept in
// one register across the visit of the target.
struct AccessUse {
  AssignTarget assign_target = AssignTarget::none;
  bool is_call_target = false;
  bool is_delete_target = false;
};
// A link of a left-leaning chain (see visitChain): the node, what its visit
// was asked, and the first operand its enter step chose to visit next.
struct ChainLink {
  js_ast::Expr expr;
  ExprIn in;
  bool is_call_target = false;
  bool is_delete_target = false;
  ExprIn operand_in;
  js_ast::Expr operand;
  AccessUse use() const { return {in.assign_target, is_call_target, is_delete_target}; }
};
static constexpr bool isChainLink(js_ast::Expr::Tag tag) {
  using T = js_ast::Expr::Tag;
  return tag == T::e_binary || tag == T::e_dot || tag == T::e_index || tag == T::e_call || tag == T::e_template;
}
// The links of the chains being visited past the first kChainRecursion,
// each chain's on top of its caller's; the first ones recurse.
std::vector<ChainLink> chain_links;
static constexpr uint32_t kChainRecursion = 64;
uint32_t chain_recursion = 0;
js_ast::Expr visitChain(js_ast::Expr expr, ExprIn in);
template <class Enter, class Finish>
js_ast::Expr visitLink(js_ast::Expr expr, ExprIn in, Enter enter, Finish finish);
js_ast::Expr visitBinary(js_ast::Expr expr, ExprIn in);
js_ast::Expr visitDot(js_ast::Expr expr, ExprIn in);
js_ast::Expr visitIndex(js_ast::Expr expr, ExprIn in);
js_ast::Expr visitCall(js_ast::Expr expr, ExprIn in);
// Enter steps: the work before the first operand; false when the node is
// finished already (link.expr is then its value).
bool enterBinary(ChainLink& link);
bool enterDot(ChainLink& link);
void enterIndex(ChainLink& link);
// A call's: what its target's visit is asked.
ExprIn enterCall(js_ast::Expr expr);
// Finish steps: the rest, given the visited first operand.
js_ast::Expr finishBinary(js_ast::Expr expr, js_ast::Expr left);
js_ast::Expr finishDot(js_ast::Expr expr, AccessUse use, js_ast::Expr target);
js_ast::Expr finishIndex(const ChainLink& link, js_ast::Expr target);
js_ast::Expr finishCall(js_ast::Expr expr, js_ast::Expr target);
js_ast::Expr finishTemplate(js_ast::Expr expr);
js_ast::Expr visitIdentifier(js_ast::Expr expr, ExprIn in);
// visitIdentifier for an identifier kept in a record (few are).
[[gnu::noinline]] js_ast::Expr visitIdentifierInRecord(js_ast::Expr expr, ExprIn in);
template <bool in_node_word>
[[gnu::always_inline]] js_ast::Expr visitIdentifierAs(js_ast::Expr expr, ExprIn in);
// visitIdentifier for a name that no scope around answers by itself: bound
// nowhere yet, "arguments", or seen through a `with` body.
[[gnu::noinline]] js_ast::Expr visitUnboundIdentifier(js_ast::Expr expr, ExprIn in, std::string_view name);
// visitIdentifier past the bound name and its counted use.
[[gnu::noinline]] js_ast::Expr finishIdentifier(js_ast::Expr expr, ExprIn in, bool inside_with, std::string_view name);
js_ast::Expr visitIf(js_ast::Expr expr, ExprIn in);
js_ast::Expr visitObject(js_ast::Expr expr, ExprIn in);
js_ast::Expr visitArrow(js_ast::Expr expr);
js_ast::Expr handleIdentifier(logger::Loc loc, js_ast::E::Identifier ident, std::optional<std::string_view> binding_name,
                              IdentifierOpts opts);
js_ast::Expr valueForDefine(logger::Loc loc, AssignTarget assign_target, bool is_delete_target,
                            const defines::DefineData& data);
bool isDotDefineMatch(js_ast::Expr expr, std::span<const std::string_view> parts);
// Whether maybeRewritePropertyAccess may have anything to do: most targets
// are no identifier, and most files have no namespace import, no enum and no
// `module.require` to rewrite.
bool mayRewritePropertyAccess(js_ast::Expr target, bool is_call_target) const {
  if (target.tag() != js_ast::Expr::Tag::e_identifier) return false;
  if (!import_items_for_namespace.empty()) return true;
  // `module.require(...)`: only a call on the module symbol itself.
  if (is_call_target && module_ref && env_require_ref && target.identifierRef().eql(*module_ref))
    return true;
  if constexpr (typescript) return !known_enum_values.empty();
  return false;
}
std::optional<js_ast::Expr> maybeRewritePropertyAccess(logger::Loc loc, AssignTarget assign_target,
                                                       bool is_delete_target, js_ast::Expr target,
                                                       std::string_view name, logger::Loc name_loc,
                                                       bool is_call_target);
void bindPrivateName(js_ast::Expr private_name);

// ---- Functions, bindings, symbol lookup, classes -------------------------

// A name bound in a scope around, outside any `with` body, is answered
// here, inline, and its use counted; the rest is lookupNameSlow's.
[[gnu::always_inline]] FindSymbolResult findSymbol(logger::Loc loc, std::string_view name) {
  NameBindings::Found found = lookupName(loc, name);
  recordUsageBits(found.ref_bits);
  return FindSymbolResult{found.ref(), found.inside_with};
}
// findSymbol without the count of the use, its answer as the ref's word.
[[gnu::always_inline]] NameBindings::Found lookupName(logger::Loc loc, std::string_view name) {
  const uint64_t ref_bits = boundRefBits(name);
  if (ref_bits != js_ast::Ref::none_bits) return NameBindings::Found{ref_bits, false};
  return lookupNameSlow(loc, name);
}
// The ref's word of a name bound in a scope around, outside any `with` body:
// the ref of a scope's member, so always a symbol of this file. None's word
// when lookupNameSlow must answer.
[[gnu::always_inline]] uint64_t boundRefBits(std::string_view name) {
  if (name.size() == 9 && name == "arguments") return js_ast::Ref::none_bits;
  NameBindings::Found found = name_bindings.find(name, NameBindings::hashOf(name));
#ifndef NDEBUG
  checkBindingAgainstScopes(name, found);
#endif
  return found.inside_with ? js_ast::Ref::none_bits : found.ref_bits;
}
// "arguments" (which some scopes refuse), names bound nowhere yet (which the
// module scope takes) and names seen through a `with` body.
[[gnu::noinline]] NameBindings::Found lookupNameSlow(logger::Loc loc, std::string_view name);
// The scopes' own maps walked from the current scope out: the answer
// name_bindings gives, and the lookup of "arguments", which some scopes on
// the way refuse (reported at loc when report_forbidden is set). A null ref
// for a name bound nowhere.
NameBindings::Found walkScopes(logger::Loc loc, std::string_view name, bool report_forbidden);
void checkBindingAgainstScopes(std::string_view name, NameBindings::Found found);
// Makes the members of the scope just entered visible to lookups. Inline:
// many scopes (most blocks) have no member, and take no call.
void bindScopeMembers(const js_ast::Scope& scope) {
  if (!scope.members.empty()) bindMembers(scope);
  if (scope.kind == js_ast::Scope::Kind::with) name_bindings.enterWith();
}
// bindScopeMembers of a scope with members, before a `with` body's step.
void bindMembers(const js_ast::Scope& scope);
// Declares a name in the scope just entered, during the visit.
void addMemberToCurrentScope(std::string_view name, js_ast::Ref ref);
void visitFunc(js_ast::G::Fn& func, logger::Loc scope_loc);
void visitArgs(std::span<js_ast::G::Arg> args, const VisitArgsOptions& opts);
std::optional<logger::Loc> useStrictLoc(js_ast::List<js_ast::Stmt> body) const;
void visitBinding(js_ast::Binding binding, DistinctNames* duplicate_names);
// Adds the name to the set; true when it was there already.
bool addName(hash_map::HashMap<std::string_view>& names, std::string_view name) {
  auto entry = names.getOrPut(name);
  if (!entry) panic("out of memory");
  return entry->found_existing;
}
std::optional<js_ast::Ref> visitClass(logger::Loc name_scope_loc, js_ast::G::Class& class_);
void lowerParameterProperties(js_ast::G::Fn& ctor, bool has_base_class);

// ---- Lowering -------------------------------------------------------------

js_ast::Expr transposeRequire(js_ast::Expr arg, logger::Loc call_loc);
js_ast::Expr transposeImport(js_ast::Expr arg, logger::Loc import_loc, bool is_await_target,
                             bool is_then_catch_target);
js_ast::Expr callRuntime(logger::Loc loc, std::string_view name, js_ast::List<js_ast::Expr> args);
void generateClosureForTypeScriptNamespaceOrEnum(StmtBuffer& out, logger::Loc stmt_loc,
                                                 bool is_export, logger::Loc name_loc, js_ast::Ref name_ref,
                                                 js_ast::Ref arg_ref, js_ast::List<js_ast::Stmt> body);
void lowerEnum(StmtBuffer& out, js_ast::Stmt stmt);
void lowerNamespace(StmtBuffer& out, js_ast::Stmt stmt);
js_ast::Expr lowerJSXElement(js_ast::Expr expr);
js_ast::Ref followSymbols(js_ast::Ref ref);
// A symbol of the module with a name that no declaration, reference or other
// generated symbol of the file uses: the printer keeps names as they are.
js_ast::Ref newGeneratedSymbol(js_ast::Symbol::Kind kind, std::string_view wanted);
void nameGeneratedSymbols();

// ---- Driver and module tree ---------------------------------------------

Result<js_ast::Ast> runDriver();
void hoistSymbols(js_ast::Scope* scope);
void declareJSXSymbols();
bool jsxImportPart(js_ast::Part& part);
js_ast::Part runtimeImportPart(std::string_view name, js_ast::Ref ref);
bool mainPartCanBeRemovedIfUnused(std::span<const js_ast::Packed<js_ast::Stmt>> stmts) const;
Result<js_ast::Ast> toAST(std::vector<js_ast::Part>& parts, uint8_t module_kind,
                          std::optional<js_ast::Expr> commonjs_call, std::optional<size_t> main_index);
void convertStarImport(js_ast::S::Import* import_stmt, allocators::BulkVector<js_ast::DeclaredSymbol>& declared);
bool canConvertStarImport(const std::vector<std::pair<std::string_view, js_ast::LocRef>>& names);
// Of the names read through namespace imports, how many of the first
// symbol_names_counted_end symbols bear each: counted when a namespace
// import is first looked at, and brought up to date on later looks.
hash_map::HashMap<std::string_view, uint32_t> symbol_name_counts;
size_t symbol_names_counted_end = 0;
bool symbol_name_counts_keyed = false;
// One bit per slot of nameSieveSlot, set for the names read through a
// namespace.
std::array<uint64_t, 64> symbol_name_sieve{};
bool elideUnusedImportItems(js_ast::S::Import* import_stmt);
void recordNamedImports(const js_ast::S::Import* import_stmt);
uint32_t lineNumberAt(logger::Loc loc);
size_t jsx_line_offset = 0;
uint32_t jsx_line_number = 1;
// NOLINTEND
