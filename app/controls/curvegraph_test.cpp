#include "app/controls/curvegraph.h"

#include <gtest/gtest.h>

#include "app/controls/resourceids.h"
#include "app/controls/testsupport/commandhost.h"

namespace curvegraph_test {

namespace {

// A graph of 258 x 258 pixels: its plot area is 256 x 256 from (1, 1).
struct Fixture {
  QvCommandHost host;
  CWCurveGraph window;
  CCurveGraphCtrl *graph = nullptr;
  Fixture() {
    const RECT r{20, 20, 340, 340};
    host.Create(nullptr, &r);
    EXPECT_EQ(window.Create(host, 9, RECT{0, 0, 258, 258}), 1);
    graph = window.GetGraph();
  }
  void set(std::initializer_list<POINT> points) {
    graph->m_maxPoints = 32;
    graph->SetPoints(points.begin(), static_cast<int>(points.size()));
    window.UpdateGraph();
  }
  // Presses at a pixel and moves through the path, releasing at its end; hooks run after the moves.
  void drag(POINT at, std::initializer_list<POINT> path, std::function<void()> afterMoves = nullptr) {
    std::vector<std::function<void()>> during;
    POINT end = at;
    // The loop reads the button and then the cursor: one move per pass.
    for (POINT p : path) {
      during.push_back(qvMoveTo(host, (end = p).x, p.y));
      during.push_back([] {});
    }
    if (afterMoves) during.push_back(afterMoves);
    during.push_back(qvRelease(host, end.x, end.y));
    host.commands.clear();
    qvPressPolled(host, at, during, [&] { graph->OnLButtonDown(at); });
  }
  POINT point(int i) const {
    POINT all[32];
    graph->GetPoints(all, 32);
    return all[i];
  }
  POINT pixel(int i) const { return graph->ValueToPixel(point(i)); }
};

TEST(CurveGraph, NewGraphHoldsTheCornersAndAddsNoneAtTwo) {
  Fixture f;
  ASSERT_NE(f.graph, nullptr);
  POINT out[4] = {{7, 7}, {7, 7}, {7, 7}, {7, 7}};
  EXPECT_EQ(f.graph->GetPoints(out, 4), 2);
  EXPECT_EQ(out[0], (POINT{0, 0}));
  EXPECT_EQ(out[1], (POINT{255, 255}));
  EXPECT_EQ(out[2], (POINT{0, 0}));
  EXPECT_EQ(out[3], (POINT{0, 0}));
  f.drag(POINT{128, 40}, {});
  EXPECT_EQ(f.graph->GetPointCount(), 2);
  EXPECT_TRUE(f.host.commands.empty());
  EXPECT_EQ(f.graph->ValueToPixel(POINT{255, 0}), (POINT{257, 257}));
  EXPECT_EQ(f.graph->PixelToValue(POINT{1, 257}), (POINT{0, 0}));
}

TEST(CurveGraph, PickingTheNearerPointAndTheLowerIndexOnTies) {
  Fixture f;
  f.set({{0, 0}, {100, 100}, {110, 110}, {255, 255}});
  ASSERT_EQ(f.pixel(1), (POINT{101, 156}));
  ASSERT_EQ(f.pixel(2), (POINT{111, 146}));
  struct Case {
    POINT at;
    int picked;
  };
  for (const Case &c : {Case{{106, 151}, 1}, Case{{107, 150}, 2}, Case{{105, 152}, 1}, Case{{111, 136}, 2},
                        Case{{111, 135}, -1}, Case{{50, 200}, -1}})
    EXPECT_EQ(f.graph->HitTest(c.at.x, c.at.y), c.picked) << c.at.x << "," << c.at.y;
}

TEST(CurveGraph, AddingAPointSortsItInAndDragsIt) {
  Fixture f;
  f.graph->m_maxPoints = 3;
  f.drag(POINT{129, 129}, {{129, 100}, {129, 90}});
  EXPECT_EQ(f.host.commands, (std::vector<int>{3, 3, 3, 2}));
  ASSERT_EQ(f.graph->GetPointCount(), 3);
  EXPECT_EQ(f.point(1), f.graph->PixelToValue(POINT{129, 90}));
  f.drag(POINT{60, 60}, {{70, 70}});  // full: nothing added, nothing sent
  EXPECT_EQ(f.graph->GetPointCount(), 3);
  EXPECT_TRUE(f.host.commands.empty());
}

TEST(CurveGraph, InnerPointsStayBetweenNeighboursAndInRange) {
  struct Case {
    POINT to;
    POINT value;
  };
  // Pixel 52 is value 50, the left neighbour's x; pixel 51 is one step further.
  for (const Case &c : {Case{{52, 156}, {50, 100}}, Case{{51, 156}, {51, 100}}, Case{{250, 156}, {199, 100}},
                        Case{{102, -15}, {100, 255}}, Case{{102, 270}, {100, 0}}}) {
    Fixture f;
    f.set({{0, 0}, {50, 50}, {100, 100}, {200, 200}, {255, 255}});
    f.drag(f.pixel(2), {c.to});
    EXPECT_EQ(f.point(2), c.value) << c.to.x << "," << c.to.y;
    EXPECT_EQ(f.graph->GetPointCount(), 5);
  }
  Fixture ends;
  ends.drag(ends.pixel(0), {{100, 100}, {120, -40}});
  EXPECT_EQ(ends.point(0), (POINT{0, 255}));
  EXPECT_EQ(ends.host.commands, (std::vector<int>{3, 3, 2}));
}

TEST(CurveGraph, DraggedFarOutsideShowsTheRemovalCursorAndRemovesAtTheRelease) {
  Fixture f;
  f.set({{0, 0}, {100, 100}, {255, 255}});
  int during = 0;
  f.drag(f.pixel(1), {{150, 150}, {300, 150}}, [&] { during = f.graph->GetCursorId(); });
  EXPECT_EQ(during, 156);
  for (const CResourceID &id : {RID_CURSOR_156, RID_CURSOR_798}) {
    CCursor cursor(f.window);
    EXPECT_TRUE(cursor.Load(id)) << id.GetID();
  }
  EXPECT_EQ(f.graph->GetPointCount(), 2);
  EXPECT_EQ(f.host.commands, (std::vector<int>{3, 3, 2}));
  f.set({{0, 0}, {100, 100}, {255, 255}});
  f.drag(f.pixel(1), {{300, 150}, {270, 150}}, [&] { during = f.graph->GetCursorId(); });
  EXPECT_EQ(during, 798);  // within 20 pixels again
  EXPECT_EQ(f.graph->GetPointCount(), 3);
}

TEST(CurveGraph, TablesPinTheEndsAndFailWithoutASpan) {
  Fixture f;
  int values[256];
  EXPECT_EQ(f.graph->GetTable(values, 256), 1);
  EXPECT_EQ(values[0], 0);
  EXPECT_EQ(values[128], 128);
  EXPECT_EQ(values[255], 255);
  f.set({{0, 0}, {128, 200}, {255, 255}});
  EXPECT_EQ(f.graph->GetTable(values, 256), 1);
  EXPECT_EQ(values[0], 0);
  EXPECT_EQ(values[255], 255);
  struct Case {
    std::vector<POINT> points;
    int first, last;
  };
  for (const Case &c : {Case{{{10, 5}}, -7, -7}, Case{{{10, 0}, {10, 255}}, 0, 255}, Case{{{10, 5}, {10, 9}}, -7, -7}}) {
    f.graph->SetPoints(c.points.data(), static_cast<int>(c.points.size()));
    std::fill(std::begin(values), std::end(values), -7);
    EXPECT_EQ(f.graph->GetTable(values, 256), 0);
    EXPECT_EQ(values[0], c.first);
    EXPECT_EQ(values[128], -7);
    EXPECT_EQ(values[255], c.last);
  }
}

TEST(CurveGraph, DisabledGraphIgnoresTheMouse) {
  Fixture f;
  f.graph->m_maxPoints = 8;
  EnableWindow(f.window, FALSE);
  EXPECT_FALSE(f.graph->IsEnabled());
  f.drag(POINT{128, 40}, {{130, 40}});
  EXPECT_EQ(f.graph->GetPointCount(), 2);
  EXPECT_TRUE(f.host.commands.empty());
}

}  // namespace

}  // namespace curvegraph_test
