/*
 * Checks how a layer converts coordinates between its own, the page's and another layer's
 * resolution, and how its setters clamp, reject or fall back on unusual input. Tests that involve
 * a page attach it to the layer first, since it supplies the base and offset resolutions. The
 * tests share no fixture, but within a test the steps build on one another, so reordering them
 * changes what later expectations see. The last test combines offset, resolution and drawn pixels
 * to decide whether a render request touches the layer.
 */
#include "core/layers/qvlayer.h"

#include <gtest/gtest.h>

#include <string>

#include "core/documents/qvpagedocument.h"
#include "core/layers/qvrenderlayerinfo.h"
#include "core/layers/testsupport/qvtestlayer.h"

namespace {

TEST(QVLayer, ConvertsBetweenLayerPageAndOtherLayersAtMixedResolutions) {
  QVPageDocument page;  // base 600, offsets at 1200
  QVTestLayer a, b;
  a.SetPageDocument(&page);
  b.SetPageDocument(&page);
  a.SetResolution(300);
  a.SetOffset(UCPoint(100, 200));
  b.SetResolution(600);
  b.SetOffset(UCPoint(-40, 40));
  // The point scales by 600/300 to (20, 40), and the offset by 600/1200 to (50, 100); their sum is
  // (70, 140).
  EXPECT_EQ(a.LayerToPage(UCPoint(10, 20)), UCPoint(70, 140));
  EXPECT_EQ(a.PageToLayer(UCPoint(70, 140)), UCPoint(10, 20));
  // The route goes through the page: b's offset is (-20, 20) at 600, and (70, 140) minus that
  // gives (90, 120).
  EXPECT_EQ(a.LayerToLayer(UCPoint(10, 20), b), UCPoint(90, 120));
  const UCRectD r = a.LayerToPage(UCRectD(0.5, 1, 3, 4));
  EXPECT_DOUBLE_EQ(r.left, 51);
  EXPECT_DOUBLE_EQ(r.bottom, 108);
  EXPECT_EQ(a.LayerToPage(UCRect(0, 0, 10, 20)), UCRect(50, 100, 70, 140));
  EXPECT_EQ(b.PageToLayer(a.LayerToPage(UCRect(0, 0, 10, 20))), a.LayerToLayer(UCRect(0, 0, 10, 20), b));
  // An odd resolution rounds halves away from zero.
  a.SetResolution(700);
  EXPECT_EQ(a.LayerToPage(UCPoint(1, 1)), UCPoint(51, 101));
  // The real offset is expressed at the layer's resolution and drops the fraction: 200 * 700 /
  // 1200 is 116.67 and reads 116, not 117.
  EXPECT_EQ(a.GetRealOffset(), UCPoint(58, 116));
  // Going from 700 to 300, the rectangle grows outward to whole pixels: 1 becomes 0.43 and drops
  // to 0, while 3 becomes 1.29 and rises to 2.
  EXPECT_EQ(a.ConvertRect(UCRect(1, 1, 3, 3), 300), UCRect(0, 0, 2, 2));
}

TEST(QVLayer, OffsetResolutionFallsBackToThePage) {
  QVPageDocument page;
  page.GetPageInfo()->SetBaseResolution(350);
  QVTestLayer layer;
  layer.SetPageDocument(&page);
  // Zero means no resolution of its own, so the getter answers with the page's value.
  layer.SetOffsetResolution(0.0);
  EXPECT_EQ(layer.GetOffsetResolution(), page.GetPageInfo()->GetOffsetResolution());
  EXPECT_EQ(layer.GetDocumentOffsetResolution(), page.GetPageInfo()->GetOffsetResolution());
  layer.SetOffsetResolution(1200);
  // With unit 3, a length of 1 comes to 1200 dots at offset resolution 1200.
  layer.SetOffset(UCLength(1, 3), UCLength(2, 3));
  EXPECT_EQ(layer.GetOffset(), UCPoint(1200, 2400));
}

TEST(QVLayer, NamesAreCutToSixtyFourBytesOnACharacterBoundary) {
  QVTestLayer layer;
  layer.SetName(std::string(70, 'a').c_str());
  layer.NameNormalize();
  EXPECT_EQ(layer.GetName().GetLength(), 64);
  // Byte 63 starts a double-byte character.
  std::string name(63, 'b');
  name += "\x82\xa0";
  name += "ccc";
  layer.SetName(name.c_str());
  layer.NameNormalize();
  // A plain cut at 64 would keep the lead byte and lose its trail byte, so the whole character
  // goes and 63 bytes remain.
  EXPECT_EQ(layer.GetName().GetLength(), 63);
  layer.SetName("short");
  layer.NameNormalize();
  EXPECT_EQ(layer.GetName(), "short");
}

TEST(QVLayer, OpacityPercentScale) {
  QVTestLayer layer;
  EXPECT_EQ(layer.GetTransparency(1), 100);
  EXPECT_EQ(layer.GetTransparency(), 256);
  layer.SetTransparency(50, 1);
  // Full opacity is 256 internally and 100 on scale 1, so 50 percent is stored as 50 * 256 / 100 =
  // 128.
  EXPECT_EQ(layer.GetTransparency(), 128);
  layer.SetMaskTransparency(64);
  EXPECT_EQ(layer.GetMaskTransparency(1), 25);
}

TEST(QVLayer, ScaleTypes) {
  // The type is the base-2 logarithm of a / b: 1200 / 150 is 8, giving 3. Ratios that are not
  // powers of two give 99, or -99 when a is smaller; 10 / 640 also gives -99, because 1/64 lies
  // beyond the -5 step.
  const struct {
    double a, b;
    int type;
  } cases[] = {{600, 600, 0}, {600, 300, 1}, {600, 150, 2},  {1200, 150, 3}, {600, 200, 99},
               {150, 600, -2}, {10, 320, -5}, {10, 640, -99}, {300, 400, -99}};
  for (const auto &c : cases) EXPECT_EQ(QVLayer::GetScaleType(c.a, c.b), c.type) << c.a << " " << c.b;
}

TEST(QVLayer, SpecialLanguageTable) {
  QVTestLayer layer;
  const struct {
    uint32_t code, number;
    const char *name;
  } cases[] = {{261, 1, "JAPANESE"}, {144, 2, "ENGLISH"}, {301, 3, "HANGUL"},  {684, 4, "CHINESE"},
               {174, 5, "FRENCH"},   {109, 6, "GERMAN"},  {254, 7, "ITALIAN"}, {489, 8, "RUSSIAN"},
               {149, 9, "SPANISH"},  {36, 10, "ARABIC"},  {999, 0, "ALL"}};
  // One layer serves all cases, so the unknown code 999 at the end also shows that the earlier
  // language is reset to 0 rather than kept.
  for (const auto &c : cases) {
    layer.SetSpecialLanguageCode(c.code);
    EXPECT_EQ(layer.GetSpecialLanguage(), c.number);
    EXPECT_EQ(layer.GetSpecialLanguageCode(), c.number ? c.code : 0u);
    UCString name;
    layer.GetSpecialLanguageName(name);
    EXPECT_EQ(name, c.name);
  }
  layer.SetSpecialLanguage(11);
  UCString name;
  layer.GetSpecialLanguageName(name);
  EXPECT_EQ(name, "ALL");
}

TEST(QVLayer, UnlockingEndsADummyLock) {
  QVTestLayer layer;
  layer.Lock(1);
  layer.DummyLock();
  // Unlocking clears both states, whereas locking, as below, leaves a dummy lock in place.
  layer.Lock(0);
  EXPECT_FALSE(layer.IsLocked());
  EXPECT_FALSE(layer.IsDummyLocked());
  layer.DummyLock();
  layer.Lock(1);
  EXPECT_TRUE(layer.IsDummyLocked());
}

TEST(QVLayer, FlagsAttributesAndRenderMask) {
  QVTestLayer layer, mask, other;
  mask.SetLayerType(QVKIND_MASK);
  other.SetLayerType(QVKIND_BITMAP);
  // A layer whose type is not mask is refused, and the render mask stays null.
  layer.SetRenderMask(&other);
  EXPECT_EQ(layer.GetRenderMask(), nullptr);
  layer.SetRenderMask(&mask);
  EXPECT_EQ(layer.GetRenderMask(), &mask);
  layer.SetLayerType(QVKIND_TEXT);
  EXPECT_EQ(layer.GetLumoraAttribute(), 7u);
  layer.SetLumoraAttribute(3);
  EXPECT_EQ(layer.GetLumoraAttribute(), 3u);
  EXPECT_EQ(layer.GetOrgSpecialAttribute(), 2u);
  layer.SetPrintability(2);
  EXPECT_EQ(layer.GetOrgSpecialAttribute(), 0u);
  layer.SetPaletteIndent(1);
  layer.SetVisibility(1);
  layer.SetUpperVisibility(0);
  // The layer's own visibility is not enough; the upper one must be on too. Drawing further needs
  // the drawable flag and no upper lock.
  EXPECT_FALSE(layer.IsEssentialVisibility());
  layer.SetDrawable(1);
  EXPECT_FALSE(layer.CanDrawing());
  layer.SetUpperVisibility(1);
  EXPECT_TRUE(layer.CanDrawing());
  layer.UpperLock(1);
  EXPECT_FALSE(layer.CanDrawing());
  layer.SetPaletteIndent(-5);
  EXPECT_EQ(layer.GetPaletteIndent(), 0);
  layer.SetPaletteIndent(300);
  EXPECT_EQ(layer.GetPaletteIndent(), 255);
  // No resolution has been set on the layer yet, so there is nothing to scale to and the area
  // reads back empty.
  layer.SetRenderClipArea(UCRect(0, 0, 100, 200), 1200);
  EXPECT_EQ(layer.GetRenderClipArea(), UCRect(0, 0, 0, 0));
  layer.SetResolution(600);
  layer.SetRenderClipArea(UCRect(0, 10, 100, 201), 1200);
  // Halving from 1200 to 600 drops fractions: the bottom edge 201 becomes 100.5 and reads 100.
  EXPECT_EQ(layer.GetRenderClipArea(), UCRect(0, 5, 50, 100));
}

TEST(QVLayer, RenderRequestsIntersectTheImagesBlocks) {
  QVPageDocument page;
  QVTestLayer layer;
  _RENDERLAYERINFO info;
  info.targetRect = UCRect(0, 0, 50, 50);
  EXPECT_EQ(layer.IsIntersect(600, info), 0);  // no image
  layer.SetPageDocument(&page);
  layer.Create(300, 300, 8, 600, "");
  // An image that exists but holds no drawn pixels does not count as intersecting, even where the
  // target overlaps it.
  EXPECT_EQ(layer.IsIntersect(600, info), 0);  // nothing drawn
  layer.GetOffscreenImage()->RectFill(UCRect(0, 0, 10, 10), 0, 0xFF000000u);
  layer.SetOffset(UCPoint(1200, 0));
  // The offset of 1200 puts the layer's left edge at x = 600 at resolution 600 and at x = 150 at
  // resolution 150, so targets near 0 miss there. At 700 the ratio to 600 is not a power of two,
  // and the answer is 1 even for a target far left of the layer.
  const struct {
    double resolution;
    UCRect target;
    int expected;
  } cases[] = {{600, UCRect(600, 0, 650, 50), 1}, {600, UCRect(0, 0, 50, 50), 0},
               {150, UCRect(150, 0, 200, 50), 1}, {150, UCRect(0, 0, 100, 50), 0},
               {700, UCRect(0, 0, 1, 1), 1}};
  for (const auto &c : cases) {
    info.targetRect = c.target;
    EXPECT_EQ(layer.IsIntersect(c.resolution, info), c.expected) << c.resolution;
  }
}

}  // namespace
