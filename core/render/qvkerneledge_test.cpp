// Edge values of the display kernels on hand-made pixels.
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <vector>

#include "common/image/ucvoffscreen.h"
#include "core/render/qvdisplaykernels.h"

namespace {

using Px4 = std::array<uint8_t, 4>;  // blue, green, red, coverage
using Px2 = std::array<uint8_t, 2>;  // coverage, value

// The top byte is the colour's own coverage, 255 here. The low byte is red and the third byte
// blue, as the 0x00102030 case in OpacityAndFullCoverage shows.
constexpr uint32_t kBlack = 0xFF000000;

RECT Rect(int l, int t, int r, int b) { return RECT{l, t, r, b}; }

// One colour display pixel after an 8-bit 1:1 kernel in single-colour mode.
Px4 Rgb8(Px4 p, uint8_t v, int opacity, uint32_t colour, int keep) {
  // Opacity runs up to 256, which a byte cannot hold, so the struct takes opacity - 1: 256 becomes
  // 255 and 255 becomes 254. An opacity of 0 would wrap to 255, so pass at least 1.
  _QVLRENDERPARAM param{1, uint8_t(opacity - 1), colour, 0, nullptr};
  RECT r = Rect(0, 0, 1, 1);
  // The pixel array arrives by value, so the kernel writes into this call's copy and the caller's
  // start pixel can be used again.
  RenderRGB100_8bit(opacity, &r, p.data(), &v, 4, 1, &param, keep);
  return p;
}

// A stored value is already composited over white, so ink of strength v on an uncovered pixel
// leaves coverage v and value 255 - v: 128 gives 128 and 127.
TEST(GrayKernels, EightBitInkOverAFreshPixel) {
  struct Case {
    uint8_t v;
    Px2 out;
  } cases[] = {{128, {128, 127}}, {255, {255, 0}}, {0, {0, 255}}};
  for (const Case &c : cases) {
    // The kernel writes in place, so every case needs its own fresh pixel: coverage 0, value
    // white.
    Px2 p{0, 255};
    RECT r = Rect(0, 0, 1, 1);
    RenderGRAY100_8bit(256, &r, p.data(), &c.v, 2, 1, kBlack, 0);
    // The cast prints the failing value as a number; a uint8_t would be streamed as a character.
    EXPECT_EQ(p, c.out) << int(c.v);
  }
}

// The last argument, 1, asks the kernel to leave the coverage byte alone while the value still
// changes.
TEST(GrayKernels, ClippedRenderKeepsCoverage) {
  RECT r = Rect(0, 0, 1, 1);
  uint8_t v = 255;
  // The three start pixels cover the three coverage cases: 0, 255 and a partial one, which has to
  // be un-composited before mixing.
  Px2 empty{0, 255}, opaque{255, 200}, half{128, 200};
  RenderGRAY100_8bit(256, &r, empty.data(), &v, 2, 1, kBlack, 1);
  EXPECT_EQ(empty, (Px2{0, 0}));  // the value changes, the coverage stays 0
  v = 128;
  // Ink of 128 leaves 127/255 of the old value: 200 * 127 / 255 = 99.
  RenderGRAY100_8bit(256, &r, opaque.data(), &v, 2, 1, kBlack, 1);
  EXPECT_EQ(opaque, (Px2{255, 200 * 127 / 255}));  // no un-compositing at 255
  // 200 at coverage 128 is 145 un-composited; half-way to black, composited again.
  RenderGRAY100_8bit(256, &r, half.data(), &v, 2, 1, kBlack, 1);
  // In numbers: 145 * 127 / 255 = 72, which is 183 below white; 183 * 128 / 255 = 91, so the
  // stored value becomes 255 - 91 = 164.
  EXPECT_EQ(half, (Px2{128, uint8_t(255 - (255 - 145 * 127 / 255) * 128 / 255)}));
}

// A z x z cell of source pixels becomes one display pixel. With one bit set the coverage is 255 /
// (z * z), rounded down: 255 / 4 = 63, 255 / 16 = 15, 255 / 1024 = 0.
TEST(GrayKernels, OneBitCoverageOfCells) {
  // Sized for the largest cell: 32 one-bit pixels fill 4 bytes, times 32 rows. The smaller cells
  // read the top left corner of the same buffer.
  std::vector<uint8_t> src(4 * 32, 0);
  src[0] = 0x80;  // one set pixel
  struct Case {
    // The reducing kernels share one signature, so a plain function pointer lets a single loop run
    // them all.
    void (*fn)(int32_t, const RECT *, unsigned char *, const unsigned char *, int32_t, int32_t, uint32_t, int32_t);
    int z;
    uint8_t cov;
  } cases[] = {{RenderGRAY050_1bit, 2, 63}, {RenderGRAY025_1bit, 4, 15}, {RenderGRAY003_125_1bit, 32, 0}};
  for (const Case &c : cases) {
    Px2 p{0, 255};
    // The rectangle is given in reduced-from pixels, so a side of z still yields a single
    // destination pixel.
    RECT r = Rect(0, 0, c.z, c.z);
    c.fn(256, &r, p.data(), src.data(), 2, 4, kBlack, 0);
    EXPECT_EQ(p[0], c.cov) << c.z;
  }
}

TEST(GrayKernels, OneBitColourWithoutCoverage) {
  // A colour coverage byte of 0: nothing at 1:1, drawn by the reductions, at X00 only when opaque.
  const uint32_t colour = 0x00000000;
  // Two rows of one byte: the 1:1 and magnified calls need the first row, the 2 x 2 cell needs
  // both.
  uint8_t src[2] = {0xFF, 0xFF};
  RECT one = Rect(0, 0, 1, 1), cell = Rect(0, 0, 2, 2);
  Px2 a{0, 255}, b{0, 255}, c{0, 255}, d{0, 255};
  RenderGRAY100_1bit(256, &one, a.data(), src, 2, 1, colour, 0);
  RenderGRAY050_1bit(256, &cell, b.data(), src, 2, 1, colour, 0);
  RenderGRAYX00_1bit(256, &one, c.data(), src, 2, 1, colour, 2, 0, 0);
  // Differs from the call above by opacity alone: 255 instead of 256 is enough for the magnified
  // kernel to draw nothing with this colour.
  RenderGRAYX00_1bit(255, &one, d.data(), src, 2, 1, colour, 2, 0, 0);
  EXPECT_EQ(a, (Px2{0, 255}));
  EXPECT_EQ(b, (Px2{255, 0}));
  EXPECT_EQ(c, (Px2{255, 0}));
  EXPECT_EQ(d, (Px2{0, 255}));
}

// Both colours passed in are opaque, so a pixel that stays at {0, 255} shows that value 1 is
// skipped, not that it was drawn in a hidden colour.
TEST(GrayKernels, TwoBitValueOneIsNeverDrawn) {
  uint8_t src[4] = {0x55, 0x55, 0x55, 0x55};  // every pixel value 1
  // The four pixels lie next to each other, so p[0].data() serves as one row of 8 bytes.
  Px2 p[4] = {{0, 255}, {0, 255}, {0, 255}, {0, 255}};
  RECT r4 = Rect(0, 0, 4, 1), cell = Rect(0, 0, 4, 4);
  RenderGRAY100_2bit(256, &r4, p[0].data(), src, 2, 1, kBlack, 0xFFFFFFFF, 0);
  // The quarter-size cell lands on p[3], which the 1:1 call has also visited, so the loop below
  // checks both kernels.
  RenderGRAY025_2bit(256, &cell, p[3].data(), src, 2, 1, kBlack, 0xFFFFFFFF, 0);
  for (const Px2 &q : p) EXPECT_EQ(q, (Px2{0, 255}));
}

// A flat field of the smallest non-zero value shows which matrix positions let it through: (0, 0)
// and (8, 8) of the 16 x 16 block. (0, 8) and (8, 0) stay empty, so the pattern does not simply
// repeat every 8 pixels.
TEST(GrayKernels, DitherAtFullSize) {
  std::vector<uint8_t> src(16 * 16, 1), dst(16 * 16 * 2, 0);
  // Odd bytes are the values and start at white; the coverage bytes between them stay 0.
  for (size_t i = 0; i < dst.size(); i += 2) dst[i + 1] = 255;
  RECT r = Rect(0, 0, 16, 16);
  RenderGRAY100_8bitDither(256, &r, dst.data(), src.data(), 32, 16, kBlack, 0);
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 16; ++x)
      EXPECT_EQ(dst[size_t(y * 32 + 2 * x)], (x == y && x % 8 == 0) ? 255 : 0) << x << "," << y;
}

