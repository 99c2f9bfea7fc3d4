#pragma once
// Syntax-tree nodes: Expr, Stmt and Binding, each a location plus a tagged
// pointer to its kind's record, and the records of every kind.
#include <bit>
#include <cassert>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <span>
#include <string_view>
#include <type_traits>
#include <variant>

#include "ast/base.h"
#include "global/result.h"
#include "js_ast/arena.h"
#include "js_ast/list.h"
#include "js_ast/op.h"
#include "js_ast/packed_view.h"
#include "logger/logger.h"

namespace tolvik::js_ast {

using Ref = ast::Ref;
using Loc = logger::Loc;

// A kind byte and a record pointer in one word: user-space addresses fit in
// 56 bits, so the address sits above the kind byte. The kind is then the
// word's low byte (a byte compare) and the address one shift away. Kinds
// without a record keep their value (the boolean) in the address bits, or
// nothing.
static_assert(sizeof(void*) == 8, "node data packs a kind byte below a 56-bit address");

template <class Tag>
class TaggedData {
 public:
  static constexpr int ptr_shift = 8;
  static constexpr uint64_t ptr_mask = (uint64_t{1} << (64 - ptr_shift)) - 1;

  constexpr TaggedData() = default;
  constexpr TaggedData(Tag tag, std::nullptr_t) : bits_(static_cast<uint8_t>(tag)) {}
  TaggedData(Tag tag, const void* ptr)
      : bits_((uint64_t(reinterpret_cast<uintptr_t>(ptr)) << ptr_shift) | static_cast<uint8_t>(tag)) {
    assert((reinterpret_cast<uintptr_t>(ptr) & ~ptr_mask) == 0 && "record address above 56 bits");
  }
  static constexpr TaggedData withValue(Tag tag, uint64_t value) {
    TaggedData d{};
    d.bits_ = (value << ptr_shift) | static_cast<uint8_t>(tag);
    return d;
  }

  constexpr Tag tag() const { return static_cast<Tag>(static_cast<uint8_t>(bits_)); }
  void* ptr() const { return reinterpret_cast<void*>(static_cast<uintptr_t>(bits_ >> ptr_shift)); }
  constexpr uint64_t value() const { return bits_ >> ptr_shift; }
  template <class T>
  T* as() const {
    return static_cast<T*>(ptr());
  }
  constexpr bool operator==(const TaggedData&) const = default;
  constexpr uint64_t bits() const { return bits_; }
  static constexpr TaggedData fromBits(uint64_t bits) {
    TaggedData d{};
    d.bits_ = bits;
    return d;
  }

 private:
  uint64_t bits_ = 0;
};

// The accessors every node type has: tag(); is<E::Call>() (the kind of that
// record); as<E::Call>() (the record, kind known); getIf<E::Call>() (the
// record, or null for another kind). Records name their kind in `node_tag`.
#define TOLVIK_NODE_ACCESSORS                                 \
  Tag tag() const { return data.tag(); }                      \
  template <class T>                                          \
  bool is() const {                                           \
    return data.tag() == T::node_tag;                         \
  }                                                           \
  template <class T>                                          \
  T* as() const {                                             \
    static_assert(!std::is_same_v<T, E::Number>, "number()"); \
    return data.template as<T>();                             \
  }                                                           \
  template <class T>                                          \
  T* getIf() const {                                          \
    static_assert(!std::is_same_v<T, E::Number>, "number()"); \
    return is<T>() ? data.template as<T>() : nullptr;         \
  }

struct Expr;
struct Stmt;
struct Binding;
template <class Node>
struct Packed;
namespace E {
class Identifier;
struct Number;
}

struct Expr {
  enum class Tag : uint8_t {
    e_array,
    e_unary,
    e_binary,
    e_boolean,
    e_super,
    e_null,
    e_undefined,
    e_new,
    e_function,
    e_new_target,
    e_import_meta,
    e_call,
    e_dot,
    e_index,
    e_arrow,
    e_identifier,
    e_import_identifier,
    e_private_identifier,
    e_jsx_element,
    e_missing,
    e_number,
    e_big_int,
    e_object,
    e_spread,
    e_string,
    e_template_part,
    e_template,
    e_reg_exp,
    e_await,
    e_yield,
    e_if,
    e_require_or_require_resolve,
    e_import,
    e_this,
    e_class,
    e_require,
  };
  static constexpr size_t tag_count = 36;
  using Data = TaggedData<Tag>;

  Loc loc{};
  Data data = Data(Tag::e_missing, nullptr);

  TOLVIK_NODE_ACCESSORS
  bool isMissing() const { return data.tag() == Tag::e_missing; }
  bool boolean() const { return data.value() != 0; }  // e_boolean only
  double number() const;  // e_number only; see E::Number

  // A node of a kind without a record (e_null, e_undefined, e_missing,
  // e_this, e_new_target, e_import_meta).
  static Expr init(Tag tag, Loc loc) { return Expr{loc, Data(tag, nullptr)}; }
  static Expr initBoolean(bool value, Loc loc) { return Expr{loc, Data::withValue(Tag::e_boolean, value ? 1 : 0)}; }
  // A number in the node word, or in a record of the expression store.
  // Defined in store.h.
  static Expr initNumber(double value, Loc loc);
  // An e_identifier's ref and flags, read and written as a value. The write
  // changes this node only (the word may hold them): call it on the node
  // where the tree keeps it, or store the node back. Defined in store.h.
  E::Identifier identifier() const;
  // identifier().ref(), with the flags masked off in each form apart.
  ast::Ref identifierRef() const;
  void setIdentifier(E::Identifier id) &;
  // setIdentifier with a new ref and the flags kept: the visit's binding of
  // every name, a few operations on the node word for most.
  void setIdentifierRef(ast::Ref ref) & { setIdentifierRefBits(ref.bits()); }
  void setIdentifierRefBits(uint64_t ref_bits) &;
  // Copies the record into the calling thread's expression store (the node
  // word alone for most identifiers and numbers) and returns the node.
  // Defined in store.h.
  template <class T>
  static Expr alloc(const T& record, Loc loc);

