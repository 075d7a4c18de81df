// The raster layer's pixel-by-pixel paths: any scale without a block kernel, 1:1 into 1-, 2- and 8-bit
// images (merging and output), the smoothed enlargement of line art for output, and the thumbnail. They
// write through the image cursors; the any-scale boxes of 1-, 2- and 8-bit sources are read straight from
// the source's block rows (the navigator draws whole pages so), the rest through the cursors. Only pixels
// in blocks with data are visited.
//
// Sections: shared steps; the any-scale family; 1:1 into low depths; smoothed enlargement; thumbnail and
// the two single-pixel members.
#include <algorithm>
#include <vector>

#include "common/image/ucvoffscreen.h"
#include "common/image/ucvoffscreenlock.h"
#include "core/layers/qvbitmaplayer.h"
#include "core/layers/qvrenderlayerinfo.h"
#include "core/render/qvdisplaykernels.h"

namespace {

// ---- shared steps ----------------------------------------------------------------------------------------

// The 16 x 16 ordered-dither index matrix, M(2n) = [[4M, 4M + 2], [4M + 3, 4M + 1]] from M(1) = [0]:
// the finest level of the position gives the most significant digit (the first row is 0, 128, 32, 160, ...).
struct BayerMatrix {
  // Indexed as m[y & 15][x & 15] by destination position, so the pattern tiles over the image. The
  // 256 cells hold each value from 0 to 255 once.
  uint8_t m[16][16];
  constexpr BayerMatrix() : m() {
    for (int y = 0; y < 16; ++y)
      for (int x = 0; x < 16; ++x) {
        int v = 0;
        // The lowest position bit goes in first and is multiplied by 4 three more times, so it
        // ends with weight 64. For x = 1, y = 0 the digit 2 becomes 128; for x = 2, y = 0 it
        // enters one round later and becomes 32.
        for (int bit = 0; bit < 4; ++bit) {
          const int bx = (x >> bit) & 1, by = (y >> bit) & 1;
          v = 4 * v + (bx ? (by ? 1 : 2) : (by ? 3 : 0));
        }
        m[y][x] = static_cast<uint8_t>(v);
      }
  }
};
constexpr BayerMatrix kBayer{};

// Weights 1, 4 and 2 for the low, middle and high colour bytes, divided by their sum 7, so the
// result stays within 0 to 255. The top byte is ignored: 0x00FF0000 gives 510 / 7 = 72.
unsigned Gray(uint32_t c) { return ((c & 255) + 4 * ((c >> 8) & 255) + 2 * ((c >> 16) & 255)) / 7; }

// The bounds are tested before the block is asked for, so callers may pass box or neighbour
// positions that lie off the image.
bool HasData(UCVOffscreen *image, int x, int y) {
  return x >= 0 && y >= 0 && x < image->GetWidth() && y < image->GetHeight() && image->GetBlockExist(x, y);
}

// The union of the pieces of the area whose block holds data; empty when none does.
UCRect DataUnion(UCVOffscreen *src, const UCRect &area) {
  // The first piece is copied rather than united, so the empty starting rectangle takes no part.
  // The union also spans empty blocks lying between pieces with data, which is why callers still
  // test each pixel with HasData.
  UCRect u;
  UCBlockGetter pieces(src, area, 1);
  UCRect p;
  while (pieces.GetNextBlock(p))
    if (src->GetBlockExist(p.left, p.top)) u.IsRectEmpty() ? void(u = p) : void(u.UnionRect(&p));
  return u;
}

// Mixes colour rgb with strength c into the destination pixel under the cursor, by the clipping flag.
void CompositeAtCursor(UCVOffscreen *dst, uint32_t rgb, unsigned c, int clipping, bool blankIsWhite) {
  // The cursor must already stand on the pixel; it is read and written back in place. Strength c
  // must be within 0 to 255, or 255 - c wraps around.
  uint32_t d = dst->Get32BitColor();
  const unsigned a = d >> 24;
  // A pixel without coverage then mixes from white, whatever colour it stores. Its alpha stays 0
  // in a, so the coverage worked out below is not affected.
  if (blankIsWhite && a == 0) d = 0x00FFFFFF;
  uint32_t out = 0;
  for (int s = 0; s < 24; s += 8) {
    const unsigned sc = (rgb >> s) & 255, dc = (d >> s) & 255;
    unsigned v;
    // Plain mix towards the new colour: sc = 0, dc = 255 and c = 128 give 255 * 127 / 255 = 127. A
    // partly covered pixel under clipping takes the other branch, since its stored colour already
    // contains white.
    if (!clipping || a == 0 || a == 255) {
      v = (sc * c + dc * (255 - c)) / 255;
    } else {
      // Takes the white out of the stored channel, mixes, then puts the same share of white back.
      // With a = 128 and dc = 127, back is 255 - 128 * 255 / 128 = 0; a full-strength white source
      // then gives 255 and a black one gives 127 again. A channel darker than 255 - a makes back
      // negative and is held at 0.
      const double back = 255.0 - (255.0 - dc) * 255.0 / a;
      const unsigned du = back < 0 ? 0u : static_cast<unsigned>(back);
      const unsigned mixed = (sc * c + du * (255 - c)) / 255;
      v = 255 - (255 - mixed) * a / 255;
    }
    out |= v << s;
  }
  // Clipping keeps the destination's coverage, so drawing never spreads beyond what is already
  // there. Otherwise the two coverages are joined: c = 128 over a = 128 gives 48896 / 255 = 191.
  const unsigned cov = clipping ? a : (255 * c + a * (255 - c)) / 255;
  dst->Set32BitColor(out | cov << 24);
}

// Black or white for a low-depth destination from the coverage and the colour's gray.
unsigned char MonoCode(unsigned c, unsigned gray, int x, int y) {
  // A fully covered pixel turns white only when its gray is above 192 and the dither at this
  // position agrees; a partly covered one needs only a gray above 128. Everything else is black,
  // so the result is never the transparent code and callers must sort out empty pixels first.
  const bool white = (c == 255 && gray > 192 && UCVOffscreen::GetDitherValue255(static_cast<int>(gray), x, y) == 1) ||
                     (c < 255 && gray > 128);
  return white ? UCVOffscreen::cbWhite2Bit : UCVOffscreen::cbBlack2Bit;
}

// The source's pixels read straight from its blocks, which stay held while one destination row is drawn.
class SourcePixels {
  template <int Bits>
  static unsigned Value(const unsigned char *row, int d) {
    // The leftmost pixel sits in the highest bit: d = 10 is byte 1, shifted right by 5.
    if constexpr (Bits == 1) return (row[d >> 3] >> (7 - (d & 7))) & 1;
    if constexpr (Bits == 2) {
      // Four pixels to a byte, the leftmost in the top two bits: d = 5 is byte 1, shifted right by
      // 4.
      const unsigned v = (row[d >> 2] >> (6 - 2 * (d & 3))) & 3;
      return v == 1 ? 0 : v;
    }
    return row[d];
  }

