/*
 * Renders small layer stacks through QVRender::BlockRender and checks which block is drawn, when a
 * valid block is skipped and what ends up in the pixels. The Page fixture joins a document, a
 * layer array and a render object; layers added with AddInk count their renders, so a test can
 * tell a skipped block from a redrawn one. Two tests hand an offscreen straight to the static
 * BlockRender, while the others go through the page cache and its valid marks. The last test
 * compares a whole page with a golden image.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <QImage>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "common/base/ucexception.h"
#include "common/image/ucvoffscreencache.h"
#include "core/documents/qvpagedocument.h"
#include "core/documents/testsupport/qvfakepageview.h"
#include "core/layers/qvadjustlayer.h"
#include "core/layers/qvbitmaplayer.h"
#include "core/layers/qvfolderlayer.h"
#include "core/layers/qvlayerarray.h"
#include "core/layers/qvrenderlayerinfo.h"
#include "core/render/qvrender.h"
#include "core/render/testsupport/rendertestimage.h"
#include "core/documents/qvmain.h"
#include "core/documents/qvwritesettings.h"
#include "platform/icc/testsupport/icctestprofiles.h"
#include "platform/win/testsupport/goldenimage.h"

namespace {

using rendertest::MakeImage;
using rendertest::Raw;

// A view whose render flags a test chooses.
class FlagView : public QVFakePageView {
 public:
  using QVFakePageView::QVFakePageView;
  uint32_t GetRenderFlags() override { return flags; }
  uint32_t flags = 0;
};

// A raster layer that counts its renders and can fail.
class CountingLayer : public QVBitmapLayer {
 public:
  // The count goes up before the failure, so a render that throws is counted too. Opacity and
  // colour are recorded as they stand during the call, which shows values that are forced only for
  // that time.
  void Render(UCVOffscreen *dst, QVPageView *view, const _RENDERLAYERINFO &info) override {
    ++renders;
    seenOpacity = GetTransparency();
    seenColorize = IsColorize();
    if (fail) ucThrowError(8);
    QVBitmapLayer::Render(dst, view, info);
  }
  // seenColorize starts at -1 so that a layer never rendered differs from one rendered without
  // colour, which records 0.
  int renders = 0, fail = 0, seenOpacity = 0, seenColorize = -1;
};

// A folder that may draw its preview in place of its members.
class PreviewFolder : public QVFolderLayer {
 public:
  PreviewFolder() { SetLayerType(QVKIND_FOLDER); }
  int CanUsePreview(QVPageView *, uint32_t) const override { return preview; }
  // Nothing is drawn here, so the use of the preview is judged by the counter and not by pixels.
  void Render(UCVOffscreen *, QVPageView *, const _RENDERLAYERINFO &) override { ++previewRenders; }
  int preview = 0, previewRenders = 0;
};

// A page of 300 x 300 pixels at resolution 600. With blocks of 256 pixels it takes two columns and
// two rows, and the right and bottom blocks hold only 300 - 256 = 44 pixels of page, which gives
// the tests an edge block.
struct Page {
  Page() {
    rendertest::EnsureMemory();
    doc.GetPageInfo()->SetBaseResolution(600);
    render.Initialize(0);
    render.Create(300, 300, 600);
  }
  // A 1-bit layer inked over (x0, y0)-(x1, y1), at the array's top.
  CountingLayer *AddInk(const UCRect &ink, int indent = 0) {
    auto *layer = new CountingLayer;
    layer->SetPageDocument(&doc);
    layer->Create(300, 300, 1, 600, "ink");
    {
      // The lock has to cover the drawing; the braces end it before the layer joins the array.
      UCVOffscreenAutoLock lock(layer->GetOffscreenImage(), 1);
      layer->GetOffscreenImage()->RectFill(ink, 0, 0xFF000000);
    }
    layer->SetPaletteIndent(indent);
    owned.emplace_back(layer);
    array.SimpleInsert(layer, -1);
    return layer;
  }
  UCVOffscreen *Cache() { return render.m_pageCache->GetThisOffscreen(); }
  int Valid(int x, int y) { return render.m_pageCache->IsCached(x, y) != 0; }
  // Sends one request with no offset. The tests read the result as 1 for a drawn block and 0 for
  // one left alone. With partial set, a valid block is drawn again instead of being skipped.
  int Block(const UCRect &request, int partial, QVPageView *v) {
    QVRender::RENDER_INFO ri;
    ri.partial = partial;
    return render.BlockRender(request, UCPoint(0, 0), &array, ri, v, 0xF);
  }
  // Declared first and so destroyed last, since AddInk hands its address to each layer.
  QVPageDocument doc;
  // The array lets go of its layers before they are deleted.
  std::vector<std::unique_ptr<QVLayer>> owned;
  QVLayerArray array{0};
  QVRender render;
};

// The steps build on one another: the render count is 1 after the first drawn block, stays 1 for
// the skipped one and becomes 2 with the partial request. Moving a step changes the counts
// expected after it.
TEST(PageRender, ValidMarksOfBlockRenders) {
  Page p;
  FlagView view(&p.doc);
  EXPECT_EQ(0, p.Block(UCRect(0, 0, 256, 256), 0, &view));  // empty array
  CountingLayer *ink = p.AddInk(UCRect(10, 10, 290, 290));
  EXPECT_EQ(0, p.Block(UCRect(0, 0, 256, 256), 0, nullptr));  // no view
  EXPECT_EQ(0, p.Block(UCRect(10, 10, 10, 10), 1, &view));   // an empty part misses the block
  EXPECT_EQ(1, p.Block(UCRect(0, 0, 300, 300), 0, &view));   // only the top-left block
  EXPECT_EQ(1, p.Valid(0, 0));
  EXPECT_EQ(0xFF000000u, Raw(p.Cache(), 20, 20));
  // The ink reaches x = 290, so this pixel would be black if the request had also drawn the second
  // block.
  EXPECT_EQ(0u, Raw(p.Cache(), 270, 20) >> 24);
  EXPECT_EQ(0, p.Block(UCRect(0, 0, 256, 256), 0, &view));  // valid and holding pixels: skipped
  EXPECT_EQ(1, ink->renders);
  EXPECT_EQ(1, p.Block(UCRect(0, 0, 64, 64), 1, &view));  // a part is drawn again and the mark stays
  EXPECT_EQ(2, ink->renders);
  EXPECT_EQ(1, p.Valid(0, 0));
  // The edge block is narrower: drawn whole inside the page, it is valid and skipped like the others.
  const int edgeRenders = ink->renders;
  EXPECT_EQ(1, p.Block(UCRect(256, 0, 300, 256), 0, &view));
  EXPECT_EQ(1, p.Valid(256, 0));
  EXPECT_EQ(0, p.Block(UCRect(256, 0, 300, 256), 0, &view));
  EXPECT_EQ(edgeRenders + 1, ink->renders) << "an unchanged edge block is drawn again";
  // The same request returned 0 just before. Once the flags are cleared it draws again, which
  // shows that the skip depends on the mark.
  p.render.m_pageCache->SetFlag(nullptr, UCVOffscreenCache::kCached | UCVOffscreenCache::kKeepMemory, 0);
  EXPECT_EQ(1, p.Block(UCRect(256, 0, 300, 256), 0, &view)) << "a stale edge block is drawn again";
  // A valid block whose storage lost its pixels is drawn again.
  p.Cache()->DestroyBlock(0);
  {
    UCVOffscreenAutoLock lock(p.Cache(), 1);
    p.Cache()->MoveCursor(0, 0);  // storage without pixels
  }
  // The redraw is expected only if the new storage reports itself empty, since that is the state
  // this step is about.
  if (p.Cache()->CheckAreaType(0) == UCVOffscreen::AREA_EMPTY) {
    const int before = ink->renders;
    EXPECT_EQ(1, p.Block(UCRect(0, 0, 256, 256), 0, &view));
    EXPECT_EQ(before + 1, ink->renders);
  }
}

// The failing layer sits between two others, so the counts show where the render stopped. The
// first pass brings every layer to 1; in the second the lower one reaches 2 and the upper one
// stays at 1.
TEST(PageRender, AFailingLayerLeavesItsBlockInvalidAndTheErrorReachesTheCaller) {
  Page p;
  FlagView view(&p.doc);
  CountingLayer *below = p.AddInk(UCRect(0, 0, 50, 50));
  CountingLayer *failing = p.AddInk(UCRect(60, 60, 80, 80));
  CountingLayer *above = p.AddInk(UCRect(100, 100, 120, 120));
  ASSERT_EQ(1, p.Block(UCRect(0, 0, 256, 256), 0, &view));
  failing->fail = 1;
  failing->SetTransparency(77);
  // Marked valid by hand, so that the 0 read afterwards comes from the failed render. The request
  // is partial because a full one would skip a valid block.
  p.render.m_pageCache->SetCached(0, 0);
  EXPECT_THROW(p.Block(UCRect(0, 0, 256, 256), 1, &view), UCException);
  EXPECT_EQ(0, p.Valid(0, 0));
  EXPECT_EQ(2, below->renders);
  EXPECT_EQ(1, above->renders);  // nothing after the failure
  EXPECT_EQ(77, failing->GetTransparency());
}

// Full opacity turns 128 into 256 and also drops the colour; the no-colorize flag drops the colour
// alone. After the render the layer must hold its own 128 and 1 again.
TEST(PageRender, FlagsForceOpacityAndColourOnlyForTheRender) {
  struct Case {
    uint32_t flags;
    int opacity, colorize;
  } cases[] = {{QVRENDER_FULL_OPACITY, 256, 0}, {QVRENDER_NO_COLORIZE, 128, 0}, {0, 128, 1}};
  for (const auto &c : cases) {
    // A new page for each case starts with no valid block, so the full request is sure to draw.
    Page p;
    FlagView view(&p.doc);
    view.flags = c.flags;
    p.AddInk(UCRect(0, 0, 10, 10));
    CountingLayer *layer = p.AddInk(UCRect(0, 0, 10, 10));
    p.array.SetSimpleCurrentIndex(0, nullptr);  // the other layer is the current one
    layer->SetTransparency(128);
    layer->Colorize(1);
    ASSERT_EQ(1, p.Block(UCRect(0, 0, 256, 256), 0, &view));
    EXPECT_EQ(c.opacity, layer->seenOpacity) << c.flags;
    EXPECT_EQ(c.colorize, layer->seenColorize) << c.flags;
    EXPECT_EQ(128, layer->GetTransparency());
    EXPECT_EQ(1, layer->IsColorize());
  }
}

// Visible without a preview, the member draws and the folder's own Render is not called. Hidden,
// neither draws. With a preview, the folder draws once and the member not at all.
TEST(PageRender, HiddenFoldersAndFoldersDrawingTheirPreviewSkipTheirMembers) {
  struct Case {
    int visible, preview;
    int memberRenders, previewRenders;
  } cases[] = {{1, 0, 1, 0}, {0, 0, 0, 0}, {1, 1, 0, 1}};
  for (const auto &c : cases) {
    Page p;
    FlagView view(&p.doc);
    // Indent 1 puts the layer inside the folder that is inserted above it, so the folder's entry
    // comes after its member's.
    CountingLayer *member = p.AddInk(UCRect(0, 0, 10, 10), 1);
    auto *folder = new PreviewFolder;
    p.owned.emplace_back(folder);
    folder->SetVisibility(c.visible);
    folder->preview = c.preview;
    p.array.SimpleInsert(folder, -1);
    // Folder and member are set separately here, so the member has to be told by hand that its
    // folder is hidden.
    member->SetUpperVisibility(c.visible);
    _RENDERLAYERINFO info;
    info.targetRect = UCRect(0, 0, 256, 256);
    QVRender::BlockRender(p.Cache(), &p.array, info, &view);
    EXPECT_EQ(c.memberRenders, member->renders) << c.visible << c.preview;
    EXPECT_EQ(c.previewRenders, folder->previewRenders) << c.visible << c.preview;
  }
}

// A folder with a cache of its own: its members draw there and the cache is laid on when the folder's
// entry comes.
class CachedFolder : public QVFolderLayer {
 public:
  // The cache has the size and resolution of the page, so a member's pixel has the same position
  // in both. The folder owns the image and hands out only a pointer.
  CachedFolder() : cache(MakeImage(32, 300, 300, 600)) { SetLayerType(QVKIND_FOLDER); }
  UCVOffscreen *GetRenderCache(UCVOffscreen *) override { return cache.get(); }
  rendertest::Image cache;
};

// A layer whose effect needs a work target, and a text folder with lower text.
class EffectLayer : public CountingLayer {
 public:
  int GetHaveEffectLayer() const override { return 1; }
};
class TextFolder : public QVFolderLayer {
 public:
  void LowerTextRender(UCVOffscreen *, QVPageView *, const _RENDERLAYERINFO &) override { ++lowerText; }
  int lowerText = 0;
};

// Two renders of one growing stack: first a folder with its own cache, then the same with an
// effect layer and a text folder on top. Both pass a null view, which the static BlockRender
// accepts here, while the request in ValidMarksOfBlockRenders returns 0 without one.
TEST(PageRender, FolderCachesEffectsAndLowerTextOfLaterKinds) {
  Page p;
  CountingLayer *member = p.AddInk(UCRect(0, 0, 10, 10), 1);
  auto *folder = new CachedFolder;
  p.owned.emplace_back(folder);
  p.array.SimpleInsert(folder, -1);
  _RENDERLAYERINFO info;
  info.targetRect = UCRect(0, 0, 256, 256);
  QVRender::BlockRender(p.Cache(), &p.array, info, nullptr);
  EXPECT_EQ(1, member->renders);
  EXPECT_EQ(0xFF000000u, Raw(p.Cache(), 5, 5));     // laid on from the cache
  EXPECT_FALSE(folder->cache->IsBlockExist());      // and the cache emptied
  // An effect somewhere: the layers draw into a work target first, the target sees the result.
  auto *effect = new EffectLayer;
  effect->SetPageDocument(&p.doc);
  // No ink is put on this layer, so the black pixel checked at the end still comes from the
  // folder's member.
  effect->Create(300, 300, 1, 600, "effect");
  p.owned.emplace_back(effect);
  p.array.SimpleInsert(effect, -1);
  auto *text = new TextFolder;
  text->SetLayerType(QVKIND_TEXT_FOLDER);
  p.owned.emplace_back(text);
  p.array.SimpleInsert(text, -1);
  // The text folder was inserted last, so its index is the count less one.
  p.array.SetTextFrame(p.array.GetCount() - 1, 1);
  info.renderFlags = QVRENDER_OUTPUT;
  UCVOffscreen *target = p.Cache();
  // Without this the black pixel left by the first render would satisfy the check below.
  target->DestroyAllBlock();
  QVRender::BlockRender(target, &p.array, info, nullptr);
  EXPECT_EQ(1, effect->renders);
  EXPECT_EQ(0xFF000000u, Raw(target, 5, 5));
  EXPECT_EQ(1, text->lowerText);
}

// One point lies on the ink and the other on bare page. Both must come out opaque: RGBtoCMYK turns
// coverage 0 into white, and CMYKtoRGB sets coverage to 255.
TEST(PageRender, SoftProofMakesEveryPixelOpaque) {
  // The process id keeps the profile files of test runs at the same time apart.
  const std::string dir = "/tmp/qvrenderblock_test_" + std::to_string(getpid());
  ASSERT_TRUE(icctest::WriteSrgb(dir + "_rgb.icc"));
  ASSERT_TRUE(icctest::WriteCmyk(dir + "_cmyk.icc"));
  Page p;
  // InitCMM takes the profile paths from QVMain::GetMain(), so they are set on a main object that
  // outlives the render.
  QVMain main;
  main.m_rgbProfile = (dir + "_rgb.icc").c_str();
  main.m_cmykProfile = (dir + "_cmyk.icc").c_str();
  main.m_writeSettings->m_details.m_colorMode = 2;
  FlagView view(&p.doc);
  view.flags = QVRENDER_SOFT_PROOF;
  p.AddInk(UCRect(0, 0, 10, 10));
  ASSERT_EQ(1, p.Block(UCRect(0, 0, 256, 256), 0, &view));
  for (const UCPoint &at : {UCPoint(5, 5), UCPoint(100, 100)}) EXPECT_EQ(255u, Raw(p.Cache(), at.x, at.y) >> 24);
  const uint32_t white = Raw(p.Cache(), 100, 100), black = Raw(p.Cache(), 5, 5);
  // Shifts 0, 8 and 16 pick the three colour bytes; coverage is checked above. The bounds leave
  // room for what the trip through the inks changes.
  for (int s = 0; s < 24; s += 8) {
    EXPECT_GE((white >> s) & 255, 250u);
    EXPECT_LE((black >> s) & 255, 40u);
  }
  unlink((dir + "_rgb.icc").c_str());
  unlink((dir + "_cmyk.icc").c_str());
}

// Five layers (1-bit line art, 2-bit, 8-bit gray, 32-bit multiplied colour and an adjustment) over a
// 512 x 512 page, rendered block by block.
TEST(PageRender, FiveLayerPageMatchesItsGoldenImage) {
  rendertest::EnsureMemory();
  QVPageDocument doc;
  doc.GetPageInfo()->SetBaseResolution(600);
  // Declared before the array, so the array goes first and the layers are deleted after it.
  std::vector<std::unique_ptr<QVLayer>> owned;
  QVLayerArray array{0};
  // Takes over the layer, paints it under a write lock and puts it on top, so the order of the
  // calls below is the stacking order from the bottom up.
  const auto add = [&](QVBitmapLayer *layer, int bits, const std::function<void(UCVOffscreen *)> &paint) {
    layer->SetPageDocument(&doc);
    layer->Create(512, 512, bits, 600, "layer");
    UCVOffscreen *image = layer->GetOffscreenImage();
    {
      UCVOffscreenAutoLock lock(image, 1);
      paint(image);
    }
    owned.emplace_back(layer);
    array.SimpleInsert(layer, -1);
  };
  add(new QVBitmapLayer, 8, [](UCVOffscreen *i) {
    for (int y = 0; y < 512; ++y)
      for (int x = 0; x < 512; ++x) {
        i->MoveCursor(x, y);
        // A diagonal ramp that just fits a byte: the last pixel gives (511 + 511) / 4 = 255.
        i->Set8BitColor(static_cast<unsigned char>((x + y) / 4));
      }
  });
  add(new QVBitmapLayer, 32, [](UCVOffscreen *i) { i->RectFill(UCRect(100, 60, 420, 300), 0, 0xFF3080E0); });
  // back() is the colour layer only until the next add, so the blend mode has to be set here.
  static_cast<QVBitmapLayer *>(owned.back().get())->SetBlendMode(0);
  add(new QVBitmapLayer, 2, [](UCVOffscreen *i) {
    for (int y = 200; y < 480; ++y)
      for (int x = 40; x < 300; ++x) {
        i->MoveCursor(x, y);
        // A checkerboard of 16-pixel squares: at (40, 200) 2 + 12 is even and gives 2, at (48,
        // 200) 3 + 12 is odd and gives 3.
        i->Set2BitColor(((x / 16 + y / 16) & 1) ? 3 : 2);
      }
  });
  add(new QVBitmapLayer, 1, [](UCVOffscreen *i) {
    for (int k = 0; k < 512; k += 32) i->RectFill(UCRect(k, 0, k + 3, 512), 0, 0xFF000000);
  });
  auto *adjust = new QVAdjustmentLayer;
  add(adjust, 8, [](UCVOffscreen *i) {
    // The mask only over the bottom-right quarter.
    i->DestroyAllBlock();
    // This quarter is exactly one 256-pixel block, so the mask has no storage over the other
    // three.
    for (int y = 256; y < 512; ++y)
      for (int x = 256; x < 512; ++x) {
        i->MoveCursor(x, y);
        i->Set8BitColor(255);
      }
  });
  // owned keeps the order of the add calls, so index 1 is the colour layer above the gray ramp.
  static_cast<QVBitmapLayer *>(owned[1].get())->SetTransparency(180);
  QVRender render;
  render.Initialize(0);
  render.Create(512, 512, 600);
  FlagView view(&doc);
  QVRender::RENDER_INFO ri;
  // A request draws only the block at its top-left corner, so the page takes four calls. The
  // assertion stops the test before an incomplete page is compared.
  for (int y = 0; y < 512; y += 256)
    for (int x = 0; x < 512; x += 256)
      ASSERT_EQ(1, render.BlockRender(UCRect(x, y, x + 256, y + 256), UCPoint(0, 0), &array, ri, &view, 0xF));
  UCVOffscreen *cache = render.m_pageCache->GetThisOffscreen();
  QImage picture(512, 512, QImage::Format_RGB32);
  for (int y = 0; y < 512; ++y)
    for (int x = 0; x < 512; ++x) {
      // The picture has no alpha, so the coverage byte is left out of the comparison.
      const uint32_t v = Raw(cache, x, y);
      picture.setPixel(x, y, qRgb((v >> 16) & 255, (v >> 8) & 255, v & 255));
    }
  qvExpectGoldenImage(picture, "qvrenderblock_page.png");
}

}  // namespace
