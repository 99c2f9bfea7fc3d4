// The statement, expression, binding and property printers. One Printer
// lives for one file; every byte goes through its Writer.
#include <array>
#include <cmath>
#include <cstring>
#include <string>

#include "global/output.h"
#include "import_record/import_record.h"
#include "js_ast/prefetch.h"
#include "js_printer/js_printer.h"
#include "js_printer/numbers.h"
#include "js_printer/strings.h"
#include "js_printer/wrapped_imports.h"
#include "renamer/renamer.h"

namespace tolvik::js_printer {

namespace {

using namespace js_ast;
using ImportRecord = import_record::ImportRecord;
using Level = Op::Level;
using Code = Op::Code;
// Statements as lists and records keep them.
using PackedStmt = Packed<Stmt>;

constexpr uint8_t kForbidCall = 1;
constexpr uint8_t kForbidIn = 2;
constexpr uint8_t kHasNonOptionalChainParent = 4;

// What the last byte written means for a name printed next: nothing, a
// byte the name would join, or a "/" that may end a regular expression.
constexpr uint8_t kNoSpace = 0, kNameByte = 1, kSlash = 2;
constexpr std::array<uint8_t, 256> kByteBeforeName = [] {
  std::array<uint8_t, 256> table{};
  for (int c = 0; c < 256; c++)
    if (kIdentByte[c] != 0) table[c] = kNameByte;
  table['/'] = kSlash;
  return table;
}();

// What the printer needs of each binary operator in one record: the
// operator with a space on each side, padded so that it is written with one
// sixteen-byte store, and the levels its operands print at. The operators
// with rules of their own (comma, "**", "??", "in") are marked and take the
// general path.
struct BinaryOp {
  char spaced[16];
  uint8_t len;
  uint8_t level;
  uint8_t left_level;
  uint8_t right_level;
  // Not a word: the end of the operator is remembered, so that "a + +b"
  // and "a - -b" keep their space.
  bool sets_prev_op;
  bool special;
  Code code;
  // Thirty-two bytes: an entry's address is a shift of the code.
  uint8_t unused[9];
};
static_assert(sizeof(BinaryOp) == 32);
const std::array<BinaryOp, Op::code_count> kBinaryOps = [] {
  std::array<BinaryOp, Op::code_count> ops{};
  for (size_t i = 0; i < Op::code_count; i++) {
    const Code code = static_cast<Code>(i);
    if (!Op::isBinary(code) && !Op::isAssign(code)) continue;
    const Op::Entry& entry = Op::Table[i];
    BinaryOp& op = ops[i];
    std::memset(op.spaced, ' ', sizeof op.spaced);
    std::memcpy(op.spaced + 1, entry.text.data(), entry.text.size());
    op.len = static_cast<uint8_t>(entry.text.size() + 2);
    const int row = static_cast<int>(entry.level);
    op.level = static_cast<uint8_t>(row);
    op.left_level = static_cast<uint8_t>(code == Code::power || Op::isAssign(code) ? row : row - 1);
    op.right_level =
        static_cast<uint8_t>(code >= Code::add && code <= Code::bit_xor && code != Code::power ? row : row - 1);
    op.sets_prev_op = !entry.is_keyword;
    op.code = code;
    op.special = code == Code::comma || code == Code::power || code == Code::nullish || code == Code::in;
  }
  return ops;
}();

std::u16string_view u16(UTF16 units) {
  return {reinterpret_cast<const char16_t*>(units.data()), units.size()};
}

int lv(Level l) { return static_cast<int>(l); }

// The kinds whose data is a record address (the others keep a value there,
// or nothing; an identifier a record only when its ref does not fit).
constexpr uint64_t kExprKindsWithRecord = [] {
  uint64_t mask = 0;
  for (Expr::Tag t :
       {Expr::Tag::e_array, Expr::Tag::e_unary, Expr::Tag::e_binary, Expr::Tag::e_new, Expr::Tag::e_function,
        Expr::Tag::e_call, Expr::Tag::e_dot, Expr::Tag::e_index, Expr::Tag::e_arrow,
        Expr::Tag::e_import_identifier, Expr::Tag::e_big_int, Expr::Tag::e_object,
        Expr::Tag::e_spread, Expr::Tag::e_string, Expr::Tag::e_template, Expr::Tag::e_reg_exp, Expr::Tag::e_await,
        Expr::Tag::e_yield, Expr::Tag::e_if, Expr::Tag::e_import, Expr::Tag::e_class})
    mask |= uint64_t{1} << static_cast<unsigned>(t);
  return mask;
}();
[[gnu::always_inline]] inline void prefetchRecord(const Expr& e) {
  if ((kExprKindsWithRecord >> static_cast<unsigned>(e.tag())) & 1) prefetch::at(e.data.ptr());
}

// Lookahead over statement and member lists: while one statement prints,
// the lists of the one two places on are fetched (prefetch::stmtLists), and
// the first records in the lists of the next one (whose lists were fetched
// a statement ago).
void prefetchStmtFirsts(const PackedStmt& s) {
  switch (s.tag()) {
    case Stmt::Tag::s_local: {
      const FixedList<G::Decl>& decls = s.as<S::Local>()->decls;
      if (decls.empty()) break;
      prefetch::at(decls[0].binding.data.ptr());
      if (decls[0].value) prefetchRecord(*decls[0].value);
      break;
    }
    case Stmt::Tag::s_function: {
      const G::Fn& fn = s.as<S::Function>()->func;
      if (!fn.args.empty()) prefetch::at(fn.args[0].binding.data.ptr());
      if (fn.body && !fn.body->stmts.empty()) prefetch::at(fn.body->stmts[0].data.ptr());
      break;
    }
    case Stmt::Tag::s_block: {
      const FixedList<Stmt>& stmts = s.as<S::Block>()->stmts;
      if (!stmts.empty()) prefetch::at(stmts[0].data.ptr());
      break;
    }
    default: break;
  }
}
void prefetchMethod(const G::Property& p) {
  if (p.value && p.value->is<E::Function>()) prefetch::at(p.value->data.ptr());
}
void prefetchMethodLists(const G::Property& p) {
  if (p.value && p.value->is<E::Function>()) prefetch::fnLists(p.value->as<E::Function>()->func);
}

// The fatal stop for a tree the printer cannot print. Out of line and free
// of formatting templates, which would crowd the hot code of this file.
[[noreturn, gnu::cold, gnu::noinline]] void internalError(std::string_view before, std::string_view detail,
                                                          std::string_view after) {
  std::string message(before);
  message += detail;
  message += after;
  global::panicText(message);
}

class Printer {
 public:
  Printer(Writer& writer, const Tree& tree, const Symbol::Map& symbols, const logger::Source& source,
          const Options& options, bool strip_imports)
      : w_(writer),
        import_records_(tree.import_records),
        symbols_(symbols),
        options_(options),
        renamer_(&symbols, source.contents),
        source_(source.contents),
        strip_imports_(strip_imports),
        names_let_(tree.names_let) {
    if (source.index < symbols.symbols_for_source.size()) {
      std::span<Symbol> own = symbols.symbols_for_source[source.index];
      own_symbols_ = own.data();
      own_symbol_count_ = own.size();
      own_source_ = source.index;
    }
    if (!strip_imports && options.runtime_imports.__toModule)
      wrapped_ = WrappedImports::collect(tree.parts, tree.import_records, symbols);
  }

  // Dispatch only, through a table of one printer per kind as for
  // expressions; each kind's printer stores its tag as the previous one
  // when it is done (a statement inside it still sees the one before).
  [[gnu::noinline]] void printStmt(const PackedStmt& stmt);
  void printInlineRuntime(std::span<const Part> parts);
  Writer& writer() { return w_; }
  // The statement after the one printing now: the first records of its
  // lists and its source text.
  void prefetchNext(const PackedStmt& next) {
    prefetchStmtFirsts(next);
    prefetchSourceAt(next.loc);
  }

 private:
  // Writing.
  [[gnu::always_inline]] void print(std::string_view text) { w_.print(text); }
  [[gnu::always_inline]] void print(char c) { w_.print(c); }
  void printIndent() {
    w_.printSpaces(2 * options_.indent);
  }
  // The indentation before a statement's first word: any indentation ends
  // in a space, which keeps the word apart.
  void printIndentBeforeWord() {
    if (options_.indent == 0) return printSpaceBeforeIdentifier();
    printIndent();
  }
  void indentMore() { options_.indent++; }
  void indentLess() {
    if (options_.indent > 0) options_.indent--;
  }
  // Closes a list printed one item per line: the closing bracket goes on a
  // line of its own at the outer indentation.
  void endItemLines() {
    indentLess();
    print('\n');
    printIndent();
  }
  int32_t count() const { return w_.written(); }

  // Token spacing and names.
  // A space where the next word would otherwise join the previous one (or
  // a regular expression's flags).
  [[gnu::always_inline]] void printSpaceBeforeIdentifier() {
    if (needsSpaceBeforeIdentifier()) print(' ');
  }
  // A regular expression ends in "/" or in a flag (an identifier byte), so
  // its end needs a look only after a "/". One table test rules out both
  // for the other bytes.
  [[gnu::always_inline]] bool needsSpaceBeforeIdentifier() const {
    const uint8_t kind = kByteBeforeName[static_cast<unsigned char>(w_.lastByte())];
    if (kind == kNoSpace) [[likely]]
      return false;
    return kind == kNameByte || count() == prev_reg_exp_end_;
  }
  void printSpaceBeforeOperator(Code next);
  void maybePrintSpace();
  // The symbol a ref names, or null (see Renamer::tableSymbol). Nearly every
  // ref names a symbol of the file itself: one compare of the source index
  // and one of the inner index (which a slice's flag, the bit above it,
  // puts out of range) find it, without the renamer's list of sources.
  [[gnu::always_inline]] const Symbol* symbolOf(Ref ref) const {
    const uint64_t word = ref.bits();
    if ((static_cast<uint32_t>(word) & Ref::max_index) == own_source_) [[likely]] {
      const uint64_t inner = word >> 30;
      if (inner < own_symbol_count_) return own_symbols_ + inner;
    }
    return renamer_.tableSymbol(ref);
  }
  [[gnu::always_inline]] std::string_view nameOf(Ref ref) const {
    const Symbol* symbol = symbolOf(ref);
    return symbol != nullptr ? symbol->original_name : renamer_.nameForSymbol(ref);
  }
  [[gnu::always_inline]] void printSymbol(Ref ref) { print(nameOf(ref)); }
  // The names, keys and strings a statement prints are mostly slices of the
  // source after its location; comments between statements break the
  // stream that the other prefetches follow.
  void prefetchSourceAt(Loc loc) {
    if (loc.start < 0 || static_cast<size_t>(loc.start) >= source_.size()) return;
    const char* at = source_.data() + loc.start;
    prefetch::at(at);
    prefetch::at(at + 64);
  }
  void printNonNegativeFloat(double value);
  static bool isUnboundEval(const Symbol& symbol);
  bool startsWithLetIndex(Expr e);
  void printRequireOrImportExpr(uint32_t record_index, std::span<const G::Comment> comments, int level, uint8_t flags);
  void printStringContent(const String& s, char quote);

  // Statements.
  using StmtPrinter = void (*)(Printer& p, const PackedStmt& s);
  static const std::array<StmtPrinter, 256> kStmtPrinters;
  // Classes and exports may take a blank line before them.
  static constexpr uint64_t kSpacedBefore = uint64_t{1} << static_cast<unsigned>(Stmt::Tag::s_class) |
                                            uint64_t{1} << static_cast<unsigned>(Stmt::Tag::s_export_clause) |
                                            uint64_t{1} << static_cast<unsigned>(Stmt::Tag::s_export_default) |
                                            uint64_t{1} << static_cast<unsigned>(Stmt::Tag::s_export_from) |
                                            uint64_t{1} << static_cast<unsigned>(Stmt::Tag::s_export_star);
  [[gnu::noinline]] void printSpacedStmt(const PackedStmt& stmt);
  // A kind's table entry: its printer, then its tag as the previous one.
  template <Stmt::Tag Tag, void (Printer::*Print)(const PackedStmt&)>
  static void printStmtOfKind(Printer& p, const PackedStmt& s) {
    (p.*Print)(s);
    p.prev_stmt_tag_ = Tag;
  }
  static void printOther(Printer& p, const PackedStmt& s) { p.printOtherStmt(s); }
  [[gnu::always_inline]] inline void printExprStmt(const PackedStmt& stmt);
  [[gnu::always_inline]] inline void printReturn(const PackedStmt& stmt);
  [[gnu::always_inline]] inline void printLocal(const PackedStmt& stmt);
  [[gnu::always_inline]] inline void printFunctionStmt(const PackedStmt& stmt);
  [[gnu::always_inline]] inline void printIfStmt(const PackedStmt& stmt);
  [[gnu::noinline]] void printOtherStmt(const PackedStmt& stmt);
  void printBlock(std::span<const PackedStmt> stmts);
  void printBody(const PackedStmt& body);
  // "while (test) body" and "with (value) body".
  void printKeywordHeadAndBody(std::string_view head, Expr value, const PackedStmt& body);
  void printIf(const S::If* s);
  void printDeclStmt(bool is_export, S::Local::Kind kind, std::span<const G::Decl> decls);
  void printDecls(S::Local::Kind kind, std::span<const G::Decl> decls, uint8_t flags);
  void printForLoopInit(const PackedStmt& init);
  void printClauseAlias(std::string_view alias);
  void printIndentedComment(std::string_view text);
  void printImport(const S::Import* s);
  void printImportItems(std::span<const ClauseItem> items, bool single_line);
  void printExportItems(std::span<const ClauseItem> items, bool single_line);
  void printExportDefault(const S::ExportDefault* s);

