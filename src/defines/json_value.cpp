/*
 * Parses the text of one JSON value into js_ast nodes allocated in an arena, logging problems
 * along the way. A Reader keeps one token of lookahead: next() scans a token into tok_, and
 * parseExpr() chooses a node by its kind, calling itself for array items and property values. When
 * parseExpr() succeeds, tok_ is already the token after the value, which the list and object loops
 * rely on to find a comma or closing bracket. Some mistakes are logged and reading goes on, so a
 * successful result does not mean that nothing was logged.
 */
#include "defines/json_value.h"

#include <cstdlib>
#include <string>
#include <vector>

#include "js_ast/list.h"

namespace tolvik::defines {

namespace {

using js_ast::Expr;

enum class Tok { end_of_file, open_brace, close_brace, open_bracket, close_bracket, comma, colon, minus, string, number, word, other };

// The offsets are byte positions in the source text, with end exclusive.
struct Token {
  Tok kind = Tok::end_of_file;
  int32_t start = 0;
  int32_t end = 0;
  bool newline_before = false;
  // Strings: the text between the quotes when nothing needed decoding, else
  // its UTF-16 code units.
  std::string_view raw;
  // Tells stringNode() to use utf16. raw is set for escaped strings too, because duplicate keys
  // are compared by it.
  bool decoded = false;
  std::vector<uint16_t> utf16;
  double number = 0;
};

// Setting bit 0x20 folds ASCII capitals to lower case, so one range test covers both. Bytes from
// 0x80 up count as letters, which keeps multi-byte UTF-8 characters inside one word.
bool isWordStart(unsigned char c) { return (c | 0x20) >= 'a' && (c | 0x20) <= 'z' ? true : c == '_' || c == '$' || c >= 0x80; }
bool isWordPart(unsigned char c) { return isWordStart(c) || (c >= '0' && c <= '9'); }

void appendUTF16(std::vector<uint16_t>& out, uint32_t cp) {
  if (cp < 0x10000) {
    out.push_back(static_cast<uint16_t>(cp));
  } else {
    // Code points above 0xFFFF become a surrogate pair: 0x1F600 leaves 0xF600, which gives 0xD83D
    // and 0xDE00.
    cp -= 0x10000;
    out.push_back(static_cast<uint16_t>(0xD800 + (cp >> 10)));
    out.push_back(static_cast<uint16_t>(0xDC00 + (cp & 0x3FF)));
  }
}

// Decodes one UTF-8 sequence at text[i]; invalid bytes stand for themselves.
uint32_t decodeUTF8(std::string_view text, size_t& i) {
  auto b = static_cast<unsigned char>(text[i]);
  int len = b < 0x80 ? 1 : (b >> 5) == 0x6 ? 2 : (b >> 4) == 0xE ? 3 : (b >> 3) == 0x1E ? 4 : 1;
  // A sequence cut off by the end of the text also counts as one byte, so i moves on every call
  // and never passes the end.
  if (len == 1 || i + len > text.size()) {
    i++;
    return b;
  }
  // The mask drops the length bits of the lead byte. For C3 A9, len is 2, the mask 0x1F leaves 3,
  // and adding the low six bits of A9 gives 0xE9.
  uint32_t cp = b & (0x7F >> len);
  for (int k = 1; k < len; k++) cp = (cp << 6) | (static_cast<unsigned char>(text[i + k]) & 0x3F);
  i += len;
  return cp;
}

class Reader {
 public:
  Reader(const logger::Source& source, logger::Log& log, js_ast::Arena& arena)
      : source_(source), text_(source.contents), log_(log), arena_(arena) {}

  Result<Expr> parseValue() {
    TOLVIK_TRY(next());
    return parseExpr();
  }

 private:
  std::string_view foundText() const {
    if (static_cast<size_t>(tok_.start) >= text_.size()) return "end of file";
    return text_.substr(tok_.start, tok_.end - tok_.start);
  }

  // Keeps follow-on failures quiet. For the text "[1", the missing comma is logged at offset 2,
  // then parseExpr() fails at the same offset and adds nothing.
  void addError(logger::Range range, std::string text) {
    // One message per position, as the lexer gives them.
    if (range.loc.start == last_error_) return;
    last_error_ = range.loc.start;
    (void)log_.addRangeError(&source_, range, text);
  }
  logger::Range tokenRange() const { return logger::Range{logger::Loc{tok_.start}, tok_.end - tok_.start}; }

