// Typed access to the pixels of one block row, for loops over runs of pixels: the 32-bit colour getter and
// setter of each depth as the cursor has them, inline and without a virtual call per pixel. The kinds'
// own cursor getters and setters use the same formulas.
#pragma once

#include <cstdint>

#include "common/image/ucvoffscreen.h"
#include "common/image/ucvoffscreen_p.h"

// What a depth's 32-bit colour access needs from its image: the index colours and the thresholds.
struct UCVPixelContext {
  uint32_t index1 = 0, index2 = 0, index3 = 0;
  int transThreshold = 127, bwThreshold = 128;
  explicit UCVPixelContext(const UCVOffscreen &image)
      : index1(uint32_t(image.GetIndexColor(1))),
        index2(uint32_t(image.GetIndexColor(2))),
        index3(uint32_t(image.GetIndexColor(3))),
        transThreshold(image.GetMonoTransThreshold()),
        bwThreshold(image.GetMonoBWThreshold()) {}
  UCVPixelContext() = default;
};

// Pixel x of a row starting at a block's left edge (sub-byte depths count bits from the row's first byte).
template <int Bits>
struct UCVPixel;

template <>
struct UCVPixel<1> {
  static unsigned Native(const unsigned char *row, int x) { return (row[x >> 3] >> (7 - (x & 7))) & 1; }
  static uint32_t Get32(const unsigned char *row, int x, const UCVPixelContext &c) { return Native(row, x) ? c.index1 : 0u; }
  static bool Ink(uint32_t colour, const UCVPixelContext &c) { return ucvoffscreen_p::InkC(colour) > c.transThreshold; }
  static void Set32(unsigned char *row, int x, uint32_t colour, const UCVPixelContext &c) {
    const unsigned char m = static_cast<unsigned char>(0x80 >> (x & 7));
    row[x >> 3] = Ink(colour, c) ? static_cast<unsigned char>(row[x >> 3] | m) : static_cast<unsigned char>(row[x >> 3] & ~m);
  }
};

template <>
struct UCVPixel<2> {
  static unsigned Native(const unsigned char *row, int x) { return (row[x >> 2] >> (6 - 2 * (x & 3))) & 3; }
  static uint32_t FromNative(unsigned v, const UCVPixelContext &c) { return v == 3 ? c.index3 : (v == 2 ? c.index2 : 0u); }
  static uint32_t Get32(const unsigned char *row, int x, const UCVPixelContext &c) { return FromNative(Native(row, x), c); }
  static unsigned ToNative(uint32_t colour, const UCVPixelContext &c) {
    if (int(ucvoffscreen_p::Alpha(colour)) <= c.transThreshold) return 0;
    return ucvoffscreen_p::LumC(colour) < c.bwThreshold ? 3u : 2u;
  }
  static void Set32(unsigned char *row, int x, uint32_t colour, const UCVPixelContext &c) {
    const int s = 6 - 2 * (x & 3);
    row[x >> 2] = static_cast<unsigned char>((row[x >> 2] & ~(3u << s)) | ToNative(colour, c) << s);
  }
};

template <>
struct UCVPixel<8> {
  static uint32_t FromNative(unsigned char v, uint32_t index1) { return uint32_t(v) << 24 | (index1 & 0x00FFFFFFu); }
  static uint32_t Get32(const unsigned char *row, int x, const UCVPixelContext &c) { return FromNative(row[x], c.index1); }
  static unsigned char ToNative(uint32_t colour) { return static_cast<unsigned char>(ucvoffscreen_p::InkC(colour)); }
  static void Set32(unsigned char *row, int x, uint32_t colour, const UCVPixelContext &) { row[x] = ToNative(colour); }
};

template <>
struct UCVPixel<16> {
  static uint32_t Get32(const unsigned char *row, int x, const UCVPixelContext &) {
    return ucvoffscreen_p::Pixel16(row + 2 * x);
  }
  static void Put(unsigned char *p, uint32_t colour) {
    p[0] = static_cast<unsigned char>(ucvoffscreen_p::Alpha(colour));
    p[1] = static_cast<unsigned char>(ucvoffscreen_p::LumC(colour));
  }
  static void Set32(unsigned char *row, int x, uint32_t colour, const UCVPixelContext &) { Put(row + 2 * x, colour); }
};

template <>
struct UCVPixel<24> {
  static uint32_t Get32(const unsigned char *row, int x, const UCVPixelContext &) {
    return 0xFF000000u | ucvoffscreen_p::ColourP(row + 3 * x);
  }
  static void Set32(unsigned char *row, int x, uint32_t colour, const UCVPixelContext &) {
    ucvoffscreen_p::PutBGR(row + 3 * x, colour);
  }
};

template <>
struct UCVPixel<32> {
  static uint32_t Get(const unsigned char *p) { return uint32_t(p[3]) << 24 | ucvoffscreen_p::ColourP(p); }
  static uint32_t Get32(const unsigned char *row, int x, const UCVPixelContext &) { return Get(row + 4 * x); }
  static void Set32(unsigned char *row, int x, uint32_t colour, const UCVPixelContext &) {
    ucvoffscreen_p::PutBGRA(row + 4 * x, colour);
  }
};

// The pixels from (x, y) to the end of their block row, cut at the image's right edge, of a locked image
// of that depth (the cursor moves there and holds the block). Empty where the block holds no pixels.
template <int Bits>
class UCVOffscreenRow {
 public:
  UCVOffscreenRow(UCVOffscreen *image, int x, int y) : m_context(*image) {
    m_row = image->GetSpan(x, y, m_count);
    if (!m_row) m_count = 0;
    // Sub-byte depths address pixels from the byte holding pixel x.
    m_first = Bits == 1 ? (x & 7) : Bits == 2 ? (x & 3) : 0;
  }
  int Count() const { return m_count; }
  uint32_t Get32(int i) const { return UCVPixel<Bits>::Get32(m_row, i + m_first, m_context); }
  void Set32(int i, uint32_t colour) { UCVPixel<Bits>::Set32(m_row, i + m_first, colour, m_context); }

 private:
  UCVPixelContext m_context;
  unsigned char *m_row = nullptr;
  int m_count = 0;
  int m_first = 0;
};
