#include "core/layers/qvtombowlayer.h"

#include <gtest/gtest.h>

#include <memory>

#include "common/image/ucvoffscreen.h"
#include "common/image/ucvoffscreenlock.h"
#include "core/documents/qvpagedocument.h"
#include "core/documents/qvpageinfo.h"
#include "core/documents/qvwritesettings.h"
#include "core/documents/testsupport/qvarchivetest.h"
#include "core/documents/testsupport/qvfakepageview.h"
#include "core/documents/testsupport/qvmaintest.h"
#include "core/layers/qvrenderlayerinfo.h"
#include "core/layers/testsupport/qvtestimage.h"
#include "core/render/qvbitmap.h"
#include "core/render/testsupport/bitmaptest.h"
#include "core/render/testsupport/goldenpng.h"

namespace qvtombowlayer_test {

namespace {

int CodeAt(UCVOffscreen *code, int x, int y) {
  UCVOffscreenAutoLock lock(code, 0);
  code->MoveCursor(x, y);
  return code->GetCurrentAddress() ? *code->GetCurrentAddress() : 0;
}

// White display pixels not drawn into yet (fourth byte 0).
QVBitmap Blank(int w, int h) {
  QVBitmap b = qvFilledBitmap(w, h, 32, 255);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) qvPixelAt(b, x, y)[3] = 0;
  return b;
}

class RotatedView : public QVFakePageView {
 public:
  using QVFakePageView::QVFakePageView;
  int IsRotate() override { return 1; }
};

// An A4 page at 72 dpi finished at 182 x 257 mm with a 3 mm bleed and a 150 x 220 mm basic frame: the
// finished box runs from 14 to 196 mm across and 20 to 277 mm down.
class TombowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    QVPageInfo *info = page.GetPageInfo();
    info->SetBaseResolution(72);
    info->EnableDimension(1);
    info->SetTombowWidth(UCLength(182, 2));
    info->SetTombowHeight(UCLength(257, 2));
    info->SetTombowDitch(UCLength(3, 2));
    info->SetEdgeWidth(UCLength(150, 2));
    info->SetEdgeHeight(UCLength(220, 2));
    tombow.SetPageDocument(&page);
    tombow.Create("marks");
  }
  void MakeSpread(double gap) {
    QVPageInfo *info = page.GetPageInfo();
    info->SetStructure(0, 0);
    info->SetPageSize(UCLength(420, 2), UCLength(297, 2));
    if (gap > 0) info->SetTombowMerge(1, UCLength(gap, 2));
  }
  UCVOffscreen *Codes(int pages, int tombowFlag = 1, int edge = 0, int fill = 0, int finishOnly = 0) {
    out = qvTestImage(32, page.GetPageInfo()->GetWidthAsPixel(), 842, 72);
    tombow.InternalRender(out.get(), tombowFlag, edge, fill, finishOnly, pages);
    return tombow.GetOffscreenImage();
  }
  QVTestMain main;
  QVPageDocument page;
  QVTombowLayer tombow;
  QVTestImage out;
};

TEST_F(TombowTest, ConstructionAndFactory) {
  EXPECT_EQ(tombow.GetLayerType(), QVKIND_TOMBOW);
  EXPECT_EQ(tombow.GetLayerCategory(), 0x801u);
  EXPECT_TRUE(tombow.IsVisibility());
  EXPECT_FALSE(tombow.IsModifiable());
  EXPECT_FALSE(tombow.HaveThumbnail());
  EXPECT_EQ(tombow.GetResolution(), 72.0);
  std::unique_ptr<QVLayer> made(QVLayer::CreateLayer(QVKIND_TOMBOW, 0, &page, 0));
  EXPECT_TRUE(dynamic_cast<QVTombowLayer *>(made.get()));
}

TEST_F(TombowTest, SinglePageMarksByPages) {
  // Pixels of marks: the top-left corner's finished-edge arm, the left and right centre cross bars.
  struct Case {
    int pages, corner, left, right;
  } cases[] = {{0, 2, 2, 2}, {2, 2, 2, 2}, {1, 0, 0, 0}};
  for (const Case &c : cases) {
    UCVOffscreen *code = Codes(c.pages);
    ASSERT_TRUE(code);
    EXPECT_EQ(code->GetBitCount(), 8);
    EXPECT_EQ(CodeAt(code, 24, 57), c.corner) << c.pages;
    EXPECT_EQ(CodeAt(code, 17, 420), c.left) << c.pages;
    EXPECT_EQ(CodeAt(code, 578, 420), c.right) << c.pages;
    EXPECT_EQ(CodeAt(code, 100, 100), 0);
  }
}

