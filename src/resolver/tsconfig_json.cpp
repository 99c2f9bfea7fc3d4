/*
 * Reads a tsconfig.json into the settings the resolver and the JSX code use, and matches imports
 * against its "paths" patterns. parse checks each value as it reads it, drops bad ones with or
 * without a warning, and makes the base directories absolute at the end. For an import,
 * findPathsMatch picks the pattern and the text its "*" stood for; substitutePathsPattern then
 * puts that text into a substitution listed for the pattern.
 */
#include "resolver/tsconfig_json.h"

#include "resolver/json_reader.h"
#include "resolver/path_util.h"

namespace tolvik::resolver {

namespace {

bool isAsciiLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// First character: ASCII letter, "_" or "$"; then also digits, U+200C, U+200D.
bool isJSXIdentifier(std::string_view s) {
  if (s.empty()) return false;
  for (size_t i = 0; i < s.size();) {
    char c = s[i];
    // A digit counts from the second character on, so "h1" passes and "1h" does not.
    if (isAsciiLetter(c) || c == '_' || c == '$' || (i > 0 && c >= '0' && c <= '9')) {
      i++;
      continue;
    }
    // U+200C and U+200D are E2 80 8C / E2 80 8D in UTF-8.
    if (i > 0 && s.substr(i, 2) == "\xE2\x80" && i + 2 < s.size() && (s[i + 2] == '\x8C' || s[i + 2] == '\x8D')) {
      i += 3;
      continue;
    }
    return false;
  }
  return true;
}

}  // namespace

// Splits "React.createElement" into "React" and "createElement". Empty parts are skipped, so
// "a..b" gives "a" and "b", but one invalid part discards the whole list with a warning.
std::vector<std::string> TSConfigJSON::parseMemberExpressionForJSX(logger::Log& log, const logger::Source& source,
                                                                   logger::Loc loc, std::string_view text) {
  std::vector<std::string> parts;
  if (text.empty()) return parts;
  size_t i = 0;
  // The last part sets i to size + 1, which ends the loop. For "a.b" the dots are taken at 1 and
  // 3, and i goes from 0 to 2 to 4.
  while (i <= text.size()) {
    size_t dot = text.find('.', i);
    if (dot == std::string_view::npos) dot = text.size();
    std::string_view part = text.substr(i, dot - i);
    i = dot + 1;
    if (part.empty()) continue;
    if (!isJSXIdentifier(part)) {
      log.addRangeWarningFmt(&source, source.rangeOfString(loc), "Invalid JSX member expression: \"{}\"", part);
      return {};
    }
    parts.emplace_back(part);
  }
  return parts;
}

bool TSConfigJSON::isValidTSConfigPathPattern(std::string_view text, logger::Log& log, const logger::Source& source,
                                              logger::Loc loc) {
  size_t star = text.find('*');
  if (star != std::string_view::npos && text.find('*', star + 1) != std::string_view::npos) {
    log.addRangeWarningFmt(&source, source.rangeOfString(loc), "Invalid pattern \"{}\", must have at most one \"*\" character",
                           text);
    return false;
  }
  return true;
}

bool TSConfigJSON::isValidTSConfigPathNoBaseURLPattern(std::string_view text, logger::Log& log,
                                                       const logger::Source& source, logger::Loc loc) {
  auto sep = [](char c) { return c == '/' || c == '\\'; };
  // Short texts are settled here, without a warning, so that the checks below can read text[2]
  // safely.
  switch (text.size()) {
    case 0: return false;
    case 1: return text[0] == '.';
    case 2: return text == ".." || (text[0] == '.' && sep(text[1]));
    default: break;
  }
  if ((text[0] == '.' && sep(text[1])) || (text[0] == '.' && text[1] == '.' && sep(text[2])) ||
      (isAsciiLetter(text[0]) && text[1] == ':' && sep(text[2]))) {
    return true;
  }
  log.addRangeWarningFmt(&source, source.rangeOfString(loc),
                         "Non-relative path \"{}\" is not allowed when \"baseUrl\" is not set (did you forget a leading \"./\"?)",
                         text);
  return false;
}

std::optional<TSConfigJSON> TSConfigJSON::parse(const logger::Source& source, logger::Log& log) {
  // Parsing goes to a log of its own, so that errors counted here belong to this file and not to
  // earlier work in the caller's log. The messages are appended before the early return, so they
  // reach the caller on failure too.
  logger::Log fresh;
  fresh.level = log.level;
  std::optional<JsonValue> root = readJson(source, JsonDialect::tsconfig(), fresh);
  bool unreadable = !root || fresh.errors > 0;
  (void)fresh.appendTo(log);
  if (unreadable) return std::nullopt;

  TSConfigJSON cfg;
  cfg.abs_path = std::string(source.path.text);
  std::string_view file_dir = parentDir(cfg.abs_path);
  if (file_dir.empty()) file_dir = "/";
  // Tells a "baseUrl" given as an empty string from one that is absent, since base_url is empty in
  // both cases.
  bool has_base_url = false;

  if (root->isObject()) {
    if (const auto* ext = root->find("extends")) {
      (void)log.addWarning(&source, ext->key_loc, "\"extends\" is not implemented yet");
    }
    const auto* co = root->find("compilerOptions");
    if (co && co->value.isObject()) {
      const JsonValue& opts = co->value;
      if (const auto* p = opts.find("baseUrl"); p && p->value.isString()) {
        cfg.base_url = p->value.string;
        has_base_url = true;
      }
      if (const auto* p = opts.find("jsxFactory"); p && p->value.isString()) {
        cfg.jsx.factory = parseMemberExpressionForJSX(log, source, p->key_loc, p->value.string);
      }
      if (const auto* p = opts.find("jsxFragmentFactory"); p && p->value.isString()) {
        cfg.jsx.fragment = parseMemberExpressionForJSX(log, source, p->key_loc, p->value.string);
      }
      if (const auto* p = opts.find("jsxImportSource"); p && p->value.isString()) {
        cfg.jsx.import_source = p->value.string;
      }
      if (const auto* p = opts.find("useDefineForClassFields"); p && p->value.kind == JsonValue::Kind::boolean) {
        cfg.use_define_for_class_fields = p->value.boolean;
      }
      if (const auto* p = opts.find("importsNotUsedAsValues"); p && p->value.isString()) {
        const std::string& v = p->value.string;
        // "preserve" and "error" have the same effect here, and "remove" keeps the default. Other
        // values warn and also keep the default.
        if (v == "preserve" || v == "error") {
          cfg.preserve_imports_not_used_as_values = true;
        } else if (v != "remove") {
          log.addRangeWarningFmt(&source, source.rangeOfString(p->key_loc),
                                 "Invalid value \"{}\" for \"importsNotUsedAsValues\"", v);
        }
      }
      if (const auto* p = opts.find("paths"); p && p->value.isObject()) {
        cfg.base_url_for_paths = cfg.base_url;
        for (const auto& prop : p->value.properties) {
          if (!isValidTSConfigPathPattern(prop.key, log, source, prop.key_loc)) continue;
          if (prop.value.kind != JsonValue::Kind::array) {
            log.addRangeWarningFmt(&source, source.rangeOfString(prop.key_loc),
                                   "Substitutions for pattern \"{}\" should be an array", prop.key);
            continue;
          }
          std::vector<std::string> kept;
          for (const auto& item : prop.value.items) {
            if (!item.isString()) continue;
            if (!isValidTSConfigPathPattern(item.string, log, source, item.loc)) continue;
            // Without a "baseUrl" a substitution must carry its own starting point, such as "./"
            // or a drive like "C:/". A bad one is dropped alone and the rest of the array is kept.
            if (!has_base_url && !isValidTSConfigPathNoBaseURLPattern(item.string, log, source, item.loc)) continue;
            kept.push_back(item.string);
          }
          // A pattern left with no substitutions is not stored, so it cannot match. If the same
          // key was stored earlier, that entry stays.
          if (kept.empty()) continue;
          bool replaced = false;
          // A repeated key takes the later substitutions but keeps its first position, so the list
          // holds each key once.
          for (auto& existing : cfg.paths) {
            if (existing.first == prop.key) {
              existing.second = std::move(kept);
              replaced = true;
              break;
            }
          }
          if (!replaced) cfg.paths.emplace_back(prop.key, std::move(kept));
        }
      }
    }
  }

  // A relative value counts from the file's directory: "src" in /p/tsconfig.json becomes /p/src.
  if (!cfg.base_url.empty() && cfg.base_url.front() != '/') cfg.base_url = joinAbs(file_dir, {cfg.base_url});
  if (cfg.paths.empty()) {
    cfg.base_url_for_paths.clear();  // nothing is ever resolved against it
  } else if (cfg.base_url_for_paths.empty() || cfg.base_url_for_paths.front() != '/') {
    // Runs after base_url was made absolute, so a relative "baseUrl" is joined just once. Without
    // one, base_url is still empty and the substitutions count from the tsconfig's own directory.
    cfg.base_url_for_paths = joinAbs(file_dir, {cfg.base_url});
  }
  return cfg;
}

}  // namespace tolvik::resolver

