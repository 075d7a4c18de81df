/*
 * Reads, writes and combines selection masks of 1 or 8 bits a pixel held in blocks. Copying,
 * intersecting, growing, combining and colour matching share one path: readSelectMask unpacks a
 * rectangle into a flat buffer of one byte a pixel, the arithmetic runs there, and writeSelectMask
 * packs the result back. Inverting and the full test skip the buffer and work on block rows
 * through forEachRow. A buffer is indexed from the corner of the rectangle passed in, so a read
 * and its matching write must use the same rectangle. Nothing is kept between calls.
 */
#include "app/view/selectmaskops.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "app/view/selectarea.h"
#include "common/image/ucvoffscreenlock.h"
#include "common/image/ucvoffscreenrow.h"
#include "common/thread/ucabort.h"
#include "core/layers/qvlayer.h"

namespace {

// Must be a power of two, since kBlock - 1 serves as an alignment mask, and a multiple of 64 for
// the word loop in invertSelectMask.
constexpr int kBlock = UCVOffscreen::kBlockSize;

// A mask byte as eight values of 0 or 255, leftmost pixel first in memory.
struct SpreadTable {
  uint64_t v[256];
  constexpr SpreadTable() : v() {
    for (int b = 0; b < 256; ++b) {
      // Bit 0x80 lands in the lowest byte, which little-endian memory puts first: 0xA0 becomes
      // 0x0000000000FF00FF, stored as 255, 0, 255 and five zeros.
      uint64_t x = 0;
      for (int k = 0; k < 8; ++k)
        if (b & (0x80 >> k)) x |= uint64_t{0xFF} << (8 * k);
      v[b] = x;
    }
  }
  uint64_t operator[](int b) const { return v[b]; }
};
constexpr SpreadTable kSpread;

// The index counts from the top bit of p[0] and may run past 7: bit 10 is the 0x20 bit of p[1].
inline bool bitAt(const unsigned char *p, int bit) { return (p[bit >> 3] & (0x80 >> (bit & 7))) != 0; }
inline void putBit(unsigned char *p, int bit, bool on) {
  if (on)
    p[bit >> 3] |= static_cast<unsigned char>(0x80 >> (bit & 7));
  else
    p[bit >> 3] &= static_cast<unsigned char>(~(0x80 >> (bit & 7)));
}

// Calls f(piece, row pointer at piece.left, y) for every row of every block piece of r; the pointer is
// null for a missing block under a read lock.
template <class F>
void forEachRow(UCVOffscreen *img, const UCRect &r, F f) {
  UCBlockGetter blocks(img, r, 1);
  UCRect piece;
  while (blocks.GetNextBlock(piece)) {
    if (piece.IsRectEmpty()) continue;
    // Asked once, before the first GetSpan: under a write lock that call can bring the block into
    // being, and later rows would then no longer count as missing.
    const bool exists = img->GetBlockExist(piece.left, piece.top) != 0;
    for (int y = piece.top; y < piece.bottom; ++y) {
      int n = 0;
      unsigned char *p = img->GetSpan(piece.left, y, n);
      // A false from f ends the rows of this piece only; the following pieces are still visited.
      if (!f(piece, p, y, exists)) break;
    }
  }
}

}  // namespace

int selectMaskValue(UCVOffscreen *img, int x, int y) {
  int n = 0;
  const unsigned char *p = img->GetSpan(x, y, n);
  if (!p || n <= 0) return 0;
  if (img->GetBitCount() == 1) return bitAt(p, x & 7) ? 255 : 0;
  return *p;
}

