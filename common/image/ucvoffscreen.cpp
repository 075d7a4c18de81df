// Creation, destruction, growth and shrinking of the tiled image, its constants and settings.
#include "common/image/ucvoffscreen.h"
#include "common/image/ucvoffscreen_p.h"

#include <cstring>
#include <new>

#include "common/base/ucexception.h"
#include "common/image/ucvoffscreencache.h"
#include "common/image/ucvoffscreenkinds.h"
#include "common/vmem/ucvirtualmemory.h"
#include "platform/ulw/ulmath.h"

// Builds, grows, shrinks and tears down the table of 256 x 256 blocks behind an image, and answers
// questions about that table. An image starts with only a depth, gets its size and virtual memory
// from Create, and loses both again in Destroy. Growing and shrinking build a second table, hand
// the block contents over, swap it in and then correct the size, offset and protected rectangle,
// so that a pixel's position plus the offset stays the same. Table entries only point to swap
// blocks, so moving an entry moves no pixels.
const unsigned char UCVOffscreen::cbTransmit = 0x00;
const unsigned char UCVOffscreen::cbNotTransmit = 0xFF;
const unsigned char UCVOffscreen::cbBlack = 0x00;
const unsigned char UCVOffscreen::cbWhite = 0xFF;
const unsigned char UCVOffscreen::cbTransmit1Bit = 0;
const unsigned char UCVOffscreen::cbNotTransmit1Bit = 1;
// The Fill values are whole bytes of packed pixels, for setting eight 1-bit or four 2-bit pixels
// at once.
const unsigned char UCVOffscreen::cbTransmit1BitFill = 0x00;
const unsigned char UCVOffscreen::cbNotTransmit1BitFill = 0xFF;
const unsigned char UCVOffscreen::cbTransmit2Bit = 0;
const unsigned char UCVOffscreen::cbNotDefine2Bit = 1;
const unsigned char UCVOffscreen::cbWhite2Bit = 2;
const unsigned char UCVOffscreen::cbBlack2Bit = 3;
const unsigned char UCVOffscreen::cbNotTransmit2Bit = 2;
// In the 2-bit values the high bit says that a pixel is drawn: white 2 and black 3 have it, 0 and
// 1 do not. cdwTransmitMask2Bit repeats this bit for the 16 pixels of a 32-bit word.
const unsigned char UCVOffscreen::cbTransmitMask2Bit = 2;
const unsigned char UCVOffscreen::cbTransmit2BitFill = 0x00;
const unsigned char UCVOffscreen::cbWhite2BitFill = 0xAA;
const unsigned char UCVOffscreen::cbBlack2BitFill = 0xFF;
const unsigned char UCVOffscreen::cbNotTransmit2BitFill = 0xFF;
const uint32_t UCVOffscreen::cdwTransmitMask2Bit = 0xAAAAAAAA;
const unsigned char UCVOffscreen::cbTransmit8Bit = 0x00;
const unsigned char UCVOffscreen::cbNotTransmit8Bit = 0xFF;
// The 16-bit constants are 32-bit colours with alpha in bits 24-31, not the two bytes that a pixel
// takes in a block.
const uint32_t UCVOffscreen::ccrTransmit16Bit = 0x00000000;
const uint32_t UCVOffscreen::ccrNotTransmit16Bit = 0xFF000000;
const uint32_t UCVOffscreen::ccrBlack16Bit = 0xFF000000;
const uint32_t UCVOffscreen::ccrWhite16Bit = 0xFFFFFFFF;
const uint32_t UCVOffscreen::ccrBlack24Bit = 0x00000000;
const uint32_t UCVOffscreen::ccrWhite24Bit = 0x00FFFFFF;
const uint32_t UCVOffscreen::ccrTransmit32Bit = 0x00000000;
const uint32_t UCVOffscreen::ccrNotTransmit32Bit = 0xFF000000;
const uint32_t UCVOffscreen::ccrBlack32Bit = 0xFF000000;
const uint32_t UCVOffscreen::ccrWhite32Bit = 0xFFFFFFFF;
const uint32_t UCVOffscreen::ccrSelect32Bit = 0xFF000000;
const uint32_t UCVOffscreen::ccrNotSelect32Bit = 0x00000000;
// Indexed by x & 7: the mask keeps the other seven pixels of the byte and the shift brings the
// pixel to bit 0. For x = 2 they are 0xDF and 5, as the leftmost pixel is the highest bit.
const unsigned char UCVOffscreen::cb1BitMask[8] = {0x7F, 0xBF, 0xDF, 0xEF, 0xF7, 0xFB, 0xFD, 0xFE};
const unsigned char UCVOffscreen::cb1BitShift[8] = {7, 6, 5, 4, 3, 2, 1, 0};
const unsigned char UCVOffscreen::cb2BitMask[4] = {0x3F, 0xCF, 0xF3, 0xFC};
const unsigned char UCVOffscreen::cb2BitShift[4] = {6, 4, 2, 0};

