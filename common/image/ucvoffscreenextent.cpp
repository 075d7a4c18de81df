// Whole-image queries and upkeep: extents, emptiness, giving back clear blocks, memory use, and the
// colour edits for display and conversion.
#include <algorithm>
#include <vector>

#include "common/image/ucvoffscreen.h"
#include "common/image/ucvoffscreen_p.h"
#include "common/image/ucvoffscreenlock.h"
#include "common/vmem/ucswap.h"

using namespace ucvoffscreen_p;

namespace {

// dy counts rows from the top of the block, not of the image. Both factors are widened first, so
// the product is formed in size_t.
const unsigned char *RowOf(const unsigned char *base, int rowBytes, int dy) {
  return base + size_t(dy) * size_t(rowBytes);
}

}  // namespace

// ---- extents

int UCVOffscreen::GetExtentBlock(tagRECT &out) {
  // Joins the rectangles of the blocks that exist, without looking at their pixels, so a block
  // that exists but is clear still counts. When it returns 0, out keeps what it held.
  UCVOffscreenAutoLock lock(this, 0);
  UCRect u;
  bool any = false;
  const UCRect image = GetRect();
  for (size_t i = 0; i < m_blocks.size(); ++i) {
    if (!m_blocks[i].GetSwapBlock()) continue;
    // Edge blocks reach past the image. In an image 1000 wide the last block spans 768 to 1024 and
    // is cut to 1000 here.
    const UCRect r = m_blocks[i].GetRect() & image;
    if (r.IsRectEmpty()) continue;
    u = any ? (u | r) : r;
    any = true;
  }
  if (any) out = u;
  return any ? 1 : 0;
}

