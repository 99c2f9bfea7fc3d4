#pragma once
// TOLVIK_ADDRESS_SANITIZER is 1 in builds under the address sanitizer. g++
// says so with __SANITIZE_ADDRESS__; clang (the fuzz build) only through
// __has_feature.
#if defined(__SANITIZE_ADDRESS__)
#define TOLVIK_ADDRESS_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define TOLVIK_ADDRESS_SANITIZER 1
#endif
#endif
#ifndef TOLVIK_ADDRESS_SANITIZER
#define TOLVIK_ADDRESS_SANITIZER 0
#endif
