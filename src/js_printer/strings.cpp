/*
 * Picks a quote by counting what each would have to escape, writes literal contents and names to a
 * Writer as UTF-8, and tests text for being an identifier. UTF-16 contents are decoded text, so
 * their escapes are built here unit by unit. UTF-8 contents keep their source spelling, so they
 * are copied in runs broken only where a quote needs a backslash. Both contents printers leave out
 * the surrounding quotes, and the quote passed to them must be the one that encloses the result.
 * No state is kept between calls.
 */
#include "js_printer/strings.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "global/sanitizer.h"

namespace tolvik::js_printer {

namespace {

template <class View>
char bestQuote(View text, bool allow_backtick) {
  // Each counter is the number of backslashes that quote would cost; other escapes are left out of
  // the count.
  size_t d = 0, s = 0, b = 0;
  for (size_t i = 0; i < text.size(); i++) {
    switch (text[i]) {
      case '"': d++; break;
      case '\'': s++; break;
      case '`': b++; break;
      case '$':
        // In a template "${" opens a substitution, so it costs a backslash just as a backtick
        // does; a lone "$" is free.
        if (i + 1 < text.size() && text[i + 1] == '{') b++;
        break;
      default: break;
    }
  }
  char quote = '"';
  size_t cost = d;
  // Strict comparisons let ties keep the earlier choice. For one double and one single quote, d =
  // s = 1 keeps the double quote at cost 1, and a backtick at cost 0 then wins if allowed.
  if (s < d) {
    quote = '\'';
    cost = s;
  }
  if (allow_backtick && b < cost) quote = '`';
  return quote;
}

constexpr char kHex[] = "0123456789ABCDEF";

// Surrogates are not checked for here: callers must join pairs first and keep lone halves away, or
// the bytes would not be valid UTF-8.
void printUTF8CodePoint(Writer& w, uint32_t cp) {
  char out[4];
  size_t n;
  if (cp < 0x80) {
    out[0] = static_cast<char>(cp);
    n = 1;
  } else if (cp < 0x800) {
    out[0] = static_cast<char>(0xC0 | (cp >> 6));
    out[1] = static_cast<char>(0x80 | (cp & 0x3F));
    n = 2;
  } else if (cp < 0x10000) {
    out[0] = static_cast<char>(0xE0 | (cp >> 12));
    out[1] = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out[2] = static_cast<char>(0x80 | (cp & 0x3F));
    n = 3;
  } else {
    out[0] = static_cast<char>(0xF0 | (cp >> 18));
    out[1] = static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out[2] = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out[3] = static_cast<char>(0x80 | (cp & 0x3F));
    n = 4;
  }
  w.print(std::string_view(out, n));
}

void printUnitEscape(Writer& w, uint32_t unit) {
  char out[6] = {'\\', 'u', kHex[(unit >> 12) & 15], kHex[(unit >> 8) & 15], kHex[(unit >> 4) & 15], kHex[unit & 15]};
  w.print(std::string_view(out, 6));
}

}  // namespace

char bestQuoteCharForString(std::u16string_view text, bool allow_backtick) { return bestQuote(text, allow_backtick); }
char bestQuoteCharForUTF8(std::string_view text, bool allow_backtick) { return bestQuote(text, allow_backtick); }

void printQuotedUTF16(Writer& w, std::u16string_view text, char quote) {
  size_t n = text.size();
  for (size_t i = 0; i < n; i++) {
    char16_t c = text[i];
    switch (c) {
      case 0:
        // A digit right after "\0" would be read as part of an octal escape, so the two-digit hex
        // form is used there.
        if (i + 1 < n && text[i + 1] >= '0' && text[i + 1] <= '9')
          w.print("\\x00");
        else
          w.print("\\0");
        continue;
      case 7: w.print("\\x07"); continue;
      case 8: w.print("\\b"); continue;
      case '\n':
        // A template may hold a raw line feed. A carriage return is escaped even there, because a
        // template's value turns a raw one into a line feed.
        if (quote == '`')
          w.print('\n');
        else
          w.print("\\n");
        continue;
      case 11: w.print("\\v"); continue;
      case 12: w.print("\\f"); continue;
      case '\r': w.print("\\r"); continue;
      case '"':
        if (quote == '"') w.print('\\');
        w.print('"');
        continue;
      case '\'':
        if (quote == '\'') w.print('\\');
        w.print('\'');
        continue;
      case '`':
        if (quote == '`') w.print('\\');
        w.print('`');
        continue;
      case '$':
        if (quote == '`' && i + 1 < n && text[i + 1] == '{') w.print('\\');
        w.print('$');
        continue;
      case '\\': w.print("\\\\"); continue;
      case 0x2028: w.print("\\u2028"); continue;
      case 0x2029: w.print("\\u2029"); continue;
      case 0xFEFF: w.print("\\uFEFF"); continue;
      default: break;
    }
    if (c < 0x80) {
      w.print(static_cast<char>(c));
    } else if (c >= 0xD800 && c <= 0xDBFF && i + 1 < n && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
      // Each half carries ten bits: D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600. The
      // extra i++ below steps over the second half.
      uint32_t cp = 0x10000 + ((static_cast<uint32_t>(c) - 0xD800) << 10) + (text[i + 1] - 0xDC00);
      printUTF8CodePoint(w, cp);
      i++;
    } else if (c >= 0xD800 && c <= 0xDFFF) {
      // A lone half has no UTF-8 form, so only an escape can preserve it.
      printUnitEscape(w, c);
    } else {
      printUTF8CodePoint(w, c);
    }
  }
}

namespace {
// The first backslash or quote at or after i, or n. Sixteen bytes at a time
// where the vector unit allows it: most literal text holds neither. The
// rest after the last full sixteen is one more test: of the last sixteen
// bytes of the text, or (not under the address checker, which would see
// the read past the text) of sixteen from i that stay on i's page.
[[gnu::always_inline]] inline size_t nextBackslashOrQuote(const char* p, size_t i, size_t n, char q) {
#if defined(__SSE2__)
  const __m128i backslash = _mm_set1_epi8('\\'), quote = _mm_set1_epi8(q);
  auto hits = [&](const char* at) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
    return static_cast<unsigned>(
        _mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi8(v, backslash), _mm_cmpeq_epi8(v, quote))));
  };
  // Captures i by reference, so bit k of a mask means byte i + k for the current i.
  auto found = [&](unsigned mask) { return mask != 0 ? i + static_cast<size_t>(__builtin_ctz(mask)) : n; };
  for (; i + 16 <= n; i += 16)
    if (unsigned mask = hits(p + i); mask != 0) return found(mask);
  // The shift drops bytes before i, which were already passed. With n = 20 and i = 16 the load
  // covers bytes 4 to 19, and shifting by 12 puts byte 16 at bit 0.
  if (i < n && n >= 16) return found(hits(p + n - 16) >> (i - (n - 16)));
