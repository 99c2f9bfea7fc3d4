/*
 * A text is copied into a heap object together with its log, source and arena, lexed and parsed up
 * to the end of the file, and the resulting statements are turned into one string by a recursive
 * walk. ParsedFile holds the state that parseFile fills and TreeDump reads. TreeDump looks names
 * up through the parser, so the ParsedFile must stay alive until the string is built. dump runs
 * both steps in order, and the short functions at the end fix its two template flags.
 */
#pragma once
// Test support: run the parse pass alone on a text and print the statements
// as a compact tree (kinds, names and symbol links), so that parsing can be
// checked without the printer. Only tests include this header.
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "js_parser/parser.h"

namespace tolvik::js_parser::testing {

struct Flavor {
  bool typescript = false;
  bool jsx = false;
};

// Owns everything one parse needs. The parser is built from the arena, log and source held here,
// and members are destroyed in reverse order of declaration, so the parser goes before them. Keep
// the parser declared below those three.
template <bool TS, bool JSX>
struct ParsedFile {
  js_ast::Arena arena;
  logger::Log log;
  logger::Source source;
  std::string text;
  // Stays null when the lexer cannot start; after later failures it is set, so a non-null parser
  // does not mean that the parse succeeded.
  std::unique_ptr<NewParser<TS, JSX, false>> parser;
  List<Stmt> stmts;
  // Holds the failure of whichever step stopped the parse. It is separate from the log, so check
  // it as well as the messages.
  Error error = Error::None;

  // "error: text" for every message, one per line.
  std::string messages() const {
    // An empty log gives an empty string. Otherwise the last message ends in a newline too, so an
    // expected text must include it.
    std::string out;
    for (const auto& msg : log.msgs) {
      out += logger::kindString(msg.kind);
      out += ": ";
      out += msg.data.text;
      out += "\n";
    }
    return out;
  }
};

// The result is never null: each failure is stored in its error field and the file is returned as
// far as it got. Options come in by value, so the changes made below do not reach the caller.
template <bool TS, bool JSX>
std::unique_ptr<ParsedFile<TS, JSX>> parseFile(std::string_view text, Parser::Options options = {}) {
  // On the heap, so that the addresses of its members stay the same when the owning pointer is
  // returned.
  auto file = std::make_unique<ParsedFile<TS, JSX>>();
  // The source is set from this copy and not from the argument, so the caller's text need not
  // outlive the call.
  file->text = std::string(text);
  // The path is the same for every flavor, TypeScript and JSX included; the template flags select
  // the syntax, not the extension.
  file->source.path = fs::Path::init("test.js");
  file->source.key_path = file->source.path;
  file->source.identifier_name = "test";
  file->source.contents = file->text;
  // Overwrites whatever the caller passed, so that the runtime options agree with the parser type
  // chosen at compile time.
  options.typescript = TS;
  options.jsx.parse = JSX;
  // Starting the lexer can already fail, so its result is checked before it is dereferenced for
  // the parser.
  auto lexer = js_lexer::Lexer::init(file->log, file->source, file->arena);
  if (!lexer.ok()) {
    file->error = lexer.error();
    return file;
  }
  file->parser = std::make_unique<NewParser<TS, JSX, false>>(file->arena, options, file->log, file->source, nullptr,
                                                             *lexer);
  auto& p = *file->parser;
  p.prepareForParse();
  // A first line such as "#!/usr/bin/env node" arrives as a token of its own. It is stepped over
  // before statements are parsed and leaves nothing in the tree.
  if (p.lexer.token == tk::hashbang) {
    Status st = p.lexer.next();
    if (!st.ok()) {
      file->error = st.error();
      return file;
    }
  }
  ParseStatementOptions opts;
  opts.is_module_scope = true;
  // On failure only the error is stored and the statement list stays empty, so no partial tree is
  // handed out.
  auto stmts = p.parseStmtsUpTo(tk::end_of_file, opts);
  if (stmts.ok()) {
    file->stmts = *stmts;
  } else {
    file->error = stmts.error();
  }
  return file;
}

// Prints trees as S-expressions. Names print as written; a name bound to a
// symbol is followed by "#" and the symbol's index.
template <class P>
class TreeDump {
 public:
  explicit TreeDump(const P& parser) : p_(parser) {}

