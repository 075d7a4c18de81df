#include "common/mixer/ucpixelmixer.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <random>
#include <vector>

#include "common/image/ucvoffscreen.h"
#include "common/mixer/ucmixertables.h"

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace {

inline int Ch(uint32_t c, int shift) { return int((c >> shift) & 0xFF); }
inline uint32_t Pack(int r, int g, int b, int a) {
  return uint32_t(r & 0xFF) | uint32_t(g & 0xFF) << 8 | uint32_t(b & 0xFF) << 16 | uint32_t(a & 0xFF) << 24;
}
inline bool IsEmpty32(uint32_t c) { return c == 0 || c == 0x00FFFFFF; }
// d + w * (s - d) / 255 with the signed product truncated toward zero.
inline int Toward(int d, int s, int w) { return d + w * (s - d) / 255; }

}  // namespace

// ---- base: a plain store

void UCPixelMixer::Do2Bit(unsigned char *pixel, unsigned char value, unsigned char) { *pixel = value; }
void UCPixelMixer::Do8Bit(unsigned char *pixel, unsigned char value, unsigned char) { *pixel = value; }
void UCPixelMixer::Do24Bit(uint32_t *pixel, uint32_t colour, unsigned char) { *pixel = colour; }
void UCPixelMixer::Do32Bit(uint32_t *pixel, uint32_t colour, unsigned char) { *pixel = colour; }

// ---- blend

void UCPixelMixerBlend::Do8Bit(unsigned char *pixel, unsigned char v, unsigned char alpha) {
  const int d = *pixel;
  if (v == 0 || d == 255 || alpha == 0) return;
  const int s = alpha == 255 ? v : v * alpha / 255;
  if (d == 0)
    *pixel = static_cast<unsigned char>(s);
  else if (v == 255 && alpha == 255)
    *pixel = 255;
  else
    *pixel = static_cast<unsigned char>(std::min(d + (255 - d) * s / 255, 255));
}

void UCPixelMixerBlend::Do24Bit(uint32_t *pixel, uint32_t c, unsigned char alpha) {
  const int A = Ch(c, 24);
  if (A == 0) return;
  const int a = alpha == 255 ? A : A * alpha / 255;
  if (a == 255) {
    *pixel = c & 0x00FFFFFF;
    return;
  }
  const uint32_t d = *pixel;
  *pixel = Pack(Toward(Ch(d, 0), Ch(c, 0), a), Toward(Ch(d, 8), Ch(c, 8), a), Toward(Ch(d, 16), Ch(c, 16), a), 0);
}

void UCPixelMixerBlend::Do32Bit(uint32_t *pixel, uint32_t c, unsigned char alpha) {
  const int A = Ch(c, 24);
  if (A == 0) return;
  const int a = alpha == 255 ? A : A * alpha / 255;
  const uint32_t d = *pixel;
  const int dA = Ch(d, 24);
  if (a == 255) {
    *pixel = m_bNotChangeAlpha ? (c & 0x00FFFFFF) | (d & 0xFF000000) : c;
    return;
  }
  if (dA == 0) {
    *pixel = (c & 0x00FFFFFF) | (m_bNotChangeAlpha ? 0u : uint32_t(a) << 24);
    return;
  }
  if (dA == 255) {
    // Blended as ink (255 - channel) so that truncation errs toward the lighter colour.
    int out[3];
    for (int i = 0; i < 3; ++i) {
      const unsigned s = unsigned(Ch(c, 8 * i)), dc = unsigned(Ch(d, 8 * i));
      out[i] = int(255u - ((255u - s) * unsigned(a) + (255u - dc) * (255u - unsigned(a))) / 255u);
    }
    *pixel = Pack(out[0], out[1], out[2], 255);
    return;
  }
  const double h = (255 - a) * dA / 255.0;
  const double l = a + h;
  const int n = std::min(int(l + 0.5), 255);
  if (n < 1) {
    *pixel = m_bNotChangeAlpha ? (d & 0xFF000000) | 0x00FFFFFF : 0x00FFFFFF;
    return;
  }
  const double r = 1.0 / l;
  int out[3];
  for (int i = 0; i < 3; ++i) {
    const int s = Ch(c, 8 * i), dc = Ch(d, 8 * i);
    out[i] = std::max(0, 255 - int(((255 - s) * a + h * (255 - dc)) * r + 0.5));
  }
  *pixel = Pack(out[0], out[1], out[2], m_bNotChangeAlpha ? dA : n);
}

UCBlend32::UCBlend32(uint32_t colour, int notChangeAlpha) : m_nA(colour >> 24), m_bKeepAlpha(notChangeAlpha) {
  for (int i = 0; i < 3; ++i) {
    m_bgr[i] = static_cast<unsigned char>(colour >> (16 - 8 * i));
    m_ink[i] = 255u - m_bgr[i];
  }
}

// Do32Bit's real-number branch, operation for operation.
void UCBlend32::Direct(const unsigned char *in, unsigned char *out, unsigned a, unsigned dA) const {
  const double h = int(255 - a) * int(dA) / 255.0;
  const double l = int(a) + h;
  const int n = std::min(int(l + 0.5), 255);
  if (n < 1) {
    out[0] = out[1] = out[2] = 255;
    out[3] = m_bKeepAlpha ? static_cast<unsigned char>(dA) : 0;
    return;
  }
  const double r = 1.0 / l;
  for (int i = 0; i < 3; ++i)
    out[i] = static_cast<unsigned char>(std::max(0, 255 - int((int(m_ink[i]) * int(a) + h * (255 - in[i])) * r + 0.5)));
  out[3] = static_cast<unsigned char>(m_bKeepAlpha ? int(dA) : n);
}

void UCBlend32::General(const unsigned char *in, unsigned char *out, unsigned a, unsigned dA) {
  const int key = int(a << 8 | dA);
  if (key != m_nTableKey) {
    if (key != m_nLastKey) {
      m_nLastKey = key;
      m_nRun = 0;
    }
    // A table costs 768 channel values: worth it once a pair repeats.
    if (++m_nRun < 32) {
      Direct(in, out, a, dA);
      return;
    }
    unsigned char px[4] = {0, 0, 0, static_cast<unsigned char>(dA)}, res[4];
    for (int v = 0; v < 256; ++v) {
      px[0] = px[1] = px[2] = static_cast<unsigned char>(v);
      Direct(px, res, a, dA);
      for (int i = 0; i < 3; ++i) m_table[i][v] = res[i];
    }
    m_nTableAlpha = res[3];
    m_nTableKey = key;
  }
  for (int i = 0; i < 3; ++i) out[i] = m_table[i][in[i]];
  out[3] = static_cast<unsigned char>(m_nTableAlpha);
}

