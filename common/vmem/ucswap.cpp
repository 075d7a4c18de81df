/*
 * Stores block contents in a file and keeps the records that say where. Allocate makes a block
 * with a size but no place in the file; the first Write takes a free extent for it, growing the
 * file if nothing fits, and later writes and reads use that extent until Deallocate gives it back.
 * Sizes and positions are whole sectors, as unbuffered transfers need. UCSwapBlock::Purge links
 * this to the memory side: it writes an edited block out before letting its memory go. Create has
 * to succeed before blocks can be allocated.
 */
#include "common/vmem/ucswap.h"

#include <fcntl.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "common/path/ucfilepath.h"
#include "common/vmem/ucvirtualmemory.h"
#include "platform/ulw/ulerror.h"
#include "platform/ulw/ulfile.h"

// ---- UCBlockList

UCBlockListItem *UCBlockList::Append(UCSwapBlock *block) {
  // Everything that can throw happens before the list is changed, so a failed Append leaves the
  // links and the count as they were.
  Pool *pool = nullptr;
  for (Pool &p : m_pools) {
    if (!p.m_free.empty()) {
      pool = &p;
      break;
    }
  }
  if (!pool) {
    Pool p;
    // Nodes live in an array of their own, so their addresses hold when m_pools grows and moves
    // its Pool entries; blocks keep such addresses.
    p.m_pNodes = new UCBlockListItem[kPoolNodes];
    try {
      p.m_free.reserve(kPoolNodes);
    } catch (...) {
      delete[] p.m_pNodes;
      throw;
    }
    for (uint32_t i = kPoolNodes; i > 0; --i) p.m_free.push_back(&p.m_pNodes[i - 1]);
    try {
      m_pools.push_back(std::move(p));
    } catch (...) {
      delete[] p.m_pNodes;
      throw;
    }
    pool = &m_pools.back();
  }
  UCBlockListItem *item = pool->m_free.back();
  pool->m_free.pop_back();
  item->m_pBlock = block;
  item->m_pNext = nullptr;
  item->m_pPrev = m_pTail;
  if (m_pTail)
    m_pTail->m_pNext = item;
  else
    m_pHead = item;
  m_pTail = item;
  ++m_nCount;
  return item;
}

UCBlockListItem *UCBlockList::Unlink(UCBlockListItem *item) {
  UCBlockListItem *next = item->m_pNext;
  if (item->m_pPrev)
    item->m_pPrev->m_pNext = next;
  else
    m_pHead = next;
  if (next)
    next->m_pPrev = item->m_pPrev;
  else
    m_pTail = item->m_pPrev;
  --m_nCount;
  for (Pool &p : m_pools) {
    if (item >= p.m_pNodes && item < p.m_pNodes + kPoolNodes) {
      item->m_pBlock = nullptr;
      item->m_pNext = item->m_pPrev = nullptr;
      p.m_free.push_back(item);  // capacity reserved for every node: never throws
      break;
    }
  }
  return next;
}

void UCBlockList::Clear() {
  for (Pool &p : m_pools) delete[] p.m_pNodes;
  m_pools.clear();
  m_pHead = m_pTail = nullptr;
  m_nCount = 0;
}

// ---- UCSwapBlock

void UCSwapBlock::FreeOnMemory(UCVirtualMemory *vm) {
  if (!IsOnMemory()) return;
  vm->FreeHandleLocked(m_memory);
  m_memory.Clear();
}

int UCSwapBlock::Purge(UCSwap *swap, UCVirtualMemory *vm) {
  // Temporary blocks are dropped without a write, so their contents are lost. When a write fails
  // the edit flag stays set, the block remains in memory and a later purge tries again.
  if (m_bEdited && !m_bTemporary) {
    void *p = m_memory.Lock();
    int ok = swap->Write(p, this);
    m_memory.Unlock();
    if (!ok) return 0;
  }
  m_bEdited = 0;
  // Checked after the write: an edited block under protection is brought up to date in the file
  // but keeps its memory, and the answer is 0.
  if (m_bAbsoluteProtect == 1) return 0;
  FreeOnMemory(vm);
  return 1;
}

