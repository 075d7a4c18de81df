/*
 * Manages ownership, locking and byte copies for one block of the utility library. Taking a block
 * goes through TakeBlock and giving it up through Cleanup, which frees an owned block or merely
 * unlocks a borrowed one, as the purge flag says. The various Copy forms settle the source and
 * size, then meet in ucBlockCopy. UCAutoHandle is the smaller relative: it locks what it is given
 * and frees it on replacement or destruction.
 */
#include "common/memory/uchandle.h"

#include <cstring>

#include "common/memory/ucblock_p.h"
#include "common/memory/ucpointer.h"

UCHandle::UCHandle(ULHANDLE handle, DWORD size, int purge) {
  Initialize();
  TakeBlock(handle, size, purge);
}

UCHandle::UCHandle(const UCHandle &src) {
  // The assignment below may reach Cleanup, which reads m_handle, so the members need values
  // first.
  Initialize();
  *this = src;
}

UCHandle &UCHandle::operator=(const UCHandle &src) {
  // Without this check, Alloc would release the block that is about to be copied.
  if (this == &src) return *this;
  if (src.IsValid()) {
    // Qualified: a typed subclass counts Alloc in elements, the source size is in bytes.
    UCHandle::Alloc(src.m_size, 1, 1);
    std::memcpy(m_handle, src.m_handle, src.m_size);
  } else {
    Cleanup();
  }
  return *this;
}

UCHandle::~UCHandle() { Cleanup(); }

void UCHandle::Initialize() {
  m_handle = nullptr;
  m_size = 0;
  m_purge = 1;
  m_lockCount = 0;
  m_lockedByOther = 0;
}

void UCHandle::Cleanup() {
  if (m_handle) {
    if (m_purge)
      ulFree(m_handle);
    else
      ulUnlock(m_handle);
  }
  // Forgetting the handle here keeps the destructor from releasing the same block again after
  // Free.
  Initialize();
}

void UCHandle::TakeBlock(ULHANDLE handle, DWORD size, int purge) {
  m_handle = handle;
  m_size = size;
  m_purge = purge;
  m_lockCount = 0;
  if (handle) m_lockedByOther = CheckLocked();
}

void UCHandle::Attach(ULHANDLE handle, DWORD size, int purge) {
  Cleanup();
  TakeBlock(handle, size, purge);
}

ULHANDLE UCHandle::Detach() {
  ULHANDLE h = m_handle;
  if (h) ulUnlock(h);
  Initialize();
  return h;
}

void UCHandle::Alloc(DWORD size, UINT flags, int purge) {
  Cleanup();
  DWORD error = 0;
  ULHANDLE h = ulAlloc(size, flags, &error);
  if (!h) ucThrowBlockAllocError();
  TakeBlock(h, size, purge);
}

void UCHandle::ReAlloc(DWORD size, UINT flags) {
  if (!m_handle) {
    // Qualified because a typed subclass has already turned its count into bytes, and its own
    // Alloc would multiply again.
    UCHandle::Alloc(size, flags, 1);
    return;
  }
  DWORD error = 0;
  ULHANDLE h = ulReAlloc(m_handle, size, flags, &error);
  // Tested before m_handle is overwritten, so a failure keeps the old block and its size.
  if (!h) ucThrowBlockAllocError();
  m_handle = h;
  m_size = size;
  m_lockCount = 0;
}

void UCHandle::Free() { Cleanup(); }

void *UCHandle::Lock() {
  if (!m_handle) ucThrowError(UC_ERR_PARAMETER);
  ++m_lockCount;
  return ulLock(m_handle);
}

void UCHandle::Unlock() {
  if (!m_handle) ucThrowError(UC_ERR_PARAMETER);
  // Only the call that brings the count to zero unlocks the block; further calls at zero do
  // nothing.
  if (m_lockCount > 0 && --m_lockCount == 0) ulUnlock(m_handle);
}

void UCHandle::Copy(const UCHandle &src, DWORD n, int dstOffset, int srcOffset) {
  // The cast selects the const void * form, where 0 would mean no bytes, so the source's size is
  // filled in first.
  UCHandle::Copy(static_cast<const void *>(src.GetHandle()), n ? n : src.GetMemSize(), dstOffset, srcOffset);
}

void UCHandle::Copy(const UCPointer &src, DWORD n, int dstOffset, int srcOffset) {
  UCHandle::Copy(static_cast<const void *>(src.GetPointer()), n ? n : src.GetMemSize(), dstOffset, srcOffset);
}

// The raw handle stays the caller's: it is read, never taken over.
void UCHandle::Copy(ULHANDLE const src, DWORD n, int dstOffset, int srcOffset) {
  // ucBlockCopy returns early for n 0, so this test is what makes a null handle throw even then.
  if (!src) ucThrowError(UC_ERR_PARAMETER);
  UCHandle::Copy(static_cast<const void *>(src), n, dstOffset, srcOffset);
}

void UCHandle::Copy(const void *src, DWORD n, int dstOffset, int srcOffset) {
  ucBlockCopy(m_handle, dstOffset, src, srcOffset, n);
}

void UCHandle::BlockMove(DWORD n, int dstOffset, int srcOffset) {
  ucBlockCopy(m_handle, dstOffset, m_handle, srcOffset, n);
}

// Both members start null because the assignment compares with and may release the handle held
// before.
UCAutoHandle::UCAutoHandle(ULHANDLE handle) : m_handle(nullptr), m_address(nullptr) { *this = handle; }

UCAutoHandle::~UCAutoHandle() { Release(); }

void UCAutoHandle::Release() {
  if (m_handle) {
    ulUnlock(m_handle);
    ulFree(m_handle);
  }
  m_handle = nullptr;
  m_address = nullptr;
}

void *UCAutoHandle::operator=(ULHANDLE handle) {
  // Assigning the handle already held must stop here, or Release would free the block before it is
  // locked again.
  if (handle == m_handle) return m_address;
  Release();
  m_handle = handle;
  m_address = handle ? ulLock(handle) : nullptr;
  return m_address;
}
