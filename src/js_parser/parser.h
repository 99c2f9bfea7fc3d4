#pragma once
// The parser design, in eight variants over three switches: TypeScript
// syntax, JSX syntax, and scan-only (parse pass alone, import records into
// the caller's list). The class holds the whole state of one parse.
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ast/base.h"
#include "global/result.h"
#include "allocators/bulk_allocator.h"
#include "import_record/import_record.h"
#include "js_ast/js_ast.h"
#include "js_lexer/js_lexer.h"
#include "js_parser/js_parser.h"
#include "js_parser/runtime_imports.h"
#include "js_parser/scratch_list.h"
#include "js_parser/tokens.h"
#include "js_parser/visit_pass_deps.h"
#include "logger/logger.h"

namespace tolvik::js_parser {

using js_ast::Binding;
using js_ast::Expr;
using js_ast::List;
using js_ast::LocRef;
using js_ast::Scope;
using js_ast::Stmt;
namespace E = js_ast::E;
namespace S = js_ast::S;
namespace G = js_ast::G;
namespace B = js_ast::B;
using Level = js_ast::Op::Level;
using OpCode = js_ast::Op::Code;
using SymbolKind = js_ast::Symbol::Kind;
using ScopeKind = js_ast::Scope::Kind;
using StrictModeKind = js_ast::StrictModeKind;
using ExprTag = js_ast::Expr::Tag;
using StmtTag = js_ast::Stmt::Tag;
using BindingTag = js_ast::Binding::Tag;
using logger::Loc;
using logger::Range;

// One slot of the scope-order list; a null scope is a slot left by a scope
// that was merged into its parent. Twelve bytes: a large file has tens of
// thousands of scopes, and the list is live when its memory peaks.
struct ScopeOrder {
  typedef Scope* ScopePtr __attribute__((aligned(4)));
  Loc loc;
  ScopePtr scope = nullptr;
};
static_assert(sizeof(ScopeOrder) == 12, "the scope order has a slot per scope: keep it small");

// Which declarations a statement may be.
enum class LexicalDecl : uint8_t { forbid = 0, allow_all = 1, allow_fn_inside_if = 2, allow_fn_inside_label = 3 };

struct DeferredDecorators {
  List<Expr> values;
  size_t scope_index = 0;
};

// Passed by value to every statement reader.
struct ParseStatementOptions {
  std::optional<DeferredDecorators> decorators;
  LexicalDecl lexical_declarations = LexicalDecl::forbid;
  bool is_module_scope = false;
  bool is_namespace_scope = false;
  bool is_export = false;
  bool is_name_optional = false;
  bool is_typescript_declare = false;
};

// Errors a literal or a parenthesized list holds back until it is known to
// be an expression or a pattern.
struct PendingExprErrors {
  Range default_value_range = Range::none();
  Range after_question_range = Range::none();

