// The pen in a page window on a virtual X server: an injected tablet stroke with rising pressure is drawn
// into the layer and onto the screen, the brush outline then rests beside it, and the page area of the
// screenshot shows the layer as the view scales it. Runs in its own process, as the display is chosen
// before the first window.
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QScreen>
#include <chrono>
#include <cmath>
#include <memory>
#include <thread>
#include <vector>

#include "app/shell/toolmanager.h"
#include "app/tools/penop.h"
#include "app/tools/pentool.h"
#include "app/view/pageeditview.h"
#include "app/windows/pagedochandler.h"
#include "app/windows/pagewindow.h"
#include "app/windows/testsupport/mdiframe.h"
#include "common/image/ucvoffscreen.h"
#include "common/image/ucvoffscreenlock.h"
#include "common/vmem/ucvirtualmemory.h"
#include "common/window/ucwenv.h"
#include "core/documents/qvpagedocument.h"
#include "core/documents/testsupport/qvmaintest.h"
#include "core/layers/qvlayer.h"
#include "core/layers/qvlayerkind.h"
#include "core/layers/qvrasterv3layer.h"
#include "platform/win/testsupport/xserver.h"
#include "platform/win/windriver.h"

namespace {

void pump() {
  MSG m;
  for (int i = 0; i < 20; ++i) {
    while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&m);
      DispatchMessageA(&m);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
}

QImage shot() {
  return QGuiApplication::primaryScreen()->grabWindow(0).toImage().convertToFormat(QImage::Format_RGB32);
}

// Black ink: without an application there is no colour set to give the press its colour.
class InkPen : public CPenTool {
 public:
  void OnLButtonDown(const TOOL_EVENT &e) override {
    TOOL_EVENT ink = e;
    ink.color = 0xFF000000u;
    CPenTool::OnLButtonDown(ink);
  }
};

CToolManager *g_tools = nullptr;

class ShotView : public CPageEditView {
 protected:
  CToolManager *GetToolManager() override { return g_tools; }
};

class ShotWindow : public CPageWindowObject {
 public:
  CPageEditView *CreatePageView() override { return new ShotView; }
};

int LayerInk(QVLayer *layer, int x, int y) {
  if (x < 0 || y < 0 || x >= layer->GetWidth() || y >= layer->GetHeight()) return 0;
  UCVOffscreen *im = layer->GetOffscreenImage();
  UCVOffscreenAutoLock lock(im, 0);
  int count = 0;
  const unsigned char *p = im->GetSpan(x, y, count);
  return p ? p[0] : 0;
}

TEST(PenOnScreen, APressureStrokeShowsAsTheLayerHoldsIt) {
  QvTestXServer x;
  if (!x.Start("900x700x24", 650)) GTEST_SKIP() << "no virtual X server here";
  QVTestMain main;
  if (!ucGetVirtualMemory()->IsCreated()) ucGetVirtualMemory()->Create(64u << 20, static_cast<const char *>(nullptr), 0);
  std::unique_ptr<CPenOp> ops[CPenOp::kCopies];
  CPenOp *pointers[CPenOp::kCopies] = {};
  for (int i = 0; i < CPenOp::kCopies; ++i) {
    ops[i] = std::make_unique<CPenOp>();
    pointers[i] = ops[i].get();
  }
  SetPenOps(pointers);

  CToolManager tools;
  auto *pen = new InkPen;
  CPenToolParam param;
  param.m_general.m_size = UCLength(30, 0, 600);
  param.m_shape.m_antiAlias = 1;
  param.Activate();
  pen->SetParam(&param);
  pen->Initialize();
  tools.AddTool(pen);
  tools.SelectTool(pen);
  g_tools = &tools;
  CPageEditView::ResetShownTemporaryToolForTests();

  HWND frame = QvTestMakeMdiFrame("QvPenShotFrame", 720, 560, 10, 10);

  NEWPAGEINFO info;
  info.pageInfo.SetBaseResolution(600);
  info.pageInfo.SetUnit(0);
  info.pageInfo.SetPageSize(UCLength(400, 0, 600), UCLength(400, 0, 600));
  auto *window = new ShotWindow;
  ASSERT_EQ(window->New(&info), 1);
  MoveWindow(*window, 0, 0, 640, 500, TRUE);
  CPageEditView *view = window->GetPageView();
  QVPageDocument *page = window->GetPageDocHandler()->GetPageDocument();
  // The page's own raster layers make way for one 8-bit layer shown as plain gray.
  while (page->GetLayerCount() > 2) page->DeleteLayer(page->GetLayer(page->GetLayerCount() - 1), 1);
  QVLayer *layer = page->CreateNewLayer(400, 400, 8, 600, "ink", QVKIND_RASTER_V3, 1);
  layer->SetMonoTraceType(static_cast<int>(QVTRACE_GRAY), -1);
  page->InsertLayer(layer, -1, 0);
  page->SetCurrentLayer(layer);
  window->GetPageDocHandler()->UpdateAllViews(0, PAGEVIEW_UPDATE_ALL, nullptr);
  for (int i = 0; i < 100 && view->GetPendingBlocks().GetSize(); ++i) pump();
  pump();

  auto screenOf = [&](double px, double py) {
    UCPointD w;
    view->PageToWindowPointD(w, px, py);
    POINT p{static_cast<int>(std::lround(w.x)), static_cast<int>(std::lround(w.y))};
    ClientToScreen(*view, &p);
    return p;
  };
  std::vector<WinTabletSample> samples;
  for (int i = 0; i <= 30; ++i) {
    const double t = i / 30.0;
    const POINT p = screenOf(60 + 280 * t, 120 + 120 * t * t);
    samples.push_back(WinTabletSample{double(p.x), double(p.y), 0.2 + 0.8 * t, 0, 0, 0, false, false, false});
  }
  winInjectTabletDown(samples.front());
  pump();
  winInjectTabletMoves(samples.data() + 1, static_cast<int>(samples.size()) - 1);
  pump();
  winInjectTabletUp(samples.back());
  pump();
  // The outline rests away from the stroke.
  const POINT rest = screenOf(100, 330);
  winInjectMouseMove(rest);
  for (int i = 0; i < 100 && (i < 10 || view->GetPendingBlocks().GetSize()); ++i) pump();
  EXPECT_EQ(view->GetGestureState(), GESTURE_IDLE);
  ASSERT_GT(LayerInk(layer, 200, 150), 0) << "the stroke reached the layer";

  const QImage screen = shot();
  RECT area;
  GetClientRect(*view, &area);
  POINT origin{0, 0};
  ClientToScreen(*view, &origin);
  int inkPixels = 0, inkWrong = 0, blankPixels = 0, blankWrong = 0;
  for (int wy = 0; wy < area.bottom; ++wy)
    for (int wx = 0; wx < area.right; ++wx) {
      const int sx = origin.x + wx, sy = origin.y + wy;
      if (sx >= screen.width() || sy >= screen.height()) continue;
      // Beside the resting outline the screen shows it, not the page.
      if (std::abs(sx - rest.x) < 20 && std::abs(sy - rest.y) < 20) continue;
      UCPointD at;
      view->WindowToPagePointD(at, wx + 0.5, wy + 0.5);
      if (at.x < 2 || at.y < 2 || at.x >= 398 || at.y >= 398) continue;
      // Edge pixels blend at the view's scale: only pixels whose neighbourhood the layer holds whole count.
      const int lx = static_cast<int>(at.x) - 1, ly = static_cast<int>(at.y) - 1;
      int least = 255, most = 0;
      for (int dy = 0; dy < 3; ++dy)
        for (int dx = 0; dx < 3; ++dx) {
          const int v = LayerInk(layer, lx + dx, ly + dy);
          least = std::min(least, v);
          most = std::max(most, v);
        }
      const int grey = qGray(screen.pixel(sx, sy));
      if (least >= 250) {
        ++inkPixels;
        inkWrong += grey > 64;
      } else if (most == 0) {
        ++blankPixels;
        blankWrong += grey < 192;
      }
    }
  EXPECT_GT(inkPixels, 500);
  EXPECT_LE(inkWrong, inkPixels / 100) << "inked layer pixels shown dark";
  EXPECT_GT(blankPixels, 10000);
  EXPECT_LE(blankWrong, blankPixels / 100) << "blank layer pixels shown as paper";
  EXPECT_TRUE(screen.copy(origin.x, origin.y, area.right, area.bottom).save("pen_stroke_on_screen.png"));

  pen->SetParam(nullptr);
  g_tools = nullptr;
  DestroyWindow(frame);
  pump();
  SetPenOps(nullptr);
}

}  // namespace

