/*
 * Reads, adds, trims and shrinks packed x/y displacement words in an image stored as blocks, where
 * a block without memory stands for zeros. Single-pixel access goes through the image's cursor:
 * the caller locks the map, moves the cursor, then loads or stores one word at the current
 * address. Merging, optimising, extent search and resizing take their own locks, while the
 * neighbour and weighted-sum methods work under the caller's. ReadWord serves several of them and
 * moves the cursor, so a position that must survive has to be restored. Sums are formed in wider
 * types and clamped to 16 bits when packed.
 */
#include "core/tones/qvdistortionoffscreen.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "common/image/ucvoffscreenlock.h"
#include "common/memory/uctarray.h"
#include "platform/ulw/ulmath.h"

namespace {

// memcpy reads the word from a byte pointer without breaking alignment or aliasing rules.
uint32_t Load(const unsigned char *p) {
  uint32_t v;
  std::memcpy(&v, p, 4);
  return v;
}

void Store(unsigned char *p, uint32_t v) { std::memcpy(p, &v, 4); }

// Clamps before narrowing, because a bare cast would wrap: 40000 becomes 32767 here instead of
// -25536.
int16_t Saturate(int v) { return static_cast<int16_t>(std::clamp(v, -32768, 32767)); }

// A raw word as the 32-bit image's colour value, so that SetColor stores the same bytes.
uint32_t WordToColour(uint32_t w) {
  // On a little-endian machine Pack(5, -2) is 0x0005FFFE with bytes FE FF 05 00, and the returned
  // colour is 0x00FEFF05.
  unsigned char p[4];
  std::memcpy(p, &w, 4);
  return uint32_t(p[3]) << 24 | uint32_t(p[2]) | uint32_t(p[1]) << 8 | uint32_t(p[0]) << 16;
}

}  // namespace

// The clear colour is the word that displaces nothing.
QVDistortionOffscreen::QVDistortionOffscreen() { SetClearColor(uint32_t{0}); }

QVDistortionOffscreen::~QVDistortionOffscreen() = default;

// The caller owns the returned map. If Create throws, the half-made map is deleted and the
// exception passes on.
QVDistortionOffscreen *QVDistortionOffscreen::CreateMap(UCVirtualMemory *memory, int width, int height,
                                                        double resolution) {
  auto *map = new QVDistortionOffscreen;
  try {
    map->Create(memory, width, height, resolution);
  } catch (...) {
    delete map;
    throw;
  }
  return map;
}

// Leaves the image's cursor on (x, y) after a successful read. Positions outside the image and
// blocks without memory return 0 before the cursor is touched.
uint32_t QVDistortionOffscreen::ReadWord(UCVOffscreen *image, int x, int y) {
  if (x < 0 || y < 0 || x >= image->GetWidth() || y >= image->GetHeight()) return 0;
  if (!image->GetBlockExist(x, y)) return 0;
  image->MoveCursor(x, y);
  const unsigned char *p = image->GetCurrentAddress();
  return p ? Load(p) : 0;
}

void QVDistortionOffscreen::GetDistortPixel(int16_t &x, int16_t &y) const {
  const unsigned char *p = GetCurrentAddress();
  const uint32_t v = p ? Load(p) : 0;
  x = UnpackX(v);
  y = UnpackY(v);
}

int16_t QVDistortionOffscreen::GetDistortPixelX() const {
  const unsigned char *p = GetCurrentAddress();
  return p ? UnpackX(Load(p)) : 0;
}

int16_t QVDistortionOffscreen::GetDistortPixelY() const {
  const unsigned char *p = GetCurrentAddress();
  return p ? UnpackY(Load(p)) : 0;
}

void QVDistortionOffscreen::SetDistortPixel(int16_t x, int16_t y) {
  if (unsigned char *p = GetCurrentAddress()) Store(p, Pack(x, y));
}

// Loads the old word first so that the Y half survives; SetDistortPixelY does the same for X.
void QVDistortionOffscreen::SetDistortPixelX(int16_t x) {
  if (unsigned char *p = GetCurrentAddress()) Store(p, Pack(x, UnpackY(Load(p))));
}

void QVDistortionOffscreen::SetDistortPixelY(int16_t y) {
  if (unsigned char *p = GetCurrentAddress()) Store(p, Pack(UnpackX(Load(p)), y));
}