  void mergeInto(PendingExprErrors& target) const {
    if (default_value_range.len > 0 || default_value_range.loc.start >= 0)
      target.default_value_range = default_value_range;
    if (after_question_range.len > 0 || after_question_range.loc.start >= 0)
      target.after_question_range = after_question_range;
  }
};

enum ExprFlags : uint8_t { expr_flags_none = 0, expr_flag_is_decorator = 1 };

enum class KeywordMode : uint8_t { as_identifier = 0, as_expression = 1, forbidden = 2 };

struct ArrowArgErrors {
  Range await_range = Range::none();
  Range yield_range = Range::none();
};

// What kind of function the parser is inside.
struct FunctionParseContext {
  Range async_range = Range::none();
  KeywordMode await_mode = KeywordMode::as_identifier;
  KeywordMode yield_mode = KeywordMode::as_identifier;
  bool allows_super_call = false;
  bool is_top_level = false;
  bool is_class_constructor = false;
  bool is_declare_context = false;
  ArrowArgErrors* arrow_arg_errors = nullptr;
  bool allows_missing_body = false;
  bool allows_decorators = false;
};

struct ParenExprOptions {
  Range async_range = Range::none();
  bool is_async = false;
  bool force_arrow_fn = false;
};

// A symbol the parser made for a scope (no declaration in the source names
// it), in the order they were made.
struct ScopeGeneratedSymbol {
  js_ast::Scope* scope;
  ast::Ref ref;
};

// A label scope being visited and the label's symbol.
struct OpenLabel {
  const js_ast::Scope* scope;
  ast::Ref ref;
};

struct FindLabelSymbolResult {
  ast::Ref ref;
  bool is_loop = false;
  bool found = false;
};

enum class StrictModeFeature : uint8_t {
  eval_or_arguments = 3,
  reserved_word = 4,
  eval_or_arguments_assign,
  delete_bare_name,
  legacy_octal_number,
  with_statement,
};

struct ClassOptions {
  List<Expr> ts_decorators;
  bool decorators_allowed = false;
  bool is_typescript_declare = false;
};

struct MemberOptions {
  Range async_range = Range::none();
  bool is_async = false;
  bool is_generator = false;
  bool is_static = false;
  bool in_class_body = false;
  bool has_base_class = false;
  bool decorators_allowed = false;
  List<Expr> ts_decorators;
};

// A JSX tag name as read: the tag expression (absent for a fragment), the
// name's range, and the text the closing tag must match.
struct JSXTag {
  std::optional<Expr> data;
  Range range;
  std::string_view name;
};

// The result of reading the start of an expression statement that may be a
// `let` declaration.
struct ExprOrLetStmt {
  std::optional<Stmt> let_stmt;
  Expr expr;
};

// Bindings read before they are known to be a pattern are kept in this list
// of positions, one per part that cannot be a binding.
using InvalidPatternLog = std::vector<Loc>;

// For each token after a name that starts an operand, the lowest level at
// which the operand ends there (0xff: it may go on). See parseOperand.
extern const std::array<uint8_t, 256> name_operand_exits_js;
extern const std::array<uint8_t, 256> name_operand_exits_ts;

template <bool typescript, bool jsx, bool scan_only>
class NewParser {
 public:
  static constexpr bool is_typescript_enabled = typescript;
  static constexpr bool is_jsx_enabled = jsx;
  static constexpr bool only_scan_imports = scan_only;

  NewParser(js_ast::Arena& allocator, const Parser::Options& options, logger::Log& log,
            const logger::Source& source, const defines::Define* define, const js_lexer::Lexer& lexer);

  // Builds the module scope and its scope-order slot (the driver's and the
  // scan's common first step).
  void prepareForParse();

  // ---- Front and statements ----
  Result<List<Stmt>> parseStmtsUpTo(tk::T end, const ParseStatementOptions& opts);
  Result<Stmt> parseStmt(const ParseStatementOptions& opts);
  Result<Stmt> parseFnStmt(Loc loc, ParseStatementOptions opts, std::optional<Range> async_range);
  Result<Stmt> parseClassStmt(Loc loc, ParseStatementOptions opts);
  Result<ExprOrLetStmt> parseExprOrLetStmt(const ParseStatementOptions& opts);
  Result<std::optional<LocRef>> parseLabelName();
  [[noreturn]] void panic(std::string_view text);

  // ---- Declarations, imports and exports ----
  Result<List<G::Decl>> parseAndDeclareDecls(SymbolKind kind, const ParseStatementOptions& opts);
  void requirePatternInitializers(std::span<const G::Decl> decls);
  void requireInitializers(std::span<const G::Decl> decls);
  void forbidInitializers(std::span<const G::Decl> decls, std::string_view loop_word);
  struct ClauseResult {
    List<js_ast::ClauseItem> items;
    bool is_single_line = true;
  };
  Result<ClauseResult> parseImportClause();
  Result<bool> skipTypeModifierInClause();
  Result<ClauseResult> parseExportClause();
  Result<std::string_view> parseClauseAlias();
  struct PathResult {
    Loc loc;
    std::string_view text;
  };
  Result<PathResult> parsePath();
  LocRef createDefaultName(Loc loc);
  Result<Stmt> parseImportStmt(Loc loc, ParseStatementOptions opts);
  Result<Stmt> parseExportStmt(Loc loc, ParseStatementOptions opts);
  Result<Stmt> parseForStmt(Loc loc);
  Result<Stmt> parseSwitchStmt(Loc loc);
  Result<Stmt> parseTryStmt(Loc loc);
  Result<Stmt> parseExpressionStmt(Loc loc, const ParseStatementOptions& opts);
  Result<Stmt> parseLocalStmt(Loc loc, const ParseStatementOptions& opts, SymbolKind kind,
                              S::Local::Kind local_kind);

