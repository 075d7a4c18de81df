/*
 * Runs the conversion on small in-memory images and compares the target's raw densities with
 * expected ones. Most tests go through Conversion, which owns a layout record and two images: a
 * test fills the source, sets fields of the record, calls Run and then reads the target. The
 * hysteresis test skips the images and feeds hand-made planes to the static stages. Line drawings
 * of a synthetic photo are pinned by hash, so a change in any output pixel is meant to show up
 * there.
 */
#include "app/filters/filter2dlt.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "common/thread/ucprogressbar.h"
#include "core/layers/qvlayoutinfo.h"
#include "core/render/testsupport/rendertestimage.h"

namespace filter2dlt_test {
namespace {

using rendertest::Image;
using rendertest::MakeImage;
using rendertest::Raw;
using rendertest::SetRaw;

// The order of the members matters: info refers into holder and f holds references into info, so
// each has to be built after the one before it.
struct Conversion {
  QV2DLTLayerInfo holder;
  _IMPORT2DLTINFO &info = holder.Info();
  C2DLTFields f{info};
  Image source, target;

  Conversion(int width, int height, int bits = 8) {
    source = MakeImage(bits, width, height, 600);
    target = MakeImage(bits, width, height, 600);
    f.sourceImage = source.get();
  }
  // The record holds only a raw pointer to the image that source owns. Members are destroyed in
  // reverse order, source before holder, so the pointer is cleared first and the record is never
  // left with a dangling one.
  ~Conversion() { f.sourceImage = nullptr; }
  int Run() {
    CFilter2DLT filter;
    return filter.Execute(info, nullptr, target.get());
  }
  // The parameter f hides the member f here, so f(x, y) calls the density function and not the
  // field table.
  void Fill(uint32_t (*f)(int, int)) {
    for (int y = 0; y < source->GetHeight(); ++y)
      for (int x = 0; x < source->GetWidth(); ++x) SetRaw(source.get(), x, y, f(x, y));
  }
};

// The range is half open: to itself is not read, which is why callers holding an inclusive last
// density pass it plus one.
std::vector<int> Row(UCVOffscreen *image, int y, int from, int to) {
  std::vector<int> out;
  for (int x = from; x < to; ++x) out.push_back(static_cast<int>(Raw(image, x, y)));
  return out;
}

TEST(CFilter2DLT, TheFieldTableReadsTheRecordsDefaults) {
  QV2DLTLayerInfo holder;
  C2DLTFields f(holder.Info());
  EXPECT_EQ(f.smoothLines, 1);
  EXPECT_EQ(f.toneCount, 3);
  EXPECT_EQ((std::vector<int>{f.tonePercent[0], f.tonePercent[1], f.tonePercent[2]}), (std::vector<int>{30, 50, 70}));
  EXPECT_EQ(f.toneBorderCount, 3);
  EXPECT_EQ((std::vector<int>{f.toneBorder[0], f.toneBorder[1], f.toneBorder[2]}), (std::vector<int>{64, 128, 192}));
  EXPECT_EQ(f.grayStepCount, 0);
  EXPECT_EQ(f.blackFill, 1);
  EXPECT_EQ(f.blackLevel, 41);
  EXPECT_EQ(f.lineMethod, 1);
  EXPECT_EQ(f.maskThreshold, 91);
  for (int32_t *m : f.useMask) EXPECT_EQ(*m, 1);
  EXPECT_EQ(f.gapLength, 0);
  // The record keeps the ratios as 8.0 and 6.0, while the hysteresis test passes 0.8 and 0.6 for
  // the defaults, so the two scales differ by a factor of ten.
  EXPECT_EQ(f.edgeLowRatio, 8.0);
  EXPECT_EQ(f.edgeHighRatio, 6.0);
  EXPECT_EQ(f.edgeBlurRadius, 2.0);
  EXPECT_EQ(f.convertMode, 4u);
  EXPECT_EQ(f.edgeSkipEmpty, 0);
  EXPECT_EQ(f.preposterize, 0);
  EXPECT_EQ(f.preposterizeLevels, 2);
}

// In an image 256 wide each density occurs once per row, at the column of the same number, so an
// output row reads directly as the table from input to output density.
uint32_t densityAlongX(int x, int) { return static_cast<uint32_t>(x); }

TEST(CFilter2DLT, ModesAndListsThatDrawNothing) {
  struct Case {
    const char *name;
    uint32_t mode;
    int borders, steps;
  } cases[] = {
      {"mode 5", 5, 3, 0},          {"a negative mode", static_cast<uint32_t>(-1), 3, 0},
      {"mode 4 without borders", 4, 0, 0}, {"mode 4 with a negative count", 4, -3, 0},
      {"mode 1 without steps", 1, 3, 0},   {"mode 3 without steps", 3, 3, 0},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    Conversion k(256, 2);
    k.Fill(densityAlongX);
    // A marker pixel: if it is still 77 after the run, the refused mode neither drew on the target
    // nor cleared it.
    SetRaw(k.target.get(), 5, 1, 77);
    k.f.convertMode = c.mode;
    k.f.toneBorderCount = c.borders;
    k.f.grayStepCount = c.steps;
    EXPECT_EQ(k.Run(), 0);
    EXPECT_EQ(Raw(k.target.get(), 5, 1), 77u);
  }
  // An empty source: the line modes still leave a cleared target.
  Conversion empty(40, 4);
  // Here the same marker has to vanish. A result of 0 therefore does not promise an untouched
  // target in the line modes.
  SetRaw(empty.target.get(), 5, 1, 77);
  empty.f.convertMode = 0;
  EXPECT_EQ(empty.Run(), 0);
  EXPECT_EQ(Raw(empty.target.get(), 5, 1), 0u);
}

// With the default lists the expected outputs 178, 127 and 76 are 70, 50 and 30 percent of 255,
// rounded down. Densities below the first border, 0 to 63, become white.
TEST(CFilter2DLT, ToneLevelsAndGreySteps) {
  struct Case {
    const char *name;
    uint32_t mode;
    // Steps are brightnesses, so step 100 cuts at density 255 - 100 = 155 and step 200 at 55. Each
    // range takes the middle of its bounds: (55 + 155) / 2 = 105 and (155 + 255) / 2 = 205. Step
    // 155 cuts at density 100, inside the level 64 to 127; its lower part holds 100 - 63 = 37 of
    // 64 densities and gets 178 * 37 / 64 = 102.
    std::vector<int> steps;
    // The cut uses the record's default black level of 41: 255 - 41 = 214 is the last density that
    // keeps its tone, and 215 and above become 255.
    int blackFill;
    // (first density, last density, output) runs over 0..255.
    std::vector<std::vector<int>> runs;
  } cases[] = {
      {"default levels, black cut", 4, {}, 1, {{0, 63, 0}, {64, 127, 178}, {128, 191, 127}, {192, 214, 76}, {215, 255, 255}}},
      {"default levels", 4, {}, 0, {{0, 63, 0}, {64, 127, 178}, {128, 191, 127}, {192, 255, 76}}},
      {"grey steps 100 and 200", 1, {100, 200}, 0, {{0, 55, 0}, {56, 155, 105}, {156, 255, 205}}},
      {"grey steps, black cut", 3, {100, 200}, 1, {{0, 55, 0}, {56, 155, 105}, {156, 214, 205}, {215, 255, 255}}},
      // A grey step inside a level splits it; the part below the step is scaled by its share.
      {"levels with a grey step at brightness 155", 4, {155}, 0,
       {{0, 63, 0}, {64, 100, 178 * 37 / 64}, {101, 127, 178}, {128, 191, 127}, {192, 255, 76}}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    Conversion k(256, 3);
    k.Fill(densityAlongX);
    k.f.convertMode = c.mode;
    k.f.blackFill = c.blackFill;
    k.f.grayStepCount = static_cast<int32_t>(c.steps.size());
    for (size_t i = 0; i < c.steps.size(); ++i) k.f.grayStep[i] = c.steps[i];
    ASSERT_EQ(k.Run(), 1);
    for (const auto &run : c.runs)
      EXPECT_EQ(Row(k.target.get(), 1, run[0], run[1] + 1), std::vector<int>(size_t(run[1] - run[0] + 1), run[2]))
          << run[0] << ".." << run[1];
    // The source is read, never written.
    EXPECT_EQ(Raw(k.source.get(), 200, 1), 200u);
  }
}

TEST(CFilter2DLT, TransparentPixelsBecomeTransparentWhiteInAColourTarget) {
  Conversion k(8, 2, 32);
  SetRaw(k.source.get(), 1, 0, 0xFF000000);  // opaque black: density 255
  SetRaw(k.source.get(), 2, 0, 0x00000000);  // transparent black
  SetRaw(k.source.get(), 3, 0, 0xFFFFFFFF);  // opaque white: density 0
  ASSERT_EQ(k.Run(), 1);
  EXPECT_EQ(Raw(k.target.get(), 1, 0), 0xFF000000u);
  // The colour under zero alpha is black in the source, yet it must not count as density 255; the
  // result is white with alpha still 0.
  EXPECT_EQ(Raw(k.target.get(), 2, 0), 0x00FFFFFFu);
  EXPECT_EQ(Raw(k.target.get(), 3, 0), 0xFFFFFFFFu);
}

TEST(CFilter2DLT, ListCountsOutsideTheTablesStayWithinThem) {
  // Counts of 256 and more are taken as 255; the level table keeps its 256 entries.
  for (int count : {255, 256, 10000}) {
    SCOPED_TRACE(count);
    Conversion k(256, 2);
    k.Fill(densityAlongX);
    k.f.toneBorderCount = count;
    k.f.grayStepCount = count;
    // All 256 entries are filled whatever the count, so the larger counts change only the number
    // the filter is told, not the data.
    for (int i = 0; i < 256; ++i) {
      k.f.toneBorder[i] = i;
      k.f.tonePercent[i] = 50;
      k.f.grayStep[i] = i;
    }
    EXPECT_EQ(k.Run(), 1);
    // The table is built after Run because BuildLevelTable works from the lists as the conversion
    // has rewritten them.
    ToneLevelRange table[CFilter2DLT::kLevelTableSize];
    EXPECT_LE(CFilter2DLT::BuildLevelTable(k.info, table), CFilter2DLT::kLevelTableSize);
  }
}

// A synthetic photo: flat light paper, a dark disc, a grey band and a thin dark line, across block edges.
uint32_t photo(int x, int y) {
  // Later tests override earlier ones, so the thin line stays visible where it crosses the disc.
  // It covers five pixels in each row it meets, those with x - 2y + 40 from -2 to 2.
  int d = 20;
  if (std::hypot(x - 150.0, y - 140.0) < 70) d = 200;
  if (y > 230 && y < 260) d = 120;
  if (std::abs(x - 2 * y + 40) < 3) d = 250;
  return static_cast<uint32_t>(d);
}

// Keeps the low byte of each pixel, row by row, which is the whole density only for 8-bit images.
// The size is not part of the string.
std::string Picture(UCVOffscreen *image) {
  std::string s;
  for (int y = 0; y < image->GetHeight(); ++y)
    for (int x = 0; x < image->GetWidth(); ++x) s += static_cast<char>(Raw(image, x, y));
  return s;
}

uint64_t Hash(const std::string &s) {
  uint64_t h = 1469598103934665603ull;
  // Going through unsigned char matters: with a signed char, density 255 would be sign-extended
  // and flip the upper bits of h too. The goldens depend on both constants and on the byte order.
  for (unsigned char c : s) h = (h ^ c) * 1099511628211ull;
  return h;
}

// Writes the picture for viewing only when the environment variable is set, and gives up silently
// if the file can't be opened. Values are inverted because 0 is black in a PGM but white as a
// density.
void Keep(const std::string &name, UCVOffscreen *image) {
  const char *dir = std::getenv("QV_GOLDEN_DIR");
  if (!dir) return;
  FILE *f = std::fopen((std::string(dir) + "/" + name + ".pgm").c_str(), "wb");
  if (!f) return;
  std::fprintf(f, "P5\n%d %d\n255\n", image->GetWidth(), image->GetHeight());
  for (char c : Picture(image)) std::fputc(255 - static_cast<unsigned char>(c), f);
  std::fclose(f);
}

TEST(CFilter2DLT, LinesOfASyntheticPhotoAgainstGoldens) {
  struct Case {
    const char *name;
    int lineMethod, smooth, blackFill;
    uint64_t hash;
  } cases[] = {
      {"masks", 1, 1, 1, 0xde6dc7817fb87c4eull},
      {"masks_plain", 1, 0, 0, 0xc8b987181c98850dull},
      {"edges", 0, 1, 1, 0x75ffe7d5ac04ac0aull},
      {"edges_plain", 0, 0, 0, 0xae486b6fd39aa075ull},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    Conversion k(300, 280);
    k.Fill(photo);
    k.f.convertMode = 0;
    k.f.lineMethod = c.lineMethod;
    k.f.smoothLines = c.smooth;
    k.f.blackFill = c.blackFill;
    ASSERT_EQ(k.Run(), 1);
    // Saved before the hash is compared, so a mismatch still leaves a picture to look at.
    Keep(std::string("2dlt_") + c.name, k.target.get());
    const std::string p = Picture(k.target.get());
    EXPECT_EQ(Hash(p), c.hash) << std::hex << "0x" << Hash(p);
    // Lines are black on white.
    for (char v : p) ASSERT_TRUE(static_cast<unsigned char>(v) == 0 || static_cast<unsigned char>(v) == 255);
  }
}

TEST(CFilter2DLT, SmallAndThinExtents) {
  {
    // Below 4 x 4 the edge detector finds nothing.
    Conversion k(3, 3);
    SetRaw(k.source.get(), 0, 0, 255), SetRaw(k.source.get(), 0, 1, 255), SetRaw(k.source.get(), 0, 2, 255);
    k.f.convertMode = 0, k.f.lineMethod = 0, k.f.blackFill = 0;
    // The result is 1 although nothing is drawn: the source has ink, so the pass ran and merely
    // found no edges.
    ASSERT_EQ(k.Run(), 1);
    EXPECT_EQ(Picture(k.target.get()), std::string(9, '\0'));
  }
  for (int method : {0, 1}) {
    // A one-pixel-wide dark column: its replicated border gives no mask response, the black area keeps it.
    SCOPED_TRACE(method);
    Conversion k(20, 40);
    // Density 240 lies above 214, the last density the default black level leaves out, so the
    // column belongs to the black area whichever line method runs.
    for (int y = 5; y < 30; ++y) SetRaw(k.source.get(), 7, y, 240);
    k.f.convertMode = 2;
    k.f.lineMethod = method;
    ASSERT_EQ(k.Run(), 1);
    EXPECT_EQ(Raw(k.target.get(), 7, 10), 255u);
    EXPECT_EQ(Raw(k.target.get(), 6, 10), 0u);
    EXPECT_EQ(Raw(k.target.get(), 7, 31), 0u);
  }
}

// The progress callbacks are plain functions with no context argument, so their counts live in
// globals and have to be reset before each run.
int g_steps = 0, g_total = 0;
int countBar(int total, const char *) { return g_total = total, 1; }
void countStep() { ++g_steps; }
void noPos(int) {}
void noEnd() {}

TEST(CFilter2DLT, EveryStepIsCountedDisabledMasksIncluded) {
  UCProgressBarRecover bars(countBar, noPos, countStep, noEnd);
  struct Case {
    int method, masks;
  } cases[] = {{1, 1}, {1, 0}, {0, 1}};
  for (const Case &c : cases) {
    Conversion k(40, 30);
    k.Fill(photo);
    k.f.convertMode = 0;
    k.f.lineMethod = c.method;
    for (int32_t *m : k.f.useMask) *m = c.masks;
    // The photo's thin line has density 250 and crosses this small image, so with black areas on,
    // the picture would not be empty when all masks are off.
    k.f.blackFill = 0;
    g_steps = g_total = 0;
    ASSERT_EQ(k.Run(), 1);
    EXPECT_EQ(g_total, c.method ? 26 : 17);
    // Steps must add up to the announced total even when masks are off; a disabled mask that
    // skipped its steps would leave the bar short of its end.
    EXPECT_EQ(g_steps, g_total);
    if (!c.masks) {
      EXPECT_EQ(Picture(k.target.get()), std::string(40 * 30, '\0'));
    }
  }
}

// The expected low threshold is the low ratio times the high threshold found, rounded: 0.8 * 49 =
// 39.2 gives 39 and 0.8 * 30 gives 24. The pixel at row 5 touches no other candidate, so a low of
// 0 can't bring it in; with magnitude 5 it is promoted only when the high threshold drops to 1.
TEST(CFilter2DLT, HysteresisThresholds) {
  // Candidates along row 2 with magnitudes 10 .. 50 and one apart at row 5.
  const int w = 10, h = 8;
  std::vector<uint8_t> candidates(size_t(w * h), 0);
  std::vector<int16_t> magnitude(size_t(w * h), 0);
  for (int x = 1; x <= 5; ++x) candidates[size_t(2 * w + x)] = 128, magnitude[size_t(2 * w + x)] = int16_t(10 * x);
  candidates[size_t(5 * w + 4)] = 128, magnitude[size_t(5 * w + 4)] = 5;
  struct Case {
    double low, high;
    int expectLow, expectHigh;
    std::vector<int> promotedRow2;
    int apart;
  } cases[] = {
      // High 1.0 reaches top - 1 = 49: only 50 seeds; low 0 then takes every connected candidate.
      {0.0, 1.0, 0, 49, {1, 1, 1, 1, 1}, 0},
      {0.8, 1.0, 39, 49, {0, 0, 0, 1, 1}, 0},
      // Default ratios.
      {0.8, 0.6, 24, 30, {0, 0, 1, 1, 1}, 0},
      {0.0, 0.0, 0, 1, {1, 1, 1, 1, 1}, 1},
  };
  for (const Case &c : cases) {
    std::vector<uint8_t> edges;
    int low = -1, high = -1;
    CFilter2DLT::Hysteresis(edges, candidates, magnitude, w, h, c.low, c.high, &low, &high);
    // Hysteresis leaves 0 both for promoted pixels and for those that never were candidates. This
    // second step needs the candidates to tell them apart and must run before edges are tested for
    // 255.
    CFilter2DLT::MarkPromoted(edges, candidates);
    EXPECT_EQ(low, c.expectLow);
    EXPECT_EQ(high, c.expectHigh);
    std::vector<int> row;
    for (int x = 1; x <= 5; ++x) row.push_back(edges[size_t(2 * w + x)] == 255);
    EXPECT_EQ(row, c.promotedRow2) << c.low << " " << c.high;
    EXPECT_EQ(edges[size_t(5 * w + 4)] == 255, c.apart == 1);
  }
  // No candidates: high and low 1.
  std::vector<uint8_t> none(size_t(w * h), 0), edges;
  int low = -1, high = -1;
  // The magnitudes still reach 50, but without candidates they don't count towards the thresholds.
  // High stays at 1, and 0.8 * 1 rounds to a low of 1.
  CFilter2DLT::Hysteresis(edges, none, magnitude, w, h, 0.8, 0.6, &low, &high);
  EXPECT_EQ(high, 1);
  EXPECT_EQ(low, 1);
}

}  // namespace
}  // namespace filter2dlt_test
