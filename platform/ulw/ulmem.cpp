#include "platform/ulw/ulmem.h"

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/ulw/ulerror.h"

namespace {

// Sizes of the movable blocks, by address: a header would cost a whole aligned page per block.
struct BlockTable {
  std::mutex lock;
  std::unordered_map<void *, size_t> sizes;
  // Large freed blocks kept for the next allocation of their size: image memory is freed and taken
  // again block by block on every redraw, and fresh pages from the system cost a fault each.
  std::vector<std::pair<void *, size_t>> spare;
  size_t spareBytes = 0;
};
constexpr size_t kSpareMin = size_t{1} << 20, kSpareMax = size_t{128} << 20;

// A kept block of exactly size bytes, or null.
void *TakeSpare(BlockTable &t, size_t size) {
  if (size < kSpareMin) return nullptr;
  std::lock_guard<std::mutex> g(t.lock);
  for (size_t i = t.spare.size(); i-- > 0;) {
    if (t.spare[i].second != size) continue;
    void *p = t.spare[i].first;
    t.spare.erase(t.spare.begin() + static_cast<std::ptrdiff_t>(i));
    t.spareBytes -= size;
    return p;
  }
  return nullptr;
}
// Gives every kept block back to the system; false when none was kept.
bool ReleaseSpare(BlockTable &t) {
  std::vector<std::pair<void *, size_t>> kept;
  {
    std::lock_guard<std::mutex> g(t.lock);
    kept.swap(t.spare);
    t.spareBytes = 0;
  }
  for (const auto &b : kept) std::free(b.first);
  return !kept.empty();
}
BlockTable &Blocks() {
  static BlockTable *table = new BlockTable;  // never destroyed: blocks may be freed during exit
  return *table;
}

std::atomic<int> g_failCountdown{-1};
std::atomic<size_t> g_blocksMade{0};

// Movable blocks that grew by reallocation, with the bytes reserved behind them: a block that keeps
// growing doubles its room, so n small growths copy O(n) bytes in all rather than O(n^2).
std::unordered_map<void *, size_t> &Reserved() {
  static auto *reserved = new std::unordered_map<void *, size_t>;  // guarded by Blocks().lock
  return *reserved;
}

bool InjectedFailure() {
  int n = g_failCountdown.load();
  while (n >= 0) {
    if (g_failCountdown.compare_exchange_weak(n, n - 1)) return n == 0;
  }
  return false;
}

void *Fail(DWORD *error, DWORD code) {
  ulSetLastError(code);
  if (error) *error = code;
  return nullptr;
}

// Zeroes the first clear bytes of a new block of room bytes.
void *NewAligned(size_t room, size_t clear, bool mayFail = true) {
  if (mayFail && InjectedFailure()) return nullptr;
  void *p = nullptr;
  if (posix_memalign(&p, UL_BLOCK_ALIGNMENT, room ? room : 1) != 0) return nullptr;
  std::memset(p, 0, clear);
  g_blocksMade.fetch_add(1, std::memory_order_relaxed);
  return p;
}

// Fixed blocks carry their size in a header that keeps the block 16-byte aligned.
struct alignas(16) PtrHeader {
  size_t size;
  size_t magic;
};
constexpr size_t kPtrMagic = 0x51565054u;

PtrHeader *HeaderOf(void *pointer) {
  PtrHeader *h = static_cast<PtrHeader *>(pointer) - 1;
  return h->magic == kPtrMagic ? h : nullptr;
}

}  // namespace

ULHANDLE ulAlloc(size_t size, UINT flags, DWORD *error) { return ulAllocUncleared(size, flags, error, true); }

ULHANDLE ulAllocUncleared(size_t size, UINT, DWORD *error, bool zero) {
  void *p = nullptr;
  if (!InjectedFailure()) {
    const size_t clear = zero ? size : 0;
    p = TakeSpare(Blocks(), size);
    if (p) {
      if (zero) std::memset(p, 0, size);
      g_blocksMade.fetch_add(1, std::memory_order_relaxed);
    } else {
      p = NewAligned(size, clear, false);
      // Memory kept for reuse goes back to the system before an allocation is refused.
      if (!p && ReleaseSpare(Blocks())) p = NewAligned(size, clear, false);
    }
  }
  if (!p) return Fail(error, ERROR_NOT_ENOUGH_MEMORY);
  {
    BlockTable &t = Blocks();
    std::lock_guard<std::mutex> g(t.lock);
    t.sizes[p] = size;
  }
  if (error) *error = 0;
  return p;
}

