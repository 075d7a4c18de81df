// Two panels merged from outside on a virtual X server: a new frame border layer split into two panels
// side by side through the Ruler menu (the split's Down switched off) and saved; both panels selected in the saved file through the
// layer (the frame selection tool is not there yet); the page opened again, Ruler, Merge Frames chosen,
// and the page saved once more. The screen shows the merged frame as the layer's own frame image does,
// and the saved layer holds one panel over both.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "core/frames/qvframelinelayer.h"
#include "core/frames/qvrulerobject.h"
#include "core/layers/qvlayerkind.h"

// Last: Xlib defines names the other headers use.
#include "app/shell/testsupport/layerpalettescreen.h"
#include "app/shell/xvfbframes/framepanels.h"

namespace framemerge_test {

const QvStartupQuestion kAcross{"Separate Frames", "", 200, 100, RECT{70, 25, 100, 37}};
// The switch before Down: off, the frame is not cut across.
const QvStartupQuestion kDownSwitch{"Separate Frames", "", 200, 100, RECT{7, 43, 40, 55}};
const QvStartupQuestion kSplitOk{"Separate Frames", "OK", 200, 100, RECT{88, 79, 138, 93}};

// Rows of the Ruler menu, counted by the arrow keys.
constexpr int kSplitRow = 8, kMergeRow = 10;

// The panels of every frame border layer file below the folder, read as layer files: one list per file.
std::vector<std::vector<UCRectD>> LayerFilePanels(const std::string &folder, const std::string &page) {
  QvSavedPage saved(page);
  std::vector<std::vector<UCRectD>> out;
  for (const auto &entry : std::filesystem::recursive_directory_iterator(folder)) {
    if (entry.path().extension() != ".qfl") continue;
    UCFilePath file(entry.path().c_str());
    std::unique_ptr<QVLayer> layer(QVLayer::CreateLayerAndSerialize(file, &saved.page, 0));
    auto *frames = dynamic_cast<QVFrameLineLayer *>(layer.get());
    if (!frames) continue;
    out.emplace_back();
    for (int k = 0; k < frames->GetRulerCount(); ++k) out.back().push_back(frames->GetRulerObject(k)->GetBoundingBox());
  }
  return out;
}

// The saved page with every panel of its frame border layer selected, written back in place.
bool SelectEveryPanel(const std::string &path) {
  QvSavedPage saved(path);
  QVFrameLineLayer *frames = saved.opened ? QvFrameLayer(saved.page) : nullptr;
  if (!frames || frames->SetSelectAll(1) != 1 || frames->GetSelectedRulerCount() != 2) return false;
  UCFilePath file(path.c_str());
  return saved.page.OnSaveDocument(&file) != 0;
}

// The frame image of the saved page's frame border layer: whether a frame passes through the page
// columns one screen pixel shows, on the page's middle rows.
struct FrameImage {
  QvSavedLayer ink;
  bool Inked(int left, int right, int sx) const {
    const double f = static_cast<double>(ink.width) / (right - left);
    const int x0 = static_cast<int>((sx - left) * f);
    for (int y = ink.height / 2 - 2; y <= ink.height / 2 + 2; ++y)
      for (int x = std::max(0, x0); x < std::min(ink.width, static_cast<int>(x0 + f + 1)); ++x)
        if (ink.Ink(x, y)) return true;
    return false;
  }
};

// The paper's left and right edges on the row: where the grey desk begins on either side of x.
bool PaperEdges(const QImage &shot, int x, int y, int &left, int &right) {
  auto desk = [&](int at) {
    for (int k = 0; k < 3; ++k) {
      const QRgb c = shot.pixel(at + k, y);
      if (qRed(c) != qGreen(c) || qGreen(c) != qBlue(c) || qRed(c) > 235 || qRed(c) < 150) return false;
    }
    return true;
  };
  for (left = x; left > 3 && !desk(left - 3); --left) {
  }
  for (right = x; right < shot.width() - 3 && !desk(right); ++right) {
  }
  return left > 3 && right < shot.width() - 3 && right - left > 100;
}

FrameImage RenderedFrames(const std::string &path) {
  QvSavedPage saved(path);
  FrameImage out;
  QVFrameLineLayer *frames = saved.opened ? QvFrameLayer(saved.page) : nullptr;
  if (!frames) return out;
  // The frames alone, without the white outside the panels.
  frames->SetFillWhite(0);
  frames->RefreshRulerImage();
  if (UCVOffscreen *image = frames->GetOffscreenImage()) QvReadLayerInk(image, out.ink);
  return out;
}

class FrameMergeJourney : public QvProgramJourney {
 protected:
  FrameMergeJourney() : QvProgramJourney("framemerge") {}
};

TEST_P(FrameMergeJourney, TwoSelectedPanelsMergeThroughTheRulerMenu) {
  const std::string split = Home().Tmp() + "/split/split.qpg", merged = Home().Tmp() + "/merged/merged.qpg";
  QvXInput &x = X();
  QvPageScreen &s = Screen();
  {
    QvProgram program;
    const QvXWindow f = StartProgram(program, {}, 40000);
    ASSERT_GT(f.width, 0);
    ASSERT_GT(FindPaper(f).Width(), 0);
    ASSERT_TRUE(QvNewFrameBorderLayer(x, s, f));
    s.Shot("frame_layer");
    // Ruler, Frame Line Split: two across, one down.
    s.OpenMenu(f, QvPageScreen::kRulerTitleX, "ruler_menu");
    for (int i = 0; i < kSplitRow; ++i) x.Key(XK_Down);
    x.Key(XK_Return);
    const Window dialog = x.AwaitByName(kSplitOk.name);
    ASSERT_TRUE(dialog) << "no split dialog";
    QvSettle(x);
    TypeInto(dialog, kAcross, "2");
    const POINT down = QvQuestionButtonCentre(x, QvShownQuestion{dialog, &kDownSwitch});
    x.Click(down.x, down.y);
    QvSettle(x);
    s.Shot("split_dialog");
    ASSERT_TRUE(QvAnswerStartupQuestion(x, QvShownQuestion{dialog, &kSplitOk})) << "the split dialog stayed";
    QvXWait::Poll([&] { return !x.FindByName(kSplitOk.name); }, 8000);
    QvSettle(x);
    s.Shot("split");
    ASSERT_TRUE(s.SaveAs(split)) << "the split page was not saved";
    s.QuitProgram(program, f);
  }
  ASSERT_EQ(QvSavedPanels(split).size(), 2u) << "panels after the split";
  ASSERT_TRUE(SelectEveryPanel(split)) << "the two panels could not be selected in the saved page";

  QvProgram again;
  const QvXWindow f = StartProgram(again, {split}, 8000);
  ASSERT_GT(f.width, 0);
  const int row = f.y + f.height / 2 - 20;
  // The non-white pixels of the middle row near the paper's middle, where the gutter lies; -1 without
  // paper. The page renders in time slices, so the screens read below wait for what they are to show.
  const auto gutterInk = [&](const QImage &shot) {
    int left = 0, right = 0;
    if (!PaperEdges(shot, f.x + f.width / 2 - 100, row, left, right)) return -1;
    int n = 0;
    for (int sx = left + 2; sx < right - 2; ++sx)
      n += std::abs(sx - (left + right) / 2) < (right - left) / 20 && !QvWhite(shot.pixel(sx, row));
    return n;
  };
  const QImage before = s.AwaitShot("two_panels", [&](const QImage &shot) { return gutterInk(shot) > 0; });
  // The page window's inside, below its caption and left of the palettes.
  const QvBox paper{f.x + 80, f.y + 105, f.x + 1150, f.y + 715};
  s.OpenMenu(f, QvPageScreen::kRulerTitleX, "ruler_menu");
  for (int i = 0; i < kMergeRow; ++i) x.Key(XK_Down);
  s.Shot("merge_chosen");
  x.Key(XK_Return);
  EXPECT_TRUE(s.AwaitChange(before, paper, 20)) << "the merge did not show on the page";
  const QImage after = s.AwaitShot("merged", [&](const QImage &shot) { return gutterInk(shot) == 0; });
  ASSERT_TRUE(s.SaveAs(merged)) << "the merged page was not saved";
  s.QuitProgram(again, f, QvPageScreen::AtQuit::kDeclineStory, "the program started on the split page");

  const std::vector<UCRectD> two = QvSavedPanels(split), one = QvSavedPanels(merged);
  ASSERT_EQ(one.size(), 1u) << "panels after the merge";
  EXPECT_NEAR(one[0].left, two[0].left, 1) << "the merged panel starts where the left one did";
  EXPECT_NEAR(one[0].right, two[1].right, 1) << "and ends where the right one did";
  EXPECT_NEAR(one[0].top, two[0].top, 1);
  EXPECT_NEAR(one[0].bottom, two[1].bottom, 1);
  // The frame border layer's own file in the page's layer folder reads back the one panel.
  bool found = false;
  for (const std::vector<UCRectD> &file : LayerFilePanels(Home().Tmp(), merged))
    found |= file.size() == 1 && std::abs(file[0].left - one[0].left) <= 1 && std::abs(file[0].right - one[0].right) <= 1;
  EXPECT_TRUE(found) << "no frame border layer file with the merged panel";

  // Along the page's middle row the screen agrees with the frame image at the view's scale: where the
  // gutter's borders were, both are blank now; the outer borders show on both.
  const FrameImage image = RenderedFrames(merged);
  ASSERT_GT(image.ink.width, 0) << "no frame image";
  int left = 0, right = 0;
  ASSERT_TRUE(PaperEdges(after, f.x + f.width / 2 - 100, row, left, right)) << "no paper on the middle row";
  int agree = 0, total = 0, gutterBefore = 0, gutterAfter = 0, borders = 0;
  const int middle = (left + right) / 2;
  for (int sx = left + 2; sx < right - 2; ++sx) {
    const bool screen = !QvWhite(after.pixel(sx, row)), frame = image.Inked(left, right, sx);
    agree += screen == frame;
    borders += screen && frame;
    ++total;
    if (std::abs(sx - middle) < (right - left) / 20) {
      gutterBefore += !QvWhite(before.pixel(sx, row));
      gutterAfter += screen;
    }
  }
  EXPECT_GT(gutterBefore, 0) << "the gutter's borders showed before the merge";
  EXPECT_EQ(gutterAfter, 0) << "the gutter's borders stayed after the merge";
  EXPECT_GE(borders, 2) << "the outer borders show on screen and in the frame image";
  EXPECT_GE(agree, total - 4) << agree << " of " << total << " pixels agree";
}

INSTANTIATE_TEST_SUITE_P(WindowManagers, FrameMergeJourney, ::testing::Values(QvTestWm::kNone, QvTestWm::kOpenbox),
                         QvJourneyName);

}  // namespace framemerge_test
