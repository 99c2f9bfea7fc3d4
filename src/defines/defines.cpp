#include "defines/defines.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

#include "defines/global_defines.h"
#include "json_parser/json_parser.h"

namespace tolvik::defines {

namespace {

using js_ast::Expr;

constexpr std::array<std::string_view, 36> kReservedWords = {
    "do",     "if",     "in",     "for",    "new",     "try",     "var",      "case",     "else",
    "enum",   "null",   "this",   "true",   "void",    "with",    "break",    "catch",    "class",
    "const",  "false",  "super",  "throw",  "while",   "delete",  "export",   "import",   "return",
    "switch", "typeof", "default", "extends", "finally", "continue", "debugger", "function", "instanceof",
};

bool isAsciiLetter(uint32_t c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// The next code point of valid UTF-8, or nothing for a broken sequence.
std::optional<uint32_t> nextCodePoint(std::string_view text, size_t& i) {
  auto b = static_cast<unsigned char>(text[i]);
  if (b < 0x80) {
    i++;
    return b;
  }
  int len = (b >> 5) == 0x6 ? 2 : (b >> 4) == 0xE ? 3 : (b >> 3) == 0x1E ? 4 : 0;
  if (len == 0 || i + len > text.size()) return std::nullopt;
  uint32_t cp = b & (0x7F >> len);
  for (int k = 1; k < len; k++) {
    auto cont = static_cast<unsigned char>(text[i + k]);
    if ((cont & 0xC0) != 0x80) return std::nullopt;
    cp = (cp << 6) | (cont & 0x3F);
  }
  i += len;
  return cp;
}

// The text split at every ".", empty pieces included.
std::vector<std::string_view> splitDots(std::string_view text) {
  std::vector<std::string_view> parts;
  size_t start = 0;
  while (true) {
    size_t dot = text.find('.', start);
    if (dot == std::string_view::npos) {
      parts.push_back(text.substr(start));
      return parts;
    }
    parts.push_back(text.substr(start, dot - start));
    start = dot + 1;
  }
}

bool sameParts(std::span<const std::string_view> a, std::span<const std::string_view> b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); i++) {
    if (a[i] != b[i]) return false;
  }
  return true;
}

void checkKey(std::string_view key, logger::Log& log) {
  std::vector<std::string_view> parts = splitDots(key);
  for (std::string_view part : parts) {
    if (isDefineIdentifier(part)) continue;
    if (parts.size() == 1) {
      log.addErrorFmt("The define key \"{}\" must be a valid identifier", key);
    } else {
      log.addErrorFmt("The define key \"{}\" contains invalid  identifier \"{}\"", key, part);
    }
    return;
  }
}

// A JSON value's records copied into the table's arena: the reader puts
// them in the per-thread node stores, which are reset after every file.
Expr copyValue(Expr value, js_ast::Arena& arena) {
  switch (value.tag()) {
    case Expr::Tag::e_string: {
      const js_ast::String& from = *value.as<js_ast::String>();
      js_ast::String str;
      if (from.isUTF8()) {
        str = js_ast::String::init(arena.dupString(from.utf8()));
      } else {
        const js_ast::UTF16 units = from.value();
        uint16_t* copy = arena.makeArray<uint16_t>(units.size());
        for (size_t i = 0; i < units.size(); i++) copy[i] = units[i];
        str = js_ast::String::initUTF16({copy, units.size()});
      }
      str.prefer_template = from.prefer_template;
      return Expr{value.loc, Expr::Data(Expr::Tag::e_string, arena.make<js_ast::String>(str))};
    }
    case Expr::Tag::e_number:
      return Expr{value.loc, js_ast::E::Number::dataIn(arena, value.number())};
    case Expr::Tag::e_array: {
      js_ast::E::Array array = *value.as<js_ast::E::Array>();
      js_ast::List<Expr> items = js_ast::List<Expr>::initCapacity(arena, array.items.size());
      for (Expr item : array.items) items.append(arena, copyValue(item, arena));
      array.items = items;
      return Expr{value.loc, Expr::Data(Expr::Tag::e_array, arena.make<js_ast::E::Array>(array))};
    }
    case Expr::Tag::e_object: {
      js_ast::E::Object object = *value.as<js_ast::E::Object>();
      auto props = js_ast::List<js_ast::G::Property>::initCapacity(arena, object.properties.size());
      for (js_ast::G::Property prop : object.properties) {
        if (prop.key) prop.key = copyValue(*prop.key, arena);
        if (prop.value) prop.value = copyValue(*prop.value, arena);
        if (prop.initializer) prop.initializer = copyValue(*prop.initializer, arena);
        props.append(arena, prop);
      }
      object.properties = props;
      return Expr{value.loc, Expr::Data(Expr::Tag::e_object, arena.make<js_ast::E::Object>(object))};
    }
    default:
      // Booleans hold their value in the node; null and the rest have no record.
      return value;
  }
}

// A double-quoted string of printable ASCII without escapes, such as the
// usual "\"development\"": JSON reads it as its inner text.
bool isPlainJSONString(std::string_view text) {
  if (text.size() < 2 || text.front() != '"' || text.back() != '"') return false;
  for (char c : text.substr(1, text.size() - 2))
    if (c < 0x20 || c > 0x7e || c == '"' || c == '\\') return false;
  return true;
}

Result<DefineData> parseValue(std::string_view text, logger::Log& log, js_ast::Arena& arena,
                              js_ast::Arena& scratch, bool& dropped) {
  dropped = false;
  DefineData data;
  if (isDefineIdentifier(text) && !isReservedWord(text)) {
    js_ast::E::Identifier ident{ast::Ref::None};
    ident.setRemovableIfUnused(true);
    std::string_view name = arena.dupString(text);
    data.value = Expr::Data(Expr::Tag::e_identifier, arena.make<js_ast::E::Identifier>(ident));
    data.identifier_text = name;
    data.removable_if_unused = true;
    return data;
  }
  // Made here as the reader would make it: the reader's records would sit
  // in the node stores until the first file empties them, and emptying
  // stores that hold records reads every one of their pages.
  if (isPlainJSONString(text)) {
    js_ast::String str = js_ast::String::init(arena.dupString(text.substr(1, text.size() - 2)));
    data.value = Expr::Data(Expr::Tag::e_string, arena.make<js_ast::String>(str));
    return data;
  }
  logger::Source source;
  source.path = fs::Path::initWithNamespace("defines.json", "internal");
  source.key_path = fs::Path::initWithNamespace("defines", "internal");
  source.contents = text;
  auto parsed = json_parser::parseJSON(source, log, scratch);
  TOLVIK_TRY(parsed);
  switch (parsed->tag()) {
    case Expr::Tag::e_array:
    case Expr::Tag::e_boolean:
    case Expr::Tag::e_null:
    case Expr::Tag::e_number:
    case Expr::Tag::e_object:
    case Expr::Tag::e_string:
      data.value = copyValue(*parsed, arena).data;
      return data;
    default:
      dropped = true;
      return data;
  }
}

}  // namespace

