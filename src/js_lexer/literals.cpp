// Numbers, strings, templates, regular expressions and escape decoding.
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>

#include "js_lexer/js_lexer.h"
#include "js_lexer/scan_tables.h"

namespace tolvik::js_lexer {

using scan::byteAt;
using scan::hexValue;

namespace scan {
// One vector per thread keeps its capacity from literal to literal. Both scanners clear it before
// decoding, so a thread can hold only one decoded literal in it at a time.
std::vector<uint16_t>& escapeScratch() {
  thread_local std::vector<uint16_t> units;
  return units;
}
}  // namespace scan

namespace {

// Digits of a power-of-two base, accumulated exactly: the top 64 bits are
// kept and everything below them only as a "some bit was set" flag, so the
// value is rounded once, to nearest even, however many digits there are.
struct BitAccumulator {
  // scanNumber passes 1, 3 or 4. It must not be 0, because add() shifts acc by 64 minus this, and
  // shifting a 64-bit value by 64 is undefined.
  int bits_per_digit;
  uint64_t acc = 0;
  int dropped_bits = 0;
  bool sticky = false;

  // A digit is shifted in only while the top bits_per_digit bits of acc are clear. Once one digit
  // is dropped acc stops changing, so all later ones are dropped too and dropped_bits counts the
  // lost scale: in hex, sixteen significant digits fit and the seventeenth adds 4.
  void add(uint32_t digit) {
    if ((acc >> (64 - bits_per_digit)) == 0) {
      acc = (acc << bits_per_digit) | digit;
    } else {
      dropped_bits += bits_per_digit;
      sticky |= digit != 0;
    }
  }
  // Digits are dropped only once acc has at least 61 significant bits, 8 more than the mantissa
  // holds. The cast does the one rounding and ldexp only moves the exponent, up to infinity for
  // huge literals. 0x20000000000001 is 2^53 + 1, a tie, and becomes 2^53.
  double value() const {
    uint64_t bits = acc;
    // Bit 0 lies well below the rounding position of a 53-bit mantissa
    // once bits were dropped, so it can stand for all of them.
    if (sticky) bits |= 1;
    return std::ldexp(static_cast<double>(bits), dropped_bits);
  }
};

// Correctly rounded decimal conversion; false when text is not a number.
bool parseDecimal(std::string_view text, double& out) {
  double value = 0;
  auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), value, std::chars_format::general);
  // from_chars stops without an error at the first character it cannot use, so the end pointer has
  // to be compared as well; "1e" would otherwise pass as 1.
  if (ec == std::errc() && ptr == text.data() + text.size()) {
    out = value;
    return true;
  }
  if (ec == std::errc::result_out_of_range) {
    // from_chars leaves the value alone out of range; strtod gives the
    // infinity or the (sub)normal the literal means.
    std::string copy(text);
    // strtod needs a terminating NUL, which a view into the source does not promise, hence the
    // copy. 1e400 comes back as infinity.
    out = std::strtod(copy.c_str(), nullptr);
    return true;
  }
  return false;
}

// The text without "_" separators, in arena memory when there are any.
std::string_view withoutSeparators(js_ast::Arena& arena, std::string_view text) {
  // Without separators the result still points into the caller's text; otherwise it lives as long
  // as the arena.
  if (text.find('_') == std::string_view::npos) return text;
  char* bytes = static_cast<char*>(arena.alloc(text.size(), 1));
  size_t len = 0;
  for (char c : text) {
    if (c != '_') bytes[len++] = c;
  }
  return {bytes, len};
}

}  // namespace

