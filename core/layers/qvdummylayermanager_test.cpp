/*
 * Checks the stroke preview manager at three levels: which scratch objects SetCurrentLayer keeps,
 * rebuilds or refuses; the pixel results of masking and merging; and what the page renderer
 * finally shows. Most tests write single raw pixels into a line layer's image, run one manager
 * call and read the same spot back, so no drawing tool is involved. The last test works on the
 * application's own manager instead of the fixture's.
 */
#include "core/layers/qvdummylayermanager.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "core/documents/qvpagedocument.h"
#include "core/documents/qvpageinfo.h"
#include "core/documents/testsupport/qvfakepageview.h"
#include "core/documents/testsupport/qvmaintest.h"
#include "core/layers/qvbitmaplayer.h"
#include "core/layers/qvlayerarray.h"
#include "core/layers/qvrenderlayerinfo.h"
#include "core/layers/qvvectorv4layer.h"
#include "core/render/qvrender.h"
#include "core/vector/qvvec4database.h"
#include "core/vector/qvvec4search.h"
#include "core/vector/testsupport/imagefixture.h"

namespace qvdummylayermanager_test {

namespace {

// Members are destroyed in reverse order: the manager goes before the layers it points to, and
// those go before their page.
struct Fixture {
  QVTestMain main;
  QVPageDocument page;
  std::vector<std::unique_ptr<QVLayer>> layers;
  QVDummyLayerManager manager;
  Fixture() { page.GetPageInfo()->SetBaseResolution(600); }
  // The fixture owns the layer. The returned pointer stays valid when more are added, because the
  // vector moves only the owning pointers.
  QVBitmapLayer *Raster(int bits, int w = 64, int h = 64) {
    std::unique_ptr<QVLayer> l(QVLayer::CreateLayer(QVKIND_BITMAP, 1, &page, 0));
    l->Create(w, h, bits, 600, "raster");
    layers.push_back(std::move(l));
    return static_cast<QVBitmapLayer *>(layers.back().get());
  }
  UCVOffscreen *Line(int i) { return manager.GetLineLayer(i)->GetOffscreenImage(); }
};

// Follows one manager through a series of calls, so each step depends on the state the last one
// left. Comparing object addresses tells reuse from rebuilding.
TEST(QVDummyLayerManager, SetCurrentLayerKeepsRebuildsOrRefuses) {
  Fixture f;
  QVBitmapLayer *layer = f.Raster(8);
  f.manager.SetCurrentLayer(layer, 1, 8, 3, 1);
  QVVectorV4Layer *line = f.manager.GetLineLayer(0);
  ASSERT_NE(line, nullptr);
  EXPECT_EQ(line->GetLayerType(), 0x80001u);
  EXPECT_EQ(line->IsDummyLayer(), 1);
  EXPECT_EQ(line->GetName(), "DummyLayer");
  EXPECT_EQ(f.manager.GetMaskedLayer()->GetName(), "MaskedDummyLayer");
  EXPECT_EQ(f.manager.GetSecondOffscreen(), nullptr);
  EXPECT_EQ(f.manager.GetMergedOffscreen()->GetBitCount(), 8);
  EXPECT_EQ(f.manager.GetRenderType(), 3);
  EXPECT_EQ(f.manager.IsShowLine(), 1);
  // Remembered to show that an identical second call allocates nothing new.
  UCVOffscreen *lineImage = line->GetOffscreenImage();
  UCVOffscreen *merged = f.manager.GetMergedOffscreen();

  // The same layer and count: everything stays.
  f.manager.SetCurrentLayer(layer, 1, 8, 3, 1);
  EXPECT_EQ(f.manager.GetLineLayer(0), line);
  EXPECT_EQ(line->GetOffscreenImage(), lineImage);
  EXPECT_EQ(f.manager.GetMergedOffscreen(), merged);

  // Another size: the same line layer with a new image and an index that covers it.
  QVBitmapLayer *wide = f.Raster(8, 600, 64);
  f.manager.SetCurrentLayer(wide, 1, 8, 3, 1);
  EXPECT_EQ(f.manager.GetLineLayer(0), line);
  EXPECT_EQ(line->GetOffscreenImage()->GetWidth(), 600);
  EXPECT_EQ(line->GetWidth(), 600);
  // At least 9600 units are required; an index that is larger already is accepted.
  EXPECT_GE(line->GetSearch()->GetImageSize().cx, 600 * 16);
  EXPECT_EQ(f.manager.GetMergedOffscreen()->GetWidth(), 600);

  // Another count: new line layers, and a second image from two on.
  f.manager.SetCurrentLayer(wide, 2, 8, 3, 1);
  EXPECT_EQ(f.manager.GetLineLayerCount(), 2);
  EXPECT_NE(f.manager.GetLineLayer(1), nullptr);
  ASSERT_NE(f.manager.GetSecondOffscreen(), nullptr);
  // Going back to one line must empty slot 1 and drop the second image.
  f.manager.SetCurrentLayer(wide, 1, 8, 3, 1);
  EXPECT_EQ(f.manager.GetLineLayer(1), nullptr);
  EXPECT_EQ(f.manager.GetSecondOffscreen(), nullptr);

  // A count outside 0-12 changes nothing.
  QVVectorV4Layer *kept = f.manager.GetLineLayer(0);
  for (int bad : {13, -1}) {
    // Every other argument differs from the current state as well, so a partly applied call would
    // show in the source layer or the render type.
    f.manager.SetCurrentLayer(layer, bad, 1, 5, 0);
    EXPECT_EQ(f.manager.GetLineLayerCount(), 1);
    EXPECT_EQ(f.manager.GetLineLayer(0), kept);
    EXPECT_EQ(f.manager.GetSourceLayer(), wide);
    EXPECT_EQ(f.manager.GetRenderType(), 3);
  }
  f.manager.SetCurrentLayer(layer, 12, 1, 3, 1);
  // Twelve is the highest accepted count, which makes 11 the last slot.
  EXPECT_NE(f.manager.GetLineLayer(11), nullptr);

  // Copies never share the owned layers and images.
  QVDummyLayerManager copy(f.manager);
  EXPECT_EQ(copy.GetRenderType(), 3);
  EXPECT_EQ(copy.GetLineLayerCount(), 0);
  EXPECT_EQ(copy.GetLineLayer(0), nullptr);
  EXPECT_EQ(copy.GetMergedOffscreen(), nullptr);

  // A layer without an image depth (a text just pasted while the pen is chosen) is no drawing target.
  std::unique_ptr<QVLayer> text(QVLayer::CreateLayer(QVKIND_TEXT, 0, &f.page, 0));
  ASSERT_NE(text, nullptr);
  ASSERT_EQ(text->GetBitCount(), 0);
  f.manager.SetCurrentLayer(text.get(), 1, 8, 3, 1);
  EXPECT_EQ(f.manager.GetSourceLayer(), nullptr);
  f.manager.SetCurrentLayer(layer, 1, 0, 3, 1);
  EXPECT_EQ(f.manager.GetSourceLayer(), nullptr) << "nor is a head of no depth";
}

// Every line layer marks its own pixel; the merged image must hold all of them over the base.
TEST(QVDummyLayerManager, SymmetryMergesEveryLineLayerIntoTheMergedImage) {
  // One to four lines cover the single-line shortcut and both endings of the alternation, odd
  // counts finishing in the merged image and even ones in the second.
  for (int n = 1; n <= 4; ++n) {
    Fixture f;
    QVBitmapLayer *layer = f.Raster(8);
    UCVOffscreen *base = layer->GetOffscreenImage();
    // Five marks with at most four lines: the fifth is never drawn on and must still read 100 in
    // the result.
    for (int i = 0; i <= 4; ++i) QvPutRaw(base, 10 + 10 * i, 10, 100);
    f.manager.SetCurrentLayer(layer, n, 8, 0, 1);
    f.manager.SetDrawColor(0xFF000000);
    for (int i = 0; i < n; ++i) QvPutRaw(f.Line(i), 10 + 10 * i, 10, 128);
    // A type passed in holds for the call only.
    f.manager.MergeOffscreenAllSymmetry(base, UCRect(0, 0, 64, 64), 3);
    EXPECT_EQ(f.manager.GetRenderType(), 0);
    UCVOffscreen *merged = f.manager.GetMergedOffscreen();
    for (int i = 0; i <= 4; ++i)
      EXPECT_EQ(QvGetRaw(merged, 10 + 10 * i, 10), i < n ? 177u : 100u) << n << " layers, mark " << i;
    if (n == 3) {
      // The last merge wrote the merged image; the second holds the step before.
      EXPECT_EQ(QvGetRaw(f.manager.GetSecondOffscreen(), 30, 10), 100u);
      EXPECT_EQ(QvGetRaw(f.manager.GetSecondOffscreen(), 20, 10), 177u);
    }
  }
}

TEST(QVDummyLayerManager, MergeOffscreenTakesTheMaskedStrokeWithASelection) {
  Fixture f;
  QVBitmapLayer *layer = f.Raster(8);
  UCVOffscreen *base = layer->GetOffscreenImage();
  f.manager.SetCurrentLayer(layer, 1, 8, 3, 1);
  f.manager.SetDrawColor(0xFF000000);
  QvPutRaw(f.Line(0), 5, 5, 255);
  QvPutRaw(f.Line(0), 40, 40, 255);
  QvTestImage mask = QvNewTestImage(1, 64, 64);
  // The mask allows both marks, so only the selection's rectangle, which ends at 32, can hold back
  // the one at (40, 40).
  QvPutRaw(mask.get(), 5, 5, 1);
  QvPutRaw(mask.get(), 40, 40, 1);
  f.manager.SetSelectArea(mask.get(), UCPoint(0, 0), UCRect(0, 0, 32, 32));
  // A render type of -1 keeps the 3 given to SetCurrentLayer.
  f.manager.MergeOffscreen(base, UCRect(0, 0, 64, 64), -1, 0, 0);
  EXPECT_EQ(QvGetRaw(f.manager.GetMergedOffscreen(), 5, 5), 255u);
  EXPECT_NE(QvGetRaw(f.manager.GetMergedOffscreen(), 40, 40), 255u);  // outside the selection's rectangle
}

// One table row per combination of source, mask and destination depth, each checked on pixel (10,
// 10). The names read source depth by mask depth. The two offset groups take different routes:
// origin x 3 puts the mask's first pixel over layer pixel 3, so the source starts in the middle of
// a byte and goes bit by bit, while -3 lets the source start at a byte and shifts the mask's bits.
TEST(QVDummyLayerManager, MaskOffscreenPerDepthAndMode) {
  constexpr uint32_t kClear = 0x00FFFFFF;  // blue, green, red 255, alpha 0
  const struct Case {
    const char *name;
    int layerBits, lineBits, maskBits;
    UCPoint origin;
    uint32_t source, mask, before, expected;
  } cases[] = {
      {"1 by 1 plain, set", 1, 1, 1, {0, 0}, 1, 1, 0, 1},
      {"1 by 1 plain, clear", 1, 1, 1, {0, 0}, 1, 0, 0, 0},
      {"1 by 1 offset, set", 1, 1, 1, {3, 2}, 1, 1, 0, 1},
      {"1 by 1 offset, clear", 1, 1, 1, {3, 2}, 1, 0, 1, 0},
      {"1 by 1 offset by bytes, set", 1, 1, 1, {-3, 2}, 1, 1, 0, 1},
      {"1 by 1 offset by bytes, clear", 1, 1, 1, {-3, 2}, 1, 0, 1, 0},
      {"1 by 8 into 1, above", 1, 1, 8, {0, 0}, 1, 200, 0, 1},
      {"1 by 8 into 1, at threshold", 1, 1, 8, {0, 0}, 1, 127, 1, 0},
      {"1 by 8 into 8", 8, 1, 8, {0, 0}, 1, 200, 0, 200},
      {"1 by 8 into 8, no source", 8, 1, 8, {0, 0}, 0, 200, 9, 0},
      {"2 by 1, set", 2, 2, 1, {0, 0}, 3, 1, 0, 3},
      {"2 by 1 offset, clear", 2, 2, 1, {1, 1}, 3, 0, 2, 0},
      {"2 by 8, above", 2, 2, 8, {0, 0}, 2, 200, 0, 2},
      {"2 by 8, below", 2, 2, 8, {0, 0}, 2, 50, 3, 0},
      {"8 by 1, set", 8, 8, 1, {0, 0}, 90, 1, 0, 90},
      {"8 by 1, clear", 8, 8, 1, {0, 0}, 90, 0, 7, 0},
      {"8 by 8, product", 8, 8, 8, {0, 0}, 128, 128, 0, 64},
      {"8 by 8, full source", 8, 8, 8, {0, 0}, 255, 77, 0, 77},
      {"8 by 8, full mask", 8, 8, 8, {0, 0}, 99, 255, 0, 99},
      {"8 by 8, empty mask", 8, 8, 8, {4, 4}, 99, 0, 5, 0},
      {"32 by 1, set", 32, 32, 1, {0, 0}, 0xC8102030, 1, 0, 0xC8102030},
      {"32 by 1, clear", 32, 32, 1, {0, 0}, 0xC8102030, 0, 0, kClear},
      {"32 by 8, product", 32, 32, 8, {0, 0}, 0xC8102030, 128, 0, 0x64102030},
      {"32 by 8, opaque source", 32, 32, 8, {0, 0}, 0xFF102030, 77, 0, 0x4D102030},
      {"32 by 8, empty mask", 32, 32, 8, {0, 0}, 0xFF102030, 0, 0, kClear},
  };
  for (const Case &c : cases) {
    Fixture f;
    QVBitmapLayer *layer = f.Raster(c.layerBits);
    f.manager.SetCurrentLayer(layer, 1, c.lineBits, 3, 1);
    QvPutRaw(f.Line(0), 10, 10, c.source);
    QvTestImage mask = QvNewTestImage(c.maskBits, 64, 64);
    // The origin is subtracted to hit the mask pixel lying over (10, 10): origin (-3, 2) gives
    // (13, 8).
    QvPutRaw(mask.get(), 10 - c.origin.x, 10 - c.origin.y, c.mask);
    f.manager.SetSelectArea(mask.get(), c.origin, UCRect(0, 0, 64, 64));
    UCVOffscreen *dest = f.manager.GetMaskedLayer()->GetOffscreenImage();
    // The old value goes in after SetSelectArea, which may replace the masked layer's image.
    QvPutRaw(dest, 10, 10, c.before);
    f.manager.MaskOffscreen(UCRect(0, 0, 64, 64), 0);
    EXPECT_EQ(QvGetRaw(dest, 10, 10), c.expected) << c.name;

    // A rectangle outside the selection's changes nothing.
    QvPutRaw(dest, 10, 10, c.before);
    // The requested area ends at 30 and the selection begins at 32, so MaskOffscreen returns
    // before it writes and the old value must remain.
    f.manager.SetSelectArea(mask.get(), c.origin, UCRect(32, 32, 64, 64));
    f.manager.MaskOffscreen(UCRect(0, 0, 30, 30), 0);
    EXPECT_EQ(QvGetRaw(dest, 10, 10), c.before) << c.name;
  }
}

// The vector stroke and the raw pixels are set up independently, because EndDraw always drops the
// images but deletes the strokes only when told to.
TEST(QVDummyLayerManager, EndDrawDropsImagesAndOnlyOnRequestTheStrokes) {
  for (int deleteData : {0, 1}) {
    Fixture f;
    QVBitmapLayer *layer = f.Raster(8);
    f.manager.SetCurrentLayer(layer, 1, 8, 3, 1);
    QVVectorV4Layer *line = f.manager.GetLineLayer(0);
    QVVec4DataBase *store = line->GetDataBase();
    PEN_HEAD_STRUCT ph{};
    ph.ratio = 1;
    QVVStroke *s = store->AddStroke(QVV_STRAIGHT, store->AddPenHead(&ph), 16, 0xFF000000, nullptr);
    // Vector units again: the stroke runs from pixel (1, 1) to pixel (10, 1).
    s->AddCurve(UCPoint(16, 16), UCPoint(80, 16));
    s->SetTailPoint(UCPoint(160, 16));
    s->RecalcRect();
    line->GetSearch()->AddStrokeDirect(s);
    QvPutRaw(f.Line(0), 3, 3, 255);
    QvPutRaw(f.manager.GetMergedOffscreen(), 3, 3, 255);
    f.manager.EndDraw(deleteData);
    EXPECT_EQ(f.manager.IsShowLine(), 0);
    EXPECT_FALSE(f.Line(0)->IsBlockExist());
    EXPECT_FALSE(f.manager.GetMergedOffscreen()->IsBlockExist());
    EXPECT_EQ(store->GetStroke().GetCount(), deleteData ? 0 : 1);
  }
}

// The page renderer shows the stroke being drawn on the current layer: alone on top (1), right above the
// layer (2) or merged into it (3 and up); nothing of it with type 0 or while folder previews are asked.
TEST(QVDummyLayerManager, ThePageRendererShowsTheStrokeByType) {
  const struct {
    int type;
    uint32_t flags;
    bool shown;
  } cases[] = {{0, 0, false}, {1, 0, true}, {2, 0, true}, {3, 0, true}, {3, QVRENDER_USE_FOLDER_PREVIEW, false}};
  for (const auto &c : cases) {
    Fixture f;
    // The renderer finds the manager through QVMain, so the stroke has to be set up there; the
    // fixture's own manager plays no part.
    QVDummyLayerManager *manager = QVMain::GetMain()->m_dummyLayerManager;
    ASSERT_NE(manager, nullptr);
    QVBitmapLayer *layer = f.Raster(1, 300, 300);
    layer->SetPageDocument(&f.page);
    QVLayerArray array{0};
    array.SimpleInsert(layer, -1);
    array.SetSimpleCurrentIndex(0, nullptr);
    manager->SetCurrentLayer(layer, 1, 1, c.type, 1);
    manager->SetDrawColor(0xFF000000);
    {
      // The inner scope releases the write lock before the page is rendered.
      UCVOffscreenAutoLock lock(manager->GetLineLayer(0)->GetOffscreenImage(), 1);
      manager->GetLineLayer(0)->GetOffscreenImage()->RectFill(UCRect(40, 40, 60, 60), 0, 0xFF000000);
    }
    QvTestImage target = QvNewTestImage(32, 300, 300);
    QVFakePageView view(&f.page);
    _RENDERLAYERINFO info{};
    info.targetRect = UCRect(0, 0, 256, 256);
    info.renderFlags = c.flags;
    QVRender::BlockRender(target.get(), &array, info, &view);
    // The filled square covers (50, 50) but not (150, 150), and the layer itself is empty at both.
    // A difference between the two can only come from the stroke.
    EXPECT_EQ(QvGetRaw(target.get(), 50, 50) != QvGetRaw(target.get(), 150, 150), c.shown) << c.type << " " << c.flags;
    // Clears the borrowed layer pointer before the fixture deletes the layer.
    manager->UnsetDummyLayer();
  }
}

}  // namespace

}  // namespace qvdummylayermanager_test
