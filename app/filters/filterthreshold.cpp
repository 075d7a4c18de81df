/*
 * Turns a layer black and white by a fixed level, a 16 x 16 ordered dither or error diffusion,
 * reading the backup image and writing the layer. The first two run block by block and look each
 * pixel up in a 256-byte table; they differ only in which table a position gets. Diffusion gathers
 * bands of 16 rows into a buffer, diffuses them and scatters them back. Start takes the selection,
 * locks the images and counts the steps, Step does one block or band, and Finish releases the
 * locks.
 */
#include "app/filters/filterthreshold.h"

#include <algorithm>
#include <cstring>
#include <mutex>

#include "app/filters/filterraster.h"
#include "app/view/selectarea.h"
#include "app/windows/pagedochandler.h"
#include "common/image/ucvoffscreen.h"
#include "common/resource/ucstringresource.h"
#include "common/string/ucstring.h"
#include "common/thread/ucabort.h"
#include "core/layers/qvlayer.h"

namespace {
constexpr int kTitle = 5362;
constexpr int kNoLayer = 3;
constexpr int kBlock = UCVOffscreen::kBlockSize;
constexpr int kBandRows = 16;

// One ready 256-byte table for each of the 256 matrix cells, 64 KB in all, so that dithering costs
// one lookup per value like a plain threshold.
struct DitherTables {
  unsigned char cells[16][16][256];
};

const DitherTables &ditherTables() {
  static DitherTables tables;
  static std::once_flag once;
  std::call_once(once, [] {
    unsigned char matrix[256];
    MakeBayerMatrix(16, matrix);
    for (int r = 0; r < 16; ++r)
      for (int c = 0; c < 16; ++c) {
        // Matrix values 0 to 255 become limits 1 to 255: 0 gives 1, 128 gives 128 and 255 gives
        // 255. An input of 0 or 255 therefore comes out unchanged in every cell, and empty or full
        // areas get no pattern.
        const int edge = matrix[r * 16 + c] * 254 / 255 + 1;
        for (int i = 0; i < 256; ++i) tables.cells[r][c][i] = i < edge ? 0 : 255;
      }
  });
  return tables;
}

// The weights add up to 65536, so the shift by 16 returns a grey of equal channels unchanged and
// white stays 255. The bytes lie blue, green, red.
inline int luminance(const unsigned char *bgr) { return (bgr[2] * 19595 + bgr[1] * 38470 + bgr[0] * 7471) >> 16; }

// a moved toward t by the coverage m of 1..254.
inline unsigned char toward(int a, int t, int m, const int32_t *div255) {
  // The product is negative when t is below a, so the table is indexed on both sides of its
  // pointer. With a = 255, t = 0 and m = 64 the index is -16320 and the result 255 - 64 = 191.
  return static_cast<unsigned char>(a + div255[(t - a) * m]);
}

// The full rule for one pixel of bytes bytes; T is the pixel's table.
template <int bytes>
inline void convert(unsigned char *d, const unsigned char *s, const unsigned char *T) {
  // Alpha goes through the table first and decides: if it comes out 0 the colour becomes 255
  // whatever it was. With a limit of 128 the pair {100, 30} becomes {0, 255} and {200, 30} becomes
  // {255, 0}.
  if constexpr (bytes == 1) {
    d[0] = T[s[0]];
  } else if constexpr (bytes == 2) {
    d[0] = T[s[0]];
    d[1] = d[0] ? T[s[1]] : 255;
  } else if constexpr (bytes == 3) {
    d[0] = d[1] = d[2] = T[luminance(s)] ? 255 : 0;
  } else {
    const unsigned char alpha = T[s[3]];
    d[3] = alpha;
    d[0] = d[1] = d[2] = alpha ? T[luminance(s)] : 255;
  }
}

// For partly selected pixels. Each value is mixed from the source and the converted source, not
// from what the destination holds, so converting a block again does not add up.
template <int bytes>
inline void blend(unsigned char *d, const unsigned char *s, const unsigned char *T, int m, const int32_t *div255) {
  if constexpr (bytes == 1) {
    d[0] = toward(s[0], T[s[0]], m, div255);
  } else if constexpr (bytes == 2) {
    d[0] = toward(s[0], T[s[0]], m, div255);
    d[1] = d[0] ? toward(s[1], T[s[1]], m, div255) : 255;
  } else if constexpr (bytes == 4) {
    d[3] = toward(s[3], T[s[3]], m, div255);
    if (!d[3]) {
      d[0] = d[1] = d[2] = 255;
      return;
    }
    const unsigned char t = T[luminance(s)];
    for (int k = 0; k < 3; ++k) d[k] = toward(s[k], t, m, div255);
  }
}

// The table of the pixel at layer position (x, y).
struct FixedTable {
  const unsigned char *table;
  const unsigned char *operator()(int, int) const { return table; }
};
struct DitherTable {
  const DitherTables &tables = ditherTables();
  const unsigned char *operator()(int x, int y) const { return tables.cells[y & 15][x & 15]; }
};

// r must lie in one block, because each row's address is fetched once and then walked. Where the
// mask is 0 the destination is left alone.
template <int bytes, class Table>
void convertRows(const UCRect &r, UCVOffscreen *destination, UCVOffscreen *source, UCVOffscreen *mask,
                 const Table &tableAt) {
  const int32_t *div255 = ProductDiv255Table();
  const int maskBits = mask ? mask->GetBitCount() : 0;
  // Mask bytes are read in groups: eight pixels of a 1-bit mask, four of an 8-bit one.
  const int group = maskBits == 1 ? 8 : 4;
  const int blockLeft = r.left - r.left % kBlock;
  // With a mask the row starts at a group edge, because a 1-bit mask is addressed by whole bytes.
  // For r.left = 13 it starts at 8, and the highest bit of the first mask byte is then x = 8.
  const int left = mask ? std::max(blockLeft, r.left - (r.left - blockLeft) % group) : r.left;
  for (int y = r.top; y < r.bottom; ++y) {
    source->MoveCursor(left, y);
    destination->MoveCursor(left, y);
    const unsigned char *s = source->GetCurrentAddress();
    unsigned char *d = destination->GetCurrentAddress();
    if (!s || !d) continue;
    if (!mask) {
      for (int x = left; x < r.right; ++x, s += bytes, d += bytes) convert<bytes>(d, s, tableAt(x, y));
      continue;
    }
    mask->MoveCursor(left, y);
    const unsigned char *m = mask->GetCurrentAddress();
    if (!m) continue;
    for (int x = left; x < r.right; x += group) {
      const int n = std::min(group, r.right - x);
      const unsigned char *gs = s + (x - left) * bytes;
      unsigned char *gd = d + (x - left) * bytes;
      if (maskBits == 1) {
        const unsigned char bitsHere = m[(x - left) / 8];
        if (bitsHere == 0) continue;
        for (int k = 0; k < n; ++k)
          if (bitsHere == 0xFF || (bitsHere >> (7 - k)) & 1) convert<bytes>(gd + k * bytes, gs + k * bytes, tableAt(x + k, y));
        continue;
      }
      const unsigned char *gm = m + (x - left);
      // Only n bytes are copied, so a short group at the right end reads nothing past it. The
      // other bytes stay 0, which keeps such a group from passing for a fully selected four.
      uint32_t four = 0;
      std::memcpy(&four, gm, size_t(n));
      if (four == 0) continue;
      if (n == 4 && four == 0xFFFFFFFFu) {
        for (int k = 0; k < 4; ++k) convert<bytes>(gd + k * bytes, gs + k * bytes, tableAt(x + k, y));
        continue;
      }
      for (int k = 0; k < n; ++k) {
        const int coverage = gm[k];
        if (coverage == 255)
          convert<bytes>(gd + k * bytes, gs + k * bytes, tableAt(x + k, y));
        else if (coverage)
          blend<bytes>(gd + k * bytes, gs + k * bytes, tableAt(x + k, y), coverage, div255);
      }
    }
  }
}

// Returns 0 when there is nothing to work on and 1 to have the area marked dirty. Unequal depths,
// or a mask of neither 1 nor 8 bits, give 1 with the pixels unchanged.
template <class Table>
int convertBlock(const UCRect &block, UCVOffscreen *destination, UCVOffscreen *source, UCVOffscreen *mask,
                 const UCRect &work, const Table &tableAt) {
  if (!destination) return 0;
  if (!MoveToBlock(destination, source, mask, UCPoint(block.left, block.top))) return 0;
  const UCRect r = block & work;
  if (r.IsRectEmpty()) return 0;
  const int bits = destination->GetBitCount();
  if (source->GetBitCount() != bits) return 1;
  if (mask && mask->GetBitCount() != 1 && mask->GetBitCount() != 8) return 1;
  InitProductDiv255();
  switch (bits) {
    case 8: convertRows<1>(r, destination, source, mask, tableAt); break;
    case 16: convertRows<2>(r, destination, source, mask, tableAt); break;
    case 24:
      if (!mask) convertRows<3>(r, destination, source, nullptr, tableAt);
      break;
    case 32: convertRows<4>(r, destination, source, mask, tableAt); break;
    default: break;
  }
  return 1;
}

// Calls f(x, width, address or null) for the pieces of row y from x0 to x1 that lie in one block each.
template <class F>
void eachBlockPiece(UCVOffscreen *image, int y, int x0, int x1, F &&f) {
  // Each piece ends at the next block edge: with 256-pixel blocks, x from 200 to 300 gives pieces
  // of 56 and 44. For a block that does not exist, f gets null and has to supply the empty value.
  for (int x = x0; x < x1;) {
    const int end = std::min(x1, x - x % kBlock + kBlock);
    const unsigned char *p = nullptr;
    if (image->GetBlockExist(x, y)) {
      image->MoveCursor(x, y);
      p = image->GetCurrentAddress();
    }
    f(x, end - x, p);
    x = end;
  }
}
}  // namespace

