/*
 * Hands out blocks whose contents live in memory or in the swap file, and steers the memory in use
 * towards a budget. Allocate and Lock ask the cache for room, which purges unlocked blocks from
 * the head of its list, then obtain a handle, either a slot in a pooled chunk or an allocation of
 * its own, and add the block to the cache. A locked block stays in memory; after Unlock it may be
 * moved out, and the next Lock reads it back. The free functions work out the budget from physical
 * memory and set up the shared instance.
 */
#include "common/vmem/ucvirtualmemory.h"

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <string>

#include "common/base/ucexception.h"
#include "common/path/ucfilepath.h"
#include "platform/ulw/ulerror.h"
#include "platform/ulw/ulfile.h"

namespace {

// Sizes served from chunks; the index here is also the index into m_pools.
constexpr unsigned int kSlotSizes[6] = {8192, 16384, 65536, 131072, 196608, 262144};

struct VMSettings {
  int minPercent = 20;
  int maxPercent = 80;
  int defaultPercent = 50;
  int created = 0;
};

VMSettings &Settings() {
  static VMSettings s;
  return s;
}

// Swap files are named like the platform's temporary files: "SWP", four hex digits, ".TMP".
bool IsSwapFileName(const char *name) {
  if (std::strncmp(name, "SWP", 3) != 0) return false;
  const char *p = name + 3;
  int digits = 0;
  while ((*p >= '0' && *p <= '9') || (*p >= 'A' && *p <= 'F')) {
    ++p;
    ++digits;
  }
  // Between one and four digits pass, upper case only: SWP1A.TMP matches, SWP.TMP and SWP12345.TMP
  // do not.
  return digits >= 1 && digits <= 4 && std::strcmp(p, ".TMP") == 0;
}

void DeleteOldSwapFiles(const std::string &folder, const std::string &keep) {
  // Collected first and unlinked after closedir, so the folder does not change while it is being
  // read.
  std::vector<std::string> old;
  if (DIR *d = opendir(folder.c_str())) {
    while (dirent *e = readdir(d)) {
      if (e->d_type == DT_DIR || !IsSwapFileName(e->d_name)) continue;
      std::string path = folder + (folder.back() == '/' ? "" : "/") + e->d_name;
      if (path != keep) old.push_back(path);
    }
    closedir(d);
  }
  for (const std::string &p : old) unlink(p.c_str());
}

class BothLocks {
 public:
  explicit BothLocks(UCCriticalSection &own)
      : m_global(&UCVirtualMemory::GetGlobalLock()), m_own(&own) {}

 private:
  // Declaration order is lock order: the process-wide lock is taken first and left last, whatever
  // order the constructor's initializer list has.
  UCCriticalSectionAutoLeave m_global;
  UCCriticalSectionAutoLeave m_own;
};

}  // namespace

// ---- UCVMCache

UCVMCache::~UCVMCache() { Destroy(); }

void UCVMCache::Create(unsigned int size) {
  m_nCacheSize = size;
  m_nMargin = size;
}

int UCVMCache::Request(UCSwap *swap, unsigned int size) {
  if (MarginCovers(size)) return 1;
  return RequestMainWork(swap, size);
}

void UCVMCache::Add(UCSwapBlock *block, const UCVMHandle &handle) {
  // Append comes first because it can throw, and then neither the block nor the margin has
  // changed. SetMemory clears the edit and lock flags, so callers set those after Add.
  block->SetVMCacheListItem(m_list.Append(block));
  block->SetMemory(handle);
  if (handle.m_pChunk) handle.m_pChunk->SetOwner(handle.m_nSlot, block);
  // The margin is signed and may drop below zero, since Lock goes on even when Request found no
  // room.
  m_nMargin -= int64_t(block->GetSize());
}

