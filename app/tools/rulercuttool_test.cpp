/*
 * Drives the ruler cut tool with simulated mouse drags over frame panels of known size and reads
 * the resulting panel boxes back. A fixture joins a page, the tool and a parameter block with
 * fixed gaps, so the expected distance between two pieces can be worked out in pixels. The cases
 * cover how a line is extended, which layers it reaches, how it snaps to angles and how many undo
 * steps it leaves. Two tests stand apart from the drags: one checks how stored lengths give way to
 * the preferences, the other the direction rule alone.
 */
#include "app/tools/rulercuttool.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "app/history/domanager.h"
#include "app/tools/testsupport/bodyapp.h"
#include "app/tools/testsupport/paramfile.h"
#include "app/tools/testsupport/rulertoolpage.h"
#include "common/pref/ucpreferencefile.h"
#include "core/documents/testsupport/qvmaintest.h"

namespace {

// The fixture owns the parameter block and lends it to the tool. The destructor takes it out of
// the tool before deleting it, because the tool member is destroyed after the destructor body and
// would otherwise still hold the freed pointer.
struct CutPage : RulerToolPage {
  CRulerCutTool tool;
  CRulerCutToolParam *param = new CRulerCutToolParam;
  CutPage() {
    tool.SetParam(param);
    // 1 mm across a vertical cut, 2 mm across a level one, frame lines of 1 pixel.
    param->m_cutIntervalHorz = UCLength(1, 2, 600);
    param->m_cutIntervalVert = UCLength(2, 2, 600);
    param->m_cutLineWidth = UCLength(1, 0, 600);
  }
  ~CutPage() { tool.SetParam(nullptr); delete param; }
  // Sends a press, a move to the midpoint, a move to the end and a release at that same end.
  // Coordinates are those of the panels, so a drag from 0 to 299 at y 200 crosses a panel spanning
  // 20 to 280.
  void Drag(double x0, double y0, double x1, double y1) {
    tool.OnLButtonDown(At(x0, y0));
    tool.OnLButtonDrag(At((x0 + x1) / 2, (y0 + y1) / 2));
    tool.OnLButtonDrag(At(x1, y1));
    tool.OnLButtonUp(At(x1, y1));
  }
};

// The gap across a level cut is the vertical interval: 2 mm at 600 dpi.
constexpr double kLevelGap = 2 / 25.4 * 600;

// Runs level lines over one panel and expects either two full-width pieces with one new undo step,
// or an untouched panel and no step.
TEST(RulerCutTool, CutLinesAreTakenAsDrawnOrExtendedToTheFrame) {
  struct Case {
    const char *name;
    double x0, x1;  // the level line at y 200
    size_t panels;
  };
  const Case cases[] = {
      {"across the frame", 0, 299, 2},
      {"ending inside, extended to the far edge", 0, 150, 2},
      {"inside, extended to both edges", 100, 130, 2},
      // Under 10 window pixels the line is not extended; a gap's length either side still stays inside.
      {"too short to extend", 140, 145, 1},
  };
  // A new page per case keeps an earlier cut from changing the panel or the history count of the
  // next one.
  for (const Case &c : cases) {
    CutPage p;
    QVLayer *frames = p.Frames("frames");
    RulerToolPage::Panel(frames, 20, 20, 280, 380);
    const int steps = p.History().GetCount();
    p.Drag(c.x0, 200, c.x1, 200);
    const std::vector<UCRectD> boxes = RulerToolPage::Boxes(frames);
    ASSERT_EQ(boxes.size(), c.panels) << c.name;
    EXPECT_EQ(p.History().GetCount(), steps + (c.panels == 2 ? 1 : 0)) << c.name;
    // The checks below read boxes[1], which does not exist when the panel stayed whole.
    if (c.panels != 2) continue;
    EXPECT_NEAR(boxes[0].left, 20, 1) << c.name;
    EXPECT_NEAR(boxes[0].right, 280, 1) << c.name;
    EXPECT_NEAR(boxes[1].left, 20, 1) << c.name;
    EXPECT_NEAR(boxes[1].right, 280, 1) << c.name;
    // The gap is 2 / 25.4 * 600, about 47.2 pixels. Centred on y 200, the upper piece ends near
    // 176.4 and the lower begins near 223.6; the next check confirms that the gap is centred on
    // the line.
    EXPECT_NEAR(boxes[1].top - boxes[0].bottom, kLevelGap, 1.5) << c.name;
    EXPECT_NEAR((boxes[1].top + boxes[0].bottom) / 2, 200, 1.5) << c.name;
  }
}

// The line from x 60 to 120 grows to the left panel's edges at 20 and 140. The right panel starts
// at 160 on the same level, so it would be split too if the line ran on past its own frame.
TEST(RulerCutTool, AnExtendedLineCutsOnlyTheLayerOfItsFrame) {
  CutPage p;
  QVLayer *left = p.Frames("left");
  RulerToolPage::Panel(left, 20, 20, 140, 380);
  QVLayer *right = p.Frames("right");
  RulerToolPage::Panel(right, 160, 20, 280, 380);
  // The line runs inside the left frame; the right frame lies on its extension only.
  p.Drag(60, 200, 120, 200);
  EXPECT_EQ(RulerToolPage::Boxes(left).size(), 2u);
  EXPECT_EQ(RulerToolPage::Boxes(right).size(), 1u);
}

// With the line reaching beyond the panel at both ends, the two stacked layers are both cut. The
// gap is 1 / 25.4 * 600, about 23.6 pixels, which differs enough from the level gap to show a
// mix-up of the two intervals.
TEST(RulerCutTool, ALineSpanningAFrameIsCutAsDrawnOnEveryLayer) {
  CutPage p;
  QVLayer *a = p.Frames("a");
  RulerToolPage::Panel(a, 20, 20, 280, 380);
  QVLayer *b = p.Frames("b");
  RulerToolPage::Panel(b, 20, 20, 280, 380);
  // A vertical cut: the horizontal interval is the gap.
  p.Drag(150, 0, 150, 399);
  for (QVLayer *l : {a, b}) {
    const std::vector<UCRectD> boxes = RulerToolPage::Boxes(l);
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_NEAR(boxes[1].left - boxes[0].right, 1 / 25.4 * 600, 1.5);
  }
  // Both layers' cuts are one step.
  const std::vector<UCRectD> cut = RulerToolPage::Boxes(a);
  // A single undo has to rejoin the panels of both layers, and a single redo has to split both
  // again.
  p.History().Undo(nullptr, 0);
  EXPECT_EQ(RulerToolPage::Boxes(a).size(), 1u);
  EXPECT_EQ(RulerToolPage::Boxes(b).size(), 1u);
  p.History().Redo(nullptr, 0);
  EXPECT_EQ(RulerToolPage::Boxes(a).size(), 2u);
  EXPECT_EQ(RulerToolPage::Boxes(b).size(), 2u);
}

// Draws the same line free, with the setting on and with Shift held. Thirty degrees lies nearer to
// 45 than to 0, so a locked line has slope 1, while the free one keeps tan 30, about 0.577.
TEST(RulerCutTool, AngleLockOrShiftTurnsTheLineToFortyFiveDegreeSteps) {
  struct Case {
    int angleLock, shift;
  };
  for (const Case c : {Case{0, 0}, Case{1, 0}, Case{0, 1}}) {
    const int lock = c.angleLock || c.shift;
    CutPage p;
    p.param->m_angleLock = c.angleLock;
    HeldKeys keys(c.shift, 0, 0);
    QVLayer *frames = p.Frames("frames");
    RulerToolPage::Panel(frames, 20, 20, 280, 380);
    // About 30 degrees below the level, through the frame.
    p.Drag(0, 100, 300, 100 + 300 * std::tan(30 * 3.14159265358979 / 180));
    const std::vector<UCRectD> boxes = RulerToolPage::Boxes(frames);
    ASSERT_EQ(boxes.size(), 2u) << lock;
    // The upper piece's lower edge slopes as the cut did: its height on the left and right.
    QVRulerObject *upper = nullptr;
    // The uncut panel's top is at 20, so the piece whose top lies above 25 is the upper one,
    // whatever order the cut left the pieces in. Ruler coordinates are divided by kRulerPx to get
    // pixels.
    for (int i = 0; i < RulerToolPage::Rulers(frames)->GetRulerCount(); ++i) {
      QVRulerObject *o = RulerToolPage::Rulers(frames)->GetRulerObject(i);
      if (o->GetBoundingBox().top / kRulerPx < 25) upper = o;
    }
    ASSERT_TRUE(upper) << lock;
    double lowLeft = 0, lowRight = 0;
    for (int v = 0; v < upper->GetVertexCount(); ++v) {
      const UCPointD q = upper->GetPoint(v);
      // Two corners lie on the left side, the panel's own and the one made by the cut. Taking the
      // greater y keeps the cut corner; the right side works the same way.
      if (q.x / kRulerPx < 25) lowLeft = std::max(lowLeft, q.y / kRulerPx);
      if (q.x / kRulerPx > 275) lowRight = std::max(lowRight, q.y / kRulerPx);
    }
    // 260 is the panel's width, from 20 to 280.
    const double slope = (lowRight - lowLeft) / 260;
    EXPECT_NEAR(slope, lock ? 1.0 : std::tan(30 * 3.14159265358979 / 180), 0.03) << lock;
  }
}

// Without a frame layer the tool refuses to start. A locked layer is not counted, and a drag
// across it leaves both the panel and the history alone.
TEST(RulerCutTool, HiddenAndLockedLayersAreNoTargets) {
  CutPage p;
  EXPECT_EQ(p.tool.CanStart(p.View()), 0);
  QVLayer *frames = p.Frames("frames");
  RulerToolPage::Panel(frames, 20, 20, 280, 380);
  EXPECT_EQ(CRulerCutTool::CountTargetLayers(p.page), 1);
  EXPECT_EQ(p.tool.CanStart(p.View()), 1);
  frames->Lock(1);
  EXPECT_EQ(CRulerCutTool::CountTargetLayers(p.page), 0);
  const int steps = p.History().GetCount();
  p.Drag(0, 200, 299, 200);
  EXPECT_EQ(RulerToolPage::Boxes(frames).size(), 1u);
  EXPECT_EQ(p.History().GetCount(), steps);
  // Unlocked again before it is hidden, so that the last count depends on visibility alone.
  frames->Lock(0);
  frames->SetVisibility(0);
  EXPECT_EQ(CRulerCutTool::CountTargetLayers(p.page), 0);
}

// The stored lengths 7, 8 and 0.9 differ from the preferences 4, 6 and 0.5, so a value read back
// shows which source it came from. The first read happens before the application object exists.
TEST(RulerCutTool, ThePreferenceGuttersAndFrameLineReplaceTheStoredLengths) {
  QVTestMain main;
  ParamFolder folder;
  CRulerCutToolParam stored;
  stored.m_cutIntervalHorz = UCLength(7, 2, 600);
  stored.m_cutIntervalVert = UCLength(8, 2, 600);
  stored.m_cutLineWidth = UCLength(0.9, 2, 600);
  const UCFilePath path = folder.Write(stored);
  {
    CRulerCutToolParam alone;
    folder.Read(path, alone);
    EXPECT_NEAR(alone.m_cutIntervalHorz.GetAs(2), 7, 1e-6) << "without preferences the stored lengths stay";
  }
  BodyApp app;
  app.body = [&](CAppPreference &prefs) {
    prefs.m_rulerHorzSetLength = UCLength(4, 2);
    prefs.m_rulerVertSetLength = UCLength(6, 2);
    prefs.m_rulerFrameLineWidth = UCLength(0.5, 2);
    CRulerCutToolParam read;
    folder.Read(path, read);
    EXPECT_NEAR(read.m_cutIntervalHorz.GetAs(2), 4, 1e-6);
    EXPECT_NEAR(read.m_cutIntervalVert.GetAs(2), 6, 1e-6);
    EXPECT_NEAR(read.m_cutLineWidth.GetAs(2), 0.5, 1e-6);
  };
  RunApplication(app);
}

// The lengths of the two components count, not their signs: (-3, 10) is vertical because 10
// exceeds 3, and (-5, 5) is a tie.
TEST(RulerCutTool, DirectionOfTheCut) {
  EXPECT_EQ(CRulerCutTool::CutDirection(UCPoint(0, 0), UCPoint(10, 3)), 1);
  EXPECT_EQ(CRulerCutTool::CutDirection(UCPoint(0, 0), UCPoint(-3, 10)), -1);
  EXPECT_EQ(CRulerCutTool::CutDirection(UCPoint(0, 0), UCPoint(-5, 5)), 0);
}

}  // namespace
