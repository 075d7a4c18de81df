#include "core/layers/qvtextframe.h"

#include <gtest/gtest.h>

#include "core/layers/qvframefolderlayer.h"

TEST(QVTextFrame, BalloonAndGroupAnswerTheirKindsAndAreas) {
  QVTextFrameV4Layer balloon;
  EXPECT_EQ(balloon.GetLayerType(), QVKIND_TEXT_FRAME_V4);
  EXPECT_EQ(balloon.IsBalloonLayer(), 1);
  balloon.SetFrameExtent(RECT{1, 2, 30, 40});
  RECT r{};
  balloon.GetFrameExtent(r);
  EXPECT_EQ(r.right, 30);
  QVTextGroupLayer group;
  EXPECT_EQ(group.GetLayerType(), QVKIND_TEXT_GROUP);
  group.SetFrameArea(UCRect(5, 6, 7, 8));
  EXPECT_EQ(group.GetUnionFrameArea(), UCRect(5, 6, 7, 8));
}

TEST(QVRulerFunction, ClosedPanelsContainPointsByTheEvenOddRule) {
  QVFrameFolderLayer folder;
  QVRulerFunction &rulers = folder;
  EXPECT_EQ(rulers.GetCloseRulerCount(), 0);
  EXPECT_EQ(rulers.IsInsideClosedRuler(UCPointD(10, 10)), 0);
  rulers.AddRulerObject2(new QVRulerPanel({{0, 0}, {100, 0}, {100, 100}, {0, 100}}, 1, 10));
  rulers.AddRulerObject2(new QVRulerPanel({{200, 0}, {300, 0}, {300, 100}}, 0, 10));
  EXPECT_EQ(rulers.GetCloseRulerCount(), 1);
  struct Case {
    double x, y;
    int inside;
  } cases[] = {{50, 50, 1}, {150, 50, 0}, {-1, 50, 0}, {280, 20, 0}};
  for (const Case &c : cases) EXPECT_EQ(rulers.IsInsideClosedRuler(UCPointD(c.x, c.y)), c.inside) << c.x;
  const UCPointD p = QVRulerFunction::PageToRulerPoint(UCPoint(600, 300), 600);
  EXPECT_DOUBLE_EQ(p.x, 9600);
  EXPECT_DOUBLE_EQ(p.y, 4800);
}
