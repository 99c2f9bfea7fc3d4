/*
 * Defines the per-thread stores and flags that the header's inline functions work on.
 */
#include "js_ast/store.h"

#include "global/output.h"

namespace tolvik::js_ast::store_detail {

constinit thread_local ExprStore expr_store;
constinit thread_local StmtStore stmt_store;
constinit thread_local bool has_inited = false;
constinit thread_local bool has_inited_stmt = false;
constinit thread_local bool records_since_reset = false;

// Must not return: takeBlock and addBlock use the pointer straight after their null check.
void outOfMemory(size_t bytes) { global::panic("Out of memory: a node store could not grow by {} bytes", bytes); }

}  // namespace tolvik::js_ast::store_detail
