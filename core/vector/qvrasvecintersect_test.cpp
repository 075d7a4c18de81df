/*
 * Checks an intersect area, given once as a vector rectangle and once as a mask bitmap, with point
 * tests, stroke tests and crossing queries. The tests lay a horizontal stroke across the area and
 * compare the reported curve parameters and border edges with values worked out by hand. The
 * inside flag goes into IntersectStroke as the state at the stroke's head and comes back as the
 * state after its last crossing.
 */
#include "core/vector/qvrasvecintersect.h"

#include <gtest/gtest.h>

#include <memory>

#include "common/vmem/ucvirtualmemory.h"
#include "core/vector/testsupport/vectorfixture.h"

namespace {

// The single curve starts at a and gets its end only from the tail point, so the bounds are
// recalculated after SetTailPoint.
QVVStroke *Line(QVVecTestLayer &layer, UCPoint a, UCPoint b) {
  QVVStroke *s = layer.GetDataBase()->AddStroke(QVV_STRAIGHT | QVV_NO_LINESCALE, nullptr, 0, 0xFF000000, nullptr);
  s->AddCurve(a, a);
  s->SetTailPoint(b);
  s->RecalcRect();
  layer.GetSearch()->AddStrokeDirect(s);
  return s;
}

TEST(QVRasVecIntersect, RectangleArea) {
  QVVecTestLayer layer(256, 256);
  QVVStroke *s = Line(layer, UCPoint(0, 500), UCPoint(2000, 500));
  QVRasVecIntersect area;
  UCTArray<QVRasVecIntersect::LINE_INTERSECT> out;
  int inside = 0;
  EXPECT_EQ(area.IsStrokeInArea(s, 1), 1);  // no area: all inside, no crossings
  EXPECT_EQ(area.IntersectStroke(s, out, inside, 1), 0);
  EXPECT_EQ(out.GetSize(), 0);

  area.SetIntersectAreaByVecRect(UCRect(1000, 0, 1500, 1000));
  EXPECT_EQ(area.IsPointInArea(UCPoint(1000, 0)), 1);
  EXPECT_EQ(area.IsPointInArea(UCPoint(1500, 10)), 0);  // right and bottom edges are outside
  EXPECT_EQ(area.IsPointInArea(UCPoint(1100, 1000)), 0);
  EXPECT_EQ(area.IsStrokeInArea(s, 1), 0);
  EXPECT_EQ(area.IsStrokeInArea(s, 0), 1);

  // The head (0, 500) lies left of the area, so inside starts as 0, and two crossings bring it
  // back to 0. On a length of 2000 they fall at 1000 / 2000 = 0.5 and 1500 / 2000 = 0.75.
  inside = area.IsPointInArea(s->GetHeadPoint());
  EXPECT_EQ(area.IntersectStroke(s, out, inside, 1), 1);
  ASSERT_EQ(out.GetSize(), 2);
  EXPECT_EQ(out[0].kind, 0);
  EXPECT_NEAR(out[0].t, 0.5f, 0.001f);
  // Entering through the left side: the edge runs downwards along it.
  EXPECT_EQ(out[0].edgeFrom, UCPoint(1000, 490));
  EXPECT_EQ(out[0].edgeTo, UCPoint(1000, 510));
  EXPECT_EQ(out[1].kind, 1);
  EXPECT_NEAR(out[1].t, 0.75f, 0.001f);
  EXPECT_EQ(out[1].edgeFrom, UCPoint(1500, 510));
  EXPECT_EQ(inside, 0);

  area.SetIntersectAreaByVecRect(UCRect(0, 0, 4096, 4096));
  EXPECT_EQ(area.SelectStroke(layer.GetSearch(), 1), 1);
  EXPECT_TRUE(s->GetTypeFlag(QVV_SELECTED));
}

TEST(QVRasVecIntersect, MaskAreaWithScaleAndOffset) {
  ucGetVirtualMemory()->Create(32u << 20, static_cast<const char *>(nullptr), 0);
  QVVecTestLayer layer(256, 256);
  UCVOffscreen *mask = UCVOffscreen::CreateOffscreen(1);
  mask->Create(ucGetVirtualMemory(), 256, 256, 300);  // half the layer's 600 dpi: 32 units a pixel
  {
    UCVOffscreenAutoLock lock(mask, 1);
    mask->RectFill(UCRect(10, 0, 20, 256), 0, 0xFF000000);
  }
  {
    QVRasVecIntersect area;
    // Two mask pixels of offset are 64 units, so mask columns 10 to 19 cover x from 64 + 320 up
    // to, but not including, 64 + 640.
    const UCPoint at(2, 0);
    area.SetIntersectAreaByOffscr(mask, 600, nullptr, &at);
    EXPECT_EQ(area.PosVectorToOffscr(UCPoint(64 + 320, 5)), UCPoint(10, 0));
    struct Case {
      int x, in;
    } cases[] = {{64 + 320, 1}, {64 + 319, 0}, {64 + 639, 1}, {64 + 640, 0}};
    for (const Case &c : cases) EXPECT_EQ(area.IsPointInArea(UCPoint(c.x, 100)), c.in) << c.x;
    QVVStroke *s = Line(layer, UCPoint(0, 3200), UCPoint(2000, 3200));
    UCTArray<QVRasVecIntersect::LINE_INTERSECT> out;
    int inside = 0;
    EXPECT_EQ(area.IntersectStroke(s, out, inside, 1), 1);
    ASSERT_EQ(out.GetSize(), 2);
    EXPECT_EQ(out[0].kind, 0);
    // The border may be off by 16 units, half a mask pixel.
    EXPECT_NEAR(out[0].t * 2000, 384, 16);
    EXPECT_EQ(out[0].edgeFrom.x, out[0].edgeTo.x);  // the traced border is vertical
    EXPECT_NE(out[0].edgeFrom.y, out[0].edgeTo.y);
  }
  UCVOffscreen::DeleteOffscreen(mask);
}

}  // namespace
