// Scaling by 2, 4 and 8: reductions that average f x f boxes, enlargements that repeat pixels.
//
// Sections: the box rules; the per-pixel walk; the block-byte walk for aligned same-depth reductions;
// the enlargements; the members.
#include <algorithm>
#include <cstring>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

#include "common/image/ucvoffscreen.h"
#include "common/image/ucvoffscreen_p.h"
#include "common/image/ucvoffscreenlock.h"
#include "common/image/ucvoffscreenresample_p.h"

namespace {

using ucvresample::Merge8;
using ucvresample::PutByte;
using ucvresample::PutColour;

// ---- the box rules

enum class BoxRule { Colour, Byte8, Mono, Index2, Coverage };

// Whole-image reductions have their own rules for a few depth pairs; the rectangle forms do not.
BoxRule ChooseRule(const UCVOffscreen *dst, const UCVOffscreen *src, int f, bool whole) {
  const int db = dst->GetBitCount(), sb = src->GetBitCount();
  if (db == 8 && sb == 8) return BoxRule::Byte8;
  if (!whole) return BoxRule::Colour;
  if (db == 1 && sb == 1) return f == 8 ? BoxRule::Colour : BoxRule::Mono;
  if (sb == 2 && (db == 16 || db == 24 || db == 32)) return BoxRule::Index2;
  if (sb == 1 && f >= 4 && (db == 8 || db == 16 || db == 32)) return BoxRule::Coverage;
  return BoxRule::Colour;
}

// The running sums of one box in the colour rule: pixels with alpha 0 are left out of the channels.
struct ColourSum {
  unsigned a = 0, r = 0, g = 0, b = 0, kept = 0;
  void Add(uint32_t c) {
    const unsigned alpha = c >> 24;
    if (!alpha) return;
    a += alpha;
    r += c & 0xFF;
    g += (c >> 8) & 0xFF;
    b += (c >> 16) & 0xFF;
    ++kept;
  }
  uint32_t Result(unsigned cells) const {
    return (a / cells) << 24 | (b / kept) << 16 | (g / kept) << 8 | (r / kept);
  }
};

// ---- the per-pixel walk

// One destination pixel from the f x f box at (x, y) of the source; the destination cursor is on it.
void ReduceOne(UCVOffscreen *dst, UCVOffscreen *src, int x, int y, int f, BoxRule rule, int merge) {
  const unsigned cells = unsigned(f * f);
  switch (rule) {
    case BoxRule::Byte8: {
      unsigned sum = 0;
      for (int j = 0; j < f; ++j) {
        src->MoveCursor(x, y + j);
        for (int i = 0; i < f; ++i, src->NextCursorX()) sum += src->Get8BitColor();
      }
      PutByte(dst, sum / cells, merge);
      return;
    }
    case BoxRule::Mono:
    case BoxRule::Coverage: {
      int set = 0;
      for (int j = 0; j < f; ++j) {
        src->MoveCursor(x, y + j);
        for (int i = 0; i < f; ++i, src->NextCursorX()) set += src->Get1BitColor();
      }
      if (rule == BoxRule::Mono) {
        const int limit = dst->GetMonoTransThreshold() / (f == 2 ? 64 : 16);
        dst->Set1BitColor(set > limit ? 1 : 0);
        return;
      }
      if (!set) return;
      const unsigned cover = 255u * unsigned(set) / cells;
      if (dst->GetBitCount() == 8)
        dst->Set8BitColor(static_cast<unsigned char>(cover));
      else
        dst->Set32BitColor(cover << 24);
      return;
    }
    case BoxRule::Index2:
    case BoxRule::Colour: {
      ColourSum s;
      for (int j = 0; j < f; ++j) {
        src->MoveCursor(x, y + j);
        for (int i = 0; i < f; ++i, src->NextCursorX()) {
          if (rule == BoxRule::Index2) {
            const int index = src->Get2BitColor();
            if (index) s.Add(0xFF000000u | (uint32_t(src->GetIndexColor(index)) & 0x00FFFFFFu));
          } else {
            s.Add(src->Get32BitColor());
          }
        }
      }
      if (s.kept) PutColour(dst, s.Result(cells), merge);
      return;
    }
  }
}

// ---- the block-byte walk

// One block's boxes on the bytes: h rows of w destination pixels from F x F source boxes.

// A 2 x 2 box holding a pixel of alpha 0: its channels are the means of the other pixels', its alpha the
// mean of all four; a box of four such pixels leaves the destination as it was.
inline void HoleBox32(const unsigned char *r0, const unsigned char *r1, unsigned char *dp) {
  const unsigned char *const p[4] = {r0, r0 + 4, r1, r1 + 4};
  unsigned a = 0, c0 = 0, c1 = 0, c2 = 0, kept = 0;
  for (const unsigned char *q : p) {
    if (!q[3]) continue;
    a += q[3], c0 += q[0], c1 += q[1], c2 += q[2];
    ++kept;
  }
  if (!kept) return;
  dp[0] = static_cast<unsigned char>(c0 / kept);
  dp[1] = static_cast<unsigned char>(c1 / kept);
  dp[2] = static_cast<unsigned char>(c2 / kept);
  dp[3] = static_cast<unsigned char>(a / 4);
}

// The 32-bit halving row: every byte channel the mean of its four, or HoleBox32's rule for a box with a
// pixel of alpha 0.
#if defined(__x86_64__)
// clang ignores the GCC form and would refuse the AVX2 intrinsics.
#ifdef __clang__
#pragma clang attribute push(__attribute__((target("avx2"))), apply_to = function)
#else
#pragma GCC push_options
#pragma GCC target("avx2")
#endif
// One row's part of eight boxes: per box its two pixels' channels summed in 16-bit lanes (boxes 0 1 4 5
// in lo, 2 3 6 7 in hi, as the pack below puts them).
struct HalfRowPart {
  __m256i lo, hi;
};
// The pair sums of sixteen pixels: a holds pixels 0-7, b pixels 8-15.
inline HalfRowPart PairSumsOf(__m256i a, __m256i b) {
  const __m256i zero = _mm256_setzero_si256();
  // Each 64-bit lane holds one pixel's four channels; neighbours pair up across 64-bit halves.
  const __m256i aLo = _mm256_unpacklo_epi8(a, zero), aHi = _mm256_unpackhi_epi8(a, zero);
  const __m256i bLo = _mm256_unpacklo_epi8(b, zero), bHi = _mm256_unpackhi_epi8(b, zero);
  return {_mm256_add_epi16(_mm256_unpacklo_epi64(aLo, aHi), _mm256_unpackhi_epi64(aLo, aHi)),
          _mm256_add_epi16(_mm256_unpacklo_epi64(bLo, bHi), _mm256_unpackhi_epi64(bLo, bHi))};
}
// With marks non-zero where one of the sixteen pixels has alpha 0, seen in the alpha bytes of the
// smaller of a's and b's bytes.
inline HalfRowPart PairSums(const unsigned char *r, uint32_t &marks) {
  const __m256i zero = _mm256_setzero_si256();
  const __m256i a = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(r));
  const __m256i b = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(r + 32));
  marks = uint32_t(_mm256_movemask_epi8(_mm256_cmpeq_epi8(_mm256_min_epu8(a, b), zero))) & 0x88888888u;
  return PairSumsOf(a, b);
}