  void expected(std::string_view what) { addError(tokenRange(), fmt::format("Expected {} but found {}", what, foundText())); }

  // Moves on even when the kind is wrong, so the unexpected token is skipped and parsing
  // continues. The returned status fails only if scanning the following token fails.
  Status expect(Tok kind, std::string_view what) {
    if (tok_.kind != kind) expected(what);
    return next();
  }

  Status next() {
    bool newline = false;
    size_t i = pos_;
    while (i < text_.size()) {
      char c = text_[i];
      if (c == '\n' || c == '\r') {
        newline = true;
        i++;
      } else if (c == ' ' || c == '\t') {
        i++;
      } else if (c == '/' && i + 1 < text_.size() && (text_[i + 1] == '/' || text_[i + 1] == '*')) {
        size_t end = text_[i + 1] == '/' ? text_.find('\n', i) : text_.find("*/", i + 2);
        end = end == std::string_view::npos ? text_.size() : (text_[i + 1] == '*' ? end + 2 : end);
        addError(logger::Range::fromOffsets(static_cast<int64_t>(i), static_cast<int64_t>(end)),
                 "JSON does not support comments");
        // A comment ends the input: everything from it on reads as end of file. The status is
        // still a success, so a value completed before the comment is returned.
        tok_ = Token{};
        tok_.start = tok_.end = static_cast<int32_t>(text_.size());
        pos_ = text_.size();
        return {};
      } else {
        break;
      }
    }
    // Wipes the previous token's number and string data, so callers must take what they need
    // before calling next().
    tok_ = Token{};
    tok_.newline_before = newline;
    tok_.start = static_cast<int32_t>(i);
    if (i >= text_.size()) {
      tok_.end = tok_.start;
      pos_ = i;
      return {};
    }
    auto c = static_cast<unsigned char>(text_[i]);
    switch (c) {
      case '{': tok_.kind = Tok::open_brace; i++; break;
      case '}': tok_.kind = Tok::close_brace; i++; break;
      case '[': tok_.kind = Tok::open_bracket; i++; break;
      case ']': tok_.kind = Tok::close_bracket; i++; break;
      case ',': tok_.kind = Tok::comma; i++; break;
      case ':': tok_.kind = Tok::colon; i++; break;
      case '-': tok_.kind = Tok::minus; i++; break;
      case '"':
      case '\'': {
        auto end = scanString(i);
        TOLVIK_TRY(end);
        i = *end;
        break;
      }
      default:
        if ((c >= '0' && c <= '9') || (c == '.' && i + 1 < text_.size() && text_[i + 1] >= '0' && text_[i + 1] <= '9')) {
          size_t j = i;
          // Takes word characters too, so "12px" is one bad number and not a number followed by a
          // word. A sign belongs to the number only after an e: "1e+5" is one token, while "1+5"
          // stops after the 1. The first character is a digit or a dot, so j - 1 stays inside the
          // token.
          while (j < text_.size() && (isWordPart(static_cast<unsigned char>(text_[j])) || text_[j] == '.' ||
                                      ((text_[j] == '+' || text_[j] == '-') && (text_[j - 1] | 0x20) == 'e'))) {
            j++;
          }
          // strtod needs a terminated string, which a view into the source is not.
          std::string digits(text_.substr(i, j - i));
          char* stop = nullptr;
          tok_.number = std::strtod(digits.c_str(), &stop);
          tok_.kind = Tok::number;
          // Set early because tokenRange() needs it for the error below.
          tok_.end = static_cast<int32_t>(j);
          // strtod must use up the whole token, so "1.2.3" fails after "1.2". It would accept
          // hexadecimal such as "0x10", hence the separate test for x.
          if (stop != digits.c_str() + digits.size() || (digits.size() > 1 && (digits[1] | 0x20) == 'x')) {
            addError(tokenRange(), "Invalid number");
            return Error::SyntaxError;
          }
          i = j;
        } else if (isWordStart(c)) {
          tok_.kind = Tok::word;
          while (i < text_.size() && isWordPart(static_cast<unsigned char>(text_[i]))) i++;
        } else {
          tok_.kind = Tok::other;
          // Called only to move i past the character; the decoded value is dropped.
          decodeUTF8(text_, i);
        }
    }
    tok_.end = static_cast<int32_t>(i);
    pos_ = i;
    return {};
  }

