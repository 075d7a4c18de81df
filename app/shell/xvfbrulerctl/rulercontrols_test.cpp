// Rulers edited on the page from outside on a virtual X server: a page with two rulers on a ruler layer
// opened, View, Ruler Controls and Ruler Manipulator switched on, the first ruler's knob dragged a
// quarter turn round and the manipulator's right arrow dragged to the right, and the page saved. Read
// back, the first ruler stands upright and both moved right by the drag; two undos and a second save
// give the rulers back as they were.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "app/shell/testsupport/rulerpage.h"
#include "core/frames/qvrulerfunction.h"
#include "core/layers/qvlayerkind.h"

// Last: Xlib defines names the other headers use.
#include "app/shell/testsupport/programjourney.h"

namespace rulercontrols_test {

constexpr int kWidth = 800, kHeight = 1100;
// Page pixels at 600 dpi are 16 ruler units. Neither ruler crosses the page's middle lines, where the
// paper is looked for.
const UCPointD kFirst[2] = {{100, 300}, {300, 300}}, kSecond[2] = {{500, 800}, {700, 800}};

bool WritePage(const std::string &path) {
  return QvWriteRulerPage(path, kWidth, kHeight, {{kFirst[0], kFirst[1]}, {kSecond[0], kSecond[1]}},
                          UCLength(1, 2, 600));
}

// The rulers' end points in page pixels, as the file holds them.
std::vector<UCPointD> SavedEnds(const std::string &path) {
  QvSavedPage saved(path);
  std::vector<UCPointD> out;
  QVLayerArray *layers = saved.opened ? saved.page.GetLayerArray() : nullptr;
  for (int i = 0; layers && i < layers->GetCount(); ++i) {
    QVLayer *l = layers->GetLayer(i);
    auto *rulers = l->GetLayerType() == QVKIND_RULER ? dynamic_cast<QVRulerFunction *>(l) : nullptr;
    for (int k = 0; rulers && k < rulers->GetRulerCount(); ++k)
      for (int v = 0; v < rulers->GetRulerObject(k)->GetVertexCount(); ++v) {
        const UCPointD p = rulers->GetRulerObject(k)->GetPoint(v);
        out.emplace_back(p.x / 16, p.y / 16);
      }
  }
  return out;
}

class RulerControlJourney : public QvProgramJourney {
 protected:
  RulerControlJourney() : QvProgramJourney("rulerctl") {}

  // View, and the item that many rows above the menu's end.
  void ViewItemFromEnd(const QvXWindow &f, int up, const std::string &step) {
    Screen().OpenMenu(f, kViewTitleX, step);
    for (int i = 0; i < up; ++i) X().Key(XK_Up);
    X().Key(XK_Return);
    QvSettle(X());
  }
  // Presses at the point, waits until the program shows it took the press, then drags through the
  // points and lets go at the last.
  void PressAndDrag(int x0, int y0, const std::vector<std::pair<int, int>> &path, const std::string &step) {
    QvXInput &x = X();
    x.Move(x0, y0);
    QvSettle(x);
    const QImage before = Screen().Shot(step + "_over");
    x.Button(1, true);
    Screen().AwaitChange(before, QvBox{x0 - 12, y0 - 12, x0 + 12, y0 + 12}, 1, 1500);
    QvSettle(x);
    for (const auto &[px, py] : path) {
      x.Move(px, py);
      QvXInput::Pause(25);
    }
    QvSettle(x);
    Screen().Shot(step + "_dragged");
    x.Button(1, false);
    QvSettle(x);
  }

  static constexpr int kViewTitleX = 130;
};

TEST_P(RulerControlJourney, AKnobTurnsARulerTheManipulatorMovesBothAndTwoUndosRestoreThem) {
  const std::string page = Home().Tmp() + "/rulers.qpg";
  const std::string turned = Home().Tmp() + "/turned/turned.qpg", restored = Home().Tmp() + "/restored/restored.qpg";
  ASSERT_TRUE(WritePage(page));
  ASSERT_EQ(SavedEnds(page).size(), 4u);
  QvXInput &x = X();
  QvPageScreen &s = Screen();
  double scale = 0;
  int moved = 0;
  {
    QvProgram program;
    const QvXWindow f = StartProgram(program, {page}, 40000);
    ASSERT_GT(f.width, 0);
    QvSettle(x);
    const QvBox paper = FindPaper(f);
    ASSERT_GT(paper.Width(), 0);
    scale = (paper.Width() + 1) / static_cast<double>(kWidth);
    auto screenX = [&](double px) { return static_cast<int>(std::lround(paper.left + px * scale)); };
    auto screenY = [&](double py) { return static_cast<int>(std::lround(paper.top + py * scale)); };

    ViewItemFromEnd(f, 2, "view_menu");  // Ruler Controls
    s.Shot("controls");
    ViewItemFromEnd(f, 3, "view_menu_again");  // Ruler Manipulator
    s.Shot("manipulator");

    // The first ruler's knob lies 40 screen pixels right of its centre; a quarter turn up.
    const int cx = screenX(200), cy = screenY(300);
    std::vector<std::pair<int, int>> arc;
    for (int deg = 5; deg <= 90; deg += 5)
      arc.emplace_back(static_cast<int>(std::lround(cx + 40 * std::cos(deg * M_PI / 180))),
                       static_cast<int>(std::lround(cy - 40 * std::sin(deg * M_PI / 180))));
    PressAndDrag(cx + 40, cy, arc, "knob");
    s.Shot("turned");

    // The manipulator's body stays at the page's origin, which the view shows; its screen-right arrow
    // lies 34 pixels right of it.
    const int ax = screenX(0) + 34, ay = screenY(0);
    moved = 60;
    std::vector<std::pair<int, int>> right;
    for (int i = 1; i <= 12; ++i) right.emplace_back(ax + i * moved / 12, ay);
    PressAndDrag(ax, ay, right, "arrow");
    s.Shot("moved");
    ASSERT_TRUE(s.SaveAs(turned)) << "the page was not saved";

    x.Key(XK_z, {XK_Control_L});
    QvSettle(x);
    x.Key(XK_z, {XK_Control_L});
    QvSettle(x);
    s.Shot("undone");
    ASSERT_TRUE(s.SaveAs(restored)) << "the undone page was not saved";
    s.QuitProgram(program, f);
  }
  const std::vector<UCPointD> after = SavedEnds(turned), before = SavedEnds(restored);
  ASSERT_EQ(after.size(), 4u);
  ASSERT_EQ(before.size(), 4u);
  // A quarter turn counter-clockwise about the first ruler's centre (200, 300), then the move.
  const double dx = moved / scale;
  const UCPointD expected[4] = {{200 + dx, 400}, {200 + dx, 200}, {500 + dx, 800}, {700 + dx, 800}};
  const double tolerance = 3 / scale;
  for (int i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    EXPECT_NEAR(after[i].x, expected[i].x, tolerance);
    EXPECT_NEAR(after[i].y, expected[i].y, tolerance);
  }
  const UCPointD original[4] = {kFirst[0], kFirst[1], kSecond[0], kSecond[1]};
  for (int i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    EXPECT_NEAR(before[i].x, original[i].x, 1e-6);
    EXPECT_NEAR(before[i].y, original[i].y, 1e-6);
  }
}

INSTANTIATE_TEST_SUITE_P(WindowManagers, RulerControlJourney, ::testing::Values(QvTestWm::kNone, QvTestWm::kOpenbox),
                         QvJourneyName);

}  // namespace rulercontrols_test