// Eight boxes of which some hold a pixel of alpha 0, on HoleBox32's rule: the channels of the kept pixels
// summed and divided by their count (a third as a multiply, exact for these sums), alpha the sum of all
// four over 4; a box with nothing kept keeps the destination's pixel.
inline __m256i HoleGroup(const unsigned char *r0, const unsigned char *r1, const unsigned char *dp) {
  const __m256i zero = _mm256_setzero_si256();
  const __m256i alphas = _mm256_set1_epi32(int(0xFF000000u)), ones = _mm256_set1_epi32(0x01010101);
  HalfRowPart sum{zero, zero}, kept{zero, zero};
  for (const unsigned char *r : {r0, r1}) {
    const __m256i a = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(r));
    const __m256i b = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(r + 32));
    const __m256i ha = _mm256_cmpeq_epi32(_mm256_and_si256(a, alphas), zero);
    const __m256i hb = _mm256_cmpeq_epi32(_mm256_and_si256(b, alphas), zero);
    const HalfRowPart s = PairSumsOf(_mm256_andnot_si256(ha, a), _mm256_andnot_si256(hb, b));
    const HalfRowPart k = PairSumsOf(_mm256_andnot_si256(ha, ones), _mm256_andnot_si256(hb, ones));
    sum.lo = _mm256_add_epi16(sum.lo, s.lo), sum.hi = _mm256_add_epi16(sum.hi, s.hi);
    kept.lo = _mm256_add_epi16(kept.lo, k.lo), kept.hi = _mm256_add_epi16(kept.hi, k.hi);
  }
  const __m256i alphaLanes = _mm256_set1_epi64x(int64_t(0xFFFF000000000000ull));
  auto mean = [&](__m256i s, __m256i n) {
    __m256i q = _mm256_srli_epi16(s, 2);
    q = _mm256_blendv_epi8(q, _mm256_srli_epi16(_mm256_mulhi_epu16(s, _mm256_set1_epi16(int16_t(0xAAAB))), 1),
                           _mm256_cmpeq_epi16(n, _mm256_set1_epi16(3)));
    q = _mm256_blendv_epi8(q, _mm256_srli_epi16(s, 1), _mm256_cmpeq_epi16(n, _mm256_set1_epi16(2)));
    q = _mm256_blendv_epi8(q, s, _mm256_cmpeq_epi16(n, _mm256_set1_epi16(1)));
    return _mm256_blendv_epi8(q, _mm256_srli_epi16(s, 2), alphaLanes);
  };
  const __m256i order = _mm256_setr_epi32(0, 1, 4, 5, 2, 3, 6, 7);
  const __m256i v =
      _mm256_permutevar8x32_epi32(_mm256_packus_epi16(mean(sum.lo, kept.lo), mean(sum.hi, kept.hi)), order);
  const __m256i none = _mm256_permutevar8x32_epi32(
      _mm256_packs_epi16(_mm256_cmpeq_epi16(kept.lo, zero), _mm256_cmpeq_epi16(kept.hi, zero)), order);
  // The destination is read only for a box with nothing kept: a store that waits on a read of memory
  // holds up the loop.
  if (_mm256_testz_si256(none, none)) return v;
  return _mm256_blendv_epi8(v, _mm256_loadu_si256(reinterpret_cast<const __m256i *>(dp)), none);
}