// The call reaches this class's own Initialize even where a kind overrides it, since the derived
// part does not exist yet. Neither Initialize nor InitializeKind touches the three flags set here.
UCVOffscreen::UCVOffscreen() {
  Initialize();
  m_bAllowBreak = 0;
  m_bSpecialty = 0;
  m_bEditLockChecker = 0;
}

UCVOffscreen::~UCVOffscreen() { Destroy(); }

void UCVOffscreen::Initialize() {
  m_dResolution = 0;
  m_ptOffset = UCPoint(0, 0);
  m_pVirtualMemory = nullptr;
  m_nWidth = m_nHeight = 0;
  m_nBitCount = 0;
  m_bEnableClear = 1;
  // 1 means that no stored stream data waits to be decoded; DecodeRawBeforeResize acts only on 0.
  m_bLoadImage = 1;
  m_nBlockRowBytes = m_nBlocksAcross = m_nBlocksDown = 0;
  m_nLockCount = 0;
  m_bWriteMode = 0;
  m_hRawData = nullptr;
  m_nRawSize = 0;
  m_nRawWidth = m_nRawHeight = -1;
  m_rcRawExtent.SetRectEmpty();
  m_nRawBlockCount = 0;
  m_bRawCompressed = m_bRawChannelOrder = 0;
  m_nRawEndianMode = 0;
  m_crClearColor = 0x00FFFFFF;
  m_nTransparency = 256;
  // With 127 and 128, IsMonoNotTrans and IsMonoBlack split at the same values as their fixed Def
  // forms.
  m_nMonoTransThreshold = 127;
  m_nMonoBWThreshold = 128;
  m_cursor.m_pCur = nullptr;
}

// Unlike Initialize, this leaves the raw stream fields, the load flag and the mono thresholds
// alone. Create later derives the row size from the bit count set here.
void UCVOffscreen::InitializeKind(int bitCount, uint32_t clearColour) {
  m_dResolution = 0;
  m_ptOffset = UCPoint(0, 0);
  m_pVirtualMemory = nullptr;
  m_nWidth = m_nHeight = 0;
  m_nBitCount = bitCount;
  m_nBlockRowBytes = m_nBlocksAcross = m_nBlocksDown = 0;
  m_nLockCount = 0;
  m_bWriteMode = 0;
  m_bClearColor = 0;
  m_crClearColor = clearColour;
  m_bEnableClear = 1;
  m_nTransparency = 256;
}

UCVOffscreen *UCVOffscreen::CreateOffscreen(int bitCount) {
  switch (bitCount) {
    case 1:
      return new UCVOffscreen1Bit;
    case 2:
      return new UCVOffscreen2Bit;
    case 8:
      return new UCVOffscreen8Bit;
    case 16:
      return new UCVOffscreen16Bit;
    case 24:
      return new UCVOffscreen24Bit;
    case 32:
      return new UCVOffscreen32Bit;
    default:
      return nullptr;
  }
}

void UCVOffscreen::DeleteOffscreen(UCVOffscreen *image) { delete image; }

