// Panel frames made from outside on a virtual X server: on the first page a new frame border layer
// chosen from the layer palette's ruler section, its one frame split two by two through the Ruler menu's
// split dialog, the page saved and exported as a TIFF image. The saved layer holds four panels with
// gutters of the program's panel gaps.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "app/shell/apppreference.h"
#include "common/length/uclength.h"
#include "core/frames/qvframelinelayer.h"
#include "core/frames/qvrulerobject.h"
#include "core/layers/qvlayerkind.h"

// Last: Xlib defines names the other headers use.
#include "app/shell/testsupport/layerpalettescreen.h"

namespace framelines_test {

// The split dialog (200 x 100 dialog units): its two counts and OK.
const QvStartupQuestion kAcross{"Separate Frames", "", 200, 100, RECT{70, 25, 100, 37}};
const QvStartupQuestion kDown{"Separate Frames", "", 200, 100, RECT{70, 43, 100, 55}};
const QvStartupQuestion kSplitOk{"Separate Frames", "OK", 200, 100, RECT{88, 79, 138, 93}};

// Frame Line Split's row in the Ruler menu, counted by the arrow keys.
constexpr int kSplitRow = 8;

// Frame coordinates are kept at this many units an inch.
constexpr double kUnitsPerInch = 9600;

struct SavedFrames {
  int layers = 0;  // frame border layers on the page
  // The panels' boxes, top row first, each row left to right.
  std::vector<UCRectD> panels;
};

SavedFrames ReadFrames(const std::string &path) {
  QvSavedPage saved(path);
  SavedFrames out;
  if (!saved.opened) return out;
  QVLayerArray *layers = saved.page.GetLayerArray();
  for (int i = 0; i < layers->GetCount(); ++i) {
    QVLayer *layer = layers->GetLayer(i);
    auto *frames = dynamic_cast<QVFrameLineLayer *>(layer);
    if (!frames || layer->GetLayerType() != QVKIND_FRAME_LINE) continue;
    ++out.layers;
    for (int k = 0; k < frames->GetRulerCount(); ++k) out.panels.push_back(frames->GetRulerObject(k)->GetBoundingBox());
  }
  std::sort(out.panels.begin(), out.panels.end(), [](const UCRectD &a, const UCRectD &b) {
    return std::abs(a.top - b.top) > 1 ? a.top < b.top : a.left < b.left;
  });
  return out;
}

class FrameLineJourney : public QvProgramJourney {
 protected:
  FrameLineJourney() : QvProgramJourney("framelines") {}
};

TEST_P(FrameLineJourney, ANewFrameBorderLayerSplitTwoByTwoIsSavedAndExportedWithItsGutters) {
  const std::string saved = Home().Tmp() + "/framed/framed.qpg";
  QvXInput &x = X();
  QvPageScreen &s = Screen();
  QvProgram program;
  const QvXWindow f = StartProgram(program, {}, 40000);
  ASSERT_GT(f.width, 0);
  const QvBox paper = FindPaper(f);
  ASSERT_GT(paper.Width(), 0);

  ASSERT_TRUE(QvNewFrameBorderLayer(x, s, f));
  const QImage based = s.Shot("frame_layer");

  // Ruler, Frame Line Split: the frame border layer is current and its one frame the only one.
  s.OpenMenu(f, QvPageScreen::kRulerTitleX, "ruler_menu");
  for (int i = 0; i < kSplitRow; ++i) x.Key(XK_Down);
  s.Shot("split_chosen");
  x.Key(XK_Return);
  const Window dialog = x.AwaitByName(kSplitOk.name);
  ASSERT_TRUE(dialog) << "no split dialog";
  QvSettle(x);
  TypeInto(dialog, kAcross, "2");
  TypeInto(dialog, kDown, "2");
  s.Shot("split_dialog");
  ASSERT_TRUE(QvAnswerStartupQuestion(x, QvShownQuestion{dialog, &kSplitOk})) << "the split dialog stayed";
  QvXWait::Poll([&] { return !x.FindByName(kSplitOk.name); }, 8000);
  // The gutters' lines show on the page, drawn over the view.
  const QImage &split = s.AwaitShot("split", [&](const QImage &shot) { return QvChanged(based, shot, paper) > 400; });
  EXPECT_GT(QvChanged(based, split, paper), 400) << "the split did not show on the page";

  ASSERT_TRUE(s.SaveAs(saved)) << "the page was not saved through the save dialog";
  const std::string exported = s.ExportImage(f, Home().Tmp() + "/exported");
  ASSERT_FALSE(exported.empty()) << "File, Export wrote no image";
  s.QuitProgram(program, f);

  const SavedFrames frames = ReadFrames(saved);
  ASSERT_EQ(frames.layers, 1) << "frame border layers on the saved page";
  ASSERT_EQ(frames.panels.size(), 4u) << "panels of the saved frame border layer";
  const std::vector<UCRectD> &p = frames.panels;
  // The gaps of a first start's preferences, across and down.
  const CAppPreference first;
  const double gx = UCLength(first.m_rulerHorzSetLength.GetAs(2), 2, kUnitsPerInch).GetAsPixel(kUnitsPerInch);
  const double gy = UCLength(first.m_rulerVertSetLength.GetAs(2), 2, kUnitsPerInch).GetAsPixel(kUnitsPerInch);
  // Boxes end one unit past their last point.
  EXPECT_NEAR(p[1].left - (p[0].right - 1), gx, 2) << "the top row's gutter";
  EXPECT_NEAR(p[3].left - (p[2].right - 1), gx, 2) << "the bottom row's gutter";
  EXPECT_NEAR(p[2].top - (p[0].bottom - 1), gy, 2) << "the left column's gutter";
  EXPECT_NEAR(p[3].top - (p[1].bottom - 1), gy, 2) << "the right column's gutter";
  for (int i = 1; i < 4; ++i) {
    EXPECT_NEAR(p[i].Width(), p[0].Width(), 2) << i;
    EXPECT_NEAR(p[i].Height(), p[0].Height(), 2) << i;
  }

  // The frame border layer of the ruler section is a guide, drawn over the page in the frame-line
  // colour; the page itself is exported whole.
  const QvSavedLayer image = QvExportedImage(exported);
  QvSaveInk(image, "framelines_" + QvJourneyName(::testing::TestParamInfo<QvTestWm>(GetParam(), 0)) + "_export.png");
  EXPECT_DOUBLE_EQ(image.resolution, 600) << exported;
  EXPECT_NEAR(image.width, 21 / 2.54 * 600, 1) << "an A4 page";
  EXPECT_NEAR(image.height, 29.7 / 2.54 * 600, 1);
}

INSTANTIATE_TEST_SUITE_P(WindowManagers, FrameLineJourney, ::testing::Values(QvTestWm::kNone, QvTestWm::kOpenbox),
                         QvJourneyName);

}  // namespace framelines_test
