/*
 * Checks how SeparateRuler divides panels, with parallel cuts that follow the sides and
 * right-angle cuts that stand upright. The fixture provides a page and the expected gutters in
 * units. A test adds closed frames, separates them and measures the resulting pieces by their
 * bounding boxes or vertices. Sorting the boxes makes the checks independent of the order in which
 * the pieces were stored.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "core/documents/qvpagedocument.h"
#include "core/documents/qvpageinfo.h"
#include "core/documents/testsupport/qvmaintest.h"
#include "core/documents/testsupport/qvpagetest.h"
#include "core/frames/qvrulerfunction.h"

namespace qvrulerseparate_test {

struct Mixin : QVRulerFunction {
  Mixin() { CreateRulerObject(600); }
};

QVRulerObject *Frame(std::vector<UCPointD> points) {
  auto *o = new QVRulerObject(0);
  for (const UCPointD &p : points) o->AddVertex(p);
  o->SetClosed(1);
  return o;
}

// The pieces' boxes sorted top to bottom, then left to right.
std::vector<UCRectD> Boxes(const Mixin &m) {
  std::vector<UCRectD> out;
  for (int i = 0; i < m.GetRulerCount(); ++i) out.push_back(m.GetRulerObject(i)->GetBoundingBox());
  std::sort(out.begin(), out.end(), [](const UCRectD &a, const UCRectD &b) {
    // Tops within one unit count as the same row, so small rounding differences don't upset the
    // order from left to right.
    return std::abs(a.top - b.top) > 1 ? a.top < b.top : a.left < b.left;
  });
  return out;
}

class Separating : public testing::Test {
 protected:
  Separating() { qvTestGeometry(page, 2000, 2000); }
  QVTestMain main;
  QVPageDocument page;
  // These must match the gaps that SeparateRuler uses, 3 mm between columns and 5 mm between rows.
  // The two differ so that a mix-up would show.
  const double gx = UCLength(3, 2, 9600).GetAsPixel(9600), gy = UCLength(5, 2, 9600).GetAsPixel(9600);
};

TEST_F(Separating, ThreeColumnsAreEqualWithTwoHorizontalGutters) {
  Mixin m;
  m.AddRulerObject(Frame({{0, 0}, {9600, 0}, {9600, 9600}, {0, 9600}}));
  ASSERT_EQ(m.SeparateRuler(&page, 3, 1, 0), 1);
  const std::vector<UCRectD> b = Boxes(m);
  ASSERT_EQ(b.size(), 3u);
  EXPECT_NEAR(b[0].left, 0, 1);
  // A box ends one unit after its last vertex, so a side at 9600 gives 9601. The gutter checks
  // below subtract that unit again.
  EXPECT_NEAR(b[2].right, 9601, 1) << "the outer sides stay";
  for (int i = 0; i < 3; ++i) {
    EXPECT_NEAR(b[i].Width(), b[0].Width(), 2) << i;
    EXPECT_NEAR(b[i].top, 0, 1);
  }
  EXPECT_NEAR(b[1].left - (b[0].right - 1), gx, 2);
  EXPECT_NEAR(b[2].left - (b[1].right - 1), gx, 2);
  EXPECT_DOUBLE_EQ(m.GetHorzGap(), 3);
}

TEST_F(Separating, TwoByTwoUsesTheVerticalGapBetweenRows) {
  Mixin m;
  m.AddRulerObject(Frame({{0, 0}, {9600, 0}, {9600, 9600}, {0, 9600}}));
  for (int parallel : {0, 1}) {
    Mixin grid;
    grid.AddRulerObject(Frame({{0, 0}, {9600, 0}, {9600, 9600}, {0, 9600}}));
    ASSERT_EQ(grid.SeparateRuler(&page, 2, 2, parallel), 1) << parallel;
    const std::vector<UCRectD> b = Boxes(grid);
    ASSERT_EQ(b.size(), 4u) << parallel;
    // Boxes 0 and 1 form the top row and 2 and 3 the bottom row, so 0 and 2 share a column and 0
    // and 1 a row.
    EXPECT_NEAR(b[2].top - (b[0].bottom - 1), gy, 2) << parallel;
    EXPECT_NEAR(b[1].left - (b[0].right - 1), gx, 2) << parallel;
  }
}

TEST_F(Separating, ParallelCutsFollowTheSlantRightAngleCutsStandUpright) {
  // The top is 6000 long and the bottom 9600, so only the right side slants.
  const std::vector<UCPointD> trapezoid{{0, 0}, {6000, 0}, {9600, 9600}, {0, 9600}};
  struct Case {
    int parallel;
    bool slanted;
  } cases[] = {{1, true}, {0, false}};
  for (const Case &c : cases) {
    Mixin m;
    m.AddRulerObject(Frame(trapezoid));
    ASSERT_EQ(m.SeparateRuler(&page, 2, 1, c.parallel), 1);
    ASSERT_EQ(m.GetRulerCount(), 2);
    // The left piece's cut side: its two rightmost vertices.
    const QVRulerObject *left = m.GetRulerObject(0)->GetBoundingBox().left < 1 ? m.GetRulerObject(0) : m.GetRulerObject(1);
    std::vector<UCPointD> v;
    for (int i = 0; i < left->GetVertexCount(); ++i) v.push_back(left->GetPoint(i));
    std::sort(v.begin(), v.end(), [](const UCPointD &a, const UCPointD &b) { return a.x > b.x; });
    const double top = v[0].y < v[1].y ? v[0].x : v[1].x, bottom = v[0].y < v[1].y ? v[1].x : v[0].x;
    if (c.slanted) {
      // The middles of the top and bottom sides are 3000 and 4800, which gives the slant of 1800.
      // The left piece ends half a gutter before that line.
      EXPECT_NEAR(top, 3000 - gx / 2, 15);
      EXPECT_NEAR(bottom - top, 1800, 2) << "the gutter joins the sides' middles";
    } else {
      EXPECT_NEAR(top, bottom, 1);
    }
  }
}

TEST_F(Separating, WhatCannotBeDividedStaysWhole) {
  Mixin five;
  // Both methods divide by position, but the parallel one needs two pairs of opposite sides, which
  // five vertices don't give.
  five.AddRulerObject(Frame({{0, 0}, {4800, 0}, {9600, 4800}, {9600, 9600}, {0, 9600}}));
  EXPECT_EQ(five.SeparateRuler(&page, 2, 2, 1), 0) << "parallel needs four vertices";
  EXPECT_EQ(five.GetRulerCount(), 1);

  Mixin two;
  two.AddRulerObject(Frame({{0, 0}, {4000, 0}, {4000, 4000}, {0, 4000}}));
  two.AddRulerObject(Frame({{5000, 0}, {9000, 0}, {9000, 4000}, {5000, 4000}}));
  EXPECT_EQ(two.SeparateRuler(&page, 2, 1, 0), 0) << "two unselected frames on a single page";
  EXPECT_EQ(two.GetRulerCount(), 2);
  // A selection settles which frame is meant. The first frame stays whole and the second becomes
  // two, which makes three.
  two.GetRuler()->GetDataBase()->SelectObject(two.GetRulerObject(1), 1);
  EXPECT_EQ(two.SeparateRuler(&page, 2, 1, 0), 1);
  EXPECT_EQ(two.GetRulerCount(), 3) << "only the selected one";
}

}  // namespace qvrulerseparate_test