// HalfRow32 for the first w - w % 8 pixels, eight at a time. The first row is summed into a small row of
// its own before the second is read: each source row is then read in one run, which the hardware's
// read-ahead follows, where two rows read side by side in a block's memory defeat it. The rows two pairs
// on are read ahead as well: that read-ahead stops at each page. With stream set an aligned row is
// stored past the caches (the caller fences once at its end): it spares the read of each destination
// line before its write, a quarter of the traffic.
void HalfRow32Wide(const unsigned char *__restrict r0, const unsigned char *__restrict r1,
                   unsigned char *__restrict dp, int w, bool stream) {
  constexpr int kGroups = UCVOffscreen::kBlockSize / 8;
  HalfRowPart first[kGroups];
  bool firstMarks[kGroups];
  stream = stream && (reinterpret_cast<uintptr_t>(dp) & 31) == 0;
  for (int start = 0; start + 8 <= w; start += 8 * kGroups) {
    const int groups = std::min((w - start) / 8, kGroups);
    for (int g = 0; g < groups; ++g) {
      uint32_t m;
      _mm_prefetch(reinterpret_cast<const char *>(r0 + 4 * (r1 - r0) + 8 * (start + 8 * g)), _MM_HINT_T0);
      first[g] = PairSums(r0 + 8 * (start + 8 * g), m);
      firstMarks[g] = m != 0;
    }
    for (int g = 0; g < groups; ++g) {
      const int X = start + 8 * g;
      uint32_t marks;
      _mm_prefetch(reinterpret_cast<const char *>(r1 + 4 * (r1 - r0) + 8 * X), _MM_HINT_T0);
      const HalfRowPart second = PairSums(r1 + 8 * X, marks);
      marks |= firstMarks[g];
      const __m256i sa = _mm256_add_epi16(first[g].lo, second.lo), sb = _mm256_add_epi16(first[g].hi, second.hi);
      __m256i v = _mm256_packus_epi16(_mm256_srli_epi16(sa, 2), _mm256_srli_epi16(sb, 2));
      // Per 128-bit half: a's two boxes then b's two; the order of boxes is 0 1 4 5 | 2 3 6 7.
      v = _mm256_permutevar8x32_epi32(v, _mm256_setr_epi32(0, 1, 4, 5, 2, 3, 6, 7));
      // Only a group with a hole reads the destination.
      if (marks) v = HoleGroup(r0 + 8 * X, r1 + 8 * X, dp + 4 * X);
      if (stream)
        _mm256_stream_si256(reinterpret_cast<__m256i *>(dp + 4 * X), v);
      else
        _mm256_storeu_si256(reinterpret_cast<__m256i *>(dp + 4 * X), v);
    }
  }
}
#ifdef __clang__
#pragma clang attribute pop
#else
#pragma GCC pop_options
#endif
#endif