 public:
  explicit SourcePixels(UCVOffscreen *src) : pins_(src), width_(src->GetWidth()), height_(src->GetHeight()) {}
  // fn(v) for each pixel of row y from x to x + n that a block with data holds, v as the cursor's getter
  // of the depth answers it: 0 or 1 for 1 bit, the code for 2 bits (1 reads as 0), the byte for 8.
  template <int Bits, class Fn>
  void Run(int x, int y, int n, Fn &&fn) {
    // Pixels outside the image are dropped without a call to fn, so a box over the border yields
    // fewer than b * b calls.
    if (y < 0 || y >= height_) return;
    const int end = std::min(x + n, width_);
    for (x = std::max(x, 0); x < end;) {
      constexpr int kMask = UCVOffscreen::kBlockSize - 1;
      // One past the last pixel of the block holding x, or the end of the run if that comes first.
      // Setting the low bits with the mask relies on kBlockSize being a power of two.
      const int blockEnd = std::min(end, (x | kMask) + 1);
      // The address is that of the block's first pixel in row y, so d counts from the block's left
      // edge. A null address means there is nothing to read, and the stretch is passed over.
      if (const unsigned char *row = pins_.Address(x & ~kMask, y))
        for (int d = x & kMask, last = ((blockEnd - 1) & kMask); d <= last; ++d) fn(Value<Bits>(row, d));
      x = blockEnd;
    }
  }
  // The blocks of the row drawn are given back, so that a walk over a large image holds few at once.
  void EndRow() { pins_.Release(); }

 private:
  UCVOffscreenBlockPins pins_;
  int width_, height_;
};

// The common frame of the any-scale family: fn(x, y, sx, sy, box, pixels) for every destination pixel of
// the target whose mapped source pixel (sx, sy) lies in a block with data.
struct AnyScaleFrame {
  double g = 0;
  UCPoint off;
  int box = 2;
};

template <class Fn>
void WalkAnyScale(UCVOffscreen *src, UCVOffscreen *dst, const _RENDERLAYERINFO &info, const UCPoint &off, int variant,
                  Fn &&fn) {
  // variant 1: the 1-bit member's search rectangle; 2: the 32-bit member's margin.
  const double g = src->GetResolution() / dst->GetResolution();
  const UCRect &t = info.targetRect;
  UCRect search(static_cast<int>(g * t.left) - off.x, static_cast<int>(g * t.top) - off.y, 0, 0);
  // With g = 2, no offset and a right edge of 10, variant 1 ends the search at 18 + 1 = 19, just
  // past the pixel that the last column maps to; the other variants end it at 22 - 1 = 21.
  if (variant == 1) {
    search.right = static_cast<int>(g * (t.right - 1)) - off.x + 1;
    search.bottom = static_cast<int>(g * (t.bottom - 1)) - off.y + 1;
  } else {
    search.right = static_cast<int>(g * (t.right + 1)) - off.x - 1;
    search.bottom = static_cast<int>(g * (t.bottom + 1)) - off.y - 1;
  }
  // Found before the locks are taken, so a target with no data under it costs no locking.
  const UCRect u = DataUnion(src, search);
  if (u.IsRectEmpty()) return;
  UCVOffscreenAutoLock dstLock(dst, 1), srcLock(src, 0);
  // Margin in source pixels around the data, to absorb the truncation when mapping back. It may
  // admit destination pixels too many, which the HasData test in the loop turns away. For g = 3.6
  // it is 5 for variant 2 and 6 otherwise.
  const int h = g > 0 ? (variant == 2 ? static_cast<int>(g + 2) : static_cast<int>(g + 0.5 + 2)) : 2;
  // The inverse mapping, (source + off) / g, limited to the target and to the destination image.
  // The ends are exclusive, hence the + 1 after truncation.
  const int x0 = std::max({static_cast<int>((u.left + off.x - h) / g), static_cast<int>(t.left), 0});
  const int x1 = std::min({static_cast<int>((u.right + off.x + h) / g) + 1, static_cast<int>(t.right), dst->GetWidth()});
  const int y0 = std::max({static_cast<int>((u.top + off.y - h) / g), static_cast<int>(t.top), 0});
  const int y1 =
      std::min({static_cast<int>((u.bottom + off.y + h) / g) + 1, static_cast<int>(t.bottom), dst->GetHeight()});
  // The side is always greater than g, so neighbouring boxes leave no source pixel out between
  // them: g = 3 steps by 3 and reads 4. An enlargement still reads 2 x 2, which softens its edges.
  const int box = std::max(2, static_cast<int>(g + 1));
  SourcePixels pixels(src);
  for (int y = y0; y < y1; ++y) {
    // Computed afresh from y, so no rounding error builds up over a tall image.
    const double sy = y * g - off.y;
    // Must be tested before the cast: -0.5 would truncate to row 0 and draw the first row once too
    // often.
    if (sy < 0) continue;
    if (static_cast<int>(sy) >= src->GetHeight()) break;
    for (int x = x0; x < x1; ++x) {
      const double sx = x * g - off.x;
      if (sx < 0) continue;
      if (static_cast<int>(sx) >= src->GetWidth()) break;
      const int px = static_cast<int>(sx), py = static_cast<int>(sy);
      // The box's top left pixel alone decides whether the destination pixel is visited; the
      // callback has to cope with a box that runs on into empty blocks or past the border.
      if (HasData(src, px, py)) fn(x, y, px, py, box, pixels);
    }
    // Pinned blocks are shared by all boxes of this row, so they can be let go only after the
    // inner loop.
    pixels.EndRow();
  }
}

}  // namespace