void readSelectMask(UCVOffscreen *img, const UCRect &area, std::vector<uint8_t> &out) {
  const UCRect r = area & img->GetRect();
  const int w = area.Width();
  // Sized by the unclipped area, so pixels beyond the image and in missing blocks stay 0 and
  // callers can index from area's own corner.
  out.assign(static_cast<size_t>(std::max(0, w)) * std::max(0, area.Height()), 0);
  if (r.IsRectEmpty()) return;
  UCVOffscreenAutoLock lock(img, 0);
  const bool one = img->GetBitCount() == 1;
  forEachRow(img, r, [&](const UCRect &piece, unsigned char *p, int y, bool) {
    if (!p) return true;
    uint8_t *row = &out[static_cast<size_t>(y - area.top) * w + (piece.left - area.left)];
    const int pw = piece.Width();
    if (!one) {
      std::memcpy(row, p, pw);
    } else {
      // The span pointer is the byte holding piece.left, so bits count from b0. With left 13 and
      // width 20, b0 is 5: three single pixels reach the byte edge, two whole bytes give sixteen,
      // and one pixel is left for the last loop.
      const int b0 = piece.left & 7;
      int i = 0;
      for (; i < pw && ((b0 + i) & 7); ++i) row[i] = bitAt(p, b0 + i) ? 255 : 0;
      // Whole bytes: eight values at a time.
      for (; i + 8 <= pw; i += 8) {
        const uint64_t v = kSpread[p[(b0 + i) >> 3]];
        std::memcpy(row + i, &v, 8);
      }
      for (; i < pw; ++i) row[i] = bitAt(p, b0 + i) ? 255 : 0;
    }
    return true;
  });
}

void writeSelectMask(UCVOffscreen *img, const UCRect &area, const std::vector<uint8_t> &values) {
  const UCRect r = area & img->GetRect();
  if (r.IsRectEmpty()) return;
  const int w = area.Width();
  UCVOffscreenAutoLock lock(img, 1);
  const bool one = img->GetBitCount() == 1;
  UCBlockGetter blocks(img, r, 1);
  UCRect piece;
  while (blocks.GetNextBlock(piece)) {
    if (piece.IsRectEmpty()) continue;
    const int pw = piece.Width();
    auto rowOf = [&](int y) { return &values[static_cast<size_t>(y - area.top) * w + (piece.left - area.left)]; };
    if (!img->GetBlockExist(piece.left, piece.top)) {
      // GetSpan under the write lock would create the block, so a missing one is looked through
      // first and skipped when it would receive nothing but zeros.
      bool any = false;
      for (int y = piece.top; y < piece.bottom && !any; ++y) {
        const uint8_t *row = rowOf(y);
        any = std::any_of(row, row + pw, [](uint8_t v) { return v != 0; });
      }
      if (!any) continue;
    }
    for (int y = piece.top; y < piece.bottom; ++y) {
      int n = 0;
      unsigned char *p = img->GetSpan(piece.left, y, n);
      if (!p) continue;
      const uint8_t *row = rowOf(y);
      if (!one) {
        std::memcpy(p, row, pw);
      } else {
        const int b0 = piece.left & 7;
        int i = 0;
        // The cut at 128 equals testing a value's top bit, which keeps these edge pixels in step
        // with the packed bytes below.
        for (; i < pw && ((b0 + i) & 7); ++i) putBit(p, b0 + i, row[i] >= 128);
        // Eight values into one byte: each value's top bit, gathered with the leftmost first.
        for (; i + 8 <= pw; i += 8) {
          uint64_t x;
          std::memcpy(&x, row + i, 8);
          // The product moves the flag of byte j to bit 63 - j, and no two partial products share
          // a bit, so no carry disturbs the result. Values 255, 0, 255 and five zeros give 0xA0,
          // the reverse of kSpread.
          p[(b0 + i) >> 3] = static_cast<unsigned char>((((x >> 7) & 0x0101010101010101ull) * 0x8040201008040201ull) >> 56);
        }
        for (; i < pw; ++i) putBit(p, b0 + i, row[i] >= 128);
      }
    }
  }
}

void copySelectMask(UCVOffscreen *dst, UCVOffscreen *src, const UCRect &area, int threshold) {
  std::vector<uint8_t> v;
  readSelectMask(src, area, v);
  // The values are forced to 0 or 255 first because writeSelectMask has its own fixed cut at 128.
  // With threshold 0, a value of 1 becomes 255 and sets the bit; written directly it would be
  // dropped.
  if (dst->GetBitCount() == 1 && src->GetBitCount() != 1)
    for (uint8_t &x : v) x = x > threshold ? 255 : 0;
  writeSelectMask(dst, area, v);
}

