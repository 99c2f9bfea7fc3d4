/*
 * Turns argument strings into entries of a parameter table, and prints the same table as help.
 * parse() sizes its result from the table, then calls next() until that yields nothing or an
 * error. next() passes groups of short options to chaining() and plain words to positional(), and
 * the state kept between calls decides how the following text is read. Names and values are views
 * of the argument strings, which must outlive the results. A named argument that fails leaves a
 * Diagnostic, from which report() makes one line.
 */
#include "clap/clap.h"

#include <fmt/format.h>

#include <string>

#include "global/output.h"

namespace tolvik::clap {

// The short name wins, then the long name, then the raw text. For the group "-hv" failing at v,
// the line names '-v' and not the whole group. Errors outside the three cases print just their
// name.
Status Diagnostic::report(int fd, Error err) const {
  std::string_view prefix;
  std::string_view name;
  // Declared out here because `name` may point into it until the line is formatted.
  std::string short_text;
  if (short_name != 0) {
    prefix = "-";
    short_text.push_back(short_name);
    name = short_text;
  } else if (has_long) {
    // has_long is tested instead of an empty name because "--=x" has an empty long name and must
    // still be shown as '--'.
    prefix = "--";
    name = long_name;
  } else {
    name = arg;
  }
  std::string line;
  switch (err) {
    case Error::DoesntTakeValue:
      line = fmt::format("The argument '{}{}' does not take a value\n", prefix, name);
      break;
    case Error::MissingValue:
      line = fmt::format("The argument '{}{}' requires a value but none was supplied\n", prefix, name);
      break;
    case Error::InvalidArgument:
      line = fmt::format("Invalid argument '{}{}'\n", prefix, name);
      break;
    default:
      line = fmt::format("Error while parsing arguments: {}\n", errorName(err));
      break;
  }
  if (!global::writeAll(fd, line)) return Error::WriteFailed;
  return {};
}

namespace {

// Blanks take the place of a missing short name and its comma, so long names start in the same
// column: "-h, --help" and "    --cwd <STR>".
std::string columnText(const Parameter& p) {
  std::string text;
  if (p.short_name != 0) {
    text.push_back('-');
    text.push_back(p.short_name);
  } else {
    text.append("  ");
  }
  if (!p.long_name.empty()) {
    text.append(p.short_name != 0 ? ", " : "  ");
    text.append("--");
    text.append(p.long_name);
  }
  if (p.kind == ValueKind::one) text.append(fmt::format(" <{}>", p.placeholder));
  if (p.kind == ValueKind::many) text.append(fmt::format(" <{}>...", p.placeholder));
  return text;
}

}  // namespace

std::string helpText(std::span<const Parameter> params) {
  size_t width = 0;
  // Measured with the function that also produces the printed column, over the whole table, so
  // `width - column.size()` below cannot wrap around.
  for (const Parameter& p : params) width = std::max(width, columnText(p).size());
  std::string out;
  for (const Parameter& p : params) {
    if (p.isPositional()) continue;
    std::string column = columnText(p);
    out.push_back('\t');
    out.append(column);
    out.append(width - column.size(), ' ');
    out.push_back('\t');
    out.append(p.help);
    out.push_back('\n');
  }
  return out;
}

Status help(int fd, std::span<const Parameter> params) {
  if (!global::writeAll(fd, helpText(params))) return Error::WriteFailed;
  return {};
}

// The first positional parameter in the table receives every plain word. It is looked up once and
// remembered; a table without one makes such words an error.
Result<std::optional<Arg>> StreamingClap::positional(std::string_view arg) {
  if (positional_ == nullptr) {
    for (const Parameter& p : params_)
      if (p.isPositional()) {
        positional_ = &p;
        break;
      }
  }
  if (positional_ == nullptr) return Error::InvalidArgument;
  return std::optional<Arg>(Arg{positional_, arg});
}

// Handles one letter per call. With "-ho=out" the first call returns h and moves the index to 1,
// and the second returns o with the value "out". The index must lie inside the text: next() starts
// a chain only with at least one letter, and the index moves on only while letters remain.
Result<std::optional<Arg>> StreamingClap::chaining(Diagnostic* diag) {
  std::string_view text = chain_text_;
  size_t i = chain_index_;
  char c = text[i];
  for (const Parameter& p : params_) {
    if (p.short_name == 0 || p.short_name != c) continue;
    size_t j = i + 1;
    if (p.kind == ValueKind::none) {
      if (j < text.size() && text[j] == '=') {
        if (diag) *diag = Diagnostic{text, c, {}, false};
        return Error::DoesntTakeValue;
      }
      if (j < text.size()) {
        chain_index_ = j;
      } else {
        state_ = State::normal;
      }
      return std::optional<Arg>(Arg{&p, std::nullopt});
    }
    // An option with a value uses up the rest of the text, so the chain ends here whichever way
    // the value is found.
    state_ = State::normal;
    if (j < text.size()) {
      // "-o=out" and "-oout" both give "out", while "-o=" gives an empty value and does not reach
      // for the next argument.
      std::string_view value = text[j] == '=' ? text.substr(j + 1) : text.substr(j);
      return std::optional<Arg>(Arg{&p, value});
    }
    std::optional<std::string_view> value = nextArg();
    if (!value) {
      if (diag) *diag = Diagnostic{text, c, {}, false};
      return Error::MissingValue;
    }
    return std::optional<Arg>(Arg{&p, *value});
  }
  if (diag) *diag = Diagnostic{text, c, {}, false};
  return Error::InvalidArgument;
}

Result<std::optional<Arg>> StreamingClap::next(Diagnostic* diag) {
  if (state_ == State::chain) return chaining(diag);
  std::optional<std::string_view> maybe = nextArg();
  if (!maybe) return std::optional<Arg>();
  std::string_view arg = *maybe;
  if (state_ == State::rest_positional) return positional(arg);
  // An empty string and a lone "-" count as plain words. This also guarantees two characters for
  // the tests below.
  if (arg.size() <= 1) return positional(arg);
  if (arg == "--") {
    // The state is never left again, so all later arguments are plain words, even "--serve". The
    // separator itself is not returned.
    state_ = State::rest_positional;
    std::optional<std::string_view> rest = nextArg();
    if (!rest) return std::optional<Arg>();
    return positional(*rest);
  }
  if (arg.starts_with("--")) {
    std::string_view text = arg.substr(2);
    // Splitting at the first '=' lets the value contain more of them: "--define=a=b" gives "a=b".
    size_t eq = text.find('=');
    std::string_view name = eq == std::string_view::npos ? text : text.substr(0, eq);
    for (const Parameter& p : params_) {
      if (p.long_name.empty() || p.long_name != name) continue;
      if (p.kind == ValueKind::none) {
        if (eq != std::string_view::npos) {
          if (diag) *diag = Diagnostic{text, 0, name, true};
          return Error::DoesntTakeValue;
        }
        return std::optional<Arg>(Arg{&p, std::nullopt});
      }
      if (eq != std::string_view::npos) return std::optional<Arg>(Arg{&p, text.substr(eq + 1)});
      // The following argument is taken as it is, even when it looks like an option.
      std::optional<std::string_view> value = nextArg();
      if (!value) {
        if (diag) *diag = Diagnostic{text, 0, name, true};
        return Error::MissingValue;
      }
      return std::optional<Arg>(Arg{&p, *value});
    }
    if (diag) *diag = Diagnostic{text, 0, name, true};
    return Error::InvalidArgument;
  }
  if (arg[0] == '-') {
    state_ = State::chain;
    chain_text_ = arg.substr(1);
    chain_index_ = 0;
    return chaining(diag);
  }
  return positional(arg);
}

Result<ParseResult> parse(std::span<const Parameter> params, std::span<const std::string_view> args,
                          Diagnostic* diag) {
  ParseResult result;
  size_t counts[3] = {0, 0, 0};
  for (const Parameter& p : params) {
    if (p.isPositional()) continue;
    // Each vector gets the highest id of its kind plus one, so the unchecked indexing below stays
    // in range for parameters of this table.
    counts[static_cast<int>(p.kind)] = std::max<size_t>(counts[static_cast<int>(p.kind)], p.id + 1u);
  }
  result.flags.assign(counts[0], false);
  result.options.assign(counts[1], std::nullopt);
  result.lists.assign(counts[2], {});
  StreamingClap parser(params, args);
  while (true) {
    Result<std::optional<Arg>> step = parser.next(diag);
    if (!step.ok()) return step.error();
    if (!step.value()) break;
    const Arg& arg = *step.value();
    if (arg.param->isPositional()) {
      result.positionals.push_back(*arg.value);
      continue;
    }
    // A repeated one-value option keeps its last value, while a list gathers them in order. The
    // value can be dereferenced because next() returns MissingValue when there is none.
    switch (arg.param->kind) {
      case ValueKind::none: result.flags[arg.param->id] = true; break;
      case ValueKind::one: result.options[arg.param->id] = *arg.value; break;
      case ValueKind::many: result.lists[arg.param->id].push_back(*arg.value); break;
    }
  }
  return result;
}

}  // namespace tolvik::clap
