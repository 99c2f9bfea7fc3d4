// An identifier keeps its ref and its three flags in one word: no flag may
// change the ref nor another flag, and a new ref must keep the flags, for
// every ref the parser makes (symbols, source slices, allocated names, none).
#include <gtest/gtest.h>

#include <cstdint>

#include "js_ast/nodes.h"
#include "js_ast/store.h"

namespace tolvik::js_ast {
namespace {

const Ref kRefs[] = {
    Ref::None,
    Ref::init(0, 0, false),
    Ref::init(Ref::max_index - 1, Ref::max_index - 1, false),  // a symbol with every index bit set
    Ref::init(Ref::max_index - 1, Ref::max_index - 1, true),   // the longest slice at the last offset
    Ref::init(7, Ref::max_index, false),                       // an allocated name
};

struct Flags {
  bool keep, removable, unwrappable;
};

Flags flagsOf(const E::Identifier& id) {
  return Flags{id.keepIfUnused(), id.removableIfUnused(), id.callUnwrappableIfUnused()};
}

void expectFlags(const E::Identifier& id, Flags want) {
  Flags got = flagsOf(id);
  EXPECT_EQ(got.keep, want.keep);
  EXPECT_EQ(got.removable, want.removable);
  EXPECT_EQ(got.unwrappable, want.unwrappable);
}

TEST(IdentifierRecord, FlagsAndRefStayApart) {
  for (Ref ref : kRefs) {
    for (unsigned mask = 0; mask < 8; mask++) {
      SCOPED_TRACE(testing::Message() << "ref " << ref.bits() << " flags " << mask);
      const Flags want{(mask & 1) != 0, (mask & 2) != 0, (mask & 4) != 0};
      E::Identifier id{ref};
      expectFlags(id, Flags{false, false, false});
      id.setKeepIfUnused(want.keep);
      id.setRemovableIfUnused(want.removable);
      id.setCallUnwrappableIfUnused(want.unwrappable);
      EXPECT_EQ(id.ref(), ref);
      expectFlags(id, want);

      // A new ref (the visit binds a slice to a symbol) keeps the flags.
      for (Ref other : kRefs) {
        E::Identifier rebound = id;
        rebound.setRef(other);
        EXPECT_EQ(rebound.ref(), other);
        expectFlags(rebound, want);
      }

      // Clearing one flag leaves the others.
      E::Identifier cleared = id;
      cleared.setRemovableIfUnused(false);
      EXPECT_EQ(cleared.ref(), ref);
      expectFlags(cleared, Flags{want.keep, false, want.unwrappable});
    }
  }
}

TEST(IdentifierRecord, NodeReadsBackWhatWasWritten) {
  for (Ref ref : kRefs) {
    E::Identifier id{ref};
    id.setCallUnwrappableIfUnused(true);
    Expr node = Expr::alloc(id, Loc{3});
    ASSERT_TRUE(node.is<E::Identifier>());
    EXPECT_EQ(node.identifier(), id);
    EXPECT_EQ(Packed<Expr>(node).identifier(), id);

    E::Identifier changed = node.identifier();
    changed.setRef(Ref::init(1, 2, false));
    changed.setKeepIfUnused(true);
    node.setIdentifier(changed);
    EXPECT_EQ(node.identifier().ref(), Ref::init(1, 2, false));
    expectFlags(node.identifier(), Flags{true, false, true});
  }
  resetStores();
}

}  // namespace
}  // namespace tolvik::js_ast
