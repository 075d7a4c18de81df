/*
 * Draws screen tones onto a target image: for a target pixel it finds the matching mask pixel and
 * tone position, turns the density, noise or pattern found there into a coverage, and hands that
 * with a colour to a pixel writer. Draw does the whole job in one call: it keeps its arguments in
 * members, fills the work data and picks a drawing routine by the work data's mode. Prepare,
 * PinBlocks and DrawPinned split the job for several threads and must run in that order: tables
 * first, then the image blocks, then drawing that only reads the shared work data. CalcDrawingRect
 * has to run before any mask lookup, since it sets the scale and offset that MaskX, MaskY and
 * ToTarget rely on.
 */
#include "core/tones/qvtonedraw.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>
#ifdef __SSE2__
#include <emmintrin.h>
#endif
#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#endif

#include "common/image/ucvoffscreen.h"
#include "common/image/ucvoffscreenlock.h"
#include "core/tones/qvtonedraw_p.h"
#include "core/tones/qvdistortionoffscreen.h"
#include "core/tones/qvtoneworkdata.h"
#include "core/vector/qvmath.h"
#include "platform/ulw/ulmath.h"

namespace qvtonedraw {

// The writer on one pixel's bytes.
void Put(unsigned char *p, int bits, int bitOffset, int c, uint32_t colour, int flags) {
  // Coverage of 0 or less leaves the bytes alone, while 255 or more replaces the colour outright.
  // t is therefore used only for coverages 1 to 254, where it is positive.
  if (c <= 0) return;
  const bool partial = c < 255;
  const int t = 255 - c;
  const int k0 = colour & 0xFF, k1 = (colour >> 8) & 0xFF, k2 = (colour >> 16) & 0xFF;
  const int g = GrayOfColour(colour);
  const bool preview = flags & QVTONE_WRITE_PREVIEW, premultiplied = flags & QVTONE_WRITE_PREMULTIPLIED;
  // Moves a byte towards k by c / 256. Full coverage needs its own case because the shift would
  // fall short: from 0 towards 255 at c = 255 it gives 65025 >> 8 = 254.
  auto blendSlot = [&](unsigned char &s, int k) {
    s = static_cast<unsigned char>(partial ? s + ((c * (k - s)) >> 8) : k);
  };
  switch (bits) {
    case 2:
      Put2(p, bitOffset, colour, flags);
      return;
    case 8:
      Put8(p, c);
      return;
    case 16: {
      // A preview pixel is overwritten instead of blended: byte 0 takes the coverage and, unless
      // the image is premultiplied, byte 1 takes the gray.
      if (preview) {
        p[0] = static_cast<unsigned char>(partial ? c : 255);
        if (!premultiplied) p[1] = static_cast<unsigned char>(g);
        return;
      }
      if (!premultiplied) {
        Put16Plain(p, c, g);
        return;
      }
      // The stored gray is scaled by the pixel's coverage byte p[0], so for 1 to 254 it is
      // unscaled, mixed and scaled again; at 0 and 255 it is mixed as stored. p[0] itself never
      // changes here. With g = 0, c = 128 and s = 200 the mix is 200 * 127 / 255 = 99.
      const int a = p[0];
      int s = (a >= 1 && a <= 254) ? Unpremultiply(p[1], a) : p[1];
      s = partial ? (g * c + s * t) / 255 : g;
      if (a >= 1 && a <= 254) s = Premultiply(s, a);
      p[1] = static_cast<unsigned char>(s);
      return;
    }
    case 24:
      blendSlot(p[0], k2), blendSlot(p[1], k1), blendSlot(p[2], k0);
      return;
    case 32: {
      if (preview) {
        blendSlot(p[0], k2), blendSlot(p[1], k1), blendSlot(p[2], k0);
        return;
      }
      if (!premultiplied) {
        Put32Plain(p, c, colour);
        return;
      }
      // The bytes lie in memory from bits 16-23 of the colour down to bits 0-7, hence the reversed
      // order. As in the 16-bit case the coverage byte, here p[3], is read but not written.
      const int ks[3] = {k2, k1, k0};
      const int a = p[3];
      for (int i = 0; i < 3; ++i) {
        int s = (a >= 1 && a <= 254) ? Unpremultiply(p[i], a) : p[i];
        s = partial ? (ks[i] * c + s * t) / 255 : ks[i];
        if (a >= 1 && a <= 254) s = Premultiply(s, a);
        p[i] = static_cast<unsigned char>(s);
      }
      return;
    }
    default:
      return;
  }
}

#if defined(__x86_64__) && defined(__GNUC__)
// PutRow32's four-pixel steps eight at a time; answers the pixels done.
static __attribute__((target("avx2"))) int PutRow32Avx2(unsigned char *p, const int *coverage, int n,
                                                        uint32_t colour, bool premultiplied) {
  // The fourth lane of each pixel mixes towards 255, so a plain pixel's coverage byte grows with
  // what is drawn: 100 at coverage 128 becomes (255 * 128 + 100 * 127) / 255 = 177.
  const short k0 = short(colour & 0xFF), k1 = short((colour >> 8) & 0xFF), k2 = short((colour >> 16) & 0xFF);
  const __m256i k = _mm256_setr_epi16(k2, k1, k0, 255, k2, k1, k0, 255, k2, k1, k0, 255, k2, k1, k0, 255);
  const __m256i full = _mm256_set1_epi16(255), div = _mm256_set1_epi16(short(0x8081)), zero = _mm256_setzero_si256();
  const __m256i alpha = _mm256_set1_epi32(int(0xFF000000u)), c255 = _mm256_set1_epi32(255);
  // x / 255 for x <= 65535 is (x * 0x8081) >> 23.
  const auto mix = [&](__m256i v, __m256i c) __attribute__((target("avx2"))) {
    // The two products add up to at most 255 * 255 = 65025, so the sum fits an unsigned 16-bit
    // lane. The high half of the multiplication is already a shift by 16, and the further 7
    // complete the 23.
    const __m256i x = _mm256_add_epi16(_mm256_mullo_epi16(k, c), _mm256_mullo_epi16(v, _mm256_sub_epi16(full, c)));
    return _mm256_srli_epi16(_mm256_mulhi_epu16(x, div), 7);
  };
  int i = 0;
  for (; i + 8 <= n; i += 8) {
    unsigned char *q = p + 4 * i;
    const __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(q));
    if (premultiplied) {
      const __m256i a = _mm256_and_si256(v, alpha);
      // The mask is -1 only if all eight coverage bytes are 0 or 255. One pixel in between ends
      // this loop for good, and the caller goes on from the returned index with its narrower
      // steps.
      if (_mm256_movemask_epi8(_mm256_or_si256(_mm256_cmpeq_epi32(a, zero), _mm256_cmpeq_epi32(a, alpha))) != -1) break;
    }
    // Clamping stands in for the early return of Put: at coverage 0 the mix gives v * 255 / 255,
    // which is the old byte.
    const __m256i c32 = _mm256_min_epi32(_mm256_max_epi32(_mm256_loadu_si256(reinterpret_cast<const __m256i *>(coverage + i)), zero), c255);
    // Each pixel's coverage in its four channel lanes, in the order the byte unpacking leaves the pixels.
    const __m256i c16 = _mm256_packs_epi32(c32, c32);
    // Packing and unpacking work within each 128-bit half. A half with coverages c0 to c3 becomes
    // c0 c0 c1 c1 c2 c2 c3 c3, and the 32-bit unpack then gives four times c0 and four times c1,
    // lined up with the channels of pixels 0 and 1; the high unpack serves pixels 2 and 3.
    const __m256i pairs = _mm256_unpacklo_epi16(c16, c16);
    __m256i out = _mm256_packus_epi16(mix(_mm256_unpacklo_epi8(v, zero), _mm256_unpacklo_epi32(pairs, pairs)),
                                      mix(_mm256_unpackhi_epi8(v, zero), _mm256_unpackhi_epi32(pairs, pairs)));
    // The premultiplied writer leaves the coverage byte as it is.
    if (premultiplied) out = _mm256_or_si256(_mm256_andnot_si256(alpha, out), _mm256_and_si256(alpha, v));
    _mm256_storeu_si256(reinterpret_cast<__m256i *>(q), out);
  }
  // Clears the upper register halves so that the SSE code that follows pays no penalty for mixing
  // the two instruction sets.
  _mm256_zeroupper();
  return i;
}
#endif

