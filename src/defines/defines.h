#pragma once
// The define table: what the parser's visit pass substitutes for, or knows
// about, a global identifier or a dotted member chain that no declaration
// binds. The built-in list of known global names is a table the compiler
// lays out; each build configuration adds only "NaN", "Infinity" and the
// user's --define pairs, in small maps of its own that are consulted first.
//
// Values live as long as the table: their records sit in the table's own
// arena, never in the per-thread node stores that are reset after each file,
// so every file reads the same values.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string_view>
#include <utility>
#include <vector>

#include "defines/name_filter.h"
#include "global/result.h"
#include "hash_map/hash_map.h"
#include "js_ast/arena.h"
#include "js_ast/nodes.h"
#include "logger/logger.h"
#include "options/loader.h"

namespace tolvik::defines {

struct ParsedDefines;

struct DefineData {
  // The replacement; e_undefined without a record for an entry with no value.
  js_ast::Expr::Data value{js_ast::Expr::Tag::e_undefined, nullptr};
  // Nothing to substitute: a use keeps its name and only the flags apply.
  bool valueless = false;
  // For a replacement that is an identifier: the name as the user wrote it.
  std::optional<std::string_view> identifier_text;
  bool removable_if_unused = false;
  bool call_unwrappable_if_unused = false;

  // Checks the keys (messages in the log, entries kept) and parses the
  // values: an identifier that is not a reserved word becomes an identifier
  // value, anything else is read as strict JSON from a source named
  // "defines.json". A value JSON rejects fails the whole call with the
  // reader's error.
  static Result<ParsedDefines> from_input(const options::StringMap& raw, logger::Log& log);
};

// The user's defines after checking and parsing, with the arena that holds
// their values and texts; Define::init takes both over.
struct ParsedDefines {
  std::vector<std::pair<std::string_view, DefineData>> entries;
  std::unique_ptr<js_ast::Arena> arena;
};

struct DotDefine {
  std::span<const std::string_view> parts;  // at least two; the last is its key
  DefineData data;
};

// The dotted defines that share a last part, in the order in which the visit
// pass tries them.
struct DotList {
  const DotDefine* items = nullptr;
  uint32_t n = 0;

  const DotDefine* begin() const { return items; }
  const DotDefine* end() const { return items + n; }
  size_t size() const { return n; }
  const DotDefine& operator[](size_t i) const { return items[i]; }
  const DotDefine& back() const { return items[n - 1]; }
};

namespace builtin {
// The entry of a known plain name ("undefined" among them), or null.
const DefineData* identifier(std::string_view name);
// The known dotted names that end in `last`, in list order, or null.
const DotList* dots(std::string_view last);
}  // namespace builtin

// Names looked up in the configuration's own entries, then in the built-in
// table: plain names (DefineData) and dotted names by their last part
// (DotList; an own list starts from the built-in list of its key).
template <class V, const V* (*kBuiltin)(std::string_view)>
class DefineTable {
 public:
  const V* get(std::string_view name) const {
    if (own_names_.mayContain(name)) {
      if (const V* own = own_.get(name)) return own;
    }
    return kBuiltin(name);
  }
  uint32_t count() const { return count_; }

 private:
  friend struct Define;
  hash_map::StringHashMap<V> own_;
  NameFilter own_names_;
  uint32_t count_ = 0;
};
using IdentifierDefines = DefineTable<DefineData, builtin::identifier>;
using DotDefines = DefineTable<DotList, builtin::dots>;

struct Define {
  IdentifierDefines identifiers;
  DotDefines dots;
  // Owns user values, their texts, their part lists and the own dot lists.
  std::unique_ptr<js_ast::Arena> arena;

  // The built-in globals, then "undefined", "NaN" and "Infinity", then the
  // user's defines over them.
  static Result<Define> init(std::optional<ParsedDefines> user);

  // The classes of names each table holds, for turning away most names
  // without hashing: the built-in table's classes and those of the
  // configuration's own names, made once by init().
  struct NameFilters {
    NameFilter identifiers;
    NameFilter dots;
  };
  const NameFilters& nameFilters() const { return filters_; }

 private:
  NameFilters filters_;
};

// The identifier rule for define keys and values: ASCII letters, "_" and
// "$" first; then also ASCII digits, U+200C and U+200D.
bool isDefineIdentifier(std::string_view text);
bool isReservedWord(std::string_view text);

}  // namespace tolvik::defines
