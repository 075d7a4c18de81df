/*
 * Runs the line filters on real layers and reads the pixels back, and drives their lag tools with
 * pointer events that carry no view. Page owns the layer and takes a filter through Initialize,
 * rendering and Finalize; Pixels and Inked then read what was drawn. Keys pins the modifier keys
 * that the lag tools ask for. Page sizes and pointer positions are pixels at 600 ppi, so 1 mm is
 * about 23.62 of them.
 */
#include "core/plugins/qvfilterlines.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "common/image/ucvoffscreen.h"
#include "common/image/ucvoffscreenlock.h"
#include "core/layers/qvbitmaplayer.h"
#include "platform/ulw/ulhooks.h"

namespace qvfilterlines_test {
namespace {

constexpr int VK_SHIFT_ = 0x10, VK_CONTROL_ = 0x11, VK_MENU_ = 0x12;

int g_keys = 0;  // bit 0 Shift, 1 Ctrl, 2 Alt
// Stands in for the system's key state: it answers from g_keys for Shift, Ctrl and Alt and reports
// any other key as up.
int PinnedKeys(int key) {
  return (key == VK_SHIFT_ && g_keys & 1) || (key == VK_CONTROL_ && g_keys & 2) || (key == VK_MENU_ && g_keys & 4);
}
// Holds modifier keys down for the length of a scope. The state is global, so two of these must
// not overlap: the first to end would release the keys of both.
struct Keys {
  explicit Keys(int keys) {
    g_keys = keys;
    ulSetKeyStateProc(PinnedKeys);
  }
  ~Keys() {
    g_keys = 0;
    ulSetKeyStateProc(nullptr);
  }
};

// A layer of the page's size at 600 ppi (or its own resolution), the filter bound to it.
struct Page {
  std::unique_ptr<QVBitmapLayer> layer = std::make_unique<QVBitmapLayer>();
  // The page's size at 600 ppi, which differs from the layer's at another resolution: Page(300,
  // 300, 8, 300) makes a layer of 150 by 150.
  int w, h;
  Page(int width, int height, int bits = 8, double resolution = 600) : w(width), h(height) {
    layer->Create(static_cast<int>(width * resolution / 600), static_cast<int>(height * resolution / 600), bits,
                  resolution, UCString(""));
  }
  UCVOffscreen *Image() { return layer->GetOffscreenImage(); }
  // Calls the concrete render method and not DoFilter, because only that method returns the number
  // of lines. The filter is bound to this page anew on each run, so one filter can draw on several
  // pages.
  int Run(QVFilterLineBase &f) {
    f.Initialize(layer.get(), nullptr, nullptr, UCRect(0, 0, w, h), 600, nullptr, 0);
    int drawn = 0;
    if (auto *focus = dynamic_cast<QVFilterConcentrateLine *>(&f)) drawn = focus->RenderConcentrateLine(0);
    if (auto *speed = dynamic_cast<QVFilterStreamLine *>(&f)) drawn = speed->RenderStreamLine(0);
    f.Finalize();
    return drawn;
  }
  // Raw pixel values, row by row.
  std::string Pixels() {
    UCVOffscreen *image = Image();
    UCVOffscreenAutoLock lock(image, 0);
    std::string out;
    for (int y = 0; y < image->GetHeight(); ++y)
      for (int x = 0; x < image->GetWidth(); ++x) {
        image->MoveCursor(x, y);
        const unsigned char *p = image->GetCurrentAddress();
        const int bits = image->GetBitCount();
        // Spreads each depth over 0 to 255: a set 1-bit pixel becomes 255 and a 2-bit value of 2
        // becomes 170. The leftmost pixel sits in the highest bits of its byte. Without an address
        // the pixel counts as 0.
        out += static_cast<char>(!p ? 0 : bits == 8 ? *p : bits == 1 ? (*p >> (7 - x % 8) & 1) * 255 : (*p >> (6 - 2 * (x % 4)) & 3) * 85);
      }
    return out;
  }
  bool Inked(int x, int y) {
    UCVOffscreen *image = Image();
    UCVOffscreenAutoLock lock(image, 0);
    // An absent block holds no ink, so it is answered before the cursor moves there.
    if (!image->GetBlockExist(x, y)) return false;
    image->MoveCursor(x, y);
    const unsigned char *p = image->GetCurrentAddress();
    return image->GetBitCount() == 8 ? *p != 0 : (*p >> (7 - x % 8) & 1) != 0;
  }
};

// Written with QV_WRITE_GOLDEN set; a PGM beside the test.
void ExpectGolden(const std::string &name, Page &page) {
  const char *dir = std::getenv("QV_TEST_SOURCE_DIR");
  const std::string path = std::string(dir ? dir : ".") + "/" + name + ".pgm";
  const std::string bytes = "P5\n" + std::to_string(page.Image()->GetWidth()) + " " +
                            std::to_string(page.Image()->GetHeight()) + "\n255\n" + page.Pixels();
  // Writing comes before reading, so a run that writes the golden file also passes the comparison
  // with it.
  if (std::getenv("QV_WRITE_GOLDEN")) std::ofstream(path, std::ios::binary) << bytes;
  std::ifstream in(path, std::ios::binary);
  // A fatal assertion leaves only this helper; the calling test goes on to its next case.
  ASSERT_TRUE(in) << path;
  const std::string golden((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_TRUE(golden == bytes) << name;
}

QVFilterConcentrateLine SmallFocus() {
  QVFilterConcentrateLine f;
  QVFilterCLData &d = f.m_clData;
  d.Center = UCPoint(150, 150);
  d.Distance = UCLength(3, 2);
  d.InitLagTable();
  d.LineLength = UCLength(6, 2);
  d.UseInLine = d.UseOutLine = 1;
  return f;
}

// ---- focus lines

TEST(QVFilterConcentrateLine, LineCounts) {
  // An angle interval draws a line at 0 and one after each step still short of a turn: 360 / 2.5
  // is 144 steps and 145 lines, because the rounded sum stays just below the full turn. A chord of
  // 1 mm at 3 mm spans 2 * asin(0.5 / 3), about 19.2 degrees, and 360 / 19.2 rounds up to 19
  // lines. A chord equal to the radius spans 60 degrees and gives 6.
  const struct {
    const char *what;
    int intervalAngle, uniform;
    double interval, distanceMM, intervalDistMM;
    int lines;
  } cases[] = {
      {"2.5 degrees, the last short of a turn", 1, 0, 2.5, 3, 10, 145},
      {"10 degrees: the sum of 36 steps stays short of a turn", 1, 0, 10, 3, 10, 37},
      {"uniform distance 0", 0, 1, 2.5, 0, 10, 0},
      {"interval distance beyond the distance", 0, 1, 2.5, 3, 5, 0},
      {"uniform chords of 1 mm at 3 mm", 0, 1, 2.5, 3, 1, 19},
      {"lag stepping: chords of the table's 3 mm", 0, 0, 2.5, 3, 3, 6},
      {"an interval of 1e-300 stops at the bound", 1, 0, 1e-300, 3, 10, QVFILTER_MAX_FOCUS_LINES},
      {"an interval that is not a number", 1, 0, std::numeric_limits<double>::quiet_NaN(), 3, 10, 0},
      {"a negative interval", 1, 0, -2, 3, 10, 0},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    QVFilterConcentrateLine f = SmallFocus();
    QVFilterCLData &d = f.m_clData;
    d.UseIntervalAngle = c.intervalAngle;
    d.UseDDistance = c.uniform;
    d.Interval = c.interval;
    d.Distance = UCLength(c.distanceMM, 2);
    d.InitLagTable();
    d.IntervalDist = UCLength(c.intervalDistMM, 2);
    // Even measured outwards from 3 mm, a line of 1 mm ends about 94 pixels from the centre, well
    // inside the 150 to the edge, so none is left out for missing the layer.
    d.LineLength = UCLength(1, 2);
    Page page(300, 300);
    EXPECT_EQ(page.Run(f), c.lines);
  }
}

// A line whose box, pen head included, misses the layer is left out; one that reaches it is drawn.
TEST(QVFilterConcentrateLine, ThePenLeavesOutLinesThatMissTheLayer) {
  // The points are in the vector engine's units, which are finer than pixels: the crossing line
  // runs at y = 400 and still has to show on a layer 100 pixels high.
  const struct {
    const char *what;
    tagPOINT p0, p2;
    bool drawn;
  } cases[] = {
      {"inside", {100, 100}, {600, 600}, true},
      {"crossing the edge", {-5000, 400}, {600, 400}, true},
      {"beyond the right edge", {1200, 400}, {3000, 600}, false},
      {"above the layer", {100, -3000}, {600, -1500}, false},
      {"far beyond", {1000000000, 5}, {1000000000, 9}, false},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    QVFilterConcentrateLine f = SmallFocus();
    Page page(100, 100);
    f.Initialize(page.layer.get(), nullptr, nullptr, UCRect(0, 0, 100, 100), 600, nullptr, 0);
    bool drawn = false;
    {
      // The inner scope ends the pen before Finalize, so that its engine and any layer swap are
      // released while the filter is still bound.
      QVFilterLinePen pen(f, 0, 0, 0, 0xFF000000u);
      _VPENHEAD head{};
      head.Set(1.0f, 0, 20, 0, nullptr, 0);
      QVFilterLineProfile profile(0, 0, 100, 100);
      // The largest sum here is 1000000000 twice, which still fits in 32 bits.
      const tagPOINT mid{(c.p0.x + c.p2.x) / 2, (c.p0.y + c.p2.y) / 2};
      const double length = std::hypot(double(c.p2.x - c.p0.x), double(c.p2.y - c.p0.y));
      drawn = pen.Draw(c.p0, mid, c.p2, float(length), profile.Place(length), head);
      pen.Finish();
    }
    f.Finalize();
    EXPECT_EQ(drawn, c.drawn);
    // The return value has to agree with the pixels: a line reported as left out leaves the layer
    // empty.
    EXPECT_EQ(page.Pixels().find_first_not_of('\0') != std::string::npos, c.drawn);
  }
}

// Whole pages can be compared byte for byte, the disturbed one too, because each run starts its
// random numbers from the filter's stored base and a new filter has a fixed one.
TEST(QVFilterConcentrateLine, GoldenPages) {
  const struct {
    const char *name;
    double curve;
    int adjust, disturb;
  } cases[] = {{"focuslines_plain", 0, 0, 0}, {"focuslines_curved", 40, 0, 1}, {"focuslines_adjusted", 60, 1, 0}};
  for (const auto &c : cases) {
    QVFilterConcentrateLine f = SmallFocus();
    f.m_clData.Curve = c.curve;
    f.m_clData.UseAdjustCurve = c.adjust;
    f.m_clData.AdjustCurve = UCLength(2, 2);
    f.m_clData.Interval = 7.5;
    if (c.disturb) {
      f.m_clData.UseDLength = f.m_clData.UseDWidth = f.m_clData.UseDInterval = 1;
      f.m_clData.DisturbLength = f.m_clData.DisturbWidth = f.m_clData.DisturbInterval = 2;
    }
    Page page(300, 300);
    EXPECT_GT(page.Run(f), 0);
    ExpectGolden(c.name, page);
  }
}

// The first run leaves the generator somewhere else in its sequence, so equal pixels on the second
// page show that a run seeds it again from the base. Length and gap are disturbed so that the
// pattern depends on the random numbers at all.
TEST(QVFilterConcentrateLine, TheSameBaseDrawsTheSameLinesUntilRandomized) {
  QVFilterConcentrateLine f = SmallFocus();
  f.m_clData.UseDLength = f.m_clData.UseDGap = 1;
  f.m_clData.DisturbLength = f.m_clData.DisturbGap = 4;
  f.m_clData.Gap = UCLength(2, 2);
  EXPECT_EQ(f.GetRandomBase(), 257u);
  Page a(300, 300), b(300, 300), c(300, 300);
  a.Run(f);
  b.Run(f);
  EXPECT_TRUE(a.Pixels() == b.Pixels());
  // Cleared first, so that the flag seen below can only come from DefaultRandomize.
  f.SetModify(0);
  f.DefaultRandomize();
  EXPECT_EQ(f.IsModify(), 1);
  EXPECT_NE(f.GetRandomBase(), 257u);
  c.Run(f);
  EXPECT_FALSE(a.Pixels() == c.Pixels());
}

// Without white of its own a layer draws white lines black; a 2-bit layer draws them white.
TEST(QVFilterConcentrateLine, WhiteLinesByDepth) {
  for (int bits : {1, 8}) {
    QVFilterConcentrateLine black = SmallFocus(), white = SmallFocus();
    white.m_clData.Color = 1;
    Page a(300, 300, bits), b(300, 300, bits);
    a.Run(black);
    b.Run(white);
    EXPECT_TRUE(a.Pixels() == b.Pixels()) << bits;
    EXPECT_EQ(white.CanUseWhite(), 0);
  }
  QVFilterConcentrateLine white = SmallFocus();
  white.m_clData.Color = 1;
  Page two(300, 300, 2);
  two.Run(white);
  // CanUseWhite answers for the layer the filter is bound to, so the 2-bit layer is bound again
  // after the run.
  white.SetLayer(two.layer.get());
  EXPECT_EQ(white.CanUseWhite(), 1);
  const std::string px = two.Pixels();
  // White lines leave the raw value 2, which Pixels scales to 170.
  EXPECT_NE(px.find(static_cast<char>(2 * 85)), std::string::npos);
}

// The same parameters over-sampled on a 300 ppi layer: antialiased grey appears at the line edges.
TEST(QVFilterConcentrateLine, OverSamplingAntialiasesALowResolutionLayer) {
  QVFilterConcentrateLine f = SmallFocus();
  f.m_clData.OverSampling = 1;
  Page page(300, 300, 8, 300);
  // The layer is 150 by 150 at 300 ppi, which is over-sampled 4 times in each direction. The count
  // stays at the 145 lines of the 2.5 degree interval: the resolution does not change it.
  EXPECT_EQ(page.Run(f), 145);
  const std::string px = page.Pixels();
  int grey = 0, full = 0;
  // The cast matters where char is signed: a stored 255 reads as -1 there and would never equal a
  // plain 255.
  for (char c : px) grey += c != 0 && c != static_cast<char>(255), full += c == static_cast<char>(255);
  EXPECT_GT(grey, 0);
  EXPECT_GT(full, 0);
}

// The page point at a lag table entry's angle and at mm from the centre (150, 150). The table's
// 512 entries make one turn, so index 128 is 90 degrees, straight down on the page. Rounding to
// whole pixels costs up to about 0.02 mm per axis, hence the tolerances in the tests.
UCPoint Around(int index, double mm) {
  const double a = index * 2 * M_PI / 512, r = mm / 25.4 * 600;
  return UCPoint(150 + static_cast<int>(std::lround(std::cos(a) * r)), 150 + static_cast<int>(std::lround(std::sin(a) * r)));
}

TEST(QVFilterConcentrateLine, TheLagPenSetsEntriesWithinTheLineLengthRange) {
  QVFilterConcentrateLine f = SmallFocus();
  f.SetCurrentTool(3);
  f.m_clData.SetLagTable(3);
  EXPECT_EQ(f.LButtonDown(Around(0, 10), nullptr), 1);
  EXPECT_NEAR(f.m_clData.LineLagTable[0], 10, 0.1);
  // The drag runs straight from 10 mm at entry 0 to 10 mm at entry 128, and the entries between
  // take their distance from that chord: entry 64 gets 10 / sqrt(2), about 7.07 mm. Entry 200 lies
  // outside the swept angle and keeps its 3.
  f.LButtonMove(Around(128, 10), nullptr);
  EXPECT_NEAR(f.m_clData.LineLagTable[128], 10, 0.1);
  EXPECT_NEAR(f.m_clData.LineLagTable[64], 10 / std::sqrt(2.0), 0.1);  // on the chord
  EXPECT_EQ(f.m_clData.LineLagTable[200], 3);
  // One pixel from the centre is about 0.04 mm and 20000 pixels are about 847 mm, so these two
  // moves reach both limits.
  f.LButtonMove(UCPoint(151, 150), nullptr);
  EXPECT_EQ(f.m_clData.LineLagTable[0], 1) << "never below 1 mm";
  f.LButtonMove(UCPoint(150 + 20000, 150), nullptr);
  EXPECT_EQ(f.m_clData.LineLagTable[0], 600) << "never above 600 mm";
  f.SetModify(0);
  EXPECT_EQ(f.LButtonUp(UCPoint(150 + 20000, 150), nullptr), 1);
  EXPECT_EQ(f.IsModify(), 1);
  // Tool 1 is no lag tool, so the press is left to others.
  f.SetCurrentTool(1);
  EXPECT_EQ(f.LButtonDown(Around(0, 10), nullptr), 0);
}

// Each case presses 5 mm from the centre at entry 0 and moves once. Ctrl turns the table by the
// 128 entries between press and pointer, so the 8 at entry 10 arrives at 138. Alt scales by 10 /
// 5: 8 becomes 16, and by 1000 / 5 a 4 would become 800 and is held at 600. The Shift and Ctrl
// drag goes 118 pixels left and 118 down, a tie that is expected to count as horizontal.
TEST(QVFilterConcentrateLine, TheLagTransforms) {
  const struct {
    const char *what;
    int keys;
    UCPoint current;
    int index;
    double want;
  } cases[] = {
      {"Ctrl turns: anchor at 0, pointer at 128", 2, Around(128, 5), 138, 8},
      {"Ctrl turns the rest along", 2, Around(128, 5), 10, 4},
      {"Alt scales by the distance ratio", 4, Around(0, 10), 10, 16},
      {"Alt keeps the range", 4, Around(0, 1000), 300, 600},
      {"Shift and Ctrl with a horizontal drag: no turn", 3, Around(128, 5), 10, 8},
      {"no key: stretched along the anchor", 0, Around(0, 10), 0, 8},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    QVFilterConcentrateLine f = SmallFocus();
    f.SetCurrentTool(4);
    f.m_clData.SetLagTable(4);
    // One entry that differs from the rest, so that a turn can be followed.
    f.m_clData.LineLagTable[10] = 8;
    // Held before the press and through the move, and released at the end of the case even if the
    // assertion returns early.
    Keys keys(c.keys);
    ASSERT_EQ(f.LButtonDown(Around(0, 5), nullptr), 1);
    f.LButtonMove(c.current, nullptr);
    EXPECT_NEAR(f.m_clData.LineLagTable[c.index], c.want, 0.5);
  }
}

// Half the length rises and half falls, with 9 samples each at steps of 6.25, so indices 8 and 9
// both lie at 50.
TEST(QVFilterLineProfile, SplitsIntoPartsThatStartAtZero) {
  QVFilterLineProfile profile(1, 1, 50, 50);
  const std::vector<_VVPRESSURE> all = profile.Place(100);
  ASSERT_EQ(all.size(), 18u);
  EXPECT_FLOAT_EQ(all[8].distance, 50);
  EXPECT_FLOAT_EQ(all[8].scale, 1);
  EXPECT_FLOAT_EQ(all[17].distance, 100);
  std::vector<_VVPRESSURE> before, after;
  QVFilterLineProfile::Split(all, 28.125, before, after);  // half way between the samples at 25 and 31.25
  // The 5 samples from 0 to 25 and the interpolated one. The rest gets that same sample again as
  // its start, followed by the remaining 13.
  ASSERT_EQ(before.size(), 6u);
  EXPECT_FLOAT_EQ(before.back().distance, 28.125);
  // 25 of 50 is 45 degrees of the rise; 31.25 is 56.25, but the expected scale is the sine of
  // whole degrees, here 56.
  EXPECT_NEAR(before.back().scale, (std::sin(45 * M_PI / 180) + std::sin(56 * M_PI / 180)) / 2, 1e-6);
  EXPECT_FLOAT_EQ(after.front().distance, 0);
  EXPECT_EQ(after.front().scale, before.back().scale);
  EXPECT_FLOAT_EQ(after.back().distance, 100 - 28.125);
  EXPECT_EQ(after.size(), 1 + 18 - 5u);
  const struct {
    int in, out;
    size_t count;
  } shapes[] = {{1, 0, 10}, {0, 1, 10}, {0, 0, 2}};
  // A ramp at one end gives its 9 samples and one for the opposite end; without ramps just the two
  // ends remain. The samples still span the whole line in each shape.
  for (const auto &s : shapes) {
    QVFilterLineProfile p(s.in, s.out, 50, 50);
    const std::vector<_VVPRESSURE> &samples = p.Place(10);
    EXPECT_EQ(samples.size(), s.count);
    EXPECT_FLOAT_EQ(samples.front().distance, 0);
    EXPECT_FLOAT_EQ(samples.back().distance, 10);
  }
}

// ---- speed lines

struct Runs {
  std::vector<double> centres;
};

// Centres of the ink runs down one column.
Runs RowsAt(Page &page, int x) {
  Runs r;
  int start = -1;
  // Goes one row past the bottom, where ink is false without reading a pixel, so a run that
  // touches the last row is closed too.
  for (int y = 0; y <= page.h; ++y) {
    const bool ink = y < page.h && page.Inked(x, y);
    if (ink && start < 0) start = y;
    if (!ink && start >= 0) {
      // Here y is the first row without ink: rows 10 to 13 end at y = 14 and give 11.5.
      r.centres.push_back((start + y - 1) / 2.0);
      start = -1;
    }
  }
  return r;
}

TEST(QVFilterStreamLine, DefaultRowsAndPitch) {
  QVFilterStreamLine f;
  f.m_slData.Center = UCPoint(400, 250);
  Page page(800, 500);
  EXPECT_EQ(page.Run(f), 8);
  const Runs rows = RowsAt(page, 400);
  ASSERT_EQ(rows.centres.size(), 8u);
  // The pitch is about 53.15 pixels. The fourth of the 8 rows belongs to the centre, with three
  // above and four below it, and each sits half a line width (about 2.95 pixels) higher.
  const double pitch = 2.25 / 25.4 * 600, half = 0.125 / 25.4 * 600;
  for (size_t i = 0; i < 8; ++i) EXPECT_NEAR(rows.centres[i], 250 - 3 * pitch + i * pitch - half, 1.5) << i;
  // Centred on the centre's x: 30 mm long, tapering at both ends.
  EXPECT_TRUE(page.Inked(400 - 300, static_cast<int>(rows.centres[3])));
  // Half of 30 mm is about 354 pixels, so 300 is still on the line and 360 is past its end.
  EXPECT_TRUE(page.Inked(400 + 300, static_cast<int>(rows.centres[3])));
  EXPECT_FALSE(page.Inked(400 - 360, static_cast<int>(rows.centres[3])));
  EXPECT_FALSE(page.Inked(400 + 360, static_cast<int>(rows.centres[3])));
}

TEST(QVFilterStreamLine, OneLineSitsHalfALineWidthAboveTheCentre) {
  QVFilterStreamLine f;
  f.m_slData.Center = UCPoint(400, 250);
  f.m_slData.LineCount = 1;
  Page page(800, 500);
  EXPECT_EQ(page.Run(f), 1);
  const Runs rows = RowsAt(page, 400);
  ASSERT_EQ(rows.centres.size(), 1u);
  // Half the width is about 2.95 pixels, which puts the line near row 247.
  EXPECT_NEAR(rows.centres[0], 250 - 0.125 / 25.4 * 600, 1);
}

// Straight lines at 0, 90, 180 and 270 degrees move onto the quarter-pixel grid: a hair's turn away
// from those angles they stay where they were drawn.
TEST(QVFilterStreamLine, StraightAxisLinesSnapToThePixelGrid) {
  const struct {
    double angle;
    bool snaps;
  } cases[] = {{0, true}, {90, true}, {180, true}, {270, true}, {45, false}, {30, false}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.angle);
    std::string pixels[2];
    for (int k = 0; k < 2; ++k) {
      QVFilterStreamLine f;
      f.m_slData.Center = UCPoint(200, 200);
      f.m_slData.LineCount = 1;
      f.m_slData.LineLength = UCLength(10, 2);
      f.m_slData.LineWidth = UCLength(0.2, 2);  // 4.72 pixels: the row of its edge moves with the snap
      // The second run is turned by a billionth of a degree, far too little to move a pixel by
      // itself, so a difference between the two images can only come from the snap.
      f.m_slData.Angle = c.angle + k * 1e-9;
      Page page(400, 400);
      page.Run(f);
      pixels[k] = page.Pixels();
    }
    EXPECT_EQ(pixels[0] != pixels[1], c.snaps);
  }
}

// One line 0.25 mm across reads entry 511 towards entry 0 by its fraction; a hair-thin one reads entry 0.
TEST(QVFilterStreamLine, LagEntriesAtTheWrap) {
  // The line lies half its width above the centre. At 0.5 mm wide that is -0.25 mm: a quarter of
  // entry 511 and three quarters of entry 0, so the 5 mm set in entry 511 shifts the start by 1.25
  // mm, about 29.5 pixels.
  const struct {
    double widthMM;
    double shiftMM;
  } cases[] = {{0.5, 5 * 0.25}, {0.001, 0}};
  for (const auto &c : cases) {
    int left[2] = {0, 0};
    for (int k = 0; k < 2; ++k) {
      QVFilterStreamLine f;
      f.m_slData.Center = UCPoint(400, 100);
      f.m_slData.LineCount = 1;
      // Without tapers the line starts at full width, so its first inked column marks where it
      // begins.
      f.m_slData.UseInLine = f.m_slData.UseOutLine = 0;
      f.m_slData.LineWidth = UCLength(c.widthMM, 2);
      f.m_slData.SetLagTable(0);
      if (k) f.m_slData.LineLagTable[511] = 5;
      Page page(800, 200);
      page.Run(f);
      left[k] = -1;
      for (int x = 0; x < 800 && left[k] < 0; ++x)
        for (int y = 90; y <= 101; ++y)
          if (page.Inked(x, y)) left[k] = x;
    }
    EXPECT_NEAR(left[1] - left[0], c.shiftMM / 25.4 * 600, 1.5) << c.widthMM;
  }
}

TEST(QVFilterStreamLine, StoredValuesOutOfRangeStillFinish) {
  // The count is held between 0 and the bound, while an unusable angle still draws its lines. At
  // 1e300 subtracting 360 changes nothing in a double, so stepping such an angle back into one
  // turn would not end.
  const struct {
    const char *what;
    int32_t count;
    double angle;
    int lines;
  } cases[] = {{"2^31 - 1 lines", 2147483647, 0, QVFILTER_MAX_SPEED_LINES},
               {"an angle of 1e300", 3, 1e300, 3},
               {"an angle that is not a number", 3, std::numeric_limits<double>::quiet_NaN(), 3},
               {"no lines", -5, 0, 0}};
  for (const auto &c : cases) {
    QVFilterStreamLine f;
    f.m_slData.Center = UCPoint(100, 100);
    f.m_slData.LineCount = c.count;
    f.m_slData.Angle = c.angle;
    f.m_slData.UseDAngle = 1;
    f.m_slData.DisturbAngle = 1;
    f.m_slData.LineLength = UCLength(2, 2);
    Page page(200, 200);
    EXPECT_EQ(page.Run(f), c.lines) << c.what;
  }
}

TEST(QVFilterStreamLine, TheLagPenSetsWholeMillimetresAcross) {
  QVFilterStreamLine f;
  f.m_slData.Center = UCPoint(100, 100);
  f.SetCurrentTool(3);
  const double mm = 600 / 25.4;
  EXPECT_EQ(f.LButtonDown(UCPoint(100 + static_cast<int>(5 * mm), 100 + static_cast<int>(2 * mm)), nullptr), 1);
  // Here an entry stands for a millimetre across the lines, not for an angle: 2 mm below the
  // centre is entry 2.
  EXPECT_NEAR(f.m_slData.LineLagTable[2], 5, 0.05);
  f.LButtonMove(UCPoint(100 + static_cast<int>(9 * mm), 100 - static_cast<int>(2 * mm)), nullptr);
  EXPECT_NEAR(f.m_slData.LineLagTable[510], 9, 0.05);  // -2 mm wraps to the top of the table
  // Halfway between 5 mm at entry 2 and 9 mm at entry -2, so 7.
  EXPECT_NEAR(f.m_slData.LineLagTable[0], 7, 0.05);
  // The speed lines have no second lag tool; tool 4 is refused.
  f.SetCurrentTool(4);
  EXPECT_EQ(f.LButtonDown(UCPoint(1, 1), nullptr), 0);
}

}  // namespace
}  // namespace qvfilterlines_test
