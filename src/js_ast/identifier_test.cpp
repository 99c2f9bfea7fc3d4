// An identifier keeps its ref and its three flags in one word: no flag may
// change the ref nor another flag, and a new ref must keep the flags, for
// every ref the parser makes (symbols, source slices, allocated names, none).
// The node keeps that word in its own word when the ref fits, in a record
// otherwise, and reads back the same either way.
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
    Ref::init((1u << 21) - 1, Ref::max_index - 1, false),      // the last inner index of the node word
    Ref::init(1u << 21, 0, false),                             // the first one past it
    Ref::init(12, Ref::max_index - 1, true),                   // a short slice at the last offset
};

// Whether a ref fits the node word: an inner index (slice length) below 2^21.
bool fitsNodeWord(Ref ref) { return ref.innerIndex() < (1u << 21); }
bool isInline(Expr node) { return (node.data.bits() & E::Identifier::inline_bit) != 0; }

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
    EXPECT_EQ(isInline(node), fitsNodeWord(ref)) << ref.bits();
    EXPECT_EQ(node.identifier(), id);
    EXPECT_EQ(Packed<Expr>(node).identifier(), id);
    EXPECT_EQ(node.loc, Loc{3});

    E::Identifier changed = node.identifier();
    changed.setRef(Ref::init(1, 2, false));
    changed.setKeepIfUnused(true);
    node.setIdentifier(changed);
    EXPECT_EQ(node.identifier().ref(), Ref::init(1, 2, false));
    expectFlags(node.identifier(), Flags{true, false, true});
  }
  resetStores();
}

// Every write goes to the node written: from the node word to a record and
// back as the ref changes, with all flags, and a node with a record keeps
// that record for a ref that does not fit (copies that share the record see
// the write, as they always did).
TEST(IdentifierRecord, WritesMoveTheNodeBetweenWordAndRecord) {
  for (Ref from : kRefs) {
    for (Ref to : kRefs) {
      for (unsigned mask = 0; mask < 8; mask += 7) {
        SCOPED_TRACE(testing::Message() << "from " << from.bits() << " to " << to.bits() << " flags " << mask);
        E::Identifier first{from};
        first.setKeepIfUnused(mask & 1);
        Expr node = Expr::alloc(first, Loc{5});
        const bool had_record = !isInline(node);
        const void* record = node.data.ptr();

        E::Identifier second = node.identifier();
        second.setRef(to);
        second.setRemovableIfUnused(mask & 2);
        second.setCallUnwrappableIfUnused(mask & 4);
        node.setIdentifier(second);
        ASSERT_TRUE(node.is<E::Identifier>());
        EXPECT_EQ(node.identifier(), second);
        EXPECT_EQ(node.identifier().ref(), to);
        expectFlags(node.identifier(), Flags{(mask & 1) != 0, (mask & 2) != 0, (mask & 4) != 0});
        EXPECT_EQ(isInline(node), fitsNodeWord(to));
        if (had_record && !fitsNodeWord(to)) {
          EXPECT_EQ(node.data.ptr(), record);
        }

        // A new ref alone keeps the flags, in whichever form it lands.
        Expr rebound = Expr::alloc(first, Loc{5});
        rebound.setIdentifierRef(to);
        E::Identifier want = first;
        want.setRef(to);
        EXPECT_EQ(rebound.identifier(), want);
        EXPECT_EQ(isInline(rebound), fitsNodeWord(to));
      }
    }
  }
  resetStores();
}

#ifndef NDEBUG
// The test builds' check for writes through copies: with every identifier
// in a record, a copy's write reaches the node the copy was taken from.
TEST(IdentifierRecord, RecordsOnlyPutsEveryIdentifierInARecord) {
  E::Identifier::records_only = true;
  Expr node = Expr::alloc(E::Identifier{Ref::init(1, 0, false)}, Loc{0});
  Expr copy = node;
  copy.setIdentifier(E::Identifier{Ref::init(2, 0, false)});
  E::Identifier::records_only = false;
  EXPECT_FALSE(isInline(node));
  EXPECT_EQ(node.identifier().ref(), Ref::init(2, 0, false));
  resetStores();
}
#endif

}  // namespace
}  // namespace tolvik::js_ast
