/*
 * Encodes the bundle header through a Sink that hides whether bytes go to a descriptor or a
 * buffer, so both entry points share one encoder and produce the same bytes. The sink remembers
 * the first write error, and encode asks for it once at the end.
 */
#include "api/bundle_container.h"

#include <unistd.h>

#include <cerrno>
#include <string_view>

#include "global/output.h"

namespace tolvik::api {

namespace {

// Where the encoder's bytes go: a descriptor (one write call per piece,
// repeated until the piece is out) or a buffer.
class Sink {
 public:
  explicit Sink(int fd) : fd_(fd) {}
  explicit Sink(std::vector<uint8_t>* out) : out_(out) {}

  // After a failed write every later piece is dropped, so the encoders need no check after each
  // call.
  void bytes(const void* data, size_t len) {
    if (err_ != Error::None) return;
    const auto* p = static_cast<const uint8_t*>(data);
    if (out_) {
      out_->insert(out_->end(), p, p + len);
      return;
    }
    // errno is read straight after the failure, before another call can change it.
    if (!global::writeAll(fd_, std::string_view(reinterpret_cast<const char*>(p), len))) err_ = errorFromErrno(errno);
  }
  void u8(uint8_t v) { bytes(&v, 1); }
  void u32(uint32_t v) {
    // Shifting fixes the byte order whatever the host's is: 0x01020304 goes out as 04 03 02 01.
    uint8_t b[4] = {uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), uint8_t(v >> 24)};
    bytes(b, 4);
  }
  void byteArray(const void* data, size_t len) {
    u32(static_cast<uint32_t>(len));
    if (len) bytes(data, len);
  }
  void pointer(const StringPointer& p) {
    u32(p.offset);
    u32(p.length);
  }
  Error err() const { return err_; }

 private:
  int fd_ = -1;
  std::vector<uint8_t>* out_ = nullptr;
  Error err_ = Error::None;
};

// These fields carry no tags, so a reader depends on this exact order.
void encodeBundle(const JavascriptBundle& b, Sink& s) {
  s.u32(static_cast<uint32_t>(b.modules.size()));
  for (const auto& m : b.modules) {
    s.pointer(m.path);
    s.u32(m.code_offset);
    s.u32(m.code_length);
    s.u32(m.package_id);
  }
  s.u32(static_cast<uint32_t>(b.packages.size()));
  for (const auto& p : b.packages) {
    s.pointer(p.name);
    s.pointer(p.version);
    s.u32(p.hash);
    s.u32(p.modules_offset);
    s.u32(p.modules_length);
  }
  s.byteArray(b.etag.data(), b.etag.size());
  s.u32(b.generated_at);
  s.byteArray(b.app_package_json_dependencies_hash.data(), b.app_package_json_dependencies_hash.size());
  s.byteArray(b.import_from_name.data(), b.import_from_name.size());
  s.byteArray(b.manifest_string.data(), b.manifest_string.size());
}

// An absent field leaves no bytes at all; an empty container is the single byte 0.
void encodeContainer(const JavascriptBundleContainer& c, Sink& s) {
  if (c.bundle_format_version) {
    s.u8(1);
    s.u32(*c.bundle_format_version);
  }
  if (c.bundle) {
    s.u8(2);
    encodeBundle(*c.bundle, s);
  }
  if (c.code_length) {
    s.u8(3);
    s.u32(*c.code_length);
  }
  s.u8(0);
}

}  // namespace

Status JavascriptBundleContainer::encode(int fd) const {
  Sink sink(fd);
  encodeContainer(*this, sink);
  // Pieces written before the error stay in the file.
  if (sink.err() != Error::None) return sink.err();
  return {};
}

// Returns no status, since a buffer sink never sets an error.
void JavascriptBundleContainer::encodeInto(std::vector<uint8_t>& out) const {
  Sink sink(&out);
  encodeContainer(*this, sink);
}

}  // namespace tolvik::api
