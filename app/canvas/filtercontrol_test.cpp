/*
 * Drives the filter control through the calls a view makes, on a real page view but with a filter
 * that counts calls instead of drawing. The fixture sets up one handle at (100, 100) and turns on
 * the view option the control depends on. The cases cover grabbing and placing, the filter's first
 * claim on the pointer, arrow keys, drawing, and cursors, and they read the results back from the
 * handle, the counters or the overlay's pixels.
 */
#include "app/canvas/filtercontrol.h"

#include <gtest/gtest.h>

#include "app/controls/resourceid.h"
#include "app/view/testsupport/pageviewtest.h"
#include "core/plugins/qvfilterlines.h"
#include "core/render/qvbitmap.h"

namespace filtercontrol_test {

// A filter whose own drawing modes may take the pointer; it counts what it is asked.
class CountingFilter : public QVFilterStreamLine {
 public:
  explicit CountingFilter(uint32_t type = QVFILTER_SPEED_LINE) : m_type(type) {}
  uint32_t GetType() const override { return m_type; }
  uint32_t m_type;
  int consume = 0;
  int downs = 0, moves = 0, ups = 0, runs = 0;
  // The comma counts the call first and then answers with consume, so one switch decides for all
  // three pointer calls whether the handles get a turn.
  int LButtonDown(const UCPoint &, QVPageView *) override { return ++downs, consume; }
  int LButtonMove(const UCPoint &, QVPageView *) override { return ++moves, consume; }
  int LButtonUp(const UCPoint &, QVPageView *) override { return ++ups, consume; }
  // Replaces the real drawing, so a run costs nothing and can be counted.
  void DoFilter(int) override { ++runs; }
};

struct Fixture {
  // The page has to come before the control, which is built from it; members are built in the
  // order they are declared.
  TestPage t{300, 400, 1, 1};
  CFilterControl control{t.page};
  Fixture() {
    t.view.SetScaleAt(1.0, nullptr, 1);  // one page pixel a window pixel: grabs within 5
    t.view.SetViewFlag(0, 1, 0);
    control.SetHandleCount(1);
    control.SetHandlePoint(0, UCPoint(100, 100));
  }
  CPageView *view() { return &t.view; }
};

// With a tolerance of 5, the press at (103, 98) is 3 and 2 pixels off and grabs the handle, while
// (120, 100) is 20 off and misses.
TEST(CFilterControl, ClickModesAndPlacingDecideWhatAPressGrabs) {
  struct Case {
    int clickMode, placing;
    UCPoint press;
    int taken;
    UCPoint afterDrag;  // handle 0 after a drag to (150, 160) and the release
  } cases[] = {
      {0, 0, {103, 98}, 1, {150, 160}},   // grabbed within the square
      {0, 0, {120, 100}, 0, {100, 100}},  // too far: nothing moves
      {1, 0, {40, 50}, 1, {150, 160}},    // a click anywhere moves the point there and keeps it grabbed
      {0, 1, {100, 100}, 0, {100, 100}},  // placing unplaces: nothing to grab
      {1, 1, {40, 50}, 1, {150, 160}},    // placing: the click places it
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(::testing::Message() << c.clickMode << c.placing << " " << c.press.x);
    Fixture f;
    f.control.SetClickMode(c.clickMode);
    f.control.SetPlacing(c.placing);
    ASSERT_EQ(f.control.OnPress(c.press, f.view()), c.taken);
    if (c.taken) {
      EXPECT_EQ(f.control.GetHandle(0).selected, 1);
      // Only a click mode press moves the handle at once. A grabbed one stays at (100, 100) until
      // the drag, which then puts its centre under the pointer and drops the offset of the grab.
      if (c.clickMode == 1) {
        EXPECT_EQ(f.control.GetHandle(0).pos, c.press);
      }
      EXPECT_EQ(f.control.OnDrag(UCPoint(150, 160), f.view()), 1);
      EXPECT_EQ(f.control.GetHandle(0).pressState, 2);
      EXPECT_EQ(f.control.OnRelease(UCPoint(150, 160), f.view()), 1);
      EXPECT_EQ(f.control.GetHandle(0).pressState, 0);
    }
    EXPECT_EQ(f.control.GetHandle(0).pos, c.afterDrag);
  }
}

TEST(CFilterControl, PlacingClicksPlaceThePointsInOrderThenStop) {
  Fixture f;
  f.control.SetHandleCount(2);
  f.control.SetClickMode(1);
  // Has to follow SetHandleCount, which marks its handles as placed; in the other order there
  // would be nothing left to place.
  f.control.SetPlacing(1);
  CResourceID cursor;
  EXPECT_EQ(f.control.OnHover(UCPoint(5, 5), 0, &cursor, f.view()), 1);
  EXPECT_EQ(cursor.GetID(), QVCURSOR_HANDLE);
  // The two points lie far apart because a press within 5 pixels of the first would grab it again
  // instead of placing the second.
  for (const UCPoint &p : {UCPoint(10, 20), UCPoint(200, 210)}) {
    ASSERT_EQ(f.control.OnPress(p, f.view()), 1);
    f.control.OnRelease(p, f.view());
  }
  EXPECT_EQ(f.control.GetHandle(0).pos, UCPoint(10, 20));
  EXPECT_EQ(f.control.GetHandle(1).pos, UCPoint(200, 210));
  EXPECT_EQ(f.control.GetHandle(1).placed, 1);
  // All placed: a click away takes nothing.
  EXPECT_EQ(f.control.OnPress(UCPoint(150, 50), f.view()), 0);
  EXPECT_EQ(f.control.GetHandle(0).pos, UCPoint(10, 20));
}

// The first half lets the filter take everything, the second lets it decline, with the same
// control and handle.
TEST(CFilterControl, AFilterThatTakesThePressGetsTheDragAndReleaseAndTheHandlesStay) {
  Fixture f;
  CountingFilter filter;
  filter.consume = 1;
  f.control.SetFilter(&filter);
  // In this mode a press anywhere would move the handle, so its staying at (100, 100) shows that
  // the filter's answer ended the press.
  f.control.SetClickMode(1);
  EXPECT_EQ(f.control.OnPress(UCPoint(100, 100), f.view()), 1);
  EXPECT_EQ(f.control.OnDrag(UCPoint(130, 130), f.view()), 1);
  EXPECT_EQ(f.control.OnRelease(UCPoint(130, 130), f.view()), 1);
  EXPECT_EQ(filter.downs + filter.moves + filter.ups, 3);
  EXPECT_EQ(filter.runs, 0);
  EXPECT_EQ(f.control.GetHandle(0).pos, UCPoint(100, 100));
  EXPECT_EQ(f.control.GetHandle(0).pressState, 0);

  // Not consumed: a moved point runs the filter once at the release and marks it modified.
  filter.consume = 0;
  filter.SetInitOffset(10, 20);
  // The declined press moves the handle to (50, 60) at once, and the drag takes it on to (70, 80).
  ASSERT_EQ(f.control.OnPress(UCPoint(50, 60), f.view()), 1);
  f.control.OnDrag(UCPoint(70, 80), f.view());
  EXPECT_EQ(f.control.OnRelease(UCPoint(70, 80), f.view()), 1);
  EXPECT_EQ(filter.runs, 1);
  EXPECT_EQ(filter.IsModify(), 1);
  // The filter takes its offset off the handle's position: (70, 80) less (10, 20) is (60, 60).
  EXPECT_EQ(filter.GetCtrlPos(), UCPoint(60, 60));
}

// Three steps right and one up take (100, 100) to (103, 99). The counter stays at 0 while keys are
// down, so a held key does not run the filter at each repeat.
TEST(CFilterControl, HeldArrowKeysMoveAPixelEachAndRunTheFilterOnceAtKeyUp) {
  Fixture f;
  CountingFilter filter;
  f.control.SetFilter(&filter);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(f.control.OnKey(VK_RIGHT, 1, f.view()), 1);
  EXPECT_EQ(f.control.OnKey(VK_UP, 1, f.view()), 1);
  EXPECT_EQ(f.control.GetHandle(0).pos, UCPoint(103, 99));
  EXPECT_EQ(filter.runs, 0);
  EXPECT_EQ(f.control.OnKey(VK_RIGHT, 0, f.view()), 1);
  EXPECT_EQ(filter.runs, 1);
  EXPECT_EQ(filter.GetCtrlPos(), UCPoint(103, 99));
  EXPECT_EQ(f.control.OnKey(VK_RIGHT, 0, f.view()), 1);  // nothing changed since
  EXPECT_EQ(filter.runs, 1);
  // With the option off the keys pass on.
  f.t.view.SetViewFlag(0, 0, 0);
  EXPECT_EQ(f.control.OnKey(VK_RIGHT, 1, f.view()), 0);
}

TEST(CFilterControl, HandlesOutOfUseNeverDrawNorGrab) {
  Fixture f;
  // Both inside the window.
  UCPoint used, unused;
  // Starting from window positions makes sure both points can be looked up in the 400 by 300
  // overlay; at 40 pixels apart, neither lies in the other's grab square.
  f.t.view.WindowToPagePoint(used, 200, 150);
  f.t.view.WindowToPagePoint(unused, 240, 190);
  f.control.SetHandlePoint(0, used);
  // The position is stored, but a handle out of use does not become placed by it.
  f.control.SetHandlePoint(1, unused);  // handle 1 is not in use
  EXPECT_EQ(f.control.GetHandle(1).placed, 0);
  CResourceID cursor;
  EXPECT_EQ(f.control.OnHover(unused, 0, &cursor, f.view()), 0);
  EXPECT_EQ(f.control.OnPress(unused, f.view()), 0);

  QVBitmap overlay;
  overlay.Create(400, 300, 32);
  overlay.ClearRect(UCRect(0, 0, 400, 300), 1);
  f.control.BitmapRender(&overlay, f.view(), UCRect(0, 0, 400, 300));
  auto alpha = [&](const UCPoint &page) {
    UCPoint w;
    f.t.view.PageToWindowPoint(w, page.x, page.y);
    EXPECT_TRUE(w.x >= 0 && w.x < 400 && w.y >= 0 && w.y < 300);
    // The expectation above does not stop the test, so this return keeps a point outside the
    // bitmap from being read.
    if (w.x < 0 || w.x >= 400 || w.y < 0 || w.y >= 300) return -1;
    // Rows are stepped by the bitmap's own row length and pixels by 4 bytes; the byte at offset 3
    // is the alpha.
    return static_cast<int>(overlay.GetBaseAddress()[w.y * overlay.GetRowBytes() + w.x * 4 + 3]);
  };
  // Both strokes of the cross run through the handle's own pixel, so that one pixel tells whether
  // it was drawn.
  EXPECT_EQ(alpha(used), 255);
  EXPECT_EQ(alpha(unused), 0);

  // Nothing at all while an output dialog previews in the view.
  overlay.ClearRect(UCRect(0, 0, 400, 300), 1);
  f.t.view.SetOutputPreviewMode(1);
  f.control.BitmapRender(&overlay, f.view(), UCRect(0, 0, 400, 300));
  EXPECT_EQ(alpha(used), 0);
}

TEST(CFilterControl, TheFiltersOwnDrawingModesShowTheirCursors) {
  struct Case {
    uint32_t type;
    int mode;
    int cursor;
  } cases[] = {{QVFILTER_FOCUS_LINE, 3, 146}, {QVFILTER_FOCUS_LINE, 4, 328}, {QVFILTER_SPEED_LINE, 3, 146},
               {QVFILTER_SPEED_LINE, 4, 0},   {QVFILTER_FOCUS_LINE, 1, 0}};
  for (const Case &c : cases) {
    SCOPED_TRACE(::testing::Message() << c.type << " " << c.mode);
    Fixture f;
    CountingFilter filter(c.type);
    filter.SetEditMode(c.mode);
    f.control.SetFilter(&filter);
    CResourceID cursor;
    // The pointer is far from the handle and the click mode is 0, so only the filter's type and
    // mode can ask for a cursor. An expected 0 means the hover is declined and the cursor keeps
    // its initial id.
    EXPECT_EQ(f.control.OnHover(UCPoint(250, 250), 0, &cursor, f.view()), c.cursor ? 1 : 0);
    EXPECT_EQ(cursor.GetID(), c.cursor);
  }
}

}  // namespace filtercontrol_test
