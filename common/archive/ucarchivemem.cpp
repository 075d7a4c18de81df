/*
 * Keeps an archive's bytes in one memory block that grows on demand. Writes, reads and seeks share
 * a position, and the end of the data is tracked apart from the larger allocated capacity. Attach
 * and Dettach move ownership of the block in and out; whatever the archive still holds is freed on
 * destruction.
 */
#include "common/archive/ucarchivemem.h"

#include <algorithm>
#include <cstring>

#include "common/base/ucexception.h"

namespace {
constexpr uint32_t kGrowStep = 65536;
}

UCArchiveMem::UCArchiveMem() : UCArchiveMem(10, UCARCHIVE_CACHESIZE) {}

UCArchiveMem::UCArchiveMem(uint32_t flags, uint32_t cacheSize) {
  EnableCache(0);
  Init(flags, cacheSize);
}

UCArchiveMem::~UCArchiveMem() { ulFree(m_block); }

// Makes room for n bytes at the current position; the sum is 64-bit so it cannot wrap. From empty,
// a 10-byte write allocates 65536 and a 100000-byte write 101024. At a capacity of 1048576, a
// small overflow doubles it to 2097152.
void UCArchiveMem::Expand(uint32_t n) {
  const uint64_t need = static_cast<uint64_t>(m_mediumPosition) + n;
  if (need <= m_capacity) return;
  uint64_t capacity = m_capacity;
  while (capacity < need) capacity += (n < kGrowStep) ? kGrowStep : static_cast<uint64_t>(n) + 1024;
  // At least doubling keeps a long run of writes linear; the capacity is never stored anywhere.
  capacity = std::max(capacity, std::min<uint64_t>(static_cast<uint64_t>(m_capacity) * 2, UINT32_MAX));
  if (capacity > UINT32_MAX) ucThrowError(ERROR_NOT_ENOUGH_MEMORY);
  DWORD error = 0;
  ULHANDLE grown = m_block ? ulReAlloc(m_block, capacity, 0, &error) : ulAlloc(capacity, 0, &error);
  if (!grown) ucThrowError(static_cast<int>(error ? error : ERROR_NOT_ENOUGH_MEMORY));
  // Block and capacity change together and only after success, so a failed growth leaves both
  // members as they were.
  m_block = grown;
  m_capacity = static_cast<uint32_t>(capacity);
}

uint32_t UCArchiveMem::WriteSelf(const void *data, uint32_t n) {
  Expand(n);
  std::memcpy(static_cast<unsigned char *>(m_block) + m_mediumPosition, data, n);
  m_mediumPosition += n;
  // Overwriting earlier bytes after a seek back does not shorten the data.
  m_dataEnd = std::max(m_dataEnd, m_mediumPosition);
  return n;
}

uint32_t UCArchiveMem::ReadSelf(void *data, uint32_t n) {
  if (m_mediumPosition >= m_dataEnd || !m_block) return 0;
  const uint32_t take = std::min(n, m_dataEnd - m_mediumPosition);
  std::memcpy(data, static_cast<const unsigned char *>(m_block) + m_mediumPosition, take);
  m_mediumPosition += take;
  return take;
}

// Origin 1 moves relative to the position with a signed offset: from 10, -4 gives 6 and -20 stops
// at 0. Any other origin counts from the start with the offset taken as unsigned.
uint32_t UCArchiveMem::SeekSelf(int32_t offset, uint32_t origin) {
  int64_t target = static_cast<uint32_t>(offset);
  if (origin == 1) target = static_cast<int64_t>(m_mediumPosition) + offset;
  m_mediumPosition = static_cast<uint32_t>(std::clamp<int64_t>(target, 0, UINT32_MAX));
  Expand(0);
  return m_mediumPosition;
}

void UCArchiveMem::Attach(ULHANDLE block, uint32_t size) {
  // Must run before the new block is stored, or it would free that one. It also sets the loading,
  // big-endian mode.
  MemFree();
  m_block = block;
  m_dataEnd = size;
  m_capacity = size;
  ResetMedium(size);
}

ULHANDLE UCArchiveMem::Dettach() {
  ULHANDLE block = m_block;
  if (block) ulUnlock(block);
  m_block = nullptr;
  m_mediumPosition = 0;
  m_dataEnd = 0;
  m_capacity = 0;
  ResetMedium(0);
  return block;
}

void *UCArchiveMem::Lock() { return m_block ? ulLock(m_block) : nullptr; }

void UCArchiveMem::Unlock() {
  if (m_block) ulUnlock(m_block);
}

void UCArchiveMem::MemFree() {
  ulFree(m_block);
  m_block = nullptr;
  m_mediumPosition = 0;
  m_dataEnd = 0;
  m_capacity = 0;
  Init(UCARCHIVE_LOAD | UCARCHIVE_BIGENDIAN, 0);
  ResetMedium(0);
}

void UCArchiveMem::SetMode(int mode) {
  SetModeWord(static_cast<uint32_t>(mode));
  // The data and its end stay, so bytes just written can be read back from the start.
  m_mediumPosition = 0;
}