// n 32-bit pixels, pixel i at coverage[i], in one colour: as Put on each, four at a time where the
// pixels' coverage bytes allow (a premultiplied pixel must be clear or opaque).
void PutRow32(unsigned char *p, const int *coverage, int n, uint32_t colour, int flags) {
  // The three loops share i: each one starts at the first pixel the one before it left undone.
  int i = 0;
#if defined(__x86_64__) && defined(__GNUC__)
  // The processor is asked once per run, as the answer is kept in a static.
  static const bool wide = __builtin_cpu_supports("avx2");
  if (wide) i = PutRow32Avx2(p, coverage, n, colour, flags & QVTONE_WRITE_PREMULTIPLIED);
#endif
#ifdef __SSE2__
  const bool premultiplied = flags & QVTONE_WRITE_PREMULTIPLIED;
  const short k0 = short(colour & 0xFF), k1 = short((colour >> 8) & 0xFF), k2 = short((colour >> 16) & 0xFF);
  const __m128i k = _mm_setr_epi16(k2, k1, k0, 255, k2, k1, k0, 255), full = _mm_set1_epi16(255);
  const __m128i one = _mm_set1_epi16(1), zero = _mm_setzero_si128(), alpha = _mm_set1_epi32(int(0xFF000000u));
  // (k c + v (255 - c)) / 255, exact below 65536.
  const auto mix = [&](__m128i v, int c0, int c1) {
    const __m128i c = _mm_setr_epi16(short(c0), short(c0), short(c0), short(c0), short(c1), short(c1), short(c1), short(c1));
    const __m128i x = _mm_add_epi16(_mm_mullo_epi16(k, c), _mm_mullo_epi16(v, _mm_sub_epi16(full, c)));
    // Adding 1 and x >> 8 before the shift divides by 255 instead of 256: for x = 45340 it is
    // (45340 + 1 + 177) >> 8 = 177. The largest x, 65025, reaches 65280, so the lane does not
    // overflow.
    return _mm_srli_epi16(_mm_add_epi16(_mm_add_epi16(x, one), _mm_srli_epi16(x, 8)), 8);
  };
  for (; i + 4 <= n; i += 4) {
    unsigned char *q = p + 4 * i;
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i *>(q));
    if (premultiplied) {
      const __m128i a = _mm_and_si128(v, alpha);
      // A group with a partly covered pixel goes through Put, which unscales and rescales the
      // colour; the vector mix has no step for that. Unlike the eight-pixel loop, this one carries
      // on with the next group.
      if (_mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi32(a, zero), _mm_cmpeq_epi32(a, alpha))) != 0xFFFF) {
        for (int j = 0; j < 4; ++j) Put(q + 4 * j, 32, 0, coverage[i + j], colour, flags);
        continue;
      }
    }
    int c[4];
    for (int j = 0; j < 4; ++j) c[j] = std::clamp(coverage[i + j], 0, 255);
    __m128i out = _mm_packus_epi16(mix(_mm_unpacklo_epi8(v, zero), c[0], c[1]), mix(_mm_unpackhi_epi8(v, zero), c[2], c[3]));
    // The premultiplied writer leaves the coverage byte as it is.
    if (premultiplied) out = _mm_or_si128(_mm_andnot_si128(alpha, out), _mm_and_si128(alpha, v));
    _mm_storeu_si128(reinterpret_cast<__m128i *>(q), out);
  }
#endif
  // Takes the last pixels that do not fill a group, or the whole row where no vector code is
  // compiled in.
  for (; i < n; ++i) Put(p + 4 * i, 32, 0, coverage[i], colour, flags);
}

// Finds the range of screen cells that can touch rect: its corners are measured in cells from the
// origin and turned into the screen's axes, and the bounds are widened by 3. Upright, with p = 10
// and a side from 0 to 100, the cells run from -3 to 13. The margin makes up for the truncation
// before and after the rotation. A pitch of 0 gives a small fixed range and avoids the division.
tagRECT CellRange(const tagRECT &rect, double p, double s, double c, double ox, double oy) {
  if (p == 0) return tagRECT{-3, -3, 3, 3};
  const double xs[2] = {std::trunc((rect.left - ox) / p), std::trunc((rect.right - ox) / p)};
  const double ys[2] = {std::trunc((rect.top - oy) / p), std::trunc((rect.bottom - oy) / p)};
  double iMin = 1e18, iMax = -1e18, jMin = 1e18, jMax = -1e18;
  for (double u : xs)
    for (double v : ys) {
      iMin = std::min(iMin, u * c + v * s), iMax = std::max(iMax, u * c + v * s);
      jMin = std::min(jMin, v * c - u * s), jMax = std::max(jMax, v * c - u * s);
    }
  return tagRECT{static_cast<LONG>(std::trunc(iMin)) - 3, static_cast<LONG>(std::trunc(jMin)) - 3,
                 static_cast<LONG>(std::trunc(iMax)) + 3, static_cast<LONG>(std::trunc(jMax)) + 3};
}

}  // namespace qvtonedraw

using namespace qvtonedraw;

namespace {

// The mask pixel under the cursor without a virtual call; 0 where the block has no memory.
unsigned MaskAtCursor(const UCVOffscreen *mask) {
  // The caller must already have moved the mask's cursor; only the pixel's place inside its byte
  // is worked out here.
  const unsigned char *p = mask->GetCurrentAddress();
  if (!p) return 0;
  const int x = mask->GetCursorPosX();
  // The result is a raw value, not scaled to 255: 0 or 1 for 1 bit, 0 to 3 for 2 bits. A 24-bit
  // pixel has no coverage byte and counts as set wherever its block exists; deeper ones give their
  // fourth byte.
  switch (mask->GetBitCount()) {
    case 1:
      return (*p >> UCVOffscreen::cb1BitShift[x & 7]) & 1;
    case 2:
      return (*p >> UCVOffscreen::cb2BitShift[x & 3]) & 3;
    case 8:
    case 16:
      return p[0];
    case 24:
      return 1;
    default:
      return p[3];
  }
}

}  // namespace

QVToneDraw::~QVToneDraw() = default;

// Sets up a Writer for a single pixel. DrawGray, DrawSandTone and DrawPatternTone keep one Writer
// for their whole rectangle instead.
void QVToneDraw::WritePixel(UCVOffscreen *target, int x, int y, int coverage, uint32_t colour, int flags) {
  Writer(target, flags).Write(x, y, coverage, colour);
}

// Folds a point into one tile, so that x ends in 0..w-1 and y in 0..h-1. Type 2 mirrors every
// other tile in both directions, type 4 repeats plainly and then flips x, and other types just
// repeat. An empty rect leaves the point as it came, so callers still need a bounds test.
void QVToneDraw::GetTilingPoint(int &x, int &y, const UCRect &rect, int repeatType) {
  // With w = 10, 12 lies in the second tile and becomes 8, and -3 becomes 7 and then 3. The
  // negative branch can leave exactly w, as for -10, which is why the upper test follows it
  // instead of being its alternative.
  auto mirrored = [](int &v, int w) {
    if (v < 0) {
      const int k = v / w;
      v = v + w * (1 - k);
      if (k % 2 == 0) v = v == 0 ? w - 1 : w - v;
    }
    if (v >= w) {
      const int k = v / w;
      v = v - k * w;
      if (k % 2) v = v == 0 ? w - 1 : w - v;
    }
  };
  // A negative multiple of w comes out of the first line as w itself, -10 giving 10 for w = 10,
  // and the second line brings it to 0.
  auto plain = [](int &v, int w) {
    if (v < 0) v = w + v % w;
    if (v >= w) v = v % w;
  };
  const int w = rect.Width(), h = rect.Height();
  if (w <= 0 || h <= 0) return;
  if (repeatType == 2) {
    mirrored(x, w), mirrored(y, h);
  } else {
    plain(x, w), plain(y, h);
    if (repeatType == 4) x = w - x - 1;
  }
}

void QVToneDraw::GetLineStartEndCount(const tagRECT &rect, double p, double s, double c, double ox, double oy,
                                      tagRECT &out) {
  out = CellRange(rect, p, s, c, ox, oy);
}

// Moves left and top out by at least n, and right and bottom by more than n. Edges that are not
// negative land on multiples of n: for n = 4 a left of 7 becomes 0 and a right of 7 becomes 12. n
// must not be 0.
void QVToneDraw::ExpandRectByTilingCount(tagRECT &r, int n) {
  r.left = r.left - std::abs(r.left % n) - n;
  r.top = r.top - std::abs(r.top % n) - n;
  r.right = r.right + n - std::abs(r.right % n) + n;
  r.bottom = r.bottom + 2 * n - std::abs(r.bottom % n);
}

// Maps a target column to a mask column. At the zooms with a whole reduction this is an exact
// multiplication: at 50 % column 10 reads 20 less the layer offset. Other zooms truncate. The row
// tests and the pixel tests must use the same mapping, or a row judged full could hold pixels that
// are clear.
int QVToneDraw::MaskX(int x) const {
  if (m_reduction > 0) return x * m_reduction - m_layerOffset.x;
  if (m_inverseScale == 1) return x - m_layerOffset.x;
  return static_cast<int>(std::trunc(x * m_inverseScale)) - m_layerOffset.x;
}

int QVToneDraw::MaskY(int y) const {
  if (m_reduction > 0) return y * m_reduction - m_layerOffset.y;
  if (m_inverseScale == 1) return y - m_layerOffset.y;
  return static_cast<int>(std::trunc(y * m_inverseScale)) - m_layerOffset.y;
}

// Scales a displacement, not a position, from layer to target pixels, so no offset is involved. It
// rounds towards zero: at 50 % both 5 and -5 shrink to a length of 2.
int QVToneDraw::ToTarget(int v) const {
  if (m_reduction > 0) return v / m_reduction;
  if (m_scale != 1) return static_cast<int>(std::trunc(m_scale * v));
  return v;
}

// Sets the scale members and the rectangle to draw from m_param, and answers 0 if the mask and the
// block do not meet. Everything that maps coordinates depends on this having run for the current
// parameters.
int QVToneDraw::CalcDrawingRect() {
  m_layerOffset = m_param->layerOffset;
  const double z = m_param->zoom;
  // These zooms are exact in binary, so comparing with == works. A reduction of 0 means that the
  // scale factors must be used.
  m_reduction = z == 100 ? 1 : z == 50 ? 2 : z == 25 ? 4 : z == 12.5 ? 8 : z == 6.25 ? 16 : z == 3.125 ? 32 : 0;
  m_scale = z / 100;
  m_inverseScale = m_scale != 0 ? 1 / m_scale : 0;
  if (!m_param->mask) {
    m_drawRect = m_param->blockRect;
    return 1;
  }
  const tagRECT &e = m_param->maskExtent;
  auto map = [&](int v, int offset) {
    return m_reduction > 0 ? (v + offset) / m_reduction : ulDouble2Int(m_scale * (v + offset));
  };
  // The scaled extent is grown by a pixel on each side, because rounding could otherwise cut off
  // the mask's edge pixels; clipping to the block follows.
  tagRECT r{map(e.left, m_layerOffset.x) - 1, map(e.top, m_layerOffset.y) - 1, map(e.right, m_layerOffset.x) + 1,
            map(e.bottom, m_layerOffset.y) + 1};
  const tagRECT &b = m_param->blockRect;
  r.left = std::max(r.left, b.left), r.top = std::max(r.top, b.top);
  r.right = std::min(r.right, b.right), r.bottom = std::min(r.bottom, b.bottom);
  // Only a reversed rectangle is turned away. One of zero width or height passes, and the drawing
  // loops then simply find no pixels.
  if (r.right < r.left || r.bottom < r.top) return 0;
  m_drawRect = r;
  return 1;
}

