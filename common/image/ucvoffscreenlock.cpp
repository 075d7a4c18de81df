// The image lock and block locks, block areas, block states and the protect area.
#include "common/image/ucvoffscreenlock.h"
#include "common/image/ucvoffscreen_p.h"

#include <atomic>
#include <bit>
#include <cstring>

#include "common/vmem/ucvirtualmemory.h"

// Gives access to image pixels that live in square blocks, each backed by a swap block of the
// virtual memory. An image lock places the cursor and pins the block under it; nested locks are
// counted, and the last unlock lets the block go. LockBlock creates missing blocks in write mode
// and rebuilds contents that were recorded as one value or dropped, while UCVOffscreenBlockPins
// holds several blocks at once. Content scans, freeing and protection work on the same block list.
// Changes to the image take a new write stamp, a number from a process-wide counter, and the scope
// objects at the end restore the outer lock's state or the thresholds.
uint64_t UCVOffscreen::NextWriteStamp() {
  static std::atomic<uint64_t> next{1};
  return next.fetch_add(1, std::memory_order_relaxed);
}

// ---- the image lock

void UCVOffscreen::Lock(int x, int y, int write) {
  // Loading comes before the count is raised, so a load that throws leaves no lock to undo.
  if (!m_bLoadImage) LoadImageA(1);
  // Write mode is set before the cursor takes its block, because LockBlock creates a missing block
  // only in that mode. A nested read lock does not switch it off.
  if (write) {
    m_bWriteMode = 1;
    m_bEditLockChecker = 1;
    TouchWriteStamp();
  }
  try {
    // The count goes up before anything that can throw, so the Unlock in the handler has a
    // matching count to take back.
    if (m_nLockCount++ > 0) {
      MoveCursor(x, y);
    } else {
      m_cursor.m_x = x;
      m_cursor.m_y = y;
      SetCurrentBlock();
    }
  } catch (...) {
    // A failed lock holds nothing: the scope object that asked for it never sees it taken.
    Unlock();
    throw;
  }
}

void UCVOffscreen::Unlock() {
  // An unlock without a lock is ignored, so the count cannot go below zero.
  if (m_nLockCount == 0) return;
  if (--m_nLockCount > 0) return;
  const int index = m_cursor.m_nBlockIndex;
  // The cursor may stand on a block that has no swap block, as when reading an empty area; then
  // there is nothing to unpin.
  if (index >= 0 && GetSwapBlock(index)) UnlockBlock(index);
  m_cursor.m_nBlockIndex = -1;
  m_cursor.m_pBase = m_cursor.m_pCur = nullptr;
  m_bWriteMode = 0;
}

// Returns the block's memory, pinned until UnlockBlock, or null for a bad index or for a missing
// block in read mode. A caller that reads has to take null as an empty block.
void *UCVOffscreen::LockBlock(int index) {
  if (!m_pVirtualMemory || index < 0 || size_t(index) >= m_blocks.size()) return nullptr;
  // Whether the block comes back without its contents is decided under the lock that eviction takes.
  UCCriticalSectionAutoLeave global(&UCVirtualMemory::GetGlobalLock());
  UCVOffscreenBlock &entry = m_blocks[size_t(index)];
  UCSwapBlock *swap = entry.GetSwapBlock();
  bool fresh = false;
  if (!swap) {
    if (!m_bWriteMode) return nullptr;
    swap = m_pVirtualMemory->Allocate(static_cast<unsigned int>(GetBlockBytes()));
    entry.SetSwapBlock(swap);
    MarkNewBlock(index, swap);
    fresh = true;
  }
  // Must be asked before locking, since the lock itself brings the block into memory.
  const bool wasInMemory = swap->IsOnMemory();
  int wasRead = 0;
  void *p = wasInMemory ? m_pVirtualMemory->LockInMemory(swap, m_bWriteMode)
                        : m_pVirtualMemory->Lock(swap, m_bWriteMode, &wasRead);
  // Memory that came back without its contents (a dropped temporary block) or is new holds garbage.
  if (p && !wasRead && (fresh || !wasInMemory)) {
    // A block recorded as one value gets its pixels here, on first use. Others are cleared, unless
    // clearing is switched off; then the memory stays as it came.
    if (entry.HoldsOneValue())
      FillOneValue(static_cast<unsigned char *>(p), entry);
    else if (m_bEnableClear)
      ClearBlock(static_cast<unsigned char *>(p));
  }
  // Once written, the block's memory is all that says what it holds.
  if (p && m_bWriteMode) entry.ForgetOneValue();
  return p;
}

