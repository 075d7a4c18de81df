// A stroke on a panel's own layer, driven from outside on a virtual X server, without a window manager and
// under openbox: a page whose open frame folder holds one panel and, current, the raster layer inside it;
// the pen dragged from inside the panel out across its right side. While the button is down and after the
// release, with that layer still current, the page outside the panel stays paper along the stroke, and
// the stroke shows inside the panel.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "core/documents/qvpagedocument.h"
#include "core/documents/testsupport/qvpagetest.h"
#include "core/layers/qvframefolderlayer.h"
#include "core/layers/qvlayerarray.h"
#include "core/layers/qvlayerkind.h"
#include "core/layers/testsupport/qvtestpanel.h"

// Last: Xlib defines names the other headers use.
#include "app/shell/testsupport/programjourney.h"

namespace panelclip_test {

// The page in pixels at 600 dpi and its panel, (200, 200) to (700, 900).
constexpr int kPageWidth = 1200, kPageHeight = 1600;
constexpr int kLeft = 200, kTop = 200, kRight = 700, kBottom = 900;

bool WritePanelPage(const std::string &path) {
  QVTestMain core;
  _CREATEVMPARAM memory{16, nullptr, 0, 0};
  ucCreateVirtualMemory(&memory);
  QVPageDocument page;
  page.ShowProgress(0);
  qvTestGeometry(page, kPageWidth, kPageHeight);
  QVLayer *ink = qvAddLayer(page, QVKIND_RASTER_V3, 8, "panel ink", 1);
  auto *folder = dynamic_cast<QVFrameFolderLayer *>(qvAddLayer(page, QVKIND_FRAME_FOLDER, 8, "panel"));
  if (!ink || !folder) return false;
  // Panel geometry is in 1/9600 inch: 16 units a pixel.
  const double u = 16;
  folder->AddRulerObject2(qvPanel({UCPointD(kLeft * u, kTop * u), UCPointD(kRight * u, kTop * u),
                                   UCPointD(kRight * u, kBottom * u), UCPointD(kLeft * u, kBottom * u)},
                                  1, 4 * u));
  folder->RefreshRulerImage();
  folder->CalcFrameArea();
  folder->SetOpen(1);
  page.GetLayerArray()->RefreshLowerStatus();
  page.GetLayerArray()->SetCurrentLayer(ink, 1, 1);
  UCFilePath file(path.c_str());
  return page.OnSaveDocument(&file);
}

class PanelClip : public QvProgramJourney {
 protected:
  PanelClip() : QvProgramJourney("panelclip") {}
};

TEST_P(PanelClip, AStrokeOnThePanelsLayerStaysInThePanelWhileThatLayerIsCurrent) {
  const std::string start = Home().Tmp() + "/panel.qpg";
  ASSERT_TRUE(WritePanelPage(start));
  QvXInput &x = X();
  QvPageScreen &s = Screen();
  QvProgram program;
  QvXWindow f;
  const QvBox paper = StartOnPaper(program, f, {start});
  ASSERT_GT(paper.Width(), 0);
  // Page pixels to the screen: the page's top left is in sight, its foot may lie below the window.
  auto sx = [&](int px) { return paper.left + px * paper.Width() / kPageWidth; };
  auto sy = [&](int py) { return paper.top + py * paper.Width() / kPageWidth; };
  const int row = sy(500);
  const Window options = x.AwaitByName("options");
  ASSERT_TRUE(options) << "no tool option palette";
  ASSERT_TRUE(ChooseTool(options, "p", "Pen ", sx(450), sy(1200))) << x.Name(options);
  const QImage before = s.Shot("pen");

  // Dark pixels on the stroke's rows across the screen columns.
  auto inked = [&](const QImage &shot, int from, int to) {
    int n = 0;
    for (int y = row - 3; y <= row + 3; ++y)
      for (int cx = from; cx <= to; ++cx) n += qGray(shot.pixel(cx, y)) < 128;
    return n;
  };
  // Inside the panel clear of its border, and right of it to near the paper's edge.
  const int inFrom = sx(kLeft + 60), inTo = sx(kRight - 60);
  const QvBox outside{sx(kRight + 40), row - 3, sx(1080), row + 3};
  ASSERT_LT(sx(1100), paper.right) << "the stroke's end lies off the paper";

  std::vector<std::pair<int, int>> points;
  for (int i = 0; i <= 30; ++i) points.emplace_back(sx(300) + (sx(1100) - sx(300)) * i / 30, row);
  x.Move(points.front().first, points.front().second);
  x.Button(1, true);
  for (const auto &p : points) {
    x.Move(p.first, p.second);
    QvXInput::Pause(15);
  }
  // Held down at the stroke's end: the stroke in progress shows inside only.
  const QImage &drawing = s.AwaitShot("drawing", [&](const QImage &shot) { return inked(shot, inFrom, inTo) > 50; });
  EXPECT_GT(inked(drawing, inFrom, inTo), 50) << "the stroke in progress does not show in the panel";
  EXPECT_EQ(QvChanged(before, drawing, outside), 0) << "the stroke in progress spills past the panel";
  x.Button(1, false);
  s.Settle();
  const QImage &drawn = s.AwaitShot("drawn", [&](const QImage &shot) { return inked(shot, inFrom, inTo) > 50; });
  EXPECT_GT(inked(drawn, inFrom, inTo), 50) << "the stroke does not show in the panel";
  EXPECT_EQ(QvChanged(before, drawn, outside), 0) << "the stroke spills past the panel";
  QuitProgram(program, f);
}

INSTANTIATE_TEST_SUITE_P(WindowManagers, PanelClip, ::testing::Values(QvTestWm::kNone, QvTestWm::kOpenbox),
                         QvJourneyName);

}  // namespace panelclip_test