void HalfRow32(const unsigned char *__restrict r0, const unsigned char *__restrict r1, unsigned char *__restrict dp,
               int w, bool stream) {
  constexpr uint64_t kLanes = 0x00FF00FF00FF00FFull;
  int X = 0;
#if defined(__x86_64__)
  static const bool wide = __builtin_cpu_supports("avx2");
  if (wide) {
    HalfRow32Wide(r0, r1, dp, w, stream);
    X = w - w % 8;
  }
#endif
  // Two channels at a time in 16-bit lanes of one word.
  for (; X < w; ++X) {
    uint64_t a, b;
    std::memcpy(&a, r0 + 8 * X, 8);
    std::memcpy(&b, r1 + 8 * X, 8);
    const bool h = ((a >> 24) & 0xFF) == 0 || (a >> 56) == 0 || ((b >> 24) & 0xFF) == 0 || (b >> 56) == 0;
    if (h) {
      HoleBox32(r0 + 8 * X, r1 + 8 * X, dp + 4 * X);
      continue;
    }
    uint64_t even = (a & kLanes) + (b & kLanes), odd = ((a >> 8) & kLanes) + ((b >> 8) & kLanes);
    even += even >> 32;
    odd += odd >> 32;
    const uint32_t v = uint32_t((even >> 2) & 0x00FF00FFu) | uint32_t((odd >> 2) & 0x00FF00FFu) << 8;
    std::memcpy(dp + 4 * X, &v, 4);
  }
}