void UCVOffscreen::FillOneValue(unsigned char *block, const UCVOffscreenBlock &entry) {
  const int width = entry.GetOneValueWidth(), height = entry.GetOneValueHeight();
  // The value may cover just the part of an edge block inside the image; the rest is cleared first
  // so that it holds no garbage.
  if (width < kBlockSize || height < kBlockSize) ClearBlock(block);
  const int bytes = m_nBitCount / 8;
  const uint32_t v = entry.GetOneValue();
  // Little-endian: the value's low bytes are the pixel's bytes in memory.
  ucvoffscreen_p::FillPixelRows(block, reinterpret_cast<const unsigned char *>(&v), bytes,
                                size_t(width) * size_t(bytes), size_t(m_nBlockRowBytes), height);
}

// The two flags are set as opposites: a block in the protect area is kept, any other may be
// dropped and rebuilt by LockBlock. Without m_bAllowBreak the flags stay as allocated.
void UCVOffscreen::MarkNewBlock(int index, UCSwapBlock *swap) const {
  if (!m_bAllowBreak) return;
  const bool prot = !m_rcProtect.IsRectEmpty() && IsProtected(index);
  swap->SetTemporary(prot ? 0 : 1);
  swap->SetAbsoluteProtect(prot ? 1 : 0);
}

// Replaces a block's content with a single pixel value, in most cases without touching pixel
// memory: LockBlock writes them out when the block is first locked. Returns 0 if the value was not
// taken, and the old content then stands.
int UCVOffscreen::SetBlockOneValue(int index, uint32_t pixel) {
  if (!m_pVirtualMemory || index < 0 || size_t(index) >= m_blocks.size()) return 0;
  // FillOneValue copies whole bytes per pixel, so 1-bit and 2-bit images cannot use this path.
  if (m_nBitCount < 8 || m_nBitCount % 8) return 0;
  if constexpr (std::endian::native != std::endian::little) return 0;
  UCVOffscreenBlock &entry = m_blocks[size_t(index)];
  // At the image edge the value covers the visible part alone: in an image 300 wide, the block
  // starting at 256 gets a width of 44.
  const UCRect inside = entry.GetRect() & GetRect();
  if (inside.IsRectEmpty()) return 0;
  TouchWriteStamp();
  m_bEditLockChecker = 1;
  // The value is prepared in a copy, so the entry still describes its old content if the block
  // turns out to be pinned or the allocation throws.
  UCVOffscreenBlock shape = entry;
  shape.SetOneValue(pixel, inside.Width(), inside.Height());
  UCCriticalSectionAutoLeave global(&UCVirtualMemory::GetGlobalLock());
  UCSwapBlock *held = entry.GetSwapBlock();
  const bool cursorOn = index == m_cursor.m_nBlockIndex;
  if (cursorOn && m_cursor.m_pBase) {
    // The cursor holds the block in memory: its pixels are written now.
    held->SetEditFlag(1);
    FillOneValue(m_cursor.m_pBase, shape);
    return 1;
  }
  // Pinned by a writer that may be writing it.
  if (held && held->IsLocked()) return 0;
  // The new record is allocated before the old block is freed; a failure here leaves the old one
  // in place.
  UCSwapBlock *swap = m_pVirtualMemory->AllocateRecord(static_cast<unsigned int>(GetBlockBytes()));
  MarkNewBlock(index, swap);
  if (held) m_pVirtualMemory->Free(held);
  entry.TakeContent(shape);
  entry.SetSwapBlock(swap);
  // A cursor left on the block without memory takes it again.
  if (cursorOn) SetCurrentBlock();
  return 1;
}

// Does nothing for a block without a swap block, so it may follow a LockBlock that returned null.
void UCVOffscreen::UnlockBlock(int index) {
  UCSwapBlock *swap = GetSwapBlock(index);
  if (swap && m_pVirtualMemory) m_pVirtualMemory->Unlock(swap);
}

// ---- pinned blocks

UCVOffscreenBlockPins::~UCVOffscreenBlockPins() { Release(); }

