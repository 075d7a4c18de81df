#include "common/memory/ucpointer.h"

#include <cstring>

#include "common/memory/ucblock_p.h"
#include "common/memory/uchandle.h"

UCPointer::UCPointer(void *pointer, DWORD size, int purge) {
  Initialize();
  m_pointer = pointer;
  m_size = pointer && size == 0 ? static_cast<DWORD>(ulGetPtrSize(pointer)) : size;
  m_purge = purge;
}

UCPointer::UCPointer(const UCPointer &src) {
  Initialize();
  *this = src;
}

UCPointer &UCPointer::operator=(const UCPointer &src) {
  if (this == &src) return *this;
  if (src.IsValid()) {
    UCPointer::Alloc(src.m_size, 1, 1);
    std::memcpy(m_pointer, src.m_pointer, src.m_size);
  } else {
    Cleanup();
  }
  return *this;
}

UCPointer::~UCPointer() { Cleanup(); }

void UCPointer::Initialize() {
  m_pointer = nullptr;
  m_size = 0;
  m_purge = 1;
}

void UCPointer::Cleanup() {
  if (m_pointer && m_purge) ulFreePtr(m_pointer);
  Initialize();
}

void UCPointer::Attach(void *pointer, DWORD size, int purge) {
  Cleanup();
  m_pointer = pointer;
  m_size = pointer && size == 0 ? static_cast<DWORD>(ulGetPtrSize(pointer)) : size;
  m_purge = purge;
}

void *UCPointer::Detach() {
  void *p = m_pointer;
  Initialize();
  return p;
}

void UCPointer::Alloc(DWORD size, UINT flags, int purge) {
  Cleanup();
  DWORD error = 0;
  void *p = ulAllocPtr(size, flags, &error);
  if (!p) ucThrowBlockAllocError();
  m_pointer = p;
  m_size = size;
  m_purge = purge;
}

void UCPointer::ReAlloc(DWORD size, UINT flags) {
  if (!m_pointer) {
    UCPointer::Alloc(size, flags, 1);
    return;
  }
  DWORD error = 0;
  void *p = ulReAllocPtr(m_pointer, size, flags, &error);
  if (!p) ucThrowBlockAllocError();
  m_pointer = p;
  m_size = size;
}

void UCPointer::Free() { Cleanup(); }

void UCPointer::Copy(const UCHandle &src, DWORD n, int dstOffset, int srcOffset) {
  if (!src.IsValid()) {
    if (n) ucThrowError(UC_ERR_PARAMETER);
    return;
  }
  // The source is locked for the copy and unlocked afterwards, also when the copy throws.
  UCHandle &source = const_cast<UCHandle &>(src);
  const void *from = source.Lock();
  try {
    UCPointer::Copy(from, n ? n : src.GetMemSize(), dstOffset, srcOffset);
  } catch (...) {
    source.Unlock();
    throw;
  }
  source.Unlock();
}

void UCPointer::Copy(const UCPointer &src, DWORD n, int dstOffset, int srcOffset) {
  UCPointer::Copy(static_cast<const void *>(src.GetPointer()), n ? n : src.GetMemSize(), dstOffset, srcOffset);
}

void UCPointer::Copy(ULHANDLE const src, DWORD n, int dstOffset, int srcOffset) {
  if (!src) ucThrowError(UC_ERR_PARAMETER);
  UCPointer::Copy(static_cast<const void *>(src), n, dstOffset, srcOffset);
}

void UCPointer::Copy(const void *src, DWORD n, int dstOffset, int srcOffset) {
  ucBlockCopy(m_pointer, dstOffset, src, srcOffset, n);
}

void UCPointer::BlockMove(DWORD n, int dstOffset, int srcOffset) {
  ucBlockCopy(m_pointer, dstOffset, m_pointer, srcOffset, n);
}

UCAutoPointer::UCAutoPointer(void *pointer, void *heap) : m_heap(heap), m_pointer(pointer) {}

UCAutoPointer::~UCAutoPointer() {
  if (m_pointer) ulFreePtr(m_pointer);
}

void *UCAutoPointer::operator=(void *pointer) {
  if (pointer != m_pointer) {
    if (m_pointer) ulFreePtr(m_pointer);
    m_pointer = pointer;
  }
  return m_pointer;
}