void invertSelectMask(UCVOffscreen *img, const UCRect &area) {
  const UCRect r = area & img->GetRect();
  if (r.IsRectEmpty()) return;
  const int bits = img->GetBitCount();
  // Other depths go pixel by pixel through the image's cursor, where any nonzero colour counts as
  // selected and becomes 0.
  if (bits != 1 && bits != 8) {
    UCVOffscreenAutoLock lock(img, 1);
    for (int y = r.top; y < r.bottom; ++y)
      for (int x = r.left; x < r.right; ++x) {
        img->MoveCursor(x, y);
        img->SetColor(img->GetColor() ? 0 : 0xFF000000u);
      }
    return;
  }
  UCVOffscreenAutoLock lock(img, 1);
  forEachRow(img, r, [&](const UCRect &piece, unsigned char *p, int, bool exists) {
    if (!p) return true;
    const int pw = piece.Width();
    if (bits == 8) {
      // A block that was missing read as 0, so its inverse is written outright without consulting
      // the bytes of the new block.
      if (!exists)
        std::memset(p, 0xFF, pw);
      else
        for (int i = 0; i < pw; ++i) p[i] = static_cast<unsigned char>(255 - p[i]);
      return true;
    }
    // A whole block row is complemented byte by byte.
    if (pw == kBlock && (piece.left & (kBlock - 1)) == 0) {
      if (!exists) {
        std::memset(p, 0xFF, kBlock / 8);
      } else {
        auto *q = reinterpret_cast<uint64_t *>(p);
        for (int i = 0; i < kBlock / 64; ++i) q[i] = ~q[i];
      }
      return true;
    }
    const int b0 = piece.left & 7;
    // Edge pieces change bit by bit so that neighbouring pixels in a shared byte keep their state.
    for (int i = 0; i < pw; ++i) putBit(p, b0 + i, !exists || !bitAt(p, b0 + i));
    return true;
  });
}

void intersectSelectMask(UCVOffscreen *img, UCVOffscreen *other, const UCRect &area) {
  const UCRect r = area & img->GetRect();
  if (r.IsRectEmpty()) return;
  std::vector<uint8_t> mine, theirs;
  readSelectMask(img, r, mine);
  readSelectMask(other, r, theirs);
  // 255 is left out of the scaling because 255 * 255 / 256 would turn a fully selected pixel into
  // 254. A half value does scale: 255 * 128 / 256 gives 127, which a 1-bit mask then stores as not
  // selected.
  for (size_t i = 0; i < mine.size(); ++i) {
    const int o = theirs[i];
    if (o == 0)
      mine[i] = 0;
    else if (o != 255)
      mine[i] = static_cast<uint8_t>(mine[i] * o / 256);
  }
  writeSelectMask(img, r, mine);
}

int isSelectMaskFull(UCVOffscreen *img, const UCRect &area) {
  const UCRect r = area & img->GetRect();
  // An area wholly outside the image is not full; one partly outside is judged by its inner part
  // alone.
  if (r.IsRectEmpty()) return 0;
  static const unsigned char ones[kBlock / 8] = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF,
                                                 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF,
                                                 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
  UCVOffscreenAutoLock lock(img, 0);
  int full = 1;
  forEachRow(img, r, [&](const UCRect &piece, unsigned char *p, int, bool) {
    // The expression clears full and returns false in one go. Later pieces may still be looked at,
    // but no path sets full back to 1.
    if (!p) return (full = 0) != 0;
    const int pw = piece.Width();
    if (pw == kBlock && (piece.left & (kBlock - 1)) == 0) {
      if (std::memcmp(p, ones, kBlock / 8) != 0) full = 0;
      return full != 0;
    }
    int bit = piece.left & 7, end = bit + pw;
    for (; bit < end && (bit & 7); ++bit)
      if (!bitAt(p, bit)) return (full = 0) != 0;
    for (; bit + 8 <= end; bit += 8)
      if (p[bit >> 3] != 0xFF) return (full = 0) != 0;
    for (; bit < end; ++bit)
      if (!bitAt(p, bit)) return (full = 0) != 0;
    return true;
  });
  return full;
}