// Narrows the block extent, cut to limit, to the pixels with content: first the top row, then the
// bottom, then left and right within those rows. At 24 bits the answer stays the cut block extent.
// Unlike GetExtentBlock, it sets out to an empty rectangle when it returns 0.
int UCVOffscreen::GetExtentRect(tagRECT &out, tagRECT *limit) {
  tagRECT blocks;
  UCRect area;
  // blocks holds a value only when GetExtentBlock returns 1. Otherwise area stays empty and the
  // next test returns.
  if (GetExtentBlock(blocks)) area = UCRect(blocks) & (limit ? UCRect(*limit) : UCRect(blocks));
  if (area.IsRectEmpty()) {
    out = UCRect();
    return 0;
  }
  if (m_nBitCount == 24) {
    out = area;
    return 1;
  }
  UCVOffscreenAutoLock lock(this, 0);
  // The base address of the block holding (x, y), null when it has no memory.
  auto baseAt = [this](int x, int y) -> const unsigned char * {
    // Clearing the low bits gives the block's corner, so 300 becomes 256. The returned base
    // therefore belongs to the block's first pixel, as rowOf expects.
    MoveCursor(x & ~(kBlockSize - 1), y & ~(kBlockSize - 1));
    return m_cursor.m_pBase;
  };
  // Rows are searched a byte at a time at 1 and 2 bits, so the row test widens to whole bytes.
  const int pixelsPerByte = m_nBitCount == 1 ? 8 : (m_nBitCount == 2 ? 4 : 1);
  // At 1 bit, an area from 13 to 21 widens to 8 to 24. The column searches further down go back to
  // the exact area.left and area.right.
  const int rowLeft = area.left / pixelsPerByte * pixelsPerByte;
  const int rowRight = (area.right + pixelsPerByte - 1) / pixelsPerByte * pixelsPerByte;
  auto rowOf = [this](const unsigned char *base, int y) { return RowOf(base, m_nBlockRowBytes, y & (kBlockSize - 1)); };
  auto rowHas = [&](const unsigned char *base, int bx, int y) {
    // FirstContent works in block coordinates, so bx is taken off. A result of x1 or more means
    // that the row has nothing in the range.
    const int x0 = std::max(rowLeft, bx) - bx, x1 = std::min(rowRight, bx + kBlockSize) - bx;
    return FirstContent(rowOf(base, y), m_nBitCount, x0, x1) < x1;
  };
  // The right and bottom edges are exclusive. Without the 1 taken off, a bottom of 256 would name
  // block row 1 although the last pixel row, 255, lies in row 0.
  const int firstRow = area.top >> kBlockShift, lastRow = (area.bottom - 1) >> kBlockShift;
  const int firstCol = rowLeft >> kBlockShift, lastCol = (rowRight - 1) >> kBlockShift;

  int top = -1;
  for (int br = firstRow; br <= lastRow && top < 0; ++br) {
    // best starts at the exclusive end of this block row, which stands for nothing found. Each hit
    // lowers it, so the next block across is searched only above the best row so far. Lower block
    // rows cannot hold a nearer top, so the outer loop ends at the first one with a hit.
    int best = std::min(area.bottom, (br + 1) * kBlockSize);
    for (int bc = firstCol; bc <= lastCol; ++bc) {
      const unsigned char *base = baseAt(bc * kBlockSize, br * kBlockSize);
      if (!base) continue;
      for (int y = std::max(area.top, br * kBlockSize); y < best; ++y)
        if (rowHas(base, bc * kBlockSize, y)) {
          best = y;
          break;
        }
    }
    if (best < std::min(area.bottom, (br + 1) * kBlockSize)) top = best;
  }
  if (top < 0) {
    out = UCRect();
    return 0;
  }
  int bottom = top;
  for (int br = lastRow; br >= (top >> kBlockShift); --br) {
    // The search never goes above top, a row already known to have content. That is why bottom
    // always ends at top or below it.
    const int floor = std::max(top, br * kBlockSize);
    // One less than floor stands for nothing found in this block row, and the loop over y stops
    // above best.
    int best = floor - 1;
    for (int bc = firstCol; bc <= lastCol; ++bc) {
      const unsigned char *base = baseAt(bc * kBlockSize, br * kBlockSize);
      if (!base) continue;
      for (int y = std::min(area.bottom, (br + 1) * kBlockSize) - 1; y > best; --y)
        if (rowHas(base, bc * kBlockSize, y)) {
          best = y;
          break;
        }
    }
    if (best >= floor) {
      bottom = best;
      break;
    }
  }
  const int tr = top >> kBlockShift, brow = bottom >> kBlockShift;
  const int colFirst = area.left >> kBlockShift, colLast = (area.right - 1) >> kBlockShift;
  // Columns are found row by row: the nearest content of each row narrows the run the next row searches.
  int left = area.right;
  // left still equal to area.right means no content yet. Once a block column has a hit, the
  // columns to its right cannot improve it. All block rows of that column are still visited, since
  // a lower row may start further left.
  for (int bc = colFirst; bc <= colLast && left == area.right; ++bc) {
    const int bx = bc * kBlockSize;
    for (int br = tr; br <= brow; ++br) {
      const unsigned char *base = baseAt(bx, br * kBlockSize);
      if (!base) continue;
      const int x0 = std::max(area.left, bx) - bx;
      const int y0 = std::max(top, br * kBlockSize), y1 = std::min(bottom + 1, (br + 1) * kBlockSize);
      for (int y = y0; y < y1; ++y) {
        // With bx 256 and left already 300, the next rows are searched only in block columns below
        // 44, so a hit always moves left nearer.
        const int x1 = std::min(left, bx + kBlockSize) - bx;
        const int x = FirstContent(rowOf(base, y), m_nBitCount, x0, x1);
        if (x < x1) left = bx + x;
      }
    }
  }
  // The mirror of the left search: right is the last column with content, inclusive, and area.left
  // - 1 stands for none.
  int right = area.left - 1;
  for (int bc = colLast; bc >= colFirst && right == area.left - 1; --bc) {
    const int bx = bc * kBlockSize;
    for (int br = tr; br <= brow; ++br) {
      const unsigned char *base = baseAt(bx, br * kBlockSize);
      if (!base) continue;
      const int x1 = std::min(area.right, bx + kBlockSize) - bx;
      const int y0 = std::max(top, br * kBlockSize), y1 = std::min(bottom + 1, (br + 1) * kBlockSize);
      for (int y = y0; y < y1; ++y) {
        // The range starts just after the best column so far, so a hit can only move right
        // outwards.
        const int x0 = std::max(right + 1, bx) - bx;
        const int x = LastContent(rowOf(base, y), m_nBitCount, x0, x1);
        if (x >= x0) right = bx + x;
      }
    }
  }
  if (left > right) {
    // Content only in the bytes next to the area: no column inside it.
    out = UCRect();
    return 0;
  }
  // right and bottom are inclusive up to here. A single pixel at (300, 10) gives (300, 10, 301,
  // 11).
  out = UCRect(left, top, right + 1, bottom + 1);
  return 1;
}