bool isDefineIdentifier(std::string_view text) {
  if (text.empty()) return false;
  size_t i = 0;
  bool first = true;
  while (i < text.size()) {
    auto cp = nextCodePoint(text, i);
    if (!cp) return false;
    bool ok = isAsciiLetter(*cp) || *cp == '_' || *cp == '$' ||
              (!first && ((*cp >= '0' && *cp <= '9') || *cp == 0x200C || *cp == 0x200D));
    if (!ok) return false;
    first = false;
  }
  return true;
}

bool isReservedWord(std::string_view text) {
  for (std::string_view word : kReservedWords) {
    if (word == text) return true;
  }
  return false;
}

Result<ParsedDefines> DefineData::from_input(const options::StringMap& raw, logger::Log& log) {
  ParsedDefines parsed;
  parsed.arena = std::make_unique<js_ast::Arena>(4096);
  parsed.entries.reserve(raw.size());
  // The reader's records are copied out of this arena, which dies here.
  js_ast::Arena scratch(4096);
  for (const auto& [key, value] : raw) {
    checkKey(key, log);
    bool dropped = false;
    auto data = parseValue(value, log, *parsed.arena, scratch, dropped);
    TOLVIK_TRY(data);
    if (dropped) continue;
    parsed.entries.emplace_back(parsed.arena->dupString(key), *data);
  }
  return parsed;
}

