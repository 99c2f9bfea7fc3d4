#pragma once
// Symbols, scopes, parts and the small records of imports and exports.
#include <cassert>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "js_ast/arena_map.h"
#include "js_ast/nodes.h"

namespace tolvik::js_ast {

struct Symbol {
  enum class Kind : uint8_t {
    unbound = 0,  // used but never declared in the file
    hoisted = 1,  // var declarations and function parameters
    hoisted_function = 2,
    catch_identifier = 3,
    generator_or_async_function = 4,
    arguments = 5,
    class_ = 6,
    private_field = 7,
    private_method = 8,
    private_get = 9,
    private_set = 10,
    // 11 reserved
    private_static_field = 12,
    private_static_method = 13,
    private_static_get = 14,
    private_static_set = 15,
    // 16 reserved
    label = 17,
    ts_enum = 18,
    ts_namespace = 19,
    import_ = 20,
    constant = 21,  // assigning to it is an error
    other = 22,     // generated and internal symbols
  };

  // Whether an imported name matched an export of the imported module.
  enum class ImportItemStatus : uint8_t {
    none = 0,
    generated = 1,
    missing = 2,  // the import matched no export: it prints as undefined
  };

  // Uses of an import symbol with a namespace alias print as a property
  // access of the namespace symbol (`ns.alias`). Few symbols have one, so
  // the aliases sit in a table beside the symbol list (NamespaceAliasMap).
  struct NamespaceAlias {
    Ref namespace_ref{};
    std::string_view alias{};
  };

  std::string_view original_name{};
  // Another symbol this one stands for (none: null); follow the chain to its
  // end.
  Ref link{};
  uint32_t use_count_estimate = 0;
  Kind kind = Kind::other;
  bool must_not_be_renamed = false;
  ImportItemStatus import_item_status = ImportItemStatus::none;

  static Symbol init(Kind kind, std::string_view original_name) {
    Symbol s{};
    s.kind = kind;
    s.original_name = original_name;
    return s;
  }

  static constexpr bool isKindPrivate(Kind kind) { return kind >= Kind::private_field && kind <= Kind::private_static_set; }
  static constexpr bool isKindHoisted(Kind kind) { return kind == Kind::hoisted || kind == Kind::hoisted_function; }
  static constexpr bool isKindHoistedOrFunction(Kind kind) {
    return isKindHoisted(kind) || kind == Kind::generator_or_async_function;
  }
  static constexpr bool isKindFunction(Kind kind) {
    return kind == Kind::hoisted_function || kind == Kind::generator_or_async_function;
  }

  using NamespaceAliasMap = ArenaMap<Ref, NamespaceAlias, RefKeyHash>;

  // The symbol maps of the sources being printed: one symbol list and one
  // alias table per source, indexed by a ref's source index.
  struct Map {
    std::vector<std::span<Symbol>> symbols_for_source{};
    std::vector<const NamespaceAliasMap*> aliases_for_source{};

    static Map initList(std::span<Symbol> one_source, const NamespaceAliasMap& aliases) {
      Map map{};
      map.symbols_for_source.push_back(one_source);
      map.aliases_for_source.push_back(&aliases);
      return map;
    }
    Symbol* get(Ref ref) const {
      if (ref.isNull() || ref.isSourceContentsSlice()) return nullptr;
      if (ref.sourceIndex() >= symbols_for_source.size()) return nullptr;
      auto list = symbols_for_source[ref.sourceIndex()];
      if (ref.innerIndex() >= list.size()) return nullptr;
      return &list[ref.innerIndex()];
    }
    // The namespace alias of a symbol that get() found, if it has one.
    const NamespaceAlias* namespaceAlias(Ref ref) const {
      const NamespaceAliasMap* aliases = aliases_for_source[ref.sourceIndex()];
      return aliases->empty() ? nullptr : aliases->get(ref);
    }
    // The end of the symbol's link chain.
    Ref follow(Ref ref) const {
      for (size_t guard = 0; guard < 1u << 20; guard++) {
        Symbol* s = get(ref);
        if (s == nullptr || s->link.isNull() || s->link.eql(ref)) return ref;
        ref = s->link;
      }
      return ref;
    }
  };
};

static_assert(sizeof(Symbol) == 32, "the symbol list of a large file is megabytes: keep Symbol small");

std::string_view kindName(Symbol::Kind kind);

// A name declared in a scope. Every member is a symbol of the file whose
// scopes hold it, so it keeps the symbol's index in that file's symbol list
// instead of a whole ref: a large file has a hundred thousand members.
struct Member {
  uint32_t symbol_index = 0;
  Loc loc{};  // of the latest declaration

  // The member for ref, a symbol of the file with the given source index:
  // a symbol of another file would come back as the wrong one.
  static Member of(Ref ref, uint32_t source_index, Loc loc) {
    assert(!ref.isNull() && !ref.isSourceContentsSlice() && ref.sourceIndex() == source_index &&
           "a member is a symbol of its own file");
    (void)source_index;
    return Member{ref.innerIndex(), loc};
  }
  // The ref of the member's symbol, in the file with the given source index.
  Ref ref(uint32_t source_index) const { return Ref::ofSymbol(symbol_index, source_index); }
};
static_assert(sizeof(Member) == 8);

enum class StrictModeKind : uint8_t {
  sloppy_mode = 0,
  explicit_strict_mode = 1,
  implicit_strict_mode_import = 2,
  implicit_strict_mode_export = 3,
  implicit_strict_mode_top_level_await = 4,
  implicit_strict_mode_class = 5,
};

// A member's name, read from its symbol: every member is a symbol of the
// file, declared under the member's name, so a scope keeps no names of its
// own. Made from the file's symbol list as it is at the call (the list may
// move as it grows).
class MemberNames {
 public:
  explicit MemberNames(const Symbol* symbols) : symbols_(symbols) {}
  std::string_view operator()(const Member& member) const { return symbols_[member.symbol_index].original_name; }