// Reads from start, so the first character is examined again here. Most problems only set
// `invalid` and the loops read on, so that the position is moved past the whole literal before the
// error is returned.
Status Lexer::scanNumber() {
  const std::string_view text = contents();
  const uint32_t n = static_cast<uint32_t>(text.size());
  token = T::numeric_literal;
  is_legacy_octal_literal = false;
  number = 0;

  uint32_t pos = start;
  int base = 0;
  // byteAt gives 0 at the end of the text, so a lone "0" keeps base 0 and is read as decimal, as
  // are 0.5, 0n and 08.
  if (byteAt(text, pos) == '0') {
    switch (byteAt(text, pos + 1)) {
      case 'b': case 'B': base = 2; break;
      case 'o': case 'O': base = 8; break;
      case 'x': case 'X': base = 16; break;
      // "_" belongs here so that 0_1 is refused: the legacy form allows no separator, while the
      // decimal branch would accept one after a digit.
      case '0': case '1': case '2': case '3': case '4': case '5': case '6': case '7': case '_':
        base = 8;
        is_legacy_octal_literal = true;
        break;
      default:
        break;
    }
  }

  bool invalid = false;
  bool has_separator = false;
  bool is_bigint = false;

  if (base != 0) {
    pos += is_legacy_octal_literal ? 1 : 2;
    const uint32_t first = pos;
    bool last_was_separator = false;
    bool any_digit = false;
    bool legacy_is_decimal = false;
    BitAccumulator bits{base == 2 ? 1 : base == 8 ? 3 : 4};
    for (; pos < n; pos++) {
      unsigned char c = static_cast<unsigned char>(text[pos]);
      if (c == '_') {
        // Refuses 0x_1 and 0x1__0; a trailing separator shows only after the loop.
        if (pos == first || last_was_separator || is_legacy_octal_literal) invalid = true;
        last_was_separator = true;
        has_separator = true;
        continue;
      }
      int digit = hexValue(c);
      // Letters end the literal unless the base is 16. In 0b1a the loop stops at "a", and the
      // identifier check at the end of the method turns that into an error.
      if (digit < 0 || (digit >= 10 && base != 16)) break;
      if (digit >= base) {
        if (is_legacy_octal_literal && digit >= 8) {
          legacy_is_decimal = true;  // 0789 is 789
        } else {
          invalid = true;
        }
      }
      // An 8 or 9 does not fit in three bits and spills into the digit before it. That sum is not
      // used: 0789 is parsed again from its text, and 0o8 is already invalid.
      bits.add(static_cast<uint32_t>(digit));
      any_digit = true;
      last_was_separator = false;
    }
    if (last_was_separator || !any_digit) invalid = true;
    if (legacy_is_decimal) {
      std::string_view digits = text.substr(start, pos - start);
      // Fails when the digits hold a separator, as in 07_89, because the text is passed on with
      // its "_" and parsing stops there.
      if (!parseDecimal(digits, number)) {
        setPos(pos);
        return addDefaultError(fmt::format("Invalid number {}", digits));
      }
    } else {
      number = bits.value();
    }
    // A legacy literal such as 07n does not become a bigint; its "n" stays unread and is refused
    // by the identifier check below.
    if (byteAt(text, pos) == 'n' && !is_legacy_octal_literal && !invalid) {
      is_bigint = true;
    }
  } else {
    // Decimal: integer part, fraction, exponent.
    bool last_was_separator = false;
    bool is_integer = true;
    uint32_t integer_digits = 0;
    // Reads one run of digits and separators. `any` starts afresh for each run, so a separator
    // cannot open one (1e_5), while last_was_separator outlives the call so that the code after it
    // can refuse a run that ends in one (1_.5).
    auto readDigits = [&](bool count_integer) {
      bool any = false;
      for (; pos < n; pos++) {
        unsigned char c = static_cast<unsigned char>(text[pos]);
        if (c == '_') {
          if (!any || last_was_separator) invalid = true;
          last_was_separator = true;
          has_separator = true;
          continue;
        }
        if (c < '0' || c > '9') break;
        any = true;
        last_was_separator = false;
        if (count_integer) integer_digits++;
      }
      return any;
    };
    if (byteAt(text, pos) != '.') readDigits(true);
    if (byteAt(text, pos) == '.') {
      if (last_was_separator) invalid = true;
      is_integer = false;
      pos++;
      if (byteAt(text, pos) == '_') invalid = true;
      readDigits(false);
    }
    unsigned char e = byteAt(text, pos);
    if (e == 'e' || e == 'E') {
      if (last_was_separator) invalid = true;
      is_integer = false;
      pos++;
      unsigned char sign = byteAt(text, pos);
      if (sign == '+' || sign == '-') pos++;
      // An exponent needs a digit right after its optional sign, which refuses 1e, 1e+ and 1e_5.
      if (!(byteAt(text, pos) >= '0' && byteAt(text, pos) <= '9')) invalid = true;
      readDigits(false);
    }
    if (last_was_separator) invalid = true;

    std::string_view digits = text.substr(start, pos - start);
    if (!invalid) {
      // Nine characters give at most 999999999, which fits in 32 bits and is exact as a double.
      // Separators count towards the length: 1_000_000 takes this path and 1_000_000_000 does not.
      if (is_integer && digits.size() <= 9) {
        uint32_t value = 0;
        for (char c : digits) {
          if (c != '_') value = value * 10 + static_cast<uint32_t>(c - '0');
        }
        number = value;
      } else {
        // Separators have to go first, since the decimal parser would stop at the first one.
        std::string_view plain = has_separator ? withoutSeparators(*allocator, digits) : digits;
        if (!parseDecimal(plain, number)) {
          setPos(pos);
          return addDefaultError("Invalid number");
        }
      }
    }
    if (byteAt(text, pos) == 'n' && is_integer && !invalid) {
      // 0n is fine; 08n and 00n are not.
      if (integer_digits >= 2 && text[start] == '0') {
        invalid = true;
      } else {
        is_bigint = true;
      }
    }
  }

  if (is_bigint) {
    // The value is kept as text with its base prefix but without separators or the final "n":
    // 0xF_Fn gives "0xFF". It must be cut before pos steps over the "n".
    identifier = withoutSeparators(*allocator, text.substr(start, pos - start));
    token = T::big_integer_literal;
    pos++;  // the "n"
  }
  // "3in" and "3nx" are errors; "3 in" is fine.
  unsigned char after = byteAt(text, pos);
  if (scan::is_identifier_start[after]) invalid = true;

  setPos(pos);
  if (invalid) return syntaxError();
  return Error::None;
}