  // Syntax-tree helpers (helpers.cpp).
  static Expr joinWithComma(Expr a, Expr b);
  static Expr joinAllWithComma(std::span<const Expr> items);
  static Expr joinAllWithComma(std::span<const Packed<Expr>> items);
  static std::optional<Expr> maybeSimplifyNot(Expr expr);
  static bool isBoolean(Expr expr);
};
static_assert(sizeof(Expr) == 16);

// The printed name of a kind ("e_if"), for internal-error messages.
std::string_view tagName(Expr::Tag tag);

struct Stmt {
  enum class Tag : uint8_t {
    s_block,
    s_break,
    s_class,
    s_comment,
    s_continue,
    s_debugger,
    s_directive,
    s_do_while,
    s_empty,
    s_enum,
    s_export_clause,
    s_export_default,
    s_export_equals,
    s_export_from,
    s_export_star,
    s_expr,
    s_for_in,
    s_for_of,
    s_for,
    s_function,
    s_if,
    s_import,
    s_label,
    s_lazy_export,
    s_local,
    s_namespace,
    s_return,
    s_switch,
    s_throw,
    s_try,
    s_type_script,
    s_while,
    s_with,
  };
  static constexpr size_t tag_count = 33;
  using Data = TaggedData<Tag>;

  Loc loc{};
  Data data = Data(Tag::s_empty, nullptr);

  TOLVIK_NODE_ACCESSORS

  static Stmt init(Tag tag, Loc loc) { return Stmt{loc, Data(tag, nullptr)}; }
  static Stmt empty(Loc loc) { return init(Tag::s_empty, loc); }
  // Copies the record into the calling thread's statement store. Defined in store.h.
  template <class T>
  static Stmt alloc(const T& record, Loc loc);
};
static_assert(sizeof(Stmt) == 16);

std::string_view tagName(Stmt::Tag tag);

struct Binding {
  enum class Tag : uint8_t {
    b_identifier,
    b_array,
    b_property,
    b_object,
    b_missing,
  };
  static constexpr size_t tag_count = 5;
  using Data = TaggedData<Tag>;

  Loc loc{};
  Data data = Data(Tag::b_missing, nullptr);

  TOLVIK_NODE_ACCESSORS

  static Binding missing(Loc loc) { return Binding{loc, Data(Tag::b_missing, nullptr)}; }
  // Copies the record into arena memory.
  template <class T>
  static Binding alloc(Arena& arena, const T& record, Loc loc) {
    return Binding{loc, Data(T::node_tag, arena.make<T>(record))};
  }

  // The assignment-target expression equal to this pattern; see helpers.h.
  template <class Wrapper>
  static Expr toExpr(Binding binding, Wrapper& wrapper);
};
static_assert(sizeof(Binding) == 16);

std::string_view tagName(Binding::Tag tag);

// The form of a node inside records: the same word and location in 12 bytes
// instead of 16, the word four-byte aligned, so that nothing pads it. Nodes
// pass and return as Expr, Stmt or Binding (16 bytes, two registers: a 12-byte
// value would go through memory at every call); a field converts to and from
// them, and has their accessors.
template <class Tag>
class __attribute__((packed, aligned(4))) PackedData {
 public:
  constexpr PackedData() = default;
  constexpr PackedData(TaggedData<Tag> data) : bits_(data.bits()) {}
  constexpr operator TaggedData<Tag>() const { return TaggedData<Tag>::fromBits(bits_); }

  constexpr Tag tag() const { return static_cast<Tag>(static_cast<uint8_t>(bits_)); }
  void* ptr() const { return TaggedData<Tag>::fromBits(bits_).ptr(); }
  constexpr uint64_t value() const { return bits_ >> TaggedData<Tag>::ptr_shift; }
  template <class T>
  T* as() const {
    return static_cast<T*>(ptr());
  }
  constexpr bool operator==(const PackedData& other) const { return bits_ == other.bits_; }
  constexpr bool operator==(const TaggedData<Tag>& other) const { return bits_ == other.bits(); }
  constexpr uint64_t bits() const { return bits_; }

 private:
  uint64_t bits_ = 0;
};

template <class Node>
struct Packed {
  using Tag = typename Node::Tag;
  using Data = PackedData<Tag>;

  Loc loc{};
  Data data = Node{}.data;

  constexpr Packed() = default;
  constexpr Packed(const Node& node) : loc(node.loc), data(node.data) {}
  constexpr operator Node() const { return Node{loc, data}; }
  constexpr Node node() const { return Node{loc, data}; }