  // ---- Import records and exports ----
  uint32_t addImportRecord(import_record::ImportKind kind, Loc loc, std::string_view path);
  void recordExport(Loc loc, std::string_view alias, ast::Ref ref);
  void recordExportedBinding(Binding binding);
  ast::Ref declareCommonJSSymbol(SymbolKind kind, std::string_view name);

  // ---- Scopes and symbols ----
  Result<size_t> pushScopeForParsePass(ScopeKind kind, Loc loc);
  void appendScopeOrder(Loc loc, Scope* scope);
  void appendScopeOrderGrowing(Loc loc, Scope* scope);
  // An empty scope order with room for `slots`; the old room goes back.
  void reserveScopeOrder(size_t slots);
  void popScope();
  void popAndDiscardScope(size_t index);
  void popAndFlattenScope(size_t index);
  void discardScopesUpTo(size_t index);
  ast::Ref newSymbol(SymbolKind kind, std::string_view name);
  // newSymbol without noting the name as taken (a generated symbol's name
  // is only the one it wants); it gives the new symbol's index in the
  // file's list, of which symbolRef makes the ref.
  uint32_t addSymbol(SymbolKind kind, std::string_view name);
  uint32_t addSymbolAfterGrowing(SymbolKind kind, std::string_view name);
  // The ref of the file's symbol at index. Both indices are in range: a
  // file's symbols are far fewer than its bytes, which a location's 32 bits
  // count.
  [[gnu::always_inline]] ast::Ref symbolRef(uint32_t index) const { return ast::Ref::ofSymbol(index, source.index); }
  ast::Ref declareSymbol(SymbolKind kind, Loc loc, std::string_view name);
  // What reads the names of the scopes' members (their symbols' names); the
  // symbol list may move when a symbol is added, so it is made per call.
  js_ast::MemberNames memberNames() const { return js_ast::MemberNames(symbols.data()); }
  // A scope member for ref, which must be a symbol of this file (members
  // keep only the symbol's index), and the ref a member stands for.
  [[gnu::always_inline]] js_ast::Member memberOf(ast::Ref ref, Loc loc) const {
    return js_ast::Member::of(ref, source.index, loc);
  }
  [[gnu::always_inline]] ast::Ref memberRef(const js_ast::Member& member) const { return member.ref(source.index); }
  [[gnu::always_inline]] js_ast::Symbol& memberSymbol(const js_ast::Member& member) {
    return symbols[member.symbol_index];
  }
  void checkVarInBlock(Loc loc, std::string_view name);
  void declareBinding(SymbolKind kind, Binding binding, const ParseStatementOptions& opts);
  FindLabelSymbolResult findLabelSymbol(Loc loc, std::string_view name);
  // The symbol of a label scope being visited; null for any other scope and
  // for the label scope just entered, before its symbol is made.
  ast::Ref labelRefOf(const Scope* scope) const;
  void addGeneratedSymbol(Scope* scope, ast::Ref ref);
  // Reports a left side of "=" (patterns allowed) or of a compound
  // assignment or update (references only) that cannot be assigned to.
  // Inline, as every assignment meets it: a plain property access, or a name
  // that cannot be eval or arguments, passes on its tag and one field.
  [[gnu::always_inline]] void checkAssignTarget(Expr target, bool allow_pattern) {
    switch (target.tag()) {
      case Expr::Tag::e_dot:
        if (!target.as<E::Dot>()->optionalChain()) return;
        break;
      case Expr::Tag::e_index:
        if (!target.as<E::Index>()->optional_chain) return;
        break;
      case Expr::Tag::e_identifier: {
        // Names in the source are kept as slices: eval has 4 bytes, arguments 9.
        ast::Ref ref = target.identifierRef();
        if (ref.isSourceContentsSlice() && ref.innerIndex() != 4 && ref.innerIndex() != 9) return;
        if (!isStrictHere()) return;
        break;
      }
      default:
        break;
    }
    reportInvalidAssignTarget(target, allow_pattern);
  }
  void reportInvalidAssignTarget(Expr target, bool allow_pattern);
  std::optional<Loc> invalidAssignTarget(Expr target, bool allow_pattern);
  // A label of this name encloses the current statement (same function).
  bool labelIsOpen(std::string_view name) const;
  // Inline: called for every identifier read. A name inside the source text
  // is kept as its offset and length; others go to allocated_names.
  ast::Ref storeNameInRef(std::string_view name) {
    // Wraps around (and fails the test) for a name before the text.
    size_t offset = reinterpret_cast<uintptr_t>(name.data()) - reinterpret_cast<uintptr_t>(source.contents.data());
    if (offset <= source.contents.size() && name.size() <= source.contents.size() - offset &&
        offset < ast::Ref::max_index && name.size() < ast::Ref::max_index) {
      return sourceSliceRef(static_cast<uint32_t>(offset), static_cast<uint32_t>(name.size()));
    }
    return storeAllocatedName(name);
  }
  // Ref::init(length, offset, true) as one word, without the field-by-field
  // stores of the bitfields.
  static constexpr ast::Ref sourceSliceRef(uint32_t offset, uint32_t length) {
    return ast::Ref::fromBits(uint64_t{offset} | (uint64_t{length} << 30) | (uint64_t{1} << 60));
  }
#ifndef __clang__
  // clang cannot evaluate a bit_cast to a struct of bit-fields at compile time.
  static_assert(sourceSliceRef(0x3ffffffe, 5) == ast::Ref::init(5, 0x3ffffffe, true));
  static_assert(sourceSliceRef(7, 0x3ffffffe) == ast::Ref::init(0x3ffffffe, 7, true));
#endif
  ast::Ref storeAllocatedName(std::string_view name);
  // storeNameInRef(lexer.identifier) for the current token: a name written
  // without escapes is the token's own text, which needs no range checks.
  [[gnu::always_inline]] ast::Ref identifierTokenRef() {
    if (lexer.identifier.data() == source.contents.data() + lexer.start && lexer.end < ast::Ref::max_index)
      return sourceSliceRef(lexer.start, static_cast<uint32_t>(lexer.identifier.size()));
    return storeNameInRef(lexer.identifier);
  }
  // Inline: called for every identifier the visit binds.
  std::string_view loadNameFromRef(ast::Ref ref) const {
    if (ref.isSourceContentsSlice()) return std::string_view(source.contents.data() + ref.sourceIndex(), ref.innerIndex());
    if (ref.sourceIndex() == ast::Ref::max_index) return allocated_names[ref.innerIndex()];
    return symbols[ref.innerIndex()].original_name;
  }
  // loadNameFromRef for an identifier kept in its node word: the name of
  // nearly every one the visit binds is a slice of the source.
  std::string_view loadNameFromNodeWord(uint64_t bits) const {
    using Id = js_ast::E::Identifier;
    if (Id::nodeWordIsSlice(bits)) [[likely]]
      return std::string_view(source.contents.data() + Id::sliceOffsetOfNodeWord(bits), Id::sliceLengthOfNodeWord(bits));
    return loadNameFromRef(Id::refOfNodeWord(bits));
  }
  void markStrictModeFeature(StrictModeFeature feature, Range range, std::string_view detail);
  // Why the code at the current token is strict, or sloppy_mode.
  StrictModeKind strictModeHere() const {
    StrictModeKind kind = current_scope->strict_mode;
    return kind == StrictModeKind::sloppy_mode && in_class_code ? StrictModeKind::implicit_strict_mode_class : kind;
  }
  bool isStrictHere() const { return in_class_code || current_scope->strict_mode != StrictModeKind::sloppy_mode; }

