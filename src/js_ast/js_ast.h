#pragma once
// The syntax tree: include this header for everything in js_ast.
//
// Nodes. Expr, Stmt and Binding are 16-byte values: a location (`loc`) and a
// kind byte packed with a pointer to the kind's record (`data`). Copy them
// freely; copies share the record.
//   Make one:   Expr::alloc(E::Binary{.left = a, .right = b, .op = Op::Code::add}, loc)
//               Stmt::alloc(S::Return{.value = e}, loc)
//               Binding::alloc(arena, B::Identifier{.ref = r}, loc)
//   No record:  Expr::init(Expr::Tag::e_null, loc), Expr::initBoolean(true, loc),
//               Expr{loc, EMissing}, Stmt::empty(loc), Binding::missing(loc)
//   Read one:   switch (expr.tag()) ...; expr.as<E::Call>() (kind known),
//               expr.getIf<E::Call>() (null when another kind); expr.boolean()
// Optional fields are std::optional; "no optional chain" is std::nullopt.
//
// Where records live. Expression and statement records are copied into the
// calling thread's node stores (store.h): identifiers in their own store.
// The stores are emptied with js_ast::resetStores() (or Store::reset() for
// expressions and identifiers and StmtStoreControl::reset() for statements)
// once a file has been printed; no record may be kept across that reset.
// Binding records, lists, scopes and decoded strings come from the parser's
// js_ast::Arena (arena.h) and live as long as it.
//
// Lists. Every list inside a record is a List<T> (list.h): pointer, length and
// capacity over arena memory, never an STL container, so records stay
// trivially destructible. Build one with List<T>::fromVector(arena, scratch),
// List<T>::init(arena, n) or list.append(arena, x); iterate with range-for.
// Maps inside records (Scope::members, Part::symbol_uses) are ArenaMaps.
//
// Names are std::string_view, mostly slices of the source text; UTF-16 text
// is a span of code units (UTF16). Symbol references are ast::Ref (ast/base.h).
// The module tree the parser returns is js_ast::Ast (module_ast.h).
#include "ast/base.h"
#include "js_ast/arena.h"
#include "js_ast/arena_map.h"
#include "js_ast/helpers.h"
#include "js_ast/module_ast.h"
#include "js_ast/list.h"
#include "js_ast/nodes.h"
#include "js_ast/op.h"
#include "js_ast/store.h"
#include "js_ast/symbols.h"
