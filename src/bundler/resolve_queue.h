#pragma once
// The files a build still has to process (first in, first out) and the map
// that keeps a file from being queued twice.
#include <cstddef>
#include <memory>
#include <shared_mutex>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "resolver/resolver.h"

namespace tolvik::bundler {

// A ring buffer whose capacity stays a power of two.
class ResolveQueue {
 public:
  size_t count() const { return count_; }
  bool empty() const { return count_ == 0; }
  size_t capacity() const { return slots_.size(); }

  // Room for at least `n` results in all.
  void ensureTotalCapacity(size_t n) {
    if (n <= slots_.size()) return;
    size_t cap = slots_.empty() ? 8 : slots_.size();
    while (cap < n) cap *= 2;
    std::vector<resolver::Result> grown(cap);
    for (size_t i = 0; i < count_; i++) grown[i] = std::move(slots_[(head_ + i) & (slots_.size() - 1)]);
    slots_ = std::move(grown);
    head_ = 0;
  }
  void writeItem(const resolver::Result& result) {
    if (count_ == slots_.size()) ensureTotalCapacity(count_ + 1);
    slots_[(head_ + count_) & (slots_.size() - 1)] = result;
    count_++;
  }
  resolver::Result readItem() {
    resolver::Result out = std::move(slots_[head_]);
    head_ = (head_ + 1) & (slots_.size() - 1);
    count_--;
    return out;
  }

 private:
  std::vector<resolver::Result> slots_;
  size_t head_ = 0;
  size_t count_ = 0;
};

// Keys: an entry point's absolute path, an imported file's path relative to
// the top-level directory. The map owns its keys.
struct ResolveResults {
  std::unordered_map<std::string, resolver::Result> map;
  std::shared_mutex lock;

  bool contains(std::string_view key) {
    std::shared_lock<std::shared_mutex> read(lock);
    return map.find(std::string(key)) != map.end();
  }
  // True when the key was new and the result is now stored under it.
  bool insert(std::string_view key, const resolver::Result& result) {
    std::unique_lock<std::shared_mutex> write(lock);
    return map.try_emplace(std::string(key), result).second;
  }
};

}  // namespace tolvik::bundler
