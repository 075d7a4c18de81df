// The output preview draws the page with the details of the export or of the print, and the plain page again once it
// ends.
#include <gtest/gtest.h>

#include <cstring>

#include "app/view/testsupport/imagepage.h"
#include "core/documents/qvmain.h"
#include "core/documents/qvoutputdetails.h"
#include "core/documents/qvprintsettings.h"
#include "core/documents/qvwritesettings.h"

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

}  // namespace
