// The stretch-copy kernels behind their C names: one conversion per depth pair and one template per
// family (same size, reducing walk, enlarging walk with row reuse).
//
// Sections: pixel conversions, the three walks, the exported members.
#include <cstring>

#include "core/render/qvstretchkernels.h"

namespace qvk {
namespace {

// ---- pixel conversions

constexpr uint8_t kBitMask[8] = {0x80, 0x40, 0x20, 0x10, 0x08, 0x04, 0x02, 0x01};

// What a 1-bit source pixel becomes in each destination depth, clear then set, in memory order.
struct BitPixels {
  // Indexed by the bit, then by byte. Depths below 32 use the first D / 8 bytes and leave the rest
  // at zero.
  uint8_t v[2][4];
};
constexpr BitPixels kFromBit8{{{0x00}, {0xFF}}};
// A 16-bit pixel is coverage, then value: a clear bit becomes uncovered white, a set bit opaque
// black. In the other depths a set bit becomes 0xFF, so this entry is the reverse in brightness.
constexpr BitPixels kFromBit16{{{0x00, 0xFF}, {0xFF, 0x00}}};
constexpr BitPixels kFromBit24{{{0, 0, 0}, {0xFF, 0xFF, 0xFF}}};
// Both states are opaque; a clear bit is black, not transparent.
constexpr BitPixels kFromBit32{{{0, 0, 0, 0xFF}, {0xFF, 0xFF, 0xFF, 0xFF}}};

// Any depth other than 8, 16 or 24 falls through to the 32-bit table, so a new depth needs its own
// case here.
constexpr const BitPixels &FromBit(int d) {
  return d == 8 ? kFromBit8 : d == 16 ? kFromBit16 : d == 24 ? kFromBit24 : kFromBit32;
}

// The leftmost pixel is the highest bit of its byte: x = 10 reads byte 1 with mask 0x20.
inline bool SrcBit(const uint8_t *row, int x) { return (row[x >> 3] & kBitMask[x & 7]) != 0; }
// Changes one bit and keeps the other seven, so a span can begin or end in the middle of a byte
// without harming its neighbours.
inline void PutBit(uint8_t *row, int x, bool on) {
  if (on)
    row[x >> 3] |= kBitMask[x & 7];
  else
    row[x >> 3] &= uint8_t(~kBitMask[x & 7]);
}

// The three 8-to-16-bit results differ by family; every other pair converts the same way in all of them.
enum Family { kCopy, kReduce, kEnlarge };

// Writes destination pixel dx of drow from source pixel sx of srow.
template <int S, int D, Family F>
inline void Put(uint8_t *drow, int dx, const uint8_t *srow, int sx, unsigned threshold) {
  // The conversion is chosen at compile time from S, D and F. The threshold matters for 8 to 1
  // alone; every other caller passes 0.
  if constexpr (S == 1 && D == 1) {
    PutBit(drow, dx, SrcBit(srow, sx));
  } else if constexpr (S == 1) {
    const uint8_t *v = FromBit(D).v[SrcBit(srow, sx)];
    uint8_t *d = drow + dx * (D / 8);
    for (int i = 0; i < D / 8; ++i) d[i] = v[i];
  } else if constexpr (S == 8 && D == 1) {
    // The threshold itself sets the bit: with 128, a source of 127 gives a clear bit and 128 a set
    // one. A threshold of 0 sets every bit, one above 255 none.
    PutBit(drow, dx, srow[sx] >= threshold);
  } else if constexpr (S == 8) {
    const uint8_t v = srow[sx];
    uint8_t *d = drow + dx * (D / 8);
    if constexpr (D == 8) {
      d[0] = v;
    } else if constexpr (D == 16) {
      d[0] = v;
      // The second byte is what sets the families apart. A source of 200 gives {200, 255} when
      // copied and {200, 0} when reduced or enlarged; a source of 0 gives {0, 0}, {0, 0} and {0,
      // 255}.
      if constexpr (F == kCopy) d[1] = v ? 0xFF : 0x00;
      if constexpr (F == kReduce) d[1] = 0;
      if constexpr (F == kEnlarge) d[1] = v ? 0x00 : 0xFF;
    } else {
      // Grey is repeated in the three colour bytes, and a fourth byte, if there is one, is opaque.
      d[0] = d[1] = d[2] = v;
      if constexpr (D == 32) d[3] = 0xFF;
    }
  } else if constexpr (S == 16) {
    const uint8_t *s = srow + 2 * sx;
    uint8_t *d = drow + dx * (D / 8);
    if constexpr (D == 16) {
      d[0] = s[0];
      d[1] = s[1];
    } else {
      // The value byte becomes the grey. The coverage moves to the fourth byte of a 32-bit pixel
      // and is dropped for 24 bits; no blending takes place.
      d[0] = d[1] = d[2] = s[1];
      if constexpr (D == 32) d[3] = s[0];
    }
  } else if constexpr (S == 32 && D == 32) {
    std::memcpy(drow + 4 * dx, srow + 4 * sx, 4);
  } else {
    // Left for this branch are 24 to 24, 24 to 32 and 32 to 24, which share the order of the three
    // colour bytes.
    const uint8_t *s = srow + sx * (S / 8);
    uint8_t *d = drow + dx * (D / 8);
    d[0] = s[0];
    d[1] = s[1];
    d[2] = s[2];
    // A 24-bit source has no fourth byte to read, so the destination pixel is made opaque.
    if constexpr (D == 32) d[3] = S == 32 ? s[3] : 0xFF;
  }
}

// Copies pixels [x, x + n) of one 1-bit row into the same pixels of another; no bit outside them moves.
inline void CopyBitSpan(uint8_t *drow, const uint8_t *srow, int x, int n) {
  // Needs n of at least 1: the last byte is found from the last pixel, x + n - 1.
  int first = x >> 3, last = (x + n - 1) >> 3;
  // Both masks mark the bits inside the span. For x = 3 and n = 10 the span is pixels 3 to 12:
  // head 0x1F in byte 0, tail 0xF8 in byte 1.
  uint8_t head = uint8_t(0xFF >> (x & 7)), tail = uint8_t(0xFF << (7 - ((x + n - 1) & 7)));
  if (first == last) {
    // With both ends in one byte the span is the overlap of the masks: x = 2 and n = 3 give 0x3F &
    // 0xF8 = 0x38. Applying the masks one after the other would overwrite neighbours.
    uint8_t m = head & tail;
    drow[first] = uint8_t((drow[first] & ~m) | (srow[first] & m));
    return;
  }
  drow[first] = uint8_t((drow[first] & ~head) | (srow[first] & head));
  // Whole bytes between the two ends need no masking; when the ends are adjacent there are none.
  if (last > first + 1) std::memcpy(drow + first + 1, srow + first + 1, size_t(last - first - 1));
  drow[last] = uint8_t((drow[last] & ~tail) | (srow[last] & tail));
}

// Destination row dy's span [dx, dx + w) copied from the row above.
template <int D>
inline void RepeatRow(uint8_t *drow, int rowBytes, int dx, int w) {
  // The row above must already hold the finished pixels, so this is not for the first row;
  // EnlargeT starts with repeat off for that reason.
  const uint8_t *above = drow - rowBytes;
  if constexpr (D == 1)
    CopyBitSpan(drow, above, dx, w);
  else
    std::memcpy(drow + dx * (D / 8), above + dx * (D / 8), size_t(w) * (D / 8));
}

// ---- the walks

template <int S, int D>
void CopyT(uint8_t *dst, int dx, int dy, int w, int h, int drb, const uint8_t *src, int sx, int sy, int srb,
           unsigned threshold) {
  // Widened before the multiplication so that row times stride does not overflow 32 bits on large
  // images. The same is done for the source below.
  uint8_t *drow = dst + intptr_t(dy) * drb;
  const uint8_t *srow = src + intptr_t(sy) * srb;
  for (int y = 0; y < h; ++y, drow += drb, srow += srb) {
    // With equal depths of 8 bits or more the pixels need no conversion and a row is one memcpy,
    // so source and destination spans must not overlap.
    if constexpr (S == D && S >= 8) {
      std::memcpy(drow + dx * (D / 8), srow + sx * (S / 8), size_t(w) * (S / 8));
    } else if constexpr (S == 1 && D == 1) {
      int x = 0;
      // Whole bytes can be copied only if both spans begin on a byte boundary. For w = 21 two
      // bytes are copied and the bit loop does the last 5 pixels; otherwise the loop does the
      // whole row.
      if (((dx | sx) & 7) == 0) {
        const int bytes = w >> 3;
        std::memcpy(drow + (dx >> 3), srow + (sx >> 3), size_t(bytes));
        x = bytes * 8;
      }
      for (; x < w; ++x) PutBit(drow, dx + x, SrcBit(srow, sx + x));
    } else {
      // The kCopy family matters for 8 to 16, where it decides the second byte.
      for (int x = 0; x < w; ++x) Put<S, D, kCopy>(drow, dx + x, srow, sx + x, threshold);
    }
  }
}

// The reducing walk per axis: after each destination pixel e -= r and the source steps by q, once more
// (e += den) when e turned negative.
struct Reduce {
  // One axis of the walk: whole step, remainder, denominator and running error. From 10 pixels to
  // 4 it is q = 2, r = 2, den = 4, e = 4, and the source columns taken are 0, 2, 4 and 7.
  int q, r, den, e;
};

template <int S, int D>
void ReduceT(uint8_t *dst, int dx, int dy, int w, int h, int drb, const uint8_t *src, int sx, int sy, Reduce ax,
             Reduce ay, int srb, unsigned threshold) {
  uint8_t *drow = dst + intptr_t(dy) * drb;
  const uint8_t *srow = src + intptr_t(sy) * srb;
  for (int y = 0; y < h; ++y, drow += drb) {
    // The column walk starts afresh on every row, so ax is only read; ay is this function's own
    // copy and carries the row state along.
    int s = sx, e = ax.e;
    for (int x = 0; x < w; ++x) {
      Put<S, D, kReduce>(drow, dx + x, srow, s, threshold);
      e -= ax.r;
      s += ax.q;
      // One correction is enough as long as r is below den and e was not negative before: a single
      // den brings it back to 0 or more.
      if (e < 0) ++s, e += ax.den;
    }
    ay.e -= ay.r;
    // The row pointer makes the same step as the column index, in strides: q rows, and one more
    // when the error turns negative. Skipped rows are not read at all.
    srow += intptr_t(ay.q) * srb;
    if (ay.e < 0) srow += srb, ay.e += ay.den;
  }
}

// The enlarging walk per axis: after each destination pixel e -= num and the source steps by one
// (e += den) when e turned negative. A row whose source row did not change is copied from the row above.
template <int S, int D>
void EnlargeT(uint8_t *dst, int dx, int dy, int w, int h, int xden, int yden, int xe, int ye, int drb,
              const uint8_t *src, int sx, int sy, int xnum, int ynum, int srb, unsigned threshold) {
  uint8_t *drow = dst + intptr_t(dy) * drb;
  const uint8_t *srow = src + intptr_t(sy) * srb;
  // Off at first, because the first row has no converted row above it.
  bool repeat = false;
  for (int y = 0; y < h; ++y, drow += drb) {
    if (repeat) {
      // The same source row and the same column walk would give the same pixels, so copying the
      // finished row saves the conversion. Only the span's own pixels are copied.
      RepeatRow<D>(drow, drb, dx, w);
    } else {
      // From 2 pixels to 5 the error starts at 5 and loses 2 a step: 3, 1, then -1, which moves
      // the source on and makes it 4. The columns taken are 0, 0, 0, 1, 1.
      int s = sx, e = xe;
      for (int x = 0; x < w; ++x) {
        Put<S, D, kEnlarge>(drow, dx + x, srow, s, threshold);
        e -= xnum;
        // The source moves by one pixel at most per destination pixel, so xnum must not exceed
        // xden; reductions belong to ReduceT.
        if (e < 0) ++s, e += xden;
      }
    }
    ye -= ynum;
    // An error that is still 0 or more means the next destination row falls on the same source
    // row. The test must come before yden is added back, or every row would look repeated.
    repeat = ye >= 0;
    if (!repeat) srow += srb, ye += yden;
  }
}

template <int S, int D>
void Reducing(uint8_t *dst, int dx, int dy, int dw, int dh, int drb, const uint8_t *src, int sx, int sy, int sw, int sh,
              int srb, unsigned threshold) {
  // Splits the ratio into whole step and remainder, so dw and dh must not be 0. Starting the error
  // at the full denominator makes the first pixel taken exactly sx, sy and puts off the first
  // extra step as long as possible.
  ReduceT<S, D>(dst, dx, dy, dw, dh, drb, src, sx, sy, Reduce{sw / dw, sw % dw, dw, dw},
                Reduce{sh / dh, sh % dh, dh, dh}, srb, threshold);
}

// Takes steps, remainders, denominators and errors from the caller, so a walk can be entered part
// way. The 10 to 4 walk resumed at its third pixel, with sx at 4 and an error of 0, goes on with
// columns 4 and 7.
template <int S, int D>
void ReducingDDA(uint8_t *dst, int dx, int dy, int w, int h, int xq, int yq, int xden, int yden, int xe, int ye,
                 int drb, const uint8_t *src, int sx, int sy, int xr, int yr, int srb) {
  ReduceT<S, D>(dst, dx, dy, w, h, drb, src, sx, sy, Reduce{xq, xr, xden, xe}, Reduce{yq, yr, yden, ye}, srb, 0);
}

// Overlay copy: the overlay's colour where it is opaque, else the source converted to 24 bits.
template <int S>
void OverlayT(uint8_t *dst, int dx, int dy, int w, int h, int drb, const uint8_t *src, int sx, int sy, int srb,
              const uint8_t *ov, int ox, int oy, int orb) {
  uint8_t *drow = dst + intptr_t(dy) * drb;
  const uint8_t *srow = src + intptr_t(sy) * srb, *orow = ov + intptr_t(oy) * orb;
  for (int y = 0; y < h; ++y, drow += drb, srow += srb, orow += orb)
    for (int x = 0; x < w; ++x) {
      // The overlay has 4 bytes a pixel and its own origin and stride; it moves in step with the
      // other two images.
      const uint8_t *o = orow + 4 * (ox + x);
      // There is no blending: an overlay pixel at 254 counts as absent, just like one at 0, and
      // the source shows instead.
      if (o[3] == 0xFF) {
        uint8_t *d = drow + 3 * (dx + x);
        d[0] = o[0];
        d[1] = o[1];
        d[2] = o[2];
      } else {
        // The source pixel goes through the same conversion as a plain copy: grey repeated for 16
        // bits, the fourth byte dropped for 32.
        Put<S, 24, kCopy>(drow, dx + x, srow, sx + x, 0);
      }
    }
}

}  // namespace
}  // namespace qvk

