#include "app/controls/sliderbutton.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "app/controls/pageviewscale.h"
#include "app/controls/testsupport/testhost.h"

namespace sliderbutton_test {

namespace {

const std::function<void()> kNothing = [] {};

struct Fixture {
  QvTestHost host;
  explicit Fixture() {
    const RECT r{40, 40, 240, 140};
    host.Create(nullptr, &r);
    winDriverUseTestClock(true);
  }
  ~Fixture() {
    winDriverClearPolledInput();
    if (GetAsyncKeyState(VK_LBUTTON) & 0x8000) winInjectMouseButton(VK_LBUTTON, false, POINT{0, 0});
    winDriverUseTestClock(false);
  }
  template <class B>
  B *add(B *button) {
    button->Create(&host, 5, RECT{10, 10, 34, 34});
    host.AddControl(button);
    return button;
  }
  void addSets(CBitmapButton *button, int count) {
    static const RECT parts[2] = {{0, 0, 16, 16}, {16, 0, 32, 16}};
    for (int i = 0; i < count; ++i) {
      CBitmapButton::RESOURCEDESC d;
      d.flags = BBR_NORMAL | BBR_NORMAL_RECT;
      d.normal = CResourceID(9901, 1);
      d.normalRect = &parts[i];
      ASSERT_EQ(button->AddResource(d), 1);
    }
  }
  // Polls of the press loop, a key and a cursor query per round, for a hold of 900 ms.
  static std::vector<std::function<void()>> hold() {
    const auto wait = [] { winDriverAdvanceClock(300); };
    return {kNothing, kNothing, wait, kNothing, wait, kNothing, wait, kNothing};
  }
  std::vector<int> press(CBaseControl *button, const std::vector<std::function<void()>> &during) {
    return qvPressPolled(host, POINT{20, 20}, during, [&] { button->OnLButtonDown(POINT{20, 20}, 0); });
  }
  // The press loop's own button-down message is not handled a second time.
  void dropPress() {
    MSG m;
    while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE))
      if (m.hwnd != HWND(host) || m.message < WM_MOUSEFIRST || m.message > WM_MOUSELAST) DispatchMessageA(&m);
  }
  std::vector<int> codes() const {
    std::vector<int> out;
    for (const QvNotice &n : host.notices) out.push_back(n.code);
    return out;
  }
};

TEST(SliderButton, AClickOpensTheSliderAndPostsNothing) {
  Fixture f;
  CSliderButton *button = f.add(new CSliderButton(0, BB_TOGGLE | BB_MARKER | BB_ARROW));
  EXPECT_EQ(button->GetButtonFlags() & (BB_TOGGLE | BB_MARKER), 0u);
  EXPECT_EQ(button->GetSlider()->GetStyle(), POPUPSLIDER_BUTTONS);
  EXPECT_TRUE(button->IsAttached());  // without any image
  button->GetSlider()->SetRange(100, 0, 50);
  EXPECT_TRUE(f.press(button, {qvRelease(f.host, 20, 20)}).empty());
  ASSERT_TRUE(button->GetSlider()->IsOpen());
  EXPECT_EQ(button->GetSlider()->GetStyle() & POPUPSLIDER_DRAG, 0);
  const HWND popup = *button->GetSlider();
  EXPECT_EQ(GetFocus(), popup);
  // The host going takes the slider's window with it.
  f.host.Destroy();
  EXPECT_FALSE(IsWindow(popup));
}

TEST(SliderButton, ALongPressOpensTheSliderInDragModeAndEndsThePress) {
  Fixture f;
  CSliderButton *button = f.add(new CSliderButton(0, BB_ARROW));
  CPopupSlider *slider = button->GetSlider();
  slider->SetRange(640, 0, 320);
  winInjectMouseMove(qvScreenPoint(f.host, 20, 20));
  winInjectMouseButton(VK_LBUTTON, true, qvScreenPoint(f.host, 20, 20));
  for (const auto &e : Fixture::hold()) winDriverQueuePolledInput(e);
  button->OnLButtonDown(POINT{20, 20}, 0);
  winDriverClearPolledInput();
  // The loop ended with the button still down, and the slider holds the drag.
  EXPECT_TRUE(GetAsyncKeyState(VK_LBUTTON) & 0x8000);
  ASSERT_TRUE(slider->IsOpen());
  EXPECT_EQ(slider->GetStyle() & POPUPSLIDER_DRAG, POPUPSLIDER_DRAG);
  EXPECT_EQ(GetCapture(), HWND(*slider));
  f.dropPress();
  f.host.notices.clear();
  winInjectMouseMove(qvScreenPoint(f.host, 20, 10));
  f.host.Pump();
  EXPECT_EQ(slider->GetPos(), 420);
  winInjectMouseButton(VK_LBUTTON, false, qvScreenPoint(f.host, 20, 10));
  f.host.Pump();
  EXPECT_FALSE(slider->IsOpen());
  EXPECT_EQ(f.codes(), std::vector<int>({1, 2, 32}));
  for (const QvNotice &n : f.host.notices) EXPECT_EQ(n.control, button);
}