// n must be a power of two up to 16, so that the values 0 to n * n - 1 fit a byte. For n = 2 the
// rows are 0 2 and 3 1; for n = 4 the first row is 0 8 2 10.
void MakeBayerMatrix(int n, unsigned char *out) {
  // Each doubling puts the smaller matrix four times over, offset in the 0, 2 / 3, 1 order.
  std::vector<int> m{0};
  for (int size = 1; size < n; size *= 2) {
    std::vector<int> next(size_t(4 * size * size));
    const int offsets[2][2] = {{0, 2}, {3, 1}};
    for (int qy = 0; qy < 2; ++qy)
      for (int qx = 0; qx < 2; ++qx)
        for (int y = 0; y < size; ++y)
          for (int x = 0; x < size; ++x)
            next[size_t((qy * size + y) * 2 * size + qx * size + x)] = 4 * m[size_t(y * size + x)] + offsets[qy][qx];
    m.swap(next);
  }
  for (int i = 0; i < n * n; ++i) out[i] = static_cast<unsigned char>(m[size_t(i)]);
}

// Row and column wrap every 16. The table is one of those DitherBlock uses and must not be freed.
const unsigned char *DitherCell(int row, int column) { return ditherTables().cells[row & 15][column & 15]; }

CFilterThresholdSmartDraw::CFilterThresholdSmartDraw() { table.Create(1); }