void Lexer::setDecodedValue(const std::vector<uint16_t>& units) {
  uint16_t* copy = nullptr;
  // A literal can decode to nothing, for example when it holds only a line continuation. It then
  // gets an empty span and no arena memory.
  if (!units.empty()) {
    copy = static_cast<uint16_t*>(allocator->alloc(units.size() * sizeof(uint16_t), alignof(uint16_t)));
    std::memcpy(copy, units.data(), units.size() * sizeof(uint16_t));
  }
  string_literal_utf16 = std::span<const uint16_t>(copy, units.size());
}

// Works in two passes. The first finds the closing quote and notes whether anything needs
// decoding; the second, decodeEscapeSequences, runs only then, and the finer checks on escapes are
// made there.
Status Lexer::scanStringLiteral(uint8_t quote) {
  const std::string_view text = contents();
  const auto* s = reinterpret_cast<const unsigned char*>(text.data());
  const uint32_t n = static_cast<uint32_t>(text.size());
  token = T::string_literal;
  const bool is_json = json_options.is_json;
  bool needs_decode = false;
  uint32_t pos = start + 1;

  for (;;) {
    pos = scan::skipStringBytes(s, pos, n);
    if (pos >= n) {
      setPos(pos);
      return addDefaultError("Unterminated string literal");
    }
    unsigned char c = s[pos];
    if (c == quote) break;
    if (c == '\\') {
      pos++;
      unsigned char e = byteAt(text, pos);
      if (pos >= n) continue;  // reported as unterminated above
      // These two escapes are valid in JSON as well. The ones in the next branch are not, so in
      // JSON they fall through to the last branch, which forces a decode, and
      // decodeEscapeSequences refuses them.
      if (e == '"' || e == 'n') {
        pos++;
      } else if ((e == '\'' || e == '`' || e == '0') && !is_json) {
        // "\0" stays plain unless a digit follows (that is a legacy octal escape).
        if (e == '0' && byteAt(text, pos + 1) >= '0' && byteAt(text, pos + 1) <= '9') needs_decode = true;
        pos++;
      } else if (e == '\r') {
        needs_decode = true;
        pos++;
        // CR LF after a backslash is one line continuation. If the LF were left, the next round
        // would report an unterminated string.
        if (byteAt(text, pos) == '\n') pos++;
      } else if (e >= 0x80) {
        needs_decode = true;
        pos += decodeCodepoint(text, pos).width;
      } else {
        needs_decode = true;
        // Steps over one character only, which is enough for an escaped backslash or LF not to be
        // taken for syntax. The digits of \x41 are then passed as ordinary bytes and checked
        // during decoding.
        pos++;
      }
      continue;
    }
    if (c == '\n' || c == '\r') {
      setPos(pos);
      return addDefaultError("Unterminated string literal");
    }
    if (c >= 0x80) {
      needs_decode = true;
      pos += decodeCodepoint(text, pos).width;
      continue;
    }
    if (c < 0x20 && is_json) {
      setPos(pos);
      return syntaxError();
    }
    pos++;  // the other quote, or a control byte
  }

  string_literal_slice = text.substr(start + 1, pos - start - 1);
  setPos(pos + 1);
  if (is_json && quote == '\'') addRangeError(range(), "JSON strings must use double quotes");
  // Plain means that the slice is used exactly as written: a slice with \n or \" in it still has
  // the backslash.
  string_literal_is_plain = !needs_decode;
  if (needs_decode) {
    std::vector<uint16_t>& units = scan::escapeScratch();
    units.clear();
    // The offset of the body in the source lets the decoder report ranges in source offsets.
    TOLVIK_TRY(decodeEscapeSequences(string_literal_slice, start + 1, units));
    setDecodedValue(units);
  } else {
    // Clears the units of an earlier literal, so that they cannot be read as the value of this
    // one.
    string_literal_utf16 = {};
  }
  return Error::None;
}