  // Statement and declaration lists come as List or FixedList.
  template <class StmtList>
  std::string stmts(const StmtList& list) {
    // Joins with single spaces and no trailing one: "1;2" gives "1; 2;". An empty list gives an
    // empty string.
    std::string out;
    for (size_t i = 0; i < list.size(); i++) {
      if (i) out += " ";
      out += stmt(list[i]);
    }
    return out;
  }

  // Tells bound names from unbound ones. A ref that is a slice of the source text, or whose source
  // index is max_index, prints as the bare name; otherwise the inner index follows, so x with
  // index 3 prints as "x#3". The null test comes first because there is no name to load for a null
  // ref.
  std::string ref(ast::Ref r) {
    if (r.isNull()) return "null";
    std::string name(p_.loadNameFromRef(r));
    if (!r.isSourceContentsSlice() && r.sourceIndex() != ast::Ref::max_index) name += "#" + std::to_string(r.innerIndex());
    return name;
  }

  // UTF-8 text is copied byte for byte. Otherwise each 16-bit unit from 128 up becomes one "?", so
  // the units 0x61 and 0xE9 print as "a?", and a character stored as a surrogate pair gives two
  // marks. Nothing is escaped: a quote or newline inside the string appears raw.
  std::string str(const js_ast::String& s) {
    if (s.isUTF8()) return "\"" + std::string(s.utf8()) + "\"";
    std::string out = "\"";
    for (uint16_t c : s.value()) out += c < 128 ? static_cast<char>(c) : '?';
    return out + "\"";
  }

  // Patterns nest, so this calls itself for inner patterns and expr for default values and keys.
  std::string binding(Binding b) {
    switch (b.tag()) {
      case BindingTag::b_identifier:
        return ref(b.as<B::Identifier>()->ref);
      case BindingTag::b_missing:
        return "_";
      case BindingTag::b_array: {
        auto* a = b.as<B::Array>();
        std::string out = "[";
        for (size_t i = 0; i < a->items.size(); i++) {
          if (i) out += " ";
          // The spread flag belongs to the whole array pattern and applies to its last item: [a,
          // ...b] prints the dots before b alone.
          if (a->has_spread && i + 1 == a->items.size()) out += "...";
          out += binding(a->items[i].binding);
          if (a->items[i].default_value) out += "=" + expr(*a->items[i].default_value);
        }
        return out + "]";
      }
      case BindingTag::b_object: {
        auto* o = b.as<B::Object>();
        std::string out = "{";
        for (size_t i = 0; i < o->properties.size(); i++) {
          auto& prop = o->properties[i];
          if (i) out += " ";
          // A spread property has no key to show, so only its target is printed and the rest of
          // the loop body is skipped.
          if (prop.flags.is_spread) {
            out += "..." + binding(prop.value);
            continue;
          }
          // Keys are expressions, so a string key prints in quotes, as in {"a":b}, while a
          // computed one gets square brackets around it.
          out += (prop.flags.is_computed ? "[" + expr(prop.key) + "]" : expr(prop.key)) + ":" + binding(prop.value);
          if (prop.default_value) out += "=" + expr(*prop.default_value);
        }
        return out + "}";
      }
      default:
        return "?binding";
    }
  }