UCVOffscreenCache *UCVOffscreen::CreateOffscreenCache(int bitCount) {
  // Declared outside the try so that the handler can delete it; if its own allocation failed it is
  // still null, which delete accepts.
  UCVOffscreenCache *cache = nullptr;
  try {
    cache = new UCVOffscreenCache;
    UCVOffscreen *image = CreateOffscreen(bitCount);
    if (!image) {
      delete cache;
      return nullptr;
    }
    // New blocks of a cache image may be dropped under memory pressure, so its pixels must be ones
    // that can be made again. The backup below forbids this.
    image->AllowBreak(1);
    cache->SetThisOffscreen(image);
    return cache;
  } catch (...) {
    delete cache;
    return nullptr;
  }
}

UCVOffscreenBackup *UCVOffscreen::CreateOffscreenBackup(int bitCount) {
  UCVOffscreenBackup *backup = nullptr;
  try {
    backup = new UCVOffscreenBackup;
    UCVOffscreen *image = CreateOffscreen(bitCount);
    if (!image) {
      delete backup;
      return nullptr;
    }
    image->AllowBreak(0);
    backup->SetThisOffscreen(image);
    return backup;
  } catch (...) {
    delete backup;
    return nullptr;
  }
}

// Deletes the image together with its holder. The pointer is cleared before the holder goes, so
// that its destructor cannot meet a deleted image.
void UCVOffscreen::DeleteOffscreenCache(UCVOffscreenCache *cache) {
  if (!cache) return;
  DeleteOffscreen(cache->GetThisOffscreen());
  cache->SetThisOffscreen(nullptr);
  delete cache;
}

void UCVOffscreen::DeleteOffscreenBackup(UCVOffscreenBackup *backup) {
  if (!backup) return;
  DeleteOffscreen(backup->GetThisOffscreen());
  backup->SetThisOffscreen(nullptr);
  delete backup;
}

void UCVOffscreen::FillBlockWithClearColour(unsigned char *block, int pixelBytes) {
  if (!block) block = m_cursor.m_pBase;
  if (!block) return;
  const size_t bytes = size_t(GetBlockBytes());
  // With all four bytes equal, memset gives the right result for each pixel size.
  if (m_crClearColor == 0xFFFFFFFF || m_crClearColor == 0) {
    std::memset(block, m_crClearColor ? 255 : 0, bytes);
    return;
  }
  // The default 0x00FFFFFF needs the pattern: a 16-bit pixel becomes the bytes 0x00, 0xFF, which
  // is alpha 0 with white grey.
  const uint32_t c = m_crClearColor;
  // 16-bit pixels are alpha then grey (bits 24-31, 16-23); the others blue, green, red(, alpha).
  const unsigned char pixel[4] = {
      static_cast<unsigned char>(pixelBytes == 2 ? c >> 24 : c >> 16), static_cast<unsigned char>(pixelBytes == 2 ? c >> 16 : c >> 8),
      static_cast<unsigned char>(c), static_cast<unsigned char>(c >> 24)};
  const size_t row = size_t(m_nBlockRowBytes);
  ucvoffscreen_p::FillPixelRows(block, pixel, pixelBytes, row, row, int(bytes / row));
}

// Entries run row by row, the order that GetBlockIndexFast computes. The rectangles are full
// blocks even where they pass the image's edge, and no entry has memory yet. Clearing the table
// frees no swap blocks, so they must have been released or handed over before.
void UCVOffscreen::BuildBlockTable(int across, int down, std::vector<UCVOffscreenBlock> &table) {
  table.clear();
  table.reserve(size_t(across) * size_t(down));
  for (int r = 0; r < down; ++r)
    for (int c = 0; c < across; ++c)
      table.emplace_back(UCRect(c * kBlockSize, r * kBlockSize, (c + 1) * kBlockSize, (r + 1) * kBlockSize), nullptr);
}