ULHANDLE ulReAlloc(ULHANDLE handle, size_t size, UINT flags, DWORD *error) {
  if (!handle) return ulAlloc(size, flags, error);
  BlockTable &t = Blocks();
  size_t old, room;
  {
    std::lock_guard<std::mutex> g(t.lock);
    auto it = t.sizes.find(handle);
    if (it == t.sizes.end()) return Fail(error, ERROR_INVALID_HANDLE);
    old = it->second;
    const auto r = Reserved().find(handle);
    room = r == Reserved().end() ? old : r->second;
    if (size <= room) {
      // In place: bytes a shrink gave up and bytes of the room come back zeroed.
      if (size > old) std::memset(static_cast<unsigned char *>(handle) + old, 0, size - old);
      if (r == Reserved().end() && size < old) Reserved()[handle] = old;  // a shrink keeps the room
      it->second = size;
      if (error) *error = 0;
      return handle;
    }
  }
  const size_t doubled = room <= SIZE_MAX / 2 ? room * 2 : SIZE_MAX;
  size_t grown = size > doubled ? size : doubled;
  void *p = NewAligned(grown, 0);
  if (!p && grown > size) p = NewAligned(grown = size, 0);  // no room to spare: the exact size may still fit
  if (!p) return Fail(error, ERROR_NOT_ENOUGH_MEMORY);
  std::memcpy(p, handle, old);
  std::memset(static_cast<unsigned char *>(p) + old, 0, size - old);
  {
    std::lock_guard<std::mutex> g(t.lock);
    t.sizes.erase(handle);
    Reserved().erase(handle);
    t.sizes[p] = size;
    Reserved()[p] = grown;
  }
  std::free(handle);
  if (error) *error = 0;
  return p;
}

void *ulLock(ULHANDLE handle) {
  if (!handle) ulSetLastError(ERROR_INVALID_HANDLE);
  return handle;
}

BOOL ulUnlock(ULHANDLE handle) { return handle != nullptr; }

void ulFree(ULHANDLE handle) {
  if (!handle) return;
  BlockTable &t = Blocks();
  {
    std::lock_guard<std::mutex> g(t.lock);
    auto it = t.sizes.find(handle);
    if (it == t.sizes.end()) {
      ulSetLastError(ERROR_INVALID_HANDLE);
      return;
    }
    const size_t size = it->second;
    t.sizes.erase(it);
    // A block with room behind it is not of the size it will be asked for again.
    const bool grown = Reserved().erase(handle) != 0;
    if (!grown && size >= kSpareMin && size <= kSpareMax) {
      // The oldest kept blocks make room: sizes asked for lately are the likely ones.
      while (t.spareBytes + size > kSpareMax) {
        std::free(t.spare.front().first);
        t.spareBytes -= t.spare.front().second;
        t.spare.erase(t.spare.begin());
      }
      t.spare.emplace_back(handle, size);
      t.spareBytes += size;
      return;
    }
  }
  std::free(handle);
}

size_t ulGetHandleSize(ULHANDLE handle) {
  if (!handle) return 0;
  BlockTable &t = Blocks();
  std::lock_guard<std::mutex> g(t.lock);
  auto it = t.sizes.find(handle);
  return it == t.sizes.end() ? 0 : it->second;
}

void *ulAllocPtr(size_t size, UINT, DWORD *error) {
  if (size > SIZE_MAX - sizeof(PtrHeader) || InjectedFailure()) return Fail(error, ERROR_NOT_ENOUGH_MEMORY);
  auto *h = static_cast<PtrHeader *>(std::calloc(1, sizeof(PtrHeader) + size));
  if (!h) return Fail(error, ERROR_NOT_ENOUGH_MEMORY);
  g_blocksMade.fetch_add(1, std::memory_order_relaxed);
  h->size = size;
  h->magic = kPtrMagic;
  if (error) *error = 0;
  return h + 1;
}

void *ulReAllocPtr(void *pointer, size_t size, UINT flags, DWORD *error) {
  if (!pointer) return ulAllocPtr(size, flags, error);
  PtrHeader *h = HeaderOf(pointer);
  if (!h) return Fail(error, ERROR_INVALID_HANDLE);
  if (size > SIZE_MAX - sizeof(PtrHeader) || InjectedFailure()) return Fail(error, ERROR_NOT_ENOUGH_MEMORY);
  const size_t old = h->size;
  auto *n = static_cast<PtrHeader *>(std::realloc(h, sizeof(PtrHeader) + size));
  if (!n) return Fail(error, ERROR_NOT_ENOUGH_MEMORY);
  if (size > old) std::memset(reinterpret_cast<unsigned char *>(n + 1) + old, 0, size - old);
  n->size = size;
  if (error) *error = 0;
  return n + 1;
}

void ulFreePtr(void *pointer) {
  if (!pointer) return;
  PtrHeader *h = HeaderOf(pointer);
  if (!h) {
    ulSetLastError(ERROR_INVALID_HANDLE);
    return;
  }
  h->magic = 0;
  std::free(h);
}

size_t ulGetPtrSize(void *pointer) {
  if (!pointer) return 0;
  PtrHeader *h = HeaderOf(pointer);
  return h ? h->size : 0;
}

void ulSetAllocFailureCountdownForTest(int n) { g_failCountdown.store(n); }

size_t ulGetBlocksMadeForTest() { return g_blocksMade.load(); }
