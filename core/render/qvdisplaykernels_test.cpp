// Every display kernel against the per-pixel reference, on fixed-seed random 256 x 256 blocks, dense and
// sparse and in long runs, at every zoom, in plain and keep-coverage mode.
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "core/render/qvdisplaykernels.h"
#include "core/render/qvkernel_p.h"
#include "core/render/testsupport/kernelcall.h"

using kref::Extra;
using kref::Geo;
using kref::Kind;

namespace {

// The margin lies on each of the four sides and is compared along with the block, so a stray write
// just outside the rectangle is seen as well. At 64 pixels it is far wider than the mosaic cells
// of 8 and 5 used below.
constexpr int kSide = 256, kMargin = 64;

struct Block {
  int bpp, stride;
  std::vector<uint8_t> bytes;
  // Pixel (0, 0) of the block inside its margins. In colour the stride is 384 * 4 = 1536, so the
  // origin lies at 64 * 1536 + 64 * 4 = 98560 bytes.
  uint8_t *Origin() { return bytes.data() + kMargin * stride + kMargin * bpp; }
};

// A display block with margins (the mosaic reads whole cells round the rectangle); a third of the pixels
// uncovered, a third opaque, the rest partly covered.
Block MakeDisplay(bool gray, std::mt19937 &rng) {
  Block b;
  b.bpp = gray ? 2 : 4;
  b.stride = (kSide + 2 * kMargin) * b.bpp;
  b.bytes.resize(size_t(b.stride) * (kSide + 2 * kMargin));
  for (size_t i = 0; i < b.bytes.size(); i += size_t(b.bpp)) {
    // Both ends, 0 and 255, get a third each because a uniform byte would hit them too rarely; the
    // last third draws from 1 to 254 and so cannot fall on either end.
    unsigned k = rng() % 3, cov = k == 0 ? 0 : k == 1 ? 255 : 1 + rng() % 254;
    // Uncovered pixels keep random colour bytes, so a kernel that lets the colour of a clear pixel
    // leak into its result differs from the reference.
    for (int c = 0; c < b.bpp; ++c) b.bytes[i + size_t(c)] = uint8_t(rng());
    // Coverage goes in last, over the random byte: it is byte 0 of a two-byte gray pixel and byte
    // 3 of a four-byte colour pixel.
    b.bytes[i + (gray ? 0 : 3)] = uint8_t(cov);
  }
  return b;
}

// The position in this list is the density number a failure message prints, from 0 for dense to 5
// for clear.
enum class Density { kDense, kSparse, kRuns, kPatches, kSet, kClear };

// Source rows of any depth, a little wider and taller than a block; sparse sources are mostly zero, runs
// are long stretches of clear and of set bytes with a stray byte here and there, as line art and masks;
// patches are squares of one byte value each, as filled shapes, again with strays; set and clear sources
// are wholly so.
std::vector<uint8_t> MakeSource(int bits, Density density, std::mt19937 &rng, int &stride) {
  // Rows are rounded up to whole bytes only, without padding to four: 272 pixels take 34 bytes at
  // 1 bit and 816 at 24 bits.
  stride = ((kSide + 16) * bits + 7) / 8;
  std::vector<uint8_t> s(size_t(stride) * (kSide + 16));
  const bool sparse = density == Density::kSparse;
  if (density == Density::kSet || density == Density::kClear) {
    std::fill(s.begin(), s.end(), density == Density::kSet ? 0xFF : 0);
    return s;
  }
  if (density == Density::kPatches) {
    // A patch is 40 bytes by 40 rows whatever the depth, so 10 pixels wide at 32 bits, while at 1
    // bit a single patch spans the whole 34-byte row. The width has to stay a multiple of four, or
    // a 32-bit pixel could straddle two patches.
    constexpr int kPatch = 40;
    const int rows = kSide + 16;
    // A 32-bit patch is of one pixel, opaque half the time.
    std::vector<uint32_t> value(size_t((stride / kPatch + 1) * (rows / kPatch + 1)));
    // Below 32 bits the multiplication repeats one byte, 0x5A giving 0x5A5A5A5A, so the byte
    // picked by x % 4 further down makes no difference; at 32 bits the four bytes differ and x % 4
    // puts each in its place in the pixel.
    for (auto &v : value) v = bits == 32 ? rng() | (rng() % 2 ? 0xFF000000u : 0u) : 0x01010101u * (rng() & 0xFF);
    for (int y = 0; y < rows; ++y)
      for (int x = 0; x < stride; ++x) {
        const uint32_t v = value[size_t((y / kPatch) * (stride / kPatch + 1) + x / kPatch)];
        // About one byte in 500 is a stray, which breaks up stretches that a kernel might treat as
        // uniform.
        s[size_t(y * stride + x)] = rng() % 500 ? uint8_t(v >> (8 * (x % 4))) : uint8_t(rng());
      }
    return s;
  }
  if (density == Density::kRuns) {
    for (size_t i = 0; i < s.size();) {
      const uint8_t fill = rng() % 2 ? 0xFF : 0;
      // A run has 1 to 40 bytes, each with a chance of 1 in 25 of being a stray. The test on i
      // cuts the last run off at the end of the buffer.
      for (size_t n = 1 + rng() % 40; n-- && i < s.size(); ++i) s[i] = rng() % 25 ? fill : uint8_t(rng());
    }
    return s;
  }
  for (auto &v : s) v = (sparse && rng() % 10 != 0) ? 0 : uint8_t(rng());
  // Every seventh byte is overwritten, with 1 and 255 in turn: offset 0 gets 1, offset 7 gets 255,
  // offset 14 gets 1.
  if (bits == 8 && !sparse)  // the extremes matter to thresholds and dither
    for (size_t i = 0; i < s.size(); i += 7) s[i] = (i / 7) % 2 ? 255 : 1;
  return s;
}

// Gives 13 cases: two at zoom 0 with differing m, one at zoom 1, and two for each of the zooms 2,
// 4, 8, 16 and 32. Rectangles are left, top, right, bottom with the far edges outside, so {5, 3,
// 205, 193} is 200 by 190.
std::vector<Geo> Geometries() {
  std::vector<Geo> g;
  g.push_back({0, 2, {5, 3, 205, 193}, 5});
  g.push_back({0, 4, {5, 6, 255, 256}, 3});
  g.push_back({1, 0, {1, 2, 256, 253}, 0});  // 255 wide: every step of the vector rows
  for (int z = 2; z <= 32; z *= 2) {
    g.push_back({z, 0, {0, 0, kSide, kSide}, 0});
    // The second rectangle of a zoom is the awkward one: 251 rows are a multiple of none of the
    // zooms and 250 columns only of 2, and at zooms 2 and 4 it starts away from the left edge.
    int left = z <= 4 ? 4 : 0;
    g.push_back({z, 0, {left, 0, left + 250, 251}, 0});
  }
  return g;
}

// The density and the variant appear as numbers: the place in the enumeration, and the place in
// the list of the failing test counted from 0.
std::string Describe(const Geo &g, bool keep, int density, int op, int variant) {
  return "zoom " + std::to_string(g.zoom) + " m " + std::to_string(g.m) + " left " + std::to_string(g.r.left) +
         " keep " + std::to_string(keep) + " density " + std::to_string(density) + " opacity " + std::to_string(op) +
         " variant " + std::to_string(variant);
}

// One setting to run over all geometries. Any pointers inside extra are borrowed, so the tables
// and parameters they name must live until Compare returns.
struct Variant {
  int opacity;
  Extra extra;
};

// Runs kernel and reference over every geometry, mode and density; reports the first differing byte.
void Compare(Kind kind, bool gray, int srcBits, const std::vector<Variant> &variants) {
  // Kind and gray together give each pairing a seed of its own, and the same one on every run, so
  // a reported failure can be repeated alone.
  std::mt19937 rng(1234 + int(kind) * 2 + gray);
  for (const Density density :
       {Density::kDense, Density::kSparse, Density::kRuns, Density::kPatches, Density::kSet, Density::kClear}) {
    int ss;
    std::vector<uint8_t> src = MakeSource(srcBits, density, rng, ss);
    // The generator runs on from one density to the next, so each gets a fresh display too. The
    // two copies are made here once and only refilled later, which saves an allocation in every
    // case.
    Block display = MakeDisplay(gray, rng), a = display, b = display;
    for (const Geo &g : Geometries())
      for (bool keep : {false, true})
        for (size_t v = 0; v < variants.size(); ++v) {
          // Each case starts again from the untouched display. Kernels blend into what is already
          // there, so without this a result would depend on the cases run before it.
          std::memcpy(a.bytes.data(), display.bytes.data(), display.bytes.size());
          std::memcpy(b.bytes.data(), display.bytes.data(), display.bytes.size());
          kref::CallKernel(kind, gray, g, variants[v].opacity, a.Origin(), a.stride, src.data(), ss, variants[v].extra,
                           keep);
          kref::Render(kind, gray, g, variants[v].opacity, b.Origin(), b.stride, src.data(), ss, variants[v].extra,
                       keep);
          // The whole buffers are compared, margins included, and not just the rectangle of the
          // geometry.
          if (a.bytes != b.bytes) {
            size_t i = 0;
            while (a.bytes[i] == b.bytes[i]) ++i;
            // The position is counted from the block's origin. In colour, a first difference at
            // byte 101645 leaves 3085 after the origin's 98560, which is row 2, pixel 3, byte 1.
            size_t off = i - size_t(kMargin * a.stride + kMargin * a.bpp);
            ADD_FAILURE() << Describe(g, keep, int(density), variants[v].opacity, int(v)) << ": pixel ("
                          << (off % size_t(a.stride)) / size_t(a.bpp) << ", " << off / size_t(a.stride) << ") byte "
                          << off % size_t(a.bpp) << " kernel " << int(a.bytes[i]) << " reference " << int(b.bytes[i])
                          << " was " << int(display.bytes[i]);
            // The first difference ends the whole comparison, since one wrong kernel would
            // otherwise report nearly every case that follows.
            return;
          }
        }
  }
}

Extra Colours(uint32_t c1, uint32_t c2 = 0) {
  Extra x;
  x.color1 = c1;
  x.color2 = c2;
  return x;
}

// The parameter is true for gray displays and false for colour ones.
class Families : public ::testing::TestWithParam<bool> {};

TEST(CellMean, EveryCellSumOfEveryCountDividesExactly) {
  int wrong = 0;
  // The counts go up to 1024, which is 32 x 32, the square of the largest zoom tried here, and the
  // sums up to n * 255, the most that n bytes can add up to. With some 134 million pairs, a plain
  // comparison replaces a test macro in the loop, and only the first four errors are printed while
  // all are counted.
  for (unsigned n = 1; n <= 1024; ++n)
    for (unsigned sum = 0; sum <= n * 255; ++sum)
      if (qvk::CellMean(sum, n) != sum / n && ++wrong < 5) ADD_FAILURE() << sum << " / " << n;
  EXPECT_EQ(wrong, 0);
}

TEST_P(Families, OneBit) {
  Compare(
      Kind::k1bit, GetParam(), 1,
      {{256, Colours(0xFF3070C0)}, {200, Colours(0xFF3070C0)}, {256, Colours(0x00102030)}, {200, Colours(0x00102030)}});
}

// The top byte is zero in neither colour, then in the second, then in the first, and in neither
// again at a lower opacity.
TEST_P(Families, TwoBit) {
  Compare(Kind::k2bit, GetParam(), 2,
          {{256, Colours(0xFF000000, 0xFFFFFFFF)},
           {256, Colours(0xFF203040, 0x00C0C0C0)},
           {256, Colours(0x00203040, 0xFFC0B0A0)},
           {180, Colours(0xFF102030, 0xFFC0B0A0)}});
}

TEST_P(Families, EightBit) {
  std::vector<Variant> v{{256, Colours(0xFF3070C0)}, {150, Colours(0x00102030)}};
  static uint32_t entries[256];
  std::mt19937 rng(7);
  for (auto &e : entries) e = rng();
  // The other entries are random, so these two make sure that a top byte of 00 and one of FF both
  // occur in the table.
  entries[0] = 0x00FFFFFF;
  entries[1] = 0xFF102030;
  static _QVCLUT lut{0, 256, entries};
  static _QVLRENDERPARAM single{1, 255, 0xFF3070C0, 0, &lut}, table{2, 255, 0, 0, &lut}, table2{2, 120, 0, 0, &lut};
  // Only colour displays take the parameter blocks; gray keeps the two plain colours set above.
  // The last variant lowers both the value in the block, to 120, and the opacity, to 121, so that
  // both act at once.
  if (!GetParam()) {
    v = {{256, Extra{}}, {150, Extra{}}, {256, Extra{}}, {121, Extra{}}};
    v[0].extra.param = &single;
    v[1].extra.param = &single;
    v[2].extra.param = &table;
    v[3].extra.param = &table2;
  }
  Compare(Kind::k8bit, GetParam(), 8, v);
}

TEST_P(Families, Threshold) {
  Extra a = Colours(0xFF3070C0), b = a;
  b.threshold = 40;
  Compare(Kind::kThreshold, GetParam(), 8, {{256, a}, {1, a}, {200, b}, {255, b}});
}

TEST_P(Families, Dither) {
  Extra a = Colours(0xFF3070C0);
  Compare(Kind::kDither, GetParam(), 8, {{256, a}, {1, a}, {130, a}});
}

TEST_P(Families, SixteenBit) {
  static uint32_t ramp[256];
  // The three low bytes run differently: entry 0 is 0xFF0000FF and entry 255 is 0xFFFF7F00.
  // Swapped channels or a reversed index therefore change the result.
  for (int i = 0; i < 256; ++i) ramp[i] = 0xFF000000u | uint32_t(255 - i) | uint32_t(i / 2) << 8 | uint32_t(i) << 16;
  Extra plain, ramped;
  ramped.ramp = ramp;
  Compare(Kind::k16bit, GetParam(), 16, {{256, plain}, {140, plain}, {256, ramped}});
}

TEST_P(Families, TwentyFourBit) { Compare(Kind::k24bit, GetParam(), 24, {{256, Extra{}}, {128, Extra{}}}); }

TEST_P(Families, ThirtyTwoBit) {
  // Gray runs without blend modes, so it has two variants, while colour has eight modes at two
  // opacities each, 16 in all.
  if (GetParam()) {
    Compare(Kind::k32bit, true, 32, {{256, Extra{}}, {100, Extra{}}});
    return;
  }
  std::vector<Variant> v;
  for (int mode : {0, 0x101, 0x203, 0x204, 0x301, 0x302, 0x303, 0x102}) {
    Extra x;
    x.blendMode = mode;
    v.push_back({256, x});
    v.push_back({170, x});
  }
  Compare(Kind::k32bit, false, 32, v);
}

TEST_P(Families, Lookup) {
  static uint8_t t[3][256];
  std::mt19937 rng(11);
  for (auto &row : t)
    for (auto &e : row) e = uint8_t(rng());
  static uint32_t entries[256];
  for (auto &e : entries) e = rng();
  entries[0] = 0x00FFFFFF;
  static _QVCLUT lut{0, 256, entries};
  static _QVLRENDERPARAM single{1, 255, 0, 0, &lut}, table{2, 255, 0, 0, &lut};
  Extra a;
  for (int i = 0; i < 3; ++i) a.tables[i] = t[i];
  a.param = &single;
  Extra b = a;
  b.param = &table;
  std::vector<Variant> v{{256, a}, {90, a}};
  // The table parameter is tried on colour displays only; gray stops at the single one.
  if (!GetParam()) v.push_back({256, b});
  Compare(Kind::kLookup, GetParam(), 8, v);
}

TEST_P(Families, ReverseAndMask) {
  for (Kind k : {Kind::kReverse, Kind::kMask}) {
    std::vector<Variant> v;
    for (uint32_t e : {255u, 128u, 7u, 0u}) {
      Extra x;
      // The strength sits in the top byte above a fixed lower part, so 128 gives 0x80123456.
      x.strength = e << 24 | 0x123456;
      v.push_back({256, x});
    }
    Compare(k, GetParam(), 1, v);
  }
}

TEST_P(Families, Mosaic) {
  Extra a, b;
  // The phases stay below the cell size; 4 is the largest a cell of 5 can have, and 0 puts a
  // boundary on the grid itself.
  a.cell = 8, a.phaseX = 3, a.phaseY = 5;
  b.cell = 5, b.phaseX = 4, b.phaseY = 0;
  Compare(Kind::kMosaic, GetParam(), 1, {{256, a}, {256, b}});
}

// The suffix makes names such as Display/Families.OneBit/Gray, so either half can be picked with a
// filter. CellMean takes no parameter and runs once.
INSTANTIATE_TEST_SUITE_P(Display, Families, ::testing::Values(true, false),
                         [](const auto &info) { return info.param ? "Gray" : "Colour"; });

}  // namespace
