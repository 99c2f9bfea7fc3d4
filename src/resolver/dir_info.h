#pragma once
// Everything the resolver knows about one directory, built once per process
// on first need and never changed, and the cache that holds these records.
#include <cstdint>
#include <deque>
#include <string_view>
#include <unordered_map>

#include "resolver/dir_listing.h"
#include "resolver/package_json.h"
#include "resolver/tsconfig_json.h"

namespace tolvik::resolver {

using IndexType = uint32_t;
inline constexpr IndexType kIndexNotFound = 0x7fffffff;   // known to be unreadable
inline constexpr IndexType kIndexUnassigned = 0x7ffffffe;  // key known, no record yet

struct DirInfo {
  IndexType parent = kIndexNotFound;
  // Nearest directory, this one included, whose package.json has a non-empty
  // "browser" map. A package.json begins a new scope, so a dependency never
  // inherits the "browser" map of the package around it.
  IndexType enclosing_browser_scope = kIndexNotFound;
  std::string_view abs_path;
  DirEntry* entries = nullptr;
  bool has_node_modules = false;
  // The directory is a node_modules directory or lies below one; the
  // project's tsconfig.json does not reach in here.
  bool is_inside_node_modules = false;
  const PackageJSON* package_json = nullptr;
  const TSConfigJSON* tsconfig_json = nullptr;  // own or inherited
  std::string_view abs_real_path;
};

// Shared by every resolver of the process. Keys are the 64-bit hash of the
// directory path; records keep their address for the cache's whole life.
class DirInfoCache {
 public:
  // The cache of the process, shared by every resolver a Bundler creates.
  static DirInfoCache& instance() {
    static DirInfoCache* cache = new DirInfoCache();  // lives until the process ends
    return *cache;
  }

  DirInfo* at(IndexType index) {
    if (index >= kIndexUnassigned || index >= records_.size()) return nullptr;
    return &records_[index];
  }
  // The map slot of a key, inserted with the unassigned mark when absent.
  IndexType& slot(uint64_t key) { return map_.try_emplace(key, kIndexUnassigned).first->second; }
  IndexType store(uint64_t key, DirInfo info) {
    records_.push_back(info);
    auto index = static_cast<IndexType>(records_.size() - 1);
    map_[key] = index;
    return index;
  }
  IndexType nextIndex() const { return static_cast<IndexType>(records_.size()); }
  size_t size() const { return records_.size(); }

  PackageJSON* keep(PackageJSON pkg) { return &packages_.emplace_back(std::move(pkg)); }
  TSConfigJSON* keep(TSConfigJSON cfg) { return &tsconfigs_.emplace_back(std::move(cfg)); }

 private:
  std::unordered_map<uint64_t, IndexType> map_;
  std::deque<DirInfo> records_;
  std::deque<PackageJSON> packages_;
  std::deque<TSConfigJSON> tsconfigs_;
};

}  // namespace tolvik::resolver