  // Functions and classes.
  void printFnArgs(std::span<const G::Arg> args, bool has_rest_arg);
  void printFnBody(const G::Fn& fn);
  void printFunc(const G::Fn& fn);
  void printClass(const G::Class& cls);
  void printInitializer(const Expr& e);

  // Expressions.
  // Dispatch only, through a table of one printer per kind: a call site
  // reaches the kind's printer in one indirect call. The frequent kinds have
  // printers of their own, so they pay for none of the register saves the
  // rarer, larger cases need.
  [[gnu::always_inline]] inline void printExpr(const Expr& e, int level, uint8_t flags);
  using ExprPrinter = void (*)(Printer& p, const Expr& e, int level, unsigned flags);
  static const std::array<ExprPrinter, 256> kExprPrinters;
  // The table's entries: each fetches ahead of the record it reads (the
  // member printers do that themselves, so that their entries are a jump).
  // An identifier is most often in the node word: no record to fetch.
  static void printIdentifierExpr(Printer& p, const Expr& e, int, unsigned) {
    const Ref ref = e.identifierRef();
    p.printNameOf(p.symbolOf(ref), ref);
  }
  template <void (Printer::*Print)(const Expr&, int, unsigned)>
  static void printRecordExpr(Printer& p, const Expr& e, int level, unsigned flags) {
    (p.*Print)(e, level, flags);
  }
  static void printUnaryExpr(Printer& p, const Expr& e, int level, unsigned) {
    prefetch::ahead(e.data.ptr());
    p.printUnary(e.as<E::Unary>(), level);
  }
  // Most numbers are in the node word: no record to fetch.
  static void printNumberExpr(Printer& p, const Expr& e, int level, unsigned) {
    p.printNumber(e.number(), level);
  }
  static void printThis(Printer& p, const Expr&, int, unsigned) { p.printWordValue("this"); }
  static void printNull(Printer& p, const Expr&, int, unsigned) { p.printWordValue("null"); }
  static void printUndefined(Printer& p, const Expr&, int, unsigned) { p.printWordValue("undefined"); }
  static void printBoolean(Printer& p, const Expr& e, int, unsigned) {
    p.printWordValue(e.boolean() ? std::string_view("true") : std::string_view("false"));
  }
  static void printOther(Printer& p, const Expr& e, int level, unsigned flags) { p.printOtherExpr(e, level, flags); }
  // printExpr where a name is frequent: a name skips the dispatch.
  [[gnu::always_inline]] void printOperand(const Expr& e, int level, uint8_t flags) {
    if (e.is<E::Identifier>()) return printIdentifier(e.identifierRef());
    printExpr(e, level, flags);
  }
  // The same for a node as lists and records keep it: only a node that goes
  // to its kind's printer is copied out of the record.
  [[gnu::always_inline]] void printOperand(const Packed<Expr>& e, int level, uint8_t flags) {
    if (e.is<E::Identifier>()) return printIdentifier(e.identifierRef());
    printExpr(e.node(), level, flags);
  }
  // The kinds printExpr does not hand to a printer of their own.
  [[gnu::noinline]] void printOtherExpr(const Expr& e, int level, uint8_t flags);
  // Printers of kinds frequent enough for a frame of their own.
  [[gnu::noinline]] void printArray(const Expr& e, int level, unsigned flags);
  [[gnu::noinline]] void printNew(const Expr& e, int level, unsigned flags);
  [[gnu::noinline]] void printFunctionExpr(const Expr& e, int level, unsigned flags);
  [[gnu::noinline]] void printArrow(const Expr& e, int level, unsigned flags);
  [[gnu::noinline]] void printObject(const Expr& e, int level, unsigned flags);
  // The items of an array or object literal: ", " between them on one line,
  // else each on a line of its own after its comma.
  template <class Items, class PrintItem>
  [[gnu::always_inline]] void printCommaSeparated(const Items& items, bool single, PrintItem print_item) {
    for (size_t i = 0; i < items.size(); i++) {
      if (i) print(single ? ", " : ",");
      if (!single) {
        print('\n');
        printIndent();
      }
      print_item(items[i]);
    }
  }
  [[gnu::noinline]] void printStringExpr(const Expr& e, int level, unsigned flags);
  [[gnu::noinline]] void printConditional(const Expr& e, int level, unsigned flags);

  [[gnu::noinline]] void printIdentifier(Ref ref);
  // printIdentifier once the symbol is known (null for a ref outside the table).
  [[gnu::always_inline]] inline void printNameOf(const Symbol* symbol, Ref ref);
  [[gnu::noinline]] void printIdentifierInGeneral(Ref ref);
  // this, null, undefined, true and false: a word, spaced from the one before.
  [[gnu::noinline]] void printWordValue(std::string_view word);
  [[gnu::noinline]] void printUnary(const E::Unary* e, int level);
  [[gnu::noinline]] void printNumber(double value, int level);
  [[gnu::noinline]] void printNumberInGeneral(double value, int level);
  void printImportIdentifier(const Expr& expr, const E::ImportIdentifier* e);

  // Property accesses, calls, tagged templates and binary operators hold
  // their first operand on the left, and real code chains them by the
  // thousand (a.b.c, f()(), a + b + c). printChain walks down such a chain in
  // a loop: each link's enter step prints what comes before its first operand
  // and names that operand; the finish steps print the rest on the way back,
  // so a chain of any length takes no stack (the first links recurse).
  struct ChainLink {
    Expr::Data expr{};
    const js_ast::Packed<Expr>* operand = nullptr;
    int operand_level = 0;
    uint8_t operand_flags = 0;
    uint8_t flags = 0;
    int right_level = 0;
    bool wrap = false;
    bool eval_wrap = false;
  };
  static bool isChainLink(Expr::Tag tag) {
    return tag == Expr::Tag::e_binary || tag == Expr::Tag::e_dot || tag == Expr::Tag::e_index ||
           tag == Expr::Tag::e_call || tag == Expr::Tag::e_template;
  }
  [[gnu::noinline]] void printChain(const Expr& e, int level, uint8_t flags);
  // The printers printExpr hands each kind to: they recurse into the first
  // operand, until kChainRecursion links are on the stack.
  [[gnu::noinline]] void printBinary(const Expr& e, int level, unsigned flags);
  [[gnu::noinline]] void printDot(const Expr& e, int level, unsigned flags);
  [[gnu::noinline]] void printDotInGeneral(const Expr& e, int level, unsigned flags);
  [[gnu::noinline]] void printIndex(const Expr& e, int level, unsigned flags);
  [[gnu::noinline]] void printCall(const Expr& e, int level, unsigned flags);
  template <class Node, class Enter, class Finish>
  [[gnu::always_inline]] inline void printLink(const Expr& e, Enter enter, Finish finish);
  [[gnu::always_inline]] inline void enterBinary(const E::Binary* e, int level, uint8_t flags, ChainLink& link);
  [[gnu::always_inline]] inline void enterDot(const E::Dot* e, uint8_t flags, ChainLink& link);
  [[gnu::always_inline]] inline void enterIndex(const E::Index* e, uint8_t flags, ChainLink& link);
  [[gnu::always_inline]] inline void enterCall(const E::Call* e, int level, uint8_t flags, ChainLink& link);
  [[gnu::always_inline]] inline void enterTemplate(const E::Template* e, ChainLink& link);
  [[gnu::always_inline]] inline void finishBinary(const ChainLink& link);
  // The operator between a binary expression's operands, spaced (not the
  // comma, which finishBinary prints).
  [[gnu::always_inline]] inline void printBinaryOp(const BinaryOp& op);
  [[gnu::always_inline]] inline void finishDot(const ChainLink& link);
  // ".name" after a member access's target (["name"] when it is no identifier).
  [[gnu::always_inline]] inline void printMemberName(std::string_view name);
  [[gnu::always_inline]] inline void finishIndex(const ChainLink& link);
  [[gnu::always_inline]] inline void finishCall(const ChainLink& link);
  [[gnu::always_inline]] inline bool printCallTargetName(const E::Call* e, Ref ref);
  [[gnu::always_inline]] inline void printCallArgs(const E::Call* e);
  [[gnu::always_inline]] inline void finishTemplate(const E::Template* e);
  // The links of the chains being printed past the first kChainRecursion,
  // each chain's on top of its caller's; those first ones recurse.
  std::vector<ChainLink> chain_links_;
  static constexpr uint32_t kChainRecursion = 64;
  uint32_t chain_recursion_ = 0;

  // Bindings and properties.
  [[gnu::noinline]] void printBinding(const Binding& b);
  [[gnu::noinline]] void printBindingPattern(const Binding& b);
  [[gnu::noinline]] void printSymbolInGeneral(Ref ref);
  void printProperty(const G::Property& p);

  std::string_view stmtText(const PackedStmt& s) const { return tagName(s.tag()); }
  // The namespace member an imported name prints as, if it is one.
  const Symbol::NamespaceAlias* namespaceAliasOf(Ref ref) const {
    const Symbol::NamespaceAlias* alias = symbols_.namespaceAlias(ref);
    if (alias == nullptr && wrapped_) alias = wrapped_->alias(ref);
    return alias;
  }
  void printMember(std::string_view alias);
  // An import of one runtime helper (the parser's and the linker's form).
  bool isRuntimeImport(const S::Import* s) const;
  void printNamespace(Ref ref) {
    std::optional<std::string_view> name = wrapped_ ? wrapped_->namespaceName(ref) : std::nullopt;
    if (name)
      print(*name);
    else
      printSymbol(ref);
  }
  void printWrappedImport(const S::Import* s, std::string_view path);

  // A copy of the caller's writer, handed back when printing ends: the
  // cursor is then one load away rather than two.
  Writer w_;
  std::span<const ImportRecord> import_records_;
  const Symbol::Map& symbols_;
  Options options_;
  renamer::Renamer renamer_;
  // The symbols of the file being printed (those of symbolOf's fast path).
  const Symbol* own_symbols_ = nullptr;
  uint64_t own_symbol_count_ = 0;
  uint32_t own_source_ = 0;
  std::string_view source_;
  bool strip_imports_;
  bool names_let_;  // only then can a statement start with `let [`
  std::unique_ptr<WrappedImports> wrapped_;