  TOLVIK_NODE_ACCESSORS
  bool isMissing() const
    requires std::is_same_v<Node, Expr>
  {
    return data.tag() == Tag::e_missing;
  }
  bool boolean() const
    requires std::is_same_v<Node, Expr>
  {
    return data.value() != 0;
  }
  double number() const
    requires std::is_same_v<Node, Expr>
  {
    return node().number();
  }
  // E::Identifier, complete only where this is used.
  auto identifier() const
    requires std::is_same_v<Node, Expr>
  {
    return node().identifier();
  }
  ast::Ref identifierRef() const
    requires std::is_same_v<Node, Expr>
  {
    return node().identifierRef();
  }
};
static_assert(sizeof(Packed<Expr>) == 12 && alignof(Packed<Expr>) == 4);

// Lists of nodes keep them packed as well: 12 bytes an item instead of 16.
template <>
struct ListItem<Expr> {
  using type = Packed<Expr>;
};
template <>
struct ListItem<Stmt> {
  using type = Packed<Stmt>;
};
template <>
struct ListItem<Binding> {
  using type = Packed<Binding>;
};
static_assert(sizeof(ListItem<Stmt>::type) == 12 && sizeof(ListItem<Binding>::type) == 12);

// std::optional of a node in a record's 12 bytes of Packed: absence is a kind
// byte that no node has (nor a Result's error), where std::optional would add
// a flag and pad the field to 16 or 24 bytes. Reads like std::optional.
template <class Node>
class PackedOptional {
 public:
  static constexpr auto none_tag = static_cast<typename Node::Tag>(0xfe);
  static_assert(Node::tag_count < 0xfe);

  constexpr PackedOptional() = default;
  constexpr PackedOptional(std::nullopt_t) {}
  constexpr PackedOptional(const Node& node) : node_(node) {}
  constexpr PackedOptional(const Packed<Node>& node) : node_(node) {}
  constexpr PackedOptional(const std::optional<Node>& node) {
    if (node) node_ = *node;
  }
  constexpr PackedOptional& operator=(std::nullopt_t) {
    reset();
    return *this;
  }
  constexpr PackedOptional& operator=(const Node& node) {
    node_ = node;
    return *this;
  }
  constexpr PackedOptional& operator=(const std::optional<Node>& node) {
    if (node) {
      node_ = *node;
    } else {
      reset();
    }
    return *this;
  }
  constexpr operator std::optional<Node>() const {
    if (!has_value()) return std::nullopt;
    return node_.node();
  }

  constexpr bool has_value() const { return node_.data.tag() != none_tag; }
  constexpr explicit operator bool() const { return has_value(); }
  constexpr void reset() { node_ = Node{Loc{}, typename Node::Data(none_tag, nullptr)}; }

  constexpr Packed<Node>& operator*() { return node_; }
  constexpr const Packed<Node>& operator*() const { return node_; }
  constexpr Packed<Node>* operator->() { return &node_; }
  constexpr const Packed<Node>* operator->() const { return &node_; }
  constexpr Node value() const { return node_.node(); }
  constexpr Node value_or(const Node& fallback) const { return has_value() ? node_.node() : fallback; }

 private:
  Packed<Node> node_ = Node{Loc{}, typename Node::Data(none_tag, nullptr)};
};
static_assert(sizeof(PackedOptional<Expr>) == 12);

// A Result of a node keeps its error in a kind byte that no node has, so it
// is no bigger than the node and returns in registers.
template <class Node>
struct NodeErrorNiche {
  static constexpr bool available = true;
  static constexpr auto error_tag = static_cast<typename Node::Tag>(0xff);
  static_assert(Node::tag_count < 0xff);
  static Node make(Error e) { return Node{Loc{static_cast<int32_t>(e)}, typename Node::Data(error_tag, nullptr)}; }
  static bool isError(const Node& node) { return node.data.tag() == error_tag; }
  static Error error(const Node& node) { return static_cast<Error>(node.loc.start); }
};

// The constant node data: a node is one of these plus a location.
inline constexpr Stmt::Data SEmpty{Stmt::Tag::s_empty, nullptr};
inline constexpr Expr::Data EMissing{Expr::Tag::e_missing, nullptr};
inline constexpr Binding::Data BMissing{Binding::Tag::b_missing, nullptr};
inline constexpr Expr::Data This{Expr::Tag::e_this, nullptr};
inline constexpr Expr::Data nullValueExpr{Expr::Tag::e_null, nullptr};

// UTF-16 code units of a decoded literal.
using UTF16 = std::span<const uint16_t>;

// The value of a string literal, a template part or a directive: the source
// text when the literal needed no decoding (utf8()), else its UTF-16 code
// units (value()). One address and length serve both forms, with a flag
// saying which: 16 bytes where a span beside a string_view took 40, in the
// record of every string literal.
struct String {
  static constexpr Expr::Tag node_tag = Expr::Tag::e_string;

  static String init(std::string_view utf8) {
    String s;
    s.setText(utf8.data(), utf8.size(), false);
    return s;
  }
  // No code units are an empty text in either form; it is kept as UTF-8.
  static String initUTF16(UTF16 value) {
    String s;
    s.setText(value.data(), value.size(), !value.empty());
    return s;
  }

  bool isUTF8() const { return !is_utf16_; }
  bool isEmpty() const { return len_ == 0; }
  // The text held as UTF-8; empty when the string is held as UTF-16.
  std::string_view utf8() const {
    return is_utf16_ ? std::string_view{} : std::string_view(static_cast<const char*>(data_), len_);
  }
  // The code units held as UTF-16; empty when the string is held as UTF-8.
  UTF16 value() const { return is_utf16_ ? UTF16(static_cast<const uint16_t*>(data_), len_) : UTF16{}; }
  // The text as UTF-8: utf8() itself, or a conversion into arena memory.
  std::string_view string(Arena& arena) const;
  // Equal to the fixed text, whichever form the string is held in.
  bool eql(std::string_view text) const;