// Needs the bit count from the kind's initialisation and an image that holds no blocks.
void UCVOffscreen::Create(UCVirtualMemory *memory, int width, int height, double resolution) {
  m_dResolution = resolution;
  m_pVirtualMemory = memory;
  m_nWidth = width;
  m_nHeight = height;
  // Bytes in one pixel row of a block: 32 at 1 bit, 768 at 24 bits.
  m_nBlockRowBytes = m_nBitCount * kBlockSize / 8;
  // Rounded up, so 256 pixels take one block and 257 take two; a size of 0 gives an empty table.
  m_nBlocksDown = (height + kBlockSize - 1) / kBlockSize;
  m_nBlocksAcross = (width + kBlockSize - 1) / kBlockSize;
  TouchWriteStamp();
  try {
    BuildBlockTable(m_nBlocksAcross, m_nBlocksDown, m_blocks);
  } catch (...) {
    // Takes the half-made image back to its unsized state before the error leaves.
    Destroy();
    ucThrowError(ERROR_NOT_ENOUGH_MEMORY, UC_ALERT_SYSTEM_ERROR);
  }
}

void UCVOffscreen::Destroy() {
  if (m_pVirtualMemory) {
    // Must come before Initialize, which forgets the virtual memory that the blocks are released
    // through.
    DestroyAllBlock();
    m_blocks.clear();
    // Initialize resets only the current address; a block index left here would point into the
    // emptied table.
    m_cursor.m_nBlockIndex = -1;
    m_cursor.m_pBase = m_cursor.m_pCur = nullptr;
    Initialize();
  }
  FreeRawData();
  TouchWriteStamp();
}

void UCVOffscreen::FreeRawData() {
  if (m_hRawData) ulFree(m_hRawData);
  m_hRawData = nullptr;
  m_nRawSize = 0;
}

// The stored records belong to the present block layout, so they are decoded before columns or
// rows change. If decoding leaves the flag at 0, the data is dropped and the flag set, so that it
// is not tried again.
void UCVOffscreen::DecodeRawBeforeResize() {
  if (!m_bLoadImage) LoadImageA(1);
  // Records that no longer fit the image cannot be decoded later either.
  if (!m_bLoadImage) {
    FreeRawData();
    m_bLoadImage = 1;
  }
}