int UCVOffscreen::IsExtentEmpty() { return IsExtentEmpty(GetRect()); }

int UCVOffscreen::IsExtentEmpty(const UCRect &area) {
  const UCRect r = area & GetRect();
  // An area wholly outside the image counts as empty.
  if (r.IsRectEmpty()) return 1;
  UCVOffscreenAutoLock lock(this, 0);
  for (int br = r.top >> kBlockShift; br <= (r.bottom - 1) >> kBlockShift; ++br) {
    for (int bc = r.left >> kBlockShift; bc <= (r.right - 1) >> kBlockShift; ++bc) {
      MoveCursor(bc * kBlockSize, br * kBlockSize);
      if (!IsCurrentBlockEmpty(area)) return 0;
    }
  }
  return 1;
}

// ---- clear blocks

namespace {

// The alpha (or coverage) bytes of the part of a 16- or 32-bit block inside r (block coordinates).
bool AlphaClear(const unsigned char *base, int rowBytes, int bits, const UCRect &r) {
  // The alpha is byte 0 of a 16-bit pixel and byte 3 of a 32-bit one. The callers must keep other
  // depths away, since at 1 or 2 bits step would be 0.
  const int step = bits / 8, at = bits == 16 ? 0 : 3;
  for (int y = r.top; y < r.bottom; ++y) {
    const unsigned char *row = RowOf(base, rowBytes, y);
    for (int x = r.left; x < r.right; ++x)
      if (row[x * step + at]) return false;
  }
  return true;
}

}  // namespace

// A missing block is clear at every depth, as that test comes first. An existing one is judged
// only by alpha, so at 1, 2, 8 and 24 bits it counts as not clear. The whole block is tested,
// including what lies outside the image.
int UCVOffscreen::CheckClearBlock(int index) {
  UCSwapBlock *s = GetSwapBlock(index);
  if (!s) return 1;
  if (m_nBitCount < 16) return 0;
  if (m_nBitCount == 24) return 0;
  UCVOffscreenAutoLock lock(this, 0);
  const UCRect b = m_blocks[size_t(index)].GetRect();
  MoveCursor(b.left, b.top);
  if (!m_cursor.m_pBase) return 1;
  return AlphaClear(m_cursor.m_pBase, m_nBlockRowBytes, m_nBitCount, UCRect(0, 0, kBlockSize, kBlockSize)) ? 1 : 0;
}

// Tests only the pixels inside both area and image. Below 16 bits it returns 0 even where no block
// exists, unlike the overload that takes an index.
int UCVOffscreen::CheckClearBlock(UCRect area) {
  if (m_nBitCount < 16) return 0;
  const UCRect r = area & GetRect();
  if (r.IsRectEmpty()) return 1;
  UCVOffscreenAutoLock lock(this, 0);
  for (int br = r.top >> kBlockShift; br <= (r.bottom - 1) >> kBlockShift; ++br) {
    for (int bc = r.left >> kBlockShift; bc <= (r.right - 1) >> kBlockShift; ++bc) {
      if (!GetSwapBlock(br * m_nBlocksAcross + bc)) continue;
      // An existing 24-bit block has no alpha to test and counts as not clear, while missing ones
      // were passed over above.
      if (m_nBitCount == 24) return 0;
      MoveCursor(bc * kBlockSize, br * kBlockSize);
      if (!m_cursor.m_pBase) continue;
      UCRect part = r & UCRect(bc * kBlockSize, br * kBlockSize, (bc + 1) * kBlockSize, (br + 1) * kBlockSize);
      // From image to block coordinates: for block column 1, a part from 256 to 300 becomes 0 to
      // 44.
      part.OffsetRect(-bc * kBlockSize, -br * kBlockSize);
      if (!AlphaClear(m_cursor.m_pBase, m_nBlockRowBytes, m_nBitCount, part)) return 0;
    }
  }
  return 1;
}

