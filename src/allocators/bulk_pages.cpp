#include "allocators/bulk_pages.h"

#include <sys/mman.h>

#include <algorithm>
#include <cstdint>
#include <mutex>

#include "allocators/poison.h"

namespace tolvik::allocators::bulk {

namespace {

constexpr size_t kHugePage = size_t{2} << 20;
constexpr size_t kSmallPage = 4096;
// The least expected work that takes a large page.
constexpr size_t kOneLargePageFrom = size_t{1} << 20;
// Address space only: nothing is committed until it is touched. Smaller
// sizes are tried where the system refuses a large reservation.
constexpr size_t kReserveSizes[] = {size_t{64} << 30, size_t{8} << 30, size_t{1} << 30};
constexpr size_t kHeaderBytes = 64;
// The least that is worth splitting off a given-back block.
constexpr size_t kSplitBytes = size_t{16} << 10;

// Sits in front of every block.
struct Header {
  size_t capacity;    // bytes after the header
  Header* next_free;  // while given back
};
static_assert(sizeof(Header) <= kHeaderBytes);

// begin and end are set once, when the range is first used, and never
// change: owns() reads them without the lock.
struct Range {
  Range();
  std::mutex lock;
  char* begin = nullptr;
  char* next = nullptr;
  char* end = nullptr;
  Header* free_blocks = nullptr;
  size_t large_pages_until = 0;  // offset: 2 MB pages before it
};

Range& range() {
  static Range r;
  return r;
}

Range::Range() {
  for (size_t size : kReserveSizes) {
    void* p = ::mmap(nullptr, size + kHugePage, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE,
                     -1, 0);
    if (p == MAP_FAILED) continue;
    // Aligned to 2 MB, so that the kernel's large pages line up with ours.
    uintptr_t at = (reinterpret_cast<uintptr_t>(p) + kHugePage - 1) & ~(uintptr_t{kHugePage} - 1);
    begin = next = reinterpret_cast<char*>(at);
    end = begin + size;
    return;
  }
}

}  // namespace

void* take(size_t bytes) {
  Range& r = range();
  // Also keeps the rounding below from wrapping around.
  if (bytes > static_cast<size_t>(r.end - r.begin)) return nullptr;
  const size_t need = (bytes + kHeaderBytes - 1) & ~(kHeaderBytes - 1);
  std::lock_guard<std::mutex> guard(r.lock);
  // The smallest given-back block that is big enough.
  Header** best = nullptr;
  for (Header** at = &r.free_blocks; *at != nullptr; at = &(*at)->next_free)
    if ((*at)->capacity >= need && (best == nullptr || (*at)->capacity < (*best)->capacity)) best = at;
  Header* block;
  if (best != nullptr) {
    block = *best;
    *best = block->next_free;
    // A much bigger block is split: its pages are in memory already, and the
    // rest serves the next requests instead of lying unused.
    if (block->capacity - need >= kHeaderBytes + kSplitBytes) {
      auto* rest = reinterpret_cast<Header*>(reinterpret_cast<char*>(block) + kHeaderBytes + need);
      unpoison(rest, kHeaderBytes);
      rest->capacity = block->capacity - need - kHeaderBytes;
      rest->next_free = r.free_blocks;
      r.free_blocks = rest;
      block->capacity = need;
    }
  } else {
    if (r.begin == nullptr || static_cast<size_t>(r.end - r.next) < kHeaderBytes + need) return nullptr;
    block = reinterpret_cast<Header*>(r.next);
    block->capacity = need;
    r.next += kHeaderBytes + need;
  }
  block->next_free = nullptr;
  char* bytes_at = reinterpret_cast<char*>(block) + kHeaderBytes;
  unpoison(bytes_at, block->capacity);
  return bytes_at;
}

void expect(size_t bytes) {
  Range& r = range();
  // 2 MB pages in whole pages up to the estimate, less one: where the
  // estimate runs high, the part left empty is then small pages that are
  // never touched, and a mostly empty large page is what it costs at most.
  // From 1 MB on, one large page at least: every small page costs about
  // 5 us to fault in, clear and unmap, a large one about 150 us, so a page
  // that is half filled already takes far less than its small pages would.
  size_t want = bytes & ~(kHugePage - 1);
  want = want > kHugePage ? want - kHugePage : bytes >= kOneLargePageFrom ? kHugePage : 0;
  std::lock_guard<std::mutex> guard(r.lock);
  if (r.begin == nullptr || want == 0) return;
  const size_t used = static_cast<size_t>(r.next - r.begin);
  // A large page that already holds small ones stays small: the new work
  // starts on the next 2 MB boundary (the address space skipped is never
  // touched), unless an earlier file's large pages lie ahead.
  const bool ahead = r.large_pages_until > used;
  const size_t start = ahead ? used : (used + kHugePage - 1) & ~(kHugePage - 1);
  const size_t until = std::min(start + want, static_cast<size_t>(r.end - r.begin));
  const size_t from = std::max(start, r.large_pages_until);
  if (until <= from) return;
  // Only advice: where large pages are off, this changes nothing.
  (void)::madvise(r.begin + from, until - from, MADV_HUGEPAGE);
  if (!ahead) r.next = r.begin + start;
  r.large_pages_until = until;
}

void give(void* p) {
  Range& r = range();
  auto* block = reinterpret_cast<Header*>(static_cast<char*>(p) - kHeaderBytes);
  std::lock_guard<std::mutex> guard(r.lock);
  poison(p, block->capacity);
  block->next_free = r.free_blocks;
  r.free_blocks = block;
}

void release(void* p) {
  Range& r = range();
  auto* block = reinterpret_cast<Header*>(static_cast<char*>(p) - kHeaderBytes);
  {
    std::lock_guard<std::mutex> guard(r.lock);
    // Pages of a large page stay: returning part of one would split it.
    if (static_cast<char*>(p) >= r.begin + r.large_pages_until) {
      const uintptr_t from = (reinterpret_cast<uintptr_t>(p) + kSmallPage - 1) & ~(uintptr_t{kSmallPage} - 1);
      const uintptr_t to = (reinterpret_cast<uintptr_t>(p) + block->capacity) & ~(uintptr_t{kSmallPage} - 1);
      if (to > from) (void)::madvise(reinterpret_cast<void*>(from), to - from, MADV_DONTNEED);
    }
  }
  give(p);
}

bool inLargePages(const void* p) {
  Range& r = range();
  const char* at = static_cast<const char*>(p);
  std::lock_guard<std::mutex> guard(r.lock);
  return r.begin != nullptr && at >= r.begin && at < r.begin + r.large_pages_until;
}

bool owns(const void* p) {
  const Range& r = range();
  const char* at = static_cast<const char*>(p);
  return r.begin != nullptr && at >= r.begin && at < r.end;
}

}  // namespace tolvik::allocators::bulk