  // ---- Expressions ----
  Result<Expr> parseExpr(Level level) { return parseExprCommon(level, nullptr, expr_flags_none); }
  Result<Expr> parseExprCommon(Level level, PendingExprErrors* errors, uint8_t flags);
  // parseExpr(level) inline for the operands that are most often a plain
  // name: a name that a closing token ends is read here, without the call.
  // Past the depth where the nesting guard starts to look at the stack,
  // every operand takes the guarded call.
  [[gnu::always_inline]] Result<Expr> parseOperand(Level level) {
    if (lexer.token != tk::identifier || lexer.identifier.size() == 5 || depth >= stack_check_depth)
      return parseExpr(level);
    Loc loc = tokenLoc();
    ast::Ref ref = identifierTokenRef();
    TOLVIK_TRY(lexer.next());
    const std::array<uint8_t, 256>& exits = is_typescript_enabled ? name_operand_exits_ts : name_operand_exits_js;
    if (static_cast<uint8_t>(level) >= exits[tk::num(lexer.token)]) return e(E::Identifier{ref}, loc);
    return parseExprAfterName(ref, loc, level);
  }
  // parseExpr(level) once its first token, a name (not one of five letters),
  // has been read.
  Result<Expr> parseExprAfterName(ast::Ref ref, Loc loc, Level level);
  Result<Expr> _parseSuffix(Expr left, Level level, PendingExprErrors* errors, uint8_t flags);
  Result<Expr> _parsePrefix(Level level, PendingExprErrors* errors, uint8_t flags);
  void logExprErrors(const PendingExprErrors& errors);
  Result<Expr> parseAsyncPrefixExpr(Range async_range, Level level);
  void checkClassName(std::string_view name);
  // Inline: met at every expression statement. Both words have 5 bytes.
  Status refuseUsingDeclaration() {
    if (lexer.token != tk::identifier || lexer.end - lexer.start != 5) return {};
    return refuseUsingDeclarationAtWord();
  }
  Status refuseUsingDeclarationAtWord();
  void refuseAccessorField(Range range);
  void checkRegExp(std::string_view literal, Loc loc);
  void reportStrictFeature(StrictModeFeature feature, Range range);
  void reportNewTargetOutsideFunction(Range range);
  Status forbidTagAfterUpdate(Expr left);
  Result<Expr> parseYieldExpr(Loc loc);
  bool willNeedBindingPattern();
  Result<Expr> parseObjectLiteral(Loc loc, PendingExprErrors* errors);
  Result<Expr> parseArrayLiteral(Loc loc, PendingExprErrors* errors);
  Status finishLiteral(tk::T close, bool& is_single_line, bool old_allow_in, const PendingExprErrors& self_errors,
                       PendingExprErrors* errors);
  Result<Expr> parseNewExpr(Loc loc, uint8_t flags);
  Result<Expr> parseClassExpr(Loc loc);
  Result<Expr> parseIdentifierExpr(Level level, PendingExprErrors* errors);
  Result<Expr> parseFiveLetterIdentifierExpr(Level level);
  Result<Expr> parseSingleParamArrow(ast::Ref ref, Loc loc);
  Result<Expr> parseLessThanPrefix(Loc loc, Level level, PendingExprErrors* errors, uint8_t flags);
  Result<Expr> makeCall(Expr target, List<Expr> args, std::optional<js_ast::OptionalChain> chain, Loc loc);

