// A page window on a virtual X server for screenshots of tool strokes: a 400 x 400 page at 600 dpi with
// one 8-bit grey layer, tablet strokes injected at page positions, and the screen compared with the layer.
#pragma once

#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QScreen>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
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
#include "core/documents/testsupport/qvmaintest.h"
#include "core/documents/qvpagedocument.h"
#include "core/layers/qvlayer.h"
#include "core/layers/qvlayerkind.h"
#include "core/layers/qvrasterv3layer.h"
#include "core/render/qvbitmap.h"
#include "platform/win/windriver.h"

// The program's stroke operations for the time of a test; gone again with it.
struct StrokeShotPenOps {
  std::unique_ptr<CPenOp> ops[CPenOp::kCopies];
  CPenOp *pointers[CPenOp::kCopies] = {};  // the program keeps this list, not a copy
  StrokeShotPenOps() {
    for (int i = 0; i < CPenOp::kCopies; ++i) {
      ops[i] = std::make_unique<CPenOp>();
      pointers[i] = ops[i].get();
    }
    SetPenOps(pointers);
  }
  ~StrokeShotPenOps() { SetPenOps(nullptr); }
  StrokeShotPenOps(const StrokeShotPenOps &) = delete;
  StrokeShotPenOps &operator=(const StrokeShotPenOps &) = delete;
};

// The core library, the virtual memory and the stroke operations a tool on the screen needs.
struct StrokeShotCore {
  QVTestMain main;
  StrokeShotPenOps penOps;
  StrokeShotCore() {
    if (!ucGetVirtualMemory()->IsCreated())
      ucGetVirtualMemory()->Create(64u << 20, static_cast<const char *>(nullptr), 0);
  }
};

// Black ink: without an application there is no colour set to give the press its colour.
class StrokeShotInkPen : public CPenTool {
 public:
  void OnLButtonDown(const TOOL_EVENT &e) override {
    TOOL_EVENT ink = e;
    ink.color = 0xFF000000u;
    CPenTool::OnLButtonDown(ink);
  }
};

// A black pen `width` pixels wide at 600 dpi, given to the manager and chosen.
inline StrokeShotInkPen *StrokeShotSelectPen(CToolManager &tools, CPenToolParam &param, int width, int antiAlias) {
  auto *pen = new StrokeShotInkPen;
  param.m_general.m_size = UCLength(width, 0, 600);
  param.m_shape.m_antiAlias = antiAlias;
  param.Activate();
  pen->SetParam(&param);
  pen->Initialize();
  tools.AddTool(pen);
  tools.SelectTool(pen);
  return pen;
}

inline void StrokeShotPump() {
  MSG m;
  for (int i = 0; i < 20; ++i) {
    while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&m);
      DispatchMessageA(&m);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
}

// The first byte of a layer pixel, 0 outside the layer or where no block exists.
inline int StrokeShotInk(QVLayer *layer, int x, int y) {
  if (x < 0 || y < 0 || x >= layer->GetWidth() || y >= layer->GetHeight()) return 0;
  UCVOffscreen *im = layer->GetOffscreenImage();
  UCVOffscreenAutoLock lock(im, 0);
  int count = 0;
  const unsigned char *p = im->GetSpan(x, y, count);
  return p ? p[0] : 0;
}

class StrokeShotView : public CPageEditView {
 public:
  static inline CToolManager *tools = nullptr;

 protected:
  CToolManager *GetToolManager() override { return tools; }
};

class StrokeShotWindow : public CPageWindowObject {
 public:
  CPageEditView *CreatePageView() override { return new StrokeShotView; }
};

// How the view area of a screenshot matches the layer: pixels whose whole neighbourhood is inked or blank.
struct StrokeShotCounts {
  int inkPixels = 0, inkWrong = 0, blankPixels = 0, blankWrong = 0;
};

// Pixels an overlay layer marks on the view, and those of them the screen shows otherwise than the
// layer's own view drawing laid over the page without it.
struct StrokeShotOverlayCounts {
  int marked = 0, wrong = 0;
};

struct StrokeShotPage {
  HWND frame = nullptr;
  CPageWindowObject *window = nullptr;
  CPageEditView *view = nullptr;
  QVPageDocument *page = nullptr;
  QVLayer *layer = nullptr;
  CPageDocHandler *handler = nullptr;