TEST_F(TombowTest, SpreadLeavesOutTheCentreMarksAtTheSpine) {
  MakeSpread(0);
  // The second page lies 210 mm (595 pixels) further right.
  struct Case {
    int pages, firstRight, secondLeft, secondCorner, firstCorner;
  } cases[] = {{2, 0, 0, 2, 2}, {0, 2, 0, 0, 2}, {1, 0, 2, 2, 0}};
  for (const Case &c : cases) {
    UCVOffscreen *code = Codes(c.pages);
    EXPECT_EQ(CodeAt(code, 578, 420), c.firstRight) << c.pages;
    EXPECT_EQ(CodeAt(code, 612, 420), c.secondLeft) << c.pages;
    EXPECT_EQ(CodeAt(code, 24 + 595, 57), c.secondCorner) << c.pages;
    EXPECT_EQ(CodeAt(code, 24, 57), c.firstCorner) << c.pages;
  }
}

TEST_F(TombowTest, SpineGapDropsTheFacingFinishedArms) {
  MakeSpread(5);
  // First page's finished box ends 5 mm before the spine: its right corner marks start at 208 mm.
  UCVOffscreen *code = Codes(2);
  EXPECT_EQ(CodeAt(code, 596, 57), 0);  // finished-edge arm, y = T
  EXPECT_EQ(CodeAt(code, 596, 48), 2);  // bleed arm, y = T - D
  EXPECT_EQ(CodeAt(code, 596, 728), 0);
  // The outer corners keep all four lines.
  EXPECT_EQ(CodeAt(code, 45, 57), 2);  // L - D = 20 mm
}

TEST_F(TombowTest, ZeroBleedAndFrame) {
  page.GetPageInfo()->SetTombowDitch(UCLength(0, 2));
  UCVOffscreen *code = Codes(0, 1, 1);
  EXPECT_EQ(CodeAt(code, 30, 57), 2);    // both x arms on y = T
  EXPECT_EQ(CodeAt(code, 40, 50), 2);    // both y arms on x = L
  EXPECT_EQ(CodeAt(code, 85, 300), 3);   // frame left side at 30 mm
  EXPECT_EQ(CodeAt(code, 200, 109), 3);  // frame top at 38.5 mm
}

TEST_F(TombowTest, FillOutsideKeepsTheBleedUnlessFinishOnly) {
  for (int finishOnly : {1, 0}) {
    UCVOffscreen *code = Codes(0, 0, 0, 1, finishOnly);
    EXPECT_EQ(CodeAt(code, 10, 400), 1) << finishOnly;
    EXPECT_EQ(CodeAt(code, 35, 400), finishOnly ? 1 : 0) << finishOnly;  // inside the bleed
    EXPECT_EQ(CodeAt(code, 300, 5), 1) << finishOnly;
    EXPECT_EQ(CodeAt(code, 300, 400), 0) << finishOnly;
  }
  // A spread without the gap keeps two boxes with the strip between them blanked.
  MakeSpread(0);
  UCVOffscreen *code = Codes(2, 0, 0, 1, 1);
  EXPECT_EQ(CodeAt(code, 595, 400), 1);
  EXPECT_EQ(CodeAt(code, 300, 400), 0);
  EXPECT_EQ(CodeAt(code, 895, 400), 0);
}