 private:
  void setText(const void* data, size_t len, bool is_utf16) {
    assert(len <= UINT32_MAX && "literal longer than a string record holds");
    data_ = data;
    len_ = static_cast<uint32_t>(len);
    is_utf16_ = is_utf16;
  }

  // Four-byte aligned, so that the record packs beside nodes in 16 bytes.
  typedef const void* Chars __attribute__((aligned(4)));
  Chars data_ = nullptr;
  uint32_t len_ = 0;  // bytes of UTF-8 or UTF-16 code units
  bool is_utf16_ = false;

 public:
  // A template without substitutions is printed back as a template.
  bool prefer_template = false;
};
static_assert(sizeof(String) == 16 && alignof(String) == 4);

struct LocRef {
  Loc loc{};
  std::optional<Ref> ref{};
};

// Absent (std::nullopt) means the access is not part of an optional chain.
enum class OptionalChain : uint8_t {
  start,         // this access is written with "?."
  continuation,  // this access continues a chain that started earlier
};

// One byte: every object property and class member keeps these.
struct PropertyFlags {
  bool is_computed : 1 = false;
  bool is_method : 1 = false;
  bool is_static : 1 = false;
  bool was_shorthand : 1 = false;
  bool is_spread : 1 = false;
};
static_assert(sizeof(PropertyFlags) == 1);

struct ClauseItem {
  std::string_view alias{};
  Loc alias_loc{};
  LocRef name{};
  std::string_view original_name{};
};

namespace G {

struct Comment {
  Loc loc{};
  std::string_view text{};
};

struct Decl {
  Packed<Binding> binding{};
  PackedOptional<Expr> value{};
};

// The TypeScript decorators of a parameter or class member. Few items have
// any, so the lists sit in a table of the parser and an item keeps the
// number of its list there (none: 0), where a list would take 16 bytes.
using DecoratorsNumber = uint32_t;

struct Arg {
  Packed<Binding> binding{};
  PackedOptional<Expr> default_{};
  // Fewer decorator lists than bytes of source, which is below 2^31 bytes.
  DecoratorsNumber ts_decorators : 31 = 0;
  bool is_typescript_ctor_field : 1 = false;
};
// Parameter lists of a large file are a megabyte: 28 bytes, no padding.
static_assert(sizeof(Arg) == 28);

struct FnBody {
  Loc loc{};
  List<Stmt> stmts{};
};

struct FnFlags {
  bool is_async = false;
  bool is_generator = false;
  bool has_rest_arg = false;
  bool has_if_scope = false;
  bool is_forward_declaration = false;
  bool is_unique_formal_parameters = false;
  bool is_export = false;
};

struct Fn {
  std::optional<LocRef> name{};
  Loc open_parens_loc{};
  List<Arg> args{};
  std::optional<FnBody> body{};
  std::optional<Ref> arguments_ref{};
  FnFlags flags{};
};

struct Property {
  enum class Kind : uint8_t { normal, get, set, spread };

  PackedOptional<Expr> key{};
  PackedOptional<Expr> value{};
  // A default written with "=" after a shorthand key, or a class field's value.
  PackedOptional<Expr> initializer{};
  Kind kind = Kind::normal;
  PropertyFlags flags{};
  DecoratorsNumber ts_decorators = 0;  // see G::Arg
};
// Property lists of a large file are a megabyte: 44 bytes.
static_assert(sizeof(Property) == 44);

struct Class {
  static constexpr Expr::Tag node_tag = Expr::Tag::e_class;

  logger::Range class_keyword{};
  List<Expr> ts_decorators{};
  std::optional<LocRef> class_name{};
  PackedOptional<Expr> extends{};
  Loc body_loc{};
  List<Property> properties{};
};

struct Case {
  PackedOptional<Expr> value{};  // absent for `default`
  List<Stmt> body{};
};

struct Catch {
  Loc loc{};
  PackedOptional<Binding> binding{};
  List<Stmt> body{};
};

struct Finally {
  Loc loc{};
  List<Stmt> stmts{};
};

}  // namespace G

namespace E {

struct Array {
  static constexpr Expr::Tag node_tag = Expr::Tag::e_array;
  List<Expr> items{};  // holes are e_missing
  std::optional<Loc> comma_after_spread{};
  bool is_single_line = false;
  bool is_parenthesized = false;
};

struct Unary {
  static constexpr Expr::Tag node_tag = Expr::Tag::e_unary;
  Op::Code op{};
  Packed<Expr> value{};
};

struct Binary {
  static constexpr Expr::Tag node_tag = Expr::Tag::e_binary;
  Packed<Expr> left{};
  Packed<Expr> right{};
  Op::Code op{};
  // Written in parentheses: `[(a = 1)] = b` is not a pattern with a default.
  bool is_parenthesized = false;
};

// e_boolean keeps its value in the node; Expr::alloc(E::Boolean{v}, loc) is
// the same as Expr::initBoolean(v, loc).
struct Boolean {
  static constexpr Expr::Tag node_tag = Expr::Tag::e_boolean;
  bool value = false;
};

struct Super {
  static constexpr Expr::Tag node_tag = Expr::Tag::e_super;
};

struct New {
  static constexpr Expr::Tag node_tag = Expr::Tag::e_new;
  Packed<Expr> target{};
  FixedList<Expr> args{};
  // An unused new-expression may be reduced to its arguments.
  bool call_unwrappable_if_unused = false;
};

struct Function {
  static constexpr Expr::Tag node_tag = Expr::Tag::e_function;
  G::Fn func{};
};

struct Call {
  static constexpr Expr::Tag node_tag = Expr::Tag::e_call;
  Packed<Expr> target{};
  FixedList<Expr> args{};
  std::optional<OptionalChain> optional_chain{};
  bool is_direct_eval = false;
  bool call_unwrappable_if_unused = false;
};
// The most frequent record after identifiers: 28 bytes, no padding.
static_assert(sizeof(Call) == 28);

struct Dot {
  static constexpr Expr::Tag node_tag = Expr::Tag::e_dot;
  Packed<Expr> target{};
  // The name, with the access's flags in its spare byte (read and written
  // through the accessors below).
  FlaggedView name{};
  Loc name_loc{};