  // Makes the frame, the page window and its ink layer; false when the window cannot be made.
  bool Open(CToolManager &manager, const char *frameClass) {
    StrokeShotView::tools = &manager;
    CPageEditView::ResetShownTemporaryToolForTests();
    frame = QvTestMakeMdiFrame(frameClass, 720, 560, 10, 10);
    NEWPAGEINFO info;
    info.pageInfo.SetBaseResolution(600);
    info.pageInfo.SetUnit(0);
    info.pageInfo.SetPageSize(UCLength(400, 0, 600), UCLength(400, 0, 600));
    window = new StrokeShotWindow;
    if (window->New(&info) != 1) return false;
    MoveWindow(*window, 0, 0, 640, 500, TRUE);
    view = window->GetPageView();
    handler = window->GetPageDocHandler();
    page = handler->GetPageDocument();
    // The page's own raster layers make way for one 8-bit layer shown as plain grey.
    while (page->GetLayerCount() > 2) page->DeleteLayer(page->GetLayer(page->GetLayerCount() - 1), 1);
    layer = page->CreateNewLayer(400, 400, 8, 600, "ink", QVKIND_RASTER_V3, 1);
    layer->SetMonoTraceType(static_cast<int>(QVTRACE_GRAY), -1);
    page->InsertLayer(layer, -1, 0);
    page->SetCurrentLayer(layer);
    handler->UpdateAllViews(0, PAGEVIEW_UPDATE_ALL, nullptr);
    Settle(1);
    return true;
  }
  void Close() {
    StrokeShotView::tools = nullptr;
    // As the program closes a document: the window object goes with its window, which the frame's
    // destruction alone leaves behind.
    if (window) window->DeleteWindow();
    window = nullptr;
    if (frame) DestroyWindow(frame);
    StrokeShotPump();
  }
  // Pumps until the view has drawn what is pending (at least `least` rounds).
  void Settle(int least) {
    for (int i = 0; i < 100 && (i < least || view->GetPendingBlocks().GetSize()); ++i) StrokeShotPump();
    StrokeShotPump();
  }
  POINT ScreenOf(double px, double py) const {
    UCPointD w;
    view->PageToWindowPointD(w, px, py);
    POINT p{static_cast<int>(std::lround(w.x)), static_cast<int>(std::lround(w.y))};
    ClientToScreen(*view, &p);
    return p;
  }
  // A tablet stroke along page points, pressure per point.
  void Stroke(const std::vector<UCPointD> &points, const std::vector<double> &pressures) {
    std::vector<WinTabletSample> samples;
    for (size_t i = 0; i < points.size(); ++i) {
      const POINT p = ScreenOf(points[i].x, points[i].y);
      samples.push_back(WinTabletSample{double(p.x), double(p.y), pressures[i], 0, 0, 0, false, false, false});
    }
    winInjectTabletDown(samples.front());
    StrokeShotPump();
    winInjectTabletMoves(samples.data() + 1, static_cast<int>(samples.size()) - 1);
    StrokeShotPump();
    winInjectTabletUp(samples.back());
    StrokeShotPump();
  }
  // Compares the view's area of the screen with the layer; the square of 40 pixels about `skip` (where
  // the brush outline rests) is left out. Saves the view's area to `file`.
  StrokeShotCounts Compare(POINT skip, const char *file) {
    const QImage screen =
        QGuiApplication::primaryScreen()->grabWindow(0).toImage().convertToFormat(QImage::Format_RGB32);
    RECT area;
    GetClientRect(*view, &area);
    POINT origin{0, 0};
    ClientToScreen(*view, &origin);
    StrokeShotCounts n;
    for (int wy = 0; wy < area.bottom; ++wy)
      for (int wx = 0; wx < area.right; ++wx) {
        const int sx = origin.x + wx, sy = origin.y + wy;
        if (sx >= screen.width() || sy >= screen.height()) continue;
        if (std::abs(sx - skip.x) < 20 && std::abs(sy - skip.y) < 20) continue;
        UCPointD at;
        view->WindowToPagePointD(at, wx + 0.5, wy + 0.5);
        if (at.x < 2 || at.y < 2 || at.x >= 398 || at.y >= 398) continue;
        // Edge pixels blend at the view's scale: only pixels whose neighbourhood the layer holds whole count.
        const int lx = static_cast<int>(at.x) - 1, ly = static_cast<int>(at.y) - 1;
        int least = 255, most = 0;
        for (int dy = 0; dy < 3; ++dy)
          for (int dx = 0; dx < 3; ++dx) {
            const int v = StrokeShotInk(layer, lx + dx, ly + dy);
            least = std::min(least, v);
            most = std::max(most, v);
          }
        const int grey = qGray(screen.pixel(sx, sy));
        if (least >= 250) {
          ++n.inkPixels;
          n.inkWrong += grey > 64;
        } else if (most == 0) {
          ++n.blankPixels;
          n.blankWrong += grey < 192;
        }
      }
    EXPECT_TRUE(screen.copy(origin.x, origin.y, area.right, area.bottom).save(file));
    return n;
  }
  // Grabs the page with `overlay` hidden and shown, and compares the second with the first under what
  // the overlay's BitmapRender draws into a view bitmap of the window's size. Saves the view's area.
  StrokeShotOverlayCounts CompareOverlay(QVLayer *overlay, const char *file) {
    auto grab = [&] {
      handler->UpdateAllViews(0, PAGEVIEW_UPDATE_ALL, nullptr);
      Settle(10);
      return QGuiApplication::primaryScreen()->grabWindow(0).toImage().convertToFormat(QImage::Format_RGB32);
    };
    overlay->SetVisibility(0);
    const QImage bare = grab();
    overlay->SetVisibility(1);
    const QImage screen = grab();
    RECT area;
    GetClientRect(*view, &area);
    QVBitmap drawn;
    drawn.Create(area.right, area.bottom, 32);
    std::memset(drawn.GetBaseAddress(), 0, size_t(drawn.GetRowBytes()) * size_t(area.bottom));
    overlay->BitmapRender(&drawn, view, UCRect(0, 0, area.right, area.bottom));
    POINT origin{0, 0};
    ClientToScreen(*view, &origin);
    StrokeShotOverlayCounts n;
    for (int y = 0; y < area.bottom; ++y)
      for (int x = 0; x < area.right; ++x) {
        const unsigned char *p = drawn.GetBaseAddress() + y * drawn.GetRowBytes() + 4 * x;
        const QRgb under = bare.pixel(origin.x + x, origin.y + y), s = screen.pixel(origin.x + x, origin.y + y);
        const int a = p[3];
        n.marked += a > 0;
        auto over = [&](int c, int u) { return (c * a + u * (255 - a)) / 255; };
        n.wrong += std::abs(qRed(s) - over(p[2], qRed(under))) > 24 ||
                   std::abs(qGreen(s) - over(p[1], qGreen(under))) > 24 ||
                   std::abs(qBlue(s) - over(p[0], qBlue(under))) > 24;
      }
    EXPECT_TRUE(screen.copy(origin.x, origin.y, area.right, area.bottom).save(file));
    return n;
  }
};
