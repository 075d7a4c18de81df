// The memory of one raster block: a slot of a shared chunk for the common block sizes, or a
// utility-library block of its own for any other size.
#pragma once

#include <cstdint>

#include "platform/ulw/ulmem.h"

class UCSwapBlock;
class UCVMPoolChunk;

struct UCVMHandle {
  UCVMPoolChunk *m_pChunk = nullptr;
  uint32_t m_nSlot = 0;
  ULHANDLE m_hMemory = nullptr;
  uint32_t m_nSize = 0;

  bool IsEmpty() const { return m_pChunk == nullptr && m_hMemory == nullptr; }
  void Clear() { *this = UCVMHandle(); }
  // One lock per call; the address stays valid until the matching Unlock.
  void *Lock() const;
  void Unlock() const;
};

class UCVMPoolChunk {
 public:
  static constexpr uint32_t kChunkBytes = 1048576;
  static constexpr uint32_t kMaxSlots = 256;
  // The bytes of a chunk of slotSize slots: 1 MiB, or 1.5 MiB for 24-bit blocks (192 KiB), which
  // a mebibyte does not hold a whole number of.
  static constexpr uint32_t ChunkBytes(uint32_t slotSize) {
    return kChunkBytes % slotSize == 0 ? kChunkBytes : kChunkBytes / 2 * 3;
  }

  // Takes ownership of memory (ChunkBytes(slotSize) bytes).
  UCVMPoolChunk(ULHANDLE memory, uint32_t slotSize);
  virtual ~UCVMPoolChunk();
  UCVMPoolChunk(const UCVMPoolChunk &) = delete;
  UCVMPoolChunk &operator=(const UCVMPoolChunk &) = delete;

  uint32_t GetSlotSize() const { return m_nSlotSize; }
  uint32_t GetSlotCount() const { return m_nSlotCount; }
  uint32_t GetFreeCount() const { return m_nFreeCount; }
  bool HasFreeSlot() const { return m_nFreeCount > 0; }
  // Pops the top of the free stack: a new chunk hands out its highest slot first.
  uint32_t PopSlot();
  void PushSlot(uint32_t slot);
  UCSwapBlock *GetOwner(uint32_t slot) const { return m_owner[slot]; }
  void SetOwner(uint32_t slot, UCSwapBlock *block) { m_owner[slot] = block; }

  void *Lock();
  void Unlock();

 private:
  ULHANDLE m_hMemory;
  uint32_t m_nSlotSize;
  uint32_t m_nSlotCount;
  uint32_t m_freeStack[kMaxSlots];
  UCSwapBlock *m_owner[kMaxSlots];
  uint32_t m_nFreeCount;
  uint32_t m_nLockCount = 0;
  unsigned char *m_pLocked = nullptr;
};
