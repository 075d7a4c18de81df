/*
 * Drives a real host window with mouse, paint and notification messages and checks how its
 * controls react. Probe controls write their calls to a shared log, so a test clears the log after
 * its setup and then compares the exact order of calls. Where painting matters, pixels are read
 * back from the window; elsewhere the host's hover index, hint count or recorded notices are
 * compared.
 */
#include "app/controls/basecontrol.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/controls/resourceid.h"
#include "app/controls/testsupport/testhost.h"

namespace {

using Log = std::vector<std::string>;

LPARAM at(int x, int y) { return MAKELPARAM(x, y); }

// The log is declared before the host, so it is destroyed after it: probes that the host deletes
// on its way out still have a log to write to.
struct Fixture {
  Log log;
  QvTestHost host;
  Fixture() {
    const RECT r{20, 20, 220, 120};
    host.Create(nullptr, &r);
  }
  QvProbe *add(const char *name, int id, RECT rect, COLORREF colour = RGB(0, 0, 255)) {
    auto *p = new QvProbe(log, name, colour);
    // Create only ties the probe to the host; without AddControl it would get neither paint nor
    // mouse calls. From then on the host deletes it, unless RemoveControl hands it back.
    p->Create(&host, id, rect);
    host.AddControl(p);
    return p;
  }
};

COLORREF pixel(HWND h, int x, int y) {
  HDC dc = GetDC(h);
  const COLORREF c = GetPixel(dc, x, y);
  ReleaseDC(h, dc);
  return c;
}

TEST(BaseControl, StyleStartsVisibleAndEnabledAndIdZeroIsNotAttached) {
  Fixture f;
  QvProbe *a = f.add("a", 0, RECT{0, 0, 50, 50});
  // 3 is the visible bit 0x1 together with the enabled bit 0x2.
  EXPECT_EQ(a->GetStyle(), 3u);
  EXPECT_FALSE(a->IsAttached());
  EXPECT_FALSE(a->IsVisible());
  f.log.clear();
  InvalidateRect(f.host, nullptr, TRUE);
  UpdateWindow(f.host);
  SendMessageA(f.host, WM_MOUSEMOVE, 0, at(10, 10));
  // The point lies inside the rectangle, so only the id of 0 keeps the control from being painted,
  // hovered or clicked.
  EXPECT_EQ(SendMessageA(f.host, WM_LBUTTONDOWN, MK_LBUTTON, at(10, 10)), 0);
  EXPECT_TRUE(f.log.empty());
  EXPECT_EQ(f.host.GetHoverIndex(), -1);
}

TEST(BaseControl, UnchangedStyleOrRectDoNothingHidingInvalidatesShowingUpdates) {
  Fixture f;
  QvProbe *a = f.add("a", 1, RECT{10, 10, 60, 60});
  // Flushes the first paint, so that any update region found later was caused by the calls under
  // test.
  UpdateWindow(f.host);
  f.log.clear();
  a->SetStyle(a->GetStyle(), 1);
  EXPECT_EQ(a->SetRect(RECT{10, 10, 60, 60}, 1), 0);
  EXPECT_TRUE(f.log.empty());
  RECT dirty;
  EXPECT_FALSE(GetUpdateRect(f.host, &dirty, FALSE));
  a->Show(0, 1);
  ASSERT_TRUE(GetUpdateRect(f.host, &dirty, FALSE));
  EXPECT_EQ(dirty, (RECT{10, 10, 60, 60}));
  EXPECT_TRUE(f.log.empty());  // hiding repaints what lies behind, not the control
  // Clears the area dirtied by hiding; otherwise the last check could not tell that showing
  // invalidates nothing.
  ValidateRect(f.host, nullptr);
  a->Show(1, 1);
  EXPECT_EQ(f.log, Log{"a.update"});
  EXPECT_FALSE(GetUpdateRect(f.host, &dirty, FALSE));
}

TEST(BaseControl, MovingClearsOnlyTheUncoveredStrip) {
  Fixture f;
  QvProbe *a = f.add("a", 1, RECT{10, 10, 60, 60});
  UpdateWindow(f.host);
  HDC dc = GetDC(f.host);
  const RECT all{0, 0, 200, 100};
  HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
  // Red marks the pixels that nothing has touched since, as the probe's Update only logs.
  FillRect(dc, &all, red);
  DeleteObject(red);
  ReleaseDC(f.host, dc);
  f.log.clear();
  // The old place spans x 10 to 60 and the new one 30 to 80, so only 10 to 30 is uncovered: x = 15
  // is cleared, 40 and 70 stay red.
  EXPECT_EQ(a->SetRect(RECT{30, 10, 80, 60}, 1), 1);
  EXPECT_EQ(f.log, Log{"a.update"});
  const COLORREF face = GetSysColor(COLOR_BTNFACE);
  EXPECT_EQ(pixel(f.host, 15, 30), face);             // uncovered
  EXPECT_EQ(pixel(f.host, 40, 30), RGB(255, 0, 0));  // under the new place: the control's own to draw
  EXPECT_EQ(pixel(f.host, 70, 30), RGB(255, 0, 0));
  a->SetBackColor(RGB(0, 255, 0));
  EXPECT_EQ(a->SetRect(RECT{20, 0, 90, 70}, 1), 1);  // covers the old one: nothing to clear
  EXPECT_EQ(pixel(f.host, 35, 30), RGB(255, 0, 0));
  // The control is 70 wide at x = 20, so moving it to 0 uncovers x 70 to 90, where the pixel at 85
  // is read.
  a->MoveTo(0, 0, 1);  // moves by the current size
  EXPECT_EQ(a->GetRect(), (UCRect{0, 0, 70, 70}));
  EXPECT_EQ(pixel(f.host, 85, 5), RGB(0, 255, 0));  // the strip in the control's own colour
}

TEST(BaseControl, TheFirstControlTakesTheClickAndTheLaterPaintsOverIt) {
  Fixture f;
  f.add("a", 1, RECT{10, 10, 60, 60}, RGB(255, 0, 0));
  // The two overlap from (40, 40) to (60, 60), so (50, 50) tests which one wins. Painting and
  // hit-testing both go through the list from the front, which puts b on top but gives a the
  // click.
  f.add("b", 2, RECT{40, 40, 90, 90}, RGB(0, 0, 255));
  UpdateWindow(f.host);
  f.log.clear();
  InvalidateRect(f.host, nullptr, TRUE);
  UpdateWindow(f.host);
  EXPECT_EQ(f.log, (Log{"a.draw", "b.draw"}));
  EXPECT_EQ(pixel(f.host, 50, 50), RGB(0, 0, 255));
  EXPECT_EQ(pixel(f.host, 20, 20), RGB(255, 0, 0));
  // Only the controls that meet the repainted area paint.
  f.log.clear();
  const RECT corner{70, 70, 80, 80};
  InvalidateRect(f.host, &corner, TRUE);
  UpdateWindow(f.host);
  EXPECT_EQ(f.log, Log{"b.draw"});
  f.log.clear();
  EXPECT_EQ(SendMessageA(f.host, WM_LBUTTONDOWN, MK_LBUTTON, at(50, 50)), 0);
  SendMessageA(f.host, WM_LBUTTONDBLCLK, MK_LBUTTON, at(80, 80));
  EXPECT_EQ(f.log, (Log{"a.down", "b.dbl"}));
}

TEST(BaseControl, TheCapturingControlGetsEveryClick) {
  Fixture f;
  QvProbe *a = f.add("a", 1, RECT{10, 10, 60, 60});
  f.add("b", 2, RECT{100, 10, 150, 60});
  a->SetCapture();
  EXPECT_TRUE(a->HasCapture());
  f.log.clear();
  SendMessageA(f.host, WM_LBUTTONDOWN, MK_LBUTTON, at(120, 20));
  // No control lies at (190, 90); the capture alone brings the release to a.
  SendMessageA(f.host, WM_LBUTTONUP, 0, at(190, 90));
  SendMessageA(f.host, WM_MOUSEMOVE, 0, at(120, 20));
  EXPECT_EQ(f.log, (Log{"a.down", "a.up", "a.move"}));
  // The capture held with no control: nobody gets the click.
  f.host.SetCapture(nullptr);
  EXPECT_FALSE(a->HasCapture());
  f.log.clear();
  SendMessageA(f.host, WM_LBUTTONDOWN, MK_LBUTTON, at(20, 20));
  EXPECT_TRUE(f.log.empty());
  // ReleaseCapture passes straight to the owner, so a can end a capture that it does not hold
  // itself.
  a->ReleaseCapture();
  SendMessageA(f.host, WM_LBUTTONDOWN, MK_LBUTTON, at(120, 20));
  EXPECT_EQ(f.log, Log{"b.down"});
}

TEST(BaseControl, HoverMovesAndLeaves) {
  Fixture f;
  f.add("a", 1, RECT{10, 10, 60, 60});
  f.add("b", 2, RECT{100, 10, 150, 60});
  f.log.clear();
  SendMessageA(f.host, WM_MOUSEMOVE, 0, at(20, 20));
  // A second move inside the same control must not log a leave.
  SendMessageA(f.host, WM_MOUSEMOVE, 0, at(21, 20));
  EXPECT_EQ(f.host.GetHoverIndex(), 0);
  SendMessageA(f.host, WM_MOUSEMOVE, 0, at(120, 20));
  EXPECT_EQ(f.host.GetHoverIndex(), 1);
  // (80, 80) is below both controls, so b is left and no index remains.
  SendMessageA(f.host, WM_MOUSEMOVE, 0, at(80, 80));
  EXPECT_EQ(f.host.GetHoverIndex(), -1);
  SendMessageA(f.host, WM_MOUSEMOVE, 0, at(20, 20));
  SendMessageA(f.host, WM_MOUSELEAVE, 0, 0);
  EXPECT_EQ(f.host.GetHoverIndex(), -1);
  EXPECT_EQ(f.log, (Log{"a.move", "a.move", "a.leave", "b.move", "b.leave", "a.move", "a.leave"}));
}

TEST(BaseControl, WheelNotchesCarryTheRemainder) {
  Fixture f;
  f.add("a", 1, RECT{0, 0, 200, 100});
  f.log.clear();
  POINT screen{30, 30};
  // Wheel messages carry screen coordinates, unlike the other mouse messages sent here.
  ClientToScreen(f.host, &screen);
  const LPARAM where = MAKELPARAM(screen.x, screen.y);
  for (int delta : {60, 60, 250, -130, -100})
    SendMessageA(f.host, WM_MOUSEWHEEL, MAKEWPARAM(0, static_cast<WORD>(static_cast<SHORT>(delta))), where);
  // 60 | 120 -> 1 | 250 + 0 -> 2, 10 left | -120 -> -1 | -100 -> 0, -100 left
  EXPECT_EQ(f.log, (Log{"a.wheel1", "a.wheel2", "a.wheel-1"}));
  SendMessageA(f.host, WM_MOUSEWHEEL, MAKEWPARAM(0, static_cast<WORD>(static_cast<SHORT>(100))), where);  // back to 0
}

TEST(BaseControl, PostedAndSentNotificationsReachTheHandler) {
  Fixture f;
  QvProbe *a = f.add("a", 7, RECT{0, 0, 10, 10});
  a->PostNotify(4);
  // The posted message waits in the queue until Pump runs, whereas the sent one below is recorded
  // at once.
  EXPECT_TRUE(f.host.notices.empty());
  f.host.Pump();
  ASSERT_EQ(f.host.notices.size(), 1u);
  EXPECT_EQ(f.host.notices[0].control, a);
  EXPECT_EQ(f.host.notices[0].sent, 0);
  EXPECT_EQ(f.host.notices[0].code, 4);
  // The null control and the id 0 are there to be overwritten by SendNotify.
  CONTROLNOTIFY record{nullptr, 0, 5, 12};
  EXPECT_EQ(a->SendNotify(&record), 0);
  ASSERT_EQ(f.host.notices.size(), 2u);
  EXPECT_EQ(f.host.notices[1].sent, 1);
  EXPECT_EQ(f.host.notices[1].code, 5);
  EXPECT_EQ(f.host.notices[1].value, 12);
  EXPECT_EQ(record.control, a);
  EXPECT_EQ(record.id, 7);
  // The host noted 12 and then wrote 99 into the same record, which shows that a sender can read
  // an answer back.
  EXPECT_EQ(record.value, 99);
}

TEST(BaseControl, ARemovedControlLosesItsHintAndTheHover) {
  Fixture f;
  QvProbe *a = f.add("a", 1, RECT{10, 10, 60, 60});
  f.add("b", 2, RECT{100, 10, 150, 60});
  a->SetToolTipText("tip", 0, "");
  SendMessageA(f.host, WM_MOUSEMOVE, 0, at(120, 20));
  EXPECT_EQ(f.host.GetHoverIndex(), 1);
  // Removing a moves b from index 1 to 0, so the old hover index would point past the list; it is
  // reset to -1.
  f.host.RemoveControl(a);
  EXPECT_EQ(f.host.GetControlCount(), 1);
  EXPECT_EQ(f.host.GetHoverIndex(), -1);
  EXPECT_EQ(f.host.GetToolHints()->GetHintCount(), 0);
  f.log.clear();
  SendMessageA(f.host, WM_LBUTTONDOWN, MK_LBUTTON, at(20, 20));
  EXPECT_TRUE(f.log.empty());
  delete a;  // the caller's again
}

TEST(BaseControl, MaskedResourcesLeaveTheirMagentaOut) {
  Fixture f;
  HDC dc = GetDC(f.host);
  UCGdi gdi(dc);
  FillControlBackground(&gdi, RECT{0, 0, 48, 16}, nullptr, 0);
  EXPECT_EQ(DrawMaskedResource(&gdi, RECT{0, 0, 48, 16}, CResourceID(9901, 1)), 1);
  // An id without a picture gives 0.
  EXPECT_EQ(DrawMaskedResource(&gdi, RECT{0, 0, 48, 16}, CResourceID(4242, 1)), 0);
  gdi.Detach();
  ReleaseDC(f.host, dc);
  // The corner of the picture is magenta, so the face colour filled in before shows through, while
  // (24, 8) takes the picture's own colour.
  EXPECT_EQ(pixel(f.host, 0, 0), GetSysColor(COLOR_BTNFACE));
  EXPECT_EQ(pixel(f.host, 24, 8), RGB(0, 0, 200));
}

TEST(BaseControl, TheHostDestroysItsControlsAndTheirHints) {
  Log log;
  {
    QvTestHost host;
    const RECT r{0, 0, 100, 100};
    host.Create(nullptr, &r);
    auto *a = new QvProbe(log, "a");
    a->Create(&host, 1, RECT{0, 0, 10, 10});
    host.AddControl(a);
    a->SetToolTipText("tip", 0, "help");
    ASSERT_EQ(host.GetToolHints()->GetHintCount(), 1);
    // An empty tip removes the hint instead of leaving a blank one.
    a->SetToolTipText("", 0, "");
    EXPECT_EQ(host.GetToolHints()->GetHintCount(), 0);
    a->SetToolTipText("tip", 0, "");
    a->SetRect(RECT{5, 5, 20, 20}, 0);
    a->Show(0, 0);
    EXPECT_EQ(host.GetToolHints()->GetHintCount(), 0);
    // The tip is not set again here: the text kept while hidden is enough to bring the hint back.
    a->Show(1, 0);
    EXPECT_EQ(host.GetToolHints()->GetHintCount(), 1);
    log.clear();
    host.Destroy();
    // The control hears of the host's end before it is deleted.
    EXPECT_EQ(log, (Log{"a.hostdestroy", "a.deleted"}));
    EXPECT_EQ(host.GetControlCount(), 0);
  }
}

}  // namespace