#if defined(__x86_64__)
// clang ignores the GCC form and would refuse the AVX2 intrinsics.
#ifdef __clang__
#pragma clang attribute push(__attribute__((target("avx2"))), apply_to = function)
#else
#pragma GCC push_options
#pragma GCC target("avx2")
#endif
namespace {

inline __m256i Select(__m256i m, __m256i a, __m256i b) { return _mm256_blendv_epi8(b, a, m); }

// floor(x / 255) for 0 <= x <= 65535.
inline __m256i FloorDiv255(__m256i x) {
  return _mm256_srli_epi32(_mm256_mullo_epi32(x, _mm256_set1_epi32(0x8081)), 23);
}

// Four of the eight lanes as doubles.
inline __m256d Lanes(__m256i v, int half) {
  return _mm256_cvtepi32_pd(half ? _mm256_extracti128_si256(v, 1) : _mm256_castsi256_si128(v));
}

// The real-number branch for eight pixels in four double lanes, operation for operation as Direct does
// it, so that every rounding falls the same way.
__m256i RealRule(__m256i px, __m256i a, __m256i spread, const __m256i *ink) {
  const __m256d d255 = _mm256_set1_pd(255.0), dOne = _mm256_set1_pd(1.0), dHalf = _mm256_set1_pd(0.5);
  const __m256i zero = _mm256_setzero_si256(), c255 = _mm256_set1_epi32(255);
  __m256i inkA[3], inv[3];
  for (int c = 0; c < 3; ++c) {
    inv[c] = _mm256_sub_epi32(c255, _mm256_and_si256(_mm256_srli_epi32(px, 8 * c), c255));
    inkA[c] = _mm256_mullo_epi32(ink[c], a);
  }
  __m128i q[2][3];
  for (int half = 0; half < 2; ++half) {
    const __m256d h = _mm256_div_pd(Lanes(spread, half), d255);
    const __m256d l = _mm256_add_pd(Lanes(a, half), h);
    const __m256d r = _mm256_div_pd(dOne, l);
    for (int c = 0; c < 3; ++c) {
      const __m256d t = _mm256_add_pd(Lanes(inkA[c], half), _mm256_mul_pd(h, Lanes(inv[c], half)));
      q[half][c] = _mm256_cvttpd_epi32(_mm256_add_pd(_mm256_mul_pd(t, r), dHalf));
    }
  }
  __m256i real = zero;
  for (int c = 0; c < 3; ++c) {
    const __m256i v = _mm256_max_epi32(_mm256_sub_epi32(c255, _mm256_setr_m128i(q[0][c], q[1][c])), zero);
    real = _mm256_or_si256(real, _mm256_slli_epi32(v, 8 * c));
  }
  return real;
}

// Eight pixels at a time. The real-number branch is the rational (255 ink a + spread inv) /
// (255 a + spread) rounded half up, taken in integers: the doubles round it the same way except at exact
// halves, where they may fall either side, so an octet holding a half takes the doubles' own path.
inline __attribute__((always_inline)) int Octets(const unsigned char *in, unsigned char *out,
                                                  const unsigned char *mask, unsigned scale, int n, unsigned A,
                                                  int keepAlpha, const unsigned char *bgr, const unsigned *inks) {
  const __m256i zero = _mm256_setzero_si256(), one = _mm256_set1_epi32(1), c255 = _mm256_set1_epi32(255);
  const __m256i vA = _mm256_set1_epi32(int(A)), vScale = _mm256_set1_epi32(int(scale));
  const __m256i keep = keepAlpha ? _mm256_set1_epi32(-1) : zero;
  const __m256i rgb = _mm256_set1_epi32(int(uint32_t(bgr[0]) | uint32_t(bgr[1]) << 8 | uint32_t(bgr[2]) << 16));
  const __m256i opaqueAlpha = _mm256_set1_epi32(int(0xFF000000u));
  const __m256i ink[3] = {_mm256_set1_epi32(int(inks[0])), _mm256_set1_epi32(int(inks[1])),
                          _mm256_set1_epi32(int(inks[2]))};
  const __m256i ink510[3] = {_mm256_set1_epi32(int(510 * inks[0])), _mm256_set1_epi32(int(510 * inks[1])),
                             _mm256_set1_epi32(int(510 * inks[2]))};
  // Byte c of each pixel into its lane's low byte.
  __m256i channelBytes[3];
  for (int c = 0; c < 3; ++c)
    channelBytes[c] = _mm256_add_epi32(_mm256_set1_epi32(int(0x80808000u) + c),
                                       _mm256_setr_epi32(0, 4, 8, 12, 0, 4, 8, 12));
  int i = 0;
  for (; i + 8 <= n; i += 8) {
    uint64_t m8;
    std::memcpy(&m8, mask + i, 8);
    if (!m8) continue;
    const __m256i w = _mm256_cvtepu8_epi32(_mm_cvtsi64_si128(int64_t(m8)));
    const __m256i x = _mm256_mullo_epi32(w, vScale);
    const __m256i alpha =
        _mm256_and_si256(_mm256_srli_epi32(_mm256_add_epi32(_mm256_add_epi32(x, one), _mm256_srli_epi32(x, 8)), 8), c255);
    const __m256i a = Select(_mm256_cmpeq_epi32(alpha, c255), vA, FloorDiv255(_mm256_mullo_epi32(alpha, vA)));
    const __m256i px = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(in + 4 * i));
    const __m256i dA = _mm256_srli_epi32(px, 24);
    const __m256i ia = _mm256_sub_epi32(c255, a);
    const __m256i spread = _mm256_mullo_epi32(ia, dA);
    const __m256i opaque = _mm256_cmpeq_epi32(dA, c255), clear = _mm256_cmpeq_epi32(dA, zero);
    const __m256i full = _mm256_cmpeq_epi32(a, c255), skipped = _mm256_cmpeq_epi32(w, zero);
    const __m256i taken = _mm256_or_si256(full, skipped);
    const __m256i ruled = _mm256_or_si256(_mm256_or_si256(opaque, clear), taken);
    __m256i v = zero;
    if (!_mm256_testc_si256(ruled, _mm256_set1_epi32(-1))) {
      // Twice the denominator and a reciprocal a little short of it: the quotient then lands on its floor
      // or one below, which the remainder corrects.
      const __m256i den = _mm256_add_epi32(_mm256_sub_epi32(_mm256_slli_epi32(a, 8), a), spread);
      const __m256i den2 = _mm256_add_epi32(den, den);
      const __m256 rcp = _mm256_mul_ps(_mm256_rcp_ps(_mm256_cvtepi32_ps(den2)), _mm256_set1_ps(1.0f - 1.0f / 1024));
      const __m256i spread2 = _mm256_add_epi32(spread, spread);
      // 2 num + den = 510 ink a + 2 spread (255 - channel) + den
      const __m256i base = _mm256_add_epi32(_mm256_sub_epi32(_mm256_slli_epi32(spread2, 8), spread2), den);
      __m256i quotients = zero, rest = _mm256_set1_epi32(-1);
      for (int c = 0; c < 3; ++c) {
        const __m256i channel = _mm256_shuffle_epi8(px, channelBytes[c]);
        const __m256i top = _mm256_sub_epi32(_mm256_add_epi32(_mm256_mullo_epi32(a, ink510[c]), base),
                                             _mm256_mullo_epi32(spread2, channel));
        __m256i q = _mm256_cvttps_epi32(_mm256_mul_ps(_mm256_cvtepi32_ps(top), rcp));
        __m256i r = _mm256_sub_epi32(top, _mm256_mullo_epi32(q, den2));
        const __m256i over = _mm256_cmpgt_epi32(r, _mm256_sub_epi32(den2, one));
        q = _mm256_sub_epi32(q, over);
        rest = _mm256_min_epu32(rest, _mm256_sub_epi32(r, _mm256_and_si256(over, den2)));
        quotients = _mm256_add_epi32(quotients, _mm256_slli_epi32(q, 8 * c));
      }
      __m256i real = _mm256_sub_epi32(_mm256_set1_epi32(0x00FFFFFF), quotients);
      // A zero remainder is an exact half.
      if (!_mm256_testc_si256(ruled, _mm256_cmpeq_epi32(rest, zero))) real = RealRule(px, a, spread, ink);
      // round(a + spread / 255) = a + floor((spread + 127) / 255)
      const __m256i newAlpha =
          _mm256_min_epi32(_mm256_add_epi32(a, FloorDiv255(_mm256_add_epi32(spread, _mm256_set1_epi32(127)))), c255);
      v = _mm256_or_si256(real, _mm256_slli_epi32(Select(keep, dA, newAlpha), 24));
    }
    if (!_mm256_testz_si256(opaque, _mm256_andnot_si256(taken, _mm256_set1_epi32(-1)))) {
      // dA 255: 255 - (ink a + (255 - channel)(255 - a)) / 255.
      __m256i inkRule = opaqueAlpha;
      for (int c = 0; c < 3; ++c) {
        const __m256i inv = _mm256_sub_epi32(c255, _mm256_and_si256(_mm256_srli_epi32(px, 8 * c), c255));
        const __m256i t =
            FloorDiv255(_mm256_add_epi32(_mm256_mullo_epi32(ink[c], a), _mm256_mullo_epi32(inv, ia)));
        inkRule = _mm256_or_si256(inkRule, _mm256_slli_epi32(_mm256_sub_epi32(c255, t), 8 * c));
      }
      v = Select(opaque, inkRule, v);
    }
    v = Select(clear, _mm256_or_si256(rgb, _mm256_andnot_si256(keep, _mm256_slli_epi32(a, 24))), v);
    v = Select(full, _mm256_or_si256(rgb, Select(keep, _mm256_slli_epi32(dA, 24), opaqueAlpha)), v);
    unsigned char *o = out + 4 * i;
    v = Select(skipped, _mm256_loadu_si256(reinterpret_cast<const __m256i *>(o)), v);
    _mm256_storeu_si256(reinterpret_cast<__m256i *>(o), v);
  }
  return i;
}