#if !TOLVIK_ADDRESS_SANITIZER
  // Here n is below 16, so the shift by n - i stays between 1 and 15, and the mask discards hits
  // in bytes past the text. Page offset 4080 is the last from which sixteen bytes fit.
  if (i < n && (reinterpret_cast<uintptr_t>(p + i) & 4095) <= 4096 - 16)
    return found(hits(p + i) & ((1u << (n - i)) - 1));
#endif
#endif
  for (; i < n; i++)
    if (p[i] == '\\' || p[i] == q) return i;
  return n;
}
// printUTF8StringEscapedQuotes from the first backslash or quote, at i.
[[gnu::noinline]] void printEscapedQuotesFrom(Writer& w, std::string_view text, char q, size_t i);
}  // namespace

void printUTF8StringEscapedQuotes(Writer& w, std::string_view text, char quote) {
  // Any other quote value is treated as a backtick.
  char q = quote == '"' || quote == '\'' ? quote : '`';
  size_t i = nextBackslashOrQuote(text.data(), 0, text.size(), q);
  // Most literal text holds neither a backslash nor the quote: one print,
  // with no registers to save.
  if (i == text.size()) return w.print(text);
  printEscapedQuotesFrom(w, text, q, i);
}

namespace {
void printEscapedQuotesFrom(Writer& w, std::string_view text, char q, size_t i) {
  // Start of the text not yet printed; skipped escapes stay inside the run.
  size_t run = 0;
  size_t n = text.size();
  for (; i < n; i = nextBackslashOrQuote(text.data(), i, n, q)) {
    if (text[i] == '\\') {
      // The byte after a backslash belongs to the escape, so a quote there gets no second
      // backslash. After a trailing backslash i becomes n + 1, for which the scan returns n and
      // the loop ends.
      i += 2;
      continue;
    }
    w.print(text.substr(run, i - run));
    w.print('\\');
    // The quote itself opens the next run: a"b"c is printed as a, backslash, "b, backslash, "c.
    run = i;
    i++;
  }
  if (run < n) w.print(text.substr(run));
}
}  // namespace

void printQuotedUTF8(Writer& w, std::string_view text, bool allow_backtick) {
  char quote = bestQuoteCharForUTF8(text, allow_backtick);
  w.print(quote);
  w.print(text);
  w.print(quote);
}

void printIdentifierUTF16(Writer& w, std::u16string_view text) {
  size_t n = text.size();
  for (size_t i = 0; i < n; i++) {
    char16_t c = text[i];
    if (c >= 0xD800 && c <= 0xDFFF) {
      if (c <= 0xDBFF && i + 1 < n && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
        printUTF8CodePoint(w, 0x10000 + ((static_cast<uint32_t>(c) - 0xD800) << 10) + (text[i + 1] - 0xDC00));
        i++;
        continue;
      }
      // What came before the lone half stays written, and the caller is not told of the cut.
      return;
    }
    printUTF8CodePoint(w, c);
  }
}

namespace {
bool isIdentStart(uint32_t c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '$' || c == '_'; }
bool isIdentPart(uint32_t c) { return isIdentStart(c) || (c >= '0' && c <= '9'); }
}  // namespace

// From the first byte that is not an ASCII identifier byte: only U+200C and
// U+200D (E2 80 8C, E2 80 8D) may follow among the ASCII ones.
bool isIdentifierUTF8Tail(std::string_view text, size_t from) {
  // The first byte's stricter rule is not tested here, so the caller must have done that already.
  size_t n = text.size();
  for (size_t i = from; i < n; i++) {
    unsigned char c = static_cast<unsigned char>(text[i]);
    if (kIdentByte[c] != 0) continue;
    if (c == 0xE2 && i + 2 < n && static_cast<unsigned char>(text[i + 1]) == 0x80 &&
        (static_cast<unsigned char>(text[i + 2]) == 0x8C || static_cast<unsigned char>(text[i + 2]) == 0x8D)) {
      // Together with the loop's own step this passes all three bytes. A sequence cut off by the
      // end of the text fails the bounds test and is rejected.
      i += 2;
      continue;
    }
    return false;
  }
  return true;
}

bool isIdentifierUTF16(std::u16string_view text) {
  // The empty test must come first, as it guards the read of text[0].
  if (text.empty() || !isIdentStart(text[0])) return false;
  for (size_t i = 1; i < text.size(); i++)
    if (!isIdentPart(text[i]) && text[i] != 0x200C && text[i] != 0x200D) return false;
  return true;
}

}  // namespace tolvik::js_printer
