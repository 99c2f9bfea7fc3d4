// The parser front: setting a parser up on a file, the scan that runs the
// parse pass alone, and the small helpers every part of the parser uses.
#include "js_parser/js_parser.h"

#include "js_lexer/identifier_helpers.h"
#include "js_parser/parser.h"
#include "js_parser/stack_room.h"

namespace tolvik::js_parser {

Parser Parser::init(const Options& options, logger::Log& log, const logger::Source& source,
                    const defines::Define* define, js_ast::Arena& allocator) {
  Parser parser;
  auto lexer = js_lexer::Lexer::init(log, source, allocator);
  if (!lexer.ok()) {
    parser.error = lexer.error();
    return parser;
  }
  parser.options = options;
  parser.lexer = *lexer;
  parser.log = &log;
  parser.source = &source;
  parser.define = define;
  parser.allocator = &allocator;
  parser.error = Error::None;
  return parser;
}

namespace {

template <bool TS, bool JSX>
Status scanWith(Parser& parser, ScanPassResult& result) {
  NewParser<TS, JSX, true> p(*parser.allocator, parser.options, *parser.log, *parser.source, parser.define,
                             parser.lexer);
  p.prepareForParse();
  p.import_records = &result.import_records;
  if (p.lexer.token == tk::hashbang) TOLVIK_TRY(p.lexer.next());
  ParseStatementOptions opts;
  opts.is_module_scope = true;
  auto stmts = p.parseStmtsUpTo(tk::end_of_file, opts);
  TOLVIK_TRY(stmts);
  return {};
}

}  // namespace

Status Parser::scanImports(ScanPassResult& result) {
  if (options.typescript) {
    if (options.jsx.parse) return scanWith<true, true>(*this, result);
    return scanWith<true, false>(*this, result);
  }
  if (options.jsx.parse) return scanWith<false, true>(*this, result);
  return scanWith<false, false>(*this, result);
}

template <bool TS, bool JSX, bool SCAN>
NewParser<TS, JSX, SCAN>::NewParser(js_ast::Arena& allocator_, const Parser::Options& options_, logger::Log& log_,
                                    const logger::Source& source_, const defines::Define* define_,
                                    const js_lexer::Lexer& lexer_)
    : allocator(allocator_), options(options_), log(log_), source(source_), define(define_), lexer(lexer_) {
  scratch = takeSpareStacks();
}

template <bool TS, bool JSX, bool SCAN>
void NewParser<TS, JSX, SCAN>::prepareForParse() {
  clearSymbolNameFilter(source.contents.size());
  module_scope = allocator.template make<Scope>();
  module_scope->kind = ScopeKind::entry;
  current_scope = module_scope;
  // Room for the symbols and scopes of ordinary code up front (a symbol per
  // 100-230 bytes, a scope per 120-380): the symbols sit in bulk pages and
  // the scope order in the arena, where capacity never written can still
  // take memory on a large page. Denser code grows them, and the buffers
  // they outgrow serve later blocks.
  symbols.reserve(source.contents.size() / 96 + 64);
  scope_order = {};
  reserveScopeOrder(source.contents.size() / 128 + 16);
  scope_order.append(allocator, ScopeOrder{Loc{-100}, module_scope});
  // The top level of a module reads await as an expression.
  fn_ctx = FunctionParseContext{};
  fn_ctx.await_mode = KeywordMode::as_expression;
  fn_ctx.is_top_level = true;
}

template <bool TS, bool JSX, bool SCAN>
Range NewParser<TS, JSX, SCAN>::rangeOfIdentifier(Loc loc) const {
  // Positions outside the file (the driver's own declarations sit at -1)
  // are placed at its start.
  if (loc.start < 0) return Range{Loc{0}, 0};
  if (static_cast<size_t>(loc.start) > source.contents.size()) return Range{Loc{0}, 0};
  return js_lexer::rangeOfIdentifier(source, loc);
}

template <bool TS, bool JSX, bool SCAN>
logger::Data NewParser<TS, JSX, SCAN>::noteAt(Range range, std::string text) {
  logger::Data data;
  data.text = std::move(text);
  if (range.loc.start < 0) range = Range{Loc{0}, 0};
  data.location = logger::Location::initOrNil(&source, range.loc);
  if (data.location) data.location->length = static_cast<size_t>(range.len < 0 ? 0 : range.len);
  return data;
}

template <bool TS, bool JSX, bool SCAN>
void NewParser<TS, JSX, SCAN>::addRangeError(Range range, std::string text) {
  if (lexer.lookahead) return;
  (void)log.addRangeError(&source, range, text);
}

template <bool TS, bool JSX, bool SCAN>
js_ast::String NewParser<TS, JSX, SCAN>::currentString() {
  return lexer.toEString();
}

template <bool TS, bool JSX, bool SCAN>
bool NewParser<TS, JSX, SCAN>::tooDeep() {
  const auto frame = reinterpret_cast<uintptr_t>(__builtin_frame_address(0));
  if (depth <= max_nesting_depth && frame >= stack::lowestSafeFrame()) return false;
  reportTooDeep();
  return true;
}

template <bool TS, bool JSX, bool SCAN>
void NewParser<TS, JSX, SCAN>::reportTooDeep() {
  if (lexer.lookahead) return;
  (void)log.addRangeError(&source, tokenRange(), "Maximum nesting depth exceeded");
}

TOLVIK_INSTANTIATE_PARSER

}  // namespace tolvik::js_parser