int OctetsAvx2(const unsigned char *in, unsigned char *out, const unsigned char *mask, unsigned scale, int n,
               unsigned A, int keepAlpha, const unsigned char *bgr, const unsigned *inks) {
  return Octets(in, out, mask, scale, n, A, keepAlpha, bgr, inks);
}

// Sixteen pixels at a time in floats. A pixel of the real-number branch is z = C + (p - C) s / den rounded
// half up, s the spread and den = 255 a + s; one fused multiply-add per channel gives y = 768 + z + 1/2 - u,
// u = 2^-14, which between 512 and 1024 a float holds in steps of u: y's bits are those of 768 plus an
// integer G. The quotient is correctly rounded and the sum rounded once, so the true (z + 1/2) / u lies
// between G + 0.37 and G + 1.63: unless G's low 14 bits are all set it lies in G's step of 2^14, and G >> 14
// is the rounded z however near a tie z falls; a true tie (left to the doubles) sets them all, and an octet
// with a channel so set goes to the exact kernel. On an opaque pixel the rule is ceil(z), the true z a
// multiple of 1/255: adding 254.5 / 255 in place of the half floors it, 32 steps or more from any integer.
// A plain weight of 0 on a clear pixel divides 0 by 0; the pixel is left alone and its NaN's low bits are 0.
template <bool kPlainWeight, bool kKeep>
__attribute__((target("avx2,fma"))) int FloatSixteens(const unsigned char *in, unsigned char *out,
                                                      const unsigned char *mask, unsigned scale, int n, unsigned A,
                                                      const unsigned char *bgr, const unsigned *inks) {
  const __m256i zero = _mm256_setzero_si256(), c255 = _mm256_set1_epi32(255);
  const __m256i vA = _mm256_set1_epi32(int(A)), vScale = _mm256_set1_epi32(int(scale));
  const __m256i rgb = _mm256_set1_epi32(int(uint32_t(bgr[0]) | uint32_t(bgr[1]) << 8 | uint32_t(bgr[2]) << 16));
  const __m256i colourAlpha = _mm256_or_si256(rgb, _mm256_set1_epi32(int(0xFF000000u)));
  __m256i colour[3], byte[3];
  __m256 lower[3], lowerOpaque[3];
  for (int c = 0; c < 3; ++c) {
    colour[c] = _mm256_set1_epi32(int(bgr[c]));
    lower[c] = _mm256_set1_ps(float(bgr[c]) + 768.5f - 1.0f / 16384);
    lowerOpaque[c] = _mm256_set1_ps(float(bgr[c]) + 768.0f + 254.5f / 255);
    byte[c] = _mm256_add_epi32(_mm256_set1_epi32(int(0x80808000u) + c), _mm256_setr_epi32(0, 4, 8, 12, 0, 4, 8, 12));
  }
  const __m256i byte1 = _mm256_set1_epi32(0x0000FF00), byte3 = _mm256_set1_epi32(int(0xFF000000u));
  // G's low 14 bits all set, shifted up by two bits into the low half of each lane.
  const __m256i nearTie = _mm256_set1_epi32(16382 << 2 | 3), lowHalves = _mm256_set1_epi32(0xFFFF);
  // One octet: its pixels and the largest shifted low bits of its channels.
  auto weigh = [&](__m256i px, __m256i w, __m256i &v, __m256i &fraction) __attribute__((always_inline, target("avx2,fma"))) {
    __m256i a = w;
    if (!kPlainWeight) {
      const __m256i x = _mm256_madd_epi16(w, vScale);
      const __m256i alpha = _mm256_and_si256(
          _mm256_srli_epi32(_mm256_add_epi32(_mm256_add_epi32(x, _mm256_set1_epi32(1)), _mm256_srli_epi32(x, 8)), 8), c255);
      a = Select(_mm256_cmpeq_epi32(alpha, c255), vA, FloorDiv255(_mm256_madd_epi16(alpha, vA)));
    }
    const __m256i dA = _mm256_srli_epi32(px, 24);
    const __m256i spread = _mm256_madd_epi16(_mm256_sub_epi32(c255, a), dA);
    const __m256 sf = _mm256_cvtepi32_ps(spread);
    // den is exact in floats; under a scaled weight a clear pixel may weigh 0 and divides 0 by 1.
    __m256 d = _mm256_cvtepi32_ps(_mm256_add_epi32(_mm256_sub_epi32(_mm256_slli_epi32(a, 8), a), spread));
    if (!kPlainWeight) d = _mm256_max_ps(d, _mm256_set1_ps(1.0f));
    const __m256 t = _mm256_div_ps(sf, d);
    const __m256 opaque = _mm256_castsi256_ps(_mm256_cmpeq_epi32(dA, c255));
    __m256i s[3];
#pragma GCC unroll 3
    for (int c = 0; c < 3; ++c) {
      const __m256i e = _mm256_sub_epi32(_mm256_shuffle_epi8(px, byte[c]), colour[c]);
      const __m256 y = _mm256_fmadd_ps(_mm256_cvtepi32_ps(e), t, _mm256_blendv_ps(lower[c], lowerOpaque[c], opaque));
      // The rounded z in byte 2, G's low bits in the low half.
      s[c] = _mm256_slli_epi32(_mm256_castps_si256(y), 2);
    }
    fraction = _mm256_max_epu16(_mm256_max_epu16(s[0], s[1]), s[2]);
    // round(den / 255), never a tie, in the low byte of a float of 1.5 * 2^23 and up.
    const __m256i top = kKeep ? _mm256_and_si256(px, byte3)
                              : _mm256_slli_epi32(_mm256_castps_si256(_mm256_fmadd_ps(
                                                      d, _mm256_set1_ps(1.0f / 255), _mm256_set1_ps(12582912.0f))),
                                                  24);
    const __m256i low = _mm256_blendv_epi8(_mm256_srli_epi32(s[0], 16), _mm256_srli_epi32(s[1], 8), byte1);
    v = _mm256_blend_epi16(low, _mm256_blendv_epi8(s[2], top, byte3), 0xAA);
  };
  // Whether a channel of the octets lies near a tie.
  auto near = [&](__m256i f) __attribute__((always_inline, target("avx2,fma"))) {
    return !_mm256_testz_si256(_mm256_subs_epu16(f, nearTie), lowHalves);
  };
  // The last octet of pixels and weights worked out, so that flat runs store the same result again.
  __m256i lastPx = zero, lastV = zero;
  uint64_t lastM = 0;
  int i = 0;
  for (; i + 16 <= n; i += 16) {
    const __m128i m = _mm_loadu_si128(reinterpret_cast<const __m128i *>(mask + i));
    if (_mm_testz_si128(m, m)) continue;
    uint64_t m0, m1;
    std::memcpy(&m0, mask + i, 8);
    std::memcpy(&m1, mask + i + 8, 8);
    unsigned char *o = out + 4 * i;
    const __m256i px0 = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(in + 4 * i));
    const __m256i px1 = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(in + 4 * i + 32));
    const int holes = _mm_movemask_epi8(_mm_cmpeq_epi8(m, _mm_setzero_si128()));
    const __m256i w0 = _mm256_cvtepu8_epi32(m);
    const __m256i w1 = _mm256_cvtepu8_epi32(_mm_loadl_epi64(reinterpret_cast<const __m128i *>(mask + i + 8)));
    auto put = [&](__m256i v0, __m256i v1) __attribute__((always_inline, target("avx2,fma"))) {
      if (holes) {
        v0 = Select(_mm256_cmpeq_epi32(w0, zero), _mm256_loadu_si256(reinterpret_cast<const __m256i *>(o)), v0);
        v1 = Select(_mm256_cmpeq_epi32(w1, zero), _mm256_loadu_si256(reinterpret_cast<const __m256i *>(o + 32)), v1);
      }
      _mm256_storeu_si256(reinterpret_cast<__m256i *>(o), v0);
      _mm256_storeu_si256(reinterpret_cast<__m256i *>(o + 32), v1);
    };
    if (m0 == lastM && m1 == lastM &&
        _mm256_movemask_epi8(_mm256_and_si256(_mm256_cmpeq_epi32(px0, lastPx), _mm256_cmpeq_epi32(px1, lastPx))) == -1) {
      put(lastV, lastV);
      continue;
    }
    if (kPlainWeight && (_mm_movemask_epi8(_mm_cmpeq_epi8(m, _mm_set1_epi8(-1))) | holes) == 0xFFFF) {
      // Every weighed pixel takes the colour whole.
      if (kKeep)
        put(_mm256_or_si256(rgb, _mm256_and_si256(px0, byte3)), _mm256_or_si256(rgb, _mm256_and_si256(px1, byte3)));
      else
        put(colourAlpha, colourAlpha);
      continue;
    }
    __m256i v0, v1, f0, f1;
    weigh(px0, w0, v0, f0);
    weigh(px1, w1, v1, f1);
    if (near(_mm256_max_epu16(f0, f1))) {
      OctetsAvx2(in + 4 * i, o, mask + i, scale, 16, A, kKeep, bgr, inks);
      lastM = 0;
      continue;
    }
    put(v0, v1);
    lastPx = px1;
    lastM = m1;
    lastV = v1;
  }
  if (i + 8 <= n) {
    uint64_t m8;
    std::memcpy(&m8, mask + i, 8);
    if (m8) {
      const __m256i px = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(in + 4 * i));
      const __m256i w = _mm256_cvtepu8_epi32(_mm_cvtsi64_si128(int64_t(m8)));
      __m256i v, f;
      weigh(px, w, v, f);
      unsigned char *o = out + 4 * i;
      if (near(f)) {
        OctetsAvx2(in + 4 * i, o, mask + i, scale, 8, A, kKeep, bgr, inks);
      } else {
        v = Select(_mm256_cmpeq_epi32(w, zero), _mm256_loadu_si256(reinterpret_cast<const __m256i *>(o)), v);
        _mm256_storeu_si256(reinterpret_cast<__m256i *>(o), v);
      }
    }
    i += 8;
  }
  return i;
}