  int32_t stmt_start_ = -1;
  int32_t export_default_start_ = -1;
  int32_t arrow_expr_start_ = -1;
  int32_t for_of_init_start_ = -1;
  Code prev_op_ = Code::add;
  int32_t prev_op_end_ = -1;
  int32_t prev_num_end_ = -1;
  int32_t prev_reg_exp_end_ = -1;
  const void* call_target_ = nullptr;
  Stmt::Tag prev_stmt_tag_ = Stmt::Tag::s_empty;
};

constexpr std::array<Printer::ExprPrinter, 256> Printer::kExprPrinters = [] {
  std::array<ExprPrinter, 256> printers{};
  printers.fill(&Printer::printOther);
  auto set = [&](Expr::Tag tag, ExprPrinter printer) { printers[static_cast<uint8_t>(tag)] = printer; };
  set(Expr::Tag::e_identifier, &Printer::printIdentifierExpr);
  set(Expr::Tag::e_dot, &Printer::printRecordExpr<&Printer::printDot>);
  set(Expr::Tag::e_call, &Printer::printRecordExpr<&Printer::printCall>);
  set(Expr::Tag::e_binary, &Printer::printRecordExpr<&Printer::printBinary>);
  set(Expr::Tag::e_index, &Printer::printRecordExpr<&Printer::printIndex>);
  set(Expr::Tag::e_number, &Printer::printNumberExpr);
  set(Expr::Tag::e_this, &Printer::printThis);
  set(Expr::Tag::e_null, &Printer::printNull);
  set(Expr::Tag::e_undefined, &Printer::printUndefined);
  set(Expr::Tag::e_boolean, &Printer::printBoolean);
  set(Expr::Tag::e_string, &Printer::printRecordExpr<&Printer::printStringExpr>);
  set(Expr::Tag::e_unary, &Printer::printUnaryExpr);
  set(Expr::Tag::e_if, &Printer::printRecordExpr<&Printer::printConditional>);
  set(Expr::Tag::e_arrow, &Printer::printRecordExpr<&Printer::printArrow>);
  set(Expr::Tag::e_function, &Printer::printRecordExpr<&Printer::printFunctionExpr>);
  set(Expr::Tag::e_object, &Printer::printRecordExpr<&Printer::printObject>);
  set(Expr::Tag::e_array, &Printer::printRecordExpr<&Printer::printArray>);
  set(Expr::Tag::e_new, &Printer::printRecordExpr<&Printer::printNew>);
  return printers;
}();

constexpr std::array<Printer::StmtPrinter, 256> Printer::kStmtPrinters = [] {
  std::array<StmtPrinter, 256> printers{};
  printers.fill(&Printer::printOther);
  using T = Stmt::Tag;
  printers[static_cast<uint8_t>(T::s_expr)] = &Printer::printStmtOfKind<T::s_expr, &Printer::printExprStmt>;
  printers[static_cast<uint8_t>(T::s_return)] = &Printer::printStmtOfKind<T::s_return, &Printer::printReturn>;
  printers[static_cast<uint8_t>(T::s_local)] = &Printer::printStmtOfKind<T::s_local, &Printer::printLocal>;
  printers[static_cast<uint8_t>(T::s_function)] = &Printer::printStmtOfKind<T::s_function, &Printer::printFunctionStmt>;
  printers[static_cast<uint8_t>(T::s_if)] = &Printer::printStmtOfKind<T::s_if, &Printer::printIfStmt>;
  return printers;
}();

void Printer::printExpr(const Expr& e, int level, uint8_t flags) {
  kExprPrinters[static_cast<uint8_t>(e.tag())](*this, e, level, flags);
}

// ---------------------------------------------------------------------------
// Token spacing, names, numbers.

void Printer::printSpaceBeforeOperator(Code next) {
  if (prev_op_end_ != count()) return;
  Code prev = prev_op_;
  bool space = false;
  if ((prev == Code::plus || prev == Code::add) &&
      (next == Code::plus || next == Code::pre_increment || next == Code::add))
    space = true;
  else if ((prev == Code::minus || prev == Code::subtract) &&
           (next == Code::minus || next == Code::pre_decrement || next == Code::subtract))
    space = true;
  else if (prev == Code::post_decrement && next == Code::greater)
    space = true;
  else if (prev == Code::not_ && next == Code::pre_decrement && count() >= 2 && w_.lastLastByte() == '<')
    space = true;
  if (space) print(' ');
}

void Printer::maybePrintSpace() {
  char last = w_.lastByte();
  if (last == ' ' || last == '\n' || last == 0) return;
  print(' ');
}

void Printer::printNonNegativeFloat(double value) {
  if (!w_.ensure(kMaxNumberText)) return;
  w_.advance(formatNonNegativeFloat(value, w_.tail()));
}

inline bool Printer::isUnboundEval(const Symbol& symbol) {
  // Asked of every call's target: the name is compared last, as a word.
  if (symbol.kind != Symbol::Kind::unbound) return false;
  std::string_view name = symbol.original_name;
  return name.size() == 4 && std::memcmp(name.data(), "eval", 4) == 0;
}

// An expression statement may not begin with `let [`: it would read back as
// a declaration. Follows the leftmost operand down to the first token.
bool Printer::startsWithLetIndex(Expr e) {
  for (;;) {
    switch (e.tag()) {
      case Expr::Tag::e_index: {
        Expr target = e.as<E::Index>()->target;
        if (target.is<E::Identifier>()) return nameOf(target.identifierRef()) == "let";
        e = target;
        break;
      }
      case Expr::Tag::e_dot:
        e = e.as<E::Dot>()->target;
        break;
      case Expr::Tag::e_call:
        e = e.as<E::Call>()->target;
        break;
      case Expr::Tag::e_binary:
        e = e.as<E::Binary>()->left;
        break;
      case Expr::Tag::e_if:
        e = e.as<E::If>()->test_;
        break;
      case Expr::Tag::e_unary: {
        const E::Unary* u = e.as<E::Unary>();
        if (u->op != Code::post_increment && u->op != Code::post_decrement) return false;
        e = u->value;
        break;
      }
      default:
        return false;
    }
  }
}

void Printer::printRequireOrImportExpr(uint32_t record_index, std::span<const G::Comment> comments, int level,
                                       uint8_t flags) {
  const ImportRecord& record = import_records_[record_index];
  bool wrap = level >= lv(Level::new_) || (flags & kForbidCall);
  if (wrap) print('(');
  if (record.kind == import_record::ImportKind::dynamic) {
    if (!comments.empty()) {
      print('\n');
      indentMore();
      for (const G::Comment& c : comments) printIndentedComment(c.text);
      printIndent();
    }
    printSpaceBeforeIdentifier();
    print("import(");
    printQuotedUTF8(w_, record.path.text, true);
    print(')');
    if (!comments.empty()) {
      print('\n');
      indentLess();
      printIndent();
    }
    // A module that may be CommonJS resolves to what an import of it binds.
    if (record.wrap_with_to_module && options_.runtime_imports.__toModule) {
      print(".then(");
      printSymbol(*options_.runtime_imports.__toModule);
      print(')');
    }
  } else {
    printSpaceBeforeIdentifier();
    print("require(");
    printQuotedUTF8(w_, record.path.text, true);
    print(')');
  }
  if (wrap) print(')');
}

void Printer::printStringContent(const String& s, char quote) {
  // UTF-8 text is the literal's source text: escapes in it are kept as
  // written, only the active quote needs one.
  if (!s.utf8().empty())
    printUTF8StringEscapedQuotes(w_, s.utf8(), quote);
  else
    printQuotedUTF16(w_, u16(s.value()), quote);
}

// ---------------------------------------------------------------------------
// Statements.

bool isExportTag(Stmt::Tag t) {
  return t == Stmt::Tag::s_export_clause || t == Stmt::Tag::s_export_default || t == Stmt::Tag::s_export_from ||
         t == Stmt::Tag::s_export_star;
}

void Printer::printBlock(std::span<const PackedStmt> stmts) {
  prefetch::ahead(stmts.data());
  print("{\n");
  indentMore();
  size_t n = stmts.size();
  if (n > 0) prefetch::stmtLists(stmts[0]);
  if (n > 1) prefetch::stmtLists(stmts[1]);
  for (size_t i = 0; i < n; i++) {
    if (i + 2 < n) prefetch::stmtLists(stmts[i + 2]);
    if (i + 1 < n) prefetchNext(stmts[i + 1]);
    printStmt(stmts[i]);
  }
  indentLess();
  printIndent();
  print('}');
}

void Printer::printKeywordHeadAndBody(std::string_view head, Expr value, const PackedStmt& body) {
  printIndentBeforeWord();
  print(head);
  printExpr(value, lv(Level::lowest), 0);
  print(')');
  printBody(body);
}

void Printer::printBody(const PackedStmt& body) {
  if (const S::Block* block = body.getIf<S::Block>()) {
    print(' ');
    printBlock(block->stmts.slice());
    print('\n');
  } else {
    print('\n');
    indentMore();
    printStmt(body);
    indentLess();
  }
}

void Printer::printIndentedComment(std::string_view text) {
  if (text.size() >= 2 && text[0] == '/' && text[1] == '*') {
    size_t start = 0;
    while (true) {
      size_t nl = text.find('\n', start);
      if (nl == std::string_view::npos) break;
      printIndent();
      print(text.substr(start, nl + 1 - start));
      start = nl + 1;
    }
    printIndent();
    print(text.substr(start));
    print('\n');
  } else {
    printIndent();
    print(text);
    print('\n');
  }
}

void Printer::printClauseAlias(std::string_view alias) {
  if (isIdentifierUTF8(alias)) {
    printSpaceBeforeIdentifier();
    print(alias);
  } else {
    printQuotedUTF8(w_, alias, false);
  }
}

std::string_view keywordFor(S::Local::Kind kind) {
  switch (kind) {
    case S::Local::Kind::k_var: return "var";
    case S::Local::Kind::k_let: return "let";
    default: return "const";
  }
}

void Printer::printDecls(S::Local::Kind kind, std::span<const G::Decl> decls, uint8_t flags) {
  prefetch::ahead(decls.data());
  print(keywordFor(kind));
  print(' ');
  bool first = true;
  for (const G::Decl& d : decls) {
    if (!first) print(", ");
    first = false;
    printBinding(d.binding);
    if (d.value) {
      print(" = ");
      printExpr(*d.value, lv(Level::comma), flags);
    }
  }
}

void Printer::printDeclStmt(bool is_export, S::Local::Kind kind, std::span<const G::Decl> decls) {
  printIndentBeforeWord();
  if (is_export) print("export ");
  printDecls(kind, decls, 0);
  print(";\n");
}

void Printer::printForLoopInit(const PackedStmt& init) {
  if (const S::SExpr* e = init.getIf<S::SExpr>()) {
    printExpr(e->value, lv(Level::lowest), kForbidIn);
  } else if (const S::Local* local = init.getIf<S::Local>()) {
    // An "in" inside a declarator's value would end the head early.
    printDecls(local->kind, local->decls.slice(), kForbidIn);
  } else {
    internalError("Internal error: Unexpected stmt in for loop ", stmtText(init), "\n");
  }
}

// Whether a branch without braces would capture a following "else": an if
// without else at its end, reached through loop bodies, labels and
// else branches.
bool endsInIfWithoutElse(Stmt s) {
  while (true) {
    switch (s.tag()) {
      case Stmt::Tag::s_for_in: s = s.as<S::ForIn>()->body; break;
      case Stmt::Tag::s_for_of: s = s.as<S::ForOf>()->body; break;
      case Stmt::Tag::s_for: s = s.as<S::For>()->body; break;
      case Stmt::Tag::s_while: s = s.as<S::While>()->body; break;
      case Stmt::Tag::s_with: s = s.as<S::With>()->body; break;
      case Stmt::Tag::s_label: s = s.as<S::Label>()->stmt; break;
      case Stmt::Tag::s_if: {
        const S::If* i = s.as<S::If>();
        if (!i->no) return true;
        s = *i->no;
        break;
      }
      default: return false;
    }
  }
}

void Printer::printIf(const S::If* s) {
  while (true) {
    printSpaceBeforeIdentifier();
    print("if (");
    printExpr(s->test_, lv(Level::lowest), 0);
    print(')');
    if (const S::Block* block = s->yes.getIf<S::Block>()) {
      print(' ');
      printBlock(block->stmts.slice());
      print(s->no ? " " : "\n");
    } else if (endsInIfWithoutElse(s->yes)) {
      print(" {\n");
      indentMore();
      printStmt(s->yes);
      indentLess();
      printIndent();
      print('}');
      print(s->no ? " " : "\n");
    } else {
      print('\n');
      indentMore();
      printStmt(s->yes);
      indentLess();
      if (s->no && options_.indent > 0) printIndent();
    }
    if (!s->no) return;
    print("else");
    const PackedStmt& no = *s->no;
    if (const S::If* next = no.getIf<S::If>()) {
      s = next;
      continue;
    }
    if (const S::Block* block = no.getIf<S::Block>()) {
      print(' ');
      printBlock(block->stmts.slice());
      print('\n');
      return;
    }
    print('\n');
    indentMore();
    printStmt(no);
    indentLess();
    return;
  }
}

void Printer::printImportItems(std::span<const ClauseItem> items, bool single_line) {
  print('{');
  if (!single_line) indentMore();
  bool first = true;
  for (const ClauseItem& item : items) {
    if (!first) print(single_line ? ", " : ",");
    first = false;
    if (!single_line) {
      print('\n');
      printIndent();
    }
    printClauseAlias(item.alias);
    if (item.name.ref) {
      std::string_view name = nameOf(*item.name.ref);
      if (name != item.alias) {
        print(" as ");
        print(name);
      }
    }
  }
  if (!single_line) {
    endItemLines();
  }
  print('}');
}

void Printer::printExportItems(std::span<const ClauseItem> items, bool single_line) {
  print('{');
  if (!single_line) indentMore();
  bool first = true;
  for (const ClauseItem& item : items) {
    if (!first) print(single_line ? ", " : ",");
    first = false;
    if (!single_line) {
      print('\n');
      printIndent();
    }
    if (!item.name.ref) internalError("Invalid symbol ", item.alias, "\n");
    std::string_view name = nameOf(*item.name.ref);
    printSpaceBeforeIdentifier();
    print(name);
    if (name != item.alias) {
      print(" as ");
      printClauseAlias(item.alias);
    }
  }
  if (!single_line) {
    endItemLines();
  }
  print('}');
}

void Printer::printImport(const S::Import* s) {
  const ImportRecord& record = import_records_[s->import_record_index];
  std::string_view path = record.path.text;
  if (record.path.name.ext == ".css") {
    print("//@import url(\"");
    print(path);
    if (s->default_name && s->default_name->ref) {
      print("\"); css-module-facade\nvar ");
      printSymbol(*s->default_name->ref);
      print(" = new Proxy({}, {get(_,className,__){return className;}});\n");
    } else {
      print("\"); css-import-facade\n");
    }
    return;
  }
  if (strip_imports_ || record.is_unused) return;
  if (!options_.inline_runtime.empty() && isRuntimeImport(s)) return;
  printIndentBeforeWord();
  if (record.wrap_with_to_module && wrapped_) {
    printWrappedImport(s, path);
    return;
  }
  // require() of a JSON file binds the value itself.
  if (record.is_json_module && s->star_name_loc && !s->default_name && s->items.empty()) {
    print("import ");
    printSymbol(s->namespace_ref);
    print(" from ");
    printQuotedUTF8(w_, path, false);
    print(";\n");
    return;
  }
  print("import ");
  bool has_default = s->default_name && s->default_name->ref;
  bool has_items = !s->items.empty();
  bool has_star = s->star_name_loc.has_value();
  if (has_default) {
    printSymbol(*s->default_name->ref);
    // A default import combines with either a clause or a namespace, never both.
    if (has_items) {
      print(", ");
      printImportItems(s->items.slice(), s->is_single_line);
    } else if (has_star) {
      print(", * as ");
      printSymbol(s->namespace_ref);
    }
    print(" from ");
  } else if (has_items) {
    printImportItems(s->items.slice(), s->is_single_line);
    print(" from ");
  } else if (has_star) {
    print("* as ");
    printSymbol(s->namespace_ref);
    print(" from ");
  }
  printQuotedUTF8(w_, path, false);
  print(";\n");
  // A namespace next to a clause needs a statement of its own.
  if (has_items && has_star) {
    printIndent();
    print("import * as ");
    printSymbol(s->namespace_ref);
    print(" from ");
    printQuotedUTF8(w_, path, false);
    print(";\n");
  }
}

// The import of a module that may be CommonJS: its namespace goes through
// __toModule, which evaluates a CommonJS file once and shapes its
// module.exports as an ES module (an ES module passes through). The names
// the statement binds print as members of the result (namespaceAliasOf);
// re-exported ones get a variable as well. A bare import still evaluates it.
void Printer::printWrappedImport(const S::Import* s, std::string_view path) {
  std::string storage;
  Result<std::string_view> safe = fs::PathName::init(path).nonUniqueNameString(storage);
  std::string_view name = safe.ok() ? safe.value() : std::string_view("_");
  std::string_view module = wrapped_->moduleName(name.empty() ? name : name.substr(1));
  Ref to_module = *options_.runtime_imports.__toModule;
  print("import * as ");
  print(module);
  print(" from \"");
  print(path);
  print("\";\n");
  bool binds = (s->default_name && s->default_name->ref) || !s->items.empty() || s->star_name_loc;
  printIndent();
  if (!binds) {
    printSymbol(to_module);
    print('(');
    print(module);
    print(");\n");
    return;
  }
  print("var ");
  printNamespace(s->namespace_ref);
  print(" = ");
  printSymbol(to_module);
  print('(');
  print(module);
  print(");\n");
  auto declare = [&](Ref ref, std::string_view alias) {
    if (!wrapped_->isExported(ref)) return;
    printIndent();
    print("var ");
    printSymbol(ref);
    print(" = ");
    printNamespace(s->namespace_ref);
    printMember(alias);
    print(";\n");
  };
  if (s->default_name && s->default_name->ref) declare(*s->default_name->ref, "default");
  for (const ClauseItem& item : s->items) {
    if (item.name.ref) declare(*item.name.ref, item.alias);
  }
}

bool Printer::isRuntimeImport(const S::Import* s) const {
  if (s->items.size() != 1 || s->default_name || s->star_name_loc || !s->items[0].name.ref) return false;
  Ref ref = *s->items[0].name.ref;
  const js_parser::RuntimeImports& helpers = options_.runtime_imports;
  for (const std::optional<Ref>* helper : {&helpers.__name, &helpers.__toModule, &helpers.__require, &helpers.__commonJS}) {
    if (*helper && helper->value().eql(ref)) return true;
  }
  return false;
}

// The helpers the file imports, defined before anything else runs (the
// imports they replace were hoisted): the runtime's text in a function of
// its own, so that its inner names stay out of the file's scope.
void Printer::printInlineRuntime(std::span<const Part> parts) {
  std::vector<const ClauseItem*> items;
  for (const Part& part : parts) {
    for (const PackedStmt& stmt : part.stmts) {
      const S::Import* s = stmt.getIf<S::Import>();
      if (s != nullptr && isRuntimeImport(s)) items.push_back(&s->items[0]);
    }
  }
  if (items.empty()) return;
  print("var {");
  for (size_t i = 0; i < items.size(); i++) {
    if (i) print(", ");
    print(items[i]->alias);
    std::string_view local = nameOf(*items[i]->name.ref);
    if (local != items[i]->alias) {
      print(": ");
      print(local);
    }
  }
  print("} = (() => {\n");
  print(options_.inline_runtime);
  print("return {");
  for (size_t i = 0; i < items.size(); i++) {
    if (i) print(", ");
    print(items[i]->alias);
  }
  print("};\n})();\n");
}

void Printer::printMember(std::string_view alias) {
  if (isIdentifierUTF8(alias)) {
    print('.');
    print(alias);
  } else {
    print('[');
    printQuotedUTF8(w_, alias, true);
    print(']');
  }
}

void Printer::printExportDefault(const S::ExportDefault* s) {
  printIndentBeforeWord();
  // In the bundle file the value stays, as a statement or declaration of
  // its own; an anonymous function or class becomes an expression.
  bool bare = strip_imports_;
  const Stmt* decl = std::get_if<Stmt>(&s->value);
  bool anonymous = decl != nullptr && ((decl->is<S::Function>() && !decl->as<S::Function>()->func.name) ||
                                       (decl->is<S::Class>() && !decl->as<S::Class>()->class_.class_name));
  if (bare && anonymous) print('(');
  if (!bare) print("export default ");
  if (const Expr* expr = std::get_if<Expr>(&s->value)) {
    if (bare) {
      stmt_start_ = count();
      printExpr(*expr, lv(Level::lowest), 0);
      print(";\n");
      return;
    }
    export_default_start_ = count();
    printExpr(*expr, lv(Level::comma), 0);
    print(";\n");
    return;
  }
  const Stmt& stmt = std::get<Stmt>(s->value);
  if (const S::Function* fn = stmt.getIf<S::Function>()) {
    if (fn->func.flags.is_async) print("async ");
    print("function");
    if (fn->func.flags.is_generator) {
      print("* ");
    } else {
      maybePrintSpace();
    }
    if (fn->func.name) {
      if (!fn->func.name->ref) internalError("Internal error: Expected func to have a name ref\n", stmtText(stmt), "\n");
      printSymbol(*fn->func.name->ref);
    }
    printFunc(fn->func);
    if (bare && anonymous) print(");");
    print('\n');
    return;
  }
  if (const S::Class* cls = stmt.getIf<S::Class>()) {
    if (cls->class_.class_name) {
      if (!cls->class_.class_name->ref)
        internalError("Internal error: Expected class to have a name ref\n", stmtText(stmt), "\n");
      print("class ");
      printSymbol(*cls->class_.class_name->ref);
    } else {
      print("class");
    }
    printClass(cls->class_);
    if (bare && anonymous) print(");");
    print('\n');
    return;
  }
  internalError("Internal error: unexpected export default stmt data ", stmtText(stmt), "\n");
}

void Printer::printStmt(const PackedStmt& stmt) {
  const Stmt::Tag tag = stmt.tag();
  if (tag != Stmt::Tag::s_empty) prefetch::ahead(stmt.data.ptr());
  // Classes and exports may take a blank line before them, and the
  // statement after the imports one after it: one bit test and one compare
  // rule both out, and the kind's printer is entered by a jump.
  if (((kSpacedBefore >> static_cast<unsigned>(tag)) & 1) || prev_stmt_tag_ == Stmt::Tag::s_import) [[unlikely]]
    return printSpacedStmt(stmt);
  kStmtPrinters[static_cast<uint8_t>(tag)](*this, stmt);
}

void Printer::printSpacedStmt(const PackedStmt& stmt) {
  const Stmt::Tag prev = prev_stmt_tag_;
  const Stmt::Tag tag = stmt.tag();
  if ((kSpacedBefore >> static_cast<unsigned>(tag)) & 1) {
    if (tag == Stmt::Tag::s_class && prev != Stmt::Tag::s_empty) print('\n');
    if (isExportTag(tag) && !isExportTag(prev) && prev != Stmt::Tag::s_export_equals && prev != Stmt::Tag::s_empty)
      print('\n');
  }
  kStmtPrinters[static_cast<uint8_t>(tag)](*this, stmt);
  if (prev == Stmt::Tag::s_import && tag != Stmt::Tag::s_import) print('\n');
}

void Printer::printExprStmt(const PackedStmt& stmt) {
  printIndent();
  stmt_start_ = count();
  // A statement of one string would read back as a directive ("use
  // strict" would change the meaning of the code after it).
  Expr value = stmt.as<S::SExpr>()->value;
  const String* str = value.getIf<String>();
  bool wrap = (str != nullptr && !str->prefer_template && bestQuoteCharForString(u16(str->value()), true) != '`') ||
              (names_let_ && startsWithLetIndex(value));
  if (wrap) print('(');
  printExpr(value, lv(Level::lowest), 0);
  if (wrap) print(')');
  print(";\n");
}

void Printer::printReturn(const PackedStmt& stmt) {
  const S::Return* r = stmt.as<S::Return>();
  printIndentBeforeWord();
  print("return");
  if (r->value) {
    print(' ');
    printExpr(*r->value, lv(Level::lowest), 0);
  }
  print(";\n");
}

void Printer::printLocal(const PackedStmt& stmt) {
  const S::Local* local = stmt.as<S::Local>();
  printDeclStmt(local->is_export && !strip_imports_, local->kind, local->decls.slice());
}

void Printer::printFunctionStmt(const PackedStmt& stmt) {
  const G::Fn& fn = stmt.as<S::Function>()->func;
  printIndentBeforeWord();
  if (fn.flags.is_export && !strip_imports_) print("export ");
  if (fn.flags.is_async) print("async ");
  print("function");
  if (fn.flags.is_generator) print("* ");
  if (!fn.name) internalError("Internal error: expected func to have a name\n", stmtText(stmt), "\n");
  if (!fn.name->ref) internalError("Internal error: expected func to have a name ref\n", stmtText(stmt), "\n");
  print(' ');
  printSymbol(*fn.name->ref);
  printFunc(fn);
  print('\n');
}

void Printer::printIfStmt(const PackedStmt& stmt) {
  printIndent();
  printIf(stmt.as<S::If>());
}

// The kinds without a printer of their own.
void Printer::printOtherStmt(const PackedStmt& stmt) {
  const Stmt::Tag tag = stmt.tag();
  switch (tag) {
    case Stmt::Tag::s_block:
      printIndent();
      printBlock(stmt.as<S::Block>()->stmts.slice());
      print('\n');
      break;
    case Stmt::Tag::s_break:
    case Stmt::Tag::s_continue: {
      const std::optional<LocRef>& label =
          tag == Stmt::Tag::s_break ? stmt.as<S::Break>()->label : stmt.as<S::Continue>()->label;
      printIndentBeforeWord();
      print(tag == Stmt::Tag::s_break ? "break" : "continue");
      if (label && label->ref) {
        print(' ');
        printSymbol(*label->ref);
      }
      print(";\n");
      break;
    }
    case Stmt::Tag::s_debugger:
      printIndentBeforeWord();
      print("debugger;\n");
      break;
    case Stmt::Tag::s_empty:
      printIndent();
      print(";\n");
      break;
    case Stmt::Tag::s_throw:
      printIndentBeforeWord();
      print("throw ");
      printExpr(stmt.as<S::Throw>()->value, lv(Level::lowest), 0);
      print(";\n");
      break;
    case Stmt::Tag::s_directive: {
      std::string_view raw = stmt.as<S::Directive>()->raw;
      if (!raw.empty()) {
        // A directive prints as written, escapes included: its meaning hangs
        // on the exact source text. Only the quotes become double ones where
        // the text holds none.
        std::string_view body = raw.substr(1, raw.size() - 2);
        printIndent();
        if (raw[0] == '\'' && body.find('"') == std::string_view::npos) {
          print('"');
          print(body);
          print('"');
        } else {
          print(raw);
        }
        print(";\n");
        break;
      }
      std::u16string_view value = u16(stmt.as<S::Directive>()->value);
      size_t d = 0, s = 0;
      for (char16_t c : value) {
        if (c == '"') d++;
        if (c == '\'') s++;
      }
      char q = d > s ? '\'' : '"';
      printIndent();
      print(q);
      printQuotedUTF16(w_, value, q);
      print(q);
      print(";\n");
      break;
    }
    case Stmt::Tag::s_comment:
      printIndentedComment(stmt.as<S::Comment>()->text);
      break;
    case Stmt::Tag::s_class: {
      const S::Class* cls = stmt.as<S::Class>();
      printIndentBeforeWord();
      if (cls->is_export && !strip_imports_) print("export ");
      print("class ");
      if (cls->class_.class_name && cls->class_.class_name->ref) printSymbol(*cls->class_.class_name->ref);
      printClass(cls->class_);
      print('\n');
      break;
    }
    case Stmt::Tag::s_for: {
      const S::For* f = stmt.as<S::For>();
      printIndentBeforeWord();
      print("for (");
      if (f->init) printForLoopInit(*f->init);
      print(';');
      if (f->test_) printExpr(*f->test_, lv(Level::lowest), 0);
      print("; ");
      if (f->update) printExpr(*f->update, lv(Level::lowest), 0);
      print(')');
      printBody(f->body);
      break;
    }
    case Stmt::Tag::s_for_in: {
      const S::ForIn* f = stmt.as<S::ForIn>();
      printIndentBeforeWord();
      print("for (");
      printForLoopInit(f->init);
      print(" in ");
      printExpr(f->value, lv(Level::lowest), 0);
      print(')');
      printBody(f->body);
      break;
    }
    case Stmt::Tag::s_for_of: {
      const S::ForOf* f = stmt.as<S::ForOf>();
      printIndentBeforeWord();
      print("for");
      if (f->is_await) print(" await");
      print(" (");
      for_of_init_start_ = count();
      // Where the head's first byte is a name, printIdentifierInGeneral
      // prints it (and puts "let" in parentheses).
      w_.slowNextAppend();
      printForLoopInit(f->init);
      print(" of ");
      printExpr(f->value, lv(Level::comma), 0);
      print(')');
      printBody(f->body);
      break;
    }
    case Stmt::Tag::s_while: {
      const S::While* s = stmt.as<S::While>();
      printKeywordHeadAndBody("while (", s->test_, s->body);
      break;
    }
    case Stmt::Tag::s_with: {
      const S::With* s = stmt.as<S::With>();
      printKeywordHeadAndBody("with (", s->value, s->body);
      break;
    }
    case Stmt::Tag::s_do_while: {
      const S::DoWhile* s = stmt.as<S::DoWhile>();
      printIndentBeforeWord();
      print("do");
      if (const S::Block* block = s->body.getIf<S::Block>()) {
        print(' ');
        printBlock(block->stmts.slice());
        print(' ');
      } else {
        print('\n');
        indentMore();
        printStmt(s->body);
        indentLess();
        printIndent();
      }
      print("while (");
      printExpr(s->test_, lv(Level::lowest), 0);
      print(");\n");
      break;
    }
    case Stmt::Tag::s_label: {
      const S::Label* s = stmt.as<S::Label>();
      if (!s->name.ref) internalError("Internal error: expected label to have a name ", stmtText(stmt), "\n");
      printIndentBeforeWord();
      printSymbol(*s->name.ref);
      print(':');
      printBody(s->stmt);
      break;
    }
    case Stmt::Tag::s_switch: {
      const S::Switch* s = stmt.as<S::Switch>();
      printIndentBeforeWord();
      print("switch (");
      printExpr(s->test_, lv(Level::lowest), 0);
      print(") {\n");
      indentMore();
      for (const G::Case& c : s->cases) {
        printIndent();
        if (c.value) {
          print("case ");
          printExpr(*c.value, lv(Level::logical_and), 0);
        } else {
          print("default");
        }
        print(':');
        if (c.body.size() == 1 && c.body[0].is<S::Block>()) {
          print(' ');
          printBlock(c.body[0].as<S::Block>()->stmts.slice());
          print('\n');
        } else {
          print('\n');
          indentMore();
          for (const PackedStmt& b : c.body) printStmt(b);
          indentLess();
        }
      }
      indentLess();
      printIndent();
      print("}\n");
      break;
    }
    case Stmt::Tag::s_try: {
      const S::Try* s = stmt.as<S::Try>();
      printIndentBeforeWord();
      print("try ");
      printBlock(s->body.slice());
      if (s->catch_) {
        print(" catch");
        if (s->catch_->binding) {
          print(" (");
          printBinding(*s->catch_->binding);
          print(')');
        }
        print(' ');
        printBlock(s->catch_->body.slice());
      }
      if (s->finally) {
        print(" finally ");
        printBlock(s->finally->stmts.slice());
      }
      print('\n');
      break;
    }
    case Stmt::Tag::s_import:
      printImport(stmt.as<S::Import>());
      break;
    case Stmt::Tag::s_export_clause: {
      // The bundle file is one module: its modules export nothing of their
      // own (their imports are left out there too).
      if (strip_imports_) break;
      const S::ExportClause* s = stmt.as<S::ExportClause>();
      printIndentBeforeWord();
      print("export ");
      printExportItems(s->items.slice(), s->is_single_line);
      print(";\n");
      break;
    }
    case Stmt::Tag::s_export_from: {
      if (strip_imports_) break;
      const S::ExportFrom* s = stmt.as<S::ExportFrom>();
      printIndentBeforeWord();
      print("export ");
      printExportItems(s->items.slice(), s->is_single_line);
      print(" from ");
      printQuotedUTF8(w_, import_records_[s->import_record_index].path.text, false);
      print(";\n");
      break;
    }
    case Stmt::Tag::s_export_star: {
      if (strip_imports_) break;
      const S::ExportStar* s = stmt.as<S::ExportStar>();
      printIndentBeforeWord();
      print("export * ");
      if (s->alias) {
        print("as ");
        printClauseAlias(s->alias->original_name);
        print(' ');
      }
      print("from ");
      printQuotedUTF8(w_, import_records_[s->import_record_index].path.text, false);
      print(";\n");
      break;
    }
    case Stmt::Tag::s_export_default:
      printExportDefault(stmt.as<S::ExportDefault>());
      break;
    default:
      internalError("Unexpected ", stmtText(stmt), "\n");
  }

  prev_stmt_tag_ = tag;
}

// ---------------------------------------------------------------------------
// Functions and classes.

void Printer::printFnArgs(std::span<const G::Arg> args, bool has_rest_arg) {
  prefetch::ahead(args.data());
  print('(');
  for (size_t i = 0; i < args.size(); i++) {
    if (i) print(", ");
    if (has_rest_arg && i + 1 == args.size()) print("...");
    printBinding(args[i].binding);
    if (args[i].default_) {
      print(" = ");
      printExpr(*args[i].default_, lv(Level::comma), 0);
    }
  }
  print(')');
}

void Printer::printFnBody(const G::Fn& fn) {
  if (fn.body)
    printBlock(fn.body->stmts.slice());
  else
    printBlock({});
}

void Printer::printFunc(const G::Fn& fn) {
  // The body's list comes after the arguments' (see prefetchStmtLists).
  if (fn.body) prefetch::at(fn.body->stmts.ptr);
  printFnArgs(fn.args.slice(), fn.flags.has_rest_arg);
  print(' ');
  printFnBody(fn);
}

void Printer::printClass(const G::Class& cls) {
  if (cls.extends) {
    print(" extends ");
    printExpr(*cls.extends, lv(Level::postfix), 0);
  }
  print(" {\n");
  indentMore();
  std::span<const G::Property> members = cls.properties.slice();
  prefetch::ahead(members.data());
  for (size_t i = 0; i < members.size(); i++) {
    // Two members ahead the method's record is fetched, one ahead (the
    // record at hand by then) its argument and body lists.
    if (i + 2 < members.size()) prefetchMethod(members[i + 2]);
    if (i + 1 < members.size()) prefetchMethodLists(members[i + 1]);
    const G::Property& p = members[i];
    printIndent();
    printProperty(p);
    print(p.value ? "\n" : ";\n");
  }
  indentLess();
  printIndent();
  print('}');
}

void Printer::printInitializer(const Expr& e) {
  print(" = ");
  printExpr(e, lv(Level::comma), 0);
}

// ---------------------------------------------------------------------------
// Expressions.

void Printer::printUnary(const E::Unary* e, int level) {
  const Op::Entry& entry = Op::entry(e->op);
  bool wrap = level >= lv(entry.level);
  if (wrap) print('(');
  if (!Op::isPrefix(e->op)) printExpr(e->value, lv(Level::prefix), 0);
  if (entry.is_keyword) {
    printSpaceBeforeIdentifier();
    print(entry.text);
    print(' ');
  } else {
    printSpaceBeforeOperator(e->op);
    print(entry.text);
    prev_op_ = e->op;
    prev_op_end_ = count();
  }
  if (Op::isPrefix(e->op)) printExpr(e->value, lv(Level::exponentiation), 0);
  if (wrap) print(')');
}

void Printer::enterBinary(const E::Binary* e, int level, uint8_t flags, ChainLink& link) {
  const BinaryOp& op = kBinaryOps[static_cast<size_t>(e->op)];
  bool wrap = level >= op.level || (e->op == Code::in && (flags & kForbidIn));
  if (!wrap && e->left.is<E::Object>() && (count() == stmt_start_ || count() == arrow_expr_start_)) wrap = true;
  if (wrap) {
    print('(');
    flags |= kForbidIn;
  }
  int left_level = op.left_level;
  int right_level = op.right_level;
  if (e->op == Code::power) {
    if (const E::Unary* u = e->left.getIf<E::Unary>()) {
      if (u->op != Code::pre_decrement && u->op != Code::pre_increment && u->op != Code::post_decrement &&
          u->op != Code::post_increment)
        left_level = lv(Level::call);
    } else if (e->left.is<E::Number>() || e->left.tag() == Expr::Tag::e_undefined || e->left.is<E::Await>()) {
      left_level = lv(Level::call);
    }
  }
  if (e->op == Code::nullish) {
    if (const E::Binary* l = e->left.getIf<E::Binary>())
      if (l->op == Code::or_ || l->op == Code::and_) left_level = lv(Level::prefix);
    if (const E::Binary* r = e->right.getIf<E::Binary>())
      if (r->op == Code::or_ || r->op == Code::and_) right_level = lv(Level::prefix);
  }
  link.flags = flags;
  link.right_level = right_level;
  link.wrap = wrap;
  if (e->op == Code::in && e->left.is<E::PrivateIdentifier>()) {
    printSymbol(e->left.as<E::PrivateIdentifier>()->ref);
  } else {
    link.operand = &e->left;
    link.operand_level = left_level;
    link.operand_flags = flags | kForbidIn;
  }
}

void Printer::printBinaryOp(const BinaryOp& op) {
  // " op ": after the space no name can join the operator.
  if (!w_.ensure(sizeof op.spaced)) return;
  w_.printPadded<sizeof op.spaced>(op.spaced, op.len);
  if (op.sets_prev_op) {
    prev_op_ = op.code;
    prev_op_end_ = count() - 1;
  }
}

void Printer::finishBinary(const ChainLink& link) {
  const E::Binary* e = link.expr.as<E::Binary>();
  if (e->op == Code::comma) {
    printSpaceBeforeIdentifier();
    print(',');
    prev_op_ = e->op;
    prev_op_end_ = count();
    print(' ');
  } else {
    printBinaryOp(kBinaryOps[static_cast<size_t>(e->op)]);
  }
  printOperand(e->right, link.right_level, link.flags | kForbidIn);
  if (link.wrap) print(')');
}

void Printer::printNumber(double value, int level) {
  // Most numbers are whole and small. Below 2^32 the bit patterns of the
  // doubles that are not negative (nor -0) are below that of 2^32, and those
  // of NaN and the infinities are above it: one compare admits them all.
  constexpr uint64_t kBitsOf2To32 = 0x41F0000000000000;
  uint64_t bits;
  std::memcpy(&bits, &value, sizeof bits);
  // Like printIdentifier, the common case makes no call, so it needs no
  // saved registers.
  if (bits < kBitsOf2To32 && w_.room(kMaxIntegerText + 1)) {
    const auto whole = static_cast<uint32_t>(static_cast<int64_t>(value));
    if (static_cast<double>(whole) == value) {
      if (needsSpaceBeforeIdentifier()) w_.putUnchecked(' ');
      w_.advance(formatInteger(whole, w_.tail()));
      prev_num_end_ = count();
      return;
    }
  }
  printNumberInGeneral(value, level);
}

void Printer::printNumberInGeneral(double value, int level) {
  if (std::isnan(value)) {
    printSpaceBeforeIdentifier();
    print("NaN");
    return;
  }
  if (std::isinf(value)) {
    if (value > 0) {
      printSpaceBeforeIdentifier();
      print("Infinity");
    } else {
      if (level < lv(Level::prefix)) printSpaceBeforeIdentifier();
      print("(-Infinity)");
    }
    return;
  }
  if (std::signbit(value)) {
    if (level >= lv(Level::prefix)) {
      print("(-");
      printNonNegativeFloat(-value);
      print(')');
    } else {
      printSpaceBeforeOperator(Code::minus);
      print('-');
      printNonNegativeFloat(-value);
      prev_num_end_ = count();
    }
    return;
  }
  printSpaceBeforeIdentifier();
  printNonNegativeFloat(value);
  prev_num_end_ = count();
}

void Printer::enterDot(const E::Dot* e, uint8_t flags, ChainLink& link) {
  bool in_chain = e->optionalChain().has_value();
  bool wrap = in_chain && (flags & kHasNonOptionalChainParent);
  if (wrap) print('(');
  link.wrap = wrap;
  link.operand = &e->target;
  link.operand_level = lv(Level::postfix);
  link.operand_flags = in_chain ? (flags & ~kHasNonOptionalChainParent) : (flags | kHasNonOptionalChainParent);
}

void Printer::finishDot(const ChainLink& link) {
  const E::Dot* e = link.expr.as<E::Dot>();
  if (e->optionalChain() == OptionalChain::start) {
    print('?');
    print('.');
    if (isIdentifierUTF8(e->name)) {
      print(e->name);
    } else {
      print('[');
      printQuotedUTF8(w_, e->name, true);
      print(']');
    }
  } else {
    printMemberName(e->name);
  }
  if (link.wrap) print(')');
}

void Printer::printMemberName(std::string_view name) {
  prefetch::ahead(name.data());
  if (!isIdentifierUTF8(name)) [[unlikely]] {
    print('[');
    printQuotedUTF8(w_, name, true);
    print(']');
    return;
  }
  // A number's digits would take the "." as its fraction.
  if (prev_num_end_ == count()) print(' ');
  // One test of room for the "." and the name.
  if (w_.ensure(name.size() + 1)) w_.printUnchecked('.', name);
}

void Printer::enterIndex(const E::Index* e, uint8_t flags, ChainLink& link) {
  bool in_chain = e->optional_chain.has_value();
  bool wrap = in_chain && (flags & kHasNonOptionalChainParent);
  if (wrap) print('(');
  link.wrap = wrap;
  link.operand = &e->target;
  link.operand_level = lv(Level::postfix);
  link.operand_flags = in_chain ? (flags & ~kHasNonOptionalChainParent) : (flags | kHasNonOptionalChainParent);
}

void Printer::finishIndex(const ChainLink& link) {
  const E::Index* e = link.expr.as<E::Index>();
  bool starts = e->optional_chain == OptionalChain::start;
  if (starts) print("?.");
  if (const E::PrivateIdentifier* priv = e->index.getIf<E::PrivateIdentifier>()) {
    if (!starts) print('.');
    printSymbol(priv->ref);
  } else {
    print('[');
    printExpr(e->index, lv(Level::lowest), 0);
    print(']');
  }
  if (link.wrap) print(')');
}

void Printer::enterCall(const E::Call* e, int level, uint8_t flags, ChainLink& link) {
  // The arguments print after the target.
  prefetch::at(e->args.ptr);
  bool in_chain = e->optional_chain.has_value();
  bool wrap = level >= lv(Level::new_) || (flags & kForbidCall) ||
              ((flags & kHasNonOptionalChainParent) && in_chain);
  bool pure = e->call_unwrappable_if_unused;
  if (pure && level >= lv(Level::postfix)) wrap = true;
  if (wrap) print('(');
  if (pure) {
    bool at_stmt_start = stmt_start_ == count();
    print("/* @__PURE__ */ ");
    if (at_stmt_start) stmt_start_ = count();
  }
  call_target_ = e->target.data.ptr();
  link.wrap = wrap;
  if (e->target.is<E::Identifier>()) {
    link.eval_wrap = printCallTargetName(e, e->target.identifierRef());
    return;
  }
  link.operand = &e->target;
  link.operand_level = lv(Level::postfix);
  link.operand_flags = in_chain ? 0 : kHasNonOptionalChainParent;
}

// A name as the target prints at once: its symbol is looked up once, for
// the eval test and for the name. Whether it went in "(0, ".
bool Printer::printCallTargetName(const E::Call* e, Ref ref) {
  const Symbol* symbol = symbolOf(ref);
  bool eval_wrap = symbol != nullptr && !e->is_direct_eval && isUnboundEval(*symbol);
  if (eval_wrap) print("(0, ");
  printNameOf(symbol, ref);
  return eval_wrap;
}

void Printer::printCallArgs(const E::Call* e) {
  prefetch::ahead(e->args.ptr);
  print('(');
  for (size_t i = 0; i < e->args.size(); i++) {
    if (i) print(", ");
    printOperand(e->args[i], lv(Level::comma), 0);
  }
  print(')');
}

void Printer::finishCall(const ChainLink& link) {
  const E::Call* e = link.expr.as<E::Call>();
  if (link.eval_wrap) print(')');
  if (e->optional_chain == OptionalChain::start) print("?.");
  printCallArgs(e);
  if (link.wrap) print(')');
}

void Printer::printImportIdentifier(const Expr& expr, const E::ImportIdentifier* e) {
  const Symbol* symbol = symbols_.get(e->ref);
  if (symbol == nullptr) {
    printSpaceBeforeIdentifier();
    printSymbol(e->ref);
    return;
  }
  if (symbol->import_item_status == Symbol::ImportItemStatus::missing) {
    print("undefined");
    return;
  }
  const Symbol::NamespaceAlias* namespace_alias = namespaceAliasOf(e->ref);
  if (namespace_alias == nullptr) {
    printSpaceBeforeIdentifier();
    printSymbol(e->ref);
    return;
  }
  bool wrap = e->was_originally_identifier && call_target_ != nullptr && call_target_ == expr.data.ptr();
  if (wrap) print("(0, ");
  printSpaceBeforeIdentifier();
  printNamespace(namespace_alias->namespace_ref);
  printMember(namespace_alias->alias);
  if (wrap) print(')');
}

void Printer::enterTemplate(const E::Template* e, ChainLink& link) {
  if (e->tag) {
    // An optional chain as a tag needs its own parentheses.
    link.operand = &*e->tag;
    link.operand_level = lv(Level::postfix);
    link.operand_flags = kHasNonOptionalChainParent;
  }
}

void Printer::finishTemplate(const E::Template* e) {
  bool tagged = e->tag.has_value();
  print('`');
  // A tagged template's text is its raw source text, kept byte for byte.
  if (tagged) {
    if (!e->head.utf8().empty())
      print(e->head.utf8());
    else
      printQuotedUTF16(w_, u16(e->head.value()), '`');
  } else if (!e->head.isEmpty()) {
    printStringContent(e->head, '`');
  }
  for (const E::TemplatePart& part : e->parts) {
    print("${");
    printExpr(part.value, lv(Level::lowest), 0);
    print('}');
    if (tagged) {
      if (!part.tail.utf8().empty())
        print(part.tail.utf8());
      else
        printQuotedUTF16(w_, u16(part.tail.value()), '`');
    } else if (!part.tail.utf8().empty()) {
      printUTF8StringEscapedQuotes(w_, part.tail.utf8(), '`');
    } else {
      printQuotedUTF16(w_, u16(part.tail.value()), '`');
    }
  }
  print('`');
}

void Printer::printChain(const Expr& e, int level, uint8_t flags) {
  auto enter = [this](const js_ast::Packed<Expr>& at, int at_level, uint8_t at_flags, ChainLink& link) {
    link.expr = at.data;
    switch (at.tag()) {
      case Expr::Tag::e_binary:
        return enterBinary(at.as<E::Binary>(), at_level, at_flags, link);
      case Expr::Tag::e_dot:
        return enterDot(at.as<E::Dot>(), at_flags, link);
      case Expr::Tag::e_index:
        return enterIndex(at.as<E::Index>(), at_flags, link);
      case Expr::Tag::e_call:
        return enterCall(at.as<E::Call>(), at_level, at_flags, link);
      default:
        return enterTemplate(at.as<E::Template>(), link);
    }
  };
  auto finish = [this](const ChainLink& link) {
    switch (link.expr.tag()) {
      case Expr::Tag::e_binary:
        return finishBinary(link);
      case Expr::Tag::e_dot:
        return finishDot(link);
      case Expr::Tag::e_index:
        return finishIndex(link);
      case Expr::Tag::e_call:
        return finishCall(link);
      default:
        return finishTemplate(link.expr.as<E::Template>());
    }
  };

  // Templates come here at any depth; the other kinds past the first links.
  if (chain_recursion_ < kChainRecursion) {
    ChainLink link;
    enter(e, level, flags, link);
    if (link.operand != nullptr) {
      chain_recursion_++;
      printExpr(*link.operand, link.operand_level, link.operand_flags);
      chain_recursion_--;
    }
    finish(link);
    return;
  }

  const size_t base = chain_links_.size();
  // Past the first link, the operands are fields of records.
  const js_ast::Packed<Expr> first = e;
  const js_ast::Packed<Expr>* at = &first;
  for (;;) {
    ChainLink link;
    enter(*at, level, flags, link);
    chain_links_.push_back(link);
    if (link.operand == nullptr) break;
    at = link.operand;
    level = link.operand_level & 0x3F;
    flags = link.operand_flags;
    if (!isChainLink(at->tag())) {
      printExpr(*at, level, flags);
      break;
    }
    prefetch::ahead(at->data.ptr());
  }
  while (chain_links_.size() > base) {
    const ChainLink link = chain_links_.back();
    chain_links_.pop_back();
    finish(link);
  }
}

template <class Node, class Enter, class Finish>
void Printer::printLink(const Expr& e, Enter enter, Finish finish) {
  ChainLink link;
  link.expr = e.data;
  enter(e.as<Node>(), link);
  if (link.operand != nullptr) {
    // The first operand is most often a name: it skips the dispatch.
    if (link.operand->is<E::Identifier>()) {
      printIdentifier(link.operand->identifierRef());
    } else {
      chain_recursion_++;
      printExpr(*link.operand, link.operand_level, link.operand_flags);
      chain_recursion_--;
    }
  }
  finish(link);
}

void Printer::printBinary(const Expr& e, int level, unsigned flags) {
  prefetch::ahead(e.data.ptr());
  if (chain_recursion_ >= kChainRecursion) return printChain(e, level, flags);
  // An operator without rules of its own needs no link record: its levels
  // come from the table and both operands print with "in" forbidden.
  const E::Binary* b = e.as<E::Binary>();
  const BinaryOp& op = kBinaryOps[static_cast<size_t>(b->op)];
  if (!op.special) [[likely]] {
    bool wrap = level >= op.level;
    if (!wrap && b->left.is<E::Object>() && (count() == stmt_start_ || count() == arrow_expr_start_)) wrap = true;
    if (wrap) print('(');
    flags |= kForbidIn;
    if (b->left.is<E::Identifier>()) {
      printIdentifier(b->left.identifierRef());
    } else {
      chain_recursion_++;
      printExpr(b->left, op.left_level, flags);
      chain_recursion_--;
    }
    printBinaryOp(op);
    printOperand(b->right, op.right_level, flags);
    if (wrap) print(')');
    return;
  }
  printLink<E::Binary>(
      e, [&](const E::Binary* b, ChainLink& link) { enterBinary(b, level, flags, link); },
      [&](const ChainLink& link) { finishBinary(link); });
}

// A member of a name or of this outside optional chains (a.b, this.b), the
// most frequent accesses, prints here without a call and so without a
// frame: both texts short enough to copy inline, the member a plain ASCII
// identifier, room for them. After a word no number's digits can take the
// "." as a fraction.
void Printer::printDot(const Expr& e, int level, unsigned flags) {
  const E::Dot* dot = e.as<E::Dot>();
  prefetch::ahead(dot);
  if (!dot->optionalChain()) [[likely]] {
    std::string_view target;
    if (dot->target.is<E::Identifier>()) {
      if (const Symbol* symbol = symbolOf(dot->target.identifierRef())) target = symbol->original_name;
    } else if (dot->target.tag() == Expr::Tag::e_this) {
      target = "this";
    }
    const std::string_view member = dot->name;
    prefetch::ahead(member.data());
    if (!target.empty() && target.size() <= 32 && w_.room(target.size() + member.size() + 2) &&
        isShortASCIIIdentifier(member)) {
      if (needsSpaceBeforeIdentifier()) w_.putUnchecked(' ');
      w_.printUnchecked(target);
      return w_.printUnchecked('.', member);
    }
  }
  printDotInGeneral(e, level, flags);
}

void Printer::printDotInGeneral(const Expr& e, int level, unsigned flags) {
  if (chain_recursion_ >= kChainRecursion) return printChain(e, level, flags);
  // Outside optional chains (the common case) there are no parentheses to
  // decide and the target is known to have a parent outside any chain.
  const E::Dot* dot = e.as<E::Dot>();
  if (!dot->optionalChain()) [[likely]] {
    if (dot->target.is<E::Identifier>()) {
      printIdentifier(dot->target.identifierRef());
    } else {
      chain_recursion_++;
      printExpr(dot->target, lv(Level::postfix), flags | kHasNonOptionalChainParent);
      chain_recursion_--;
    }
    return printMemberName(dot->name);
  }
  printLink<E::Dot>(
      e, [&](const E::Dot* d, ChainLink& link) { enterDot(d, flags, link); },
      [&](const ChainLink& link) { finishDot(link); });
}

void Printer::printIndex(const Expr& e, int level, unsigned flags) {
  prefetch::ahead(e.data.ptr());
  if (chain_recursion_ >= kChainRecursion) return printChain(e, level, flags);
  printLink<E::Index>(
      e, [&](const E::Index* x, ChainLink& link) { enterIndex(x, flags, link); },
      [&](const ChainLink& link) { finishIndex(link); });
}

void Printer::printCall(const Expr& e, int level, unsigned flags) {
  prefetch::ahead(e.data.ptr());
  if (chain_recursion_ >= kChainRecursion) return printChain(e, level, flags);
  // Outside optional chains and without a purity comment (the common case)
  // the target is known to have a parent outside any chain.
  const E::Call* call = e.as<E::Call>();
  if (!call->optional_chain && !call->call_unwrappable_if_unused) [[likely]] {
    prefetch::at(call->args.ptr);
    bool wrap = level >= lv(Level::new_) || (flags & kForbidCall);
    if (wrap) print('(');
    call_target_ = call->target.data.ptr();
    if (call->target.is<E::Identifier>()) {
      if (printCallTargetName(call, call->target.identifierRef())) print(')');
    } else {
      chain_recursion_++;
      printExpr(call->target, lv(Level::postfix), kHasNonOptionalChainParent);
      chain_recursion_--;
    }
    printCallArgs(call);
    if (wrap) print(')');
    return;
  }
  printLink<E::Call>(
      e, [&](const E::Call* c, ChainLink& link) { enterCall(c, level, flags, link); },
      [&](const ChainLink& link) { finishCall(link); });
}

// The common case makes no call but a tail call, so it needs no saved
// registers: a symbol of the table, room for a space and the name (which
// the head of a for-of does not leave, see slowNextAppend).
void Printer::printIdentifier(Ref ref) { printNameOf(symbolOf(ref), ref); }

void Printer::printNameOf(const Symbol* symbol, Ref ref) {
  if (symbol == nullptr) return printIdentifierInGeneral(ref);
  std::string_view name = symbol->original_name;
  if (!w_.room(name.size() + 1)) return printIdentifierInGeneral(ref);
  if (needsSpaceBeforeIdentifier()) w_.putUnchecked(' ');
  // A long name's copy is a library call: made last, it needs no frame here.
  if (name.size() > 16) return w_.printLongUnchecked(name);
  w_.printUnchecked(name);
}

void Printer::printWordValue(std::string_view word) {
  if (!w_.room(word.size() + 1)) {
    printSpaceBeforeIdentifier();
    return print(word);
  }
  if (needsSpaceBeforeIdentifier()) w_.putUnchecked(' ');
  w_.printUnchecked(word);
}

void Printer::printIdentifierInGeneral(Ref ref) {
  std::string_view name = nameOf(ref);
  if (count() == for_of_init_start_ && name == "let") {
    print('(');
    printSpaceBeforeIdentifier();
    print(name);
    print(')');
  } else {
    printSpaceBeforeIdentifier();
    print(name);
  }
}

void Printer::printArray(const Expr& e, int, unsigned) {
  prefetch::ahead(e.data.ptr());
  const E::Array* a = e.as<E::Array>();
  print('[');
  if (!a->items.empty()) {
    prefetch::ahead(a->items.ptr);
    bool single = a->is_single_line;
    if (!single) indentMore();
    printCommaSeparated(a->items, single, [this](const auto& item) { printExpr(item, lv(Level::comma), 0); });
    if (a->items.last().isMissing()) print(',');
    if (!single) {
      endItemLines();
    }
  }
  print(']');
}

void Printer::printNew(const Expr& e, int level, unsigned) {
  prefetch::ahead(e.data.ptr());
  const E::New* n = e.as<E::New>();
  bool pure = n->call_unwrappable_if_unused;
  bool wrap = level >= lv(Level::call) || (pure && level >= lv(Level::postfix));
  if (wrap) print('(');
  if (pure) print("/* @__PURE__ */ ");
  printSpaceBeforeIdentifier();
  print("new ");
  // An optional chain cannot be the target of new without parentheses.
  printExpr(n->target, lv(Level::new_), kForbidCall | kHasNonOptionalChainParent);
  if (!n->args.empty() || level >= lv(Level::postfix)) {
    prefetch::ahead(n->args.ptr);
    print('(');
    for (size_t i = 0; i < n->args.size(); i++) {
      if (i) print(", ");
      printExpr(n->args[i], lv(Level::comma), 0);
    }
    print(')');
  }
  if (wrap) print(')');
}

void Printer::printFunctionExpr(const Expr& e, int, unsigned) {
  prefetch::ahead(e.data.ptr());
  const G::Fn& fn = e.as<E::Function>()->func;
  bool wrap = count() == stmt_start_ || count() == export_default_start_;
  if (wrap) print('(');
  printSpaceBeforeIdentifier();
  if (fn.flags.is_async) print("async ");
  print("function");
  if (fn.flags.is_generator) print("* ");
  if (fn.name) {
    if (!fn.name->ref) internalError("internal error: expected E.Function's name symbol to have a ref\n", "e_function", "\n");
    maybePrintSpace();
    printSymbol(*fn.name->ref);
  }
  printFnArgs(fn.args.slice(), fn.flags.has_rest_arg);
  print(' ');
  printFnBody(fn);
  if (wrap) print(')');
}

void Printer::printArrow(const Expr& e, int level, unsigned) {
  prefetch::ahead(e.data.ptr());
  const E::Arrow* a = e.as<E::Arrow>();
  bool wrap = level >= lv(Level::assign);
  if (wrap) print('(');
  if (a->is_async) {
    printSpaceBeforeIdentifier();
    print("async ");
  }
  printFnArgs(a->args.slice(), a->has_rest_arg);
  print(" => ");
  bool printed = false;
  if (a->prefer_expr && a->body.stmts.size() == 1) {
    if (const S::Return* r = a->body.stmts[0].getIf<S::Return>()) {
      if (r->value) {
        arrow_expr_start_ = count();
        printExpr(*r->value, lv(Level::comma), 0);
        printed = true;
      }
    }
  }
  if (!printed) printBlock(a->body.stmts.slice());
  if (wrap) print(')');
}

void Printer::printObject(const Expr& e, int, unsigned) {
  prefetch::ahead(e.data.ptr());
  const E::Object* o = e.as<E::Object>();
  bool wrap = count() == stmt_start_ || count() == arrow_expr_start_;
  if (wrap) print('(');
  print('{');
  if (!o->properties.empty()) {
    prefetch::ahead(o->properties.ptr);
    bool single = o->is_single_line;
    if (!single) indentMore();
    printCommaSeparated(o->properties, single, [this](const G::Property& p) { printProperty(p); });
    if (single) {
      print(' ');
    } else {
      endItemLines();
    }
  }
  print('}');
  if (wrap) print(')');
}

void Printer::printStringExpr(const Expr& e, int, unsigned) {
  prefetch::ahead(e.data.ptr());
  const String* s = e.as<String>();
  if (s->prefer_template) {
    print('`');
    printStringContent(*s, '`');
    print('`');
  } else {
    // A literal kept as its UTF-8 source text has no UTF-16 value, and an
    // empty text takes double quotes.
    char q = s->value().empty() ? '"' : bestQuoteCharForString(u16(s->value()), true);
    print(q);
    printStringContent(*s, q);
    print(q);
  }
}

void Printer::printConditional(const Expr& e, int level, unsigned flags) {
  prefetch::ahead(e.data.ptr());
  const E::If* i = e.as<E::If>();
  bool wrap = level >= lv(Level::conditional);
  if (wrap) print('(');
  printExpr(i->test_, lv(Level::conditional), flags | kForbidIn);
  print(" ? ");
  printExpr(i->yes, lv(Level::yield), 0);
  print(" : ");
  printExpr(i->no, lv(Level::yield), flags | kForbidIn);
  if (wrap) print(')');
}

void Printer::printOtherExpr(const Expr& e, int level, uint8_t flags) {
  if ((kExprKindsWithRecord >> static_cast<unsigned>(e.tag())) & 1) prefetch::ahead(e.data.ptr());
  switch (e.tag()) {
    case Expr::Tag::e_super:
      printSpaceBeforeIdentifier();
      print("super");
      break;
    case Expr::Tag::e_new_target:
      printSpaceBeforeIdentifier();
      print("new.target");
      break;
    case Expr::Tag::e_import_meta:
      printSpaceBeforeIdentifier();
      print("import.meta");
      break;
    case Expr::Tag::e_import_identifier: printImportIdentifier(e, e.as<E::ImportIdentifier>()); break;
    case Expr::Tag::e_big_int:
      printSpaceBeforeIdentifier();
      print(e.as<E::BigInt>()->value);
      print('n');
      break;
    case Expr::Tag::e_spread:
      print("...");
      printExpr(e.as<E::Spread>()->value, lv(Level::comma), 0);
      break;
    case Expr::Tag::e_template: printChain(e, level, flags); break;
    case Expr::Tag::e_reg_exp:
      if (count() > 0 && w_.lastByte() == '/') print(' ');
      print(e.as<E::RegExp>()->value);
      prev_reg_exp_end_ = count();
      break;
    case Expr::Tag::e_await: {
      bool wrap = level >= lv(Level::prefix);
      if (wrap) print('(');
      printSpaceBeforeIdentifier();
      print("await ");
      printExpr(e.as<E::Await>()->value, lv(Level::exponentiation), 0);
      if (wrap) print(')');
      break;
    }
    case Expr::Tag::e_yield: {
      const E::Yield* y = e.as<E::Yield>();
      bool wrap = level >= lv(Level::assign);
      if (wrap) print('(');
      printSpaceBeforeIdentifier();
      print("yield");
      if (y->value) {
        if (y->is_star) print('*');
        print(' ');
        printExpr(*y->value, lv(Level::yield), 0);
      }
      if (wrap) print(')');
      break;
    }
    case Expr::Tag::e_require_or_require_resolve: {
      const ImportRecord& record = import_records_[e.as<E::RequireOrRequireResolve>()->import_record_index];
      bool wrap = level >= lv(Level::new_) || (flags & kForbidCall);
      if (wrap) print('(');
      printSpaceBeforeIdentifier();
      if (options_.require_resolve_as_url) {
        print("new URL(");
        printQuotedUTF8(w_, record.path.text, true);
        print(", location.origin).href");
      } else {
        printQuotedUTF8(w_, record.path.text, true);
      }
      if (wrap) print(')');
      break;
    }
    case Expr::Tag::e_import: {
      const E::Import* imp = e.as<E::Import>();
      if (imp->import_record_index != E::Import::no_import_record) {
        printRequireOrImportExpr(imp->import_record_index, imp->leading_interior_comments.slice(), level, flags);
        break;
      }
      bool wrap = level >= lv(Level::new_) || (flags & kForbidCall);
      if (wrap) print('(');
      printSpaceBeforeIdentifier();
      print("import(");
      bool comments = !imp->leading_interior_comments.empty();
      if (comments) {
        print('\n');
        indentMore();
        for (const G::Comment& c : imp->leading_interior_comments) printIndentedComment(c.text);
        printIndent();
      }
      printExpr(imp->expr, lv(Level::comma), 0);
      if (comments) {
        print('\n');
        indentLess();
        printIndent();
      }
      print(')');
      if (wrap) print(')');
      break;
    }
    case Expr::Tag::e_class: {
      const G::Class* cls = e.as<G::Class>();
      bool wrap = count() == stmt_start_ || count() == export_default_start_;
      if (wrap) print('(');
      printSpaceBeforeIdentifier();
      print("class");
      if (cls->class_name) {
        if (!cls->class_name->ref) internalError("internal error: expected E.Class's name symbol to have a ref\n", "e_class", "\n");
        print(' ');
        printSymbol(*cls->class_name->ref);
        maybePrintSpace();
      }
      printClass(*cls);
      if (wrap) print(')');
      break;
    }
    case Expr::Tag::e_require:
      printRequireOrImportExpr(e.as<E::Require>()->import_record_index, {}, level, flags);
      break;
    default: break;
  }
}

// ---------------------------------------------------------------------------
// Bindings and properties.

// The common case, a name, needs no saved registers (as in printIdentifier).
void Printer::printBinding(const Binding& b) {
  if (b.tag() != Binding::Tag::b_identifier) return printBindingPattern(b);
  prefetch::ahead(b.data.ptr());
  Ref ref = b.as<B::Identifier>()->ref;
  const Symbol* symbol = symbolOf(ref);
  if (symbol == nullptr) return printSymbolInGeneral(ref);
  // Symbols are made as they are declared, and a declaration prints its
  // name where the source has it: both come in print order.
  prefetch::ahead(symbol);
  std::string_view name = symbol->original_name;
  prefetch::ahead(name.data());
  if (!w_.room(name.size())) return printSymbolInGeneral(ref);
  if (name.size() > 16) return w_.printLongUnchecked(name);
  w_.printUnchecked(name);
}

void Printer::printSymbolInGeneral(Ref ref) { printSymbol(ref); }

void Printer::printBindingPattern(const Binding& b) {
  switch (b.tag()) {
    case Binding::Tag::b_array: {
      const B::Array* a = b.as<B::Array>();
      prefetch::ahead(a);
      print('[');
      if (!a->items.empty()) {
        bool single = a->is_single_line;
        if (!single) indentMore();
        for (size_t i = 0; i < a->items.size(); i++) {
          if (i) print(single ? ", " : ",");
          if (!single) {
            print('\n');
            printIndent();
          }
          if (a->has_spread && i + 1 == a->items.size()) print("...");
          printBinding(a->items[i].binding);
          if (a->items[i].default_value) {
            print(" = ");
            printExpr(*a->items[i].default_value, lv(Level::comma), 0);
          }
        }
        if (a->items.last().binding.tag() == Binding::Tag::b_missing) print(',');
        if (!single) {
          endItemLines();
        }
      }
      print(']');
      break;
    }
    case Binding::Tag::b_object: {
      const B::Object* o = b.as<B::Object>();
      prefetch::ahead(o);
      print('{');
      if (!o->properties.empty()) {
        bool single = o->is_single_line;
        if (!single) indentMore();
        for (size_t i = 0; i < o->properties.size(); i++) {
          const B::Property& p = o->properties[i];
          if (i) print(',');
          if (single) {
            print(' ');
          } else {
            print('\n');
            printIndent();
          }
          if (p.flags.is_spread) {
            print("...");
            printBinding(p.value);
          } else if (p.flags.is_computed) {
            print('[');
            printExpr(p.key, lv(Level::comma), 0);
            print("]: ");
            printBinding(p.value);
          } else {
            const String* key = p.key.getIf<String>();
            bool ident = false;
            if (key != nullptr) {
              ident = !key->utf8().empty() ? isIdentifierUTF8(key->utf8()) : isIdentifierUTF16(u16(key->value()));
            }
            if (ident) {
              printSpaceBeforeIdentifier();
              std::string_view key_utf8 = key->utf8();
              if (!key_utf8.empty())
                print(key_utf8);
              else
                printIdentifierUTF16(w_, u16(key->value()));
              bool shorthand = false;
              if (const B::Identifier* id = p.value.getIf<B::Identifier>()) {
                std::string_view name = nameOf(id->ref);
                shorthand = !key_utf8.empty() ? name == key_utf8 : key->eql(name);
              }
              if (!shorthand) {
                print(": ");
                printBinding(p.value);
              }
            } else {
              printExpr(p.key, lv(Level::lowest), 0);
              print(": ");
              printBinding(p.value);
            }
          }
          if (p.default_value) {
            print(" = ");
            printExpr(*p.default_value, lv(Level::comma), 0);
          }
        }
        if (single) {
          print(' ');
        } else {
          endItemLines();
        }
      }
      print('}');
      break;
    }
    default: break;
  }
}

void Printer::printProperty(const G::Property& p) {
  if (p.kind == G::Property::Kind::spread) {
    print("...");
    if (p.value) printExpr(*p.value, lv(Level::comma), 0);
    return;
  }
  if (p.flags.is_static) print("static ");
  if (p.kind == G::Property::Kind::get) {
    printSpaceBeforeIdentifier();
    print("get ");
  } else if (p.kind == G::Property::Kind::set) {
    printSpaceBeforeIdentifier();
    print("set ");
  }
  const E::Function* method = p.value ? p.value->getIf<E::Function>() : nullptr;
  if (method != nullptr) prefetch::ahead(method);
  if (method != nullptr && p.flags.is_method) {
    if (method->func.flags.is_async) {
      printSpaceBeforeIdentifier();
      print("async");
    }
    if (method->func.flags.is_generator) {
      print('*');
      if (method->func.flags.is_async) print(' ');
    }
  }
  // The key text when it is written as an identifier (for the shorthand test).
  bool key_is_ident = false;
  std::string_view key_utf8;
  const String* key_utf16 = nullptr;
  if (!p.key) {
    // A member without a key prints only its value.
  } else if (p.flags.is_computed) {
    print('[');
    printExpr(*p.key, lv(Level::comma), 0);
    print(']');
  } else if (const E::PrivateIdentifier* priv = p.key->getIf<E::PrivateIdentifier>()) {
    printSymbol(priv->ref);
  } else if (const String* key = p.key->getIf<String>()) {
    if (key->isUTF8()) {
      printSpaceBeforeIdentifier();
      if (isIdentifierUTF8(key->utf8())) {
        print(key->utf8());
        key_is_ident = true;
        key_utf8 = key->utf8();
      } else {
        char q = bestQuoteCharForUTF8(key->utf8(), true);
        if (q == '`') {
          print("[`");
          printUTF8StringEscapedQuotes(w_, key->utf8(), '`');
          print("`]");
        } else {
          print(q);
          printUTF8StringEscapedQuotes(w_, key->utf8(), q);
          print(q);
        }
      }
    } else {
      std::u16string_view text = u16(key->value());
      if (isIdentifierUTF16(text)) {
        printSpaceBeforeIdentifier();
        printIdentifierUTF16(w_, text);
        key_is_ident = true;
        key_utf16 = key;
      } else {
        size_t d = 0, s = 0;
        for (char16_t c : text) {
          if (c == '"') d++;
          if (c == '\'') s++;
        }
        char q = s < d ? '\'' : '"';
        print(q);
        printQuotedUTF16(w_, text, q);
        print(q);
      }
    }
  } else {
    printExpr(*p.key, lv(Level::lowest), 0);
  }

  if (key_is_ident && p.value) {
    Ref ref;
    bool plain = false;
    if (p.value->is<E::Identifier>()) {
      ref = p.value->identifierRef();
      plain = true;
    } else if (const E::ImportIdentifier* imp = p.value->getIf<E::ImportIdentifier>()) {
      const Symbol* symbol = symbols_.get(imp->ref);
      if (symbol != nullptr && namespaceAliasOf(imp->ref) == nullptr &&
          symbol->import_item_status != Symbol::ImportItemStatus::missing) {
        ref = imp->ref;
        plain = true;
      }
    }
    if (plain) {
      std::string_view name = nameOf(ref);
      bool same = key_utf16 != nullptr ? key_utf16->eql(name) : name == key_utf8;
      if (same) {
        if (p.initializer) printInitializer(*p.initializer);
        return;
      }
    }
  }
  if (p.kind != G::Property::Kind::normal && method != nullptr) {
    printFunc(method->func);
    return;
  }
  if (p.value) {
    if (method != nullptr && p.flags.is_method) {
      printFunc(method->func);
      return;
    }
    print(": ");
    printExpr(*p.value, lv(Level::comma), 0);
  }
  if (p.initializer) {
    print(" = ");
    printExpr(*p.initializer, lv(Level::comma), 0);
  }
}

}  // namespace

Status printInto(Writer& writer, const Tree& tree, const Symbol::Map& symbols, const logger::Source& source,
                 const Options& options, bool strip_imports) {
  Printer printer(writer, tree, symbols, source, options, strip_imports);
  Writer& w = printer.writer();
  // Printed code is rarely longer than its source (comments go, layout is
  // compact), so one reservation usually serves the whole file.
  w.reserve(source.contents.size() + source.contents.size() / 8 + 64);
  Status status;
  std::span<const Part> parts = tree.parts;
  if (!options.inline_runtime.empty() && !strip_imports) printer.printInlineRuntime(parts);
  bool wrap = strip_imports && !options.commonjs_wrapper_name.empty();
  if (wrap) w.print("__commonJS(function(module, exports) {\n");
  for (size_t i = 0; i < parts.size(); i++) {
    // Parts are mostly one statement each, with a list of its own, fetched
    // three parts ahead; then the statement lookahead of printBlock.
    if (i + 3 < parts.size()) prefetch::at(parts[i + 3].stmts.ptr);
    if (i + 2 < parts.size() && !parts[i + 2].stmts.empty()) prefetch::stmtLists(parts[i + 2].stmts[0]);
    if (i + 1 < parts.size() && !parts[i + 1].stmts.empty()) printer.prefetchNext(parts[i + 1].stmts[0]);
    for (const PackedStmt& stmt : parts[i].stmts) {
      printer.printStmt(stmt);
      if (w.origErr() != Error::None || w.err() != Error::None) {
        status = w.origErr() != Error::None ? w.origErr() : w.err();
        break;
      }
    }
    if (!status.ok()) break;
  }
  if (wrap && status.ok()) {
    w.print("}, ");
    printQuotedUTF8(w, options.commonjs_wrapper_name, false);
    w.print(");\n");
  }
  w.sync();
  writer = w;
  return status;
}

namespace {
Result<size_t> finish(FileWriterInternal ctx, Writer& writer) {
  writer.sync();
  Buffer& buffer = *ctx.buffer;
  if (buffer.len > 0) TOLVIK_TRY(ctx.write(buffer.view()));
  buffer.len = 0;
  return static_cast<size_t>(writer.written());
}
}  // namespace

Result<size_t> printAst(FileWriterInternal ctx, const Tree& tree, const Symbol::Map& symbols,
                        const logger::Source& source, const Options& options) {
  Writer writer(ctx);
  TOLVIK_TRY(printInto(writer, tree, symbols, source, options, false));
  return finish(ctx, writer);
}

Result<size_t> printCommonJS(FileWriterInternal ctx, const Tree& tree, const Symbol::Map& symbols,
                             const logger::Source& source, const Options& options) {
  Writer writer(ctx);
  TOLVIK_TRY(printInto(writer, tree, symbols, source, options, true));
  writer.print("\n\n");
  if (writer.origErr() != Error::None) return writer.origErr();
  if (writer.err() != Error::None) return writer.err();
  return finish(ctx, writer);
}

}  // namespace tolvik::js_printer
