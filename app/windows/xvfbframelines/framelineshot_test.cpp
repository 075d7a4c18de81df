// A page window on a virtual X server with a frame-line layer of four panels (one with a double line)
// over a grey drawing layer: with fill white on, the page outside the panels shows white, with it off
// the grey shows through; both screens are saved for the eye and compared, pixel by pixel, with the
// layer's frame image looked up at the view's scale. Runs in its own process, as the display is chosen
// before the first window.
#include <gtest/gtest.h>

#include "app/commands/testsupport/spreadscreen.h"
#include "common/image/ucvoffscreen.h"
#include "common/image/ucvoffscreenlock.h"
#include "common/vmem/ucvirtualmemory.h"
#include "core/documents/testsupport/qvmaintest.h"
#include "core/frames/qvframelinelayer.h"
#include "core/frames/qvruler.h"
#include "core/layers/qvlayerarray.h"
#include "platform/win/testsupport/xserver.h"

namespace {

// Page pixels at 150 dpi: four panels on the left page of the spread, the last with a double line.
void AddPanels(QVFrameLineLayer *lines) {
  lines->GetRulerData()->ClearAllObjects();
  const int panels[4][4] = {{100, 100, 500, 650}, {540, 100, 980, 650}, {100, 690, 500, 1400}, {540, 690, 980, 1400}};
  for (int i = 0; i < 4; ++i) {
    auto *o = QVRuler::CreateRulerObject(0);
    const int *p = panels[i];
    for (const UCPointD &v : {UCPointD(p[0], p[1]), UCPointD(p[2], p[1]), UCPointD(p[2], p[3]), UCPointD(p[0], p[3])})
      o->AddVertex(UCPointD(v.x * 64, v.y * 64));
    o->SetClosed(1);
    o->SetLineWidth(UCLength(1, 2, 150));
    o->SetLineDitch(i == 3 ? 1 : 0, UCLength(3, 2, 150));
    lines->AddRulerObject(o);
  }
}

int FrameValue(UCVOffscreen *image, int x, int y) {
  image->MoveCursor(x, y);
  return image->GetCurrentAddress() ? image->Get2BitColor() : 0;
}

struct Agreement {
  int looked = 0, agreed = 0, lines = 0, white = 0, grey = 0;
};

// Each screen pixel of the page against the frame image at the page pixel under it: black shows the
// frame-line colour (not grey, not white), white shows white, transparent shows the grey layer.
Agreement Compare(const QImage &shot, CPageEditView *view, UCVOffscreen *frame) {
  Agreement a;
  RECT area;
  GetWindowRect(*view, &area);
  POINT origin{0, 0};
  ClientToScreen(*view, &origin);
  UCRect shown;
  view->GetViewRect(shown, 1);
  UCVOffscreenAutoLock lock(frame, 0);
  for (int y = shown.top + 2; y < shown.bottom - 2; y += 2)
    for (int x = shown.left + 2; x < shown.right - 2; x += 2) {
      // The view's page points count at the page's offset resolution.
      UCPointD at;
      view->WindowToPagePointD(at, x, y);
      const double k = frame->GetResolution() / view->GetPageDocument()->GetOffsetResolution();
      const UCPoint page(static_cast<int>(at.x * k), static_cast<int>(at.y * k));
      if (page.x < 0 || page.y < 0 || page.x >= frame->GetWidth() || page.y >= frame->GetHeight()) continue;
      // Pixels next to a change of value blend on screen: only clear ones count.
      const int v = FrameValue(frame, page.x, page.y);
      bool clear = true;
      for (int dy = -8; dy <= 8 && clear && v != UCVOffscreen::cbBlack2Bit; dy += 4)
        for (int dx = -8; dx <= 8 && clear; dx += 4)
          clear = FrameValue(frame, page.x + dx, page.y + dy) == v;
      if (!clear) continue;
      QRgb c = shot.pixel(origin.x + x, origin.y + y);
      // A line a pixel or two wide on screen: the darkest pixel next to it stands for it.
      if (v == UCVOffscreen::cbBlack2Bit)
        for (int dy = -1; dy <= 1; ++dy)
          for (int dx = -1; dx <= 1; ++dx)
            if (qGray(shot.pixel(origin.x + x + dx, origin.y + y + dy)) < qGray(c)) c = shot.pixel(origin.x + x + dx, origin.y + y + dy);
      const int g = qGray(c);
      const bool isWhite = g > 235, isGrey = g > 100 && g < 180 && std::abs(qRed(c) - qBlue(c)) < 20;
      ++a.looked;
      bool ok = false;
      if (v == UCVOffscreen::cbBlack2Bit) {
        ok = !isWhite && !isGrey;
        a.lines += ok;
      } else if (v == UCVOffscreen::cbWhite2Bit) {
        ok = isWhite;
        a.white += ok;
      } else {
        ok = isGrey;
        a.grey += ok;
      }
      a.agreed += ok;
    }
  return a;
}

TEST(FrameLinesOnScreen, FillWhiteOnAndOffShowTheFrameImage) {
  QvTestXServer x;
  if (!x.Start("900x700x24")) QV_SCREEN_UNAVAILABLE() << QvTestXServer::Failure();
  QVTestMain main;
  if (!ucGetVirtualMemory()->IsCreated())
    ucGetVirtualMemory()->Create(256u << 20, static_cast<const char *>(nullptr), 0);
  QvSpreadOnScreen s;
  s.Open("QvFrameLineShot");
  if (HasFatalFailure()) return;
  QVPageDocument *page = s.page;
  const double dpi = page->GetBaseResolution();
  const int w = page->GetWidth().GetAsPixel(dpi), h = page->GetHeight().GetAsPixel(dpi);
  QVLayer *grey = page->CreateNewLayer(0, 0, 32, dpi, "grey", QVKIND_RASTER_V3, 1);
  ASSERT_NE(grey, nullptr);
  {
    UCVOffscreenAutoLock lock(grey->GetOffscreenImage(), 1);
    grey->GetOffscreenImage()->RectFill(UCRect(0, 0, w, h), 0, 0xFF808080u);
  }
  page->GetLayerArray()->SimpleInsert(grey, -1);
  auto *lines = dynamic_cast<QVFrameLineLayer *>(page->CreateNewLayer(0, 0, 2, dpi, "frames", QVKIND_FRAME_LINE, 1));
  ASSERT_NE(lines, nullptr) << "the page makes frame-line layers";
  page->GetLayerArray()->SimpleInsert(lines, -1);
  ASSERT_GT(page->GetLayerArray()->GetIndex(lines), page->GetLayerArray()->GetIndex(grey));
  AddPanels(lines);
  s.window->GetPageDocHandler()->UpdateAllViews(0, 0x30000, nullptr);
  // Opaque, so that the white outside the panels shows as white over the grey.
  lines->SetTransparency(256);
  QVMain::GetMain()->m_rulerTransparency = 100;
  QVMain::GetMain()->m_frameLineColor = 0xFFC00000u;

  for (int fill : {1, 0}) {
    SCOPED_TRACE(fill ? "fill white on" : "fill white off");
    lines->GetRuler()->SetFillWhite(!fill);
    lines->SetFillWhite(fill);
    ASSERT_NE(lines->GetOffscreenImage(), nullptr);
    s.view->Update(PAGEVIEW_UPDATE_ALL, nullptr);
    const QImage shot = QvSettledScreen(s.view);
    s.Save(shot, fill ? "frame_lines_fill_white.png" : "frame_lines_no_fill.png");
    const Agreement a = Compare(shot, s.view, lines->GetOffscreenImage());
    ASSERT_GT(a.looked, 1000);
    EXPECT_GT(a.agreed, a.looked * 97 / 100) << a.agreed << " of " << a.looked;
    EXPECT_GT(a.lines, 50) << "the frame lines show";
    EXPECT_GT(a.grey, 1000) << "the panels show the grey layer";
    if (fill) EXPECT_GT(a.white, 1000) << "outside the panels is white";
    else EXPECT_EQ(a.white, 0);
  }
}

}  // namespace
