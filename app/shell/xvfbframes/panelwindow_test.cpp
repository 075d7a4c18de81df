// A story page's panel edited in a window of its own, driven from outside.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "core/documents/qvpagedocument.h"
#include "core/layers/qvlayerarray.h"
#include "core/layers/qvlayerkind.h"

// Last: Xlib defines names the other headers use.
#include "app/shell/testsupport/panelwindow.h"
#include "app/shell/testsupport/storypage.h"

namespace panelwindow_test {

namespace {

constexpr int kPageWidth = 1800, kPageHeight = 2550;

class PanelWindowJourney : public QvPanelWindowJourney<> {
 protected:
  PanelWindowJourney() : QvPanelWindowJourney("panelwindow") {}

  // A key pressed while the modifier is held around it, each taken in by the program before the next.
  void KeyHeld(KeySym key, KeySym modifier) {
    Display *d = X().display();
    const KeyCode m = XKeysymToKeycode(d, modifier), k = XKeysymToKeycode(d, key);
    XTestFakeKeyEvent(d, m, True, CurrentTime);
    Screen().Taken();
    XTestFakeKeyEvent(d, k, True, CurrentTime);
    XTestFakeKeyEvent(d, k, False, CurrentTime);
    Screen().Taken();
    XTestFakeKeyEvent(d, m, False, CurrentTime);
    XFlush(d);
  }
};

}  // namespace

TEST_P(PanelWindowJourney, Explore) {
  const std::string storyPath = Home().Tmp() + "/harbour/harbour.qst";
  const QvStoryPageLayout layout = QvStoryLayout(kPageWidth, kPageHeight);
  ASSERT_TRUE(QvWriteStory(storyPath, 1, layout));
  QvPageScreen &s = Screen();
  QvXInput &x = X();
  QvProgram program;
  const QvXWindow f = StartProgram(program, {storyPath}, 40000);
  ASSERT_GT(f.width, 0);
  const QvBox paper = OpenFirstStoryPage(f, kPageWidth, kPageHeight);
  ASSERT_GT(paper.Width(), 0) << "the page did not open";
  const QvPaperMap at(paper, kPageWidth);
  const UCRect &first = layout.panels[0];
  const Window options = x.AwaitByName("options");
  // P, the pen: two strokes in the first panel.
  {
    const auto [ax, ay] = at(first.left + 100, first.top + 150);
    const auto [bx, by] = at(first.left + 600, first.top + 300);
    ASSERT_TRUE(ChooseTool(options, "p", "Pen ", ax, ay));
    DragLine(ax, ay, bx, by);
    DragLine(ax, by, bx, ay);
    s.Shot("strokes");
  }
  // F: a new panel over the fifth.
  const UCRect &fifth = layout.panels[4];
  const auto [fx0, fy0] = at(fifth.left + 40, fifth.top + 40);
  const auto [fx1, fy1] = at(fifth.right - 40, fifth.bottom - 40);
  x.Key(XK_f);
  s.Settle();
  DragLine(fx0, fy0, fx1, fy1);
  s.Shot("new_panel");
  x.Key(XK_Return);
  s.Settle();
  s.Shot("own_window");
  // The panel's raster layer, the first row of the layer palette under its group.
  {
    const Window layers = x.AwaitByName("Layers");
    const QvXWindow g = x.Geometry(layers);
    x.Click(g.x + 80, g.y + 58);
    s.Settle();
    s.Shot("layer_chosen");
  }
  // Pen strokes in the own window's middle.
  const QvBox c = Client(f);
  const int mx = (c.left + c.right) / 2, my = (c.top + c.bottom) / 2;
  ASSERT_TRUE(ChooseTool(options, "p", "Pen ", mx, my));
  DragLine(mx - 60, my - 40, mx + 60, my + 40);
  DragLine(mx - 60, my + 40, mx + 60, my - 40);
  s.Shot("own_strokes");
  KeyHeld(XK_z, XK_Control_L);
  const QvShownQuestion told = QvAwaitStartupQuestion(x, 5000);
  s.Shot("undo1");
  if (told.window) x.Key(XK_Return);
  s.Settle();
  s.Shot("after_alert");
  for (int i = 0; i < 3 && !told.window; ++i) {
    KeyHeld(XK_z, XK_Control_L);
    const QvShownQuestion t = QvAwaitStartupQuestion(x, 3000);
    s.Shot("undo_more");
    if (t.window) {
      x.Key(XK_Return);
      s.Settle();
      s.Shot("after_alert_more");
      break;
    }
  }
  KeyHeld(XK_y, XK_Control_L);
  s.Settle();
  s.Shot("redo1");
  KeyHeld(XK_y, XK_Control_L);
  s.Settle();
  s.Shot("redo2");
  KeyHeld(XK_y, XK_Control_L);
  s.Settle();
  s.Shot("redo3");
  {
    const auto [ax, ay] = at(first.left + 100, first.bottom - 100);
    const auto [bx, by] = at(first.left + 800, first.bottom - 150);
    DragLine(ax, ay, bx, by);
    s.Shot("pen_after");
  }
  s.QuitProgram(program, f);
}

INSTANTIATE_TEST_SUITE_P(WindowManagers, PanelWindowJourney, ::testing::Values(QvTestWm::kNone, QvTestWm::kOpenbox),
                         QvJourneyName);

}  // namespace panelwindow_test