  // ---- Parentheses, arrows and bindings ----
  Result<Expr> parseParenExpr(Loc loc, Level level, ParenExprOptions opts);
  struct BindingAndDefault {
    std::optional<Binding> binding;
    std::optional<Expr> default_value;
  };
  BindingAndDefault convertExprToBindingAndInitializer(Expr expr, InvalidPatternLog& log, bool is_rest);
  std::optional<Binding> convertExprToBinding(Expr expr, InvalidPatternLog& log);
  Result<E::Arrow> parseArrowBody(List<G::Arg> args, FunctionParseContext context);
  void logArrowArgErrors(const ArrowArgErrors& errors);
  void maybeCommaSpreadError(std::optional<Loc> loc);
  Result<Binding> parseBinding();
  [[gnu::noinline]] Result<Binding> parseBindingPattern();

  // ---- Functions, calls, templates, import() ----
  Result<G::Fn> parseFn(std::optional<LocRef> name, FunctionParseContext context);
  Result<G::FnBody> parseFnBody(FunctionParseContext context);
  Result<Expr> parseFnExpr(Loc loc, bool is_async, Range async_range);
  Result<List<Expr>> parseCallArgs();
  // Tagged templates keep the raw text of every part.
  Result<List<E::TemplatePart>> parseTemplateParts(bool is_tagged);
  Result<Expr> parseImportExpr(Loc loc, Level level);

