/*
 * Checks the page rules by plain calls: preset matching, the refusals of CheckPageInput, what an
 * accepted page holds, and the limit of the memory question. b4Values supplies one accepted set of
 * crop-mark values; the table test spoils a fresh copy for each case, and the acceptance test
 * alters one set step by step, so an outcome can be traced to the values changed.
 */
#include "app/dialogs/pageinputcheck.h"

#include <gtest/gtest.h>

namespace pageinputcheck_test {

UCLength mm(double v) { return UCLength(v, 2); }

TEST(PageInputCheck, PresetsMatchWithinAMillimetre) {
  struct Case {
    double w, h;
    int preset;
  };
  // A side off by 0.9 mm still matches and one off by exactly 1 mm does not. 100 x 148 and 105 x
  // 148 share their height, so the width tells them apart. 364 x 257 is B4 turned on its side.
  const Case cases[] = {{210.5, 297, 4}, {211, 297, PAGEPRESET_OTHER}, {209.2, 296.1, 4}, {257, 364, 0},
                        {100, 148, 7},   {105, 148, 6},                {364, 257, PAGEPRESET_OTHER}};
  for (const Case &c : cases) EXPECT_EQ(MatchPagePreset(mm(c.w), mm(c.h), 600), c.preset) << c.w << " x " << c.h;
  EXPECT_EQ(PresetResolution(351, 1), 352);
  EXPECT_EQ(PresetResolution(50, 1), 72);
  // 600 would be in range, but an entry marked invalid falls back to 72 all the same.
  EXPECT_EQ(PresetResolution(600, 0), 72);

  // The B4 paper sets the finish, the frame and the bleed with it.
  QVPageInfo b4;
  b4.SetBaseResolution(600);
  b4.EnableDimension(1);
  b4.SetPaperType(PagePreset(0).paperType, 0);
  EXPECT_NEAR(b4.GetWidth().GetAs(2), 257, 0.01);
  EXPECT_NEAR(b4.GetTombowWidth().GetAs(2), 210, 0.01);
  EXPECT_NEAR(b4.GetTombowHeight().GetAs(2), 297, 0.01);
  EXPECT_NEAR(b4.GetEdgeWidth().GetAs(2), 180, 0.01);
  EXPECT_NEAR(b4.GetEdgeHeight().GetAs(2), 268, 0.01);
  EXPECT_NEAR(b4.GetTombowDitch().GetAs(2), 5, 0.01);
}

// A B4 page with crop marks whose every check passes; each case spoils one thing.
PAGEINPUTVALUES b4Values() {
  PAGEINPUTVALUES v;
  v.resolution = 600;
  v.width = mm(257);
  v.height = mm(364);
  v.cropMarks = 1;
  v.finishWidth = mm(210);
  v.finishHeight = mm(297);
  v.bleed = mm(5);
  v.frameWidth = mm(180);
  v.frameHeight = mm(268);
  v.offsetX = v.offsetY = mm(0);
  // Read just when byMargins is set; the frame sizes and offsets above are then ignored.
  v.head = v.tail = v.inner = v.outer = mm(15);
  return v;
}

TEST(PageInputCheck, ChecksInOrderWithTheirAlerts) {
  struct Case {
    const char *what;
    void (*spoil)(PAGEINPUTVALUES &);
    uint32_t alert;
    PageInputField field;
  };
  // Several cases sit just past a limit: a finish of 253 against 252, a frame of 211 against 210,
  // an upward shift of 15 against 14.5. The frame of 211 would also stick out of the finish, but
  // its size is checked before its position, which gives 0x80800131.
  const Case cases[] = {
      {"fine", [](PAGEINPUTVALUES &) {}, 0, PAGEINPUT_NONE},
      {"odd resolution", [](PAGEINPUTVALUES &v) { v.resolution = 351; }, 0, PAGEINPUT_RESOLUTION},
      {"30 mm at 72 dpi", [](PAGEINPUTVALUES &v) { v.resolution = 72; v.width = mm(30); }, 0x80800134, PAGEINPUT_WIDTH},
      {"height too few pixels", [](PAGEINPUTVALUES &v) { v.resolution = 72; v.height = mm(40); }, 0x80800134, PAGEINPUT_HEIGHT},
      {"finish beyond the bleed", [](PAGEINPUTVALUES &v) { v.finishWidth = mm(253); }, 0x80800132, PAGEINPUT_NONE},
      {"frame wider than the finish", [](PAGEINPUTVALUES &v) { v.frameWidth = mm(211); }, 0x80800131, PAGEINPUT_NONE},
      {"frame shifted out", [](PAGEINPUTVALUES &v) { v.offsetX = mm(16); }, 0x80800133, PAGEINPUT_NONE},
      {"frame shifted up out", [](PAGEINPUTVALUES &v) { v.offsetY = mm(-15); }, 0x80800133, PAGEINPUT_NONE},
      {"negative margin", [](PAGEINPUTVALUES &v) { v.byMargins = 1; v.inner = mm(-1); }, 0x80800133, PAGEINPUT_NONE},
      {"margins leave nothing", [](PAGEINPUTVALUES &v) { v.byMargins = 1; v.head = v.tail = mm(148.5); }, 0x80800135, PAGEINPUT_NONE},
      {"several faults: the first wins", [](PAGEINPUTVALUES &v) { v.finishWidth = mm(260); v.frameWidth = mm(300); }, 0x80800132, PAGEINPUT_NONE},
      {"crop marks off skip the rest", [](PAGEINPUTVALUES &v) { v.cropMarks = 0; v.frameWidth = mm(300); }, 0, PAGEINPUT_NONE},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    PAGEINPUTVALUES v = b4Values();
    c.spoil(v);
    QVPageInfo page;
    page.SetName(UCString("kept"));
    // Kept to show that a refused call leaves the page's width as it was.
    const QVPageInfo before = page;
    PAGEINPUTREFUSAL why;
    const int ok = CheckPageInput(v, page, why);
    // The alert alone does not tell a refusal: an odd resolution is refused with alert 0 and shows
    // up just in the field.
    EXPECT_EQ(ok, c.alert == 0 && c.field == PAGEINPUT_NONE);
    EXPECT_EQ(why.alertId, c.alert);
    EXPECT_EQ(why.field, c.field);
    if (!ok) {
      EXPECT_EQ(page.GetWidth().GetData(), before.GetWidth().GetData());  // nothing committed
    }
  }
  // The table compares alert and field; the corrected values offered with them are checked here.
  PAGEINPUTVALUES odd = b4Values();
  odd.resolution = 351;
  QVPageInfo page;
  PAGEINPUTREFUSAL why;
  CheckPageInput(odd, page, why);
  EXPECT_EQ(why.resolution, 352);
  PAGEINPUTVALUES small = b4Values();
  small.resolution = 72;
  small.width = mm(30);
  CheckPageInput(small, page, why);
  // 30 mm at 72 dpi is about 85 pixels, and the length offered instead is the minimum itself.
  EXPECT_EQ(why.length.GetAsPixel(72), 256);
}

TEST(PageInputCheck, AcceptedValuesReachThePage) {
  PAGEINPUTVALUES v = b4Values();
  v.colour = 0;
  v.unit = 1;
  QVPageInfo page;
  PAGEINPUTREFUSAL why;
  ASSERT_TRUE(CheckPageInput(v, page, why));
  EXPECT_EQ(page.GetBaseResolution(), 600);
  EXPECT_EQ(page.GetPageMode() & QVPAGEMODE_BITS_MASK, uint32_t{QVPAGEMODE_BITS_2});
  EXPECT_TRUE(page.GetPageMode() & QVPAGEMODE_EDGE_BY_SIZE);
  EXPECT_NEAR(page.GetEdgeWidth().GetAs(2), 180, 0.01);
  EXPECT_EQ(page.GetUnit(), 1);
  // Without crop marks the frames follow the page.
  v.cropMarks = 0;
  // The page still carries the crop marks and the 5 mm bleed of the first call, so this also shows
  // that both are taken back.
  ASSERT_TRUE(CheckPageInput(v, page, why));
  EXPECT_FALSE(page.IsEnableDimension());
  EXPECT_NEAR(page.GetTombowDitch().GetAs(2), 0, 0.01);
  // A side the field corrected stays acceptable only inside the page limits.
  v.widthValid = 0;
  // Exactly on the upper limit, which still counts as inside.
  v.width = mm(420);
  EXPECT_TRUE(CheckPageInput(v, page, why));
  // 20 mm at 600 dpi is about 472 pixels, enough for the pixel minimum, so the refusal comes from
  // the 30 mm limit.
  v.width = mm(20);
  EXPECT_FALSE(CheckPageInput(v, page, why));
}

}  // namespace pageinputcheck_test

