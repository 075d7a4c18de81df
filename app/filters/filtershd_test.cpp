/*
 * Checks the conversion with golden hashes, small pictures written as text and whole runs on the
 * filter engine. The direct tests build a ShdPage, call Execute through its Run helper and turn
 * the result into letters with Picture, which are compared as they stand or hashed. The engine
 * tests bind a filter to a view instead, run ExecuteAll and look at the layer list, the undo count
 * and single pixels.
 */
#include "app/filters/filtershd.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "app/filters/testsupport/filterlayer.h"
#include "app/history/domanager.h"
#include "common/base/ucexception.h"
#include "core/documents/qvpagedocument.h"
#include "core/documents/testsupport/qvmaintest.h"
#include "core/layers/qvbitmaplayer.h"
#include "core/layers/qvlayerarray.h"
#include "core/render/testsupport/rendertestimage.h"
#include "platform/ulw/ulhooks.h"

namespace filtershd_test {
namespace {

using rendertest::FillRaw;
using rendertest::SetRaw;

// A page with its layers, for calling Execute without the engine. Members are destroyed in reverse
// order, so the layers in owned go before the page they point to, and the page before main.
struct ShdPage {
  QVTestMain main;
  QVPageDocument page;
  std::vector<std::unique_ptr<QVLayer>> owned;