void UCVMCache::Remove(UCSwapBlock *block) {
  m_nMargin += int64_t(block->GetSize());
  block->FreeOnMemory(m_pOwner);
  if (block->GetVMCacheListItem()) m_list.Unlink(block->GetVMCacheListItem());
  block->SetVMCacheListItem(nullptr);
}

bool UCVMCache::Evict(UCSwap *swap, UCSwapBlock *block, bool unlink) {
  if (!block->Purge(swap, m_pOwner)) return false;
  m_nMargin += int64_t(block->GetSize());
  if (unlink && block->GetVMCacheListItem()) {
    m_list.Unlink(block->GetVMCacheListItem());
    block->SetVMCacheListItem(nullptr);
  }
  return true;
}

int UCVMCache::Purge(UCSwap *swap, UCSwapBlock *block) {
  if (!block) return 1;
  if (block->IsLocked()) return 0;
  return Evict(swap, block, true) ? 1 : 0;
}

int UCVMCache::RequestMainWork(UCSwap *swap, unsigned int size) {
  // The first pass takes only temporary blocks, which need no write; the second takes those that
  // are neither locked nor absolutely protected. Add appends at the tail, so each pass starts with
  // the block that entered the cache first.
  for (int pass = 0; pass < 2; ++pass) {
    auto skip = [pass](const UCSwapBlock *b) {
      return b->IsLocked() || b->IsAbsoluteProtect() || (pass == 0 && !b->IsTemporary());
    };
    UCBlockListItem *node = m_list.GetHead();
    while (node) {
      UCSwapBlock *block = node->m_pBlock;
      UCVMPoolChunk *chunk = block->GetMemory().m_pChunk;
      if (!chunk) {
        if (skip(block)) {
          node = node->m_pNext;
          continue;
        }
        if (!block->Purge(swap, m_pOwner)) return 0;
        m_nMargin += int64_t(block->GetSize());
        block->SetVMCacheListItem(nullptr);
        node = m_list.Unlink(node);
      } else {
        // A chunk returns to the system only when all its slots are free, so a slot block goes together
        // with its companions in lower slots.
        bool blocked = false;
        // One locked or protected owner, or in the first pass one that is not temporary, rules out
        // the whole chunk: evicting the others would not free it.
        for (uint32_t s = 0; s < chunk->GetSlotCount() && !blocked; ++s) {
          const UCSwapBlock *owner = chunk->GetOwner(s);
          if (owner && skip(owner)) blocked = true;
        }
        if (blocked) {
          node = node->m_pNext;
          continue;
        }
        uint32_t slotCount = chunk->GetSlotCount();
        // While this block holds its slot the chunk cannot become empty, so evicting the
        // companions below it leaves the chunk valid throughout the loop.
        for (uint32_t s = 0; s < slotCount; ++s) {
          UCSwapBlock *owner = chunk->GetOwner(s);
          if (!owner) continue;
          if (owner == block) break;
          if (!Evict(swap, owner, true)) return 0;
        }
        // The chunk may be freed by this purge; nothing of it is touched afterwards.
        if (!block->Purge(swap, m_pOwner)) return 0;
        m_nMargin += int64_t(block->GetSize());
        block->SetVMCacheListItem(nullptr);
        // Companions are unlinked already, so the node's successor is a live node.
        node = m_list.Unlink(node);
      }
      // Tested after an eviction and not before the first, so a successful call has evicted at
      // least one block even if the margin covered size from the start. AllocHandle2 relies on
      // that.
      if (MarginCovers(size)) return 1;
    }
  }
  return 0;
}

void UCVMCache::Destroy() {
  for (UCBlockListItem *it = m_list.GetHead(); it;) {
    UCSwapBlock *b = it->m_pBlock;
    if (m_pOwner) b->FreeOnMemory(m_pOwner);
    b->SetVMCacheListItem(nullptr);
    it = m_list.Unlink(it);
  }
  m_list.Clear();
  m_nMargin = m_nCacheSize;
}

// ---- UCVirtualMemory

