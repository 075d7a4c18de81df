/*
 * Owns one malloc block and its size, and offers checked helpers for raw bytes. Copies are deep:
 * new contents are built in a temporary and swapped in, and the temporary's destructor frees the
 * old block.
 */
#include "core/plugins/qvfpmemory.h"

#include <cstdlib>
#include <cstring>
#include <utility>

#include "core/plugins/qvfperror.h"

QVFPMemory::QVFPMemory(int32_t size) { SetSize(size); }

QVFPMemory::QVFPMemory(const QVFPMemory &other) { SetMemory(other); }

QVFPMemory &QVFPMemory::operator=(const QVFPMemory &other) {
  if (this != &other) SetMemory(other);
  return *this;
}

QVFPMemory::~QVFPMemory() { Free(m_data); }

// Forgets the block without freeing it, so Free has to come first.
void QVFPMemory::Init() {
  m_data = nullptr;
  m_size = 0;
}

void QVFPMemory::SetSize(int32_t size) {
  Free(m_data);
  // Emptied before Alloc, so that an exception there leaves no freed pointer for the destructor.
  Init();
  if (size <= 0) return;
  m_data = static_cast<unsigned char *>(Alloc(size));
  m_size = size;
}

void QVFPMemory::SetMemory(const void *bytes, int32_t size) {
  // The source may be this block's own bytes.
  QVFPMemory copy;
  copy.SetSize(size);
  Copy(copy.m_data, bytes, size);
  ChangeMemory(copy);
}

void QVFPMemory::SetMemory(const QVFPMemory &other) { SetMemory(other.m_data, other.m_size); }

void QVFPMemory::ChangeMemory(QVFPMemory &other) {
  std::swap(m_data, other.m_data);
  std::swap(m_size, other.m_size);
}

void QVFPMemory::Clear(unsigned char byte) { Clear(m_data, byte, m_size); }

// A size of 0 counts as a failure here too, which is why SetSize returns before calling it.
void *QVFPMemory::Alloc(int32_t size) {
  void *p = size > 0 ? std::malloc(static_cast<size_t>(size)) : nullptr;
  if (!p) QVFPError::Throw(1);
  return p;
}

void QVFPMemory::Free(void *pointer) { std::free(pointer); }

void QVFPMemory::Copy(void *destination, const void *source, int32_t size) {
  if (size > 0 && destination && source) std::memcpy(destination, source, static_cast<size_t>(size));
}

// Unlike Copy, the two ranges may overlap.
void QVFPMemory::Move(void *destination, const void *source, int32_t size) {
  if (size > 0 && destination && source) std::memmove(destination, source, static_cast<size_t>(size));
}

void QVFPMemory::Clear(void *destination, unsigned char byte, int32_t size) {
  if (size > 0 && destination) std::memset(destination, byte, static_cast<size_t>(size));
}
