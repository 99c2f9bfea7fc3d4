// Compares the resolver with Node.js's own require.resolve on a real
// dependency tree: the packages bundled with Node's npm (or the tree named by
// TOLVIK_ORACLE_TREE). Skips when Node.js or the tree is not there.
#include <gtest/gtest.h>
#include <stdio.h>
#include <sys/wait.h>

#include <filesystem>
#include <string>

#include "resolver/json_reader.h"
#include "resolver/resolver.h"

namespace tolvik::resolver {
namespace {

// Reads the output to its end before waiting for the command, and returns it only when the status
// is 0. A failed popen, a nonzero exit and death by a signal all give nothing.
std::optional<std::string> runCommand(const std::string& command) {
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return std::nullopt;
  std::string out;
  char buf[65536];
  size_t n;
  while ((n = fread(buf, 1, sizeof buf, pipe)) > 0) out.append(buf, n);
  int status = pclose(pipe);
  if (status != 0) return std::nullopt;
  return out;
}

// The environment variable wins even when set to an empty string, which the test then takes as no
// tree. Otherwise the path comes from Node's own location: /usr/local/bin/node gives
// /usr/local/lib/node_modules/npm.
std::string findTree() {
  if (const char* env = getenv("TOLVIK_ORACLE_TREE")) return env;
  auto dir = runCommand(
      "node -p \"require('path').join(require('path').dirname(require('path').dirname(process.execPath)),"
      "'lib','node_modules','npm')\" 2>/dev/null");
  if (!dir) return {};
  while (!dir->empty() && dir->back() == '\n') dir->pop_back();
  return *dir;
}

// Where the two resolvers answer differently on purpose.
struct Deliberate {
  // Matched against the request text alone, so one entry exempts that request from every
  // directory.
  const char* request;
  const char* reason;
};

struct Peer {
  const char* what;
  std::string command;  // prints the listing of list_resolutions.js
  ResolverOptions opts;
  ImportKind kind;
  std::vector<Deliberate> deliberate;
};

// Runs the peer over the tree and checks that the resolver agrees with it on
// every listed resolution.
void compareWithPeer(const std::string& tree, const Peer& peer) {
  // The skip and the fatal assertions below return from this function only; code placed after the
  // call would still run.
  auto listing = runCommand(peer.command);
  if (!listing) GTEST_SKIP() << peer.what << " did not run";

  logger::Source source;
  source.path = fs::Path::init("oracle.json");
  source.contents = *listing;
  logger::Log parse_log;
  auto cases = readJson(source, JsonDialect::strict(), parse_log);
  ASSERT_TRUE(cases && cases->kind == JsonValue::Kind::array);
  // Without this floor, a nearly empty listing would pass with hardly a comparison; 50 entries
  // already fail.
  ASSERT_GT(cases->items.size(), 50u);

  ResolverFS fs(tree);
  DirInfoCache cache;
  logger::Log log;
  NewResolver resolver(peer.opts, fs, cache, log, true);

  size_t compared = 0;
  for (const auto& c : cases->items) {
    ASSERT_EQ(c.items.size(), 3u);
    const std::string& from = c.items[0].string;
    const std::string& request = c.items[1].string;
    bool deliberate = false;
    for (const auto& d : peer.deliberate) deliberate |= request == d.request;
    if (deliberate) continue;
    auto ours = resolver.resolve(from, request, peer.kind);
    // Both answers are reduced to one string: a path, "(disabled)" or an error name. A listed null
    // becomes "ModuleNotFound", so a resolver error with another name is a mismatch.
    std::string got = !ours.ok()                              ? std::string(errorName(ours.error()))
                      : ours->path_pair.primary.is_disabled ? "(disabled)"
                                                            : std::string(ours->path_pair.primary.text);
    const JsonValue& answer = c.items[2];
    std::string want = answer.isString()                          ? answer.string
                       : answer.kind == JsonValue::Kind::boolean ? "(disabled)"
                                                                 : "ModuleNotFound";
    EXPECT_EQ(got, want) << peer.what << ": \"" << request << "\" from " << from;
    compared++;
  }
  // Checked again because deliberate differences are not counted: 60 cases with 12 exempted leave
  // 48, which fails.
  EXPECT_GT(compared, 50u);
  EXPECT_EQ(log.errors, 0u);
}

std::string script() { return std::string(TOLVIK_SOURCE_DIR) + "/tests/oracle/list_resolutions.js"; }

TEST(ResolverOracle, NodeRequireResolveOnARealTree) {
  std::string tree = findTree();
  if (tree.empty() || !std::filesystem::exists(tree + "/node_modules")) GTEST_SKIP() << "no Node.js package tree";
  // --preserve-symlinks stops Node from replacing a linked path with its real target, which would
  // change the text being compared.
  Peer peer{"require.resolve",
            "node --preserve-symlinks '" + script() + "' node '" + tree + "'",
            ResolverOptions::forPlatform(Platform::node),
            ImportKind::require,
            {}};
  peer.opts.extension_order = {".js", ".json", ".node"};  // Node's own order
  compareWithPeer(tree, peer);
}

}  // namespace
}  // namespace tolvik::resolver