int FloatSixteensFor(const unsigned char *in, unsigned char *out, const unsigned char *mask, unsigned scale, int n,
                     unsigned A, int keepAlpha, const unsigned char *bgr, const unsigned *inks) {
  const bool plain = A == 255 && scale == 255;
  if (keepAlpha) return plain ? FloatSixteens<true, true>(in, out, mask, scale, n, A, bgr, inks)
                              : FloatSixteens<false, true>(in, out, mask, scale, n, A, bgr, inks);
  return plain ? FloatSixteens<true, false>(in, out, mask, scale, n, A, bgr, inks)
               : FloatSixteens<false, false>(in, out, mask, scale, n, A, bgr, inks);
}

// The same instructions; the wider unit's 32 registers spare the loop its spills.
__attribute__((target("avx2,avx512f,avx512vl,avx512bw"))) int OctetsAvx512(const unsigned char *in, unsigned char *out, const unsigned char *mask, unsigned scale, int n,
                 unsigned A, int keepAlpha, const unsigned char *bgr, const unsigned *inks) {
  return Octets(in, out, mask, scale, n, A, keepAlpha, bgr, inks);
}

}  // namespace
#ifdef __clang__
#pragma clang attribute pop
#else
#pragma GCC pop_options
#endif
#endif

#if defined(__x86_64__)
#ifdef __clang__
#pragma clang attribute push(__attribute__((target("avx2,avx512f,avx512vl,avx512bw,avx512dq"))), apply_to = function)
#else
#pragma GCC push_options
#pragma GCC target("avx2,avx512f,avx512vl,avx512bw,avx512dq")
// GCC 12's own 512-bit intrinsics start from undefined registers and warn of it.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif
namespace {

// floor(x / 255) for 0 <= x <= 65535, from the high half of a 16-bit product.
inline __m512i FloorDiv255x16(__m512i x) {
  return _mm512_srli_epi32(_mm512_mulhi_epu16(x, _mm512_set1_epi32(0x8081)), 7);
}

// Sixteen pixels at a time. A pixel of the real-number branch comes out as
// ceil(C + (p - C) s / den - 1/2), s the spread and den = 255 a + s, in floats: the float value lies
// within kNear of the true one, and the true one is an integer (a tie, settled by the doubles) or lies
// 1 / (2 den) or more from one, so a value found within kNear of an integer sends its sixteen pixels to
// the exact kernel. A pixel on an opaque one floors in integers as the 32-bit rule does.
template <bool kPlainWeight, bool kKeep>
int Sixteens(const unsigned char *in, unsigned char *out, const unsigned char *mask, unsigned scale, int n,
             unsigned A, const unsigned char *bgr, const unsigned *inks) {
  constexpr float kNear = 6.0e-5f;
  const __m512i c255 = _mm512_set1_epi32(255), vA = _mm512_set1_epi32(int(A));
  const __m512i vScale = _mm512_set1_epi32(int(scale)), one = _mm512_set1_epi32(1);
  __m512i colour[3], ink[3], byte[3];
  __m512 lower[3];
  for (int c = 0; c < 3; ++c) {
    colour[c] = _mm512_set1_epi32(int(bgr[c]));
    ink[c] = _mm512_set1_epi32(int(inks[c]));
    lower[c] = _mm512_set1_ps(float(bgr[c]) - 0.5f);
    // Byte c of each pixel into its lane's low byte.
    byte[c] = _mm512_set1_epi32(int(0x80808000u) + c);
  }
  byte[0] = _mm512_add_epi32(byte[0], _mm512_set4_epi32(12, 8, 4, 0));
  byte[1] = _mm512_add_epi32(byte[1], _mm512_set4_epi32(12, 8, 4, 0));
  byte[2] = _mm512_add_epi32(byte[2], _mm512_set4_epi32(12, 8, 4, 0));
  const __m512 near = _mm512_set1_ps(kNear);
  // The last sixteen pixels and weights worked out, so that flat runs store the same result again.
  __m512i lastPx = _mm512_setzero_si512(), lastV = _mm512_setzero_si512();
  __m128i lastM = _mm_setzero_si128();
  int i = 0;
  for (; i < n; i += 16) {
    const int left = n - i;
    const __mmask16 lanes = left >= 16 ? __mmask16(0xFFFF) : __mmask16((1u << left) - 1);
    const __m128i m = _mm_maskz_loadu_epi8(lanes, mask + i);
    const __mmask16 live = _mm_test_epi8_mask(m, m);
    if (!live) continue;
    const __m512i px = _mm512_maskz_loadu_epi32(lanes, in + 4 * i);
    if (_mm_cmpeq_epi8_mask(m, lastM) == 0xFFFF && _mm512_cmpeq_epi32_mask(px, lastPx) == 0xFFFF) {
      _mm512_mask_storeu_epi32(out + 4 * i, live, lastV);
      continue;
    }
    const __m512i w = _mm512_cvtepu8_epi32(m);
    __m512i a = w;
    if (!kPlainWeight) {
      const __m512i x = _mm512_mullo_epi32(w, vScale);
      const __m512i alpha =
          _mm512_and_si512(_mm512_srli_epi32(_mm512_add_epi32(_mm512_add_epi32(x, one), _mm512_srli_epi32(x, 8)), 8), c255);
      a = _mm512_mask_mov_epi32(FloorDiv255x16(_mm512_mullo_epi32(alpha, vA)), _mm512_cmpeq_epi32_mask(alpha, c255), vA);
    }
    const __m512i dA = _mm512_srli_epi32(px, 24);
    const __m512i ia = _mm512_sub_epi32(c255, a);
    const __m512i spread = _mm512_mullo_epi32(ia, dA);
    const __mmask16 opaque = _mm512_mask_cmpeq_epi32_mask(live, dA, c255);
    const __mmask16 real = live & ~opaque;
    __m512i v = _mm512_setzero_si512();
    if (real) {
      // den = 255 a + spread, exact in floats; a = 0 with dA = 0 leaves it 0, and one gives that clear
      // pixel its colour.
      const __m512 sf = _mm512_cvtepi32_ps(spread);
      __m512 d = _mm512_fmadd_ps(_mm512_cvtepi32_ps(a), _mm512_set1_ps(255.0f), sf);
      if (!kPlainWeight) d = _mm512_max_ps(d, _mm512_set1_ps(1.0f));
      // One Newton step on the rough reciprocal; a division would serialise the loop.
      const __m512 r0 = _mm512_rcp14_ps(d);
      const __m512 t = _mm512_mul_ps(sf, _mm512_mul_ps(r0, _mm512_fnmadd_ps(d, r0, _mm512_set1_ps(2.0f))));
      __m512 closest = _mm512_set1_ps(1.0f);
      __m512i q[3];
      for (int c = 0; c < 3; ++c) {
        const __m512i e = _mm512_sub_epi32(_mm512_shuffle_epi8(px, byte[c]), colour[c]);
        const __m512 z = _mm512_fmadd_ps(_mm512_cvtepi32_ps(e), t, lower[c]);
        q[c] = _mm512_cvt_roundps_epi32(z, _MM_FROUND_TO_POS_INF | _MM_FROUND_NO_EXC);
        // |z - nearest integer|, the smallest of the three channels.
        closest = _mm512_range_ps(_mm512_reduce_ps(z, _MM_FROUND_TO_NEAREST_INT | _MM_FROUND_NO_EXC), closest, 0x0A);
      }
      if (_mm512_mask_cmp_ps_mask(real, closest, near, _CMP_LT_OQ)) {
        if (left < 16) return i;
        OctetsAvx512(in + 4 * i, out + 4 * i, mask + i, scale, 8, A, kKeep, bgr, inks);
        OctetsAvx512(in + 4 * i + 32, out + 4 * i + 32, mask + i + 8, scale, 8, A, kKeep, bgr, inks);
        continue;
      }
      // round(a + spread / 255) = a + floor((spread + 127) / 255), never above 255.
      const __m512i newAlpha =
          kKeep ? dA : _mm512_add_epi32(a, FloorDiv255x16(_mm512_add_epi32(spread, _mm512_set1_epi32(127))));
      v = _mm512_ternarylogic_epi32(q[0], _mm512_slli_epi32(q[1], 8), _mm512_slli_epi32(q[2], 16), 0xFE);
      v = _mm512_or_si512(v, _mm512_slli_epi32(newAlpha, 24));
    }
    if (opaque) {
      // 255 - floor((ink a + (255 - channel)(255 - a)) / 255)
      __m512i o[3];
      for (int c = 0; c < 3; ++c) {
        const __m512i inv = _mm512_sub_epi32(c255, _mm512_shuffle_epi8(px, byte[c]));
        o[c] = _mm512_sub_epi32(c255, FloorDiv255x16(_mm512_add_epi32(_mm512_mullo_epi32(ink[c], a), _mm512_mullo_epi32(inv, ia))));
      }
      const __m512i rule = _mm512_ternarylogic_epi32(o[0], _mm512_slli_epi32(o[1], 8), _mm512_slli_epi32(o[2], 16), 0xFE);
      v = _mm512_mask_mov_epi32(v, opaque, _mm512_or_si512(rule, _mm512_set1_epi32(int(0xFF000000u))));
    }
    _mm512_mask_storeu_epi32(out + 4 * i, live, v);
    lastPx = px;
    lastM = m;
    lastV = v;
  }
  return n;
}

int SixteensFor(const unsigned char *in, unsigned char *out, const unsigned char *mask, unsigned scale, int n,
                unsigned A, int keepAlpha, const unsigned char *bgr, const unsigned *inks) {
  const bool plain = A == 255 && scale == 255;
  if (keepAlpha) return plain ? Sixteens<true, true>(in, out, mask, scale, n, A, bgr, inks)
                              : Sixteens<false, true>(in, out, mask, scale, n, A, bgr, inks);
  return plain ? Sixteens<true, false>(in, out, mask, scale, n, A, bgr, inks)
               : Sixteens<false, false>(in, out, mask, scale, n, A, bgr, inks);
}

}  // namespace
#ifdef __clang__
#pragma clang attribute pop
#else
#pragma GCC diagnostic pop
#pragma GCC pop_options
#endif
#endif