void QVDistortionOffscreen::SetDistortPixelRangeCheck(int x, int y) { SetDistortPixel(Saturate(x), Saturate(y)); }

// Only sides that have a neighbour inside the image are written; the other entries keep what the
// caller put there, and GetAroundDistortPixel does not read them. When the cursor is in no block
// the whole buffer is left alone.
void QVDistortionOffscreen::SetupAroundBlockBuffer(uint32_t *values) {
  int cx, cy;
  GetCursorPos(cx, cy);
  const int index = GetBlockIndex(cx, cy);
  if (index < 0) return;
  // A block at the right or bottom edge is cut to the image, so w and h may be less than a full
  // block and the tail of each 256-word section stays unwritten.
  const UCRect b = GetBlockRect(index) & GetRect();
  const int w = b.Width(), h = b.Height();
  if (b.left > 0)
    for (int j = 0; j < h; ++j) values[j] = ReadWord(this, b.left - 1, b.top + j);
  if (b.top > 0)
    for (int i = 0; i < w; ++i) values[256 + i] = ReadWord(this, b.left + i, b.top - 1);
  if (b.right < GetWidth())
    for (int j = 0; j < h; ++j) values[512 + j] = ReadWord(this, b.right, b.top + j);
  if (b.bottom < GetHeight())
    for (int i = 0; i < w; ++i) values[768 + i] = ReadWord(this, b.left + i, b.bottom);
  // ReadWord moved the cursor into the neighbouring blocks, so it goes back to the caller's pixel.
  MoveCursor(cx, cy);
}

// The buffer must have been filled by SetupAroundBlockBuffer for the block the cursor is in now.
// Neighbours outside the image stay (0, 0).
void QVDistortionOffscreen::GetAroundDistortPixel(UCPoint *points, const uint32_t *values) const {
  int x, y;
  GetCursorPos(x, y);
  for (int i = 0; i < 4; ++i) points[i] = UCPoint(0, 0);
  // This is null when the block has no memory. Neighbours within the block then stay (0, 0), while
  // those across its border still come from the buffer.
  const unsigned char *p = GetCurrentAddress();
  const int index = GetBlockIndex(x, y);
  if (index < 0) return;
  const UCRect b = GetBlockRect(index) & GetRect();
  const int row = GetBlockRowBytes();
  auto fromWord = [](uint32_t v) { return UCPoint(UnpackX(v), UnpackY(v)); };
  if (x > 0) {
    // The previous word in memory belongs to the pixel on the left only inside a block; in the
    // first column that pixel lies in another block, so the buffer supplies it. The other three
    // sides follow the same pattern.
    if (x == b.left)
      points[0] = fromWord(values[y - b.top]);
    else if (p)
      points[0] = fromWord(Load(p - 4));
  }
  if (y > 0) {
    if (y == b.top)
      points[1] = fromWord(values[256 + x - b.left]);
    else if (p)
      points[1] = fromWord(Load(p - row));
  }
  if (x < GetWidth() - 1) {
    if (x == b.right - 1)
      points[2] = fromWord(values[512 + y - b.top]);
    else if (p)
      points[2] = fromWord(Load(p + 4));
  }
  if (y < GetHeight() - 1) {
    if (y == b.bottom - 1)
      points[3] = fromWord(values[768 + x - b.left]);
    else if (p)
      points[3] = fromWord(Load(p + row));
  }
}

