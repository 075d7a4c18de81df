// The filter tool's areas: how each gesture collects its mask in the scratch layer and when the filter
// runs, is dropped, or fails.
#include "app/tools/filtertool.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "app/tools/testsupport/areagesture.h"
#include "app/tools/testsupport/pengesture.h"
#include "common/base/ucmessagebox.h"
#include "common/pref/ucpreferencefile.h"
#include "core/documents/qvmain.h"
#include "core/layers/qvdummylayermanager.h"
#include "platform/ulw/ulhooks.h"
#include "platform/win/winmsg.h"

namespace {

// The base tool with a filter that notes what it was given.
class NotingFilter : public CFilterTool {
 public:
  NotingFilter() : CFilterTool(ToolFourCC("JINT"), 6023) {}
  CFilterToolParam *GetFilterParam() override { return &area; }
  // Samples the mask at every second pixel both ways, so each count is about a quarter of the
  // pixels covered. A null mask leaves both counts at 0.
  int ApplyFilter(CPageView *, UCVOffscreen *mask, int wholeRect) override {
    ++calls;
    whole = wholeRect;
    inside = outside = 0;
    if (mask) {
      UCVOffscreenAutoLock lock(mask, 0);
      for (int y = 0; y < mask->GetHeight(); y += 2)
        for (int x = 0; x < mask->GetWidth(); x += 2) {
          int count = 0;
          const unsigned char *p = mask->GetSpan(x, y, count);
          // The mask holds one bit per pixel with the leftmost pixel in the highest bit: for x =
          // 10, 10 & 7 is 2, so the byte is shifted right by 5. A null span counts as not set.
          const int set = p && ((p[0] >> (7 - (x & 7))) & 1);
          (probe.PtInRect(UCPoint(x, y)) ? inside : outside) += set;
        }
    }
    // Thrown after the counting, so calls includes the run that fails.
    if (fail) throw std::runtime_error("filter failed");
    return 1;
  }
  CFilterToolParam area;
  UCRect probe;  // where the mask is expected
  // whole starts at -1 so that a filter that never ran can't be mistaken for one called with 0 or
  // 1.
  int calls = 0, whole = -1, inside = 0, outside = 0, fail = 0;
};

// The gesture helper is declared before the tool and so outlives it; the tool is destroyed while
// the page and view it worked on still exist.
struct Filter {
  AreaGesture g;
  QVLayer *layer = nullptr;
  NotingFilter tool;
  explicit Filter(int kind) {
    layer = g.AddLayer(QVKIND_RASTER_V3);
    tool.area.m_areaKind = kind;
    tool.area.m_effectSize = UCLength(10, 0, 600);
    tool.Initialize();
  }
  TOOL_EVENT At(int x, int y) { return g.At(x, y); }
  // The key travels in the third argument of At. The position matters too, because Enter closes a
  // polygon at the event's page point.
  TOOL_EVENT Key(int key, int x = 0, int y = 0) { return g.At(x, y, static_cast<uint32_t>(key)); }
  void Click(int x, int y) {
    tool.OnLButtonDown(At(x, y));
    tool.OnLButtonUp(At(x, y));
  }
};

TEST(FilterToolParam, AreaKindsAndStoredOrder) {
  struct Case {
    int32_t stored;
    // 3 and 9 are not area kinds and must fall back to the brush, 0; the other stored values come
    // back unchanged.
    int want;
  } cases[] = {{3, 0}, {5, 5}, {7, 7}, {4, 4}, {1, 1}, {9, 0}};
  for (const Case &c : cases) {
    const UCFilePath path(("/tmp/qv_filtertool_" + std::to_string(c.stored) + ".tpf").c_str());
    {
      // The writing file has its own scope, so it is destroyed before the same path is opened for
      // reading.
      UCPreferenceFile f;
      ASSERT_TRUE(f.OpenPreferenceFile(1, path));
      f.SetPreferenceFile("BrushHeadType", c.stored);
    }
    CFilterToolParam p;
    // Set to 0 first, so that the 1 expected below can only come from Load and not from the
    // member's initial value.
    p.m_effectPressure = 0;
    UCPreferenceFile f;
    ASSERT_TRUE(f.OpenPreferenceFile(0, path));
    EXPECT_EQ(p.Load(f), 1);
    EXPECT_EQ(p.m_areaKind, c.want) << c.stored;
    EXPECT_EQ(p.m_effectPressure, 1) << "a missing key is on";
    std::remove(static_cast<const char *>(path));
  }
}

TEST(FilterTool, EachAreaCollectsItsMask) {
  {
    Filter f(CFilterToolParam::kRectangle);
    f.tool.probe = UCRect(40, 40, 120, 100);
    f.tool.OnLButtonDown(f.At(40, 40));
    f.tool.OnLButtonDrag(f.At(80, 70));
    f.tool.OnLButtonUp(f.At(120, 100));
    EXPECT_EQ(f.tool.calls, 1);
    EXPECT_EQ(f.tool.whole, 1) << "an upright rectangle is its own area";
    EXPECT_GT(f.tool.inside, 0);
    EXPECT_EQ(f.tool.outside, 0);
    EXPECT_EQ(f.tool.IsActive(), 0);
  }
  {
    Filter f(CFilterToolParam::kLasso);
    // The edge at 121 lets outline pixels drawn on 120 count as inside.
    f.tool.probe = UCRect(40, 40, 121, 121);
    f.tool.OnLButtonDown(f.At(40, 40));
    f.tool.OnLButtonDrag(f.At(120, 40));
    f.tool.OnLButtonDrag(f.At(120, 120));
    f.tool.OnLButtonUp(f.At(40, 120));
    EXPECT_EQ(f.tool.calls, 1);
    EXPECT_EQ(f.tool.whole, 0);
    // The full square has 41 x 41 = 1681 sampled points, while the triangle of the first three
    // points has about 860. More than 1000 therefore shows that the release point became part of
    // the area.
    EXPECT_GT(f.tool.inside, 1000);
    EXPECT_EQ(f.tool.outside, 0);
  }
  {
    Filter f(CFilterToolParam::kBrush);
    // Leaves ten pixels on every side of the stroke from (40, 100) to (160, 100) for the width of
    // the brush head.
    f.tool.probe = UCRect(30, 90, 171, 111);
    f.tool.OnLButtonDown(f.At(40, 100));
    for (int x = 50; x <= 160; x += 10) f.tool.OnLButtonDrag(f.At(x, 100));
    f.tool.OnLButtonUp(f.At(160, 100));
    EXPECT_EQ(f.tool.calls, 1);
    // One sampled row from x = 40 to x = 160 already gives 61 points.
    EXPECT_GT(f.tool.inside, 50) << "the brush's band is in the mask";
    EXPECT_EQ(f.tool.outside, 0);
  }
}

TEST(FilterTool, PolygonClosesOnItsFirstPointByEnterOrDoubleClick) {
  enum { kFirstPoint, kEnter, kDoubleClick };
  for (int how : {kFirstPoint, kEnter, kDoubleClick}) {
    Filter f(CFilterToolParam::kPolygon);
    f.tool.probe = UCRect(40, 40, 121, 121);
    f.Click(40, 40);
    f.Click(120, 40);
    f.Click(120, 120);
    EXPECT_EQ(f.tool.IsIdle(), 0) << "a polygon with points keeps the tool";
    EXPECT_EQ(f.tool.calls, 0);
    // Two pixels right of and one below the first point: close enough to close the polygon without
    // adding a corner.
    if (how == kFirstPoint) f.Click(42, 41);
    if (how == kEnter) f.tool.OnKeyDown(f.Key(VK_RETURN, 40, 120));
    if (how == kDoubleClick) f.tool.OnDoubleClick(f.At(40, 120));
    EXPECT_EQ(f.tool.calls, 1) << how;
    // Closing on the first point leaves a triangle, half of 80 x 80 pixels or about 800 samples,
    // so the limit has to stay below that.
    EXPECT_GT(f.tool.inside, 500) << how;
    EXPECT_EQ(f.tool.outside, 0) << how;
    EXPECT_EQ(f.tool.IsIdle(), 1) << how;
  }
}

TEST(FilterTool, DroppedAreasAreNotFiltered) {
  {
    // A second press while a brush area is open: its release was lost.
    Filter f(CFilterToolParam::kBrush);
    f.tool.OnLButtonDown(f.At(40, 100));
    f.tool.OnLButtonDrag(f.At(80, 100));
    f.tool.OnLButtonDown(f.At(90, 100));
    EXPECT_EQ(f.tool.IsActive(), 0);
    EXPECT_EQ(f.tool.calls, 0);
  }
  // With a single point placed, stepping back and cancelling must end the same way: no area, an
  // idle tool and no filter run.
  for (int key : {VK_BACK, VK_ESCAPE}) {
    Filter f(CFilterToolParam::kPolygon);
    f.Click(40, 40);
    ASSERT_EQ(f.tool.GetPolygonOp()->GetPointCount(), 1);
    f.tool.OnKeyDown(f.Key(key, 60, 60));
    EXPECT_EQ(f.tool.IsActive(), 0) << key;
    EXPECT_EQ(f.tool.IsIdle(), 1) << key;
    EXPECT_EQ(f.tool.calls, 0) << key;
  }
  {
    // Stepping back keeps the rest of the polygon.
    Filter f(CFilterToolParam::kPolygon);
    f.Click(40, 40);
    f.Click(120, 40);
    // Releasing the right button takes off just the last point, so one of the two remains and the
    // polygon stays open.
    f.tool.OnRButtonUp(f.At(60, 60));
    EXPECT_EQ(f.tool.GetPolygonOp()->GetPointCount(), 1);
    EXPECT_EQ(f.tool.IsActive(), 1);
  }
}

int g_space = 0;
// Replaces the real keyboard state: Space follows g_space and every other key reads as up.
int SpaceKey(int key) { return key == VK_SPACE && g_space; }

TEST(FilterTool, SpacePansAndZoomKeepsThePolygon) {
  ulSetKeyStateProc(SpaceKey);
  Filter f(CFilterToolParam::kPolygon);
  f.Click(40, 40);
  f.Click(120, 40);
  g_space = 1;
  // Holding Space turns panning on at a mere pointer move, before any button is pressed.
  f.tool.OnPointerMove(f.At(100, 100));
  EXPECT_EQ(f.tool.IsPanning(), 1);
  f.tool.OnLButtonDown(f.At(100, 100));
  f.tool.OnLButtonDrag(f.At(130, 110));
  f.tool.OnLButtonUp(f.At(130, 110));
  EXPECT_EQ(f.tool.GetPolygonOp()->GetPointCount(), 2) << "a panning press places no point";
  // The key state is cleared before the key-up event, so both sources agree that Space is up.
  g_space = 0;
  f.tool.OnKeyUp(f.Key(VK_SPACE));
  EXPECT_EQ(f.tool.IsPanning(), 0);
  // The hook is global, so it is removed before the test ends. The checks above are EXPECTs, which
  // do not return early, so a failed one still gets here.
  ulSetKeyStateProc(nullptr);

  const int before = f.g.page.view.GetScaleValue();
  EXPECT_EQ(f.tool.DoCommand(40802), 0);
  EXPECT_GT(f.g.page.view.GetScaleValue(), before);
  EXPECT_EQ(f.tool.GetPolygonOp()->GetPointCount(), 2);
  EXPECT_EQ(f.tool.IsActive(), 1);
  f.Click(120, 120);
  f.tool.OnKeyDown(f.Key(VK_RETURN, 40, 120));
  EXPECT_EQ(f.tool.calls, 1) << "the polygon placed before the zoom is applied";
}

TEST(FilterTool, TheWheelZoomsAndScrollsWhileThePolygonIsOpen) {
  Filter f(CFilterToolParam::kPolygon);
  f.Click(40, 40);
  f.Click(120, 40);
  // The page view hands a turn over with the notches in the colour word and Ctrl in the sub-colour.
  TOOL_EVENT turn = f.At(100, 100);
  turn.color = 1;
  turn.subColor = 1;
  turn.packet.y = 1;
  const double scale = f.g.page.view.GetScale();
  f.tool.OnWheel(turn);
  EXPECT_NEAR(f.g.page.view.GetScale(), scale * 1.1, scale * 1e-3) << "Ctrl and one notch zoom in a tenth";
  // Taken after the zoom, so that only the scroll can move the window position of page point (40,
  // 40).
  UCPoint before, after;
  f.g.page.view.PageToWindowPoint(before, 40, 40);
  turn.subColor = 0;
  // The colour word is unsigned, so one notch the other way travels as -1 cast to uint32_t.
  turn.color = static_cast<uint32_t>(-1);
  f.tool.OnWheel(turn);
  f.g.page.view.PageToWindowPoint(after, 40, 40);
  EXPECT_NE(before.y, after.y) << "a plain turn scrolls";
  EXPECT_EQ(f.tool.GetPolygonOp()->GetPointCount(), 2);
  EXPECT_EQ(f.tool.IsActive(), 1);
}

int g_alerts = 0;
// Answers IDOK at once in place of the message box, so the test counts alerts without waiting for
// a user.
int CountAlert(HWND, const char *, const char *, UINT) {
  ++g_alerts;
  return IDOK;
}

TEST(FilterTool, AFailingFilterShowsItsAlertAndCleansUp) {
  UCMessageBoxProc previous = ucSetMessageBoxProc(CountAlert);
  g_alerts = 0;
  Filter f(CFilterToolParam::kRectangle);
  f.tool.fail = 1;
  f.tool.OnLButtonDown(f.At(40, 40));
  f.tool.OnLButtonDrag(f.At(120, 100));
  f.tool.OnLButtonUp(f.At(120, 100));
  // Put back before the checks, since the alert is due during the release above.
  ucSetMessageBoxProc(previous);
  EXPECT_EQ(f.tool.calls, 1);
  EXPECT_EQ(g_alerts, 1);
  EXPECT_EQ(f.tool.IsActive(), 0);
  // The same tool is used again without a new Initialize, which shows that the failed run left
  // nothing behind that blocks the next area.
  f.tool.fail = 0;
  f.tool.OnLButtonDown(f.At(40, 40));
  f.tool.OnLButtonDrag(f.At(120, 100));
  f.tool.OnLButtonUp(f.At(120, 100));
  EXPECT_EQ(f.tool.calls, 2) << "the next area works";
}

}  // namespace