  // Shared by function expressions and statements. With no name, parameters or statements the
  // result is "(- () {})".
  std::string fn(const G::Fn& f) {
    std::string out = "(";
    if (f.flags.is_async) out += "async ";
    if (f.flags.is_generator) out += "* ";
    // The name and its ref are both optional; both are tested before the ref is read.
    out += f.name && f.name->ref ? ref(*f.name->ref) : std::string("-");
    out += " (";
    for (size_t i = 0; i < f.args.size(); i++) {
      if (i) out += " ";
      if (f.flags.has_rest_arg && i + 1 == f.args.size()) out += "...";
      // Marks a constructor parameter that also declares a field, as in TypeScript's
      // "constructor(private x)".
      if (f.args[i].is_typescript_ctor_field) out += "field:";
      out += binding(f.args[i].binding);
      if (f.args[i].default_) out += "=" + expr(*f.args[i].default_);
    }
    out += ")";
    // A function without a body prints no braces, which keeps it distinct from one with an empty
    // body, "{}".
    if (f.body) out += " " + body(f.body->stmts);
    return out + ")";
  }

  template <class StmtList>
  std::string body(const StmtList& list) {
    return "{" + stmts(list) + "}";
  }

  // Serves object literals, classes and JSX attributes. A value follows a colon and an initializer
  // an equals sign, and both may be present: key "k", value 1 and initializer 2 print as "k":1=2,
  // with the key in quotes.
  std::string property(const G::Property& prop) {
    std::string out;
    if (prop.kind == G::Property::Kind::spread) return "..." + (prop.value ? expr(*prop.value) : "");
    if (prop.flags.is_static) out += "static ";
    if (prop.kind == G::Property::Kind::get) out += "get ";
    if (prop.kind == G::Property::Kind::set) out += "set ";
    if (prop.key) out += prop.flags.is_computed ? "[" + expr(*prop.key) + "]" : expr(*prop.key);
    if (prop.value) out += ":" + expr(*prop.value);
    if (prop.initializer) out += "=" + expr(*prop.initializer);
    return out;
  }

  // Used for class expressions and declarations alike. An anonymous class with no members prints
  // as "(class - {})".
  std::string cls(const G::Class& c) {
    std::string out = "(class ";
    out += c.class_name && c.class_name->ref ? ref(*c.class_name->ref) : std::string("-");
    if (c.extends) out += " extends " + expr(*c.extends);
    out += " {";
    for (size_t i = 0; i < c.properties.size(); i++) {
      if (i) out += " ";
      out += property(c.properties[i]);
    }
    return out + "})";
  }

  // Returns a mark that goes straight after the operator: nothing outside an optional chain, "?"
  // where it starts and "~" where it continues. With bare names, a?.b.c becomes "(.~ (.? a b) c)".
  std::string chain(const std::optional<js_ast::OptionalChain>& c) {
    if (!c) return "";
    return *c == js_ast::OptionalChain::start ? "?" : "~";
  }

  template <class Items>
  std::string list(const Items& items) {
    // Commas turn into spaces, and a missing element still prints as "_", so the array [1,,2]
    // gives "[1 _ 2]" and positions are kept.
    std::string out;
    for (size_t i = 0; i < items.size(); i++) {
      if (i) out += " ";
      out += expr(items[i]);
    }
    return out;
  }

