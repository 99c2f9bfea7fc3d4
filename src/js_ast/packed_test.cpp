// Nodes kept in records in their 12-byte form, and optional nodes in the same
// 12 bytes: every kind must come back as it went in, and an optional node of
// any kind must never read as absent.
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "js_ast/arena.h"
#include "js_ast/nodes.h"

namespace tolvik::js_ast {
namespace {

// The largest address a record can have, so that no bit of the word is lost.
const void* const kHighRecord = reinterpret_cast<const void*>((uintptr_t{1} << 56) - 8);

template <class Node>
void expectEveryKindRoundTrips() {
  for (size_t i = 0; i < Node::tag_count; i++) {
    const auto tag = static_cast<typename Node::Tag>(i);
    for (const void* record : {static_cast<const void*>(nullptr), kHighRecord}) {
      const Node node{Loc{static_cast<int32_t>(1000 + i)}, typename Node::Data(tag, record)};
      SCOPED_TRACE(testing::Message() << "kind " << i << " record " << record);

      const Packed<Node> packed = node;
      EXPECT_EQ(packed.tag(), tag);
      EXPECT_EQ(packed.loc, node.loc);
      EXPECT_EQ(packed.data.ptr(), record);
      const Node back = packed;
      EXPECT_EQ(back.data, node.data);
      EXPECT_EQ(back.loc, node.loc);

      const PackedOptional<Node> optional = node;
      ASSERT_TRUE(optional.has_value());
      EXPECT_EQ(optional->tag(), tag);
      EXPECT_EQ(optional.value().data, node.data);
      const std::optional<Node> widened = optional;
      ASSERT_TRUE(widened.has_value());
      EXPECT_EQ(widened->data, node.data);
      EXPECT_EQ(widened->loc, node.loc);
    }
  }
}

TEST(PackedNode, EveryKindRoundTrips) {
  expectEveryKindRoundTrips<Expr>();
  expectEveryKindRoundTrips<Stmt>();
  expectEveryKindRoundTrips<Binding>();
}

TEST(PackedNode, ValuesInTheWordSurvive) {
  for (bool value : {false, true}) {
    const Packed<Expr> packed = Expr::initBoolean(value, Loc{3});
    EXPECT_EQ(packed.boolean(), value);
    EXPECT_EQ(Expr(packed).boolean(), value);
  }
  // A field starts as the node's own default.
  EXPECT_TRUE(Packed<Expr>{}.isMissing());
  EXPECT_EQ(Packed<Stmt>{}.tag(), Stmt::Tag::s_empty);
  EXPECT_EQ(Packed<Binding>{}.tag(), Binding::Tag::b_missing);
}

TEST(PackedOptional, AbsenceIsDistinctFromEveryNode) {
  PackedOptional<Expr> absent;
  EXPECT_FALSE(absent.has_value());
  EXPECT_FALSE(static_cast<std::optional<Expr>>(absent).has_value());
  EXPECT_EQ(absent.value_or(Expr::init(Expr::Tag::e_null, Loc{7})).tag(), Expr::Tag::e_null);

  // The missing expression is a node like any other, not absence.
  absent = Expr::init(Expr::Tag::e_missing, Loc{0});
  EXPECT_TRUE(absent.has_value());
  absent = std::nullopt;
  EXPECT_FALSE(absent.has_value());

  const std::optional<Stmt> none;
  PackedOptional<Stmt> from_none = none;
  EXPECT_FALSE(from_none.has_value());
  from_none = std::optional<Stmt>(Stmt::empty(Loc{5}));
  ASSERT_TRUE(from_none.has_value());
  EXPECT_EQ(from_none->loc, Loc{5});
  from_none.reset();
  EXPECT_FALSE(from_none.has_value());
  from_none = none;
  EXPECT_FALSE(from_none.has_value());
}

// Lists of nodes keep them in the 12-byte form: every way a list copies or
// moves its items (growing, inserting, removing, copying another list's
// items or nodes) must keep each item's location and word, the highest
// record address included.
TEST(PackedList, ItemsKeepTheirNodesThroughEveryCopy) {
  Arena arena;
  static_assert(sizeof(List<Expr>::Item) == 12 && sizeof(List<Stmt>::Item) == 12 &&
                sizeof(List<Binding>::Item) == 12);
  auto node = [](int32_t i) {
    return Expr{Loc{i}, Expr::Data(static_cast<Expr::Tag>(i % Expr::tag_count), i % 2 ? kHighRecord : nullptr)};
  };
  auto expectNodes = [&](const List<Expr>& list, const std::vector<int32_t>& starts) {
    ASSERT_EQ(list.size(), starts.size());
    for (size_t i = 0; i < starts.size(); i++) {
      SCOPED_TRACE(testing::Message() << "item " << i);
      const Expr e = list[i];
      EXPECT_EQ(e.loc, node(starts[i]).loc);
      EXPECT_EQ(e.data, node(starts[i]).data);
    }
  };

  List<Expr> grown;
  std::vector<int32_t> starts;
  for (int32_t i = 0; i < 37; i++) {  // grows several times
    grown.append(arena, node(i));
    starts.push_back(i);
  }
  expectNodes(grown, starts);

  grown.insert(arena, 5, node(100));
  starts.insert(starts.begin() + 5, 100);
  grown.orderedRemove(0);
  starts.erase(starts.begin());
  expectNodes(grown, starts);

  const List<Expr> copied = List<Expr>::fromSpan(arena, grown.slice());
  expectNodes(copied, starts);
  const Expr nodes[] = {node(7), node(8), node(9)};
  const List<Expr> from_nodes = List<Expr>::fromSpan(arena, std::span<const Expr>(nodes));
  expectNodes(from_nodes, {7, 8, 9});

  List<Expr> joined = List<Expr>::one(arena, node(1));
  joined.appendSlice(arena, from_nodes.slice());
  joined.appendSlice(arena, std::span<const Expr>(nodes));
  expectNodes(joined, {1, 7, 8, 9, 7, 8, 9});

  // Items written in place through a reference read back as written.
  for (auto& item : joined) item = node(item.loc.start + 1);
  expectNodes(joined, {2, 8, 9, 10, 8, 9, 10});
}

// A text in a record's 12 bytes: the same bytes come back (the address too:
// the view copies nothing) and compare like a string_view from either side.
TEST(PackedView, KeepsTheTextAndComparesLikeAView) {
  static const char kSource[] = "prototype\0length";
  const std::string_view texts[] = {{}, "", "x", std::string_view(kSource, sizeof kSource - 1), "constructor"};
  for (std::string_view text : texts) {
    SCOPED_TRACE(testing::Message() << "text \"" << text << "\"");
    const PackedView packed = text;
    const std::string_view back = packed;
    EXPECT_EQ(back.data(), text.data());
    EXPECT_EQ(back.size(), text.size());
    EXPECT_EQ(packed.empty(), text.empty());
    EXPECT_TRUE(packed == text);
    EXPECT_TRUE(text == packed);
    EXPECT_TRUE(packed == PackedView(std::string(text)));
    EXPECT_FALSE(packed == "prototype");
    EXPECT_TRUE(packed != "prototypes");
  }
  EXPECT_TRUE(PackedView("prototype") == "prototype");
}

// A property access keeps its flags in its name's spare byte: setting a flag
// must not move the name (its address up to the 56th bit), and giving the
// access a new name must not lose a flag.
TEST(DotRecord, FlagsAndNameKeepEachOther) {
  const char* const kHighText = reinterpret_cast<const char*>((uintptr_t{1} << 56) - 1);
  const std::optional<OptionalChain> chains[] = {std::nullopt, OptionalChain::start, OptionalChain::continuation};
  for (std::optional<OptionalChain> chain : chains) {
    for (int flags = 0; flags < 4; flags++) {
      const bool removable = flags & 1, unwrappable = flags & 2;
      SCOPED_TRACE(testing::Message() << "chain " << (chain ? int(*chain) : -1) << " flags " << flags);
      E::Dot dot{.name = std::string_view(kHighText, 0), .name_loc = Loc{7}};
      dot.setOptionalChain(chain);
      dot.setRemovableIfUnused(removable);
      dot.setCallUnwrappableIfUnused(unwrappable);
      EXPECT_EQ(dot.name.data(), kHighText);
      EXPECT_EQ(dot.name.size(), 0u);

      dot.name = "prototype";
      const E::Dot copy = dot;
      EXPECT_EQ(copy.name, "prototype");
      EXPECT_EQ(copy.optionalChain(), chain);
      EXPECT_EQ(copy.removableIfUnused(), removable);
      EXPECT_EQ(copy.callUnwrappableIfUnused(), unwrappable);

      // Clearing one flag leaves the others.
      dot.setRemovableIfUnused(false);
      dot.setOptionalChain(std::nullopt);
      EXPECT_FALSE(dot.removableIfUnused());
      EXPECT_FALSE(dot.optionalChain().has_value());
      EXPECT_EQ(dot.callUnwrappableIfUnused(), unwrappable);
      EXPECT_EQ(dot.name, "prototype");
    }
  }
}

// A string literal's record holds one form at a time; the other reads as
// empty, and no code units at all are the empty UTF-8 text.
TEST(StringRecord, HoldsOneFormAndReadsTheOtherAsEmpty) {
  const uint16_t units[] = {'a', 0xE9};
  const String utf8 = String::init("ab");
  EXPECT_TRUE(utf8.isUTF8());
  EXPECT_FALSE(utf8.isEmpty());
  EXPECT_EQ(utf8.utf8(), "ab");
  EXPECT_TRUE(utf8.value().empty());

  const String utf16 = String::initUTF16(units);
  EXPECT_FALSE(utf16.isUTF8());
  EXPECT_FALSE(utf16.isEmpty());
  EXPECT_TRUE(utf16.utf8().empty());
  ASSERT_EQ(utf16.value().size(), 2u);
  EXPECT_EQ(utf16.value().data(), units);
  EXPECT_EQ(utf16.value()[1], 0xE9);

  for (const String& empty : {String{}, String::init(""), String::initUTF16({})}) {
    EXPECT_TRUE(empty.isUTF8());
    EXPECT_TRUE(empty.isEmpty());
    EXPECT_TRUE(empty.utf8().empty());
    EXPECT_TRUE(empty.value().empty());
    EXPECT_TRUE(empty.eql(""));
  }

  // The template flag is kept beside either form.
  String tmpl = String::initUTF16(units);
  tmpl.prefer_template = true;
  const String copy = tmpl;
  EXPECT_TRUE(copy.prefer_template);
  EXPECT_FALSE(copy.isUTF8());
  EXPECT_EQ(copy.value().size(), 2u);
}

}  // namespace
}  // namespace tolvik::js_ast