  // ---- Classes and object members ----
  Result<G::Class> parseClass(Range class_keyword, std::optional<LocRef> name, ClassOptions opts);
  Result<std::optional<G::Property>> parseProperty(G::Property::Kind kind, MemberOptions opts,
                                                   PendingExprErrors* errors);
  std::string keyNameForError(Expr key);
  Result<G::Property> parseClassStaticBlock(Loc loc, size_t index);

  // ---- TypeScript ----
  Status skipTypeScriptType(Level level);
  Status skipTypeScriptTypeWithOpts(Level level, bool is_return_type);
  Status skipTypeScriptTypeFull(Level level, bool is_return_type);
  Status skipTypeScriptTypeAfterName(Level level, bool check_type_args);
  Status skipTypeScriptTypeNameEnd(bool check_type_args, bool* was_predicate);
  Status skipTypeScriptTypeSuffix(Level level);
  Status skipTypescriptReturnType();
  Status skipTypeScriptTypeParameters();
  Result<bool> skipTypeScriptTypeArguments();
  Status skipTypeScriptObjectType();
  Status skipTypescriptFnArgs();
  Status skipTypeScriptParenOrFnType();
  Status skipTypeScriptBinding();
  Result<bool> trySkipTypeScriptTypeArgumentsWithBacktracking();
  Result<bool> trySkipTypeScriptArrowArgsWithBacktracking();
  Result<bool> trySkipTypeScriptArrowReturnTypeWithBacktracking();
  Status skipTypeScriptTypeStmt(ParseStatementOptions opts);
  Status skipTypeScriptInterfaceStmt(ParseStatementOptions opts);
  Result<Stmt> parseTypeScriptNamespaceStmt(Loc loc, ParseStatementOptions opts);
  Result<Stmt> parseTypescriptEnumStmt(Loc loc, ParseStatementOptions opts);
  Result<Stmt> parseTypeScriptImportEqualsStmt(Loc loc, ParseStatementOptions opts, Loc default_name_loc,
                                               std::string_view default_name);
  Result<List<Expr>> parseTypeScriptDecorators();
  Result<std::optional<Stmt>> parseTypeScriptWordStmt(Loc loc, ParseStatementOptions opts, Expr expr);
  void markExportedBindingInsideNamespace(ast::Ref ns_ref, Binding binding);
  void warnAboutDecorator(Range at_range);
  void extractDeclsForBinding(Binding binding, std::vector<G::Decl>& decls);

  // ---- JSX ----
  Result<Expr> parseJSXElement(Loc loc);
  Result<JSXTag> parseJSXTag();
  Result<Expr> parseJSXPropValueIdentifier(int32_t& string_loc);

