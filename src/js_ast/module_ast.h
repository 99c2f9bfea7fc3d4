#pragma once
// js_ast::Ast: the syntax tree of one module as the parser hands it to the
// linker and the printer. Its records (statements, expressions) live in the
// node stores and the parser's arena; the tables below own their memory.
#include <algorithm>
#include <cstdint>
#include <optional>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "allocators/bulk_allocator.h"
#include "import_record/import_record.h"
#include "js_ast/arena_map.h"
#include "js_ast/ordered_index.h"
#include "js_ast/symbols.h"
#include "js_parser/runtime_imports.h"
#include "logger/logger.h"

namespace tolvik::js_ast {

enum class ModuleKind : uint8_t {
  none = 0,
  cjs = 1,  // wrapped in __commonJS
  esm = 2,
};

// A map from ref to value that remembers insertion order.
template <class V>
class RefOrderedMap {
 public:
  struct Entry {
    Ref key;
    V value;
  };
  V* get(Ref key) {
    int64_t at = find(key);
    return at < 0 ? nullptr : &entries_[static_cast<size_t>(at)].value;
  }
  const V* get(Ref key) const { return const_cast<RefOrderedMap*>(this)->get(key); }
  bool contains(Ref key) const { return find(key) >= 0; }
  // The entry for key, value-initialized when new; found tells which.
  V& getOrPut(Ref key, bool* found = nullptr) {
    int64_t at = find(key);
    if (found) *found = at >= 0;
    if (at >= 0) return entries_[static_cast<size_t>(at)].value;
    index_.add(RefKeyHash{}(key), static_cast<uint32_t>(entries_.size()),
               [&](uint32_t i) { return RefKeyHash{}(entries_[i].key); });
    entries_.push_back(Entry{key, V{}});
    return entries_.back().value;
  }
  void put(Ref key, const V& value) { getOrPut(key) = value; }
  // Room for n entries in all, made at once.
  void reserve(size_t n) {
    entries_.reserve(n);
    index_.reserve(static_cast<uint32_t>(entries_.size()), n, [&](uint32_t i) { return RefKeyHash{}(entries_[i].key); });
  }
  size_t count() const { return entries_.size(); }
  bool empty() const { return entries_.empty(); }
  const std::vector<Entry>& entries() const { return entries_; }
  std::vector<Entry>& entries() { return entries_; }
  auto begin() { return entries_.begin(); }
  auto end() { return entries_.end(); }
  auto begin() const { return entries_.begin(); }
  auto end() const { return entries_.end(); }

 private:
  int64_t find(Ref key) const {
    return index_.find(RefKeyHash{}(key), [&](uint32_t i) { return entries_[i].key == key; });
  }

  std::vector<Entry> entries_;
  OrderedIndex index_;
};

// A map from exported alias to the local symbol, in insertion order.
class NamedExports {
 public:
  struct Entry {
    std::string_view alias;
    NamedExport value;
  };
  NamedExport* get(std::string_view alias) {
    int64_t at = find(alias, StringHash{}(alias));
    return at < 0 ? nullptr : &entries_[static_cast<size_t>(at)].value;
  }
  bool contains(std::string_view alias) const { return find(alias, StringHash{}(alias)) >= 0; }
  // False (and nothing changed) when the alias is already there.
  bool putNew(std::string_view alias, NamedExport value) {
    uint64_t hash = StringHash{}(alias);
    if (find(alias, hash) >= 0) return false;
    index_.add(hash, static_cast<uint32_t>(entries_.size()),
               [&](uint32_t i) { return StringHash{}(entries_[i].alias); });
    entries_.push_back(Entry{alias, value});
    return true;
  }
  // Room for n entries in all, made at once.
  void reserve(size_t n) {
    entries_.reserve(n);
    index_.reserve(static_cast<uint32_t>(entries_.size()), n, [&](uint32_t i) { return StringHash{}(entries_[i].alias); });
  }
  size_t count() const { return entries_.size(); }
  bool empty() const { return entries_.empty(); }
  auto begin() const { return entries_.begin(); }
  auto end() const { return entries_.end(); }

 private:
  int64_t find(std::string_view alias, uint64_t hash) const {
    return index_.find(hash, [&](uint32_t i) { return entries_[i].alias == alias; });
  }

  std::vector<Entry> entries_;
  OrderedIndex index_;
};

struct Ast {
  // The text the lexer stepped over (all of it for a parsed file), in the
  // source's memory. The file's line estimate, lineCount(), is its line
  // feeds plus one, counted when asked: no step of a build reads it, and a
  // count at every parse would read the whole file once more.
  std::string_view lexed_text;
  uint32_t lineCount() const {
    return static_cast<uint32_t>(std::count(lexed_text.begin(), lexed_text.end(), '\n')) + 1;
  }
  js_parser::RuntimeImports runtime_imports;
  ModuleKind module_kind = ModuleKind::none;
  std::optional<logger::Range> import_keyword;
  std::optional<logger::Range> export_keyword;
  std::vector<import_record::ImportRecord> import_records;
  std::vector<Part> parts;
  allocators::BulkVector<Symbol> symbols;
  Symbol::NamespaceAliasMap namespace_aliases;  // in the parser's arena
  std::optional<Scope> module_scope;
  // A symbol of the file is named let: only then can a printed statement
  // start with `let [`, which would read back as a declaration.
  bool names_let = true;
  std::optional<Ref> exports_ref;
  std::optional<Ref> module_ref;
  RefOrderedMap<NamedImport> named_imports;
  NamedExports named_exports;
  RefOrderedMap<List<uint32_t>> top_level_symbol_to_parts;  // lists in the parser's arena
  std::vector<uint32_t> export_star_import_records;

  // Link facts, filled by the linker and read by the printer.
  std::vector<uint32_t> externals;  // indices of records that resolved to external modules
  bool imports_runtime = false;     // the file already imports the runtime module
  uint32_t runtime_import_record_index = 0;
  bool needs_runtime = false;
};

}  // namespace tolvik::js_ast
