// Closing a document window in a running application: the next one becomes the active document and the
// palettes follow it, whichever way the window went.
#include "app/windows/docwindow.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "app/palettes/layerpalette.h"
#include "app/palettes/layerview.h"
#include "app/palettes/navigator.h"
#include "app/shell/paletteobjects.h"
#include "app/shell/testsupport/apphost.h"
#include "app/view/pagenavigateview.h"
#include "app/windows/pagedochandler.h"
#include "app/windows/testsupport/newpagewindow.h"
#include "core/documents/qvpagedocument.h"
#include "core/layers/qvlayer.h"

namespace docwindow_test {

// Host application with a real layer palette and navigator, so that closing a page has to reach
// them through the running application.
class PalettesApp : public HostApp {
 public:
  CLayerPalette *layers = nullptr;
  CNavigator *navigator = nullptr;
  CPageWindow *NewPageWindow() override { return new CPageWindowObject; }

 protected:
  void CreateMainWindows() override {
    HostApp::CreateMainWindows();
    layers = new CLayerPaletteObject;
    AddPalette(layers);
    RECT r{560, 0, 790, 420};
    layers->Create(frame, &r);
    navigator = new CNavigatorObject;
    AddPalette(navigator);
    r = RECT{300, 0, 560, 200};
    navigator->Create(frame, &r);
    ShowWindow(*navigator, SW_SHOWNOACTIVATE);
  }
};

// Asks the MDI client itself rather than the application's window list, so the two can be checked
// against each other; null with no document window left.
HWND activeDocument() { return reinterpret_cast<HWND>(SendMessageA(ucwGetClientWnd(), WM_MDIGETACTIVE, 0, 0)); }

// The page the palettes show: the layer palette's rows and the navigator's view; null for none.
QVPageDocument *layerPaletteShows(PalettesApp &app) {
  // An empty list counts as no page; otherwise the first row speaks for the whole list.
  const QVLayerPtrArray &rows = app.layers->GetLowerView()->GetDisplayList();
  return rows.GetSize() ? rows[0]->GetPageDocument() : nullptr;
}
CPageDocHandler *navigatorShows(PalettesApp &app) { return app.navigator->GetNavigateView()->GetDocHandler(); }

struct ClosePath {
  const char *name;
  std::function<void(PalettesApp &, CPageWindow *)> close;
};

TEST(DocWindowClose, TheNextPageComesForwardAndThePalettesShowIt) {
  // The close box arrives as WM_CLOSE and asks QueryClose; DeleteWindow in the last path goes
  // without asking.
  const ClosePath paths[] = {
      {"close box", [](PalettesApp &, CPageWindow *w) { SendMessageA(*w, WM_SYSCOMMAND, SC_CLOSE, 0); }},
      {"File > Close", [](PalettesApp &app, CPageWindow *) { EXPECT_EQ(app.DispatchCommand(40003), 1); }},
      {"the program's own close", [](PalettesApp &, CPageWindow *w) { w->DeleteWindow(); }},
  };
  for (const ClosePath &path : paths) {
    // A new home and application for each path, home declared first so that it outlives app.
    ShellHome home;
    PalettesApp app;
    // Runs inside RunApplication below; a failed ASSERT here leaves only this lambda, not the
    // test.
    app.body = [&](HostApp &) {
      CPageWindowObject *pages[3];
      for (auto *&p : pages) {
        p = NewTestPageWindow(300, 400, 600);
        ASSERT_TRUE(p);
        // 0 answers the save question with no, so no dialog stops the run.
        p->PresetCloseAnswer(0);
      }
      // The page made last is in front, so closing pages[2] must bring pages[1] forward, not
      // pages[0].
      ASSERT_EQ(activeDocument(), *pages[2]);
      ASSERT_EQ(layerPaletteShows(app), pages[2]->GetPageDocument());
      path.close(app, pages[2]);
      ASSERT_EQ(app.CountDocWindows(0), 2) << path.name;
      EXPECT_EQ(activeDocument(), *pages[1]) << path.name;
      EXPECT_EQ(GetActivePageWindow(), pages[1]) << path.name;
      EXPECT_EQ(layerPaletteShows(app), pages[1]->GetPageDocument()) << path.name;
      EXPECT_EQ(navigatorShows(app), pages[1]->GetPageDocHandler()) << path.name;

      // With the last gone, the palettes show none and offer nothing to do.
      pages[1]->DeleteWindow();
      // By now pages[0] is the only one left; its close leaves no next window to activate, the
      // case where DeleteWindow itself tells the palettes.
      SendMessageA(*pages[0], WM_SYSCOMMAND, SC_CLOSE, 0);
      EXPECT_EQ(app.CountDocWindows(0), 0);
      EXPECT_EQ(activeDocument(), nullptr);
      EXPECT_EQ(layerPaletteShows(app), nullptr) << path.name;
      EXPECT_EQ(navigatorShows(app), nullptr) << path.name;
    };
    ASSERT_EQ(RunApplication(app), 0) << path.name;
  }
}

}  // namespace docwindow_test