#if defined(__x86_64__)
// The 8-bit 2 x 2 and 4 x 4 means of the first w - w % 16 boxes of a row, sixteen at a time in 16-bit
// lanes (SSE2, which every x86-64 has); returns how many were done.
template <int F>
int ByteBoxesWide(const unsigned char *src, int srow, unsigned char *dp, int w) {
  const __m128i low = _mm_set1_epi16(0x00FF);
  auto pairs = [low](const unsigned char *p) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p));
    return _mm_add_epi16(_mm_and_si128(v, low), _mm_srli_epi16(v, 8));
  };
  int X = 0;
  for (; X + 16 <= w; X += 16) {
    const unsigned char *sp = src + ptrdiff_t(X) * F;
    if constexpr (F == 2) {
      const __m128i a = _mm_add_epi16(pairs(sp), pairs(sp + srow));
      const __m128i b = _mm_add_epi16(pairs(sp + 16), pairs(sp + srow + 16));
      _mm_storeu_si128(reinterpret_cast<__m128i *>(dp + X),
                       _mm_packus_epi16(_mm_srli_epi16(a, 2), _mm_srli_epi16(b, 2)));
    } else {
      // Per 32-bit lane the low half gathers the four columns' sums; the high half's stays small.
      __m128i q[4];
      for (int k = 0; k < 4; ++k) {
        __m128i t = _mm_setzero_si128();
        for (int j = 0; j < 4; ++j) {
          const __m128i p = pairs(sp + ptrdiff_t(j) * srow + 16 * k);
          t = _mm_add_epi32(t, _mm_add_epi32(p, _mm_srli_epi32(p, 16)));
        }
        q[k] = _mm_srli_epi32(_mm_and_si128(t, _mm_set1_epi32(0xFFFF)), 4);
      }
      _mm_storeu_si128(reinterpret_cast<__m128i *>(dp + X),
                       _mm_packus_epi16(_mm_packs_epi32(q[0], q[1]), _mm_packs_epi32(q[2], q[3])));
    }
  }
  return X;
}
#endif

template <int Bits, int F>
void BoxRows(const unsigned char *src, int srow, unsigned char *dst, int drow, int w, int h, int merge, bool stream) {
  constexpr int pb = Bits / 8;
  constexpr unsigned cells = unsigned(F * F);
  for (int Y = 0; Y < h; ++Y, src += ptrdiff_t(F) * srow, dst += drow) {
    unsigned char *dp = dst;
    if constexpr (Bits == 32 && F == 2) {
      HalfRow32(src, src + srow, dst, w, stream);
      continue;
    }
    int X = 0;
#if defined(__x86_64__)
    if constexpr (Bits == 8 && F <= 4)
      if (!merge) X = ByteBoxesWide<F>(src, srow, dp, w), dp += X;
#endif
    for (; X < w; ++X, dp += pb) {
      const unsigned char *sp = src + ptrdiff_t(X) * F * pb;
      if constexpr (Bits == 8) {
        unsigned sum = 0;
        for (int j = 0; j < F; ++j, sp += srow)
          for (int i = 0; i < F; ++i) sum += sp[i];
        const unsigned v = sum / cells;
        *dp = merge ? Merge8(*dp, v) : static_cast<unsigned char>(v);
      } else if constexpr (Bits == 24) {
        unsigned c0 = 0, c1 = 0, c2 = 0;
        for (int j = 0; j < F; ++j, sp += srow)
          for (int i = 0; i < F; ++i) {
            c0 += sp[3 * i], c1 += sp[3 * i + 1], c2 += sp[3 * i + 2];
          }
        dp[0] = static_cast<unsigned char>(c0 / cells);
        dp[1] = static_cast<unsigned char>(c1 / cells);
        dp[2] = static_cast<unsigned char>(c2 / cells);
      } else {
        if constexpr (Bits == 32) {
          // Two channels per 32-bit lane pair: up to 64 bytes of 255 fit 16 bits.
          uint32_t even = 0, odd = 0, holes = 0;
          const unsigned char *q = sp;
          for (int j = 0; j < F; ++j, q += srow)
            for (int i = 0; i < F; ++i) {
              uint32_t v;
              std::memcpy(&v, q + 4 * i, 4);
              even += v & 0x00FF00FFu;
              odd += (v >> 8) & 0x00FF00FFu;
              holes |= (v >> 24) == 0;
            }
          if (!holes) {
            dp[0] = static_cast<unsigned char>((even & 0xFFFF) / cells);
            dp[1] = static_cast<unsigned char>((odd & 0xFFFF) / cells);
            dp[2] = static_cast<unsigned char>((even >> 16) / cells);
            dp[3] = static_cast<unsigned char>((odd >> 16) / cells);
            continue;
          }
        }
        // Pixels with alpha 0 are left out of the channels, without a branch.
        unsigned a = 0, c0 = 0, c1 = 0, c2 = 0, kept = 0;
        for (int j = 0; j < F; ++j, sp += srow)
          for (int i = 0; i < F; ++i) {
            const unsigned char *p = sp + i * pb;
            const unsigned alpha = Bits == 16 ? p[0] : p[3];
            const unsigned keep = alpha ? ~0u : 0u;
            a += alpha;
            kept += keep & 1u;
            if constexpr (Bits == 16) {
              c0 += p[1] & keep;
            } else {
              c0 += p[0] & keep, c1 += p[1] & keep, c2 += p[2] & keep;
            }
          }
        if (!kept) continue;
        if constexpr (Bits == 16) {
          dp[0] = static_cast<unsigned char>(a / cells);
          dp[1] = static_cast<unsigned char>(c0 / kept);
        } else if (kept == cells) {
          // The usual opaque box: a constant divisor is a shift.
          dp[0] = static_cast<unsigned char>(c0 / cells);
          dp[1] = static_cast<unsigned char>(c1 / cells);
          dp[2] = static_cast<unsigned char>(c2 / cells);
          dp[3] = static_cast<unsigned char>(a / cells);
        } else {
          dp[0] = static_cast<unsigned char>(c0 / kept);
          dp[1] = static_cast<unsigned char>(c1 / kept);
          dp[2] = static_cast<unsigned char>(c2 / kept);
          dp[3] = static_cast<unsigned char>(a / cells);
        }
      }
    }
  }
}

