/*
 * Exercises the grid layer from its stored millimetre values to drawn pixels and back to file
 * bytes. The fixture ties one grid to a 72 dpi page, so 10 mm is 28.3 pixels and the tests can
 * name exact pixel columns. Drawing is checked in two stages: InternalRender fills a 2-bit image
 * with line codes, and Render then paints those codes in the output colours. BitmapRender covers
 * the screen path, and the last tests cover stored sections.
 */
#include "core/layers/qvgridlayer.h"

#include <gtest/gtest.h>

#include <memory>

#include "common/archive/ucarchivemem.h"
#include "common/image/ucvoffscreen.h"
#include "common/image/ucvoffscreenlock.h"
#include "core/documents/qvpagedocument.h"
#include "core/documents/qvpageinfo.h"
#include "core/documents/qvprintsettings.h"
#include "core/documents/qvwritesettings.h"
#include "core/documents/testsupport/qvarchivetest.h"
#include "core/documents/testsupport/qvfakepageview.h"
#include "core/documents/testsupport/qvmaintest.h"
#include "core/layers/qvrenderlayerinfo.h"
#include "core/layers/testsupport/qvtestimage.h"
#include "core/render/qvbitmap.h"
#include "core/render/testsupport/bitmaptest.h"

namespace qvgridlayer_test {

namespace {

// Reads one line code: 3 for a main line, 2 for a sub-line, 0 for none. The lock is taken before
// the cursor moves and lasts until the return. A null address also gives 0, so a spot with no
// pixel memory reads the same as one with no line.
int Code2(UCVOffscreen *image, int x, int y) {
  UCVOffscreenAutoLock lock(image, 0);
  image->MoveCursor(x, y);
  return image->GetCurrentAddress() ? image->Get2BitColor() : 0;
}

// The members are built in the order main, page, grid and destroyed in reverse, so the grid goes
// before the page it points to, and both go before main.
class GridTest : public ::testing::Test {
 protected:
  void SetUp() override { page.GetPageInfo()->SetBaseResolution(72); }
  // Sets up the shared grid again, so one test can run several cases in a row. Unit 2 is
  // millimetres here, and the Y origin stays at 0.
  QVGridLayer *Grid(double originX, double spacing, int divisions) {
    grid.SetPageDocument(&page);
    grid.Create(UCLength(originX, 2), UCLength(0, 2), UCLength(spacing, 2), divisions, "grid");
    return &grid;
  }
  QVTestMain main;
  QVPageDocument page;
  QVGridLayer grid;
};

TEST_F(GridTest, ConstructionAndFactory) {
  EXPECT_EQ(grid.GetLayerType(), QVKIND_GRID);
  EXPECT_EQ(grid.GetLayerCategory(), 0x801u);
  EXPECT_FALSE(grid.IsVisibility());
  EXPECT_FALSE(grid.HaveThumbnail());
  EXPECT_TRUE(grid.IsUseSetting());
  std::unique_ptr<QVLayer> made(QVLayer::CreateLayer(QVKIND_GRID, 0, &page, 0));
  EXPECT_TRUE(dynamic_cast<QVGridLayer *>(made.get()));
}

// The expected values follow from doubling the sub-line distance until it reaches 8 pixels. With
// 10 mm in 4 parts at scale 1, 2.5 mm is 7.1 pixels, so the divisions halve to 2 and give 5 mm, or
// 14.2 pixels. With one division at scale 0.25, 10 mm is 7.1 pixels and there is nothing left to
// halve, so the spacing itself becomes 20 mm.
TEST_F(GridTest, EffectiveSpacingThinsSubLinesFirst) {
  // At 72 dpi 2.5 mm is 7.1 pixels: under 8 at scale 1, 5 mm is not.
  struct Case {
    double spacing;
    int divisions;
    double scale;
    int drawn;
    double wantSpacing;
    int wantDivisions;
  } cases[] = {
      {10, 4, 1.0, 1, 10, 2},   // sub-lines every 5 mm, main lines stay at 10 mm
      {10, 4, 4.0, 1, 10, 4},   // already wide enough
      {10, 1, 0.25, 1, 20, 1},  // one division doubles the spacing
      {10, 0, 1.0, 0, 10, 0},   // no divisions: nothing, and no endless loop
      {0, 4, 1.0, 0, 0, 4},     // no spacing either
      {-5, 4, 1.0, 0, -5, 4},
  };
  for (const Case &c : cases) {
    Grid(0, c.spacing, c.divisions);
    // Both outputs start at 0, so the rows that draw nothing still show that the stored values are
    // handed back: -5 mm in 4 parts returns 0 but reports -5 and 4.
    double s = 0;
    int n = 0;
    EXPECT_EQ(grid.GetGridInfo(c.scale, 2, s, n), c.drawn) << c.spacing << " " << c.divisions;
    EXPECT_NEAR(s, c.wantSpacing, 1e-9) << c.spacing << " " << c.divisions;
    EXPECT_EQ(n, c.wantDivisions);
  }
}

TEST_F(GridTest, CodeImageKeepsMainLinesOnTheStoredSpacing) {
  // Origins on, left of and right of the page give the same lines inside it.
  for (double origin : {0.0, -100.0, 1000.0}) {
    // All three origins are whole multiples of 10 mm, so their main lines fall on the same pixels
    // inside the page.
    Grid(origin, 10, 4);
    QVTestImage out = qvTestImage(32, 200, 200, 72);
    grid.InternalRender(out.get());
    UCVOffscreen *code = grid.GetOffscreenImage();
    ASSERT_TRUE(code);
    EXPECT_EQ(code->GetBitCount(), 2);
    // x = 0 mm main, 5 mm (pixel 14) sub, 10 mm (pixel 28) main; 2.5 mm (pixel 7) thinned out.
    EXPECT_EQ(Code2(code, 0, 50), 3) << origin;
    EXPECT_EQ(Code2(code, 7, 50), 0) << origin;
    EXPECT_EQ(Code2(code, 14, 50), 2) << origin;
    EXPECT_EQ(Code2(code, 28, 50), 3) << origin;
    // Pixel 20 lies between the sub-line at 14 and the main line at 28, so it must stay empty at y
    // = 50, where no horizontal line passes.
    EXPECT_EQ(Code2(code, 20, 50), 0) << origin;
    // Horizontal main line at 10 mm: the vertical sub-line drawn first keeps its value at the crossing.
    EXPECT_EQ(Code2(code, 20, 28), 3) << origin;
    EXPECT_EQ(Code2(code, 14, 28), 2) << origin;
  }
  // The lock gave the layer its colours back.
  EXPECT_EQ(grid.GetMainColor(), 0u);
}

TEST_F(GridTest, NothingToDrawLeavesTheCodeImageEmpty) {
  // No divisions and no spacing are the two ways for a grid to have no lines.
  for (auto [spacing, divisions] : {std::pair{10.0, 0}, std::pair{0.0, 4}}) {
    Grid(0, spacing, divisions);
    QVTestImage out = qvTestImage(32, 64, 64, 72);
    grid.InternalRender(out.get());
    // The image has to exist even though nothing is drawn in it; the assertion also stops the test
    // before the next line would use a null pointer.
    ASSERT_TRUE(grid.GetOffscreenImage());
    EXPECT_TRUE(grid.GetOffscreenImage()->IsExtentEmpty()) << spacing;
  }
}

TEST_F(GridTest, OutputColoursFollowTheDetails) {
  Grid(0, 10, 4);
  grid.SetMainColor(0xFF0000FFu);
  grid.SetSubColor(0xFF00FF00u);
  QVTestImage out = qvTestImage(32, 64, 64, 72);
  // This fills the code image that the Render calls below turn into colours.
  grid.InternalRender(out.get());
  QVOutputDetails &details = QVMain::GetMain()->m_writeSettings->m_details;
  details.m_paper = details.m_grid = 1;
  _RENDERLAYERINFO info;
  info.targetRect = UCRect(0, 0, 64, 64);
  info.renderFlags = QVRENDER_OUTPUT;
  auto pixel = [&](int x, int y) { return qvTestPixel(out.get(), x, y); };
  // Modes 0 and 2 give main and sub-lines one shared colour whatever the layer's own colours are.
  // Mode 1 turns each line colour into its own grey, so the two stay distinct.
  struct Case {
    uint32_t mode, gridColour, main, sub;
  } cases[] = {{0, 2, 0xFF000000u, 0xFF000000u}, {2, 1, 0xFFFFFFC0u, 0xFFFFFFC0u}, {1, 2, 0xFF242424u, 0xFF919191u}};
  for (const Case &c : cases) {
    // Wiping the image before each case keeps the paint of the previous mode from passing for the
    // result of this one.
    out->RectFill(out->GetRect(), 1, 0);
    details.m_colorMode = c.mode;
    details.m_gridColor = c.gridColour;
    grid.Render(out.get(), nullptr, info);
    // Row 40 lies between the horizontal lines at 28 and 42, so these pixels show the vertical
    // lines alone.
    EXPECT_EQ(pixel(0, 40), c.main) << c.mode;
    EXPECT_EQ(pixel(14, 40), c.sub) << c.mode;
    EXPECT_EQ(grid.GetMainColor(), 0xFF0000FFu);  // restored
  }
  // Grid output off, or another resolution: nothing.
  out->RectFill(out->GetRect(), 1, 0);
  const uint32_t clear = pixel(0, 40);
  // A rectangle starting inside a code byte paints from its first pixel only.
  details.m_colorMode = 0;
  // Four 2-bit codes share a byte, so column 14 is the third pixel of the byte holding columns 12
  // to 15.
  info.targetRect = UCRect(14, 0, 64, 64);
  grid.Render(out.get(), nullptr, info);
  EXPECT_EQ(pixel(14, 40), 0xFF000000u);
  EXPECT_EQ(pixel(0, 40), clear);
  // Row 13 is just above the horizontal line at 14, so this paint can come only from the vertical
  // line at 10 mm.
  EXPECT_EQ(pixel(28, 13), 0xFF000000u);
  out->RectFill(out->GetRect(), 1, 0);
  info.targetRect = UCRect(0, 0, 64, 64);
  details.m_grid = 0;
  grid.Render(out.get(), nullptr, info);
  // The grid is switched on again so that the differing resolution, 144 against 72 dpi, is the one
  // reason left for the next call to paint nothing.
  details.m_grid = 1;
  QVTestImage other = qvTestImage(32, 64, 64, 144);
  grid.Render(other.get(), nullptr, info);
  EXPECT_EQ(pixel(0, 40), clear);
  EXPECT_TRUE(other->IsExtentEmpty());
}

TEST_F(GridTest, ScreenDrawsOnlyWhenVisible) {
  Grid(0, 10, 4);
  grid.SetMainColor(0xFF0000FFu);
  QVFakePageView view(&page, 4096);
  QVBitmap bitmap = qvFilledBitmap(100, 100, 32, 0);
  const UCRect all(0, 0, 100, 100);
  grid.BitmapRender(&bitmap, &view, all);
  EXPECT_EQ(qvPixelBytes(bitmap, 28, 50), (std::vector<int>{0, 0, 0, 0}));  // a new grid is hidden
  grid.SetVisibility(1);
  grid.BitmapRender(&bitmap, &view, all);
  EXPECT_EQ(qvPixelBytes(bitmap, 28, 50), (std::vector<int>{0, 0, 255, 255}));
  EXPECT_EQ(qvPixelBytes(bitmap, 20, 50), (std::vector<int>{0, 0, 0, 0}));
  // Only lines inside the update are drawn.
  QVBitmap part = qvFilledBitmap(100, 100, 32, 0);
  // The update starts at column 40, to the right of the main line at 28 and to the left of the one
  // at 57.
  grid.BitmapRender(&part, &view, UCRect(40, 0, 100, 100));
  EXPECT_EQ(qvPixelBytes(part, 28, 50), (std::vector<int>{0, 0, 0, 0}));
  // 20 mm is 56.7 pixels and lands on 57, the nearest column.
  EXPECT_EQ(qvPixelBytes(part, 57, 50)[3], 255);  // 20 mm
}

TEST_F(GridTest, FileRoundTripsAtBothVersions) {
  for (uint16_t version : {uint16_t(0x500), uint16_t(0x200)}) {
    Grid(12.5, 7.5, 3);
    // The version is set before Write because it decides the layout of the stored bytes.
    grid.SetSerializeVersion(version);
    auto out = qvStoringArchive();
    grid.Write(*out);
    QVGridLayer back;
    back.SetPageDocument(&page);
    back.Read(*qvLoadingArchive(qvStoredBytes(*out)));
    EXPECT_EQ(back.GetSpacing().GetAs(2), 7.5) << version;
    EXPECT_EQ(back.GetDivisions(), 3);
    EXPECT_NEAR(back.GetOriginX().GetAs(2), 12.5, 1e-9);
    // A fresh archive over the same bytes starts again at the front, and the factory has to find
    // the grid's kind in the data, as no kind is passed to it.
    std::unique_ptr<QVLayer> made(QVLayer::CreateLayer(*qvLoadingArchive(qvStoredBytes(*out)), &page, 0));
    EXPECT_TRUE(dynamic_cast<QVGridLayer *>(made.get()));
  }
}

TEST_F(GridTest, ShortOrDamagedSections) {
  // A section holding only the spacing keeps the divisions; one cut inside a field is damaged.
  auto shortSection = qvStoringArchive();
  shortSection->BeginSection();
  *shortSection << UCLength(4, 2);
  shortSection->EndSection();
  QVGridLayer back;
  back.ReadSelf(*qvLoadingArchive(qvStoredBytes(*shortSection)));
  EXPECT_EQ(back.GetSpacing().GetAs(2), 4.0);
  // 0 is what a newly built grid starts with, so the field absent from the section has left it
  // alone.
  EXPECT_EQ(back.GetDivisions(), 0);
  QVBytes cut = qvStoredBytes(*shortSection);
  cut.resize(cut.size() - 6);
  EXPECT_EQ(qvErrorOf([&] { back.ReadSelf(*qvLoadingArchive(cut)); }), int(UC_ERR_FILE_FORMAT));
}

}  // namespace

}  // namespace qvgridlayer_test