// Finish comes first because the mask has to be unlocked before it is deleted. A mask that is not
// owned is left alone.
CFilterThresholdSmartDraw::~CFilterThresholdSmartDraw() {
  Finish();
  if (maskOwned && selectionMask) UCVOffscreen::DeleteOffscreen(selectionMask);
}

int CFilterThresholdSmartDraw::ThresholdBlock(const UCRect &block, UCVOffscreen *destination, UCVOffscreen *source,
                                              UCVOffscreen *mask, const UCRect &work, const unsigned char *t) {
  return convertBlock(block, destination, source, mask, work, FixedTable{t});
}

int CFilterThresholdSmartDraw::DitherBlock(const UCRect &block, UCVOffscreen *destination, UCVOffscreen *source,
                                           UCVOffscreen *mask, const UCRect &work) {
  return convertBlock(block, destination, source, mask, work, DitherTable{});
}

void CFilterThresholdSmartDraw::BuildTable() {
  unsigned char *t = table.Get32BitTable();
  for (int i = 0; i < 256; ++i) t[i] = i < level ? 0 : 255;
}

// DiffuseRow rotates the three row pointers, so a fresh pass needs them put back in order as well
// as the sums cleared. They point into errorRows and must be set again after it is resized.
void CFilterThresholdSmartDraw::ClearErrors() {
  std::fill(errorRows.begin(), errorRows.end(), 0);
  const size_t row = errorRows.size() / 3;
  errorCurrent = errorRows.data();
  errorNext = errorCurrent + row;
  errorAfter = errorNext + row;
}

