/*
 * Builds the scan report as a single string and writes it to a descriptor. scanReportJson appends
 * the records and then the files, using appendJsonString for text and appendBool for flags, and
 * printScanResults times that work together with the write. Commas and braces are placed by hand,
 * so the order of the appends is what keeps the JSON valid.
 */
#include "cli/scan_report.h"

#include <fmt/format.h>

#include "bundler/bundler.h"
#include "global/output.h"

namespace tolvik::cli {

void appendJsonString(std::string& out, std::string_view text) {
  out.push_back('"');
  for (char c : text) {
    // Where plain char is signed, bytes from 0x80 up are negative and would pass the
    // control-character test below; as unsigned they fail it, so UTF-8 goes through unchanged.
    auto u = static_cast<unsigned char>(c);
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\b': out += "\\b"; break;
      case '\f': out += "\\f"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      default:
        if (u < 0x20)
          fmt::format_to(std::back_inserter(out), "\\u{:04x}", u);
        else
          out.push_back(c);
    }
  }
  out.push_back('"');
}

namespace {

// Begins with a comma, so it must follow an earlier member of the same object; the key is written
// unescaped.
void appendBool(std::string& out, std::string_view key, bool value) {
  out += ",\"";
  out += key;
  out += value ? "\":true" : "\":false";
}

}  // namespace

std::string scanReportJson(std::span<const import_record::ImportRecord> records, std::span<const ScanResult> results) {
  std::string out;
  out += "{\"import_records\":[";
  for (size_t i = 0; i < records.size(); i++) {
    const import_record::ImportRecord& r = records[i];
    if (i) out.push_back(',');
    // The end is exclusive and summed in 64 bits, so a start near the 32-bit limit does not wrap.
    fmt::format_to(std::back_inserter(out), "{{\"range\":[{},{}],\"path\":", r.range.loc.start,
                   int64_t(r.range.loc.start) + r.range.len);
    appendJsonString(out, r.path.text);
    // Only the low 30 bits are reported; with all of them set the number is 1073741823.
    fmt::format_to(std::back_inserter(out), ",\"source_index\":{}", r.source_index & 0x3fffffffu);
    appendBool(out, "handles_import_errors", r.handles_import_errors);
    appendBool(out, "is_unused", r.is_unused);
    appendBool(out, "contains_import_star", r.contains_import_star);
    appendBool(out, "contains_default_alias", r.contains_default_alias);
    appendBool(out, "calls_run_time_re_export_fn", r.calls_run_time_re_export_fn);
    appendBool(out, "wrap_with_to_module", r.wrap_with_to_module);
    appendBool(out, "is_inside_try_body", r.is_inside_try_body);
    appendBool(out, "was_originally_bare_import", r.was_originally_bare_import);
    out += ",\"kind\":";
    appendJsonString(out, import_record::kindName(r.kind));
    out.push_back('}');
  }
  out += "],\"scan_results\":[";
  for (size_t i = 0; i < results.size(); i++) {
    const ScanResult& s = results[i];
    if (i) out.push_back(',');
    out += "{\"path\":";
    appendJsonString(out, s.path.text);
    appendBool(out, "is_node_module", s.is_node_module);
    // Start and length select this file's slice of the import_records array by position, so no
    // record may be dropped or reordered above.
    fmt::format_to(std::back_inserter(out), ",\"file_size\":{},\"import_record_start\":{},\"import_record_length\":{}}}",
                   s.file_size, s.import_record_start, s.import_record_length);
  }
  out += "]}";
  return out;
}

Status printScanResults(int stdout_fd, std::span<const import_record::ImportRecord> records,
                        std::span<const ScanResult> results) {
  int64_t start = bundler::nowNs();
  std::string json = scanReportJson(records, results);
  // A failed write returns here, before the timing line.
  if (!global::writeAll(stdout_fd, json)) return Error::WriteFailed;
  int64_t took = bundler::nowNs() - start;
  global::Output::printError("\nJSON printing took: {}\n", took);
  return {};
}

}  // namespace tolvik::cli
