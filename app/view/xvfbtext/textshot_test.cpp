// A vertical text layer with ruby and an edge on a page in a real top-level window on a virtual X
// server: once the view has rendered, the screen's ink inside the text's box is the layer's own ink
// rendered at the view's scale. Runs in its own process, as the display is chosen before the first window.
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QScreen>
#include <chrono>
#include <memory>
#include <thread>

#include "app/view/testsupport/renderpage.h"
#include "common/image/ucvoffscreenkinds.h"
#include "common/window/ucwfontlist.h"
#include "core/layers/qvlayerkind.h"
#include "core/layers/qvrenderlayerinfo.h"
#include "core/text/qvtextlayer.h"
#include "platform/win/testsupport/fixturefont.h"
#include "platform/win/testsupport/xserver.h"
#include "platform/win/wingdi.h"

namespace {

// Builds a page with one text layer in a fixture font, then compares two pictures of that layer
// pixel by pixel at two view scales. The reference is rendered straight from the layer into an
// offscreen bitmap, the other is grabbed from the screen after the view has painted. Both are
// reduced to ink or no ink, so small differences in shade do not count. The fixture registers its
// font list globally and withdraws it on destruction, so it must outlive all text rendering.
struct TextPage : RenderPage {
  TextPage() : RenderPage(512, 512, 520 + GetSystemMetrics(SM_CXVSCROLL), 520 + GetSystemMetrics(SM_CYHSCROLL)) {
    view.pattern = 0;
    if (HFONT probe = qvTestFixtureFont(12)) DeleteObject(probe);
    const WinDriverFontFamily family{"QvFixture", ANSI_CHARSET, false, FW_NORMAL};
    winDriverSetFontFamilies(&family, 1, false);
    fonts.Enumerate(UCWFontList::kWithVertical);
    QVMain::GetMain()->m_fontList = &fonts;
    QVLayer *made = page->CreateNewLayer(0, 0, 2, 600, "text", QVKIND_TEXT, 0xFFFFFFFFu);
    text = dynamic_cast<QVTextLayer *>(made);
    text->Create(600, nullptr);
    text->SetString(u"ab\r\ncd", "QvFixture", 10);
    text->GetTextRef().SetStyle(QVTEXT_VERTICAL | QVTEXT_EDGE);
    text->GetTextRef().SetEdgeWidth(0.3);
    QVTextRubi rubi;
    rubi.SetText(UCWideString(u"xy"));
    rubi.SetFontName("QvFixture");
    rubi.SetFontSize(5);
    rubi.SetWordStart(0);
    rubi.SetWordEnd(1);
    text->GetTextRef().AddRubi(rubi);
    text->SetOffset(UCPoint(240, 160));  // 120, 80 page pixels at the page's offset resolution of 1200
    // Comes after the string, style, edge, ruby and offset, so that the bitmaps are made from the
    // final settings.
    text->RefreshTextBitmap();
    page->InsertLayer(text, -1, 1);
  }
  ~TextPage() {
    // The global pointer refers to the member list, so it is cleared here, before the members are
    // destroyed.
    QVMain::GetMain()->m_fontList = nullptr;
    winDriverClearFontFamilies();
  }
  UCWFontList fonts;
  QVTextLayer *text = nullptr;
};

// Empties the queue and returns at once when nothing is waiting; the caller has to sleep between
// calls.
void pump() {
  MSG m;
  while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) {
    TranslateMessage(&m);
    DispatchMessageA(&m);
  }
}

}  // namespace

TEST(TextLayerOnScreen, TheViewShowsTheLayersInkAtItsScale) {
  // Declared before the page, so the server is up before the window is made and is destroyed after
  // it.
  QvTestXServer x;
  if (!x.Start("800x600x24")) QV_SCREEN_UNAVAILABLE() << QvTestXServer::Failure();
  TextPage t;
  ASSERT_TRUE(winDriverHasNativeWindow(t.view));
  ASSERT_FALSE(t.text->GetTextRect().IsRectEmpty());
  ASSERT_TRUE(t.text->GetEdgeBitmap().IsValid());
  // 4096 is full size: the reference resolution is 600 for it and 300 for 2048.
  for (int scale : {4096, 2048}) {
    t.view.Show(scale, scale);
    t.ScrollToPage();
    t.Settle();
    t.view.InvalidateAll();
    // The layer alone at the view's resolution.
    const double resolution = 600.0 * scale / 4096;
    UCVOffscreen32Bit want;
    want.Create(ucGetVirtualMemory(), 512, 512, resolution);
    _RENDERLAYERINFO info;
    info.targetRect = UCRect(0, 0, 512, 512);
    t.text->Render(&want, nullptr, info);
    QImage shot;
    // Runs at least 22 passes of 10 ms even if no block is pending, which leaves time for the
    // paint to reach the screen. After 400 passes it goes on regardless and the comparison
    // decides.
    for (int i = 0; i < 400; ++i) {
      pump();
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
      if (t.view.GetPendingBlocks().GetSize() == 0 && i > 20) break;
    }
    shot = QGuiApplication::primaryScreen()->grabWindow(0).toImage().convertToFormat(QImage::Format_RGB32);
    POINT origin{0, 0};
    ClientToScreen(t.view, &origin);
    const UCRect box = t.text->GetTextAreaForPage(0);
    UCRect onView;
    t.view.PageToWindowRect(onView, box);
    EXPECT_TRUE(shot.copy(origin.x + onView.left - 8, origin.y + onView.top - 8, onView.Width() + 16, onView.Height() + 16)
                    .save(scale == 4096 ? "text_layer_100.png" : "text_layer_50.png"));
    UCRect shown;
    t.view.GetViewRect(shown, 1);
    ASSERT_TRUE(shown.left <= onView.left && shown.top <= onView.top && onView.right <= shown.right &&
                onView.bottom <= shown.bottom)
        << "the whole text is in view";
    int inked = 0, differ = 0;
    for (int y = onView.top; y < onView.bottom; ++y)
      for (int x = onView.left; x < onView.right; ++x) {
        // From window to page to reference pixel: at scale 2048, page x 200 is read at 200 * 300 /
        // 600 = 100.
        UCPoint p;
        t.view.WindowToPagePoint(p, x, y);
        const int px = static_cast<int>(p.x * resolution / 600), py = static_cast<int>(p.y * resolution / 600);
        if (px < 0 || py < 0 || px >= 512 || py >= 512) continue;
        UCVOffscreenAutoLock lock(&want, px, py, 0);
        want.MoveCursor(px, py);
        // Over white paper: the white edge does not show, the black text does.
        const uint32_t c = want.Get32BitColor();
        const int alpha = static_cast<int>(c >> 24), grey = qGray(static_cast<QRgb>(c | 0xFF000000u));
        // Opaque black gives 0 and is ink, white gives 255 at any alpha; black at alpha 128 gives
        // 127 and just counts.
        const bool ink = 255 - alpha * (255 - grey) / 255 < 128;
        const QRgb s = shot.pixel(origin.x + x, origin.y + y);
        const bool dark = qGray(s) < 128;
        inked += ink;
        differ += ink != dark;
      }
    // Without this minimum, a blank reference and a blank screen would agree and pass.
    EXPECT_GT(inked, 200) << scale;
    // Missing and extra ink both count; 400 inked pixels allow 20 mismatches.
    EXPECT_LE(differ, inked / 20) << scale << ": " << differ << " of " << inked;
  }
}
