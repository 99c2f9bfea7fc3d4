#pragma once
// How far down the current thread's stack recursion may go: the parser's
// nesting guard stops there, leaving room for the frames that report the
// error and unwind.
#include <cstdint>

namespace tolvik::js_parser::stack {

// The lowest frame address that still leaves that room; 0 when the stack's
// bounds cannot be read (then only the depth limit holds).
uintptr_t lowestSafeFrame();

}  // namespace tolvik::js_parser::stack
