#pragma once
// The step-by-step notes of one resolution, collected only while the log is
// verbose and handed to the log as one message when the resolution ends.
#include <fmt/format.h>

#include <string>
#include <vector>

#include "logger/logger.h"

namespace tolvik::resolver {

struct DebugLogs {
  std::string what;    // text of the message the notes hang off; always empty
  std::string indent;  // one blank per open nesting level
  std::vector<logger::Data> notes;

  void addNote(std::string text) {
    if (!indent.empty()) text.insert(0, indent);
    if (notes.size() == notes.capacity()) notes.reserve(notes.capacity() + notes.capacity() / 2 + 8);
    notes.push_back(logger::Data{std::move(text), std::nullopt});
  }

  template <class... Args>
  void addNoteFmt(fmt::format_string<Args...> f, Args&&... args) {
    addNote(fmt::format(f, std::forward<Args>(args)...));
  }

  void increaseIndent() { indent.push_back(' '); }
  void decreaseIndent() {
    if (!indent.empty()) indent.pop_back();
  }
};

}  // namespace tolvik::resolver
