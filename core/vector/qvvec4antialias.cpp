/*
 * Reduces a work image, drawn at four times the size in each direction, to target pixels by
 * combining 4 x 4 sub-pixels into one colour and one alpha. Output picks a routine by the depth of
 * the work image, and all three routines walk the pixels through EachPixel. In mode 0 the result
 * replaces the target pixel; in mode 1 it is written only if its alpha is not below the one
 * already there, so overlapping pieces do not add up. ClearRect and Output must get the same piece
 * and origin to address the same sub-pixels.
 */
#include <cstring>

#include "core/vector/qvvec4draw.h"

namespace {

struct CountTables {
  uint8_t bits[16];    // set bits of a nibble
  uint8_t black[256];  // 2-bit sub-pixels of value 3 in a byte
  uint8_t white[256];  // of value 2
  CountTables() {
    for (int i = 0; i < 16; ++i) bits[i] = uint8_t((i & 1) + ((i >> 1) & 1) + ((i >> 2) & 1) + ((i >> 3) & 1));
    for (int i = 0; i < 256; ++i) {
      int k = 0, w = 0;
      for (int s = 0; s < 8; s += 2) {
        const int v = (i >> s) & 3;
        k += v == 3;
        w += v == 2;
      }
      black[i] = uint8_t(k);
      white[i] = uint8_t(w);
    }
  }
};
const CountTables kCount;

// Calls fn(work rows of the pixel's sub-pixels, target pixel, column in the block) for every pixel of
// the piece; the target's cursor is in the piece's block.
template <class Fn>
void EachPixel(UCVOffscreen *target, const unsigned char *work, int workRowBytes, const UCRect &piece, int ox, int oy,
               Fn fn) {
  // Row and column are counted from (ox, oy) in both images, so the piece must not start before
  // that origin. Only the row is applied to the work pointer; fn finds its own column, since the
  // bytes per pixel depend on the work depth.
  unsigned char *base = target->GetBaseAddress();
  const int rowBytes = target->GetBlockRowBytes(), bpp = target->GetBitCount() / 8;
  for (int y = piece.top; y < piece.bottom; ++y) {
    const unsigned char *w = work + size_t(4 * (y - oy)) * size_t(workRowBytes);
    unsigned char *p = base + (y - oy) * rowBytes + (piece.left - ox) * bpp;
    for (int x = piece.left; x < piece.right; ++x, p += bpp) fn(w, p, x - ox);
  }
}

}  // namespace

// Any depth other than 2 or 32 becomes 1, so Output has just three cases to tell apart.
QVVec4AntiAlias::QVVec4AntiAlias(int depth) : m_depth(depth == 2 || depth == 32 ? depth : 1) {
  m_image.Create(kSize, kSize, m_depth);
}

void QVVec4AntiAlias::ClearRect(const UCRect &piece, int ox, int oy) {
  m_image.ClearRect(
      UCRect((piece.left - ox) * 4, (piece.top - oy) * 4, (piece.right - ox) * 4, (piece.bottom - oy) * 4), 1);
}

void QVVec4AntiAlias::Output(UCVOffscreen *target, int mode, const UCRect &piece, int ox, int oy,
                             const uint32_t *colour1, const uint32_t *colour2) {
  if (piece.IsRectEmpty() || (mode != 0 && mode != 1)) return;
  if (m_depth == 1)
    OutputFrom1Bit(target, mode, piece, ox, oy, colour1);
  else if (m_depth == 2)
    OutputFrom2Bit(target, mode, piece, ox, oy, colour1, colour2);
  else
    OutputFrom32Bit(target, mode, piece, ox, oy);
}

