// A redraw that takes the layers below the current one from what the renderer kept of them gives, byte
// for byte, what drawing every layer gives: after pixel edits below, on and above the current layer,
// in a rectangle or with the whole page stale, a layer hidden, moved or made fainter, a tone made
// darker, the current layer changed, a scroll and a zoom; with blocks drawn together and one by one.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "app/view/testsupport/renderpage.h"
#include "core/layers/qvlayerkind.h"
#include "core/render/qvrender.h"
#include "core/tones/qvtone.h"
#include "core/tones/qvtonelayer.h"

namespace pageviewbase_test {

namespace {

constexpr int kW = 2100, kH = 1500;  // the page at 600 dpi

void PaintRect(QVLayer *layer, const UCRect &r, uint32_t colour) {
  UCVOffscreen *image = layer->GetOffscreenImage();
  UCVOffscreenAutoLock lock(image, 1);
  image->RectFill(r, 0, colour);
}

// From the bottom: 1-, 8- and 32-bit layers, a dot tone, two more raster layers, a gradation tone, a plain
// bitmap layer and a last 8-bit layer; the second 8-bit layer current, at 50 % in a 900 x 700 view.
struct KeptPage : RenderPage {
  std::vector<QVLayer *> layers;
  KeptPage() : RenderPage(kW, kH, 900 + GetSystemMetrics(SM_CXVSCROLL), 700 + GetSystemMetrics(SM_CYHSCROLL)) {
    const int bits[] = {1, 8, 32, 0, 8, 1, 0, 8};
    for (int i = 0; i < 8; ++i) {
      // A layer drawn from data of its own under the last one: what is kept above the current layer
      // ends below it.
      if (i == 7) {
        QVLayer *other = page->CreateNewLayer(kW, kH, 8, 600, "bitmap", QVKIND_BITMAP, 1);
        PaintRect(other, UCRect(200, 300, 1400, 900), 0xFF6090F0u);
        page->InsertLayer(other, -1, 0);
      }
      QVLayer *l;
      if (bits[i] == 0) {
        auto *tone = new QVToneLayer;
        tone->Create(kW, kH, 1, 600, "Tone");
        QVTone t;
        t.SetLine(60);
        t.SetDensity(30 + 10 * i);
        if (i == 6) t.SetToneType(QVTone::TONE_GRADATION);
        tone->SetToneAndMask(t, 1, nullptr);
        l = tone;
      } else {
        l = page->CreateNewLayer(kW, kH, bits[i], 600, "layer", QVKIND_RASTER_V3, 1);
        for (int k = 0; k < 3; ++k) {
          const int x = (i * 397 + k * 613) % (kW - 500), y = (i * 211 + k * 409) % (kH - 400);
          PaintRect(l, UCRect(x, y, x + 500, y + 400), 0xFF000000u | static_cast<uint32_t>(i * 0x203040 + k * 0x101010));
        }
      }
      page->InsertLayer(l, -1, 0);
      layers.push_back(l);
    }
    EXPECT_EQ(page->GetLayer(page->GetLayerArray()->GetIndex(layers[7]) - 1)->GetLayerType(), QVKIND_BITMAP);
    page->SetCurrentLayer(layers[4]);
    view.pattern = 0;
    view.SetProgressiveRender(0);
    view.Show(2048, 2048);
    ScrollToPage();
    Settle();
    view.GetRender()->SetThreadCount(4);
  }
  std::vector<uint8_t> Picture() {
    const QVBitmap *b = view.GetBaseImage();
    EXPECT_TRUE(b && b->GetBaseAddress());
    if (!b || !b->GetBaseAddress()) return {};
    return std::vector<uint8_t>(b->GetBaseAddress(), b->GetBaseAddress() + size_t(b->GetRowBytes()) * b->GetHeight());
  }
  // A paint after the page (null) or a part of it went stale.
  std::vector<uint8_t> Redraw(const UCRect *stale) {
    view.InvalidateDocRect(stale);
    view.OnPaint(nullptr, nullptr);
    return Picture();
  }
  // Every layer drawn, the kept pixels neither read nor changed.
  std::vector<uint8_t> PlainRedraw() {
    view.GetRender()->SetBaseCache(0);
    std::vector<uint8_t> got = Redraw(nullptr);
    view.GetRender()->SetBaseCache(1);
    return got;
  }
  void Relist() {
    view.RebuildLayerArray();
    view.RebuildCurrentLayerArray();
  }
};

struct Step {
  const char *name;
  // The change; the rectangle it made stale, or none for the whole page.
  std::function<void(KeptPage &, UCRect *&)> change;
  // Whether the unchanged redraw after it must take blocks from the kept pixels, or all of them (an
  // edit below kept everything outside the stale part, and the redraw kept that part again).
  bool kept;
  bool all = false;
  // The change drew the page itself.
  bool drawn = false;
};

void RunSteps(int together) {
  KeptPage t;
  t.view.SetRenderBatch(together ? 0 : 1);
  UCRect r;
  int allBlocks = 0;
  const std::vector<Step> steps = {
      {"first", [](KeptPage &, UCRect *&) {}, true},
      {"unchanged", [](KeptPage &, UCRect *&) {}, true},
      {"edit below in a rectangle",
       [&r](KeptPage &p, UCRect *&stale) {
         r = UCRect(300, 200, 900, 700);
         PaintRect(p.layers[1], r, 0xFF204060u);
         stale = &r;
       },
       true, true},
      {"edit below drawn at once in a window rectangle",
       [](KeptPage &p, UCRect *&) {
         PaintRect(p.layers[0], UCRect(1200, 300, 1500, 600), 0xFF000000u);
         // The page's top-left is the view's; the view is at 50 %.
         UCRect v;
         p.view.GetViewRect(v, 1);
         const RECT w{v.left + 600, v.top + 150, v.left + 750, v.top + 300};
         p.view.Update(PAGEVIEW_IMMEDIATE, const_cast<RECT *>(&w));
       },
       true, false, true},
      {"edit below, the whole page stale",
       [](KeptPage &p, UCRect *&) { PaintRect(p.layers[2], UCRect(1000, 100, 1600, 900), 0xFF80A0C0u); }, true},
      {"edit on the current layer",
       [&r](KeptPage &p, UCRect *&stale) {
         r = UCRect(100, 100, 700, 500);
         PaintRect(p.layers[4], r, 0xFF102030u);
         stale = &r;
       },
       true},
      {"edit above", [](KeptPage &p, UCRect *&) { PaintRect(p.layers[7], UCRect(0, 0, 800, 600), 0xFF405060u); },
       true},
      {"tone below darker",
       [](KeptPage &p, UCRect *&) {
         auto *tone = static_cast<QVToneLayer *>(p.layers[3]);
         QVTone t = tone->GetTone();
         t.SetDensity(70);
         tone->SetToneAndMask(t, 0, nullptr);
       },
       true},
      {"layer below hidden", [](KeptPage &p, UCRect *&) { p.layers[2]->SetVisibility(0); }, true},
      {"layer below fainter", [](KeptPage &p, UCRect *&) { p.layers[1]->SetTransparency(128); }, true},
      {"layer below moved above",
       [](KeptPage &p, UCRect *&) {
         p.page->DeleteLayer(p.layers[0], 0);
         p.page->InsertLayer(p.layers[0], -1, 0);
         p.Relist();
       },
       true},
      {"current layer changed",
       [](KeptPage &p, UCRect *&) {
         p.page->SetCurrentLayer(p.layers[6]);
         p.Relist();
       },
       true},
      {"scrolled",
       [](KeptPage &p, UCRect *&) {
         UCRect v;
         p.view.GetViewRect(v, 1);
         p.view.ScrollTo(p.view.GetPageOffset().x - v.left + 300, p.view.GetPageOffset().y - v.top + 200);
       },
       true},
      {"zoomed", [](KeptPage &p, UCRect *&) { p.view.Show(1024, 1024); }, true},
      {"no current layer",
       [](KeptPage &p, UCRect *&) {
         p.page->SetCurrentLayer(nullptr);
         p.Relist();
       },
       true},
  };
  for (const Step &step : steps) {
    SCOPED_TRACE(std::string(step.name) + (together ? ", together" : ", one by one"));
    UCRect *stale = nullptr;
    step.change(t, stale);
    const std::vector<uint8_t> fast = step.drawn ? t.Picture() : t.Redraw(stale);
    const std::vector<uint8_t> plain = t.PlainRedraw();
    ASSERT_FALSE(plain.empty());
    EXPECT_TRUE(fast == plain);
    // With nothing changed the kept pixels serve, and still give the same bytes.
    const int before = t.view.GetRender()->GetKeptBlocksUsed();
    const std::vector<uint8_t> again = t.Redraw(nullptr);
    const int used = t.view.GetRender()->GetKeptBlocksUsed() - before;
    if (step.kept) {
      EXPECT_GT(used, 0);
    }
    if (step.all) {
      EXPECT_EQ(used, allBlocks);
    }
    if (std::string(step.name) == "unchanged") allBlocks = used;
    EXPECT_TRUE(again == plain);
  }
}

}  // namespace

TEST(PageViewBase, RedrawsOverKeptLayersGiveWhatDrawingEveryLayerGives) {
  RunSteps(1);
  RunSteps(0);
}

}  // namespace pageviewbase_test
