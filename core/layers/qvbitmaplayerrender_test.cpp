/*
 * Checks how a raster layer draws itself into destination images of several depths and
 * resolutions. The helpers create a 600-dpi layer, paint a pattern computed from the coordinates
 * into it, and reduce a rendered image to one 64-bit hash. Many tests render once through the
 * public entry point and once by calling a drawing path directly, then compare hashes; others read
 * single pixels or compare with stored hashes. Tests that use output settings construct a QVMain
 * and set its details before rendering. Several tests also read the layer's settings back
 * afterwards, because rendering may override them only for the duration of the call.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <functional>
#include <string>

#include "common/base/ucexception.h"
#include "core/documents/qvmain.h"
#include "core/documents/testsupport/qvfakepageview.h"
#include "core/render/qvbitmap.h"
#include "core/documents/qvoutputdetails.h"
#include "core/documents/qvwritesettings.h"
#include "core/layers/qvbitmaplayer.h"
#include "core/documents/qvpagedocument.h"
#include "core/layers/qvrenderlayerinfo.h"
#include "core/render/testsupport/rendertestimage.h"

namespace {

using rendertest::Image;
using rendertest::MakeImage;
using rendertest::Raw;

// A raster layer whose paths can be called one by one, whose 8-bit drawing can be made to fail, and which
// can stand for a third-generation raster layer's trace settings.
class PathLayer : public QVBitmapLayer {
 public:
  using QVBitmapLayer::Render025;
  using QVBitmapLayer::Render050;
  using QVBitmapLayer::Render100;
  using QVBitmapLayer::Render100For1Bit;
  using QVBitmapLayer::Render100For2Bit;
  using QVBitmapLayer::Render100For8Bit;
  using QVBitmapLayer::Render100_To1bit;
  using QVBitmapLayer::Render100_To8bit;
  using QVBitmapLayer::RenderX00;
  using QVBitmapLayer::RenderXXXFor1Bit;
  using QVBitmapLayer::RenderXXXFor2Bit;
  using QVBitmapLayer::RenderXXXFor2BitSP;
  using QVBitmapLayer::RenderXXXFor2BitTo2Bit;
  using QVBitmapLayer::RenderXXXFor32Bit;
  using QVBitmapLayer::RenderXXXFor8Bit;

  // The answer comes from the two fields below, so a test can choose the trace settings without
  // building another kind of layer. Both start at 0.
  void GetMonoTraceType(int &type, int &threshold) const override {
    type = traceType;
    threshold = traceThreshold;
  }
  void RenderRGB100_8bitCaller(int32_t o, const RECT *r, unsigned char *d, const unsigned char *s, int32_t ds,
                               int32_t ss, uint32_t c, int32_t f) override {
    // Throws before forwarding, so the base drawing code never runs for this call and the
    // exception unwinds through whatever Render has set up by then.
    if (fail) ucThrowError(8);
    QVBitmapLayer::RenderRGB100_8bitCaller(o, r, d, s, ds, ss, c, f);
  }
  int traceType = 0, traceThreshold = 0, fail = 0;
};

// A 600-dpi page: offset resolution 1200.
struct Page {
  Page() { page.GetPageInfo()->SetBaseResolution(600); }
  QVPageDocument page;
};

// Pixels of every depth in a fixed pattern, with a run across the block edge at 256.
void Paint(UCVOffscreen *image) {
  // The auto lock covers the whole function, so every cursor move and pixel write below happens
  // while the image is locked. Other tests depend on the exact formulas here: changing them alters
  // the golden hashes, the ink expected at (0, 0) and the codes recomputed in the main-colour
  // test.
  UCVOffscreenAutoLock lock(image, 1);
  const int bits = image->GetBitCount();
  for (int y = 0; y < image->GetHeight(); ++y)
    for (int x = 0; x < image->GetWidth(); ++x) {
      const unsigned v = (x * 7 + y * 13) & 255;
      // Row 0, for example, is left empty at x 0 to 4 and again at 20 to 24. The 1-bit and 2-bit
      // patterns are exempt because their own conditions already leave gaps.
      if (((x / 5 + y / 3) & 3) == 0 && bits >= 8) continue;  // some empty pixels
      image->MoveCursor(x, y);
      unsigned char *p = image->GetCurrentAddress();
      switch (bits) {
        case 1:
          // Ink at three of every seven pixels along a row, shifted by two per row. In row 0 that
          // is x = 0, 1, 2, then 7, 8, 9.
          if ((x + 2 * y) % 7 < 3) image->Set1BitColor(1);
          break;
        case 2:
          // Along row 0 the codes run 2, 3, 3, 0, 0 and repeat, so both colour codes and blank
          // pixels occur.
          if ((x + y) % 5 < 3) image->Set2BitColor((x + y) % 5 == 0 ? 2 : 3);
          break;
        case 8:
          p[0] = static_cast<unsigned char>(v);
          break;
        case 16:
          // Setting the low bit keeps every painted 16-bit pixel nonzero, even where v is 0.
          p[0] = static_cast<unsigned char>(v | 1);
          p[1] = static_cast<unsigned char>(x + y);
          break;
        case 24:
          p[0] = static_cast<unsigned char>(v);
          p[1] = static_cast<unsigned char>(x);
          p[2] = static_cast<unsigned char>(y);
          break;
        case 32:
          // Coverage must be written first, since the three channels below are limited by it. At
          // (10, 0) v is 70, so coverage is 71 and no channel may fall below 184; the first
          // channel becomes 255 - 10 % 72 = 245.
          p[3] = static_cast<unsigned char>(v | 1);
          // Stored composed over white: no channel below 255 - coverage.
          p[0] = static_cast<unsigned char>(255 - (x % (p[3] + 1)));
          p[1] = static_cast<unsigned char>(255 - (y % (p[3] + 1)));
          p[2] = static_cast<unsigned char>(255 - ((x + y) % (p[3] + 1)));
          break;
        default:
          break;
      }
    }
}

// The image must exist before it can be painted, so Create comes before Paint. The page is passed
// by address; callers declare it ahead of the layer so that it is destroyed later. The default 300
// pixels reach past 256 in both directions.
void MakeLayer(PathLayer &layer, Page &page, int bits, int w = 300, int h = 300) {
  layer.SetPageDocument(&page.page);
  layer.Create(w, h, bits, 600, "layer");
  Paint(layer.GetOffscreenImage());
}

// Folds pixel values in row order, so moving a pixel changes the result as well as recolouring it.
// Where there is no pixel address at 8 bits or more, the value stays 0: an absent block hashes
// like one filled with zeros. Tests that must know nothing was allocated therefore also check
// IsBlockExist.
uint64_t Hash(UCVOffscreen *image) {
  uint64_t hash = 1469598103934665603ull;
  UCVOffscreenAutoLock lock(image, 0);
  const int bytes = image->GetBitCount() >= 8 ? image->GetBitCount() / 8 : 1;
  for (int y = 0; y < image->GetHeight(); ++y)
    for (int x = 0; x < image->GetWidth(); ++x) {
      image->MoveCursor(x, y);
      const unsigned char *p = image->GetCurrentAddress();
      uint32_t v = 0;
      if (image->GetBitCount() == 1)
        v = image->Get1BitColor();
      else if (image->GetBitCount() == 2)
        v = image->Get2BitColor();
      else if (p)
        for (int i = 0; i < bytes; ++i) v |= uint32_t(p[i]) << (8 * i);
      hash = (hash ^ v) * 1099511628211ull;
    }
  return hash;
}

// The target is in destination pixels. The struct is returned by value, so each caller gets its
// own copy to narrow or pass on.
_RENDERLAYERINFO Info(const UCRect &target, int flags = 0) {
  _RENDERLAYERINFO info;
  info.targetRect = target;
  info.renderFlags = static_cast<uint32_t>(flags);
  return info;
}

using Path = void (PathLayer::*)(UCVOffscreen *, UCVOffscreen *, const _RENDERLAYERINFO &);

TEST(RasterRender, DispatchByDestinationDepthScaleAndLayerDepth) {
  struct Case {
    int dstBits;
    double dstRes;
    int layerBits;
    Path path;  // null: nothing is drawn
  };
  // The ratio of destination to layer resolution is dstRes / 600: 150 gives a quarter, 300 a half,
  // 600 one to one and 1200 double. 200 gives a third, which has no fixed-ratio kernel in this
  // table and goes to a RenderXXX path. The destination depth matters too: at 300, a 16-bit
  // destination takes Render050 while 1-bit and 2-bit ones do not.
  const Case cases[] = {
      {32, 150, 8, &PathLayer::Render025},          {32, 200, 1, &PathLayer::RenderXXXFor1Bit},
      {32, 200, 2, &PathLayer::RenderXXXFor2Bit},   {32, 200, 8, &PathLayer::RenderXXXFor8Bit},
      {16, 200, 16, &PathLayer::RenderXXXFor32Bit}, {32, 200, 32, &PathLayer::RenderXXXFor32Bit},
      {16, 300, 2, &PathLayer::Render050},          {32, 600, 24, &PathLayer::Render100},
      {8, 600, 8, &PathLayer::Render100_To8bit},    {8, 150, 1, &PathLayer::Render025},
      {8, 150, 8, nullptr},                         {8, 300, 1, nullptr},
      {1, 600, 2, &PathLayer::Render100_To1bit},    {1, 300, 8, &PathLayer::RenderXXXFor8Bit},
      {2, 600, 1, &PathLayer::Render100For1Bit},    {2, 600, 2, &PathLayer::Render100For2Bit},
      {2, 600, 8, &PathLayer::Render100For8Bit},    {2, 600, 32, &PathLayer::RenderXXXFor32Bit},
      {2, 1200, 1, &PathLayer::RenderXXXFor2BitTo2Bit}, {2, 300, 2, &PathLayer::RenderXXXFor2Bit},
      {24, 600, 8, nullptr},
  };
  Page page;
  for (const auto &c : cases) {
    PathLayer layer;
    MakeLayer(layer, page, c.layerBits);
    const std::string name = std::to_string(c.dstBits) + " bits at " + std::to_string(int(c.dstRes)) + " from " +
                             std::to_string(c.layerBits);
    // Two separate images of equal size and resolution, so neither drawing can affect the other.
    // With a null path the direct image stays untouched and serves as the blank reference.
    Image viaRender = MakeImage(c.dstBits, 256, 256, c.dstRes), direct = MakeImage(c.dstBits, 256, 256, c.dstRes);
    const auto info = Info(UCRect(0, 0, 256, 256));
    layer.Render(viaRender.get(), nullptr, info);
    if (c.path) (layer.*c.path)(layer.GetOffscreenImage(), direct.get(), info);
    EXPECT_EQ(Hash(direct.get()), Hash(viaRender.get())) << name;
    if (!c.path) {
      EXPECT_FALSE(viaRender->IsBlockExist()) << name;
    }
  }
}

TEST(RasterRender, A600DpiLayerAt150TakesTheQuarterKernelNotThePixelPath) {
  Page page;
  PathLayer layer;
  MakeLayer(layer, page, 8);
  Image block = MakeImage(32, 256, 256, 150), pixels = MakeImage(32, 256, 256, 150);
  const auto info = Info(UCRect(0, 0, 256, 256));
  layer.Render025(layer.GetOffscreenImage(), block.get(), info);
  layer.RenderXXXFor8Bit(layer.GetOffscreenImage(), pixels.get(), info);
  // Equal hashes prove the choice of path only if the candidate paths give different pixels for
  // this pattern. This confirms it for the 8-bit layer at a quarter scale.
  EXPECT_NE(Hash(block.get()), Hash(pixels.get()));  // so that the dispatch table tells them apart
}

// Golden hashes of one display block per layer depth and zoom step; the layer sits at an offset and is
// partly transparent.
TEST(RasterRender, GoldenBlocksForEveryDepthAndZoomStep) {
  const double resolutions[7] = {1200, 600, 300, 150, 75, 37.5, 18.75};
  const int depths[6] = {1, 2, 8, 16, 24, 32};
  // Indexed by destination (0 for 16-bit, 1 for 32-bit), then layer depth, then resolution. The
  // loops below must keep this order, and the included rows must follow it.
  static const uint64_t kGolden[2][6][7] = {
#include "qvbitmaplayerrender_golden.inc"
  };
  Page page;
  std::string table;
  bool same = true;
  for (int g = 0; g < 2; ++g) {
    table += "  {\n";
    for (int d = 0; d < 6; ++d) {
      // One layer serves all seven resolutions, so a setting left changed by one Render call would
      // show in the later hashes.
      PathLayer layer;
      MakeLayer(layer, page, depths[d]);
      layer.SetOffset(UCPoint(40, 24));
      layer.SetTransparency(200);
      table += "    {";
      for (int z = 0; z < 7; ++z) {
        Image dst = MakeImage(g ? 32 : 16, 256, 256, resolutions[z]);
        // An opaque backdrop over the top half: 24-bit layers draw only where something lies.
        rendertest::FillRaw(dst.get(), UCRect(0, 0, 256, 128), g ? 0xFFC0C0C0u : 0xC0FFu);
        layer.Render(dst.get(), nullptr, Info(UCRect(0, 0, 256, 256)));
        const uint64_t h = Hash(dst.get());
        // The hash is computed before this line, so a mismatch does not stop the loop and the
        // printed table is complete. It has the same brace layout as the initializer.
        same = same && h == kGolden[g][d][z];
        char buf[32];
        // At most 23 characters plus the terminator: 2 for the prefix, 16 digits, 3 for the suffix
        // and 2 for the separator.
        std::snprintf(buf, sizeof buf, "0x%016llxull%s", static_cast<unsigned long long>(h), z < 6 ? ", " : "");
        table += buf;
      }
      table += "},\n";
    }
    table += "  },\n";
  }
  EXPECT_TRUE(same) << "rendered:\n" << table;
}

TEST(RasterRender, OutputColoursApplyForTheCallOnly) {
  struct Case {
    const char *name;
    uint32_t kind, printability;
    uint32_t colourMode, draft, draftColour;
    bool drawn;
    uint32_t pixel;  // 32-bit display pixel at an ink pixel, red in the low byte
  };
  const Case cases[] = {
      {"sketch raster, mode 2, light blue", QVKIND_BITMAP, 2, 2, 1, 1, true, 0xFFFFFFC0},
      {"sketch raster, mode 2, black", QVKIND_BITMAP, 2, 2, 1, 2, true, 0xFF000000},
      {"sketch V3 without drafts", QVKIND_RASTER_V3, 2, 2, 0, 1, false, 0},
      {"sketch raster, mode 0: plain black, opaque", QVKIND_BITMAP, 2, 0, 1, 1, true, 0xFF000000},
  };
  Page page;
  QVMain main;
  for (const auto &c : cases) {
    // A reference, so the assignments below change the settings held by main rather than a copy.
    QVOutputDetails &details = main.m_writeSettings->m_details;
    details.m_colorMode = c.colourMode;
    details.m_draft = static_cast<int32_t>(c.draft);
    details.m_draftColor = c.draftColour;
    PathLayer layer;
    MakeLayer(layer, page, 1, 64, 64);
    layer.SetLayerType(c.kind);
    layer.SetPrintability(c.printability);
    // Transparency and colours are deliberately unlike any expected pixel: if an override were
    // missed, the result would be neither opaque nor of the listed colour. The checks after
    // rendering read the same values back.
    layer.SetTransparency(100);
    layer.SetMainColor(0xFF2040A0);
    layer.SetSubColor(0xFF00FF00);
    Image dst = MakeImage(32, 64, 64, 600);
    layer.Render(dst.get(), nullptr, Info(UCRect(0, 0, 64, 64), QVRENDER_OUTPUT));
    // (0, 0) is ink in the pattern.
    const uint32_t raw = Raw(dst.get(), 0, 0);
    // Swaps the lowest and third bytes to match the order used in the table. A raw 0xFFC0FFFF
    // becomes 0xFFFFFFC0. Undrawn cases compare the raw value instead, so coverage has to be zero
    // as well.
    const uint32_t pixel = raw ? (raw & 0xFF00FF00) | ((raw >> 16) & 255) | ((raw & 255) << 16) : 0;
    EXPECT_EQ(c.drawn ? c.pixel : 0u, c.drawn ? pixel : raw) << c.name;
    EXPECT_EQ(100, layer.GetTransparency()) << c.name;
    EXPECT_EQ(0, layer.IsColorize()) << c.name;
    EXPECT_EQ(0xFF2040A0u, layer.GetMainColor()) << c.name;
    EXPECT_EQ(0xFF00FF00u, layer.GetSubColor()) << c.name;
  }
}

TEST(RasterRender, SettingsComeBackWhenAPathThrows) {
  Page page;
  QVMain main;
  main.m_writeSettings->m_details.m_colorMode = 2;
  main.m_writeSettings->m_details.m_draft = 1;
  main.m_writeSettings->m_details.m_draftColor = 1;
  PathLayer layer;
  // An 8-bit layer at its own resolution, so that rendering reaches the overridden 8-bit caller,
  // the one place where fail has an effect.
  MakeLayer(layer, page, 8, 64, 64);
  layer.SetPrintability(2);
  layer.SetTransparency(90);
  layer.SetUseMainColor(1);
  layer.fail = 1;
  Image dst = MakeImage(32, 64, 64, 600);
  EXPECT_THROW(layer.Render(dst.get(), nullptr, Info(UCRect(0, 0, 64, 64), QVRENDER_OUTPUT)), UCException);
  // These hold only if the restoring also happens while the exception unwinds, not just on a
  // normal return.
  EXPECT_EQ(90, layer.GetTransparency());
  EXPECT_EQ(0, layer.IsColorize());
  EXPECT_EQ(0u, layer.GetMainColor());
  EXPECT_EQ(1, layer.GetUseMainColor());
}

TEST(RasterRender, OutputEnlargementSmoothsFrom2To7TimesOnly) {
  Page page;
  QVMain main;
  main.m_writeSettings->m_details.m_finish = 1;
  main.m_writeSettings->m_details.m_colorMode = 1;
  struct Case {
    double dstRes;
    int flags;
    Path expected;
  };
  // Against the 600-dpi layer, 2400 is four times and 4800 is eight times, just past the limit.
  // The last row repeats four times without the output flag, showing that size alone does not
  // select smoothing.
  const Case cases[] = {{2400, QVRENDER_OUTPUT, &PathLayer::RenderXXXFor2BitSP},
                        {4800, QVRENDER_OUTPUT, nullptr},
                        {2400, 0, nullptr}};
  for (const auto &c : cases) {
    PathLayer layer;
    MakeLayer(layer, page, 1, 64, 64);
    layer.SetPrintability(1);
    Image via = MakeImage(32, 256, 256, c.dstRes), direct = MakeImage(32, 256, 256, c.dstRes);
    const auto info = Info(UCRect(0, 0, 256, 256), c.flags);
    layer.Render(via.get(), nullptr, info);
    if (c.expected)
      (layer.*c.expected)(layer.GetOffscreenImage(), direct.get(), info);
    else
      layer.RenderX00(layer.GetOffscreenImage(), direct.get(), info, static_cast<int>(c.dstRes / 600));
    // The factor given to RenderX00 above is a whole number, 4 or 8 here, since both resolutions
    // are exact multiples of 600.
    EXPECT_EQ(Hash(direct.get()), Hash(via.get())) << c.dstRes << " flags " << c.flags;
  }
}

TEST(RasterRender, SuppressingTheMainColourLeavesOnlySubColourPixels) {
  Page page;
  PathLayer layer;
  MakeLayer(layer, page, 2, 64, 64);
  Image dst = MakeImage(32, 64, 64, 600);
  layer.Render(dst.get(), nullptr, Info(UCRect(0, 0, 64, 64), QVRENDER_NO_MAIN_COLOR));
  int white = 0;
  for (int y = 0; y < 64; ++y)
    for (int x = 0; x < 64; ++x) {
      const uint32_t v = Raw(dst.get(), x, y);
      // Repeats the 2-bit formula from Paint and must change with it. Code 2 is expected in white,
      // while code 3 is suppressed and looks the same as an empty pixel.
      const int code = (x + y) % 5 < 3 ? ((x + y) % 5 == 0 ? 2 : 3) : 0;
      if (code == 2) {
        EXPECT_EQ(0xFFFFFFFFu, v) << x << "," << y;
        ++white;
      } else {
        EXPECT_EQ(0u, v >> 24) << x << "," << y;  // nothing drawn
      }
    }
  EXPECT_GT(white, 0);
  // The suppression comes from the render flag alone; the layer's own setting is still on
  // afterwards.
  EXPECT_EQ(1, layer.GetUseMainColor());
}

TEST(RasterRender, ClipAreaCanEmptyTheTarget) {
  Page page;
  PathLayer layer;
  MakeLayer(layer, page, 1, 64, 64);
  layer.SetRenderClipArea(UCRect(100, 100, 120, 120));  // page pixels, outside the target
  Image dst = MakeImage(32, 64, 64, 600);
  // ClipArea writes the narrowed rectangle back into its argument, so this cannot be const and has
  // to be built again before the second use.
  _RENDERLAYERINFO info = Info(UCRect(0, 0, 64, 64));
  EXPECT_EQ(0, layer.ClipArea(info, 600));
  layer.Render(dst.get(), nullptr, Info(UCRect(0, 0, 64, 64)));
  EXPECT_FALSE(dst->IsBlockExist());
  // A frame area narrows the target to its own rectangle, in destination pixels.
  layer.ClearRenderClipArea();
  layer.SetFrameArea(UCRect(10, 10, 20, 30));
  info = Info(UCRect(0, 0, 64, 64));
  EXPECT_EQ(1, layer.ClipArea(info, 300));
  // The scale is 300 / 600, so each frame coordinate is halved: 10, 10, 20, 30 becomes 5, 5, 10,
  // 15.
  EXPECT_EQ(UCRect(5, 5, 10, 15), info.targetRect);
}

TEST(RasterRender, PlainRoadDrawsOutputInBlackAndOnlyIntoDisplayDepths) {
  Page page;
  QVMain main;
  main.m_writeSettings->m_details.m_colorMode = 1;
  main.m_writeSettings->m_details.m_finish = 1;
  PathLayer layer;
  MakeLayer(layer, page, 1, 64, 64);
  layer.SetPrintability(1);
  // Colour and half coverage are set so that black at full opacity can only come from the output
  // override.
  layer.Colorize(1);
  layer.SetMainColor(0xFF0000FF);
  layer.SetTransparency(128);
  Image dst = MakeImage(32, 64, 64, 600), byte = MakeImage(8, 64, 64, 600);
  layer.LayerRender(dst.get(), nullptr, Info(UCRect(0, 0, 64, 64), QVRENDER_OUTPUT));
  layer.LayerRender(byte.get(), nullptr, Info(UCRect(0, 0, 64, 64), QVRENDER_OUTPUT));
  EXPECT_EQ(0xFF000000u, Raw(dst.get(), 0, 0));  // opaque black, not half-covered red
  EXPECT_FALSE(byte->IsBlockExist());
  EXPECT_EQ(0xFF0000FFu, layer.GetMainColor());
  EXPECT_EQ(128, layer.GetTransparency());
}

TEST(RasterRender, FrameOutlineOnTheDisplayBitmap) {
  struct Case {
    const char *name;
    bool frame;
    int selected, viewMode;
    int x, y;              // a pixel on the outline
    uint32_t blueGreenRed;  // its colour bytes in memory order, 0 when nothing is drawn
  } cases[] = {
      {"blue outline", true, 0, 0, 30, 10, 0xFF0000},
      {"selected: red, moved up and left", true, 1, 0, 30, 9, 0x0000FF},
      {"another view mode draws nothing", true, 0, 1, 30, 10, 0},
      {"no frame area draws nothing", false, 0, 0, 30, 10, 0},
  };
  for (const auto &c : cases) {
    // Declared before the layer and the view, which both receive its address, so it outlives them
    // in each pass.
    Page page;
    PathLayer layer;
    MakeLayer(layer, page, 1, 64, 64);
    if (c.frame) layer.SetFrameArea(UCRect(10, 10, 50, 30));
    layer.Select(c.selected);
    QVFakePageView view(&page.page);
    view.m_viewMode = c.viewMode;
    QVBitmap bitmap;
    bitmap.Create(64, 64, 32);
    // The pixels start from known zeros, because the cases that draw nothing expect exactly 0 at
    // the sampled point.
    std::memset(bitmap.GetBaseAddress(), 0, static_cast<size_t>(bitmap.GetRowBytes()) * 64);
    layer.BitmapRender(&bitmap, &view, UCRect(0, 0, 64, 64));
    // Four bytes per pixel, with rows stepped by GetRowBytes rather than by width. The first byte
    // is blue and the third is red, so blue reads as 0xFF0000 when packed below.
    const unsigned char *p = bitmap.GetBaseAddress() + c.y * bitmap.GetRowBytes() + c.x * 4;
    EXPECT_EQ(c.blueGreenRed, uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2]) << c.name;
  }
}

TEST(RasterRender, HiddenLayerDrawsNothing) {
  Page page;
  PathLayer layer;
  MakeLayer(layer, page, 32, 64, 64);
  layer.SetVisibility(0);
  Image dst = MakeImage(32, 64, 64, 600);
  layer.Render(dst.get(), nullptr, Info(UCRect(0, 0, 64, 64)));
  // Checks that no block was created, which is stricter than finding only zero pixels.
  EXPECT_FALSE(dst->IsBlockExist());
}

}  // namespace