void *UCSwapBlock::Lock() {
  m_bLocked = 1;
  return m_memory.Lock();
}

void UCSwapBlock::Unlock() {
  m_bLocked = 0;
  m_memory.Unlock();
}

// ---- UCSwap

UCSwap::~UCSwap() { Destroy(); }

int UCSwap::Create(unsigned int *size, const char *path, int buffered) {
  std::string native;
  if (!ulPathToNative(path, native)) return 0;
  // The disk is asked about the folder: the file itself may not exist yet.
  UCFilePath folder;
  UCFilePath(path).GetFolderPath(folder);
  uint32_t sector = UCFilePath::GetDiskSectorSize(folder);
  if (sector == 0) return 0;
  // The file system's block size is a whole number of device sectors, which is what unbuffered
  // transfers need; keep it within the sizes any disk uses.
  if (sector < 512 || (sector & (sector - 1)) != 0) sector = 4096;
  if (sector > 65536) sector = 65536;
  // Rounded up to whole sectors: 10000 with sector 4096 gives 12288. A result above 0x7FFFFFFF is
  // replaced by one sector less than the size rounded down, so 0x7FFFFFFF becomes 0x7FFFE000. A
  // size of 0 ends as one sector.
  uint64_t initial = (uint64_t(*size) + sector - 1) / sector * sector;
  if (initial > 0x7FFFFFFFull) initial = (uint64_t(*size) / sector - 1) * sector;
  if (initial == 0) initial = sector;
  const uint64_t freeBytes = UCFilePath::GetDiskFreeSpaceA(folder);
  if (freeBytes == 0) return 0;
  if (freeBytes < initial) {
    ulSetLastError(ERROR_HANDLE_DISK_FULL);
    return 0;
  }

  int fd = -1;
  bool direct = false;
  int flags = O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC;
  if (!buffered) {
    fd = open(native.c_str(), flags | O_DIRECT, 0600);
    direct = fd >= 0;
  }
  if (fd < 0) fd = open(native.c_str(), flags, 0600);
  if (fd < 0) {
    ulSetLastErrorFromErrno();
    return 0;
  }
  // From here on the descriptor alone keeps the file, so closing it on a failure below leaves
  // nothing to delete.
  unlink(native.c_str());
  if (ftruncate(fd, static_cast<off_t>(initial)) != 0) {
    ulSetLastErrorFromErrno();
    close(fd);
    return 0;
  }
  UCGarbage *garbage = nullptr;
  try {
    garbage = new UCGarbage;
    garbage->Create(static_cast<unsigned int>(initial));
  } catch (...) {
    delete garbage;
    close(fd);
    ulSetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return 0;
  }
  // The old file and its blocks go only now that the new file and free list are ready, so a failed
  // Create leaves them usable.
  Destroy();
  m_fd = fd;
  m_bDirect = direct;
  m_nSectorSize = sector;
  m_pGarbage = garbage;
  m_nSwapSize = m_nGrowthStep = static_cast<uint32_t>(initial);
  m_nUsedTotal = 0;
  *size = static_cast<unsigned int>(initial);
  return 1;
}

void UCSwap::Destroy() {
  delete m_pGarbage;
  m_pGarbage = nullptr;
  // The blocks still allocated are deleted here, and pointers to them held elsewhere end with
  // them. This does not go through FreeOnMemory, so the cache has to be destroyed first, as
  // ~UCVirtualMemory does.
  for (UCBlockListItem *it = m_blocks.GetHead(); it; it = it->m_pNext) delete it->m_pBlock;
  m_blocks.Clear();
  if (m_fd >= 0) close(m_fd);
  m_fd = -1;
  m_nSwapSize = m_nUsedTotal = 0;
  m_nGrowthStep = 0;
}

UCSwapBlock *UCSwap::Allocate(unsigned int size) {
  // Before the first Create the sector size is 0, and the rounding below would divide by it.
  if (m_nSectorSize == 0) return nullptr;
  uint64_t rounded = (uint64_t(size) + m_nSectorSize - 1) / m_nSectorSize * m_nSectorSize;
  // Begin equals end, which IsSwapped reads as no place in the file yet.
  UCSwapBlock *block = new UCSwapBlock(0, 0, rounded);
  try {
    block->SetSwapListItem(m_blocks.Append(block));
  } catch (...) {
    delete block;
    throw;
  }
  return block;
}