int UCVOffscreen::AllocateRect(const UCRect &area, UCRect *out) {
  // Already covered: nothing changes, and out reports the old origin at (0, 0).
  if (area.left >= 0 && area.top >= 0 && area.right <= m_nWidth && area.bottom <= m_nHeight) {
    if (out) *out = GetRect();
    return 1;
  }
  try {
    DecodeRawBeforeResize();
    // In 64 bits: an area far outside the image must fail, not overflow.
    const int64_t kBig = 0x7FFFFFFF;
    // Growth to the left and top is in whole blocks, so existing blocks keep their pixel
    // alignment: left -1 or -256 adds one column, -257 adds two.
    const int64_t l64 = area.left < 0 ? (-int64_t(area.left) + kBlockSize - 1) / kBlockSize : 0;
    const int64_t t64 = area.top < 0 ? (-int64_t(area.top) + kBlockSize - 1) / kBlockSize : 0;
    // The right edge grows only to area.right. A width of 300 and an area from -10 to 600 give 300
    // + 256 + 300 = 856.
    const int64_t w64 = m_nWidth + l64 * kBlockSize + (area.right > m_nWidth ? area.right - m_nWidth : 0);
    const int64_t h64 = m_nHeight + t64 * kBlockSize + (area.bottom > m_nHeight ? area.bottom - m_nHeight : 0);
    // The spare block keeps the rounding up below, which adds 255, inside an int.
    if (w64 > kBig - kBlockSize || h64 > kBig - kBlockSize) return 0;
    const int L = int(l64), T = int(t64);
    const int growW = int(w64) - m_nWidth, growH = int(h64) - m_nHeight;
    // In the same example, 3 columns reach pixel 600, plus 1 on the left, less the 2 present: 2
    // more. A right edge still inside the last column adds none, and only the width grows.
    int addCols = area.right > m_nWidth ? (area.right + kBlockSize - 1) / kBlockSize + L - m_nBlocksAcross : L;
    int addRows = T + (area.bottom > m_nHeight ? (area.bottom + kBlockSize - 1) / kBlockSize - m_nBlocksDown : 0);
    if (addCols < 0) addCols = 0;
    if (addRows < 0) addRows = 0;
    const int across = m_nBlocksAcross + addCols;
    const int down = m_nBlocksDown + addRows;
    // A block table beyond any canvas (4M blocks, a trillion pixels) is refused rather than tried.
    if (int64_t(across) * down > (int64_t(1) << 22)) return 0;
    // Built aside: a failure leaves the image as it was.
    std::vector<UCVOffscreenBlock> table;
    if (addCols || addRows) {
      BuildBlockTable(across, down, table);
      // Each entry moves T rows down and L columns right. Both tables point to the same swap
      // blocks until the old one is discarded, which frees none of them.
      for (int r = 0; r < m_nBlocksDown; ++r)
        for (int c = 0; c < m_nBlocksAcross; ++c)
          table[size_t(r + T) * across + (c + L)].TakeContent(m_blocks[size_t(r) * m_nBlocksAcross + c]);
    }
    // Commit: nothing below throws.
    if (addCols || addRows) {
      const int oldIndex = m_cursor.m_nBlockIndex;
      m_blocks.swap(table);
      if (oldIndex >= 0) {
        // Splits the old index by the old column count, so this must run before m_nBlocksAcross
        // changes. With 2 columns growing to 4 and L = 1, T = 0, index 3 (row 1, column 1) becomes
        // 6. The cursor's addresses stay, as its memory has not moved.
        m_cursor.m_nBlockIndex = (oldIndex / m_nBlocksAcross + T) * across + oldIndex % m_nBlocksAcross + L;
        m_cursor.m_nBlockLeft += L * kBlockSize;
        m_cursor.m_nBlockTop += T * kBlockSize;
      }
      m_cursor.m_x += L * kBlockSize;
      m_cursor.m_y += T * kBlockSize;
      m_nBlocksAcross = across;
      m_nBlocksDown = down;
    }
    m_nWidth += growW;
    m_nHeight += growH;
    // The old pixel 0 now lies at L * 256, and the offset falls by as much, so their sum is
    // unchanged.
    m_ptOffset.x -= L * kBlockSize;
    m_ptOffset.y -= T * kBlockSize;
    // An empty rectangle means no protection and must stay empty rather than be shifted.
    if (!m_rcProtect.IsRectEmpty()) {
      m_rcProtect.OffsetRect(L * kBlockSize, T * kBlockSize);
      m_rcProtect = m_rcProtect & GetRect();
    }
    m_bEditLockChecker = 1;
    TouchWriteStamp();
    if (out) *out = UCRect(L * kBlockSize, T * kBlockSize, L * kBlockSize + m_nWidth, T * kBlockSize + m_nHeight);
    return 1;
  } catch (...) {
    return 0;
  }
}