// Here end is still on the opening "`", hence the step of one. The rescan passes the first byte of
// the body itself.
Status Lexer::scanTemplate() { return scanTemplateFrom(end + 1); }

// Reads one stretch of template text, up to "`" or "${". rescan_template tells whether it follows
// a substitution: `a${x}b${y}c` gives a head, then a middle and a tail from the two rescans.
Status Lexer::scanTemplateFrom(uint32_t pos) {
  const std::string_view text = contents();
  const auto* s = reinterpret_cast<const unsigned char*>(text.data());
  const uint32_t n = static_cast<uint32_t>(text.size());
  const bool is_json = json_options.is_json;
  const uint32_t body_start = pos;
  bool needs_decode = false;
  uint32_t body_end = 0;
  uint32_t after = 0;

  for (;;) {
    while (pos < n && !scan::is_template_stop[s[pos]]) pos++;
    if (pos >= n) {
      setPos(pos);
      return addDefaultError("Unterminated string literal");
    }
    unsigned char c = s[pos];
    if (c == '`') {
      token = rescan_template ? T::template_tail : T::no_substitution_template;
      body_end = pos;
      after = pos + 1;
      break;
    }
    if (c == '$') {
      if (byteAt(text, pos + 1) == '{') {
        token = rescan_template ? T::template_middle : T::template_head;
        body_end = pos;
        after = pos + 2;
        break;
      }
      // A "$" without "{" is ordinary text, as in `$5`.
      pos++;
      continue;
    }
    if (c == '\\') {
      pos++;
      if (pos >= n) continue;
      unsigned char e = s[pos];
      if (e == '"' || e == 'n' || e == '\'' || e == '`') {
        pos++;
      } else if (e == '0') {
        if (byteAt(text, pos + 1) >= '0' && byteAt(text, pos + 1) <= '9') needs_decode = true;
        pos++;
      } else if (e >= 0x80) {
        needs_decode = true;
        pos += decodeCodepoint(text, pos).width;
      } else {
        // Unlike in strings, the LF of an escaped CR LF needs no step of its own, because a raw
        // line break is allowed here. The decoder later takes the pair as one continuation.
        needs_decode = true;
        pos++;
      }
      continue;
    }
    if (c >= 0x80) {
      needs_decode = true;
      pos += decodeCodepoint(text, pos).width;
      continue;
    }
    if (c == '\r') {
      needs_decode = true;  // normalised to LF
    } else if (c != '\n' && c < 0x20 && is_json) {
      setPos(pos);
      return syntaxError();
    }
    pos++;
  }

  string_literal_slice = text.substr(body_start, body_end - body_start);
  setPos(after);
  string_literal_is_plain = !needs_decode;
  if (needs_decode) {
    std::vector<uint16_t>& units = scan::escapeScratch();
    units.clear();
    TOLVIK_TRY(decodeEscapeSequences(string_literal_slice, body_start, units));
    setDecodedValue(units);
  } else {
    string_literal_utf16 = {};
  }
  return Error::None;
}

Status Lexer::rescanCloseBraceAsTemplateToken() {
  // The template goes on right after the "}" (or after whatever token stands
  // in its place, which the parser has already reported).
  rescan_template = true;
  has_newline_before = false;
  uint32_t from = end;
  // Puts start on the last byte of the current token, the "}" itself in the normal case. The test
  // keeps the unsigned subtraction from wrapping at offset 0.
  start = end > 0 ? end - 1 : 0;
  Status status = scanTemplateFrom(from);
  // Cleared on failure too, which is why the status is held first; otherwise the next ordinary
  // template would be labelled a tail or middle.
  rescan_template = false;
  return status;
}

