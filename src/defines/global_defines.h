#pragma once
// The built-in list of known global names (plain and dotted), as tables laid
// out when the program is compiled.
#include <cstddef>
#include <string_view>

#include "defines/defines.h"
#include "defines/name_filter.h"

namespace tolvik::defines::builtin {

// identifier() and dots() are declared beside the define table.

// How many plain names and how many distinct last parts the tables hold.
size_t identifierCount();
size_t dotKeyCount();

// The classes of the names each table holds.
const NameFilter& identifierFilter();
const NameFilter& dotFilter();

}  // namespace tolvik::defines::builtin
