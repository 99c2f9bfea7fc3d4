#pragma once
// Strings that must live as long as the process: directory and file names,
// found paths. Copies go into large blocks that are never moved or freed, so
// a returned view stays valid for the pool's whole life.
#include <algorithm>
#include <memory>
#include <string_view>
#include <vector>

namespace tolvik::resolver {

class NamePool {
 public:
  std::string_view append(std::string_view text) {
    if (text.empty()) return {};
    if (text.size() > kBlockSize / 4) {
      big_.push_back(std::make_unique<char[]>(text.size()));
      char* p = big_.back().get();
      std::copy(text.begin(), text.end(), p);
      return {p, text.size()};
    }
    if (blocks_.empty() || used_ + text.size() > kBlockSize) {
      blocks_.push_back(std::make_unique<char[]>(kBlockSize));
      used_ = 0;
    }
    char* p = blocks_.back().get() + used_;
    std::copy(text.begin(), text.end(), p);
    used_ += text.size();
    return {p, text.size()};
  }

 private:
  static constexpr size_t kBlockSize = 65536;
  std::vector<std::unique_ptr<char[]>> blocks_;
  std::vector<std::unique_ptr<char[]>> big_;
  size_t used_ = 0;
};

}  // namespace tolvik::resolver
