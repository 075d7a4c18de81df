/*
 * Exercises the tone filters from the inside out: tables built from a filter record, one pixel
 * sent through a table, tables applied to images with and without a selection, and finally the
 * cubic resize. Pixel data lives in Image objects or in the layer of a test page, both drawing on
 * one shared virtual memory. Contexts are constructed with 1, so no active page window is needed,
 * and the selection tests set pageView by hand. Tables hold densities, which is why a positive
 * brightness lowers entries.
 */
#include "app/filters/layerfilterapply.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "app/filters/filterraster.h"
#include "app/view/selectarea.h"
#include "app/view/testsupport/pageviewtest.h"
#include "common/image/ucvoffscreen.h"
#include "common/image/ucvoffscreenlock.h"
#include "common/vmem/ucvirtualmemory.h"
#include "core/layers/qvlayer.h"
#include "core/layers/qvlayerkind.h"

namespace {

// Owns one offscreen for the length of a test. Copying is deleted because two copies would both
// delete the same offscreen.
struct Image {
  UCVOffscreen *image;
  Image(int bits, int w, int h) : image(UCVOffscreen::CreateOffscreen(bits)) {
    // The virtual memory is global and must exist before Create is handed it, so the first Image
    // makes it and later ones find it there.
    if (!ucGetVirtualMemory()->IsCreated()) ucGetVirtualMemory()->Create(64u << 20, static_cast<const char *>(nullptr), 0);
    image->Create(ucGetVirtualMemory(), w, h, 600);
  }
  ~Image() { UCVOffscreen::DeleteOffscreen(image); }
  Image(const Image &) = delete;
  Image &operator=(const Image &) = delete;
  // f gives the depth's own value of each pixel of r.
  void Fill(const UCRect &r, const std::function<uint32_t(int, int)> &f) {
    // Locked with 1 because pixels are written; At passes 0 because it just reads.
    UCVOffscreenAutoLock lock(image, 1);
    for (int y = r.top; y < r.bottom; ++y)
      for (int x = r.left; x < r.right; ++x) {
        image->MoveCursor(x, y);
        const uint32_t v = f(x, y);
        // For the shallow depths v is cut to its low byte, so a fill returning x stores 0 at x =
        // 256 and 43 at x = 299. Tests that fill past 255 count on this wrap.
        switch (image->GetBitCount()) {
          case 1: image->Set1BitColor(static_cast<unsigned char>(v)); break;
          case 2: image->Set2BitColor(static_cast<unsigned char>(v)); break;
          case 8: image->Set8BitColor(static_cast<unsigned char>(v)); break;
          // Covers 16, 24 and 32 bits. At reads these back as 32-bit colour, so expected values
          // carry an alpha byte at all three depths.
          default: image->SetColor(v);
        }
      }
  }
  uint32_t At(int x, int y) {
    UCVOffscreenAutoLock lock(image, 0);
    image->MoveCursor(x, y);
    switch (image->GetBitCount()) {
      case 1: return image->Get1BitColor();
      case 2: return image->Get2BitColor();
      case 8: return image->Get8BitColor();
      default: return image->Get32BitColor();
    }
  }
};

// Makes a ready table from a formula, without the builders. The cast wraps instead of clamping, so
// a curve that can pass 255 must limit itself, as the i + 10 ones do with std::min.
UCLookUpTable table(const std::function<int(int)> &f) {
  UCLookUpTable t;
  t.Create(1);
  for (int i = 0; i < 256; ++i) t.Get32BitTable()[i] = static_cast<unsigned char>(f(i));
  return t;
}

// Copies all 256 entries into ints, so one EXPECT_EQ compares whole tables and prints numbers
// instead of characters.
std::vector<int> entries(const UCLookUpTable &t) { return std::vector<int>(t.Get32BitTable(), t.Get32BitTable() + 256); }

// Entry i is v for i below the step, w from the step on.
std::vector<int> step(int at, int v, int w) {
  std::vector<int> e(256);
  for (int i = 0; i < 256; ++i) e[size_t(i)] = i < at ? v : w;
  return e;
}

TEST(LayerFilterTables, TheBuildersFollowTheirRamps) {
  struct Case {
    const char *name;
    std::function<void(CLayerFilterApply &, UCLookUpTable &)> build;
    std::vector<std::pair<int, int>> points;  // entry, value
  };
  // Captures by value because the returned function runs after contrast and brightness have gone
  // out of scope.
  auto ramp = [](int contrast, int brightness) {
    return [=](CLayerFilterApply &a, UCLookUpTable &t) {
      a.filterData.contrast = contrast;
      a.filterData.brightness = brightness;
      a.MakeLookUpTable(t);
    };
  };
  // The points sit at the corners of each ramp and on its slope. Brightness 50 maps i to max(0, i
  // - 50), so 150 gives 100. With contrast 50 added, 128 first becomes 129 and then 79; the
  // reverse order would take 128 to 78 and then to about 46, so the combined case pins the order.
  const Case cases[] = {
      {"brightness 50", ramp(0, 50), {{0, 0}, {50, 0}, {51, 1}, {150, 100}, {255, 205}}},
      {"brightness -50", ramp(0, -50), {{0, 50}, {100, 150}, {204, 254}, {205, 255}, {255, 255}}},
      {"contrast -50", ramp(-50, 0), {{0, 50}, {255, 205}, {128, 128}}},
      {"contrast 50", ramp(50, 0), {{50, 0}, {205, 255}, {128, 129}}},
      // Contrast acts first, brightness after it.
      {"contrast 50 then brightness 50", ramp(50, 50), {{205, 205}, {128, 79}}},
      {"threshold 100",
       [](CLayerFilterApply &a, UCLookUpTable &t) {
         // The threshold itself still belongs to the low side: entry 100 is 0 and 101 is the first
         // 255.
         a.filterData.threshold = 100;
         a.MakeThresholdTable(t);
       },
       {{0, 0}, {100, 0}, {101, 255}}},
      {"threshold above the range",
       [](CLayerFilterApply &a, UCLookUpTable &t) {
         // No entry exceeds 300, so even the last one stays 0.
         a.filterData.threshold = 300;
         a.MakeThresholdTable(t);
       },
       {{255, 0}}},
      {"threshold below the range",
       [](CLayerFilterApply &a, UCLookUpTable &t) {
         // Entry 0 is already above -1, so the whole table is 255.
         a.filterData.threshold = -1;
         a.MakeThresholdTable(t);
       },
       {{0, 255}}},
      // x = 255 - i: black point 50, middle (127, 127), white point 200.
      {"levels",
       [](CLayerFilterApply &a, UCLookUpTable &t) {
         // Positions and values are stored white point first. Entry 155 is x = 100, which is 50
         // into the 77 steps from black to middle: 50 * 127 / 77 = 82. Entry 105 is x = 150, which
         // is 23 into the 73 steps above the middle: 127 + 23 * 128 / 73 = 167.
         a.filterData.levelPosition[0] = 200, a.filterData.levelPosition[1] = 127, a.filterData.levelPosition[2] = 50;
         a.filterData.levelValue[0] = 255, a.filterData.levelValue[1] = 127, a.filterData.levelValue[2] = 0;
         a.MakeLevelTable(t);
       },
       {{255, 0}, {206, 0}, {155, 82}, {128, 127}, {105, 167}, {55, 255}, {0, 255}}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh context for each case keeps one case's record settings out of the next.
    CLayerFilterApply apply(1);
    UCLookUpTable t;
    c.build(apply, t);
    // t was not created here, so the builder has to do that itself. The assertion stops the test
    // before entries of an invalid table are read.
    ASSERT_TRUE(t.IsValid());
    for (auto [i, v] : c.points) EXPECT_EQ(t.Get32BitTable()[i], v) << "entry " << i;
  }
}

TEST(LayerFilterTables, EdgeValuesOfTheBuilders) {
  CLayerFilterApply apply(1);
  // A newly created tone curve has to act as the identity, so with contrast and brightness left at
  // their defaults the finished table maps every entry to itself.
  apply.filterData.toneTable.Create(1);
  UCLookUpTable t;
  apply.MakeLookUpTable(t);
  EXPECT_EQ(entries(t), entries(table([](int i) { return i; })));
  // Building a table also selects the progress text, and the id differs between this builder and
  // the posterize one below.
  EXPECT_EQ(apply.progressTextId, 5359u);
  // Out of range or 0 makes no table and leaves the given one as it was.
  for (int v : {0, 128, -128, 500}) {
    UCLookUpTable kept = table([](int) { return 9; });
    EXPECT_EQ(CLayerFilterApply::MakeContrastTable(kept, v), 0);
    EXPECT_EQ(CLayerFilterApply::MakeBrightnessTable(kept, v), 0);
    EXPECT_EQ(kept.Get32BitTable()[200], 9);
  }
  // MakeContrastTable needs a table that already exists; t got its storage from MakeLookUpTable
  // above. At the limit of 127 the ramp shrinks to a single step, with 127 giving 0 and 128 giving
  // 255.
  EXPECT_EQ(CLayerFilterApply::MakeContrastTable(t, 127), 1);
  EXPECT_EQ(entries(t), step(128, 0, 255));
  // Two levels leave just 0 and 255, and entry 128 still falls to the lower one.
  apply.filterData.posterize = 2;
  apply.MakePosterizeTable(t);
  EXPECT_EQ(entries(t), step(129, 0, 255));
  EXPECT_EQ(apply.progressTextId, 5365u);
  // Counts above 20 act as 20, so 25 must give the same table, with both ends still at 0 and 255.
  apply.filterData.posterize = 25;
  apply.MakePosterizeTable(t);
  UCLookUpTable twenty;
  apply.filterData.posterize = 20;
  apply.MakePosterizeTable(twenty);
  EXPECT_EQ(entries(t), entries(twenty));
  EXPECT_EQ(t.Get32BitTable()[0], 0);
  EXPECT_EQ(t.Get32BitTable()[255], 255);
}

TEST(LayerFilterTables, ProductsOverTwoHundredFiftyFiveTruncateTowardZero) {
  InitProductDiv255();
  // A second initialisation must leave the table usable, since several users may ask for it.
  InitProductDiv255();
  const int32_t *t = ProductDiv255Table();
  // The pointer is to the middle of the table, so negative products index it directly. Rounding
  // down would give -1 for -254; truncation gives 0.
  EXPECT_EQ(t[-254], 0);
  EXPECT_EQ(t[-255], -1);
  EXPECT_EQ(t[254], 0);
  EXPECT_EQ(t[255], 1);
  // Both ends of the range are valid indexes, and the quotient there is 254, not 255.
  EXPECT_EQ(t[-kProductDiv255Limit], -254);
  EXPECT_EQ(t[kProductDiv255Limit], 254);
}

TEST(LayerFilterTables, APixelGoesThroughTheTableAsDensity) {
  const UCLookUpTable invert = table([](int i) { return 255 - i; });
  const UCLookUpTable darker = table([](int i) { return std::min(255, i + 10); });
  const unsigned char *inv = invert.Get32BitTable(), *dk = darker.Get32BitTable();
  struct Case {
    uint32_t pixel;
    int bits, mode;
    const unsigned char *t;
    uint32_t expected;
  };
  // At 24 bits the alpha byte of the input is ignored and comes out as FF. At 16 and 32 bits an
  // alpha of 0 gives transparent white in either mode. Mode 1 indexes the table with the gray
  // itself, not its density: gray 127 through inv is 128, whose complement 127 is the alpha 0x7F.
  const Case cases[] = {
      {40, 8, 0, inv, 215},
      {1, 1, 1, inv, 254},
      // Channel 0x20 is density 0xDF; ten more is 0xE9, channel 0x16.
      {0x00204060u, 24, 0, dk, 0xFF163656u},
      {0x80204060u, 32, 0, dk, 0x80163656u},
      {0x00204060u, 32, 0, dk, 0x00FFFFFFu},
      {0x00123456u, 16, 1, dk, 0x00FFFFFFu},
      // Opaque white over the table gives ink of alpha 255 - T[255].
      {0xFFFFFFFFu, 32, 1, dk, 0x00000000u},
      {0xFF000000u, 32, 1, inv, 0x00000000u},
      // Half-transparent black laid over white is gray 127.
      {0x80000000u, 32, 1, inv, 0x7F000000u},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(testing::Message() << std::hex << c.pixel << " bits " << std::dec << c.bits);
    EXPECT_EQ(CLayerFilterApply::LookUpPixel(c.pixel, c.bits, c.mode, c.t), c.expected);
  }
}

// The images are 300 x 300: they cross block edges at 256 both ways.
TEST(LayerFilterApply, EachDepthChangesItsPixelsAcrossBlockEdgesAndKeepsTransparentOnes) {
  const UCLookUpTable invert = table([](int i) { return 255 - i; });
  // The inked square spans all four blocks around (256, 256), so the points read below include
  // both sides of the edge.
  const UCRect inked(200, 200, 300, 300);
  struct Case {
    int bits;
    uint32_t in, out;
  };
  for (const Case c : {Case{8, 40, 215}, Case{32, 0xFF404040u, 0xFFBFBFBFu}, Case{24, 0xFF404040u, 0xFFBFBFBFu},
                       Case{16, 0xFF404040u, 0xFFBFBFBFu}, Case{1, 1, 0}, Case{2, 3, 0}}) {
    SCOPED_TRACE(c.bits);
    Image source(c.bits, 300, 300), destination(c.bits, 300, 300);
    // In the depths that carry alpha, the part left of 256 is made transparent but keeps a colour,
    // to show that such pixels turn into transparent white instead of being inverted.
    source.Fill(inked, [&](int x, int) { return (c.bits == 32 || c.bits == 16) && x < 256 ? 0x00404040u : c.in; });
    destination.Fill(inked, [&](int, int) { return c.in; });
    CLayerFilterApply apply(1);
    apply.ApplyLookUpTable(destination.image, 0, 0, 300, 300, source.image, 0, 0, invert, 0);
    for (auto [x, y] : std::vector<std::pair<int, int>>{{255, 255}, {256, 256}, {299, 299}, {255, 299}}) {
      SCOPED_TRACE(testing::Message() << x << "," << y);
      // Two-bit pixels are merely required to change, so the out value in that case is not
      // compared.
      if ((c.bits == 32 || c.bits == 16) && x < 256)
        EXPECT_EQ(destination.At(x, y), 0x00FFFFFFu);
      else if (c.bits == 2)
        EXPECT_NE(destination.At(x, y), c.in);
      else
        EXPECT_EQ(destination.At(x, y), c.out);
    }
  }
}

TEST(LayerFilterApply, AMissingSourceBlockIsFilledWithTheFirstEntryOnlyWhenItIsNotZero) {
  struct Case {
    int brightness;
    int expected;  // at a pixel whose source block holds nothing
  };
  // Brightness -50 makes entry 0 equal 50, so empty areas must gain ink. Brightness 50 makes it 0,
  // and the destination's 7 must survive where the source has no block.
  for (const Case c : {Case{-50, 50}, Case{50, 7}}) {
    SCOPED_TRACE(c.brightness);
    Image source(8, 300, 300), destination(8, 300, 300);
    // Ink in the first block alone leaves the block holding (280, 280) without data, while (100,
    // 100) is an empty pixel of a block that exists.
    source.Fill(UCRect(0, 0, 10, 10), [](int, int) { return 100; });
    destination.Fill(UCRect(0, 0, 300, 300), [](int x, int y) { return x < 10 && y < 10 ? 100 : 7; });
    CLayerFilterApply apply(1);
    apply.filterData.brightness = c.brightness;
    UCLookUpTable t;
    apply.MakeLookUpTable(t);
    apply.ApplyLookUpTable(destination.image, 0, 0, 300, 300, source.image, 0, 0, t, 0);
    EXPECT_EQ(int(destination.At(5, 5)), 100 - c.brightness);
    EXPECT_EQ(int(destination.At(280, 280)), c.expected);
    // Inside an existing block empty pixels do go through the table, so the 7 is overwritten even
    // when the result is 0.
    EXPECT_EQ(int(destination.At(100, 100)), c.brightness < 0 ? 50 : 0);  // the ink's block
    // A chain of tables fills the same way.
    destination.Fill(UCRect(0, 0, 300, 300), [](int, int) { return 7; });
    apply.ApplyLookUpTables(destination.image, 0, 0, 300, 300, source.image, 0, 0, &t, 1);
    EXPECT_EQ(int(destination.At(280, 280)), c.expected);
  }
}

TEST(LayerFilterApply, AChainOfTablesActsInOrder) {
  Image source(8, 300, 300), destination(8, 300, 300);
  source.Fill(UCRect(250, 250, 300, 300), [](int x, int) { return x; });
  const UCLookUpTable chain[] = {table([](int i) { return i / 2; }), table([](int i) { return 255 - i; })};
  CLayerFilterApply apply(1);
  apply.ApplyLookUpTables(destination.image, 0, 0, 300, 300, source.image, 0, 0, chain, 2);
  // The stored value is x & 0xFF: 250 becomes 125 and then 130, and 299 is stored as 43, giving 21
  // and then 234. Swapping the tables would turn 250 into 2.
  for (int x : {250, 255, 256, 299}) EXPECT_EQ(int(destination.At(x, 260)), 255 - (x & 0xFF) / 2);
  // No tables copy the pixels.
  apply.ApplyLookUpTables(destination.image, 0, 0, 300, 300, source.image, 0, 0, chain, 0);
  EXPECT_EQ(int(destination.At(299, 299)), 299 & 0xFF);
}

TEST(LayerFilterApply, ASelectionClipsOrMasksAndTheMaskedPathMatchesTheBlockPath) {
  // Not its own mirror, so that density and channel tables tell apart.
  const UCLookUpTable darker = table([](int i) { return std::min(255, i + 10); });
  for (const int shaped : {0, 1}) {
    SCOPED_TRACE(shaped);
    TestPage page(300, 300);
    QVLayer *layer = page.Add(QVKIND_RASTER_V3, -1, 0, 8);
    page.Layers().SetCurrentLayer(layer, 0, 1);
    Image source(8, 300, 300);
    source.Fill(UCRect(0, 0, 300, 300), [](int x, int y) { return (x + y) & 0xFF; });
    CSelectArea *area = page.handler->GetSelectArea();
    ASSERT_TRUE(area->CreateMaskLayers(1));
    const UCRect chosen(50, 50, 290, 290);
    if (shaped)
      area->SelectEllipse(&page.view, chosen, SELECT_NEW, 0, 0);
    else
      area->SelectRect(&page.view, chosen, SELECT_NEW, 0, 0);
    CLayerFilterApply apply(1);
    // The selection is found through the page view; without this the whole image would be
    // processed.
    apply.pageView = &page.view;
    UCVOffscreen *d = layer->GetOffscreenImage();
    apply.ApplyLookUpTable(d, 0, 0, 300, 300, source.image, 0, 0, darker, 0);
    UCVOffscreenAutoLock lock(d, 0);
    auto at = [&](int x, int y) {
      d->MoveCursor(x, y);
      return int(d->Get8BitColor());
    };
    auto expected = [](int x, int y) { return std::min(255, ((x + y) & 0xFF) + 10); };
    // Neighbouring pixels hold different values, so a shift by one column shows. (170, 170) holds
    // 340 & 0xFF = 84 and must become 94.
    EXPECT_EQ(at(170, 170), expected(170, 170));
    EXPECT_EQ(at(171, 170), expected(171, 170));
    EXPECT_EQ(at(260, 170), expected(260, 170));  // across the block edge
    EXPECT_EQ(at(257, 171), expected(257, 171));
    EXPECT_EQ(at(20, 20), 0);  // outside the bounds
    // The bounds' corner lies outside an ellipse.
    EXPECT_EQ(at(52, 52), shaped ? 0 : expected(52, 52));
  }
  // The per-pixel path under a mask gives what the block path gives wherever the mask selects.
  TestPage page(300, 300);
  QVLayer *layer = page.Add(QVKIND_RASTER_V3, -1, 0, 32);
  page.Layers().SetCurrentLayer(layer, 0, 1);
  Image source(32, 300, 300), fast(32, 300, 300);
  // Odd columns are transparent and even ones have alpha 200, so both kinds of pixel pass through
  // both paths. x * 7 + y stays below 2393 and cannot spill into the alpha byte.
  source.Fill(UCRect(0, 0, 300, 300),
              [](int x, int y) { return uint32_t(x * 7 + y) | (uint32_t(x & 1 ? 0 : 200) << 24); });
  CSelectArea *area = page.handler->GetSelectArea();
  ASSERT_TRUE(area->CreateMaskLayers(1));
  area->SelectRect(&page.view, UCRect(0, 0, 300, 300), SELECT_NEW, 0, 0);
  // Cutting a 2 x 2 corner out makes the selection non-rectangular. A plain rectangle would just
  // clip the work and the masked path would not run.
  area->SelectRect(&page.view, UCRect(0, 0, 2, 2), SELECT_SUBTRACT, 0, 0);
  ASSERT_NE(area->CheckRectangular(), 1);
  // plain has no page view and therefore no selection, which makes its result the reference.
  CLayerFilterApply masked(1), plain(1);
  masked.pageView = &page.view;
  const UCLookUpTable curve = table([](int i) { return (i * i) / 255; });
  masked.ApplyLookUpTable(layer->GetOffscreenImage(), 0, 0, 300, 300, source.image, 0, 0, curve, 0);
  plain.ApplyLookUpTable(fast.image, 0, 0, 300, 300, source.image, 0, 0, curve, 0);
  UCVOffscreen *m = layer->GetOffscreenImage();
  UCVOffscreenAutoLock a(m, 0), b(fast.image, 0);
  // Differences are counted so that a broken path gives one failure instead of thousands.
  int differ = 0;
  for (int y = 0; y < 300; ++y)
    for (int x = y < 2 ? 2 : 0; x < 300; ++x) {
      m->MoveCursor(x, y);
      fast.image->MoveCursor(x, y);
      differ += m->Get32BitColor() != fast.image->Get32BitColor();
    }
  EXPECT_EQ(differ, 0);
  m->MoveCursor(0, 0);
  fast.image->MoveCursor(0, 0);
  // Column 0 is even, so the source pixel here is visible black and the unmasked result differs
  // from the layer's untouched pixel.
  EXPECT_NE(m->Get32BitColor(), fast.image->Get32BitColor());  // left out by the mask
}

TEST(CubicResize, EqualSizesAreExactEdgesClampAndOneRowTakesTheFirst) {
  Image source(8, 300, 40);
  source.Fill(UCRect(0, 0, 300, 40), [](int x, int y) { return (x * 3 + y * 11) & 0xFF; });
  {
    Image across(8, 300, 40);
    // At equal sizes every sample falls on a source pixel, so each pass must return its input
    // unchanged. The two passes are checked apart so that an error in one cannot hide behind the
    // other.
    ResampleRowsCubic(across.image, 0, 0, 300, source.image, 0, 0, 300, 40);
    EXPECT_TRUE(UCVOffscreen::IsEqual(across.image, source.image));
    Image down(8, 300, 40);
    CLayerFilterApply::ResampleColumnsCubic(down.image, 0, 0, 40, source.image, 0, 0, 300, 40);
    EXPECT_TRUE(UCVOffscreen::IsEqual(down.image, source.image));
  }
  // A flat source stays flat only when taps beyond its edges read its edge.
  Image flat(8, 10, 10);
  flat.Fill(UCRect(0, 0, 10, 10), [](int, int) { return 100; });
  Image grown(8, 300, 300);
  CLayerFilterApply apply(1);
  // 263 x 270 crosses the block edge at 256 both ways, and (262, 269) is the last pixel written.
  apply.ResampleCubic(grown.image, 0, 0, 263, 270, flat.image, 0, 0, 10, 10);
  for (auto [x, y] : std::vector<std::pair<int, int>>{{0, 0}, {5, 3}, {262, 269}, {130, 255}, {258, 2}})
    EXPECT_EQ(int(grown.At(x, y)), 100) << x << "," << y;
  // One column past the requested width must stay empty.
  EXPECT_EQ(int(grown.At(263, 100)), 0);
  // One destination row or column takes the first of the source range.
  Image one(8, 300, 40);
  // The range starts at row 5, so row 0 of the result is source row 5, not an average of the 30
  // rows.
  CLayerFilterApply::ResampleColumnsCubic(one.image, 0, 0, 1, source.image, 0, 5, 300, 30);
  ResampleRowsCubic(one.image, 0, 10, 1, source.image, 7, 0, 200, 1);
  EXPECT_EQ(one.At(3, 0), source.At(3, 5));
  EXPECT_EQ(one.At(0, 10), source.At(7, 0));
  // A width of 1 writes a single column, so the next pixel is still empty.
  EXPECT_EQ(one.At(1, 10), 0u);
}

}  // namespace
