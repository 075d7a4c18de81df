/*
 * Checks the page geometry, its archive and settings forms, and its preview picture. Small helpers
 * supply millimetre lengths, a page whose pixels are tenths of a millimetre, a page with values
 * far from the defaults, and hand-written archive sections. The archive tests store a page or a
 * raw section, load it and compare the result through ExpectSame; the refusal tests load into a
 * page that already holds other values, so a half-applied read shows up. The settings tests work
 * on a key inside a folder made for the test, and the preview is drawn into a memory DC and
 * compared with a stored picture.
 */
#include "core/documents/qvpageinfo.h"

#include <gtest/gtest.h>

#include <QImage>
#include <cmath>
#include <cstdlib>
#include <functional>

#include "common/base/ucexception.h"
#include "common/file/testsupport/uctestfolder.h"
#include "common/path/ucfilepath.h"
#include "common/pref/ucregkey.h"
#include "common/window/ucgdi.h"
#include "core/documents/testsupport/qvarchivetest.h"
#include "core/documents/testsupport/qvmaintest.h"
#include "platform/win/testsupport/goldenimage.h"
#include "platform/win/windows.h"

namespace {

// Unit code 2 is millimetres, so a length given in pixels, centimetres or inches can be checked
// against a plain millimetre figure.
double MM(const UCLength &l) { return l.GetAs(2); }
UCLength Mm(double v) { return UCLength(v, 2, 600); }

// At 254 pixels per inch a millimetre is 10 pixels.
QVPageInfo TenPixelsPerMM() {
  // An A4 page becomes 2100 x 2970 pixels here, so the rectangles expected further down can be
  // read as tenths of a millimetre.
  QVPageInfo p;
  p.SetBaseResolution(254);
  return p;
}

TEST(QVPageInfo, DefaultIsAnA4Page) {
  QVPageInfo p;
  EXPECT_EQ(p.GetBaseResolution(), 600);
  EXPECT_EQ(p.GetStructure(), 1);
  EXPECT_EQ(p.GetPageCount(), 1);
  EXPECT_EQ(p.GetPaperType(), QVPAPER_A4);
  EXPECT_EQ(p.GetOrientation(), 0);
  // 21 is 0x15: inner frame by size (0x01), left page (0x04) and two-level depth (0x10).
  EXPECT_EQ(p.GetPageMode(), 21u);
  EXPECT_TRUE(p.IsEnableDimension());
  EXPECT_EQ(MM(p.GetWidth()), 210);
  EXPECT_EQ(MM(p.GetHeight()), 297);
  EXPECT_EQ(MM(p.GetTombowWidth()), 182);
  EXPECT_EQ(MM(p.GetTombowHeight()), 257);
  EXPECT_EQ(MM(p.GetEdgeWidth()), 149);
  EXPECT_EQ(MM(p.GetEdgeHeight()), 219);
  EXPECT_EQ(MM(p.GetTombowDitch()), 5);
  EXPECT_EQ(MM(p.GetOutTombowWidth()), 192);
  EXPECT_EQ(p.GetUnit(), 1);  // centimetres without an instance
  // Pixels are rounded to the nearest, not cut off: 210 / 25.4 * 600 is 4960.6 and gives 4961, and
  // 297 mm is 7015.7 and gives 7016.
  EXPECT_EQ(p.GetWidthAsPixel(), 4961);
  EXPECT_EQ(p.GetHeightAsPixel(), 7016);
}

// Among these values only 600 and 720 double for the offset resolution, and only 1000, 1200 and
// 1440 are halved for the low one. Halving then goes on by cases: 300 ends at 75, 350 stops at
// 175, and 100 and 72 are never reduced.
TEST(QVPageInfo, BaseResolutionLadder) {
  const struct {
    double r, offset, low, lower, lowest;
  } cases[] = {{600, 1200, 600, 300, 150}, {1200, 1200, 600, 300, 150}, {350, 350, 350, 175, 175},
               {100, 100, 100, 100, 100},  {720, 1440, 720, 360, 180},  {1440, 1440, 720, 360, 180},
               {72, 72, 72, 72, 72},       {1000, 1000, 500, 250, 125}, {300, 300, 300, 150, 75}};
  for (const auto &c : cases) {
    QVPageInfo p;
    p.SetBaseResolution(c.r);
    EXPECT_EQ(p.GetOffsetResolution(), c.offset) << c.r;
    EXPECT_EQ(p.GetLowResolution(), c.low) << c.r;
    EXPECT_EQ(p.GetLowerResolution(), c.lower) << c.r;
    EXPECT_EQ(p.GetLowestResolution(), c.lowest) << c.r;
  }
}

TEST(QVPageInfo, StructureAdjustsTheWidthInThePagesUnit) {
  QVPageInfo p;
  p.SetUnit(2);
  p.SetStructure(0, 1);
  EXPECT_NEAR(MM(p.GetWidth()), 420, 1e-9);
  EXPECT_NEAR(MM(p.GetPaperWidth()), 210, 1e-9);
  EXPECT_EQ(p.GetPageCount(), 2);
  p.SetStructure(0, 1);  // the same structure changes nothing
  EXPECT_NEAR(MM(p.GetWidth()), 420, 1e-9);
  p.SetStructure(1, 1);
  EXPECT_NEAR(MM(p.GetWidth()), 210, 1e-9);
  // The same doubling, now computed in centimetres: 21 becomes 42, which still reads back as 420
  // mm.
  p.SetUnit(1);
  p.SetStructure(0, 1);
  EXPECT_NEAR(MM(p.GetWidth()), 420, 1e-9);
  // In pixels a width is halved by integer division.
  QVPageInfo q;
  q.SetUnit(0);
  // Without the adjustment only the structure changes, so the pixel width set next is taken as the
  // width of the whole spread.
  q.SetStructure(0, 0);
  q.SetWidth(UCLength(4961, 0, 600));
  q.SetStructure(1, 1);
  // 4961 / 2 drops the remainder and gives 2480; the result stays in pixels because that is the
  // page's unit.
  EXPECT_EQ(q.GetWidth().GetData(), 2480);
  EXPECT_EQ(q.GetWidth().GetUnit(), 0);
}

TEST(QVPageInfo, PaperPresetsAndRecognition) {
  QVPageInfo p;
  p.SetPaperType(QVPAPER_B4, 1);
  EXPECT_EQ(MM(p.GetWidth()), 364);
  EXPECT_EQ(MM(p.GetHeight()), 257);
  EXPECT_EQ(MM(p.GetTombowWidth()), 210);  // frames keep their portrait values
  // A type outside 1 to 8 is stored as it is, but no size is applied, so the B4 landscape width of
  // 364 mm remains.
  p.SetPaperType(12, 0);
  EXPECT_EQ(p.GetPaperType(), 12);
  EXPECT_EQ(MM(p.GetWidth()), 364);

  // Recognition works on one page, so a 420 x 297 spread is A4 by its half of 210 x 297, while 297
  // x 420 as a single page is A3. 210.4 x 296.6 passes because both sides are within 1 mm of the
  // preset.
  const struct {
    double w, h;
    int structure;
    int32_t type;
  } cases[] = {{329, 483, 1, 9},     {420, 297, 0, 1},      {210.4, 296.6, 1, 1}, {100, 148, 1, 7},
               {257, 364, 1, 4},     {128.9, 182, 1, 6},    {200, 200, 1, 0},     {297, 420, 1, 8}};
  for (const auto &c : cases) {
    QVPageInfo q;
    q.SetStructure(c.structure, 0);
    q.SetPageSize(Mm(c.w), Mm(c.h));
    // Setting the sides by hand makes the paper custom even when they match a preset; only
    // CalcPaperType finds the match, and being const it leaves the stored type alone.
    EXPECT_EQ(q.GetPaperType(), QVPAPER_CUSTOM);
    EXPECT_EQ(q.CalcPaperType(), c.type) << c.w << " x " << c.h;
  }
  QVPageInfo wide;
  wide.SetPageSize(Mm(300), Mm(200));
  EXPECT_EQ(wide.GetOrientation(), 1);
}

// 256.8 is 0.2 from 257 and snaps, while 256.7 sits on the 0.3 limit and stays. 100.31 is just
// past the limit from 100 and stays too.
TEST(QVPageInfo, ConvertLengthSnapsWithinThreeTenths) {
  const struct {
    double width;
    double snapped;
  } cases[] = {{256.8, 257}, {256.7, 256.7}, {182.29, 182}, {100.31, 100.31}};
  for (const auto &c : cases) {
    QVPageInfo p;
    p.SetWidth(Mm(c.width));
    p.ConvertLength();
    EXPECT_DOUBLE_EQ(MM(p.GetWidth()), c.snapped) << c.width;
  }
  QVPageInfo spread;
  spread.SetStructure(0, 0);
  spread.SetPageSize(Mm(419.9), Mm(297.2));
  spread.SetTombowWidth(Mm(181.8));
  spread.ConvertLength();
  EXPECT_EQ(MM(spread.GetWidth()), 420);
  EXPECT_EQ(MM(spread.GetHeight()), 297);
  EXPECT_EQ(MM(spread.GetTombowWidth()), 182);
}

TEST(QVPageInfo, DimensionDisabledCollapsesTheFrames) {
  QVPageInfo p;
  // The width doubles to 420 mm, but the collapsed frames belong to one page, hence 210 below.
  // With a ditch of 0 the outer frame has the same 210.
  p.SetStructure(0, 1);
  p.EnableDimension(0);
  EXPECT_NEAR(MM(p.GetTombowWidth()), 210, 1e-9);
  EXPECT_EQ(MM(p.GetEdgeHeight()), 297);
  EXPECT_EQ(MM(p.GetTombowDitch()), 0);
  EXPECT_NEAR(MM(p.GetOutTombowWidth()), 210, 1e-9);
  // While the dimension is disabled the getters go on reporting the paper, whatever the alignment
  // does to the stored frames. The second call, after enabling, is the one whose figures are
  // visible.
  p.SetAlignPageSize();
  EXPECT_NEAR(MM(p.GetEdgeWidth()), 210, 1e-9);
  p.EnableDimension(1);
  p.SetAlignPageSize();
  EXPECT_NEAR(MM(p.GetTombowWidth()), 179, 1e-9);  // 210 - 2 (5 + 10.5)
  // The step is 5 mm plus a twentieth of the paper, here 5 + 14.85 = 19.85. The inner height is
  // 297 less three such steps: two for the finish frame and one more for the inner one.
  EXPECT_NEAR(MM(p.GetEdgeHeight()), 237.45, 1e-9);
  EXPECT_EQ(MM(p.GetTombowDitch()), 5);
}

TEST(QVPageInfo, MarginsKeepTheOppositeOne) {
  QVPageInfo p;
  p.SetUnit(2);
  // The inner frame starts centred, so the margins are equal: (257 - 219) / 2 = 19 for head and
  // tail, (182 - 149) / 2 = 16.5 for the sides.
  EXPECT_NEAR(MM(p.GetHeadMargin()), 19, 1e-9);
  EXPECT_NEAR(MM(p.GetTailMargin()), 19, 1e-9);
  EXPECT_NEAR(MM(p.GetOuterMargin()), 16.5, 1e-9);
  p.SetHeadMargin(Mm(10));
  EXPECT_NEAR(MM(p.GetHeadMargin()), 10, 1e-9);
  EXPECT_NEAR(MM(p.GetTailMargin()), 19, 1e-9);
  // The finish frame does not move, so the new margin comes out of the inner frame: 257 - 10 - 19
  // = 228. A setter that only shifted the frame would leave 219 and change the tail.
  EXPECT_NEAR(MM(p.GetEdgeHeight()), 228, 1e-9);
  p.SetTailMargin(Mm(30));
  EXPECT_NEAR(MM(p.GetHeadMargin()), 10, 1e-9);
  EXPECT_NEAR(MM(p.GetTailMargin()), 30, 1e-9);
  p.SetOuterMargin(Mm(20));
  EXPECT_NEAR(MM(p.GetOuterMargin()), 20, 1e-9);
  EXPECT_NEAR(MM(p.GetInnerMargin()), 16.5, 1e-9);
  p.SetInnerMargin(Mm(12));
  EXPECT_NEAR(MM(p.GetOuterMargin()), 20, 1e-9);
  EXPECT_NEAR(MM(p.GetInnerMargin()), 12, 1e-9);
}

TEST(QVPageInfo, FinishAndEdgeRectangles) {
  QVPageInfo single = TenPixelsPerMM();
  QVPageInfo spread = TenPixelsPerMM();
  spread.SetStructure(0, 0);
  // The structure was changed without adjusting, so the width is still that of one page and the
  // spread's 420 mm has to be set here.
  spread.SetWidth(Mm(420));
  QVPageInfo merged = spread;
  // 3 mm is 30 pixels, the distance each frame keeps from the centre line at 2100. It is smaller
  // than the 50 pixel bleed, so the merged rectangles with ditch cross that line.
  merged.SetTombowMerge(1, Mm(3));
  struct Case {
    const char *what;
    // The pages are captured by reference; they are locals of this test and outlive the table.
    std::function<void(int &, UCRect &, int &, UCRect &)> call;
    int leftOn;
    UCRect left;
    int rightOn;
    UCRect right;
  };
  // A plain frame is 1820 x 2570 and one with bleed 1920 x 2670. A single page centres it: (2100 -
  // 1820) / 2 = 140 and (2970 - 2570) / 2 = 200. A merged left side ends at 2100 - 30 + 50 = 2120
  // and starts 1920 before that, at 200. The NCP pair ignores the ditch between the frames: (4200
  // - 3840) / 2 = 180. An inner frame of 1490 x 2190 centred on (1050, 1485) starts at (305, 390).
  const Case cases[] = {
      {"whole output", [&](int &a, UCRect &b, int &c, UCRect &d) { single.GetFinishPos(100, 2, 0, 0, a, b, c, d); },
       1, UCRect(0, 0, 2100, 2970), 0, UCRect()},
      {"single finish", [&](int &a, UCRect &b, int &c, UCRect &d) { single.GetFinishPos(100, 0, 1, 0, a, b, c, d); },
       1, UCRect(140, 200, 1960, 2770), 0, UCRect()},
      {"half scale", [&](int &a, UCRect &b, int &c, UCRect &d) { single.GetFinishPos(50, 0, 1, 0, a, b, c, d); },
       1, UCRect(70, 100, 980, 1385), 0, UCRect()},
      {"spread both", [&](int &a, UCRect &b, int &c, UCRect &d) { spread.GetFinishPos(100, 2, 1, 0, a, b, c, d); },
       1, UCRect(140, 200, 1960, 2770), 1, UCRect(2240, 200, 4060, 2770)},
      {"spread right with ditch",
       [&](int &a, UCRect &b, int &c, UCRect &d) { spread.GetFinishPos(100, 1, 1, 1, a, b, c, d); }, 0, UCRect(), 1,
       UCRect(2190, 150, 4110, 2820)},
      {"spread left half", [&](int &a, UCRect &b, int &c, UCRect &d) { spread.GetFinishPos(100, 0, 0, 0, a, b, c, d); },
       1, UCRect(0, 0, 2100, 2970), 0, UCRect()},
      {"merged left", [&](int &a, UCRect &b, int &c, UCRect &d) { merged.GetFinishPos(100, 0, 1, 1, a, b, c, d); }, 1,
       UCRect(200, 150, 2120, 2820), 0, UCRect()},
      {"merged right", [&](int &a, UCRect &b, int &c, UCRect &d) { merged.GetFinishPos(100, 1, 1, 1, a, b, c, d); },
       0, UCRect(), 1, UCRect(2080, 150, 4000, 2820)},
      {"merged both", [&](int &a, UCRect &b, int &c, UCRect &d) { merged.GetFinishPos(100, 2, 1, 1, a, b, c, d); }, 1,
       UCRect(200, 150, 4000, 2820), 0, UCRect()},
      {"merged left, frame only",
       [&](int &a, UCRect &b, int &c, UCRect &d) { merged.GetFinishPos(100, 0, 1, 0, a, b, c, d); }, 1,
       UCRect(250, 200, 2070, 2770), 0, UCRect()},
      {"ncp merged left", [&](int &a, UCRect &b, int &c, UCRect &d) { merged.GetFinishPosForNCP(100, 0, a, b, c, d); },
       1, UCRect(200, 150, 2120, 2820), 0, UCRect()},
      {"ncp merged both", [&](int &a, UCRect &b, int &c, UCRect &d) { merged.GetFinishPosForNCP(100, 2, a, b, c, d); },
       1, UCRect(180, 150, 4020, 2820), 0, UCRect()},
      {"ncp single", [&](int &a, UCRect &b, int &c, UCRect &d) { single.GetFinishPosForNCP(100, 2, a, b, c, d); }, 1,
       UCRect(90, 150, 2010, 2820), 0, UCRect()},
      {"edge single", [&](int &a, UCRect &b, int &c, UCRect &d) { single.GetEdgePos(100, 2, a, b, c, d); }, 1,
       UCRect(305, 390, 1795, 2580), 0, UCRect()},
      {"edge spread right", [&](int &a, UCRect &b, int &c, UCRect &d) { spread.GetEdgePos(100, 1, a, b, c, d); }, 0,
       UCRect(), 1, UCRect(2405, 390, 3895, 2580)},
  };
  for (const Case &c : cases) {
    // The flags and rectangles start with values no case expects, so an absent half passes only if
    // the method itself clears it.
    int leftOn = -1, rightOn = -1;
    UCRect left(1, 1, 1, 1), right(1, 1, 1, 1);
    c.call(leftOn, left, rightOn, right);
    EXPECT_EQ(leftOn, c.leftOn) << c.what;
    EXPECT_EQ(rightOn, c.rightOn) << c.what;
    EXPECT_TRUE(left == c.left) << c.what << ": " << left.left << "," << left.top << "," << left.right << ","
                                << left.bottom;
    EXPECT_TRUE(right == c.right) << c.what << ": " << right.left << "," << right.top << "," << right.right << ","
                                  << right.bottom;
  }
}

TEST(QVPageInfo, FormatStringInThePagesUnit) {
  QVPageInfo p;
  // The unit decides the decimals: one for millimetres, two for centimetres and inches, none for
  // pixels. 149 mm is 5.866 inches and prints as 5.87; a 5 mm ditch is 118.1 pixels at 600 per
  // inch and prints as 118.
  const struct {
    int32_t unit;
    int kind;
    const char *text;
  } cases[] = {{2, 0, "210.0 mm x 297.0 mm"}, {1, 1, "18.20 cm x 25.70 cm"}, {0, 0, "4961 px x 7016 px"},
               {2, 3, "5.0 mm"},              {3, 2, "5.87 in x 8.62 in"},   {0, 3, "118 px"}};
  for (const auto &c : cases) {
    p.SetUnit(c.unit);
    UCString text;
    p.FormatString(text, c.kind);
    EXPECT_STREQ(text.GetStr(), c.text) << c.unit << "/" << c.kind;
  }
}

TEST(QVPageInfo, SizeAndLengthComparisons) {
  QVPageInfo a4, spread, b5;
  spread.SetStructure(0, 1);
  b5.SetPaperType(QVPAPER_B5, 0);
  // The spread is 420 mm wide, but sizes are compared as single pages, so its half of 210 equals
  // the A4 width.
  EXPECT_EQ(a4.IsEqualSize(spread), 1);
  EXPECT_EQ(a4.IsEqualSize(b5), 0);
  // 600 pixels count as one inch at the resolution passed in, not at the length's own 100, which
  // would give six inches.
  EXPECT_EQ(QVPageInfo::IsEqualLength(UCLength(600, 0, 100), Mm(25.4), 600, 0.01), 1);
  // A difference equal to the tolerance is already unequal.
  EXPECT_EQ(QVPageInfo::IsEqualLength(Mm(10), Mm(10.5), 600, 0.5), 0);
}

TEST(QVPageInfo, PageFileOfAFolder) {
  UCTestFolder dir;
  UCFilePath folder(dir.Path().c_str());
  UCFilePath found;
  EXPECT_EQ(QVPageInfo::GetPageFileFromFolder(found, folder), 0);
  // The extension fits, but a name with a leading dot is hidden and must be passed over; the
  // picture after it is visible but has the wrong extension.
  UCTestFolder::WriteBytes(dir.Native(".old.qpg"), {1});
  UCTestFolder::WriteBytes(dir.Native("page.jpg"), {1});
  EXPECT_EQ(QVPageInfo::GetPageFileFromFolder(found, folder), 0);
  UCTestFolder::WriteBytes(dir.Native("page.qpg"), {1});
  ASSERT_EQ(QVPageInfo::GetPageFileFromFolder(found, folder), 1);
  UCString name;
  found.GetFileName(name);
  EXPECT_STREQ(name.GetStr(), "page.qpg");
}

// Differs from the defaults in each member that ExpectSame compares except the height, so a field
// that a reader forgets cannot pass by being equal anyway. The lengths are deliberately of mixed
// units, among them centimetres and pixels. Mode 0x2A is inner frame by margin, right page and the
// 0x20 depth bit.
QVPageInfo Unusual() {
  QVPageInfo p;
  p.SetBaseResolution(350);
  p.SetStructure(0, 1);
  p.SetTombowMerge(1, UCLength(0.25, 1));
  p.SetEdgeOffsetX(Mm(1.5));
  p.SetEdgeOffsetY(UCLength(12, 0, 350));
  p.EnableDimension(0);
  p.SetUnit(3);
  p.SetPageMode(0x2A);
  p.SetName(UCString("name"));
  p.SetMemo(UCString("memo\r\nline"));
  return p;
}

// The lower resolution is compared although it is derived, which shows that a reader rebuilt it
// along with the base one. Name and memo are left out because the settings form does not carry
// them, and callers check them separately.
void ExpectSame(const QVPageInfo &a, const QVPageInfo &b) {
  EXPECT_EQ(a.GetBaseResolution(), b.GetBaseResolution());
  EXPECT_EQ(a.GetLowerResolution(), b.GetLowerResolution());
  EXPECT_EQ(a.GetStructure(), b.GetStructure());
  EXPECT_TRUE(a.GetWidth() == b.GetWidth());
  EXPECT_TRUE(a.GetHeight() == b.GetHeight());
  EXPECT_EQ(a.GetPaperType(), b.GetPaperType());
  EXPECT_EQ(a.IsTombowMerge(), b.IsTombowMerge());
  EXPECT_TRUE(a.GetTombowMerge() == b.GetTombowMerge());
  EXPECT_TRUE(a.GetEdgeOffsetX() == b.GetEdgeOffsetX());
  EXPECT_TRUE(a.GetEdgeOffsetY() == b.GetEdgeOffsetY());
  EXPECT_EQ(a.IsEnableDimension(), b.IsEnableDimension());
  EXPECT_EQ(a.GetUnit(), b.GetUnit());
  EXPECT_EQ(a.GetPageMode(), b.GetPageMode());
}

TEST(QVPageInfo, ArchiveRoundTripInBothByteOrders) {
  const QVPageInfo p = Unusual();
  for (uint32_t order : {4u, 8u}) {
    auto out = qvStoringArchive(order);
    p.Write(*out);
    QVPageInfo back;
    auto in = qvLoadingArchive(qvStoredBytes(*out), order);
    // Serialize picks reading or writing from the archive's direction, so this also covers its
    // loading branch.
    back.Serialize(*in);
    ExpectSame(p, back);
    UCString memo;
    back.GetMemo(memo);
    EXPECT_STREQ(memo.GetStr(), "memo\r\nline");
    // The reader must end where the writer did; stopping short would put whatever follows in the
    // same archive out of step.
    EXPECT_EQ(in->GetPosition(), out->GetDataSize());
  }
}

// The first thirteen fields, as older files hold them.
QVBytes OldForm(bool withMerge, uint32_t mode = 0, bool withMode = false) {
  // Fields carry no names and are told apart by position only, so the optional groups have to be
  // added in order: withMode makes sense only together with withMerge.
  auto out = qvStoringArchive();
  out->BeginSection();
  QVPageInfo p;
  *out << 600.0 << int32_t{1} << Mm(210) << Mm(297) << int32_t{1} << int32_t{0} << Mm(182) << Mm(257) << Mm(5)
       << Mm(149) << Mm(219) << UCString("n") << UCString("m");
  if (withMerge) *out << int32_t{1} << 4.0;
  if (withMode) *out << Mm(1) << int32_t{1} << int32_t{2} << Mm(4) << Mm(2) << mode;
  out->EndSection();
  return qvStoredBytes(*out);
}

TEST(QVPageInfo, OlderFormsKeepTheReadersValues) {
  QVPageInfo p = Unusual();
  // Held at 1200, so that 600 afterwards can only come from the archive.
  p.SetBaseResolution(1200);
  auto in = qvLoadingArchive(OldForm(false));
  p.Read(*in);
  EXPECT_EQ(p.GetBaseResolution(), 600);
  EXPECT_EQ(p.GetStructure(), 1);
  EXPECT_EQ(p.IsTombowMerge(), 1);
  // The merge switch held before survives, but its ditch does not: the 2.5 mm become 0 when the
  // form has no merge fields.
  EXPECT_EQ(MM(p.GetTombowMerge()), 0);
  EXPECT_EQ(MM(p.GetEdgeOffsetX()), 1.5);
  EXPECT_EQ(p.IsEnableDimension(), 0);
  EXPECT_EQ(p.GetUnit(), 3);
  EXPECT_EQ(p.GetPageMode(), 0x2Au);

  QVPageInfo q;
  auto in2 = qvLoadingArchive(OldForm(true));
  q.Read(*in2);
  EXPECT_EQ(q.IsTombowMerge(), 1);
  double mm = 0;
  EXPECT_EQ(q.GetTombowMerge(mm), 1);
  EXPECT_EQ(mm, 4);

  // A stored mode without a depth gets the two-level one.
  auto in3 = qvLoadingArchive(OldForm(true, 0x05, true));
  // 0x05 has no bit inside the 0x70 depth mask, so the two-level bit 0x10 is added and the mode
  // becomes 0x15.
  q.Read(*in3);
  EXPECT_EQ(q.GetPageMode(), 0x15u);
  EXPECT_EQ(MM(q.GetTombowMerge()), 4);
  EXPECT_EQ(MM(q.GetEdgeOffsetY()), 2);
}

TEST(QVPageInfo, DamagedFormChangesNothing) {
  const QVPageInfo before = Unusual();
  auto out = qvStoringArchive();
  QVPageInfo().Write(*out);
  const QVBytes whole = qvStoredBytes(*out);
  // The cuts start at zero bytes and fall at many places, within fields as well as between them.
  for (size_t n = 0; n < whole.size(); n += 3) {
    QVBytes cut(whole.begin(), whole.begin() + static_cast<long>(n));
    // The section claims what the data no longer holds.
    QVPageInfo p = before;
    auto in = qvLoadingArchive(cut);
    EXPECT_EQ(qvErrorOf([&] { p.Read(*in); }), UC_ERR_FILE_FORMAT) << n;
    // Fields ahead of the cut were readable, so this holds only if nothing is assigned before the
    // whole form is accepted. A base of 600 from the archive, for example, must not replace the
    // held 350.
    ExpectSame(p, before);
  }
}

// A whole form of an A4 page with the given resolution, structure, width, finish width and unit.
QVBytes Form(double base, int32_t structure, const UCLength &width, const UCLength &finish, int32_t unit) {
  // The fields that are not parameters are fixed at sound A4 values, so a refusal can be traced to
  // the one value a case changes.
  auto out = qvStoringArchive();
  out->BeginSection();
  *out << base << structure << width << Mm(297) << int32_t{1} << int32_t{0} << finish << Mm(257) << Mm(5) << Mm(149)
       << Mm(219) << UCString("n") << UCString("m");
  *out << int32_t{0} << 0.0 << Mm(0) << int32_t{1} << unit << Mm(0) << Mm(0) << uint32_t{0x15};
  out->EndSection();
  return qvStoredBytes(*out);
}

TEST(QVPageInfo, GeometriesThatGiveNoPageAreRefused) {
  QVPageInfo sound;
  // The unspoiled form must load first, otherwise the refusals below would prove nothing. The
  // temporary archive lives to the end of the full expression, so Read is done before it is
  // destroyed.
  ASSERT_EQ(qvErrorOf([&] { sound.Read(*qvLoadingArchive(Form(600, 1, Mm(210), Mm(182), 2))); }), 0);
  EXPECT_EQ(sound.GetWidthAsPixel(), 4961);
  // Comparisons with NaN are false, so a test for being below or above the limits would let it
  // pass; the check has to ask whether the value lies within them.
  const double nan = std::nan("");
  // The limits at work are 1 to 100000 for the resolution and 262144 pixels for a length, which
  // ten million exceeds.
  const struct {
    const char *what;
    double base;
    int32_t structure;
    UCLength width, finish;
    int32_t unit;
  } cases[] = {
      {"resolution past any integer", 1e300, 1, Mm(210), Mm(182), 2},
      {"resolution below a pixel an inch", 0.5, 1, Mm(210), Mm(182), 2},
      {"resolution no number", nan, 1, Mm(210), Mm(182), 2},
      {"unknown structure", 600, 7, Mm(210), Mm(182), 2},
      {"width under a pixel", 600, 1, UCLength(0.4, 0, 600), Mm(182), 2},
      {"width in an unknown unit", 600, 1, UCLength(210, 42, 600), Mm(182), 2},
      {"width of ten million pixels", 600, 1, UCLength(1e7, 0, 600), Mm(182), 2},
      {"finish frame past the pixels", 600, 1, Mm(210), Mm(1e300), 2},
      {"unknown unit", 600, 1, Mm(210), Mm(182), 42},
      {"no unit", 600, 1, Mm(210), Mm(182), -1},
  };
  for (const auto &c : cases) {
    QVPageInfo p = Unusual();
    EXPECT_EQ(qvErrorOf([&] { p.Read(*qvLoadingArchive(Form(c.base, c.structure, c.width, c.finish, c.unit))); }),
              UC_ERR_FILE_FORMAT)
        << c.what;
    ExpectSame(p, Unusual());
  }
}

TEST(QVPageInfo, SettingsFormRoundTripsUnderItsNames) {
  UCTestFolder dir;
  UCFilePath root(dir.Path().c_str());
  const QVPageInfo p = Unusual();
  {
    // The writing key is closed and gone before the same name is opened for reading.
    UCRegKey key;
    ASSERT_TRUE(key.Open(root, "Page", UCRegKey::kWrite));
    p.RegSetValueA(key);
    key.Close();
  }
  UCRegKey key;
  ASSERT_TRUE(key.Open(root, "Page", UCRegKey::kRead));
  // These names are the stored format: after a renaming, values saved earlier would no longer be
  // found.
  const char *names[] = {"PageBaseResolution", "PageStructure",       "PageWidth",         "PageHeight",
                         "PageTombowWidth",    "PageTombowHeight",    "PageTombowDitch",   "PageEdgeWidth",
                         "PageEdgeHeight",     "PagePaperType",       "PagePaperOrientation", "PageTombowMerge",
                         "PageTombowMergeDitch", "PageEdgeOffsetX",   "PageEdgeOffsetY",   "PageEnableDimension",
                         "PageUnit",           "PageMode"};
  for (const char *name : names) {
    char probe[64];
    UCLength l;
    double d;
    int32_t i;
    // The values have different types, so each name is tried as a length, a double, an integer and
    // a text; one success shows that the name exists.
    EXPECT_TRUE(key.GetValue(l, name) || key.GetValue(d, name) || key.GetValue(i, name) ||
                key.GetValue(probe, 4, name))
        << name;
  }
  QVPageInfo back;
  back.RegQueryValueA(key);
  ExpectSame(p, back);
  UCString name;
  back.GetName(name);
  EXPECT_TRUE(name.IsEmpty());  // names and memos stay with the documents
}

TEST(QVPageInfo, ADamagedSettingsFormKeepsTheGeometryHeldBefore) {
  UCTestFolder dir;
  UCFilePath root(dir.Path().c_str());
  for (int damage = 0; damage < 3; ++damage) {
    // Puts the round's number into failure messages, since ExpectSame does not know which round
    // called it.
    SCOPED_TRACE(damage);
    {
      UCRegKey key;
      ASSERT_TRUE(key.Open(root, "Page", UCRegKey::kWrite));
      if (damage == 0) key.SetValue(1e300, "PageBaseResolution");
      if (damage == 1) key.SetValue(int32_t{7}, "PageStructure");
      if (damage == 2) key.SetValue(UCLength(0.2, 0, 600), "PageWidth");
      Unusual().RegSetValueA(key);
      key.Close();
    }
    UCRegKey key;
    ASSERT_TRUE(key.Open(root, "Page", UCRegKey::kRead));
    QVPageInfo back;
    back.RegQueryValueA(key);
    ExpectSame(QVPageInfo(), back);
  }
}

// Draws the preview into a 32-bit memory DC and compares it with its picture beside the test.
void ExpectPreview(const QVPageInfo &p, int w, int h, const char *name) {
  // The grey differs from the white page and its black frame, so paint outside the page would show
  // in the comparison.
  QVTestMemoryDC dc(w, h, RGB(128, 128, 128));
  {
    // The wrapper ends with this block, so drawing is over before the pixels are read.
    UCGdi gdi(dc.dc());
    p.DrawGDI(gdi, RECT{0, 0, w, h}, 1);
  }
  qvExpectGoldenImage(dc.Read(), name);
}

TEST(QVPageInfo, PreviewMatchesItsPicture) {
  QVPageInfo single;
  ExpectPreview(single, 64, 80, "qvpageinfo_preview.png");
  QVPageInfo spread;
  spread.SetStructure(0, 1);
  spread.SetTombowMerge(1, Mm(4));
  // An offset together with right-page mode covers the mirroring: the left half's inner frame
  // moves 8 mm to the left and the right half's moves 8 mm to the right.
  spread.SetEdgeOffsetX(Mm(8));
  spread.SetRightPage();
  ExpectPreview(spread, 120, 80, "qvpageinfo_preview_spread.png");
  UCRect r;
  spread.CalcPreviewRect(r, RECT{10, 10, 130, 90});
  // Fitting 420 x 297 into 120 x 80 is limited by the height and gives 113 x 80. Of the 7 spare
  // columns 3 go to the left, so the page starts at 10 + 3 = 13.
  EXPECT_TRUE(r == UCRect(13, 10, 126, 90)) << r.left << "," << r.top << "," << r.right << "," << r.bottom;
}

}  // namespace
