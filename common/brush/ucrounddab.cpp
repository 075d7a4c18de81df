/*
 * Draws antialiased round dabs by working out a disc's per-pixel weights once and replaying them
 * over block rows. Fits has to accept the target first, since Draw uses its pointers and pixel
 * depths unchecked. Draw splits the centre into a pixel and a fraction, Find returns one of four
 * kept weight sets or has Compute fill one, and the block loops then apply it. A pixel is drawn
 * just where its weight exceeds the cache, so overlapping dabs keep the strongest weight instead
 * of adding up.
 */
#include "common/brush/ucrounddab.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "common/geometry/ucrect.h"
#include "common/image/ucvoffscreen.h"
#include "common/mixer/ucfastpixelmixer.h"
#include "common/mixer/ucmixertables.h"

namespace {

bool g_fastPath = true;

// Discs past this radius keep the general path: their weights would not pay for being kept.
constexpr double kLargestRadius = 256;

// Rounds down for negative a as well (b > 0): FloorDiv(-1, 32) is -1 where plain division gives 0.
// Negative centres need this to keep their fraction within 0 to 31.
long long FloorDiv(long long a, long long b) { return a >= 0 ? a / b : -((-a + b - 1) / b); }

// The largest u >= 0 with u * u <= limit (strict: < limit), or -1 where there is none.
long long HalfWidth(long long limit, bool strict) {
  if (strict) --limit;
  if (limit < 0) return -1;
  long long u = (long long)std::sqrt(double(limit));
  while (u > 0 && u * u > limit) --u;
  while ((u + 1) * (u + 1) <= limit) ++u;
  return u;
}

// Tests |offset| <= u as 0 or 1, ready for summing. With u = -1 both comparisons cannot hold, so a
// row edge the disc misses has no corner inside.
int Inside(long long offset, long long u) { return int(offset <= u) & int(-offset <= u); }

}  // namespace

void ucSetRoundDabFastPathForTest(int on) { g_fastPath = on != 0; }

bool UCRoundDab::Fits(const Target &t, double r) {
  if (!g_fastPath || !t.dst || !t.cache || !t.fast || !(r > 0) || r > kLargestRadius) return false;
  const int D = t.dst->GetBitCount();
  if (D != 8 && D != 32) return false;
  if (t.cache->GetBitCount() != 8) return false;
  if (t.composite && t.composite->GetBitCount() != D) return false;
  // A mix or colour alpha of 0 draws nothing, a cache alpha of 0 visits every pixel: the general path.
  return t.fast->GetMixAlpha() != 0 && t.fast->GetMixA() != 0 && t.fast->GetCacheAlpha() != 0;
}