  // Operators come first and every operation has its own parentheses, so grouping is visible
  // without knowing precedence: 1+2*3 reads "(+ 1 (* 2 3))".
  std::string expr(Expr e) {
    switch (e.tag()) {
      case ExprTag::e_identifier:
        return ref(e.identifier().ref());
      case ExprTag::e_private_identifier:
        return ref(e.as<E::PrivateIdentifier>()->ref);
      case ExprTag::e_string:
        return str(*e.as<E::String>());
      case ExprTag::e_number: {
        double v = e.number();
        if (v == static_cast<double>(static_cast<int64_t>(v))) return std::to_string(static_cast<int64_t>(v));
        return fmt::format("{}", v);
      }
      case ExprTag::e_big_int:
        // The suffix keeps a big integer distinct from a plain number with the same digits.
        return std::string(e.as<E::BigInt>()->value) + "n";
      case ExprTag::e_boolean:
        return e.boolean() ? "true" : "false";
      case ExprTag::e_null:
        return "null";
      case ExprTag::e_undefined:
        return "undefined";
      case ExprTag::e_this:
        return "this";
      case ExprTag::e_super:
        return "super";
      case ExprTag::e_missing:
        return "_";
      case ExprTag::e_new_target:
        return "new.target";
      case ExprTag::e_import_meta:
        return "import.meta";
      case ExprTag::e_reg_exp:
        return std::string(e.as<E::RegExp>()->value);
      case ExprTag::e_unary: {
        auto* u = e.as<E::Unary>();
        std::string op(js_ast::Op::entry(u->op).text);
        // Both forms of ++ and -- share the operator text, so the prefix "post" is what tells x++,
        // "(post++ x)", from ++x, "(++ x)".
        if (u->op == OpCode::post_increment || u->op == OpCode::post_decrement)
          return "(post" + op + " " + expr(u->value) + ")";
        return "(" + op + " " + expr(u->value) + ")";
      }
      case ExprTag::e_binary: {
        auto* b = e.as<E::Binary>();
        return "(" + std::string(js_ast::Op::entry(b->op).text) + " " + expr(b->left) + " " + expr(b->right) + ")";
      }
      case ExprTag::e_if: {
        auto* i = e.as<E::If>();
        return "(? " + expr(i->test_) + " " + expr(i->yes) + " " + expr(i->no) + ")";
      }
      case ExprTag::e_dot: {
        auto* d = e.as<E::Dot>();
        // The member name prints bare here, while an index prints as an expression. So a.b and
        // a["b"] give different trees: "(. a b)" and "([] a "b")".
        return "(." + chain(d->optionalChain()) + " " + expr(d->target) + " " + std::string(d->name) + ")";
      }
      case ExprTag::e_index: {
        auto* i = e.as<E::Index>();
        return "([]" + chain(i->optional_chain) + " " + expr(i->target) + " " + expr(i->index) + ")";
      }
      case ExprTag::e_call: {
        auto* c = e.as<E::Call>();
        std::string out = "(call" + chain(c->optional_chain) + " " + expr(c->target);
        // The test avoids a trailing space: f() prints as "(call f)".
        if (!c->args.empty()) out += " " + list(c->args.slice());
        return out + ")";
      }
      case ExprTag::e_new: {
        auto* n = e.as<E::New>();
        std::string out = "(new " + expr(n->target);
        if (!n->args.empty()) out += " " + list(n->args.slice());
        return out + ")";
      }
      case ExprTag::e_array:
        return "[" + list(e.as<E::Array>()->items.slice()) + "]";
      case ExprTag::e_object: {
        auto* o = e.as<E::Object>();
        std::string out = "{";
        for (size_t i = 0; i < o->properties.size(); i++) {
          if (i) out += " ";
          out += property(o->properties[i]);
        }
        return out + "}";
      }
      case ExprTag::e_spread:
        return "..." + expr(e.as<E::Spread>()->value);
      case ExprTag::e_function:
        return "(function " + fn(e.as<E::Function>()->func) + ")";
      case ExprTag::e_arrow: {
        auto* a = e.as<E::Arrow>();
        // Unlike fn, there is no slot for a name: an arrow with no parameters and an empty body
        // prints as "(arrow () {})".
        std::string out = "(arrow ";
        if (a->is_async) out += "async ";
        out += "(";
        for (size_t i = 0; i < a->args.size(); i++) {
          if (i) out += " ";
          if (a->has_rest_arg && i + 1 == a->args.size()) out += "...";
          out += binding(a->args[i].binding);
          if (a->args[i].default_) out += "=" + expr(*a->args[i].default_);
        }
        return out + ") " + body(a->body.stmts) + ")";
      }
      case ExprTag::e_class:
        return cls(*e.as<G::Class>());
      case ExprTag::e_template: {
        auto* t = e.as<E::Template>();
        std::string out = "(template";
        if (t->tag) out += " tag=" + expr(*t->tag);
        out += " " + str(t->head);
        // Each part is a value followed by the text after it, so values and strings alternate
        // after the head: `a${1}b` prints as (template "a" 1 "b").
        for (auto& part : t->parts) out += " " + expr(part.value) + " " + str(part.tail);
        return out + ")";
      }
      case ExprTag::e_await:
        return "(await " + expr(e.as<E::Await>()->value) + ")";
      case ExprTag::e_yield: {
        auto* y = e.as<E::Yield>();
        return std::string("(yield") + (y->is_star ? "*" : "") + (y->value ? " " + expr(*y->value) : "") + ")";
      }
      case ExprTag::e_import:
        return "(import " + expr(e.as<E::Import>()->expr) + ")";
      case ExprTag::e_jsx_element: {
        auto* j = e.as<E::JSXElement>();
        // An element without a tag is a fragment and prints "<>". The key is stored apart from the
        // properties, so it appears after them wherever it stood in the source; children come
        // last.
        std::string out = "(jsx " + (j->tag ? expr(*j->tag) : std::string("<>"));
        for (auto& prop : j->properties) out += " " + property(prop);
        if (j->key) out += " key=" + expr(*j->key);
        for (auto& child : j->children) out += " " + expr(child);
        return out + ")";
      }
      // Kinds without a case print their tag name after a "?", so a new node kind shows up in the
      // output instead of vanishing.
      default:
        return "?" + std::string(js_ast::tagName(e.tag()));
    }
  }