TEST(GrayKernels, TwentyFourBitIsDrawnBeneath) {
  const uint8_t src[3] = {10, 20, 30};  // blue, green, red
  // The grey weights are red 1, green 4 and blue 2, divided by 7: (30 + 80 + 20) / 7 = 18.
  const uint8_t w = (30 + 4 * 20 + 2 * 10) / 7;
  RECT r = Rect(0, 0, 1, 1);
  // Drawing beneath means an opaque pixel hides the source completely, while an empty one takes
  // the grey with coverage 255.
  Px2 opaque{255, 90}, empty{0, 255}, emptyMag{0, 255};
  RenderGRAY100_24bit(256, &r, opaque.data(), src, 2, 3, 0);
  RenderGRAY100_24bit(256, &r, empty.data(), src, 2, 3, 0);
  // The magnified kernel differs from the 1:1 one here: it leaves an uncovered pixel as it was.
  RenderGRAYX00_24bit(256, &r, emptyMag.data(), src, 2, 3, 2, 0);
  EXPECT_EQ(opaque, (Px2{255, 90}));
  EXPECT_EQ(empty, (Px2{255, w}));
  EXPECT_EQ(emptyMag, (Px2{0, 255}));
}

// Reverse turns an uncovered pixel into opaque black and does nothing at strength 0. Mask takes
// the strength off the coverage, 255 - 100 = 155, and keeps the value; once the coverage reaches 0
// the value goes back to white.
TEST(GrayKernels, ReverseAndMaskStrengths) {
  struct Case {
    bool reverse;
    // The effect strength, shifted into the top byte of the colour argument when the kernel is
    // called.
    uint32_t k;
    Px2 in, out;
  } cases[] = {
      {true, 255, {255, 40}, {255, 215}}, {true, 255, {0, 255}, {255, 0}}, {true, 127, {255, 255}, {255, 65}},
      {true, 127, {255, 0}, {255, 191}},  {true, 0, {255, 0}, {255, 0}},   {false, 255, {200, 30}, {0, 255}},
      {false, 100, {255, 30}, {155, 30}},
  };
  uint8_t mask = 0x80;
  RECT r = Rect(0, 0, 1, 1);
  for (const Case &c : cases) {
    Px2 p = c.in;
    (c.reverse ? RenderGRAY100_Reverse : RenderGRAY100_Mask)(&r, p.data(), &mask, 2, 1, c.k << 24);
    EXPECT_EQ(p, c.out) << c.reverse << " " << c.k;
  }
}