// Targets other than 8, 16 or 32 bits are left untouched. A null colour1 means opaque black.
void QVVec4AntiAlias::OutputFrom1Bit(UCVOffscreen *target, int mode, const UCRect &piece, int ox, int oy,
                                     const uint32_t *colour1) {
  const int bits = target->GetBitCount();
  if (bits != 8 && bits != 16 && bits != 32) return;
  const uint32_t c = colour1 ? *colour1 : 0xFF000000;
  const int t = int(c >> 24), R = int(c & 0xFF), G = int((c >> 8) & 0xFF), B = int((c >> 16) & 0xFF);
  const int src = GetRowBytes();
  EachPixel(target, GetBaseAddress(), src, piece, ox, oy, [&](const unsigned char *w, unsigned char *p, int col) {
    // Four sub-pixels take a nibble, so a byte serves two pixels, the even column in its high
    // half.
    const int byte = col >> 1, shift = (col & 1) ? 0 : 4;
    int v = 0;
    for (int r = 0; r < 4; ++r) v += kCount.bits[(w[r * src + byte] >> shift) & 15];
    // v runs from 0 to 16. At t = 255 full cover gives 255 and half cover, v = 8, gives 127.
    const int a = (t * v) >> 4;
    if (bits == 8) {
      // An equal alpha changes nothing here, as alpha is all an 8-bit pixel holds. The deeper
      // targets accept equality, so the later colour wins there.
      if (mode == 0 || a > p[0]) p[0] = uint8_t(a);
    } else if (bits == 16) {
      if (mode == 0 || a >= p[0]) {
        p[0] = uint8_t(a);
        p[1] = uint8_t(R);
      }
    } else if (mode == 0 && t * v < 16) {
      // A pixel whose alpha would round to 0 becomes transparent white instead of keeping the pen
      // colour.
      p[0] = p[1] = p[2] = 255;
      p[3] = 0;
    } else if (mode == 0 || a >= p[3]) {
      p[0] = uint8_t(B), p[1] = uint8_t(G), p[2] = uint8_t(R), p[3] = uint8_t(a);
    }
  });
}

// At 2 bits, one byte holds exactly the four sub-pixels of a row, so the column is the byte index.
// Values 0 and 1 count as uncovered. colour2 is used only when colour1 is given too.
void QVVec4AntiAlias::OutputFrom2Bit(UCVOffscreen *target, int mode, const UCRect &piece, int ox, int oy,
                                     const uint32_t *colour1, const uint32_t *colour2) {
  const int bits = target->GetBitCount();
  if (bits != 16 && bits != 32) return;
  const uint32_t c1 = colour1 ? *colour1 : 0, c2 = colour1 && colour2 ? *colour2 : 0;
  const int src = GetRowBytes();
  EachPixel(target, GetBaseAddress(), src, piece, ox, oy, [&](const unsigned char *w, unsigned char *p, int byte) {
    int K = 0, W = 0;
    for (int r = 0; r < 4; ++r) {
      K += kCount.black[w[r * src + byte]];
      W += kCount.white[w[r * src + byte]];
    }
    const int alpha = ((K + W) * 255) >> 4;
    if (bits == 16) {
      if (mode == 1 && alpha < p[0]) return;
      p[0] = uint8_t(alpha);
      // The second byte is the share of white among the covered sub-pixels: K = 3 and W = 1 give
      // 255 / 4 = 63.
      p[1] = uint8_t(K && W ? W * 255 / (K + W) : (W ? 255 : 0));
      return;
    }
    if (mode == 1 && alpha < p[3]) return;
    if (K + W == 0) {
      p[0] = p[1] = p[2] = 255;
      p[3] = 0;
      return;
    }
    for (int ch = 0; ch < 3; ++ch) {
      const int a = int((c1 >> (8 * ch)) & 0xFF), b = int((c2 >> (8 * ch)) & 0xFF);
      // Averages over covered sub-pixels only, so a thin edge keeps its full colour and only alpha
      // falls. The index 2 - ch reverses the channel order, because colours hold red in the low
      // byte and the target holds it third.
      p[2 - ch] = uint8_t((a * K + b * W) / (K + W));
    }
    p[3] = uint8_t(alpha);
  });
}

void QVVec4AntiAlias::OutputFrom32Bit(UCVOffscreen *target, int mode, const UCRect &piece, int ox, int oy) {
  if (target->GetBitCount() != 32) return;
  const int src = GetRowBytes();
  EachPixel(target, GetBaseAddress(), src, piece, ox, oy, [&](const unsigned char *w, unsigned char *p, int col) {
    // Colours are weighted by alpha. Eight opaque sub-pixels of value 200 and eight clear ones
    // give S = 2040 and a sum of 408000, hence colour 200 and alpha 127.
    unsigned S = 0, sum[3] = {0, 0, 0};
    for (int r = 0; r < 4; ++r) {
      const unsigned char *q = w + r * src + 16 * col;
      for (int k = 0; k < 4; ++k, q += 4) {
        S += q[3];
        for (int ch = 0; ch < 3; ++ch) sum[ch] += unsigned(q[ch]) * q[3];
      }
    }
    const int alpha = int(S >> 4);
    if (mode == 1 && alpha < p[3]) return;
    // Also keeps the division by S below from dividing by zero.
    if (S == 0) {
      p[0] = p[1] = p[2] = 255;
      p[3] = 0;
      return;
    }
    for (int ch = 0; ch < 3; ++ch) p[ch] = uint8_t(sum[ch] / S);
    p[3] = uint8_t(alpha);
  });
}
