/*
 * Merges a stroke image over a base image into a third image, piece by piece, with integer rules
 * chosen by the bit depths and the render type. qvDummyMergeOffscreen unpacks the parameters into
 * a Ctx, widens each piece to whole bytes and finds out which images hold data there. Where both
 * do, RowBoth selects the rule for the depths; where only the stroke does, its rows are copied or
 * converted by RowAlone; where only the base does, it is copied. The row functions share the
 * read-only Ctx and return false when they have no rule, which ends the work on that piece.
 */
#include "core/vector/qvdummymerge.h"

#include <algorithm>
#include <cstring>

#include "common/image/ucvoffscreenlock.h"

namespace {

using u8 = unsigned char;

// Four stroke bits widened to four 2-bit fields: 3 (black) or 2 (white) per set bit.
constexpr u8 kE[16] = {0x00, 0x03, 0x0C, 0x0F, 0x30, 0x33, 0x3C, 0x3F, 0xC0, 0xC3, 0xCC, 0xCF, 0xF0, 0xF3, 0xFC, 0xFF};
// Nibble 0101 gives 0x22 here and 0x33 in kE, so kE also serves as the mask of the fields a white
// stroke replaces.
constexpr u8 kW[16] = {0x00, 0x02, 0x08, 0x0A, 0x20, 0x22, 0x28, 0x2A, 0x80, 0x82, 0x88, 0x8A, 0xA0, 0xA2, 0xA8, 0xAA};
constexpr u8 kClear32[4] = {255, 255, 255, 0};

// c is the top byte of the draw colour, the density, and k0 its lowest byte. 32-bit pixels store
// k2 first and k0 third, so draw colour 0xFF0000FF becomes the bytes 0, 0, 255, 255. keepAlpha
// matters only for 1-bit strokes on a 32-bit base.
struct Ctx {
  int T;
  uint32_t c, k0, k1, k2;
  bool white, erasing;
  int keepAlpha;
};

// The leftmost pixel is the highest bit: p = 9 reads byte 1 shifted right by 6.
inline int Bit(const u8 *b, int p) { return (b[p >> 3] >> (7 - (p & 7))) & 1; }
// p must be a multiple of 4, because a nibble spanning two bytes is not handled; p = 12 gives the
// low half of byte 1. Widening 2-bit pieces to 4-pixel borders ensures this.
inline int Nibble(const u8 *b, int p) { return (b[p >> 3] >> (4 - (p & 7))) & 0xF; }
inline uint32_t Scaled(uint32_t b, uint32_t c) { return c == 255 ? b : b * c / 255; }
inline void Put32(u8 *o, uint32_t p0, uint32_t p1, uint32_t p2, uint32_t a) {
  o[0] = u8(p0), o[1] = u8(p1), o[2] = u8(p2), o[3] = u8(a);
}
inline void Copy32(u8 *o, const u8 *a) { std::memcpy(o, a, 4); }

// One row of n pixels of an 8-bit base; the stroke starts at bit offset bit0 for 1-bit strokes.
template <int SB>
bool Row8(const Ctx &x, u8 *o, const u8 *a, const u8 *b, int bit0, int n) {
  const uint32_t c = x.c;
  if constexpr (SB == 1) {
    switch (x.T) {
      case 3:
        for (int i = 0; i < n; ++i) o[i] = Bit(b, bit0 + i) ? u8(c) : a[i];
        return true;
      case 4:
        for (int i = 0; i < n; ++i) o[i] = Bit(b, bit0 + i) ? std::max(a[i], u8(c)) : a[i];
        return true;
      case 5:
        for (int i = 0; i < n; ++i)
          o[i] = !Bit(b, bit0 + i) ? a[i] : c == 255 ? u8(0) : std::min(a[i], u8(255 - c));
        return true;
      default:
        // Decided before any pixel is written and the same for every row, so the caller can stop
        // at the first false.
        return false;
    }
  } else {
    switch (x.T) {
      case 3:
        // Exact at both ends too: b = 0 gives a, b = 255 gives c. Sixteen pixels at a time through
        // local copies, which the compiler knows apart and turns into vector code.
        {
          int i = 0;
          for (; i + 16 <= n; i += 16) {
            u8 ta[16], tb[16], to[16];
            std::memcpy(ta, a + i, 16);
            std::memcpy(tb, b + i, 16);
            for (int k = 0; k < 16; ++k) {
              // At most 65025: 16-bit lanes hold it, and the division by 255 is exact in this form.
              const uint16_t t = uint16_t(uint16_t(255 - tb[k]) * ta[k] + uint16_t(c) * tb[k]);
              // Example with a = 100, b = 128, c = 255: t = 12700 + 32640 = 45340, t >> 8 = 177,
              // and (45340 + 1 + 177) >> 8 = 177, the same as 45340 / 255. At the maximum t the
              // sum is 65280, still within 16 bits.
              to[k] = u8(uint16_t(t + 1 + (t >> 8)) >> 8);
            }
            std::memcpy(o + i, to, 16);
          }
          // The last 0 to 15 pixels. The results must equal those of the block form, or the row's
          // end would show a seam.
          for (; i < n; ++i) o[i] = u8(((255u - b[i]) * a[i] + c * b[i]) / 255u);
        }
        return true;
      case 4:
        for (int i = 0; i < n; ++i) {
          const uint32_t av = a[i], bv = b[i];
          if (c == 255)
            o[i] = u8(std::max(av, bv));
          else
            o[i] = (av == 255 || bv == 0) ? u8(av) : u8(std::max(av, bv * c / 255));
        }
        return true;
      case 5:
        // Erasing caps the value and does not subtract: b = 100 with c = 255 sets a cap of 155, so
        // 200 drops to 155 while 100 stays.
        for (int i = 0; i < n; ++i) o[i] = u8(std::min<uint32_t>(a[i], 255 - Scaled(b[i], c)));
        return true;
      case 6:
        for (int i = 0; i < n; ++i) {
          const uint32_t av = a[i], bv = b[i];
          if (bv == 0 || av == 255 || c == 0) {
            o[i] = u8(av);
            continue;
          }
          const uint32_t g = Scaled(bv, c);
          // Ink fills a share of what is still free, so repeated strokes build up without passing
          // 255: 100 + 155 * 128 / 255 = 177.
          o[i] = av == 0 ? u8(g) : u8(std::min<uint32_t>(255, av + (255 - av) * g / 255));
        }
        return true;
      case 7:
        for (int i = 0; i < n; ++i) {
          const uint32_t av = a[i], bv = b[i];
          // Scales the base by what the stroke leaves over. With a = 200, b = 255, c = 128 that is
          // (65025 - 32640) * 200 / 65025 = 99. 65025 is 255 * 255, and the products fit easily in
          // 32 bits.
          if (c == 255)
            o[i] = bv == 0 ? u8(av) : (av != 0 && bv != 255) ? u8((255 - bv) * av / 255) : u8(0);
          else
            o[i] = (bv != 0 && av != 0) ? u8((65025 - bv * c) * av / 65025) : u8(av);
        }
        return true;
      default:
        return false;
    }
  }
}

template <int SB>
bool Row16(const Ctx &x, u8 *o, const u8 *a, const u8 *b, int bit0, int n) {
  const uint32_t c = x.c, k0 = x.k0;
  if (x.T < 3 || x.T > 5) return false;
  for (int i = 0; i < n; ++i, o += 2, a += 2) {
    // Byte 0 is the density and byte 1 the colour value, which takes only k0 from the draw colour.
    const uint32_t d = a[0], v = a[1];
    uint32_t od = d, ov = v;
    if constexpr (SB == 1) {
      const int bit = Bit(b, bit0 + i);
      if (x.T == 3) {
        if (bit) od = c, ov = k0;
      } else if (x.T == 4) {
        if (bit && d < c) od = c, ov = k0;
      } else if (bit) {
        if (c == 255)
          od = 0, ov = 0;
        else
          od = std::min(d, 255 - c);
      }
    } else {
      const uint32_t bv = b[i];
      if (x.T == 3) {
        if (bv == 255) {
          od = c, ov = k0;
        } else if (bv != 0) {
          if (d != 0) {
            // The value is an average weighted by each side's density. With d = 100, v = 200, bv =
            // 128, c = 255, k0 = 50: w = 12700, s = 45340, density 177, value (32640 * 50 + 12700
            // * 200) / 45340 = 92. s cannot be 0 here, since d > 0 and bv < 255; the empty base
            // has its own branch.
            const uint32_t w = (255 - bv) * d, s = c * bv + w;
            od = s / 255, ov = (c * bv * k0 + w * v) / s;
          } else {
            od = Scaled(bv, c), ov = k0;
          }
        }
      } else if (x.T == 4) {
        if (bv != 0) {
          if (bv == 255 && c == 255) {
            od = 255, ov = k0;
          } else {
            const uint32_t g = bv * c / 255;
            if (!(d != 0 && d >= g)) od = g, ov = k0;
          }
        }
      } else {
        od = std::min(d, 255 - Scaled(bv, c));
      }
    }
    o[0] = u8(od), o[1] = u8(ov);
  }
  return true;
}

void Ink32(const Ctx &x, u8 *o, const u8 *a, uint32_t bv) {
  const uint32_t l = Scaled(bv, x.c), alpha = a[3];
  const uint32_t k[3] = {x.k2, x.k1, x.k0};
  if (bv == 0) return Copy32(o, a);
  if (l == 255 || alpha == 0) return Put32(o, x.k2, x.k1, x.k0, l);
  if (alpha == 255) {
    for (int j = 0; j < 3; ++j) o[j] = u8(255 - (l * (255 - k[j]) + (255 - a[j]) * (255 - l)) / 255);
    o[3] = 255;
    return;
  }
  // q is the base's remaining weight and t the transparency left after both layers. For alpha =
  // 128 and l = 128, q = 63, t = 63 and na = 193 * 255 >> 8 = 192.
  const uint32_t q = alpha * (255 - l) / 255, t = (255 - alpha) * (255 - l) / 255;
  const int na = static_cast<int>(((256 - t) * 255) >> 8);
  if (na <= 0) return Copy32(o, kClear32);
  for (int j = 0; j < 3; ++j) {
    const int ink = static_cast<int>((l * (255 - k[j]) + (255 - a[j]) * q) / 255);
    // Divides the combined ink by the new alpha, because colours are stored unweighted. Black over
    // white with the numbers above gives 255 - 256 * 128 / 192 = 85. When ink equals na the result
    // is -1, so it is clamped to 0.
    const int v = 255 - (256 * ink) / na;
    o[j] = v > 0 ? u8(v) : u8(0);
  }
  o[3] = u8(na);
}

template <int SB>
bool Row32(const Ctx &x, u8 *o, const u8 *a, const u8 *b, int bit0, int n) {
  const uint32_t c = x.c, k0 = x.k0, k1 = x.k1, k2 = x.k2;
  const int T = x.T;
  if constexpr (SB == 1) {
    if (T < 3 || T > 5) return false;
    for (int i = 0; i < n; ++i, o += 4, a += 4) {
      const int bit = Bit(b, bit0 + i);
      const uint32_t alpha = a[3];
      if (!bit || (T == 4 && alpha >= c))
        Copy32(o, a);
      else if (T == 3)
        Put32(o, k2, k1, k0, x.keepAlpha ? alpha : c);
      else if (T == 4)
        Put32(o, k2, k1, k0, c);
      else if (c == 255)
        Copy32(o, kClear32);
      else
        Put32(o, a[0], a[1], a[2], std::min(alpha, 255 - c));
    }
    return true;
  } else if constexpr (SB == 8) {
    if (T < 3 || T > 7) return false;
    for (int i = 0; i < n; ++i, o += 4, a += 4) {
      const uint32_t bv = b[i], alpha = a[3];
      switch (T) {
        case 3:
          if (bv == 0) {
            Copy32(o, a);
          } else if (bv == 255) {
            Put32(o, k2, k1, k0, c);
          } else if (alpha != 0) {
            // The same density-weighted average as in Row16, per channel. The test for alpha != 0
            // keeps s above 0 and the colour of an invisible base pixel out of the mix.
            const uint32_t w = (255 - bv) * alpha, cb = c * bv, s = cb + w;
            Put32(o, (w * a[0] + cb * k2) / s, (cb * k1 + w * a[1]) / s, (w * a[2] + cb * k0) / s, s / 255);
          } else {
            Put32(o, k2, k1, k0, Scaled(bv, c));
          }
          break;
        case 4:
          if (bv == 0) {
            Copy32(o, a);
          } else if (bv == 255 && c == 255) {
            Put32(o, k2, k1, k0, 255);
          } else if (alpha != 0) {
            const uint32_t g = bv * c / 255;
            if (alpha >= g)
              Copy32(o, a);
            else
              Put32(o, k2, k1, k0, g);
          } else {
            Put32(o, k2, k1, k0, Scaled(bv, c));
          }
          break;
        case 5:
          Put32(o, a[0], a[1], a[2], std::min(alpha, 255 - Scaled(bv, c)));
          break;
        case 6:
          Ink32(x, o, a, bv);
          break;
        default:
          if (bv == 0)
            Copy32(o, a);
          else if (alpha != 0 && bv != 255)
            Put32(o, a[0], a[1], a[2], c == 255 ? (255 - bv) * alpha / 255 : (65025 - bv * c) * alpha / 65025);
          else
            Copy32(o, kClear32);
      }
    }
    return true;
  } else {
    if (T < 3 || T > 5) return false;
    for (int i = 0; i < n; ++i, o += 4, a += 4, b += 4) {
      const uint32_t beta = b[3], alpha = a[3];
      if (T == 3) {
        if (beta == 0) {
          Copy32(o, a);
        } else if (beta == 255 || alpha == 0) {
          Copy32(o, b);
        } else {
          const uint32_t g = 255 - beta;
          // The stroke brings its own colour, so the draw colour plays no part. Opaque black under
          // white with beta = 128 gives channels of 128 and alpha (128 * 128 + 255 * 127) / 255 =
          // 191.
          Put32(o, (b[0] * beta + a[0] * g) / 255, (b[1] * beta + a[1] * g) / 255, (b[2] * beta + a[2] * g) / 255,
                (beta * beta + alpha * g) / 255);
        }
      } else if (T == 4) {
        // On equal alpha the stroke wins, whereas with an 8-bit stroke the base pixel is kept.
        Copy32(o, beta < alpha ? a : b);
      } else {
        Put32(o, a[0], a[1], a[2], std::min(alpha, 255 - beta));
      }
    }
    return true;
  }
}

// The stroke alone, where the base holds nothing; false when the pair has no rule.
bool RowAlone(const Ctx &x, int baseBits, int strokeBits, u8 *o, const u8 *b, int bit0, int n) {
  // The render type is not consulted: the caller has already handled erasing and zero density, so
  // what remains is the stroke at its density.
  const uint32_t c = x.c;
  if (baseBits == 2 && strokeBits == 1) {
    const u8 *table = x.white ? kW : kE;
    for (int j = 0; j < n / 4; ++j) o[j] = table[Nibble(b, bit0 + 4 * j)];
    return true;
  }
  if (baseBits == 8 && strokeBits == 1) {
    for (int i = 0; i < n; ++i) o[i] = Bit(b, bit0 + i) ? u8(c) : u8(0);
    return true;
  }
  if (baseBits == 8 && strokeBits == 8) {
    for (int i = 0; i < n; ++i) o[i] = b[i] ? u8(b[i] * c / 255) : u8(0);
    return true;
  }
  if (baseBits == 16 && (strokeBits == 1 || strokeBits == 8)) {
    for (int i = 0; i < n; ++i, o += 2) {
      const bool drawn = strokeBits == 1 ? Bit(b, bit0 + i) != 0 : b[i] != 0;
      o[0] = !drawn ? u8(0) : strokeBits == 1 ? u8(c) : u8(Scaled(b[i], c));
      o[1] = drawn ? u8(x.k0) : u8(0);
    }
    return true;
  }
  if (baseBits == 32 && strokeBits == 1) {
    for (int i = 0; i < n; ++i, o += 4) {
      if (!Bit(b, bit0 + i)) {
        Copy32(o, kClear32);
      } else {
        o[0] = u8(x.k2), o[1] = u8(x.k1), o[2] = u8(x.k0);
        // With no base alpha to keep, byte 3 retains whatever the output block held.
        if (!x.keepAlpha) o[3] = u8(c);
      }
    }
    return true;
  }
  if (baseBits == 32 && strokeBits == 8) {
    for (int i = 0; i < n; ++i, o += 4) {
      if (b[i])
        Put32(o, x.k2, x.k1, x.k0, Scaled(b[i], c));
      else
        Copy32(o, kClear32);
    }
    return true;
  }
  return false;
}

// Both images hold data: one row of the composition; false where the pair or type writes nothing.
bool RowBoth(const Ctx &x, int baseBits, int strokeBits, u8 *o, const u8 *a, const u8 *b, int bit0, int n) {
  switch (baseBits) {
    case 1: {
      if (strokeBits != 1) return false;
      const int bytes = n / 8;
      int j = 0;
      // Eight bytes at a time; the rows of three images never overlap.
      for (; j + 8 <= bytes; j += 8) {
        uint64_t wa, wb;
        std::memcpy(&wa, a + j, 8);
        std::memcpy(&wb, b + j, 8);
        // A purely bitwise step, so the machine's byte order does not matter. Zero density counts
        // as erasing and clears the stroked bits.
        const uint64_t wo = x.erasing ? (wa & ~wb) : (wa | wb);
        std::memcpy(o + j, &wo, 8);
      }
      for (; j < bytes; ++j) o[j] = x.erasing ? u8(a[j] & ~b[j]) : u8(a[j] | b[j]);
      return true;
    }
    case 2: {
      const int bytes = n / 4;
      if (strokeBits == 1) {
        for (int j = 0; j < bytes; ++j) {
          const u8 e = kE[Nibble(b, bit0 + 4 * j)];
          if (x.erasing)
            o[j] = u8(a[j] & ~e);
          else if (x.white)
            o[j] = u8((a[j] & ~e) | kW[Nibble(b, bit0 + 4 * j)]);
          else
            o[j] = u8(a[j] | e);
        }
        return true;
      }
      if (strokeBits == 2) {
        // In each 2-bit field the high bit marks a drawn pixel and the low bit black. The shifted
        // mask drops the base's low bit where the stroke is drawn, so white over black is 2 | (3 &
        // ~1) = 2, where a plain OR would stay 3. An empty stroke field leaves the base as it was.
        for (int j = 0; j < bytes; ++j) o[j] = u8(b[j] | (a[j] & ~((b[j] >> 1) & 0x55)));
        return true;
      }
      return false;
    }
    case 8:
      return strokeBits == 1 ? Row8<1>(x, o, a, b, bit0, n) : strokeBits == 8 ? Row8<8>(x, o, a, b, bit0, n) : false;
    case 16:
      return strokeBits == 1 ? Row16<1>(x, o, a, b, bit0, n) : strokeBits == 8 ? Row16<8>(x, o, a, b, bit0, n) : false;
    case 32:
      return strokeBits == 1   ? Row32<1>(x, o, a, b, bit0, n)
             : strokeBits == 8 ? Row32<8>(x, o, a, b, bit0, n)
             : strokeBits == 32 ? Row32<32>(x, o, a, b, bit0, n)
                                : false;
    default:
      return false;
  }
}

}  // namespace

