#pragma once
// The --scan report: every import record found and one entry per scanned
// file, as one JSON document on standard output.
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "fs/path.h"
#include "global/result.h"
#include "import_record/import_record.h"

namespace tolvik::cli {

struct ScanResult {
  fs::Path path;  // text absolute, pretty relative to the top-level directory
  bool is_node_module = false;
  uint32_t file_size = 0;
  uint32_t import_record_start = 0;
  uint32_t import_record_length = 0;
};

// The JSON text of the report, without whitespace or a line end.
std::string scanReportJson(std::span<const import_record::ImportRecord> records, std::span<const ScanResult> results);

// Appends `text` as a JSON string: quote and backslash escaped, \b \f \n
// \r \t, other bytes below 0x20 as \u00xx, everything else unchanged.
void appendJsonString(std::string& out, std::string_view text);

// Writes the report to `stdout_fd` in one piece, then the time it took to
// standard error; a failed write of the report is returned.
Status printScanResults(int stdout_fd, std::span<const import_record::ImportRecord> records,
                        std::span<const ScanResult> results);

}  // namespace tolvik::cli