Status Lexer::decodeEscapeSequences(std::string_view text, uint32_t text_offset, std::vector<uint16_t>& out) {
  const size_t n = text.size();
  const bool is_json = json_options.is_json;
  size_t i = 0;
  // UTF-16 takes no more units than UTF-8 takes bytes, and an escape is longer than its result, so
  // one reservation is enough.
  out.reserve(out.size() + n);

  while (i < n) {
    unsigned char c = static_cast<unsigned char>(text[i]);
    if (c != '\\') {
      // CR and CR LF both become a single LF. Only template text brings a raw CR here, as
      // scanStringLiteral stops at one.
      if (c == '\r') {
        out.push_back('\n');
        i++;
        if (i < n && text[i] == '\n') i++;
      } else if (c < 0x80) {
        out.push_back(c);
        i++;
      } else {
        DecodedCodepoint d = decodeCodepoint(text, i);
        scan::appendCodepoint(out, d.code_point);
        i += d.width;
      }
      continue;
    }

    const size_t escape_start = i;
    i++;
    if (i >= n) return syntaxError();
    DecodedCodepoint d = decodeCodepoint(text, i);
    int32_t e = d.code_point;
    i += d.width;

    // Filters the escapes first so that the switch below can serve both languages; a quote, slash
    // or backslash then reaches its default case and stands for itself.
    if (is_json) {
      switch (e) {
        case '"': case '/': case '\\': case 'b': case 'f': case 'n': case 'r': case 't': case 'u':
          break;
        default:
          return syntaxError();
      }
    }

    switch (e) {
      case '0':
        // "\0" is NUL unless a digit follows: "\01" is a legacy octal escape.
        if (!(i < n && text[i] >= '0' && text[i] <= '9')) {
          out.push_back(0);
          break;
        }
        [[fallthrough]];
      case '1': case '2': case '3': case '4': case '5': case '6': case '7': case '8': case '9':
        return addUnsupportedSyntaxError("Legacy octal literals are not supported.");
      case 'b': out.push_back(0x08); break;
      case 'f': out.push_back(0x0C); break;
      case 'n': out.push_back(0x0A); break;
      case 'r': out.push_back(0x0D); break;
      case 't': out.push_back(0x09); break;
      case 'v': out.push_back(0x0B); break;
      case 'x': {
        // A missing digit counts as a bad one, so \x4 at the end of the text is a syntax error.
        // \x41 gives 4 * 16 + 1 = 65, "A".
        int hi = i < n ? hexValue(static_cast<unsigned char>(text[i])) : -1;
        int lo = i + 1 < n ? hexValue(static_cast<unsigned char>(text[i + 1])) : -1;
        if (hi < 0 || lo < 0) return syntaxError();
        out.push_back(static_cast<uint16_t>(hi * 16 + lo));
        i += 2;
        break;
      }
      case 'u': {
        // JSON has only the four-digit form, so there the "{" goes to the other branch and fails
        // as a digit.
        if (i < n && text[i] == '{' && !is_json) {
          i++;
          uint32_t value = 0;
          size_t digits = 0;
          bool out_of_range = false;
          while (i < n && hexValue(static_cast<unsigned char>(text[i])) >= 0) {
            value = value * 16 + static_cast<uint32_t>(hexValue(static_cast<unsigned char>(text[i])));
            // Checked after each digit, so value is at most 0x110000 before the next
            // multiplication and 16 times that fits easily in 32 bits. Any number of digits can
            // therefore be read up to the "}".
            if (value > 0x10FFFF) {
              out_of_range = true;
              value = 0x110000;  // keeps the value from wrapping
            }
            digits++;
            i++;
          }
          if (digits == 0 || i >= n || text[i] != '}') return syntaxError();
          i++;
          if (out_of_range) {
            addRangeError(logger::Range::fromOffsets(text_offset + escape_start, text_offset + i),
                          "Unicode escape sequence is out of range");
            return Error::None;  // the value keeps what came before the escape
          }
          scan::appendCodepoint(out, static_cast<int32_t>(value));
        } else {
          uint32_t value = 0;
          for (int k = 0; k < 4; k++, i++) {
            int digit = i < n ? hexValue(static_cast<unsigned char>(text[i])) : -1;
            if (digit < 0) return syntaxError();
            value = value * 16 + static_cast<uint32_t>(digit);
          }
          // A code unit: an escaped surrogate pair stays a pair.
          out.push_back(static_cast<uint16_t>(value));
        }
        break;
      }
      case '\r':
        if (i < n && text[i] == '\n') i++;
        [[fallthrough]];
      case '\n':
      case 0x2028:
      case 0x2029:
        break;  // a line continuation adds nothing
      default:
        scan::appendCodepoint(out, e);
        break;
    }
  }
  return Error::None;
}