using BoxKernel = void (*)(const unsigned char *, int, unsigned char *, int, int, int, int, bool);
constexpr BoxKernel kBoxKernels[12] = {
    BoxRows<8, 2>,  BoxRows<8, 4>,  BoxRows<8, 8>,  BoxRows<16, 2>, BoxRows<16, 4>, BoxRows<16, 8>,
    BoxRows<24, 2>, BoxRows<24, 4>, BoxRows<24, 8>, BoxRows<32, 2>, BoxRows<32, 4>, BoxRows<32, 8>,
};

// Same-depth reduction of one existing source block into one destination block, on the bytes. Only
// boxes that lie inside the source image and the source rectangle are done here; the caller does the rest.
bool ReduceBlockBytes(UCVOffscreen *dst, UCVOffscreen *src, const UCRect &piece, int dx, int dy, int sx, int sy,
                      int f, int merge, bool stream, const UCRect &dstClip, const UCRect &srcArea, UCRect &done) {
  const int bits = src->GetBitCount();
  if (bits != dst->GetBitCount() || bits < 8 || (bits != 8 && merge)) return false;
  // Destination pixels whose boxes start in this piece and lie whole in the source area.
  UCRect srcIn;
  srcIn.IntersectRect(&piece, &srcArea);
  if (srcIn.IsRectEmpty()) return false;
  const int X0 = (srcIn.left - sx + f - 1) / f, Y0 = (srcIn.top - sy + f - 1) / f;
  const int X1 = (srcIn.right - sx) / f, Y1 = (srcIn.bottom - sy) / f;
  UCRect d(dx + X0, dy + Y0, dx + X1, dy + Y1);
  d.IntersectRect(&d, &dstClip);
  if (d.IsRectEmpty()) return false;
  src->MoveCursor(piece.left, piece.top);
  const unsigned char *sbase = src->GetBaseAddress();
  if (!sbase) return false;
  dst->MoveCursor(d.left, d.top);
  unsigned char *dbase = dst->GetBaseAddress();
  if (!dbase) return false;
  const UCRect sblock = src->GetBlockRect(src->GetBlockIndexFast(piece.left, piece.top));
  const UCRect dblock = dst->GetBlockRect(dst->GetBlockIndexFast(d.left, d.top));
  // Only the part inside the first destination block; the per-pixel walk takes the rest.
  d.right = std::min(d.right, dblock.right);
  d.bottom = std::min(d.bottom, dblock.bottom);
  const int pb = bits >> 3, srow = src->GetBlockRowBytes(), drow = dst->GetBlockRowBytes();
  const unsigned char *sp = sbase + ptrdiff_t(sy + f * (d.top - dy) - sblock.top) * srow +
                            ptrdiff_t(sx + f * (d.left - dx) - sblock.left) * pb;
  unsigned char *dp = dbase + ptrdiff_t(d.top - dblock.top) * drow + ptrdiff_t(d.left - dblock.left) * pb;
  const int which = (bits == 8 ? 0 : bits == 16 ? 1 : bits == 24 ? 2 : 3) * 3 + (f == 2 ? 0 : f == 4 ? 1 : 2);
  kBoxKernels[which](sp, srow, dp, drow, d.Width(), d.Height(), merge, stream);
  done = d;
  return true;
}

