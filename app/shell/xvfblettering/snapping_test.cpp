// Snapping switched from the View menu on a virtual X server: a page with four straight rulers across
// it and an empty raster layer; along each ruler a pen stroke dragged with a mouse that wobbles across
// it, snapping turned on (View, Snap To, Ruler), off (View, Snap) and on again (View, Snap) between
// the strokes. The saved page holds the strokes drawn while snapping was on along their rulers, unbroken,
// and the others where the mouse went.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "common/vmem/ucvirtualmemory.h"
#include "core/documents/qvpagedocument.h"
#include "core/documents/testsupport/qvmaintest.h"
#include "core/documents/testsupport/qvpagetest.h"
#include "core/frames/qvrulerfunction.h"
#include "core/layers/qvlayerarray.h"
#include "core/layers/qvlayerkind.h"

// Last: Xlib defines names the other headers use.
#include "app/shell/testsupport/programjourney.h"

namespace snapping_test {

constexpr int kWidth = 1200, kHeight = 1600;
// The rulers' rows and ends, page pixels; the strokes run between the ends' insides.
constexpr int kRows[] = {300, 600, 1000, 1300};
constexpr int kLeft = 150, kRight = 1050;

// The page: the paper, the raster layer the pen draws on (current), and the rulers on a ruler layer.
bool WriteRulersPage(const std::string &path) {
  QVTestMain core;
  _CREATEVMPARAM memory{16, nullptr, 0, 0};
  ucCreateVirtualMemory(&memory);
  QVPageDocument page;
  qvTestGeometry(page, kWidth, kHeight);
  QVLayer *ink = qvAddLayer(page, QVKIND_RASTER_V3, 8, "ink");
  auto *rulers = dynamic_cast<QVRulerFunction *>(qvAddLayer(page, QVKIND_RULER, 8, "Rulers"));
  if (!ink || !rulers) return false;
  // Ruler points are in sixteenths of a page pixel.
  for (int row : kRows) {
    const UCPointD points[2] = {{kLeft * 16.0, row * 16.0}, {kRight * 16.0, row * 16.0}};
    rulers->AddRuler(points, 2, 0, UCLength(0.1, 2, 600), static_cast<RulerObjectType>(0));
  }
  page.GetLayerArray()->SetCurrentLayer(ink, 0, 1);
  UCFilePath file(path.c_str());
  return page.OnSaveDocument(&file) != 0;
}

// Along a stroke's ruler: the columns without ink on the ruler's row, and the ink pixels well off it.
struct AlongRuler {
  int gaps = 0;
  long off = 0;
};

std::vector<AlongRuler> ReadStrokes(const std::string &path) {
  std::vector<AlongRuler> out;
  const std::vector<QvSavedLayer> layers = QvSavedLayers(path, true);
  const auto ink = std::find_if(layers.begin(), layers.end(), [](const QvSavedLayer &l) { return l.name == "ink"; });
  if (ink == layers.end() || ink->width < kRight) return out;
  for (int row : kRows) {
    AlongRuler a;
    // The pen's ends taper; the band off the ruler lies beyond the pen's half width.
    for (int x = kLeft + 80; x < kRight - 80; ++x) {
      int across = 0;
      for (int dy = -3; dy <= 3; ++dy) across = std::max(across, ink->Ink(x, row + dy));
      a.gaps += across < 128;
      for (int dy = 14; dy <= 60; ++dy) a.off += (ink->Ink(x, row + dy) > 128) + (ink->Ink(x, row - dy) > 128);
    }
    out.push_back(a);
  }
  return out;
}

class SnappingJourney : public QvProgramJourney {
 protected:
  SnappingJourney() : QvProgramJourney("snapping") {}
  static constexpr int kViewTitleX = 130;

  // View, and the item that many rows above the menu's end: 5 Snap, 4 the Snap To submenu.
  void ViewItemFromEnd(const QvXWindow &f, int up, const std::string &step, bool submenuFirst = false) {
    QvXInput &x = X();
    Screen().OpenMenu(f, kViewTitleX, step);
    for (int i = 0; i < up; ++i) x.Key(XK_Up);
    if (submenuFirst) {
      // The submenu opens with no row chosen.
      x.Key(XK_Right);
      QvSettle(x);
      x.Key(XK_Down);
      Screen().Shot(step + "_submenu");
    } else {
      Screen().Shot(step + "_item");
    }
    x.Key(XK_Return);
    QvSettle(x);
  }
  // A mouse drag along the ruler's row that wobbles up to 12 screen pixels across it.
  void WobblingStroke(const QvBox &paper, double scale, int row) {
    const int y = paper.top + static_cast<int>(row * scale);
    const int x0 = paper.left + static_cast<int>((kLeft + 30) * scale), x1 = paper.left + static_cast<int>((kRight - 30) * scale);
    std::vector<std::pair<int, int>> points;
    for (int i = 0; x0 + i * 3 <= x1; ++i) points.emplace_back(x0 + i * 3, y + static_cast<int>(std::lround(12 * std::sin(i / 4.0))));
    const QImage before = Screen().Shot("before_stroke");
    X().Drag(points, 12);
    EXPECT_TRUE(Screen().AwaitChange(before, QvBox{x0, y - 20, x1, y + 20}, 20)) << "no stroke showed at row " << row;
  }
};

TEST_P(SnappingJourney, SnappingTurnedOnAndOffFromTheViewMenuDecidesWhetherAStrokeFollowsItsRuler) {
  const std::string start = Home().Tmp() + "/rulers.qpg", saved = Home().Tmp() + "/strokes/strokes.qpg";
  ASSERT_TRUE(WriteRulersPage(start));
  QV_START_ON_PAPER(program, f, paper, {start});
  const double scale = double(paper.Width() + 1) / kWidth;
  QvPageScreen &s = Screen();
  // The program starts with snapping off.
  WobblingStroke(paper, scale, kRows[0]);
  ViewItemFromEnd(f, 4, "snap_to_ruler", true);
  WobblingStroke(paper, scale, kRows[1]);
  ViewItemFromEnd(f, 5, "snap_off");
  WobblingStroke(paper, scale, kRows[2]);
  ViewItemFromEnd(f, 5, "snap_on");
  WobblingStroke(paper, scale, kRows[3]);
  s.Shot("strokes");
  ASSERT_TRUE(s.SaveAs(saved)) << "the page was not saved";
  s.QuitProgram(program, f);

  const std::vector<AlongRuler> strokes = ReadStrokes(saved);
  ASSERT_EQ(strokes.size(), 4u) << "no ink layer on the saved page";
  const bool snapped[] = {false, true, false, true};
  for (size_t i = 0; i < strokes.size(); ++i) {
    SCOPED_TRACE("the stroke along the ruler at row " + std::to_string(kRows[i]));
    if (snapped[i]) {
      EXPECT_EQ(strokes[i].gaps, 0) << "a snapped stroke is unbroken along its ruler";
      EXPECT_EQ(strokes[i].off, 0) << "a snapped stroke leaves no ink where the mouse wobbled";
    } else {
      EXPECT_GT(strokes[i].off, 500) << "a stroke drawn without snapping goes where the mouse went";
    }
  }
}

INSTANTIATE_TEST_SUITE_P(WindowManagers, SnappingJourney, ::testing::Values(QvTestWm::kNone, QvTestWm::kOpenbox),
                         QvJourneyName);

}  // namespace snapping_test