using namespace qvk;

// ---- the exported members
void Copy1x1(unsigned char *d, int32_t dx, int32_t dy, int32_t w, int32_t h, int32_t drb, const unsigned char *s,
             int32_t sx, int32_t sy, int32_t srb) {
  // The final 0 fills the threshold parameter, which this conversion does not read; the same holds
  // for the wrappers below that take no t.
  CopyT<1, 1>(d, dx, dy, w, h, drb, s, sx, sy, srb, 0);
}
void Copy1x8(unsigned char *d, int32_t dx, int32_t dy, int32_t w, int32_t h, int32_t drb, const unsigned char *s,
             int32_t sx, int32_t sy, int32_t srb) {
  // dx and sx are both pixel counts although one side packs eight pixels in a byte; the conversion
  // scales each by its own depth.
  CopyT<1, 8>(d, dx, dy, w, h, drb, s, sx, sy, srb, 0);
}
void Copy1x16(unsigned char *d, int32_t dx, int32_t dy, int32_t w, int32_t h, int32_t drb, const unsigned char *s,
              int32_t sx, int32_t sy, int32_t srb) {
  // A set source bit arrives as opaque black and a clear one as uncovered white, so the result can
  // be laid over something else.
  CopyT<1, 16>(d, dx, dy, w, h, drb, s, sx, sy, srb, 0);
}
void Copy1x24(unsigned char *d, int32_t dx, int32_t dy, int32_t w, int32_t h, int32_t drb, const unsigned char *s,
              int32_t sx, int32_t sy, int32_t srb) {
  CopyT<1, 24>(d, dx, dy, w, h, drb, s, sx, sy, srb, 0);
}
void Copy1x32(unsigned char *d, int32_t dx, int32_t dy, int32_t w, int32_t h, int32_t drb, const unsigned char *s,
              int32_t sx, int32_t sy, int32_t srb) {
  // The result is opaque throughout: clear bits turn into black, not into holes.
  CopyT<1, 32>(d, dx, dy, w, h, drb, s, sx, sy, srb, 0);
}
void Copy8x1(unsigned char *d, int32_t dx, int32_t dy, int32_t w, int32_t h, int32_t drb, const unsigned char *s,
             int32_t sx, int32_t sy, int32_t srb, uint32_t t) {
  // t is compared per pixel with >=, so bright pixels set bits. The bits around the span in the
  // first and last byte are kept.
  CopyT<8, 1>(d, dx, dy, w, h, drb, s, sx, sy, srb, t);
}
void Copy8x8(unsigned char *d, int32_t dx, int32_t dy, int32_t w, int32_t h, int32_t drb, const unsigned char *s,
             int32_t sx, int32_t sy, int32_t srb) {
  // No per-pixel work: equal depths take the memcpy path of CopyT.
  CopyT<8, 8>(d, dx, dy, w, h, drb, s, sx, sy, srb, 0);
}
void Copy8x16(unsigned char *d, int32_t dx, int32_t dy, int32_t w, int32_t h, int32_t drb, const unsigned char *s,
              int32_t sx, int32_t sy, int32_t srb) {
  // Coverage is 255 for any non-zero value and 0 for zero. The reducing and enlarging kernels for
  // this pair fill that byte differently.
  CopyT<8, 16>(d, dx, dy, w, h, drb, s, sx, sy, srb, 0);
}
void Copy8x24(unsigned char *d, int32_t dx, int32_t dy, int32_t w, int32_t h, int32_t drb, const unsigned char *s,
              int32_t sx, int32_t sy, int32_t srb) {
  CopyT<8, 24>(d, dx, dy, w, h, drb, s, sx, sy, srb, 0);
}
void Copy8x32(unsigned char *d, int32_t dx, int32_t dy, int32_t w, int32_t h, int32_t drb, const unsigned char *s,
              int32_t sx, int32_t sy, int32_t srb) {
  // The grey value fills blue, green and red, and the fourth byte is 255.
  CopyT<8, 32>(d, dx, dy, w, h, drb, s, sx, sy, srb, 0);
}
void Copy16x16(unsigned char *d, int32_t dx, int32_t dy, int32_t w, int32_t h, int32_t drb, const unsigned char *s,
               int32_t sx, int32_t sy, int32_t srb) {
  CopyT<16, 16>(d, dx, dy, w, h, drb, s, sx, sy, srb, 0);
}
void Copy16x24(unsigned char *d, int32_t dx, int32_t dy, int32_t w, int32_t h, int32_t drb, const unsigned char *s,
               int32_t sx, int32_t sy, int32_t srb) {
  // The coverage byte is dropped, so a partly covered pixel shows its stored value as an opaque
  // grey.
  CopyT<16, 24>(d, dx, dy, w, h, drb, s, sx, sy, srb, 0);
}
void Copy16x32(unsigned char *d, int32_t dx, int32_t dy, int32_t w, int32_t h, int32_t drb, const unsigned char *s,
               int32_t sx, int32_t sy, int32_t srb) {
  // The coverage survives as the fourth byte: {128, 90} becomes {90, 90, 90, 128}.
  CopyT<16, 32>(d, dx, dy, w, h, drb, s, sx, sy, srb, 0);
}
void Copy24x24(unsigned char *d, int32_t dx, int32_t dy, int32_t w, int32_t h, int32_t drb, const unsigned char *s,
               int32_t sx, int32_t sy, int32_t srb) {
  CopyT<24, 24>(d, dx, dy, w, h, drb, s, sx, sy, srb, 0);
}
void Copy24x32(unsigned char *d, int32_t dx, int32_t dy, int32_t w, int32_t h, int32_t drb, const unsigned char *s,
               int32_t sx, int32_t sy, int32_t srb) {
  // The missing fourth byte is filled with 255.
  CopyT<24, 32>(d, dx, dy, w, h, drb, s, sx, sy, srb, 0);
}
void Copy32x24(unsigned char *d, int32_t dx, int32_t dy, int32_t w, int32_t h, int32_t drb, const unsigned char *s,
               int32_t sx, int32_t sy, int32_t srb) {
  // The fourth byte is dropped without blending; a transparent pixel shows whatever colour it has
  // stored.
  CopyT<32, 24>(d, dx, dy, w, h, drb, s, sx, sy, srb, 0);
}
void Copy32x32(unsigned char *d, int32_t dx, int32_t dy, int32_t w, int32_t h, int32_t drb, const unsigned char *s,
               int32_t sx, int32_t sy, int32_t srb) {
  CopyT<32, 32>(d, dx, dy, w, h, drb, s, sx, sy, srb, 0);
}
void MinimizeCopy1x1(unsigned char *d, int32_t dx, int32_t dy, int32_t dw, int32_t dh, int32_t drb,
                     const unsigned char *s, int32_t sx, int32_t sy, int32_t sw, int32_t sh, int32_t srb) {
  // One source pixel is picked for each destination pixel and nothing is averaged, so a single set
  // bit between the picked columns disappears.
  Reducing<1, 1>(d, dx, dy, dw, dh, drb, s, sx, sy, sw, sh, srb, 0);
}
void MinimizeCopy1x8(unsigned char *d, int32_t dx, int32_t dy, int32_t dw, int32_t dh, int32_t drb,
                     const unsigned char *s, int32_t sx, int32_t sy, int32_t sw, int32_t sh, int32_t srb) {
  // dw and dh are divisors in Reducing, so an empty destination has to be caught before this call.
  Reducing<1, 8>(d, dx, dy, dw, dh, drb, s, sx, sy, sw, sh, srb, 0);
}
void MinimizeCopy1x16(unsigned char *d, int32_t dx, int32_t dy, int32_t dw, int32_t dh, int32_t drb,
                      const unsigned char *s, int32_t sx, int32_t sy, int32_t sw, int32_t sh, int32_t srb) {
  // The bit conversion is the same as in the 1:1 copy; only the choice of source pixels differs.
  Reducing<1, 16>(d, dx, dy, dw, dh, drb, s, sx, sy, sw, sh, srb, 0);
}
void MinimizeCopy1x24(unsigned char *d, int32_t dx, int32_t dy, int32_t dw, int32_t dh, int32_t drb,
                      const unsigned char *s, int32_t sx, int32_t sy, int32_t sw, int32_t sh, int32_t srb) {
  Reducing<1, 24>(d, dx, dy, dw, dh, drb, s, sx, sy, sw, sh, srb, 0);
}
void MinimizeCopy1x32(unsigned char *d, int32_t dx, int32_t dy, int32_t dw, int32_t dh, int32_t drb,
                      const unsigned char *s, int32_t sx, int32_t sy, int32_t sw, int32_t sh, int32_t srb) {
  Reducing<1, 32>(d, dx, dy, dw, dh, drb, s, sx, sy, sw, sh, srb, 0);
}
void MinimizeCopy8x1(unsigned char *d, int32_t dx, int32_t dy, int32_t dw, int32_t dh, int32_t drb,
                     const unsigned char *s, int32_t sx, int32_t sy, int32_t sw, int32_t sh, int32_t srb, uint32_t t) {
  // The threshold is applied to the picked pixel itself, not to a mean of the pixels it stands
  // for.
  Reducing<8, 1>(d, dx, dy, dw, dh, drb, s, sx, sy, sw, sh, srb, t);
}
void MinimizeCopy8x8(unsigned char *d, int32_t dx, int32_t dy, int32_t dw, int32_t dh, int32_t drb,
                     const unsigned char *s, int32_t sx, int32_t sy, int32_t sw, int32_t sh, int32_t srb) {
  Reducing<8, 8>(d, dx, dy, dw, dh, drb, s, sx, sy, sw, sh, srb, 0);
}
void MinimizeCopy8x16(unsigned char *d, int32_t dx, int32_t dy, int32_t dw, int32_t dh, int32_t drb,
                      const unsigned char *s, int32_t sx, int32_t sy, int32_t sw, int32_t sh, int32_t srb) {
  // The second byte is always 0 here: a source of 200 becomes {200, 0} and a source of 0 becomes
  // {0, 0}.
  Reducing<8, 16>(d, dx, dy, dw, dh, drb, s, sx, sy, sw, sh, srb, 0);
}
void MinimizeCopy8x24(unsigned char *d, int32_t dx, int32_t dy, int32_t dw, int32_t dh, int32_t drb,
                      const unsigned char *s, int32_t sx, int32_t sy, int32_t sw, int32_t sh, int32_t srb) {
  Reducing<8, 24>(d, dx, dy, dw, dh, drb, s, sx, sy, sw, sh, srb, 0);
}
void MinimizeCopy8x32(unsigned char *d, int32_t dx, int32_t dy, int32_t dw, int32_t dh, int32_t drb,
                      const unsigned char *s, int32_t sx, int32_t sy, int32_t sw, int32_t sh, int32_t srb) {
  Reducing<8, 32>(d, dx, dy, dw, dh, drb, s, sx, sy, sw, sh, srb, 0);
}
void MinimizeCopy16x16(unsigned char *d, int32_t dx, int32_t dy, int32_t dw, int32_t dh, int32_t drb,
                       const unsigned char *s, int32_t sx, int32_t sy, int32_t sw, int32_t sh, int32_t srb) {
  // Coverage and value are taken together from one source pixel, so the pair stays consistent.
  Reducing<16, 16>(d, dx, dy, dw, dh, drb, s, sx, sy, sw, sh, srb, 0);
}
void MinimizeCopy16x24(unsigned char *d, int32_t dx, int32_t dy, int32_t dw, int32_t dh, int32_t drb,
                       const unsigned char *s, int32_t sx, int32_t sy, int32_t sw, int32_t sh, int32_t srb) {
  Reducing<16, 24>(d, dx, dy, dw, dh, drb, s, sx, sy, sw, sh, srb, 0);
}
void MinimizeCopy16x32(unsigned char *d, int32_t dx, int32_t dy, int32_t dw, int32_t dh, int32_t drb,
                       const unsigned char *s, int32_t sx, int32_t sy, int32_t sw, int32_t sh, int32_t srb) {
  // Coverage again becomes the fourth byte, as in the 1:1 copy.
  Reducing<16, 32>(d, dx, dy, dw, dh, drb, s, sx, sy, sw, sh, srb, 0);
}
void MinimizeCopy24x24(unsigned char *d, int32_t dx, int32_t dy, int32_t dw, int32_t dh, int32_t drb,
                       const unsigned char *s, int32_t sx, int32_t sy, int32_t sw, int32_t sh, int32_t srb) {
  Reducing<24, 24>(d, dx, dy, dw, dh, drb, s, sx, sy, sw, sh, srb, 0);
}
void MinimizeCopy24x32(unsigned char *d, int32_t dx, int32_t dy, int32_t dw, int32_t dh, int32_t drb,
                       const unsigned char *s, int32_t sx, int32_t sy, int32_t sw, int32_t sh, int32_t srb) {
  // Every destination pixel comes out opaque, whatever the reduction.
  Reducing<24, 32>(d, dx, dy, dw, dh, drb, s, sx, sy, sw, sh, srb, 0);
}
void MinimizeCopy32x24(unsigned char *d, int32_t dx, int32_t dy, int32_t dw, int32_t dh, int32_t drb,
                       const unsigned char *s, int32_t sx, int32_t sy, int32_t sw, int32_t sh, int32_t srb) {
  Reducing<32, 24>(d, dx, dy, dw, dh, drb, s, sx, sy, sw, sh, srb, 0);
}
void MinimizeCopy32x32(unsigned char *d, int32_t dx, int32_t dy, int32_t dw, int32_t dh, int32_t drb,
                       const unsigned char *s, int32_t sx, int32_t sy, int32_t sw, int32_t sh, int32_t srb) {
  // Although the depths are equal, rows cannot be copied as a block, because the picked pixels are
  // not neighbours; each is moved on its own.
  Reducing<32, 32>(d, dx, dy, dw, dh, drb, s, sx, sy, sw, sh, srb, 0);
}
// The argument order is easy to get wrong, and all are plain integers: whole steps, denominators
// and starting errors come before the stride, the remainders after the source origin.
void MinimizeCopyDDA1x32(unsigned char *d, int32_t dx, int32_t dy, int32_t w, int32_t h, int32_t xq, int32_t yq,
                         int32_t xden, int32_t yden, int32_t xe, int32_t ye, int32_t drb, const unsigned char *s,
                         int32_t sx, int32_t sy, int32_t xr, int32_t yr, int32_t srb) {
  ReducingDDA<1, 32>(d, dx, dy, w, h, xq, yq, xden, yden, xe, ye, drb, s, sx, sy, xr, yr, srb);
}
void MinimizeCopyDDA16x24(unsigned char *d, int32_t dx, int32_t dy, int32_t w, int32_t h, int32_t xq, int32_t yq,
                          int32_t xden, int32_t yden, int32_t xe, int32_t ye, int32_t drb, const unsigned char *s,
                          int32_t sx, int32_t sy, int32_t xr, int32_t yr, int32_t srb) {
  // The caller owns the rule that each remainder is below its denominator; nothing here derives or
  // checks it.
  ReducingDDA<16, 24>(d, dx, dy, w, h, xq, yq, xden, yden, xe, ye, drb, s, sx, sy, xr, yr, srb);
}
void MinimizeCopyDDA32x24(unsigned char *d, int32_t dx, int32_t dy, int32_t w, int32_t h, int32_t xq, int32_t yq,
                          int32_t xden, int32_t yden, int32_t xe, int32_t ye, int32_t drb, const unsigned char *s,
                          int32_t sx, int32_t sy, int32_t xr, int32_t yr, int32_t srb) {
  // The fourth source byte is ignored, just as in the variant that works out its own steps.
  ReducingDDA<32, 24>(d, dx, dy, w, h, xq, yq, xden, yden, xe, ye, drb, s, sx, sy, xr, yr, srb);
}
void MaximizeCopy1x1(unsigned char *d, int32_t dx, int32_t dy, int32_t dw, int32_t dh, int32_t drb,
                     const unsigned char *s, int32_t sx, int32_t sy, int32_t sw, int32_t sh, int32_t srb) {
  // The destination size is passed three times: as the extent, as the denominators and as the
  // starting errors. The source size gives the numerators, so it must not be larger than the
  // destination.
  EnlargeT<1, 1>(d, dx, dy, dw, dh, dw, dh, dw, dh, drb, s, sx, sy, sw, sh, srb, 0);
}
void MaximizeCopy1x8(unsigned char *d, int32_t dx, int32_t dy, int32_t dw, int32_t dh, int32_t drb,
                     const unsigned char *s, int32_t sx, int32_t sy, int32_t sw, int32_t sh, int32_t srb) {
  // When the source row repeats, the finished bytes are copied and the bits are not unpacked a
  // second time.
  EnlargeT<1, 8>(d, dx, dy, dw, dh, dw, dh, dw, dh, drb, s, sx, sy, sw, sh, srb, 0);
}
void MaximizeCopy1x24(unsigned char *d, int32_t dx, int32_t dy, int32_t dw, int32_t dh, int32_t drb,
                      const unsigned char *s, int32_t sx, int32_t sy, int32_t sw, int32_t sh, int32_t srb) {
  EnlargeT<1, 24>(d, dx, dy, dw, dh, dw, dh, dw, dh, drb, s, sx, sy, sw, sh, srb, 0);
}
void MaximizeCopy1x32(unsigned char *d, int32_t dx, int32_t dy, int32_t dw, int32_t dh, int32_t drb,
                      const unsigned char *s, int32_t sx, int32_t sy, int32_t sw, int32_t sh, int32_t srb) {
  // Source pixels repeat as solid blocks with hard edges; no values in between are made up.
  EnlargeT<1, 32>(d, dx, dy, dw, dh, dw, dh, dw, dh, drb, s, sx, sy, sw, sh, srb, 0);
}
void MaximizeCopy8x8(unsigned char *d, int32_t dx, int32_t dy, int32_t dw, int32_t dh, int32_t drb,
                     const unsigned char *s, int32_t sx, int32_t sy, int32_t sw, int32_t sh, int32_t srb) {
  // 3 pixels drawn on 7 take columns 0, 0, 0, 1, 1, 2, 2: the error runs 7, 4, 1, then falls to -2
  // and is set to 5.
  EnlargeT<8, 8>(d, dx, dy, dw, dh, dw, dh, dw, dh, drb, s, sx, sy, sw, sh, srb, 0);
}
void MaximizeCopy8x24(unsigned char *d, int32_t dx, int32_t dy, int32_t dw, int32_t dh, int32_t drb,
                      const unsigned char *s, int32_t sx, int32_t sy, int32_t sw, int32_t sh, int32_t srb) {
  EnlargeT<8, 24>(d, dx, dy, dw, dh, dw, dh, dw, dh, drb, s, sx, sy, sw, sh, srb, 0);
}
void MaximizeCopy8x32(unsigned char *d, int32_t dx, int32_t dy, int32_t dw, int32_t dh, int32_t drb,
                      const unsigned char *s, int32_t sx, int32_t sy, int32_t sw, int32_t sh, int32_t srb) {
  EnlargeT<8, 32>(d, dx, dy, dw, dh, dw, dh, dw, dh, drb, s, sx, sy, sw, sh, srb, 0);
}
void MaximizeCopy16x16(unsigned char *d, int32_t dx, int32_t dy, int32_t dw, int32_t dh, int32_t drb,
                       const unsigned char *s, int32_t sx, int32_t sy, int32_t sw, int32_t sh, int32_t srb) {
  // Coverage is repeated along with the value, so the edge of a covered area stays on the block
  // borders.
  EnlargeT<16, 16>(d, dx, dy, dw, dh, dw, dh, dw, dh, drb, s, sx, sy, sw, sh, srb, 0);
}
void MaximizeCopy16x24(unsigned char *d, int32_t dx, int32_t dy, int32_t dw, int32_t dh, int32_t drb,
                       const unsigned char *s, int32_t sx, int32_t sy, int32_t sw, int32_t sh, int32_t srb) {
  // Uncovered source pixels are written too, with the value they store; what was in the
  // destination is lost.
  EnlargeT<16, 24>(d, dx, dy, dw, dh, dw, dh, dw, dh, drb, s, sx, sy, sw, sh, srb, 0);
}
void MaximizeCopy16x32(unsigned char *d, int32_t dx, int32_t dy, int32_t dw, int32_t dh, int32_t drb,
                       const unsigned char *s, int32_t sx, int32_t sy, int32_t sw, int32_t sh, int32_t srb) {
  EnlargeT<16, 32>(d, dx, dy, dw, dh, dw, dh, dw, dh, drb, s, sx, sy, sw, sh, srb, 0);
}
void MaximizeCopy24x24(unsigned char *d, int32_t dx, int32_t dy, int32_t dw, int32_t dh, int32_t drb,
                       const unsigned char *s, int32_t sx, int32_t sy, int32_t sw, int32_t sh, int32_t srb) {
  EnlargeT<24, 24>(d, dx, dy, dw, dh, dw, dh, dw, dh, drb, s, sx, sy, sw, sh, srb, 0);
}
void MaximizeCopy24x32(unsigned char *d, int32_t dx, int32_t dy, int32_t dw, int32_t dh, int32_t drb,
                       const unsigned char *s, int32_t sx, int32_t sy, int32_t sw, int32_t sh, int32_t srb) {
  // The fourth byte is set to 255 in converted rows and carried along in rows copied from above.
  EnlargeT<24, 32>(d, dx, dy, dw, dh, dw, dh, dw, dh, drb, s, sx, sy, sw, sh, srb, 0);
}
void MaximizeCopy32x24(unsigned char *d, int32_t dx, int32_t dy, int32_t dw, int32_t dh, int32_t drb,
                       const unsigned char *s, int32_t sx, int32_t sy, int32_t sw, int32_t sh, int32_t srb) {
  EnlargeT<32, 24>(d, dx, dy, dw, dh, dw, dh, dw, dh, drb, s, sx, sy, sw, sh, srb, 0);
}
void MaximizeCopy32x32(unsigned char *d, int32_t dx, int32_t dy, int32_t dw, int32_t dh, int32_t drb,
                       const unsigned char *s, int32_t sx, int32_t sy, int32_t sw, int32_t sh, int32_t srb) {
  EnlargeT<32, 32>(d, dx, dy, dw, dh, dw, dh, dw, dh, drb, s, sx, sy, sw, sh, srb, 0);
}
// Here the extent and the ratio are independent: w and h say how many pixels to write, the
// denominators and numerators say how fast the source moves.
void MaximizeCopyDDA1x1(unsigned char *d, int32_t dx, int32_t dy, int32_t w, int32_t h, int32_t xden, int32_t yden,
                        int32_t xe, int32_t ye, int32_t drb, const unsigned char *s, int32_t sx, int32_t sy, int32_t xn,
                        int32_t yn, int32_t srb) {
  EnlargeT<1, 1>(d, dx, dy, w, h, xden, yden, xe, ye, drb, s, sx, sy, xn, yn, srb, 0);
}
void MaximizeCopyDDA1x8(unsigned char *d, int32_t dx, int32_t dy, int32_t w, int32_t h, int32_t xden, int32_t yden,
                        int32_t xe, int32_t ye, int32_t drb, const unsigned char *s, int32_t sx, int32_t sy, int32_t xn,
                        int32_t yn, int32_t srb) {
  // A clipped draw can begin inside a block. The 2 to 5 walk entered at its third column, with sx
  // at 0 and an error of 1, takes columns 0, 1, 1, just as the full walk does there.
  EnlargeT<1, 8>(d, dx, dy, w, h, xden, yden, xe, ye, drb, s, sx, sy, xn, yn, srb, 0);
}
void MaximizeCopyDDA1x16(unsigned char *d, int32_t dx, int32_t dy, int32_t w, int32_t h, int32_t xden, int32_t yden,
                         int32_t xe, int32_t ye, int32_t drb, const unsigned char *s, int32_t sx, int32_t sy,
                         int32_t xn, int32_t yn, int32_t srb) {
  // Rows and columns have separate errors; ye tells how much longer the first source row is to be
  // repeated.
  EnlargeT<1, 16>(d, dx, dy, w, h, xden, yden, xe, ye, drb, s, sx, sy, xn, yn, srb, 0);
}
void MaximizeCopyDDA1x24(unsigned char *d, int32_t dx, int32_t dy, int32_t w, int32_t h, int32_t xden, int32_t yden,
                         int32_t xe, int32_t ye, int32_t drb, const unsigned char *s, int32_t sx, int32_t sy,
                         int32_t xn, int32_t yn, int32_t srb) {
  EnlargeT<1, 24>(d, dx, dy, w, h, xden, yden, xe, ye, drb, s, sx, sy, xn, yn, srb, 0);
}
void MaximizeCopyDDA1x32(unsigned char *d, int32_t dx, int32_t dy, int32_t w, int32_t h, int32_t xden, int32_t yden,
                         int32_t xe, int32_t ye, int32_t drb, const unsigned char *s, int32_t sx, int32_t sy,
                         int32_t xn, int32_t yn, int32_t srb) {
  EnlargeT<1, 32>(d, dx, dy, w, h, xden, yden, xe, ye, drb, s, sx, sy, xn, yn, srb, 0);
}
void MaximizeCopyDDA8x1(unsigned char *d, int32_t dx, int32_t dy, int32_t w, int32_t h, int32_t xden, int32_t yden,
                        int32_t xe, int32_t ye, int32_t drb, const unsigned char *s, int32_t sx, int32_t sy, int32_t xn,
                        int32_t yn, int32_t srb, uint32_t t) {
  // The threshold is needed only for rows that are converted; repeated rows copy the finished bits
  // and leave those outside the span alone.
  EnlargeT<8, 1>(d, dx, dy, w, h, xden, yden, xe, ye, drb, s, sx, sy, xn, yn, srb, t);
}
void MaximizeCopyDDA8x8(unsigned char *d, int32_t dx, int32_t dy, int32_t w, int32_t h, int32_t xden, int32_t yden,
                        int32_t xe, int32_t ye, int32_t drb, const unsigned char *s, int32_t sx, int32_t sy, int32_t xn,
                        int32_t yn, int32_t srb) {
  EnlargeT<8, 8>(d, dx, dy, w, h, xden, yden, xe, ye, drb, s, sx, sy, xn, yn, srb, 0);
}
void MaximizeCopyDDA8x16(unsigned char *d, int32_t dx, int32_t dy, int32_t w, int32_t h, int32_t xden, int32_t yden,
                         int32_t xe, int32_t ye, int32_t drb, const unsigned char *s, int32_t sx, int32_t sy,
                         int32_t xn, int32_t yn, int32_t srb) {
  // The second byte runs opposite to the 1:1 copy: a source of 0 becomes {0, 255}, uncovered
  // white, and any other value v becomes {v, 0}, black at coverage v.
  EnlargeT<8, 16>(d, dx, dy, w, h, xden, yden, xe, ye, drb, s, sx, sy, xn, yn, srb, 0);
}
void MaximizeCopyDDA8x24(unsigned char *d, int32_t dx, int32_t dy, int32_t w, int32_t h, int32_t xden, int32_t yden,
                         int32_t xe, int32_t ye, int32_t drb, const unsigned char *s, int32_t sx, int32_t sy,
                         int32_t xn, int32_t yn, int32_t srb) {
  EnlargeT<8, 24>(d, dx, dy, w, h, xden, yden, xe, ye, drb, s, sx, sy, xn, yn, srb, 0);
}
void MaximizeCopyDDA8x32(unsigned char *d, int32_t dx, int32_t dy, int32_t w, int32_t h, int32_t xden, int32_t yden,
                         int32_t xe, int32_t ye, int32_t drb, const unsigned char *s, int32_t sx, int32_t sy,
                         int32_t xn, int32_t yn, int32_t srb) {
  EnlargeT<8, 32>(d, dx, dy, w, h, xden, yden, xe, ye, drb, s, sx, sy, xn, yn, srb, 0);
}
void MaximizeCopyDDA16x16(unsigned char *d, int32_t dx, int32_t dy, int32_t w, int32_t h, int32_t xden, int32_t yden,
                          int32_t xe, int32_t ye, int32_t drb, const unsigned char *s, int32_t sx, int32_t sy,
                          int32_t xn, int32_t yn, int32_t srb) {
  // Both bytes of the pair are moved unchanged, so enlarging does not alter any coverage.
  EnlargeT<16, 16>(d, dx, dy, w, h, xden, yden, xe, ye, drb, s, sx, sy, xn, yn, srb, 0);
}
void MaximizeCopyDDA16x24(unsigned char *d, int32_t dx, int32_t dy, int32_t w, int32_t h, int32_t xden, int32_t yden,
                          int32_t xe, int32_t ye, int32_t drb, const unsigned char *s, int32_t sx, int32_t sy,
                          int32_t xn, int32_t yn, int32_t srb) {
  EnlargeT<16, 24>(d, dx, dy, w, h, xden, yden, xe, ye, drb, s, sx, sy, xn, yn, srb, 0);
}
void MaximizeCopyDDA16x32(unsigned char *d, int32_t dx, int32_t dy, int32_t w, int32_t h, int32_t xden, int32_t yden,
                          int32_t xe, int32_t ye, int32_t drb, const unsigned char *s, int32_t sx, int32_t sy,
                          int32_t xn, int32_t yn, int32_t srb) {
  // The pair is spread over four bytes: the value three times, then the coverage.
  EnlargeT<16, 32>(d, dx, dy, w, h, xden, yden, xe, ye, drb, s, sx, sy, xn, yn, srb, 0);
}
void MaximizeCopyDDA24x24(unsigned char *d, int32_t dx, int32_t dy, int32_t w, int32_t h, int32_t xden, int32_t yden,
                          int32_t xe, int32_t ye, int32_t drb, const unsigned char *s, int32_t sx, int32_t sy,
                          int32_t xn, int32_t yn, int32_t srb) {
  EnlargeT<24, 24>(d, dx, dy, w, h, xden, yden, xe, ye, drb, s, sx, sy, xn, yn, srb, 0);
}
void MaximizeCopyDDA24x32(unsigned char *d, int32_t dx, int32_t dy, int32_t w, int32_t h, int32_t xden, int32_t yden,
                          int32_t xe, int32_t ye, int32_t drb, const unsigned char *s, int32_t sx, int32_t sy,
                          int32_t xn, int32_t yn, int32_t srb) {
  // Opaque output, as in the variant without explicit errors; what differs is where the walk may
  // start.
  EnlargeT<24, 32>(d, dx, dy, w, h, xden, yden, xe, ye, drb, s, sx, sy, xn, yn, srb, 0);
}
void MaximizeCopyDDA32x24(unsigned char *d, int32_t dx, int32_t dy, int32_t w, int32_t h, int32_t xden, int32_t yden,
                          int32_t xe, int32_t ye, int32_t drb, const unsigned char *s, int32_t sx, int32_t sy,
                          int32_t xn, int32_t yn, int32_t srb) {
  EnlargeT<32, 24>(d, dx, dy, w, h, xden, yden, xe, ye, drb, s, sx, sy, xn, yn, srb, 0);
}
void MaximizeCopyDDA32x32(unsigned char *d, int32_t dx, int32_t dy, int32_t w, int32_t h, int32_t xden, int32_t yden,
                          int32_t xe, int32_t ye, int32_t drb, const unsigned char *s, int32_t sx, int32_t sy,
                          int32_t xn, int32_t yn, int32_t srb) {
  // All four bytes are taken over as they are. A source row that serves several destination rows
  // is walked once and then copied whole.
  EnlargeT<32, 32>(d, dx, dy, w, h, xden, yden, xe, ye, drb, s, sx, sy, xn, yn, srb, 0);
}
void Copy16x24_2(unsigned char *d, int32_t dx, int32_t dy, int32_t w, int32_t h, int32_t drb, const unsigned char *s,
                 int32_t sx, int32_t sy, int32_t srb, const unsigned char *o, int32_t ox, int32_t oy, int32_t orb) {
  // The grey source shows wherever the overlay is not fully opaque. The overlay must cover the
  // whole w x h span from ox, oy, since its fourth byte is read for every pixel.
  OverlayT<16>(d, dx, dy, w, h, drb, s, sx, sy, srb, o, ox, oy, orb);
}
void Copy32x24_2(unsigned char *d, int32_t dx, int32_t dy, int32_t w, int32_t h, int32_t drb, const unsigned char *s,
                 int32_t sx, int32_t sy, int32_t srb, const unsigned char *o, int32_t ox, int32_t oy, int32_t orb) {
  // Only the overlay's fourth byte decides; the source's own is dropped, so the 24-bit result is
  // completely overwritten within the span.
  OverlayT<32>(d, dx, dy, w, h, drb, s, sx, sy, srb, o, ox, oy, orb);
}