UCCriticalSection &UCVirtualMemory::GetGlobalLock() {
  static UCCriticalSection *lock = [] {
    auto *l = new UCCriticalSection;  // outlives every image destroyed at exit
    l->Initialize();
    return l;
  }();
  return *lock;
}

UCVirtualMemory::UCVirtualMemory() : m_pSwap(new UCSwap) {
  m_cache.SetOwnerVM(this);
  m_lock.Initialize();
}

UCVirtualMemory::~UCVirtualMemory() {
  {
    // The inner scope ends before m_lock.Delete below, so the lock is no longer held when it goes.
    BothLocks locks(m_lock);
    // The cache goes first: it frees memory through the blocks, which deleting the swap destroys,
    // and it drops emptied chunks from m_pools before the loop deletes the rest.
    m_cache.Destroy();
    delete m_pSwap;
    m_pSwap = nullptr;
    for (auto &list : m_pools) {
      for (UCVMPoolChunk *c : list) delete c;
      list.clear();
    }
  }
  m_lock.Delete();
}

int UCVirtualMemory::PoolIndex(unsigned int size) {
  for (int i = 0; i < int(std::size(kSlotSizes)); ++i)
    if (kSlotSizes[i] == size) return i;
  return -1;
}

const std::vector<UCVMPoolChunk *> *UCVirtualMemory::GetPoolList(unsigned int slotSize) const {
  int i = PoolIndex(slotSize);
  return i < 0 ? nullptr : &m_pools[i];
}

void UCVirtualMemory::Create(unsigned int size, const char *folder, int deleteOld) {
  UCFilePath path(folder && *folder ? folder : "");
  Create(size, folder && *folder ? &path : nullptr, deleteOld);
}

void UCVirtualMemory::Create(unsigned int size, UCFilePath *folder, int deleteOld) {
  UCCriticalSectionAutoLeave global(&GetGlobalLock());
  // The budget and the swap file are fixed once made: blocks already handed out live in them.
  if (IsCreated()) return;
  UCFilePath path;
  int named;
  if (folder && !folder->IsEmpty()) {
    path = *folder;
    path.CatSubPath("dummy.tmp");
    named = path.MakeTempPath("SWP", 1);
  } else {
    named = path.MakeTempPath("SWP", 0);
  }
  std::string native;
  if (!named || !ulPathToNative(path, native)) ucThrowError(UC_ERR_SWAP_PATH, UC_ALERT_SYSTEM_ERROR);
  if (deleteOld == 1) {
    const size_t slash = native.rfind('/');
    DeleteOldSwapFiles(slash == 0 ? "/" : native.substr(0, slash), native);
  }
  unsigned int rounded = size;
  if (!m_pSwap->Create(&rounded, path, 0)) {
    // Create can fail before it opens and unlinks the file, so the name is removed here as well.
    unlink(native.c_str());
    ucThrowError(UC_ERR_SWAP_FILE, UC_ALERT_SYSTEM_ERROR);
  }
  long page = sysconf(_SC_PAGESIZE);
  m_nMinimumUnit = page > 0 ? static_cast<uint32_t>(page) : 4096;
  // The memory budget equals the initial length of the swap file after its rounding: 10000 with
  // sector 4096 gives 12288 for both.
  m_nPhysicalSize = rounded;
  m_cache.Create(rounded);
}

int UCVirtualMemory::AllocHandle(unsigned int size, UCVMHandle &handle) {
  BothLocks locks(m_lock);
  return AllocHandleLocked(size, handle);
}