// The left cell averages to (10 + 30 + 50 + 70) / 4 = 40. The right cell has no covered pixel,
// hence no mean, and must stay as it is although the mask selects it.
TEST(GrayKernels, MosaicLeavesUncoveredCells) {
  // Two 2 x 2 cells side by side; the left one covered, the right one empty.
  std::vector<uint8_t> dst = {255, 10, 255, 30, 0, 255, 0, 255, 255, 50, 255, 70, 0, 255, 0, 255};
  // Four set bits in each of two rows, so the mask covers both cells.
  uint8_t mask[2] = {0xF0, 0xF0};
  RECT r = Rect(0, 0, 4, 2);
  RenderGRAY100_Mosaic(&r, dst.data(), mask, 8, 1, 2, 0, 0);
  EXPECT_EQ(dst, (std::vector<uint8_t>{255, 40, 255, 40, 0, 255, 0, 255, 255, 40, 255, 40, 0, 255, 0, 255}));
}

TEST(ColourKernels, OpacityAndFullCoverage) {
  // A fresh colour pixel: white with coverage 0, the counterpart of {0, 255} in the grey tests.
  const Px4 white{255, 255, 255, 0};
  // The colour's top byte is 0 here and the pixel is still written in full, so this kernel does
  // not take that byte as a strength.
  EXPECT_EQ(Rgb8(white, 255, 256, 0x00102030, 0), (Px4{0x10, 0x20, 0x30, 255}));
  // Opacity 255 blends with f = 254 and leaves a trace of what was below.
  EXPECT_EQ(Rgb8(Px4{255, 255, 255, 255}, 255, 255, 0, 0), (Px4{1, 1, 1, 255}));
  // Into white, uncovered: c = T[k f + 255 (255 - f)], A = f.
  EXPECT_EQ(Rgb8(white, 100, 256, 0x000000FF, 0), (Px4{155, 155, 255, 100}));
}

// At opacity 256 the source value is the coverage, and black ink leaves 255 - v in the colour
// bytes. The end values show that 254 is not rounded up to a full write and that 1 is not lost.
TEST(ColourKernels, EightBitSingleColourValues) {
  struct Case {
    uint8_t v;
    Px4 out;
  } cases[] = {{255, {0, 0, 0, 255}}, {254, {1, 1, 1, 254}}, {1, {254, 254, 254, 1}}, {0, {255, 255, 255, 0}}};
  for (const Case &c : cases) EXPECT_EQ(Rgb8(Px4{255, 255, 255, 0}, c.v, 256, kBlack, 0), c.out) << int(c.v);
}

TEST(ColourKernels, KeepCoverage) {
  // Coverage 0 stays 0 while the colour is mixed in.
  EXPECT_EQ(Rgb8(Px4{255, 255, 255, 0}, 255, 256, kBlack, 1), (Px4{0, 0, 0, 0}));
  // 200 at coverage 128 un-composites to 145 and composites back to 200; a full write of 145 gives 200.
  EXPECT_EQ(Rgb8(Px4{200, 200, 200, 128}, 255, 256, 0x00919191, 1), (Px4{200, 200, 200, 128}));
  // A partial pixel with nothing mixed in: 200 is un-composited to 145 and must composite back to
  // exactly 200.
  Px4 p{200, 200, 200, 128};
  uint8_t bit = 0x80;
  RECT r = Rect(0, 0, 1, 1);
  RenderRGB100_1bit(200, &r, p.data(), &bit, 4, 1, 0x00000000, 1);  // f = 0 passes through both steps
  EXPECT_EQ(p, (Px4{200, 200, 200, 128}));
}