int QVToneDraw::DistortionActive() const { return m_param->distortion && m_param->distortionActive; }

// Widens the spread of a displaced pixel towards neighbours whose displacement leaves a gap of two
// pixels or more. Each side covers about half the gap, up to 10: dx = 3 with a right neighbour at
// 11 gives 8 / 2 + 1 = 5. Sides without a gap keep the caller's values.
void QVToneDraw::CalcDistortRect(QVDistortionOffscreen *map, int dx, int dy, tagRECT &rect,
                                 const uint32_t *buffer) const {
  UCPoint around[4];
  map->GetAroundDistortPixel(around, buffer);
  const int L = around[0].x, U = around[1].y, R = around[2].x, D = around[3].y;
  if (dx + 1 < L) rect.right = L - dx >= 20 ? 10 : (L - dx) / 2 + 1;
  if (R < dx - 1) rect.left = dx - R > 21 ? -10 : -((dx - R) / 2);
  if (dy + 1 < U) rect.bottom = U - dy >= 20 ? 10 : (U - dy) / 2 + 1;
  if (D < dy - 1) rect.top = dy - D > 21 ? -10 : -((dy - D) / 2);
}

int QVToneDraw::CheckMask(UCVOffscreen *mask, int x, int y, QVDistortionOffscreen *map, int &dx, int &dy,
                          tagRECT *spread, uint32_t *buffer) {
  // Without a mask the pixel counts as inside and dx and dy are not set, even if there is a map,
  // so the caller has to initialise them.
  if (!mask) return 1;
  return CheckMask(mask, x, y, INT32_MIN, INT32_MAX, map, dx, dy, spread, buffer);
}

int QVToneDraw::CheckMask(UCVOffscreen *mask, int x, int y, int left, int right, QVDistortionOffscreen *map, int &dx,
                          int &dy, tagRECT *spread, uint32_t *buffer) {
  // left and right are mask columns, as MaskRowState returns them, and are compared with the
  // mapped column, not with x.
  const int mx = MaskX(x), my = MaskY(y);
  if (mx < left || mx > right) return 0;
  if (mx < 0 || my < 0 || mx >= mask->GetWidth() || my >= mask->GetHeight()) return 0;
  mask->MoveCursor(mx, my);
  if (!MaskAtCursor(mask)) return 0;
  if (!map) return 1;
  // A map smaller than the mask leaves the pixels beyond it undisplaced; dx and dy keep what the
  // caller put there.
  if (mx >= map->GetWidth() || my >= map->GetHeight()) return 1;
  map->MoveCursor(mx, my);
  int16_t sx = 0, sy = 0;
  map->GetDistortPixel(sx, sy);
  dx = sx, dy = sy;
  if (m_param->noGapFill == 0 && spread) {
    *spread = tagRECT{0, 0, 1, 1};
    if (map->GetCurrentAddress() && buffer) {
      // The neighbour buffer belongs to one block; refresh it when the walk enters another.
      const int block = map->GetBlockIndex(mx, my);
      // Entry 1024 holds the block index plus one, so a 0 there matches no block and forces the
      // first load. The buffer needs at least 1025 entries and should live as long as the walk, or
      // it is filled again for each pixel.
      if (static_cast<int>(buffer[1024]) != block + 1) {
        map->SetupAroundBlockBuffer(buffer);
        buffer[1024] = static_cast<uint32_t>(block + 1);
      }
      CalcDistortRect(map, dx, dy, *spread, buffer);
    }
  }
  // Converted only now, because CalcDistortRect compares the displacement with the neighbours' in
  // the map's own pixels.
  dx = ToTarget(dx);
  dy = ToTarget(dy);
  return 1;
}

int QVToneDraw::CheckMaskAlpha(UCVOffscreen *mask, int x, int y) {
  if (!mask) return 255;
  return CheckMaskAlpha(mask, x, y, INT32_MIN, INT32_MAX);
}

int QVToneDraw::CheckMaskAlpha(UCVOffscreen *mask, int x, int y, int left, int right) {
  // Layer pixels per target pixel: 2 at 50 %, 0.5 at 200 %. It decides below between reading one
  // mask pixel and averaging four.
  const double factor = m_reduction > 0 ? m_reduction : m_inverseScale;
  const int mx = static_cast<int>(std::trunc(factor * x)) - m_layerOffset.x;
  const int my = static_cast<int>(std::trunc(factor * y)) - m_layerOffset.y;
  if (mx < left || mx > right) return 0;
  const int bits = mask->GetBitCount();
  // Positions outside the mask count as clear, so an average at the border falls off instead of
  // failing.
  auto at = [&](int px, int py) -> unsigned {
    if (px < 0 || py < 0 || px >= mask->GetWidth() || py >= mask->GetHeight()) return 0;
    mask->MoveCursor(px, py);
    return MaskAtCursor(mask);
  };
  // At 100 % and above a target pixel covers no more than one mask pixel, so there is nothing to
  // average.
  if (factor <= 1) {
    if (bits == 1) return at(mx, my) ? 255 : 0;
    return static_cast<int>(at(mx, my) & 0xFF);
  }
  if (bits == 8) {
    // The two by two group stays inside one 256-pixel square: a column ending in 255 starts one
    // earlier, so 255 averages 254 and 255.
    const int x0 = (mx & 255) == 255 ? mx - 1 : mx, y0 = (my & 255) == 255 ? my - 1 : my;
    const bool gray = m_tone && m_tone->GetToneType() == QVTone::TONE_GRAY;
    int sum = 0;
    for (int j = 0; j < 2; ++j)
      for (int i = 0; i < 2; ++i) {
        const unsigned v = at(x0 + i, y0 + j);
        // For a gray tone a non-zero mask byte counts as fully set. Three set pixels of four then
        // give 765 / 4 = 191.
        sum += gray ? (v ? 255 : 0) : int(v);
      }
    return sum / 4;
  }
  if (bits == 1) {
    // The pair of bits stays inside one byte: the last bit of a byte pairs with the one before it.
    const int x0 = (mx & 7) == 7 ? mx - 1 : mx;
    int set = 0;
    for (int j = 0; j < 2; ++j)
      for (int i = 0; i < 2; ++i) set += at(x0 + i, my + j) ? 1 : 0;
    return set * 255 / 4;
  }
  return 0;
}

// Returns the gradation table, or null for the other types, along with the factors DensityAt
// expects. The pointer leads into the work data and must not be used once that is rebuilt or
// disposed of.
const int32_t *QVToneDraw::PrepareGradationParam(double &step, double &flatness) const {
  const double f = m_tone->GetCircleFlatness() * 0.01;
  flatness = f * f;
  step = 1;
  const int type = m_tone->GetToneType();
  if (type == QVTone::TONE_GRADATION) return m_work->GetGradationTable().data();
  if (type == QVTone::TONE_IMAGE || type == QVTone::TONE_MOSAIC || type == QVTone::TONE_GRAY) {
    // step is the number of image pixels per target pixel: zoom 50 with resolution 100 gives 1 /
    // 0.5 = 2. A product of 0 leaves it at 1 and avoids the division.
    const double product = (m_param->zoom / 100) * (m_tone->GetImageResolution() / 100);
    if (product != 0) step = 1 / product;
  }
  return nullptr;
}

// Finds the tone position under a target pixel, turning about the rotation centre where the view
// has an angle. The rotation runs in whole thousandths: sine 0.5, cosine 0.866 and an offset of
// 100 to the right give 86600 / 1000 = 86. With an angle the work data must be set; without one it
// is not touched.
void QVToneDraw::TonePositionInt(double x, double y, int &u, int &v) const {
  const tagPOINTD &o = m_param->toneOrigin, &c = m_param->rotationCenter;
  if (m_tone->GetDefaultViewAngle() == 0) {
    u = static_cast<int>(x - o.x), v = static_cast<int>(y - o.y);
    return;
  }
  const int S = ulDouble2Int(1000 * m_work->GetViewSine()), C = ulDouble2Int(1000 * m_work->GetViewCosine());
  const int e = static_cast<int>(x - c.x), f = static_cast<int>(y - c.y);
  u = static_cast<int>((e * C + f * S) / 1000 + c.x - o.x);
  v = static_cast<int>((f * C - e * S) / 1000 + c.y - o.y);
}

// The same position with the full sine and cosine and a single rounding at the end. It can differ
// from TonePositionInt by small amounts, so PinBlocks bounds both.
void QVToneDraw::TonePositionDouble(double x, double y, int &u, int &v) const {
  const tagPOINTD &o = m_param->toneOrigin, &c = m_param->rotationCenter;
  if (m_tone->GetDefaultViewAngle() == 0) {
    u = static_cast<int>(x - o.x), v = static_cast<int>(y - o.y);
    return;
  }
  const double S = m_work->GetViewSine(), C = m_work->GetViewCosine(), e = x - c.x, f = y - c.y;
  u = ulDouble2Int(e * C + f * S + c.x - o.x);
  v = ulDouble2Int(f * C - e * S + c.y - o.y);
}

namespace {

// A step from a tiny resolution can carry a position past any image; the tiling and the bounds test
// then take it as far outside.
int ImageIndex(double p) { return std::isfinite(p) ? static_cast<int>(std::clamp(p, -1e9, 1e9)) : 0; }

}  // namespace

