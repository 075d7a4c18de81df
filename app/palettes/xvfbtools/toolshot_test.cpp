// The tool, tool option and history palettes beside a page of the running application on a virtual X
// server: two pen strokes drawn with the injected pen, a click on the first stroke's history row takes
// the page back to it, and a click on the eraser's button makes the eraser current and brings its
// option panes. The page saved then reads back with the first stroke only. The screen is saved for the
// eye. Runs in its own process, as the display is chosen before the first window.
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QScreen>
#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "app/history/domanager.h"
#include "app/palettes/historypalette.h"
#include "app/palettes/testsupport/injectedclick.h"
#include "app/palettes/testsupport/screenstroke.h"
#include "app/palettes/tooloptionpalette.h"
#include "app/palettes/toolpalette.h"
#include "app/shell/paletteobjects.h"
#include "app/shell/testsupport/apphost.h"
#include "app/shell/toolmanager.h"
#include "app/tools/erasertool.h"
#include "app/dialogs/penpanes.h"
#include "app/tools/pentool.h"
#include "app/view/pageeditview.h"
#include "app/windows/pagedochandler.h"
#include "app/windows/testsupport/newpagewindow.h"
#include "common/image/ucvoffscreen.h"
#include "common/image/ucvoffscreenlock.h"
#include "common/file/testsupport/uctestfolder.h"
#include "core/documents/qvpagedocument.h"
#include "core/layers/qvlayer.h"
#include "platform/win/testsupport/xserver.h"
#include "platform/win/windriver.h"

namespace {

using palettetest::click;
using palettetest::pump;

// The layer's pixels as stored, row by row.
std::vector<unsigned char> PixelsOf(QVLayer *layer) {
  std::vector<unsigned char> out;
  UCVOffscreen *image = layer ? layer->GetOffscreenImage() : nullptr;
  if (!image) return out;
  UCVOffscreenAutoLock lock(image, 0);
  const int rowBytes = (image->GetWidth() * image->GetBitCount() + 7) / 8;
  for (int y = 0; y < image->GetHeight(); ++y)
    for (int x = 0; x < image->GetWidth();) {
      int count = 0;
      const unsigned char *p = image->GetSpan(x, y, count);
      if (count <= 0) break;
      const int bytes = std::min(rowBytes, std::max(1, count * image->GetBitCount() / 8));
      // An absent block reads as empty paper.
      if (p) out.insert(out.end(), p, p + bytes);
      else out.insert(out.end(), static_cast<size_t>(bytes), 0xFF);
      x += count;
    }
  return out;
}

class ShotApp : public HostApp {
 public:
  CToolPalette *tools = nullptr;
  CHistoryPalette *history = nullptr;
  CToolOptionPalette *options = nullptr;
  CTool *pen = nullptr, *eraser = nullptr;
  CPageWindow *NewPageWindow() override { return new CPageWindowObject; }

