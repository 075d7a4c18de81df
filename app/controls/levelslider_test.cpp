/*
 * Plays mouse drags against a level slider in a real window and checks the handle positions, the
 * mid ratio and the notifications to the parent. Each Fixture makes a host, a slider window 266
 * wide and thus a track from 6 to 260. Its drag feeds the cursor moves and the release to the
 * slider while OnLButtonDown is polling.
 */
#include "app/controls/levelslider.h"

#include <gtest/gtest.h>

#include "app/controls/testsupport/commandhost.h"

namespace levelslider_test {

namespace {

struct Fixture {
  QvCommandHost host;
  CWLevelSliderCtrl window;
  CLevelSliderCtrl *slider = nullptr;
  explicit Fixture(int showMid) {
    const RECT r{20, 20, 320, 120};
    host.Create(nullptr, &r);
    EXPECT_EQ(window.Create(host, 7, RECT{0, 0, 266, 20}, showMid), 1);
    slider = window.GetSlider();
  }
  // Presses at x and moves through the points before releasing at the last.
  void drag(int x, std::initializer_list<int> path) {
    std::vector<std::function<void()>> during;
    int end = x;
    // The assignment inside the call remembers the last point, so the release happens there, or at
    // x when the path is empty.
    for (int p : path) during.push_back(qvMoveTo(host, end = p, 10));
    during.push_back(qvRelease(host, end, 10));
    qvPressPolled(host, POINT{x, 10}, during, [&] { slider->OnLButtonDown(POINT{x, 10}); });
  }
};

TEST(LevelSlider, NewSliderAndTheMidRatio) {
  Fixture f(1);
  ASSERT_NE(f.slider, nullptr);
  EXPECT_EQ(f.slider->m_blackX, 6);
  EXPECT_EQ(f.slider->m_whiteX, 260);
  EXPECT_EQ(f.slider->GetMidX(), 133);
  f.slider->m_whiteX = 258;  // 252 between the points: a quarter is 63
  f.slider->Refresh();
  // The drag ends at 195, which is 63 from white. Half the distance is 126, so the ratio is
  // exactly 0.5.
  f.drag(f.slider->GetMidX(), {150, 258 - 63});
  EXPECT_DOUBLE_EQ(f.slider->m_midRatio, 0.5);
  EXPECT_EQ(f.host.commands, std::vector<int>{2});  // once, at the release
}

TEST(LevelSlider, PushingWithTheMidHandleAndPassingWithout) {
  struct Case {
    int showMid;
    int black, white;
  };
  // Black goes from 6 to 240 past white at 200: with the mid handle white is pushed to 240,
  // without it white stays.
  for (const Case &c : {Case{1, 240, 240}, Case{0, 240, 200}}) {
    Fixture f(c.showMid);
    f.slider->m_whiteX = 200;
    f.drag(6, {100, 240});
    EXPECT_EQ(f.slider->m_blackX, c.black) << c.showMid;
    EXPECT_EQ(f.slider->m_whiteX, c.white) << c.showMid;
  }
  Fixture clamped(1);
  clamped.drag(260, {300});
  EXPECT_EQ(clamped.slider->m_whiteX, 260);
  // The cursor leaves the track on the left, and white stops at 6, where it meets black without
  // pushing it.
  clamped.drag(260, {-20});
  EXPECT_EQ(clamped.slider->m_whiteX, 6);
  EXPECT_EQ(clamped.slider->m_blackX, 6);
}

TEST(LevelSlider, PickingHandles) {
  struct Case {
    int showMid;
    int black, white;
    int x;
    int picked;
  };
  const Case cases[] = {
      {1, 100, 106, 103, 3},  // within 6 of both: white
      {0, 100, 106, 103, 3},  // the handle at the larger x
      {0, 106, 100, 103, 1},
      {0, 6, 260, 133, 0},    // away from both
      {0, 6, 260, 12, 1},    {1, 6, 260, 69, 1}, {1, 6, 260, 70, 2}, {1, 6, 260, 196, 2}, {1, 6, 260, 197, 3},
  };
  for (const Case &c : cases) {
    Fixture f(c.showMid);
    // Set directly, the positions skip the pushing of a drag, so crossed and touching handles can
    // be tested too.
    f.slider->m_blackX = c.black;
    f.slider->m_whiteX = c.white;
    EXPECT_EQ(f.slider->PickHandle(c.x), c.picked) << c.showMid << " " << c.x;
  }
  Fixture none(0);
  none.drag(133, {150});
  // A press that picks no handle returns before the drag, so the parent hears nothing.
  EXPECT_TRUE(none.host.commands.empty());
}

TEST(LevelSlider, BlackMeetingWhiteKeepsTheRatio) {
  Fixture f(1);
  f.slider->m_midRatio = 0.75;
  f.drag(6, {200, 260});
  EXPECT_EQ(f.slider->m_blackX, 260);
  EXPECT_EQ(f.slider->m_whiteX, 260);
  EXPECT_DOUBLE_EQ(f.slider->m_midRatio, 0.75);
  // With no distance left, the mid handle lies on both points whatever the ratio is.
  EXPECT_EQ(f.slider->GetMidX(), 260);
  // Pulled apart again, the mid handle sits where the ratio puts it.
  f.drag(260, {100});
  EXPECT_EQ(f.slider->m_blackX, 100);
  EXPECT_EQ(f.slider->m_whiteX, 100);
  f.slider->m_whiteX = 180;
  // The distance is 80, and 80 * 0.75 * 0.5 = 30 to the left of white.
  EXPECT_EQ(f.slider->GetMidX(), 180 - 30);
}

}  // namespace

}  // namespace levelslider_test