// The magnified kernel has to start inside a source pixel when the rectangle does not begin on a
// multiple of the zoom.
TEST(ColourKernels, MagnifiedPhase) {
  // Source bits 1 0 1; rect.left 5 at zoom 4: the first source pixel shows 3 times, the next ones 4.
  uint8_t src = 0xA0;
  std::vector<uint8_t> dst(11 * 4, 255);
  for (size_t i = 3; i < dst.size(); i += 4) dst[i] = 0;
  // 5 mod 4 = 1 column of the first source pixel lies left of the rectangle, which leaves 3 of it;
  // 3 + 4 + 4 makes the 11 columns.
  RECT r = Rect(5, 0, 16, 1);
  RenderRGBX00_1bit(256, &r, dst.data(), &src, 44, 1, kBlack, 4, 0, 0);
  for (int x = 0; x < 11; ++x) EXPECT_EQ(dst[size_t(4 * x + 3)], (x < 3 || x >= 7) ? 255 : 0) << x;
}

TEST(ColourKernels, OneBitHalfSize) {
  // The two bytes are two mask rows. The first pattern sets 3 of the 4 bits, the second all 4.
  const uint8_t three[2] = {0xC0, 0x80}, four[2] = {0xC0, 0xC0};
  RECT r = Rect(0, 0, 2, 2);
  Px4 a{255, 255, 255, 0}, b{255, 255, 255, 255}, c{255, 255, 255, 255};
  RenderRGB050_1bit(256, &r, a.data(), three, 4, 1, kBlack, 0);
  RenderRGB050_1bit(256, &r, b.data(), four, 4, 1, kBlack, 0);
  RenderRGB050_1bit(255, &r, c.data(), four, 4, 1, kBlack, 0);
  // Three of four bits give 3 * 255 / 4 = 191, and black at 191 over white leaves 64.
  EXPECT_EQ(a, (Px4{64, 64, 64, 191}));
  EXPECT_EQ(b, (Px4{0, 0, 0, 255}));
  // A full cell at opacity 255 is not a full write: the factor 254 leaves 1 of the white below.
  EXPECT_EQ(c, (Px4{1, 1, 1, 255}));
}

TEST(ColourKernels, TwoBitQuarterSize) {
  // Value 3 takes the first colour and value 2 the second.
  const uint32_t c1 = 0xFF102030, c2 = 0xFFC0B0A0;
  // 16 visible pixels, 4 of value 3: w = 63, a full write of the mix.
  uint8_t mixed[4] = {0xFF, 0xAA, 0xAA, 0xAA};
  RECT r = Rect(0, 0, 4, 4);
  Px4 p{255, 255, 255, 0};
  RenderRGB025_2bit(256, &r, p.data(), mixed, 4, 1, c1, c2, 0);
  // In numbers, 4 of 16 give 4 * 255 / 16 = 63 for the first colour and 192 for the second, so
  // blue is (16 * 63 + 192 * 192) / 255 = 148.
  EXPECT_EQ(p, (Px4{uint8_t((0x10 * 63 + 0xC0 * 192) / 255), uint8_t((0x20 * 63 + 0xB0 * 192) / 255),
                    uint8_t((0x30 * 63 + 0xA0 * 192) / 255), 255}));
  // Colour 2 hidden, 8 visible of which 4 are value 3: colour T[k1 x 127], alpha 127.
  uint8_t half[4] = {0xFF, 0xAA, 0x00, 0x00};
  Px4 q{255, 255, 255, 255};
  RenderRGB025_2bit(256, &r, q.data(), half, 4, 1, c1, 0x00C0B0A0, 0);
  // The first division is the share of value 3 among the visible pixels, the second the blend over
  // white at alpha 127. For 0x10: 16 * 127 / 255 = 7, then (7 * 127 + 255 * 128) / 255 = 131.
  auto mix = [](int k) { return uint8_t((k * 127 / 255 * 127 + 255 * 128) / 255); };
  EXPECT_EQ(q, (Px4{mix(0x10), mix(0x20), mix(0x30), 255}));
}

// Erasing subtracts the cell's ink from the coverage and stops at 0: 10 - 255 becomes 0, and one
// bit of 16 takes off 255 / 16 = 15, so 200 becomes 185. The colour bytes stay.
TEST(ColourKernels, EraseLowersCoverageOnly) {
  uint8_t full[4] = {0xF0, 0xF0, 0xF0, 0xF0}, part[4] = {0x80, 0, 0, 0};
  RECT r = Rect(0, 0, 4, 4);
  Px4 p{10, 20, 30, 10}, q{10, 20, 30, 200};
  EraseRGB025_1bit(256, &r, p.data(), full, 4, 1);
  EraseRGB025_1bit(256, &r, q.data(), part, 4, 1);
  EXPECT_EQ(p, (Px4{10, 20, 30, 0}));
  EXPECT_EQ(q, (Px4{10, 20, 30, 185}));
}