void UCSwap::Deallocate(UCSwapBlock *block) {
  if (!block) return;
  if (block->IsSwapped()) {
    if (m_pGarbage) m_pGarbage->Add(block->GetBeginPos(), block->GetEndPos(), block->GetSize());
    m_nUsedTotal -= block->GetSize();
  }
  if (block->GetSwapListItem()) m_blocks.Unlink(block->GetSwapListItem());
  delete block;
}

bool UCSwap::Transfer(void *memory, uint64_t size, uint64_t position, bool write) {
  unsigned char *p = static_cast<unsigned char *>(memory);
  uint64_t done = 0;
  while (done < size) {
    ssize_t n = write ? pwrite(m_fd, p + done, size - done, static_cast<off_t>(position + done))
                      : pread(m_fd, p + done, size - done, static_cast<off_t>(position + done));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && errno == EINVAL && m_bDirect) {
      // The disk wants another alignment than the file system reported: go on through the cache.
      int fl = fcntl(m_fd, F_GETFL);
      if (fl != -1 && fcntl(m_fd, F_SETFL, fl & ~O_DIRECT) == 0) {
        m_bDirect = false;
        continue;
      }
    }
    // Zero bytes set no errno, so the error code is chosen here. A short count is no error: the
    // loop carries on from done.
    if (n <= 0) {
      if (n < 0)
        ulSetLastErrorFromErrno();
      else
        ulSetLastError(write ? ERROR_WRITE_FAULT : ERROR_READ_FAULT);
      return false;
    }
    done += uint64_t(n);
  }
  return true;
}

int UCSwap::Enlarge(unsigned int amount) {
  if (m_fd < 0) return 0;
  struct statvfs st;
  if (fstatvfs(m_fd, &st) != 0) {
    ulSetLastErrorFromErrno();
    return 0;
  }
  // ftruncate extends the length without having to take up disk space, so the room is checked
  // first.
  uint64_t freeBytes = uint64_t(st.f_bavail) * uint64_t(st.f_frsize);
  if (freeBytes < amount) {
    ulSetLastError(ERROR_HANDLE_DISK_FULL);
    return 0;
  }
  if (ftruncate(m_fd, static_cast<off_t>(m_nSwapSize + amount)) != 0) {
    ulSetLastErrorFromErrno();
    return 0;
  }
  return 1;
}

int UCSwap::Write(void *const memory, UCSwapBlock *block) {
  if (m_fd < 0 || !m_pGarbage) return 0;
  if (!block->IsSwapped()) {
    uint64_t pos = 0;
    if (!m_pGarbage->Request(&pos, block->GetSize())) {
      uint64_t step = m_nGrowthStep;
      // Growth comes in multiples of the initial size: with a step of 12288 a block of 16384 adds
      // 24576. The added extent is at least as large as the block, so the second Request finds
      // room.
      uint64_t amount = (block->GetSize() + step - 1) / step * step;
      if (amount > 0xFFFFFFFFull || !Enlarge(static_cast<unsigned int>(amount))) return 0;
      m_pGarbage->Enlarge(static_cast<unsigned int>(amount), m_nSwapSize);
      m_nSwapSize += amount;
      if (!m_pGarbage->Request(&pos, block->GetSize())) return 0;
    }
    // Set before the transfer: if that fails the block keeps its place, and the next write goes to
    // the same extent.
    block->SetExtent(pos, pos + block->GetSize());
    m_nUsedTotal += block->GetSize();
  }
  return Transfer(memory, block->GetSize(), block->GetBeginPos(), true) ? 1 : 0;
}

int UCSwap::Read(void *memory, UCSwapBlock *block) {
  if (m_fd < 0 || !block->IsSwapped()) return 0;
  return Transfer(memory, block->GetSize(), block->GetBeginPos(), false) ? 1 : 0;
}