#if defined(__x86_64__)
namespace {

using OctetsKernel = int (*)(const unsigned char *, unsigned char *, const unsigned char *, unsigned, int, unsigned, int,
                             const unsigned char *, const unsigned *);

struct WideKernel {
  const char *name;
  OctetsKernel run;
};

// Those this processor runs, widest first. They give the same bytes; which is fastest differs between
// cores that have the same features.
const std::vector<WideKernel> &WideKernels() {
  static const std::vector<WideKernel> kernels = [] {
    __builtin_cpu_init();
    std::vector<WideKernel> k;
    if (!__builtin_cpu_supports("avx2")) return k;
    const bool avx512 = __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512vl") &&
                        __builtin_cpu_supports("avx512bw");
    if (avx512 && __builtin_cpu_supports("avx512dq")) k.push_back({"avx512 sixteens", SixteensFor});
    if (avx512) k.push_back({"avx512 octets", OctetsAvx512});
    if (__builtin_cpu_supports("fma")) k.push_back({"avx2 fma sixteens", FloatSixteensFor});
    k.push_back({"avx2 octets", OctetsAvx2});
    return k;
  }();
  return kernels;
}

// Each kernel's best time over a sample row laid out as a page's rows are: every run starts with the row
// out of the caches, so that a kernel whose loads or stores stall on a miss shows it here as it would on
// a page. Half of the row is noise (a photo under a soft edge), half one pixel under one weight (flat
// colour).
int MeasureFastest() {
  const std::vector<WideKernel> &kernels = WideKernels();
  if (kernels.size() < 2) return 0;
  constexpr size_t kPixels = 4096;
  constexpr int kRounds = 5, kRuns = 3;
  std::vector<unsigned char> in(4 * kPixels), out(4 * kPixels), mask(kPixels);
  std::minstd_rand rng(7);
  for (size_t i = 0; i < kPixels; ++i) {
    const bool noise = i < kPixels / 2;
    mask[i] = static_cast<unsigned char>(noise ? rng() : 127);
    for (size_t c = 0; c < 4; ++c) in[4 * i + c] = static_cast<unsigned char>(noise ? rng() : 0x99 - 0x33 * c);
  }
  auto flush = [](const std::vector<unsigned char> &v) {
    for (size_t i = 0; i < v.size(); i += 64) _mm_clflush(&v[i]);
  };
  static const unsigned char bgr[3] = {0xC0, 0x80, 0x40};
  static const unsigned inks[3] = {0x3F, 0x7F, 0xBF};
  // Rounds interleaved, so that a burst of other work on the machine falls on every kernel alike; the
  // first only warms up.
  std::vector<double> best(kernels.size(), 1e30);
  for (int round = 0; round < kRounds; ++round)
    for (size_t k = 0; k < kernels.size(); ++k)
      for (int run = 0; run < kRuns; ++run) {
        flush(in);
        flush(out);
        flush(mask);
        _mm_mfence();
        const auto t0 = std::chrono::steady_clock::now();
        kernels[k].run(in.data(), out.data(), mask.data(), 255, int(kPixels), 255, 0, bgr, inks);
        const double t = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        if (round) best[k] = std::min(best[k], t);
      }
  // A narrower kernel has to be clearly faster, so that noise does not flip the choice.
  size_t pick = 0;
  for (size_t k = 1; k < kernels.size(); ++k)
    if (best[k] < 0.95 * best[pick]) pick = k;
  return int(pick);
}

int NoKernel(const unsigned char *, unsigned char *, const unsigned char *, unsigned, int, unsigned, int,
             const unsigned char *, const unsigned *) {
  return 0;
}

OctetsKernel Measured() {
  static const OctetsKernel fastest = WideKernels().empty() ? NoKernel : WideKernels()[size_t(MeasureFastest())].run;
  return fastest;
}

int MeasureThenRun(const unsigned char *in, unsigned char *out, const unsigned char *mask, unsigned scale, int n,
                   unsigned A, int keepAlpha, const unsigned char *bgr, const unsigned *inks);

// The first row measures; every row after it goes straight to the winner.
std::atomic<OctetsKernel> g_octets{MeasureThenRun};

int MeasureThenRun(const unsigned char *in, unsigned char *out, const unsigned char *mask, unsigned scale, int n,
                   unsigned A, int keepAlpha, const unsigned char *bgr, const unsigned *inks) {
  const OctetsKernel k = Measured();
  g_octets.store(k, std::memory_order_relaxed);
  return k(in, out, mask, scale, n, A, keepAlpha, bgr, inks);
}

}  // namespace

