/*
 * Checks the default JSX settings, the overlay of an API record on them, and the splitting of
 * dotted names. Most cases go through fromApi and read the resulting fields; the splitter is also
 * called directly, where pointer comparison shows whether a list was reused.
 */
#include "options/pragma.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tolvik::options {
namespace {

// The bar between pieces keeps empty ones visible: "a..b" splits into three and prints as "a||b".
std::string joined(NameList list) {
  std::string out;
  for (size_t i = 0; i < list.size(); i++) out += (i ? "|" : "") + std::string(list[i]);
  return out;
}

TEST(OptionsPragma, DefaultsAreTheDevelopmentAutomaticRuntime) {
  Pragma pragma;
  EXPECT_EQ(joined(pragma.factory), "React|createElement");
  EXPECT_EQ(joined(pragma.fragment), "React|Fragment");
  EXPECT_TRUE(pragma.isAutomatic());
  EXPECT_EQ(pragma.import_source, "react/jsx-dev-runtime");
  EXPECT_EQ(pragma.package_name, "react");
  EXPECT_EQ(pragma.function_name, "jsxDEV");
  EXPECT_TRUE(pragma.development);
  EXPECT_TRUE(pragma.parse);
}

TEST(OptionsPragma, RuntimeModuleFirstMatchTable) {
  struct Case {
    std::string_view import_source;
    bool development;
    api::JSXRuntime runtime;
    std::string_view want_source;
    std::string_view want_function;
    bool want_development;
  };
  // The classic row with its own import source keeps "jsxDEV" even in production, because the
  // switch to "jsx" applies to the automatic runtime; with no import source the branch itself sets
  // "jsx".
  const Case cases[] = {
      {"", true, api::JSXRuntime::automatic, "react/jsx-dev-runtime", "jsxDEV", true},
      {"", false, api::JSXRuntime::automatic, "react/jsx-runtime", "jsx", false},
      // A given import source is the whole specifier, nothing appended.
      {"preact/jsx-dev-runtime", true, api::JSXRuntime::automatic, "preact/jsx-dev-runtime", "jsxDEV", true},
      // Production runtime modules have no jsxDEV export.
      {"preact/jsx-runtime", false, api::JSXRuntime::automatic, "preact/jsx-runtime", "jsx", false},
      {"preact/jsx-runtime", false, api::JSXRuntime::classic, "preact/jsx-runtime", "jsxDEV", false},
      {"", false, api::JSXRuntime::classic, "react/jsx-runtime", "jsx", false},
  };
  for (const Case& c : cases) {
    api::JSX jsx;
    jsx.import_source = c.import_source;
    jsx.development = c.development;
    jsx.runtime = c.runtime;
    auto pragma = Pragma::fromApi(jsx);
    ASSERT_TRUE(pragma.ok());
    SCOPED_TRACE(std::string(c.import_source) + (c.development ? " dev" : " prod"));
    EXPECT_EQ(pragma->import_source, c.want_source);
    EXPECT_EQ(pragma->function_name, c.want_function);
    EXPECT_EQ(pragma->development, c.want_development);
    EXPECT_EQ(pragma->isAutomatic(), c.runtime == api::JSXRuntime::automatic);
    EXPECT_EQ(pragma->package_name, "react");
    EXPECT_TRUE(pragma->parse);
  }
}

TEST(OptionsPragma, RuntimeNumberIsKeptUntested) {
  api::JSX jsx;
  // A number that isn't the automatic runtime's is stored as it is and then reads as classic, with
  // no error.
  jsx.runtime = static_cast<api::JSXRuntime>(0);
  auto pragma = Pragma::fromApi(jsx);
  ASSERT_TRUE(pragma.ok());
  EXPECT_EQ(pragma->runtime, 0);
  EXPECT_FALSE(pragma->isAutomatic());
}

TEST(OptionsPragma, FactoryAndFragmentSplitAtEveryDot) {
  struct Case {
    std::string_view dotted;
    std::string_view want;
  };
  // The last two rows show that empty pieces survive in the middle and at the end, as "x." gives
  // "x" and an empty piece.
  const Case cases[] = {{"h", "h"}, {"preact.h", "preact|h"}, {"a..b", "a||b"}, {"x.", "x|"}};
  for (const Case& c : cases) {
    api::JSX jsx;
    jsx.factory = c.dotted;
    jsx.fragment = c.dotted;
    auto pragma = Pragma::fromApi(jsx);
    ASSERT_TRUE(pragma.ok());
    EXPECT_EQ(joined(pragma->factory), c.want) << c.dotted;
    EXPECT_EQ(joined(pragma->fragment), c.want) << c.dotted;
  }
}

TEST(OptionsPragma, AnEqualMemberListIsReturnedWithoutCopying) {
  auto same = Pragma::memberListToComponentsIfDifferent(kDefaultFactory, "React.createElement");
  ASSERT_TRUE(same.ok());
  // Equal text could also come from a new list, so the address is compared to show that the
  // default array itself came back.
  EXPECT_EQ(same->data(), kDefaultFactory);
  // Same count, different text; and a prefix of the list.
  for (std::string_view other : {"React.createElemenT", "React", "React.createElement.x"}) {
    // The first name has two pieces like the default and fails on the text; the others have one
    // and three, so the count alone rules them out.
    auto list = Pragma::memberListToComponentsIfDifferent(kDefaultFactory, other);
    ASSERT_TRUE(list.ok());
    EXPECT_NE(list->data(), kDefaultFactory) << other;
  }
  api::JSX jsx;
  jsx.fragment = "React.Fragment";
  // The pointer leads to the constant default array, so it stays valid after the temporary result
  // is gone.
  EXPECT_EQ(Pragma::fromApi(jsx)->fragment.data(), kDefaultFragment);
}

}  // namespace
}  // namespace tolvik::options
