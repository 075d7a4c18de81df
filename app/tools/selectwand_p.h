// What the wand's stages share: its flag bits and the pixel reads of its images.
#pragma once

#include <algorithm>
#include <cstdint>

#include "common/geometry/ucrect.h"
#include "common/image/ucvoffscreen.h"
#include "common/thread/ucabort.h"

namespace selectwand {

inline constexpr int kBlock = UCVOffscreen::kBlockSize;
inline constexpr uint32_t kTransparentKind = 0x1000, kOpaqueKind = 0x2000;
inline constexpr uint32_t kTwoPass = 0x100000, kSilhouette = 0x200000, kToDark = 0x800000, kAntiAlias = 0x1000000,
                          kKeepAlpha = 0x2000000, kSoak = 0x4000000, kSelectionTarget = 0x2, kNotContiguous = 0x4,
                          kNoDraftReferences = 0x100;

// Rounds the sides outward to whole bytes of a 1-bit row, so 13 to 60 becomes 8 to 64. The limit
// caps the right side last: with a limit of 60 it stays at 60 and the last byte is partly covered.
inline UCRect byteWide(UCRect r, int limit) {
  r.left &= ~7;
  r.right = std::min((r.right + 7) & ~7, limit);
  return r;
}

inline UCRect moved(UCRect r, int dx, int dy) {
  r.OffsetRect(dx, dy);
  return r;
}

inline void pollAbort() { UCAbort(1).CheckAbort(); }

inline unsigned alphaOf(uint32_t c) { return c >> 24; }
inline unsigned channel(uint32_t c, int i) { return (c >> (8 * i)) & 0xFF; }

// 1-, 2-, 8-bit: the level; 16: alpha << 24 | gray; 32: the colour (red lowest). Missing: the clear value.
inline uint32_t nativeAt(UCVOffscreen *image, int x, int y) {
  int n = 0;
  const unsigned char *p = image->GetSpan(x, y, n);
  const int bits = image->GetBitCount();
  if (!p) return bits >= 16 ? 0x00FFFFFFu : 0u;
  switch (bits) {
    case 1: return (*p >> (7 - (x & 7))) & 1;
    // The leftmost pixel sits in the high bits, so x = 5 is the second pixel of its byte and is
    // shifted down by 4.
    case 2: return (*p >> (6 - 2 * (x & 3))) & 3;
    case 8: return *p;
    case 16: return uint32_t(p[0]) << 24 | p[1];
    // Byte 3 is the alpha and byte 2 ends up lowest: 10 20 30 FF in memory reads as 0xFF102030.
    default: return uint32_t(p[3]) << 24 | uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2];
  }
}

}  // namespace selectwand