void QVDistortionOffscreen::MergeCopy(int x, int y, int width, int height, QVDistortionOffscreen *source, int sourceX,
                                      int sourceY) {
  const UCRect dst = UCRect(x, y, x + width, y + height) & GetRect();
  UCRect src = UCRect(sourceX, sourceY, sourceX + width, sourceY + height) & source->GetRect();
  // Moves the clipped source area into destination coordinates so that both clips can be
  // intersected. Merging 4 x 4 pixels from (0, 0) to (19, 19) in 20 x 20 maps gives 19..20 and
  // 19..23, which leaves one pixel.
  src.OffsetRect(x - sourceX, y - sourceY);
  const UCRect work = dst & src;
  if (work.IsRectEmpty()) return;
  // Added to a destination position, these give the source position; subtracted, they lead back.
  const int ox = sourceX - x, oy = sourceY - y;
  UCVOffscreenAutoLock writeLock(this, 1), readLock(source, 0);
  UCTArray<tagRECT> pieces;
  source->GetBlockArea(UCRect(work.left + ox, work.top + oy, work.right + ox, work.bottom + oy), pieces, 1);
  for (int k = 0; k < pieces.GetSize(); ++k) {
    const UCRect piece(pieces[k]);
    // One test at the corner covers the whole piece, and a block without memory would add only
    // zeros.
    if (!source->GetBlockExist(piece.left, piece.top)) continue;
    for (int sy = piece.top; sy < piece.bottom; ++sy) {
      int n = 0;
      const unsigned char *row = source->GetSpan(piece.left, sy, n);
      if (!row) continue;
      for (int sx = piece.left; sx < piece.right; ++sx, row += 4) {
        const uint32_t add = Load(row);
        // Adding zero changes nothing, so the destination cursor is not moved and no destination
        // block is touched for it.
        if (!add) continue;
        // The cursor is set for each pixel because a piece within one source block can fall across
        // several destination blocks.
        MoveCursor(sx - ox, sy - oy);
        unsigned char *p = GetCurrentAddress();
        if (!p) continue;
        const uint32_t old = Load(p);
        // Each half is added as int and clamped separately, so a large X cannot carry into Y:
        // 10000 + 30000 is stored as 32767.
        Store(p, Pack(Saturate(UnpackX(old) + UnpackX(add)), Saturate(UnpackY(old) + UnpackY(add))));
      }
    }
  }
}

// Needs a locked image and moves the cursor. It stops at the first non-zero word, and returns 0
// when there is no address, so such a block is not reported as empty.
int QVDistortionOffscreen::IsBlockZero(int index, const UCRect &piece) {
  MoveCursor(piece.left, piece.top);
  const unsigned char *base = GetBaseAddress();
  if (!base) return 0;
  const UCRect b = GetBlockRect(index);
  const UCRect area = (piece.Width() == kBlockSize && piece.Height() == kBlockSize) ? b : (piece & b);
  const int rowBytes = GetBlockRowBytes();
  for (int y = area.top; y < area.bottom; ++y) {
    // Offsets count from the block's own corner, not from the piece's.
    const unsigned char *p = base + (y - b.top) * rowBytes + (area.left - b.left) * 4;
    for (int x = area.left; x < area.right; ++x, p += 4)
      if (Load(p)) return 0;
  }
  return 1;
}

void QVDistortionOffscreen::OptimizeBlock(tagRECT area) {
  const int index = GetBlockIndex(area.left, area.top);
  // A block without memory has nothing to release.
  if (index < 0 || !GetSwapBlock(index)) return;
  int clear = 0;
  {
    UCVOffscreenAutoLock lock(this, 0);
    const UCRect whole = GetBlockRect(index);
    // A block lying wholly inside the image is checked in full, whatever part of it area names.
    // One cut by the image edge is checked only where area and the image overlap, so its cells
    // beyond the edge do not count.
    const UCRect piece = (whole & GetRect()) == whole ? whole : (UCRect(area) & whole & GetRect());
    clear = IsBlockZero(index, piece);
  }
  // Runs after the inner scope has released the lock that the scan needed.
  if (clear) DestroyBlock(index);
}

void QVDistortionOffscreen::Optimize() {
  // Does nothing while someone holds a lock, since addresses into the blocks may be in use.
  if (GetLockCount() > 0 || !IsLoadImage()) return;
  UCTArray<tagRECT> pieces;
  GetBlockArea(GetRect(), pieces, 1);
  // Empty blocks are only noted during the scan and destroyed once the lock is gone.
  std::vector<int> empty;
  {
    UCVOffscreenAutoLock lock(this, 0);
    for (int i = 0; i < pieces.GetSize(); ++i) {
      const UCRect piece(pieces[i]);
      const int index = GetBlockIndexFast(piece.left, piece.top);
      if (GetSwapBlock(index) && IsBlockZero(index, piece)) empty.push_back(index);
    }
  }
  for (int index : empty) DestroyBlock(index);
}