namespace pageinputcheck_test {

TEST(PageInputCheck, OnlyFinePagesAskAboutMemory) {
  QVPageInfo page;
  page.SetBaseResolution(600);
  page.SetPageSize(UCLength(420, 2, 600), UCLength(420, 2, 600));
  EXPECT_FALSE(NewPageNeedsMemoryQuestion(page, 1));  // no check below 1200 dpi
  page.SetBaseResolution(1200);
  page.SetPageSize(UCLength(420, 2, 1200), UCLength(420, 2, 1200));
  const uint64_t bytes = uint64_t(page.GetWidthAsPixel()) * page.GetHeightAsPixel() * 2;  // about 788 MB
  // The limit includes equality: a page just as large as the memory asks, and one byte more of
  // memory ends the question.
  EXPECT_TRUE(NewPageNeedsMemoryQuestion(page, bytes));
  EXPECT_FALSE(NewPageNeedsMemoryQuestion(page, bytes + 1));
  EXPECT_TRUE(NewPageNeedsMemoryQuestion(page, uint64_t{1} << 20));
  // Beyond 32 bits: a machine of 6 GB is not asked about a page of 5 GB worth of pixels.
  page.SetPageSize(UCLength(60000, 0, 1200), UCLength(45000, 0, 1200));
  // The page needs 5,400,000,000 bytes, just over 5 GB as counted here. A 32-bit product would
  // wrap to about 1.1 billion and fail this line.
  EXPECT_TRUE(NewPageNeedsMemoryQuestion(page, uint64_t{5} << 30));
  EXPECT_FALSE(NewPageNeedsMemoryQuestion(page, uint64_t{6} << 30));
}

}  // namespace pageinputcheck_test