void UCVOffscreenBlockPins::Release() {
  // m_held lists just the blocks locked here. The cursor's block is not among them and stays
  // pinned by the cursor.
  for (int index : m_held) m_pImage->UnlockBlock(index);
  m_held.clear();
  m_seen.clear();
  m_base.clear();
}

// Locks a block the first time one of its pixels is asked for and answers later calls from the
// stored base address. The addresses hold until Release.
unsigned char *UCVOffscreenBlockPins::Address(int x, int y) {
  UCVOffscreen *image = m_pImage;
  const int index = image->GetBlockIndex(x, y);
  if (index < 0) return nullptr;
  if (m_seen.empty()) {
    m_seen.assign(image->m_blocks.size(), 0);
    m_base.assign(image->m_blocks.size(), nullptr);
  }
  if (!m_seen[size_t(index)]) {
    // The block the cursor holds stays held by it; a block is locked once, by one holder.
    const UCVOffscreenCursor &cursor = image->m_cursor;
    unsigned char *base;
    if (cursor.GetBlockIndex() == index) {
      base = cursor.GetBaseAddress();
    } else {
      base = static_cast<unsigned char *>(image->LockBlock(index));
      if (base) m_held.push_back(index);
    }
    // A null base is marked as seen too, so a block without memory is not tried again until
    // Release.
    m_seen[size_t(index)] = 1;
    m_base[size_t(index)] = base;
  }
  return Held(x, y);
}

// Never locks: a block that Address has not visited gives null.
unsigned char *UCVOffscreenBlockPins::Held(int x, int y) const {
  const UCVOffscreen *image = m_pImage;
  const int index = image->GetBlockIndex(x, y);
  if (index < 0 || size_t(index) >= m_base.size()) return nullptr;
  unsigned char *base = m_base[size_t(index)];
  if (!base) return nullptr;
  // The block size is a power of two, so the mask gives the offset within the block: with
  // 256-pixel blocks, x = 300 becomes 44.
  const int dx = x & (UCVOffscreen::kBlockSize - 1), dy = y & (UCVOffscreen::kBlockSize - 1);
  unsigned char *row = base + ptrdiff_t(dy) * image->m_nBlockRowBytes;
  // Below 8 bits the result is the byte that contains the pixel, and the caller picks the bits.
  // For dx = 13 that is byte 1 at 1 bit and byte 3 at 2 bits; at 24 bits the pixel starts at byte
  // 39.
  switch (image->m_nBitCount) {
    case 1: return row + (dx >> 3);
    case 2: return row + (dx >> 2);
    default: return row + ptrdiff_t(dx) * (image->m_nBitCount >> 3);
  }
}

// ---- block areas

int UCVOffscreen::GetBlockArea(const UCRect &area, UCTArray<tagRECT> &areas, int clip) const {
  // Emptied first, so an area outside the image leaves an empty list and not the previous result.
  areas.SetSize(0);
  int firstColumn, lastColumn, firstRow, lastRow;
  if (!GetBlockAreaIndex(area, firstColumn, lastColumn, firstRow, lastRow)) return 0;
  // Every block of the index range meets the area, so the count is known before the list is filled.
  areas.SetSize((lastColumn - firstColumn + 1) * (lastRow - firstRow + 1));
  const UCRect r = area & GetRect();
  // Without clip the pieces are whole blocks, but still cut at the image bounds.
  const UCRect bound = clip ? r : GetRect();
  tagRECT *out = areas.GetData();
  for (int row = firstRow; row <= lastRow; ++row) {
    for (int col = firstColumn; col <= lastColumn; ++col) {
      const UCRect b(col * kBlockSize, row * kBlockSize, (col + 1) * kBlockSize, (row + 1) * kBlockSize);
      *out++ = b & bound;
    }
  }
  return areas.GetSize();
}

int UCVOffscreen::GetBlockArea(const UCRect &area, int index, tagRECT *rect, int clip) const {
  if (index < 0 || size_t(index) >= m_blocks.size()) return 0;
  const UCRect &b = m_blocks[size_t(index)].GetRect();
  const UCRect inter = b & area;
  if (inter.IsRectEmpty()) return 0;
  // A null rect turns the call into a plain overlap test. Without clip the block's own rectangle
  // is given, not cut to the area.
  if (rect) *rect = clip ? inter : b;
  return 1;
}