Result<Define> Define::init(std::optional<ParsedDefines> user) {
  Define define;
  define.arena = user && user->arena ? std::move(user->arena) : std::make_unique<js_ast::Arena>(1024);
  js_ast::Arena& arena = *define.arena;

  // The built-in globals and "undefined" are the compiled table; what this
  // configuration adds goes into its own maps, in the same order of
  // precedence: later entries replace earlier ones of the same name.
  hash_map::StringHashMap<DefineData>& identifiers = define.identifiers.own_;
  auto number = [&](double value) {
    DefineData data;
    data.value = js_ast::E::Number::dataIn(arena, value);
    return data;
  };
  TOLVIK_TRY(identifiers.put("NaN", number(std::numeric_limits<double>::quiet_NaN())));
  TOLVIK_TRY(identifiers.put("Infinity", number(std::numeric_limits<double>::infinity())));

  // A dotted key's list starts as the built-in list of its last part, so
  // that a user value over a known global takes that global's place.
  std::vector<std::pair<std::string_view, std::vector<DotDefine>>> own_dots;
  if (user) {
    for (const auto& [key, data] : user->entries) {
      size_t last_dot = key.rfind('.');
      if (last_dot == std::string_view::npos) {
        TOLVIK_TRY(identifiers.put(key, data));
        continue;
      }
      std::vector<std::string_view> split = splitDots(key);
      auto list = std::find_if(own_dots.begin(), own_dots.end(), [&](const auto& own) { return own.first == split.back(); });
      if (list == own_dots.end()) {
        std::vector<DotDefine> start;
        if (const DotList* known = builtin::dots(split.back())) start.assign(known->begin(), known->end());
        own_dots.emplace_back(split.back(), std::move(start));
        list = own_dots.end() - 1;
      }
      bool merged = false;
      for (DotDefine& existing : list->second) {
        if (!sameParts(existing.parts, split)) continue;
        // A user value over a known global keeps what is known about the
        // global's side effects.
        existing.data.value = data.value;
        existing.data.identifier_text = data.identifier_text;
        existing.data.valueless = false;
        merged = true;
        break;
      }
      if (merged) continue;
      std::string_view* parts = arena.makeArray<std::string_view>(split.size());
      for (size_t i = 0; i < split.size(); i++) parts[i] = split[i];
      list->second.push_back(DotDefine{{parts, split.size()}, data});
    }
  }

  // The lists move into the arena, where their views stay put.
  hash_map::StringHashMap<DotList>& dots = define.dots.own_;
  for (const auto& [last, list] : own_dots) {
    DotDefine* items = arena.makeArray<DotDefine>(list.size());
    std::copy(list.begin(), list.end(), items);
    TOLVIK_TRY(dots.put(last, DotList{items, static_cast<uint32_t>(list.size())}));
  }

  define.filters_.identifiers = builtin::identifierFilter();
  define.filters_.dots = builtin::dotFilter();
  uint32_t own_identifiers_new = 0;
  for (const auto& entry : identifiers) {
    define.identifiers.own_names_.add(entry.key);
    define.filters_.identifiers.add(entry.key);
    if (builtin::identifier(entry.key) == nullptr) own_identifiers_new++;
  }
  uint32_t own_dots_new = 0;
  for (const auto& entry : dots) {
    define.dots.own_names_.add(entry.key);
    define.filters_.dots.add(entry.key);
    if (builtin::dots(entry.key) == nullptr) own_dots_new++;
  }
  define.identifiers.count_ = static_cast<uint32_t>(builtin::identifierCount()) + own_identifiers_new;
  define.dots.count_ = static_cast<uint32_t>(builtin::dotKeyCount()) + own_dots_new;
  return define;
}

}  // namespace tolvik::defines
