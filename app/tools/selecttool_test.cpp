/*
 * Drives the selection tools with made-up pointer, key and cursor events on a test page, then
 * checks the selected points, the history count and the mouse capture. Armed couples a tool with
 * its own parameter block, and HeldKeys stands for the modifier keys the tools read, so it has to
 * be set before the event that should see them. The coordinates handed to At and Drag are page
 * pixels, while cursor checks use window coordinates. Cases cover modes, angles, moving, rotation,
 * the lasso, the polyline, the wand, cursors and parameter files.
 */
#include "app/tools/selecttool.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "app/commands/toolreplaydata.h"
#include "app/history/doitem.h"
#include "app/tools/testsupport/filltest.h"
#include "app/tools/testsupport/paramfile.h"
#include "app/tools/testsupport/selectpage.h"
#include "common/window/uccursor.h"
#include "platform/res/qvres.h"
#include "platform/win/windriver.h"
#include "platform/win/winmsg.h"

namespace selecttool_test {

// Member order matters: the block is created by the tool, so the tool comes first. The destructor
// body runs Terminate while both are alive, and the block is then freed before the tool. P()
// dereferences a dynamic_cast, so the tool's block must derive from CSelectToolParamBase.
template <class Tool>
struct Armed {
  Tool tool;
  std::unique_ptr<CToolParam> param{tool.CreateParam()};
  Armed() {
    tool.SetParam(param.get());
    tool.Initialize();
  }
  ~Armed() { tool.Terminate(); }
  CSelectToolParamBase &P() { return *tool.GetSelectParam(); }
};

TEST(SelectTool, CombineModeFollowsShiftAltAndTheLock) {
  // The rows check that keys beat the lock (Shift with lock 2 gives 1), that both keys give 3
  // under the locks tried, and that a lock of 7 counts as 0.
  struct Case {
    int shift, alt, lock, mode;
  } cases[] = {
      {0, 0, 0, 0}, {0, 0, 1, 1}, {0, 0, 2, 2}, {0, 0, 3, 3}, {0, 0, 7, 0}, {1, 0, 0, 1}, {1, 0, 2, 1},
      {0, 1, 0, 2}, {0, 1, 3, 2}, {1, 1, 0, 3}, {1, 1, 1, 3}, {1, 1, 2, 3},
  };
  for (const Case &c : cases)
    EXPECT_EQ(CSelectToolBase::CombineMode(c.shift, c.alt, c.lock), c.mode) << c.shift << c.alt << c.lock;

  // Read from the keys at the press.
  SelectPage page;
  Armed<CSelectRectTool> rect;
  // Lock 1 alone would give mode 1, so reading 3 below shows that both keys were seen at the
  // press.
  rect.P().m_selectLock = 1;
  HeldKeys() = {VK_SHIFT, VK_MENU};
  rect.tool.OnLButtonDown(page.At(10, 10));
  EXPECT_EQ(rect.tool.GetMode(), 3);
  rect.tool.OnLButtonUp(page.At(10, 10));
}

TEST(SelectTool, TheFaceAngleLiesInItsHalfOpenRangeAndIsStoredInDegrees) {
  const double pi = M_PI;
  struct Case {
    double in, out;
  } cases[] = {{2, 2}, {4, 4}, {5, 5 - 2 * pi}, {3 * pi / 2, -pi / 2}, {-pi / 2, -pi / 2}, {-2, -2 + 2 * pi}};
  // The two ends of the range are the delicate rows: -pi/2 stays as it is, while 3pi/2 is outside
  // and wraps to -pi/2.
  for (const Case &c : cases) EXPECT_NEAR(CSelectFaceToolBase::NormaliseAngle(c.in), c.out, 1e-12) << c.in;

  SelectPage page;
  CShapeFaceOp op;
  UCPoint s(60, 120), e(300, 240);
  op.Begin(&page.view, s, 0, nullptr, 0, 0);
  op.SetEndPoint(e, &page.view);
  // 5 radians lie past 3pi/2, so the record should hold 5 - 2pi, about -1.283 radians or -73.5
  // degrees.
  op.SetRotation(5);
  CCommandToolSelectFaceData record;
  CSelectFaceToolBase::FillFaceRecord(record, &page.view, op);
  EXPECT_NEAR(record.angle, (5 - 2 * pi) * 180 / pi, 1e-9);
  // 60 pixels at 600 make 2.54 mm, and the end's 240 make 10.16 mm. Getting the corners back
  // unturned also relies on a view without rotation.
  EXPECT_NEAR(record.start.x, 60 * 25.4 / 600, 1e-9) << "millimetres at the page's resolution";
  EXPECT_NEAR(record.end.y, 240 * 25.4 / 600, 1e-9);
  // Drawn from its centre, the start is mirrored through it.
  op.fromCentre = 1;
  CSelectFaceToolBase::FillFaceRecord(record, &page.view, op);
  // The mirrored start is -180 pixels, or -7.62 mm; a box drawn from its centre may reach past the
  // page edge, and the record keeps the negative value.
  EXPECT_NEAR(record.start.x, (2 * 60 - 300) * 25.4 / 600, 1e-9);
}

TEST(SelectTool, RectangleAndEllipseMakeAddToAndSubtractFromTheSelection) {
  SelectPage page;
  Armed<CSelectRectTool> rect;
  Armed<CSelectEllipseTool> ellipse;
  // The box spans 20 to 120 across and 20 to 100 down, so (70, 60) is its centre and (150, 60)
  // lies to its right.
  page.Drag(rect.tool, {{20, 20}, {60, 60}, {120, 100}});
  EXPECT_TRUE(page.Selected(70, 60));
  EXPECT_FALSE(page.Selected(150, 60));
  EXPECT_EQ(page.History().GetCount(), 1);

  HeldKeys() = {VK_SHIFT};
  page.Drag(rect.tool, {{150, 150}, {200, 200}});
  EXPECT_TRUE(page.Selected(175, 175));
  EXPECT_TRUE(page.Selected(70, 60)) << "Shift adds";
  EXPECT_EQ(rect.tool.GetMode(), 1);

  HeldKeys() = {VK_MENU};
  // The ellipse is centred on (70, 60), the point checked so far, so subtracting it must flip that
  // result. (22, 22) is in the first box but outside the ellipse's bounds, which begin at 30.
  page.Drag(ellipse.tool, {{30, 30}, {110, 90}});
  EXPECT_FALSE(page.Selected(70, 60)) << "Alt subtracts the ellipse";
  EXPECT_TRUE(page.Selected(22, 22)) << "its corner outside the ellipse stays";
  EXPECT_FALSE(page.view.IsCaptured(nullptr));
}

TEST(SelectTool, TheBoxTurnsOnlyPastFiveDegreesAndWithShiftInSteps) {
  SelectPage page;
  Armed<CSelectRectTool> rect;
  rect.P().m_shapeOp.m_enableRotate = 1;
  page.Drag(rect.tool, {{100, 100}, {200, 160}});
  // The release leaves the tool rotating because the option is on; without it the drag would have
  // committed at once.
  ASSERT_TRUE(rect.tool.IsRotating());
  EXPECT_EQ(rect.tool.IsIdle(), 0);
  EXPECT_EQ(page.History().GetCount(), 0) << "nothing selected before the rotation ends";
  // About the centre (150, 130): a pointer at the end corner's angle, then 3 degrees on.
  const double start = std::atan2(160 - 130, 200 - 150);
  auto towards = [&](double radians) {
    // Points lie 100 pixels from the centre. Rounding to whole pixels shifts the angle by less
    // than half a degree, so the 3 degree move stays clearly below the limit of 5.
    return page.At(150 + static_cast<int>(std::lround(100 * std::cos(radians))),
                   130 + static_cast<int>(std::lround(100 * std::sin(radians))));
  };
  rect.tool.OnPointerMove(towards(start + 3 * M_PI / 180));
  EXPECT_EQ(rect.tool.GetOp()->GetRotation(), 0) << "not past 5 degrees";
  HeldKeys() = {VK_SHIFT};
  rect.tool.OnPointerMove(towards(start + 50 * M_PI / 180));
  const double turned = rect.tool.GetOp()->GetRotation() * 180 / M_PI;
  // Needed beside the next check, since 0 is a multiple of 45 too and an unturned box would pass
  // it.
  EXPECT_NE(turned, 0);
  // The tiny addition lifts a value such as 44.9999999999 over the step, where fmod would
  // otherwise return almost 45 instead of almost 0.
  EXPECT_NEAR(std::fmod(std::fabs(turned) + 1e-9, 45.0), 0, 1e-6) << turned << " in steps of 45 with Shift";
  HeldKeys().clear();
  // This press and release only end the rotation. The history count of 1 below shows that they did
  // not also act as a click or start a second box.
  rect.tool.OnLButtonDown(page.At(10, 10));
  rect.tool.OnLButtonUp(page.At(10, 10));
  EXPECT_FALSE(rect.tool.IsRotating());
  EXPECT_EQ(rect.tool.IsIdle(), 1);
  EXPECT_EQ(page.History().GetCount(), 1) << "the press ends the rotation with the selection";
  // The centre of the box is selected whatever angle it was turned to, so the check does not
  // depend on the rotation.
  EXPECT_TRUE(page.Selected(150, 130));
  EXPECT_FALSE(page.view.IsCaptured(nullptr));
}

TEST(SelectTool, AClickDeselectsOnlyWithoutALock) {
  SelectPage page;
  Armed<CSelectRectTool> rect;
  page.Drag(rect.tool, {{20, 20}, {120, 100}});
  ASSERT_TRUE(page.Selected(200, 200) == 0 && page.Selected(50, 50));
  rect.P().m_selectLock = 1;
  // Press and release on one point are too small for a box, so the click path runs; with lock 1 it
  // must leave the selection alone.
  page.Drag(rect.tool, {{200, 200}, {200, 200}});
  EXPECT_TRUE(page.Selected(50, 50)) << "a lock keeps the selection";
  rect.P().m_selectLock = 0;
  // A drag of a single pixel still counts as a click, not as a box one pixel wide.
  page.Drag(rect.tool, {{200, 200}, {201, 200}});
  EXPECT_EQ(page.Area()->GetState(), 0u) << "a click clears it";
  EXPECT_FALSE(page.view.IsCaptured(nullptr));
}

TEST(SelectTool, APlainPressInsideTheSelectionMovesItAsOneStep) {
  winDriverUseTestClock(true);
  SelectPage page;
  Armed<CSelectRectTool> rect;
  page.Drag(rect.tool, {{20, 20}, {80, 80}});
  const int before = page.History().GetCount();
  // Starts the selection timer by hand, so the press has a running timer to stop.
  SetTimer(page.view, PAGEVIEW_TIMER_SELECTION, 100, nullptr);
  rect.tool.OnLButtonDown(page.At(50, 50));
  EXPECT_TRUE(rect.tool.IsMoving());
  // 400 ms cover four periods of the 100 ms timer, so a timer left running would show up in the
  // message loop below.
  winDriverAdvanceClock(400);
  MSG m;
  bool ticked = false;
  while (PeekMessageA(&m, page.view, WM_TIMER, WM_TIMER, PM_REMOVE)) ticked |= m.wParam == PAGEVIEW_TIMER_SELECTION;
  EXPECT_FALSE(ticked) << "the outline stands still while it moves";
  rect.tool.OnLButtonDrag(page.At(80, 60));
  // Each drag moves the area by the distance from the previous point. The two add up to (100, 40),
  // which takes the box from 20..80 to 120..180 across and 60..120 down.
  rect.tool.OnLButtonDrag(page.At(150, 90));
  rect.tool.OnLButtonUp(page.At(150, 90));
  EXPECT_FALSE(rect.tool.IsMoving());
  EXPECT_TRUE(page.Selected(140, 90));
  EXPECT_FALSE(page.Selected(30, 30));
  // Two drags make one history item. The assertion also protects GetItem(before), which needs that
  // item to exist.
  ASSERT_EQ(page.History().GetCount(), before + 1);
  UCString name;
  name.LoadStringA(5213);
  EXPECT_STREQ(page.History().GetItem(before)->GetName(), name);

  // With Shift the same press starts a box that adds.
  HeldKeys() = {VK_SHIFT};
  // The box starts at (140, 90), inside the moved selection, so Shift alone decides that it adds
  // instead of moving.
  page.Drag(rect.tool, {{140, 90}, {230, 170}});
  EXPECT_FALSE(rect.tool.IsMoving());
  EXPECT_EQ(rect.tool.GetMode(), 1);
  EXPECT_EQ(page.History().GetCount(), before + 2);
  EXPECT_TRUE(page.Selected(220, 160));
  winDriverUseTestClock(false);
}

TEST(SelectTool, TheLassoTakesEveryPacketUnlessItMoves) {
  SelectPage page;
  Armed<CSelectLassoTool> lasso;
  EXPECT_EQ(lasso.tool.WantsAllPackets(), 1);
  page.Drag(lasso.tool, {{20, 20}, {150, 20}, {150, 150}, {20, 150}});
  EXPECT_TRUE(page.Selected(60, 60));
  EXPECT_FALSE(page.Selected(200, 200));
  EXPECT_FALSE(lasso.tool.IsCollecting());
  // (60, 60) lies in the area just drawn and no key is held, so the press becomes a move and the
  // lasso stops asking for all packets.
  lasso.tool.OnLButtonDown(page.At(60, 60));
  EXPECT_TRUE(lasso.tool.IsMoving());
  EXPECT_EQ(lasso.tool.WantsAllPackets(), 0);
  lasso.tool.OnLButtonUp(page.At(60, 60));
}

TEST(SelectTool, ThePolylineClosesOnItsFirstPointButNotWithOnePoint) {
  SelectPage page;
  Armed<CSelectPolylineTool> poly;
  // About 5 window pixels expressed in page pixels, so the distances below stay inside the closing
  // radius at whatever scale the view has.
  const int near = static_cast<int>(5 / page.view.GetScale());
  auto click = [&](int x, int y) {
    poly.tool.OnLButtonDown(page.At(x, y));
    poly.tool.OnLButtonUp(page.At(x, y));
  };
  click(40, 40);
  // Close enough to close the shape, but with only one point set the click has to add a second
  // one.
  click(40 + near, 40);
  EXPECT_TRUE(poly.tool.IsCollecting()) << "one point does not close";
  EXPECT_EQ(poly.tool.GetOp()->GetPointCount(), 2);
  click(160, 40);
  click(160, 160);
  EXPECT_TRUE(poly.tool.IsCollecting());
  // Off by 5 window pixels on both axes, about 7.1 along the diagonal and so still under the limit
  // of 8.
  click(40 + near, 40 + near);
  EXPECT_FALSE(poly.tool.IsCollecting()) << "closed within 8 window pixels of the first point";
  // The shape is roughly the triangle (40, 40), (160, 40), (160, 160). (120, 60) is on its filled
  // side and (60, 150) is across the diagonal.
  EXPECT_TRUE(page.Selected(120, 60));
  EXPECT_FALSE(page.Selected(60, 150));
  EXPECT_FALSE(page.view.IsCaptured(nullptr));
}

TEST(SelectTool, BackspaceOnAOnePointPolylineEndsIt) {
  SelectPage page;
  Armed<CSelectPolylineTool> poly;
  poly.tool.OnLButtonDown(page.At(40, 40));
  poly.tool.OnLButtonUp(page.At(40, 40));
  ASSERT_TRUE(poly.tool.IsCollecting());
  // Taking away the sole point leaves nothing to continue from, so the tool must go idle, give
  // back the capture and record no step.
  poly.tool.OnKeyDown(page.At(60, 60, VK_BACK));
  EXPECT_FALSE(poly.tool.IsCollecting());
  EXPECT_EQ(poly.tool.IsIdle(), 1);
  EXPECT_FALSE(page.view.IsCaptured(nullptr));
  EXPECT_EQ(page.History().GetCount(), 0);
}

TEST(SelectTool, AnOpenPolylineScrollsOnSpaceDragsAndZoomsOnTheZoomCommands) {
  SelectPage page;
  page.view.ZoomStep(1, nullptr);
  page.view.ZoomStep(1, nullptr);
  Armed<CSelectPolylineTool> poly;
  poly.tool.OnLButtonDown(page.At(100, 100));
  poly.tool.OnLButtonUp(page.At(100, 100));
  HeldKeys() = {VK_SPACE};
  // The held Space is noticed on a pointer move, so one is sent before the scroll drag; another
  // follows after the keys are cleared, before the zoom commands.
  poly.tool.OnPointerMove(page.At(120, 120));
  ASSERT_TRUE(poly.tool.IsScrolling());
  UCPoint before;
  // The window position of a fixed page point, taken before and after the drag, reveals whether
  // the view scrolled.
  page.view.PageToWindowPoint(before, 100, 100);
  TOOL_EVENT press = page.At(120, 120), drag = press;
  // Only the window coordinates change and the page point stays that of the press, so the scroll
  // has to follow the window position.
  drag.window = UCPoint(press.window.x - 30, press.window.y - 20);
  poly.tool.OnLButtonDown(press);
  poly.tool.OnLButtonDrag(drag);
  poly.tool.OnLButtonUp(drag);
  UCPoint after;
  page.view.PageToWindowPoint(after, 100, 100);
  EXPECT_NE(before.x, after.x) << "the view scrolled";
  EXPECT_EQ(poly.tool.GetOp()->GetPointCount(), 1) << "the scroll drag added no point";
  EXPECT_TRUE(poly.tool.IsCollecting());
  HeldKeys().clear();
  poly.tool.OnPointerMove(page.At(120, 120));
  const double scale = page.view.GetScale();
  EXPECT_EQ(poly.tool.DoCommand(40802), 0) << "the tool takes the zoom";
  EXPECT_GT(page.view.GetScale(), scale);
  EXPECT_EQ(poly.tool.DoCommand(40803), 0);
  // The second command undoes the first, so the scale must return to its old value with the
  // polyline still open.
  EXPECT_NEAR(page.view.GetScale(), scale, 1e-9);
  EXPECT_TRUE(poly.tool.IsCollecting());
  poly.tool.OnKeyDown(page.At(100, 100, VK_ESCAPE));
}

TEST(SelectTool, TheWandStartsOnTheLayersItCanRead) {
  SelectPage page;
  Armed<CSelectWandTool> wand;
  struct Case {
    uint32_t kind;
    int multi, start;
  } cases[] = {
      {0x401, 0, 1},    {0x800, 0, 0},     {0x800, 1, 1},     {0x400, 0, 0},      {0x400, 1, 1},
      {0x100, 0, 0},    {0x2000, 0, 0},    {0x4000001, 0, 0}, {QVKIND_RASTER_V3, 0, 1},
  };
  for (const Case &c : cases) {
    QVLayer *layer = page.page->CreateNewLayer(300, 400, 8, 600, "l", c.kind, 0);
    // A kind the page cannot create is passed over, so its row then checks nothing.
    if (!layer) continue;
    page.page->InsertLayer(layer, -1, 0);
    page.page->SetCurrentLayer(layer);
    wand.P().m_flood.m_referMultiLayer = c.multi;
    EXPECT_EQ(wand.tool.CanStart(&page.view), c.start) << std::hex << c.kind << " multi " << c.multi;
  }
  // A ruler layer only while it holds an image to read.
  QVLayer *ruler = page.Add(QVKIND_RULER, 8, "ruler");
  page.page->SetCurrentLayer(ruler);
  wand.P().m_flood.m_referMultiLayer = 0;
  // The expected value comes from the layer itself, since the answer hangs on whether it holds an
  // image.
  EXPECT_EQ(wand.tool.CanStart(&page.view), ruler->GetOffscreenImage() ? 1 : 0);
  page.page->SetCurrentLayer(page.ink);
  page.ink->SetVisibility(0);
  EXPECT_EQ(wand.tool.CanStart(&page.view), 0) << "a hidden layer";
  EXPECT_EQ(wand.tool.CanStart(nullptr), 0);
}

TEST(SelectTool, TheWandSelectsThePaintedAreaItIsClickedIn) {
  SelectPage page;
  Armed<CSelectWandTool> wand;
  UCVOffscreen *image = page.ink->GetOffscreenImage();
  // A square ring of line art.
  filltest::SetNative(image, UCRect(50, 50, 150, 150), 255);
  filltest::SetNative(image, UCRect(54, 54, 146, 146), 0);
  wand.P().m_flood.m_colorMargin = 12.5;
  CCommandToolSelectMagicWandData record;
  wand.tool.FillWandRecord(record, &page.view, UCPoint(100, 90));
  EXPECT_EQ(record.shapeKind, TOOLSHAPE_WAND);
  // Reading the position back at 600 must return the clicked pixel, so the conversion may not lose
  // one.
  EXPECT_EQ(record.clickX.GetAsPixel(600), 100);
  EXPECT_EQ(record.clickY.GetAsPixel(600), 90);
  EXPECT_DOUBLE_EQ(record.colourMargin, 12.5);
  EXPECT_EQ(record.contiguous, 1);

  wand.tool.OnLButtonDown(page.At(100, 90));
  wand.tool.OnLButtonUp(page.At(100, 90));
  // Two points near opposite inner corners show that the whole inside was taken, not just the
  // surroundings of the click; the next two lie outside the ring.
  EXPECT_TRUE(page.Selected(60, 60));
  EXPECT_TRUE(page.Selected(144, 144));
  EXPECT_FALSE(page.Selected(40, 40));
  EXPECT_FALSE(page.Selected(200, 100));
  EXPECT_EQ(page.History().GetCount(), 1);
}

TEST(SelectTool, EveryModeShowsItsOwnCursor) {
  SelectPage page;
  Armed<CSelectRectTool> rect;
  Armed<CSelectLassoTool> lasso;
  Armed<CSelectWandTool> wand;
  struct Case {
    CSelectToolBase *tool;
    std::initializer_list<int> keys;
    int id;
  } cases[] = {
      {&rect.tool, {}, 126},          {&rect.tool, {VK_SHIFT}, 127},          {&rect.tool, {VK_MENU}, 160},
      {&rect.tool, {VK_SHIFT, VK_MENU}, 161}, {&lasso.tool, {}, 137},         {&lasso.tool, {VK_MENU}, 142},
      {&wand.tool, {VK_SHIFT}, 158},  {&wand.tool, {VK_MENU}, 116},
  };
  for (const Case &c : cases) {
    // The tools are never pressed here and stay idle, so each SetCursor call reads the mode afresh
    // from these keys.
    HeldKeys() = c.keys;
    UCCursor cursor(page.view);
    c.tool->SetCursor(&page.view, 10, 10, cursor);
    UCCursor expected(page.view);
    expected.LoadCursorA(qvResGetModuleHandle("qvwRes"), c.id);
    // LoadToolCursor falls back to a standard cursor for an id it cannot load, so the expected
    // cursor must be a real resource for the comparison to mean anything.
    EXPECT_TRUE(expected.IsValid()) << c.id;
    EXPECT_EQ(cursor.GetCursor(), expected.GetCursor()) << c.id;
  }
  // Over the selection, without keys, the move cursor.
  HeldKeys().clear();
  page.Drag(rect.tool, {{20, 20}, {120, 120}});
  UCPoint w;
  // SetCursor expects window coordinates and converts them itself, hence the conversion of the
  // page point first.
  page.view.PageToWindowPoint(w, 60, 60);
  UCCursor cursor(page.view);
  rect.tool.SetCursor(&page.view, w.x, w.y, cursor);
  UCCursor move(page.view);
  move.LoadCursorA(qvResGetModuleHandle("qvwRes"), 282);
  EXPECT_EQ(cursor.GetCursor(), move.GetCursor());
}

TEST(SelectTool, ParameterFilesRoundTripAndLoadStrayValuesAsZero) {
  ParamFolder folder;
  Armed<CSelectRectTool> rect;
  rect.P().m_selectLock = 2;
  rect.P().m_antiAlias = 1;
  rect.P().m_shapeOp.m_enableRotate = 1;
  rect.P().m_flood.m_expandUse = 1;
  Armed<CSelectRectTool> back;
  // The values are read into a second block that still has its defaults, so a match can only come
  // from the file.
  folder.Read(folder.Write(rect.P()), back.P());
  EXPECT_EQ(back.P().m_selectLock, 2);
  EXPECT_EQ(back.P().m_antiAlias, 1);
  EXPECT_EQ(back.P().m_shapeOp.m_enableRotate, 1);
  EXPECT_EQ(back.P().m_flood.m_expandUse, 1);

  const UCFilePath stray = folder.Write([](UCPreferenceFile &f) {
    // 7 and 5 lie above the accepted ranges of 0 to 3 and 0 to 4. The block holds lock 2 from the
    // previous read, so the 0 below shows that it was replaced.
    f.SetPreferenceFile("SelectLock", int32_t{7});
    f.SetPreferenceFile("SelectShrinkType", int32_t{5});
  });
  folder.Read(stray, back.P());
  EXPECT_EQ(back.P().m_selectLock, 0);
  EXPECT_EQ(back.P().m_shrinkType, 0);

  // The wand's block has no shape options and keeps the colour margin.
  Armed<CSelectWandTool> wand, wandBack;
  wand.P().m_flood.m_colorMargin = 33;
  folder.Read(folder.Write(wand.P()), wandBack.P());
  EXPECT_DOUBLE_EQ(wandBack.P().m_flood.m_colorMargin, 33);
  EXPECT_EQ(wandBack.P().HasShapeOptions(), 0);
  EXPECT_EQ(wand.P().GetPaneCount(), 4);
  EXPECT_EQ(rect.P().GetPaneCount(), 3);
}

}  // namespace selecttool_test
