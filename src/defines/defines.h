#pragma once
// The define table: what the parser's visit pass substitutes for, or knows
// about, a global identifier or a dotted member chain that no declaration
// binds. Built once per build configuration from the built-in list of known
// global names and the user's --define pairs.
//
// Values live as long as the table: their records sit in the table's own
// arena, never in the per-thread node stores that are reset after each file,
// so every file reads the same values.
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

struct Define {
  hash_map::StringHashMap<DefineData> identifiers;
  // Keyed by the last part; each list in insertion order, the order in
  // which the visit pass tries them.
  hash_map::StringHashMap<std::vector<DotDefine>> dots;
  // Owns user values, their texts and their part lists.
  std::unique_ptr<js_ast::Arena> arena;

  // The built-in globals, then "undefined", "NaN" and "Infinity", then the
  // user's defines over them.
  static Result<Define> init(std::optional<ParsedDefines> user);

  // The classes of names each table holds, for turning away most names
  // without hashing. Built on first use and again whenever a table's size
  // changed: every file of a run reads the same filters instead of adding
  // some 600 names to fresh ones.
  struct NameFilters {
    NameFilter identifiers;
    NameFilter dots;
  };
  const NameFilters& nameFilters() const;

 private:
  mutable NameFilters filters_;
  mutable uint64_t filters_built_for_ = ~uint64_t{0};
};

// The identifier rule for define keys and values: ASCII letters, "_" and
// "$" first; then also ASCII digits, U+200C and U+200D.
bool isDefineIdentifier(std::string_view text);
bool isReservedWord(std::string_view text);

}  // namespace tolvik::defines