// Bands are widened to whole blocks across and to multiples of 16 rows: work rows 20 to 50 give
// bands from 16 to 64, three steps. Depths with alpha keep two bytes per pixel, alpha and grey.
void CFilterThresholdSmartDraw::SetupBands(UCVOffscreen *source, UCVOffscreen *mask, const UCRect &work) {
  workRect = work;
  mode = 2;
  bandLeft = work.left - work.left % kBlock;
  bandRight = (work.right + kBlock - 1) / kBlock * kBlock;
  bandTop = work.top - work.top % kBandRows;
  bandBottom = (work.bottom + kBandRows - 1) / kBandRows * kBandRows;
  const int bits = source ? source->GetBitCount() : 8;
  const int pairs = bits == 16 || bits == 32;
  bandStride = (bandRight - bandLeft) * (pairs ? 2 : 1);
  bandBuffer.assign(size_t(bandStride) * kBandRows, 0);
  maskStride = mask ? (mask->GetBitCount() * (bandRight - bandLeft) / 8) / 4 * 4 : 0;
  maskBuffer.assign(size_t(maskStride) * kBandRows, 0);
  // Two spare cells at each end take the error that the first and last pixels throw past the edge,
  // so DiffuseRow needs no range checks. Alpha and grey each have their own cells.
  errorRowLength = std::max(0, work.Width()) + 4;
  errorRowBytes = errorRowLength * (pairs ? 8 : 4);
  errorRows.assign(size_t(errorRowBytes / 4) * 3, 0);
  ClearErrors();
  stepCount = 0;
  stepTotal = (bandBottom - bandTop) / kBandRows;
}

// Lets a caller drive diffusion on images of its own, without Start and Step; SetupBands must come
// first. The source precedes the destination here but follows it in DiffuseBand.
int CFilterThresholdSmartDraw::StepBand(UCVOffscreen *source, UCVOffscreen *destination, UCVOffscreen *mask) {
  if (stepCount >= stepTotal) return 0;
  const UCRect band(bandLeft, bandTop + kBandRows * stepCount, bandRight, bandTop + kBandRows * (stepCount + 1));
  DiffuseBand(band, destination, source, mask, workRect);
  AddDirtyRect(band & workRect);
  ++stepCount;
  return stepCount < stepTotal ? FILTER_MORE : FILTER_DONE;
}

// Row y lands at y - top even when the work area starts inside the band. 24-bit pixels are turned
// into ink, 255 minus brightness, which ScatterBand turns back. A missing block gives no ink, or
// zero alpha over white.
void CFilterThresholdSmartDraw::GatherBand(const UCRect &rows, UCVOffscreen *source, UCVOffscreen *mask, int top) {
  const int bits = source->GetBitCount();
  for (int y = rows.top; y < rows.bottom; ++y) {
    unsigned char *row = bandBuffer.data() + size_t(y - top) * size_t(bandStride);
    eachBlockPiece(source, y, rows.left, rows.right, [&](int x, int n, const unsigned char *p) {
      const int at = x - bandLeft;
      switch (bits) {
        case 8:
          if (p)
            std::memcpy(row + at, p, size_t(n));
          else
            std::memset(row + at, 0, size_t(n));
          break;
        case 16:
          for (int k = 0; k < n; ++k) {
            row[2 * (at + k)] = p ? p[2 * k] : 0;
            row[2 * (at + k) + 1] = p ? p[2 * k + 1] : 255;
          }
          break;
        case 24:
          // A missing block is white paper: no ink to diffuse.
          for (int k = 0; k < n; ++k) row[at + k] = p ? static_cast<unsigned char>(255 - luminance(p + 3 * k)) : 0;
          break;
        default:
          for (int k = 0; k < n; ++k) {
            row[2 * (at + k)] = p ? p[4 * k + 3] : 0;
            row[2 * (at + k) + 1] = p ? static_cast<unsigned char>(luminance(p + 4 * k)) : 255;
          }
      }
    });
    if (!mask) continue;
    const int maskBits = mask->GetBitCount();
    unsigned char *m = maskBuffer.data() + size_t(y - top) * size_t(maskStride);
    // The mask is read from the band's left edge, a block edge, so at 1 bit each piece starts on a
    // byte. A missing mask block counts as unselected.
    eachBlockPiece(mask, y, bandLeft, bandRight, [&](int x, int n, const unsigned char *p) {
      const size_t at = size_t(maskBits * (x - bandLeft) / 8), count = size_t(maskBits * n / 8);
      if (at + count > size_t(maskStride)) return;
      if (p)
        std::memcpy(m + at, p, count);
      else
        std::memset(m + at, 0, count);
    });
  }
}