int UCBlend32::DoOctets(const unsigned char *in, unsigned char *out, const unsigned char *mask, unsigned scale,
                        int n) const {
  return g_octets.load(std::memory_order_relaxed)(in, out, mask, scale, n, m_nA, m_bKeepAlpha, m_bgr, m_ink);
}

int UCBlend32::KernelCount() { return int(WideKernels().size()); }

const char *UCBlend32::KernelName(int index) {
  return index >= 0 && index < KernelCount() ? WideKernels()[size_t(index)].name : "";
}

int UCBlend32::ChosenKernel() {
  const OctetsKernel k = Measured();
  for (int i = 0; i < KernelCount(); ++i)
    if (WideKernels()[size_t(i)].run == k) return i;
  return -1;
}

void UCBlend32::UseKernel(int index) {
  g_octets.store(index >= 0 && index < KernelCount() ? WideKernels()[size_t(index)].run : Measured(),
                 std::memory_order_relaxed);
}
#else
int UCBlend32::KernelCount() { return 0; }
const char *UCBlend32::KernelName(int) { return ""; }
int UCBlend32::ChosenKernel() { return -1; }
void UCBlend32::UseKernel(int) {}
#endif

void UCBlend32::DoRow(const unsigned char *in, unsigned char *out, const unsigned char *mask, unsigned scale, int n) {
  static const unsigned char kTransparentWhite[4] = {255, 255, 255, 0};
  if (m_nA == 0) {
    for (int i = 0; i < n; ++i)
      if (mask[i]) std::memcpy(out + 4 * i, in ? in + 4 * i : kTransparentWhite, 4);
    return;
  }
  int i = 0;
#if defined(__x86_64__)
  if (in) {
    i = DoOctets(in, out, mask, scale, n);
    if (i >= n) return;
  }
#endif
  // Members in locals: stores through out may alias anything of char type.
  const unsigned A = m_nA, keep = unsigned(m_bKeepAlpha);
  const uint32_t rgb = uint32_t(m_bgr[0]) | uint32_t(m_bgr[1]) << 8 | uint32_t(m_bgr[2]) << 16;
  const uint32_t full = rgb | (keep ? 0u : A << 24);
  const unsigned ink0 = m_ink[0], ink1 = m_ink[1], ink2 = m_ink[2];
  const unsigned char *t0 = m_table[0], *t1 = m_table[1], *t2 = m_table[2];
  // The mask value and pixel alpha that last met the table, so a run of them skips the weighing.
  unsigned runMask = 256, runAlpha = 256;
  uint32_t tableAlpha = uint32_t(m_nTableAlpha) << 24;
  while (i < n) {
    if (in) {
      for (; i < n && mask[i] == runMask && in[4 * i + 3] == runAlpha; ++i) {
        const unsigned char *p = in + 4 * i;
        const uint32_t v = uint32_t(t0[p[0]]) | uint32_t(t1[p[1]]) << 8 | uint32_t(t2[p[2]]) << 16 | tableAlpha;
        std::memcpy(out + 4 * i, &v, 4);
      }
      if (i >= n) break;
    }
    const unsigned w = mask[i];
    if (!w) {
      ++i;
      continue;
    }
    const unsigned char *p = in ? in + 4 * i : kTransparentWhite;
    unsigned char *q = out + 4 * i;
    const unsigned alpha = ucDiv255(w * scale) & 0xFF;
    const unsigned a = alpha == 255 ? A : A * alpha / 255;
    const unsigned dA = p[3];
    uint32_t v;
    if (a == 255) {
      v = keep ? rgb | dA << 24 : full;
    } else if (dA == 0) {
      v = rgb | (keep ? 0u : a << 24);
    } else if (dA == 255) {
      const unsigned b = 255u - a;
      v = (255u - (ink0 * a + (255u - p[0]) * b) / 255u) | (255u - (ink1 * a + (255u - p[1]) * b) / 255u) << 8 |
          (255u - (ink2 * a + (255u - p[2]) * b) / 255u) << 16 | 0xFF000000u;
    } else {
      General(p, q, a, dA);
      if (int(a << 8 | dA) == m_nTableKey) {
        runMask = w;
        runAlpha = dA;
        tableAlpha = uint32_t(m_nTableAlpha) << 24;
      }
      ++i;
      continue;
    }
    std::memcpy(q, &v, 4);
    ++i;
  }
}

