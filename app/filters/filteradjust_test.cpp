/*
 * Drives the tone filters through whole preview, keep and cancel rounds on a test page and
 * compares single pixels with what the table should give. The layers are filled by position-based
 * functions, so a test can work out the original value of a pixel again instead of storing it.
 * Where a result must be undone or left alone, a full copy taken beforehand is compared with the
 * image.
 */
#include "app/filters/filteradjust.h"

#include <gtest/gtest.h>

#include <vector>

#include "app/filters/testsupport/filterlayer.h"
#include "app/view/selectarea.h"

namespace {

// Densities that run across the block edge at 256 in both directions.
uint32_t ramp8(int x, int y) { return (x + y) & 0xFF; }
// The colour bytes differ from one another and alpha is a constant 0xC0, so a mixed-up channel or
// a changed alpha shows. At (1, 2) c is 3 and the pixel is 0xC001FC03.
uint32_t ramp32(int x, int y) {
  const uint32_t c = (x + y) & 0xFF;
  return c | (255 - c) << 8 | (c / 2) << 16 | 0xC0000000u;
}
uint32_t bits1(int x, int y) { return (x ^ y) & 1; }
// Transparent, white and black; 1 is no colour of the layer's.
uint32_t bits2(int x, int y) {
  static const uint32_t values[3] = {0, 2, 3};
  return values[(x + 2 * y) % 3];
}

// Under ramp8, (128, 0) and (129, 0) hold densities 128 and 129, the two sides of the two-level
// posterize split. (255, 1) and (256, 0) both wrap to density 0 but lie on either side of the
// block edge.
const std::vector<std::pair<int, int>> kProbes{{0, 0}, {128, 0}, {129, 0}, {255, 1}, {256, 0}, {299, 299}, {40, 260}};

// Runs a one-step filter the way a dialog's preview then OK does.
void previewAndKeep(CFilterSmartDraw &filter, TestPage &page) {
  // Restart and ExecuteStep make the preview, ExecuteAll keeps it. A failed ASSERT leaves only
  // this helper, so the calling test runs on to its own checks.
  filter.Bind(&page.view);
  ASSERT_EQ(filter.Restart(), FILTER_DONE);
  ASSERT_EQ(filter.ExecuteStep(), FILTER_DONE);
  ASSERT_EQ(filter.ExecuteAll(), FILTER_DONE);
}

TEST(LevelAndPosterize, TablesPerDepthWithUndo) {
  struct Case {
    const char *name;
    int bits;
    uint32_t (*fill)(int, int);
    int posterize;  // -1: the level filter in its constructed state
    std::function<uint32_t(uint32_t)> expected;
  };
  auto split = [](uint32_t d) -> uint32_t { return d <= 128 ? 0 : 255; };
  const Case cases[] = {
      {"zero levels give no ink", 8, ramp8, -1, [](uint32_t) { return 0u; }},
      {"zero levels leave colour white, alpha kept", 32, ramp32, -1, [](uint32_t) { return 0xC0FFFFFFu; }},
      {"levels leave one bit alone", 1, bits1, -1, [](uint32_t v) { return v; }},
      {"levels leave two bits alone", 2, bits2, -1, [](uint32_t v) { return v; }},
      {"posterize 0 acts as 2", 8, ramp8, 0, split},
      {"posterize 1 acts as 2", 8, ramp8, 1, split},
      {"posterize 2 splits at 128/129", 8, ramp8, 2, split},
      // Ink and paper are the two ends of every posterize table.
      {"posterize reads one bit as 8 bits", 1, bits1, 5, [](uint32_t v) { return v; }},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    FilterLayerPage fixture;
    UCVOffscreen *image = fixture.Layer(c.bits, c.fill);
    OwnedImage before(image->CreateAndCopyAll());
    CFilterLevel level;
    CFilterPosterize posterize;
    CFilterSmartDraw *filter = &level;
    // Zero is a real posterize input here, so only a negative value selects the level filter.
    if (c.posterize >= 0) {
      posterize.levels = c.posterize;
      filter = &posterize;
    }
    const FILTER_LEVEL_BLOCK parameters = level.levelParameters;
    previewAndKeep(*filter, fixture.page);
    for (auto [x, y] : kProbes) EXPECT_EQ(PixelAt(image, x, y), c.expected(c.fill(x, y))) << x << "," << y;
    EXPECT_TRUE(level.levelParameters == parameters);
    // Preview and keep together must leave exactly one undo step; a second one would make the
    // single Undo below fall short of the original pixels.
    ASSERT_EQ(fixture.UndoCount(), 1);
    fixture.Undo();
    EXPECT_TRUE(UCVOffscreen::IsEqual(image, before.image));
  }
}

TEST(LevelFilter, AppliesTheLevelTableOfItsParameters) {
  FilterLayerPage fixture;
  UCVOffscreen *image = fixture.Layer(8, ramp8);
  CFilterLevel level;
  level.levelParameters.inWhite = 255;
  level.levelParameters.inMid = 127;
  level.levelParameters.inBlack = 0;
  level.levelParameters.outAtWhite = 40;
  level.levelParameters.outAtMid = 120;
  level.levelParameters.outAtBlack = 200;
  previewAndKeep(level, fixture.page);
  // The table is built again outside the filter. The fixed 40 and 200 pin down its direction, and
  // the probes then show that the layer went through that same table.
  CLayerFilterApply apply(1);
  level.levelParameters.ToLayerFilter(apply.filterData);
  UCLookUpTable t;
  apply.MakeLevelTable(t);
  // Density 0 is the white end of the brightness axis.
  EXPECT_EQ(t.Get32BitTable()[0], 40);
  EXPECT_EQ(t.Get32BitTable()[255], 200);
  for (auto [x, y] : kProbes) EXPECT_EQ(PixelAt(image, x, y), t.Get32BitTable()[ramp8(x, y)]) << x << "," << y;
}

// Samples f at all 256 densities. The cast wraps results outside 0..255 (300 would become 44), so
// f has to limit itself.
UCLookUpTable curve(const std::function<int(int)> &f) {
  UCLookUpTable t;
  t.Create(1);
  for (int i = 0; i < 256; ++i) t.Get32BitTable()[i] = static_cast<unsigned char>(f(i));
  return t;
}

// The points are the straight diagonal whatever the table holds; the pixel checks therefore depend
// on the table alone.
void setCurve(CFilterToneCurve &filter, const UCLookUpTable &table) {
  const int32_t points[2][2] = {{0, 0}, {255, 255}};
  filter.SetCurve(2, points, table);
}

TEST(ToneCurve, IdentityAndLowDepthsChangeNothingButKeepAnUndoStep) {
  for (const int bits : {8, 2}) {
    SCOPED_TRACE(bits);
    FilterLayerPage fixture;
    UCVOffscreen *image = fixture.Layer(bits, bits == 8 ? ramp8 : bits2);
    OwnedImage before(image->CreateAndCopyAll());
    CFilterToneCurve filter;
    // The two-bit case gets an inverting curve on purpose: an identity curve would leave the
    // pixels alone even if the depth check in Step were gone.
    setCurve(filter, curve([bits](int i) { return bits == 8 ? i : 255 - i; }));
    const ToneCurveRecord record = filter.curveRecord;
    previewAndKeep(filter, fixture.page);
    EXPECT_TRUE(UCVOffscreen::IsEqual(image, before.image));
    EXPECT_EQ(fixture.UndoCount(), 1);
    // A bytewise comparison works because the record is 260 bytes of int32_t with no padding.
    EXPECT_EQ(std::memcmp(&record, &filter.curveRecord, sizeof record), 0);
    EXPECT_EQ(filter.curveRecord.count, 2);
    EXPECT_EQ(filter.curveRecord.points[1][0], 255);
  }
}

TEST(ToneCurve, AFullInkCurveActsInsideTheSelectionOnly) {
  FilterLayerPage fixture;
  UCVOffscreen *image = fixture.Layer(8, ramp8);
  CSelectArea *area = fixture.page.handler->GetSelectArea();
  ASSERT_TRUE(area->CreateMaskLayers(1));
  area->SelectRect(&fixture.page.view, UCRect(100, 100, 280, 280), SELECT_NEW, 0, 0);
  CFilterToneCurve filter;
  setCurve(filter, curve([](int) { return 255; }));
  previewAndKeep(filter, fixture.page);
  // The right and bottom edges are exclusive: 279 is inside and 280 outside. The outside probes
  // start at densities 249 and 48, so a stray 255 would be noticed.
  EXPECT_EQ(PixelAt(image, 100, 100), 255u);
  EXPECT_EQ(PixelAt(image, 279, 279), 255u);
  EXPECT_EQ(PixelAt(image, 256, 200), 255u);
  EXPECT_EQ(PixelAt(image, 99, 150), ramp8(99, 150));
  EXPECT_EQ(PixelAt(image, 280, 280), ramp8(280, 280));
}

TEST(ToneCurve, QuickEditsNeverCompound) {
  // With the private copy the untouched pixels must outlive each finished preview.
  for (const int privateCopy : {0, 1}) {
    SCOPED_TRACE(privateCopy);
    FilterLayerPage fixture;
    UCVOffscreen *image = fixture.Layer(8, ramp8);
    OwnedImage before(image->CreateAndCopyAll());
    CFilterToneCurve filter;
    filter.usePrivateCopy = privateCopy;
    filter.Bind(&fixture.page.view);
    const UCLookUpTable darker = curve([](int i) { return std::min(255, i + 40); });
    setCurve(filter, darker);
    ASSERT_EQ(filter.Restart(), FILTER_DONE);
    ASSERT_EQ(filter.ExecuteStep(), FILTER_DONE);
    // The same curve again over a finished preview. The probe at (40, 260) starts at density 44
    // and must end at 84; a second pass over the previewed pixels would give 124.
    setCurve(filter, darker);
    ASSERT_EQ(filter.Restart(), FILTER_DONE);
    ASSERT_EQ(filter.ExecuteStep(), FILTER_DONE);
    for (auto [x, y] : kProbes)
      EXPECT_EQ(PixelAt(image, x, y), darker.Get32BitTable()[ramp8(x, y)]) << x << "," << y;
    filter.Cancel(1);
    EXPECT_TRUE(UCVOffscreen::IsEqual(image, before.image));
    EXPECT_EQ(fixture.UndoCount(), 0);
  }
}

}  // namespace
