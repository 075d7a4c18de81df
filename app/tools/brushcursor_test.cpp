/*
 * Checks the brush cursor by comparing the window's pixels before, during and after it is drawn;
 * once hidden, it must leave every pixel as it was. The tests set g_tool, the fill routine copies
 * it into the cursor, and the draw routine paints the description the cursor hands out. CursorPage
 * connects both routines to a cursor over a rendered page, where Update shows or moves it and Hide
 * takes it off.
 */
#include "app/tools/brushcursor.h"

#include <gtest/gtest.h>

#include <vector>

#include "app/view/testsupport/renderpage.h"
#include "common/window/ucgdi.h"

namespace {

BRUSHSIZEINFO g_tool;  // what the tool's brush-size routine reports

void fillFromTool(BRUSHSIZEINFO *info, CGdiBrushCursorDraw *) { *info = g_tool; }
void drawOutline(UCGdi *gdi, int x, int y, CGdiCursorDraw *drawer) {
  DrawBrushOutline(gdi, x, y, static_cast<CGdiBrushCursorDraw *>(drawer)->GetDrawInfo());
}
int leftHalfOnly(int x, int, CGdiCursorDraw *) { return x < 150; }

// Kind 2 also needs a polygon: a triangle with corners at 30 units, which DrawBrushOutline scales
// by 1/30 to a shape reaching from -1 to 1.
BRUSHSIZEINFO brush(int kind, int size) {
  BRUSHSIZEINFO b;
  b.shapeKind = kind;
  b.viewSize = size;
  b.cursorState = 2;
  if (kind == 2) {
    b.polygonCount = 3;
    b.polygon[0] = {0, -30};
    b.polygon[1] = {30, 30};
    b.polygon[2] = {-30, 30};
  }
  return b;
}

struct CursorPage : RenderPage {
  CGdiBrushCursorDraw cursor{nullptr, 0};
  CursorPage() : RenderPage(600, 400, 400, 300) {
    Settle();
    cursor.SetDrawRoutine(drawOutline);
    cursor.SetFillRoutine(fillFromTool);
  }
  ~CursorPage() { cursor.Hide(); }
  // Copies the window row by row without the padding of the stride and drops the top byte, which
  // is not colour. It also sets the width At needs for its index, so it has to be called before
  // At.
  std::vector<uint32_t> Surface() {
    WinSurfacePixels s{};
    EXPECT_TRUE(winDriverSurface(view, &s));
    std::vector<uint32_t> out;
    for (int y = 0; y < s.height; ++y)
      for (int x = 0; x < s.width; ++x) out.push_back(s.pixels[y * s.stride + x] & 0xFFFFFF);
    width = s.width;
    return out;
  }
  uint32_t At(const std::vector<uint32_t> &s, int x, int y) const { return s[y * width + x]; }
  int width = 0;
};

TEST(BrushCursor, DrawingTwiceLeavesTheWindowAsItWas) {
  // The four marks beside the tip belong to sizes up to 5, so sizes 5 and 6 test both sides of
  // that limit.
  struct Case {
    int kind, size, marks;
  } cases[] = {{0, 1, 1}, {0, 2, 1}, {0, 5, 1}, {0, 6, 0}, {0, 20, 0}, {1, 20, 0}, {2, 20, 0}, {3, 20, 0}};
  for (const Case &c : cases) {
    SCOPED_TRACE(testing::Message() << "kind " << c.kind << " size " << c.size);
    CursorPage t;
    const std::vector<uint32_t> before = t.Surface();
    g_tool = brush(c.kind, c.size);
    t.cursor.Update(&t.view, 100, 100);
    ASSERT_EQ(t.cursor.IsDrawn(), 1);
    EXPECT_EQ(t.view.GetGdiDrawMng()->GetCount(), 2) << "the cursor joins the view's drawers";
    const std::vector<uint32_t> drawn = t.Surface();
    EXPECT_NE(drawn, before);
    for (const auto &[mx, my] : {std::pair{92, 100}, {108, 100}, {100, 92}, {100, 108}})
      EXPECT_EQ(t.At(drawn, mx, my) != t.At(before, mx, my), c.marks != 0) << mx << "," << my;
    if (c.size <= 1) {
      EXPECT_NE(t.At(drawn, 100, 100), t.At(before, 100, 100));
    }
    // A move before hiding, so the comparison also covers the erasing at the old place.
    t.cursor.Update(&t.view, 130, 120);
    t.cursor.Hide();
    EXPECT_EQ(t.Surface(), before);
    EXPECT_EQ(t.cursor.GetWindow(), nullptr);
    EXPECT_EQ(t.view.GetGdiDrawMng()->GetCount(), 1);
  }
}

TEST(BrushCursor, ASizeChangeAtRestRedrawsAtTheNewSize) {
  CursorPage t;
  const std::vector<uint32_t> before = t.Surface();
  g_tool = brush(0, 20);
  t.cursor.Update(&t.view, 100, 100);
  // The reference: how the window looks with nothing but a size 20 outline at this point.
  const std::vector<uint32_t> large = t.Surface();
  t.cursor.Hide();

  g_tool = brush(0, 6);
  t.cursor.Update(&t.view, 100, 100);
  EXPECT_EQ(t.cursor.NeedsRedraw(100, 100), 0);
  // Only the tool's size changes while the pointer rests. The cursor must notice this by itself,
  // and then erase at size 6 before it draws at 20.
  g_tool.viewSize = 20;
  EXPECT_EQ(t.cursor.NeedsRedraw(100, 100), 1);
  t.cursor.Update(&t.view, 100, 100);
  EXPECT_EQ(t.Surface(), large) << "the old size is erased";
  t.cursor.Hide();
  EXPECT_EQ(t.Surface(), before);
}

TEST(BrushCursor, ARepaintPutsTheOutlineBack) {
  CursorPage t;
  const std::vector<uint32_t> before = t.Surface();
  g_tool = brush(0, 20);
  t.cursor.Update(&t.view, 100, 100);
  const std::vector<uint32_t> drawn = t.Surface();
  t.view.InvalidateAll();
  t.Pump();
  EXPECT_EQ(t.Surface(), drawn);
  // Once hidden, the cursor must not come back with the next repaint.
  t.cursor.Hide();
  t.view.InvalidateAll();
  t.Pump();
  EXPECT_EQ(t.Surface(), before);
}

TEST(BrushCursor, LeavingTheShowRegionHidesItAndComingBackDrawsIt) {
  CursorPage t;
  t.cursor.SetShowTest(leftHalfOnly);
  const std::vector<uint32_t> before = t.Surface();
  g_tool = brush(1, 10);
  t.cursor.Update(&t.view, 100, 100);
  EXPECT_EQ(t.cursor.IsDrawn(), 1);
  // The show test accepts x below 150: 200 is outside, and 120 further down is inside again.
  t.cursor.Update(&t.view, 200, 100);
  EXPECT_EQ(t.cursor.IsDrawn(), 0);
  EXPECT_EQ(t.cursor.GetWindow(), nullptr);
  EXPECT_EQ(t.Surface(), before);
  t.cursor.Update(&t.view, 120, 100);
  UCPoint at;
  ASSERT_EQ(t.cursor.GetLastPosition(at), 1);
  EXPECT_EQ(at, UCPoint(120, 100));
  EXPECT_NE(t.Surface(), before);
}

TEST(BrushCursor, TheManagerDetachesItsDrawersWhenItGoes) {
  CGdiCursorDraw cursor;
  UCWindow *window = reinterpret_cast<UCWindow *>(&cursor);  // never drawn on: no routine
  cursor.SetWindow(window);
  {
    CGdiDrawMng mng;
    mng.Add(&cursor);
    // A null drawer is not counted.
    mng.Add(nullptr);
    EXPECT_EQ(mng.GetCount(), 1);
  }
  // The cursor outlives the manager, so it must not keep the window it was given.
  EXPECT_EQ(cursor.GetWindow(), nullptr);
}

TEST(BrushCursor, TheCompositedOrderNeedsANewerNtVersion) {
  EXPECT_EQ(GdiCompositedOrderFromVersion(VER_PLATFORM_WIN32_NT, 6, 1), 1);
  EXPECT_EQ(GdiCompositedOrderFromVersion(VER_PLATFORM_WIN32_NT, 6, 0), 0);
  EXPECT_EQ(GdiCompositedOrderFromVersion(VER_PLATFORM_WIN32_NT, 5, 1), 0);
  // Even 6.1, the lowest version accepted above, is refused on a platform other than NT.
  EXPECT_EQ(GdiCompositedOrderFromVersion(VER_PLATFORM_WIN32_WINDOWS, 6, 1), 0);
}

}  // namespace
