// The hand, rotate and zoom tools on a page shown in a window: what each gesture does to the view's
// scroll, rotation and scale, and the zoom settings' corrections.
#include "app/tools/viewtools.h"

#include <gtest/gtest.h>

#include "app/view/testsupport/pageviewtest.h"
#include "common/vmem/ucvirtualmemory.h"
#include "platform/ulw/ulhooks.h"
#include "platform/win/winuser.h"

namespace viewtools_test {

// Calls the view tools' mouse handlers directly with hand-built events and checks the view's
// scale, rotation and scroll after each step. Modifier keys come from three globals that the
// fixture's key hook reads, so a test changes a key between two events by assigning a flag. Each
// event is converted to page coordinates when it is built, so it must be built after the view
// change that precedes it.
int g_alt = 0, g_shift = 0, g_space = 0;
int Keys(int key) {
  return (key == VK_MENU && g_alt) || (key == VK_SHIFT && g_shift) || (key == VK_SPACE && g_space);
}

struct ViewFixture {
  TestPage page{300, 400, 1, 1};
  ViewFixture() {
    // Created at most once: a later fixture in the same process finds it in place and uses it as
    // it is.
    if (!ucGetVirtualMemory()->IsCreated()) ucGetVirtualMemory()->Create(32u << 20, static_cast<const char *>(nullptr), 0);
    g_alt = g_shift = g_space = 0;
    ulSetKeyStateProc(&Keys);
  }
  // Unhooks and clears the keys, so a flag left set by one test cannot reach the next.
  ~ViewFixture() {
    ulSetKeyStateProc(nullptr);
    g_alt = g_shift = g_space = 0;
  }
  CPageView &View() { return page.view; }
  TOOL_EVENT At(int x, int y) {
    TOOL_EVENT e;
    e.view = &page.view;
    e.window = UCPoint(x, y);
    page.view.WindowToPagePoint(e.page, x, y);
    return e;
  }
};

struct ZoomFixture : ViewFixture {
  CZoomTool tool;
  CZoomToolParam *param = new CZoomToolParam;
  ZoomFixture() {
    param->m_zoomCenter = 1;
    tool.SetParam(param);
  }
  ~ZoomFixture() { delete param; }
  // The scale one step from the present one.
  int OneStep(int in) { return CPageView::NextZoomScale(View().GetScaleValue(), in); }
};

TEST(ZoomTool, ClicksSmallDragsAndRectangles) {
  struct Case {
    const char *name;
    UCPoint drag, release;
    int oneStep;  // 1: one step in; 0: a zoom to the rectangle
  } cases[] = {
      {"click", {102, 103}, {103, 102}, 1},
      {"drag inside 4 px", {104, 96}, {104, 96}, 1},
      {"small rectangle", {110, 120}, {110, 112}, 1},
      {"rectangle", {200, 180}, {200, 180}, 0},
  };
  // The release point decides, not the farthest point: "small rectangle" goes out to 20 px but
  // ends 10 by 12 px from the press, and still gives one step. "rectangle" ends 100 by 80 px away
  // and zooms to the band.
  for (const Case &k : cases) {
    SCOPED_TRACE(k.name);
    ZoomFixture f;
    // Taken before the press, as OneStep works from the scale at the time of the call.
    const int expected = f.OneStep(1), before = f.View().GetScaleValue();
    f.tool.OnLButtonDown(f.At(100, 100));
    EXPECT_EQ(before, f.View().GetScaleValue()) << "zooming in waits for the release";
    f.tool.OnLButtonDrag(f.At(k.drag.x, k.drag.y));
    f.tool.OnLButtonDrag(f.At(k.release.x, k.release.y));
    f.tool.OnLButtonUp(f.At(k.release.x, k.release.y));
    if (k.oneStep)
      EXPECT_EQ(expected, f.View().GetScaleValue());
    else
      EXPECT_NE(before, f.View().GetScaleValue());
    EXPECT_EQ(0, f.tool.IsBandShown());
  }
}

TEST(ZoomTool, OutStepsAtThePressAndAltChangedDuringADragDropsIt) {
  ZoomFixture f;
  g_alt = 1;
  const int out = f.OneStep(0);
  f.tool.OnLButtonDown(f.At(100, 100));
  EXPECT_EQ(out, f.View().GetScaleValue());
  f.tool.OnLButtonUp(f.At(100, 100));
  EXPECT_EQ(out, f.View().GetScaleValue()) << "the release adds nothing";

  g_alt = 0;
  const int before = f.View().GetScaleValue();
  f.tool.OnLButtonDown(f.At(100, 100));
  f.tool.OnLButtonDrag(f.At(150, 150));
  // The band is already 50 px wide here. Without the key change, the release at 100 by 100 px
  // would be large enough to zoom.
  g_alt = 1;
  f.tool.OnLButtonDrag(f.At(200, 200));
  f.tool.OnLButtonUp(f.At(200, 200));
  EXPECT_EQ(before, f.View().GetScaleValue());

  // With "ZoomExpand" 0 a plain click zooms out.
  g_alt = 0;
  f.param->m_zoomExpand = 0;
  EXPECT_EQ(0, f.tool.IsZoomIn());
  g_alt = 1;
  EXPECT_EQ(1, f.tool.IsZoomIn());
}

TEST(ZoomTool, SettingsAreCorrected) {
  CZoomToolParam p;
  EXPECT_EQ(0, p.CorrectWrongValue());
  p.m_zoomExpand = 7;
  p.m_zoomCenter = -2;
  // The result is a flag, not a count: two values are corrected and it is still 1.
  EXPECT_EQ(1, p.CorrectWrongValue());
  EXPECT_EQ(1, p.m_zoomExpand);
  EXPECT_EQ(1, p.m_zoomCenter);
  PANEINFO info;
  ASSERT_EQ(1, p.GetPaneInfo(info, 0));
  EXPECT_EQ(ToolFourCC("VIEW"), info.kind);
  EXPECT_EQ(0, p.GetPaneInfo(info, 1));
}

TEST(RotateTool, FreeSnappedAndUnchangedAngles) {
  const UCPoint c(200, 150), right(300, 150);
  struct Case {
    int start;
    UCPoint now;
    int snap, expected;
  } cases[] = {
      {0, {200, 250}, 0, 90},  {0, {200, 50}, 0, 270}, {350, {200, 250}, 0, 80},
      {0, {287, 200}, 0, 30},  {0, {287, 200}, 1, 45}, {0, {294, 184}, 1, 0},  // 20 degrees rounds down
      {300, {200, 250}, 1, 45},
  };
  // The result is the start angle plus the turn about the centre, kept below 360: 350 + 90 = 440
  // gives 80. Snapping to multiples of 45 applies to the sum, not the turn: 300 + 90 wraps to 30,
  // which snaps to 45.
  for (const Case &k : cases)
    EXPECT_EQ(k.expected, CRotateTool::DragAngle(k.start, c, right, k.now, k.snap)) << k.now.x << "," << k.now.y;

  ViewFixture f;
  CRotateTool tool;
  UCPoint centre;
  f.View().GetViewCenter(centre, 1);
  // Level with the centre, so the press is at angle 0 and each drag point's own angle is the whole
  // turn.
  const UCPoint press(centre.x + 100, centre.y);
  g_shift = 1;
  tool.OnLButtonDown(f.At(press.x, press.y));
  tool.OnLButtonDrag(f.At(centre.x + 87, centre.y + 50));  // 30 degrees, snapped
  EXPECT_EQ(45, f.View().GetRotation());
  const int updates = f.page.view.updates;
  tool.OnLButtonDrag(f.At(centre.x + 80, centre.y + 60));  // 37 degrees: still 45
  EXPECT_EQ(updates, f.page.view.updates) << "an unchanged angle redraws nothing";
  // Shift is still held, so this also shows that Space overrides its snapping.
  g_space = 1;
  tool.OnLButtonDrag(f.At(centre.x + 87, centre.y + 50));
  EXPECT_EQ(30, f.View().GetRotation()) << "Space turns freely";
  tool.OnLButtonUp(f.At(centre.x + 87, centre.y + 50));
  tool.OnDoubleClick(f.At(centre.x, centre.y));
  EXPECT_EQ(0, f.View().GetRotation());
}

TEST(HandTool, ScrollsWithThePointerAndFinishesTheDeferredRedrawOnlyAfterAMove) {
  ViewFixture f;
  CHandTool tool;
  f.View().ZoomStep(1, nullptr);
  f.View().ZoomStep(1, nullptr);
  f.View().SetPendingRedraws(1);
  tool.OnLButtonDown(f.At(100, 100));
  tool.OnLButtonUp(f.At(100, 100));
  EXPECT_EQ(1, f.View().GetPendingRedraws()) << "a click without movement leaves the deferred redraw";

  const int h = f.View().GetHScrollPos(), v = f.View().GetVScrollPos();
  tool.OnLButtonDown(f.At(100, 100));
  tool.OnLButtonDrag(f.At(80, 90));
  // The scroll moves against the pointer: 100 to 80 adds 20 across, and 100 to 90 adds 10 down.
  EXPECT_EQ(h + 20, f.View().GetHScrollPos());
  EXPECT_EQ(v + 10, f.View().GetVScrollPos());
  // Set again after the drag, so the zero below can only come from the release.
  f.View().SetPendingRedraws(1);
  tool.OnLButtonUp(f.At(80, 90));
  EXPECT_EQ(0, f.View().GetPendingRedraws());
}

}  // namespace viewtools_test