namespace tolvik::resolver {

std::optional<PathsMatch> findPathsMatch(const std::vector<std::pair<std::string, std::vector<std::string>>>& paths,
                                         std::string_view import_path) {
  for (size_t i = 0; i < paths.size(); i++)
    if (paths[i].first == import_path) return PathsMatch{i, true, {}, {}, {}};
  std::optional<PathsMatch> best;
  for (size_t i = 0; i < paths.size(); i++) {
    std::string_view key = paths[i].first;
    size_t star = key.find('*');
    if (key.empty() || star == std::string_view::npos) continue;
    std::string_view prefix = key.substr(0, star);
    std::string_view suffix = key.substr(star + 1);
    // The length test keeps prefix and suffix from overlapping. For "ab*ba", the import "aba"
    // starts and ends correctly but has 3 characters, not 4; without the test the length computed
    // below would wrap around.
    if (import_path.size() < prefix.size() + suffix.size() || !import_path.starts_with(prefix) ||
        !import_path.ends_with(suffix))
      continue;
    if (best && (prefix.size() < best->prefix.size() ||
                 (prefix.size() == best->prefix.size() && suffix.size() <= best->suffix.size())))
      continue;
    best = PathsMatch{i, false, prefix, suffix,
                      import_path.substr(prefix.size(), import_path.size() - prefix.size() - suffix.size())};
  }
  return best;
}

std::string substitutePathsPattern(std::string_view substitution, std::string_view matched) {
  size_t star = substitution.find('*');
  // A substitution without "*" names one fixed target, so the matched text is dropped.
  if (star == std::string_view::npos) return std::string(substitution);
  std::string out;
  out.reserve(substitution.size() + matched.size());
  out.append(substitution.substr(0, star)).append(matched).append(substitution.substr(star + 1));
  return out;
}

}  // namespace tolvik::resolver