// Returns 1 with the smallest rectangle around the non-zero words, or 0 with an empty one. Right
// and bottom are exclusive, so a single pixel at (300, 40) gives (300, 40, 301, 41).
int QVDistortionOffscreen::GetExtentRect(tagRECT &out, tagRECT *clip) {
  out = UCRect();
  tagRECT blocks;
  if (!GetExtentBlock(blocks)) return 0;
  const UCRect area = UCRect(blocks) & (clip ? UCRect(*clip) : UCRect(blocks));
  if (area.IsRectEmpty()) return 0;
  UCTArray<tagRECT> pieces;
  GetBlockArea(area, pieces, 1);
  // Starts inside out, so the first non-zero pixel sets all four sides and no piece passes the
  // containment test below before one is found.
  int left = area.right, top = area.bottom, right = area.left, bottom = area.top;
  UCVOffscreenAutoLock lock(this, 0);
  const int rowBytes = GetBlockRowBytes();
  for (int k = 0; k < pieces.GetSize(); ++k) {
    const UCRect piece(pieces[k]);
    const int index = GetBlockIndexFast(piece.left, piece.top);
    if (!GetSwapBlock(index)) continue;
    // Pixels inside what is already found cannot widen it.
    if (piece.left >= left && piece.right <= right && piece.top >= top && piece.bottom <= bottom) continue;
    MoveCursor(piece.left, piece.top);
    const unsigned char *base = GetBaseAddress();
    if (!base) continue;
    const UCRect b = GetBlockRect(index);
    for (int y = piece.top; y < piece.bottom; ++y) {
      const unsigned char *p = base + (y - b.top) * rowBytes + (piece.left - b.left) * 4;
      for (int x = piece.left; x < piece.right; ++x, p += 4) {
        if (!Load(p)) continue;
        left = std::min(left, x);
        right = std::max(right, x + 1);
        top = std::min(top, y);
        bottom = std::max(bottom, y + 1);
      }
    }
  }
  if (right <= left || bottom <= top) return 0;
  out = UCRect(left, top, right, bottom);
  return 1;
}

// Each target pixel is the average of an f x f box of source words. Source pixels outside the
// image read as 0 but still count in the divisor.
void QVDistortionOffscreen::Reduce(int dx, int dy, int dw, int dh, UCVOffscreen *source, int sx, int sy, int f) {
  UCVOffscreenAutoLock readLock(source, 0), writeLock(this, 1);
  const int area = f * f;
  for (int j = 0; j < dh; ++j) {
    const int ty = dy + j;
    if (ty < 0 || ty >= GetHeight()) continue;
    for (int i = 0; i < dw; ++i) {
      const int tx = dx + i;
      if (tx < 0 || tx >= GetWidth()) continue;
      const int x0 = sx + f * i, y0 = sy + f * j;
      if (!source->GetBlockExist(x0, y0) && !source->GetBlockExist(x0 + f - 1, y0 + f - 1)) continue;
      int sumX = 0, sumY = 0;
      for (int v = 0; v < f; ++v)
        for (int u = 0; u < f; ++u) {
          const uint32_t w = ReadWord(source, x0 + u, y0 + v);
          sumX += UnpackX(w);
          sumY += UnpackY(w);
        }
      // Tests the sums, not the averages. Zero sums keep the old target pixel, while X values 1,
      // 2, 0, 0 sum to 3 and store 3 / 4 = 0.
      if (!sumX && !sumY) continue;
      MoveCursor(tx, ty);
      // Integer division truncates toward zero, so -3 / 4 gives 0 and not -1.
      if (unsigned char *p = GetCurrentAddress()) Store(p, Pack(Saturate(sumX / area), Saturate(sumY / area)));
    }
  }
}

void QVDistortionOffscreen::ChangeResolutionHalf(int dx, int dy, int dw, int dh, UCVOffscreen *source, int sx, int sy,
                                                 int) {
  Reduce(dx, dy, dw, dh, source, sx, sy, 2);
}

void QVDistortionOffscreen::ChangeResolutionQuarter(int dx, int dy, int dw, int dh, UCVOffscreen *source, int sx,
                                                    int sy, int) {
  Reduce(dx, dy, dw, dh, source, sx, sy, 4);
}

void QVDistortionOffscreen::ChangeResolutionOctantal(int dx, int dy, int dw, int dh, UCVOffscreen *source, int sx,
                                                     int sy, int) {
  Reduce(dx, dy, dw, dh, source, sx, sy, 8);
}