// Whether a block may be given back: piece is its part inside the image, in image coordinates. A block
// given back reads as a missing one, which for 24 bits is white: a black 24-bit block must stay.
static bool ClearForOptimize(const unsigned char *base, int bits, int rowBytes, const UCRect &block, const UCRect &piece) {
  // A full block can be tested byte by byte. A block cut by the image edge is tested pixel by
  // pixel, so that what lies outside the image cannot keep it.
  const bool full = piece.Width() == UCVOffscreen::kBlockSize && piece.Height() == UCVOffscreen::kBlockSize;
  const size_t bytes = size_t(rowBytes) * UCVOffscreen::kBlockSize;
  if (full && bits == 24) return std::all_of(base, base + bytes, [](unsigned char b) { return b == 0xFF; });
  if (full && bits != 16 && bits != 32) {
    // 0xAA picks the high bit of each 2-bit pixel, so in a full block the codes 0 and 1 both count
    // as clear: a byte of 0x55 passes and 0x80 does not.
    const unsigned char mask = bits == 2 ? 0xAA : 0xFF;
    for (size_t i = 0; i < bytes; ++i)
      if (base[i] & mask) return false;
    return true;
  }
  const UCRect r(piece.left - block.left, piece.top - block.top, piece.right - block.left, piece.bottom - block.top);
  if (bits == 16 || bits == 32) return AlphaClear(base, rowBytes, bits, r);
  for (int y = r.top; y < r.bottom; ++y) {
    const unsigned char *row = RowOf(base, rowBytes, y);
    for (int x = r.left; x < r.right; ++x) {
      switch (bits) {
        case 1:
          // The leftmost pixel is in the highest bit: x = 10 is byte 1, bit 5.
          if ((row[x >> 3] >> (7 - (x & 7))) & 1) return false;
          break;
        case 2:
          // Here both bits count, so in a cut block a pixel of code 1 keeps the block. x = 5 is
          // byte 1, shifted down by 4.
          if ((row[x >> 2] >> (6 - 2 * (x & 3))) & 3) return false;
          break;
        case 8:
          if (row[x]) return false;
          break;
        default:
          // The AND of the three bytes is 0xFF only when each of them is; one byte of 0xFE is
          // enough to keep the block.
          if ((row[3 * x] & row[3 * x + 1] & row[3 * x + 2]) != 0xFF) return false;
          break;
      }
    }
  }
  return true;
}

// Works in two passes: the clear blocks are listed under a read lock and destroyed after it. It
// does nothing while anyone holds the image locked.
void UCVOffscreen::Optimize() {
  if (m_nLockCount > 0 || !m_bLoadImage) return;
  UCTArray<tagRECT> pieces;
  GetBlockArea(GetRect(), pieces, 1);
  std::vector<int> clear;
  {
    UCVOffscreenAutoLock lock(this, 0);
    for (int i = 0; i < pieces.GetSize(); ++i) {
      const UCRect piece(pieces[i]);
      const int index = GetBlockIndexFast(piece.left, piece.top);
      if (!GetSwapBlock(index)) continue;
      MoveCursor(piece.left, piece.top);
      if (!m_cursor.m_pBase) continue;
      if (ClearForOptimize(m_cursor.m_pBase, m_nBitCount, m_nBlockRowBytes, m_blocks[size_t(index)].GetRect(), piece))
        clear.push_back(index);
    }
  }
  // The lock's scope has ended, so no block goes while this function still holds the image locked.
  for (int index : clear) DestroyBlock(index);
}

// Considers only the block holding the area's top left corner. The area must cover all of that
// block's part inside the image: only the piece is tested, but the whole block is given back.
void UCVOffscreen::OptimizeBlock(tagRECT area) {
  const int index = GetBlockIndex(area.left, area.top);
  if (index < 0 || !GetSwapBlock(index)) return;
  bool clear = false;
  {
    UCVOffscreenAutoLock lock(this, area.left, area.top, 0);
    if (!m_cursor.m_pBase) return;
    const UCRect piece = UCRect(area) & m_blocks[size_t(index)].GetRect();
    clear = ClearForOptimize(m_cursor.m_pBase, m_nBitCount, m_nBlockRowBytes, m_blocks[size_t(index)].GetRect(), piece);
  }
  if (clear) DestroyBlock(index);
}

