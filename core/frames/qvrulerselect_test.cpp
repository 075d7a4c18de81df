/*
 * Checks selecting, dragging and straightening on rulers that sit in a database. Held supplies
 * that database, because a ruler forwards its select calls to its owner and ignores them without
 * one. The dragging tests set flags first, then call SelectOffset and compare points; the
 * straightening tests do the same with HorzRulerLine and VertRulerLine. The expected values are
 * small enough to work out by hand.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "core/frames/qvrulerobject.h"
#include "core/frames/qvruler.h"
#include "platform/ulw/ulhooks.h"

namespace qvrulerselect_test {

// A ruler held by a database, as every selectable ruler is.
struct Held {
  QVRulerDataBase data;
  QVRulerObject *ruler;
  // The points and the closed flag are set before the ruler joins the database, so it is complete
  // by the time a test selects something.
  Held(int kind, std::vector<UCPointD> points, int closed) : ruler(new QVRulerObject(kind)) {
    for (const UCPointD &p : points) ruler->AddVertex(p);
    ruler->SetClosed(closed);
    data.AddObject(ruler);
  }
};

void ExpectNear(const UCPointD &got, const UCPointD &want) {
  EXPECT_NEAR(got.x, want.x, 1e-9);
  EXPECT_NEAR(got.y, want.y, 1e-9);
}

TEST(RulerSelection, SelectAllTakesHandlesInsteadOfVertices) {
  Held open(0, {{0, 0}, {10, 0}, {20, 0}}, 0);
  open.ruler->SetSelectAll(1);
  EXPECT_EQ(open.ruler->GetSelectedVertexCount(), 3);
  EXPECT_EQ(open.ruler->GetSelectedLineCount(), 2);

  Held ellipse(1, {{0, 0}, {10, 0}, {10, 10}, {0, 10}}, 1);
  // This vertex is picked before the handles exist. Selecting all must then leave the count at 1,
  // which shows that it reached only the handles.
  ellipse.ruler->SelectVertex(1, 1);
  ellipse.ruler->SetSelectID(4);
  const UCPointD corners[4] = {{0, 0}, {10, 0}, {10, 10}, {0, 10}};
  ellipse.ruler->CreateBoundHandle(corners);
  ellipse.ruler->SetSelectAll(1);
  EXPECT_EQ(ellipse.ruler->IsBoundHandleSelectedAll(), 1);
  EXPECT_EQ(ellipse.ruler->GetSelectedVertexCount(), 1);
  EXPECT_EQ(ellipse.ruler->GetSelectedLineCount(), 0);
  // Clearing has to undo all three kinds of state: the handles, the vertex picked earlier and the
  // select ID of 4.
  ellipse.ruler->SetSelectAll(0);
  EXPECT_EQ(ellipse.ruler->IsBoundHandleSelected(), 0);
  EXPECT_EQ(ellipse.ruler->GetSelectedVertexCount(), 0);
  EXPECT_EQ(ellipse.ruler->GetSelectID(), 0);
}

TEST(RulerSelection, TheDatabaseNumbersSelectionsAndKeepsHandlesApart) {
  Held h(0, {{0, 0}, {10, 0}, {20, 0}}, 0);
  QVRulerObject &r = *h.ruler;
  h.data.BeginSelect(1);  // each selection its own number
  const int first = h.data.GetSelectCounter();
  r.SelectLine(1, 1);
  r.SelectLine(0, 1);
  EXPECT_EQ(r.GetLineSelectID(1), first);
  EXPECT_EQ(r.GetLineSelectID(0), first + 1);
  // The last vertex of an open ruler starts no line.
  r.SelectLine(2, 1);
  EXPECT_EQ(r.GetLineSelectID(2), 0);
  r.SelectVertex(2, 5);
  EXPECT_EQ(r.IsVertexSelected(2), 5);
  EXPECT_EQ(r.GetSelectedVertexCount(), 0);  // only a flag of exactly 1 counts

  const UCPointD corners[4];
  r.CreateBoundHandle(corners);
  // Selecting one handle drops the lines and the vertex selected above, even the vertex with flag
  // 5.
  r.SelectBoundHandle(0, 1);
  EXPECT_EQ(r.GetSelectedLineCount(), 0);
  EXPECT_EQ(r.IsVertexSelected(2), 0);
  // While a handle is selected, vertices and lines are not.
  r.SelectVertex(0, 1);
  r.SelectLine(0, 1);
  EXPECT_EQ(r.IsVertexSelected(0), 0);
  EXPECT_EQ(r.IsLineSelected(0), 0);

  // This ruler has no owner, so the selection below goes nowhere and the flag stays 0.
  QVRulerObject loose(0);
  loose.AddVertex(UCPointD(0, 0));
  loose.SelectVertex(0, 1);
  EXPECT_EQ(loose.IsVertexSelected(0), 0);
}

// A closed 100 x 100 square whose top side (line 0, vertices 0 and 1) is selected.
struct TopSelected : Held {
  TopSelected() : Held(0, {{0, 0}, {100, 0}, {100, 100}, {0, 100}}, 1) {
    ruler->SelectVertex(0, 1);
    ruler->SelectVertex(1, 1);
    ruler->SelectLine(0, 1);
  }
};

TEST(RulerDragging, APartialDragKeepsTheNeighbouringSidesUnlessCtrlIsHeld) {
  {
    TopSelected h;
    // The top moves to (30, -20) and (130, -20) first. Its ends then slide along it to the upright
    // sides at x = 0 and x = 100, so only the -20 is left of the offset.
    h.ruler->SelectOffset(nullptr, UCPointD(30, -20), 0, nullptr, 1);
    ExpectNear(h.ruler->GetPoint(0), UCPointD(0, -20));
    ExpectNear(h.ruler->GetPoint(1), UCPointD(100, -20));
    ExpectNear(h.ruler->GetPoint(2), UCPointD(100, 100));
  }
  {
    TopSelected h;
    // The hook reports Ctrl as held. It is global, so it is reset right after the drag, before it
    // can affect other tests.
    ulSetKeyStateProc([](int key) { return key == 0x11 ? 1 : 0; });
    h.ruler->SelectOffset(nullptr, UCPointD(30, -20), 0, nullptr, 1);
    ulSetKeyStateProc(nullptr);
    ExpectNear(h.ruler->GetPoint(0), UCPointD(30, -20));
    ExpectNear(h.ruler->GetPoint(1), UCPointD(130, -20));
  }
  {
    TopSelected h;
    // With keepAngles 0 the result is the same as with Ctrl: the top moves by the full offset and
    // the sides slant.
    h.ruler->SelectOffset(nullptr, UCPointD(30, -20), 0, nullptr, 0);
    ExpectNear(h.ruler->GetPoint(1), UCPointD(130, -20));
    ExpectNear(h.ruler->GetPoint(2), UCPointD(100, 100));
  }
}

TEST(RulerDragging, AWholeDragMovesOnlyASelectedRulerAndTheBoxWaitsForTheEnd) {
  Held h(0, {{0, 0}, {10, 0}}, 0);
  // The ruler isn't selected yet, so a whole drag must do nothing.
  h.ruler->SelectOffset(nullptr, UCPointD(5, 5), 1, nullptr, 0);
  EXPECT_EQ(h.ruler->GetPoint(0), UCPointD(0, 0));
  h.ruler->SetSelectID(1);
  h.ruler->SelectOffset(nullptr, UCPointD(5, 5), 1, nullptr, 0);
  EXPECT_EQ(h.ruler->GetPoint(1), UCPointD(15, 5));
  // The point already has y 5, but the box still gives the old top. Code that needs the box after
  // a drag must call SelectOffsetEnd first.
  EXPECT_EQ(h.ruler->GetBoundingBox().top, 0);
  h.ruler->SelectOffsetEnd();
  EXPECT_EQ(h.ruler->GetBoundingBox().top, 5);
}

TEST(RulerStraightening, SelectedLinesTurnHorizontalOrVertical) {
  // A 3-4-5 triangle gives length 50 and the middle (15, 20), so the level line runs from 15 - 25
  // = -10 to 15 + 25 = 40.
  Held straight(0, {{0, 0}, {30, 40}}, 0);
  EXPECT_EQ(straight.ruler->HorzRulerLine(nullptr), 0);
  straight.ruler->SelectLine(0, 1);
  EXPECT_EQ(straight.ruler->HorzRulerLine(nullptr), 1);
  ExpectNear(straight.ruler->GetPoint(0), UCPointD(-10, 20));
  ExpectNear(straight.ruler->GetPoint(1), UCPointD(40, 20));
  EXPECT_EQ(straight.ruler->HorzRulerLine(nullptr), 0);

  Held upright(0, {{0, 0}, {30, 40}}, 0);
  upright.ruler->SelectLine(0, 1);
  EXPECT_EQ(upright.ruler->VertRulerLine(nullptr), 1);
  // The same line stood upright keeps its middle: y runs from 20 - 25 = -5 to 20 + 25 = 45 at x =
  // 15.
  ExpectNear(upright.ruler->GetPoint(0), UCPointD(15, -5));
  ExpectNear(upright.ruler->GetPoint(1), UCPointD(15, 45));

  // Line 1 of an open four-vertex ruler turns about vertex 1 and keeps its length.
  Held open(0, {{0, 0}, {100, 0}, {130, 40}, {200, 40}}, 0);
  open.ruler->SelectLine(1, 1);
  EXPECT_EQ(open.ruler->HorzRulerLine(nullptr), 1);
  ExpectNear(open.ruler->GetPoint(1), UCPointD(100, 0));
  ExpectNear(open.ruler->GetPoint(2), UCPointD(150, 0));

  // On a closed ruler both neighbours keep their direction.
  Held closed(0, {{0, 0}, {100, 10}, {100, 100}, {0, 100}}, 1);
  closed.ruler->SelectLine(0, 1);
  // The middle of the line is (50, 5) and the neighbours stand at x = 0 and x = 100, so both ends
  // should come to y = 5.
  EXPECT_EQ(closed.ruler->HorzRulerLine(nullptr), 1);
  EXPECT_NEAR(closed.ruler->GetPoint(0).x, 0, 1e-9);
  EXPECT_NEAR(closed.ruler->GetPoint(1).x, 100, 1e-9);
  EXPECT_NEAR(closed.ruler->GetPoint(0).y, closed.ruler->GetPoint(1).y, 1e-9);
}

TEST(RulerStraightening, ASelectedEllipseTurnsItsMajorAxis) {
  std::vector<UCPointD> points;
  for (int i = 0; i < 8; ++i) {
    // Steps of 45 degrees put points i and i + 4 opposite each other through the centre. The 0.3
    // keeps the points off the coordinate axes.
    const double t = M_PI / 4 * i + 0.3;
    points.emplace_back(100 * std::cos(t), 50 * std::sin(t) + 20 * std::cos(t));
  }
  Held h(1, points, 1);
  // An axis other than -1 and a select ID send straightening down the ellipse path, so no line has
  // to be selected. Points 0 and 4 then show the direction of the axis.
  h.ruler->SetEllipseAxis(0);
  h.ruler->SetSelectID(1);
  EXPECT_EQ(h.ruler->HorzRulerLine(nullptr), 1);
  EXPECT_NEAR(h.ruler->GetPoint(0).y, h.ruler->GetPoint(4).y, 1e-9);
  EXPECT_EQ(h.ruler->VertRulerLine(nullptr), 1);
  EXPECT_NEAR(h.ruler->GetPoint(0).x, h.ruler->GetPoint(4).x, 1e-9);
}

}  // namespace qvrulerselect_test
