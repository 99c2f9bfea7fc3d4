#pragma once
// Bulk pages: the big blocks of one file's syntax tree (arena chunks, node
// store blocks, the input text), carved from one range of address space.
// A large file needs tens of megabytes of them, and every fresh 4 KB page
// costs a trip through the kernel's fault path; once a run expects enough
// work, the range asks the kernel for 2 MB pages instead, each faulted in
// once. The blocks are laid end to end, so only the
// last page in use is partly empty.
// Blocks given back are kept for the next file's requests, which repeat the
// same sizes; none goes back to the system before the process ends.
#include <cstddef>

namespace tolvik::allocators::bulk {

// A block of at least `bytes`, 64-byte aligned; null when the range is used
// up or could not be reserved (the caller then takes heap memory).
void* take(size_t bytes);

// Says that the coming work will take about `bytes` of blocks: the range,
// up to 2 MB short of that but one 2 MB page at least, is then backed by
// 2 MB pages where the system allows it (for the rest of the process). A
// run that expects less than 1 MB keeps 4 KB pages, so it holds no mostly
// empty large page.
void expect(size_t bytes);

// Gives back a block from take(); its memory must not be used afterwards.
void give(void* block);

// give(), for a block that dies while the file's work goes on: where it lies
// in small pages, they go back to the system first, so that it does not
// count in the file's peak memory (a later request refaults them).
void release(void* block);

// Whether the pointer lies in a block from take(), so that the owner knows
// which of the two ways to free it.
bool owns(const void* p);

// Whether the pointer lies in the part of the range that expect() gave 2 MB
// pages: there a page is in memory once any byte of it is written, and
// release() returns nothing to the system.
bool inLargePages(const void* p);

}  // namespace tolvik::allocators::bulk
