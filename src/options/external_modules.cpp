/*
 * Sorts a build's external items into a set of names, a set of absolute paths and a list of
 * wildcard patterns. ExternalModules::init walks the items once, in order, testing each for "*"
 * first, then for a path form, and takes what is left as a name. On the node platform the built-in
 * names go in before that walk, so they are present even when an error ends it early. Pattern
 * halves are slices of the items, so the item text must outlive the result.
 */
#include "options/external_modules.h"

#include "resolver/resolve_path.h"

namespace tolvik::options {

namespace {
constexpr std::string_view kNodeBuiltins[] = {
    "_http_agent",     "_http_client",     "_http_common",   "_http_incoming",
    "_http_outgoing",  "_http_server",     "_stream_duplex", "_stream_passthrough",
    "_stream_readable", "_stream_transform", "_stream_wrap", "_stream_writable",
    "_tls_common",     "_tls_wrap",        "assert",         "async_hooks",
    "buffer",          "child_process",    "cluster",        "console",
    "constants",       "crypto",           "dgram",          "diagnostics_channel",
    "dns",             "domain",           "events",         "fs",
    "http",            "http2",            "https",          "inspector",
    "module",          "net",              "os",             "path",
    "perf_hooks",      "process",          "punycode",       "querystring",
    "readline",        "repl",             "stream",         "string_decoder",
    "sys",             "timers",           "tls",            "trace_events",
    "tty",             "url",              "util",           "v8",
    "vm",              "wasi",             "worker_threads", "zlib",
};
// Adding or dropping a name stops compilation until this count is changed too; the tests expect
// the same 56.
static_assert(std::size(kNodeBuiltins) == 56);

// The slash after the dots decides: "./x" and "../x" are paths, while ".env" and "..x" are not and
// end up as names.
bool isPathItem(std::string_view item) {
  return item.starts_with('/') || item == "." || item == ".." || item.starts_with("./") || item.starts_with("../");
}
}  // namespace

const std::span<const std::string_view> kNodeBuiltinPatterns = kNodeBuiltins;

ExternalModules ExternalModules::init(std::string_view top_level_dir, std::span<const std::string_view> externals,
                                      logger::Log& log, Platform platform) {
  ExternalModules result;
  if (platform == Platform::node) {
    result.node_modules.reserve(std::size(kNodeBuiltins));
    for (std::string_view name : kNodeBuiltins) result.node_modules.emplace(name);
  }
  for (std::string_view item : externals) {
    size_t star = item.find('*');
    if (star != std::string_view::npos) {
      if (item.find('*', star + 1) != std::string_view::npos) {
        log.addErrorFmt("External path \"{}\" cannot have more than one \"*\" wildcard", item);
        // Names and paths sorted before this item stay in the result.
        result.patterns.clear();
        return result;
      }
      result.patterns.push_back({item.substr(0, star), item.substr(star + 1)});
      continue;
    }
    if (isPathItem(item)) {
      auto abs = resolver::resolve_path::joinAbsString(top_level_dir, {item});
      if (!abs.ok()) {
        // Only a path too long to resolve gets here: report it and go on
        // rather than stop the whole build over one item.
        log.addErrorFmt("Invalid {}: {}", "external path", item);
        continue;
      }
      // The join also resolves dot segments: "./a/../b/./c" under "/home/p/" is stored as
      // "/home/p/b/c".
      if (!abs->empty()) result.abs_paths.emplace(*abs);
      continue;
    }
    result.node_modules.emplace(item);
  }
  result.patterns.shrink_to_fit();
  return result;
}

}  // namespace tolvik::options