// ---- the any-scale family -------------------------------------------------------------------------------

void QVBitmapLayer::RenderXXXFor1Bit(UCVOffscreen *src, UCVOffscreen *dst, const _RENDERLAYERINFO &info) {
  const uint32_t colour = IsColorize() ? GetMainColor() & 0xFFFFFF : 0;
  // Used with a shift by 8, so 256 leaves a coverage as it is and 128 halves it.
  const unsigned opacity = static_cast<unsigned>(GetTransparency());
  const bool twoBit = dst->GetBitCount() == 2;
  WalkAnyScale(src, dst, info, RenderOffset(src->GetResolution(), info), 1,
               [&](int x, int y, int px, int py, int b, SourcePixels &pixels) {
    // t gathers 255 for each clear pixel and k counts the ink.
    unsigned t = 0, k = 0;
    for (int j = 0; j < b; ++j)
      pixels.Run<1>(px, py + j, b, [&](unsigned v) {
        // 0 is clear (cbTransmit1Bit): counted without a branch, as ink and paper come mixed.
        t += 255 * (1 - v);
        k += v;
      });
    // A box without ink leaves the destination pixel untouched.
    if (k == 0) return;
    // The share of the box that is not clear, scaled by the opacity. A 2 x 2 box with one ink
    // pixel has t = 765, so 255 - 765 / 4 = 64, and 64 remains at opacity 256.
    const unsigned c = ((opacity * (255 - t / (b * b))) >> 8) & 255;
    dst->MoveCursor(x, y);
    // Two bits cannot hold a mixture, so the pixel is replaced by plain black or white instead of
    // being composited.
    if (twoBit) {
      if (c == 0) return;
      dst->Set2BitColor(MonoCode(c, Gray(colour), x, y));
      return;
    }
    CompositeAtCursor(dst, colour, c, info.clipping, false);
  });
}

// Averages a box of ink codes into one colour and one coverage. The colours are looked up once per
// call and folded into a small table, so the inner loop only adds.
void QVBitmapLayer::RenderXXXFor2Bit(UCVOffscreen *src, UCVOffscreen *dst, const _RENDERLAYERINFO &info) {
  uint32_t clear = 0;
  dst->GetClearColor(&clear);
  const int colorize = IsColorize();
  // Indexed by pixel code: 2 is the white or sub colour, 3 the black or main colour. An entry of 0
  // stands for an ink that the layer leaves out.
  const uint32_t table[4] = {
      clear, clear,
      colorize ? (GetUseSubColor() ? GetSubColor() : 0u) : (GetUseSubColor() ? 0xFFFFFFFFu : 0u),
      colorize ? (GetUseMainColor() ? GetMainColor() : 0u) : (GetUseMainColor() ? 0xFF000000u : 0u)};
  const unsigned opacity = static_cast<unsigned>(GetTransparency());
  const bool twoBit = dst->GetBitCount() == 2;
  // What each code adds to a box: a clear code (transparent, or a colour the layer leaves out) its 255,
  // an ink code one and its colour.
  struct Share {
    unsigned clear, ink, channel[3];
  } shares[4];
  for (unsigned code = 0; code < 4; ++code) {
    const uint32_t w = table[code];
    // The transparent code is tested by itself because the destination's clear colour, which fills
    // its entry, need not be 0.
    const bool clearCode = code == UCVOffscreen::cbTransmit2Bit || w == 0;
    shares[code] = Share{clearCode ? 255u : 0u, clearCode ? 0u : 1u,
                         {clearCode ? 0u : w & 255, clearCode ? 0u : (w >> 8) & 255, clearCode ? 0u : (w >> 16) & 255}};
  }
  WalkAnyScale(src, dst, info, RenderOffset(src->GetResolution(), info), 0,
               [&](int x, int y, int px, int py, int b, SourcePixels &pixels) {
    unsigned t = 0, k = 0, sum[3] = {0, 0, 0};
    for (int j = 0; j < b; ++j)
      pixels.Run<2>(px, py + j, b, [&](unsigned code) {
        const Share &c = shares[code & 3];
        t += c.clear;
        k += c.ink;
        for (int s = 0; s < 3; ++s) sum[s] += c.channel[s];
      });
    if (k == 0) return;
    // Divided by the ink count, not the box size, so clear pixels do not darken the colour: one
    // black and one white pixel average to 127 per channel however many clear ones surround them.
    const uint32_t colour = sum[0] / k | (sum[1] / k) << 8 | (sum[2] / k) << 16;
    const unsigned c = ((opacity * (255 - t / (b * b))) >> 8) & 255;
    dst->MoveCursor(x, y);
    if (twoBit) {
      // The coverage itself is dithered here: where the pattern gives 0 the pixel is set to
      // transparent, overwriting what it held, and elsewhere it becomes black or white.
      if (UCVOffscreen::GetDitherValue255(static_cast<int>(c), x, y) == 0)
        dst->Set2BitColor(UCVOffscreen::cbTransmit2Bit);
      else
        dst->Set2BitColor(MonoCode(c, Gray(colour), x, y));
      return;
    }
    CompositeAtCursor(dst, colour, c, info.clipping, false);
  });
}

