#include "resolver/json_reader.h"

#include <cstdlib>
#include <unordered_set>

namespace tolvik::resolver {

const JsonProperty* JsonValue::find(std::string_view name) const {
  for (const auto& p : properties)
    if (p.key == name) return &p;
  return nullptr;
}

namespace {

// Deeper nesting than this is refused rather than risking the stack.
constexpr int kMaxDepth = 400;

class Reader {
 public:
  Reader(const logger::Source& source, JsonDialect dialect, logger::Log& log)
      : src_(source), text_(source.contents), dialect_(dialect), log_(log) {}

  std::optional<JsonValue> run() {
    JsonValue v;
    if (!skipSpace() || !parseValue(v, 0)) return std::nullopt;
    if (failed_) return std::nullopt;
    return v;
  }

 private:
  logger::Loc here() const { return logger::Loc{static_cast<int32_t>(pos_)}; }

  void error(logger::Loc loc, int32_t len, std::string text) {
    (void)log_.addRangeError(&src_, logger::Range{loc, len}, text);
    failed_ = true;
  }

  std::string tokenText() const {
    if (pos_ >= text_.size()) return "end of file";
    char c = text_[pos_];
    if (c == '"') return "string";
    if (c == '-' || (c >= '0' && c <= '9')) return "number";
    size_t end = pos_;
    while (end < text_.size() && (isalnum(static_cast<unsigned char>(text_[end])) || text_[end] == '_' || text_[end] == '$')) end++;
    if (end == pos_) end = pos_ + 1;
    return "\"" + std::string(text_.substr(pos_, end - pos_)) + "\"";
  }

  void expected(std::string_view what) { error(here(), 0, fmt::format("Expected {} but found {}", what, tokenText())); }

  // Skips blanks and comments; false when an unterminated comment ends the text.
  bool skipSpace() {
    while (pos_ < text_.size()) {
      char c = text_[pos_];
      if (c == ' ' || c == '\t' || c == '\n' || c == '\r') {
        pos_++;
      } else if (c == '/' && pos_ + 1 < text_.size() && (text_[pos_ + 1] == '/' || text_[pos_ + 1] == '*')) {
        size_t start = pos_;
        if (text_[pos_ + 1] == '/') {
          size_t nl = text_.find('\n', pos_);
          pos_ = nl == std::string_view::npos ? text_.size() : nl;
        } else {
          size_t close = text_.find("*/", pos_ + 2);
          if (close == std::string_view::npos) {
            error(logger::Loc{static_cast<int32_t>(text_.size())}, 0, "Expected \"*/\" to terminate multi-line comment");
            return false;
          }
          pos_ = close + 2;
        }
        if (!dialect_.allow_comments) {
          error(logger::Loc{static_cast<int32_t>(start)}, static_cast<int32_t>(pos_ - start), "JSON does not support comments");
          return false;
        }
      } else {
        break;
      }
    }
    return true;
  }

  bool literal(std::string_view word) {
    if (text_.substr(pos_, word.size()) != word) return false;
    size_t end = pos_ + word.size();
    if (end < text_.size() && (isalnum(static_cast<unsigned char>(text_[end])) || text_[end] == '_')) return false;
    pos_ = end;
    return true;
  }

  bool parseValue(JsonValue& v, int depth) {
    if (depth > kMaxDepth) {
      error(here(), 0, "Too much nesting in this file");
      return false;
    }
    v.loc = here();
    if (pos_ >= text_.size()) {
      error(here(), 0, "Unexpected end of file");
      return false;
    }
    char c = text_[pos_];
    if (c == '{') return parseObject(v, depth);
    if (c == '[') return parseArray(v, depth);
    if (c == '"') {
      v.kind = JsonValue::Kind::string;
      return parseString(v.string) && skipSpace();
    }
    if (c == '\'') {
      error(here(), 1, "JSON strings must use double quotes");
      return false;
    }
    if (c == '-' || (c >= '0' && c <= '9')) return parseNumber(v) && skipSpace();
    if (literal("true")) {
      v.kind = JsonValue::Kind::boolean;
      v.boolean = true;
      return skipSpace();
    }
    if (literal("false")) {
      v.kind = JsonValue::Kind::boolean;
      return skipSpace();
    }
    if (literal("null")) return skipSpace();
    error(here(), 0, fmt::format("Unexpected {}", tokenText()));
    return false;
  }