TEST_F(TombowTest, OutputColours) {
  tombow.SetMainColor(0xFF0000FFu);
  UCVOffscreen *code = Codes(0, 1, 0, 1, 1);
  ASSERT_TRUE(code);
  QVOutputDetails &details = QVMain::GetMain()->m_writeSettings->m_details;
  details.m_paper = details.m_tombow = 1;
  _RENDERLAYERINFO info;
  info.targetRect = out->GetRect();
  info.renderFlags = QVRENDER_OUTPUT;
  struct Case {
    uint32_t mode, colour, want;
  } cases[] = {{2, 1, 0xFFFFFFC0u}, {2, 2, 0xFF000000u}, {0, 1, 0xFF000000u}, {1, 2, 0xFF242424u}};
  for (const Case &c : cases) {
    details.m_colorMode = c.mode;
    details.m_tombowColor = c.colour;
    tombow.Render(out.get(), nullptr, info);
    EXPECT_EQ(qvTestPixel(out.get(), 24, 57), c.want) << c.mode << " " << c.colour;
    EXPECT_EQ(qvTestPixel(out.get(), 5, 400), 0xFFFFFFFFu);  // outside blanked
    // The substitution stays in the layer: the page renderer's lock gives the colours back.
    EXPECT_EQ(tombow.GetMainColor(), c.want);
    tombow.SetMainColor(0xFF0000FFu);
  }
  // Another resolution draws nothing; suppression keeps the outside.
  QVTestImage other = qvTestImage(32, 64, 64, 73);
  tombow.Render(other.get(), nullptr, info);
  EXPECT_TRUE(other->IsExtentEmpty());
  QVTestImage fresh = qvTestImage(32, out->GetWidth(), out->GetHeight(), 72);
  info.suppressOutside = 1;
  tombow.Render(fresh.get(), nullptr, info);
  EXPECT_NE(qvTestPixel(fresh.get(), 24, 57), 0u);
  EXPECT_NE(qvTestPixel(fresh.get(), 5, 400), 0xFFFFFFFFu);
}

TEST_F(TombowTest, RenderEdgeBlendsOnlyTheFrame) {
  tombow.SetMainColor(0xFF0000FFu);
  UCVOffscreen *code = Codes(0, 1, 1);
  ASSERT_TRUE(code);
  _RENDERLAYERINFO info;
  info.targetRect = out->GetRect();
  // Fourth byte 0 takes the colour; 128 keeps red and lowers green and blue by (255 - a) = 127.
  for (auto [under, want] : {std::pair{0x00FFFFFFu, 0xFF0000FFu}, std::pair{0x80FFFFFFu, 0xFF8080FFu}}) {
    out->RectFill(out->GetRect(), 0, under);
    tombow.RenderEdge(out.get(), nullptr, info);
    EXPECT_EQ(qvTestPixel(out.get(), 85, 300), want) << std::hex << under;
    EXPECT_EQ(qvTestPixel(out.get(), 24, 57), under);  // marks are not frame lines
  }
  // A gray destination goes through its own colour conversion.
  QVTestImage gray = qvTestImage(16, out->GetWidth(), out->GetHeight(), 72);
  tombow.RenderEdge(gray.get(), nullptr, info);
  EXPECT_EQ(qvTestPixel(gray.get(), 85, 300) >> 24, 0xFFu);
  tombow.SetVisibility(0);
  QVTestImage hidden = qvTestImage(32, 64, 64, 72);
  tombow.RenderEdge(hidden.get(), nullptr, info);
  EXPECT_TRUE(hidden->IsExtentEmpty());
}

TEST_F(TombowTest, ScreenGoldens) {
  tombow.SetMainColor(0xFF0000FFu);
  QVFakePageView view(&page, 2048);  // half size
  const UCRect all(0, 0, 300, 425);
  QVBitmap single = Blank(300, 425);
  tombow.BitmapRender(&single, &view, all);
  qvExpectGoldenImage(qvPictureOf(single), "qvtombowlayer_screen.png");
  // A rotated view draws every mark even for an update inside the page.
  RotatedView rotated(&page, 2048);
  QVBitmap turned = Blank(300, 425);
  tombow.BitmapRender(&turned, &rotated, UCRect(100, 100, 120, 120));
  EXPECT_EQ(qvPictureOf(turned), qvPictureOf(single));
  // An untransformed update inside the page draws no marks.
  QVBitmap inner = Blank(300, 425);
  tombow.BitmapRender(&inner, &view, UCRect(100, 100, 120, 120));
  EXPECT_NE(qvPixelBytes(single, 12, 29), qvPixelBytes(inner, 12, 29));
  EXPECT_EQ(qvPixelBytes(inner, 12, 29), (std::vector<int>{255, 255, 255, 0}));
  // Opacity 0 draws the colour with a fourth byte of 0; 255 and 256 draw alike.
  tombow.SetTransparency(0);
  QVBitmap clear = Blank(300, 425);
  tombow.BitmapRender(&clear, &view, all);
  EXPECT_EQ(qvPixelBytes(clear, 12, 29), (std::vector<int>{0, 0, 255, 0}));
  tombow.SetTransparency(255);
  QVBitmap nearly = Blank(300, 425);
  tombow.BitmapRender(&nearly, &view, all);
  EXPECT_EQ(qvPictureOf(nearly), qvPictureOf(single));
}