TEST(ColourKernels, ThresholdAndDither) {
  RECT one = Rect(0, 0, 1, 1);
  // The threshold itself does not count as ink: with 127 passed in, 127 stays empty and 128 is
  // drawn.
  for (uint8_t v : {127, 128}) {
    Px4 p{255, 255, 255, 0};
    RenderRGB100_8bitThreshold(256, &one, p.data(), &v, 4, 1, kBlack, 127, 0);
    EXPECT_EQ(p[3], v == 128 ? 255 : 0);
  }
  // 6.25 %: 128 ink pixels give s = 127, not above the threshold; 129 give 128.
  for (int ink : {128, 129}) {
    std::vector<uint8_t> src(256, 0);
    std::fill(src.begin(), src.begin() + ink, 200);
    RECT cell = Rect(0, 0, 16, 16);
    Px4 p{255, 255, 255, 0};
    RenderRGB006_25_8bitThreshold(256, &cell, p.data(), src.data(), 4, 16, kBlack, 127, 0);
    EXPECT_EQ(p[3], ink == 129 ? 128 : 0) << ink;
  }
  // Half size, two rows: the first destination row uses matrix row 2 (48), the second row 1 (192).
  std::vector<uint8_t> src(4 * 2, 100);
  RECT r = Rect(0, 0, 2, 4);
  std::vector<uint8_t> dst = {255, 255, 255, 0, 255, 255, 255, 0};
  RenderRGB050_8bitDither(256, &r, dst.data(), src.data(), 4, 2, kBlack, 0);
  // The flat source value 100 is above 48, so the first row is drawn; it is below 192, so the
  // second stays empty.
  EXPECT_EQ(dst[3], 255);
  EXPECT_EQ(dst[7], 0);
}

TEST(ColourKernels, SixteenBitMeanAndRamp) {
  // Bytes come in pairs of coverage and value, two pairs to a row.
  const uint8_t src[8] = {255, 40, 0, 0, 0, 0, 0, 0};  // one opaque pixel of grey 40 of four
  RECT r = Rect(0, 0, 2, 2);
  Px4 p{255, 255, 255, 255};
  RenderRGB050_16bit(256, &r, p.data(), src, 4, 4, nullptr, 0);
  // The opaque pixel gives the cell a coverage of 255 / 4 = 63. The value 0 of the uncovered
  // pixels must not darken the mean, so 40 is blended over white: (40 * 63 + 255 * 192) / 255 =
  // 201.
  const uint8_t m = uint8_t((40 * 63 + 255 * 192) / 255);
  EXPECT_EQ(p, (Px4{m, m, m, 255}));
  uint32_t ramp[256];
  for (int i = 0; i < 256; ++i) {
    // The red sum is 255 for every i while green and blue follow i, so the ramp runs from pure red
    // at 0 to white at 255.
    uint32_t g = uint32_t(i), red = uint32_t((255 * (255 - i) + 255 * i) / 255);
    ramp[i] = 0xFF000000u | red | g << 8 | g << 16;
  }
  // Two opaque pixels, of value 0 and value 255, look up the two ends of the ramp.
  const uint8_t ends[4] = {255, 0, 255, 255};
  RECT two = Rect(0, 0, 2, 1);
  std::vector<uint8_t> dst(8, 0);
  RenderRGB100_16bit(256, &two, dst.data(), ends, 8, 4, ramp, 0);
  EXPECT_EQ(dst, (std::vector<uint8_t>{0, 0, 255, 255, 255, 255, 255, 255}));
}

TEST(ColourKernels, TwentyFourBit) {
  const uint8_t src[3] = {10, 20, 30};
  RECT r = Rect(0, 0, 1, 1);
  // Full opacity fills an empty pixel. Opacity 128 leaves an empty one alone and lowers an opaque
  // one's coverage to 127 without touching its colour; the magnified kernel skips the empty pixel
  // even at full opacity.
  Px4 empty{255, 255, 255, 0}, emptyHalf{255, 255, 255, 0}, opaqueHalf{90, 90, 90, 255}, emptyMag{255, 255, 255, 0};
  RenderRGB100_24bit(256, &r, empty.data(), src, 4, 3, 0);
  RenderRGB100_24bit(128, &r, emptyHalf.data(), src, 4, 3, 0);
  RenderRGB100_24bit(128, &r, opaqueHalf.data(), src, 4, 3, 0);
  RenderRGBX00_24bit(256, &r, emptyMag.data(), src, 4, 3, 2, 0);
  EXPECT_EQ(empty, (Px4{10, 20, 30, 255}));
  EXPECT_EQ(emptyHalf, (Px4{255, 255, 255, 0}));
  EXPECT_EQ(opaqueHalf, (Px4{90, 90, 90, 127}));
  EXPECT_EQ(emptyMag, (Px4{255, 255, 255, 0}));
}

// One 1:1 blend of s onto a copy of d without a clip rectangle, so the tests below can compare
// whole pixels.
Px4 Blend(Px4 d, Px4 s, int opacity, int keep, int mode) {
  RECT r = Rect(0, 0, 1, 1);
  RenderRGB100_32bit(opacity, &r, d.data(), s.data(), 4, 4, nullptr, keep, mode);
  return d;
}