// Averages the box's coverage bytes and either keeps the mean or forces it to nothing or full, by
// the layer's trace setting. The colour is the same for the whole layer.
void QVBitmapLayer::RenderXXXFor8Bit(UCVOffscreen *src, UCVOffscreen *dst, const _RENDERLAYERINFO &info) {
  const uint32_t colour = IsColorize() ? GetMainColor() & 0xFFFFFF : 0;
  const unsigned opacity = static_cast<unsigned>(GetTransparency());
  // Trace type 0 means smooth output; other layer kinds keep it because they never ask for the
  // setting.
  int traceType = 0, threshold = 0;
  if (GetLayerType() == QVKIND_RASTER_V3) GetMonoTraceType(traceType, threshold);
  WalkAnyScale(src, dst, info, RenderOffset(src->GetResolution(), info), 0,
               [&](int x, int y, int px, int py, int b, SourcePixels &pixels) {
    unsigned sum = 0, n = 0;
    for (int j = 0; j < b; ++j)
      pixels.Run<8>(px, py + j, b, [&](unsigned v) {
        sum += v;
        ++n;
      });
    // Also guards the divisions below: when no pixel was read, n is 0 and so is sum.
    if (sum == 0) return;
    const unsigned full = (opacity * 255) >> 8, mean = sum / n;
    unsigned c;
    // Type 1 cuts at the threshold, type 2 compares with the matrix at the destination position. A
    // mean of 0 is excluded explicitly there, since the matrix cell holding 0 would let it pass.
    // Otherwise the mean is scaled: sum = 400, n = 4 and opacity 128 give 50.
    if (traceType == 1)
      c = mean < static_cast<unsigned>(threshold) ? 0 : full;
    else if (traceType == 2)
      c = mean >= 255 ? full : mean == 0 ? 0 : (mean >= kBayer.m[y & 15][x & 15] ? full : 0);
    else
      c = std::min(255u, sum * opacity / 256 / n);
    dst->MoveCursor(x, y);
    CompositeAtCursor(dst, colour, c, info.clipping, true);
  });
}

// Reads the box through the cursor instead of SourcePixels, and averages coverage and colour
// separately because they have different divisors.
void QVBitmapLayer::RenderXXXFor32Bit(UCVOffscreen *src, UCVOffscreen *dst, const _RENDERLAYERINFO &info) {
  const unsigned opacity = static_cast<unsigned>(GetTransparency());
  WalkAnyScale(src, dst, info, RenderOffset(src->GetResolution(), info), 2,
               [&](int x, int y, int px, int py, int b, SourcePixels &) {
    unsigned n = 0, k = 0, coverage = 0, sum[3] = {0, 0, 0};
    for (int j = 0; j < b; ++j)
      for (int i = 0; i < b; ++i) {
        // Pixels off the image or in empty blocks count in neither n nor k.
        if (!HasData(src, px + i, py + j)) continue;
        src->MoveCursor(px + i, py + j);
        const uint32_t w = src->Get32BitColor();
        ++n;
        // Already counted in n, so a transparent pixel lowers the coverage, but whatever colour it
        // stores stays out of the average.
        if ((w >> 24) == 0) continue;
        coverage += w >> 24;
        for (int s = 0; s < 3; ++s) sum[s] += (w >> (8 * s)) & 255;
        ++k;
      }
    if (k == 0) return;
    const uint32_t colour = sum[0] / k | (sum[1] / k) << 8 | (sum[2] / k) << 16;
    // One opaque pixel in a full 2 x 2 box gives 256 * 255 / 4 >> 8 = 63 at opacity 256, while its
    // colour is kept at full strength.
    const unsigned c = ((opacity * coverage) / n) >> 8;
    dst->MoveCursor(x, y);
    CompositeAtCursor(dst, colour, std::min(c, 255u), info.clipping, true);
  });
}

// Takes the single mapped source pixel and ignores the box, so codes are copied as they are: no
// averaging, no layer colour and no opacity. Transparent source pixels leave the destination
// alone.
void QVBitmapLayer::RenderXXXFor2BitTo2Bit(UCVOffscreen *src, UCVOffscreen *dst, const _RENDERLAYERINFO &info) {
  WalkAnyScale(src, dst, info, RenderOffset(src->GetResolution(), info), 0,
               [&](int x, int y, int px, int py, int, SourcePixels &) {
    src->MoveCursor(px, py);
    const unsigned char code = src->Get2BitColor();
    if (code == UCVOffscreen::cbTransmit2Bit) return;
    dst->MoveCursor(x, y);
    dst->Set2BitColor(code);
  });
}

// ---- 1:1 into low depths --------------------------------------------------------------------------------

namespace {

// fn(piece) for each piece of source data under the target, with both images locked.
template <class Fn>
void WalkPieces100(UCVOffscreen *src, UCVOffscreen *dst, const _RENDERLAYERINFO &info, const UCPoint &off, Fn &&fn) {
  // At 1:1 the offset is the whole mapping: source = destination - off. The callbacks add it back.
  UCRect area = info.targetRect;
  area.OffsetRect(-off.x, -off.y);
  UCBlockGetter pieces(src, area, 1);
  if (!pieces.IsExist()) return;
  UCVOffscreenAutoLock dstLock(dst, 1), srcLock(src, 0);
  UCRect p;
  // The pieces are cut along the source's blocks, so testing one corner answers for the whole
  // piece.
  while (pieces.GetNextBlock(p))
    if (src->GetBlockExist(p.left, p.top)) fn(p);
}

// fn(sourceRect, d, s, dstStride, srcStride) for each destination block under each piece: a piece
// shifted by the offset may cross destination blocks.
template <class Fn>
void WalkBlocks100(UCVOffscreen *src, UCVOffscreen *dst, const _RENDERLAYERINFO &info, const UCPoint &off, Fn &&fn) {
  // Each part handed to fn lies in a single block of both images, so the two addresses can be
  // advanced by their row strides. With blocks 256 wide and an offset of 10, a piece from 0 to 256
  // lands on 10 to 266 and is split at 256.
  WalkPieces100(src, dst, info, off, [&](const UCRect &p) {
    UCRect shifted = p;
    shifted.OffsetRect(off.x, off.y);
    UCBlockGetter parts(dst, shifted, 1);
    UCRect part;
    while (parts.GetNextBlock(part)) {
      UCRect r = part;
      r.OffsetRect(-off.x, -off.y);
      // The addresses are taken from the cursors, so both must be moved first; a part for which
      // either address is null is skipped.
      src->MoveCursor(r.left, r.top);
      dst->MoveCursor(part.left, part.top);
      const unsigned char *s = src->GetCurrentAddress();
      unsigned char *d = dst->GetCurrentAddress();
      if (!s || !d) continue;
      fn(r, d, s, dst->GetBlockRowBytes(), src->GetBlockRowBytes());
    }
  });
}

}  // namespace