  // Scans the string starting at its quote; returns the offset after it.
  Result<size_t> scanString(size_t start) {
    char quote = text_[start];
    size_t i = start + 1;
    bool escaped = false;
    while (i < text_.size() && text_[i] != quote) {
      if (text_[i] == '\n' || text_[i] == '\r') break;
      // Skips the character after a backslash, so an escaped quote does not end the string. The
      // escape itself is checked in the decoding loop.
      if (text_[i] == '\\') {
        escaped = true;
        i++;
      }
      i++;
    }
    // The bounds test must come first: a backslash as the last character leaves i one past the end
    // of the text.
    if (i >= text_.size() || text_[i] != quote) {
      addError(logger::Range{logger::Loc{static_cast<int32_t>(start)}, 0}, "Unterminated string literal");
      return Error::SyntaxError;
    }
    size_t end = i + 1;
    tok_.kind = Tok::string;
    tok_.raw = text_.substr(start + 1, i - start - 1);
    if (quote == '\'') {
      addError(logger::Range::fromOffsets(static_cast<int64_t>(start), static_cast<int64_t>(end)),
               "JSON strings must use double quotes");
    }
    if (!escaped) return end;
    tok_.decoded = true;
    std::string_view raw = tok_.raw;
    for (size_t k = 0; k < raw.size();) {
      if (raw[k] != '\\') {
        appendUTF16(tok_.utf16, decodeUTF8(raw, k));
        continue;
      }
      char e = k + 1 < raw.size() ? raw[k + 1] : '\0';
      uint32_t unit = 0;
      switch (e) {
        case '"': unit = '"'; break;
        case '\\': unit = '\\'; break;
        case '/': unit = '/'; break;
        case 'b': unit = '\b'; break;
        case 'f': unit = '\f'; break;
        case 'n': unit = '\n'; break;
        case 'r': unit = '\r'; break;
        case 't': unit = '\t'; break;
        case 'u': {
          std::string hex(raw.substr(k + 2, 4));
          char* stop = nullptr;
          unit = static_cast<uint32_t>(std::strtoul(hex.c_str(), &stop, 16));
          if (hex.size() != 4 || stop != hex.c_str() + 4) {
            addError(logger::Range{logger::Loc{static_cast<int32_t>(start + 1 + k)}, 2}, "Syntax error");
            return Error::SyntaxError;
          }
          tok_.utf16.push_back(static_cast<uint16_t>(unit));
          k += 6;
          continue;
        }
        default:
          addError(logger::Range{logger::Loc{static_cast<int32_t>(start + 1 + k)}, 2}, "Syntax error");
          return Error::SyntaxError;
      }
      tok_.utf16.push_back(static_cast<uint16_t>(unit));
      k += 2;
    }
    return end;
  }

  // Reads tok_, so it must run before next() replaces the token.
  Expr stringNode() {
    js_ast::String str;
    if (tok_.decoded) {
      // The units are copied to the arena because tok_.utf16 is cleared with the token.
      uint16_t* units = arena_.makeArray<uint16_t>(tok_.utf16.size());
      for (size_t i = 0; i < tok_.utf16.size(); i++) units[i] = tok_.utf16[i];
      str = js_ast::String::initUTF16({units, tok_.utf16.size()});
    } else {
      str = js_ast::String::init(tok_.raw);
    }
    return Expr{logger::Loc{tok_.start}, Expr::Data(Expr::Tag::e_string, arena_.make<js_ast::String>(str))};
  }

  Expr numberNode(logger::Loc loc, double value) {
    return Expr{loc, Expr::Data(Expr::Tag::e_number, arena_.make<js_ast::E::Number>(js_ast::E::Number{value}))};
  }