  std::optional<OptionalChain> optionalChain() const {
    const uint8_t chain = name.byte() & chain_bits;
    if (chain == 0) return std::nullopt;
    return static_cast<OptionalChain>(chain - 1);
  }
  void setOptionalChain(std::optional<OptionalChain> chain) {
    const uint8_t bits = chain ? static_cast<uint8_t>(*chain) + 1 : 0;
    name.setByte(static_cast<uint8_t>((name.byte() & ~chain_bits) | bits));
  }
  // A property read without side effects (a define's `removable`).
  bool removableIfUnused() const { return name.byte() & removable_bit; }
  void setRemovableIfUnused(bool on) { setFlag(removable_bit, on); }
  // A call of this property may be dropped when its value is unused.
  bool callUnwrappableIfUnused() const { return name.byte() & unwrappable_bit; }
  void setCallUnwrappableIfUnused(bool on) { setFlag(unwrappable_bit, on); }

 private:
  static constexpr uint8_t chain_bits = 3;  // 0 none, else OptionalChain + 1
  static constexpr uint8_t removable_bit = 4;
  static constexpr uint8_t unwrappable_bit = 8;
  void setFlag(uint8_t bit, bool on) {
    name.setByte(static_cast<uint8_t>(on ? name.byte() | bit : name.byte() & ~bit));
  }
};
// The second most frequent record: 28 bytes, no padding.
static_assert(sizeof(Dot) == 28);

struct Index {
  static constexpr Expr::Tag node_tag = Expr::Tag::e_index;
  Packed<Expr> target{};
  Packed<Expr> index{};  // an e_private_identifier for a private member access
  std::optional<OptionalChain> optional_chain{};
};

struct Arrow {
  static constexpr Expr::Tag node_tag = Expr::Tag::e_arrow;
  // Never grows once parsed: no capacity, so the record fits a 36-byte slot.
  FixedList<G::Arg> args{};
  G::FnBody body{};
  bool is_async = false;
  bool has_rest_arg = false;
  // Written with an expression body: printed back as one when the body is
  // still a single return with a value.
  bool prefer_expr = false;
};
static_assert(sizeof(Arrow) == 36);

// The most frequent expression: the ref and the three flags in one word (a
// ref leaves bits 61 to 63 zero). Read and written as a value:
// expr.identifier(), expr.setIdentifier().
//
// Almost every identifier needs no record: when the ref's inner index is
// below 2^21 (a slice's length, a symbol's or an allocated name's index),
// bits 51 to 59 of the word are zero, and the word rotated left by four
// (the ref's slice flag and the three flags to the bottom, the zero bits to
// the top) fits the 55 bits above bit 8 of the node word; bit 8 is set, as
// for numbers (a record's address is 8-byte aligned, which leaves it clear).
// Any other (none, a symbol past 2^21) keeps a record of the expression store.
class Identifier {
 public:
  static constexpr Expr::Tag node_tag = Expr::Tag::e_identifier;
  static constexpr uint64_t inline_bit = uint64_t{1} << Expr::Data::ptr_shift;

  constexpr Identifier() = default;
  constexpr Identifier(Ref ref) : word_(ref.bits()) {}

  constexpr Ref ref() const { return Ref::fromBits(word_); }
  constexpr void setRef(Ref ref) { word_ = (word_ & flag_bits) | ref.bits(); }
  // Through `with` the name may read a property, whose getter must run even
  // when the value is unused.
  constexpr bool keepIfUnused() const { return word_ & keep_bit; }
  constexpr void setKeepIfUnused(bool on) { setFlag(keep_bit, on); }
  constexpr bool removableIfUnused() const { return word_ & removable_bit; }
  constexpr void setRemovableIfUnused(bool on) { setFlag(removable_bit, on); }
  constexpr bool callUnwrappableIfUnused() const { return word_ & unwrappable_bit; }
  constexpr void setCallUnwrappableIfUnused(bool on) { setFlag(unwrappable_bit, on); }

  constexpr bool operator==(const Identifier&) const = default;