uint64_t UCVOffscreen::GetUsedMemory(int inMemoryOnly) const {
  uint64_t total = 0;
  for (const UCVOffscreenBlock &b : m_blocks) {
    const UCSwapBlock *s = b.GetSwapBlock();
    // A non-zero inMemoryOnly leaves out the blocks that are not in memory at the moment.
    if (s && (!inMemoryOnly || s->IsOnMemory())) total += s->GetSize();
  }
  return total;
}

// ---- colour edits

void UCVOffscreen::ClearAlpha(uint32_t colour) {
  if (m_nBitCount != 32) return;
  UCVOffscreenAutoLock lock(this, 1);
  const UCRect image = GetRect();
  for (size_t i = 0; i < m_blocks.size(); ++i) {
    // A missing block has nothing to change, and moving the cursor there under a write lock could
    // give it memory.
    if (!m_blocks[i].GetSwapBlock()) continue;
    const UCRect b = m_blocks[i].GetRect();
    MoveCursor(b.left, b.top);
    unsigned char *base = m_cursor.m_pBase;
    if (!base) continue;
    const UCRect r = b & image;
    for (int y = r.top; y < r.bottom; ++y) {
      unsigned char *row = base + size_t(y - b.top) * size_t(m_nBlockRowBytes);
      for (int x = r.left; x < r.right; ++x) {
        unsigned char *p = row + 4 * (x - b.left);
        if ((ColourP(p) & 0x00FFFFFF) == (colour & 0x00FFFFFF)) p[3] = 0;
      }
    }
  }
}

// Returns -1 for depths other than 24 and 32, and 257 for anything above 256 colours. Stopping
// there keeps the linear search short.
int UCVOffscreen::GetUseColorCount() {
  if (m_nBitCount != 24 && m_nBitCount != 32) return -1;
  UCVOffscreenAutoLock lock(this, 0);
  std::vector<uint32_t> colours;
  bool first = true;
  uint32_t previous = 0;
  for (int y = 0; y < m_nHeight; ++y) {
    MoveCursor(0, y);
    for (int x = 0; x < m_nWidth; ++x) {
      if (x) NextCursorX();
      const uint32_t c = Get24BitColor();
      // Runs of one colour skip the search. The first flag is needed because previous starts as 0,
      // which is also black: without it, an all-black image would count no colours.
      if (!first && c == previous) continue;
      first = false;
      previous = c;
      if (std::find(colours.begin(), colours.end(), c) == colours.end()) {
        colours.push_back(c);
        if (colours.size() > 256) return 257;
      }
    }
  }
  return int(colours.size());
}

// At 32 bits the alpha must match too, and newColour replaces all four bytes. At 24 bits the alpha
// of both colours plays no part.
void UCVOffscreen::ReplaceColor(uint32_t newColour, uint32_t oldColour) {
  if (m_nBitCount != 24 && m_nBitCount != 32) return;
  UCVOffscreenAutoLock lock(this, 1);
  const UCRect image = GetRect();
  const uint32_t oldAlpha = oldColour >> 24;
  for (size_t i = 0; i < m_blocks.size(); ++i) {
    const UCRect b = m_blocks[i].GetRect();
    MoveCursor(b.left, b.top);
    unsigned char *base = m_cursor.m_pBase;
    if (!base) continue;
    const UCRect r = b & image;
    for (int y = r.top; y < r.bottom; ++y) {
      unsigned char *row = base + size_t(y - b.top) * size_t(m_nBlockRowBytes);
      for (int x = r.left; x < r.right; ++x) {
        if (m_nBitCount == 32) {
          unsigned char *p = row + 4 * (x - b.left);
          // With an old alpha of 0 the colour is not compared: 0x00000000 also matches 0x00FFFFFF,
          // but not 0x80654321.
          if (p[3] == oldAlpha && (oldAlpha == 0 || ColourP(p) == (oldColour & 0x00FFFFFF))) PutBGRA(p, newColour);
        } else {
          unsigned char *p = row + 3 * (x - b.left);
          if (ColourP(p) == (oldColour & 0x00FFFFFF)) PutBGR(p, newColour);
        }
      }
    }
  }
}

