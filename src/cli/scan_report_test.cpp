/*
 * Pins the exact text of the report, since member order, separators and escapes are all produced
 * by hand. One test compares a whole document with a literal, and the other runs appendJsonString
 * over a table of inputs.
 */
#include "cli/scan_report.h"

#include <gtest/gtest.h>

namespace tolvik::cli {
namespace {

TEST(ScanReport, RecordsThenResultsWithoutWhitespace) {
  import_record::ImportRecord r;
  // Start 7 and length 9 must come out as the pair [7,16], not as start and length.
  r.range = logger::Range{logger::Loc{7}, 9};
  r.path = fs::Path::init("./a.js");
  // Masked to 30 bits, this prints as 1073741823.
  r.source_index = import_record::ImportRecord::no_source_index;
  r.contains_import_star = true;
  r.kind = import_record::ImportKind::dynamic;
  ScanResult s;
  s.path = fs::Path::init("/p/src/app.js");
  s.is_node_module = true;
  s.file_size = 42;
  s.import_record_start = 0;
  s.import_record_length = 1;
  EXPECT_EQ(scanReportJson(std::span(&r, 1), std::span(&s, 1)),
            "{\"import_records\":[{\"range\":[7,16],\"path\":\"./a.js\",\"source_index\":1073741823,"
            "\"handles_import_errors\":false,\"is_unused\":false,\"contains_import_star\":true,"
            "\"contains_default_alias\":false,\"calls_run_time_re_export_fn\":false,\"wrap_with_to_module\":false,"
            "\"is_inside_try_body\":false,\"was_originally_bare_import\":false,\"kind\":\"dynamic\"}],"
            "\"scan_results\":[{\"path\":\"/p/src/app.js\",\"is_node_module\":true,\"file_size\":42,"
            "\"import_record_start\":0,\"import_record_length\":1}]}");
  // Empty spans still give both arrays, with no stray comma.
  EXPECT_EQ(scanReportJson({}, {}), "{\"import_records\":[],\"scan_results\":[]}");
}

TEST(ScanReport, StringEscapes) {
  struct Case {
    std::string in;
    std::string out;
  };
  // The control-byte inputs pass an explicit length, because a string built from "\0" alone would
  // stop at the NUL and be empty. Byte 0x7f and the two UTF-8 bytes of the accented letter stay as
  // they are.
  const Case cases[] = {
      {"plain/path.js", "\"plain/path.js\""},
      {"q\"b\\", "\"q\\\"b\\\\\""},
      {"\b\f\n\r\t", "\"\\b\\f\\n\\r\\t\""},
      {std::string("\x01\x1f", 2), "\"\\u0001\\u001f\""},
      {std::string("\0", 1), "\"\\u0000\""},
      {"caf\xc3\xa9 \x7f", "\"caf\xc3\xa9 \x7f\""},
  };
  for (const Case& c : cases) {
    std::string out;
    appendJsonString(out, c.in);
    EXPECT_EQ(out, c.out);
  }
}

}  // namespace
}  // namespace tolvik::cli