 private:
  const Symbol* symbols_;
};

// Names are never taken out of a scope, so its entries carry no removed flag.
// They keep their names' hashes, for the visit pass's bindings (see
// js_parser::NameBindings) and the hoisting of names into outer scopes, and
// no names (MemberNames reads them).
using MemberMap = ArenaMap<std::string_view, Member, StringHash, false, true, MemberNames>;
static_assert(sizeof(MemberMap::Entry) == 12, "a large file has a hundred thousand members: keep the entry small");

// One lexical scope; lives in the parser's arena.
struct Scope {
  enum class Kind : uint8_t {
    block = 0,
    with = 1,
    label = 2,
    class_name = 3,
    class_body = 4,
    entry = 5,  // the module scope
    function_args = 6,
    function_body = 7,
  };

  // Files have tens of thousands of scopes, scattered among the nodes: the
  // record is 48 bytes. What the visit reads of each scope it enters or
  // looks a name up in (parent, members, kind, strict mode and the flags)
  // comes first; the children follow. What few scopes have (a label's
  // symbol, the symbols the parser made for a scope) the parser keeps
  // beside the scopes.
  Scope* parent = nullptr;  // null only for the module scope
  MemberMap members{};      // names declared here
  Kind kind = Kind::block;
  StrictModeKind strict_mode = StrictModeKind::sloppy_mode;
  // One byte of flags.
  bool label_stmt_is_loop : 1 = false;
  bool contains_direct_eval : 1 = false;
  bool forbid_arguments : 1 = false;
  // This block-like scope or one inside it declared a var or function name
  // that hoisting moves up; hoisting visits only these scopes.
  bool has_hoisted_names : 1 = false;
  ShortList<Scope*> children{};  // in creation order

  bool isStrictMode() const { return strict_mode != StrictModeKind::sloppy_mode; }
  // Makes this scope and its whole subtree strict, keeping the first reason
  // of every scope that is strict already (and its subtree as it is).
  void recursiveSetStrictMode(StrictModeKind kind);

  // recursiveSetStrictMode without the walk, for a pass that enters the
  // scopes parents first and reads only the scopes it has entered: the root
  // takes the kind at once (setStrictModeOfSubtree) and every scope below
  // takes its share as it is entered (inheritStrictMode). The implicit kinds
  // are only ever set this way, so a parent holding one means it was reached
  // and a still sloppy child is reached too; an explicit parent stops it.
  void setStrictModeOfSubtree(StrictModeKind kind) {
    if (strict_mode == StrictModeKind::sloppy_mode) strict_mode = kind;
  }
  void inheritStrictMode() {
    if (strict_mode == StrictModeKind::sloppy_mode && parent != nullptr &&
        parent->strict_mode >= StrictModeKind::implicit_strict_mode_import)
      strict_mode = parent->strict_mode;
  }
};

static_assert(sizeof(Scope) == 48, "a large file has tens of thousands of scopes: keep Scope small");
static_assert(sizeof(MemberMap) == 24, "a scope's member map keeps no room or live count");

std::string_view kindName(Scope::Kind kind);

// A declared symbol, and whether it is declared at the part's top level. One
// word: the flag sits in a bit that a ref keeps zero, since a part declares
// most of a file's symbols and the list is live at the file's memory peak.
struct DeclaredSymbol {
  uint64_t word = Ref::none_bits;

  constexpr DeclaredSymbol() = default;
  constexpr DeclaredSymbol(Ref ref, bool is_top_level) : word(ref.bits() | (uint64_t{is_top_level} << 63)) {}

  constexpr Ref ref() const { return Ref::fromBits(word); }
  constexpr bool isTopLevel() const { return (word >> 63) != 0; }
};
static_assert(sizeof(DeclaredSymbol) == 8, "a part's declarations are one word each");

struct Use {
  uint32_t count_estimate = 0;
};

using SymbolUseMap = ArenaMap<Ref, Use, RefKeyHash>;
static_assert(sizeof(SymbolUseMap::Entry) == 12, "a use entry is a ref and a count, its removed flag in the ref's word");

// One top-level statement group of a module.
struct Part {
  List<Stmt> stmts{};
  List<Scope*> scopes{};
  List<uint32_t> import_record_indices{};
  List<DeclaredSymbol> declared_symbols{};
  SymbolUseMap symbol_uses{};
  bool can_be_removed_if_unused = false;
};

struct NamedImport {
  std::optional<std::string_view> alias{};  // absent for a namespace import
  Loc alias_loc{};
  Ref namespace_ref{};
  uint32_t import_record_index = 0;
  bool is_namespace_import = false;
  bool is_exported = false;
};

struct NamedExport {
  Ref ref{};
  Loc alias_loc{};
};

}  // namespace tolvik::js_ast