  Result<Expr> parseExpr() {
    logger::Loc loc{tok_.start};
    switch (tok_.kind) {
      case Tok::word: {
        // This view points into the source text and not into tok_, so it can still be compared
        // after next().
        std::string_view word = foundText();
        if (word == "true" || word == "false") {
          TOLVIK_TRY(next());
          return Expr::initBoolean(word == "true", loc);
        }
        if (word == "null") {
          TOLVIK_TRY(next());
          return Expr::init(Expr::Tag::e_null, loc);
        }
        break;
      }
      case Tok::number: {
        double value = tok_.number;
        TOLVIK_TRY(next());
        return numberNode(loc, value);
      }
      case Tok::string: {
        Expr node = stringNode();
        TOLVIK_TRY(next());
        return node;
      }
      case Tok::minus: {
        TOLVIK_TRY(next());
        double value = tok_.number;
        if (tok_.kind != Tok::number) {
          expected("number");
          // Zero stands in for the missing number, and the token found in its place is skipped
          // below.
          value = 0;
        }
        TOLVIK_TRY(next());
        return numberNode(loc, -value);
      }
      case Tok::open_bracket: {
        TOLVIK_TRY(next());
        js_ast::List<Expr> items;
        while (tok_.kind != Tok::close_bracket) {
          auto item = parseExpr();
          TOLVIK_TRY(item);
          items.append(arena_, *item);
          if (tok_.kind == Tok::close_bracket) break;
          // Saved before expect() moves on, so that a trailing comma can be reported at the comma
          // itself.
          logger::Range comma = tokenRange();
          TOLVIK_TRY(expect(Tok::comma, "\",\""));
          if (tok_.kind == Tok::close_bracket) {
            (void)log_.addRangeError(&source_, comma, "JSON does not support trailing commas");
            break;
          }
        }
        TOLVIK_TRY(expect(Tok::close_bracket, "\"]\""));
        auto* array = arena_.make<js_ast::E::Array>();
        array->items = items;
        return Expr{loc, Expr::Data(Expr::Tag::e_array, array)};
      }
      case Tok::open_brace: {
        TOLVIK_TRY(next());
        // Stays true only if no line break follows the opening brace, surrounds a comma or
        // precedes the closing brace. Breaks inside a nested value do not count.
        bool single_line = !tok_.newline_before;
        js_ast::List<js_ast::G::Property> properties;
        std::vector<std::string_view> keys;
        while (tok_.kind != Tok::close_brace) {
          for (std::string_view seen : keys) {
            if (tok_.kind == Tok::string && seen == tok_.raw) {
              (void)log_.addRangeWarning(&source_, tokenRange(),
                                         fmt::format("Duplicate key \"{}\" in object literal", tok_.raw));
              break;
            }
          }
          if (tok_.kind == Tok::string) keys.push_back(tok_.raw);
          // Built before expect() replaces the token. A key that is not a string becomes EMissing,
          // and expect() logs the error.
          Expr key = tok_.kind == Tok::string ? stringNode() : Expr{loc, js_ast::EMissing};
          TOLVIK_TRY(expect(Tok::string, "string"));
          TOLVIK_TRY(expect(Tok::colon, "\":\""));
          auto value = parseExpr();
          TOLVIK_TRY(value);
          js_ast::G::Property prop;
          prop.key = key;
          prop.value = *value;
          properties.append(arena_, prop);
          if (tok_.kind == Tok::close_brace) break;
          if (tok_.newline_before) single_line = false;
          logger::Range comma = tokenRange();
          TOLVIK_TRY(expect(Tok::comma, "\",\""));
          if (tok_.kind == Tok::close_brace) {
            (void)log_.addRangeError(&source_, comma, "JSON does not support trailing commas");
            break;
          }
          if (tok_.newline_before) single_line = false;
        }
        if (tok_.newline_before) single_line = false;
        TOLVIK_TRY(expect(Tok::close_brace, "\"}\""));
        auto* object = arena_.make<js_ast::E::Object>();
        object->properties = properties;
        object->is_single_line = single_line;
        return Expr{loc, Expr::Data(Expr::Tag::e_object, object)};
      }
      default:
        break;
    }
    // Reached by tokens that cannot start a value, including unknown words and end of file. This
    // failure is what ends the array and object loops when a closing bracket is missing.
    addError(tokenRange(), fmt::format("Unexpected {}", foundText()));
    return Error::ParserError;
  }

  const logger::Source& source_;
  std::string_view text_;
  logger::Log& log_;
  js_ast::Arena& arena_;
  // Where next() resumes scanning, just past tok_.
  size_t pos_ = 0;
  Token tok_;
  // Starts at -1, which is no valid offset, so an error at offset 0 is still logged.
  int32_t last_error_ = -1;
};

}  // namespace

// The Reader lasts only for this call, but the nodes live in the arena, which must outlast any use
// of the result.
Result<Expr> parseJSONValue(const logger::Source& source, logger::Log& log, js_ast::Arena& arena) {
  Reader reader(source, log, arena);
  return reader.parseValue();
}

}  // namespace tolvik::defines
