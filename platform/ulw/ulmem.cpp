#include "platform/ulw/ulmem.h"

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <unordered_map>

#include "platform/ulw/ulerror.h"

namespace {

// Sizes of the movable blocks, by address: a header would cost a whole aligned page per block. A block
// that shrank keeps its memory, so growing it again up to that capacity copies nothing.
struct BlockSize {
  size_t size;
  size_t capacity;
};
struct BlockTable {
  std::mutex lock;
  std::unordered_map<void *, BlockSize> sizes;
};
BlockTable &Blocks() {
  static BlockTable *table = new BlockTable;  // never destroyed: blocks may be freed during exit
  return *table;
}

std::atomic<int> g_failCountdown{-1};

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

void *NewAligned(size_t size) {
  if (InjectedFailure()) return nullptr;
  void *p = nullptr;
  if (posix_memalign(&p, UL_BLOCK_ALIGNMENT, size ? size : 1) != 0) return nullptr;
  std::memset(p, 0, size);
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

ULHANDLE ulAlloc(size_t size, UINT, DWORD *error) {
  void *p = NewAligned(size);
  if (!p) return Fail(error, ERROR_NOT_ENOUGH_MEMORY);
  {
    BlockTable &t = Blocks();
    std::lock_guard<std::mutex> g(t.lock);
    t.sizes[p] = BlockSize{size, size};
  }
  if (error) *error = 0;
  return p;
}

ULHANDLE ulReAlloc(ULHANDLE handle, size_t size, UINT flags, DWORD *error) {
  if (!handle) return ulAlloc(size, flags, error);
  BlockTable &t = Blocks();
  size_t old;
  {
    std::lock_guard<std::mutex> g(t.lock);
    auto it = t.sizes.find(handle);
    if (it == t.sizes.end()) return Fail(error, ERROR_INVALID_HANDLE);
    old = it->second.size;
    if (size <= it->second.capacity) {
      // Shrinking keeps the block where it is; regrowing within it reads zeros, as a new block does.
      if (size > old) std::memset(static_cast<unsigned char *>(handle) + old, 0, size - old);
      it->second.size = size;
      if (error) *error = 0;
      return handle;
    }
  }
  void *p = NewAligned(size);
  if (!p) return Fail(error, ERROR_NOT_ENOUGH_MEMORY);
  std::memcpy(p, handle, old);
  {
    std::lock_guard<std::mutex> g(t.lock);
    t.sizes.erase(handle);
    t.sizes[p] = BlockSize{size, size};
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
    if (t.sizes.erase(handle) == 0) {
      ulSetLastError(ERROR_INVALID_HANDLE);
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
  return it == t.sizes.end() ? 0 : it->second.size;
}

void *ulAllocPtr(size_t size, UINT, DWORD *error) {
  if (size > SIZE_MAX - sizeof(PtrHeader) || InjectedFailure()) return Fail(error, ERROR_NOT_ENOUGH_MEMORY);
  auto *h = static_cast<PtrHeader *>(std::calloc(1, sizeof(PtrHeader) + size));
  if (!h) return Fail(error, ERROR_NOT_ENOUGH_MEMORY);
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