int UCVOffscreen::GetBlockAreaIndex(const UCRect &area, int &firstColumn, int &lastColumn, int &firstRow,
                                    int &lastRow) const {
  // When nothing overlaps, the four outputs are left unset, so callers must check the result
  // before using them.
  const UCRect r = area & GetRect();
  if (r.IsRectEmpty()) return 0;
  firstColumn = r.left >> kBlockShift;
  // The right edge is exclusive, hence the - 1: an area from 0 to 256 ends in column 0, not in
  // column 1.
  lastColumn = (r.right - 1) >> kBlockShift;
  firstRow = r.top >> kBlockShift;
  lastRow = (r.bottom - 1) >> kBlockShift;
  return (lastColumn - firstColumn + 1) * (lastRow - firstRow + 1);
}

// ---- block states

UCVOffscreen::AREA_TYPE UCVOffscreen::CheckAreaType(int x, int y) const { return CheckAreaType(GetBlockIndex(x, y)); }

// A block with no swap block is AREA_NONE. One that has a swap block is AREA_EMPTY unless it is
// enabled or recorded as one value; the record counts as data although no pixels were written yet.
UCVOffscreen::AREA_TYPE UCVOffscreen::CheckAreaType(int index) const {
  const UCSwapBlock *s = GetSwapBlock(index);
  if (!s) return AREA_NONE;
  return s->IsEnable() || m_blocks[size_t(index)].HoldsOneValue() ? AREA_DATA : AREA_EMPTY;
}

int UCVOffscreen::IsBlockOnMemory(int x, int y) const { return IsBlockOnMemory(GetBlockIndex(x, y)); }

// A block without a swap block answers 1; 0 is kept for one that exists but is out of memory.
int UCVOffscreen::IsBlockOnMemory(int index) const {
  const UCSwapBlock *s = GetSwapBlock(index);
  return (s && !s->IsOnMemory()) ? 0 : 1;
}

int UCVOffscreen::IsBlockAbsoluteProtect(int x, int y) const { return IsBlockAbsoluteProtect(GetBlockIndex(x, y)); }

int UCVOffscreen::IsBlockAbsoluteProtect(int index) const {
  const UCSwapBlock *s = GetSwapBlock(index);
  return s ? s->IsAbsoluteProtect() : 1;
}

int UCVOffscreen::IsCurrentBlockEmpty() {
  if (m_cursor.m_nBlockIndex < 0) return 1;
  return IsCurrentBlockEmpty(m_blocks[size_t(m_cursor.m_nBlockIndex)].GetRect());
}

// Looks at the part of the area inside the cursor's block and says nothing about other blocks. No
// block, no memory or no overlap counts as empty.
int UCVOffscreen::IsCurrentBlockEmpty(const UCRect &area) {
  if (m_cursor.m_nBlockIndex < 0) return 1;
  const UCRect &block = m_blocks[size_t(m_cursor.m_nBlockIndex)].GetRect();
  const UCRect r = block & area;
  const unsigned char *base = m_cursor.m_pBase;
  if (r.IsRectEmpty() || !base) return 1;
  if (m_nBitCount == 24) return 0;
  return IsBlockAreaClear(base, block, r) ? 1 : 0;
}

// Whether a pixel has content: a set bit, an opaque 2-bit value, a non-zero byte or alpha. 24-bit pixels
// always have content.
bool UCVOffscreen::PixelHasContent(const unsigned char *base, int dx, int dy) const {
  const unsigned char *row = base + size_t(dy) * size_t(m_nBlockRowBytes);
  return ucvoffscreen_p::FirstContent(row, m_nBitCount, dx, dx + 1) == dx;
}

bool UCVOffscreen::IsBlockAreaClear(const unsigned char *base, const UCRect &block, const UCRect &r) const {
  // The area is in image coordinates and is shifted to the block's corner; it must already be cut
  // to the block or the row offsets would leave it.
  const int x0 = r.left - block.left, x1 = r.right - block.left;
  for (int y = r.top - block.top; y < r.bottom - block.top; ++y) {
    const unsigned char *row = base + size_t(y) * size_t(m_nBlockRowBytes);
    // FirstContent returns x1 when it finds nothing, so a smaller result means content.
    if (ucvoffscreen_p::FirstContent(row, m_nBitCount, x0, x1) < x1) return false;
  }
  return true;
}

