#pragma once
// js_ast::Ast: the syntax tree of one module as the parser hands it to the
// linker and the printer. Its records (statements, expressions) live in the
// node stores and the parser's arena; the tables below own their memory.
#include <cstdint>
#include <optional>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "allocators/bulk_allocator.h"
#include "import_record/import_record.h"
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
    auto it = index_.find(key.bits());
    return it == index_.end() ? nullptr : &entries_[it->second].value;
  }
  const V* get(Ref key) const { return const_cast<RefOrderedMap*>(this)->get(key); }
  bool contains(Ref key) const { return index_.count(key.bits()) != 0; }
  // The entry for key, value-initialized when new; found tells which.
  V& getOrPut(Ref key, bool* found = nullptr) {
    auto [it, inserted] = index_.try_emplace(key.bits(), entries_.size());
    if (inserted) entries_.push_back(Entry{key, V{}});
    if (found) *found = !inserted;
    return entries_[it->second].value;
  }
  void put(Ref key, const V& value) { getOrPut(key) = value; }
  size_t count() const { return entries_.size(); }
  bool empty() const { return entries_.empty(); }
  const std::vector<Entry>& entries() const { return entries_; }
  std::vector<Entry>& entries() { return entries_; }
  auto begin() { return entries_.begin(); }
  auto end() { return entries_.end(); }
  auto begin() const { return entries_.begin(); }
  auto end() const { return entries_.end(); }

 private:
  std::vector<Entry> entries_;
  std::unordered_map<uint64_t, size_t> index_;
};

// A map from exported alias to the local symbol, in insertion order.
class NamedExports {
 public:
  struct Entry {
    std::string_view alias;
    NamedExport value;
  };
  NamedExport* get(std::string_view alias) {
    auto it = index_.find(alias);
    return it == index_.end() ? nullptr : &entries_[it->second].value;
  }
  bool contains(std::string_view alias) const { return index_.count(alias) != 0; }
  // False (and nothing changed) when the alias is already there.
  bool putNew(std::string_view alias, NamedExport value) {
    auto [it, inserted] = index_.try_emplace(alias, entries_.size());
    if (inserted) entries_.push_back(Entry{alias, value});
    return inserted;
  }
  size_t count() const { return entries_.size(); }
  bool empty() const { return entries_.empty(); }
  auto begin() const { return entries_.begin(); }
  auto end() const { return entries_.end(); }

 private:
  std::vector<Entry> entries_;
  std::unordered_map<std::string_view, size_t> index_;
};

struct Ast {
  uint32_t line_count = 0;
  js_parser::RuntimeImports runtime_imports;
  ModuleKind module_kind = ModuleKind::none;
  std::optional<logger::Range> import_keyword;
  std::optional<logger::Range> export_keyword;
  std::vector<import_record::ImportRecord> import_records;
  std::vector<Part> parts;
  allocators::BulkVector<Symbol> symbols;
  Symbol::NamespaceAliasMap namespace_aliases;  // in the parser's arena
  std::optional<Scope> module_scope;
  std::optional<Ref> exports_ref;
  std::optional<Ref> module_ref;
  RefOrderedMap<NamedImport> named_imports;
  NamedExports named_exports;
  RefOrderedMap<std::vector<uint32_t>> top_level_symbol_to_parts;
  std::vector<uint32_t> export_star_import_records;

  // Link facts, filled by the linker and read by the printer.
  std::vector<uint32_t> externals;  // indices of records that resolved to external modules
  bool imports_runtime = false;     // the file already imports the runtime module
  uint32_t runtime_import_record_index = 0;
  bool needs_runtime = false;
};

}  // namespace tolvik::js_ast
