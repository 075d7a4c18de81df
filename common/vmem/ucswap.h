// The swap file behind the virtual memory: block records, the list of all blocks, and the file itself.
// Nothing here locks; the virtual memory calls it only under its own locks.
#pragma once

#include <cstdint>
#include <vector>

#include "common/vmem/ucgarbage.h"
#include "common/vmem/ucvmhandle.h"

class UCSwapBlock;
class UCSwap;
class UCVirtualMemory;

struct UCBlockListItem {
  UCSwapBlock *m_pBlock;
  UCBlockListItem *m_pNext;
  UCBlockListItem *m_pPrev;
};
using UCSwapListItem = UCBlockListItem;
using UCVMCacheListItem = UCBlockListItem;

// A doubly linked list whose nodes come from pools of 1024, so linking and unlinking rarely allocate.
// Pools are released only by Clear.
class UCBlockList {
 public:
  static constexpr uint32_t kPoolNodes = 1024;

  UCBlockList() = default;
  ~UCBlockList() { Clear(); }
  UCBlockList(const UCBlockList &) = delete;
  UCBlockList &operator=(const UCBlockList &) = delete;

  UCBlockListItem *Append(UCSwapBlock *block);
  // Answers the node that followed the unlinked one.
  UCBlockListItem *Unlink(UCBlockListItem *item);
  UCBlockListItem *GetHead() const { return m_pHead; }
  UCBlockListItem *GetTail() const { return m_pTail; }
  uint32_t GetCount() const { return m_nCount; }
  void Clear();

 private:
  struct Pool {
    UCBlockListItem *m_pNodes;
    std::vector<UCBlockListItem *> m_free;
  };
  std::vector<Pool> m_pools;
  UCBlockListItem *m_pHead = nullptr;
  UCBlockListItem *m_pTail = nullptr;
  uint32_t m_nCount = 0;
};

class UCSwapBlock {
 public:
  UCSwapBlock() = default;
  UCSwapBlock(uint64_t begin, uint64_t end, uint64_t size) : m_nBegin(begin), m_nEnd(end), m_nSize(size) {}

  void FreeOnMemory(UCVirtualMemory *vm);
  // Writes an edited, kept block to the swap file and gives its memory back; 0 when the write fails or
  // the block is absolutely protected (it then stays in memory).
  int Purge(UCSwap *swap, UCVirtualMemory *vm);
  void *Lock();
  void Unlock();

  void SetMemory(const UCVMHandle &handle) {
    m_memory = handle;
    m_bEdited = 0;
    m_bLocked = 0;
  }
  const UCVMHandle &GetMemory() const { return m_memory; }
  UCVMHandle &GetMemoryRef() { return m_memory; }

  int IsOnMemory() const { return !m_memory.IsEmpty(); }
  int IsSwapped() const { return m_nBegin != m_nEnd; }
  int IsEnable() const { return IsOnMemory() || IsSwapped(); }
  int IsLocked() const { return m_bLocked; }
  void SetLocked(int v) { m_bLocked = v; }
  void SetEditFlag(int v) { m_bEdited = v; }
  int GetEditFlag() const { return m_bEdited; }
  void SetTemporary(int v) { m_bTemporary = v; }
  int IsTemporary() const { return m_bTemporary; }
  void SetAbsoluteProtect(int v) { m_bAbsoluteProtect = v; }
  int IsAbsoluteProtect() const { return m_bAbsoluteProtect; }
  void SetSwapListItem(UCSwapListItem *item) { m_pSwapItem = item; }
  UCSwapListItem *GetSwapListItem() const { return m_pSwapItem; }
  void SetVMCacheListItem(UCVMCacheListItem *item) { m_pCacheItem = item; }
  UCVMCacheListItem *GetVMCacheListItem() const { return m_pCacheItem; }

  uint64_t GetBeginPos() const { return m_nBegin; }
  uint64_t GetEndPos() const { return m_nEnd; }
  uint64_t GetSize() const { return m_nSize; }
  void SetExtent(uint64_t begin, uint64_t end) {
    m_nBegin = begin;
    m_nEnd = end;
  }

 private:
  uint64_t m_nBegin = 0;
  uint64_t m_nEnd = 0;
  uint64_t m_nSize = 0;
  int m_bTemporary = 0;
  int m_bAbsoluteProtect = 0;
  UCVMHandle m_memory;
  int m_bEdited = 0;
  int m_bLocked = 0;
  UCSwapListItem *m_pSwapItem = nullptr;
  UCVMCacheListItem *m_pCacheItem = nullptr;
};

// The swap file has no header: a sequence of whole-sector extents, free or holding one block's bytes. It
// is unlinked as soon as it is open, so nothing is left behind however the process ends.
class UCSwap {
 public:
  UCSwap() = default;
  virtual ~UCSwap();
  UCSwap(const UCSwap &) = delete;
  UCSwap &operator=(const UCSwap &) = delete;

  // path: a fresh file name (CP932). On return *size holds the file's initial length. 0 on failure,
  // with the utility library's last error set.
  int Create(unsigned int *size, const char *path, int buffered);
  void Destroy();

  UCSwapBlock *Allocate(unsigned int size);
  void Deallocate(UCSwapBlock *block);
  int Write(void *const memory, UCSwapBlock *block);
  int Read(void *memory, UCSwapBlock *block);

  uint64_t GetSwapSize() const { return m_nSwapSize; }
  uint64_t GetUsedTotalSize() const { return m_nUsedTotal; }
  uint32_t GetUsedBlockCount() const { return m_blocks.GetCount(); }
  uint32_t GetSectorSize() const { return m_nSectorSize; }
  // Whether the file bypasses the system's cache (false where the file system cannot, as on tmpfs).
  bool IsUnbuffered() const { return m_bDirect; }
  const UCGarbage *GetGarbage() const { return m_pGarbage; }

 private:
  int Enlarge(unsigned int amount);
  bool Transfer(void *memory, uint64_t size, uint64_t position, bool write);

  int m_fd = -1;
  bool m_bDirect = false;
  uint32_t m_nSectorSize = 0;
  UCGarbage *m_pGarbage = nullptr;
  UCBlockList m_blocks;
  uint64_t m_nSwapSize = 0;
  uint64_t m_nUsedTotal = 0;
  uint32_t m_nGrowthStep = 0;
};