// Gives the density from 0 to 4096 at an image pixel, and 0 outside the image or where a row has
// no memory.
int QVToneDraw::ImageDensity(UCVOffscreen *image, int x, int y) const {
  if (!image || x < 0 || y < 0 || x >= image->GetWidth() || y >= image->GetHeight()) return 0;
  const UCVOffscreenBlockPins *pins = PinsOf(image);
  if (image->GetBitCount() == 8) {
    // The last row found serves the next pixels on it, as the writer's rows do.
    const int bx = x >> UCVOffscreen::kBlockShift;
    // The row is looked up again only if the image, the line or the block column changes. These
    // members make the object stateful even in a const call, so two threads must not share one,
    // and the cached image has to be reset before a new drawing.
    if (image != m_densityImage || y != m_densityY || bx != m_densityColumn) {
      int n = 0;
      m_densityRow = pins ? pins->Held(bx << UCVOffscreen::kBlockShift, y) : image->GetSpan(bx << UCVOffscreen::kBlockShift, y, n);
      m_densityImage = image, m_densityY = y, m_densityColumn = bx;
    }
    // A byte of 255 means full density, 4096, and 128 gives 4096 - 16 * 127 = 2064.
    return m_densityRow ? 4096 - 16 * (255 - m_densityRow[x - (bx << UCVOffscreen::kBlockShift)]) : 0;
  }
  RowCursor cursor(image, pins);
  if (image->GetBitCount() == 8) {
    int off;
    const unsigned char *row = cursor.Row(x, y, off);
    return row ? 4096 - 16 * (255 - row[off]) : 0;
  }
  const uint32_t colour = cursor.Colour(x, y);
  // A pixel without coverage has no density, whatever colour is stored under it.
  if ((colour >> 24) == 0) return 0;
  int b0 = colour & 0xFF, b1 = (colour >> 8) & 0xFF, b2 = (colour >> 16) & 0xFF;
  // The table is applied before the white test, so a colour it lifts to white counts as blank too.
  if (m_work->IsImageTableActive()) {
    const unsigned char *t = m_work->GetImageTable();
    b0 = t[b0], b1 = t[b1], b2 = t[b2];
  }
  // White needs its own case: the weights add up to 256, so the formula would take off only 255 *
  // 256 >> 4 = 4080 and leave a density of 16.
  if (b0 == 255 && b1 == 255 && b2 == 255) return 0;
  return 4096 - ((77 * b1 + 151 * b2 + 28 * b0) >> 4);
}

// In this case the density depends on u alone, and without a view angle u depends on x alone.
// DrawGray uses that to work out each column once.
bool QVToneDraw::UprightLinearGradation() const {
  return m_tone->GetToneType() == QVTone::TONE_GRADATION && m_tone->GetGradationType() == 1 &&
         m_tone->GetDefaultViewAngle() == 0;
}

int QVToneDraw::DensityAt(int u, int v, const int32_t *table, double step, double flatness) const {
  const int type = m_tone->GetToneType();
  switch (type) {
    case QVTone::TONE_GRADATION: {
      const int n = m_work->GetGradationLength();
      // A missing or empty table counts as no density.
      if (!table || n <= 0) return 0;
      double p;
      if (m_tone->GetGradationType() == 1)
        p = u;
      else if (m_tone->GetGradationType() == 2)
        p = std::trunc(std::sqrt(double(u) * u * flatness + double(v) * v));
      else
        return 0;
      // A stretched circle can overflow to infinity and 0 x infinity is NaN: neither may become an index.
      if (m_work->IsGradationRepeat()) {
        // The remainder is taken by the exact, possibly fractional length, so that rounding does
        // not add up over many repeats. A negative remainder is moved up by n: -30 reads entry 70
        // of 100. The clamp covers the case where n and the exact length differ.
        const double r = std::fmod(p, m_work->GetExactGradationLength());
        int i = std::isfinite(r) ? static_cast<int>(r) : 0;
        if (i < 0) i += n;
        return table[std::clamp(i, 0, n - 1)];
      }
      // Written as a negation so that NaN, which fails any comparison, also ends at the first
      // entry. Beyond either end the outermost density goes on.
      if (!(p >= 1)) return table[0];
      if (p >= n - 1) return table[n - 1];
      return table[static_cast<int>(p)];
    }
    case QVTone::TONE_IMAGE:
    case QVTone::TONE_MOSAIC: {
      // ImageIndex limits the product before the cast, since a very large step could take it out
      // of the range of int.
      int x = ImageIndex(u * step), y = ImageIndex(v * step);
      // A mosaic is always repeated plainly; only an image tone uses the tone's own repeat type.
      GetTilingPoint(x, y, m_tone->GetPatternExtent(), type == QVTone::TONE_IMAGE ? m_tone->GetRepeatType() : 1);
      return ImageDensity(m_tone->GetOffImage(), x, y);
    }
    case QVTone::TONE_GRAY:
      // A gray image is not tiled: positions outside it get density 0.
      return ImageDensity(m_tone->GetGrayImage(), ImageIndex(step * u), ImageIndex(step * v));
    default:
      return 0;
  }
}

int QVToneDraw::PixelDensity(int x, int y, bool exact, const int32_t *table, double step, double flatness) const {
  // The tone position is whole target pixels: where the layer lies a fraction of one away, it would read
  // the layer's own pixels up to a target pixel away from where the mask reads them.
  UCVOffscreen *gray = m_tone->GetToneType() == QVTone::TONE_GRAY ? m_tone->GetGrayImage() : nullptr;
  if (gray && gray == m_param->mask && m_tone->GetDefaultViewAngle() == 0) return ImageDensity(gray, MaskX(x), MaskY(y));
  int u, v;
  exact ? TonePositionDouble(x, y, u, v) : TonePositionInt(x, y, u, v);
  return DensityAt(u, v, table, step, flatness);
}

int QVToneDraw::WriterFlags() const {
  int flags = 0;
  if (m_param->renderMode == 1) flags |= QVTONE_WRITE_PREVIEW;
  if (m_param->renderMode == 2) flags |= QVTONE_WRITE_BILEVEL;
  // A mosaic with a density of its own gets a white ground. DrawGray reads this flag back from the
  // writer and then writes each pixel twice.
  if (m_tone->GetToneType() == QVTone::TONE_MOSAIC && m_tone->GetDensity() != 0) flags |= QVTONE_WRITE_MOSAIC_WHITE;
  if (m_param->premultiplied) flags |= QVTONE_WRITE_PREMULTIPLIED;
  return flags;
}

uint32_t QVToneDraw::DotColor() const { return m_param->colorOverride ? m_param->color : m_tone->GetSpotColor(); }

// Answers 0 only if a gray tone is left for the caller to draw, as grayRequest allows; a finished
// drawing and one with nothing to do both answer 1.
int QVToneDraw::Draw(QVTone::_DRAWPARAM *param, QVTone *tone, QVToneWorkData *work, int grayRequest,
                     int usePatternCache) {
  m_param = param;
  m_tone = tone;
  m_work = nullptr;
  // The row cached by an earlier drawing may belong to other image memory, so it must not carry
  // over.
  m_densityImage = nullptr;
  if (!CalcDrawingRect()) return 1;
  const int type = tone->GetToneType();
  if (type == QVTone::TONE_IMAGE || type == QVTone::TONE_MOSAIC) {
    // Image data has to be loaded before the work data is built. If that fails nothing is drawn,
    // and the answer is still 1.
    if (!tone->GetJPEGOffscreen(nullptr)) return 1;
  } else if (type == QVTone::TONE_PATTERN) {
    if (!tone->ReadPatternImageAndMask(nullptr)) return 1;
  }
  if (type == QVTone::TONE_VECTOR_PATTERN) {
    std::fputs("ベクターパターントーンはまだ未実装です！\n", stderr);
    return 1;
  }
  // Patterns leave before any work data is set up, so m_work is null throughout DrawPatternTone.
  if (type == QVTone::TONE_PATTERN) {
    DrawPatternTone(usePatternCache);
    return 1;
  }
  std::unique_ptr<QVToneWorkData> temporary;
  if (work) {
    // Tables built for other parameters are dropped here; otherwise SetWorkData would meet stale
    // ones.
    if (work->IsRebuild() || !work->CompareDrawParam(*param)) work->Dispose();
  } else {
    // Without work data from the caller the tables last for this call only and are built anew each
    // time.
    temporary = std::make_unique<QVToneWorkData>();
    work = temporary.get();
  }
  m_work = work;
  try {
    const int result = DrawPointTone(grayRequest);
    m_work = nullptr;
    return result;
  } catch (...) {
    // A failure midway can leave the tables half built. They are thrown away so that the next call
    // does not reuse them, and m_work is cleared because it may point to the temporary.
    work->Dispose();
    m_work = nullptr;
    throw;
  }
}