// Fills only destination pixels that are still transparent, so what was drawn earlier stays on top
// and the order of calls decides which layer shows.
void QVBitmapLayer::Render100For1Bit(UCVOffscreen *src, UCVOffscreen *dst, const _RENDERLAYERINFO &info) {
  const UCPoint off = RenderOffset(src->GetResolution(), info);
  WalkPieces100(src, dst, info, off, [&](const UCRect &p) {
    for (int y = p.top; y < p.bottom; ++y)
      for (int x = p.left; x < p.right; ++x) {
        dst->MoveCursor(x + off.x, y + off.y);
        if (dst->Get2BitColor() != UCVOffscreen::cbTransmit2Bit) continue;
        src->MoveCursor(x, y);
        dst->Set2BitColor(src->Get2BitColor());
      }
  });
}

// Turns a source of any handled depth into 2-bit codes, one row at a time, and then merges the row
// into the destination's bytes. Collecting the codes first lets an empty row be dropped without
// touching the destination.
void QVBitmapLayer::Render100For2Bit(UCVOffscreen *src, UCVOffscreen *dst, const _RENDERLAYERINFO &info) {
  const UCPoint off = RenderOffset(src->GetResolution(), info);
  const int bits = src->GetBitCount();
  int traceType = 0, threshold = 0;
  if (GetLayerType() == QVKIND_RASTER_V3) GetMonoTraceType(traceType, threshold);
  std::vector<unsigned char> codes;
  WalkPieces100(src, dst, info, off, [&](UCRect p) {
    p.IntersectRect(UCRect(info.targetRect.left - off.x, info.targetRect.top - off.y,
                           info.targetRect.right - off.x, info.targetRect.bottom - off.y));
    // The layer's own size can be smaller than the area its blocks cover, so the pieces are cut to
    // it as well.
    p.IntersectRect(UCRect(0, 0, GetWidth(), GetHeight()));
    if (p.IsRectEmpty()) return;
    codes.assign(static_cast<size_t>(p.Width()), 0);
    for (int y = p.top; y < p.bottom; ++y) {
      bool any = false;
      for (int x = p.left; x < p.right; ++x) {
        src->MoveCursor(x, y);
        unsigned char code = 0;
        switch (bits) {
          case 1:
            code = src->Get1BitColor() ? 3 : 0;
            break;
          case 2:
            code = src->Get2BitColor();
            break;
          case 8: {
            const unsigned v = src->Get8BitColor();
            const int dx = x + off.x, dy = y + off.y;
            // Zero never passes, even with a threshold of 0 or on the matrix cell holding 0. With
            // a trace type other than 1 or 2 an 8-bit pixel writes nothing.
            const bool pass = (traceType == 1 && v != 0 && v >= static_cast<unsigned>(threshold)) ||
                              (traceType == 2 && v != 0 && (v == 255 || v >= kBayer.m[dy & 15][dx & 15]));
            code = pass ? UCVOffscreen::cbBlack2Bit : 0;
            break;
          }
          case 16:
          case 32: {
            const uint32_t w = src->Get32BitColor();
            const int a = static_cast<int>(w >> 24);
            // The destination decides first whether the alpha counts as covered and then whether
            // the gray counts as black; a pixel that fails the first test stays transparent.
            if (a != 0 && dst->IsMonoNotTrans(a))
              code = dst->IsMonoBlack(static_cast<int>(Gray(w))) ? UCVOffscreen::cbBlack2Bit : UCVOffscreen::cbWhite2Bit;
            break;
          }
          default:
            break;
        }
        codes[static_cast<size_t>(x - p.left)] = code;
        any = any || code != 0;
      }
      if (!any) continue;
      for (int x = p.left; x < p.right; ++x) {
        const unsigned char code = codes[static_cast<size_t>(x - p.left)];
        if (!code) continue;
        const int dx = x + off.x;
        dst->MoveCursor(dx, y + off.y);
        // The code is merged with OR, not stored: black (3) over white (2) gives 3, and white over
        // black leaves 3, so black wins in either order. The pixel's place in its byte follows the
        // destination column: dx = 5 shifts the code by 4.
        if (unsigned char *d = dst->GetCurrentAddress()) *d |= static_cast<unsigned char>(code << (6 - 2 * (dx & 3)));
      }
    }
  });
}