  // The node word form (see above): whether it fits, the word, and back.
  bool fitsInNodeWord() const {
#ifndef NDEBUG
    if (records_only) return false;
#endif
    return (word_ & inline_hole_bits) == 0;
  }
  Expr::Data nodeWord() const {
    return Expr::Data::fromBits((std::rotl(word_, 4) << 9) | inline_bit | static_cast<uint8_t>(node_tag));
  }
  static Identifier fromNodeWord(uint64_t bits) {
    Identifier id;
    id.word_ = std::rotr(bits, 13) & ~inline_hole_bits;
    return id;
  }
  static Ref refOfNodeWord(uint64_t bits) { return Ref::fromBits(std::rotr(bits, 13) & ~inline_hole_bits); }
  // A ref that is a slice of the source, read from the node word directly:
  // the slice flag in bit 9, the offset in bits 13 to 42, the length above.
  static bool nodeWordIsSlice(uint64_t bits) { return (bits >> 9) & 1; }
  static uint32_t sliceOffsetOfNodeWord(uint64_t bits) { return static_cast<uint32_t>(bits >> 13) & Ref::max_index; }
  static uint32_t sliceLengthOfNodeWord(uint64_t bits) { return static_cast<uint32_t>(bits >> 43); }
  // A node word with another ref: the ref of a symbol (no slice flag) below
  // 2^51 goes above bit 12 unrotated, beside the tag, the bit of the form and
  // the flags (bits 0 to 8 and 10 to 12; bit 9, the slice flag, cleared).
  static bool refFitsNodeWordAsIs(uint64_t ref_bits) { return (ref_bits >> 51) == 0; }
  static uint64_t nodeWordWithRef(uint64_t bits, uint64_t ref_bits) { return (bits & 0x1dff) | (ref_bits << 13); }

#ifndef NDEBUG
  // Test builds: every identifier made or written from now on goes into a
  // record, as if none fitted the node word. A write through a copy of a
  // node reaches the tree then and is lost otherwise, so outputs that differ
  // between the two forms show such a write.
  static inline bool records_only = false;
#endif

 private:
  static constexpr uint64_t keep_bit = uint64_t{1} << 61;
  static constexpr uint64_t removable_bit = uint64_t{1} << 62;
  static constexpr uint64_t unwrappable_bit = uint64_t{1} << 63;
  static constexpr uint64_t flag_bits = keep_bit | removable_bit | unwrappable_bit;
  static_assert((Ref::fromBits(~uint64_t{0}).bits() & flag_bits) == 0, "the flags sit above every ref bit");
  // Inner index bits 21 to 29: zero in every word that fits the node word.
  static constexpr uint64_t inline_hole_bits = uint64_t{0x1ff} << 51;
  static_assert(64 - 9 - 4 == 51, "the rotated word without the hole fills the node word above bit 8");

  constexpr void setFlag(uint64_t bit, bool on) { word_ = on ? word_ | bit : word_ & ~bit; }

  uint64_t word_ = Ref::none_bits;
};
static_assert(sizeof(Identifier) == 8);

struct ImportIdentifier {
  static constexpr Expr::Tag node_tag = Expr::Tag::e_import_identifier;
  Ref ref{};
  bool was_originally_identifier = false;
};

struct PrivateIdentifier {
  static constexpr Expr::Tag node_tag = Expr::Tag::e_private_identifier;
  Ref ref{};  // the name includes the "#"
};

struct JSXElement {
  static constexpr Expr::Tag node_tag = Expr::Tag::e_jsx_element;
  // Bit 0: an attribute named "key" with a value comes before a spread.
  static constexpr uint8_t flag_key_before_spread = 1;

  PackedOptional<Expr> tag{};  // absent for a fragment
  List<G::Property> properties{};
  List<Expr> children{};
  PackedOptional<Expr> key{};
  uint8_t flags = 0;
};

// Most numbers need no record: a value whose low nine bits are zero (every
// integer below 2^43, and halves, quarters, ...) sits in the node word
// itself, as the word's bits with bit 8 set; a record's address is 8-byte
// aligned, which leaves bit 8 of its word clear. Read with expr.number().
struct Number {
  static constexpr Expr::Tag node_tag = Expr::Tag::e_number;
  static constexpr uint64_t inline_bit = uint64_t{1} << Expr::Data::ptr_shift;
  static constexpr uint64_t inline_low_bits = (inline_bit << 1) - 1;

  double value = 0;

