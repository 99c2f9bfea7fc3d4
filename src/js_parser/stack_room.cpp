#include "js_parser/stack_room.h"

#include <pthread.h>

#include <algorithm>
#include <cstddef>

namespace tolvik::js_parser::stack {

namespace {

// Room kept below the guard: the deepest run of frames between two guards,
// with a sanitizer's larger frames, plus the error report.
constexpr size_t kReserve = 256 * 1024;

uintptr_t readLowestSafeFrame() {
  pthread_attr_t attr;
  if (pthread_getattr_np(pthread_self(), &attr) != 0) return 0;
  void* low = nullptr;
  size_t size = 0;
  const bool ok = pthread_attr_getstack(&attr, &low, &size) == 0;
  pthread_attr_destroy(&attr);
  if (!ok || low == nullptr) return 0;
  return reinterpret_cast<uintptr_t>(low) + std::min(kReserve, size / 2);
}

}  // namespace

uintptr_t lowestSafeFrame() {
  // Read once per thread: for the main thread the C library finds the
  // bounds by reading the process's memory map.
  static thread_local const uintptr_t lowest = readLowestSafeFrame();
  return lowest;
}

}  // namespace tolvik::js_parser::stack