  bool parseNumber(JsonValue& v) {
    size_t start = pos_;
    if (text_[pos_] == '-') pos_++;
    auto digits = [&] {
      size_t s = pos_;
      while (pos_ < text_.size() && text_[pos_] >= '0' && text_[pos_] <= '9') pos_++;
      return pos_ > s;
    };
    if (!digits()) {
      expected("number");
      return false;
    }
    if (pos_ < text_.size() && text_[pos_] == '.') {
      pos_++;
      if (!digits()) {
        expected("number");
        return false;
      }
    }
    if (pos_ < text_.size() && (text_[pos_] == 'e' || text_[pos_] == 'E')) {
      pos_++;
      if (pos_ < text_.size() && (text_[pos_] == '+' || text_[pos_] == '-')) pos_++;
      if (!digits()) {
        expected("number");
        return false;
      }
    }
    v.kind = JsonValue::Kind::number;
    v.number = std::strtod(std::string(text_.substr(start, pos_ - start)).c_str(), nullptr);
    return true;
  }

  static void appendUtf8(std::string& out, uint32_t cp) {
    if (cp < 0x80) {
      out.push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
      out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
      out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
      out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
      out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
      out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
      out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
  }

  bool hex4(size_t at, uint32_t& out) const {
    if (at + 4 > text_.size()) return false;
    out = 0;
    for (size_t k = at; k < at + 4; k++) {
      char h = text_[k];
      out <<= 4;
      if (h >= '0' && h <= '9') out |= static_cast<uint32_t>(h - '0');
      else if (h >= 'a' && h <= 'f') out |= static_cast<uint32_t>(h - 'a' + 10);
      else if (h >= 'A' && h <= 'F') out |= static_cast<uint32_t>(h - 'A' + 10);
      else return false;
    }
    return true;
  }

  // At an opening quote: decodes up to the closing quote.
  bool parseString(std::string& out) {
    size_t start = pos_++;
    while (true) {
      if (pos_ >= text_.size() || text_[pos_] == '\n' || text_[pos_] == '\r') {
        error(logger::Loc{static_cast<int32_t>(start)}, 0, "Unterminated string literal");
        return false;
      }
      unsigned char c = static_cast<unsigned char>(text_[pos_]);
      if (c == '"') {
        pos_++;
        return true;
      }
      if (c < 0x20) {
        error(here(), 1, "Syntax error");
        return false;
      }
      if (c != '\\') {
        out.push_back(static_cast<char>(c));
        pos_++;
        continue;
      }
      if (pos_ + 1 >= text_.size()) {
        error(logger::Loc{static_cast<int32_t>(start)}, 0, "Unterminated string literal");
        return false;
      }
      char e = text_[pos_ + 1];
      pos_ += 2;
      switch (e) {
        case '"': out.push_back('"'); break;
        case '\\': out.push_back('\\'); break;
        case '/': out.push_back('/'); break;
        case 'b': out.push_back('\b'); break;
        case 'f': out.push_back('\f'); break;
        case 'n': out.push_back('\n'); break;
        case 'r': out.push_back('\r'); break;
        case 't': out.push_back('\t'); break;
        case 'u': {
          uint32_t cp;
          if (!hex4(pos_, cp)) {
            error(logger::Loc{static_cast<int32_t>(pos_ - 2)}, 2, "Syntax error");
            return false;
          }
          pos_ += 4;
          uint32_t low;
          if (cp >= 0xD800 && cp <= 0xDBFF && text_.substr(pos_, 2) == "\\u" && hex4(pos_ + 2, low) && low >= 0xDC00 &&
              low <= 0xDFFF) {
            cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
            pos_ += 6;
          } else if (cp >= 0xD800 && cp <= 0xDFFF) {
            cp = 0xFFFD;  // a lone surrogate has no UTF-8 form
          }
          appendUtf8(out, cp);
          break;
        }
        default:
          error(logger::Loc{static_cast<int32_t>(pos_ - 2)}, 2, "Syntax error");
          return false;
      }
    }
  }

  bool parseArray(JsonValue& v, int depth) {
    v.kind = JsonValue::Kind::array;
    pos_++;
    if (!skipSpace()) return false;
    if (pos_ < text_.size() && text_[pos_] == ']') {
      pos_++;
      return skipSpace();
    }
    while (true) {
      v.items.emplace_back();
      if (!parseValue(v.items.back(), depth + 1)) return false;
      if (pos_ < text_.size() && text_[pos_] == ']') break;
      if (pos_ >= text_.size() || text_[pos_] != ',') {
        expected("\",\"");
        return false;
      }
      logger::Loc comma = here();
      pos_++;
      if (!skipSpace()) return false;
      if (pos_ < text_.size() && text_[pos_] == ']') {
        if (!dialect_.allow_trailing_commas) error(comma, 1, "JSON does not support trailing commas");
        break;
      }
    }
    pos_++;
    return skipSpace();
  }

  bool parseObject(JsonValue& v, int depth) {
    v.kind = JsonValue::Kind::object;
    pos_++;
    if (!skipSpace()) return false;
    std::unordered_set<std::string_view> seen;
    if (pos_ < text_.size() && text_[pos_] == '}') {
      pos_++;
      return skipSpace();
    }
    while (true) {
      if (pos_ >= text_.size() || text_[pos_] != '"') {
        if (pos_ < text_.size() && text_[pos_] == '\'') error(here(), 1, "JSON strings must use double quotes");
        else expected("string");
        return false;
      }
      JsonProperty prop;
      prop.key_loc = here();
      size_t raw_start = pos_ + 1;
      if (!parseString(prop.key)) return false;
      std::string_view raw = text_.substr(raw_start, pos_ - 1 - raw_start);
      if (!seen.insert(raw).second) {
        (void)log_.addRangeWarning(&src_, logger::Range{prop.key_loc, static_cast<int32_t>(raw.size() + 2)},
                                   fmt::format("Duplicate key \"{}\" in object literal", raw));
      }
      if (!skipSpace()) return false;
      if (pos_ >= text_.size() || text_[pos_] != ':') {
        expected("\":\"");
        return false;
      }
      pos_++;
      if (!skipSpace()) return false;
      if (!parseValue(prop.value, depth + 1)) return false;
      v.properties.push_back(std::move(prop));
      if (pos_ < text_.size() && text_[pos_] == '}') break;
      if (pos_ >= text_.size() || text_[pos_] != ',') {
        expected("\",\"");
        return false;
      }
      logger::Loc comma = here();
      pos_++;
      if (!skipSpace()) return false;
      if (pos_ < text_.size() && text_[pos_] == '}') {
        if (!dialect_.allow_trailing_commas) error(comma, 1, "JSON does not support trailing commas");
        break;
      }
    }
    pos_++;
    return skipSpace();
  }

  const logger::Source& src_;
  std::string_view text_;
  JsonDialect dialect_;
  logger::Log& log_;
  size_t pos_ = 0;
  bool failed_ = false;
};

}  // namespace

std::optional<JsonValue> readJson(const logger::Source& source, JsonDialect dialect, logger::Log& log) {
  if (source.contents.size() > static_cast<size_t>(INT32_MAX)) {
    (void)log.addError(&source, logger::Loc{0}, "This file is too large to read");
    return std::nullopt;
  }
  return Reader(source, dialect, log).run();
}

}  // namespace tolvik::resolver
