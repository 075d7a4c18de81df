/*
 * Tests the palette's geometry on a picker without a window, then its behaviour as opened from a
 * colour button. The fixture injects mouse and key input and scripts the colour dialog. It then
 * checks three things: whether the palette is still open, which colour the button holds and how
 * many commands the parent received.
 */
#include "app/controls/colorpicker.h"

#include <gtest/gtest.h>

#include <string>

#include "app/controls/testsupport/buttonparent.h"

namespace {

TEST(ColorPickerGrid, HitTestAndTips) {
  UCWColorPicker picker(0, 0, 0);
  // With 18-pixel cells the grid ends at x 144 and y 108, and the strip below it ends at y 132. So
  // (143, 107) is column 7 of row 5, 5 * 8 + 7 = 47, while (0, 108) is already the strip and (0,
  // 132) is outside.
  struct Case {
    POINT pt;
    int hit;
  } cases[] = {{{0, 0}, 0},     {{17, 17}, 0},   {{18, 0}, 1},    {{143, 107}, 47},
               {{0, 108}, 1000}, {{143, 131}, 1000}, {{144, 0}, -1}, {{0, 132}, -1}};
  for (const Case &c : cases) EXPECT_EQ(picker.HitTest(c.pt), c.hit) << c.pt.x << "," << c.pt.y;
  char tip[80];
  picker.GetCellTip(1, tip, sizeof tip);
  EXPECT_STREQ(tip, "R:255 G:128 B:255");
  picker.GetCellTip(48, tip, sizeof tip);
  EXPECT_STREQ(tip, "R:0 G:0 B:0");
  picker.GetCellTip(49, tip, sizeof tip);
  EXPECT_STREQ(tip, "");
  // No owner has been set, so the size has no frame added: 8 * 18 and 6 * 18 + 24.
  EXPECT_EQ(picker.GetWindowSize().cx, 144);
  EXPECT_EQ(picker.GetWindowSize().cy, 132);
}

class ColorPicker : public ::testing::Test {
 protected:
  void SetUp() override {
    winDriverUseTestClock(true);
    ASSERT_TRUE(parent.Open(300, 200, 300, 200));
    ASSERT_TRUE(button.Create(parent, 10, 10, 40, 24, WS_CHILD | WS_VISIBLE, 0, 9));
    button.SetColor(RGB(1, 2, 3), 0);
  }
  void TearDown() override {
    winDriverClearDialogScripts();
    winDriverClearPolledInput();
    // A test that stopped halfway may leave the button held, which would disturb the next one.
    if (GetAsyncKeyState(VK_LBUTTON) & 0x8000) winInjectMouseButton(VK_LBUTTON, false, POINT{0, 0});
    QvButtonParent::Pump();
    winDriverUseTestClock(false);
  }
  HWND picker() { return reinterpret_cast<UCWindow &>(*button.GetColorPicker()); }
  POINT at(int x, int y) {
    POINT p{x, y};
    ClientToScreen(picker(), &p);
    return p;
  }
  // Presses at one client point of the picker and releases at another, through the press loop.
  void pressRelease(POINT down, POINT up) {
    winInjectMouseMove(at(down.x, down.y));
    winInjectMouseButton(VK_LBUTTON, true, at(down.x, down.y));
    // The release point is converted to screen coordinates now, while the picker surely still
    // exists.
    const POINT u = at(up.x, up.y);
    // The press loop does not return to Pump until the button is up. The move and the release must
    // therefore be queued beforehand, to be played as the loop polls.
    winDriverQueuePolledInput([u] { winInjectMouseMove(u); });
    winDriverQueuePolledInput([u] { winInjectMouseButton(VK_LBUTTON, false, u); });
    QvButtonParent::Pump();
    winDriverClearPolledInput();
    winDriverAdvanceClock(1000);
  }
  QvButtonParent parent;
  UCWFlatButton button{UCWFB_COLOR};
};

TEST_F(ColorPicker, ACellChoosesOnlyWhenPressedAndReleasedOnIt) {
  button.OpenColorPicker();
  ASSERT_TRUE(IsWindow(picker()));
  // x 5 lies in cell 0 and x 30 in cell 1.
  pressRelease({5, 5}, {30, 5});  // onto another cell
  EXPECT_TRUE(IsWindow(picker()));
  EXPECT_TRUE(parent.commands.empty());
  EXPECT_EQ(button.GetColor(), RGB(1, 2, 3));
  // 140 / 18 = 7 and 104 / 18 = 5, so this is cell 47, which is black.
  pressRelease({140, 104}, {140, 104});  // the last cell
  EXPECT_FALSE(IsWindow(picker()));
  EXPECT_EQ(button.GetColor(), 0u);
  ASSERT_EQ(parent.commands.size(), 1u);
  EXPECT_EQ(parent.commands[0].code, UCWFB_NOTIFY_COLOR);
  // The same colour again from the grid notifies again.
  button.OpenColorPicker();
  pressRelease({140, 104}, {140, 104});
  EXPECT_EQ(parent.commands.size(), 2u);
  // Escape closes the palette without a colour.
  button.SetColor(RGB(1, 2, 3), 0);
  button.OpenColorPicker();
  // The injected key goes to the focused window, so the palette must hold the focus for Escape to
  // reach it.
  ASSERT_EQ(GetFocus(), picker());
  winInjectKey(VK_ESCAPE, true);
  winInjectKey(VK_ESCAPE, false);
  QvButtonParent::Pump();
  EXPECT_FALSE(IsWindow(picker()));
  EXPECT_EQ(parent.commands.size(), 2u);
  EXPECT_EQ(button.GetColor(), RGB(1, 2, 3));
}

TEST_F(ColorPicker, TheDialogNotifiesOnlyAChangeAndKeepsThePickerOpenMeanwhile) {
  // The starting red is 1. Confirming it unchanged and cancelling a changed value both send
  // nothing; just the confirmed change to 200 sends one command.
  struct Case {
    int answer;
    const char *red;
    COLORREF colour;
    size_t commands;
  } cases[] = {{IDOK, "1", RGB(1, 2, 3), 0}, {IDCANCEL, "200", RGB(1, 2, 3), 0}, {IDOK, "200", RGB(200, 2, 3), 1}};
  for (const Case &c : cases) {
    parent.commands.clear();
    button.SetColor(RGB(1, 2, 3), 0);
    button.OpenColorPicker();
    bool openMeanwhile = false, dialogFlag = false;
    winDriverOnDialog(QV_CHOOSECOLOR_TEMPLATE, [&](HWND d) {
      // Moving the focus into the dialog makes the palette lose it, which would close it if the
      // dialog flag were not set.
      SetFocus(GetDlgItem(d, QV_CC_RED));
      QvButtonParent::Pump();
      openMeanwhile = IsWindow(picker());
      dialogFlag = button.GetColorPicker()->IsDialogOpen();
      SetDlgItemTextA(d, QV_CC_RED, c.red);
      SendMessageA(d, WM_COMMAND, MAKEWPARAM(c.answer, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(d, c.answer)));
    });
    // y 120 lies in the strip from 108 to 131, so this opens the dialog.
    pressRelease({70, 120}, {70, 120});
    EXPECT_TRUE(openMeanwhile);
    EXPECT_TRUE(dialogFlag);
    EXPECT_FALSE(IsWindow(picker()));
    EXPECT_EQ(button.GetColor(), c.colour);
    EXPECT_EQ(parent.commands.size(), c.commands);
  }
}

TEST_F(ColorPicker, NearTheRightEdgeItMovesLeft) {
  // The parent is 60 pixels wide and ends at 1920. A palette at least 144 wide, centred under a
  // button in it, would reach past the screen edge.
  SetWindowPos(parent, nullptr, 1920 - 60, 200, 60, 60, SWP_NOZORDER);
  button.OpenColorPicker();
  RECT r;
  GetWindowRect(picker(), &r);
  EXPECT_EQ(r.right, 1920);
  RECT b;
  GetWindowRect(button, &b);
  EXPECT_EQ(r.top, b.bottom);
}

}  // namespace