TEST(SliderButton, ACompactSliderOpensOnTheReleaseWithoutDragMode) {
  Fixture f;
  CSliderButton *button = f.add(new CSliderButton(POPUPSLIDER_COMPACT, BB_ARROW));
  button->GetSlider()->SetRange(100, 0, 50);
  std::vector<std::function<void()>> during = Fixture::hold();
  during.push_back(qvRelease(f.host, 20, 20));
  bool openedEarly = false;
  during.insert(during.end() - 1, [&] { openedEarly = button->GetSlider()->IsOpen(); });
  EXPECT_TRUE(f.press(button, during).empty());
  EXPECT_FALSE(openedEarly);
  ASSERT_TRUE(button->GetSlider()->IsOpen());
  EXPECT_EQ(button->GetSlider()->GetStyle() & POPUPSLIDER_DRAG, 0);
  EXPECT_EQ(button->GetSlider()->GetClientSize().cx, 22);
}

TEST(SliderButton, TheZoomButtonCarriesAScalePopupWithItsStyle) {
  CSliderScaleButton button(POPUPSLIDER_COMPACT, 0);
  CPopupSliderScale *scale = button.GetScaleSlider();
  EXPECT_EQ(dynamic_cast<CPopupSliderScale *>(button.GetSlider()), scale);
  EXPECT_EQ(scale->GetStyle(), POPUPSLIDER_COMPACT | POPUPSLIDER_BUTTONS);
  UCString name;
  scale->GetWndClassName(name);
  EXPECT_EQ(name, UCString("CPopupSliderScale"));
  struct View : CPageViewScale {
    double GetScale() const override { return 1.0; }
    void SetScale(double, const POINT *) override {}
  } view;
  button.SetPageView(&view);
  EXPECT_EQ(scale->GetPageView(), &view);
}

TEST(PopupListButton, OneImageSetOpensNothingAndClicksLikeABitmapButton) {
  Fixture f;
  CPopupListButton *button = f.add(new CPopupListButton(BB_TOGGLE));
  EXPECT_EQ(button->GetButtonFlags() & BB_TOGGLE, 0u);
  f.addSets(button, 1);
  button->Update();
  EXPECT_EQ(button->GetButtonFlags() & BB_MARKER, 0u);
  std::vector<std::function<void()>> during = Fixture::hold();
  during.push_back(qvRelease(f.host, 20, 20));
  EXPECT_EQ(f.press(button, during), std::vector<int>{0});
  EXPECT_FALSE(button->GetList()->IsOpen());
  EXPECT_EQ(button->OnRButtonDown(POINT{20, 20}, 0), 1);
  EXPECT_FALSE(button->GetList()->IsOpen());
}

TEST(PopupListButton, TwoImageSetsShowTheMarkerAndOpenBothWays) {
  for (int byRight : {0, 1}) {
    Fixture f;
    CPopupListButton *button = f.add(new CPopupListButton(0));
    f.addSets(button, 2);
    button->Update();
    EXPECT_EQ(button->GetButtonFlags() & BB_MARKER, BB_MARKER);
    if (byRight) {
      button->OnRButtonDown(POINT{20, 20}, 0);
    } else {
      EXPECT_TRUE(f.press(button, Fixture::hold()).empty());
    }
    ASSERT_TRUE(button->GetList()->IsOpen()) << byRight;
    EXPECT_EQ(button->GetList()->GetControlCount(), 2);
  }
}

}  // namespace

}  // namespace sliderbutton_test
