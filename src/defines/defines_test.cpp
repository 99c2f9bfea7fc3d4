/*
 * Builds define tables from raw key and value texts and checks what a lookup then returns, from
 * the built-in names alone up to user pairs laid over them. Most tests go through build(), which
 * parses and copies the pairs with from_input and hands the result, arena included, to
 * Define::init; tests of parsing alone stop after the first step. Lookups go through the two
 * tables' get(), and findDot picks one dotted chain out of the list its last part leads to. The
 * node stores are shared by the thread, so tests that measure or overwrite them reset them around
 * their own work.
 */
#include "defines/defines.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "js_ast/store.h"
#include "json_parser/json_parser.h"

namespace tolvik::defines {
namespace {

using js_ast::Expr;

// A define's number, from its node word.
double numberOf(Expr::Data data) { return js_ast::E::Number::fromWord(data.bits()); }

// The arena is scratch space for the conversion and dies on return, so the text is copied into a
// std::string first.
std::string textOf(Expr::Data data) {
  js_ast::Arena arena;
  return std::string(data.as<js_ast::String>()->string(arena));
}

// The parsed result is moved because init takes over its arena, where the values and key texts
// live. Those texts are copies, so the map passed in may be a temporary.
Define build(const options::StringMap& raw, logger::Log& log) {
  auto parsed = DefineData::from_input(raw, log);
  EXPECT_TRUE(parsed.ok()) << errorName(parsed.error());
  auto define = Define::init(std::move(*parsed));
  EXPECT_TRUE(define.ok());
  return std::move(*define);
}

// The last part is the table key, so a.b.c is sought in the list for "c" and then compared part by
// part. The four-iterator std::equal also compares lengths, so b.c does not match a.b.c. The
// pointer may lead into the arena of the Define, which must outlive it.
const DotDefine* findDot(const Define& define, std::initializer_list<std::string_view> parts) {
  auto* list = define.dots.get(*(parts.end() - 1));
  if (!list) return nullptr;
  for (const DotDefine& dot : *list) {
    if (std::equal(dot.parts.begin(), dot.parts.end(), parts.begin(), parts.end())) return &dot;
  }
  return nullptr;
}

TEST(Defines, BuiltInTableWithoutUserDefines) {
  auto define = Define::init(std::nullopt);
  ASSERT_TRUE(define.ok());
  EXPECT_EQ(define->identifiers.count(), 642u);
  // This counts distinct last parts, not dotted names: Math.log and console.log share the one key
  // "log".
  EXPECT_EQ(define->dots.count(), 94u);

  // The order matters, since the visit pass tries the entries of a list in sequence; a reordered
  // name list shows up here.
  auto* logs = define->dots.get("log");
  ASSERT_NE(logs, nullptr);
  ASSERT_EQ(logs->size(), 2u);
  EXPECT_EQ((*logs)[0].parts[0], "Math");
  EXPECT_EQ((*logs)[1].parts[0], "console");

  const DotDefine* to_string = findDot(*define, {"Object", "prototype", "toString"});
  ASSERT_NE(to_string, nullptr);
  EXPECT_TRUE(to_string->data.valueless);
  EXPECT_EQ(to_string->data.value.tag(), Expr::Tag::e_undefined);

  for (std::string_view name : {"Array", "window", "onwheel", "undefined"}) {
    const DefineData* data = define->identifiers.get(name);
    ASSERT_NE(data, nullptr) << name;
    EXPECT_TRUE(data->valueless) << name;
    EXPECT_EQ(data->value.tag(), Expr::Tag::e_undefined) << name;
    EXPECT_FALSE(data->removable_if_unused || data->call_unwrappable_if_unused) << name;
  }
  // NaN and Infinity carry real numbers, unlike the valueless globals above. NaN is unequal to
  // itself, hence isnan.
  const DefineData* nan = define->identifiers.get("NaN");
  ASSERT_NE(nan, nullptr);
  EXPECT_FALSE(nan->valueless);
  EXPECT_TRUE(std::isnan(numberOf(nan->value)));
  const DefineData* inf = define->identifiers.get("Infinity");
  EXPECT_EQ(numberOf(inf->value), INFINITY);
  EXPECT_EQ(define->identifiers.get("process"), nullptr);
}

// Each text takes one of the parser's routes: identifier, plain string or JSON. "true" and "null"
// have the shape of identifiers but are reserved words, so they go on to JSON, and "1 2" yields
// the number 1 without a message about the rest.
TEST(Defines, ValueKinds) {
  struct Case {
    std::string_view value;
    Expr::Tag tag;
    bool identifier;
  };
  const Case cases[] = {
      {"production", Expr::Tag::e_identifier, true},
      {"$x\u200c", Expr::Tag::e_identifier, true},
      {"\"production\"", Expr::Tag::e_string, false},
      {"true", Expr::Tag::e_boolean, false},
      {"false", Expr::Tag::e_boolean, false},
      {"null", Expr::Tag::e_null, false},
      {"-1", Expr::Tag::e_number, false},
      {"1 2", Expr::Tag::e_number, false},
      {"[1,2]", Expr::Tag::e_array, false},
      {"{\"a\": [true]}", Expr::Tag::e_object, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    logger::Log log;
    Define define = build({{"KEY", c.value}}, log);
    EXPECT_EQ(log.msgs.size(), 0u);
    const DefineData* data = define.identifiers.get("KEY");
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(data->value.tag(), c.tag);
    EXPECT_FALSE(data->valueless);
    // The name text and the removable flag are set together for identifier values and stay unset
    // for all the other kinds.
    EXPECT_EQ(data->identifier_text.has_value(), c.identifier);
    EXPECT_EQ(data->removable_if_unused, c.identifier);
    EXPECT_FALSE(data->call_unwrappable_if_unused);
    if (c.identifier) {
      EXPECT_EQ(*data->identifier_text, c.value);
      // The flag is held twice, in the define's data and inside the identifier node, and both must
      // agree. The ref is None because the define is not bound to a symbol.
      js_ast::E::Identifier id = js_ast::Expr{logger::Loc{}, data->value}.identifier();
      EXPECT_TRUE(id.removableIfUnused());
      EXPECT_EQ(id.ref(), ast::Ref::None);
    }
  }

  logger::Log log;
  Define define = build({{"n", "-1"}, {"b", "true"}, {"s", "\"a\\u0062c\""}, {"arr", "[1, \"x\"]"}}, log);
  EXPECT_EQ(numberOf(define.identifiers.get("n")->value), -1);
  // A boolean has no record to point to; its node word itself is nonzero for true.
  EXPECT_NE(define.identifiers.get("b")->value.value(), 0u);
  EXPECT_EQ(textOf(define.identifiers.get("s")->value), "abc");
  auto* arr = define.identifiers.get("arr")->value.as<js_ast::E::Array>();
  ASSERT_EQ(arr->items.size(), 2u);
  EXPECT_EQ(arr->items[0].number(), 1);
  EXPECT_EQ(textOf(arr->items[1].data), "x");
}

// Plain string values are made without the JSON reader, exactly as it would
// make them, and leave nothing in the node stores.
TEST(Defines, PlainStringValuesAsJSONReadsThem) {
  // The first three texts take the short route, with the empty string, the space and "~" at the
  // edges of what it accepts. The other three fall back to the reader: one has an escape, one has
  // bytes outside ASCII, and one does not start with a quote.
  for (std::string_view text : {"\"development\"", "\"\"", "\"a b~!\"", "\"x\\ny\"", "\"caf\xc3\xa9\"", " \"pad\""}) {
    SCOPED_TRACE(text);
    js_ast::resetStores();
    logger::Log log;
    auto parsed = DefineData::from_input({{"K", text}}, log);
    ASSERT_TRUE(parsed.ok());
    ASSERT_EQ(parsed->entries.size(), 1u);
    const js_ast::String* ours = parsed->entries[0].second.value.as<js_ast::String>();

    // The same text goes straight through the reader for comparison. Its records may sit in the
    // node stores, so they are compared before the reset at the end of the loop.
    logger::Source source;
    source.contents = text;
    js_ast::Arena arena;
    auto json = json_parser::parseJSON(source, log, arena);
    ASSERT_TRUE(json.ok());
    const js_ast::String* theirs = json->as<js_ast::String>();
    EXPECT_EQ(ours->utf8(), theirs->utf8());
    EXPECT_TRUE(std::equal(ours->value().begin(), ours->value().end(), theirs->value().begin(), theirs->value().end()));
    EXPECT_EQ(ours->prefer_template, theirs->prefer_template);
    EXPECT_EQ(log.msgs.size(), 0u);
    js_ast::resetStores();
  }
  // The stores start empty, so a count of zero afterwards shows that this value was made without
  // the reader.
  js_ast::resetStores();
  logger::Log log;
  ASSERT_TRUE(DefineData::from_input({{"process.env.NODE_ENV", "\"development\""}}, log).ok());
  EXPECT_EQ(js_ast::exprStore().recordCount(), 0u);
}

// No built-in dotted name ends in NODE_ENV, so the key count rises from 94 to 95.
TEST(Defines, DefaultNodeEnvDefine) {
  logger::Log log;
  Define define = build({{"process.env.NODE_ENV", "\"development\""}}, log);
  EXPECT_EQ(define.dots.count(), 95u);
  const DotDefine* env = findDot(define, {"process", "env", "NODE_ENV"});
  ASSERT_NE(env, nullptr);
  EXPECT_EQ(env->parts.size(), 3u);
  EXPECT_EQ(env->data.value.tag(), Expr::Tag::e_string);
  EXPECT_EQ(textOf(env->data.value), "development");
  EXPECT_FALSE(env->data.removable_if_unused);
}

// The key check logs the first bad part and the entry is made all the same. "a..b" splits into
// "a", "" and "b", and the empty middle part fails. Reserved words pass, because keys are tested
// for identifier shape alone.
TEST(Defines, BadKeysAreReportedAndStillDefined) {
  struct Case {
    std::string_view key;
    std::string_view message;  // empty: no message
  };
  const Case cases[] = {
      {"1a", "The define key \"1a\" must be a valid identifier"},
      {"a.b-c", "The define key \"a.b-c\" contains invalid  identifier \"b-c\""},
      {"a..b", "The define key \"a..b\" contains invalid  identifier \"\""},
      {"caf\u00e9", "The define key \"caf\u00e9\" must be a valid identifier"},
      {"import.meta", ""},
      {"typeof", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    logger::Log log;
    Define define = build({{c.key, "1"}}, log);
    if (c.message.empty()) {
      EXPECT_EQ(log.msgs.size(), 0u);
    } else {
      ASSERT_EQ(log.msgs.size(), 1u);
      EXPECT_EQ(log.errors, 1u);
      // The message is compared in full, so even its spacing has to match.
      EXPECT_EQ(log.msgs[0].data.text, c.message);
      EXPECT_FALSE(log.msgs[0].data.location.has_value());
    }
    bool dotted = c.key.find('.') != std::string_view::npos;
    if (dotted) {
      // The key is what follows the last dot, as in init: "a.b-c" is filed under "b-c". A chain
      // that is new to its list is appended, so back() is the user's entry.
      std::string_view last = c.key.substr(c.key.rfind('.') + 1);
      ASSERT_NE(define.dots.get(last), nullptr);
      EXPECT_EQ(define.dots.get(last)->back().data.value.tag(), Expr::Tag::e_number);
    } else {
      ASSERT_NE(define.identifiers.get(c.key), nullptr);
    }
  }
}

TEST(Defines, UserDefinesOverBuiltIns) {
  logger::Log log;
  // Three ways in: console.log merges into an existing list entry, Object hides a built-in plain
  // name, and a.b starts a list of its own.
  Define define = build({{"console.log", "0"}, {"Object", "\"o\""}, {"a.b", "myVal"}}, log);
  EXPECT_EQ(log.msgs.size(), 0u);
  const DotDefine* console_log = findDot(define, {"console", "log"});
  ASSERT_NE(console_log, nullptr);
  EXPECT_FALSE(console_log->data.valueless);
  EXPECT_EQ(numberOf(console_log->data.value), 0);
  EXPECT_FALSE(console_log->data.removable_if_unused);
  // The merge changes the entry in place; an appended copy would make this 3 and leave the
  // valueless one to be found first.
  EXPECT_EQ(define.dots.get("log")->size(), 2u);

  const DefineData* object = define.identifiers.get("Object");
  EXPECT_FALSE(object->valueless);
  EXPECT_EQ(textOf(object->value), "o");

  // A chain that is not yet known takes the parsed data whole, removable flag included. The merge
  // further down copies just the value and its identifier text and clears the valueless mark.
  const DotDefine* ab = findDot(define, {"a", "b"});
  ASSERT_NE(ab, nullptr);
  EXPECT_TRUE(ab->data.removable_if_unused);
  EXPECT_EQ(*ab->data.identifier_text, "myVal");

  logger::Log log2;
  Define ident = build({{"console.log", "myLog"}}, log2);
  const DotDefine* merged = findDot(ident, {"console", "log"});
  EXPECT_EQ(*merged->data.identifier_text, "myLog");
  EXPECT_EQ(merged->data.value.tag(), Expr::Tag::e_identifier);
  // The known global's flags stay, even though identifier values are removable.
  EXPECT_FALSE(merged->data.removable_if_unused);
}

// The user's entries sit beside the built-in table: they win over it, join
// its lists in order, count once, and their names pass the filters.
TEST(Defines, UserEntriesBesideTheBuiltInTable) {
  logger::Log log;
  Define define = build({{"foo.log", "1"}, {"NaN", "2"}, {"Object", "3"}, {"MY_FLAG", "4"}, {"a.b.c", "5"}}, log);
  EXPECT_EQ(log.msgs.size(), 0u);
  const DotList* logs = define.dots.get("log");
  ASSERT_NE(logs, nullptr);
  ASSERT_EQ(logs->size(), 3u);
  EXPECT_EQ((*logs)[0].parts[0], "Math");
  EXPECT_EQ((*logs)[1].parts[0], "console");
  EXPECT_EQ((*logs)[2].parts[0], "foo");
  EXPECT_TRUE((*logs)[0].data.valueless);
  EXPECT_EQ(numberOf(logs->back().data.value), 1);
  // Init puts its own NaN first and the user's pairs after it, so the later put replaces the
  // number.
  EXPECT_EQ(numberOf(define.identifiers.get("NaN")->value), 2);
  EXPECT_EQ(numberOf(define.identifiers.get("Object")->value), 3);
  EXPECT_TRUE(define.identifiers.get("Array")->valueless);
  // "MY_FLAG" is new; "NaN" and "Object" replace entries.
  EXPECT_EQ(define.identifiers.count(), 643u);
  // "log" is already a built-in key and adds nothing, while "c" is new: 94 + 1 = 95.
  EXPECT_EQ(define.dots.count(), 95u);
  for (std::string_view name : {"MY_FLAG", "NaN", "Object", "Array", "undefined"})
    EXPECT_TRUE(define.nameFilters().identifiers.mayContain(name)) << name;
  // The three names cover a key held by both tables, one from the user alone and one from the
  // built-in table alone.
  for (std::string_view name : {"log", "c", "toString"}) EXPECT_TRUE(define.nameFilters().dots.mayContain(name)) << name;

  // A table without user entries is not changed by another's.
  auto plain = Define::init(std::nullopt);
  ASSERT_TRUE(plain.ok());
  // The user's list for "log" was begun as a copy of the built-in one, so appending foo.log to it
  // leaves the shared list at two.
  EXPECT_EQ(plain->dots.get("log")->size(), 2u);
  EXPECT_EQ(plain->identifiers.get("MY_FLAG"), nullptr);
  EXPECT_TRUE(plain->identifiers.get("Object")->valueless);
  // A filter may let through a name its table lacks, so this holds as long as MY_FLAG shares no
  // class with a name in the plain table. A change to the filter or the name list can alter it.
  EXPECT_FALSE(plain->nameFilters().identifiers.mayContain("MY_FLAG"));
}

TEST(Defines, ValuesJSONRejects) {
  struct Case {
    std::string_view value;
    Error error;  // None: accepted
    std::string_view message;
  };
  const Case cases[] = {
      {"window.foo", Error::ParserError, "Unexpected window"},
      {"this", Error::ParserError, "Unexpected this"},
      // The non-ASCII letter fails the define rule, so JSON reads it (and
      // rejects it, however its lexer splits the word).
      {"caf\u00e9", Error::ParserError, "Unexpected caf"},
      {"", Error::ParserError, "Unexpected end of file"},
      {"'single'", Error::None, "JSON strings must use double quotes"},
      {"[1,]", Error::None, "JSON does not support trailing commas"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    logger::Log log;
    auto parsed = DefineData::from_input({{"K", c.value}}, log);
    // Error::None marks the lenient cases: the reader logs an error message yet still returns a
    // value. A caller has to look at the log as well as the result.
    EXPECT_EQ(parsed.error(), c.error);
    ASSERT_GE(log.msgs.size(), 1u);
    EXPECT_TRUE(log.msgs[0].data.text.starts_with(c.message)) << log.msgs[0].data.text;
    ASSERT_TRUE(log.msgs[0].data.location.has_value());
    EXPECT_EQ(log.msgs[0].data.location->file, "defines.json");
    EXPECT_EQ(log.msgs[0].data.location->namespace_, "internal");
  }
  // The lenient case again, now for its value: the single-quoted text comes through as an ordinary
  // string.
  logger::Log log;
  auto parsed = DefineData::from_input({{"K", "'single'"}}, log);
  ASSERT_TRUE(parsed.ok());
  ASSERT_EQ(parsed->entries.size(), 1u);
  EXPECT_EQ(textOf(parsed->entries[0].second.value), "single");
}

TEST(Defines, ValuesSurviveNodeStoreResets) {
  // Two configurations built with files parsed between them: every value
  // must still read the same after the per-file stores were reused.
  logger::Log log;
  // B nests a string and an object inside an array, so a copy that stopped at the outer record
  // would leave inner ones in the stores.
  Define first = build({{"A", "\"first\""}, {"B", "[\"x\", {\"k\": \"v\"}]"}}, log);
  // Several rounds of filling and resetting make the stores hand out the same memory again, so a
  // value still pointing there would read as "overwritten" or a number.
  for (int round = 0; round < 3; round++) {
    for (int i = 0; i < 2000; i++) {
      (void)Expr::alloc(js_ast::E::String{js_ast::String::init("overwritten")}, logger::Loc{i});
      (void)Expr::alloc(js_ast::E::Number{double(i)}, logger::Loc{i});
    }
    js_ast::resetStores();
  }
  Define second = build({{"A", "\"second\""}}, log);
  for (int i = 0; i < 2000; i++) (void)Expr::alloc(js_ast::E::String{js_ast::String::init("junk")}, logger::Loc{i});
  js_ast::resetStores();

  EXPECT_EQ(textOf(first.identifiers.get("A")->value), "first");
  EXPECT_EQ(textOf(second.identifiers.get("A")->value), "second");
  auto* items = first.identifiers.get("B")->value.as<js_ast::E::Array>();
  ASSERT_EQ(items->items.size(), 2u);
  EXPECT_EQ(textOf(items->items[0].data), "x");
  auto* obj = items->items[1].as<js_ast::E::Object>();
  ASSERT_EQ(obj->properties.size(), 1u);
  EXPECT_EQ(textOf(obj->properties[0].key->data), "k");
  EXPECT_EQ(textOf(obj->properties[0].value->data), "v");
}

TEST(Defines, AnyValueTextEndsWithAnEntryOrAnError) {
  // Short texts over the characters that steer the JSON reader, including
  // cut escapes, lone quotes and broken UTF-8; each must end without a fault
  // and a failure must have said why.
  const std::string_view alphabet = "{}[],:-\"'\\u0e1.tn/*\n \xc3";
  // A fixed seed gives the same texts on each run, so a failure can be repeated. The unsigned
  // product wraps, and the high bits are used because the low bits of such a generator repeat
  // quickly. The first step gives 3554416254, whose upper half is 54236, and 54236 % 12 makes the
  // first text 8 bytes long.
  uint32_t seed = 12345;
  for (int round = 0; round < 2000; round++) {
    std::string text;
    seed = seed * 1103515245 + 12345;
    size_t len = (seed >> 16) % 12;
    for (size_t i = 0; i < len; i++) {
      seed = seed * 1103515245 + 12345;
      text.push_back(alphabet[(seed >> 16) % alphabet.size()]);
    }
    logger::Log log;
    auto parsed = DefineData::from_input({{"K", text}}, log);
    // Success is accepted with whatever value came out; a failure must have left at least one
    // error in the log. Lengths run from 0 to 11, so empty text is among the inputs.
    if (!parsed.ok()) {
      EXPECT_GT(log.errors, 0u) << text;
    }
    js_ast::resetStores();
  }
  // Deep nesting is refused, not a stack overflow.
  logger::Log log;
  std::string deep(100000, '[');
  EXPECT_FALSE(DefineData::from_input({{"K", deep}}, log).ok());
}

}  // namespace
}  // namespace tolvik::defines