// Removes one outer column or row of blocks with its pixels. Returns 0 when only one is left in
// that direction or when preparing fails; the new table is built before any block is freed, so
// running out of memory there loses no block.
int UCVOffscreen::DeallocateBlock(DEALLOCATE_BLOCK_TYPE type) {
  const bool columns = type == DEALLOCATE_LEFT || type == DEALLOCATE_RIGHT;
  if (columns ? m_nBlocksAcross < 2 : m_nBlocksDown < 2) return 0;
  try {
    DecodeRawBeforeResize();
  } catch (...) {
    return 0;
  }
  const int across = m_nBlocksAcross - (columns ? 1 : 0);
  const int down = m_nBlocksDown - (columns ? 0 : 1);
  std::vector<UCVOffscreenBlock> table;
  try {
    BuildBlockTable(across, down, table);
  } catch (...) {
    return 0;
  }
  // The cursor lets go of its block before any block is freed; its next move takes one again.
  if (m_cursor.m_nBlockIndex >= 0) UnlockBlock(m_cursor.m_nBlockIndex);
  m_cursor.m_nBlockIndex = -1;
  m_cursor.m_pBase = m_cursor.m_pCur = nullptr;
  // -1 matches no column or row, so only one of the two tests in the loop can apply.
  const int dropCol = type == DEALLOCATE_LEFT ? 0 : (type == DEALLOCATE_RIGHT ? m_nBlocksAcross - 1 : -1);
  const int dropRow = type == DEALLOCATE_TOP ? 0 : (type == DEALLOCATE_BOTTOM ? m_nBlocksDown - 1 : -1);
  for (int r = 0; r < m_nBlocksDown; ++r) {
    for (int c = 0; c < m_nBlocksAcross; ++c) {
      const UCVOffscreenBlock &from = m_blocks[size_t(r) * m_nBlocksAcross + c];
      if (c == dropCol || r == dropRow) {
        // Entries without memory have nothing to free and simply vanish with the old table.
        if (UCSwapBlock *s = from.GetSwapBlock()) m_pVirtualMemory->Free(s);
        continue;
      }
      int nc = c - (type == DEALLOCATE_LEFT ? 1 : 0);
      int nr = r - (type == DEALLOCATE_TOP ? 1 : 0);
      table[size_t(nr) * across + nc].TakeContent(from);
    }
  }
  m_blocks.swap(table);
  m_nBlocksAcross = across;
  m_nBlocksDown = down;
  switch (type) {
    case DEALLOCATE_LEFT:
      // The opposite of growing: pixel 256 becomes pixel 0, so the offset rises by 256.
      m_ptOffset.x += kBlockSize;
      m_nWidth -= kBlockSize;
      if (!m_rcProtect.IsRectEmpty()) m_rcProtect.OffsetRect(-kBlockSize, 0);
      break;
    case DEALLOCATE_TOP:
      m_ptOffset.y += kBlockSize;
      m_nHeight -= kBlockSize;
      if (!m_rcProtect.IsRectEmpty()) m_rcProtect.OffsetRect(0, -kBlockSize);
      break;
    case DEALLOCATE_RIGHT:
      // The last column may be only partly inside the image, so the width is set from the columns
      // left: 600 becomes 512, not 344.
      m_nWidth = m_nBlocksAcross * kBlockSize;
      break;
    case DEALLOCATE_BOTTOM:
      m_nHeight = m_nBlocksDown * kBlockSize;
      break;
  }
  // Cuts off what lay in the removed blocks, after any shift to the new origin.
  if (!m_rcProtect.IsRectEmpty()) m_rcProtect = m_rcProtect & GetRect();
  return 1;
}

// Drops whole blocks outside area and never cuts into it. shift receives the pixels removed at the
// left and top, for callers that hold old coordinates. When a step fails, the blocks already
// removed stay removed and shift counts those at the left and top.
int UCVOffscreen::DeallocateRect(UCRect area, UCPoint &shift) {
  shift = UCPoint(0, 0);
  if (area.left >= kBlockSize) {
    // A left edge of 600 drops two columns: shift.x becomes 512 and the area then starts at 88.
    for (int n = area.left / kBlockSize; n > 0; --n) {
      if (DeallocateBlock(DEALLOCATE_LEFT) != 1) return 0;
      area.left -= kBlockSize;
      area.right -= kBlockSize;
      shift.x += kBlockSize;
    }
  }
  if (area.top >= kBlockSize) {
    for (int n = area.top / kBlockSize; n > 0; --n) {
      if (DeallocateBlock(DEALLOCATE_TOP) != 1) return 0;
      area.top -= kBlockSize;
      area.bottom -= kBlockSize;
      shift.y += kBlockSize;
    }
  }
  // Uses the width left by the cuts above, which is why area.right moved along with them. Width
  // 1000 and area 600 to 700 arrive here as 488 and 188, so one more column goes and 256 pixels
  // remain.
  for (int n = (m_nWidth - area.right) / kBlockSize; n > 0; --n)
    if (DeallocateBlock(DEALLOCATE_RIGHT) != 1) return 0;
  for (int n = (m_nHeight - area.bottom) / kBlockSize; n > 0; --n)
    if (DeallocateBlock(DEALLOCATE_BOTTOM) != 1) return 0;
  return 1;
}

// The caller owns the result. Its blocks come from the global virtual memory, not from this
// image's own, and its offset is not copied here.
UCVOffscreen *UCVOffscreen::CreateSameSizeOffscr() {
  UCVOffscreen *image = CreateOffscreen(m_nBitCount);
  if (!image) return nullptr;
  try {
    image->Create(ucGetVirtualMemory(), m_nWidth, m_nHeight, m_dResolution);
  } catch (...) {
    delete image;
    throw;
  }
  // Set while no block has memory yet, so that blocks made later are filled with this image's
  // clear values.
  image->m_bClearColor = m_bClearColor;
  image->m_crClearColor = m_crClearColor;
  return image;
}

