#pragma once
// The runtime helpers a module uses, each through a symbol of the file. A
// present ref means the file uses that helper.
#include <array>
#include <optional>
#include <string_view>

#include "ast/base.h"

namespace tolvik::js_parser {

struct RuntimeImports {
  std::optional<ast::Ref> __name;
  std::optional<ast::Ref> __toModule;
  std::optional<ast::Ref> __commonJS;
  std::optional<ast::Ref> __require;

  // Every walk over the helpers follows this order, so __require is
  // imported before __commonJS.
  static constexpr std::array<std::string_view, 4> all = {"__name", "__toModule", "__require", "__commonJS"};

  std::optional<ast::Ref>* at(std::string_view name) {
    if (name == "__name") return &__name;
    if (name == "__toModule") return &__toModule;
    if (name == "__require") return &__require;
    if (name == "__commonJS") return &__commonJS;
    return nullptr;
  }
};

}  // namespace tolvik::js_parser
