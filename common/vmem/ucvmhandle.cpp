/*
 * Turns a block's handle into an address: a handle with its own memory locks that directly, while
 * a pooled one locks the whole chunk and adds slot number times slot size.
 */
#include "common/vmem/ucvmhandle.h"

void *UCVMHandle::Lock() const {
  if (m_hMemory) return ulLock(m_hMemory);
  if (m_pChunk) return static_cast<unsigned char *>(m_pChunk->Lock()) + size_t(m_nSlot) * m_pChunk->GetSlotSize();
  return nullptr;
}

void UCVMHandle::Unlock() const {
  if (m_hMemory)
    ulUnlock(m_hMemory);
  else if (m_pChunk)
    m_pChunk->Unlock();
}

UCVMPoolChunk::UCVMPoolChunk(ULHANDLE memory, uint32_t slotSize)
    : m_hMemory(memory), m_nSlotSize(slotSize), m_nSlotCount(ChunkBytes(slotSize) / slotSize) {
  for (uint32_t i = 0; i < kMaxSlots; ++i) {
    m_freeStack[i] = i;
    m_owner[i] = nullptr;
  }
  m_nFreeCount = m_nSlotCount;
}

UCVMPoolChunk::~UCVMPoolChunk() { ulFree(m_hMemory); }

uint32_t UCVMPoolChunk::PopSlot() { return m_freeStack[--m_nFreeCount]; }

void UCVMPoolChunk::PushSlot(uint32_t slot) {
  m_freeStack[m_nFreeCount++] = slot;
  m_owner[slot] = nullptr;
}

void *UCVMPoolChunk::Lock() {
  // The slots share one lock on the chunk's memory, so only the first Lock and the last Unlock
  // reach it.
  if (m_nLockCount++ == 0) m_pLocked = static_cast<unsigned char *>(ulLock(m_hMemory));
  return m_pLocked;
}

void UCVMPoolChunk::Unlock() {
  if (m_nLockCount == 0) return;
  if (--m_nLockCount == 0) {
    ulUnlock(m_hMemory);
    m_pLocked = nullptr;
  }
}