namespace ucvoffscreen_p {

namespace {

// The bits of a pixel's content in a byte of 1- or 2-bit pixels, for pixel k of the byte.
inline unsigned ContentMask(int bits, int k) { return bits == 1 ? 0x80u >> k : 0x80u >> (2 * k); }
// All content bits of a byte.
inline unsigned ByteContent(int bits) { return bits == 1 ? 0xFFu : 0xAAu; }

// memcpy allows any address, as pixel runs need not start on an 8-byte boundary.
inline uint64_t Load8(const unsigned char *p) {
  uint64_t v;
  std::memcpy(&v, p, 8);
  return v;
}

}  // namespace

// Finds the first pixel with content in x0 up to but not including x1, or returns x1. Clear
// stretches are skipped several pixels at a time, then single pixels give the exact position.
int FirstContent(const unsigned char *row, int bits, int x0, int x1) {
  if (x0 >= x1) return x1;
  int x = x0;
  switch (bits) {
    case 1:
    case 2: {
      const int per = 8 / bits;
      const unsigned all = ByteContent(bits);
      while (x < x1) {
        const unsigned b = row[x / per];
        // A byte is skipped only if it lies wholly in the range. At 1 bit with the range 3 to 20,
        // pixels 3 to 7 are tested singly, 8 to 15 can go in one step, and 16 to 19 are single
        // again.
        if (x % per == 0 && x + per <= x1 && !(b & all)) {
          x += per;
          continue;
        }
        if (b & ContentMask(bits, x % per)) return x;
        ++x;
      }
      return x1;
    }
    case 8:
      // The bound keeps the load inside the range. The loop below finds the pixel in the word that
      // stopped this one, or checks the last few pixels that fill no word.
      for (; x + 8 <= x1; x += 8)
        if (Load8(row + x)) break;
      for (; x < x1; ++x)
        if (row[x]) return x;
      return x1;
    case 16:
      // Content is the first byte of each two-byte pixel; the mask drops the other byte from all
      // four pixels.
      for (; x + 4 <= x1; x += 4)
        if (Load8(row + 2 * x) & 0x00FF00FF00FF00FFull) break;
      for (; x < x1; ++x)
        if (row[2 * x]) return x;
      return x1;
    case 32:
      // The mask keeps the fourth byte of both pixels, the alpha; colour bytes under zero alpha do
      // not count as content.
      for (; x + 2 <= x1; x += 2)
        if (Load8(row + 4 * x) & 0xFF000000FF000000ull) break;
      for (; x < x1; ++x)
        if (row[4 * x + 3]) return x;
      return x1;
    default:
      return x0;
  }
}

// The mirror of FirstContent, scanning from the right; x0 - 1 means that nothing was found or the
// range is empty.
int LastContent(const unsigned char *row, int bits, int x0, int x1) {
  if (x0 >= x1) return x0 - 1;
  int x = x1 - 1;
  switch (bits) {
    case 1:
    case 2: {
      const int per = 8 / bits;
      const unsigned all = ByteContent(bits);
      while (x >= x0) {
        const unsigned b = row[x / per];
        // Going left, a byte can be skipped from its last pixel if its first is still in range:
        // from x = 15 with x0 = 8 the scan jumps to 7 and ends.
        if (x % per == per - 1 && x - per + 1 >= x0 && !(b & all)) {
          x -= per;
          continue;
        }
        if (b & ContentMask(bits, x % per)) return x;
        --x;
      }
      return x0 - 1;
    }
    case 8:
      // The word loaded ends at pixel x, so it starts seven bytes earlier.
      for (; x - 7 >= x0; x -= 8)
        if (Load8(row + x - 7)) break;
      for (; x >= x0; --x)
        if (row[x]) return x;
      return x0 - 1;
    case 16:
      for (; x - 3 >= x0; x -= 4)
        if (Load8(row + 2 * (x - 3)) & 0x00FF00FF00FF00FFull) break;
      for (; x >= x0; --x)
        if (row[2 * x]) return x;
      return x0 - 1;
    case 32:
      for (; x - 1 >= x0; x -= 2)
        if (Load8(row + 4 * (x - 1)) & 0xFF000000FF000000ull) break;
      for (; x >= x0; --x)
        if (row[4 * x + 3]) return x;
      return x0 - 1;
    default:
      return x1 - 1;
  }
}

}  // namespace ucvoffscreen_p

// ---- freeing blocks

