// A panel corner edited from outside on a virtual X server: a new frame border layer's top-left corner
// selected and dragged with the object selection tool, then the top-right corner selected and deleted
// through the tool's ruler menu, chosen with a click on the real popup. Read back, the page's panel has
// three corners, the dragged one where the drag left it.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

// Last: Xlib defines names the other headers use.
#include "app/shell/testsupport/layerpalettescreen.h"
#include "app/shell/xvfbframes/framepanels.h"

namespace rulermenu_test {

std::vector<std::pair<int, int>> Line(int x0, int y0, int x1, int y1, int steps) {
  std::vector<std::pair<int, int>> out;
  for (int i = 0; i <= steps; ++i) out.emplace_back(x0 + (x1 - x0) * i / steps, y0 + (y1 - y0) * i / steps);
  return out;
}

struct SavedPanel {
  int panels = 0;
  std::vector<UCPointD> corners;  // ruler units
};

SavedPanel ReadBack(const std::string &path) {
  QvSavedPage saved(path);
  SavedPanel out;
  QVFrameLineLayer *frames = saved.opened ? QvFrameLayer(saved.page) : nullptr;
  if (!frames) return out;
  out.panels = frames->GetRulerCount();
  if (out.panels > 0)
    for (int i = 0; i < frames->GetRulerObject(0)->GetVertexCount(); ++i)
      out.corners.push_back(frames->GetRulerObject(0)->GetPoint(i));
  return out;
}

class RulerMenuJourney : public QvProgramJourney {
 protected:
  RulerMenuJourney() : QvProgramJourney("rulermenu") {}
};

TEST_P(RulerMenuJourney, ACornerIsDraggedAndAnotherDeletedThroughThePopup) {
  const std::string saved = Home().Tmp() + "/corner/corner.qpg";
  QvXInput &x = X();
  QvPageScreen &s = Screen();
  const int drag = 40;
  QvBox panel;
  {
    QV_START_ON_PAPER(program, f, paper);
    ASSERT_TRUE(QvNewFrameBorderLayer(x, s, f));
    const int cx = (paper.left + paper.right) / 2, cy = (paper.top + paper.bottom) / 2;
    x.Move(paper.right - 5, paper.bottom - 5);
    QvSettle(x);
    const QImage framed = s.Shot("frame_layer");
    panel = QvPaperAround(framed, cx, cy);
    ASSERT_GT(panel.Width(), 100) << "the new layer's panel does not show";

    // The object selection tool: a click on the top-left corner selects it, a drag moves it alone.
    x.Key(XK_o);
    QvSettle(x);
    const int ax = panel.left - 1, ay = panel.top - 1;
    x.Click(ax, ay);
    QvSettle(x);
    const QImage selected = s.Shot("corner_selected");
    x.Drag(Line(ax, ay, ax + drag, ay + drag, 20), 25);
    EXPECT_TRUE(s.AwaitChange(selected, QvBox{ax, ay, ax + drag + 5, ay + drag + 5}, 20)) << "the corner did not move";
    const QImage moved =
        s.AwaitShot("corner_moved", [&](const QImage &shot) { return QvWhite(shot.pixel(ax + 2, ay)); });
    // The top side now runs from the moved corner to the top-right one: the old top-left is blank paper.
    EXPECT_TRUE(QvWhite(moved.pixel(ax + 2, ay))) << "the old corner's border stayed";

    // The top-right corner selected, and the ruler menu opened on it with the right button.
    const int bx = panel.right, by = panel.top - 1;
    x.Click(bx, by);
    QvSettle(x);
    x.Move(bx, by);
    QvSettle(x);
    x.Button(3, true);
    x.Button(3, false);
    const Window popup = x.AwaitWindowType("_NET_WM_WINDOW_TYPE_POPUP_MENU");
    ASSERT_TRUE(popup) << "no ruler menu";
    QvSettle(x);
    const QvXWindow menu = x.Geometry(popup);
    s.Shot("ruler_menu");
    // Rows of 20 pixels: Closed, Edge, Connect, Unconnect, Delete Ruler Point, ...
    const QImage before = s.Shot("before_delete");
    x.Click(menu.x + menu.width / 2, menu.y + 1 + 4 * 20 + 10);
    EXPECT_TRUE(s.AwaitChange(before, QvBox{panel.right - 30, panel.top - 5, panel.right + 5, panel.top + 30}, 10))
        << "the corner was not deleted";
    QvSettle(x);
    s.Shot("corner_deleted");
    ASSERT_TRUE(s.SaveAs(saved)) << "the page was not saved";
    s.QuitProgram(program, f);
  }
  const SavedPanel back = ReadBack(saved);
  ASSERT_EQ(back.panels, 1) << "panels in the saved page";
  ASSERT_EQ(back.corners.size(), 3u) << "the deleted corner is gone";
  // Of the three corners, the dragged one lies below and right of the others' top-left: by the drag at
  // the screen's scale, taken from the bottom side's length.
  double minX = 1e9, maxX = -1e9, maxY = -1e9;
  for (const UCPointD &c : back.corners) {
    minX = std::min(minX, c.x);
    maxX = std::max(maxX, c.x);
    maxY = std::max(maxY, c.y);
  }
  const double unit = (maxX - minX) / panel.Width();
  int dragged = 0;
  for (const UCPointD &c : back.corners)
    if (std::abs(c.x - (minX + drag * unit)) < 4 * unit && std::abs(c.y - (maxY - panel.Height() * unit + drag * unit)) < 4 * unit)
      ++dragged;
  EXPECT_EQ(dragged, 1) << "the dragged corner lies where the drag left it";
}

INSTANTIATE_TEST_SUITE_P(WindowManagers, RulerMenuJourney, ::testing::Values(QvTestWm::kNone, QvTestWm::kOpenbox),
                         QvJourneyName);

}  // namespace rulermenu_test
