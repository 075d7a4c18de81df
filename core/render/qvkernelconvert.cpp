// Renders into 1-, 2- and 8-bit images (merging layers, output), where a pixel is written or left and no
// coverage exists, and the 25 % pair that draws or erases 1-bit line art in an 8-bit image.
//
// In 1- and 2-bit images 1 (or 3) is black; in the 8-bit targets of the 1-bit and 2-bit sources 0 is black,
// in the 8-bit to 8-bit sum and the 25 % pair 255 is ink.
#include "core/render/qvdisplaykernels.h"
#include "core/render/qvkernel_p.h"

namespace qvk {
namespace {

// A 1-bit or 2-bit destination position stepped pixel by pixel.
struct BitCursor {
  uint8_t *p;
  int pos;  // bit (1-bit) or pair (2-bit) inside *p
  void Set1() { *p |= uint8_t(0x80 >> pos); }
  void Clear1() { *p &= uint8_t(~(0x80 >> pos)); }
  unsigned Pair() const { return (*p >> (6 - 2 * pos)) & 3; }
  void SetPair(unsigned v) { *p = uint8_t((*p & ~(3 << (6 - 2 * pos))) | (v << (6 - 2 * pos))); }
  void Step1() {
    if (++pos == 8) pos = 0, ++p;
  }
  void Step2() {
    if (++pos == 4) pos = 0, ++p;
  }
};

// fn(sourceRow, x, cursor) per source pixel x of each row; the cursor addresses destination pixel x + dstX.
template <int DstBits, class Fn>
void EachToBits(const RECT *r, int dstX, uint8_t *dst, const uint8_t *src, int ds, int ss, Fn &&fn) {
  const int w = r->right - r->left, h = r->bottom - r->top;
  const int per = 8 / DstBits, first = Mod(r->left + dstX, per);
  for (int y = 0; y < h; ++y, src += ss, dst += ds) {
    BitCursor c{dst, first};
    for (int x = 0; x < w; ++x) {
      fn(src, x, c);
      if (DstBits == 1)
        c.Step1();
      else
        c.Step2();
    }
  }
}

void Cell025(int opacity, const RECT *r, uint8_t *dst, const uint8_t *src, int ds, int ss, bool erase) {
  const int b0 = Mod(r->left, 8);
  WalkCells(r, 4, dst, ds, 1, src, ss, [&](uint8_t *d, const uint8_t *row, int col, int cw, int ch, int, int) {
    unsigned c = ((255 * Count1(row, ss, b0 + col, cw, ch) / 16) * unsigned(opacity)) >> 8;
    if (erase) {
      if (c && *d) *d = uint8_t(*d > c ? *d - c : 0);
    } else if (c > *d) {
      *d = uint8_t(c);
    }
  });
}

}  // namespace
}  // namespace qvk

using namespace qvk;

void Render100_1bit_To1bit(const RECT *r, int32_t dstX, unsigned char *dst, const unsigned char *src, int32_t ds,
                           int32_t ss) {
  const int b0 = Mod(r->left, 8);
  EachToBits<1>(r, dstX, dst, src, ds, ss, [&](const uint8_t *row, int x, BitCursor &c) {
    if (Bit1(row, b0 + x)) c.Set1();
  });
}

void Render100_1bit_To2bit(const RECT *r, int32_t dstX, unsigned char *dst, const unsigned char *src, int32_t ds,
                           int32_t ss) {
  const int b0 = Mod(r->left, 8);
  EachToBits<2>(r, dstX, dst, src, ds, ss, [&](const uint8_t *row, int x, BitCursor &c) {
    if (Bit1(row, b0 + x)) c.SetPair(3);
  });
}

void Render100_1bit_To8bit(const RECT *r, unsigned char *dst, const unsigned char *src, int32_t ds, int32_t ss) {
  WalkBits100(r, dst, ds, 1, src, ss, [](uint8_t *d, int, int) { *d = 0; });
}

void Render100_2bit_To1bit(const RECT *r, int32_t dstX, unsigned char *dst, const unsigned char *src, int32_t ds,
                           int32_t ss) {
  const int b0 = Mod(r->left, 4);
  EachToBits<1>(r, dstX, dst, src, ds, ss, [&](const uint8_t *row, int x, BitCursor &c) {
    unsigned v = Pix2(row, b0 + x);
    if (v & 1)
      c.Set1();
    else if (v)
      c.Clear1();
  });
}

void Render100_2bit_To2bit(const RECT *r, int32_t dstX, unsigned char *dst, const unsigned char *src, int32_t ds,
                           int32_t ss) {
  const int b0 = Mod(r->left, 4);
  EachToBits<2>(r, dstX, dst, src, ds, ss, [&](const uint8_t *row, int x, BitCursor &c) {
    unsigned v = Pix2(row, b0 + x);
    if (v && !(c.Pair() & 2)) c.SetPair((v & 1) ? 3 : 2);
  });
}

void Render100_2bit_To8bit(const RECT *r, unsigned char *dst, const unsigned char *src, int32_t ds, int32_t ss) {
  const int w = r->right - r->left, h = r->bottom - r->top, b0 = Mod(r->left, 4);
  for (int y = 0; y < h; ++y, src += ss, dst += ds)
    for (int x = 0; x < w;) {
      int n = b0 + x;
      if ((n & 3) == 0 && src[n >> 2] == 0) {
        x += 4;
        continue;
      }
      unsigned v = Pix2(src, n);
      if (v) dst[x] = (v & 1) ? 255 : 0;
      ++x;
    }
}

void Render100_8bit_To1bit(const RECT *r, int32_t dstX, unsigned char *dst, const unsigned char *src, int32_t ds,
                           int32_t ss) {
  EachToBits<1>(r, dstX, dst, src, ds, ss, [&](const uint8_t *row, int x, BitCursor &c) {
    if (row[x] < 127) c.Set1();
  });
}

void Render100_8bit_To2bit(const RECT *r, int32_t dstX, unsigned char *dst, const unsigned char *src, int32_t ds,
                           int32_t ss) {
  EachToBits<2>(r, dstX, dst, src, ds, ss, [&](const uint8_t *row, int x, BitCursor &c) {
    if (row[x] < 127) c.SetPair(3);
  });
}

void Render100_8bit_To8bit(const RECT *r, unsigned char *dst, const unsigned char *src, int32_t ds, int32_t ss) {
  const int w = r->right - r->left, h = r->bottom - r->top;
  for (int y = 0; y < h; ++y, src += ss, dst += ds)
    for (int x = 0; x < w; ++x) {
      unsigned v = unsigned(dst[x]) + src[x];
      dst[x] = uint8_t(v > 255 ? 255 : v);
    }
}

void Render8Bit025_1bit(int32_t o, const RECT *r, unsigned char *dst, const unsigned char *src, int32_t ds,
                        int32_t ss) {
  Cell025(o, r, dst, src, ds, ss, false);
}
void Erase8Bit025_1bit(int32_t o, const RECT *r, unsigned char *dst, const unsigned char *src, int32_t ds, int32_t ss) {
  Cell025(o, r, dst, src, ds, ss, true);
}
