#pragma once
// DistinctNames: the names of one parameter list, to find a name bound twice
// (strict code, which every module is, checks every list). Lists are short:
// the first few names are compared in place, without hashing or allocating;
// past them a hash map takes over.
#include <cstdint>
#include <string_view>

#include "global/output.h"
#include "hash_map/hash_map.h"

namespace tolvik::js_parser {

class DistinctNames {
 public:
  // Adds the name; whether it was there already.
  bool add(std::string_view name) {
    if (count_ < kInPlace) {
      for (uint32_t i = 0; i < count_; i++)
        if (first_[i] == name) return true;
      first_[count_++] = name;
      return false;
    }
    if (count_ == kInPlace) {
      for (std::string_view earlier : first_) (void)put(earlier);
      count_++;
    }
    return put(name);
  }

 private:
  static constexpr uint32_t kInPlace = 8;

  bool put(std::string_view name) {
    auto entry = rest_.getOrPut(name);
    if (!entry) global::panic("out of memory");
    return entry->found_existing;
  }

  std::string_view first_[kInPlace];
  uint32_t count_ = 0;  // past kInPlace: the names are in rest_
  hash_map::HashMap<std::string_view> rest_;
};

}  // namespace tolvik::js_parser
