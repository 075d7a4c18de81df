/*
 * Checks how QVBitmapLayer measures, merges and converts layers, and how it builds a wand map, by
 * drawing small black rectangles and looking at extents and single pixels. Each test builds its
 * own Page, mostly adds layers through Ink, and passes p.list to the static merge calls. The list
 * holds bare pointers, so the layers must outlive the call. Images returned by LayerMerge belong
 * to the test and are held in an Image.
 */
#include <gtest/gtest.h>

#include <memory>

#include "common/image/ucvoffscreen.h"
#include "core/documents/qvpagedocument.h"
#include "core/documents/testsupport/qvmaintest.h"
#include "core/layers/qvbitmaplayer.h"
#include "core/layers/qvunknownlayer.h"
#include "core/text/qvtextgrouplayer.h"
#include "core/render/testsupport/rendertestimage.h"

namespace qvlayermerge_test {

namespace {

using rendertest::Raw;

// A page of 200 x 150 pixels at 600 dpi, offsets at 1200.
struct Page {
  // The members are destroyed in reverse order: the layers go before the page they point to, and
  // the page before main.
  Page() {
    rendertest::EnsureMemory();
    page.GetPageInfo()->SetBaseResolution(600);
    page.GetPageInfo()->SetPageSize(UCLength(200, 0, 600), UCLength(150, 0, 600));
  }
  // A layer of the page with black ink over the rectangle (layer pixels), placed at offset (1200 units).
  QVBitmapLayer *Ink(int bits, const UCRect &ink, UCPoint offset = UCPoint(0, 0), double resolution = 600) {
    // The layer is 100 x 80 pixels at its own resolution, so at 300 dpi it covers 200 x 160 page
    // pixels. The page owns it, and the returned pointer stays valid when more layers are added,
    // because the vector moves only the unique_ptrs.
    auto layer = std::make_unique<QVBitmapLayer>();
    layer->SetPageDocument(&page);
    layer->Create(100, 80, bits, resolution, "ink");
    layer->GetOffscreenImage()->RectFill(ink, 0, 0xFF000000u);
    layer->SetOffset(offset);
    layers.emplace_back(std::move(layer));
    list.Add(layers.back().get());
    return layers.back().get();
  }
  QVTestMain main;
  QVPageDocument page;
  std::vector<std::unique_ptr<QVBitmapLayer>> layers;
  QVLayerPtrArray list;
};

// Images are released through DeleteOffscreen, not with a plain delete.
struct ImageDeleter {
  void operator()(UCVOffscreen *i) const { UCVOffscreen::DeleteOffscreen(i); }
};
using Image = std::unique_ptr<UCVOffscreen, ImageDeleter>;

TEST(LayerMerge, ExtentKeepsToTheVisibleLayersOnA32PixelGrid) {
  const struct {
    const char *name;
    UCRect ink;
    // Given at 1200 per inch, so -10 is 5 pixels to the left at 600 dpi, and ink from 0 to 3 lands
    // at -5 to -2.
    UCPoint offset;
    // Ink from 33 to 70 gives 32 to 96: the near edge goes down to a multiple of 32, the far edge
    // up.
    UCRect expected;
  } cases[] = {
      {"inside the page", UCRect(33, 40, 70, 70), UCPoint(0, 0), UCRect(32, 32, 96, 96)},
      // Negative edges move toward zero: -5 gives 0, and its right edge -2 gives 32.
      {"left of the page", UCRect(0, 0, 3, 3), UCPoint(-10, 0), UCRect(0, 0, 32, 32)},
  };
  for (const auto &c : cases) {
    Page p;
    p.Ink(1, c.ink, c.offset);
    EXPECT_EQ(QVBitmapLayer::LayerMergeExtent(&p.page, p.list, 600, 1), c.expected) << c.name;
    // Without clip the page is always covered.
    const UCRect all = QVBitmapLayer::LayerMergeExtent(&p.page, p.list, 600, 0);
    // Bounds instead of exact values, since neither 200 nor 150 is a multiple of 32.
    EXPECT_LE(all.left, 0) << c.name;
    EXPECT_GE(all.right, 200) << c.name;
    EXPECT_GE(all.bottom, 150) << c.name;
  }
}

// An older balloon a page still keeps in a layer of an unknown kind is drawn, so a merge takes its area.
TEST(LayerMerge, ExtentMeasuresAnOlderBalloonThroughTheLayerKeepingIt) {
  Page p;
  auto *balloon = new QVTextGroupLayer;
  balloon->SetPageDocument(&p.page);
  balloon->Create(100, 80, 8, 600, "older balloon", 0);
  balloon->GetOffscreenImage()->RectFill(UCRect(33, 40, 70, 70), 0, 0xFF000000u);
  // Declared after p, so it is destroyed before the page it points to.
  QVUnknownLayer held;
  held.SetPageDocument(&p.page);
  held.SetVisibility(1);
  held.SetOrgLayerType(0x4001);
  held.SetOrgLayer(balloon);
  p.list.Add(&held);
  // The ink matches the first case of the extent test, so the extent must match too.
  EXPECT_EQ(QVBitmapLayer::LayerMergeExtent(&p.page, p.list, 600, 1), UCRect(32, 32, 96, 96));
  // Kept for another kind, it holds no drawing the merge measures.
  held.SetOrgLayerType(0x1001);
  EXPECT_TRUE(QVBitmapLayer::LayerMergeExtent(&p.page, p.list, 600, 1).IsRectEmpty());
  // Put back before held is destroyed, so its destructor sees the type under which the balloon was
  // handed over.
  held.SetOrgLayerType(0x4001);
}

TEST(LayerMerge, OnlyHiddenLayersGiveAnEmptyImage) {
  Page p;
  p.Ink(8, UCRect(0, 0, 10, 10))->SetVisibility(0);
  EXPECT_TRUE(QVBitmapLayer::LayerMergeExtent(&p.page, p.list, 600, 1).IsRectEmpty());
  // With nothing visible the merge still returns an image, of size 0 x 0, and not null.
  Image image(QVBitmapLayer::LayerMerge(&p.page, p.list, 8, 600, 1, 0, 1));
  ASSERT_TRUE(image);
  EXPECT_EQ(image->GetWidth(), 0);
  EXPECT_EQ(image->GetHeight(), 0);
}

TEST(LayerMerge, HalfOpaqueBlackIntoOneBitIsDithered) {
  Page p;
  // Opacity counts to 256, so 128 is half.
  p.Ink(1, UCRect(0, 0, 64, 64))->SetTransparency(128);
  Image image(QVBitmapLayer::LayerMerge(&p.page, p.list, 1, 600, 1, 0, 1));
  ASSERT_TRUE(image);
  EXPECT_EQ(image->GetBitCount(), 1);
  int set = 0;
  // Declared after image, so the lock is released before the image is deleted.
  UCVOffscreenAutoLock lock(image.get(), 0);
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 16; ++x) {
      image->MoveCursor(x, y);
      set += image->Get1BitColor() ? 1 : 0;
    }
  // About 128 of the 256 pixels should be set. The wide margin accepts different dither patterns
  // but rejects a solid or an empty result.
  EXPECT_GT(set, 64);
  EXPECT_LT(set, 192);
}

TEST(LayerMerge, MergedLayersKeepTheirStackingAndTheImageItsOffset) {
  Page p;
  // The layer added first lies on top. Its offset of 64 is 32 pixels at 600 dpi, which moves 40 to
  // 72.
  p.Ink(32, UCRect(40, 40, 50, 50), UCPoint(64, 64));  // top: page pixels 72..82
  p.Ink(32, UCRect(0, 0, 80, 80));                     // bottom
  // Paints over the black that Ink put there. The fill value has red in its low byte, while Raw
  // returns it in bits 16 to 23, hence the mask 0xFF0000 below.
  p.layers[1]->GetOffscreenImage()->RectFill(UCRect(0, 0, 80, 80), 0, 0xFF0000FFu);
  Image image(QVBitmapLayer::LayerMerge(&p.page, p.list, 32, 600, 1, 0, 1));
  ASSERT_TRUE(image);
  EXPECT_EQ(image->GetOffset(), UCPoint(0, 0));
  EXPECT_EQ(Raw(image.get(), 75, 75) & 0xFFFFFF, 0u);     // black ink on top
  EXPECT_EQ(Raw(image.get(), 10, 10) & 0xFF0000, 0xFF0000u);  // red from below
}

TEST(LayerResolutionConvert, SameDepthResamplesOtherDepthsRenderAgain) {
  for (int bits : {8, 2}) {
    Page p;
    // At 300 dpi the ink from 10 to 20 becomes 20 to 40 at 600, so (30, 30) lies inside it and
    // (60, 60) outside.
    QVBitmapLayer *src = p.Ink(8, UCRect(10, 10, 20, 20), UCPoint(0, 0), 300);
    QVBitmapLayer result;
    result.SetPageDocument(&p.page);
    QVLayer *sources[] = {src};
    result.LayerResolutionConvert(sources, 1, bits, 600, "converted", 1);
    SCOPED_TRACE(bits);
    ASSERT_NE(result.GetOffscreenImage(), nullptr);
    EXPECT_EQ(result.GetBitCount(), bits);
    EXPECT_EQ(result.GetResolution(), 600);
    EXPECT_EQ(result.GetWidth(), 200);
    // The source's 80 rows double to 160 while the page has 150, and either height passes.
    EXPECT_GE(result.GetHeight(), 150);
    UCVOffscreen *image = result.GetOffscreenImage();
    UCVOffscreen *source = src->GetOffscreenImage();
    UCVOffscreenAutoLock a(image, 0), b(source, 0);
    source->MoveCursor(12, 12);
    // Taken from the source, so the test does not depend on how black is coded at 8 bits.
    const unsigned char ink = source->Get8BitColor();
    image->MoveCursor(30, 30);
    if (bits == 8) {
      EXPECT_EQ(image->Get8BitColor(), ink);
      image->MoveCursor(60, 60);
      EXPECT_NE(image->Get8BitColor(), ink);
    } else {
      EXPECT_EQ(image->Get2BitColor(), UCVOffscreen::cbBlack2Bit);
      image->MoveCursor(60, 60);
      EXPECT_NE(image->Get2BitColor(), UCVOffscreen::cbBlack2Bit);
    }
  }
}

TEST(CreateWandMap, AnEmptyListStillCoversThePage) {
  Page p;
  QVBitmapLayer map;
  map.SetPageDocument(&p.page);
  // With no layer to measure, the size can come only from the page.
  EXPECT_EQ(map.CreateWandMap(QVLayerPtrArray(), 32, 600, "map", 1), 1);
  EXPECT_EQ(map.GetWidth(), 200);
  EXPECT_EQ(map.GetHeight(), 150);
}

}  // namespace

}  // namespace qvlayermerge_test