void growSelectValues(std::vector<uint8_t> &values, int w, int h, int n, int cornerType, int abortable) {
  if (n == 0 || w <= 0 || h <= 0) return;
  // A shrink grows the unselected part, the outside included: work on the complement.
  const bool shrink = n < 0;
  const int m = std::abs(n);
  const uint8_t paint = shrink ? 0 : 255;
  // Two cells of padding on each side: the inner ring is scanned as a source of growth, the outer
  // ring gives it neighbours. In a shrink the padding is 1, so a selection touching the border is
  // eaten from there too: the cell at x = -1 paints x = 0 to m - 1.
  const int pw = w + 4, ph = h + 4;
  std::vector<uint8_t> in(static_cast<size_t>(pw) * ph, shrink ? 1 : 0);
  const uint8_t flip = shrink ? 1 : 0;
  for (int y = 0; y < h; ++y) {
    const uint8_t *from = &values[static_cast<size_t>(y) * w];
    uint8_t *to = &in[static_cast<size_t>(y + 2) * pw + 2];
    // Any nonzero value counts as selected, so 1 and 255 grow alike. Edges are found in this copy
    // while painting goes to values, so painted pixels never become sources themselves.
    for (int x = 0; x < w; ++x) to[x] = static_cast<uint8_t>((from[x] != 0) ^ flip);
  }

  // Row extents of a corner, by distance from the corner row.
  std::vector<int> extent(m + 1, 0);
  // For m = 3, the reaches at distances 1, 2 and 3 are 2, 1, 0 for type 1 (a slanted corner), 2,
  // 2, 0 for type 2 (a round one) and 3, 3, 3 otherwise (a square one).
  for (int d = 1; d <= m; ++d)
    extent[d] = cornerType == 1 ? m - d : cornerType == 2 ? static_cast<int>(std::sqrt(double(m) * m - double(d) * d)) : m;
  auto run = [&](int y, int x0, int x1) {
    if (y < 0 || y >= h) return;
    x0 = std::max(x0, 0);
    x1 = std::min(x1, w - 1);
    if (x0 <= x1) std::memset(&values[static_cast<size_t>(y) * w + x0], paint, x1 - x0 + 1);
  };
  auto column = [&](int x, int y0, int y1) {
    if (x < 0 || x >= w) return;
    for (int y = std::max(y0, 0); y <= std::min(y1, h - 1); ++y) values[static_cast<size_t>(y) * w + x] = paint;
  };
  std::unique_ptr<UCAbort> abort(abortable ? new UCAbort(0) : nullptr);
  int visited = 0;
  for (int py = 1; py < ph - 1; ++py) {
    const uint8_t *c = &in[static_cast<size_t>(py) * pw], *u = c - pw, *d = c + pw;
    for (int px = 1; px < pw - 1; ++px) {
      // Eight at a time across the inside and the outside of the selection, where nothing is an edge.
      while (px + 9 < pw) {
        uint64_t cc, l, r, uu, dd;
        std::memcpy(&cc, c + px, 8);
        if (cc == 0) {
          px += 8;
          continue;
        }
        std::memcpy(&l, c + px - 1, 8);
        std::memcpy(&r, c + px + 1, 8);
        std::memcpy(&uu, u + px, 8);
        std::memcpy(&dd, d + px, 8);
        if ((cc & l & r & uu & dd) != 0x0101010101010101ull) break;
        px += 8;
      }
      if (px >= pw - 1) break;
      if (!c[px] || (c[px - 1] & c[px + 1] & u[px] & d[px])) continue;
      // The abort is polled once per 256 edge pixels. On a stop, values keeps what has been
      // painted so far, and the caller gets no sign of it.
      if (abort && (++visited & 255) == 0 && abort->CheckAbort()) return;
      const int x = px - 2, y = py - 2;
      const bool left = !c[px - 1], top = !u[px], right = !c[px + 1], bottom = !d[px];
      if (left) run(y, x - m, x - 1);
      if (right) run(y, x + 1, x + m);
      if (top) column(x, y - m, y - 1);
      if (bottom) column(x, y + 1, y + m);
      // Two adjoining open sides make a corner, filled row by row outwards. One pixel grown by 1
      // becomes a 3 x 3 square with type 0, but a plus sign with types 1 and 2, whose reach at
      // distance 1 is 0.
      for (int k = 1; k <= m; ++k) {
        const int e = extent[k];
        if (e <= 0) continue;
        if (left && top) run(y - k, x - e, x - 1);
        if (right && top) run(y - k, x + 1, x + e);
        if (left && bottom) run(y + k, x - e, x - 1);
        if (right && bottom) run(y + k, x + 1, x + e);
      }
    }
  }
}