// ---- weight copy

void UCPixelMixerWeightCopy::Do8Bit(unsigned char *pixel, unsigned char v, unsigned char alpha) {
  *pixel = alpha == 255 ? v : static_cast<unsigned char>(Toward(*pixel, v, alpha));
}

void UCPixelMixerWeightCopy::Do32Bit(uint32_t *pixel, uint32_t c, unsigned char alpha) {
  if (alpha == 255) {
    *pixel = c;
    return;
  }
  const uint32_t d = *pixel;
  *pixel = Pack(Toward(Ch(d, 0), Ch(c, 0), alpha), Toward(Ch(d, 8), Ch(c, 8), alpha),
                Toward(Ch(d, 16), Ch(c, 16), alpha), Toward(Ch(d, 24), Ch(c, 24), alpha));
}

// ---- add and subtract

void UCPixelMixerAddAndSubtract::Do8Bit(unsigned char *pixel, unsigned char v, unsigned char alpha) {
  if (alpha == 0) return;
  const int amount = v * alpha / 255;
  *pixel = static_cast<unsigned char>(m_nMode == 0 ? AddColorChannel(*pixel, amount, m_nUpper)
                                                   : std::max(*pixel - amount, m_nLower));
}

void UCPixelMixerAddAndSubtract::Do32Bit(uint32_t *pixel, uint32_t c, unsigned char alpha) {
  if (alpha == 0) return;
  const uint32_t d = *pixel;
  int out[3];
  for (int i = 0; i < 3; ++i) {
    const int amount = Ch(c, 8 * i) * alpha / 255;
    out[i] = m_nMode == 0 ? AddColorChannel(Ch(d, 8 * i), amount, m_nUpper) : std::max(Ch(d, 8 * i) - amount, m_nLower);
  }
  *pixel = Pack(out[0], out[1], out[2], Ch(d, 24));
}

// ---- darken and lighten

void UCPixelMixerDarkenAndLighten::Do8Bit(unsigned char *pixel, unsigned char v, unsigned char alpha) {
  const int c = (alpha * (v + 1)) >> 8;
  if (m_nMode == 0 ? *pixel < c : c < *pixel) *pixel = static_cast<unsigned char>(c);
}

void UCPixelMixerDarkenAndLighten::Do32Bit(uint32_t *pixel, uint32_t colour, unsigned char alpha) {
  const int c = (alpha * (Ch(colour, 24) + 1)) >> 8;
  const int dA = Ch(*pixel, 24);
  if (m_nMode == 0 ? dA < c : c < dA) *pixel = (colour & 0x00FFFFFF) | uint32_t(c) << 24;
}

// ---- correct: erase, darker, lighter

void UCPixelMixerCorrect::Do8Bit(unsigned char *pixel, unsigned char v, unsigned char alpha) {
  if (v == 0 || alpha == 0) return;
  const int g = (alpha * (v + 1)) >> 8;
  const int d = *pixel;
  if (m_nMode == 0) {
    *pixel = static_cast<unsigned char>(std::max(d - g, 0));
    return;
  }
  if (d == 0) return;
  const int k = g / 5;
  if (m_nMode == 1)
    *pixel = static_cast<unsigned char>(std::min(d + k, 255));
  else if (m_nMode == 2)
    *pixel = static_cast<unsigned char>(std::max(d - k, 0));
}

void UCPixelMixerCorrect::Do32Bit(uint32_t *pixel, uint32_t c, unsigned char alpha) {
  const int A = Ch(c, 24);
  if (A == 0 || alpha == 0) return;
  const int g = (alpha * (A + 1)) >> 8;
  const uint32_t d = *pixel;
  const int dA = Ch(d, 24);
  if (m_nMode == 0) {
    *pixel = (d & 0x00FFFFFF) | uint32_t(std::max(dA - g, 0)) << 24;
    return;
  }
  if (dA == 0 || (m_nMode != 1 && m_nMode != 2)) return;
  const int k = g / 5;
  int out[3];
  for (int i = 0; i < 3; ++i)
    out[i] = m_nMode == 1 ? std::max(Ch(d, 8 * i) - k, 0) : std::min(Ch(d, 8 * i) + k, 255);
  *pixel = Pack(out[0], out[1], out[2], dA);
}

// ---- alpha edit

void UCPixelMixerAlphaEdit::Do8Bit(unsigned char *pixel, unsigned char, unsigned char alpha) {
  if (alpha == 0) return;
  if (m_nMode == 0)
    *pixel = static_cast<unsigned char>(std::min(*pixel + alpha, 255));
  else if (m_nMode == 1)
    *pixel = static_cast<unsigned char>(std::max(*pixel - alpha, 0));
}

