/*
 * Drives a real slider inside a test host window and checks its geometry, pixels, values and the
 * order of its notifications. Mouse, key and wheel handlers are called directly, while repeat
 * ticks travel through the host's message loop under a test clock. The host collects the notices,
 * and codes() hands them over and empties the list, so each check sees what came since the one
 * before.
 */
#include "app/controls/imageslider.h"

#include <gtest/gtest.h>

#include <vector>

#include "app/controls/controlnotifyfrom.h"
#include "app/controls/testsupport/testhost.h"
#include "app/controls/ucwedit.h"

namespace imageslider_test {

namespace {

// Hands its timers to the slider, as the owner of one does, and refuses the codes asked.
class SliderHost : public QvTestHost {
 public:
  // Each record must name its sender. The result of 1 written here comes back through Query and
  // makes Step leave the value alone.
  int OnControlNotify(CBaseControl *control, int sent, int code, CONTROLNOTIFY *record) override {
    QvTestHost::OnControlNotify(control, sent, code, nullptr);
    auto *r = static_cast<CONTROLNOTIFYFROM *>(record);
    EXPECT_EQ(r->from, control);
    if (code == refuse) r->result = 1;
    return 0;
  }
  BOOL ProcessWindowMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, LRESULT &result, DWORD map) override {
    if (msg == WM_TIMER && slider) {
      slider->OnTimer(wParam);
      return TRUE;
    }
    return QvTestHost::ProcessWindowMessage(hwnd, msg, wParam, lParam, result, map);
  }
  CImageSlider *slider = nullptr;
  // No slider code is -1, so nothing is refused until a test sets this.
  int refuse = -1;
};

// A slider 110 pixels high at (10, 10): its bar runs from y 33 to 97, centred on x 25.
struct Fixture {
  SliderHost host;
  CImageSlider *slider;
  UCWEdit edit;
  // With the default 64 high and 110 pixels, one unit of value is one pixel of bar, so a value is
  // simply 97 minus y.
  explicit Fixture(int high = 64, int height = 110) {
    const RECT r{40, 40, 240, 240};
    host.Create(nullptr, &r);
    slider = new CImageSlider;
    slider->SetRange(high, 0, 0);
    slider->Create(&host, 4, RECT{10, 10, 40, 10 + height});
    host.AddControl(slider);
    host.slider = slider;
    // Fills the cached image, which the pixel test reads without any painting of the window.
    slider->Update();
  }
  // Puts the clock back even when a test has turned it on and stopped early at a failed assertion.
  ~Fixture() { winDriverUseTestClock(false); }
  std::vector<int> codes() {
    std::vector<int> out;
    for (const QvNotice &n : host.notices) out.push_back(n.code);
    host.notices.clear();
    return out;
  }
  // Moving the clock only makes timers due; the pump delivers WM_TIMER to the slider.
  void tick(DWORD ms) {
    winDriverAdvanceClock(ms);
    host.Pump();
  }
};

TEST(ImageSlider, Geometry) {
  Fixture f;
  EXPECT_EQ(UCRect(f.slider->GetBarRect()), UCRect(23, 33, 28, 97));
  EXPECT_EQ(UCRect(f.slider->GetButtonRect(IMAGESLIDER_UP)), UCRect(18, 10, 33, 25));
  EXPECT_EQ(UCRect(f.slider->GetButtonRect(IMAGESLIDER_DOWN)), UCRect(18, 105, 33, 120));
  // The knob is 10 high and centred on the value's row: 97 - 5 = 92 at the low limit, 33 - 5 = 28
  // at the high one.
  EXPECT_EQ(UCRect(f.slider->GetKnobRect()), UCRect(15, 92, 35, 102));  // the low limit: centre on the bottom
  f.slider->SetValue(64, 0);
  EXPECT_EQ(UCRect(f.slider->GetKnobRect()), UCRect(15, 28, 35, 38));  // the high limit: centre on the top
  // The knob is at the top here, from y 28 to 38, so (30, 30) meets it. The points at x 9 and 42
  // lie in the widened bar and x 7 just outside; (25, 100) falls in the gap between the bar's end
  // at 97 and the button at 105.
  struct Case {
    POINT pt;
    int part;
  } cases[] = {{{25, 12}, 0}, {{25, 110}, 1}, {{30, 30}, 2}, {{9, 60}, 3}, {{42, 60}, 3}, {{7, 60}, -1}, {{25, 100}, -1}};
  for (const Case &c : cases) EXPECT_EQ(f.slider->HitTest(c.pt), c.part) << c.pt.x << "," << c.pt.y;
}

TEST(ImageSlider, TheGradientRunsFromTheTopAndTurnsWithTheRange) {
  // The low limit stays 0, so -64 gives a reversed range.
  for (int high : {64, -64}) {
    Fixture f(high);
    const UCBitmap &cache = f.slider->GetCache();
    ASSERT_TRUE(cache.IsValid());
    BITMAPINFO bi{};
    // The negative height asks for rows from the top down, so a pixel's index is row times 30 plus
    // column, counted from the control's corner at (10, 10).
    bi.bmiHeader = {sizeof bi.bmiHeader, 30, -110, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
    std::vector<uint32_t> px(30 * 110);
    HDC screen = GetDC(nullptr);
    GetDIBits(screen, cache, 0, 110, px.data(), &bi, DIB_RGB_COLORS);
    ReleaseDC(nullptr, screen);
    // Row 16 of the bar, at the centre column: 16 x 255 / 64 = 63.75.
    const uint32_t level = px[(33 + 16 - 10) * 30 + (25 - 10)] & 0xFF;
    // The reversed bar starts at 255 and falls: 255 - 63.75 = 191.25, cut to 191.
    EXPECT_EQ(level, high > 0 ? 63u : 191u) << high;
    EXPECT_EQ(px[(33 + 16 - 10) * 30 + (23 - 10)] & 0xFFFFFF, 0u);  // the frame
  }
}

TEST(ImageSlider, ABarClickSetsTheValueThenTheKnobFollows) {
  Fixture f;
  // The bar ends at 97, so y 57 means 40. The knob rests at the bottom and is not hit.
  f.slider->OnLButtonDown(POINT{25, 57}, 0);
  EXPECT_EQ(f.slider->GetValue(), 40);
  EXPECT_EQ(f.slider->GetPressedPart(), IMAGESLIDER_KNOB);
  f.slider->OnMouseMove(POINT{25, 58});  // inside the press box
  EXPECT_EQ(f.slider->GetValue(), 40);
  f.slider->OnMouseMove(POINT{25, 47});
  EXPECT_EQ(f.slider->GetValue(), 50);
  f.slider->OnLButtonUp(POINT{25, 47});
  // One change from the press, one from the drag to y 47, then the end; the move inside the press
  // box sent nothing.
  EXPECT_EQ(f.codes(), std::vector<int>({1, 1, 2}));
  EXPECT_FALSE(f.slider->HasCapture());
  EXPECT_EQ(f.slider->GetPressedPart(), -1);
}

TEST(ImageSlider, AKnobPressFollowsOnlyPastTwoPixels) {
  struct Case {
    int dx, dy;
    bool follows;
  } cases[] = {{1, 1, false}, {-2, 1, false}, {2, 1, true}, {0, -3, true}};
  // The box reaches from -2 up to, but not including, 2 in both directions, so -2 stays and 2
  // follows. Following takes the pointer's own y: a move of -3 gives 97 - 54 = 43.
  for (const Case &c : cases) {
    Fixture f;
    f.slider->SetValue(40, 0);  // the knob from y 52 to 62
    f.slider->OnLButtonDown(POINT{25, 57}, 0);
    f.slider->OnMouseMove(POINT{25 + c.dx, 57 + c.dy});
    EXPECT_EQ(f.slider->GetValue(), c.follows ? 97 - (57 + c.dy) : 40) << c.dx << "," << c.dy;
    f.slider->OnLButtonUp(POINT{25 + c.dx, 57 + c.dy});
    // A press on the knob sends no change by itself, but its release is announced even when
    // nothing moved.
    EXPECT_EQ(f.codes(), c.follows ? std::vector<int>({1, 2}) : std::vector<int>({2}));
  }
}

TEST(ImageSlider, AHeldButtonRepeatsOnTheOwnersTimer) {
  // A range of 1000 leaves room for all the steps of 10, so no limit hides a missing or extra one.
  Fixture f(1000);
  winDriverUseTestClock(true);
  f.slider->OnLButtonDown(POINT{25, 15}, 0);
  EXPECT_EQ(f.slider->GetValue(), 10);
  EXPECT_EQ(f.slider->GetRepeatState(), 1);
  // 499 ms must not step and the next one must, which pins the first delay to exactly 500.
  f.tick(499);
  EXPECT_EQ(f.slider->GetValue(), 10);
  f.tick(1);
  EXPECT_EQ(f.slider->GetValue(), 20);
  EXPECT_EQ(f.slider->GetRepeatState(), 2);
  f.tick(100);
  EXPECT_EQ(f.slider->GetValue(), 30);
  // Leaving the held button stops its timer, so 300 ms pass without a step.
  f.slider->OnMouseMove(POINT{25, 60});  // off the button
  EXPECT_FALSE(f.slider->IsShownPressed());
  f.tick(300);
  EXPECT_EQ(f.slider->GetValue(), 30);
  f.slider->OnMouseMove(POINT{25, 15});
  EXPECT_TRUE(f.slider->IsShownPressed());
  f.tick(99);
  EXPECT_EQ(f.slider->GetValue(), 30);
  f.tick(1);
  EXPECT_EQ(f.slider->GetValue(), 40);
  f.slider->OnLButtonUp(POINT{25, 15});
  f.tick(500);
  EXPECT_EQ(f.slider->GetValue(), 40);
  // Four steps, each a query followed by a change, and one end at the release.
  EXPECT_EQ(f.codes(), std::vector<int>({4, 1, 4, 1, 4, 1, 4, 1, 2}));
}

TEST(ImageSlider, ADecimalEditShowsTheValueWithItsDecimals) {
  Fixture f(1000);
  HWND e = CreateWindowExA(0, "EDIT", "", WS_CHILD | WS_VISIBLE, 100, 10, 80, 20, f.host, nullptr, nullptr, nullptr);
  f.edit.Attach(e);
  f.edit.SetNumberRange(1.0, 100, 0, 0, 0, "%.1f");
  // Attached after the fixture's SetRange, which would have cleared it.
  f.slider->AttachEdit(&f.edit, 1);
  EXPECT_EQ(f.slider->SetValue(125, 1), 1);
  char text[32];
  GetWindowTextA(e, text, sizeof text);
  EXPECT_STREQ(text, "12.5");
  EXPECT_DOUBLE_EQ(f.slider->GetDisplayValue(), 12.5);
  // An unchanged value answers 0.
  EXPECT_EQ(f.slider->SetValue(125, 1), 0);
  f.codes();
  // The cases run in order on one slider, so a refused text shows the value left by the case
  // before. 7.25 becomes 72.5 and is cut to 72, 0.29 becomes 2.9 and is cut to 2, and -1 becomes
  // -10 and is clamped to 0.
  struct Case {
    const char *text;
    int value;
  } cases[] = {{"7.25", 72}, {"0.29", 2}, {"abc", 2}, {"", 2}, {"3.5x", 2}, {"-1", 0}};
  for (const Case &c : cases) {
    SetWindowTextA(e, c.text);
    f.slider->SyncFromEdit();
    EXPECT_EQ(f.slider->GetValue(), c.value) << c.text;
  }
  // Reading the edit announces SYNCING alone, once per text, also for the unreadable ones, and
  // never CHANGED.
  EXPECT_EQ(f.codes(), std::vector<int>(6, 16));
  // An integer edit takes the text whole, clamped into the range.
  f.edit.SetNumberRange(0, 100, 0, 0, 0);
  f.slider->AttachEdit(&f.edit, 0);
  SetWindowTextA(e, "5000");
  f.slider->SyncFromEdit();
  EXPECT_EQ(f.slider->GetValue(), 1000);
}

TEST(ImageSlider, WheelKeysAndRefusedSteps) {
  struct Wheel {
    // Zero notches count as down, and two notches still make one step of 10, from 50 to 60.
    int notches;
    std::vector<int> codes;
    int value;
  } wheels[] = {{-1, {8, 1, 2}, 40}, {0, {8, 1, 2}, 40}, {2, {4, 1, 2}, 60}};
  for (const Wheel &w : wheels) {
    Fixture f(1000);
    f.slider->SetValue(50, 0);
    f.slider->OnMouseWheel(POINT{25, 50}, w.notches, 0, 0, 0, 1);
    EXPECT_EQ(f.codes(), w.codes) << w.notches;
    EXPECT_EQ(f.slider->GetValue(), w.value) << w.notches;
    f.slider->OnMouseWheel(POINT{25, 50}, w.notches, 0, 0, 0, 0);  // the horizontal wheel does nothing
    EXPECT_TRUE(f.codes().empty());
  }
  struct Key {
    int vk;
    int query;
    int hot;
  } keys[] = {{VK_UP, 4, IMAGESLIDER_UP}, {VK_DOWN, 8, IMAGESLIDER_DOWN}};
  for (const Key &k : keys) {
    Fixture f(1000);
    f.slider->SetValue(50, 0);
    EXPECT_EQ(f.slider->OnKeyDown(k.vk), 0);
    EXPECT_EQ(f.codes(), std::vector<int>({k.query, 1}));
    EXPECT_EQ(f.slider->GetHotPart(), k.hot);
    EXPECT_TRUE(f.slider->IsShownPressed());
    EXPECT_EQ(f.slider->OnKeyUp(k.vk), 0);
    EXPECT_EQ(f.codes(), std::vector<int>{2});
    EXPECT_EQ(f.slider->GetHotPart(), -1);
    // A key that is not handled comes back as itself and sends nothing.
    EXPECT_EQ(f.slider->OnKeyDown(VK_LEFT), VK_LEFT);
    EXPECT_EQ(f.slider->OnKeyUp(VK_LEFT), VK_LEFT);
    EXPECT_TRUE(f.codes().empty());
  }
  Fixture f(1000);
  f.slider->SetValue(50, 0);
  f.host.refuse = 4;
  // A refused step still answers 1; only the missing change code and the kept value show the
  // refusal.
  EXPECT_EQ(f.slider->Step(0, 1), 1);
  EXPECT_EQ(f.slider->GetValue(), 50);
  EXPECT_EQ(f.codes(), std::vector<int>{4});
  EXPECT_EQ(f.slider->Step(1, 1), 1);
  EXPECT_EQ(f.slider->GetValue(), 40);
  // A direction other than 0 or 1 sends nothing, so the codes below come from the step down alone.
  EXPECT_EQ(f.slider->Step(2, 1), 0);
  EXPECT_EQ(f.codes(), std::vector<int>({8, 1}));
}

TEST(ImageSlider, AControlTooLowForABarTakesNoValueFromAPoint) {
  Fixture f(64, 40);
  // 40 - 46 is below zero, so the bar is empty at y 33.
  EXPECT_EQ(UCRect(f.slider->GetBarRect()), UCRect(23, 33, 28, 33));
  for (int y : {0, 20, 33, 40, 60}) EXPECT_EQ(f.slider->SetValueFromY(y, 1, 1), 0) << y;
  // This point meets the knob, which lies from y 28 to 38 around the empty bar.
  f.slider->OnLButtonDown(POINT{25, 33}, 0);
  f.slider->OnLButtonUp(POINT{25, 33});
  EXPECT_EQ(f.slider->GetValue(), 0);
  EXPECT_EQ(f.codes(), std::vector<int>{2});  // the press ended, nothing changed
  EXPECT_TRUE(f.slider->GetCache().IsValid());
  f.host.Destroy();
}

TEST(ImageSlider, TheHostGoingIsAnnounced) {
  Fixture f;
  f.host.Destroy();
  ASSERT_EQ(f.host.notices.size(), 1u);
  EXPECT_EQ(f.host.notices[0].code, 32);
}

}  // namespace

}  // namespace imageslider_test
