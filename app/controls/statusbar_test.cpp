/*
 * Runs the status bar in a real popup frame and asks the common controls themselves for texts,
 * ranges and rectangles. The fixture makes frame and bar for each test, and destroying the frame
 * takes the child windows along.
 */
#include "app/controls/statusbar.h"

#include <gtest/gtest.h>

#include <string>

namespace {

class StatusBar : public ::testing::Test {
 protected:
  void SetUp() override {
    frame = CreateWindowExA(0, "Static", "", WS_POPUP | WS_VISIBLE, 0, 0, 500, 300, nullptr, nullptr, nullptr,
                            nullptr);
    // The empty rectangle is enough, because the WM_SIZE sent next makes the bar place itself and
    // set its parts.
    ASSERT_TRUE(bar.Create(frame, RECT{0, 0, 0, 0}, WS_CHILD | WS_VISIBLE, 0, 101));
    SendMessageA(bar, WM_SIZE, 0, 0);
  }
  void TearDown() override { DestroyWindow(frame); }
  // Reads what the bar displays, which can differ from the text kept by SetText.
  std::string part1() const {
    char text[256] = {};
    SendMessageA(bar, SB_GETTEXTA, 1, reinterpret_cast<LPARAM>(text));
    return text;
  }
  RECT part0() const {
    RECT r{};
    SendMessageA(bar, SB_GETRECT, 0, reinterpret_cast<LPARAM>(&r));
    return r;
  }
  HWND frame = nullptr;
  UCWProgressStatusBar bar;
};

TEST_F(StatusBar, TheTextBeforeAProgressIsBackAfterIt) {
  bar.SetText("ready");
  EXPECT_EQ(part1(), "");  // kept, not shown
  bar.ShowText();
  EXPECT_EQ(part1(), "ready");
  ASSERT_TRUE(bar.BeginProgress(MAKELONG(0, 40), "saving"));
  EXPECT_EQ(part1(), "saving");
  HWND progress = bar.GetProgressBar();
  ASSERT_TRUE(IsWindow(progress));
  EXPECT_EQ(GetParent(progress), static_cast<HWND>(bar));
  PBRANGE range{};
  SendMessageA(progress, PBM_GETRANGE, 0, reinterpret_cast<LPARAM>(&range));
  EXPECT_EQ(range.iHigh, 40);
  // Each call answers the position before it: 0, then 1, then 2, which shows that the step is one.
  EXPECT_EQ(bar.GetProgressBar().StepIt(), 0);
  EXPECT_EQ(bar.GetProgressBar().StepIt(), 1);  // a step of one
  EXPECT_EQ(bar.GetProgressBar().SetPos(30), 2);
  UCString kept;
  bar.GetText(kept);
  EXPECT_STREQ(kept, "ready");
  bar.EndProgress();
  EXPECT_FALSE(IsWindow(progress));
  EXPECT_EQ(part1(), "ready");
  // A second progress without an end between leaves one bar.
  ASSERT_TRUE(bar.BeginProgress(MAKELONG(0, 10), nullptr));
  // The handle is taken now, since the second BeginProgress puts another window into the same
  // member.
  HWND first = bar.GetProgressBar();
  ASSERT_TRUE(bar.BeginProgress(MAKELONG(0, 10), nullptr));
  EXPECT_FALSE(IsWindow(first));
  EXPECT_EQ(part1(), "ready");
}

TEST_F(StatusBar, ResizingKeepsTheLeftPartAndTheProgressRectangle) {
  EXPECT_EQ(part0().right, 130);
  ASSERT_TRUE(bar.BeginProgress(MAKELONG(0, 100), nullptr));
  RECT before;
  GetWindowRect(bar.GetProgressBar(), &before);
  RECT expected = part0();
  InflateRect(&expected, -2, -2);
  // The part is in bar coordinates and GetWindowRect answers in screen coordinates, so it is
  // mapped before comparing.
  MapWindowPoints(bar, nullptr, reinterpret_cast<POINT *>(&expected), 2);
  EXPECT_EQ(before.left, expected.left);
  EXPECT_EQ(before.right, expected.right);
  // One width above and one below the starting 500; SWP_NOMOVE keeps the screen position, so the
  // progress rectangle can be compared directly.
  for (int width : {700, 200}) {
    SetWindowPos(frame, nullptr, 0, 0, width, 300, SWP_NOMOVE | SWP_NOZORDER);
    SendMessageA(bar, WM_SIZE, 0, 0);
    EXPECT_EQ(part0().right, 130) << width;
    RECT r{};
    SendMessageA(bar, SB_GETRECT, 1, reinterpret_cast<LPARAM>(&r));
    EXPECT_EQ(r.right, width) << width;
    RECT now;
    GetWindowRect(bar.GetProgressBar(), &now);
    EXPECT_TRUE(EqualRect(&now, &before)) << width;
  }
}

// Neither object has a window here, so the calls must return without one, and BeginProgress must
// answer false.
TEST(StatusBarCtrl, PartTextWithoutAWindowDoesNothing) {
  UCWStatusBarCtrl bar;
  bar.SetPartText("lost");
  EXPECT_FALSE(static_cast<HWND>(bar));
  UCWProgressStatusBar progress;
  EXPECT_FALSE(progress.BeginProgress(MAKELONG(0, 5), "x"));
}

}  // namespace