  template <class DeclList>
  std::string decls(const DeclList& list) {
    // Each declaration brings its own leading space, so the caller appends the result directly
    // after the keyword: with x as symbol 0, "let x = 1" ends up as "(let x#0=1)".
    std::string out;
    for (size_t i = 0; i < list.size(); i++) {
      out += " " + binding(list[i].binding);
      if (list[i].value) out += "=" + expr(*list[i].value);
    }
    return out;
  }

  std::string stmt(Stmt s) {
    switch (s.tag()) {
      case StmtTag::s_expr:
        // The semicolon separates an expression used as a statement from the same expression in
        // value position.
        return expr(s.as<S::SExpr>()->value) + ";";
      case StmtTag::s_directive: {
        std::string_view raw = s.as<S::Directive>()->raw;
        // The raw text includes its quotes, whichever kind they are. They are cut off and double
        // quotes put back: for 'use strict', 12 characters long, substr(1, 10) keeps the inner
        // ten. The raw text must therefore hold at least the two quotes.
        return "\"" + std::string(raw.substr(1, raw.size() - 2)) + "\";";
      }
      case StmtTag::s_empty:
        return ";";
      case StmtTag::s_block:
        return body(s.as<S::Block>()->stmts);
      case StmtTag::s_local: {
        auto* l = s.as<S::Local>();
        const char* kind = l->kind == S::Local::Kind::k_var ? "var" : l->kind == S::Local::Kind::k_let ? "let" : "const";
        return std::string("(") + (l->is_export ? "export " : "") + kind + decls(l->decls) + ")";
      }
      case StmtTag::s_if: {
        auto* i = s.as<S::If>();
        return "(if " + expr(i->test_) + " " + stmt(i->yes) + (i->no ? " " + stmt(*i->no) : "") + ")";
      }
      case StmtTag::s_for: {
        auto* f = s.as<S::For>();
        // Each absent clause prints "-", so the body is always the fourth item: for(;;); gives
        // "(for - - - ;)".
        return "(for " + (f->init ? stmt(*f->init) : "-") + " " + (f->test_ ? expr(*f->test_) : "-") + " " +
               (f->update ? expr(*f->update) : "-") + " " + stmt(f->body) + ")";
      }
      case StmtTag::s_for_in: {
        auto* f = s.as<S::ForIn>();
        return "(for-in " + stmt(f->init) + " " + expr(f->value) + " " + stmt(f->body) + ")";
      }
      case StmtTag::s_for_of: {
        auto* f = s.as<S::ForOf>();
        return std::string("(for-") + (f->is_await ? "await-" : "") + "of " + stmt(f->init) + " " + expr(f->value) +
               " " + stmt(f->body) + ")";
      }
      case StmtTag::s_while: {
        auto* w = s.as<S::While>();
        return "(while " + expr(w->test_) + " " + stmt(w->body) + ")";
      }
      case StmtTag::s_do_while: {
        auto* w = s.as<S::DoWhile>();
        return "(do " + stmt(w->body) + " " + expr(w->test_) + ")";
      }
      case StmtTag::s_with: {
        auto* w = s.as<S::With>();
        return "(with " + expr(w->value) + " " + stmt(w->body) + ")";
      }
      case StmtTag::s_label: {
        auto* l = s.as<S::Label>();
        return "(label " + (l->name.ref ? ref(*l->name.ref) : std::string("?")) + " " + stmt(l->stmt) + ")";
      }
      case StmtTag::s_break:
        // A label that is present must carry a ref, since it is read without a test. It prints
        // through ref, so jumps bound to the same symbol show the same index.
        return "(break" + (s.as<S::Break>()->label ? " " + ref(*s.as<S::Break>()->label->ref) : "") + ")";
      case StmtTag::s_continue:
        return "(continue" + (s.as<S::Continue>()->label ? " " + ref(*s.as<S::Continue>()->label->ref) : "") + ")";
      case StmtTag::s_return:
        return "(return" + (s.as<S::Return>()->value ? " " + expr(*s.as<S::Return>()->value) : "") + ")";
      case StmtTag::s_throw:
        return "(throw " + expr(s.as<S::Throw>()->value) + ")";
      case StmtTag::s_debugger:
        return "(debugger)";
      case StmtTag::s_comment:
        return "(comment " + std::string(s.as<S::Comment>()->text) + ")";
      case StmtTag::s_switch: {
        auto* sw = s.as<S::Switch>();
        std::string out = "(switch " + expr(sw->test_);
        // A case without a value is the default one. Cases keep their stored order, which matters
        // for fall-through.
        for (auto& c : sw->cases) out += " (" + (c.value ? "case " + expr(*c.value) : std::string("default")) + " " + body(c.body) + ")";
        return out + ")";
      }
      case StmtTag::s_try: {
        auto* t = s.as<S::Try>();
        std::string out = "(try " + body(t->body);
        // A catch without a binding prints "-" in its place: try{}catch{} gives "(try {} (catch -
        // {}))".
        if (t->catch_) out += " (catch " + (t->catch_->binding ? binding(*t->catch_->binding) : std::string("-")) + " " + body(t->catch_->body) + ")";
        if (t->finally) out += " (finally " + body(t->finally->stmts) + ")";
        return out + ")";
      }
      case StmtTag::s_function: {
        auto& f = s.as<S::Function>()->func;
        return std::string("(") + (f.flags.is_export ? "export " : "") + "function " + fn(f) + ")";
      }
      case StmtTag::s_class: {
        auto* c = s.as<S::Class>();
        // The export mark wraps the whole class, "(export (class ...))", whereas for functions it
        // goes inside the parentheses, before the keyword.
        return std::string(c->is_export ? "(export " : "") + cls(c->class_) + (c->is_export ? ")" : "");
      }
      case StmtTag::s_import: {
        auto* i = s.as<S::Import>();
        std::string out = "(import #" + std::to_string(i->import_record_index) + " ns=" + ref(i->namespace_ref);
        if (i->default_name) out += " default=" + ref(*i->default_name->ref);
        // Only the location of the star is tested here; the namespace name itself is already
        // printed after "ns=", with or without a star.
        if (i->star_name_loc) out += " star";
        // The imported name is on the left and the local binding on the right, so {a as b} prints
        // "a=" followed by b and any index.
        for (auto& item : i->items) out += " " + std::string(item.alias) + "=" + ref(*item.name.ref);
        return out + ")";
      }
      case StmtTag::s_export_clause: {
        std::string out = "(export-clause";
        // The order is local name, then exported name. The left side goes through ref and can
        // carry an index; the right side is plain text.
        for (auto& item : s.as<S::ExportClause>()->items) out += " " + ref(*item.name.ref) + ">" + std::string(item.alias);
        return out + ")";
      }
      case StmtTag::s_export_from: {
        auto* f = s.as<S::ExportFrom>();
        std::string out = "(export-from #" + std::to_string(f->import_record_index);
        // Both sides are plain text here, so no symbol index is shown for a re-exported name.
        for (auto& item : f->items) out += " " + std::string(item.original_name) + ">" + std::string(item.alias);
        return out + ")";
      }
      case StmtTag::s_export_star: {
        auto* f = s.as<S::ExportStar>();
        return "(export-star #" + std::to_string(f->import_record_index) +
               (f->alias ? " as " + std::string(f->alias->original_name) : "") + ")";
      }
      case StmtTag::s_export_default: {
        auto* d = s.as<S::ExportDefault>();
        // The variant holds either a statement or an expression. A statement goes through stmt and
        // keeps its own form, so the choice the parser made is visible.
        std::string value = std::holds_alternative<Stmt>(d->value) ? stmt(std::get<Stmt>(d->value))
                                                                   : expr(std::get<Expr>(d->value));
        return "(export-default " + ref(*d->default_name.ref) + " " + value + ")";
      }
      case StmtTag::s_export_equals:
        return "(export= " + expr(s.as<S::ExportEquals>()->value) + ")";
      case StmtTag::s_namespace: {
        auto* n = s.as<S::Namespace>();
        // The name and the argument are separate refs and are printed separately, so a test can
        // see that each has its own symbol.
        return std::string("(") + (n->is_export ? "export " : "") + "namespace " + ref(*n->name.ref) + " arg=" +
               ref(n->arg) + " " + body(n->stmts) + ")";
      }
      case StmtTag::s_enum: {
        auto* en = s.as<S::Enum>();
        std::string out = std::string("(") + (en->is_export ? "export " : "") + "enum " + ref(*en->name.ref) +
                          " arg=" + ref(en->arg);
        // A member without a value prints only its quoted name; nothing is computed for it. The
        // members of enum {A, B = 2} print as "A" "B"=2.
        for (auto& v : en->values) out += " " + str(v.name) + (v.value ? "=" + expr(*v.value) : "");
        return out + ")";
      }
      case StmtTag::s_type_script:
        // Prints one fixed mark with no detail, so a test can tell that the statement was seen but
        // not what it held.
        return "(ts)";
      default:
        return "?" + std::string(js_ast::tagName(s.tag()));
    }
  }