// Corners are measured in 1/32 pixel and samples in 1/5 pixel, both from the centre. A pixel with
// all four corners in the disc gets A, one with none gets 0, and the others get a share by 25
// samples. Small discs sample every pixel, since one may lie between the corners without touching
// any.
void UCRoundDab::Compute(Weights &w, double r) {
  const long long fx = w.key[0], gx = w.key[1], fy = w.key[2], gy = w.key[3], r32 = w.key[4], r5 = w.key[5];
  const bool small = w.key[6] != 0;
  const unsigned A = unsigned(w.key[7]), cA = unsigned(w.key[8]), mixA = unsigned(w.key[9]);
  // Integer share per sample: A = 255 gives 10, so 12 samples weigh 120 and all 25 weigh 250, not
  // 255.
  const unsigned q = A / 25;
  // No weight lies further than the radius and two pixels from the centre's pixel.
  const int R = int(r) + 3;
  w.x0 = w.y0 = -R;
  w.width = w.height = 2 * R + 1;
  const size_t n = size_t(w.width) * size_t(w.height);
  w.alpha.assign(n, 0);
  w.weight.assign(n, 0);
  w.mix.assign(n, 0);
  w.first.assign(size_t(w.height), w.width);
  w.last.assign(size_t(w.height), -1);
  auto weightOf = [&](unsigned a) { return cA == 255 ? a : (a == 255 ? cA : ucDiv255(cA * a)); };
  auto mixOf = [&](unsigned e) { return mixA == 255 ? e : (e == 255 ? mixA : ucDiv255(mixA * e)); };
  const unsigned fullWeight = weightOf(A), fullMix = mixOf(fullWeight);
  for (int jr = 0; jr < w.height; ++jr) {
    const long long j = w.y0 + jr;
    const long long top = 32 * j - fy, bottom = top + 32;
    // How far the disc reaches sideways at the row's upper and lower edge; a corner exactly on the
    // circle counts as inside, a sample on it (strict, below) does not.
    const long long cornerTop = HalfWidth(r32 - top * top, false), cornerBottom = HalfWidth(r32 - bottom * bottom, false);
    long long sample[5];
    for (int l = 0; l < 5; ++l) {
      const long long ddy = 5 * j - gy + l;
      sample[l] = HalfWidth(r5 - ddy * ddy, true);
    }
    // The pixels that may weigh and those wholly inside, as offsets from the centre's pixel: outside the
    // first range no corner is in the disc, inside the second all four are.
    long long from = w.x0, to = w.x0 + w.width - 1, fullFrom = to + 1, fullTo = to;
    if (!small) {
      const long long U = std::max(cornerTop, cornerBottom), u = std::min(cornerTop, cornerBottom);
      if (U < 0) continue;
      // With fx = 16 and U = 480 the outer range is -15 to 15; with u = 480 the inner one is -14
      // to 14, leaving one pixel at each end to be sampled. The shifts must round down for
      // negative values.
      from = std::max(from, (fx - U - 1) >> 5);
      to = std::min(to, (fx + U) >> 5);
      if (u >= 0) {
        fullFrom = std::max(from, (fx - u + 31) >> 5);
        fullTo = std::min(to, (fx + u - 32) >> 5);
      }
      // An empty inner range is moved past the end so that the loop cannot meet fullFrom.
      if (fullFrom > fullTo) fullFrom = to + 1, fullTo = to;
    }
    const size_t rowAt = size_t(jr) * size_t(w.width);
    // x0 is negative, so these point at the centre's column and take offsets as index.
    unsigned char *const alpha = w.alpha.data() + rowAt - w.x0;
    unsigned char *const weight = w.weight.data() + rowAt - w.x0;
    unsigned char *const mix = w.mix.data() + rowAt - w.x0;
    bool any = false;
    long long first = 0, last = 0;
    for (long long i = from; i <= to; ++i) {
      if (i == fullFrom && A != 0) {
        const size_t count = size_t(fullTo - fullFrom + 1);
        std::memset(alpha + i, int(A), count);
        std::memset(weight + i, int(fullWeight), count);
        std::memset(mix + i, int(fullMix), count);
        if (!any) first = i, any = true;
        last = i = fullTo;
        continue;
      }
      unsigned a = 0;
      int corners = 4;
      if (!small) {
        const long long left = 32 * i - fx, right = left + 32;
        corners = Inside(left, cornerTop) + Inside(right, cornerTop) + Inside(left, cornerBottom) +
                  Inside(right, cornerBottom);
      }
      if (!small && corners == 4) {
        a = A;
      } else if (small || corners != 0) {
        const long long s0 = 5 * i - gx, s1 = s0 + 4;
        unsigned count = 0;
        for (int l = 0; l < 5; ++l) {
          // Counts whole sample positions common to the pixel and the disc: s0 = 8, s1 = 12 and a
          // reach of 10 give 3. A reach of -1 turns the range inside out and max makes it 0.
          const long long lo = std::max(s0, -sample[l]), hi = std::min(s1, sample[l]);
          count += unsigned(std::max(hi - lo + 1, 0LL));
        }
        a = count * q;
      }
      if (a == 0) continue;
      const unsigned e = weightOf(a);
      alpha[i] = static_cast<unsigned char>(a);
      weight[i] = static_cast<unsigned char>(e);
      mix[i] = static_cast<unsigned char>(mixOf(e));
      if (!any) first = i, any = true;
      last = i;
    }
    if (any) {
      w.first[size_t(jr)] = int(first - w.x0);
      w.last[size_t(jr)] = int(last - w.x0);
    }
  }
}