void UCPixelMixerAlphaEdit::Do32Bit(uint32_t *pixel, uint32_t, unsigned char alpha) {
  if (alpha == 0) return;
  const int dA = Ch(*pixel, 24);
  int n = dA;
  if (m_nMode == 0)
    n = std::min(dA + alpha, 255);
  else if (m_nMode == 1)
    n = std::max(dA - alpha, 0);
  *pixel = (*pixel & 0x00FFFFFF) | uint32_t(n) << 24;
}

// ---- smudge

void UCPixelMixerSmudge::Do8Bit(unsigned char *pixel, unsigned char v, unsigned char alpha) {
  AddColorChannel8(*pixel);
  if (m_nMode == 0) m_weightCopy.Do8Bit(pixel, v, alpha);
}

void UCPixelMixerSmudge::Do32Bit(uint32_t *pixel, uint32_t c, unsigned char alpha) {
  const uint32_t d = *pixel;
  AddColorChannel32(d);
  if (m_nMode != 0) return;
  if (!IsEmpty32(c)) {
    if (!IsEmpty32(d))
      m_weightCopy.Do32Bit(pixel, c, alpha);
    else
      *pixel = (c & 0x00FFFFFF) | uint32_t(Ch(c, 24) * alpha / 255) << 24;
  } else {
    const int dA = Ch(d, 24);
    *pixel = (d & 0x00FFFFFF) | uint32_t(dA - dA * alpha / 255) << 24;
  }
}

void UCPixelMixerSmudge::AddColorChannel(unsigned a, unsigned r, unsigned g, unsigned b) {
  m_nSumA += a;
  m_nSumR += r;
  m_nSumG += g;
  m_nSumB += b;
  ++m_nCalls;
  // Keeps sums of 8-bit channels inside 32 bits.
  if (++m_nSamples == 0x1010101u) {
    m_nSumA /= 0x1010101u;
    m_nSumR /= 0x1010101u;
    m_nSumG /= 0x1010101u;
    m_nSumB /= 0x1010101u;
    m_nSamples = 1;
  }
}

void UCPixelMixerSmudge::AddColorChannel32(uint32_t c) {
  if (IsEmpty32(c)) {
    ++m_nEmpty;
    ++m_nCalls;
    return;
  }
  AddColorChannel(c >> 24, c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF);
}

void UCPixelMixerSmudge::AddColorChannel64(uint64_t c) {
  AddColorChannel(unsigned(c >> 48) & 0xFFFF, unsigned(c) & 0xFFFF, unsigned(c >> 16) & 0xFFFF, unsigned(c >> 32) & 0xFFFF);
}

int UCPixelMixerSmudge::GetAverageColor(uint32_t &colour) const {
  if (m_nCalls == 0) return 0;
  const uint32_t n = m_nSamples;
  if (n > 0)
    colour = Pack(int(m_nSumR / n), int(m_nSumG / n), int(m_nSumB / n), int(m_nSumA / (n + m_nEmpty)));
  else
    colour = Pack(int(m_nSumR), int(m_nSumG), int(m_nSumB), int(m_nSumA));
  return 1;
}

int UCPixelMixerSmudge::GetAverageColor64(uint64_t &colour) const {
  if (m_nCalls == 0) return 0;
  const uint32_t n = m_nSamples ? m_nSamples : 1;
  const uint64_t r = m_nSumR / n, g = m_nSumG / n, b = m_nSumB / n, a = m_nSumA / n;
  colour = (r & 0xFFFF) | (g & 0xFFFF) << 16 | (b & 0xFFFF) << 32 | (a & 0xFFFF) << 48;
  return 1;
}

void UCPixelMixerSmudge::ClearAverageColor() {
  m_nSumA = m_nSumR = m_nSumG = m_nSumB = 0;
  m_nSamples = m_nCalls = m_nEmpty = 0;
}

// ---- Gaussian fall-off

void UCPixelMixerGaussian::SetMapInfo(UCVOffscreen *map, const UCPointD &centre, double width, double height) {
  m_pMap = map;
  m_nCentreX = int(centre.x);
  m_nCentreY = int(centre.y);
  m_nWidth = int(width) ? int(width) : 1;
  m_nHeight = int(height) ? int(height) : 1;
  m_fScale = static_cast<float>(std::min(std::max(m_nWidth, m_nHeight) * 0.0625, 1.0));
}

unsigned char UCPixelMixerGaussian::GetGaussValue(unsigned char alpha) const {
  if (m_bBaseup == 0) return alpha;
  const int x = m_pMap ? m_pMap->GetCursorPosX() : 0;
  const int y = m_pMap ? m_pMap->GetCursorPosY() : 0;
  int dx = 2 * std::abs(x - m_nCentreX);
  if (dx > 0) --dx;
  int dy = 2 * std::abs(y - m_nCentreY);
  if (dy > 0) --dy;
  const int ix = kMixerGaussLast * dx / m_nWidth;
  const int iy = kMixerGaussLast * dy / m_nHeight;
  if (ix > kMixerGaussLast || iy > kMixerGaussLast) return 0;
  const uint32_t *T = ucMixerGaussTable();
  uint32_t g = (T[iy] * T[ix]) >> 12;
  g *= m_bStrength;
  const int64_t f = static_cast<int64_t>(g * m_fScale);
  const uint64_t v = (uint64_t(f >> 12) * alpha) / m_bBaseup;
  return static_cast<unsigned char>(std::min<uint64_t>(v, alpha));
}

void UCPixelMixerGaussian::Do8Bit(unsigned char *pixel, unsigned char v, unsigned char alpha) {
  Do8BitNext(pixel, v, GetGaussValue(alpha));
}
void UCPixelMixerGaussian::Do24Bit(uint32_t *pixel, uint32_t c, unsigned char alpha) {
  Do24BitNext(pixel, c, GetGaussValue(alpha));
}
void UCPixelMixerGaussian::Do32Bit(uint32_t *pixel, uint32_t c, unsigned char alpha) {
  Do32BitNext(pixel, c, GetGaussValue(alpha));
}

// ---- ordered dither

bool UCPixelMixerDither::Pass(int c) const {
  if (c >= 255) return true;
  if (c == 0) return false;
  const int x = m_pMap ? m_pMap->GetCursorPosX() : 0;
  const int y = m_pMap ? m_pMap->GetCursorPosY() : 0;
  return ucMixerBayer(x, y) <= c;
}

void UCPixelMixerDither::Do8Bit(unsigned char *pixel, unsigned char v, unsigned char alpha) {
  if (Pass((alpha * (v + 1)) >> 8)) Do8BitNext(pixel, 255, 255);
}
void UCPixelMixerDither::Do24Bit(uint32_t *pixel, uint32_t c, unsigned char alpha) {
  if (Pass(((alpha + 1) * int(c >> 24)) >> 8)) Do24BitNext(pixel, c | 0xFF000000u, 255);
}
void UCPixelMixerDither::Do32Bit(uint32_t *pixel, uint32_t c, unsigned char alpha) {
  if (Pass(((alpha + 1) * int(c >> 24)) >> 8)) Do32BitNext(pixel, c | 0xFF000000u, 255);
}