// Sizes round up so that a partial last box still yields a pixel: a width of 5 gives 3. Targets
// outside this map are skipped by Reduce.
void QVDistortionOffscreen::ChangeResolutionHalfAll(UCVOffscreen *source) {
  Reduce(0, 0, (source->GetWidth() + 1) / 2, (source->GetHeight() + 1) / 2, source, 0, 0, 2);
}

void QVDistortionOffscreen::ChangeResolutionQuarterAll(UCVOffscreen *source) {
  Reduce(0, 0, (source->GetWidth() + 3) / 4, (source->GetHeight() + 3) / 4, source, 0, 0, 4);
}

void QVDistortionOffscreen::ChangeResolutionOctantalAll(UCVOffscreen *source) {
  Reduce(0, 0, (source->GetWidth() + 7) / 8, (source->GetHeight() + 7) / 8, source, 0, 0, 8);
}

void QVDistortionOffscreen::ChangeResolutionLow(int dx, int dy, int dw, int dh, UCVOffscreen *source, int sx, int sy,
                                                int sw, int sh, int) {
  if (dw <= 0 || dh <= 0) return;
  UCVOffscreenAutoLock readLock(source, 0), writeLock(this, 1);
  for (int j = 0; j < dh; ++j) {
    const int v = dy + j;
    if (v < 0 || v >= GetHeight()) continue;
    // Integer bounds split the source without gaps or overlaps: 5 rows onto 2 give 0..2 and 2..5.
    const int r0 = sy + j * sh / dh, r1 = sy + (j + 1) * sh / dh;
    for (int i = 0; i < dw; ++i) {
      const int u = dx + i;
      if (u < 0 || u >= GetWidth()) continue;
      const int c0 = sx + i * sw / dw, c1 = sx + (i + 1) * sw / dw;
      // The corner pixel is counted here, so the divisor is never zero.
      int count = 1;
      uint32_t w = ReadWord(source, c0, r0);
      int sumX = UnpackX(w), sumY = UnpackY(w);
      auto add = [&](int c, int r) {
        const uint32_t a = ReadWord(source, c, r);
        sumX += UnpackX(a);
        sumY += UnpackY(a);
        ++count;
      };
      if (sw > dw && c1 <= sw)
        for (int c = c0 + 1; c < c1; ++c) add(c, r0);
      if (sh > dh && r1 <= sh && r1 - r0 > 1)
        for (int r = r0 + 1; r < r1; ++r) {
          if (c1 <= sw) {
            for (int c = c0; c < c1; ++c) add(c, r);
          } else {
            add(c0, r);
          }
        }
      sumX /= count;
      sumY /= count;
      // Unlike in Reduce, this tests the averages after division, so a sum of 3 over 4 pixels
      // keeps the old target pixel.
      if (!sumX && !sumY) continue;
      MoveCursor(u, v);
      if (unsigned char *p = GetCurrentAddress()) Store(p, Pack(Saturate(sumX), Saturate(sumY)));
    }
  }
}

// Adds the words under the weight tables, scales once by factor and returns the result as a colour
// value. The image must already be locked, and the cursor moves.
void QVDistortionOffscreen::CalcPixelValue(const _UCRESOLUTIONTABLE *column, const _UCRESOLUTIONTABLE *row, int left,
                                           int top, double factor, uint32_t &result) {
  double sumX = 0, sumY = 0;
  for (int i = 0; i <= row->span; ++i) {
    const int y = top + row->first + i;
    if (y < 0) continue;
    if (y >= GetHeight()) break;
    // Each table covers span + 1 pixels, with full weight between the two ends; with a span of 0
    // the first weight applies. In one row of weight 1, X values 4, 8, 8 weighted 0.5, 1, 0.25 sum
    // to 12, and a factor of 0.5 makes that 6.
    const double wy = i == 0 ? row->firstWeight : (i == row->span ? row->lastWeight : 1.0);
    for (int k = 0; k <= column->span; ++k) {
      const int x = left + column->first + k;
      if (x < 0) continue;
      if (x >= GetWidth()) break;
      const double wx = k == 0 ? column->firstWeight : (k == column->span ? column->lastWeight : 1.0);
      const uint32_t w = ReadWord(this, x, y);
      sumX += UnpackX(w) * wx * wy;
      sumY += UnpackY(w) * wx * wy;
    }
  }
  const int16_t x = Saturate(ulDouble2Int(sumX * factor)), y = Saturate(ulDouble2Int(sumY * factor));
  result = WordToColour(Pack(x, y));
}