  static bool fitsInline(double value) { return (std::bit_cast<uint64_t>(value) & inline_low_bits) == 0; }
  static Expr::Data inlineData(double value) {
    return Expr::Data::fromBits(std::bit_cast<uint64_t>(value) | inline_bit | static_cast<uint8_t>(node_tag));
  }
  // The word of a value that must outlive the file's stores (a define's):
  // a record, where one is needed, goes into `arena`.
  static Expr::Data dataIn(Arena& arena, double value) {
    return fitsInline(value) ? inlineData(value) : Expr::Data(node_tag, arena.make<Number>(Number{value}));
  }
  static double fromWord(uint64_t bits) {
    if (bits & inline_bit) return std::bit_cast<double>(bits & ~inline_low_bits);
    return Expr::Data::fromBits(bits).as<Number>()->value;
  }
};
static_assert(alignof(Number) == 8, "a record's address leaves the inline bit clear");

struct BigInt {
  static constexpr Expr::Tag node_tag = Expr::Tag::e_big_int;
  std::string_view value{};  // the digits as written, separators removed, no "n"
};

struct Object {
  static constexpr Expr::Tag node_tag = Expr::Tag::e_object;
  List<G::Property> properties{};
  std::optional<Loc> comma_after_spread{};
  bool is_single_line = false;
  bool is_parenthesized = false;
};

struct Spread {
  static constexpr Expr::Tag node_tag = Expr::Tag::e_spread;
  Packed<Expr> value{};
};

using String = js_ast::String;

struct TemplatePart {
  static constexpr Expr::Tag node_tag = Expr::Tag::e_template_part;
  Packed<Expr> value{};
  Loc tail_loc{};
  js_ast::String tail{};
};

struct Template {
  static constexpr Expr::Tag node_tag = Expr::Tag::e_template;
  PackedOptional<Expr> tag{};
  js_ast::String head{};
  List<TemplatePart> parts{};
};

struct RegExp {
  static constexpr Expr::Tag node_tag = Expr::Tag::e_reg_exp;
  std::string_view value{};  // from the first "/" to the end of the flags
};

struct Await {
  static constexpr Expr::Tag node_tag = Expr::Tag::e_await;
  Packed<Expr> value{};
};

struct Yield {
  static constexpr Expr::Tag node_tag = Expr::Tag::e_yield;
  PackedOptional<Expr> value{};
  bool is_star = false;
};

struct If {
  static constexpr Expr::Tag node_tag = Expr::Tag::e_if;
  Packed<Expr> test_{};
  Packed<Expr> yes{};
  Packed<Expr> no{};
};

struct RequireOrRequireResolve {
  static constexpr Expr::Tag node_tag = Expr::Tag::e_require_or_require_resolve;
  uint32_t import_record_index = 0;
};

struct Import {
  static constexpr Expr::Tag node_tag = Expr::Tag::e_import;
  static constexpr uint32_t no_import_record = 0x3fffffff;
  Packed<Expr> expr{};
  uint32_t import_record_index = no_import_record;
  List<G::Comment> leading_interior_comments{};
};

using Class = G::Class;

struct Require {
  static constexpr Expr::Tag node_tag = Expr::Tag::e_require;
  uint32_t import_record_index = 0;
};

}  // namespace E

[[gnu::always_inline]] inline E::Identifier Expr::identifier() const {
  if (data.bits() & E::Identifier::inline_bit) [[likely]] return E::Identifier::fromNodeWord(data.bits());
  return *data.as<E::Identifier>();
}
[[gnu::always_inline]] inline ast::Ref Expr::identifierRef() const {
  if (data.bits() & E::Identifier::inline_bit) [[likely]] return E::Identifier::refOfNodeWord(data.bits());
  return data.as<E::Identifier>()->ref();
}
inline double Expr::number() const { return E::Number::fromWord(data.bits()); }

struct ArrayBinding {
  Packed<Binding> binding{};
  PackedOptional<Expr> default_value{};
};

namespace B {

struct Identifier {
  static constexpr Binding::Tag node_tag = Binding::Tag::b_identifier;
  Ref ref{};
};

struct Array {
  static constexpr Binding::Tag node_tag = Binding::Tag::b_array;
  List<ArrayBinding> items{};
  bool has_spread = false;  // the last item is a rest element
  bool is_single_line = false;
};

struct Property {
  static constexpr Binding::Tag node_tag = Binding::Tag::b_property;
  PropertyFlags flags{};
  Packed<Expr> key{};
  Packed<Binding> value{};
  PackedOptional<Expr> default_value{};
};

struct Object {
  static constexpr Binding::Tag node_tag = Binding::Tag::b_object;
  List<Property> properties{};
  bool is_single_line = false;
};

}  // namespace B

struct EnumValue {
  Loc loc{};
  Ref ref{};
  String name{};
  PackedOptional<Expr> value{};
};

struct ExportStarAlias {
  Loc loc{};
  std::string_view original_name{};
};

// The value of `export default`: a statement for a function or class
// declaration, an expression otherwise.
using StmtOrExpr = std::variant<Stmt, Expr>;

namespace S {

struct Block {
  static constexpr Stmt::Tag node_tag = Stmt::Tag::s_block;
  // No capacity, so the record fits a 12-byte slot; the visit rewrites the
  // statements through a List (FixedList::list()).
  FixedList<Stmt> stmts{};
};
static_assert(sizeof(Block) == 12);

struct Break {
  static constexpr Stmt::Tag node_tag = Stmt::Tag::s_break;
  std::optional<LocRef> label{};
};

struct Class {
  static constexpr Stmt::Tag node_tag = Stmt::Tag::s_class;
  G::Class class_{};
  bool is_export = false;
};

struct Comment {
  static constexpr Stmt::Tag node_tag = Stmt::Tag::s_comment;
  std::string_view text{};  // delimiters included
};

struct Continue {
  static constexpr Stmt::Tag node_tag = Stmt::Tag::s_continue;
  std::optional<LocRef> label{};
};

struct Debugger {
  static constexpr Stmt::Tag node_tag = Stmt::Tag::s_debugger;
};

struct Directive {
  static constexpr Stmt::Tag node_tag = Stmt::Tag::s_directive;
  UTF16 value{};
  // The literal as the source wrote it, quotes included (a directive read
  // by the parser): escapes stay as written, so that 'use\x20strict' stays
  // a directive without effect.
  std::string_view raw{};
};

struct DoWhile {
  static constexpr Stmt::Tag node_tag = Stmt::Tag::s_do_while;
  Packed<Stmt> body{};
  Packed<Expr> test_{};
};

struct Empty {
  static constexpr Stmt::Tag node_tag = Stmt::Tag::s_empty;
};

struct Enum {
  static constexpr Stmt::Tag node_tag = Stmt::Tag::s_enum;
  LocRef name{};
  Ref arg{};  // the closure's parameter
  List<EnumValue> values{};
  bool is_export = false;
};

struct ExportClause {
  static constexpr Stmt::Tag node_tag = Stmt::Tag::s_export_clause;
  List<ClauseItem> items{};
  bool is_single_line = false;
};

struct ExportDefault {
  static constexpr Stmt::Tag node_tag = Stmt::Tag::s_export_default;
  LocRef default_name{};
  StmtOrExpr value{};
};

struct ExportEquals {
  static constexpr Stmt::Tag node_tag = Stmt::Tag::s_export_equals;
  Packed<Expr> value{};
};

struct ExportFrom {
  static constexpr Stmt::Tag node_tag = Stmt::Tag::s_export_from;
  List<ClauseItem> items{};
  Ref namespace_ref{};
  uint32_t import_record_index = 0;
  bool is_single_line = false;
};

struct ExportStar {
  static constexpr Stmt::Tag node_tag = Stmt::Tag::s_export_star;
  Ref namespace_ref{};
  std::optional<ExportStarAlias> alias{};
  uint32_t import_record_index = 0;
};

struct SExpr {
  static constexpr Stmt::Tag node_tag = Stmt::Tag::s_expr;
  Packed<Expr> value{};
  bool does_not_affect_tree_shaking = false;
};

struct ForIn {
  static constexpr Stmt::Tag node_tag = Stmt::Tag::s_for_in;
  Packed<Stmt> init{};
  Packed<Expr> value{};
  Packed<Stmt> body{};
};

struct ForOf {
  static constexpr Stmt::Tag node_tag = Stmt::Tag::s_for_of;
  bool is_await = false;
  Packed<Stmt> init{};
  Packed<Expr> value{};
  Packed<Stmt> body{};
};

struct For {
  static constexpr Stmt::Tag node_tag = Stmt::Tag::s_for;
  PackedOptional<Stmt> init{};
  PackedOptional<Expr> test_{};
  PackedOptional<Expr> update{};
  Packed<Stmt> body{};
};

struct Function {
  static constexpr Stmt::Tag node_tag = Stmt::Tag::s_function;
  G::Fn func{};
};

struct If {
  static constexpr Stmt::Tag node_tag = Stmt::Tag::s_if;
  Packed<Expr> test_{};
  Packed<Stmt> yes{};
  PackedOptional<Stmt> no{};
};

struct Import {
  static constexpr Stmt::Tag node_tag = Stmt::Tag::s_import;
  Ref namespace_ref{};
  std::optional<LocRef> default_name{};
  List<ClauseItem> items{};
  std::optional<Loc> star_name_loc{};
  uint32_t import_record_index = 0;
  bool is_single_line = false;
};

struct Label {
  static constexpr Stmt::Tag node_tag = Stmt::Tag::s_label;
  LocRef name{};
  Packed<Stmt> stmt{};
};

struct LazyExport {
  static constexpr Stmt::Tag node_tag = Stmt::Tag::s_lazy_export;
  Packed<Expr> value{};
};

struct Local {
  static constexpr Stmt::Tag node_tag = Stmt::Tag::s_local;
  enum class Kind : uint8_t { k_var, k_let, k_const };