  // ---- Small helpers ----
  std::string_view raw() const { return source.contents.substr(lexer.start, lexer.end - lexer.start); }
  Loc tokenLoc() const { return Loc{static_cast<int32_t>(lexer.start)}; }
  Range tokenRange() const { return Range{tokenLoc(), static_cast<int32_t>(lexer.end - lexer.start)}; }
  Range rangeOfIdentifier(Loc loc) const;
  logger::Data noteAt(Range range, std::string text);
  void addRangeError(Range range, std::string text);
  // Continues a template after the "}" that ends a substitution.
  Status rescanTemplateContinuation();
  // The current string-like token as a js_ast::String whose memory outlives
  // the lexer's buffers.
  js_ast::String currentString();
  template <class T>
  [[gnu::always_inline]] Expr e(const T& record, Loc loc) {
    return Expr::alloc(record, loc);
  }
  template <class T>
  Stmt s(const T& record, Loc loc) {
    return Stmt::alloc(record, loc);
  }
  template <class T>
  Binding b(const T& record, Loc loc) {
    return Binding::alloc(allocator, record, loc);
  }
  template <class T>
  List<T> toList(const std::vector<T>& items) {
    return List<T>::fromVector(allocator, items);
  }
  // The number an item keeps for its decorators: 0 for none, else the
  // list's place in the table, counted from 1.
  G::DecoratorsNumber numberDecorators(List<Expr> decorators);
  std::span<js_ast::Packed<Expr>> decoratorsOf(G::DecoratorsNumber number) {
    if (number == 0) return {};
    return ts_decorator_lists[number - 1].slice();
  }
  template <class T>
  List<T> toList(const ScratchList<T>& items) {
    return items.toList(allocator);
  }

  // Nesting guard: deeply nested input ends with a located error instead of
  // exhausting the stack. Past a shallow depth the guard also looks at the
  // stack itself, so a smaller stack (a low `ulimit -s`, or the larger
  // frames of a sanitizer build) ends the same way before it runs out.
  static constexpr uint32_t max_nesting_depth = 600;
  static constexpr uint32_t stack_check_depth = 64;
  struct DepthGuard {
    NewParser& p;
    bool too_deep;
    explicit DepthGuard(NewParser& parser)
        : p(parser), too_deep(++parser.depth > stack_check_depth && parser.tooDeep()) {}
    ~DepthGuard() { --p.depth; }
    Status status() const { return too_deep ? Status(Error::SyntaxError) : Status(); }
  };
  // Reports the error and returns true when the depth or the stack is spent.
  bool tooDeep();
  void reportTooDeep();

  // ---- State ----
  js_ast::Arena& allocator;
  Parser::Options options;
  logger::Log& log;
  const logger::Source& source;
  const defines::Define* define;
  js_lexer::Lexer lexer;

  bool allow_in = true;
  // Functions and class bodies open around the current token: new.target
  // has a meaning only inside one (arrows see the enclosing one's).
  uint32_t new_target_depth = 0;
  struct NewTargetScope {
    uint32_t& depth;
    explicit NewTargetScope(uint32_t& d) : depth(d) { depth++; }
    ~NewTargetScope() { depth--; }
  };
  bool allow_private_identifiers = false;
  Loc latest_arrow_arg_loc = Loc::none();
  Loc forbid_suffix_after_as_loc = Loc::none();
  Loc after_arrow_body_loc = Loc::none();
  bool latest_return_had_semicolon = false;
  bool has_non_local_export_declare_inside_namespace = false;
  uint32_t depth = 0;
  // Stacks under the lists being read (see scratch_list.h).
  ScratchStacks scratch;
  // Rest parameters with a default, found while a parenthesized list is
  // converted into parameters.
  std::vector<Loc> rest_default_errors;

  Range import_keyword = Range::none();
  Range export_keyword = Range::none();
  Range top_level_await_keyword = Range::none();
  Range import_meta_keyword = Range::none();
  bool has_import_meta = false;
  bool esm = false;
  // The word "class" of the class being visited, named by strict-mode notes.
  Range enclosing_class_keyword = Range::none();
  // The parse is inside a class, from its heritage on: all of it is strict
  // code. Kept here rather than in the scopes, which the visit pass gives
  // the file's own reason first.
  bool in_class_code = false;
  // The key of the latest class method named constructor (not computed, not
  // static), where the class looks for a second constructor.
  Loc constructor_key_loc = Loc::none();