// Shares its trace rules with RenderXXXFor8Bit, applied to single pixels instead of box means,
// before the opacity is taken into account.
void QVBitmapLayer::Render100For8Bit(UCVOffscreen *src, UCVOffscreen *dst, const _RENDERLAYERINFO &info) {
  const UCPoint off = RenderOffset(src->GetResolution(), info);
  const uint32_t colour = IsColorize() ? GetMainColor() & 0xFFFFFF : 0;
  const unsigned opacity = static_cast<unsigned>(GetTransparency());
  int traceType = 0, threshold = 0;
  if (GetLayerType() == QVKIND_RASTER_V3) GetMonoTraceType(traceType, threshold);
  WalkPieces100(src, dst, info, off, [&](const UCRect &p) {
    for (int y = p.top; y < p.bottom; ++y)
      for (int x = p.left; x < p.right; ++x) {
        src->MoveCursor(x, y);
        unsigned v = src->Get8BitColor();
        const int dx = x + off.x, dy = y + off.y;
        if (traceType == 1) v = v >= static_cast<unsigned>(threshold) ? 255 : 0;
        // 0 and 255 are left as they are; without that, 0 would turn into 255 wherever the matrix
        // holds 0.
        if (traceType == 2 && v > 0 && v < 255) v = v >= kBayer.m[dy & 15][dx & 15] ? 255 : 0;
        const unsigned c = std::min(255u, (v * opacity) >> 8);
        if (c == 0) continue;
        dst->MoveCursor(dx, dy);
        CompositeAtCursor(dst, colour, c, info.clipping, true);
      }
  });
}

// Picks the block routine by source depth; other depths return before anything is locked. The
// routines also receive off.x, because an address names only a byte and the first destination
// pixel's bit within it depends on r.left + off.x.
void QVBitmapLayer::Render100_To1bit(UCVOffscreen *src, UCVOffscreen *dst, const _RENDERLAYERINFO &info) {
  const UCPoint off = RenderOffset(src->GetResolution(), info);
  const int bits = src->GetBitCount();
  if (bits != 1 && bits != 2 && bits != 8) return;
  WalkBlocks100(src, dst, info, off, [&](const UCRect &r, unsigned char *d, const unsigned char *s, int ds, int ss) {
    if (bits == 1) Render100_1bit_To1bit(r, off.x, d, s, ds, ss);
    if (bits == 2) Render100_2bit_To1bit(r, off.x, d, s, ds, ss);
    if (bits == 8) Render100_8bit_To1bit(r, off.x, d, s, ds, ss);
  });
}

// Same walk as Render100_To1bit, but an 8-bit destination has one byte per pixel, so the address
// already names the pixel and no offset is passed.
void QVBitmapLayer::Render100_To8bit(UCVOffscreen *src, UCVOffscreen *dst, const _RENDERLAYERINFO &info) {
  const UCPoint off = RenderOffset(src->GetResolution(), info);
  const int bits = src->GetBitCount();
  if (bits != 1 && bits != 2 && bits != 8) return;
  WalkBlocks100(src, dst, info, off, [&](const UCRect &r, unsigned char *d, const unsigned char *s, int ds, int ss) {
    if (bits == 1) Render100_1bit_To8bit(r, d, s, ds, ss);
    if (bits == 2) Render100_2bit_To8bit(r, d, s, ds, ss);
    if (bits == 8) Render100_8bit_To8bit(r, d, s, ds, ss);
  });
}

// ---- smoothed enlargement -------------------------------------------------------------------------------

namespace {

// Run lengths of the edge masks for block sizes 2 to 8.
constexpr uint8_t kEdgeRuns[7][8] = {{1, 0},
                                     {1, 1, 0},
                                     {2, 2, 1, 1},
                                     {2, 2, 1, 1, 1},
                                     {3, 2, 2, 1, 1, 1},
                                     {3, 3, 2, 2, 1, 1, 1},
                                     {4, 3, 3, 2, 2, 1, 1, 1}};

// The corner and edge masks of block size n, row-major n x n.
struct SmoothMasks {
  // Must lie within 2 to 8: kEdgeRuns has rows for these sizes only, and the arrays hold 8 x 8
  // cells.
  int n;
  BYTE corner[64];
  BYTE edge[64];
  explicit SmoothMasks(int size) : n(size), corner(), edge() {
    for (int i = 0; i < n; ++i)
      for (int j = 0; j < n; ++j) {
        // A triangle in the top left corner: for n = 4 it is the cells (0,0), (0,1) and (1,0).
        corner[i * n + j] = i + j < n / 2;
        // Row i is set from the left for the length given in the table: for n = 4 the rows have 2,
        // 2, 1 and 1 cells.
        edge[i * n + j] = j < kEdgeRuns[n - 2][i];
      }
  }
};

}  // namespace