  // Never grows once made: no capacity, so the record fits a 16-byte slot.
  FixedList<G::Decl> decls{};
  Kind kind = Kind::k_var;
  bool is_export = false;
  bool was_ts_import_equals = false;
};
static_assert(sizeof(Local) == 16);

struct Namespace {
  static constexpr Stmt::Tag node_tag = Stmt::Tag::s_namespace;
  LocRef name{};
  Ref arg{};
  List<Stmt> stmts{};
  bool is_export = false;
};

struct Return {
  static constexpr Stmt::Tag node_tag = Stmt::Tag::s_return;
  PackedOptional<Expr> value{};
};

struct Switch {
  static constexpr Stmt::Tag node_tag = Stmt::Tag::s_switch;
  Packed<Expr> test_{};
  Loc body_loc{};
  List<G::Case> cases{};
};

struct Throw {
  static constexpr Stmt::Tag node_tag = Stmt::Tag::s_throw;
  Packed<Expr> value{};
};

struct Try {
  static constexpr Stmt::Tag node_tag = Stmt::Tag::s_try;
  Loc body_loc{};
  List<Stmt> body{};
  std::optional<G::Catch> catch_{};
  std::optional<G::Finally> finally{};
};

// A TypeScript-only statement; prints nothing.
struct TypeScript {
  static constexpr Stmt::Tag node_tag = Stmt::Tag::s_type_script;
};

struct While {
  static constexpr Stmt::Tag node_tag = Stmt::Tag::s_while;
  Packed<Expr> test_{};
  Packed<Stmt> body{};
};

struct With {
  static constexpr Stmt::Tag node_tag = Stmt::Tag::s_with;
  Packed<Expr> value{};
  Packed<Stmt> body{};
  Loc body_loc{};
};

}  // namespace S

}  // namespace tolvik::js_ast

#undef TOLVIK_NODE_ACCESSORS

namespace tolvik {
template <>
struct ErrorNiche<js_ast::Expr> : js_ast::NodeErrorNiche<js_ast::Expr> {};
template <>
struct ErrorNiche<js_ast::Stmt> : js_ast::NodeErrorNiche<js_ast::Stmt> {};
template <>
struct ErrorNiche<js_ast::Binding> : js_ast::NodeErrorNiche<js_ast::Binding> {};
}  // namespace tolvik
