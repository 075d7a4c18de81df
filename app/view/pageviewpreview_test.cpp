// The output preview draws the page with the details of the export or of the print, and the plain page again once it
// ends.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "app/fileio/fileexportrender.h"
#include "app/view/testsupport/imagepage.h"
#include "core/documents/qvmain.h"
#include "core/documents/qvoutputdetails.h"
#include "core/documents/qvprintsettings.h"
#include "core/documents/qvwritesettings.h"
#include "core/tones/qvtone.h"
#include "core/tones/qvtonelayer.h"

namespace {

uint32_t PreviewPixelAt(RenderView &view, int pageX, int pageY) {
  UCPoint p;
  view.PageToWindowPoint(p, pageX, pageY);
  const QVBitmap &b = *view.GetBaseImage();
  uint32_t v;
  std::memcpy(&v, b.GetBaseAddress() + p.y * b.GetRowBytes() + p.x * 4, 4);
  return v;
}

bool PreviewIsGray(uint32_t p) { return (p & 255) == ((p >> 8) & 255) && (p & 255) == ((p >> 16) & 255); }

TEST(PageViewPreview, ThePreviewFollowsTheDetailsOfItsModeAndEndsWithThePlainPage) {
  ImagePage t;
  QVLayer *colour = t.page->CreateNewLayer(512, 512, 32, 600, "colour", QVKIND_RASTER_V3, 1);
  t.page->InsertLayer(colour, -1, 2);
  Paint(colour, UCRect(320, 320, 480, 480), 0xFFE02010);
  QVMain *main = QVMain::GetMain();
  ASSERT_TRUE(main->m_writeSettings && main->m_printSettings);
  enum Look { kColour, kGray, kMono };
  const struct {
    int mode;
    uint32_t writeColour, printColour;
    Look look;
  } cases[] = {
      {0, 0, 0, kColour},                          // no preview: the page as it is
      {0x102, 0, 2, kMono},                        // export in monochrome
      {0x102, 1, 2, kGray},                        // export in gray
      {0x102, 2, 0, kColour},                      // export in colour
      {0x101, 2, 0, kMono},                        // the print's details, not the export's
      {0x101, 0, 2, kColour}, {0, 0, 0, kColour},  // ended: the cached monochrome blocks are gone
  };
  // Block by block, and blocks drawn together.
  for (int batch : {1, 0}) {
    for (const auto &c : cases) {
      SCOPED_TRACE(c.mode);
      SCOPED_TRACE(batch);
      t.view.SetRenderBatch(batch);
      main->m_writeSettings->m_details.m_colorMode = c.writeColour;
      main->m_printSettings->m_details.m_colorMode = c.printColour;
      main->m_writeSettings->m_details.m_autoColorSetting = main->m_printSettings->m_details.m_autoColorSetting = 0;
      t.view.SetOutputPreviewMode(c.mode);
      EXPECT_EQ(t.view.GetRenderFlags(), c.mode == 0 ? 0u : static_cast<uint32_t>(c.mode & 0x101));
      t.view.Update(0x30000, nullptr);
      t.Render(4096, 4096);
      const uint32_t p = PreviewPixelAt(t.view, 400, 400);
      const uint32_t level = p & 255;
      EXPECT_EQ(PreviewIsGray(p), c.look != kColour) << std::hex << p;
      if (c.look == kMono) {
        EXPECT_TRUE(level == 0 || level == 255) << std::hex << p;
      }
      if (c.look == kGray) {
        EXPECT_TRUE(level > 0 && level < 255) << std::hex << p;
      }
    }
  }
  // Automatic colour is decided per page by the export: the preview keeps the colours.
  main->m_writeSettings->m_details.m_colorMode = 2;
  main->m_writeSettings->m_details.m_autoColorSetting = 1;
  t.view.SetOutputPreviewMode(0x102);
  t.view.Update(0x30000, nullptr);
  t.Render(4096, 4096);
  EXPECT_FALSE(PreviewIsGray(PreviewPixelAt(t.view, 400, 400)));
}

// The page written by the export at the zoom, as the output file holds it.
std::unique_ptr<UCVOffscreen, void (*)(UCVOffscreen *)> ExportPicture(QVPageDocument &page, QVWriteSettings &settings,
                                                                     double zoom, int bits) {
  const QVPageInfo &info = *page.GetPageInfo();
  const int ww = static_cast<int>(info.GetWidthAsPixel() * zoom / 100);
  const int wh = static_cast<int>(info.GetHeightAsPixel() * zoom / 100);
  int w = 0, h = 0, oneSide = 0;
  CalcExportSize(&page, nullptr, nullptr, settings, 0, ww, wh, zoom, w, h, oneSide);
  std::unique_ptr<UCVOffscreen, void (*)(UCVOffscreen *)> out(UCVOffscreen::CreateOffscreen(bits),
                                                               UCVOffscreen::DeleteOffscreen);
  out->Create(ucGetVirtualMemory(), w, h, info.GetBaseResolution() * zoom / 100);
  UCVOffscreen *target = out.get();
  _EXPORT_RENDERINFO request;
  request.outputWidth = w;
  request.outputHeight = h;
  request.workWidth = ww;
  request.workHeight = wh;
  request.zoom = zoom;
  request.memory = ucGetVirtualMemory();
  SetupExportRenderInfo(request, &page, nullptr, nullptr, settings, 1, &target, nullptr, zoom, oneSide);
  CFileExportRender render;
  render.Init(&page, nullptr, nullptr, 0);
  EXPECT_EQ(render.RenderToImage(request, 0), 0);
  return out;
}

// An output pixel as the screen holds it (blue lowest): a set bit is black, a missing block white.
uint32_t OutputPixel(UCVOffscreen *image, int x, int y) {
  UCVOffscreenAutoLock lock(image, 0);
  int n = 0;
  const unsigned char *p = image->GetSpan(x, y, n);
  if (!p) return 0xFFFFFF;
  switch (image->GetBitCount()) {
    case 1: return (p[0] >> (7 - (x & 7))) & 1 ? 0 : 0xFFFFFF;
    case 8: return p[0] * 0x010101u;
    default: return p[0] | p[1] << 8 | p[2] << 16;
  }
}

TEST(PageViewPreview, ThePreviewShowsThePixelsTheExportWritesAtTheViewsZoom) {
  ImagePage t;
  // Colour, a tone and a half-transparent tone over the gray and the ink, so that neither gray weights nor a
  // cut at the middle gray give the export's pixels; every colour mode, at full and half size.
  QVLayer *colour = t.page->CreateNewLayer(512, 512, 32, 600, "colour", QVKIND_RASTER_V3, 1);
  t.page->InsertLayer(colour, -1, 2);
  Paint(colour, UCRect(320, 320, 480, 480), 0xFFE02010);
  Paint(colour, UCRect(20, 420, 180, 500), 0xFF2090F0);
  Paint(colour, UCRect(340, 30, 500, 150), 0xFF808080);
  for (int i = 0; i < 2; ++i) {
    QVTone tone;
    tone.SetLine(60 + 25 * i);
    tone.SetDensity(30 + 20 * i);
    auto *layer = static_cast<QVToneLayer *>(QVLayer::CreateLayer(QVKIND_TONE, 1, t.page, 0));
    layer->SetPageDocument(t.page);
    layer->Create(512, 512, 1, 600, "Tone");
    const UCRect mask(250 + 60 * i, 150, 500, 400 - 100 * i);
    layer->SetToneAndMask(tone, 1, &mask);
    if (i == 1) layer->SetTransparency(150);
    t.page->GetLayerArray()->SimpleInsert(layer, -1);
  }
  t.page->GetLayerArray()->RefreshLowerStatus();
  QVMain *main = QVMain::GetMain();
  QVOutputDetails &details = main->m_writeSettings->m_details;
  details.m_area = 2;
  details.m_autoColorSetting = 0;
  const struct {
    uint32_t colourMode;
    int bits, renderScale;
  } cases[] = {{0, 1, 4096}, {1, 8, 4096}, {2, 24, 4096}, {0, 1, 2048}, {1, 8, 2048}, {2, 24, 2048}};
  for (int batch : {1, 0}) {
    for (const auto &c : cases) {
      SCOPED_TRACE(testing::Message() << "mode " << c.colourMode << " scale " << c.renderScale << " batch " << batch);
      t.view.SetRenderBatch(batch);
      details.m_colorMode = c.colourMode;
      t.view.SetOutputPreviewMode(0);
      t.view.SetOutputPreviewMode(0x102);
      t.view.Update(0x30000, nullptr);
      t.Render(c.renderScale, c.renderScale);
      auto out = ExportPicture(*t.page, *main->m_writeSettings, c.renderScale * 100.0 / 4096, c.bits);
      int misses = 0;
      for (int y = 0; y < out->GetHeight() && misses < 3; ++y)
        for (int x = 0; x < out->GetWidth() && misses < 3; ++x) {
          const uint32_t p = PreviewPixelAt(t.view, x * 4096 / c.renderScale, y * 4096 / c.renderScale);
          const uint32_t want = OutputPixel(out.get(), x, y);
          if ((p & 0xFFFFFF) == want) continue;
          ADD_FAILURE() << "at " << x << "," << y << ": " << std::hex << p << " for " << want;
          ++misses;
        }
    }
  }
  t.view.SetOutputPreviewMode(0);
}

}  // namespace