  FunctionParseContext fn_ctx;

  Scope* module_scope = nullptr;
  Scope* current_scope = nullptr;
  // In the arena, 8-byte aligned: the visit pass writes the main part's
  // scope list over the slots it has read (see pushScopeForVisitPass), and
  // the part takes that memory over.
  List<ScopeOrder> scope_order;
  allocators::BulkVector<js_ast::Symbol> symbols;
  // What few scopes have is kept here rather than in every scope record.
  std::vector<ScopeGeneratedSymbol> generated_symbols;
  // The decorator lists of parameters and class members, list n at n - 1
  // (see G::DecoratorsNumber).
  std::vector<List<Expr>> ts_decorator_lists;
  std::vector<OpenLabel> open_labels;  // innermost last
  js_ast::Symbol::NamespaceAliasMap namespace_aliases;
  std::vector<std::string_view> allocated_names;

  std::optional<ast::Ref> exports_ref;
  std::optional<ast::Ref> require_ref;
  std::optional<ast::Ref> module_ref;
  std::optional<ast::Ref> import_meta_ref;
  RuntimeImports runtime_imports;

  std::optional<ast::Ref> jsx_filename_ref;
  std::optional<ast::Ref> jsx_runtime_ref;
  std::optional<ast::Ref> jsx_factory_ref;
  std::optional<ast::Ref> jsx_fragment_ref;
  std::optional<ast::Ref> jsx_automatic_ns_ref;
  std::optional<ast::Ref> jsx_classic_ns_ref;
  // Whether the parse met an element: a file without one needs none of the
  // runtime's symbols.
  bool saw_jsx_element = false;
  // A symbol is named let (Ast::names_let).
  bool names_let = false;
  bool has_warned_key_before_spread = false;

  // The file's own records; the scan-only variants point `import_records`
  // at the caller's list instead.
  std::vector<import_record::ImportRecord> own_import_records;
  std::vector<import_record::ImportRecord>* import_records = &own_import_records;

  // Current-part lists.
  std::vector<uint32_t> import_records_for_current_part;
  // Lists in the arena: the main part takes them over as they are, where
  // copies would add to the file's peak memory.
  List<js_ast::DeclaredSymbol> declared_symbols;

  js_ast::ArenaMap<ast::Ref, js_ast::NamedImport, js_ast::RefKeyHash> named_imports;
  js_ast::ArenaMap<std::string_view, js_ast::NamedExport, js_ast::StringHash> named_exports;
  js_ast::ArenaMap<ast::Ref, bool, js_ast::RefKeyHash> is_import_item;
  using ImportItemsMap = js_ast::ArenaMap<std::string_view, LocRef, js_ast::StringHash>;
  js_ast::ArenaMap<ast::Ref, ImportItemsMap, js_ast::RefKeyHash> import_items_for_namespace;

  std::vector<Stmt> generated_import_stmts;
  std::vector<LocRef> relocated_top_level_vars;

  js_ast::ArenaMap<std::string_view, bool, js_ast::StringHash> local_type_names;
  js_ast::ArenaMap<ast::Ref, ast::Ref, js_ast::RefKeyHash> is_exported_inside_namespace;

  // ---------------------------------------------------------------------
  // Visit pass (begin)
  // The visit pass, the lowering steps and the module assembly keep their
  // members in their own header, included here inside the class.
#include "js_parser/visit_pass_members.h"
  // Visit pass (end)
  // ---------------------------------------------------------------------
};

// Each .cpp that defines members of NewParser ends with this line, so every
// variant of what it defines is compiled there.
#define TOLVIK_INSTANTIATE_PARSER                          \
  template class NewParser<false, false, false>;          \
  template class NewParser<false, true, false>;           \
  template class NewParser<true, false, false>;           \
  template class NewParser<true, true, false>;            \
  template class NewParser<false, false, true>;           \
  template class NewParser<false, true, true>;            \
  template class NewParser<true, false, true>;            \
  template class NewParser<true, true, true>;

}  // namespace tolvik::js_parser