TEST_F(TombowTest, SpreadHighlightAndPreview) {
  MakeSpread(5);
  tombow.SetMainColor(0xFF0000FFu);
  tombow.SetHighlightFlags(0x11);
  QVFakePageView view(&page, 2048);
  QVBitmap spread = Blank(600, 425);
  tombow.BitmapRender(&spread, &view, UCRect(0, 0, 600, 425));
  // The left half thick and red, the facing corner marks in the half colour.
  qvExpectGoldenImage(qvPictureOf(spread), "qvtombowlayer_spread.png");
  // A rotated view draws the facing corner marks in the full colour.
  RotatedView rotated(&page, 2048);
  QVBitmap turned = Blank(600, 425);
  tombow.BitmapRender(&turned, &rotated, UCRect(0, 0, 600, 425));
  EXPECT_LT(qvPixelAt(spread, 298, 24)[3], 255);
  EXPECT_EQ(qvPixelBytes(turned, 298, 24), (std::vector<int>{0, 0, 255, 255}));
  // Output preview in gray mode draws black marks, no page outline.
  tombow.SetHighlightFlags(0);
  QVOutputDetails &details = QVMain::GetMain()->m_writeSettings->m_details;
  details.m_paper = details.m_tombow = 1;
  details.m_edge = 0;
  details.m_colorMode = 1;
  view.m_viewMode = 258;
  QVBitmap preview = Blank(600, 425);
  tombow.BitmapRender(&preview, &view, UCRect(0, 0, 600, 425));
  EXPECT_EQ(qvPixelBytes(spread, 25, 29), (std::vector<int>{0, 0, 255, 255}));
  EXPECT_EQ(qvPixelBytes(preview, 25, 29), (std::vector<int>{0, 0, 0, 255}));
  EXPECT_EQ(qvPixelBytes(preview, 0, 200), (std::vector<int>{255, 255, 255, 0}));  // no outline
  EXPECT_EQ(tombow.GetMainColor(), 0xFF0000FFu);
  details.m_paper = 0;
  QVBitmap off = Blank(600, 425);
  tombow.BitmapRender(&off, &view, UCRect(0, 0, 600, 425));
  EXPECT_EQ(qvPixelBytes(off, 25, 29), (std::vector<int>{255, 255, 255, 0}));
}

TEST_F(TombowTest, FileRoundTripsWithItsCodeImage) {
  for (uint16_t version : {uint16_t(0x500), uint16_t(0x200)}) {
    QVTombowLayer marks;
    marks.SetPageDocument(&page);
    marks.Create("marks");
    for (auto set : {&QVLayer::SetMainColor, &QVLayer::SetSubColor, &QVLayer::SetPaletteColor, &QVLayer::SetMaskColor})
      (marks.*set)(0xFF000000u);  // colours read back opaque
    QVTestImage small = qvTestImage(32, 120, 120, 72);
    marks.InternalRender(small.get(), 1, 0, 1, 0, 0);
    marks.SetSerializeVersion(version);
    auto out1 = qvStoringArchive();
    marks.Write(*out1);
    std::unique_ptr<QVLayer> made(QVLayer::CreateLayer(*qvLoadingArchive(qvStoredBytes(*out1)), &page, 0));
    ASSERT_TRUE(dynamic_cast<QVTombowLayer *>(made.get())) << version;
    made->Read(*qvLoadingArchive(qvStoredBytes(*out1)));
    EXPECT_EQ(made->GetName(), marks.GetName());
    EXPECT_EQ(made->GetLayerCategory(), 0x801u);
    ASSERT_TRUE(made->GetOffscreenImage());
    EXPECT_TRUE(UCVOffscreen::IsEqual(made->GetOffscreenImage(), marks.GetOffscreenImage()));
    made->SetSerializeVersion(version);
    auto out2 = qvStoringArchive();
    made->Write(*out2);
    EXPECT_EQ(qvStoredBytes(*out2), qvStoredBytes(*out1));
  }
}

}  // namespace

}  // namespace qvtombowlayer_test