int UCVirtualMemory::AllocHandleLocked(unsigned int size, UCVMHandle &handle) {
  int pool = PoolIndex(size);
  DWORD error = 0;
  if (pool < 0) {
    ULHANDLE mem = ulAllocUncleared(size, 0, &error);
    if (!mem) ucThrowError(static_cast<int>(error ? error : ERROR_NOT_ENOUGH_MEMORY), UC_ALERT_SYSTEM_ERROR);
    handle.m_pChunk = nullptr;
    handle.m_nSlot = 0;
    handle.m_hMemory = mem;
    handle.m_nSize = size;
    return 1;
  }
  UCVMPoolChunk *chunk = nullptr;
  for (UCVMPoolChunk *c : m_pools[pool]) {
    if (c->HasFreeSlot()) {
      chunk = c;
      break;
    }
  }
  if (!chunk) {
    ULHANDLE mem = ulAllocUncleared(UCVMPoolChunk::ChunkBytes(size), 0, &error);
    if (!mem) ucThrowError(static_cast<int>(error ? error : ERROR_NOT_ENOUGH_MEMORY), UC_ALERT_SYSTEM_ERROR);
    try {
      chunk = new UCVMPoolChunk(mem, size);
    } catch (...) {
      // Until the chunk exists its memory has no owner, so it is freed by hand; afterwards
      // deleting the chunk is enough.
      ulFree(mem);
      throw;
    }
    try {
      m_pools[pool].push_back(chunk);
    } catch (...) {
      delete chunk;
      throw;
    }
  }
  handle.m_pChunk = chunk;
  handle.m_nSlot = chunk->PopSlot();
  handle.m_hMemory = nullptr;
  handle.m_nSize = size;
  return 1;
}

int UCVirtualMemory::AllocHandle2(unsigned int size, UCVMHandle &handle, int &retryCount) {
  int64_t before = m_cache.GetSignedMargin();
  // Called after the system refused an allocation, so evicting must really have given memory back:
  // unless the margin grew, another try would meet the same conditions.
  if (!m_cache.RequestMainWork(m_pSwap, size) || m_cache.GetSignedMargin() <= before) return 0;
  try {
    // This takes both locks again on a thread that already holds them, so the locks have to allow
    // re-entry.
    return AllocHandle(size, handle);
  } catch (...) {
  }
  // Counting up from 0, this allows eleven attempts in all, each after a further eviction.
  if (retryCount < 10) {
    ++retryCount;
    return AllocHandle2(size, handle, retryCount);
  }
  return 0;
}

void UCVirtualMemory::FreeHandle(UCVMHandle &handle, unsigned int size) {
  (void)size;
  BothLocks locks(m_lock);
  FreeHandleLocked(handle);
}

void UCVirtualMemory::FreeHandleLocked(UCVMHandle &handle) {
  // A handle holds either memory of its own or a chunk slot. A slot handle keeps its chunk pointer
  // on return, so the caller must clear or drop it: the chunk may be deleted by then, and a second
  // call would push the slot twice.
  if (handle.m_hMemory) {
    ulFree(handle.m_hMemory);
    handle.m_hMemory = nullptr;
    return;
  }
  UCVMPoolChunk *chunk = handle.m_pChunk;
  if (!chunk) return;
  chunk->PushSlot(handle.m_nSlot);
  if (chunk->GetFreeCount() == chunk->GetSlotCount()) {
    int pool = PoolIndex(chunk->GetSlotSize());
    if (pool >= 0) {
      auto &list = m_pools[pool];
      for (size_t i = 0; i < list.size(); ++i) {
        if (list[i] == chunk) {
          list.erase(list.begin() + static_cast<std::ptrdiff_t>(i));
          break;
        }
      }
    }
    delete chunk;
  }
}

bool UCVirtualMemory::ObtainHandle(unsigned int size, UCVMHandle &handle) {
  bool ok = false;
  try {
    ok = AllocHandleLocked(size, handle) != 0;
  } catch (...) {
    handle.Clear();
    int retry = 0;
    ok = AllocHandle2(size, handle, retry) != 0;
  }
  if (!ok && !handle.IsEmpty()) FreeHandleLocked(handle);
  return ok;
}

