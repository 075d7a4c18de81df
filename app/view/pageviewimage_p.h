// Pixel rows of the page view's screen image. Display pixels are 32-bit words of the bytes blue, green,
// red and a fourth byte; render-cache pixels are the same at 32 bits and (coverage, gray) at 16 bits.
#pragma once

#include <cstdint>
#include <cstring>

template <int Bits>
inline uint32_t PageViewPixel(const unsigned char *p) {
  if constexpr (Bits == 32) {
    uint32_t v;
    std::memcpy(&v, p, 4);
    return v;
  } else {
    const uint32_t g = p[1];
    return g | g << 8 | g << 16 | uint32_t{p[0]} << 24;
  }
}

// n cache pixels into display pixels step words apart (negative steps run backwards).
template <int Bits>
inline void PageViewCopyRow(uint32_t *dst, int step, const unsigned char *src, int n) {
  if (Bits == 32 && step == 1) {
    std::memcpy(dst, src, static_cast<size_t>(n) * 4);
    return;
  }
  for (int i = 0; i < n; ++i, dst += step, src += Bits / 8) *dst = PageViewPixel<Bits>(src);
}

inline void PageViewFillRow(uint32_t *dst, int step, uint32_t colour, int n) {
  for (int i = 0; i < n; ++i, dst += step) *dst = colour;
}

inline uint32_t PageViewGrey(uint32_t p) {
  const uint32_t b = p & 0xFF, g = (p >> 8) & 0xFF, r = (p >> 16) & 0xFF;
  const uint32_t y = (r + 4 * g + 2 * b) / 7;
  return (p & 0xFF000000u) | y | y << 8 | y << 16;
}

// Whether none of n overlay pixels covers anything: then the composition is the base itself.
inline bool PageViewOverlayRowClear(const uint32_t *overlay, int n) {
  uint32_t any = 0;
  int i = 0;
  for (; i + 8 <= n; i += 8) {
    for (int k = 0; k < 8; ++k) any |= overlay[i + k];
    if (any >> 24) return false;
  }
  for (; i < n; ++i) any |= overlay[i];
  return !(any >> 24);
}

// The overlay over the base by its fourth byte; overlay null copies the base. grey greys every result.
inline void PageViewComposeRow(uint32_t *dst, const uint32_t *base, const uint32_t *overlay, int n, int grey) {
  if (!overlay) {
    if (!grey) {
      std::memcpy(dst, base, static_cast<size_t>(n) * 4);
      return;
    }
    for (int i = 0; i < n; ++i) dst[i] = PageViewGrey(base[i]);
    return;
  }
  for (int i = 0; i < n;) {
    // Most of an overlay is clear: eight clear pixels at a time pass the base through.
    if (!grey && i + 8 <= n) {
      uint32_t any = 0;
      for (int k = 0; k < 8; ++k) any |= overlay[i + k];
      if (!(any >> 24)) {
        std::memcpy(dst + i, base + i, 8 * 4);
        i += 8;
        continue;
      }
    }
    for (const int end = i + 8 < n ? i + 8 : n; i < end; ++i) {
      const uint32_t o = overlay[i], a = o >> 24;
      uint32_t p;
      if (a == 0) {
        p = base[i];
      } else if (a == 255) {
        p = o;
      } else {
        const uint32_t b = base[i], wb = 256 - a, wo = a + 1;
        p = a << 24;
        for (int s = 0; s < 24; s += 8)
          p |= ((((b >> s) & 0xFF) * wb >> 8) + (((o >> s) & 0xFF) * wo >> 8)) << s;
      }
      dst[i] = grey ? PageViewGrey(p) : p;
    }
  }
}