void growSelectMask(UCVOffscreen *img, const UCRect &bounds, const UCRect &area, int n, int cornerType,
                    int abortable) {
  (void)bounds;
  // Whatever lies outside area counts as not selected, so area has to hold the whole selection
  // with its room to grow; a selection cut by area's edge would be shrunk from that edge as well.
  std::vector<uint8_t> values;
  readSelectMask(img, area, values);
  growSelectValues(values, area.Width(), area.Height(), n, cornerType, abortable);
  writeSelectMask(img, area, values);
}

void combineSelectShape(CSelectArea &selection, UCVOffscreen *work, const UCRect &rect, int mode) {
  // Intersecting also affects the selection outside rect, so it is handed to the selection as a
  // whole and rect is not used.
  if (mode == SELECT_INTERSECT) {
    selection.IntersectWith(work);
    return;
  }
  // After the clearing, a new selection goes through the same maximum as an addition.
  if (mode == SELECT_NEW) selection.Clear(1, 0, 1);
  UCVOffscreen *mask = selection.GetOffscreen(0);
  const UCRect r = rect & mask->GetRect();
  if (r.IsRectEmpty()) return;
  std::vector<uint8_t> mine, shape;
  readSelectMask(mask, r, mine);
  readSelectMask(work, r, shape);
  // Subtracting scales by what the shape leaves: 200 under a shape value of 51 becomes 200 * 204 /
  // 255 = 160. Adding takes the larger value, so adding the same shape twice changes nothing.
  for (size_t i = 0; i < mine.size(); ++i)
    mine[i] = mode == SELECT_SUBTRACT ? static_cast<uint8_t>(mine[i] * (255 - shape[i]) / 255)
                                      : std::max(mine[i], shape[i]);
  writeSelectMask(mask, r, mine);
}

namespace {

bool within(int value, int listed, int q) { return value >= listed - q && value <= listed + q; }

}  // namespace

