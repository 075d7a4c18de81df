// The angle point of a tone moved with the layer move tool, driven from outside on a virtual X server,
// without a window manager and under openbox: a page with one gradation tone layer opened, the layer move
// tool chosen by its key, its option pane's tone list turned to its fourth entry by keys, a drag over
// the page; the page saved. Read back, the tone's angle point lies where the drag ended and counts as
// moved by the user. Each step's screen is saved.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "core/documents/qvpagedocument.h"
#include "core/documents/testsupport/qvpagetest.h"
#include "core/layers/qvlayerarray.h"
#include "core/layers/qvlayerkind.h"
#include "core/tones/qvtonelayer.h"

// Last: Xlib defines names the other headers use.
#include "app/shell/testsupport/programjourney.h"

namespace anglepoint_test {

constexpr int kPageWidth = 800, kPageHeight = 1100;
const UCPointD kAngleAtStart(100, 100);
// The tone covers the page's top; the paper below it is found white on the screen.
const UCRect kToneBand(0, 0, kPageWidth, 300);

bool WritePage(const std::string &path) {
  QVTestMain core;
  _CREATEVMPARAM memory{16, nullptr, 0, 0};
  ucCreateVirtualMemory(&memory);
  QVPageDocument page;
  qvTestGeometry(page, kPageWidth, kPageHeight);
  auto *layer = dynamic_cast<QVToneLayer *>(qvAddLayer(page, QVKIND_TONE, 1, "Tone"));
  if (!layer) return false;
  // A gradation: the kind of tone whose angle point a person may move.
  QVTone tone;
  tone.SetToneType(QVTone::TONE_GRADATION);
  tone.SetGradationType(1);
  tone.SetRepeatSize(2.0);
  const tagPOINT points[2] = {{0, 40}, {255, 200}};
  tone.SetCtrlPoint(points, 2);
  tone.SetDefaultViewAngle(30);
  layer->SetToneAndMask(tone, 1, &kToneBand);
  layer->SetToneAnglePoint(kAngleAtStart);
  layer->SetToneOffset(kAngleAtStart);
  page.GetLayerArray()->SetCurrentLayer(layer, 0, 1);
  UCFilePath file(path.c_str());
  return page.OnSaveDocument(&file) != 0;
}

struct SavedAngle {
  bool found = false;
  UCPointD angle;
  int moved = 0;
};

SavedAngle ReadAngle(const std::string &path) {
  QvSavedPage saved(path);
  SavedAngle out;
  QVLayerArray *layers = saved.opened ? saved.page.GetLayerArray() : nullptr;
  for (int i = 0; layers && i < layers->GetCount(); ++i)
    if (auto *tone = dynamic_cast<QVToneLayer *>(layers->GetLayer(i)); tone && tone->GetLayerType() == QVKIND_TONE) {
      out = SavedAngle{true, tone->GetToneAnglePoint(), tone->IsMovedAnglePoint()};
    }
  return out;
}

// The pane's tone list from the option palette's corner: the list right of its "Tones" label.
constexpr int kToneListX = 160, kToneListY = 32;

class AnglePoint : public QvProgramJourney {
 protected:
  AnglePoint() : QvProgramJourney("anglepoint") {}

};

TEST_P(AnglePoint, TheFourthToneModeMovesTheAnglePointWhereTheDragEnds) {
  const std::string page = Home().Tmp() + "/tone.qpg", saved = Home().Tmp() + "/angle/angle.qpg";
  ASSERT_TRUE(WritePage(page));
  QvXInput &x = X();
  QvPageScreen &s = Screen();
  UCPointD expected;
  int shownWidth = 0;
  {
    QvProgram program;
    const QvXWindow f = StartProgram(program, {page}, 40000);
    ASSERT_GT(f.width, 0);
    s.Settle();
    const QvBox paper = FindPaper(f);
    ASSERT_GT(paper.Width(), 0);
    const int cx = (paper.left + paper.right) / 2, cy = (paper.top + paper.bottom) / 2;
    const Window options = ChooseToolOnPaper(paper, "k", "Layer Move");
    ASSERT_TRUE(options);
    const QvXWindow palette = x.Geometry(options);
    s.Shot("layer_move_pane");

    // The list opened by a click, its fourth entry picked by keys; the closed list shows the choice.
    const QImage unpicked = s.Last();
    x.Click(palette.x + kToneListX, palette.y + kToneListY);
    s.Shot("tone_list");
    x.Key(XK_Home);
    for (int k = 0; k < 3; ++k) x.Key(XK_Down);
    x.Key(XK_Return);
    EXPECT_TRUE(s.AwaitChange(unpicked, QvBox{palette.x + kToneListX - 90, palette.y + kToneListY - 8,
                                              palette.x + kToneListX + 100, palette.y + kToneListY + 8},
                              10))
        << "the tone list shows no new entry";
    s.Shot("angle_point_mode");

    // A drag from the paper's middle to a point up and left of it; the white paper starts below the band.
    const int ex = paper.left + paper.Width() / 3, ey = paper.top + paper.Height() / 4;
    x.Move(cx, cy);
    s.Shot("before_drag");
    DragLine(cx, cy, ex, ey);
    s.Shot("dragged");
    const double scale = double(kPageWidth) / paper.Width();
    expected = UCPointD((ex - paper.left) * scale, kToneBand.bottom + (ey - paper.top) * scale);
    shownWidth = paper.Width();

    ASSERT_TRUE(s.SaveAs(saved)) << "the page was not saved through the save dialog";
    s.QuitProgram(program, f);
  }
  const SavedAngle angle = ReadAngle(saved);
  ASSERT_TRUE(angle.found) << "the saved page has no tone layer";
  EXPECT_EQ(angle.moved, 1) << "the angle point counts as moved by the person";
  // Within a few screen pixels of the drag's end, in page pixels; the paper's top is seen where the
  // band's dots fade out, a few pixels below the band's edge.
  const double pixel = double(kPageWidth) / shownWidth;
  EXPECT_NEAR(angle.angle.x, expected.x, 4 * pixel);
  EXPECT_NEAR(angle.angle.y, expected.y, 8 * pixel);
  EXPECT_GT(std::hypot(angle.angle.x - kAngleAtStart.x, angle.angle.y - kAngleAtStart.y), 100);
}

INSTANTIATE_TEST_SUITE_P(WindowManagers, AnglePoint, ::testing::Values(QvTestWm::kNone, QvTestWm::kOpenbox),
                         QvJourneyName);

}  // namespace anglepoint_test
