/*
 * Drives the pop-up slider with injected keys, mouse moves and clicks, and checks its position,
 * its notices to the owner and what it draws. A fixture supplies a parent window that records
 * commands and slider codes, an edit and the slider. The window tests set a range or attach the
 * edit, place the pointer, open the slider and pump messages before reading the effect of injected
 * input. The step, track and arrow bitmap checks run without a window.
 */
#include "app/controls/popupslider.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/controls/testsupport/buttonparent.h"
#include "app/controls/ucwedit.h"

namespace {

TEST(PopupSliderSteps, PageStepsGoToTheNextMultiple) {
  // A page step goes strictly beyond its start: 20 goes up to 30 and down to 10. Negative starts
  // show that multiples are found by floor and not toward zero: -13 goes down to -20 and up to
  // -10.
  struct Case {
    int from, up, down;
  } cases[] = {{13, 20, 10}, {20, 30, 10}, {0, 10, -10}, {-13, -10, -20}, {-20, -10, -30}, {7, 10, 0}};
  for (const Case &c : cases) {
    EXPECT_EQ(ucwPageStepUp(c.from, 10), c.up) << c.from;
    EXPECT_EQ(ucwPageStepDown(c.from, 10), c.down) << c.from;
  }
  // One position per pixel on a 64-pixel track of 0-64.
  for (int y = 10; y <= 74; ++y) EXPECT_EQ(ucwTrackPosition(0, 64, y, 74, 64), 74 - y);
}

class PopupSlider : public ::testing::Test {
 protected:
  // A parent that cannot open ends SetUp before an edit is made for it. The edit's ID, 1001, is
  // what the recorded commands are matched against later.
  void SetUp() override {
    ASSERT_TRUE(parent.Open(100, 300, 300, 200));
    HWND e = CreateWindowExA(0, "EDIT", "", WS_CHILD | WS_VISIBLE | WS_BORDER, 10, 10, 80, 20, parent,
                             reinterpret_cast<HMENU>(static_cast<uintptr_t>(1001)), nullptr, nullptr);
    edit.Attach(e);
  }
  void TearDown() override {
    // A failed ASSERT between press and release would otherwise leave the injected button down for
    // the next test.
    if (GetAsyncKeyState(VK_LBUTTON) & 0x8000) winInjectMouseButton(VK_LBUTTON, false, POINT{0, 0});
    if (slider.IsOpen()) DestroyWindow(reinterpret_cast<UCWindow &>(slider));
    QvButtonParent::Pump();
  }
  HWND window() { return reinterpret_cast<UCWindow &>(slider); }
  POINT screen(int x, int y) {
    POINT p{x, y};
    ClientToScreen(window(), &p);
    return p;
  }
  QvButtonParent parent;
  UCWEdit edit;
  UCWPopupSlider slider;
};

TEST_F(PopupSlider, ADecimalEditIsScaledByItsDecimals) {
  edit.SetNumberRange(1.0, 10.0, 0.0, 0.0, 0, "%.1f");
  edit.SetDouble(2.5);
  // One decimal gives a scale of 10: the maximum 10.0 becomes position 100 and 2.5 becomes 25.
  slider.AttachEdit(&edit, 1);
  EXPECT_EQ(slider.GetMaximum(), 100);
  EXPECT_EQ(slider.GetPos(), 25);
  winInjectMouseMove(POINT{200, 400});
  ASSERT_TRUE(slider.Show(parent, 0));
  // Keys step the position and write the edit.
  SetFocus(window());
  // Five line steps of 1 take 25 to 30, which the edit shows as 3.0.
  for (int i = 0; i < 5; ++i) {
    winInjectKey(VK_UP, true);
    winInjectKey(VK_UP, false);
  }
  QvButtonParent::Pump();
  EXPECT_EQ(slider.GetPos(), 30);
  char text[32];
  GetWindowTextA(edit, text, sizeof text);
  EXPECT_STREQ(text, "3.0");
  EXPECT_EQ(SendMessageA(edit, EM_GETMODIFY, 0, 0), TRUE);
  // Its parent hears of each step as typing would tell it, so that what the edit controls follows.
  int changes = 0;
  // Each match adds 1. The exact count of 5 also demands that SetDouble and the opening sent no
  // EN_CHANGE of their own.
  for (const QvCommand &c : parent.commands) changes += c.id == 1001 && c.code == EN_CHANGE;
  EXPECT_EQ(changes, 5);
  slider.SetValue(7.5);
  EXPECT_EQ(slider.GetPos(), 75);
  EXPECT_DOUBLE_EQ(slider.GetValue(), 7.5);
}

TEST_F(PopupSlider, PageUpIsShownPushedUntilTheKeyIsReleased) {
  // High end, low end, position. 13 is off the multiples of 10, so a page up must land on 20 and
  // not on 23.
  slider.SetRange(100, 0, 13);
  winInjectMouseMove(POINT{200, 400});
  ASSERT_TRUE(slider.Show(parent, 0));
  SetFocus(window());
  QvButtonParent::Pump();
  // Drops the notices of the opening, so that the comparisons below see what the key alone caused.
  parent.sliderCodes.clear();
  winInjectKey(VK_PRIOR, true);
  QvButtonParent::Pump();
  EXPECT_EQ(slider.GetPos(), 20);
  EXPECT_TRUE(SendMessageA(slider.GetArrowButton(102), BM_GETSTATE, 0, 0) & BST_PUSHED);
  EXPECT_EQ(parent.sliderCodes, std::vector<int>{UCWPS_CHANGED});
  winInjectKey(VK_PRIOR, false);
  QvButtonParent::Pump();
  EXPECT_FALSE(SendMessageA(slider.GetArrowButton(102), BM_GETSTATE, 0, 0) & BST_PUSHED);
  EXPECT_EQ(parent.sliderCodes, (std::vector<int>{UCWPS_CHANGED, UCWPS_ENDED}));
  // Forwarding asks the owner instead.
  slider.ModifyStyle(0, UCWPS_STYLE_FORWARD, 1);
  parent.sliderCodes.clear();
  // When forwarded, the page down arrives as its own code and the position stays at 20, while the
  // release still sends UCWPS_ENDED.
  winInjectKey(VK_NEXT, true);
  winInjectKey(VK_NEXT, false);
  QvButtonParent::Pump();
  EXPECT_EQ(slider.GetPos(), 20);
  EXPECT_EQ(parent.sliderCodes, (std::vector<int>{UCWPS_PAGEDOWN, UCWPS_ENDED}));
}

TEST_F(PopupSlider, DraggingStartsOutsideThePressPointAndAClickJumps) {
  slider.SetRange(64, 0, 32);
  // The thumb opens under the pointer.
  winInjectMouseMove(POINT{200, 400});
  ASSERT_TRUE(slider.Show(parent, 0));
  RECT r;
  GetWindowRect(window(), &r);
  // Position 32 lies at client y 74 - 32 = 42, so a pointer at y 400 puts the top at 358. The left
  // edge is 12 pixels left of the pointer.
  EXPECT_EQ(r.left, 188);
  EXPECT_EQ(r.top, 400 - 74 + 32);
  EXPECT_EQ(r.right - r.left, 44);  // with the arrow buttons
  {
    UCWFlatButton &up = slider.GetArrowButton(100);
    ASSERT_EQ(up.GetEntryCount(), 1);
    HDC screenDc = GetDC(nullptr);
    HDC dc = CreateCompatibleDC(screenDc);
    HBITMAP image = CreateCompatibleBitmap(screenDc, 16, 16);
    HGDIOBJ old = SelectObject(dc, image);
    RECT all{0, 0, 16, 16};
    up.Paint(dc, &all, 0, 0, 0);
    int black = 0;
    for (int y = 0; y < 16; ++y)
      for (int x = 0; x < 16; ++x) black += GetPixel(dc, x, y) == 0;
    EXPECT_GT(black, 5);
    // A bitmap cannot be deleted while it is selected into a DC, so the old one goes back first.
    SelectObject(dc, old);
    DeleteObject(image);
    DeleteDC(dc);
    ReleaseDC(nullptr, screenDc);
  }
  // On the slider's surface too, once painted.
  QvButtonParent::Pump();
  WinSurfacePixels px{};
  ASSERT_TRUE(winDriverSurface(window(), &px));
  // Row 31, column 29 of the surface. The mask drops the top byte and leaves the color.
  const uint32_t tip = px.pixels[(25 + 6) * px.stride + 22 + 7] & 0xFFFFFF;
  EXPECT_EQ(tip, 0u);
  const POINT press = {12, 42};  // the press point in client coordinates
  // One pixel off the press point is not yet a drag. Read as a track position, y 43 would give 31,
  // so an unchanged 32 shows that the press alone moved nothing.
  winInjectMouseButton(VK_LBUTTON, true, screen(press.x + 1, press.y + 1));
  QvButtonParent::Pump();
  EXPECT_FALSE(slider.IsDragging());
  EXPECT_EQ(slider.GetPos(), 32);
  // The position is 74 - y here: y 30 gives 44. Once the drag has begun a single pixel counts, so
  // y 29 gives 45.
  winInjectMouseMove(screen(12, 30));
  QvButtonParent::Pump();
  EXPECT_TRUE(slider.IsDragging());
  EXPECT_EQ(slider.GetPos(), 44);
  winInjectMouseMove(screen(12, 29));
  QvButtonParent::Pump();
  EXPECT_EQ(slider.GetPos(), 45);
  winInjectMouseButton(VK_LBUTTON, false, screen(12, 29));
  QvButtonParent::Pump();
  EXPECT_FALSE(slider.IsDragging());
  EXPECT_TRUE(slider.IsOpen());  // click mode stays open
  // A click elsewhere on the track jumps there.
  winInjectMouseButton(VK_LBUTTON, true, screen(12, 70));
  QvButtonParent::Pump();
  EXPECT_EQ(slider.GetPos(), 4);
  winInjectMouseButton(VK_LBUTTON, false, screen(12, 70));
  QvButtonParent::Pump();
}

TEST_F(PopupSlider, OpenedByAClickItStandsBesideItsButtonAndClosesOnEscapeOrElsewhere) {
  HWND button = CreateWindowExA(0, "BUTTON", "", WS_CHILD | WS_VISIBLE, 100, 10, 16, 20, parent, nullptr, nullptr,
                                nullptr);
  RECT b;
  GetWindowRect(button, &b);
  // The same slider object is opened three times, so each way of closing must leave it ready to
  // open again.
  for (int mode : {0, 1, 2}) {  // Escape, a window elsewhere activated, and drag mode
    slider.SetRange(64, 0, 32);
    // The middle of the 16 by 20 button, where a slider placed by the pointer alone would cover
    // it.
    winInjectMouseMove(POINT{b.left + 8, b.top + 10});
    ASSERT_TRUE(slider.Show(parent, mode == 2 ? 1 : 0));
    RECT r;
    GetWindowRect(window(), &r);
    const bool covers = r.left < b.right && b.left < r.right && r.top < b.bottom && b.top < r.bottom;
    EXPECT_EQ(covers, mode == 2) << mode;  // held and dragged, its thumb is under the pointer
    if (mode == 0) {
      EXPECT_EQ(GetFocus(), window()) << "the keys go to the slider";
      winInjectKey(VK_ESCAPE, true);
      winInjectKey(VK_ESCAPE, false);
    } else if (mode == 1) {
      SetActiveWindow(parent);
    } else {
      DestroyWindow(window());
    }
    QvButtonParent::Pump();
    EXPECT_FALSE(slider.IsOpen()) << mode;
  }
}

TEST_F(PopupSlider, AnEmptyRangeRefusesToOpenAfterTheFirstNotice) {
  slider.SetRange(5, 5, 5);
  EXPECT_FALSE(slider.Show(parent, 0));
  // The whole list is compared: a refused opening sends no destroying notice after the opening
  // one.
  EXPECT_EQ(parent.sliderCodes, std::vector<int>{UCWPS_OPENING});
  EXPECT_FALSE(slider.IsOpen());
  // Losing the focus closes an open one, and the owner hears of it.
  slider.SetRange(10, 0, 5);
  ASSERT_TRUE(slider.Show(parent, 0));
  SetFocus(window());
  SetFocus(edit);
  QvButtonParent::Pump();
  EXPECT_FALSE(slider.IsOpen());
  // The list still holds the notices of both openings, so the last one is compared.
  EXPECT_EQ(parent.sliderCodes.back(), UCWPS_DESTROYING);
}

}  // namespace

namespace {

TEST(PopupSliderArrows, ArrowBitmapsAreBlackTrianglesOnTheMask) {
  for (int id = 100; id <= 103; ++id) {
    HBITMAP b = UCWPopupSlider::MakeArrowBitmap(id);
    ASSERT_NE(b, nullptr);
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(dc, b);
    int black = 0, mask = 0;
    for (int y = 0; y < 16; ++y)
      for (int x = 0; x < 16; ++x) {
        const COLORREF c = GetPixel(dc, x, y);
        black += c == 0;
        // Black and mask together must fill the 16 by 16 bitmap, 256 pixels, so a blended edge
        // pixel would fail the test.
        mask += c == 0x00FF00FF;
      }
    EXPECT_GT(black, 5) << id;
    EXPECT_EQ(black + mask, 256) << id;
    // For 101 and 103 the pixel is compared with itself, so this fixes the pixel for 100 and 102.
    EXPECT_EQ(GetPixel(dc, 7, 5), id == 100 || id == 102 ? 0u : GetPixel(dc, 7, 5)) << id;
    SelectObject(dc, old);
    DeleteDC(dc);
    DeleteObject(b);
  }
}

}  // namespace
