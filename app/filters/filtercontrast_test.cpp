/*
 * Checks the brightness and contrast filter from the arithmetic up: first the histogram range
 * search on hand-filled bins, then the automatic values on small 8-bit images, then whole passes
 * over a layer on a page. The pass cases share a fixture whose Layer call adds, fills and backs up
 * a layer before a filter is started on it. Results are compared with a copy of the pixels taken
 * before the pass, or with the look-up table that CLayerFilterApply builds for the same settings.
 */
#include "app/filters/filtercontrast.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "app/filters/layerfilterapply.h"
#include "app/history/domanager.h"
#include "app/view/testsupport/pageviewtest.h"
#include "common/image/ucvoffscreen.h"
#include "common/image/ucvoffscreenlock.h"
#include "common/vmem/ucvirtualmemory.h"
#include "core/layers/qvlayer.h"
#include "core/layers/qvlayerkind.h"

namespace {

// f returns a density, so 0 is blank and 255 is full ink; the cast keeps its low eight bits.
void fill8(UCVOffscreen *image, const std::function<int(int, int)> &f) {
  UCVOffscreenAutoLock lock(image, 1);
  for (int y = 0; y < image->GetHeight(); ++y)
    for (int x = 0; x < image->GetWidth(); ++x) {
      image->MoveCursor(x, y);
      image->Set8BitColor(static_cast<unsigned char>(f(x, y)));
    }
}

// Ties the image's deletion to the scope, so that a case which ends early on a failed assertion
// frees it too.
struct Owned {
  UCVOffscreen *image;
  explicit Owned(UCVOffscreen *i) : image(i) {}
  ~Owned() { UCVOffscreen::DeleteOffscreen(image); }
};

TEST(FindHistogramRange, RunsGapsAndNarrowRanges) {
  struct Case {
    const char *name;
    std::vector<std::pair<int, int>> filled;  // bins first..last with count 10
    uint32_t threshold;
    // In the wide cases high is one past the last filled bin, as 101 for bins up to 100; the
    // narrow extent of bins 100 to 120 comes back with 120 itself.
    int low, high, usedRuns, usedRange;
  };
  // In the last case the count of 10 lies under the threshold of 20, so no bin qualifies and the
  // result is that of the empty histogram, 0 to 255.
  const Case cases[] = {
      {"empty", {}, 0, 255, 0, 1, 1},
      {"a gap under 30 bins joins", {{10, 40}, {60, 100}}, 0, 10, 101, 1, 1},
      // The bin that ends a gap opens nothing; the next one opens the run.
      {"a narrow second run", {{10, 40}, {100, 102}}, 0, 10, 103, 0, 1},
      {"three runs far apart", {{10, 40}, {100, 140}, {200, 240}}, 0, 10, 241, 1, 1},
      {"one narrow run in a narrow extent", {{100, 120}}, 0, 100, 120, 0, 0},
      {"only the first two bins, under the threshold", {{0, 1}}, 20, 0, 255, 1, 1},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    uint32_t h[256] = {};
    for (auto [a, b] : c.filled)
      for (int i = a; i <= b; ++i) h[i] = 10;
    unsigned short low = 0, high = 255;
    // No case expects -1, so a flag the function leaves unwritten fails.
    int runs = -1, range = -1;
    EXPECT_EQ(FindHistogramRange(h, &low, &high, c.threshold, &runs, &range), 1);
    EXPECT_EQ(low, c.low);
    EXPECT_EQ(high, c.high);
    EXPECT_EQ(runs, c.usedRuns);
    EXPECT_EQ(range, c.usedRange);
  }
}

TEST(ComputeAutoContrast, StretchesTheOccupiedTonesAndClamps) {
  // The memory is shared by the whole process and may exist from an earlier test.
  if (!ucGetVirtualMemory()->IsCreated()) ucGetVirtualMemory()->Create(64u << 20, static_cast<const char *>(nullptr), 0);
  struct Case {
    const char *name;
    std::function<int(int, int)> density;  // null: no pixels at all
    int contrast, brightness;
  };
  // Integer division sets the tones: 104 + x * 52 / 100 ends at 104 + 51 = 155 for x = 99, which
  // makes 52 bins, and the remainder of 151 runs from 0 to 150, so those densities end at 200.
  const Case cases[] = {
      // c = (255 - 0 + 255) / 2 with m = -1.
      {"no blocks", nullptr, 100, 0},
      {"one tone", [](int, int) { return 100; }, 0, 0},
      {"densities 50 to 200", [](int x, int y) { return 50 + (x * 100 + y) % 151; }, 52, 5},
      {"a run of 52 bins", [](int x, int) { return 104 + x * 52 / 100; }, 100, -5},
      {"the lightest tones only", [](int x, int) { return x * 56 / 100; }, 100, 100},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    Owned image(UCVOffscreen::CreateOffscreen(8));
    image.image->Create(ucGetVirtualMemory(), 100, 100, 600);
    // Without a density function the image stays as created and holds no block.
    if (c.density) fill8(image.image, c.density);
    int contrast = -1, brightness = -1;
    EXPECT_EQ(CLayerFilterApply::ComputeAutoContrast(image.image, 0, 0, 100, 100, &contrast, &brightness), 1);
    EXPECT_EQ(contrast, c.contrast);
    EXPECT_EQ(brightness, c.brightness);
  }
}

class ContrastPass : public ::testing::Test {
 protected:
  QVLayer *Layer(int bits) {
    QVLayer *layer = page.Add(QVKIND_RASTER_V3, -1, 0, bits);
    page.Layers().SetCurrentLayer(layer, 0, 1);
    UCVOffscreen *image = layer->GetOffscreenImage();
    UCVOffscreenAutoLock lock(image, 1);
    for (int y = 0; y < 300; ++y)
      for (int x = 0; x < 300; ++x) {
        image->MoveCursor(x, y);
        // x + y wraps at 256, so at 8 bits the full range of densities occurs; at the other depths
        // opaque black alternates with clear pixels.
        if (bits == 8)
          image->Set8BitColor(static_cast<unsigned char>((x + y) & 0xFF));
        else
          image->SetColor((x + y) & 1 ? 0xFF000000u : 0u);
      }
    // This has to follow the fill, because the pass takes its untouched pixels from the backup.
    page.handler->BackupLayer(layer, 1);
    filter.Bind(&page.view);
    return layer;
  }
  TestPage page{300, 300};
  CFilterContrast filter;
};

TEST_F(ContrastPass, OneAndTwoBitLayersAndZeroSettingsStayAsTheyWere) {
  struct Case {
    int bits, brightness, contrast;
  };
  for (const Case c : {Case{1, 40, 40}, Case{2, -40, 60}, Case{8, 0, 0}}) {
    SCOPED_TRACE(c.bits);
    // A fresh filter per case, so that no state of an earlier pass carries over; Layer binds the
    // fixture's filter, hence the separate Bind below.
    CFilterContrast f;
    QVLayer *layer = Layer(c.bits);
    Owned before(layer->GetOffscreenImage()->CreateAndCopyAll());
    f.Bind(&page.view);
    f.brightness = c.brightness;
    f.contrast = c.contrast;
    EXPECT_EQ(f.Restart(), FILTER_DONE);
    EXPECT_EQ(f.ExecuteStep(), FILTER_DONE);
    // The single step is counted even when the settings or the depth leave nothing to change.
    EXPECT_EQ(f.pass.stepCount, 1);
    EXPECT_TRUE(UCVOffscreen::IsEqual(layer->GetOffscreenImage(), before.image));
  }
}

TEST_F(ContrastPass, APassAppliesTheCombinedTableAndUndoGivesThePixelsBack) {
  QVLayer *layer = Layer(8);
  UCVOffscreen *image = layer->GetOffscreenImage();
  Owned before(image->CreateAndCopyAll());
  filter.brightness = -30;
  filter.contrast = 40;
  // A first setting is replaced mid-pass by the one kept.
  filter.brightness = 90;
  EXPECT_EQ(filter.Restart(), FILTER_DONE);
  filter.brightness = -30;
  EXPECT_EQ(filter.Restart(), FILTER_DONE);
  EXPECT_EQ(filter.ExecuteAll(), FILTER_DONE);
  // The expected table comes from the layer filter with the same two settings, so the check also
  // holds both paths to one formula.
  CLayerFilterApply apply(1);
  apply.filterData.brightness = -30;
  apply.filterData.contrast = 40;
  UCLookUpTable t;
  apply.MakeLookUpTable(t);
  {
    // The lock lives in its own scope and is gone before Undo rewrites the layer.
    UCVOffscreenAutoLock lock(image, 0);
    // The untouched densities here are 0, 127, 510 & 0xFF = 254 and 598 & 0xFF = 86.
    for (auto [x, y] : std::vector<std::pair<int, int>>{{0, 0}, {100, 27}, {255, 255}, {299, 299}}) {
      image->MoveCursor(x, y);
      EXPECT_EQ(image->Get8BitColor(), t.Get32BitTable()[(x + y) & 0xFF]) << x << "," << y;
    }
  }
  // Two starts and one kept result must leave a single undo entry.
  ASSERT_EQ(page.handler->GetDoManager()->GetCount(), 1);
  page.handler->GetDoManager()->Undo(&page.view, 1);
  EXPECT_TRUE(UCVOffscreen::IsEqual(image, before.image));
}

TEST_F(ContrastPass, WithAPrivateCopyCancelStillGivesTheUntouchedPixelsBack) {
  QVLayer *layer = Layer(8);
  Owned before(layer->GetOffscreenImage()->CreateAndCopyAll());
  filter.usePrivateCopy = 1;
  filter.brightness = 50;
  EXPECT_EQ(filter.Restart(), FILTER_DONE);
  EXPECT_EQ(filter.ExecuteStep(), FILTER_DONE);
  // Shows that the pass did change the layer; otherwise the comparison after Cancel would prove
  // nothing.
  EXPECT_FALSE(UCVOffscreen::IsEqual(layer->GetOffscreenImage(), before.image));
  // The pass has finished before Cancel restores from the copy.
  filter.Cancel(1);
  EXPECT_TRUE(UCVOffscreen::IsEqual(layer->GetOffscreenImage(), before.image));
}

TEST_F(ContrastPass, AutomaticValuesComeFromTheUntouchedLayer) {
  QVLayer *layer = Layer(8);
  // At x = 299 the quotient is 150, so the densities run from 50 to 200, the range that gives 52
  // and 5 in the ComputeAutoContrast cases.
  fill8(layer->GetOffscreenImage(), [](int x, int) { return 50 + x * 151 / 300; });
  page.handler->BackupLayer(layer, 1);
  // Ink the layer has but its backup has not must not count: one tone would give 0 and 0.
  fill8(layer->GetOffscreenImage(), [](int, int) { return 255; });
  int contrast = 7, brightness = 7;
  EXPECT_EQ(filter.AutoAdjust(&contrast, &brightness), 1);
  EXPECT_EQ(contrast, 52);
  EXPECT_EQ(brightness, 5);
  // A filter that was not bound to a view has no image to measure.
  CFilterContrast detached;
  EXPECT_EQ(detached.AutoAdjust(&contrast, &brightness), 0);
}

}  // namespace
