#pragma once
// Marks memory unreadable, or readable again, for the address sanitizer: a
// block handed back to a pool and then still used is caught. Nothing in
// other builds.
#include <cstddef>

#include "global/sanitizer.h"

#if TOLVIK_ADDRESS_SANITIZER
#include <sanitizer/asan_interface.h>
#endif

namespace tolvik::allocators {

inline void poison([[maybe_unused]] const void* p, [[maybe_unused]] size_t n) {
#if TOLVIK_ADDRESS_SANITIZER
  ASAN_POISON_MEMORY_REGION(p, n);
#endif
}

inline void unpoison([[maybe_unused]] const void* p, [[maybe_unused]] size_t n) {
#if TOLVIK_ADDRESS_SANITIZER
  ASAN_UNPOISON_MEMORY_REGION(p, n);
#endif
}

}  // namespace tolvik::allocators
