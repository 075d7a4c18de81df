/*
 * Checks the polygon editor inside a host window. Fixture builds the control, and its drag sends a
 * press, a move and a release through the host, then returns the codes the control posted. The
 * tests on shapes, refusals and ranges call the control directly. Expected corners are values, not
 * pixels, with y growing downwards.
 */
#include "app/controls/polygonedit.h"

#include <gtest/gtest.h>

#include "app/controls/testsupport/testhost.h"

namespace polygonedit_test {

namespace {

// A 100 x 100 field at (10, 10): a value v sits at owner pixel v + 60.
struct Fixture {
  QvTestHost host;
  CPolygonEditCtrl *edit = new CPolygonEditCtrl;
  Fixture() {
    const RECT r{20, 20, 220, 220};
    host.Create(nullptr, &r);
    edit->Create(&host, 3, RECT{10, 10, 110, 110});
    host.AddControl(edit);
  }
  // The 60 is the control's offset of 10, its margin of 20 and 30 for the low end of the range, so
  // it holds for the default range of -30 to 30.
  static POINT at(POINT v) { return POINT{v.x + 60, v.y + 60}; }
  std::vector<POINT> points() const {
    std::vector<POINT> out;
    for (int i = 0; i < edit->GetPointCount(); ++i) out.push_back(edit->GetPoint(i));
    return out;
  }
  // Drags corner index to the value position through the host, as the mouse would.
  std::vector<int> drag(int index, POINT to) {
    const POINT from = at(edit->GetPoint(index)), dest = at(to);
    SendMessageA(host, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(from.x, from.y));
    SendMessageA(host, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(dest.x, dest.y));
    SendMessageA(host, WM_LBUTTONUP, 0, MAKELPARAM(dest.x, dest.y));
    // The control posts its notice, so it is still queued here: clearing first leaves just what
    // Pump delivers.
    host.notices.clear();
    host.Pump();
    std::vector<int> codes;
    for (const QvNotice &n : host.notices) codes.push_back(n.code);
    return codes;
  }
};

TEST(PolygonEdit, DefaultTriangleAndRegularPolygons) {
  Fixture f;
  EXPECT_EQ(f.points(), (std::vector<POINT>{{0, -30}, {-30, 30}, {30, 30}}));
  for (int n : {2, 17, 0, -1}) {
    EXPECT_EQ(f.edit->MakeRegularPolygon(n), 0) << n;
    EXPECT_EQ(f.edit->GetPointCount(), 3);
  }
  EXPECT_EQ(f.edit->MakeRegularPolygon(4), 1);
  EXPECT_EQ(f.points(), (std::vector<POINT>{{-30, -30}, {-30, 30}, {30, 30}, {30, -30}}));
  EXPECT_EQ(f.edit->MakeRegularPolygon(16), 1);
  ASSERT_EQ(f.edit->GetPointCount(), 16);
  EXPECT_EQ(f.edit->GetPoint(0), (POINT{0, -30}));  // the first corner straight up
  EXPECT_EQ(f.edit->GetPoint(4), (POINT{-30, 0}));  // then on round to the left
  EXPECT_EQ(f.edit->GetPoint(8), (POINT{0, 30}));
  EXPECT_EQ(f.edit->MakeRegularPolygon(5), 1);
  EXPECT_EQ(f.edit->GetPointCount(), 5);
}

TEST(PolygonEdit, SquareRefusesFoldingMoves) {
  Fixture f;
  f.edit->MakeRegularPolygon(4);
  struct Case {
    POINT to;
    int allowed;
  };
  // Corner 0 starts at (-30, -30). At (20, -10) its neighbours have bearings 27 and 231, 204
  // degrees apart, so it is refused; (-20, 5) crosses the line, (-25, 0) lies on it and still
  // counts as above, and 31 passes the neighbour at x = 30.
  for (const Case &c : {Case{{20, -10}, 0}, Case{{-20, -20}, 1}, Case{{-20, 5}, 0}, Case{{-25, 0}, 1},
                        Case{{31, -30}, 0}})
    EXPECT_EQ(f.edit->CanMovePoint(0, c.to.x, c.to.y), c.allowed) << c.to.x << "," << c.to.y;
  // A corner below the line keeps its side and its order.
  EXPECT_EQ(f.edit->CanMovePoint(1, -20, 20), 1);
  // y = 0 belongs to the upper side, so this corner would leave its own.
  EXPECT_EQ(f.edit->CanMovePoint(1, -20, 0), 0);
  EXPECT_EQ(f.edit->CanMovePoint(1, 35, 20), 0);
}

TEST(PolygonEdit, TriangleAllowsEveryMove) {
  Fixture f;
  // The grid includes (-30, 30), right on another corner: with three corners no geometry is
  // checked.
  for (int x = -30; x <= 30; x += 15)
    for (int y = -30; y <= 30; y += 15) EXPECT_EQ(f.edit->CanMovePoint(0, x, y), 1) << x << "," << y;
}

TEST(PolygonEdit, DraggingMovesClampsRefusesAndPostsOnce) {
  Fixture f;
  f.edit->MakeRegularPolygon(4);
  EXPECT_EQ(f.drag(0, POINT{-20, -20}), std::vector<int>{0});
  EXPECT_EQ(f.edit->GetPoint(0), (POINT{-20, -20}));
  EXPECT_EQ(f.edit->GetDragIndex(), -1);
  EXPECT_EQ(f.drag(0, POINT{20, -10}), std::vector<int>{0});
  EXPECT_EQ(f.edit->GetPoint(0), (POINT{-20, -20}));  // refused, the drag still ends
  // The pointer goes to owner pixel (-20, -10), outside the field.
  EXPECT_EQ(f.drag(0, POINT{-80, -70}), std::vector<int>{0});
  EXPECT_EQ(f.edit->GetPoint(0), (POINT{-30, -30}));  // clamped, not refused
  // A press away from every corner starts nothing.
  SendMessageA(f.host, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(60, 60));
  // Owner pixel (60, 60) is the value (0, 0). With no drag begun, the release returns before it
  // posts.
  SendMessageA(f.host, WM_LBUTTONUP, 0, MAKELPARAM(60, 60));
  f.host.notices.clear();
  f.host.Pump();
  EXPECT_TRUE(f.host.notices.empty());
}

TEST(PolygonEdit, SetPointsKeepsRangesUnlessGiven) {
  Fixture f;
  const POINT five[5] = {{0, -50}, {-50, 0}, {-20, 50}, {20, 50}, {50, 0}};
  f.edit->SetPoints(five, 5, 50, 0);
  EXPECT_EQ(f.edit->GetPointCount(), 5);
  // x uses the new range: (50 + 50) / 100 * 60 + 20 = 80. y keeps -30 to 30: (30 + 30) / 60 * 60 +
  // 20 = 80.
  EXPECT_EQ(f.edit->ValueToPixel(POINT{50, 30}), (POINT{80, 80}));
  UCTArray<POINT> out;
  f.edit->GetPoints(out);
  ASSERT_EQ(out.GetSize(), 5);
  EXPECT_EQ(out[2], (POINT{-20, 50}));
  f.edit->SetPointArray(out, 0, 0);
  EXPECT_EQ(f.edit->GetPoint(4), (POINT{50, 0}));
}

}  // namespace

}  // namespace polygonedit_test
