#pragma once
// The names bound by ES imports that the linker marked wrap_with_to_module
// (the imported file may be CommonJS). Such an import binds a namespace made
// by the runtime's __toModule, and every use of an imported name prints as a
// member of that namespace: it reads module.exports, or an ES module's live
// binding, at the time of use.
#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

#include "import_record/import_record.h"
#include "js_ast/js_ast.h"

namespace tolvik::js_printer {

class WrappedImports {
 public:
  // Null when no record of the file is marked.
  static std::unique_ptr<WrappedImports> collect(std::span<const js_ast::Part> parts,
                                                 std::span<const import_record::ImportRecord> records,
                                                 const js_ast::Symbol::Map& symbols);

  const js_ast::Symbol::NamespaceAlias* alias(ast::Ref ref) const {
    auto found = aliases_.find(ref.bits());
    return found == aliases_.end() ? nullptr : &found->second;
  }
  // Names an export clause re-exports: they need a variable of their own.
  bool isExported(ast::Ref ref) const { return exported_.count(ref.bits()) != 0; }
  // The printed name of a generated namespace, which no other name of the
  // file may take (it is printed only here); absent for other symbols.
  std::optional<std::string_view> namespaceName(ast::Ref ref) const {
    auto found = namespace_names_.find(ref.bits());
    if (found == namespace_names_.end()) return std::nullopt;
    return std::string_view(found->second);
  }
  // A name for the import of the module itself, "{base}_module", made unique
  // within the file by a number.
  std::string_view moduleName(std::string_view base);

 private:
  std::string_view unique(std::string wanted);

  std::unordered_map<uint64_t, js_ast::Symbol::NamespaceAlias> aliases_;
  std::unordered_set<uint64_t> exported_;
  std::unordered_map<uint64_t, std::string> namespace_names_;
  // Every name of the file, and the names chosen here (owned by chosen_).
  std::unordered_set<std::string_view> taken_;
  std::deque<std::string> chosen_;
};

}  // namespace tolvik::js_printer
