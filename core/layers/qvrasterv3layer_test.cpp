/*
 * Checks the raster V3 layer: its trace type and threshold, its records at several serialize
 * versions, its conversions to other layers, and its drawing as tone, as plain raster and in place
 * of a folder's frame. Tests commonly take a layer from NewV3, paint it with Fill8 and read pixels
 * back through Pixel8 or qvTestPixel, while Probe opens the protected conversions. In the 8-bit
 * images the value is ink, from 0 for none to 255 for full. Where a test uses a main object it is
 * declared first, so it outlives the page and the layers, which are destroyed before it.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "common/color/uclookuptable.h"
#include "core/documents/qvpagedocument.h"
#include "core/documents/testsupport/qvarchivetest.h"
#include "core/documents/testsupport/qvfakepageview.h"
#include "core/documents/testsupport/qvmaintest.h"
#include "common/file/testsupport/uctestfolder.h"
#include "core/documents/qvmain.h"
#include "core/documents/qvpageinfo.h"
#include "core/documents/qvwritesettings.h"
#include "core/layers/qvframefolderlayer.h"
#include "core/layers/qvlayerarray.h"
#include "core/layers/qvlayerproperty.h"
#include "core/layers/qvlayerutility.h"
#include "core/layers/qvrasterv3layer.h"
#include "core/layers/qvrenderlayerinfo.h"
#include "core/layers/testsupport/qvtestimage.h"
#include "core/layers/testsupport/qvtestpanel.h"

namespace qvrasterv3layer_test {

namespace {

// The cast is unchecked, so the kind requested from CreateLayer has to stay the raster V3 one.
// Printability is set again after Create, so the value a test asks for holds whatever Create
// leaves behind.
std::unique_ptr<QVRasterV3Layer> NewV3(int bits, uint32_t printability = 1, int w = 16, int h = 16) {
  std::unique_ptr<QVRasterV3Layer> layer(
      static_cast<QVRasterV3Layer *>(QVLayer::CreateLayer(QVKIND_RASTER_V3, printability, nullptr, 0)));
  layer->Create(w, h, bits, 600, "v3");
  layer->SetPrintability(printability);
  return layer;
}

// Reaches the protected pixel conversions.
struct Probe : QVRasterV3Layer {
  using QVRasterV3Layer::ApplyLookUpTable;
  using QVRasterV3Layer::CreateMipmap;
  using QVRasterV3Layer::ErrorDiffusion;
  // The qualified call bypasses virtual dispatch: the reduced images come from the plain raster
  // code, not from the V3 class's own CreateMipmap.
  void GrayMipmap() { QVBitmapLayer::CreateMipmap(); }
};

// Right and bottom are exclusive, so UCRect(0, 0, 8, 8) paints 64 pixels. One lock is held for the
// whole loop, taken with 1 here because pixels are written, while Pixel8 passes 0 for reading.
void Fill8(UCVOffscreen *image, const UCRect &r, uint8_t value) {
  UCVOffscreenAutoLock lock(image, 1);
  for (int y = r.top; y < r.bottom; ++y)
    for (int x = r.left; x < r.right; ++x) {
      image->MoveCursor(x, y);
      image->Set8BitColor(value);
    }
}

// A missing span reads as 0, the same as a pixel without ink, so a result of 0 does not tell the
// two apart.
uint8_t Pixel8(UCVOffscreen *image, int x, int y) {
  UCVOffscreenAutoLock lock(image, 0);
  int count = 0;
  const unsigned char *p = image->GetSpan(x, y, count);
  return p ? *p : 0;
}

// Type 3 with threshold 127 is the state of a new layer, and it is also what the non-8-bit layers
// report further down, whatever is set on them.
TEST(QVRasterV3Layer, NewLayerAndTraceType) {
  auto layer = NewV3(8, 0);
  int type = 0, threshold = 0;
  layer->GetMonoTraceType(type, threshold);
  EXPECT_EQ(type, 3);
  EXPECT_EQ(threshold, 127);
  EXPECT_EQ(layer->GetToneType(), QVTONE_TYPE_GRAY);
  EXPECT_TRUE(layer->IsToneFunction());
  EXPECT_TRUE(layer->IsUseSetting());
  // The attribute follows printability alone here: 0 gives 0, 1 gives 2 and 2 gives 0 again, with
  // nothing else changed between the calls.
  EXPECT_EQ(layer->GetLumoraAttribute(), 0u);
  layer->SetPrintability(1);
  EXPECT_EQ(layer->GetLumoraAttribute(), 2u);
  layer->SetPrintability(2);
  EXPECT_EQ(layer->GetLumoraAttribute(), 0u);

  layer->SetMonoTraceType(1, 200);
  layer->GetMonoTraceType(type, threshold);
  EXPECT_EQ(type, 1);
  EXPECT_EQ(threshold, 200);
  EXPECT_FALSE(layer->IsToneFunction());
  // A threshold of -1 means keep the current one: the type moves to 2 while the 200 set before
  // survives. ConvertV2LayerTable uses the same value to change only the type.
  layer->SetMonoTraceType(2, -1);
  EXPECT_EQ(layer->GetThreshold(), 200);

  // Only 8-bit layers have a trace type.
  for (int bits : {1, 2, 24, 32}) {
    auto other = NewV3(bits);
    // The setter is expected to have no effect at these depths, so the getter still answers 3 and
    // 127 rather than the 1 and 50 passed in.
    other->SetMonoTraceType(1, 50);
    other->GetMonoTraceType(type, threshold);
    EXPECT_EQ(type, 3) << bits;
    EXPECT_EQ(threshold, 127) << bits;
    EXPECT_FALSE(other->IsToneFunction()) << bits;
    EXPECT_EQ(other->CanBlendMode(), bits == 32) << bits;
    EXPECT_EQ(other->CanColorize(), bits != 32) << bits;
  }
}

TEST(QVRasterV3Layer, ClassSectionByVersion) {
  QVTestMain main;
  auto layer = NewV3(8);
  layer->SetMonoTraceType(1, 90);
  // The version is set on the layer before writing because it decides the form of the record. Each
  // reader below needs the same version set before Read, or it would take the bytes for another
  // form.
  const auto written = [](QVLayer &l, uint16_t version) {
    l.SetSerializeVersion(version);
    auto ar = qvStoringArchive();
    l.Write(*ar);
    return qvStoredBytes(*ar);
  };
  for (uint16_t version : {0x500, 0x400}) {
    // Colours read from files gain full coverage, so the second generation is the stable one.
    QVRasterV3Layer once, twice;
    once.SetSerializeVersion(version);
    once.Read(*qvLoadingArchive(written(*layer, version)));
    // Bytes are compared between the first and second generation, not with the source layer, since
    // reading may change the colours once. From here on, a read and write at the same version must
    // reproduce them exactly.
    const QVBytes bytes = written(once, version);
    twice.SetSerializeVersion(version);
    twice.Read(*qvLoadingArchive(bytes));
    EXPECT_EQ(twice.GetMonoTraceType(), 1u) << version;
    EXPECT_EQ(twice.GetThreshold(), 90) << version;
    EXPECT_TRUE(written(twice, version) == bytes) << version;
  }
  // 0x200 files carry the raster part only: no tone, plain gray.
  QVBitmapLayer raster;
  // A plain raster layer labelled with the V3 kind yields a record without the V3 class's own
  // part, which is how the old form is produced here.
  raster.Create(16, 16, 8, 600, "old");
  raster.SetLayerType(QVKIND_RASTER_V3);
  const QVBytes old = written(raster, 0x200);
  QVRasterV3Layer back;
  back.SetSerializeVersion(0x200);
  back.Read(*qvLoadingArchive(old));
  EXPECT_EQ(back.GetLayerType(), QVKIND_RASTER_V3);
  // The type becomes 0, not the 3 of a new layer, because the old record holds no tone. The
  // threshold stays at its starting 127.
  EXPECT_EQ(back.GetMonoTraceType(), 0u);
  EXPECT_EQ(back.GetThreshold(), 127);
}

// The threshold itself belongs to the transparent side: with 127, entry 127 transmits and entry
// 128 is the first that does not. The table is read as single bytes, one for each gray value.
TEST(QVRasterV3Layer, ThresholdTable) {
  UCLookUpTable table;
  QVRasterV3Layer::MakeThresholdTable(table, 127);
  const unsigned char *t = table.Get32BitTable();
  for (int i : {0, 1, 127}) EXPECT_EQ(t[i], UCVOffscreen::cbTransmit8Bit) << i;
  for (int i : {128, 200, 255}) EXPECT_EQ(t[i], UCVOffscreen::cbNotTransmit8Bit) << i;
}

// Covers both ways of calling ErrorDiffusion: into a separate output image, and with a null
// output, where the result is read back from the source image itself.
TEST(QVRasterV3Layer, ErrorDiffusionOfMidGrayAndWhite) {
  QVTestImage gray = qvTestImage(8, 8, 8, 600);
  Fill8(gray.get(), UCRect(0, 0, 8, 8), 128);
  QVTestImage out = qvTestImage(8, 8, 8, 600);
  Probe::ErrorDiffusion(gray.get(), out.get());
  // Mid gray gives an even mix of black (#) and transparent (.) pixels.
  std::string got;
  for (int y = 0; y < 8; ++y) {
    for (int x = 0; x < 8; ++x) got += Pixel8(out.get(), x, y) ? '#' : '.';
    got += '\n';
  }
  const char *golden =
      "#.#.#.#.\n"
      ".#.#.#.#\n"
      "#.#.#.#.\n"
      ".#.#.#.#\n"
      "#.#.#.#.\n"
      ".#.#.#.#\n"
      "#.#.#.#.\n"
      ".#.#.#.#\n";
  // At 128 of 255 a pixel is about half covered, so ink and gaps alternate and each row starts
  // opposite to the one above. The whole pattern is compared, so a change in scan order or error
  // weights would show.
  EXPECT_EQ(got, golden);

  QVTestImage white = qvTestImage(8, 8, 8, 600);
  Fill8(white.get(), UCRect(0, 0, 8, 8), 0);
  Fill8(white.get(), UCRect(0, 0, 1, 1), 255);  // so that the drawn extent is not empty
  Probe::ErrorDiffusion(white.get(), nullptr);
  int black = 0;
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x) black += Pixel8(white.get(), x, y) != 0;
  // The single 255 pixel is exactly full ink and leaves no error to pass on, so the 63 others must
  // stay at 0.
  EXPECT_EQ(black, 1);
}

// Each row gives a source depth, sketch flag and trace type, then the expected layer. For example,
// 8 bits with trace 1 becomes a 2-bit bitmap normally but a 1-bit one for a sketch, while trace 3
// without sketch becomes a tone layer that keeps its 8 bits.
TEST(QVRasterV3Layer, ConvertV2LayerTable) {
  QVTestMain main;
  struct Case {
    int bits;
    bool sketch;
    uint32_t trace;
    uint32_t kind;  // 0: none made
    int newBits;
    uint32_t printability;
  };
  const Case cases[] = {
      {32, false, 3, QVKIND_BITMAP, 2, 1}, {8, false, 1, QVKIND_BITMAP, 2, 1},  {8, false, 2, QVKIND_BITMAP, 2, 1},
      {8, false, 0, QVKIND_BITMAP, 2, 1},  {8, true, 1, QVKIND_BITMAP, 1, 2},   {8, true, 2, QVKIND_BITMAP, 1, 2},
      {8, true, 0, QVKIND_BITMAP, 8, 2},   {8, true, 3, QVKIND_BITMAP, 8, 2},   {2, true, 3, QVKIND_BITMAP, 2, 1},
      {1, false, 3, QVKIND_BITMAP, 2, 1},  {1, true, 3, QVKIND_BITMAP, 1, 2},   {8, false, 3, QVKIND_TONE, 8, 1},
      {16, false, 3, 0, 0, 0},             {24, true, 3, 0, 0, 0},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(testing::Message() << c.bits << " bits, sketch " << c.sketch << ", trace " << c.trace);
    // Sketch is expressed as printability 2. It is not always kept: the 2-bit sketch row expects a
    // bitmap with printability 1.
    auto layer = NewV3(c.bits, c.sketch ? 2 : 1);
    layer->SetMonoTraceType(static_cast<int>(c.trace), -1);
    // A non-zero attribute is planted so that the later check for 0 proves it is not carried over
    // to the converted layer.
    layer->SetSpecialAttribute(7);
    if (c.bits == 8) Fill8(layer->GetOffscreenImage(), UCRect(2, 2, 6, 6), 200);
    std::unique_ptr<QVLayer> made(layer->ConvertV2Layer());
    // The 16-bit and 24-bit rows expect null, and the loop must move on before the checks below
    // dereference the result.
    if (!c.kind) {
      EXPECT_FALSE(made);
      continue;
    }
    ASSERT_TRUE(made);
    EXPECT_EQ(made->GetLayerType(), c.kind);
    EXPECT_EQ(made->GetBitCount(), c.newBits);
    if (c.kind == QVKIND_BITMAP) {
      EXPECT_EQ(made->GetPrintability(), c.printability);
    }
    EXPECT_EQ(made->GetSpecialAttribute(), 0u);
    EXPECT_EQ(made->GetSize(), layer->GetSize());
    // Where the depth stays 8, the pixels have to pass through unchanged, for the tone layer as
    // well as for the sketch bitmaps. The other rows change depth, so a direct comparison would
    // mean nothing.
    if (c.bits == 8 && c.newBits == 8) {
      EXPECT_TRUE(UCVOffscreen::IsEqual(made->GetOffscreenImage(), layer->GetOffscreenImage()));
    }
  }
}

// Pins the boundary in a real conversion: with threshold 127, the left square at 127 turns
// transparent and the right one at 128 stays ink. Pixel (1, 1) samples the first and (5, 1) the
// second.
TEST(QVRasterV3Layer, ThresholdConversionKeepsInkAboveTheThreshold) {
  QVTestMain main;
  auto layer = NewV3(8, 1);
  layer->SetMonoTraceType(1, 127);
  Fill8(layer->GetOffscreenImage(), UCRect(0, 0, 4, 4), 127);
  Fill8(layer->GetOffscreenImage(), UCRect(4, 0, 8, 4), 128);
  std::unique_ptr<QVLayer> made(layer->ConvertV2Layer());
  ASSERT_TRUE(made);
  EXPECT_EQ(qvTestPixel(made->GetOffscreenImage(), 1, 1) >> 24, 0u);
  EXPECT_NE(qvTestPixel(made->GetOffscreenImage(), 5, 1) >> 24, 0u);
}

// Unlike ConvertV2Layer, this conversion keeps both the V3 kind and printability 2, and reduces 32
// bits to 2. The filled square covers 0 to 7, so (3, 3) must keep coverage and (12, 12) must have
// none.
TEST(QVRasterV3Layer, ConvertV3LayerOnlyFor32Bits) {
  QVTestMain main;
  auto deep = NewV3(32, 2);
  deep->GetOffscreenImage()->RectFill(UCRect(0, 0, 8, 8), 0, 0xFF000000u);
  std::unique_ptr<QVLayer> made(deep->ConvertV3Layer());
  ASSERT_TRUE(made);
  EXPECT_EQ(made->GetLayerType(), QVKIND_RASTER_V3);
  EXPECT_EQ(made->GetBitCount(), 2);
  EXPECT_EQ(made->GetPrintability(), 2u);
  EXPECT_NE(qvTestPixel(made->GetOffscreenImage(), 3, 3) >> 24, 0u);
  EXPECT_EQ(qvTestPixel(made->GetOffscreenImage(), 12, 12) >> 24, 0u);
  for (int bits : {1, 2, 8, 24}) EXPECT_FALSE(std::unique_ptr<QVLayer>(NewV3(bits)->ConvertV3Layer())) << bits;
}

_RENDERLAYERINFO Info(uint32_t flags) {
  _RENDERLAYERINFO info;
  info.targetRect = UCRect(0, 0, 16, 16);
  info.renderFlags = flags;
  return info;
}

// The V3 layer and a plain raster layer get the same fill and are rendered with the same record,
// so any difference comes from the V3 class's own drawing.
TEST(QVRasterV3Layer, TwentyFourBitsDrawAsARasterLayer) {
  QVTestMain main;
  QVPageDocument page;
  page.GetPageInfo()->SetBaseResolution(600);
  auto v3 = NewV3(24);
  v3->SetPageDocument(&page);
  QVBitmapLayer plain;
  plain.SetPageDocument(&page);
  plain.Create(16, 16, 24, 600, "plain");
  for (QVLayer *l : {static_cast<QVLayer *>(v3.get()), static_cast<QVLayer *>(&plain)})
    l->GetOffscreenImage()->RectFill(UCRect(3, 3, 9, 12), 0, 0xFF3366CCu);
  QVTestImage a = qvTestImage(32, 16, 16, 600), b = qvTestImage(32, 16, 16, 600);
  v3->Render(a.get(), nullptr, Info(0));
  plain.Render(b.get(), nullptr, Info(0));
  // Without this check the comparison below would also pass if neither layer had drawn anything.
  EXPECT_NE(qvTestPixel(a.get(), 5, 5), 0u);
  EXPECT_TRUE(UCVOffscreen::IsEqual(a.get(), b.get()));
  EXPECT_EQ(v3->GetMonoTraceType(), QVTRACE_TONE);
}

// The output details replace the layer's own trace type and threshold during Render. With the tone
// switch at 1 and threshold 200, the half painted 150 stays empty and the half painted 230 draws;
// with the switch at 0 neither does.
TEST(QVRasterV3Layer, OutputTraceAppliesForTheCallOnly) {
  QVMain main;
  QVPageDocument page;
  page.GetPageInfo()->SetBaseResolution(600);
  QVOutputDetails &details = main.m_writeSettings->m_details;
  details.m_finish = 1;
  details.m_colorMode = 1;
  details.m_monoTraceType = 1;
  details.m_monoTraceThreshold = 200;
  struct Case {
    int32_t tone;
    bool drawnBelow, drawnAbove;
  };
  // A gray tone leaves output to the tone switch; with it on, the output's threshold of 200 draws.
  for (const Case &c : {Case{0, false, false}, Case{1, false, true}}) {
    details.m_tone = c.tone;
    auto layer = NewV3(8, 1);
    layer->SetPageDocument(&page);
    Fill8(layer->GetOffscreenImage(), UCRect(0, 0, 8, 16), 150);
    Fill8(layer->GetOffscreenImage(), UCRect(8, 0, 16, 16), 230);
    QVTestImage target = qvTestImage(32, 16, 16, 600);
    layer->Render(target.get(), nullptr, Info(QVRENDER_OUTPUT));
    EXPECT_EQ(qvTestPixel(target.get(), 3, 3) >> 24 != 0, c.drawnBelow) << c.tone;
    EXPECT_EQ(qvTestPixel(target.get(), 12, 3) >> 24 != 0, c.drawnAbove) << c.tone;
    int type = 0, threshold = 0;
    layer->GetMonoTraceType(type, threshold);
    // The layer must come out of Render with its own 3 and 127, not the output's 1 and 200, or
    // later drawing and saving would use the output's values.
    EXPECT_EQ(type, 3);
    EXPECT_EQ(threshold, 127);
  }
}

// Stands in for the raster V3 class while a test runs; creating one fails.
struct FailingV3 : QVRasterV3Layer {
  void Create(int, int, int, double, UCString) override { ucThrowError(UC_ERR_PARAMETER); }
  static QVLayer *Make() { return new FailingV3; }
};

// Saving at 0x400 has to convert the 32-bit layer, which needs a new V3 layer from the registered
// maker. The first save at 0x500 runs with the real maker and supplies the bytes that the failed
// save must leave untouched.
TEST(QVRasterV3Layer, AFailedDownConversionFailsTheSave) {
  QVTestMain main;
  UCTestFolder folder;
  QVPageDocument page;
  QVPageInfo *info = page.GetPageInfo();
  info->SetBaseResolution(600);
  info->SetUnit(0);
  info->SetPageSize(UCLength(64, 0, 600), UCLength(64, 0, 600));
  page.GetLayerArray()->SimpleInsert(page.CreateNewLayer(0, 0, 32, 600, "deep", QVKIND_RASTER_V3, 1), -1);
  UCFilePath path(folder.Native("page.qpg").c_str());
  page.SetSerializeVersion(0x500);
  ASSERT_TRUE(page.OnSaveDocument(&path));
  const std::vector<unsigned char> before = UCTestFolder::ReadBytes(folder.Native("page.qpg"));

  // The maker is swapped only after the page's own layer exists, so just the layers created during
  // the second save fail. The returned previous maker is kept to be put back.
  const QVLayerMaker real = qvRegisterLayerClass(QVKIND_RASTER_V3, FailingV3::Make);
  page.SetSerializeVersion(0x400);
  int saved = 1;
  // The failure may arrive as a zero result or as an exception; both count as a save that failed.
  try {
    saved = page.OnSaveDocument(&path);
  } catch (const UCException &) {
    saved = 0;
  }
  // The registration outlives this test, so the real maker goes back before the results are
  // checked.
  qvRegisterLayerClass(QVKIND_RASTER_V3, real);
  EXPECT_EQ(saved, 0);
  EXPECT_EQ(UCTestFolder::ReadBytes(folder.Native("page.qpg")), before);
}

// Each row selects one drawing path by the loaded flag, the view, the render flags and the target
// resolution. The center pixel must then show the expected colour, and the layer's settings must
// be the same as before the call.
TEST(QVRasterV3Layer, GrayTonesShowOnThePageFromTheReducedImagesOrTheImageItself) {
  QVTestMain main;
  QVPageDocument page;
  page.GetPageInfo()->SetBaseResolution(600);
  const double low = page.GetPageInfo()->GetLowestResolution();
  // The rows at the low resolution only differ from the "finer target" row if the page's lowest
  // resolution is really below the layer's 600.
  ASSERT_LT(low, 600);
  QVFakePageView view(&page);
  struct Case {
    const char *what;
    int loaded;
    QVPageView *view;
    uint32_t flags;
    double targetRes;
    uint32_t toneColor;
    int maskArea;
    int drawn;
    uint32_t colour;
  } cases[] = {
      {"reduced, white tone colour", 0, &view, 0, low, 0xFFFFFF, 0, 1, 0xFFFFFF},
      {"reduced, other tone colour", 0, &view, 0, low, 0x123456, 0, 1, 0x000000},
      {"no view, drawn for a page", 0, nullptr, QVRENDER_NO_PAGE_VIEW, low, 0, 0, 1, 0x000000},
      // A loaded image is one being painted: what is drawn shows at once.
      {"loaded image", 1, &view, 0, low, 0, 0, 1, 0x000000},
      // Through the tone layer, whose gray on a view is its mask painted in the dot colour.
      {"no view", 0, nullptr, 0, low, 0, 0, 1, 0x000000},
      {"finer target", 0, &view, 0, 600, 0, 0, 1, 0x000000},
      {"mask area drawn once more", 0, &view, 0, low, 0, 1, 1, 0x0000FF},
      {"no mask pass with flags: the tone only", 0, nullptr, QVRENDER_NO_PAGE_VIEW, low, 0, 1, 1, 0x000000},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    Probe layer;
    layer.SetPageDocument(&page);
    layer.Create(64, 64, 8, 600, "v3");
    Fill8(layer.GetOffscreenImage(), UCRect(0, 0, 64, 64), 255);
    // Reduced images of the gray.
    layer.GrayMipmap();
    ASSERT_EQ(layer.GetLowOffscreen().GetCount(), 1);
    layer.GetOffscreenImage()->SetLoadImage(c.loaded);
    layer.GetTone().SetSpotColor(c.toneColor);
    layer.SetVisibleMaskArea(c.maskArea);
    layer.SetMaskColor(0x0000FF);
    layer.SetMaskTransparency(256);
    const uint32_t mainColor = layer.GetMainColor();
    // The target covers the whole layer at its own resolution: 64 * 600 / 600 gives 64 pixels, and
    // a resolution of 150 would give 16.
    const int size = static_cast<int>(64 * c.targetRes / 600);
    QVTestImage target = qvTestImage(32, size, size, c.targetRes);
    _RENDERLAYERINFO info;
    info.targetRect = UCRect(0, 0, size, size);
    info.renderFlags = c.flags;
    layer.Render(target.get(), c.view, info);
    const uint32_t px = qvTestPixel(target.get(), size / 2, size / 2);
    if (!c.drawn) {
      EXPECT_EQ(px >> 24, 0u);
    } else {
      EXPECT_NE(px >> 24, 0u);
      // The top byte is dropped because it is coverage, checked just above. Only the mask row with
      // a view expects 0x0000FF, the mask colour; under QVRENDER_NO_PAGE_VIEW the same mask leaves
      // the tone's black.
      EXPECT_EQ(px & 0xFFFFFF, c.colour);
    }
    EXPECT_EQ(layer.GetMonoTraceType(), 3u);
    EXPECT_EQ(layer.IsColorize(), 0);
    EXPECT_EQ(layer.GetMainColor(), mainColor);
    layer.GetOffscreenImage()->SetLoadImage(1);
  }
}

}  // namespace
namespace {

// The lines layer sits at indent 1 and the frame folder at indent 0, which makes the folder its
// parent. The link depends on the folder's state: it is refused until the frame is separated and
// is gone again once the frame is invisible.
TEST(QVRasterV3Layer, StandsInForTheSeparatedFrameOfItsFolder) {
  QVTestMain main;
  QVPageDocument page;
  page.GetPageInfo()->SetBaseResolution(600);
  page.GetPageInfo()->SetPageSize(UCLength(64, 0, 600), UCLength(48, 0, 600));
  auto add = [&](uint32_t kind, int bits, const char *name, int indent) {
    QVLayer *layer = page.CreateNewLayer(0, 0, bits, 600, name, kind, 1);
    layer->SetPaletteIndent(indent);
    page.GetLayerArray()->SimpleInsert(layer, -1);
    return layer;
  };
  auto *lines = static_cast<QVRasterV3Layer *>(add(QVKIND_RASTER_V3, 32, "lines", 1));
  auto *frame = static_cast<QVFrameFolderLayer *>(add(QVKIND_FRAME_FOLDER, 8, "frame", 0));
  // The corners are in ruler units, 9600 where the page has 600, so 16 units make a pixel: 160 *
  // 600 / 9600 = 10. The panel therefore spans x 10 to 30 and y 10 to 20.
  frame->AddRulerObject2(qvPanel({{160, 160}, {480, 160}, {480, 320}, {160, 320}}, 1, 32));
  frame->RefreshRulerImage();
  EXPECT_EQ(lines->AttachFrameFolder(), 0) << "the folder does not separate its frame";
  EXPECT_FALSE(lines->GetParentFrameLayer());
  frame->SetSeparateFrame(1);
  ASSERT_EQ(lines->AttachFrameFolder(), 1);
  EXPECT_FALSE(lines->IsDrawable());
  // The link is held on the folder's side as the alias id of the attached layer.
  EXPECT_TRUE(frame->GetFrameLayerID() == lines->GetAliasID());
  EXPECT_EQ(lines->GetParentFrameLayer(), frame);
  // The layer draws the folder's panel lines in place of its own empty image.
  QVTestImage target = qvTestImage(32, 64, 48, 600);
  _RENDERLAYERINFO info;
  info.targetRect = UCRect(0, 0, 64, 48);
  lines->Render(target.get(), nullptr, info);
  // Pixel (20, 10) lies on the panel's top line and (20, 15) in its middle, so the first must be
  // drawn and the second left empty.
  EXPECT_NE(qvTestPixel(target.get(), 20, 10) >> 24, 0u);
  EXPECT_EQ(qvTestPixel(target.get(), 20, 15) >> 24, 0u);
  frame->SetInvisibleFrame(1);
  // Hiding the frame is enough to cut the link, with no detach call in between.
  EXPECT_FALSE(lines->GetParentFrameLayer());
  EXPECT_EQ(lines->AttachFrameFolder(), 0);
}

// Follows a ruler layer from its creation below the raster layer through lookup, hiding, the
// preset and the file record.
TEST(QVRasterV3Layer, KeepsItsRulersBelowItAsABitmapFolder) {
  QVTestMain main;
  QVPageDocument page;
  page.GetPageInfo()->SetBaseResolution(600);
  page.GetPageInfo()->SetPageSize(UCLength(64, 0, 600), UCLength(48, 0, 600));
  QVLayer *raster = page.CreateNewLayer(0, 0, 8, 600, "ink", QVKIND_RASTER_V3, 1);
  ASSERT_TRUE(raster);
  EXPECT_EQ(raster->IsFolderLayer(), 1);
  EXPECT_EQ(raster->IsBitmapFolderLayer(), 1);
  EXPECT_EQ(raster->IsNormalFolderLayer(), 0);
  QVLayerArray *layers = page.GetLayerArray();
  layers->SimpleInsert(raster, -1);
  QVLayer *ruler = raster->CreateLowerRuler(QVKIND_RULER);
  ASSERT_TRUE(ruler);
  EXPECT_EQ(ruler->GetLayerType(), static_cast<uint32_t>(QVKIND_RULER));
  EXPECT_EQ(ruler->GetPaletteIndent(), raster->GetPaletteIndent() + 1);
  EXPECT_EQ(ruler->GetLayerCategory(), raster->GetLayerCategory());
  // CreateLowerRuler only makes the layer with the right indent and category. Inserting it at the
  // raster's index is what places it below its parent, and the lookups after this depend on that
  // position.
  page.InsertLayer(ruler, layers->GetIndex(raster), 0);
  EXPECT_EQ(ruler->IsRulerInLayer(), 1);
  EXPECT_EQ(layers->GetUpperIndentLayer(ruler), raster);
  auto *folder = dynamic_cast<QVBitmapFolderLayer *>(raster);
  ASSERT_TRUE(folder);
  EXPECT_EQ(folder->GetRulerLayer(layers, 0), ruler);
  folder->SetInvisibleRuler(1);
  EXPECT_FALSE(folder->GetRulerLayer(layers, 0)) << "hidden rulers are none to draw on";

  // The preset's ruler values, whatever is reset.
  _LAYER_PROP preset;
  main->GetLayerProperty(preset, LAYERKIND_RASTER_V3);
  preset.layerizeRuler = 1;
  preset.invisibleRuler = 0;
  main->SetLayerProperty(preset, LAYERKIND_RASTER_V3);
  // The ruler was hidden above, so reading 0 afterwards shows that the reset took the preset's
  // value, even with nothing selected for reset.
  raster->ResetProperty(0);
  EXPECT_EQ(raster->GetLayerizeRuler(), 1);
  EXPECT_EQ(raster->GetInvisibleRuler(), 0);
  EXPECT_EQ(raster->IsOpen(), 1) << "layerized rulers show below the layer";
  _LAYER_PROP back;
  raster->GetProperty(back);
  EXPECT_EQ(back.layerizeRuler, 1);

  // Both values go through the file.
  raster->SetInvisibleRuler(1);
  raster->SetSerializeVersion(0x500);
  auto ar = qvStoringArchive();
  raster->Write(*ar);
  QVRasterV3Layer read;
  read.SetSerializeVersion(0x500);
  read.Read(*qvLoadingArchive(qvStoredBytes(*ar)));
  EXPECT_EQ(read.GetLayerizeRuler(), 1);
  EXPECT_EQ(read.GetInvisibleRuler(), 1);
}

}  // namespace

}  // namespace qvrasterv3layer_test
