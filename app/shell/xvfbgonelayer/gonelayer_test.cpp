// Layers taken off the page under the handles and windows that were bound to them, from outside on a
// virtual X server. A text clicked onto the page and typed into shows its balloon's handles; Ctrl+Z until
// the text is gone, then the pointer moves and drags over where it was. A ruler layer whose ruler control
// shows is deleted with Layer, Delete, and the pointer moves and drags over where the ruler lay. A panel
// open in its own window over a selection is undone away twice (brought back between, it opens again):
// each time the user is told and the window closes, and a text clicked where it was goes onto the page.
// Each time the program goes on answering, and the page it saves opens again without the layer. Each
// step's screen is saved.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "app/shell/testsupport/rulerpage.h"
#include "core/layers/qvlayerarray.h"
#include "core/layers/qvlayerkind.h"

// Last: Xlib defines names the other headers use.
#include "app/shell/testsupport/programjourney.h"

namespace gonelayer_test {

namespace {

constexpr int kWidth = 800, kHeight = 1100;
// Away from the page's middle row and column, where the paper is looked for.
const UCPointD kRulerFrom{150, 300}, kRulerTo{350, 300};

std::vector<std::pair<int, int>> Line(int x0, int y0, int x1, int y1, int steps) {
  std::vector<std::pair<int, int>> out;
  for (int i = 0; i <= steps; ++i) out.emplace_back(x0 + (x1 - x0) * i / steps, y0 + (y1 - y0) * i / steps);
  return out;
}

// How many layers of the kind the saved page holds; -1 when it does not open.
int SavedLayersOfKind(const std::string &path, uint32_t kind) {
  QvSavedPage saved(path);
  if (!saved.opened) return -1;
  int n = 0;
  for (int i = 0; i < saved.page.GetLayerCount(); ++i) n += saved.page.GetLayer(i)->GetLayerType() == kind;
  return n;
}

class GoneLayerJourney : public QvProgramJourney {
 protected:
  GoneLayerJourney() : QvProgramJourney("gonelayer") {}

  // Moves about the point, then presses, drags across it and lets go.
  void HoverAndDrag(int x0, int y0, const std::string &step) {
    QvXInput &x = X();
    for (int i = -3; i <= 3; ++i) {
      x.Move(x0 + 8 * i, y0 + 3 * i);
      QvXInput::Pause(40);
    }
    x.Drag(Line(x0 - 30, y0 - 10, x0 + 30, y0 + 10, 20), 20);
    Screen().Shot(step);
  }

  // The program still answers: its Layer menu opens and closes again.
  void ExpectAnswering(const QvXWindow &f, const std::string &step) {
    Screen().OpenMenu(f, QvPageScreen::kLayerTitleX, step);
    X().Key(XK_Escape);
    Screen().Settle();
  }

