#pragma once
// The header of node_modules.jsbundle: the list of bundled modules and their
// packages, written after the code in the API schema's byte encoding (u32
// little-endian, byte arrays and lists prefixed by a u32 count, optional
// fields tagged by one byte, 0 closing the record).
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "global/result.h"

namespace tolvik::api {

// A slice of the bundle's string buffer.
struct StringPointer {
  uint32_t offset = 0;
  uint32_t length = 0;
};

struct JavascriptBundledModule {
  StringPointer path;
  uint32_t code_offset = 0;  // from byte 28 of the file
  uint32_t code_length = 0;
  uint32_t package_id = 0;  // index into the packages
};

struct JavascriptBundledPackage {
  StringPointer name;
  StringPointer version;
  uint32_t hash = 0;
  uint32_t modules_offset = 0;
  uint32_t modules_length = 0;
};

struct JavascriptBundle {
  std::vector<JavascriptBundledModule> modules;
  std::vector<JavascriptBundledPackage> packages;
  std::vector<uint8_t> etag;  // the content hash, 8 bytes
  uint32_t generated_at = 0;
  std::vector<uint8_t> app_package_json_dependencies_hash;  // always empty
  std::string_view import_from_name;
  std::vector<uint8_t> manifest_string;
};

struct JavascriptBundleContainer {
  std::optional<uint32_t> bundle_format_version;
  std::optional<JavascriptBundle> bundle;
  std::optional<uint32_t> code_length;

  // Writes the header at the descriptor's current position, each integer
  // and tag byte with its own write; the first write error ends it.
  Status encode(int fd) const;
  // The same bytes, appended to a buffer.
  void encodeInto(std::vector<uint8_t>& out) const;
};

}  // namespace tolvik::api