// Spreads each pixel's error over two pixels to its right and five in each of the next two rows,
// with weights that add up to 48. Unselected pixels take part too; the mask counts only in
// ScatterBand.
void CFilterThresholdSmartDraw::DiffuseRow(unsigned char *row, int channels) {
  const int width = workRect.Width(), first = workRect.left - bandLeft;
  for (int c = 0; c < channels; ++c) {
    int32_t *cur = errorCurrent + c * errorRowLength, *next = errorNext + c * errorRowLength,
            *after = errorAfter + c * errorRowLength;
    for (int i = 0; i < width; ++i) {
      unsigned char &s = row[(first + i) * channels + c];
      const int e = 2 + i;
      // The sums are kept multiplied by their weights and divided only here, so little is lost to
      // rounding. A flat 100 gives 100, 114, 127 and 130 along the first row: the first three come
      // out 0 and the fourth 255.
      const int v = s + cur[e] / 48;
      const int o = v < 128 ? 0 : 255;
      const int d = v - o;
      cur[e + 1] += 7 * d;
      cur[e + 2] += 5 * d;
      next[e - 2] += 3 * d, next[e - 1] += 5 * d, next[e] += 7 * d, next[e + 1] += 5 * d, next[e + 2] += 3 * d;
      after[e - 2] += d, after[e - 1] += 3 * d, after[e] += 5 * d, after[e + 1] += 3 * d, after[e + 2] += d;
      s = static_cast<unsigned char>(o);
    }
  }
  // Grey under a transparent result is paper; its error came from its own output above.
  if (channels == 2)
    for (int i = 0; i < width; ++i) {
      unsigned char *p = row + (first + i) * 2;
      if (!p[0]) p[1] = 255;
    }
  // The two rows below move up and the used one, once cleared, becomes the farthest. Rows must
  // therefore come one after another from the top, none of them twice.
  int32_t *old = errorCurrent;
  errorCurrent = errorNext;
  errorNext = errorAfter;
  std::fill(old, old + errorRowBytes / 4, 0);
  errorAfter = old;
}

void CFilterThresholdSmartDraw::ScatterBand(const UCRect &rows, UCVOffscreen *destination, UCVOffscreen *mask,
                                            int sourceBits, int top) {
  const int bits = destination->GetBitCount();
  if (bits != sourceBits) return;
  const int bytes = bits / 8, maskBits = mask ? mask->GetBitCount() : 0;
  const int32_t *div255 = ProductDiv255Table();
  for (int y = rows.top; y < rows.bottom; ++y) {
    const unsigned char *row = bandBuffer.data() + size_t(y - top) * size_t(bandStride);
    const unsigned char *m = mask ? maskBuffer.data() + size_t(y - top) * size_t(maskStride) : nullptr;
    for (int x = rows.left; x < rows.right;) {
      const int end = std::min(rows.right, x - x % kBlock + kBlock);
      destination->MoveCursor(x, y);
      unsigned char *d = destination->GetCurrentAddress();
      // Bytes and pairs go back as they are.
      if (d && !m && (bits == 8 || bits == 16)) {
        std::memcpy(d, row + (x - bandLeft) * bytes, size_t((end - x) * bytes));
        x = end;
        continue;
      }
      for (; d && x < end; ++x, d += bytes) {
        const int at = x - bandLeft;
        int coverage = 255;
        if (m) {
          // A mask bit becomes a coverage of 0 or 255, so both mask depths share the code below.
          // Pixel 10 is bit 5 of byte 1.
          coverage = maskBits == 1 ? ((m[at >> 3] >> (7 - (at & 7))) & 1) * 255 : m[at];
          if (!coverage) continue;
        }
        unsigned char out[4];
        switch (bits) {
          case 8: out[0] = row[at]; break;
          case 16: out[0] = row[2 * at], out[1] = row[2 * at + 1]; break;
          case 24: out[0] = out[1] = out[2] = static_cast<unsigned char>(255 - row[at]); break;
          default: {
            const unsigned char alpha = row[2 * at];
            out[3] = alpha;
            out[0] = out[1] = out[2] = alpha ? row[2 * at + 1] : 255;
          }
        }
        if (coverage == 255) {
          std::memcpy(d, out, size_t(bytes));
          continue;
        }
        // The alpha leads: a blended alpha of 0 leaves paper under it.
        const int alphaAt = bits == 16 ? 0 : bits == 32 ? 3 : -1;
        if (alphaAt >= 0) d[alphaAt] = toward(d[alphaAt], out[alphaAt], coverage, div255);
        for (int k = 0; k < bytes; ++k) {
          if (k == alphaAt) continue;
          d[k] = alphaAt >= 0 && !d[alphaAt] ? 255 : toward(d[k], out[k], coverage, div255);
        }
      }
      x = end;
    }
  }
}