int QVToneDraw::DrawPointTone(int grayRequest) {
  // The second argument of a lock is 1 for the image that is written and 0 for those that are only
  // read.
  UCVOffscreenAutoLock target(m_param->target, 1), mask, image, map;
  if (m_param->mask) mask.Lock(m_param->mask, 0);
  const int type = m_tone->GetToneType();
  if ((type == QVTone::TONE_IMAGE || type == QVTone::TONE_MOSAIC) && m_tone->GetOffImage())
    image.Lock(m_tone->GetOffImage(), 0);
  if (m_param->distortion) map.Lock(m_param->distortion, 0);
  // A gray tone without an image takes its density from the mask. This changes the tone itself and
  // stays in place after the call; PixelDensity recognises the case by comparing the two pointers.
  if (type == QVTone::TONE_GRAY && !m_tone->GetGrayImage() && m_param->mask) m_tone->SetGrayOffscreen(m_param->mask);

  m_work->SetWorkData(*m_tone, *m_param);
  if (m_param->renderMode == 1) {
    // The preview ground contrasts with the dots: black under a spot colour of FFFFFF, white under
    // others.
    const bool black = (m_tone->GetSpotColor() & 0xFFFFFF) == 0xFFFFFF;
    const uint32_t fill = black ? 0xFF000000u : 0xFFFFFFFFu;
    const tagRECT &r = m_drawRect;
    m_param->target->RectFill(UCRect(r.left, r.top, r.right, r.bottom), 0, fill);
  }
  const int mode = m_work->GetMode();
  // The mode is known only after SetWorkData, and the gray level has to be set before the table
  // calls in the switch below.
  if (mode == 7 || mode == 9 || mode == 11 || mode == 14) m_work->SetGrayLevel(1);
  if (m_tone->GetViewType() != 3 && mode == QVToneWorkData::MODE_GRAY && grayRequest == 1 &&
      (type == QVTone::TONE_HALFTONE || type == QVTone::TONE_GRAY)) {
    // Nothing is drawn by this branch, but the work data is complete, so its rebuild mark is
    // cleared before the caller is told to do the gray itself.
    m_work->SetRebuild(0);
    return 0;
  }
  const bool distorted = DistortionActive();
  // Each SetHalfTone call fills what the routine beside it reads, so the two must stay paired and
  // in this order.
  switch (mode) {
    case 2:
      DrawGray();
      break;
    case 8:
    case 9:
      m_work->SetHalfToneEx(*m_tone);
      distorted ? DrawHalfToneNormalDistorted() : DrawHalfToneNormalEx();
      break;
    case 10:
    case 11:
      if (distorted) {
        // The distorted routine needs the Ex tables even in modes 10 and 11, where the undistorted
        // one gets by with the plain ones.
        m_work->SetHalfToneGradationEx(*m_tone);
        DrawHalfToneGradationDistorted();
      } else {
        m_work->SetHalfToneGradation(*m_tone);
        DrawHalfToneGradation();
      }
      break;
    case 12:
      m_work->SetHalfToneGradationEx(*m_tone);
      distorted ? DrawHalfToneGradationDistorted() : DrawHalfToneGradationEx();
      break;
    case 13:
    case 14:
      DrawSandTone();
      break;
    default:
      break;
  }
  // Reached only if nothing threw, so the work data counts as up to date only after a complete
  // pass.
  m_work->SetRebuild(0);
  return 1;
}

// Does the part of Draw that changes shared data, so that drawing can later run on several
// threads. It answers 1 if the tables are ready, 0 if the gray is left to the caller and 2 if Draw
// must be used instead.
int QVToneDraw::Prepare(QVTone::_DRAWPARAM *param, QVTone *tone, QVToneWorkData *work, int grayRequest) {
  m_param = param;
  m_tone = tone;
  m_work = nullptr;
  m_built = 0;
  if (!CalcDrawingRect()) {
    // An empty drawing still answers 1: m_work stays null, and PinBlocks then reports that there
    // is nothing to do.
    m_drawRect = tagRECT{0, 0, 0, 0};
    return 1;
  }
  const int type = tone->GetToneType();
  if (type != QVTone::TONE_HALFTONE && type != QVTone::TONE_GRADATION && type != QVTone::TONE_GRAY) return 2;
  // The pinned routines handle neither displacement nor the preview's background fill, and without
  // the caller's work data there is nothing to share.
  if (!work || param->distortion || param->renderMode == 1) return 2;
  if (work->IsRebuild() || !work->CompareDrawParam(*param)) work->Dispose();
  // Read after the possible Dispose and before SetRebuild(0) clears it, so m_built tells whether
  // this call had to make the tables.
  m_built = work->IsRebuild();
  try {
    if (type == QVTone::TONE_GRAY && !tone->GetGrayImage() && param->mask) tone->SetGrayOffscreen(param->mask);
    work->SetWorkData(*tone, *param);
    const int mode = work->GetMode();
    if (mode == 7 || mode == 9 || mode == 11 || mode == 14) work->SetGrayLevel(1);
    if (tone->GetViewType() != 3 && mode == QVToneWorkData::MODE_GRAY && grayRequest == 1 &&
        (type == QVTone::TONE_HALFTONE || type == QVTone::TONE_GRAY)) {
      work->SetRebuild(0);
      return 0;
    }
    switch (mode) {
      case 8:
      case 9:
        work->SetHalfToneEx(*tone);
        break;
      case 10:
      case 11:
        work->SetHalfToneGradation(*tone);
        break;
      case 12:
        work->SetHalfToneGradationEx(*tone);
        break;
      case QVToneWorkData::MODE_GRAY:
        // Through the pins a mask row is tested pixel by pixel, which matches the row test only for
        // 1-bit masks.
        if (param->mask && param->mask->GetBitCount() != 1) return 2;
        break;
      default:
        // Built again by Draw.
        return 2;
    }
    work->SetRebuild(0);
  } catch (...) {
    work->Dispose();
    throw;
  }
  // Set last: a refused or failed Prepare leaves m_work null, and PinBlocks then declines.
  m_work = work;
  return 1;
}

int QVToneDraw::PinBlocks(const std::function<UCVOffscreenBlockPins &(UCVOffscreen *, int)> &pins,
                          QVTonePinnedImages &out) {
  // Works from the rectangle Prepare left behind, so it has to run on the same object. The answer
  // is 0 if there are no pixels to draw.
  const tagRECT r = m_drawRect;
  if (!m_work || r.right <= r.left || r.bottom <= r.top) return 0;
  int count = 0;
  // Every block of image under the pixels x0..x1, y0..y1 (either order); only existing blocks of what is
  // read, so that a read never makes a block.
  const auto add = [&](UCVOffscreen *image, int write, int x0, int y0, int x1, int y1) {
    if (!image) return;
    UCVOffscreenBlockPins *p = nullptr;
    // One image can serve twice, as when the mask is also the gray image. It then shares a single
    // entry, so PinsOf finds all its blocks in one place.
    for (int k = 0; k < count; ++k)
      if (out.image[k] == image) p = const_cast<UCVOffscreenBlockPins *>(out.pins[k]);
    if (!p) {
      p = &pins(image, write);
      out.image[count] = image;
      out.pins[count++] = p;
    }
    constexpr int s = UCVOffscreen::kBlockShift;
    // Clipping to the image keeps the block loops inside it. A range wholly outside ends with
    // right below left or bottom below top, and pins nothing.
    const int left = std::max(0, std::min(x0, x1)), right = std::min(image->GetWidth() - 1, std::max(x0, x1));
    const int top = std::max(0, std::min(y0, y1)), bottom = std::min(image->GetHeight() - 1, std::max(y0, y1));
    for (int by = top >> s; by <= bottom >> s && right >= left; ++by)
      for (int bx = left >> s; bx <= right >> s; ++bx)
        if (write || image->GetBlockExist(bx << s, by << s)) p->Address(bx << s, by << s);
  };
  // The rectangle excludes its right and bottom edges while add includes them, hence the - 1.
  add(m_param->target, 1, r.left, r.top, r.right - 1, r.bottom - 1);
  if (m_param->mask) add(m_param->mask, 0, MaskX(r.left), MaskY(r.top), MaskX(r.right - 1), MaskY(r.bottom - 1));
  if (m_tone->GetToneType() == QVTone::TONE_GRAY && m_tone->GetGrayImage()) {
    // The density is read where the tone position of a pixel falls: the corners' positions bound it,
    // widened by what the integer rotation rounds.
    double u0 = 1e18, u1 = -1e18, v0 = 1e18, v1 = -1e18;
    for (const int x : {int(r.left), int(r.right - 1)})
      for (const int y : {int(r.top), int(r.bottom - 1)}) {
        int u, v;
        TonePositionInt(x, y, u, v);
        // Rotation and shift keep a rectangle's extremes at its corners, so four positions from
        // each rounding method are enough to bound those in between.
        u0 = std::min<double>(u0, u), u1 = std::max<double>(u1, u), v0 = std::min<double>(v0, v), v1 = std::max<double>(v1, v);
        TonePositionDouble(x, y, u, v);
        u0 = std::min<double>(u0, u), u1 = std::max<double>(u1, u), v0 = std::min<double>(v0, v), v1 = std::max<double>(v1, v);
      }
    double step, flatness;
    PrepareGradationParam(step, flatness);
    const auto bound = [&](double a, double b, int &lo, int &hi) {
      // The margin is 3 tone pixels before scaling and 2 image pixels after. The clamp comes
      // before the cast because a tiny resolution makes step huge; add then cuts the range to the
      // image.
      const double p = step * (a - 3), q = step * (b + 3);
      lo = static_cast<int>(std::clamp(std::floor(std::min(p, q)) - 2, -1e9, 1e9));
      hi = static_cast<int>(std::clamp(std::ceil(std::max(p, q)) + 2, -1e9, 1e9));
    };
    int x0, x1, y0, y1;
    bound(u0, u1, x0, x1);
    bound(v0, v1, y0, y1);
    add(m_tone->GetGrayImage(), 0, x0, y0, x1, y1);
  }
  return 1;
}

