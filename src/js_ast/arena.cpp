#include "js_ast/arena.h"

#include <cstdlib>

#include "allocators/bulk_pages.h"
#include "global/output.h"

namespace tolvik::js_ast {

Arena::Chunk* Arena::takeChunk(size_t bytes) {
  // Chunks come from the bulk pages, or from the heap once those run out.
  void* memory = allocators::bulk::take(bytes);
  if (memory == nullptr) memory = std::malloc(bytes);
  if (memory == nullptr) global::panic("Out of memory: the parser's arena could not grow by {} bytes", bytes);
  auto* chunk = static_cast<Chunk*>(memory);
  chunk->size = bytes;
  return chunk;
}

void* Arena::allocSlow(size_t size, size_t align) {
  size_t need = sizeof(Chunk) + size + align;
  if (chunk_ != nullptr && size >= kOwnBlockBytes) {
    Chunk* own = takeChunk(need);
    own->prev = own_blocks_;
    own_blocks_ = own;
    total_ += need;
    uintptr_t at = (reinterpret_cast<uintptr_t>(own + 1) + (align - 1)) & ~(uintptr_t(align) - 1);
    return reinterpret_cast<void*>(at);
  }
  size_t chunk_size = next_chunk_size_;
  while (chunk_size < need) chunk_size *= 2;
  Chunk* chunk = takeChunk(chunk_size);
  // Blocks of takeTop in the chunk left stay where they are, and their
  // room with them.
  top_blocks_ = 0;
  top_chunk_ = nullptr;
  chunk->prev = chunk_;
  chunk_ = chunk;
  total_ += chunk_size;
  // Chunks grow so that a big file needs few of them.
  if (next_chunk_size_ < (size_t{64} << 20)) next_chunk_size_ *= 2;
  cursor_ = reinterpret_cast<char*>(chunk + 1);
  end_ = reinterpret_cast<char*>(chunk) + chunk_size;
  return alloc(size, align);
}

void* Arena::takeTop(size_t bytes) {
  if (bytes == 0 || chunk_ == nullptr) return nullptr;
  const size_t room = static_cast<size_t>(end_ - cursor_);
  // Half the block's size again stays free below it, for what the arena
  // serves while the block lives: a chunk filled up early would leave the
  // rest of the file's requests to a new one.
  if (bytes > room || bytes / 2 + 64 > room - bytes) return nullptr;
  char* at = reinterpret_cast<char*>((reinterpret_cast<uintptr_t>(end_) - bytes) & ~uintptr_t{63});
  if (top_blocks_ == 0) {
    top_chunk_ = chunk_;
    top_end_ = end_;
  }
  top_blocks_++;
  end_ = at;
  return at;
}

void Arena::giveTop(void* block, size_t bytes) {
  char* at = static_cast<char*>(block);
  if (block == nullptr || top_blocks_ == 0 || top_chunk_ != chunk_ || at < end_ || at >= top_end_) return;
  // Unreadable until the arena hands the room out again.
  allocators::poison(at, bytes);
  if (--top_blocks_ != 0) return;
  allocators::unpoison(end_, static_cast<size_t>(top_end_ - end_));
  end_ = top_end_;
  top_chunk_ = nullptr;
}

void Arena::freeChunk(Chunk* chunk) {
  // Blocks given back inside it are poisoned; the chunk's next user must
  // find all of it writable.
  allocators::unpoison(chunk, chunk->size);
  if (allocators::bulk::owns(chunk)) {
    allocators::bulk::give(chunk);
  } else {
    std::free(chunk);
  }
}

void Arena::freeList(Chunk* chunk) {
  while (chunk != nullptr) {
    Chunk* prev = chunk->prev;
    freeChunk(chunk);
    chunk = prev;
  }
}

void Arena::freeChunks() {
  freeList(chunk_);
  freeList(own_blocks_);
  chunk_ = own_blocks_ = nullptr;
  cursor_ = end_ = nullptr;
  total_ = 0;
  for (void*& head : free_blocks_) head = nullptr;
  top_blocks_ = 0;
  top_chunk_ = nullptr;
}

void Arena::reset() {
  for (void*& head : free_blocks_) head = nullptr;
  top_blocks_ = 0;
  top_chunk_ = nullptr;
  freeList(own_blocks_);
  own_blocks_ = nullptr;
  Chunk* keep = nullptr;
  for (Chunk* c = chunk_; c != nullptr;) {
    Chunk* prev = c->prev;
    if (keep == nullptr || c->size > keep->size) {
      if (keep != nullptr) freeChunk(keep);
      keep = c;
    } else {
      freeChunk(c);
    }
    c = prev;
  }
  chunk_ = keep;
  total_ = 0;
  if (keep != nullptr) {
    keep->prev = nullptr;
    total_ = keep->size;
    allocators::unpoison(keep, keep->size);
    cursor_ = reinterpret_cast<char*>(keep + 1);
    end_ = reinterpret_cast<char*>(keep) + keep->size;
  } else {
    cursor_ = end_ = nullptr;
  }
}

}  // namespace tolvik::js_ast
