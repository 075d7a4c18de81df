/*
 * Checks the numbers and tables that QVToneWorkData derives from a tone and a draw request. The
 * usual path is to set up a QVTone, build a request on a small test image, call SetWorkData and
 * read the results through getters. Gradation tables, spline tables and colour blends come from
 * direct calls that need no request. Each configuration gets a new work object, so no result
 * depends on an earlier one.
 */
#include "core/tones/qvtoneworkdata.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <cmath>
#include <vector>

#include "common/base/ucexception.h"
#include "core/layers/testsupport/qvtestimage.h"
#include "core/tones/qvtonedotshape.h"

namespace qvtoneworkdata_test {

// Fields not assigned here, such as blockRect, start at zero. At the default zoom of 100 and
// resolution of 600, a line count of 600 / pitch asks for that pitch in pixels.
QVTone::_DRAWPARAM Request(UCVOffscreen *target, double zoom = 100, double resolution = 600, int renderMode = 0) {
  QVTone::_DRAWPARAM p{};
  p.target = target;
  p.zoom = zoom;
  p.resolution = resolution;
  p.renderMode = renderMode;
  p.lineRevision = 1;
  p.lineRevisionDpi = 600;
  p.opacity = 256;
  return p;
}

TEST(ToneWorkData, PitchSnapsToThePixelGridAndPicksTheMode) {
  QVTestImage gray = qvTestImage(8, 4, 4, 600), mono = qvTestImage(2, 4, 4, 600);
  struct Case {
    int toneType, viewType, angle;
    double pitch;
    UCVOffscreen *target;
    int renderMode;
    double snapped;
    // a and b form the cell vector in whole pixels, and snapped is its length. A pitch of 10 at
    // -30 degrees is about (8.66, -5), rounded to (9, -5), whose length is sqrt(106) = 10.2956.
    int a, b, mode, screening;
  } cases[] = {
      {1, 1, 0, 3.4, gray.get(), 0, 3.0, 3, 0, 2, 3},
      {1, 1, 0, 3.6, gray.get(), 0, 4.0, 4, 0, 9, 3},
      {1, 3, 0, 1.7, gray.get(), 0, 2.0, 2, 0, 9, 3},
      {1, 1, 0, 2.0, mono.get(), 0, 3.0, 3, 0, 8, 3},
      {1, 2, 0, 10.0, gray.get(), 0, 10.0, 10, 0, 2, 3},
      // Bilevel output of a gray view gets the fixed 45-degree round screen.
      {1, 2, 0, 10.0, gray.get(), 2, 4.2426, 3, 3, 8, 1},
      {2, 2, 0, 10.0, mono.get(), 0, 4.2426, 3, 3, 12, 1},
      {2, 1, 0, 25.0, gray.get(), 0, 25.0, 25, 0, 10, 3},
      {1, 1, 135, 10.0, gray.get(), 0, 9.8995, 7, 7, 9, 3},
      {1, 1, -30, 10.0, gray.get(), 0, 10.2956, 9, -5, 9, 3},
  };
  for (const Case &c : cases) {
    QVTone tone;
    tone.SetToneType(c.toneType);
    tone.SetViewType(c.viewType);
    tone.SetScreeningAngle(c.angle);
    tone.SetScreeningType(3);
    tone.SetLine(600 / c.pitch);
    QVToneWorkData work;
    work.SetWorkData(tone, Request(c.target, 100, 600, c.renderMode));
    EXPECT_NEAR(work.GetPitch(), c.snapped, 1e-3) << c.pitch << " view " << c.viewType;
    EXPECT_EQ(work.GetScreenA(), c.a) << c.pitch;
    EXPECT_EQ(work.GetScreenB(), c.b) << c.pitch;
    EXPECT_EQ(work.GetMode(), c.mode) << c.pitch << " view " << c.viewType;
    EXPECT_EQ(work.GetScreeningType(), c.screening) << c.pitch;
  }
}

TEST(ToneWorkData, LineZeroAndTheNoiseScreen) {
  QVTestImage gray = qvTestImage(8, 4, 4, 600);
  QVTone tone;
  tone.SetLine(0);
  tone.SetScreeningAngle(0);
  QVToneWorkData work;
  work.SetWorkData(tone, Request(gray.get(), 300));
  EXPECT_EQ(work.GetPitch(), 3.0);

  QVTone noise;
  noise.SetScreeningType(7);
  QVToneWorkData sand;
  sand.SetWorkData(noise, Request(gray.get()));
  EXPECT_EQ(sand.GetMode(), 13);
  // Asserted, not just expected, because the lines below index up to 255 * 256 + 10. The index is
  // row * 256 + column.
  ASSERT_EQ(sand.GetNoiseTable().size(), 65536u);
  EXPECT_EQ(sand.GetNoiseTable()[128 * 256 + 100], 100);  // row 128 has no shift
  EXPECT_EQ(sand.GetNoiseTable()[0 * 256 + 0], 130);      // f(f(128)) = f(129) = 130
  EXPECT_EQ(sand.GetNoiseTable()[255 * 256 + 10], 0);     // clamped
  noise.SetNoiseSize(10);
  QVToneWorkData fine;
  fine.SetWorkData(noise, Request(gray.get(), 100, 600));
  EXPECT_EQ(fine.GetMode(), 14);
}

// The size tracks the pitch after snapping. 5.6 becomes 6 and gets 3 cells, a side of 18 pixels;
// 10 gets 2 and 4 gets 4, sides of 20 and 16. The bilevel case asks for 2 but lands on the 3, 3
// vector of length 4.24, hence 4.
TEST(ToneWorkData, SupercellSizeFollowsThePitch) {
  QVTestImage gray = qvTestImage(8, 4, 4, 600), mono = qvTestImage(2, 4, 4, 600);
  struct Case {
    double pitch;
    UCVOffscreen *target;
    int viewType, size;
  } cases[] = {{10, gray.get(), 1, 2}, {5.6, gray.get(), 1, 3}, {4, gray.get(), 1, 4},
               {25, gray.get(), 1, 1}, {2, mono.get(), 2, 4}};
  for (const Case &c : cases) {
    QVTone tone;
    tone.SetToneType(2);
    tone.SetViewType(c.viewType);
    tone.SetScreeningAngle(0);
    tone.SetLine(600 / c.pitch);
    QVToneWorkData work;
    work.SetWorkData(tone, Request(c.target));
    EXPECT_EQ(work.GetSupercellSize(), c.size) << c.pitch;
  }
}

TEST(ToneWorkData, GradationTablesRepeatMirrorAndShrinkToOneEntry) {
  QVTone tone;
  tone.SetToneType(2);
  // The repeat size is in centimetres: 0.04 / 2.54 * 254 = 4.
  tone.SetRepeatSize(0.04);  // 4 entries at 254 dpi
  QVToneWorkData plain;
  plain.MakeGradationTable(tone, 100, 254);
  ASSERT_EQ(plain.GetGradationTable().size(), 4u);
  const std::vector<int32_t> first = plain.GetGradationTable();
  EXPECT_EQ(first[0], 0);  // (0, 255) is no ink
  EXPECT_GT(first[3], first[0]);

  tone.SetRepeatType(2);
  QVToneWorkData mirrored;
  mirrored.MakeGradationTable(tone, 100, 254);
  const std::vector<int32_t> &m = mirrored.GetGradationTable();
  ASSERT_EQ(m.size(), 8u);
  EXPECT_EQ(mirrored.GetGradationLength(), 8);
  // The way back starts at m[2], so the peak m[3] is not doubled, while m[0] fills the last two
  // places. This list is built from the table itself and checks only its shape; the comparison
  // after it rules out a flat table.
  const std::vector<int32_t> expected = {m[0], m[1], m[2], m[3], m[2], m[1], m[0], m[0]};
  EXPECT_EQ(m, expected);
  EXPECT_LT(m[0], m[3]);

  tone.SetRepeatSize(0);
  tone.SetRepeatType(3);
  QVToneWorkData one;
  one.MakeGradationTable(tone, 100, 600);
  EXPECT_EQ(one.GetGradationTable().size(), 1u);
  EXPECT_EQ(one.GetExactGradationLength(), 1.0);
  EXPECT_EQ(one.IsGradationRepeat(), 0);
  // Sizes a damaged file can carry: negative, not a number.
  for (double size : {-5.0, std::nan("")}) {
    // Ordered comparisons with NaN are false, so a guard written as size <= 0 would catch -5 and
    // let NaN through. Both must end in the one-entry table.
    tone.SetRepeatSize(size);
    QVToneWorkData odd;
    odd.MakeGradationTable(tone, 100, 600);
    EXPECT_EQ(odd.GetGradationTable().size(), 1u) << size;
  }
  // The dialog's longest cycle at 1200 dpi and 400 % is kept whole; one a damaged file asks for is cut.
  tone.SetRepeatType(1);
  // 50 / 2.54 * 1200 * 4 = 94488.2 entries, well under the cap of 1 << 20 = 1048576. The 1e9
  // further down would need about 2.4e11, more than a 32-bit int can count.
  tone.SetRepeatSize(50);
  QVToneWorkData longest;
  longest.MakeGradationTable(tone, 400, 1200);
  EXPECT_EQ(longest.GetGradationLength(), 94488);
  tone.SetRepeatSize(1e9);
  QVToneWorkData damaged;
  damaged.MakeGradationTable(tone, 100, 600);
  EXPECT_EQ(damaged.GetGradationLength(), 1 << 20);
}

TEST(ToneWorkData, SplineTablesRefuseTooManyPointsAndFollowTheCurve) {
  tagPOINT points[33];
  for (int i = 0; i < 33; ++i) points[i] = tagPOINT{i * 3, 4096 - i * 100};
  // The -7 fill shows that the refused 33-point call leaves the table untouched.
  std::vector<int32_t> table(10, -7);
  EXPECT_EQ(QVToneWorkData::SetBsplineIntTable(points, 33, table.data(), 10), 0);
  EXPECT_EQ(table, std::vector<int32_t>(10, -7));
  EXPECT_EQ(QVToneWorkData::SetBsplineIntTable(points, 1, table.data(), 10), 0);

  // Three points on one line: the curve is that line.
  const tagPOINT line[3] = {{0, 0}, {50, 500}, {100, 1000}};
  std::vector<int32_t> curve(100, -1);
  ASSERT_EQ(QVToneWorkData::SetBsplineIntTable(line, 3, curve.data(), 100), 1);
  for (int i = 0; i < 100; ++i) EXPECT_NEAR(curve[size_t(i)], 10 * i, 11) << i;

  // A damaged file's middle points far beyond the ends: the table is still filled, and soon.
  const tagPOINT wild[4] = {{0, 0}, {-2000000000, 500}, {2000000000, 700}, {100, 1000}};
  // -1 lies outside the accepted 0 to 1000, so an entry left unwritten fails the check. The middle
  // x values are 4,000,000,000 apart, more than a signed 32-bit difference can hold.
  std::vector<int32_t> drawn(4096, -1);
  ASSERT_EQ(QVToneWorkData::SetBsplineIntTable(wild, 4, drawn.data(), 4096), 1);
  EXPECT_TRUE(std::all_of(drawn.begin(), drawn.end(), [](int32_t v) { return v >= 0 && v <= 1000; }));
}

TEST(ToneWorkData, ColourGradationsBlendEachChannel) {
  const QVTone::MULTI_GRAD_NODE_PARAM one[1] = {{0xFF123456u, 0.5f}};
  EXPECT_EQ(QVToneWorkData::CalcColorFromPos(one, 1, 0.5f, 0), 0u);
  const QVTone::MULTI_GRAD_NODE_PARAM two[2] = {{0xFF000000u, 0.0f}, {0xFFFFFFFFu, 1.0f}};
  // Halfway from 0 to 255 is 127.5, cut to 127 = 0x7F. The top byte is 0xFF in both nodes and
  // stays so. Positions beyond the end nodes take the nearer node's colour.
  EXPECT_EQ(QVToneWorkData::CalcColorFromPos(two, 2, 0.5f, 0), 0xFF7F7F7Fu);
  EXPECT_EQ(QVToneWorkData::CalcColorFromPos(two, 2, -1.0f, 0), 0xFF000000u);
  EXPECT_EQ(QVToneWorkData::CalcColorFromPos(two, 2, 2.0f, 1), 0xFFFFFFFFu);
  // Easing bends the blend inside the segment, not at its ends.
  EXPECT_NE(QVToneWorkData::CalcColorFromPos(two, 2, 0.1f, 1), QVToneWorkData::CalcColorFromPos(two, 2, 0.1f, 0));
  EXPECT_EQ(QVToneWorkData::CalcColorFromPos(two, 2, 0.0f, 1), 0xFF000000u);
}

TEST(ToneWorkData, TheCacheKeyIsTheRequestsFiveFields) {
  QVTestImage gray = qvTestImage(8, 4, 4, 600);
  QVTone tone;
  QVToneWorkData work;
  const QVTone::_DRAWPARAM base = Request(gray.get());
  work.SetWorkData(tone, base);
  EXPECT_EQ(work.CompareDrawParam(base), 1);
  QVTone::_DRAWPARAM other = base;
  other.opacity = 3, other.blockRect = tagRECT{1, 2, 3, 4};
  EXPECT_EQ(work.CompareDrawParam(other), 1);
  // Each pass alters one field of a new copy of base, so a field left out of the comparison is
  // named by its number in the failure.
  for (int field = 0; field < 5; ++field) {
    QVTone::_DRAWPARAM p = base;
    switch (field) {
      case 0: p.renderMode = 2; break;
      case 1: p.zoom = 50; break;
      case 2: p.resolution = 300; break;
      case 3: p.lineRevision = 0; break;
      default: p.lineRevisionDpi = 350; break;
    }
    EXPECT_EQ(work.CompareDrawParam(p), 0) << field;
  }
}

TEST(ToneWorkData, ImageToneTablesApplyContrastAndBrightness) {
  QVTestImage gray = qvTestImage(8, 4, 4, 600);
  QVTone tone;
  tone.SetToneType(3);
  QVToneWorkData identity;
  identity.SetWorkData(tone, Request(gray.get()));
  // With no contrast or brightness set, the table is reported inactive but still holds the
  // identity mapping.
  EXPECT_EQ(identity.IsImageTableActive(), 0);
  EXPECT_EQ(identity.GetImageTable()[77], 77);
  tone.SetImageContrast(50);
  QVToneWorkData contrast;
  contrast.SetWorkData(tone, Request(gray.get()));
  EXPECT_EQ(contrast.IsImageTableActive(), 1);
  EXPECT_EQ(contrast.GetImageTable()[10], 0);
  EXPECT_EQ(contrast.GetImageTable()[250], 255);
  EXPECT_NEAR(contrast.GetImageTable()[128], 128, 1);
}

TEST(ToneWorkData, ThresholdTilesCoverTheCellInOrder) {
  QVTestImage gray = qvTestImage(8, 4, 4, 600);
  for (int screening : {1, 2, 3, 4, 5, 6, 10}) {
    QVTone tone;
    tone.SetToneType(3);
    tone.SetScreeningType(screening);
    tone.SetScreeningAngle(0);
    // 600 / 25 = 24 lines give a 25-pixel pitch, and at angle 0 the cell covers 25 * 25 = 625
    // pixels, the count expected below.
    tone.SetLine(600 / 25.0);  // above 20: one cell per tile
    QVToneWorkData work;
    QVTone::_DRAWPARAM p = Request(gray.get());
    work.SetWorkData(tone, p);
    work.SetHalfToneGradationEx(tone);
    const auto &t = work.GetThresholdTile();
    const auto &mask = work.GetTileMask();
    ASSERT_EQ(t.size(), mask.size());
    int inside = 0, reached = 0;
    for (size_t i = 0; i < t.size(); ++i) {
      if (mask[i] == QVTONE_TILE_OUTSIDE) continue;
      ++inside;
      // A pixel is black once the density reaches its threshold, on a scale ending at 4096. A
      // threshold above that would leave a white pixel at full density.
      reached += t[i] <= 4096;
    }
    EXPECT_EQ(inside, 625) << screening;
    // Half the cell is black at half density, within a few pixels.
    int half = 0;
    for (size_t i = 0; i < t.size(); ++i) half += mask[i] != QVTONE_TILE_OUTSIDE && t[i] <= 2048;
    EXPECT_NEAR(half, 312, 20) << screening;
    EXPECT_EQ(reached, inside) << screening;
  }
}

}  // namespace qvtoneworkdata_test
