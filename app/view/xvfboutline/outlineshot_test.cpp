// Two page windows on one page with a rectangle selection on a virtual X server: each step of the clock
// moves the dashes of the active window's outline only, and a click that activates the other window
// moves the animation there. Runs in its own process, as the display is chosen before the first window.
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QScreen>

#include "app/view/pageeditview.h"
#include "app/view/selectarea.h"
#include "app/windows/pagedochandler.h"
#include "app/windows/pagewindow.h"
#include "app/windows/testsupport/mdiframe.h"
#include "common/vmem/ucvirtualmemory.h"
#include "common/window/ucwenv.h"
#include "core/documents/qvpagedocument.h"
#include "core/documents/testsupport/qvmaintest.h"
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
    winDriverAdvanceClock(0);
  }
}

QImage shot() {
  pump();
  return QGuiApplication::primaryScreen()->grabWindow(0).toImage().convertToFormat(QImage::Format_RGB32);
}

// The screen rectangle of the view's client, and of the selection's outline band in it.
struct Place {
  UCRect client, band, inner;
};

Place placeOf(CPageEditView *view, const UCRect &selection) {
  Place p;
  RECT c;
  GetClientRect(*view, &c);
  POINT o{0, 0};
  ClientToScreen(*view, &o);
  p.client = UCRect(o.x, o.y, o.x + c.right, o.y + c.bottom);
  UCRect w;
  view->PageToWindowRect(w, selection);
  w.OffsetRect(o.x, o.y);
  p.band = w;
  p.band.InflateRect(3, 3);
  p.inner = w;
  p.inner.InflateRect(-3, -3);
  return p;
}

// Where two shots differ: inside the band and outside inner of one place, or elsewhere.
struct Diff {
  int inA = 0, inB = 0, elsewhere = 0;
};

Diff compare(const QImage &a, const QImage &b, const Place &pa, const Place &pb) {
  Diff d;
  for (int y = 0; y < a.height(); ++y)
    for (int x = 0; x < a.width(); ++x) {
      if (a.pixel(x, y) == b.pixel(x, y)) continue;
      const UCPoint pt(x, y);
      auto along = [&](const Place &p) { return p.client.PtInRect(pt) && p.band.PtInRect(pt) && !p.inner.PtInRect(pt); };
      if (along(pa)) ++d.inA;
      else if (along(pb)) ++d.inB;
      else ++d.elsewhere;
    }
  return d;
}

TEST(OutlineOnScreen, TheActiveWindowsOutlineMovesWithTheClock) {
  QvTestXServer x;
  if (!x.Start("900x700x24")) QV_SCREEN_UNAVAILABLE() << QvTestXServer::Failure();
  QVTestMain main;
  if (!ucGetVirtualMemory()->IsCreated()) ucGetVirtualMemory()->Create(64u << 20, static_cast<const char *>(nullptr), 0);
  winDriverUseTestClock(true);

  HWND frame = QvTestMakeMdiFrame("QvOutlineShotFrame", 880, 660, 10, 10);

  NEWPAGEINFO info;
  info.pageInfo.SetBaseResolution(600);
  info.pageInfo.SetUnit(0);
  info.pageInfo.SetPageSize(UCLength(400, 0, 600), UCLength(400, 0, 600));
  auto *first = new CPageWindowObject;
  ASSERT_EQ(first->New(&info), 1);
  CPageDocHandler *handler = first->GetPageDocHandler();
  auto *second = new CPageWindowObject;
  ASSERT_EQ(second->New(&info), 1);
  second->SetPageDocHandler(handler);
  MoveWindow(*first, 0, 0, 420, 420, TRUE);
  MoveWindow(*second, 430, 0, 420, 420, TRUE);

  CSelectArea *area = handler->GetSelectArea();
  ASSERT_TRUE(area->CreateMaskLayers(1));
  const UCRect selection(60, 80, 300, 320);
  CPageEditView *a = first->GetPageView(), *b = second->GetPageView();
  area->SelectRect(a, selection, SELECT_NEW, 0, 0);
  for (CPageEditView *v : {a, b}) v->SetSelectionMaskValid(0);
  handler->UpdateAllViews(0, PAGEVIEW_UPDATE_ALL, nullptr);
  SendMessageA(ucwGetClientWnd(), WM_MDIACTIVATE, reinterpret_cast<WPARAM>(static_cast<HWND>(*second)), 0);
  for (int i = 0; i < 50 && (a->GetPendingBlocks().GetSize() || b->GetPendingBlocks().GetSize()); ++i) {
    winDriverAdvanceClock(50);
    pump();
  }
  ASSERT_EQ(GetActivePageWindow(), second);
  handler->UpdateAllViews(0, PAGEVIEW_UPDATE_OVERLAY, nullptr);
  for (CPageEditView *v : {a, b}) v->UpdateSelectionTimer();
  // The paints of the redraws run the render loop once more, whose last step restarts the outline timer.
  for (int i = 0; i < 3; ++i) {
    pump();
    winDriverAdvanceClock(100);
  }
  pump();

  const Place pa = placeOf(a, selection), pb = placeOf(b, selection);
  const QImage s0 = shot();
  winDriverAdvanceClock(333);
  const QImage s1 = shot();
  winDriverAdvanceClock(333);
  const QImage s2 = shot();
  s2.save("outline_screenshot.png");
  const Diff d = compare(s1, s2, pb, pa);
  EXPECT_GT(d.inA, 20) << "the active window's outline moved";
  EXPECT_EQ(d.inB, 0) << "the other window's outline stood still";
  EXPECT_EQ(d.elsewhere, 0);
  (void)s0;

  // A click on the other window's caption activates it; the animation follows.
  RECT frameOfFirst;
  GetWindowRect(*first, &frameOfFirst);
  POINT click{frameOfFirst.left + 100, frameOfFirst.top + 8};
  winInjectMouseButton(VK_LBUTTON, true, click);
  winInjectMouseButton(VK_LBUTTON, false, click);
  pump();
  ASSERT_EQ(GetActivePageWindow(), first);
  for (int i = 0; i < 3; ++i) {
    pump();
    winDriverAdvanceClock(100);
  }
  pump();
  const QImage t1 = shot();
  winDriverAdvanceClock(333);
  const QImage t2 = shot();
  winDriverAdvanceClock(333);
  const QImage t3 = shot();
  const Diff e = compare(t2, t3, pa, pb);
  EXPECT_GT(e.inA, 20) << "the newly active window's outline moved";
  EXPECT_EQ(e.inB, 0);
  EXPECT_EQ(e.elsewhere, 0);
  (void)t1;

  first->DeleteWindow();
  second->DeleteWindow();
  ucwSetMainWnd(nullptr, nullptr);
  DestroyWindow(frame);
  winDriverUseTestClock(false);
}

}  // namespace
