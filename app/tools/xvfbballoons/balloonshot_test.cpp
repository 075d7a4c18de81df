// Balloons in a page window on a virtual X server: one white with a tail, one filled with a dot tone, and
// a third whose rulers are being moved. The page area on the screen matches the balloons rendered at the
// page's resolution wherever that rendering is plain outline or plain inside; the toned inside shows dots;
// the moving balloon shows as its rulers drawn over the page. Runs in its own process, as the display is
// chosen before the first window.
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QScreen>
#include <cmath>
#include <memory>

#include "app/tools/testsupport/strokeshot.h"
#include "core/documents/testsupport/qvpagetest.h"
#include "core/frames/qvruler.h"
#include "core/layers/qvrenderlayerinfo.h"
#include "core/text/qvtextframev4layer.h"
#include "core/text/qvtextlayer.h"
#include "core/tones/qvtonelayer.h"
#include "platform/win/testsupport/xserver.h"

namespace {

QVRulerObject *Ellipse(double cx, double cy, double rx, double ry) {
  QVRulerObject *e = QVRuler::CreateRulerObject(1);
  for (int i = 0; i < 8; ++i) {
    const double a = i * 3.14159265358979 / 4;
    e->AddVertex(UCPointD((cx + rx * std::cos(a)) * 16, (cy + ry * std::sin(a)) * 16));
  }
  e->SetClosed(1);
  e->SetLineWidth(UCLength(5, 0, 600));
  e->SetDrawMode(3);
  return e;
}

QVTextFrameV4Layer *AddBalloon(QVPageDocument *page, QVRulerObject *outline) {
  auto *b = static_cast<QVTextFrameV4Layer *>(QVLayer::CreateLayer(QVKIND_TEXT_FRAME_V4, 1, page, 0));
  b->SetPageDocument(page);
  b->Create("balloon", 1, 0);
  b->AddRulerObject(outline);
  page->InsertLayer(b, -1, 0);
  return b;
}

// The red channel of the page image, 255 where nothing was drawn.
int PageGrey(UCVOffscreen *image, int x, int y) {
  if (x < 0 || y < 0 || x >= image->GetWidth() || y >= image->GetHeight()) return 255;
  UCVOffscreenAutoLock lock(image, 0);
  image->MoveCursor(x, y);
  const unsigned char *p = image->GetCurrentAddress();
  return p && p[3] ? p[2] : 255;
}

TEST(BalloonsOnScreen, ThePageAreaShowsTheBalloonsAsTheyRender) {
  QvTestXServer x;
  if (!x.Start("900x700x24")) QV_SCREEN_UNAVAILABLE() << QvTestXServer::Failure();
  StrokeShotCore core;
  CToolManager tools;
  StrokeShotPage shot;
  ASSERT_TRUE(shot.Open(tools, "QvBalloonShotFrame"));

  QVTextFrameV4Layer *white = AddBalloon(shot.page, Ellipse(120, 110, 90, 70));
  QVRulerObject *tail = QVRuler::CreateRulerObject(0);
  for (const UCPointD &p : {UCPointD(120, 160), UCPointD(140, 220), UCPointD(160, 250)})
    tail->AddVertex(UCPointD(p.x * 16, p.y * 16));
  tail->SetTail(1);
  tail->SetClosed(0);
  tail->SetTailWidth(UCLength(40, 0, 600));
  tail->SetLineWidth(UCLength(5, 0, 600));
  tail->SetDrawMode(3);
  white->AddRulerObject2(tail);
  white->RefreshRulerImage();
  white->GetFrameTextLayer()->SetString("\x82\xa0\x82\xa2");
  white->GetFrameTextLayer()->RefreshTextBitmap();
  white->FitPosWork(1, 0);

  QVTextFrameV4Layer *toned = AddBalloon(shot.page, Ellipse(290, 150, 80, 110));
  toned->SetUseTone(1);
  toned->SetInsideColor(0xFF000000u);
  QVTone tone;
  tone.SetDensity(30);
  tone.SetLine(30);
  toned->GetToneLayer()->SetTone(tone);
  toned->RefreshRulerImage();

  QVTextFrameV4Layer *moving = AddBalloon(shot.page, Ellipse(150, 330, 100, 50));
  moving->RefreshRulerImage();
  shot.page->SetCurrentLayer(shot.layer);
  shot.handler->UpdateAllViews(0, PAGEVIEW_UPDATE_ALL, nullptr);
  shot.Settle(10);

  // What the page renders of the first two, at its own resolution.
  std::unique_ptr<UCVOffscreen, void (*)(UCVOffscreen *)> rendered(qvNewTestImage(32, 400, 400, 600),
                                                                    UCVOffscreen::DeleteOffscreen);
  _RENDERLAYERINFO info;
  info.targetRect = UCRect(0, 0, 400, 400);
  white->Render(rendered.get(), nullptr, info);
  toned->Render(rendered.get(), nullptr, info);

  moving->SetImageState(2);
  shot.handler->UpdateAllViews(0, PAGEVIEW_UPDATE_ALL, nullptr);
  shot.Settle(10);
  const QImage screen =
      QGuiApplication::primaryScreen()->grabWindow(0).toImage().convertToFormat(QImage::Format_RGB32);
  RECT area;
  GetClientRect(*shot.view, &area);
  POINT origin{0, 0};
  ClientToScreen(*shot.view, &origin);
  ASSERT_TRUE(screen.copy(origin.x, origin.y, area.right, area.bottom).save("balloons_on_screen.png"));

  int outline = 0, outlineWrong = 0, inside = 0, insideWrong = 0, tonedPixels = 0, tonedSum = 0;
  for (int wy = 0; wy < area.bottom; ++wy)
    for (int wx = 0; wx < area.right; ++wx) {
      UCPointD at;
      shot.view->WindowToPagePointD(at, wx + 0.5, wy + 0.5);
      if (at.x < 2 || at.y < 2 || at.x >= 398 || at.y >= 290) continue;
      const int grey = qGray(screen.pixel(origin.x + wx, origin.y + wy));
      const int px = static_cast<int>(at.x), py = static_cast<int>(at.y);
      if (std::hypot((at.x - 290) / 70, (at.y - 150) / 100) < 1) {
        ++tonedPixels;
        tonedSum += grey;
        continue;
      }
      int least = 255, most = 0;
      for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx) {
          const int v = PageGrey(rendered.get(), px + dx, py + dy);
          least = std::min(least, v);
          most = std::max(most, v);
        }
      if (most < 10) {
        ++outline;
        outlineWrong += grey > 80;
      } else if (least > 250 && std::hypot((at.x - 120) / 80, (at.y - 110) / 60) < 1) {
        ++inside;
        insideWrong += grey < 200;
      }
    }
  EXPECT_GT(outline, 200);
  EXPECT_LE(outlineWrong, outline / 20) << "of " << outline << " outline pixels";
  EXPECT_GT(inside, 2000);
  EXPECT_LE(insideWrong, inside / 20) << "of " << inside << " inside pixels (the text among them)";
  ASSERT_GT(tonedPixels, 1000);
  const int mean = tonedSum / tonedPixels;
  EXPECT_GT(mean, 90) << "dots, not a solid fill";
  EXPECT_LT(mean, 235) << "dots, not white";

  // The moving balloon shows as its rulers over the page, as its overlay draws them.
  const StrokeShotOverlayCounts shown = shot.CompareOverlay(moving, "balloon_moving.png");
  EXPECT_GT(shown.marked, 200);
  EXPECT_LE(shown.wrong, shown.marked / 20) << "of " << shown.marked << " ruler pixels";
  shot.Close();
}

}  // namespace