  ShdPage() {
    rendertest::EnsureMemory();
    page.GetPageInfo()->SetBaseResolution(600);
    page.GetPageInfo()->SetUnit(0);
    page.GetPageInfo()->SetPageSize(UCLength(600, 0, 600), UCLength(600, 0, 600));
  }
  // The raw pointer is taken before the move and stays valid as long as the fixture, because owned
  // keeps the layer.
  QVBitmapLayer *Layer(int bits, int width, int height, double resolution) {
    auto l = std::make_unique<QVBitmapLayer>();
    l->SetPageDocument(&page);
    l->Create(width, height, bits, resolution, "source");
    QVBitmapLayer *raw = l.get();
    owned.emplace_back(std::move(l));
    return raw;
  }
  // Execute leaves its result to the caller, so it goes into owned at once. When Execute throws,
  // nothing is added and the local filter is still destroyed on the way out.
  QVLayer *Run(QVLayer *source, double resolution, int bits, int method, int threshold = 127) {
    CFilterSHD filter;
    filter.BeginProgress(10);
    QVLayer *made = filter.Execute(source, resolution, bits, method, threshold);
    filter.EndProgress();
    owned.emplace_back(made);
    return made;
  }
};

// A photo-like 8-bit source: a vertical density ramp, a dark disc and a diagonal dark bar, across the
// block edge at 256.
void Photo(UCVOffscreen *image) {
  UCVOffscreenAutoLock lock(image, 1);
  for (int y = 0; y < image->GetHeight(); ++y)
    for (int x = 0; x < image->GetWidth(); ++x) {
      // The ramp uses whole numbers: with 280 rows, row 140 gives 100 and the last row 199. The
      // disc replaces the ramp and the bar replaces both, so the order of these steps is part of
      // the picture the goldens stand for.
      int d = y * 200 / image->GetHeight();
      const double r = std::hypot(x - 250.0, y - 120.0);
      if (r < 60) d = 230;
      if (std::abs(x - y - 20) < 6) d = 255;
      image->MoveCursor(x, y);
      image->Set8BitColor(static_cast<unsigned char>(d));
    }
}

// 'B' ink, 'w' white, '.' nothing of every pixel, rows joined by newlines.
std::string Picture(QVLayer *layer) {
  UCVOffscreen *image = layer->GetOffscreenImage();
  UCVOffscreenAutoLock lock(image, 0);
  std::string out;
  for (int y = 0; y < image->GetHeight(); ++y) {
    for (int x = 0; x < image->GetWidth(); ++x) {
      image->MoveCursor(x, y);
      if (image->GetBitCount() == 1) {
        out += image->Get1BitColor() ? 'B' : '.';
      } else {
        const unsigned char c = image->Get2BitColor();
        out += c == UCVOffscreen::cbBlack2Bit ? 'B' : c == UCVOffscreen::cbWhite2Bit ? 'w' : '.';
      }
    }
    out += '\n';
  }
  return out;
}

// Xor then multiply, byte by byte, so the order of the pixels counts; the product wraps at 64
// bits, as unsigned numbers do. The goldens below depend on both constants, on the letters Picture
// uses and on its newlines.
uint64_t Hash(const std::string &s) {
  uint64_t h = 1469598103934665603ull;
  for (unsigned char c : s) h = (h ^ c) * 1099511628211ull;
  return h;
}

// With QV_GOLDEN_DIR set the pictures are written there as PGM files to be looked at.
void Keep(const std::string &name, QVLayer *layer) {
  const char *dir = std::getenv("QV_GOLDEN_DIR");
  if (!dir) return;
  const std::string p = Picture(layer);
  FILE *f = std::fopen((std::string(dir) + "/" + name + ".pgm").c_str(), "wb");
  if (!f) return;
  std::fprintf(f, "P5\n%d %d\n255\n", layer->GetOffscreenImage()->GetWidth(), layer->GetOffscreenImage()->GetHeight());
  // P5 holds one raw byte per pixel, so the newlines of the picture must be left out or every
  // later row would shift. Grey 200 keeps pixels with nothing in them apart from real white at
  // 255.
  for (char c : p)
    if (c != '\n') std::fputc(c == 'B' ? 0 : c == 'w' ? 255 : 200, f);
  std::fclose(f);
}

TEST(CFilterSHD, MethodsResolutionsAndDepthsAgainstGoldens) {
  struct Case {
    int method;
    double resolution;
    int bits;
    int width;
    uint64_t hash;
  } cases[] = {
      // Ink only at both depths: the two-bit results equal the one-bit ones.
      {0, 600, 1, 300, 0xd8e5cd1f1e4fb037ull},
      {0, 600, 2, 300, 0xd8e5cd1f1e4fb037ull},
      {0, 300, 1, 150, 0xfc3ef8a070a09a33ull},
      {0, 300, 2, 150, 0xfc3ef8a070a09a33ull},
      {1, 600, 1, 300, 0xbfc4481457f87717ull},
      {1, 600, 2, 300, 0xbfc4481457f87717ull},
      {1, 300, 1, 150, 0x11707ab15a5bfc2bull},
      {1, 300, 2, 150, 0x11707ab15a5bfc2bull},
      {2, 600, 1, 300, 0x83b38f39dba9ae3ull},
      {2, 600, 2, 300, 0x83b38f39dba9ae3ull},
      {2, 300, 1, 150, 0xb7c4dfb94033c81full},
      {2, 300, 2, 150, 0xb7c4dfb94033c81full},
  };
  ShdPage p;
  QVBitmapLayer *source = p.Layer(8, 300, 280, 600);
  Photo(source->GetOffscreenImage());
  // One source serves all the cases. The copy taken before the first run shows at the end that
  // none of them altered it, which would also have spoiled the cases that follow.
  OwnedImage before(source->GetOffscreenImage()->CreateAndCopyAll());
  for (const Case &c : cases) {
    const std::string name = "shd_m" + std::to_string(c.method) + "_" + std::to_string(int(c.resolution)) + "_" +
                             std::to_string(c.bits);
    SCOPED_TRACE(name);
    QVLayer *made = p.Run(source, c.resolution, c.bits, c.method);
    Keep(name, made);
    EXPECT_EQ(made->GetBitCount(), c.bits);
    EXPECT_EQ(made->GetResolution(), c.resolution);
    EXPECT_EQ(made->GetOffscreenImage()->GetWidth(), c.width);
    // On a mismatch the message gives the new hash in hex, as the table holds it.
    EXPECT_EQ(Hash(Picture(made)), c.hash) << std::hex << Hash(Picture(made));
  }
  EXPECT_TRUE(UCVOffscreen::IsEqual(before.image, source->GetOffscreenImage()));
}

}  // namespace

// Small sources at 600 dpi converted by threshold at 600 dpi: copied, so every pixel keeps its place.
TEST(CFilterSHD, SmallSourcesOfEachDepth) {
  struct Case {
    const char *name;
    int bits;
    uint32_t ink, white;
    int method;
    const char *picture;
  } cases[] = {
      {"8-bit ink", 8, 255, 0, 0, "........\n..BBB...\n..BBB...\n........\n"},
      {"8-bit light ink stays out", 8, 100, 0, 0, "........\n........\n........\n........\n"},
      {"1-bit ink", 1, 1, 0, 0, "........\n..BBB...\n..BBB...\n........\n"},
      {"32-bit black", 32, 0xFF000000, 0, 0, "........\n..BBB...\n..BBB...\n........\n"},
      {"2-bit black only: copied", 2, 3, 0, 0, "........\n..BBB...\n..BBB...\n........\n"},
      {"2-bit white only: white", 2, 0, 2, 0, "........\n.....ww.\n.....ww.\n........\n"},
      {"2-bit both", 2, 3, 2, 0, "........\n..BBBww.\n..BBBww.\n........\n"},
      {"a method past 2 draws nothing", 8, 255, 0, 3, "........\n........\n........\n........\n"},
      {"a negative method draws nothing", 8, 255, 0, -1, "........\n........\n........\n........\n"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    ShdPage p;
    QVBitmapLayer *source = p.Layer(c.bits, 8, 4, 600);
    source->SetOffset(UCPoint(5, 7));
    UCVOffscreen *image = source->GetOffscreenImage();
    {
      UCVOffscreenAutoLock lock(image, 1);
      for (int y = 1; y < 3; ++y)
        for (int x = 2; x < 7; ++x) {
          image->MoveCursor(x, y);
          // The ink value fills columns 2 to 4 and the white value columns 5 and 6, in rows 1 and
          // 2. A value of 0 is not written at all, so those pixels stay as Create left them.
          const uint32_t v = x < 5 ? c.ink : c.white;
          if (!v) continue;
          switch (c.bits) {
            case 1: image->Set1BitColor(static_cast<unsigned char>(v)); break;
            case 2: image->Set2BitColor(static_cast<unsigned char>(v)); break;
            case 8: image->Set8BitColor(static_cast<unsigned char>(v)); break;
            default: image->Set32BitColor(v);
          }
        }
    }
    QVLayer *made = p.Run(source, 600, 2, c.method);
    EXPECT_EQ(Picture(made), c.picture);
    EXPECT_EQ(made->GetOffset(), UCPoint(5, 7));
  }
}

// Halving the resolution takes 40 x 20 to 20 x 10 even with no pixel to convert, and the result
// must hold no block. The last line asks for 8 bits, a depth that has to be refused with an
// exception.
TEST(CFilterSHD, AnEmptySourceGivesAnEmptyLayerOfTheScaledSize) {
  ShdPage p;
  QVBitmapLayer *source = p.Layer(8, 40, 20, 600);
  for (int method = 0; method < 3; ++method) {
    QVLayer *made = p.Run(source, 300, 1, method);
    EXPECT_EQ(made->GetOffscreenImage()->GetWidth(), 20);
    EXPECT_EQ(made->GetOffscreenImage()->GetHeight(), 10);
    EXPECT_FALSE(made->GetOffscreenImage()->IsBlockExist());
  }
  EXPECT_THROW(p.Run(source, 600, 8, 0), UCException);
}

// The filter on the engine: the current layer converted into a new layer above it.
TEST(CFilterSHD, TheEngineInsertsOneLayerAboveTheCurrentAndUndoTakesItOut) {
  FilterLayerPage fixture;
  // Ink lies at x 101 to 199 below row 50, so the probes below hit (150, 100) inside it and (50,
  // 100) outside.
  fixture.Layer(8, [](int x, int y) { return x > 100 && x < 200 && y > 50 ? 255u : 0u; });
  QVLayerArray &layers = fixture.page.Layers();
  const int count = layers.GetCount(), index = layers.GetIndex(fixture.layer);
  const int undos = fixture.UndoCount();
  {
    CFilterSHD filter;
    filter.Bind(&fixture.page.view);
    filter.bitCount = 1;
    filter.method = CFilterSHD::kErrorDiffusion;
    ASSERT_EQ(filter.ExecuteAll(), FILTER_DONE);
  }
  // The new raster layer comes with its empty ruler below it.
  ASSERT_EQ(layers.GetCount(), count + 2);
  QVLayer *made = layers.GetLayer(index + 2);
  EXPECT_EQ(layers.GetUpperIndentLayer(layers.GetLayer(index + 1)), made);
  EXPECT_EQ(layers.GetCurrentLayer(), made);
  EXPECT_EQ(made->GetBitCount(), 1);
  EXPECT_EQ(made->GetLayerType(), QVKIND_RASTER_V3);
  EXPECT_EQ(PixelAt(made->GetOffscreenImage(), 150, 100), 1u);
  EXPECT_EQ(PixelAt(made->GetOffscreenImage(), 50, 100), 0u);
  EXPECT_EQ(PixelAt(fixture.layer->GetOffscreenImage(), 150, 100), 255u);
  ASSERT_EQ(fixture.UndoCount(), undos + 1);
  fixture.Undo();
  EXPECT_EQ(layers.GetCount(), count);
  // After the undo the pointer serves only as a value to search for; it is not followed.
  EXPECT_EQ(layers.GetIndex(made), -1);
}

// The abort hook answers 1 whenever it is asked, so the first poll ends the run. It is taken out
// again before the checks, since it is not tied to this filter and would reach later tests.
TEST(CFilterSHD, ACancelDuringTheConversionLeavesNoLayer) {
  FilterLayerPage fixture;
  fixture.Layer(8, [](int x, int) { return x > 100 ? 255u : 0u; });
  QVLayerArray &layers = fixture.page.Layers();
  const int count = layers.GetCount(), undos = fixture.UndoCount();
  ulSetAbortProcs(nullptr, [] { return 1; });
  int result = -1;
  {
    CFilterSHD filter;
    filter.Bind(&fixture.page.view);
    result = filter.ExecuteAll();
  }
  ulSetAbortProcs(nullptr, nullptr);
  EXPECT_EQ(result, FILTER_ABORTED);
  EXPECT_EQ(layers.GetCount(), count);
  EXPECT_EQ(fixture.UndoCount(), undos);
  EXPECT_EQ(PixelAt(fixture.layer->GetOffscreenImage(), 150, 10), 255u);
}
}  // namespace filtershd_test