void Reduce(UCVOffscreen *dst, int dx, int dy, int dw, int dh, UCVOffscreen *src, int sx, int sy, int f, int merge,
            bool whole) {
  if (!src || dw <= 0 || dh <= 0) return;
  const BoxRule rule = ChooseRule(dst, src, f, whole);
  UCVOffscreenAutoLock ls(src, 0), ld(dst, 1);
  UCRect dstClip(dx, dy, dx + dw, dy + dh);
  dstClip &= dst->GetRect();
  if (dstClip.IsRectEmpty()) return;
  UCRect srcArea(sx, sy, sx + f * dw, sy + f * dh);
  const UCRect srcImage = src->GetRect();
  UCRect walk;
  walk.IntersectRect(&srcArea, &srcImage);
  UCRect srcInside = walk;
  if (walk.IsRectEmpty()) return;
  const bool bytes = rule == BoxRule::Byte8 || rule == BoxRule::Colour;
  // A whole-image reduction makes a level that is kept for later, not read now: its rows may pass the
  // caches, and are fenced once before anything else can read them.
  struct Fence {
    bool on;
    ~Fence() {
#if defined(__x86_64__)
      if (on) _mm_sfence();
#endif
    }
  } fence{whole};
  UCBlockGetter blocks(src, walk, 1);
  UCRect piece;
  while (blocks.GetNextBlock(piece)) {
    if (!src->GetBlockExist(piece.left, piece.top)) continue;
    UCRect done;
    if (!bytes || !ReduceBlockBytes(dst, src, piece, dx, dy, sx, sy, f, merge, whole, dstClip, srcInside, done))
      done = UCRect();
    // Pixels whose box starts in this piece, less what the byte walk did.
    const int X0 = std::max((piece.left - sx + f - 1) / f, 0), Y0 = std::max((piece.top - sy + f - 1) / f, 0);
    const int X1 = (piece.right - sx + f - 1) / f, Y1 = (piece.bottom - sy + f - 1) / f;
    for (int Y = Y0; Y < Y1; ++Y) {
      const int ty = dy + Y;
      if (ty < dstClip.top || ty >= dstClip.bottom) continue;
      const bool doneRow = ty >= done.top && ty < done.bottom;
      for (int X = X0; X < X1; ++X) {
        const int tx = dx + X;
        if (tx < dstClip.left || tx >= dstClip.right) continue;
        if (doneRow && tx >= done.left && tx < done.right) {
          X = done.right - dx - 1;
          continue;
        }
        dst->MoveCursor(tx, ty);
        ReduceOne(dst, src, sx + f * X, sy + f * Y, f, rule, merge);
      }
    }
  }
}

// ---- the enlargements

