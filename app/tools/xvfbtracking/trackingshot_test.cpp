// The stroke-correction dialog over a page in real windows on a virtual X server, inside a running
// application: a sample stroke of injected pen packets lands in the sampling layer over the dimmed page,
// the manager gathers its pressures into the curve, the screen is saved, and OK keeps the curve. Runs in
// its own process, as the display is chosen before the first window.
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QScreen>
#include <chrono>
#include <cmath>
#include <thread>
#include <vector>

#include "app/shell/apppreference.h"
#include "app/shell/testsupport/apphost.h"
#include "app/shell/toolmanager.h"
#include "app/tools/brushtrackingmng.h"
#include "app/tools/brushtrackingtool.h"
#include "app/tools/pentool.h"
#include "app/view/pageeditview.h"
#include "app/windows/pagedochandler.h"
#include "app/windows/pagewindow.h"
#include "common/image/ucvoffscreen.h"
#include "common/image/ucvoffscreenlock.h"
#include "core/documents/qvpagedocument.h"
#include "core/layers/qvlayer.h"
#include "platform/digit/qvdigimanager.h"
#include "platform/win/dialog/windialog.h"
#include "platform/win/testsupport/xserver.h"
#include "platform/win/windows.h"
#include "platform/win/windriver.h"

namespace {

class TrackingApp : public HostApp {
 protected:
  int CreateTools(CToolManager *manager) override {
    manager->AddTool(new CPenTool);
    manager->AddTool(new CBrushTrackingTool);
    return manager->FinishSetup();
  }
};

void Pump(int rounds) {
  for (int i = 0; i < rounds; ++i) {
    MSG m;
    while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&m);
      DispatchMessageA(&m);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
}

// The first byte of a layer pixel, 0 outside the layer or where no block exists.
int Ink(QVLayer *layer, int x, int y) {
  if (!layer || x < 0 || y < 0 || x >= layer->GetWidth() || y >= layer->GetHeight()) return 0;
  UCVOffscreen *im = layer->GetOffscreenImage();
  UCVOffscreenAutoLock lock(im, 0);
  int count = 0;
  const unsigned char *p = im->GetSpan(x, y, count);
  return p ? p[0] : 0;
}

POINT ScreenOf(CPageEditView *view, double px, double py) {
  UCPointD w;
  view->PageToWindowPointD(w, px, py);
  POINT p{static_cast<int>(std::lround(w.x)), static_cast<int>(std::lround(w.y))};
  ClientToScreen(*view, &p);
  return p;
}

struct Seen {
  bool modal = false;
  int mode = -1;  // the tablet's, once the stroke-correction tool is current
  int samplingBits = 0;
  int packets = 0;  // gathered by the manager for the stroke's summary
  double least = 0, most = 0;
  int curvePoints = 0;
  int sampleInk = 0, pageInk = 0;
  int strokeGrey = -1, paperGrey = -1;
};

TEST(StrokeCorrectionOnScreen, ASampleStrokeOfPenPacketsIsDrawnGatheredAndKept) {
  QvTestXServer x;
  if (!x.Start("1024x768x24")) QV_SCREEN_UNAVAILABLE() << QvTestXServer::Failure();
  ShellHome home;
  TrackingApp app;
  Seen seen;
  int answer = -1, storedPoints = 0, layersAfter = -1;
  constexpr int kMoves = 30;
  app.body = [&](HostApp &a) {
    NEWPAGEINFO info;
    info.pageInfo.SetBaseResolution(600);
    info.pageInfo.SetUnit(0);
    info.pageInfo.SetPageSize(UCLength(400, 0, 600), UCLength(400, 0, 600));
    info.pageInfo.SetPageMode(0x20);
    auto *window = new CPageWindowObject;
    ASSERT_EQ(window->New(&info), 1);
    MoveWindow(*window, 0, 0, 760, 600, TRUE);
    CPageEditView *view = window->GetPageView();
    ASSERT_NE(view, nullptr);
    ASSERT_TRUE(winDriverHasNativeWindow(a.frame));
    QVPageDocument *page = window->GetPageDocument();
    QVLayer *earlier = page->GetCurrentLayer();
    ASSERT_NE(earlier, nullptr);
    const int layersBefore = page->GetLayerCount();
    // The page window took the running program's tablet when it became active.
    QVDigiManager *tablet = a.GetTablet();
    ASSERT_TRUE(tablet && tablet->IsOpen());
    EXPECT_EQ(tablet->GetAttached(), static_cast<HWND>(*view));
    Pump(20);
    CBrushTrackingMng *m = a.GetToolManager()->GetBrushTrackingMng();

    winDriverOnDialog("#1234", [&, m, view, earlier](HWND d) {
      // The dialog stands aside, below the stroke, so that the pen reaches the view.
      SetWindowPos(d, HWND_TOP, 600, 380, 0, 0, SWP_NOSIZE | SWP_NOACTIVATE | SWP_SHOWWINDOW);
      Pump(20);
      seen.modal = a.GetModalDepth() == 1;
      seen.mode = tablet->GetDigitizingMode();
      auto *tool = dynamic_cast<CBrushTrackingTool *>(a.GetToolManager()->GetCurrentTool());
      QVLayer *sampling = tool ? tool->GetSamplingLayer() : nullptr;
      seen.samplingBits = sampling ? sampling->GetOffscreenImage()->GetBitCount() : 0;

      // A stroke across the page with the pressure rising from 0.2 to 0.8.
      std::vector<WinTabletSample> samples;
      for (int i = 0; i <= kMoves + 1; ++i) {
        const double t = static_cast<double>(i) / (kMoves + 1);
        const POINT p = ScreenOf(view, 60 + 280 * t, 200);
        samples.push_back(WinTabletSample{double(p.x), double(p.y), 0.2 + 0.6 * t, 0, 0, 0, false, false, false});
      }
      winInjectTabletDown(samples.front());
      Pump(5);
      winInjectTabletMoves(samples.data() + 1, kMoves);
      Pump(5);
      winInjectTabletUp(samples.back());
      for (int i = 0; i < 100 && view->GetGestureState() != GESTURE_IDLE; ++i) Pump(1);
      for (int i = 0; i < 100 && view->GetPendingBlocks().GetSize(); ++i) Pump(1);
      Pump(40);

      const CPacketCollector &c = m->GetTracking().GetCollector();
      seen.packets = c.GetSummary().packetCount;
      seen.least = c.GetSummary().minPressure;
      seen.most = c.GetSummary().maxPressure;
      seen.curvePoints = m->GetTracking().GetCurve().count;
      seen.sampleInk = Ink(sampling, 200, 200);
      seen.pageInk = Ink(earlier, 200, 200);

      const QImage screen =
          QGuiApplication::primaryScreen()->grabWindow(0).toImage().convertToFormat(QImage::Format_RGB32);
      EXPECT_TRUE(screen.save("stroke_correction_sample_screenshot.png"));
      const POINT on = ScreenOf(view, 200, 200), off = ScreenOf(view, 200, 300);
      if (screen.rect().contains(on.x, on.y) && screen.rect().contains(off.x, off.y)) {
        seen.strokeGrey = qGray(screen.pixel(on.x, on.y));
        seen.paperGrey = qGray(screen.pixel(off.x, off.y));
      }
      PostMessageA(d, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
    });
    answer = m->RunDialog();
    winDriverClearDialogScripts();
    storedPoints = a.GetPreferences()->m_pressurePointCount;
    layersAfter = page->GetLayerCount() - layersBefore;
    while (CDocWindow *w = a.FindDocWindow(0)) w->DeleteWindow();
  };
  ASSERT_EQ(RunApplication(app), 0);

  EXPECT_TRUE(seen.modal);
  EXPECT_EQ(seen.mode, 1);
  EXPECT_EQ(seen.samplingBits, 8);
  // Every drag packet was gathered, with the hand's own pressures.
  EXPECT_EQ(seen.packets, kMoves);
  EXPECT_NEAR(seen.least, 0.2 + 0.6 / (kMoves + 1), 0.01);
  EXPECT_NEAR(seen.most, 0.2 + 0.6 * kMoves / (kMoves + 1), 0.01);
  // Three profile points below full pressure: the curve gets seven points.
  EXPECT_EQ(seen.curvePoints, 7);
  EXPECT_GT(seen.sampleInk, 0) << "the sample reached the sampling layer";
  EXPECT_EQ(seen.pageInk, 0) << "the page's own layer stays clean";
  EXPECT_GE(seen.strokeGrey, 0);
  EXPECT_LT(seen.strokeGrey + 64, seen.paperGrey) << "the sample shows dark on the page";
  EXPECT_EQ(answer, 1);
  EXPECT_EQ(storedPoints, 7);
  EXPECT_EQ(layersAfter, 0);
}

}  // namespace
