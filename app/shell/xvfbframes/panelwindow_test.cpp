// A story page's panel edited in a window of its own beside the page's window, driven from outside,
// without a window manager and under openbox. A panel drawn with the frame tool opens with Enter; the pen
// draws in it there; Ctrl+Z takes the strokes and then the panel away, the user told that its window
// closes; Ctrl+Y brings back every panel and stroke, and the pen draws on. Then another panel's own window
// (a double click with the frame tool) stands beside the page's window while the page is deleted from the
// story view: no window of the deleted page stays. Each step's screen is saved.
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

  static constexpr int kStoryTitleX = 91;
  // The page's window: its caption above the panel's own, and its story tab.
  static constexpr int kPageCaptionY = 79, kStoryTabX = 40, kStoryTabY = 727;
  // The first row of the document area's own grey below the windows in it, down the column 200 pixels
  // into the frame.
  static int ClientFrom(const QImage &shot, const QvXWindow &f) {
    for (int y = f.y + 600; y < f.y + f.height; ++y)
      if ((shot.pixel(f.x + 200, y) & 0xFFFFFF) == 0xABABAB) return y;
    return f.y + f.height;
  }
  // A pen stroke across the box's middle, corner to corner: the new ink it left in the box.
  int Stroke(const QvBox &box, bool rising, const std::string &step) {
    const QImage before = Screen().Shot(step + "_before");
    const int y0 = rising ? box.bottom : box.top, y1 = rising ? box.top : box.bottom;
    DragLine(box.left, y0, box.right, y1);
    const QImage &after = Screen().AwaitShot(step, [&](const QImage &now) { return QvNewInk(before, now, box) > 20; }, 5000);
    return QvNewInk(before, after, box);
  }
};

}  // namespace