TEST(BlendModes, EdgeValues) {
  const Px4 empty{255, 255, 255, 0}, black128{0, 0, 0, 128};
  EXPECT_EQ(Blend(empty, black128, 256, 0, 0), (Px4{127, 127, 127, 128}));
  // With the coverage kept, the colour still moves to 127 although the pixel stays uncovered.
  EXPECT_EQ(Blend(empty, black128, 256, 1, 0), (Px4{127, 127, 127, 0}));
  // Multiply with sa = 0 changes nothing.
  EXPECT_EQ(Blend(Px4{10, 100, 200, 77}, Px4{0, 0, 0, 0}, 256, 0, 0x101), (Px4{10, 100, 200, 77}));
  // Screen with sa = 0 moves the plain colour toward the source by (255 - 100) / 255, coverage kept.
  {
    // In numbers: plain is 255 - 55 * 255 / 100 = 114, out is (100 * 114 + 155 * 50) / 255 = 75,
    // and composited again at coverage 100 this gives 255 - 70 = 185.
    const int plain = int(255 - (255 - 200) * 255.0 / 100);  // 200 at coverage 100
    const int out = (100 * plain + 155 * 50) / 255;
    const uint8_t c = uint8_t(255 - (255 - out) * 100 / 255);
    EXPECT_EQ(Blend(Px4{200, 200, 200, 100}, Px4{50, 50, 50, 0}, 256, 0, 0x203), (Px4{c, c, c, 100}));
  }
  // Overlay steps up from 100 toward 200 and down from 200 toward 50 (opaque both, full alpha).
  Px4 up = Blend(Px4{100, 100, 100, 255}, Px4{200, 200, 200, 255}, 256, 0, 0x301);
  Px4 down = Blend(Px4{200, 200, 200, 255}, Px4{50, 50, 50, 255}, 256, 0, 0x301);
  // 40000 / 255 = 156 for the step up; the step down below is 2 * (250 - 39) - 255 = 167.
  EXPECT_EQ(up[0], 2 * 100 * 200 / 255);
  EXPECT_EQ(down[0], 2 * (200 + 50 - 200 * 50 / 255) - 255);
  EXPECT_GT(up[0], 100);
  EXPECT_LT(down[0], 200);
  // In this mode even an opaque source leaves the destination pixel as it was.
  EXPECT_EQ(Blend(Px4{1, 2, 3, 4}, Px4{200, 100, 50, 255}, 256, 0, 0x102), (Px4{1, 2, 3, 4}));
}

TEST(BlendModes, ClipRectangleOfTheFullSizeKernel) {
  // The clip is in the rectangle's coordinates: of pixels 4, 5 and 6 only 5 is drawn.
  const uint8_t src[12] = {0, 0, 0, 255, 0, 0, 0, 255, 0, 0, 0, 255};
  std::vector<uint8_t> dst(12, 255);
  // Column 5 lies one pixel into the rectangle, so the middle of the three pixels in memory is the
  // one that turns black.
  RECT r = Rect(4, 0, 7, 1), clip = Rect(5, 0, 6, 1);
  RenderRGB100_32bit(256, &r, dst.data(), src, 12, 12, &clip, 0, 0);
  EXPECT_EQ(dst, (std::vector<uint8_t>{255, 255, 255, 255, 0, 0, 0, 255, 255, 255, 255, 255}));
}