UCVOffscreen *UCVOffscreen::CreateAndCopyAll() {
  UCVOffscreen *image = CreateSameSizeOffscr();
  if (!image) return nullptr;
  try {
    image->CopyAll(this);
  } catch (...) {
    delete image;
    throw;
  }
  return image;
}

int UCVOffscreen::GetBlockCount(int *across, int *down) const {
  if (across) *across = m_nBlocksAcross;
  if (down) *down = m_nBlocksDown;
  return m_nBlocksAcross * m_nBlocksDown;
}

// Returns -1 outside the image, an index that the lookups below treat as no block. With 3 columns,
// (300, 520) is row 2, column 1, so index 7.
int UCVOffscreen::GetBlockIndex(int x, int y) const {
  if (x < 0 || y < 0 || x >= m_nWidth || y >= m_nHeight) return -1;
  return GetBlockIndexFast(x, y);
}

// The full block, not cut to the image; an empty rectangle for a bad index.
UCRect UCVOffscreen::GetBlockRect(int index) const {
  if (index < 0 || size_t(index) >= m_blocks.size()) return UCRect();
  return m_blocks[size_t(index)].GetRect();
}

UCSwapBlock *UCVOffscreen::GetSwapBlock(int index) const {
  if (index < 0 || size_t(index) >= m_blocks.size()) return nullptr;
  return m_blocks[size_t(index)].GetSwapBlock();
}

int UCVOffscreen::GetBlockExist(int x, int y) const { return GetBlockExist(GetBlockIndex(x, y)); }

// Tells whether the block has memory. One that only holds a single value, as SetBlockOneValue may
// leave it, counts as missing.
int UCVOffscreen::GetBlockExist(int index) const { return GetSwapBlock(index) != nullptr; }

int UCVOffscreen::IsBlockExist() const {
  for (const UCVOffscreenBlock &b : m_blocks)
    if (b.GetSwapBlock()) return 1;
  return 0;
}

int UCVOffscreen::IsCreatedBlockByIndex(int column, int row) const {
  // The column needs its own test: one past the last would otherwise name the first block of the
  // next row.
  if (column < 0 || row < 0 || column >= m_nBlocksAcross || row >= m_nBlocksDown) return 0;
  return GetBlockExist(row * m_nBlocksAcross + column);
}

int UCVOffscreen::CheckBlockLock(int index) const {
  UCSwapBlock *s = GetSwapBlock(index);
  return s ? s->IsLocked() : 0;
}

int UCVOffscreen::ConvertPointX(const UCVOffscreen *other, int x) const {
  // Equal resolutions stay in integers, which is exact and avoids dividing 0 by 0 when neither is
  // set.
  if (other->m_dResolution == m_dResolution) return x + other->m_ptOffset.x - m_ptOffset.x;
  // Adds the other image's offset, scales, then takes off this one's. With resolutions 2 and 1,
  // offsets 10 and 4 and x = 5 the result is (5 + 10) * 2 - 4 = 26. This image's resolution must
  // not be 0 here.
  return ulDouble2Int((x + other->m_ptOffset.x) * (other->m_dResolution / m_dResolution)) - m_ptOffset.x;
}

int UCVOffscreen::ConvertPointY(const UCVOffscreen *other, int y) const {
  if (other->m_dResolution == m_dResolution) return y + other->m_ptOffset.y - m_ptOffset.y;
  return ulDouble2Int((y + other->m_ptOffset.y) * (other->m_dResolution / m_dResolution)) - m_ptOffset.y;
}

void UCVOffscreen::ConvertPoint(UCPoint &out, const UCVOffscreen *other, const UCPoint &point) const {
  // Both coordinates are computed before the assignment, so out may be the same object as point.
  out = UCPoint(ConvertPointX(other, point.x), ConvertPointY(other, point.y));
}