int UCVOffscreen::DestroyBlock(int index) {
  UCSwapBlock *s = GetSwapBlock(index);
  if (!s) return 0;
  // The cursor lets go first, so it does not point at freed memory and the final Unlock does not
  // unpin a block that is gone.
  if (index == m_cursor.m_nBlockIndex) {
    m_cursor.m_nBlockIndex = -1;
    m_cursor.m_pBase = m_cursor.m_pCur = nullptr;
  }
  m_pVirtualMemory->Free(s);
  m_blocks[size_t(index)].SetSwapBlock(nullptr);
  m_blocks[size_t(index)].ForgetOneValue();
  TouchWriteStamp();
  return 1;
}

int UCVOffscreen::DestroyBlock(int x, int y) {
  const int index = GetBlockIndex(x, y);
  return index < 0 ? 0 : DestroyBlock(index);
}

int UCVOffscreen::DestroyBlockByIndex(int column, int row) {
  // The column needs its own check: one past the last column would otherwise give the index of the
  // next row's first block.
  if (column < 0 || row < 0 || column >= m_nBlocksAcross || row >= m_nBlocksDown) return 0;
  return DestroyBlock(column + row * m_nBlocksAcross);
}

int UCVOffscreen::DestroyAllBlock() {
  int any = 0;
  // The |= calls DestroyBlock for each block even after one has returned 1.
  for (size_t i = 0; i < m_blocks.size(); ++i) any |= DestroyBlock(int(i));
  return any;
}

// Unlike DestroyAllBlock, this leaves the swap blocks attached to their entries and purges just
// those that are in memory.
void UCVOffscreen::UnloadAllBlock() {
  if (!m_pVirtualMemory) return;
  for (const UCVOffscreenBlock &b : m_blocks)
    if (UCSwapBlock *s = b.GetSwapBlock(); s && s->IsOnMemory()) m_pVirtualMemory->Purge(s);
}

// ---- the protect area

void UCVOffscreen::SetProtectArea(const UCRect &area) {
  // The old area is dropped first, so an empty area or one outside the image ends all protection.
  ClearProtectArea();
  if (area.IsRectEmpty()) return;
  int fc, lc, fr, lr;
  if (!GetBlockAreaIndex(area, fc, lc, fr, lr)) return;
  // Grown to whole blocks: 10 to 300 becomes 0 to 512 with 256-pixel blocks. Blocks created later
  // are checked against this rectangle in MarkNewBlock.
  m_rcProtect = UCRect(fc * kBlockSize, fr * kBlockSize, (lc + 1) * kBlockSize, (lr + 1) * kBlockSize);
  for (int r = fr; r <= lr; ++r) {
    for (int c = fc; c <= lc; ++c) {
      if (UCSwapBlock *s = GetSwapBlock(r * m_nBlocksAcross + c)) {
        s->SetTemporary(0);
        s->SetAbsoluteProtect(1);
      }
    }
  }
}

// Protects the one block that holds the area's top left corner, and adds to the current protection
// where SetProtectArea replaces it.
void UCVOffscreen::SetProtectBlockArea(const UCRect &area) {
  if (area.IsRectEmpty()) return;
  const int index = GetBlockIndex(area.left, area.top);
  if (index < 0) return;
  if (UCSwapBlock *s = GetSwapBlock(index)) {
    s->SetTemporary(0);
    s->SetAbsoluteProtect(1);
  }
  const UCRect &b = m_blocks[size_t(index)].GetRect();
  if (m_rcProtect.IsRectEmpty())
    m_rcProtect = b;
  else
    m_rcProtect = m_rcProtect | b;
}

void UCVOffscreen::ClearProtectArea() {
  m_rcProtect.SetRectEmpty();
  for (const UCVOffscreenBlock &b : m_blocks) {
    if (UCSwapBlock *s = b.GetSwapBlock()) {
      s->SetTemporary(1);
      s->SetAbsoluteProtect(0);
    }
  }
}

int UCVOffscreen::IsProtected(int index) const {
  // Also guards the division below against a column count of zero.
  if (m_blocks.empty() || m_nBlocksAcross == 0) return 0;
  const int x = (index % m_nBlocksAcross) * kBlockSize;
  const int y = (index / m_nBlocksAcross) * kBlockSize;
  // Testing the block's top left corner is enough, as the protect area is made of whole blocks.
  return x >= m_rcProtect.left && x < m_rcProtect.right && y >= m_rcProtect.top && y < m_rcProtect.bottom;
}

// ---- UCVOffscreenAutoLock