const UCRoundDab::Weights &UCRoundDab::Find(const long long (&key)[10], double r) {
  // The key is compared whole. r is left out because equal keys have the same r in 1/32 pixel and
  // hence the same int(r).
  for (Weights &w : m_cache)
    if (w.used && std::equal(key, key + 10, w.key)) return w;
  Weights &w = m_cache[m_nNext];
  // Replaces the sets in turn, so a returned reference holds until a later call overwrites its
  // set.
  m_nNext = (m_nNext + 1) % 4;
  // Kept only once whole: a failed allocation leaves no half-made weights to be found.
  w.used = false;
  std::copy(key, key + 10, w.key);
  Compute(w, r);
  w.used = true;
  return w;
}

void UCRoundDab::Draw(const Target &t, double cx, double cy, double r) {
  UCVOffscreen *const dst = t.dst;
  const UCRect image = dst->GetRect();
  if (cx + r < image.left || cy + r < image.top || cx - r > image.right || cy - r > image.bottom) return;
  const UCRect box = UCRect(int(cx - r), int(cy - r), int(cx + r) + 1, int(cy + r) + 1) & image;
  if (box.IsRectEmpty()) return;

  // Example: cx = 50.5 gives cx32 = 1616, X = 50, a fraction of 16 and, in fifths, 252 - 250 = 2.
  // A centre at 60.5 has the same fractions and can reuse the weights.
  const long long cx32 = int(cx * 32), cy32 = int(cy * 32), cx5 = int(cx * 5), cy5 = int(cy * 5);
  const long long X = FloorDiv(cx32, 32), Y = FloorDiv(cy32, 32);
  const long long rr = int(r * 32);
  const long long key[10] = {cx32 - 32 * X,
                             cx5 - 5 * X,
                             cy32 - 32 * Y,
                             cy5 - 5 * Y,
                             rr * rr,
                             (long long)((r * 5) * (r * 5)),
                             r <= 3 ? 1 : 0,
                             t.fast->GetCacheAlpha(),
                             t.fast->GetMixA(),
                             t.fast->GetMixAlpha()};
  const Weights &w = Find(key, r);

  const int D = dst->GetBitCount(), P = D / 8;
  const uint32_t c = t.colour;
  const unsigned char col[3] = {static_cast<unsigned char>(c >> 16), static_cast<unsigned char>(c >> 8),
                                static_cast<unsigned char>(c)};  // memory order
  const bool keepAlpha = t.notChangeAlpha != 0;
  const int originX = int(X) + w.x0;
  // Bytes per row within a block; stepping by it holds inside one block, which is why the loops
  // below stop at block edges.
  const ptrdiff_t dstStride = dst->GetBlockBytes() / UCVOffscreen::kBlockSize;
  const ptrdiff_t cacheStride = t.cache->GetBlockBytes() / UCVOffscreen::kBlockSize;
  const ptrdiff_t baseStride = t.composite ? t.composite->GetBlockBytes() / UCVOffscreen::kBlockSize : 0;
  // Block by block and row by row inside each, as the fill hands the mixer its pieces; a block's images
  // are reached at its first row of some weight, and its rows are found from there.
  for (int bandTop = box.top; bandTop < box.bottom;) {
    // Next block edge, for a power-of-two block size: with 256, row 250 gives 256.
    const int bandEnd = std::min(int(box.bottom), (bandTop | (UCVOffscreen::kBlockSize - 1)) + 1);
    for (int pieceLeft = box.left; pieceLeft < box.right;) {
      const int pieceEnd = std::min(int(box.right), (pieceLeft | (UCVOffscreen::kBlockSize - 1)) + 1);
      unsigned char *row0 = nullptr, *cache0 = nullptr;
      const unsigned char *base0 = nullptr;
      int reachedAt = -1;
      bool blank = false;
      for (int y = bandTop; y < bandEnd; ++y) {
        const long long jr = y - Y - w.y0;
        if (jr < 0 || jr >= w.height) continue;
        const int rowFirst = w.first[size_t(jr)], rowLast = w.last[size_t(jr)];
        if (rowFirst > rowLast) continue;
        int from = std::max(pieceLeft, originX + rowFirst), to = std::min(pieceEnd - 1, originX + rowLast);
        const size_t rowAt = size_t(jr) * size_t(w.width);
        const unsigned char *const alpha = w.alpha.data() + rowAt - originX;
        while (from <= to && !alpha[from]) ++from;
        while (to >= from && !alpha[to]) --to;
        if (from > to) continue;
        // Spans are asked for at the first row with weight, so a block the disc misses is not
        // requested. A null composite span makes the piece draw as if there were no composite.
        if (reachedAt < 0) {
          reachedAt = y;
          int count = 0;
          row0 = dst->GetSpan(pieceLeft, y, count);
          cache0 = row0 ? t.cache->GetSpan(pieceLeft, y, count) : nullptr;
          base0 = cache0 && t.composite ? t.composite->GetSpan(pieceLeft, y, count) : nullptr;
          blank = !row0 || !cache0;
        }
        if (blank) continue;
        const ptrdiff_t dy = y - reachedAt, dx = from - pieceLeft;
        unsigned char *const row = row0 + dy * dstStride + dx * P;
        unsigned char *const cache = cache0 + dy * cacheStride + dx;
        const unsigned char *const base = base0 ? base0 + dy * baseStride + dx * P : nullptr;
        const unsigned char *const weight = w.weight.data() + rowAt - originX + from;
        const unsigned char *const mix = w.mix.data() + rowAt - originX + from;
        const int n = to - from + 1;
        int i = 0;
        // Unsigned max equal to cv means cache >= weight in that byte. It runs once per row,
        // before the pixel loop, and stops at the first group with a pixel to draw.
        auto skip = [&]() {
#if defined(__SSE2__)
          // Sixteen pixels whose cache already holds their weight at a time: the common case inside a stroke.
          while (i + 16 <= n) {
            const __m128i cv = _mm_loadu_si128(reinterpret_cast<const __m128i *>(cache + i));
            const __m128i wv = _mm_loadu_si128(reinterpret_cast<const __m128i *>(weight + i));
            if (_mm_movemask_epi8(_mm_cmpeq_epi8(_mm_max_epu8(cv, wv), cv)) != 0xFFFF) break;
            i += 16;
          }
#endif
        };
        if (D == 8) {
          for (skip(); i < n; ++i) {
            const unsigned ew = weight[i];
            if (cache[i] >= ew) continue;  // also a full cache and a pixel of no weight
            cache[i] = static_cast<unsigned char>(ew);
            const unsigned tw = mix[i];
            unsigned char *const Q = row + i;
            if (!base) {
              *Q = static_cast<unsigned char>(tw);
              continue;
            }
            // Blends from the composite, not from the destination, so a stronger weight later in
            // the stroke replaces the earlier result. b = 204 and tw = 100 give 204 + 51 * 100 /
            // 255 = 224.
            const unsigned b = base[i];
            if (b == 255) continue;
            if (b == 0)
              *Q = static_cast<unsigned char>(tw);
            else if (tw == 255)
              *Q = 255;
            else
              *Q = static_cast<unsigned char>(std::min(b + ucDiv255((255u - b) * tw), 255u));
          }
          continue;
        }
        for (skip(); i < n; ++i) {
          const unsigned ew = weight[i];
          if (cache[i] >= ew) continue;
          const unsigned tw = mix[i];
          unsigned char *const Q = row + 4 * i;
          const unsigned char *const B = base ? base + 4 * i : nullptr;
          if (!B || tw == 255 || B[3] == 0) {
            cache[i] = static_cast<unsigned char>(ew);
            Q[0] = col[0], Q[1] = col[1], Q[2] = col[2];
            if (!keepAlpha) Q[3] = static_cast<unsigned char>(tw);
          } else if (B[3] == 255) {
            cache[i] = static_cast<unsigned char>(ew);
            // Mixes the complements of ink and base, then turns the result back: col 0 over B 255
            // at tw = 51 gives 255 - 51 = 204.
            for (int k = 0; k < 3; ++k)
              Q[k] = static_cast<unsigned char>(255u - ucDiv255((255u - col[k]) * tw + (255u - B[k]) * (255u - tw)));
          } else {
            // A base of partial alpha: the mixer's own rule, on this pixel alone and its cache untouched.
            t.fast->DoLineRowAlphas(from + i, from + i, y, alpha + from + i);
          }
        }
      }
      pieceLeft = pieceEnd;
    }
    bandTop = bandEnd;
  }
}