// Uncovered source pixels add neither colour nor weight: a square without any coverage changes
// nothing, and a single opaque pixel counts for a quarter.
TEST(BlendModes, HalfSizeSquares) {
  const uint8_t clear[16] = {9, 9, 9, 0, 9, 9, 9, 0, 9, 9, 9, 0, 9, 9, 9, 0};
  const uint8_t one[16] = {40, 80, 120, 255, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
  RECT r = Rect(0, 0, 2, 2);
  Px4 a{1, 2, 3, 4}, b{255, 255, 255, 255};
  RenderRGB050_32bit(256, &r, a.data(), clear, 4, 8, 0, 0);
  RenderRGB050_32bit(256, &r, b.data(), one, 4, 8, 0, 0);
  EXPECT_EQ(a, (Px4{1, 2, 3, 4}));
  // 65280 >> 10 = 63, so the 40 ends as (40 * 63 + 255 * 192) / 255 = 201.
  const unsigned sa = (256 * 255) >> 10;
  auto mix = [&](unsigned s) { return uint8_t((s * sa + 255 * (255 - sa)) / 255); };
  EXPECT_EQ(b, (Px4{mix(40), mix(80), mix(120), 255}));
}

TEST(Effects, ColourReverseAndMask) {
  uint8_t bit = 0x80;
  RECT r = Rect(0, 0, 1, 1);
  Px4 empty{255, 255, 255, 0}, black{0, 0, 0, 255}, none{0, 0, 0, 255}, masked{10, 20, 30, 255};
  RenderRGB100_Reverse(&r, empty.data(), &bit, 4, 1, 0xFF000000);
  RenderRGB100_Reverse(&r, black.data(), &bit, 4, 1, 128u << 24);
  // The strength is the top byte alone; with 0 there, the set colour bits change nothing.
  RenderRGB100_Reverse(&r, none.data(), &bit, 4, 1, 0x00FFFFFF);
  // The mask lowers the coverage by its strength, 255 - 100 = 155, and keeps the stored colour.
  RenderRGB100_Mask(&r, masked.data(), &bit, 4, 1, 100u << 24);
  EXPECT_EQ(empty, (Px4{0, 0, 0, 255}));
  EXPECT_EQ(black, (Px4{191, 191, 191, 255}));
  EXPECT_EQ(none, (Px4{0, 0, 0, 255}));
  EXPECT_EQ(masked, (Px4{10, 20, 30, 155}));
  // A 050 square with 3 set bits at full strength gives s = 191.
  const uint8_t three[2] = {0xC0, 0x80};
  RECT sq = Rect(0, 0, 2, 2);
  Px4 m{10, 20, 30, 255};
  RenderRGB050_Mask(&sq, m.data(), three, 4, 1, 0xFF000000);
  // A quarter of the square is unmasked, so 255 - 191 = 64 of the coverage is left.
  EXPECT_EQ(m[3], 255 * 64 / 255);
}

// The tables are applied to the plain colour, so a partial pixel is un-composited first. An
// uncovered pixel has no colour to map and is left alone, even with the inverting table.
TEST(Effects, LookupTables) {
  uint8_t id[256], inv[256];
  for (int i = 0; i < 256; ++i) id[i] = uint8_t(i), inv[i] = uint8_t(255 - i);
  _QVLRENDERPARAM param{1, 255, 0, 0, nullptr};
  RECT r = Rect(0, 0, 1, 1);
  uint8_t v = 255;
  // Identity, full write: a half-covered pixel becomes its plain colour at coverage 255.
  Px4 half{200, 200, 200, 128}, empty{1, 2, 3, 0}, opaque{10, 100, 200, 255};
  RenderRGB100_8bit_Lkup(256, &r, half.data(), &v, 4, 1, &param, 0, id, id, id);
  RenderRGB100_8bit_Lkup(256, &r, empty.data(), &v, 4, 1, &param, 0, inv, inv, inv);
  RenderRGB100_8bit_Lkup(256, &r, opaque.data(), &v, 4, 1, &param, 0, inv, inv, inv);
  EXPECT_EQ(half, (Px4{145, 145, 145, 255}));
  EXPECT_EQ(empty, (Px4{1, 2, 3, 0}));
  EXPECT_EQ(opaque, (Px4{245, 155, 55, 255}));
  Px2 g{0, 255};
  RenderGRAY100_8bit_Lkup(256, &r, g.data(), &v, 2, 1, 0, 0, inv, inv, inv);
  EXPECT_EQ(g, (Px2{0, 255}));
}

// The stored bytes are averaged as they are, and a pixel at coverage 128 counts as much as an
// opaque one: blue is (30 + 60 + 90) / 3 = 60. The full mask then writes the mean to all four
// pixels, the uncovered one included.
TEST(Effects, MosaicUnderAFullMask) {
  // Four pixels in one 2 x 2 cell, one uncovered: the three covered average to flat opaque pixels.
  std::vector<uint8_t> dst = {30, 60, 90, 255, 60, 90, 120, 128, 255, 255, 255, 0, 90, 120, 150, 255};
  const uint8_t mask[2] = {0xC0, 0xC0};
  RECT r = Rect(0, 0, 2, 2);
  RenderRGB100_Mosaic(&r, dst.data(), mask, 8, 1, 2, 0, 0);
  for (int i = 0; i < 4; ++i)
    EXPECT_EQ((Px4{dst[4 * i], dst[4 * i + 1], dst[4 * i + 2], dst[4 * i + 3]}), (Px4{60, 90, 120, 255}));
  // An empty cell is untouched.
  std::vector<uint8_t> blank(16, 0);
  RenderRGB100_Mosaic(&r, blank.data(), mask, 8, 1, 2, 0, 0);
  EXPECT_EQ(blank, std::vector<uint8_t>(16, 0));
}

TEST(Conversions, OneTwoAndEightBit) {
  RECT one = Rect(0, 0, 1, 1), two = Rect(0, 0, 2, 1);
  uint8_t bits = 0;
  const uint8_t v126 = 126, v127 = 127;
  // Dark sets the bit: 126 does, 127 no longer does.
  Render100_8bit_To1bit(&one, 0, &bits, &v126, 1, 1);
  EXPECT_EQ(bits, 0x80);
  bits = 0;
  Render100_8bit_To1bit(&one, 0, &bits, &v127, 1, 1);
  EXPECT_EQ(bits, 0);
  // 2 to 2: pixels 2 and 3 of the destination stay; 0 and 1 take the source (1 becomes 3, 2 stays 2).
  const uint8_t src22 = 0x6E;  // 1 2 3 2
  uint8_t dst22 = 0xB4;        // 2 3 1 0
  RECT four = Rect(0, 0, 4, 1);
  // Traced by position: 0 and 1 hold the values 2 and 3 and stay, position 2 held 1 and takes the
  // source's 3, position 3 held 0 and takes the 2.
  Render100_2bit_To2bit(&four, 0, &dst22, &src22, 1, 1);
  EXPECT_EQ(dst22, 0xBE);  // 2 3 3 2
  // 2 to 1: a white pixel next to a black one clears and sets.
  const uint8_t wb = 0xB0;  // 2 3 0 0
  uint8_t b1 = 0x80;
  // Value 2 is white and clears the bit that was set; value 3 is black and sets the next one, so
  // 0x80 becomes 0x40.
  Render100_2bit_To1bit(&two, 0, &b1, &wb, 1, 1);
  EXPECT_EQ(b1, 0x40);
  // 8 to 2 with dstX + left = 5 starts in pair 1.
  uint8_t pairs[2] = {0, 0};
  RECT at1 = Rect(1, 0, 2, 1);
  // The pointer already names the byte for pixel 4, and 5 mod 4 = 1 picks the second pair in it;
  // the dark 126 becomes 3, hence 0x30.
  Render100_8bit_To2bit(&at1, 4, pairs + 1, &v126, 1, 1);
  EXPECT_EQ(pairs[1], 0x30);
  uint8_t sum = 200;
  const uint8_t add = 100;
  Render100_8bit_To8bit(&one, &sum, &add, 1, 1);
  // 200 + 100 stops at 255 instead of wrapping to 44.
  EXPECT_EQ(sum, 255);
}

// 8 of 16 bits are worth 127. Rendering keeps the larger of old and new, so 10 becomes 127 and 200
// stays; erasing subtracts, so 200 becomes 73.
TEST(Conversions, QuarterSizeIntoEightBit) {
  const uint8_t src[4] = {0xF0, 0xF0, 0x00, 0x00};  // 8 of 16 set
  RECT r = Rect(0, 0, 4, 4);
  uint8_t a = 10, b = 200, c = 200;
  Render8Bit025_1bit(256, &r, &a, src, 1, 1);
  Render8Bit025_1bit(256, &r, &b, src, 1, 1);
  Erase8Bit025_1bit(256, &r, &c, src, 1, 1);
  EXPECT_EQ(a, 127);
  EXPECT_EQ(b, 200);
  EXPECT_EQ(c, 73);
}

TEST(CopyAndMerge, SixteenBit) {
  RECT r = Rect(0, 0, 1, 1);
  Px2 untouched{0, 77}, opaque{255, 200};
  const Px2 src{100, 55};
  // A destination pixel without coverage stays as it is, whatever the source holds.
  Merge100_16bit(&r, untouched.data(), src.data(), 2);
  Merge100_16bit(&r, opaque.data(), src.data(), 2);
  EXPECT_EQ(untouched, (Px2{0, 77}));
  EXPECT_EQ(opaque, (Px2{100, 0}));
  // Starts at a value that is not expected, so a call that writes nothing would fail.
  Px2 out{1, 1};
  const Px2 a{255, 10}, b{255, 20};
  MergeCopy100_16bit(&r, out.data(), a.data(), b.data(), 2);
  EXPECT_EQ(out, (Px2{255, 255}));
}

TEST(CopyAndMerge, ThirtyTwoBit) {
  std::vector<uint8_t> src(64), a(64, 0), b(64, 0);
  for (size_t i = 0; i < src.size(); ++i) src[i] = uint8_t(i * 7);
  // Four pixels fill the 16-byte stride, so the rows are contiguous; three pixels leave a gap that
  // the copy must not touch.
  RECT whole = Rect(0, 0, 4, 4), part = Rect(0, 0, 3, 4);
  Copy100_32bit(&whole, a.data(), src.data(), 16);  // one piece
  Copy100_32bit(&part, b.data(), src.data(), 16);   // row by row
  EXPECT_EQ(a, src);
  for (int y = 0; y < 4; ++y) {
    EXPECT_EQ(std::memcmp(b.data() + 16 * y, src.data() + 16 * y, 12), 0);
    // Byte 12 begins the fourth pixel. The source is non-zero there in all four rows, so a copy
    // that runs too far is seen.
    EXPECT_EQ(b[size_t(16 * y + 12)], 0);
  }
  RECT r = Rect(0, 0, 1, 1);
  Px4 d{10, 20, 30, 77};
  const Px4 white{255, 255, 255, 255}, opaque{1, 2, 3, 255}, clear{40, 50, 60, 0};
  // An opaque white source is neutral: the destination keeps its colour and its coverage of 77.
  Merge100_32bit(&r, d.data(), white.data(), 4);
  EXPECT_EQ(d, (Px4{10, 20, 30, 77}));
  Px4 out{};
  MergeCopy100_32bit(&r, out.data(), opaque.data(), clear.data(), 4);
  EXPECT_EQ(out, clear);
}

}  // namespace