void QVToneDraw::DrawPinned(const QVTone::_DRAWPARAM &param, const QVTone *tone, const QVToneWorkData *work,
                            const QVTonePinnedImages &pinned) {
  // Only read below: the drawing routines take the members as the serial path sets them.
  QVTone::_DRAWPARAM copy = param;
  // Each thread needs its own QVToneDraw, since these members, the rectangle and the density row
  // are written during drawing. Only the tone, the work data and the pins are shared, and the
  // const casts rely on the routines below not changing them.
  m_param = &copy;
  m_tone = const_cast<QVTone *>(tone);
  m_work = const_cast<QVToneWorkData *>(work);
  m_pinned = &pinned;
  m_densityImage = nullptr;
  // CalcDrawingRect runs again because the scale members belong to this object, not to the one
  // that ran Prepare. The switch has no distorted or sand routines, as Prepare sends those cases
  // to Draw.
  if (CalcDrawingRect()) switch (work->GetMode()) {
      case QVToneWorkData::MODE_GRAY:
        DrawGray();
        break;
      case 8:
      case 9:
        DrawHalfToneNormalEx();
        break;
      case 10:
      case 11:
        DrawHalfToneGradation();
        break;
      case 12:
        DrawHalfToneGradationEx();
        break;
      default:
        break;
    }
  // m_param points to the local copy and the others to data owned by the caller, so none of them
  // may outlive the call.
  m_param = nullptr;
  m_work = nullptr;
  m_pinned = nullptr;
}

// ---- gray, sand and pattern tones

int QVToneDraw::MaskRowState(int y, int &left, int &right, int deepMaskMixed) const {
  // Answers 0 for a row with nothing set, 1 for one set throughout and -1 for one that needs a
  // test per pixel. left and right come back as mask columns; without a mask they stay untouched.
  UCVOffscreen *mask = m_param->mask;
  if (!mask) return 1;
  const int my = MaskY(y);
  left = MaskX(m_drawRect.left);
  right = MaskX(m_drawRect.right - 1);
  if (my < 0 || my >= mask->GetHeight()) return 0;
  int x0 = left, x1 = right;
  int state = mask->CheckLinePixel(my, x0, x1);
  // The row test looks only at the part inside the mask; columns beyond it are not set.
  if (state == 1 && (left < 0 || right >= mask->GetWidth())) state = -1;
  // For a mixed row the limits shrink to the span the row test found, so CheckMask can turn away
  // the columns beyond it before it moves the cursor.
  if (state == -1 && x0 <= x1) left = x0, right = x1;
  // A deep mask's pixels carry coverage, not just set or clear: each one is looked at.
  if (state == 1 && deepMaskMixed && mask->GetBitCount() >= 8) state = -1;
  return state;
}

// Gives the same three answers for a 1-bit mask, reading its bits directly and through the pins
// where there are any. The mask must not be null, and no column limits are returned.
int QVToneDraw::BitMaskRowState(int y) const {
  UCVOffscreen *mask = m_param->mask;
  const UCVOffscreenBlockPins *pins = PinsOf(mask);
  const int my = MaskY(y), mx0 = MaskX(m_drawRect.left), mx1 = MaskX(m_drawRect.right - 1);
  if (my < 0 || my >= mask->GetHeight()) return 0;
  // -1 also means undecided: for another depth, or where the row sticks out of the mask, the
  // caller has to test each pixel.
  if (mask->GetBitCount() != 1 || mx0 < 0 || mx1 >= mask->GetWidth() || mx1 < mx0) return -1;
  constexpr int s = UCVOffscreen::kBlockShift;
  bool set = false, clear = false;
  for (int bx = mx0 >> s; bx <= mx1 >> s; ++bx) {
    int n = 0;
    const unsigned char *row = pins ? pins->Held(bx << s, my) : mask->GetSpan(bx << s, my, n);
    if (!row) {
      // A block without memory holds no set pixels.
      clear = true;
      continue;
    }
    // From here columns count from the block's left edge, and the last one is limited by the row
    // or the block, whichever ends first.
    const int last = std::min(mx1 - (bx << s), UCVOffscreen::kBlockSize - 1);
    for (int x = std::max(mx0 - (bx << s), 0); x <= last && !(set && clear);) {
      // Bits are taken one at a time up to a byte boundary, then 64 or 8 together while they fit.
      // Columns 5 to 80 are read as 5, 6, 7, then 8 to 71 as one word, 72 to 79 as a byte and 80
      // alone.
      if ((x & 7) == 0 && x + 63 <= last) {
        uint64_t v;
        std::memcpy(&v, row + (x >> 3), 8);
        // A word that is neither all clear nor all set settles the row at once.
        if (v != 0 && v != ~uint64_t(0)) return -1;
        (v ? set : clear) = true;
        x += 64;
      } else if ((x & 7) == 0 && x + 7 <= last) {
        const unsigned v = row[x >> 3];
        if (v != 0 && v != 0xFF) return -1;
        (v ? set : clear) = true;
        x += 8;
      } else {
        ((row[x >> 3] >> UCVOffscreen::cb1BitShift[x & 7]) & 1 ? set : clear) = true;
        ++x;
      }
    }
    // Two blocks that are each uniform can still differ, so the check is repeated after each
    // block.
    if (set && clear) return -1;
  }
  return set ? 1 : 0;
}

int QVToneDraw::TestPixel(int x, int y, int left, int right, QVDistortionOffscreen *map, int &dx, int &dy) {
  // CheckMask leaves dx and dy alone on several of its paths, so they are zeroed first. The
  // overload called here does not test for a missing mask; callers have to check that themselves.
  dx = dy = 0;
  return CheckMask(m_param->mask, x, y, left, right, map, dx, dy, nullptr, nullptr);
}

namespace {

// The types whose density varies from pixel to pixel, in contrast to a halftone's single value.
bool OwnDensity(int type) {
  return type == QVTone::TONE_GRADATION || type == QVTone::TONE_IMAGE || type == QVTone::TONE_MOSAIC ||
         type == QVTone::TONE_GRAY;
}

}  // namespace

// Draws the tone as plain coverage without dots: one value for a halftone, a density per pixel for
// the other types. A row wholly inside the mask goes to the row writer where the coverage can be
// prepared beforehand.
void QVToneDraw::DrawGray() {
  const int type = m_tone->GetToneType();
  if (m_tone->IsPatternTone()) return;
  const int opacity = m_param->opacity;
  const uint32_t colour = DotColor();
  Writer writer(m_param->target, WriterFlags(), PinsOf(m_param->target));
  const tagRECT &r = m_drawRect;
  UCVOffscreen *mask = m_param->mask;
  QVDistortionOffscreen *map = m_param->distortion;
  // An undisplaced 1-bit mask is read a row at a time (on a pool's thread through its pins only, and it
  // is 1-bit there); other masks through the image's cursor.
  const bool rows = mask && !map && (m_pinned || mask->GetBitCount() == 1);
  // Without row reading the cursor gets no image, and inside then never uses it.
  RowCursor rowMask(rows ? mask : nullptr, PinsOf(mask));
  const auto rowState = [&](int y, int &left, int &right, int deepMaskMixed) {
    if (!mask) return 1;
    return rows ? BitMaskRowState(y) : MaskRowState(y, left, right, deepMaskMixed);
  };
  const auto inside = [&](int x, int y, int left, int right, QVDistortionOffscreen *m, int &dx, int &dy) {
    // BitMaskRowState leaves left and right unset, so this branch ignores them and reads the bit
    // itself.
    if (rows) {
      dx = dy = 0;
      return rowMask.Value(MaskX(x), MaskY(y)) != 0;
    }
    return TestPixel(x, y, left, right, m, dx, dy) != 0;
  };
  if (type == QVTone::TONE_HALFTONE) {
    const int D = static_cast<int>(m_tone->GetDensity() / 100.0 * 255);
    // Density 50 gives D = 127, and an opacity of 128 then makes c = 128 - 128 * 128 / 255 = 64.
    // In this form full density returns the opacity exactly.
    const int c = opacity - opacity * (255 - D) / 255;
    // Rows wholly inside the mask take the row writer.
    const std::vector<int> same(size_t(std::max(0, int(r.right - r.left))), c);
    for (int y = r.top; y < r.bottom; ++y) {
      int left = 0, right = 0, dx, dy;
      const int state = rowState(y, left, right, 0);
      if (state == 0) continue;
      if (state == 1) {
        writer.WriteRow(r.left, r.right, y, same.data(), colour);
        continue;
      }
      for (int x = r.left; x < r.right; ++x)
        if (inside(x, y, left, right, nullptr, dx, dy)) writer.Write(x, y, c, colour);
    }
    return;
  }
  if (!OwnDensity(type)) return;
  double step, flatness;
  const int32_t *table = PrepareGradationParam(step, flatness);
  const bool white = writer.Flags() & QVTONE_WRITE_MOSAIC_WHITE;
  const auto coverageOf = [&](int density) {
    // Densities are limited first so that the scaled value stays within 0..255: 2048 becomes 2048
    // * 255 / 4096 = 127, and full opacity then gives a coverage of 127.
    const int d = std::clamp(density, 0, 4096);
    return opacity - opacity * (255 - (d * 255 / 4096) % 256) / 255;
  };
  // An upright linear gradation has the same density down a whole column: worked out once per column.
  std::vector<int> columns;
  // Left out with a map, since a displacement could make a pixel read another column. The top row
  // stands for all the others.
  if (UprightLinearGradation() && !map && r.right > r.left) {
    columns.resize(size_t(r.right - r.left));
    for (int x = r.left; x < r.right; ++x)
      columns[size_t(x - r.left)] = coverageOf(PixelDensity(x, r.top, false, table, step, flatness));
  }
  for (int y = r.top; y < r.bottom; ++y) {
    int left = 0, right = 0;
    // The 1 makes a full row of a deep mask come back as mixed, unlike in the halftone branch
    // above.
    const int state = rowState(y, left, right, 1);
    if (state == 0) continue;
    // A mosaic's white ground needs two writes per pixel, so it cannot take the row writer.
    if (!columns.empty() && !white && (state == 1 || !mask)) {
      writer.WriteRow(r.left, r.right, y, columns.data(), colour);
      continue;
    }
    for (int x = r.left; x < r.right; ++x) {
      int dx = 0, dy = 0;
      // With a map the test runs even on a full row, because it also fetches the displacement.
      if (mask && (state == -1 || map) && !inside(x, y, left, right, map, dx, dy)) continue;
      // The tone is read at the position less the displacement, so its content appears moved by
      // (dx, dy).
      const int coverage = columns.empty() ? coverageOf(PixelDensity(x - dx, y - dy, false, table, step, flatness))
                                           : columns[size_t(x - r.left)];
      // White goes down first at the full opacity and the tone's colour over it; the other way
      // round the white would hide the tone.
      if (white) writer.Write(x, y, opacity, 0xFFFFFF);
      writer.Write(x, y, coverage, colour);
    }
  }
}