UCSwapBlock *UCVirtualMemory::Allocate(unsigned int size) {
  BothLocks locks(m_lock);
  UCSwapBlock *block = m_pSwap->Allocate(size);
  if (!block) ucThrowError(UC_ERR_SWAP_FILE, UC_ALERT_SYSTEM_ERROR);
  unsigned int bytes = static_cast<unsigned int>(block->GetSize());
  if (!m_cache.Request(m_pSwap, bytes)) {
    m_pSwap->Deallocate(block);
    ucThrowError(ERROR_NOT_ENOUGH_MEMORY, UC_ALERT_SYSTEM_ERROR);
  }
  UCVMHandle handle;
  if (!ObtainHandle(bytes, handle)) {
    m_pSwap->Deallocate(block);
    ucThrowError(ERROR_NOT_ENOUGH_MEMORY, UC_ALERT_SYSTEM_ERROR);
  }
  try {
    m_cache.Add(block, handle);
  } catch (...) {
    FreeHandleLocked(handle);
    m_pSwap->Deallocate(block);
    throw;
  }
  return block;
}

UCSwapBlock *UCVirtualMemory::AllocateRecord(unsigned int size) {
  BothLocks locks(m_lock);
  UCSwapBlock *block = m_pSwap->Allocate(size);
  if (!block) ucThrowError(UC_ERR_SWAP_FILE, UC_ALERT_SYSTEM_ERROR);
  return block;
}

void *UCVirtualMemory::Lock(UCSwapBlock *block, int forWriting, int *wasRead) {
  BothLocks locks(m_lock);
  if (!block) return nullptr;
  if (block->IsOnMemory()) return LockInMemory(block, forWriting);
  unsigned int bytes = static_cast<unsigned int>(block->GetSize());
  // Locking must not fail for want of room: the budget may be exceeded for a while.
  m_cache.Request(m_pSwap, bytes);
  UCVMHandle handle;
  if (!ObtainHandle(bytes, handle)) return nullptr;
  // Purge does not write temporary blocks, and a block without an extent has nothing to read, so
  // both come back with unfilled memory and wasRead is left untouched.
  if (!block->IsTemporary() && block->IsSwapped()) {
    void *p = handle.Lock();
    int read = m_pSwap->Read(p, block);
    handle.Unlock();
    if (!read) {
      FreeHandleLocked(handle);
      return nullptr;
    }
    if (wasRead) *wasRead = 1;
  }
  try {
    m_cache.Add(block, handle);
  } catch (...) {
    FreeHandleLocked(handle);
    return nullptr;
  }
  // Set after Add, whose SetMemory resets both flags.
  if (forWriting) block->SetEditFlag(1);
  block->SetLocked(1);
  return block->GetMemory().Lock();
}

void *UCVirtualMemory::LockInMemory(UCSwapBlock *block, int forWriting) {
  if (forWriting) block->SetEditFlag(1);
  // A flag, not a count: after two Locks of a block the first Unlock already makes it evictable.
  block->SetLocked(1);
  return block->GetMemory().Lock();
}

void UCVirtualMemory::Unlock(UCSwapBlock *block) {
  // The own lock is only ever taken inside the process-wide one, which alone keeps every other change
  // out; an unlock, made once a block visit, takes no more.
  UCCriticalSectionAutoLeave global(&GetGlobalLock());
  if (block && block->IsOnMemory()) {
    block->SetLocked(0);
    block->GetMemory().Unlock();
  }
}

int UCVirtualMemory::Purge(UCSwapBlock *block) {
  BothLocks locks(m_lock);
  return m_cache.Purge(m_pSwap, block);
}

void UCVirtualMemory::Free(UCSwapBlock *block) {
  BothLocks locks(m_lock);
  if (!block) return;
  if (block->IsOnMemory()) m_cache.Remove(block);
  m_pSwap->Deallocate(block);
}

