#include <gtest/gtest.h>

#include <vector>

#include "platform/win/core/testsupport/msglog.h"
#include "platform/win/windows.h"
#include "platform/win/windriver.h"
#include "platform/win/core/testsupport/surfacepixels.h"

namespace {

struct CaretTest : ::testing::Test {
  MsgLog log;
  HWND top = nullptr;
  int paints = 0;
  void SetUp() override {
    winDriverUseTestClock(true);
    log.hook = [this](HWND h, UINT msg, WPARAM, LPARAM, LRESULT *) {
      if (msg != WM_PAINT) return false;
      ++paints;
      PAINTSTRUCT ps;
      HDC dc = BeginPaint(h, &ps);
      RECT r;
      GetClientRect(h, &r);
      FillRect(dc, &r, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
      EndPaint(h, &ps);
      return true;
    };
    top = log.create("top", WS_POPUP | WS_VISIBLE, 0, 0, 30, 20);
    UpdateWindow(top);
    pumpMessages();
  }
  void TearDown() override {
    DestroyCaret();
    winDriverUseTestClock(false);
  }
};

TEST_F(CaretTest, ShownByInversionAndBlinkingOnTheClock) {
  const std::vector<uint32_t> clean = surfaceCopy(top);
  ASSERT_TRUE(CreateCaret(top, nullptr, 2, 5));
  SetCaretPos(4, 3);
  EXPECT_EQ(surfaceCopy(top), clean);  // hidden until shown
  ASSERT_TRUE(ShowCaret(top));
  EXPECT_EQ(surfacePixel(top, 4, 3), 0x000000u);
  EXPECT_EQ(surfacePixel(top, 5, 7), 0x000000u);
  EXPECT_EQ(surfacePixel(top, 6, 3), 0xFFFFFFu);
  EXPECT_EQ(surfacePixel(top, 4, 8), 0xFFFFFFu);
  winDriverAdvanceClock(GetCaretBlinkTime());
  pumpMessages();
  EXPECT_EQ(surfaceCopy(top), clean);  // the blink drew it again, restoring the bytes
  winDriverAdvanceClock(GetCaretBlinkTime());
  pumpMessages();
  EXPECT_EQ(surfacePixel(top, 4, 3), 0x000000u);
  // Moving takes it off the old place; hiding counts.
  SetCaretPos(10, 2);
  POINT p;
  ASSERT_TRUE(GetCaretPos(&p));
  EXPECT_EQ(p.x, 10);
  EXPECT_EQ(surfacePixel(top, 4, 3), 0xFFFFFFu);
  EXPECT_EQ(surfacePixel(top, 10, 2), 0x000000u);
  HideCaret(top);
  HideCaret(top);
  ShowCaret(top);
  EXPECT_EQ(surfaceCopy(top), clean);
  winDriverAdvanceClock(GetCaretBlinkTime());
  pumpMessages();
  EXPECT_EQ(surfaceCopy(top), clean);  // no blinking while hidden
  ShowCaret(top);
  EXPECT_EQ(surfacePixel(top, 10, 2), 0x000000u);
  EXPECT_FALSE(ShowCaret(log.create("other", WS_POPUP, 0, 0, 5, 5)));  // not the owner
}

TEST_F(CaretTest, PaintingHidesItAndDestroyingRestoresTheSurface) {
  CreateCaret(top, nullptr, 0, 4);  // width 0: a border's width
  ShowCaret(top);
  InvalidateRect(top, nullptr, TRUE);
  int before = paints;
  UpdateWindow(top);
  ASSERT_EQ(paints, before + 1);
  // The paint went under a hidden caret, which came back after it: one column inverted, no more.
  EXPECT_EQ(surfacePixel(top, 0, 0), 0x000000u);
  EXPECT_EQ(surfacePixel(top, 1, 0), 0xFFFFFFu);
  EXPECT_TRUE(DestroyCaret());
  EXPECT_EQ(surfacePixel(top, 0, 0), 0xFFFFFFu);
  EXPECT_FALSE(DestroyCaret());
  EXPECT_FALSE(SetCaretPos(1, 1));
  // A caret goes with its window.
  CreateCaret(top, nullptr, 1, 1);
  DestroyWindow(top);
  EXPECT_FALSE(GetCaretPos(nullptr));
  POINT p;
  EXPECT_FALSE(GetCaretPos(&p));
}

}  // namespace
