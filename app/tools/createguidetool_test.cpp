// The guide placement: the line's ends on the view's border at every rotation, and the ways a placement
// ends without a guide.
#include "app/tools/createguidetool.h"

#include <gtest/gtest.h>

#include <cmath>

#include "app/tools/toolmanager.h"
#include "app/view/testsupport/pageviewtest.h"
#include "common/vmem/ucvirtualmemory.h"
#include "platform/win/winuser.h"

namespace createguidetool_test {

// Tests the edges' coordinates only, so a point outside the rectangle but level with one of its
// edges would pass too.
int OnBorder(const UCPoint &p, const UCRect &c) {
  return p.x == c.left || p.x == c.right || p.y == c.top || p.y == c.bottom;
}

TEST(GuideLine, EndsOnTheBorderAtTheViewsAngle) {
  const UCRect client(0, 0, 400, 300);
  const UCPoint p(150, 120);
  struct Case {
    int vertical, rotation;
    double degrees;  // of the line on screen, 0 to 180
  } cases[] = {
      {0, 0, 0}, {1, 0, 90}, {0, 90, 90}, {1, 90, 0}, {0, 30, 30}, {1, 30, 120}, {0, 200, 20}, {0, -30, 150},
  };
  for (const Case &k : cases) {
    // Names the failing case, as all eight share the same expectations.
    SCOPED_TRACE(testing::Message() << k.vertical << " " << k.rotation);
    UCPoint line[2];
    CalcGuideLine(line, k.vertical, k.rotation, client, p);
    EXPECT_TRUE(OnBorder(line[0], client));
    EXPECT_TRUE(OnBorder(line[1], client));
    // atan2 gives -180 to 180, but a line has no direction, so the angle is folded to 0 up to 180.
    // For the 120 degree case the ends run from (46, 300) to (219, 0), which reads as -60 and
    // becomes 120.
    double a = std::atan2(line[1].y - line[0].y, line[1].x - line[0].x) * 180 / 3.14159265358979323846;
    if (a < 0) a += 180;
    if (a >= 180) a -= 180;
    // Half a degree leaves room for the ends being rounded to whole pixels.
    EXPECT_NEAR(k.degrees, a, 0.5);
    // The line passes through the pointer.
    const double cross = (line[1].x - line[0].x) * double(p.y - line[0].y) - (line[1].y - line[0].y) * double(p.x - line[0].x);
    // The cross product divided by the line's length is the pointer's distance from the line, in
    // pixels.
    EXPECT_LT(std::fabs(cross) / std::hypot(line[1].x - line[0].x, line[1].y - line[0].y), 1.0);
  }
}

// Compares the drawn line with a page row mapped through the view itself, so a rotation of the
// wrong sign in CalcGuideLine would show at 30 degrees.
TEST(GuideLine, FollowsThePagesHorizontalInATurnedView) {
  for (int rotation : {30, 90}) {
    SCOPED_TRACE(rotation);
    TestPage page(300, 400, 1, 1);
    page.view.SetRotationValue(rotation);
    page.view.RecalcLayout();
    UCPointD a, b;
    page.view.PageToWindowPointD(a, 0, 100);
    page.view.PageToWindowPointD(b, 200, 100);
    UCRect client;
    page.view.GetViewRect(client, 1);
    UCPoint line[2];
    CalcGuideLine(line, 0, page.view.GetRotation(), client, UCPoint(static_cast<int>(a.x), static_cast<int>(a.y)));
    const double page_ = std::atan2(b.y - a.y, b.x - a.x), drawn = std::atan2(line[1].y - line[0].y, line[1].x - line[0].x);
    // The sine is zero for equal and for opposite directions, so it does not matter which end the
    // row starts from.
    EXPECT_NEAR(0, std::sin(page_ - drawn), 0.02) << "the line runs along the page's rows";
  }
}

// Runs the tool through a real CToolManager. Members are destroyed in reverse order, so the
// manager goes before the page whose view the tool may still point to.
struct GuideFixture {
  TestPage page{300, 400, 1, 1};
  CToolManager tools;
  GuideFixture() {
    // The virtual memory is shared by the fixtures, so only the first one creates it.
    if (!ucGetVirtualMemory()->IsCreated()) ucGetVirtualMemory()->Create(32u << 20, static_cast<const char *>(nullptr), 0);
    tools.BeginGuideTool();
  }
  ~GuideFixture() { tools.EndGuideTool(); }
  CCreateGuideTool &Tool() { return *tools.GetGuideTool(); }
  // Fills the page point with the view's own mapping, so it belongs to the same spot as the window
  // point.
  TOOL_EVENT At(CPageView *view, int x, int y, uint32_t key = 0) {
    TOOL_EVENT e;
    e.view = view;
    e.window = UCPoint(x, y);
    view->WindowToPagePoint(e.page, x, y);
    e.key = key;
    return e;
  }
};

// The press is at x 120 and the release at 130, so the result shows which of the two counts. The
// tool can still be read after it has stopped.
TEST(GuideTool, AReleasePlacesTheGuide) {
  GuideFixture f;
  f.Tool().direction = 1;
  f.Tool().OnPointerMove(f.At(&f.page.view, 120, 80));
  EXPECT_EQ(1, f.Tool().IsShown());
  f.Tool().OnLButtonDown(f.At(&f.page.view, 120, 80));
  f.Tool().OnLButtonUp(f.At(&f.page.view, 130, 80));
  UCPoint at;
  ASSERT_EQ(1, f.Tool().GetResult(at));
  EXPECT_EQ(f.At(&f.page.view, 130, 80).page.x, at.x);
  EXPECT_EQ(0, f.Tool().IsShown());
  EXPECT_EQ(0, f.tools.IsGuideRunning());
}

TEST(GuideTool, EscapeOrASecondViewEndsWithoutAGuide) {
  {
    GuideFixture f;
    f.Tool().OnLButtonDown(f.At(&f.page.view, 120, 80));
    f.Tool().OnLButtonDrag(f.At(&f.page.view, 125, 90));
    // Escape comes while the button is still down, so no release has set a result.
    f.Tool().OnKeyDown(f.At(&f.page.view, 125, 90, VK_ESCAPE));
    UCPoint at;
    EXPECT_EQ(0, f.Tool().GetResult(at));
    EXPECT_EQ(0, f.Tool().IsShown());
    EXPECT_EQ(0, f.tools.IsGuideRunning());
  }
  {
    GuideFixture f;
    TestPage other(300, 400, 1, 1);
    f.Tool().OnPointerMove(f.At(&f.page.view, 120, 80));
    EXPECT_EQ(&f.page.view, f.Tool().GetView());
    // The first move bound the tool to the first page's view; this one comes from another view, so
    // Follow returns 0 and OnPointerMove stops the placement.
    f.Tool().OnPointerMove(f.At(&other.view, 50, 50));
    UCPoint at;
    EXPECT_EQ(0, f.Tool().GetResult(at));
    EXPECT_EQ(0, f.tools.IsGuideRunning());
  }
}

}  // namespace createguidetool_test