// Puts a checkerboard of 8 by 8 squares behind the pixels and makes them opaque. With allBlocks 0,
// pieces whose area type is AREA_NONE are left alone; otherwise missing blocks are filled as well.
void UCVOffscreen::RenderBackground(const UCRect &area, uint32_t colour1, uint32_t colour2, int allBlocks) {
  if (m_nBitCount != 32 && m_nBitCount != 16) return;
  struct Entry {
    int c[3];  // blue, green, red as they lie in memory
    int inv[3];
    int grey, invGrey;
  } entry[2];
  for (int e = 0; e < 2; ++e) {
    int r = int(colour1 & 0xFF), g = int((colour1 >> 8) & 0xFF), b = int((colour1 >> 16) & 0xFF);
    if (e == 1 && colour2 != colour1) {
      // The second colour is lightened halfway to white: 0 becomes 127 and 255 becomes 254. If
      // both colours are equal this is skipped, which leaves a plain background.
      r = int(colour2 & 0xFF) / 2 + 127;
      g = int((colour2 >> 8) & 0xFF) / 2 + 127;
      b = int((colour2 >> 16) & 0xFF) / 2 + 127;
    }
    entry[e] = {{b, g, r}, {255 - b, 255 - g, 255 - r}, Lum(r, g, b), Lum(255 - r, 255 - g, 255 - b)};
  }
  UCVOffscreenAutoLock lock(this, 1);
  UCBlockGetter blocks(this, area, 1);
  UCRect piece;
  while (blocks.GetNextBlock(piece)) {
    if (!allBlocks && CheckAreaType(piece.left, piece.top) == AREA_NONE) continue;
    MoveCursor(piece.left, piece.top);
    unsigned char *base = m_cursor.m_pBase;
    if (!base) continue;
    const int bx = m_cursor.m_nBlockLeft, by = m_cursor.m_nBlockTop;
    for (int y = piece.top; y < piece.bottom; ++y) {
      unsigned char *row = base + size_t(y - by) * size_t(m_nBlockRowBytes);
      for (int x = piece.left; x < piece.right; ++x) {
        // Bit 3 of x and y decides: (8, 1) takes the second entry, (9, 9) the first. Image
        // coordinates keep the pattern unbroken across blocks.
        const Entry &en = entry[((x ^ y) >> 3) & 1];
        if (m_nBitCount == 32) {
          unsigned char *p = row + 4 * (x - bx);
          const int a = p[3];
          for (int k = 0; k < 3; ++k) {
            if (a == 0) {
              p[k] = static_cast<unsigned char>(en.c[k]);
            } else {
              // A colour stored as blended over white comes out blended over the square's. With p
              // 200, alpha 128 and square 127, 128 x 127 / 255 is 63, which gives 137. The result
              // is held at 0.
              const int v = p[k] - ((255 - en.c[k]) * (255 - a)) / 255;
              p[k] = static_cast<unsigned char>(v > 0 ? v : 0);
            }
          }
          p[3] = 255;
        } else {
          unsigned char *p = row + 2 * (x - bx);
          const int a = p[0];
          if (a == 0) {
            p[1] = static_cast<unsigned char>(en.grey);
          } else {
            // With 256 as the base, alpha 255 takes off invGrey / 256, which is 0, so an opaque
            // pixel keeps its grey.
            const int v = p[1] - (en.invGrey * (256 - a)) / 256;
            p[1] = static_cast<unsigned char>(v > 0 ? v : 0);
          }
          p[0] = 255;
        }
      }
    }
  }
}

// A null on either side gives 0, even when both are null. The size and depth test comes first, so
// the loops can use a's bounds for both images.
int UCVOffscreen::IsEqual(UCVOffscreen *a, UCVOffscreen *b) {
  if (!a || !b || a->m_nWidth != b->m_nWidth || a->m_nHeight != b->m_nHeight || a->m_nBitCount != b->m_nBitCount)
    return 0;
  UCVOffscreenAutoLock la(a, 1), lb(b, 1);
  for (int y = 0; y < a->m_nHeight; ++y) {
    for (int x = 0; x < a->m_nWidth; ++x) {
      a->MoveCursor(x, y);
      b->MoveCursor(x, y);
      // Each kind's own form: Get1BitColor for 1 bit, ..., Get32BitColor for 32.
      const bool same = a->GetColor() == b->GetColor();
      if (!same) return 0;
    }
  }
  return 1;
}