  static constexpr int kViewTitleX = 130;
  // The menu bar right of its last title.
  static constexpr int kBesideMenusX = 700;
};

}  // namespace

TEST_P(GoneLayerJourney, ATextUndoneUnderItsHandlesLeavesTheProgramAnsweringAndThePageWhole) {
  const std::string saved = Home().Tmp() + "/undone/undone.qpg";
  QvXInput &x = X();
  QvPageScreen &s = Screen();
  {
    QV_START_ON_PAPER(program, f, paper);
    const int tx = paper.left + paper.Width() / 3, ty = paper.top + paper.Height() / 4;

    // The layer palette tells when the text is gone: an emptied text stays a row of its own.
    const Window palette = x.AwaitByName("Layers");
    ASSERT_NE(palette, 0u) << "no layer palette";
    const QvXWindow g = x.Geometry(palette);
    const QvBox layers{g.x, g.y, g.x + g.width, g.y + g.height};

    // T, the text tool: a click makes a text, a letter goes in, and its balloon's handles show.
    x.Move(tx, ty);
    x.Key(XK_t);
    const QImage blank = s.Shot("blank");
    const QvBox around{tx - 40, ty - 40, tx + 40, ty + 80};
    x.Click(tx, ty);
    EXPECT_TRUE(s.AwaitChange(blank, layers, 1)) << "no text row showed";
    s.Settle();
    x.Key(XK_a);
    EXPECT_TRUE(s.AwaitChange(blank, around, 1)) << "no text showed";
    s.Settle();

    // Shift+Enter ends the typing, keeping it as a step of the history palette; the handles stay on the
    // current text. (Ctrl+Z while typing takes the typing back within the text.)
    const Window historyPalette = x.AwaitByName("History");
    ASSERT_NE(historyPalette, 0u) << "no history palette";
    const QvXWindow h = x.Geometry(historyPalette);
    const QvBox history{h.x, h.y, h.x + h.width, h.y + h.height};
    const QImage typed = s.Shot("typed");
    KeyHeld(XK_Return, XK_Shift_L);
    EXPECT_TRUE(s.AwaitChange(typed, history, 1)) << "the typing did not end";
    s.Shot("ended");
    // Ctrl+Z until the text is gone: the typing goes first, then the text. The keys go to the frame again
    // after a click on its bare menu bar; the layer palette shows the page's layers as before once it is.
    const auto gone = [&](const QImage &now) { return QvChanged(blank, now, layers) == 0; };
    for (int i = 0; i < 4 && !gone(s.Shot("undo_" + std::to_string(i))); ++i) {
      x.Click(f.x + kBesideMenusX, f.y + QvPageScreen::kMenuY);
      s.Settle();
      KeyHeld(XK_z, XK_Control_L);
      s.AwaitShot("undone_" + std::to_string(i), gone, 5000);
    }
    const QImage undone = s.Shot("undone");
    EXPECT_EQ(QvChanged(blank, undone, layers), 0) << "the text stayed in the layer palette";
    EXPECT_EQ(QvChanged(blank, undone, around), 0) << "the text stayed on the page";

    HoverAndDrag(tx, ty, "dragged");
    ExpectAnswering(f, "answering");
    ASSERT_TRUE(s.SaveAs(saved)) << "the page was not saved";
    s.QuitProgram(program, f);
  }
  EXPECT_EQ(SavedLayersOfKind(saved, QVKIND_TEXT), 0) << "the saved page does not open, or kept the text";
}

TEST_P(GoneLayerJourney, ARulerLayerDeletedUnderItsRulerControlLeavesTheProgramAnsweringAndThePageWhole) {
  const std::string page = Home().Tmp() + "/ruler.qpg", saved = Home().Tmp() + "/deleted/deleted.qpg";
  ASSERT_TRUE(QvWriteRulerPage(page, kWidth, kHeight, {{kRulerFrom, kRulerTo}}, UCLength(1, 2, 600)));
  QvXInput &x = X();
  QvPageScreen &s = Screen();
  {
    QV_START_ON_PAPER(program, f, paper, {page});
    const double scale = (paper.Width() + 1) / static_cast<double>(kWidth);
    const int rx = static_cast<int>(paper.left + (kRulerFrom.x + kRulerTo.x) / 2 * scale);
    const int ry = static_cast<int>(paper.top + kRulerFrom.y * scale);

    // View, Ruler Controls: two rows above the menu's end.
    s.OpenMenu(f, kViewTitleX, "view_menu");
    x.Key(XK_Up);
    x.Key(XK_Up);
    x.Key(XK_Return);
    const QImage shown = s.Shot("controls");

    // Layer, Delete: the third item; its question answered with its default.
    s.OpenMenu(f, QvPageScreen::kLayerTitleX, "layer_menu");
    for (int i = 0; i < 3; ++i) x.Key(XK_Down);
    s.Shot("delete_item");
    x.Key(XK_Return);
    QvAwaitStartupQuestion(x, 10000);
    s.Shot("asked");
    x.Key(XK_Return);
    EXPECT_TRUE(s.AwaitChange(shown, QvBox{rx - 60, ry - 50, rx + 60, ry + 50}, 20)) << "the ruler stayed";
    s.Shot("deleted");

    HoverAndDrag(rx, ry, "dragged");
    ExpectAnswering(f, "answering");
    ASSERT_TRUE(s.SaveAs(saved)) << "the page was not saved";
    s.QuitProgram(program, f);
  }
  EXPECT_EQ(SavedLayersOfKind(saved, QVKIND_RULER), 0) << "the saved page does not open, or kept the ruler layer";
}

TEST_P(GoneLayerJourney, APanelsOwnWindowClosesWhenItsFolderIsUndoneAwayAndTheTextToolAndTimersGoOn) {
  const std::string saved = Home().Tmp() + "/panel/panel.qpg";
  QvXInput &x = X();
  QvPageScreen &s = Screen();
  {
    QV_START_ON_PAPER(program, f, paper);
    const int w = paper.Width(), h = paper.Height();
    const int cx = (paper.left + paper.right) / 2, cy = (paper.top + paper.bottom) / 2;
    const QvBox panel{paper.left + w / 5, paper.top + h / 5, paper.right - w / 5, paper.bottom - h / 5};
    // Beside the page, where the panel's own window shows what it shows and the page window its grey.
    const QvBox client{f.x + 80, f.y + 105, f.x + f.width - 250, f.y + f.height - 40};

    // Ctrl+A first, so that the selection outline animates in every window of the page while its panel
    // leaves: the step it makes lies below the panel's in the history.
    x.Move(cx, cy);
    KeyHeld(XK_a, XK_Control_L);
    s.Settle();
    // F, the frame tool: a panel over the middle; Enter opens it in a window of its own.
    x.Key(XK_f);
    s.Settle();
    const QImage blank = s.Shot("selected");
    x.Drag(Line(panel.left, panel.top, panel.right, panel.bottom, 24), 15);
    ASSERT_TRUE(s.AwaitChange(blank, QvBox{panel.left - 3, panel.top - 3, panel.right + 3, panel.top + 3}, 20))
        << "the panel did not show";
    s.Settle();
    s.Shot("panel");
    // The panel's window stands for its folder; undoing the folder away closes it, once the user is told.
    const auto ownWindowAndUndoAway = [&](const std::string &step, const std::function<void()> &open) {
      const QImage before = s.Shot(step + "_page");
      open();
      EXPECT_TRUE(s.AwaitChange(before, client, 2000)) << step << ": the panel's own window did not open";
      s.Settle();
      s.Shot(step + "_own_window");
      KeyHeld(XK_z, XK_Control_L);
      const QvShownQuestion told = QvAwaitStartupQuestion(x, 10000);
      EXPECT_NE(told.window, 0u) << step << ": nothing told that the panel's window closes";
      s.Shot(step + "_told");
      if (told.window) x.Key(XK_Return);
      s.Settle();
      const QImage closed =
          s.AwaitShot(step + "_closed", [&](const QImage &now) { return QvChanged(blank, now, panel) < 40; }, 8000);
      EXPECT_LT(QvChanged(blank, closed, panel), 40) << step << ": the panel or its window stayed";
    };
    ownWindowAndUndoAway("first", [&] { x.Key(XK_Return); });
    // Left to the outline's timers, the program still answers.
    ExpectAnswering(f, "answering_first");

    // Ctrl+Y brings the panel back, edited nowhere: a double click in it opens its own window once more,
    // and it goes again.
    const QImage undone = s.Shot("undone");
    KeyHeld(XK_y, XK_Control_L);
    EXPECT_TRUE(s.AwaitChange(undone, panel, 20)) << "the panel did not come back";
    s.Settle();
    ownWindowAndUndoAway("again", [&] {
      x.Click(cx, cy);
      x.Click(cx, cy);
    });

    // T, the text tool: a click where the panel's window was makes a text on the page.
    x.Move(cx, cy);
    x.Key(XK_t);
    s.Settle();
    const QImage before = s.Shot("before_text");
    x.Click(cx, cy);
    s.Settle();
    x.Key(XK_a);
    EXPECT_TRUE(s.AwaitChange(before, QvBox{cx - 40, cy - 40, cx + 40, cy + 80}, 1)) << "no text showed";
    s.Settle();
    KeyHeld(XK_Return, XK_Shift_L);
    s.Shot("typed");

    ExpectAnswering(f, "answering");
    ASSERT_TRUE(s.SaveAs(saved)) << "the page was not saved";
    s.QuitProgram(program, f);
  }
  EXPECT_EQ(SavedLayersOfKind(saved, QVKIND_FRAME_FOLDER), 0) << "the saved page does not open, or kept the panel";
  EXPECT_EQ(SavedLayersOfKind(saved, QVKIND_TEXT), 1) << "the text is not on the saved page";
}

INSTANTIATE_TEST_SUITE_P(WindowManagers, GoneLayerJourney, ::testing::Values(QvTestWm::kNone, QvTestWm::kOpenbox),
                         QvJourneyName);

}  // namespace gonelayer_test