// Splits the line art into a black and a white plane, enlarges each source pixel to an n x n block
// shaped by its eight neighbours, and lets black win where the planes meet. The result overwrites
// the destination; opacity is not applied.
void QVBitmapLayer::RenderXXXFor2BitSP(UCVOffscreen *src, UCVOffscreen *dst, const _RENDERLAYERINFO &info) {
  const double g = src->GetResolution() / dst->GetResolution();
  const UCPoint off = RenderOffset(src->GetResolution(), info);
  const UCRect &t = info.targetRect;
  const UCRect search(static_cast<int>(g * t.left) - off.x, static_cast<int>(g * t.top) - off.y,
                      static_cast<int>(g * (t.right + 1)) - off.x - 1, static_cast<int>(g * (t.bottom + 1)) - off.y - 1);
  UCRect u = DataUnion(src, search);
  if (u.IsRectEmpty()) return;
  const int h = g > 0 ? static_cast<int>(g + 0.5 + 2) : 2;
  // Blank pixels beside the ink have to be visited too, since their blocks can receive part of a
  // smoothed edge.
  u.InflateRect(h, h);
  u.IntersectRect(UCRect(0, 0, GetWidth(), GetHeight()));
  if (u.IsRectEmpty()) return;
  UCVOffscreenAutoLock dstLock(dst, 1), srcLock(src, 0);
  // One extra pixel on every side lets the 3 x 3 neighbourhood be read without bounds tests.
  // Source pixel (x, y) is therefore stored at (x - u.left + 1, y - u.top + 1), and places without
  // data stay 0.
  const int mw = u.Width() + 2, mh = u.Height() + 2;
  std::vector<uint8_t> black(static_cast<size_t>(mw) * mh), white(black.size());
  bool anyBlack = false, anyWhite = false;
  for (int y = 0; y < mh; ++y)
    for (int x = 0; x < mw; ++x) {
      const int sx = u.left + x - 1, sy = u.top + y - 1;
      if (!HasData(src, sx, sy)) continue;
      src->MoveCursor(sx, sy);
      const unsigned char code = src->Get2BitColor();
      const size_t at = static_cast<size_t>(y) * mw + x;
      black[at] = code == UCVOffscreen::cbBlack2Bit;
      white[at] = code == UCVOffscreen::cbWhite2Bit;
      anyBlack = anyBlack || black[at];
      anyWhite = anyWhite || white[at];
    }
  if (!anyBlack && !anyWhite) return;
  // Up to the limit of 8 the block is larger than the true scale, so neighbouring blocks overlap
  // instead of leaving gaps: g = 0.25 gives 5. The limits keep n within what SmoothMasks can take.
  int n = static_cast<int>(1 / g + 1);
  if (n > 7) n = 8;
  if (n < 2) n = 2;
  SmoothMasks masks(n);
  uint32_t clear = 0;
  dst->GetClearColor(&clear);
  const int colorize = IsColorize();
  const uint32_t colours[4] = {
      clear, clear,
      colorize ? (GetUseSubColor() ? GetSubColor() : 0u) : (GetUseSubColor() ? 0xFFFFFFFFu : 0u),
      colorize ? (GetUseMainColor() ? GetMainColor() : 0u) : (GetUseMainColor() ? 0xFF000000u : 0u)};
  static constexpr uint8_t kBoth[4] = {0, 3, 2, 3};  // black wins where both cover
  BYTE nbB[9], nbW[9], outB[64], outW[64];
  for (int y = u.top; y < u.bottom; ++y)
    for (int x = u.left; x < u.right; ++x) {
      bool hasB = false, hasW = false;
      for (int j = 0; j < 3; ++j)
        for (int i = 0; i < 3; ++i) {
          // With i = j = 1 this is the pixel itself, because of the border.
          const size_t at = static_cast<size_t>(y - u.top + j) * mw + (x - u.left + i);
          nbB[j * 3 + i] = black[at];
          nbW[j * 3 + i] = white[at];
          hasB = hasB || black[at];
          hasW = hasW || white[at];
        }
      if (!hasB && !hasW) continue;
      // Each output block is filled only when its plane has ink nearby. Otherwise it still holds
      // an earlier pixel's result, so the tests below must look at hasB and hasW first.
      if (hasB) PixelRevision(nbB, outB, n, masks.corner, masks.edge);
      if (hasW) PixelRevision(nbW, outW, n, masks.corner, masks.edge);
      const int bx = static_cast<int>((off.x + x) / g), by = static_cast<int>((off.y + y) / g);
      for (int i = 0; i < n; ++i) {
        const int dy = by + i;
        if (dy < t.top || dy >= t.bottom || dy < 0 || dy >= dst->GetHeight()) continue;
        for (int j = 0; j < n; ++j) {
          const int dx = bx + j;
          if (dx < t.left || dx >= t.right || dx < 0 || dx >= dst->GetWidth()) continue;
          uint32_t colour;
          // With both inks nearby every cell is written, an empty one with the clear colour; with
          // a single ink, empty cells keep what the destination has.
          if (hasB && hasW)
            colour = colours[kBoth[outB[i * n + j] + 2 * outW[i * n + j]]];
          else if (hasB && outB[i * n + j])
            colour = colours[3];
          else if (hasW && outW[i * n + j])
            colour = colours[2];
          else
            continue;
          dst->MoveCursor(dx, dy);
          dst->Set32BitColor(colour);
        }
      }
    }
}

// ---- thumbnail and the two single-pixel members -----------------------------------------------------------