void Enlarge(UCVOffscreen *dst, int dx, int dy, int dw, int dh, UCVOffscreen *src, int sx, int sy, int f, int merge) {
  if (!src || dw <= 0 || dh <= 0) return;
  const bool bytes = dst->GetBitCount() == 8 && src->GetBitCount() == 8;
  UCVOffscreenAutoLock ls(src, 0), ld(dst, 1);
  const int sw = (dw + f - 1) / f, sh = (dh + f - 1) / f;
  UCRect walk(sx, sy, sx + sw, sy + sh);
  walk &= src->GetRect();
  if (walk.IsRectEmpty()) return;
  const int W = dst->GetWidth(), H = dst->GetHeight();
  UCBlockGetter blocks(src, walk, 1);
  UCRect piece;
  while (blocks.GetNextBlock(piece)) {
    if (!src->GetBlockExist(piece.left, piece.top)) continue;
    for (int y = piece.top; y < piece.bottom; ++y) {
      const int ty = dy + f * (y - sy);
      src->MoveCursor(piece.left, y);
      for (int x = piece.left; x < piece.right; ++x, src->NextCursorX()) {
        const int tx = dx + f * (x - sx);
        const unsigned v = bytes ? src->Get8BitColor() : 0;
        const uint32_t c = bytes ? 0 : src->Get32BitColor();
        for (int j = 0; j < f; ++j) {
          if (ty + j < 0 || ty + j >= H) continue;
          for (int i = 0; i < f; ++i) {
            if (tx + i < 0 || tx + i >= W) continue;
            dst->MoveCursor(tx + i, ty + j);
            if (bytes)
              PutByte(dst, v, merge);
            else
              PutColour(dst, c, merge);
          }
        }
      }
    }
  }
}

}  // namespace

// ---- the members

void UCVOffscreen::ChangeResolutionHalf(int dx, int dy, int dw, int dh, UCVOffscreen *source, int sx, int sy,
                                        int merge) {
  Reduce(this, dx, dy, dw, dh, source, sx, sy, 2, merge, false);
}
void UCVOffscreen::ChangeResolutionQuarter(int dx, int dy, int dw, int dh, UCVOffscreen *source, int sx, int sy,
                                           int merge) {
  Reduce(this, dx, dy, dw, dh, source, sx, sy, 4, merge, false);
}
void UCVOffscreen::ChangeResolutionOctantal(int dx, int dy, int dw, int dh, UCVOffscreen *source, int sx, int sy,
                                            int merge) {
  Reduce(this, dx, dy, dw, dh, source, sx, sy, 8, merge, false);
}
void UCVOffscreen::ChangeResolutionDouble(int dx, int dy, int dw, int dh, UCVOffscreen *source, int sx, int sy,
                                          int merge) {
  Enlarge(this, dx, dy, dw, dh, source, sx, sy, 2, merge);
}
void UCVOffscreen::ChangeResolutionFourfold(int dx, int dy, int dw, int dh, UCVOffscreen *source, int sx, int sy,
                                            int merge) {
  Enlarge(this, dx, dy, dw, dh, source, sx, sy, 4, merge);
}
void UCVOffscreen::ChangeResolutionHalfAll(UCVOffscreen *source) {
  Reduce(this, 0, 0, m_nWidth, m_nHeight, source, 0, 0, 2, 0, true);
}
void UCVOffscreen::ChangeResolutionQuarterAll(UCVOffscreen *source) {
  Reduce(this, 0, 0, m_nWidth, m_nHeight, source, 0, 0, 4, 0, true);
}
void UCVOffscreen::ChangeResolutionOctantalAll(UCVOffscreen *source) {
  Reduce(this, 0, 0, m_nWidth, m_nHeight, source, 0, 0, 8, 0, true);
}
void UCVOffscreen::ChangeResolutionDoubleAll(UCVOffscreen *source) {
  if (source) Enlarge(this, 0, 0, m_nWidth, m_nHeight, source, 0, 0, 2, 0);
}
void UCVOffscreen::ChangeResolutionFourfoldAll(UCVOffscreen *source) {
  if (source) Enlarge(this, 0, 0, m_nWidth, m_nHeight, source, 0, 0, 4, 0);
}