// Inks a pixel where fractal noise falls below the density, which gives an irregular grain. A
// halftone can take a smooth step from the noise table instead of the hard comparison.
void QVToneDraw::DrawSandTone() {
  const int type = m_tone->GetToneType();
  if (m_tone->IsPatternTone()) return;
  if (type != QVTone::TONE_HALFTONE && !OwnDensity(type)) return;
  float sx = 0, sy = 0, octave = 1;
  const int angle = m_work->GetScreenAngle();
  qvGetSandSize(m_tone->GetNoiseSize(), m_tone->GetNoiseDw(), static_cast<float>(m_param->zoom), m_param->resolution,
                angle, &sx, &sy, &octave);
  const int density = m_tone->GetDensity();
  // The density in two forms: P picks a row of the noise table, F is the threshold for the direct
  // comparison.
  const int P = std::clamp(ulDouble2Int(density / 100.0 * 255), 0, 255);
  const double F = density / 100.0;
  // The screen's direction as the work data holds it: the angle within a quarter turn, not snapped.
  const double S = m_work->GetScreenSine(), C = m_work->GetScreenCosine();
  const double ox = m_param->toneOrigin.x, oy = m_param->toneOrigin.y;
  auto noise = [&](int x, int y) {
    // Measured from the tone's origin, so that the grain continues unbroken from one drawn block
    // to the next.
    const double X = x - ox, Y = y - oy;
    double na = sx * X, nb = sy * Y;
    if (angle != 0) na = sx * (X * C + Y * S), nb = sy * (Y * C - X * S);
    return qvGetFractalNoise(static_cast<float>(na), static_cast<float>(nb), octave);
  };
  const int opacity = m_param->opacity;
  const uint32_t colour = DotColor();
  Writer writer(m_param->target, WriterFlags());
  const bool bilevel = writer.Flags() & QVTONE_WRITE_BILEVEL;
  const std::vector<unsigned char> &table = m_work->GetNoiseTable();
  // The size test guarantees the lookup below, whose largest index is 255 * 256 + 255 = 65535.
  const bool grayLevel = m_work->IsGrayLevel() && table.size() == 256 * 256;
  UCVOffscreen *mask = m_param->mask;
  QVDistortionOffscreen *map = m_param->distortion;
  const tagRECT &r = m_drawRect;
  const bool halftone = type == QVTone::TONE_HALFTONE;
  // A halftone follows the map only while distortion is on; the other types whenever the record has one.
  QVDistortionOffscreen *used = halftone ? (DistortionActive() ? map : nullptr) : map;
  double step = 1, flatness = 0;
  const int32_t *densities = halftone ? nullptr : PrepareGradationParam(step, flatness);
  for (int y = r.top; y < r.bottom; ++y) {
    int left = 0, right = 0;
    const int state = MaskRowState(y, left, right, 1);
    if (state == 0) continue;
    for (int x = r.left; x < r.right; ++x) {
      int dx = 0, dy = 0;
      if (mask && (state == -1 || used) && !TestPixel(x, y, left, right, used, dx, dy)) continue;
      // The noise saturates at 1 over a share of the plane: a full density covers it too.
      const float N = noise(x - dx, y - dy);
      if (halftone) {
        if (grayLevel) {
          const int k = std::clamp(static_cast<int>(N * 255), 0, 255);
          // P picks the row and the inverted noise the column: P = 51 and N = 0.25 give k = 63 and
          // entry 51 * 256 + 192 = 13248. The entry acts as lightness, so 0 gives the full opacity
          // and 255 none.
          const int e = table[size_t(P * 256 + 255 - k)];
          // A bilevel target gets no steps in between: entries from 128 up leave the pixel blank
          // and lower ones take the full opacity.
          const int coverage = bilevel ? (e >= 128 ? 0 : opacity) : opacity - opacity * e / 255;
          writer.Write(x, y, coverage, colour);
        } else if (N < F || F >= 1) {
          writer.Write(x, y, opacity, colour);
        }
        continue;
      }
      const int d = std::clamp(PixelDensity(x - dx, y - dy, false, densities, step, flatness), 0, 4096);
      // A density of 1024 inks the pixels whose noise lies below 0.25.
      if (N < d / 4096.0 || d >= 4096) writer.Write(x, y, opacity, colour);
    }
  }
}

// One pattern sample: its alpha 0..255 and its colour 0x00BBGGRR.
struct QVToneDraw::PatternSample {
  int alpha = 0;
  uint32_t colour = 0;
  // A reduced 1-bit pattern: the samples that were ink and those that were paper.
  int black = 0, whites = 0;

  // Turns the counts from four samples into one sample. Those in neither count were transparent
  // and lower the alpha: 2 black and 1 white with a black dot colour give alpha 3 * 255 / 4 = 191
  // and channels of 255 / 3 = 85.
  static PatternSample FromCounts(int black, int whites, uint32_t dot) {
    PatternSample s;
    s.black = black, s.whites = whites;
    const int t = black + whites;
    if (t == 0) return s;
    s.alpha = t * 255 / 4;
    for (int b = 0; b < 3; ++b)
      s.colour |= uint32_t((whites * 255 + black * int((dot >> (8 * b)) & 0xFF)) / t) << (8 * b);
    return s;
  }
};

