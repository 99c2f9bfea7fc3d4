#include "options/lifetime.h"

#include <deque>
#include <memory>

namespace tolvik::options {

namespace {
// A deque never moves what it already holds, so the views stay valid.
std::deque<std::unique_ptr<std::string_view[]>>& lists() {
  static std::deque<std::unique_ptr<std::string_view[]>> store;
  return store;
}
std::deque<std::string>& texts() {
  static std::deque<std::string> store;
  return store;
}
}  // namespace

std::span<std::string_view> allocForever(size_t n) {
  lists().push_back(std::make_unique<std::string_view[]>(n));
  return {lists().back().get(), n};
}

std::string_view keepForever(std::string text) {
  texts().push_back(std::move(text));
  return texts().back();
}

}  // namespace tolvik::options