TEST_P(PanelWindowJourney, APanelsOwnWindowUndoneAwayAndBackAndItsPageDeletedLeaveEveryStrokeAndNoWindowBehind) {
  const std::string storyPath = Home().Tmp() + "/harbour/harbour.qst";
  const QvStoryPageLayout layout = QvStoryLayout(kPageWidth, kPageHeight);
  ASSERT_TRUE(QvWriteStory(storyPath, 2, layout));
  QvPageScreen &s = Screen();
  QvXInput &x = X();
  QvProgram program;
  const QvXWindow f = StartProgram(program, {storyPath}, 40000);
  ASSERT_GT(f.width, 0);
  const QvBox paper = OpenFirstStoryPage(f, kPageWidth, kPageHeight);
  ASSERT_GT(paper.Width(), 0) << "the page did not open";
  const QvPaperMap at(paper, kPageWidth);
  const auto box = [&](const UCRect &r, int inset) {
    const auto [l, t] = at(r.left + inset, r.top + inset);
    const auto [rr, b] = at(r.right - inset, r.bottom - inset);
    return QvBox{l, t, rr, b};
  };
  const QvBox first = box(layout.panels[0], 60), fifth = box(layout.panels[4], 40);
  // The first panel's upper left, clear of its ink and its balloon.
  const QvBox firstClear{first.left, first.top, first.left + first.Width() / 4, first.top + first.Height() / 4};
  const Window options = x.AwaitByName("options");
  ASSERT_TRUE(options) << "no tool option palette";

  // P, the pen: a stroke in the first panel, whose ink is current.
  ASSERT_TRUE(ChooseTool(options, "p", "Pen ", (firstClear.left + firstClear.right) / 2, firstClear.top));
  EXPECT_GT(Stroke(firstClear, true, "first_panel_stroke"), 20) << "the pen drew nothing in the first panel";

  // F, the frame tool: a panel over the fifth; Enter opens it in a window of its own.
  ASSERT_TRUE(ChooseTool(options, "f", "Panel Frame", fifth.left, fifth.top));
  DragLine(fifth.left, fifth.top, fifth.right, fifth.bottom);
  const QImage made = s.Shot("new_panel");
  x.Key(XK_Return);
  const QvBox client = Client(f);
  ASSERT_TRUE(s.AwaitChange(made, client, 2000)) << "the panel's own window did not open";
  s.Settle();
  s.Shot("own_window");
  // Its window shows the panel large: two pen strokes in its middle go into the panel.
  const QvBox middle{client.left + client.Width() / 3, client.top + client.Height() / 3,
                     client.right - client.Width() / 3, client.bottom - client.Height() / 3};
  ASSERT_TRUE(ChooseTool(options, "p", "Pen ", (middle.left + middle.right) / 2, middle.top));
  EXPECT_GT(Stroke(middle, true, "own_stroke_1"), 20) << "the pen drew nothing in the panel's own window";
  EXPECT_GT(Stroke(middle, false, "own_stroke_2"), 20) << "the pen drew nothing in the panel's own window";
  const QImage drawnInOwn = s.Shot("own_strokes");

  // Ctrl+Z until the panel goes: the user is told that its window closes, and Return answers.
  int undone = 0;
  QvShownQuestion told;
  for (; undone < 5 && !told.window; ++undone) {
    KeyHeld(XK_z, XK_Control_L);
    told = QvAwaitStartupQuestion(x, 4000);
    s.Shot("undo_" + std::to_string(undone));
  }
  ASSERT_NE(told.window, 0u) << "nothing told that the panel's window closes";
  x.Key(XK_Return);
  s.Settle();
  const QImage away = s.Shot("panel_away");
  // Ctrl+Y as often: the panel and both its strokes are back on the page.
  for (int i = 0; i < undone; ++i) {
    KeyHeld(XK_y, XK_Control_L);
    s.Settle();
    s.Shot("redo_" + std::to_string(i));
  }
  const QImage &back = s.AwaitShot("redone", [&](const QImage &now) { return QvNewInk(away, now, fifth) > 40; }, 5000);
  EXPECT_GT(QvNewInk(away, back, fifth), 40) << "the panel or its strokes did not come back";
  EXPECT_GT(QvBlack(back, firstClear), 20) << "the first panel's stroke is gone";
  (void)drawnInOwn;

  // The pen draws on after it, in the panel whose strokes came back last and whose layer is current.
  const QvBox fifthLower{fifth.left, fifth.bottom - fifth.Height() / 4, fifth.left + fifth.Width() / 3, fifth.bottom};
  EXPECT_GT(Stroke(fifthLower, false, "after_redo_stroke"), 20) << "the pen drew nothing after the redo";

  // F, a double click in the third panel: its own window opens over the page's, a caption lower.
  const QvBox third = box(layout.panels[2], 60);
  const int tx = third.left + third.Width() / 5, ty = third.top + third.Height() / 8;
  ASSERT_TRUE(ChooseTool(options, "f", "Panel Frame", tx, ty));
  const QImage beforeThird = s.Shot("before_third");
  x.Click(tx, ty);
  x.Click(tx, ty);
  ASSERT_TRUE(s.AwaitChange(beforeThird, client, 2000)) << "the third panel's own window did not open";
  s.Settle();
  // The page's window, its caption clicked above the panel's, comes to the front and shows its story.
  x.Click(f.x + 300, f.y + kPageCaptionY);
  s.Settle();
  const QImage &beside = s.Shot("beside");
  const int panelFoot = ClientFrom(beside, f);
  x.Click(f.x + kStoryTabX, f.y + kStoryTabY);
  s.Settle();
  s.Shot("story_view_again");
  // Story, Delete Page: the menu's eighth row; the backup question answered with its default.
  s.OpenMenu(f, kStoryTitleX, "story_menu");
  for (int i = 0; i < 8; ++i) x.Key(XK_Down);
  s.Shot("delete_chosen");
  x.Key(XK_Return);
  const QvShownQuestion backup = QvAwaitStartupQuestion(x, 8000);
  s.Shot("backup_asked");
  ASSERT_NE(backup.window, 0u) << "the page was not deleted";
  x.Key(XK_Return);
  s.Settle();
  const QImage &deleted = s.AwaitShot("deleted", [&](const QImage &now) { return ClientFrom(now, f) < panelFoot - 5; }, 8000);
  EXPECT_LT(ClientFrom(deleted, f), panelFoot - 5) << "a window of the deleted page stayed behind the story's";

  s.QuitProgram(program, f);
}

INSTANTIATE_TEST_SUITE_P(WindowManagers, PanelWindowJourney, ::testing::Values(QvTestWm::kNone, QvTestWm::kOpenbox),
                         QvJourneyName);

}  // namespace panelwindow_test