void selectMaskByColours(UCVOffscreen *mask, QVLayer *maskLayer, UCVOffscreen *src, QVLayer *layer,
                         const UCRect &area, const uint32_t *colours, int count, double tolerance, int mode) {
  if (area.IsRectEmpty()) return;
  const int bits = src->GetBitCount();
  // Tolerance is a percentage turned into steps of 0 to 255, cut down to a whole number: 10 gives
  // 25. Depths 1 and 2 ignore it and compare exactly.
  const int q = static_cast<int>(tolerance * 2.55);
  auto matches = [&](uint32_t pixel, bool missing) {
    for (int i = 0; i < count; ++i) {
      const uint32_t c = colours[i];
      switch (bits) {
        case 1:
          if ((missing ? UCVOffscreen::cbTransmit1Bit : pixel) == UCVOffscreen::ULCOLORREFtoBYTE1(c)) return true;
          break;
        case 2:
          if ((missing ? UCVOffscreen::cbTransmit2Bit : pixel) == UCVOffscreen::ULCOLORREFtoBYTE2(c)) return true;
          break;
        case 8:
          if (within(missing ? UCVOffscreen::cbTransmit8Bit : static_cast<int>(pixel), int(c >> 24), q)) return true;
          break;
        default: {
          const uint32_t px = missing ? UCVOffscreen::ccrTransmit32Bit : pixel;
          const int la = int(c >> 24), pa = int(px >> 24);
          // A fully transparent pixel has no meaningful colour, so just the listed alpha decides:
          // with q = 25 it matches alphas 0 to 25. Each break here leaves the switch, and the next
          // listed colour is tried.
          if (pa == 0) {
            if (la - q < 1) return true;
            break;
          }
          if (!within(pa, la, q)) break;
          if (la == 0) return true;
          if (within(int(px >> 16 & 0xFF), int(c >> 16 & 0xFF), q) && within(int(px >> 8 & 0xFF), int(c >> 8 & 0xFF), q) &&
              within(int(px & 0xFF), int(c & 0xFF), q))
            return true;
        }
      }
    }
    return false;
  };
  // Subtracting clears the matches, while intersecting clears the pixels that do not match. Pixels
  // not painted keep their old value, even for SELECT_NEW. With an empty colour list, intersecting
  // therefore clears the whole area and the other modes change nothing.
  const uint8_t paint = mode == SELECT_NEW || mode == SELECT_ADD ? 255 : 0;
  std::vector<uint8_t> values;
  readSelectMask(mask, area, values);
  // The mask pixel's layer pixel: the mapped origin plus the pixel scaled by the resolution ratio.
  const UCPoint origin = maskLayer->LayerToLayer(UCPoint(0, 0), *layer);
  const double ratio = layer->GetResolution() / maskLayer->GetResolution();
  // A source of half the mask's resolution has ratio 0.5 and step 2, so two mask pixels in a row
  // share one source pixel.
  const int step = ratio < 1 ? static_cast<int>(std::lround(1 / ratio)) : 1;
  UCVOffscreenAutoLock lock(src, 0);
  const int w = area.Width();
  const bool invert = mode == SELECT_INTERSECT;
  if (ratio == 1.0 && (bits == 1 || bits == 2 || bits == 8 || bits == 32)) {
    // Same grid: each run of a block row is read straight from its bytes.
    const bool missingHit = matches(0, true) != invert;
    const auto hitRun = [&](uint8_t *out, int n, const auto &pixel) {
      for (int k = 0; k < n; ++k)
        if (matches(pixel(k), false) != invert) out[k] = paint;
    };
    for (int y = area.top; y < area.bottom; ++y) {
      const int ly = origin.y + y;
      uint8_t *out = &values[static_cast<size_t>(y - area.top) * w];
      for (int x = area.left; x < area.right;) {
        const int lx = origin.x + x, rest = area.right - x;
        int n = rest;
        const unsigned char *row = nullptr;
        if (ly < 0 || ly >= src->GetHeight() || lx >= src->GetWidth()) {
          n = rest;
        } else if (lx < 0) {
          // Left of the source the run lasts until its column 0: at lx = -5 it covers five pixels,
          // or fewer if the area ends sooner.
          n = std::min(-lx, rest);
        } else {
          int count = 0;
          row = src->GetSpan(lx, ly, count);
          // The count also gives the length of the gap when the pointer is null, and it must be
          // positive for x to advance.
          n = std::min(count, rest);
        }
        uint8_t *o = out + (x - area.left);
        if (!row) {
          if (missingHit) std::memset(o, paint, static_cast<size_t>(n));
        } else if (bits == 32) {
          hitRun(o, n, [row](int k) { return UCVPixel<32>::Get(row + 4 * k); });
        } else if (bits == 8) {
          hitRun(o, n, [row](int k) { return uint32_t(row[k]); });
        } else if (bits == 2) {
          // The row pointer is the byte holding lx, four pixels to a byte, so the run starts at
          // lx's place within it.
          const int first = lx & 3;
          // The cursor reads the unused value 1 as transparent.
          hitRun(o, n, [row, first](int k) {
            const unsigned v = UCVPixel<2>::Native(row, first + k);
            return uint32_t(v == 1 ? 0 : v);
          });
        } else {
          const int first = lx & 7;
          hitRun(o, n, [row, first](int k) { return uint32_t(UCVPixel<1>::Native(row, first + k)); });
        }
        x += n;
      }
    }
    writeSelectMask(mask, area, values);
    return;
  }
  for (int y = area.top; y < area.bottom; ++y) {
    // With step 4, mask row 7 reads source row 1; with ratio 2, mask row 3 reads source row 6, one
    // sample without averaging.
    const int ly = origin.y + (step > 1 ? y / step : static_cast<int>(std::floor(y * ratio)));
    for (int x = area.left; x < area.right; ++x) {
      const int lx = origin.x + (step > 1 ? x / step : static_cast<int>(std::floor(x * ratio)));
      bool missing = true;
      uint32_t pixel = 0;
      if (lx >= 0 && ly >= 0 && lx < src->GetWidth() && ly < src->GetHeight()) {
        src->MoveCursor(lx, ly);
        // No address means a missing block, which is matched as transparent just like a position
        // outside the source.
        if (src->GetCurrentAddress()) {
          missing = false;
          pixel = bits == 1   ? src->Get1BitColor()
                  : bits == 2 ? src->Get2BitColor()
                  : bits == 8 ? src->Get8BitColor()
                              : src->Get32BitColor();
        }
      }
      const bool hit = matches(pixel, missing);
      if (hit != invert) values[static_cast<size_t>(y - area.top) * w + (x - area.left)] = paint;
    }
  }
  writeSelectMask(mask, area, values);
}