// Begins at end, after the "/" or "/=" token already read, so the "=" of /=a/ counts as part of
// the body. Only the position is moved; token stays as it was.
Status Lexer::scanRegExp() {
  const std::string_view text = contents();
  const uint32_t n = static_cast<uint32_t>(text.size());
  uint32_t pos = end;
  // Inside [...] a "/" does not end the expression, as in /[/]/. A flag is enough because classes
  // do not nest here: the first unescaped "]" closes one.
  bool in_class = false;
  for (;;) {
    if (pos >= n) {
      setPos(pos);
      return syntaxError();
    }
    unsigned char c = static_cast<unsigned char>(text[pos]);
    if (c == '\n' || c == '\r') {
      setPos(pos);
      return syntaxError();
    }
    if (c >= 0x80) {
      DecodedCodepoint d = decodeCodepoint(text, pos);
      if (d.code_point == 0x2028 || d.code_point == 0x2029) {
        setPos(pos);
        return syntaxError();
      }
      pos += d.width;
      continue;
    }
    pos++;
    if (c == '\\') {
      // The escaped character is part of the body, but a line break still ends it.
      DecodedCodepoint d = decodeCodepoint(text, pos);
      // A width of 0 means that the text ended after the backslash. Any other escaped character is
      // skipped whole, so \/ does not end the body and \[ does not open a class.
      if (d.width == 0 || isLineTerminator(d.code_point)) {
        setPos(pos);
        return syntaxError();
      }
      pos += d.width;
    } else if (c == '[') {
      in_class = true;
    } else if (c == ']') {
      in_class = false;
    } else if (c == '/' && !in_class) {
      break;
    }
  }
  // Each name byte touching the closing "/" must be a flag, so /a/x is an error and not an
  // expression followed by a name.
  while (pos < n && scan::is_identifier_continue[static_cast<unsigned char>(text[pos])]) {
    switch (text[pos]) {
      case 'g': case 'i': case 'm': case 's': case 'u': case 'y':
        pos++;
        break;
      default:
        setPos(pos);
        return syntaxError();
    }
  }
  setPos(pos);
  return Error::None;
}

js_ast::String Lexer::toEString() const {
  if (string_literal_is_plain) return js_ast::String::init(string_literal_slice);
  return js_ast::String::initUTF16(string_literal_utf16);
}

// Each call on a decoded literal converts it again and takes new arena memory, so callers that
// need the text repeatedly should keep the view.
std::string_view Lexer::stringLiteralUTF8() const {
  if (string_literal_is_plain) return string_literal_slice;
  return utf16ToString(*allocator, string_literal_utf16);
}

std::string_view Lexer::utf16ToString(js_ast::Arena& allocator, std::span<const uint16_t> text) {
  if (text.empty()) return {};
  // At most three bytes per unit (a pair takes four bytes for two units).
  char* bytes = static_cast<char*>(allocator.alloc(text.size() * 3, 1));
  size_t len = 0;
  for (size_t i = 0; i < text.size(); i++) {
    uint32_t c = text[i];
    // Joins a high surrogate only with a low one right after it: D83D DE00 gives 0x10000 + 0xF400
    // + 0x200 = 0x1F600. A lone surrogate keeps its value and is written as three bytes, D800 as
    // ED A0 80.
    if (c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
      c = 0x10000 + ((c - 0xD800) << 10) + (text[i + 1] - 0xDC00u);
      i++;
    }
    if (c < 0x80) {
      bytes[len++] = static_cast<char>(c);
    } else if (c < 0x800) {
      bytes[len++] = static_cast<char>(0xC0 | (c >> 6));
      bytes[len++] = static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
      bytes[len++] = static_cast<char>(0xE0 | (c >> 12));
      bytes[len++] = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      bytes[len++] = static_cast<char>(0x80 | (c & 0x3F));
    } else {
      bytes[len++] = static_cast<char>(0xF0 | (c >> 18));
      bytes[len++] = static_cast<char>(0x80 | ((c >> 12) & 0x3F));
      bytes[len++] = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      bytes[len++] = static_cast<char>(0x80 | (c & 0x3F));
    }
  }
  return {bytes, len};
}

}  // namespace tolvik::js_lexer