 private:
  // Read only by ref, for names; everything else comes from the nodes. A reference does not keep
  // the parser alive.
  const P& p_;
};

// Parses and dumps in one step: the tree, or "<error>" when the parse failed.
template <bool TS, bool JSX>
std::string dump(std::string_view text, std::string* messages = nullptr) {
  auto file = parseFile<TS, JSX>(text);
  // Filled before the error test, so the caller gets the messages whether or not the parse
  // succeeded.
  if (messages) *messages = file->messages();
  // The null test must precede the dereference below. An empty text that parses gives an empty
  // string, which stays distinct from "<error>".
  if (file->error != Error::None || !file->parser) return "<error>";
  TreeDump<NewParser<TS, JSX, false>> d(*file->parser);
  // The string is complete before the file is destroyed at return, so the caller holds nothing
  // that points into the arena.
  return d.stmts(file->stmts);
}

}  // namespace tolvik::js_parser::testing

namespace tolvik::js_parser::testing {

// Short forms for tables of cases.
inline std::string js(std::string_view text, std::string* messages = nullptr) { return dump<false, false>(text, messages); }
// With JSX off, "<T>x" can be read as a type assertion; tsx turns JSX on, where the same opening
// is read as an element. Cases with angle brackets therefore depend on which of the two is called.
inline std::string ts(std::string_view text, std::string* messages = nullptr) { return dump<true, false>(text, messages); }
inline std::string jsx(std::string_view text, std::string* messages = nullptr) { return dump<false, true>(text, messages); }
inline std::string tsx(std::string_view text, std::string* messages = nullptr) { return dump<true, true>(text, messages); }

}  // namespace tolvik::js_parser::testing
