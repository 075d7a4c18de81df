// A frame folder edited in a page window of its own that leaves the page while that window is open:
// the window's view lets go of it before its timers, updates or clicks read it, and the window closes,
// or shows the whole page when it is the page's last window.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "app/history/doitem.h"
#include "app/history/doitemlayer.h"
#include "app/history/domanager.h"
#include "app/shell/testsupport/apphost.h"
#include "app/view/pageeditview.h"
#include "app/windows/pagedochandler.h"
#include "app/windows/pagewindow.h"
#include "app/windows/testsupport/newpagewindow.h"
#include "core/documents/testsupport/qvpagetest.h"
#include "core/layers/qvbitmaplayer.h"
#include "core/layers/qvlayerarray.h"
#include "core/layers/qvlayerkind.h"
#include "platform/win/dialog/windialog.h"
#include "platform/win/testsupport/pumploop.h"

namespace {

constexpr int kUndo = 40100, kRedo = 40101, kSelectAll = 40400;

void Drain() {
  QvPumpUntil([] { return true; });
}

int WindowsOf(CPageDocHandler *handler) {
  int n = 0;
  for (CPageWindow *w = GetActivePageWindow(); w; w = GetNextPageWindow(w)) n += w->GetPageDocHandler() == handler;
  return n;
}

CPageWindow *WindowOfFolder(CPageDocHandler *handler, QVLayer *folder) {
  UCTArray<CPageWindow *> windows;
  handler->CollectWindowsOfFrameFolder(folder, windows);
  return windows.GetSize() == 1 ? windows[0] : nullptr;
}

bool Told() {
  for (const WinDriverMessageBox &b : winDriverMessageBoxes())
    if (b.text.find("no longer on the page") != std::string::npos) return true;
  return false;
}

// How the folder leaves the page while its window is open; a way that frees the folder sets it to null.
struct Way {
  const char *name;
  std::function<void(CBaseApp &, CPageDocHandler *, QVLayer *&)> leave;
  bool told;  // the step tells the user that the window closes
};

const Way kWays[] = {
    {"its creation undone",
     [](CBaseApp &a, CPageDocHandler *h, QVLayer *&l) {
       h->GetDoManager()->AddItem(CDoItemRestoreLayer::CreateAdded(h, l, nullptr));
       EXPECT_EQ(a.DispatchCommand(kUndo), 1);
     },
     true},
    {"its creation undone and forgotten",
     [](CBaseApp &a, CPageDocHandler *h, QVLayer *&l) {
       h->GetDoManager()->AddItem(CDoItemRestoreLayer::CreateAdded(h, l, nullptr));
       EXPECT_EQ(a.DispatchCommand(kUndo), 1);
       // The next step drops the undone one, and the layer with it.
       h->GetDoManager()->AddItem(new CDoItemDummy(h));
       l = nullptr;
     },
     true},
    {"deleted by a step that tells no window, and the history cleared",
     [](CBaseApp &, CPageDocHandler *h, QVLayer *&l) {
       QVLayerArray *layers = h->GetPageDocument()->GetLayerArray();
       for (int i = 0; i < layers->GetCount(); ++i) layers->GetLayer(i)->Select(layers->GetLayer(i) == l);
       h->GetDoManager()->AddItem(CDoItemRestoreLayer::CreateDeleted(h, l, nullptr));
       h->DeleteSelectedLayers(layers, nullptr);
       h->GetDoManager()->Clear();
       l = nullptr;
     },
     false},
};

QVLayer *AddPanel(QVPageDocument *page) {
  QVLayer *l = qvAddLayer(*page, QVKIND_FRAME_FOLDER, 8, "panel");
  if (auto *b = dynamic_cast<QVBitmapLayer *>(l)) b->SetFrameArea(UCRect(40, 40, 260, 300));
  return l;
}

// The timer of the selection outline, an update of every view and a click on the view: what the folder's
// window gets before the message that closes it arrives.
void TimersUpdateAndClick(CPageEditView *view) {
  view->OnTimer(PAGEVIEW_TIMER_SELECTION);
  view->Update(PAGEVIEW_UPDATE_ALL, nullptr);
  RECT client{};
  GetClientRect(*view, &client);
  POINT at{(client.left + client.right) / 2, (client.top + client.bottom) / 2};
  ClientToScreen(*view, &at);
  winInjectMouseButton(VK_LBUTTON, true, at);
  winInjectMouseButton(VK_LBUTTON, false, at);
}

// The body run in the application on a new page's window; every window goes afterwards.
void OnNewPage(const std::function<void(CPageWindowObject *, CPageDocHandler *)> &body) {
  ShellHome home;
  HostApp app;
  app.body = [&](HostApp &a) {
    CPageWindowObject *page = NewTestPageWindow(300, 400, 600);
    body(page, page->GetPageDocHandler());
    while (CDocWindow *d = a.FindDocWindow(0)) d->DeleteWindow();
  };
  ASSERT_EQ(RunApplication(app), 0);
}

TEST(FrameFolderWindow, ClosesWhenItsFolderLeavesThePageAndTheFolderOpensAgainWhenBack) {
  for (const Way &w : kWays) {
    ShellHome home;
    HostApp app;
    bool ran = false;
    app.body = [&](HostApp &a) {
      CPageWindowObject *page = NewTestPageWindow(300, 400, 600);
      CPageDocHandler *h = page->GetPageDocHandler();
      qvAddLayer(*h->GetPageDocument(), QVKIND_RASTER_V3, 8, "below");
      QVLayer *folder = AddPanel(h->GetPageDocument());
      ASSERT_EQ(h->OpenFrameFolder(folder), 1) << w.name;
      CPageWindow *own = WindowOfFolder(h, folder);
      ASSERT_NE(own, nullptr) << w.name;
      CPageEditView *view = own->GetPageView();
      ASSERT_EQ(view->GetTargetLayer(), folder) << w.name;
      EXPECT_EQ(a.DispatchCommand(kSelectAll), 1) << w.name;
      winDriverClearMessageBoxes();

      w.leave(a, h, folder);
      TimersUpdateAndClick(view);
      EXPECT_EQ(view->GetTargetLayer(), nullptr) << w.name;
      Drain();
      EXPECT_EQ(WindowsOf(h), 1) << w.name << ": the folder's window stayed";
      EXPECT_EQ(Told(), w.told) << w.name;
      TimersUpdateAndClick(page->GetPageView());
      Drain();
      if (folder) {
        // Back on the page, the folder is edited nowhere and opens in a window again.
        EXPECT_EQ(a.DispatchCommand(kRedo), 1) << w.name;
        EXPECT_EQ(folder->IsEdit(), 0) << w.name;
        EXPECT_EQ(h->ActivateWindowOfFrameFolder(folder, 0), 0) << w.name;
        EXPECT_EQ(h->OpenFrameFolder(folder), 1) << w.name;
        EXPECT_EQ(WindowsOf(h), 2) << w.name;
      }
      while (CDocWindow *d = a.FindDocWindow(0)) d->DeleteWindow();
      ran = true;
    };
    ASSERT_EQ(RunApplication(app), 0) << w.name;
    EXPECT_TRUE(ran) << w.name;
    winDriverClearMessageBoxes();
  }
}

// Of the windows that stay when a panel leaves, the one that goes on for the step is a whole-page one,
// even when another panel's own window is in front.
TEST(FrameFolderWindow, AWholePageWindowGoesOnWhenAPanelLeavesBesideAnotherPanelsWindow) {
  OnNewPage([](CPageWindowObject *page, CPageDocHandler *h) {
    QVLayer *leaving = nullptr;
    ASSERT_NE(OpenTestPanelWindow(h, UCRect(20, 20, 140, 180), &leaving), nullptr);
    CPageWindow *other = OpenTestPanelWindow(h, UCRect(160, 20, 280, 180));
    ASSERT_NE(other, nullptr);
    ASSERT_EQ(GetActivePageWindow(), other);
    EXPECT_EQ(h->CloseWindowsOfFrameFolder(leaving, nullptr), page->GetPageView());
    Drain();
    EXPECT_EQ(WindowsOf(h), 2);
  });
}

// The tools draw in a panel opened in its own window: the first layer inside it is current there.
TEST(FrameFolderWindow, APanelOpensWithItsFirstLayerCurrent) {
  OnNewPage([](CPageWindowObject *, CPageDocHandler *h) {
    QVLayer *ink = qvAddLayer(*h->GetPageDocument(), QVKIND_RASTER_V3, 8, "ink", 1);
    ASSERT_NE(OpenTestPanelWindow(h, UCRect(20, 20, 140, 180)), nullptr);
    EXPECT_EQ(h->GetPageDocument()->GetCurrentLayer(), ink);
    // A panel with nothing inside stays current itself.
    QVLayer *empty = nullptr;
    ASSERT_NE(OpenTestPanelWindow(h, UCRect(160, 20, 280, 180), &empty), nullptr);
    EXPECT_EQ(h->GetPageDocument()->GetCurrentLayer(), empty);
  });
}

TEST(FrameFolderWindow, ThePagesLastWindowStaysOnTheWholePageWhenItsFolderLeaves) {
  ShellHome home;
  HostApp app;
  app.body = [&](HostApp &a) {
    CPageWindowObject *page = NewTestPageWindow(300, 400, 600);
    CPageDocHandler *h = page->GetPageDocHandler();
    qvAddLayer(*h->GetPageDocument(), QVKIND_RASTER_V3, 8, "below");
    QVLayer *folder = AddPanel(h->GetPageDocument());
    ASSERT_EQ(h->OpenFrameFolder(folder), 1);
    CPageWindow *own = WindowOfFolder(h, folder);
    ASSERT_NE(own, nullptr);
    UCSize panel;
    own->GetPageView()->GetPageSize(panel);
    page->DeleteWindow();
    ASSERT_EQ(WindowsOf(h), 1);
    winDriverClearMessageBoxes();

    h->GetDoManager()->AddItem(CDoItemRestoreLayer::CreateAdded(h, folder, nullptr));
    EXPECT_EQ(a.DispatchCommand(kUndo), 1);
    TimersUpdateAndClick(own->GetPageView());
    Drain();
    ASSERT_EQ(WindowsOf(h), 1) << "the page's last window closed";
    EXPECT_FALSE(Told());
    EXPECT_EQ(own->GetPageView()->GetTargetLayer(), nullptr);
    UCSize whole;
    own->GetPageView()->GetPageSize(whole);
    EXPECT_GT(whole.cx, panel.cx);
    EXPECT_GT(whole.cy, panel.cy);
    // Brought back, the folder is not taken for edited by the window that now shows the whole page.
    EXPECT_EQ(a.DispatchCommand(kRedo), 1);
    EXPECT_EQ(WindowOfFolder(h, folder), nullptr);
    EXPECT_EQ(folder->IsEdit(), 0);
    while (CDocWindow *d = a.FindDocWindow(0)) d->DeleteWindow();
  };
  ASSERT_EQ(RunApplication(app), 0);
}

}  // namespace