// Tiles an image over the drawing area. Each target pixel is traced back to a pattern position and
// takes one sample there, or four once the pattern is reduced to half size or less, and the result
// is written at the tone's opacity.
void QVToneDraw::DrawPatternTone(int usePatternCache) {
  const UCRect extent = m_tone->GetPatternExtent();
  UCVOffscreen *pattern = m_tone->GetOffImage();
  if (extent.IsRectEmpty() || !pattern) return;
  UCVOffscreen *maskPattern = m_tone->GetMaskPattern();
  UCVOffscreenAutoLock target(m_param->target, 1), mask, image(pattern, 0), patternMask, map;
  if (m_param->mask) mask.Lock(m_param->mask, 0);
  if (maskPattern) patternMask.Lock(maskPattern, 0);
  if (m_param->distortion) map.Lock(m_param->distortion, 0);

  const int angle = m_tone->GetDefaultViewAngle();
  // Sine and cosine are worked out here because the work data, which holds them for the other
  // tones, is not set for patterns.
  const double radians = angle * M_PI / 180;
  const double S = std::sin(radians), C = std::cos(radians);
  const int Si = ulDouble2Int(1000 * S), Ci = ulDouble2Int(1000 * C);
  const double product = (m_tone->GetImageResolution() / 100) * (m_param->zoom / 100);
  // A resolution read from a damaged file can make the step unbounded.
  if (!(product > 1e-6) || !std::isfinite(product)) return;
  // q is the number of pattern pixels per target pixel. At zoom 50 and resolution 100 it is 2, and
  // n becomes 2 for a group of two by two samples; below 2 a single sample does.
  const double q = 1 / product;
  const int n = std::clamp(static_cast<int>(q), 1, 2);
  // Sample offsets relative to the first one: only the rotation of the sub-pixel steps remains.
  double offsets[4][2] = {};
  for (int k = 0; k < n; ++k)
    for (int l = 0; l < n; ++l) {
      double px = double(l) / n, py = double(k) / n;
      if (angle != 0) {
        const double rx = px * C + py * S, ry = py * C - px * S;
        px = rx, py = ry;
      }
      // The half steps are rotated like the picture and scaled to pattern pixels. Upright with q =
      // 2 the samples lie 0 and 1 pixel from the base.
      offsets[k * n + l][0] = px * q, offsets[k * n + l][1] = py * q;
    }
  UCVOffscreen *cache = nullptr;
  UCVOffscreenAutoLock cacheLock;
  // The cache is used only for reduced drawing. It is locked for writing, because cached fills its
  // entries while drawing.
  if (usePatternCache == 1) {
    m_tone->RefreshPatternCache(n > 1, radians, q);
    cache = n > 1 ? m_tone->GetPatternCache() : nullptr;
    if (cache) cacheLock.Lock(cache, 1);
  }
  const tagPOINTD &origin = m_param->toneOrigin, &centre = m_param->rotationCenter;
  // Follows the same thousandths rotation as TonePositionInt, with the local sine and cosine.
  auto tonePosition = [&](int x, int y, int &u, int &v) {
    if (angle == 0) {
      u = static_cast<int>(x - origin.x), v = static_cast<int>(y - origin.y);
      return;
    }
    const int e = static_cast<int>(x - centre.x), f = static_cast<int>(y - centre.y);
    u = static_cast<int>((e * Ci + f * Si) / 1000 + centre.x - origin.x);
    v = static_cast<int>((f * Ci - e * Si) / 1000 + centre.y - origin.y);
  };

  const uint32_t dot = DotColor();
  const int bits = pattern->GetBitCount();
  const int repeat = m_tone->GetRepeatType();
  RowCursor patternCursor(pattern), maskCursor(maskPattern);
  // Fills value for depths up to 8 bits and colour32 above that; the other one keeps the caller's
  // 0. The pattern's mask is read at the same tiled point, so the two must share one extent.
  auto read = [&](int px, int py, bool &opaque, unsigned &value, uint32_t &colour32) {
    GetTilingPoint(px, py, extent, repeat);
    opaque = !maskPattern || maskCursor.Value(px, py) != 0;
    if (bits > 8)
      colour32 = patternCursor.Colour(px, py);
    else
      value = patternCursor.Value(px, py);
  };
  // The single-sample rule.
  auto single = [&](int px, int py) {
    PatternSample s;
    bool opaque;
    unsigned value = 0;
    uint32_t colour32 = 0;
    read(px, py, opaque, value, colour32);
    if (!opaque) return s;
    // With a pattern mask the mask alone decides what is opaque, so an unset pixel is solid white
    // paper. Without one, an unset 1-bit pixel is transparent.
    if (maskPattern && bits <= 8) {
      s.alpha = 255;
      s.colour = value ? dot : 0xFFFFFF;
      return s;
    }
    switch (bits) {
      case 1:
        if (value) s.alpha = 255, s.colour = dot;
        break;
      case 2:
        if (value == UCVOffscreen::cbBlack2Bit) s.alpha = 255, s.colour = dot;
        if (value == UCVOffscreen::cbWhite2Bit) s.alpha = 255, s.colour = 0xFFFFFF;
        break;
      case 8:
        s.alpha = int(value), s.colour = dot;
        break;
      default:
        s.alpha = int(colour32 >> 24), s.colour = colour32 & 0xFFFFFF;
        break;
    }
    return s;
  };
  // The mean of several single samples, colours weighted by their alphas.
  auto averaged = [&](const PatternSample *samples, int count) {
    PatternSample out;
    int sumAlpha = 0;
    int sum[3] = {};
    for (int i = 0; i < count; ++i) {
      sumAlpha += samples[i].alpha;
      // Weighting by alpha keeps clear samples from darkening the colour: one opaque sample among
      // four gives alpha 255 / 4 = 63 and keeps its own colour.
      for (int b = 0; b < 3; ++b) sum[b] += samples[i].alpha * int((samples[i].colour >> (8 * b)) & 0xFF);
    }
    out.alpha = sumAlpha / count;
    if (sumAlpha > 0)
      for (int b = 0; b < 3; ++b) out.colour |= uint32_t(sum[b] / sumAlpha) << (8 * b);
    return out;
  };
  // Four samples around the base, as reduced drawing reads them.
  auto supersampled = [&](double bx, double by) {
    PatternSample out;
    if (bits == 2) {
      // Counted as ink and paper, as the cache keeps them.
      int black = 0, whites = 0;
      for (int i = 0; i < 4; ++i) {
        bool opaque;
        unsigned value = 0;
        uint32_t colour32 = 0;
        read(ulDouble2Int(bx + offsets[i][0]), ulDouble2Int(by + offsets[i][1]), opaque, value, colour32);
        // A sample outside the pattern's mask joins neither count and so makes the result more
        // transparent.
        if (!opaque) continue;
        if (maskPattern) {
          if (value) ++black;
          else ++whites;
        } else if (value == UCVOffscreen::cbBlack2Bit) {
          ++black;
        } else if (value == UCVOffscreen::cbWhite2Bit) {
          ++whites;
        }
      }
      return PatternSample::FromCounts(black, whites, dot);
    }
    double sumW = 0, sumAW = 0, sumC[3] = {}, sumCW = 0;
    int sum8 = 0, black = 0, whites = 0;
    for (int i = 0; i < 4; ++i) {
      const double px = bx + offsets[i][0], py = by + offsets[i][1];
      const int rx = ulDouble2Int(px), ry = ulDouble2Int(py);
      bool opaque;
      unsigned value = 0;
      uint32_t colour32 = 0;
      read(rx, ry, opaque, value, colour32);
      if (bits > 8) {
        // The nearer a sample point lies to the pixel it was rounded to, the more it counts: 0.2
        // away across and 0 down weighs 0.8.
        const double w = (1 - std::fabs(px - rx)) * (1 - std::fabs(py - ry));
        const int a = int(colour32 >> 24);
        sumW += w, sumAW += a * w;
        // Colour is averaged over the visible pixels only, with a weight sum of its own, so the
        // colour stored in clear pixels does not bleed in.
        if (a > 0) {
          sumCW += w;
          for (int b = 0; b < 3; ++b) sumC[b] += ((colour32 >> (8 * b)) & 0xFF) * w;
        }
      } else if (bits == 8) {
        sum8 += int(value);
      } else if (opaque) {
        if (value)
          ++black;
        else if (maskPattern)
          ++whites;
      }
    }
    if (bits > 8) {
      out.alpha = sumW > 0 ? std::min(255, ulDouble2Int(sumAW / sumW)) : 0;
      if (sumCW > 0)
        for (int b = 0; b < 3; ++b) out.colour |= uint32_t(std::min(255, ulDouble2Int(sumC[b] / sumCW))) << (8 * b);
    } else if (bits == 8) {
      out.alpha = sum8 / 4, out.colour = dot;
    } else {
      out = PatternSample::FromCounts(black, whites, dot);
    }
    return out;
  };
  // The cache holds a finished sample per reduced pattern position; the low bit marks a computed entry.
  const int cacheStep = std::max(1, static_cast<int>(q));
  auto cached = [&](double bx, double by) {
    int px = ulDouble2Int(bx), py = ulDouble2Int(by);
    GetTilingPoint(px, py, extent, repeat);
    // Base positions in the same step of the tiled pattern share one entry, filled by the first to
    // arrive. With q = 2.5 the step is 2, and column 7 uses entry 3.
    const int cx = px / cacheStep, cy = py / cacheStep;
    // Outside the cache, or where it has no memory, the sample is worked out without being kept.
    if (cx >= cache->GetWidth() || cy >= cache->GetHeight()) return supersampled(bx, by);
    cache->MoveCursor(cx, cy);
    unsigned char *slot = cache->GetCurrentAddress();
    if (!slot) return supersampled(bx, by);
    PatternSample s;
    if (bits > 8) {
      uint32_t value;
      std::memcpy(&value, slot, 4);
      // 0 marks an entry not yet computed, and FFFFFF with alpha 0 one computed as transparent. A
      // visible sample has a non-zero top byte and cannot be taken for either.
      if (value) {
        if (value != 0xFFFFFF) s.alpha = int(value >> 24), s.colour = value & 0xFFFFFF;
        return s;
      }
      s = supersampled(bx, by);
      value = s.alpha ? (uint32_t(s.alpha) << 24 | s.colour) : 0xFFFFFFu;
      std::memcpy(slot, &value, 4);
      return s;
    }
    if (*slot) {
      if (bits == 8) {
        // The marker takes alpha's lowest bit, so 201 is read back as 200. The dot colour is not
        // stored and can change without refilling the cache.
        s.alpha = *slot & ~1, s.colour = dot;
        return s;
      }
      // Unpacks black from the top three bits and white from the next three: 3 black and 1 white
      // are stored as (3 * 8 + 1) * 4 + 1 = 101. With at most four samples the largest value is
      // 129, which fits the byte.
      return PatternSample::FromCounts(*slot >> 5, (*slot >> 2) & 7, dot);
    }
    s = supersampled(bx, by);
    if (bits == 8) {
      *slot = static_cast<unsigned char>(s.alpha | 1);
    } else {
      *slot = static_cast<unsigned char>((s.black * 8 + s.whites) * 4 + 1);
    }
    return s;
  };

  Writer writer(m_param->target, WriterFlags());
  const int opacity = m_param->opacity;
  const tagRECT &r = m_drawRect;
  QVDistortionOffscreen *distortion = m_param->distortion;
  auto sampleAt = [&](int u, int v) {
    const double bx = u * q, by = v * q;
    if (n == 1) return single(ulDouble2Int(bx), ulDouble2Int(by));
    return cache ? cached(bx, by) : supersampled(bx, by);
  };
  // From 200 % up each pixel is tested against the mask on its own and the cache is not used. A
  // group of four is averaged from single samples instead of going through supersampled.
  if (m_param->zoom >= 200 && !distortion) {
    RowCursor maskCursorTarget(m_param->mask);
    for (int y = r.top; y < r.bottom; ++y)
      for (int x = r.left; x < r.right; ++x) {
        if (m_param->mask && !maskCursorTarget.Value(MaskX(x), MaskY(y))) continue;
        int u, v;
        tonePosition(x, y, u, v);
        PatternSample s;
        if (n == 1) {
          s = single(ulDouble2Int(u * q), ulDouble2Int(v * q));
        } else {
          PatternSample four[4];
          for (int i = 0; i < 4; ++i) four[i] = single(ulDouble2Int(u * q + offsets[i][0]), ulDouble2Int(v * q + offsets[i][1]));
          s = averaged(four, 4);
        }
        // Fully transparent samples are skipped. The product is taken before the shift: opacity
        // 128 and alpha 255 give 32640 >> 8 = 127.
        if (s.alpha > 0) writer.Write(x, y, opacity * s.alpha >> 8, s.colour);
      }
    return;
  }
  for (int y = r.top; y < r.bottom; ++y) {
    int left = 0, right = 0;
    // The 0 lets a full row of a deep mask skip the pixel test, since only set or clear matters
    // here.
    const int state = MaskRowState(y, left, right, 0);
    if (state == 0) continue;
    for (int x = r.left; x < r.right; ++x) {
      int dx = 0, dy = 0;
      if (m_param->mask && (state == -1 || distortion) && !TestPixel(x, y, left, right, distortion, dx, dy)) continue;
      int u, v;
      // The displacement comes off before the rotation, because it is given in target pixels.
      tonePosition(x - dx, y - dy, u, v);
      const PatternSample s = sampleAt(u, v);
      if (s.alpha > 0) writer.Write(x, y, opacity * s.alpha >> 8, s.colour);
    }
  }
}

