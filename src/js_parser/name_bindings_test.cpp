#include "js_parser/name_bindings.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "js_ast/arena_map.h"

namespace tolvik::js_parser {
namespace {

ast::Ref ref(uint32_t inner) { return ast::Ref::init(inner, 0, false); }

// Binds the (name, ref) pairs in one scope, as the visit binds a scope's
// members on entering it.
void bindScope(NameBindings& bindings, const void* scope,
               std::vector<std::pair<std::string_view, uint32_t>> members) {
  bindings.bindAll(scope, [&](auto&& bind) {
    for (auto [name, inner] : members) bind(name, ref(inner), NameBindings::hashOf(name));
  });
}

NameBindings::Found find(const NameBindings& bindings, std::string_view name) {
  return bindings.find(name, NameBindings::hashOf(name));
}

TEST(NameBindings, InnerScopesShadowAndLeavingRestores) {
  NameBindings bindings;
  bindings.reset(4);
  bindings.bindOutermost("x", NameBindings::hashOf("x"), ref(1));
  int outer = 0, inner = 0, empty = 0;
  bindScope(bindings, &outer, {{"x", 2}, {"y", 3}});
  bindScope(bindings, &empty, {});
  bindScope(bindings, &inner, {{"x", 4}});
  EXPECT_EQ(find(bindings, "x").ref(), ref(4));
  EXPECT_EQ(find(bindings, "y").ref(), ref(3));
  bindings.leave(&inner, false);
  bindings.leave(&empty, false);
  EXPECT_EQ(find(bindings, "x").ref(), ref(2));
  bindings.leave(&outer, false);
  EXPECT_EQ(find(bindings, "x").ref(), ref(1));
  EXPECT_TRUE(find(bindings, "y").isNull());
  EXPECT_TRUE(find(bindings, "z").isNull());
}

TEST(NameBindings, NamesBoundOutermostLaterLieUnderInnerBindings) {
  NameBindings bindings;
  bindings.reset(4);
  int scope = 0;
  bindScope(bindings, &scope, {{"a", 1}});
  // A name no scope binds, met inside the scope, goes to the module.
  EXPECT_TRUE(find(bindings, "b").isNull());
  bindings.bindOutermost("b", NameBindings::hashOf("b"), ref(2));
  EXPECT_EQ(find(bindings, "b").ref(), ref(2));
  int inner = 0;
  bindScope(bindings, &inner, {{"b", 3}});
  EXPECT_EQ(find(bindings, "b").ref(), ref(3));
  bindings.leave(&inner, false);
  bindings.leave(&scope, false);
  EXPECT_EQ(find(bindings, "b").ref(), ref(2));
  EXPECT_TRUE(find(bindings, "a").isNull());
}

TEST(NameBindings, BindingsOutsideAWithBodyAreSeenThroughIt) {
  NameBindings bindings;
  bindings.reset(4);
  bindings.bindOutermost("m", NameBindings::hashOf("m"), ref(1));
  int fn = 0, with_body = 0, block = 0;
  bindScope(bindings, &fn, {{"f", 2}});
  bindScope(bindings, &with_body, {{"w", 3}});
  bindings.enterWith();
  bindScope(bindings, &block, {{"b", 4}});
  const std::pair<std::string_view, bool> cases[] = {{"m", true}, {"f", true}, {"w", true}, {"b", false}};
  for (auto [name, inside_with] : cases) {
    SCOPED_TRACE(std::string(name));
    EXPECT_FALSE(find(bindings, name).isNull());
    EXPECT_EQ(find(bindings, name).inside_with, inside_with);
  }
  EXPECT_TRUE(find(bindings, "none").inside_with);
  bindings.leave(&block, false);
  bindings.leave(&with_body, true);
  EXPECT_FALSE(find(bindings, "f").inside_with);
  EXPECT_FALSE(find(bindings, "m").inside_with);
  EXPECT_FALSE(find(bindings, "none").inside_with);
}

TEST(NameBindings, AWithBodyWithoutNamesStillCounts) {
  NameBindings bindings;
  bindings.reset(4);
  int fn = 0, with_body = 0;
  bindScope(bindings, &fn, {{"f", 1}});
  bindScope(bindings, &with_body, {});
  bindings.enterWith();
  EXPECT_TRUE(find(bindings, "f").inside_with);
  bindings.leave(&with_body, true);
  EXPECT_FALSE(find(bindings, "f").inside_with);
  EXPECT_EQ(find(bindings, "f").ref(), ref(1));
}

TEST(NameBindings, NamesAddedToTheScopeJustEnteredGoWithIt) {
  NameBindings bindings;
  bindings.reset(4);
  int scope = 0;
  bindScope(bindings, &scope, {{"a", 1}});
  bindScope(bindings, &scope, {{"b", 2}});
  EXPECT_EQ(find(bindings, "b").ref(), ref(2));
  bindings.leave(&scope, false);
  EXPECT_TRUE(find(bindings, "a").isNull());
  EXPECT_TRUE(find(bindings, "b").isNull());
}

TEST(NameBindings, GrowingKeepsEveryBindingAndItsStack) {
  NameBindings bindings;
  bindings.reset(1);
  // Names of all lengths the hash and the compare treat apart, sharing
  // prefixes and suffixes.
  std::vector<std::string> names;
  for (int i = 0; i < 600; i++) {
    std::string base = i % 3 == 0 ? "n" : i % 3 == 1 ? "name_" : "aVeryLongNameThatGoesOnAndOn_";
    names.push_back(base + std::to_string(i) + (i % 2 ? "" : "_tail"));
  }
  int outer = 0, inner = 0;
  bindings.bindAll(&outer, [&](auto&& bind) {
    for (uint32_t i = 0; i < names.size(); i++) bind(names[i], ref(i), NameBindings::hashOf(names[i]));
  });
  bindings.bindAll(&inner, [&](auto&& bind) {
    for (uint32_t i = 0; i < names.size(); i += 2) bind(names[i], ref(1000 + i), NameBindings::hashOf(names[i]));
  });
  for (uint32_t i = 0; i < names.size(); i++) {
    EXPECT_EQ(find(bindings, names[i]).ref(), ref(i % 2 ? i : 1000 + i)) << names[i];
  }
  bindings.leave(&inner, false);
  for (uint32_t i = 0; i < names.size(); i++) EXPECT_EQ(find(bindings, names[i]).ref(), ref(i)) << names[i];
  EXPECT_TRUE(find(bindings, "name_1_tail").isNull());
  EXPECT_TRUE(find(bindings, "aVeryLongNameThatGoesOnAndOn_2").isNull());
}

// A scope's members hand their kept hashes to the bindings, which then look
// names up by their own hash: the two must agree for every length.
TEST(NameBindings, HashesNamesAsTheMemberMapsDo) {
  std::string name;
  for (int n = 0; n <= 40; n++) {
    EXPECT_EQ(NameBindings::hashOf(name), js_ast::StringHash{}(name)) << name;
    name.push_back(static_cast<char>('a' + n % 26));
  }
}

TEST(NameBindings, GrowingWhileBindingOutermostKeepsEveryName) {
  NameBindings bindings;
  bindings.reset(1);
  std::vector<std::string> names;
  for (int i = 0; i < 300; i++) names.push_back("global_" + std::to_string(i));
  for (uint32_t i = 0; i < names.size(); i++) bindings.bindOutermost(names[i], NameBindings::hashOf(names[i]), ref(i));
  for (uint32_t i = 0; i < names.size(); i++) EXPECT_EQ(find(bindings, names[i]).ref(), ref(i)) << names[i];
}

// A scope that binds a name to the ref it has already (a function body
// repeats its parameters) leaves the outer binding in place; leaving either
// scope must still give the right answer, and a `with` body between the two
// still makes the inner binding one that is not seen through the object.
TEST(NameBindings, BindingTheSameRefAgainKeepsTheAnswers) {
  NameBindings bindings;
  bindings.reset(4);
  int args = 0, body = 0, block = 0;
  bindScope(bindings, &args, {{"p", 1}, {"q", 2}});
  bindScope(bindings, &body, {{"p", 1}, {"q", 3}});
  EXPECT_EQ(find(bindings, "p").ref(), ref(1));
  EXPECT_EQ(find(bindings, "q").ref(), ref(3));
  bindScope(bindings, &block, {{"p", 4}});
  bindings.leave(&block, false);
  EXPECT_EQ(find(bindings, "p").ref(), ref(1));
  bindings.leave(&body, false);
  EXPECT_EQ(find(bindings, "p").ref(), ref(1));
  EXPECT_EQ(find(bindings, "q").ref(), ref(2));
  bindings.leave(&args, false);
  EXPECT_TRUE(find(bindings, "p").isNull());

  int fn = 0, with_body = 0, inner = 0;
  bindScope(bindings, &fn, {{"w", 5}});
  bindScope(bindings, &with_body, {});
  bindings.enterWith();
  EXPECT_TRUE(find(bindings, "w").inside_with);
  bindScope(bindings, &inner, {{"w", 5}});
  EXPECT_EQ(find(bindings, "w").ref(), ref(5));
  EXPECT_FALSE(find(bindings, "w").inside_with);
  bindings.leave(&inner, false);
  EXPECT_TRUE(find(bindings, "w").inside_with);
  bindings.leave(&with_body, true);
  EXPECT_FALSE(find(bindings, "w").inside_with);
  bindings.leave(&fn, false);
  EXPECT_TRUE(find(bindings, "w").isNull());
}

TEST(NameBindings, AnEmptyTableFindsNothing) {
  NameBindings bindings;
  EXPECT_TRUE(find(bindings, "x").isNull());
  EXPECT_FALSE(find(bindings, "x").inside_with);
}

// After the visit the table gives its memory back; a late lookup finds
// nothing, and names bound then (the module scope taking a late name) work
// as in a fresh table.
TEST(NameBindings, AReleasedTableIsEmptyAndTakesNamesAgain) {
  NameBindings bindings;
  bindings.reset(4);
  bindings.bindOutermost("x", NameBindings::hashOf("x"), ref(1));
  int scope = 0, with_body = 0;
  bindScope(bindings, &scope, {{"y", 2}});
  bindings.enterWith();
  bindScope(bindings, &with_body, {});
  bindings.release();
  EXPECT_TRUE(find(bindings, "x").isNull());
  EXPECT_TRUE(find(bindings, "y").isNull());
  EXPECT_FALSE(bindings.insideWith());
  bindings.bindOutermost("x", NameBindings::hashOf("x"), ref(3));
  bindScope(bindings, &scope, {{"y", 4}});
  EXPECT_EQ(find(bindings, "x").ref(), ref(3));
  EXPECT_EQ(find(bindings, "y").ref(), ref(4));
  bindings.leave(&scope, false);
  EXPECT_TRUE(find(bindings, "y").isNull());
}

}  // namespace
}  // namespace tolvik::js_parser