void qvDummyMergeOffscreen(UCVOffscreen *base, UCVOffscreen *stroke, UCVOffscreen *out, const UCRect &rect,
                           const QVDummyMergeParam &param) {
  UCVOffscreenAutoLock lockA(base, 0), lockB(stroke, 0), lockO(out, 1);
  Ctx x;
  x.T = param.renderType;
  x.c = param.drawColor >> 24;
  x.k0 = param.drawColor & 0xFF;
  x.k1 = (param.drawColor >> 8) & 0xFF;
  x.k2 = (param.drawColor >> 16) & 0xFF;
  x.white = param.drawColor == UCVOffscreen::ccrWhite32Bit;
  x.erasing = x.T == 5 || x.T == 7 || x.c == 0;
  x.keepAlpha = param.keepAlpha;
  const int baseBits = base->GetBitCount(), strokeBits = stroke->GetBitCount();
  const int rowA = base->GetBlockRowBytes(), rowB = stroke->GetBlockRowBytes(), rowO = out->GetBlockRowBytes();

  UCBlockGetter blocks(base, rect, 1);
  UCRect piece;
  // One address per image and a fixed row step serve the whole piece, so it must lie within a
  // single block of each image.
  while (blocks.GetNextBlock(piece)) {
    int x0 = piece.left, x1 = piece.right;
    const int y0 = piece.top, y1 = piece.bottom;
    const int align = baseBits == 1 ? 8 : baseBits == 2 ? 4 : 1;
    // Rows of 1- and 2-bit images are merged in whole bytes, so neighbours outside the rectangle
    // are merged too. At 2 bits, columns 5 to 7 become 4 to 8; n is then 4 pixels, exactly one
    // byte.
    x0 -= x0 % align;
    x1 = (x1 + align - 1) / align * align;
    const int n = x1 - x0;
    base->MoveCursor(x0, y0);
    stroke->MoveCursor(x0, y0);
    const u8 *a = base->GetCurrentAddress();
    const u8 *b = stroke->GetCurrentAddress();
    // The address points at the byte holding x0, so a 1-bit stroke under a deeper base may start
    // inside it: x0 = 9 starts at bit 1.
    const int bit0 = strokeBits == 1 ? (x0 & 7) : strokeBits == 2 ? (x0 & 3) * 2 : 0;
    // A null address means the image holds no block there. With no base, erasing yields nothing,
    // so an output block left from before is cleared and a missing one is not created.
    if (!a && (!b || x.erasing)) {
      if (out->GetBlockExist(x0, y0)) out->RectFill(UCRect(x0, y0, x1, y1), 1, UCVOffscreen::ccrTransmit32Bit);
      continue;
    }
    out->MoveCursor(x0, y0);
    u8 *o = out->GetCurrentAddress();
    if (!o) continue;
    if (a && b) {
      for (int y = y0; y < y1; ++y, a += rowA, b += rowB, o += rowO)
        if (!RowBoth(x, baseBits, strokeBits, o, a, b, bit0, n)) break;
    } else if (b) {
      // Equal depths can be copied byte for byte, except 8-bit strokes below full density: 200 at
      // density 128 must become 100, which RowAlone computes.
      const bool raw = baseBits == strokeBits && (strokeBits != 8 || x.c == 255);
      const size_t bytes = static_cast<size_t>(n) * static_cast<size_t>(baseBits) / 8;
      for (int y = y0; y < y1; ++y, b += rowB, o += rowO) {
        if (raw)
          std::memcpy(o, b, bytes);
        else if (!RowAlone(x, baseBits, strokeBits, o, b, bit0, n))
          break;
      }
    } else {
      const size_t bytes = static_cast<size_t>(n) * static_cast<size_t>(baseBits) / 8;
      for (int y = y0; y < y1; ++y, a += rowA, o += rowO) std::memcpy(o, a, bytes);
    }
  }
}