uint64_t UCVirtualMemory::GetSwapFileSize() const { return m_pSwap ? m_pSwap->GetSwapSize() : 0; }
uint64_t UCVirtualMemory::GetUsedDiskSize() const { return m_pSwap ? m_pSwap->GetUsedTotalSize() : 0; }
uint32_t UCVirtualMemory::GetUsedBlockCount() const { return m_pSwap ? m_pSwap->GetUsedBlockCount() : 0; }

uint32_t UCVirtualMemory::GetUsedPhysicalMemorySize() const {
  // Over budget the margin is negative and the use exceeds the cache size: 12288 with a margin of
  // -4096 gives 16384 used, and the free size is then 0.
  int64_t used = int64_t(m_cache.GetCacheSize()) - m_cache.GetSignedMargin();
  return used < 0 ? 0u : static_cast<uint32_t>(used);
}

uint32_t UCVirtualMemory::GetFreePhysicalMemorySize() const {
  uint32_t used = GetUsedPhysicalMemorySize();
  return used < m_nPhysicalSize ? m_nPhysicalSize - used : 0;
}

// ---- free functions

uint64_t ucGetAllocateMemorySizeOf(uint64_t total, int mode, int percent) {
  const VMSettings &s = Settings();
  uint64_t budget;
  if (mode == 0) {
    budget = total * uint64_t(int64_t(s.defaultPercent)) / 100;
  } else if (mode == 1) {
    int p = percent < s.minPercent ? s.minPercent : (percent > s.maxPercent ? s.maxPercent : percent);
    // Dividing first drops the remainder: 1000050 bytes at 50 percent give 500000 here, while mode
    // 0 gives 500025.
    budget = total / 100 * uint64_t(int64_t(p));
  } else {
    return 0;
  }
  // The cap lets the caller cast the result to unsigned int: 8 GB at 50 percent would be 4 GB and
  // is cut to 0x7FFFFFFF.
  return budget > 0x7FFFFFFFull ? 0x7FFFFFFFull : budget;
}

uint64_t ucGetAllocateMemorySize(int mode, int percent) {
  long pages = sysconf(_SC_PHYS_PAGES);
  long page = sysconf(_SC_PAGESIZE);
  // sysconf answers -1 for a value it cannot tell; the total is then 0, and a budget of 0 becomes
  // one sector in UCSwap::Create.
  uint64_t total = pages > 0 && page > 0 ? uint64_t(pages) * uint64_t(page) : 0;
  return ucGetAllocateMemorySizeOf(total, mode, percent);
}

UCVirtualMemory *ucGetVirtualMemory() {
  static UCVirtualMemory *vm = new UCVirtualMemory;  // never destroyed: images may outlive static teardown
  return vm;
}

void ucCreateVirtualMemory(_CREATEVMPARAM *param) {
  VMSettings &s = Settings();
  UCCriticalSectionAutoLeave global(&UCVirtualMemory::GetGlobalLock());
  UCVirtualMemory *vm = ucGetVirtualMemory();
  if (s.created || vm->IsCreated()) return;
  uint64_t budget = ucGetAllocateMemorySize(param ? param->m_nMode : 0, param ? param->m_nPercent : 0);
  vm->Create(static_cast<unsigned int>(budget), param ? param->m_pSwapFolder : nullptr, 1);
  // Set only once Create has returned: if it throws, a later call may try again.
  s.created = 1;
}

int ucGetMinVMAllocationPercent() { return Settings().minPercent; }
// Counts only for budgets worked out later; a virtual memory already created keeps its size.
void ucSetMinVMAllocationPercent(int p) { Settings().minPercent = p; }
int ucGetMaxVMAllocationPercent() { return Settings().maxPercent; }
void ucSetMaxVMAllocationPercent(int p) { Settings().maxPercent = p; }
int ucGetDefaultVMAllocationPercent() { return Settings().defaultPercent; }
void ucSetDefaultVMAllocationPercent(int p) { Settings().defaultPercent = p; }
