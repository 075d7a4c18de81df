// A selected panel's frame-area handles driven from outside on a virtual X server, without a window
// manager and under openbox, on the story page with its first panel's folder current. With the ruler cut
// tool chosen, a drag begun on the panel's right handle and pulled across the panel moves that handle, not
// a cut, and it stops at the panel: no panel is made and none is cut down to a sliver. The same handle
// dragged outward into the page's margin widens the frame area alone: the panel's ink stays whole on
// screen, its border and the clip of its ink stay where they are in the page saved and opened again and
// in the TIFF export, and the file keeps the frame area the drag showed.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "app/shell/testsupport/storypage.h"
#include "core/layers/qvframefolderlayer.h"
#include "core/layers/qvlayerkind.h"

// Last: Xlib defines names the other headers use.
#include "app/shell/testsupport/programjourney.h"
#include "app/shell/testsupport/renderedpage.h"

namespace panelhandles_test {

const QvStoryPageLayout kLayout = QvStoryLayout(kQvA4Width, kQvA4Height);
const UCRect &kPanel = kLayout.panels[0];
// Where the outward drag lets go, in the page's right margin.
constexpr int kOutward = 4900;

// The first panel folder's frame area in page pixels, as the file holds it, and the count of panel folders.
struct SavedFrames {
  UCRect first;
  int folders = 0;
};
SavedFrames ReadFrames(const std::string &path) {
  QvSavedPage page(path);
  SavedFrames out;
  for (int i = 0; page.opened && i < page.page.GetLayerCount(); ++i) {
    auto *folder = dynamic_cast<QVFrameFolderLayer *>(page.page.GetLayer(i));
    if (!folder || folder->GetLayerType() != QVKIND_FRAME_FOLDER) continue;
    if (out.folders++ == 0) out.first = folder->LayerToPage(folder->GetFrameArea());
  }
  return out;
}

// What a page's ink shows wrong about the first panel, read through the function in page pixels: the
// figure's block of ink in the panel's middle and, on a whole page without the view's marks over it, its
// right border's line and paper between the border and the widened frame area's side. Empty when all holds.
std::string PanelFaults(const std::function<bool(int, int)> &inked, bool wholePage) {
  const int w = kPanel.right - kPanel.left, h = kPanel.bottom - kPanel.top;
  const UCRect block(kPanel.left + w / 2 + 40, kPanel.top + h / 3 + 40, kPanel.left + w / 2 + w / 12 - 40,
                     kPanel.bottom - h / 4 - 40);
  int blockInk = 0, blockAll = 0, lineGaps = 0, past = 0;
  for (int y = block.top; y < block.bottom; y += 20)
    for (int x = block.left; x < block.right; x += 20, ++blockAll) blockInk += inked(x, y);
  for (int y = kPanel.top + 100; wholePage && y < kPanel.bottom - 100; y += 60) {
    bool any = false;
    for (int x = kPanel.right - kLayout.line; x <= kPanel.right + kLayout.line && !any; ++x) any = inked(x, y);
    lineGaps += any ? 0 : 1;
    for (int x = kPanel.right + 3 * kLayout.line; x < kOutward - 60; x += 20) past += inked(x, y);
  }
  std::string faults;
  if (blockInk < blockAll * 9 / 10)
    faults += " the panel's ink is cut (" + std::to_string(blockInk) + " of " + std::to_string(blockAll) + ");";
  if (lineGaps) faults += " the panel's right border is missing on " + std::to_string(lineGaps) + " rows;";
  if (past) faults += " ink shows past the panel's border (" + std::to_string(past) + ");";
  return faults;
}

class PanelHandles : public QvProgramJourney {
 protected:
  PanelHandles() : QvProgramJourney("panelhandles") {}
};

TEST_P(PanelHandles, TheFrameAreaHandlesNeverCutThePanelAndWidenOnlyItsFrameArea) {
  const std::string start = Home().Tmp() + "/story/page.qpg", saved = Home().Tmp() + "/handles/handles.qpg";
  ASSERT_TRUE(QvWriteStoryPage(start, kLayout, [](QvStoryPageLayers &l) -> QVLayer * { return l.folders.front(); }));
  const UCRect area = ReadFrames(start).first;
  ASSERT_LT(area.right, kOutward - 100) << "the panel's frame area reaches the margin already";
  QvXInput &x = X();
  QvPageScreen &s = Screen();
  std::string exported;
  {
    QvProgram program;
    QvXWindow f;
    const QvBox paper = StartOnStoryPaper(program, f, {start});
    ASSERT_GT(paper.Width(), 0);
    const QvPaperMap map(paper, kLayout.width);
    ASSERT_LT(map(0, kPanel.bottom).second, paper.bottom) << "the first panel's foot lies off the screen";
    // The block of ink only: the view draws the current folder's outline and handles over its border.
    const auto onScreen = [&](const QImage &shot) {
      return [&shot, &map](int px, int py) {
        const auto [sx, sy] = map(px, py);
        return qGray(shot.pixel(sx, sy)) < 100;
      };
    };
    const auto [lowX, lowY] = map(kLayout.panels[4].left + 300, kLayout.panels[4].top + 300);
    ASSERT_TRUE(ChooseToolOnPaper(paper, "f", "Ruler Cut"));
    x.Move(lowX, lowY);
    QvSettle(x);
    EXPECT_EQ(PanelFaults(onScreen(s.Shot("opened")), false), "") << "on the page as it opened";

    // The right handle, at the frame area's side halfway down, pulled across the panel to near its left.
    const int middle = (area.top + area.bottom) / 2;
    const auto [hx, hy] = map(area.right, middle);
    const auto [acrossX, acrossY] = map(kPanel.left + 150, middle);
    DragLine(hx, hy, acrossX, acrossY, 25);
    x.Move(lowX, lowY);
    QvSettle(x);
    EXPECT_EQ(PanelFaults(onScreen(s.Shot("pulled_across")), false), "") << "on screen after the drag across";

    // The same handle, which stopped at the panel's bounds, out into the margin.
    const auto [stopX, stopY] = map(kPanel.right + kLayout.line, middle);
    const auto [outX, outY] = map(kOutward, middle);
    DragLine(stopX, stopY, outX, outY, 25);
    x.Move(lowX, lowY);
    QvSettle(x);
    EXPECT_EQ(PanelFaults(onScreen(s.Shot("pulled_out")), false), "") << "on screen after the drag outward";

    ASSERT_TRUE(s.SaveAs(saved)) << "the page was not saved";
    exported = s.ExportImage(f, Home().Tmp() + "/exported");
    EXPECT_FALSE(exported.empty()) << "File, Export wrote no image";
    QuitProgram(program, f);
  }
  const std::string name = "panelhandles_" + QvJourneyName(::testing::TestParamInfo<QvTestWm>(GetParam(), 0));

  const SavedFrames frames = ReadFrames(saved);
  EXPECT_EQ(frames.folders, 5) << "a panel was made or lost";
  // One screen pixel is some seven page pixels.
  EXPECT_NEAR(frames.first.right, kOutward, 20) << "the file lacks the frame area the drag showed";
  EXPECT_EQ(frames.first.left, area.left);
  EXPECT_EQ(frames.first.top, area.top);
  EXPECT_EQ(frames.first.bottom, area.bottom);

  const QvReopenedPage reopened = QvRenderedPage(saved);
  ASSERT_EQ(reopened.render.width, kLayout.width) << "the saved page does not open";
  QvSaveInk(reopened.render, name + "_reopened.png");
  EXPECT_EQ(PanelFaults([&](int px, int py) { return reopened.render.Ink(px, py) > 128; }, true), "")
      << "in the page opened again";

  ASSERT_FALSE(exported.empty());
  const QvSavedLayer image = QvExportedImage(exported);
  ASSERT_EQ(image.width, kLayout.width) << exported;
  QvSaveInk(image, name + "_export.png");
  EXPECT_EQ(PanelFaults([&](int px, int py) { return image.Ink(px, py) > 128; }, true), "") << "in the TIFF export";
}

INSTANTIATE_TEST_SUITE_P(WindowManagers, PanelHandles, ::testing::Values(QvTestWm::kNone, QvTestWm::kOpenbox),
                         QvJourneyName);

}  // namespace panelhandles_test