void QVBitmapLayer::RenderThumbnail(UCVOffscreen *thumbnail, int) {
  if (!thumbnail) return;
  UCVOffscreen *image = GetOffscreenImage(), *src = nullptr;
  // The full image is used only when it is loaded; otherwise the reduced copy stands in. All
  // measures below come from the chosen image, so either one works.
  if (image) src = image->IsLoadImage() ? image : GetLowOffscreen().GetLowOffscrImage(0);
  const UCRect all = thumbnail->GetRect();
  // Takes its own lock, and is called only on the early exits, before the main path locks the
  // thumbnail.
  const auto fillWhite = [&] {
    UCVOffscreenAutoLock lock(thumbnail, 1);
    thumbnail->RectFill(all, 0, UCVOffscreen::ccrWhite32Bit);
  };
  if (!src) return fillWhite();
  tagRECT extent{};
  src->GetExtentRect(extent, nullptr);
  const UCRect e(extent);
  if (e.IsRectEmpty()) return fillWhite();
  const int w = e.Width(), h = e.Height(), W = thumbnail->GetWidth(), H = thumbnail->GetHeight();
  int tw, th;
  // The smaller of the two scales is used so that the whole extent fits: 400 x 200 into 100 x 100
  // compares 0.5 with 0.25 and gives 100 x 50.
  if (static_cast<double>(H) / h < static_cast<double>(W) / w) {
    tw = static_cast<int>(static_cast<double>(w) * H / h);
    th = static_cast<int>(static_cast<double>(h) * H / h);
  } else {
    tw = static_cast<int>(static_cast<double>(w) * W / w);
    th = static_cast<int>(static_cast<double>(W) / w * h);
  }
  // A very thin extent can truncate to nothing: 1000 x 1 into 100 x 100 gives a height of 0.
  // Leaving here keeps the divisions below from meeting a zero.
  if (tw <= 0 || th <= 0) return;
  UCVOffscreenAutoLock dstLock(thumbnail, 1), srcLock(src, 0);
  thumbnail->RectFill(all, 0, 0xFFFFFFFFu);
  const int x0 = (W - tw) / 2, y0 = (H - th) / 2;
  // Samples per side of each thumbnail pixel, lowered from 16 until the samples are at least one
  // source pixel apart. For 400 x 200 into 100 x 50 it stops at 4. At 1 it stops regardless, so an
  // enlargement repeats source pixels.
  int m = 16;
  while (m > 1 && (static_cast<double>(w) / (m * tw) < 1 || static_cast<double>(h) / (m * th) < 1)) --m;
  const double sx = static_cast<double>(w) / (m * tw), sy = static_cast<double>(h) / (m * th);
  const int bits = src->GetBitCount();
  // For these sources each pixel brings its own colour and alpha; for the others the colour comes
  // from the layer or the code.
  const bool group = IsGroupLayer() != 0, deep = bits >= 16 || group;
  const int colorize = IsColorize();
  const uint32_t main = GetMainColor(), sub = GetSubColor();
  const unsigned opacity = static_cast<unsigned>(GetTransparency());
  const auto add = [](unsigned sum[3], uint32_t c) {
    for (int s = 0; s < 3; ++s) sum[s] += (c >> (8 * s)) & 255;
  };
  for (int j = 0; j < th; ++j)
    for (int i = 0; i < tw; ++i) {
      unsigned coverage = 0, count = 0, sum[3] = {0, 0, 0};
      for (int r = 0; r < m; ++r)
        for (int q = 0; q < m; ++q) {
          const int px = e.left + static_cast<int>(q * sx + i * m * sx), py = e.top + static_cast<int>(r * sy + j * m * sy);
          src->MoveCursor(px, py);
          // A sample without data adds nothing, yet still counts in the m * m divisor and so
          // lightens the pixel.
          if (!src->GetCurrentAddress()) continue;
          if (deep) {
            const uint32_t c = src->Get32BitColor();
            if ((c >> 24) == 0) continue;
            coverage += c >> 24;
            add(sum, c);
            ++count;
          } else if (bits == 8) {
            coverage += src->Get8BitColor();
            if (colorize) add(sum, main);
          } else if (bits == 2) {
            const unsigned char code = src->Get2BitColor();
            if (code == UCVOffscreen::cbBlack2Bit) {
              coverage += 255;
              if (colorize) add(sum, main);
            } else if (code == UCVOffscreen::cbWhite2Bit) {
              coverage += 255;
              add(sum, colorize ? sub : 0xFFFFFFu);
            }
          } else if (bits == 1 && src->Get1BitColor() == UCVOffscreen::cbNotTransmit1Bit) {
            coverage += 255;
            if (colorize) add(sum, main);
          }
        }
      const unsigned mm = static_cast<unsigned>(m * m);
      // p keeps eight fractional bits. With m = 4, opacity 256 and half the samples covered, 256 *
      // 2040 / 16 = 32640, so a is 127.
      const unsigned p = opacity * coverage / mm, a = p >> 8;
      uint32_t out = 0xFF000000u;
      if (!deep) {
        // Lays the colour over white: 65025 is 255 * 255, which keeps the numerator from going
        // negative. Black at a = 127 gives (65025 - 32385) / 255 = 128; no coverage gives 255.
        for (int s = 0; s < 3; ++s)
          out |= static_cast<uint32_t>((static_cast<int>(a) * (static_cast<int>(sum[s] / mm) - 255) + 65025) / 255)
                 << (8 * s);
      } else if (p >= 256 && count) {
        // Divided by the visible samples only, so transparent ones do not darken the colour.
        for (int s = 0; s < 3; ++s)
          out |= static_cast<uint32_t>((static_cast<int>(a) * (static_cast<int>(sum[s] / count) - 255) + 65025) / 255)
                 << (8 * s);
      } else {
        // The pixel keeps the white laid down by RectFill.
        continue;
      }
      thumbnail->MoveCursor(x0 + i, y0 + j);
      thumbnail->Set32BitColor(out);
    }
}

// Both images must be 32-bit; anything else returns without drawing.
void QVBitmapLayer::Render100For32Bit(UCVOffscreen *src, UCVOffscreen *dst, const _RENDERLAYERINFO &info) {
  if (!src || !dst || src->GetBitCount() != 32 || dst->GetBitCount() != 32) return;
  const UCPoint off = RenderOffset(src->GetResolution(), info);
  const unsigned opacity = static_cast<unsigned>(GetTransparency());
  WalkPieces100(src, dst, info, off, [&](const UCRect &p) {
    for (int y = p.top; y < p.bottom; ++y)
      for (int x = p.left; x < p.right; ++x) {
        src->MoveCursor(x, y);
        const uint32_t s = src->Get32BitColor();
        // The source alpha scaled by the opacity becomes the mixing strength: alpha 200 at opacity
        // 128 gives 100.
        const unsigned c = std::min(255u, (opacity * (s >> 24)) >> 8);
        dst->MoveCursor(x + off.x, y + off.y);
        CompositeAtCursor(dst, s & 0xFFFFFF, c, info.clipping, true);
      }
  });
}

// Puts src underneath dst, in place. a is the room dst's alpha leaves and e the part of src that
// shows through it, so an opaque dst does not change.
void QVBitmapLayer::RenderPixelColorAlphaLower(unsigned char *dst, const unsigned char *src) {
  const unsigned a = 255 - dst[3], e = src[3] * a / 255;
  for (int i = 0; i < 3; ++i) {
    // Channels are held as if over white, so the lower pixel is added by subtracting its darkness.
    // With dst alpha 127, a channel of 200 and an opaque black src, e is 128 and the channel drops
    // to 72. The clamp catches results below 0.
    const int v = dst[i] - static_cast<int>(e * (255 - src[i]) / 255);
    dst[i] = static_cast<unsigned char>(v < 0 ? 0 : v);
  }
  dst[3] = static_cast<unsigned char>(255 - (255 - src[3]) * a / 255);
}
