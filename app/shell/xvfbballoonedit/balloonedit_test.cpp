// A speech balloon edited on the page from outside on a virtual X server: the program opens a page whose
// current layer is a balloon with two tails, and the person drags the last point of a tail and the
// frame's top-left handle and moves the balloon with the Right key. The page saved then keeps the new
// frame and tail points and shows them when it is opened again; the first undo takes back only the
// nudge, three bring the first frame and tails back, and the saves keep each state. Each step's screen
// is saved.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "app/shell/testsupport/balloonfile.h"
#include "core/documents/qvpagedocument.h"
#include "core/frames/qvruler.h"
#include "core/frames/qvrulerobject.h"
#include "core/layers/qvlayerarray.h"
#include "core/layers/qvlayerkind.h"
#include "core/text/qvtextframev4layer.h"
#include "core/text/qvtextlayer.h"

// Last: Xlib defines names the other headers use.
#include "app/shell/testsupport/programjourney.h"

namespace balloonedit_test {

namespace {

constexpr int kWidth = 1200, kHeight = 1600;
// Away from the page's middle row and column, where the paper is found.
constexpr double kLeft = 150, kTop = 150, kRight = 550, kBottom = 450;
const std::vector<UCPointD> kTailA = {{450, 450}, {480, 560}, {520, 680}};
const std::vector<UCPointD> kTailB = {{200, 450}, {170, 620}};

bool WritePage(const std::string &path) {
  return QvWriteBalloonPage(path, kWidth, kHeight, UCRectD(kLeft, kTop, kRight, kBottom), {kTailA, kTailB}, "ab");
}

struct Balloon {
  bool found = false;
  UCRectD frame;  // page pixels of the frame's vertices
  std::vector<std::vector<UCPointD>> tails;
};

Balloon ReadBalloon(const std::string &path) {
  QvSavedPage saved(path);
  Balloon out;
  if (!saved.opened) return out;
  for (int i = 0; i < saved.page.GetLayerCount(); ++i) {
    auto *b = dynamic_cast<QVTextFrameV4Layer *>(saved.page.GetLayer(i));
    if (!b) continue;
    out.found = true;
    for (int r = 0; r < b->GetRulerCount(); ++r) {
      const QVRulerObject *o = b->GetRulerObject(r);
      std::vector<UCPointD> points;
      for (int v = 0; v < o->GetVertexCount(); ++v) points.push_back(UCPointD(o->GetPoint(v).x / 16, o->GetPoint(v).y / 16));
      if (o->IsTail()) {
        out.tails.push_back(points);
        continue;
      }
      out.frame = UCRectD(points[0].x, points[0].y, points[0].x, points[0].y);
      for (const UCPointD &p : points) {
        out.frame.left = std::min(out.frame.left, p.x);
        out.frame.top = std::min(out.frame.top, p.y);
        out.frame.right = std::max(out.frame.right, p.x);
        out.frame.bottom = std::max(out.frame.bottom, p.y);
      }
    }
  }
  return out;
}

class BalloonEdit : public QvProgramJourney {
 protected:
  BalloonEdit() : QvProgramJourney("balloonedit") {}
};

TEST_P(BalloonEdit, AFrameCornerATailPointAndAnArrowKeyAreSavedReopenedAndUndone) {
  const std::string start = Home().Tmp() + "/balloon.qpg";
  const std::string edited = Home().Tmp() + "/edited/edited.qpg", dragged = Home().Tmp() + "/dragged/dragged.qpg";
  const std::string undone = Home().Tmp() + "/undone/undone.qpg";
  ASSERT_TRUE(WritePage(start));
  QvXInput &x = X();
  QvPageScreen &s = Screen();
  {
    QvProgram program;
    QvXWindow f;
    const QvBox paper = StartOnPaper(program, f, {start});
    ASSERT_GT(paper.Width(), 0);
    // The page fits the view whole: page pixels to screen pixels.
    const QvPaperMap screen(paper, kWidth);
    QvSettle(x);
    s.Shot("opened");
    const QvBox balloon{paper.left, paper.top, screen(kRight + 120, 0).first, screen(0, 760).second};

    // The last point of the first tail, pulled down and right.
    const auto tip = screen(kTailA[2].x, kTailA[2].y);
    QImage before = s.Last();
    s.Drag({tip, {tip.first + 6, tip.second + 6}, {tip.first + 14, tip.second + 12}, {tip.first + 20, tip.second + 18}});
    EXPECT_TRUE(s.AwaitChange(before, balloon, 20)) << "the tail did not follow its point";
    QvSettle(x);
    s.Shot("tail_dragged");

    // The frame's top-left handle stands five screen pixels outside the corner of the balloon's
    // extent, which the tails do not reach.
    const auto corner = screen(kLeft, kTop);
    const std::pair<int, int> handle{corner.first - 5, corner.second - 5};
    before = s.Last();
    s.Drag({handle, {handle.first - 8, handle.second - 6}, {handle.first - 20, handle.second - 12}, {handle.first - 30, handle.second - 16}});
    EXPECT_TRUE(s.AwaitChange(before, balloon, 20)) << "the frame did not follow its handle";
    QvSettle(x);
    s.Shot("frame_dragged");

    // Right moves the balloon a pixel.
    before = s.Last();
    x.Key(XK_Right);
    s.AwaitChange(before, balloon, 5, 3000);
    QvSettle(x);
    s.Shot("nudged");
    ASSERT_TRUE(s.SaveAs(edited)) << "the edited page was not saved";
    // The first undo takes the nudge back: the page saved then is the dragged one.
    for (int i = 0; i < 3; ++i) {
      before = s.Last();
      x.Key(XK_z, {XK_Control_L});
      s.AwaitChange(before, balloon, 5, 3000);
      QvSettle(x);
      s.Shot("undo" + std::to_string(i + 1));
      if (i == 0) {
        ASSERT_TRUE(s.SaveAs(dragged)) << "the page after one undo was not saved";
      }
    }
    ASSERT_TRUE(s.SaveAs(undone)) << "the undone page was not saved";
    s.Quit(f);
    s.DeclineKeepingTheStory(&program);
    EXPECT_EQ(program.WaitExit(20), 0) << "File, Quit did not end the program";
  }

  // Started again on the edited page, the balloon shows as it was saved.
  {
    QvProgram program;
    QvXWindow f;
    const QvBox paper = StartOnPaper(program, f, {edited});
    ASSERT_GT(paper.Width(), 0);
    QvSettle(x);
    EXPECT_GT(QvBlack(s.Shot("reopened"), QvBox{paper.left, paper.top, paper.left + paper.Width() / 2, paper.top + paper.Height() / 2}), 100)
        << "the balloon's outline on the screen";
    s.Quit(f);
    s.DeclineKeepingTheStory(&program);
    EXPECT_EQ(program.WaitExit(20), 0) << "File, Quit did not end the program";
  }

  const Balloon e = ReadBalloon(edited);
  ASSERT_TRUE(e.found) << "no balloon on the edited page";
  const Balloon d = ReadBalloon(dragged);
  ASSERT_TRUE(d.found) << "no balloon on the page after one undo";
  ASSERT_EQ(d.tails.size(), 2u);
  EXPECT_NEAR(e.frame.left - d.frame.left, 1, 0.25) << "Right moves the balloon a pixel";
  EXPECT_NEAR(e.frame.top, d.frame.top, 0.25);
  EXPECT_NEAR(e.tails[1][1].x - d.tails[1][1].x, 1, 0.25) << "the tails move with it";

  const Balloon u = ReadBalloon(undone);
  ASSERT_TRUE(u.found) << "no balloon on the undone page";
  EXPECT_NEAR(u.frame.left, kLeft, 0.5);
  EXPECT_NEAR(u.frame.top, kTop, 0.5);
  EXPECT_NEAR(u.frame.right, kRight, 0.5);
  EXPECT_NEAR(u.frame.bottom, kBottom, 0.5);
  ASSERT_EQ(u.tails.size(), 2u);
  for (size_t i = 0; i < kTailA.size(); ++i) {
    EXPECT_NEAR(u.tails[0][i].x, kTailA[i].x, 0.5) << i;
    EXPECT_NEAR(u.tails[0][i].y, kTailA[i].y, 0.5) << i;
  }
}

INSTANTIATE_TEST_SUITE_P(WindowManagers, BalloonEdit, ::testing::Values(QvTestWm::kNone, QvTestWm::kOpenbox),
                         QvJourneyName);

}  // namespace

}  // namespace balloonedit_test
