// The process-wide memory of raster blocks: a budget, pooled block memory, a first-in first-out list of
// the blocks in memory, and eviction to the swap file when the budget runs out.
//
// Locks: the process-wide lock is always taken before the instance's own.
#pragma once

#include <cstdint>
#include <vector>

#include "common/thread/uccriticalsection.h"
#include "common/vmem/ucswap.h"
#include "common/vmem/ucvmhandle.h"

class UCFilePath;
class UCVirtualMemory;

struct _CREATEVMPARAM {
  uint32_t m_nSize;  // 16 by convention; not read
  UCFilePath *m_pSwapFolder;  // null: the system's temporary folder
  int32_t m_nMode;  // 0 automatic, 1 the percent below
  int32_t m_nPercent;
};

class UCVMCache {
 public:
  UCVMCache() = default;
  virtual ~UCVMCache();
  UCVMCache(const UCVMCache &) = delete;
  UCVMCache &operator=(const UCVMCache &) = delete;

  void Create(unsigned int size);
  int Request(UCSwap *swap, unsigned int size);
  int RequestMainWork(UCSwap *swap, unsigned int size);
  void Add(UCSwapBlock *block, const UCVMHandle &handle);
  void Remove(UCSwapBlock *block);
  int Purge(UCSwap *swap, UCSwapBlock *block);
  void Destroy();

  void SetOwnerVM(UCVirtualMemory *vm) { m_pOwner = vm; }
  unsigned int GetCacheSize() const { return m_nCacheSize; }
  unsigned int GetMarginSize() const { return m_nMargin < 0 ? 0u : static_cast<unsigned int>(m_nMargin); }
  int64_t GetSignedMargin() const { return m_nMargin; }
  // Oldest first.
  const UCBlockList &GetList() const { return m_list; }

 private:
  bool MarginCovers(unsigned int size) const { return m_nMargin >= 0 && m_nMargin >= int64_t(size); }
  // Takes one block out of memory and out of the list; false when its purge failed.
  bool Evict(UCSwap *swap, UCSwapBlock *block, bool unlink);

  UCVirtualMemory *m_pOwner = nullptr;
  unsigned int m_nCacheSize = 0;
  int64_t m_nMargin = 0;
  UCBlockList m_list;
};

class UCVirtualMemory {
 public:
  UCVirtualMemory();
  virtual ~UCVirtualMemory();
  UCVirtualMemory(const UCVirtualMemory &) = delete;
  UCVirtualMemory &operator=(const UCVirtualMemory &) = delete;

  // Makes the swap file (in folder, or the system's temporary folder) and sets the budget. Throws
  // 0x200132C9 when no file name can be made and 0x200132C8 when the file cannot be made.
  void Create(unsigned int size, UCFilePath *folder, int deleteOld);
  // Same, with the folder as a CP932 path (null or empty: the system's temporary folder).
  void Create(unsigned int size, const char *folder, int deleteOld);

  UCSwapBlock *Allocate(unsigned int size);
  // A block without memory, which it gets when first locked (with nothing read into it).
  UCSwapBlock *AllocateRecord(unsigned int size);
  void *Lock(UCSwapBlock *block, int forWriting, int *wasRead);
  // Lock for a block in memory, for a caller that holds the process-wide lock: nothing can take the
  // block out meanwhile, and nothing more is locked.
  void *LockInMemory(UCSwapBlock *block, int forWriting);
  void Unlock(UCSwapBlock *block);
  int Purge(UCSwapBlock *block);
  void Free(UCSwapBlock *block);

  int AllocHandle(unsigned int size, UCVMHandle &handle);
  int AllocHandle2(unsigned int size, UCVMHandle &handle, int &retryCount);
  void FreeHandle(UCVMHandle &handle, unsigned int size);
  // The same for a caller that holds both locks (the swap's blocks giving their memory back).
  void FreeHandleLocked(UCVMHandle &handle);

  uint64_t GetSwapFileSize() const;
  uint64_t GetUsedDiskSize() const;
  uint32_t GetUsedPhysicalMemorySize() const;
  uint32_t GetFreePhysicalMemorySize() const;
  uint32_t GetUsedBlockCount() const;
  uint32_t GetPhysicalMemorySize() const { return m_nPhysicalSize; }
  uint32_t GetMinimumUnitSize() const { return m_nMinimumUnit; }

  bool IsCreated() const { return m_nPhysicalSize != 0; }
  const UCSwap *GetSwap() const { return m_pSwap; }
  const UCVMCache &GetCache() const { return m_cache; }
  // The chunks of one pooled slot size (8192, 16384, 65536, 131072, 196608 or 262144), in list order.
  const std::vector<UCVMPoolChunk *> *GetPoolList(unsigned int slotSize) const;

  // The process-wide lock, taken before any instance's own.
  static UCCriticalSection &GetGlobalLock();

 private:
  friend class UCVMCache;
  static int PoolIndex(unsigned int size);
  // AllocHandle under both locks, taken by the caller.
  int AllocHandleLocked(unsigned int size, UCVMHandle &handle);
  // Memory for a block, evicting others when the first attempt fails; false when none can be had.
  bool ObtainHandle(unsigned int size, UCVMHandle &handle);

  UCSwap *m_pSwap;
  uint32_t m_nPhysicalSize = 0;
  uint32_t m_nMinimumUnit = 32768;
  UCVMCache m_cache;
  std::vector<UCVMPoolChunk *> m_pools[6];  // by slot size, smallest first
  UCCriticalSection m_lock;
};

// Budget in bytes for a mode (0 automatic, 1 the given percent), at most 2,147,483,647.
uint64_t ucGetAllocateMemorySize(int mode, int percent);
// The same for a given total of physical memory.
uint64_t ucGetAllocateMemorySizeOf(uint64_t totalPhysical, int mode, int percent);
UCVirtualMemory *ucGetVirtualMemory();
// Creates the single instance's working state once; a failed creation may be tried again.
void ucCreateVirtualMemory(_CREATEVMPARAM *param);

int ucGetMinVMAllocationPercent();
void ucSetMinVMAllocationPercent(int percent);
int ucGetMaxVMAllocationPercent();
void ucSetMaxVMAllocationPercent(int percent);
int ucGetDefaultVMAllocationPercent();
void ucSetDefaultVMAllocationPercent(int percent);