// Error rows carry over from call to call, so bands must come in order from the top, after
// SetupBands has sized the buffers. A mask of another depth is ignored and the band converted in
// full, unlike in convertBlock.
int CFilterThresholdSmartDraw::DiffuseBand(const UCRect &band, UCVOffscreen *destination, UCVOffscreen *source,
                                           UCVOffscreen *mask, const UCRect &work) {
  const UCRect rows = band & work;
  if (rows.IsRectEmpty() || !source || !destination) return 1;
  const int bits = source->GetBitCount();
  if (bits != 8 && bits != 16 && bits != 24 && bits != 32) return 1;
  if (mask && mask->GetBitCount() != 1 && mask->GetBitCount() != 8) mask = nullptr;
  InitProductDiv255();
  GatherBand(rows, source, mask, band.top);
  const int channels = bits == 16 || bits == 32 ? 2 : 1;
  for (int y = rows.top; y < rows.bottom; ++y) {
    unsigned char *row = bandBuffer.data() + size_t(y - band.top) * size_t(bandStride);
    DiffuseRow(row, channels);
  }
  ScatterBand(rows, destination, mask, bits, band.top);
  return 1;
}

int CFilterThresholdSmartDraw::Start() {
  QVLayer *layer = GetCurrentLayer();
  UCVOffscreen *image = layer ? layer->GetOffscreenImage() : nullptr;
  UCVOffscreen *source = GetBackupImage();
  if (!image || !source) return kNoLayer;
  if (firstStart) {
    firstStart = 0;
    TakeSelection(*this, layer, workRect, selectionMask, maskOwned, 0);
    InitProductDiv255();
  }
  workRect = workRect & image->GetRect();
  if (mode == 0) BuildTable();
  if (mode == 2) {
    // The buffers are set up once and reused, but the errors are cleared at each start, as
    // leftovers of an earlier pass would change the first rows.
    if (errorRows.empty()) SetupBands(source, selectionMask, workRect);
    ClearErrors();
  }
  stepCount = 0;
  if (mode == 2) {
    stepTotal = (bandBottom - bandTop) / kBandRows;
  } else {
    blockList.SetSize(0);
    image->GetBlockArea(workRect, blockList, 1);
    stepTotal = blockList.GetSize();
  }
  layerLock.Lock(image, 1);
  sourceLock.Lock(source, 0);
  if (selectionMask) maskLock.Lock(selectionMask, 0);
  UCString caption;
  ucGetStringResource()->LoadStringA(caption, kTitle);
  caption += "...";
  progress.Create(stepTotal, caption.GetStr());
  return FILTER_DONE;
}

int CFilterThresholdSmartDraw::Step(int checkAbort) {
  // Tested before the abort check, so a finished run, or one with no steps, reports done even if
  // the user cancels.
  if (stepCount >= stepTotal) return FILTER_DONE;
  if (checkAbort && UCAbort(0).CheckAbort()) return FILTER_ABORTED;
  QVLayer *layer = GetCurrentLayer();
  UCVOffscreen *image = layer ? layer->GetOffscreenImage() : nullptr;
  UCVOffscreen *source = GetBackupImage();
  if (!image || !source) return kNoLayer;
  if (mode == 2) {
    const UCRect band(bandLeft, bandTop + kBandRows * stepCount, bandRight, bandTop + kBandRows * (stepCount + 1));
    DiffuseBand(band, image, source, selectionMask, workRect);
    AddDirtyRect(band & workRect);
  } else {
    const UCRect block(blockList[stepCount]);
    const int worked = mode == 0
                           ? ThresholdBlock(block, image, source, selectionMask, workRect, table.Get32BitTable())
                           : DitherBlock(block, image, source, selectionMask, workRect);
    if (worked) AddDirtyRect(block & workRect);
  }
  progress.Step();
  ++stepCount;
  return stepCount < stepTotal ? FILTER_MORE : FILTER_DONE;
}

// The mask, table and buffers are kept, so Start can follow again. The destructor calls this too,
// so it has to bear being run twice.
int CFilterThresholdSmartDraw::Finish() {
  layerLock.Unlock();
  sourceLock.Unlock();
  maskLock.Unlock();
  progress.Destroy();
  return 0;
}

void CFilterThresholdSmartDraw::RecordUndo() { RecordLayerUndo(kTitle); }