 protected:
  int CreateTools(CToolManager *manager) override {
    manager->AddTool(pen = new CPenTool);
    manager->AddTool(eraser = new CEraserTool);
    manager->LoadAll();
    manager->SelectTool(pen);
    return manager->FinishSetup();
  }
  void CreateMainWindows() override {
    HostApp::CreateMainWindows();
    auto *t = new CToolPaletteObject;
    AddPalette(t);
    const RECT tr{820, 20, 900, 300};
    t->Create(frame, &tr);
    ::SetWindowTextA(*t, "Tools");
    tools = t;
    auto *o = new CToolOptionPaletteObject;
    AddPalette(o);
    const RECT orr{910, 20, 1090, 300};
    o->Create(frame, &orr);
    ::ShowWindow(*o, SW_SHOWNOACTIVATE);
    options = o;
    auto *h = new CHistoryPaletteObject;
    AddPalette(h);
    const RECT hr{820, 320, 1030, 520};
    h->Create(frame, &hr);
    history = h;
  }
};

POINT screenOf(HWND window, int x, int y) {
  POINT p{x, y};
  ClientToScreen(window, &p);
  return p;
}

TEST(ToolsAndHistoryOnScreen, TwoStrokesTheFirstOnesRowAndTheEraserButton) {
  QvTestXServer x;
  if (!x.Start("1300x640x24")) QV_SCREEN_UNAVAILABLE() << QvTestXServer::Failure();
  palettetest::useFixtureFace();
  ShellHome home;
  ShotApp app;
  app.body = [&](HostApp &) {
    CPageWindowObject *window = NewTestPageWindow(400, 300, 150);
    ASSERT_TRUE(window);
    ::MoveWindow(*window, 0, 0, 760, 540, TRUE);
    CPageEditView *view = window->GetPageView();
    CDoManager *steps = window->GetPageDocHandler()->GetDoManager();
    QVLayer *layer = window->GetPageDocument()->GetCurrentLayer();
    for (int i = 0; i < 100 && view->GetPendingBlocks().GetSize(); ++i) pump(1);
    app.history->Update(1, nullptr);
    pump();

    auto stroke = [&](double y) {
      std::vector<UCPointD> points;
      for (int i = 0; i <= 24; ++i) points.push_back(UCPointD(60 + 280 * i / 24.0, y + 30 * i / 24.0));
      palettetest::penStroke(*view, *steps, points, 0.9);
    };
    const std::vector<unsigned char> blank = PixelsOf(layer);
    stroke(80);
    const std::vector<unsigned char> first = PixelsOf(layer);
    stroke(200);
    ASSERT_EQ(steps->GetCount(), 2) << "one step per stroke";
    ASSERT_FALSE(first.empty());
    ASSERT_NE(first, blank) << "the first stroke reached the layer";
    ASSERT_NE(PixelsOf(layer), first) << "the second stroke reached the layer";
    EXPECT_EQ(app.history->GetEntryCount(), 3);

    // The first stroke's row: the row below the page's initial state.
    click(screenOf(*app.history, 40, CHistoryPalette::kBarHeight + CHistoryPalette::kRowHeight + 9));
    EXPECT_EQ(steps->GetPosition(), 1);
    EXPECT_EQ(PixelsOf(layer), first) << "the page holds the first stroke only";

    // The eraser's button, the second of the tool palette.
    CBaseControl *button = app.tools->GetToolView()->FindControl(2001);
    ASSERT_TRUE(button);
    const UCRect &r = button->GetRect();
    click(screenOf(*app.tools->GetToolView(), (r.left + r.right) / 2, (r.top + r.bottom) / 2));
    EXPECT_EQ(app.GetToolManager()->GetCurrentTool(), app.eraser);
    auto *eraserButton = dynamic_cast<CBitmapButton *>(button);
    EXPECT_TRUE(eraserButton && eraserButton->IsChecked());
    EXPECT_FALSE(dynamic_cast<CBitmapButton *>(app.tools->GetToolView()->FindControl(2000))->IsChecked());

    // The tool option palette shows the eraser's panes, its general pane among them.
    CPaneContainer &panes = app.options->GetContainer();
    ASSERT_EQ(panes.GetPaneCount(), 4);
    bool general = false;
    for (int i = 0; i < panes.GetPaneCount(); ++i) {
      auto *pane = dynamic_cast<CWToolOptionDlg *>(panes.GetPaneView(i));
      ASSERT_TRUE(pane);
      EXPECT_EQ(pane->GetParam(), app.GetToolManager()->GetCurrentParam(app.eraser->GetKindId()));
      if (dynamic_cast<CWEraserGeneralToolDlg *>(pane)) general = IsWindowVisible(*pane) != 0;
    }
    EXPECT_TRUE(general) << "the eraser's general pane is the tab shown";
    EXPECT_TRUE(IsWindowVisible(*app.options));

    // Saved and read back, the page holds the first stroke only.
    UCTestFolder out;
    UCFilePath file = out.PathOf("twostrokes.qpg");
    QVPageDocument *page = window->GetPageDocument();
    ASSERT_TRUE(page->OnSaveDocument(&file));
    QVPageDocument back;
    ASSERT_TRUE(back.OnOpenDocument(file));
    int index = -1;
    for (int i = 0; i < page->GetLayerCount(); ++i)
      if (page->GetLayer(i) == layer) index = i;
    ASSERT_GE(index, 0);
    ASSERT_LT(index, back.GetLayerCount());
    back.GetLayer(index)->DecodeStoredImage();
    EXPECT_EQ(PixelsOf(back.GetLayer(index)), first) << "the saved page holds the first stroke only";

    QImage shot;
    for (int i = 0; i < 20; ++i) {
      pump(2);
      shot = QGuiApplication::primaryScreen()->grabWindow(0).toImage();
    }
    EXPECT_TRUE(shot.save("tools_and_history.png"));
    window->DeleteWindow();
  };
  ASSERT_EQ(RunApplication(app), 0);
}

}  // namespace
