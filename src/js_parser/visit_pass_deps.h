#pragma once
// What the visit-pass members of NewParser (visit_pass_members.h, included
// inside the class) need declared before the class.
#include <algorithm>
#include <array>
#include <bit>
#include <map>
#include <memory>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "ast/base.h"
#include "defines/name_filter.h"
#include "hash_map/hash_map.h"
#include "js_ast/js_ast.h"
#include "js_ast/module_ast.h"
#include "js_parser/distinct_names.h"
#include "js_parser/name_bindings.h"
#include "js_parser/side_effects.h"
#include "js_parser/stmt_buffer.h"

namespace tolvik::defines {
struct Define;
struct DefineData;
}  // namespace tolvik::defines