void UCVOffscreenAutoLock::Initialize() {
  m_pImage = nullptr;
  m_bNested = 0;
  m_nSavedX = m_nSavedY = 0;
  m_bSavedWriteMode = 0;
}

void UCVOffscreenAutoLock::Lock(UCVOffscreen *image, int x, int y, int write) {
  m_bNested = 0;
  m_pImage = nullptr;
  if (!image) return;
  // The outer lock's cursor and write mode are saved before locking, because Lock changes both.
  if (image->GetLockCount() > 0) {
    m_bNested = 1;
    image->GetCursorPos(m_nSavedX, m_nSavedY);
    m_bSavedWriteMode = image->IsWriteMode();
  }
  image->Lock(x, y, write);
  // Set only once the lock has succeeded; if it throws, the destructor finds null and does not
  // unlock.
  m_pImage = image;
}

// Gives the lock back early. The outer cursor and write mode are not restored then, as the
// destructor finds no image.
void UCVOffscreenAutoLock::Unlock() {
  if (m_pImage) m_pImage->Unlock();
  m_pImage = nullptr;
}

UCVOffscreenAutoLock::~UCVOffscreenAutoLock() {
  if (!m_pImage) return;
  m_pImage->Unlock();
  if (m_bNested) {
    // Write mode goes back before the cursor moves, so the outer block is taken again in the outer
    // lock's mode.
    m_pImage->SetWriteMode(m_bSavedWriteMode);
    // An exception must not leave a destructor, so a failed move is swallowed.
    try {
      m_pImage->MoveCursor(m_nSavedX, m_nSavedY);
    } catch (...) {
      // The outer cursor then holds no block; its next move locks one again.
    }
  }
}

// ---- UCVOffscreenParamLock

void UCVOffscreenParamLock::Lock(UCVOffscreen *image, int transThreshold, int bwThreshold) {
  if (!image) return;
  m_pImage = image;
  m_nSavedTrans = image->GetMonoTransThreshold();
  m_nSavedBW = image->GetMonoBWThreshold();
  image->SetMonoTransThreshold(transThreshold);
  image->SetMonoBWThreshold(bwThreshold);
}

// Puts the saved thresholds back once; a second call finds no image and does nothing.
void UCVOffscreenParamLock::Unlock() {
  if (!m_pImage) return;
  m_pImage->SetMonoTransThreshold(m_nSavedTrans);
  m_pImage->SetMonoBWThreshold(m_nSavedBW);
  m_pImage = nullptr;
}

// ---- UCBlockGetter

UCBlockGetter::UCBlockGetter(UCVOffscreen *image, const UCRect &area, int clip) {
  const UCRect whole = image->GetRect();
  const UCRect r = area & whole;
  if (!r.IsRectEmpty()) {
    m_nFirstColumn = r.left >> UCVOffscreen::kBlockShift;
    m_nLastColumn = (r.right - 1) >> UCVOffscreen::kBlockShift;
    m_nFirstRow = r.top >> UCVOffscreen::kBlockShift;
    m_nLastRow = (r.bottom - 1) >> UCVOffscreen::kBlockShift;
  } else {
    m_nFirstColumn = 0;
    // A last column and row of -1 make the first GetNextBlock return 0.
    m_nLastColumn = -1;
    m_nFirstRow = 0;
    m_nLastRow = -1;
  }
  m_nCurRow = m_nFirstRow;
  // Starts one column before the first, since GetNextBlock steps before it looks.
  m_nCurColumn = m_nFirstColumn - 1;
  m_rcClip = clip ? r : whole;
}

// Goes through the blocks row by row, left to right, and returns 0 after the last. With clip, an
// area from 10 to 300 across gives the pieces 10 to 256 and 256 to 300.
int UCBlockGetter::GetNextBlock(UCRect &piece) {
  for (;;) {
    if (++m_nCurColumn > m_nLastColumn) {
      m_nCurColumn = m_nFirstColumn;
      ++m_nCurRow;
    }
    if (m_nCurRow > m_nLastRow) return 0;
    const int s = UCVOffscreen::kBlockSize;
    piece = UCRect(m_nCurColumn * s, m_nCurRow * s, (m_nCurColumn + 1) * s, (m_nCurRow + 1) * s) & m_rcClip;
    if (!piece.IsRectEmpty()) return 1;
    piece.SetRectEmpty();
  }
}
