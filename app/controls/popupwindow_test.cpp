#include "app/controls/popupwindow.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "app/controls/bitmapbutton.h"
#include "app/controls/pageviewscale.h"
#include "app/controls/testsupport/buttonparent.h"
#include "app/controls/testsupport/testhost.h"
#include "app/controls/ucwedit.h"

namespace {

class FakePageView : public CPageViewScale {
 public:
  double GetScale() const override { return scale; }
  void SetScale(double s, const POINT *fixed) override {
    scale = s;
    fixedGiven = fixed != nullptr;
  }
  double scale = 1.0;
  bool fixedGiven = false;
};

TEST(PopupWindowSteps, PageAndLineStepsGoToTheNextMultiple) {
  struct Case {
    int from, kind, to;
  } cases[] = {
      {13, POPUPSLIDER_PAGEUP, 20},   {13, POPUPSLIDER_PAGEDOWN, 10}, {20, POPUPSLIDER_PAGEUP, 30},
      {20, POPUPSLIDER_PAGEDOWN, 10}, {-3, POPUPSLIDER_PAGEDOWN, -10}, {-3, POPUPSLIDER_LINEUP, -2},
      {-3, POPUPSLIDER_LINEDOWN, -4}, {-3, 7, -3},  // an unknown kind does nothing
  };
  for (const Case &c : cases) {
    CPopupSliderObject s;
    s.SetRange(100, -100, c.from);
    s.Step(c.kind, 1, 0);  // no owner: silently
    EXPECT_EQ(s.GetPos(), c.to) << c.from << " kind " << c.kind;
  }
  CPopupSliderObject top;
  top.SetRange(100, -100, 95);
  top.Step(POPUPSLIDER_PAGEUP, 1, 0);
  EXPECT_EQ(top.GetPos(), 100);
}

TEST(PopupWindowScale, ZoomStepsFollowThePercentages) {
  struct Case {
    double zoom;
    int kind;
    double to;
    int pageStep;
  } cases[] = {
      {100, POPUPSLIDER_PAGEUP, 125, 25},   {100, POPUPSLIDER_PAGEDOWN, 90, 10},
      {30, POPUPSLIDER_PAGEUP, 40, 10},     {30, POPUPSLIDER_PAGEDOWN, 25, 5},
      {300, POPUPSLIDER_PAGEUP, 400, 100},  {300, POPUPSLIDER_PAGEDOWN, 275, 25},
      {33.3, POPUPSLIDER_LINEDOWN, 33, 10}, {33.3, POPUPSLIDER_LINEUP, 34, 10},
      {50, POPUPSLIDER_LINEDOWN, 49, 10},   {3, POPUPSLIDER_PAGEDOWN, 0.78125, 5},  // never to 0 %
      {800, POPUPSLIDER_PAGEUP, 800, 100},
  };
  for (const Case &c : cases) {
    FakePageView view;
    view.scale = c.zoom / 100.0;
    CPopupSliderScaleObject s;
    s.SetZoomRange();
    s.SetPageView(&view);
    s.Step(c.kind, 1, 0);
    EXPECT_DOUBLE_EQ(view.scale * 100.0, c.to) << c.zoom << " kind " << c.kind;
    EXPECT_FALSE(view.fixedGiven);
    EXPECT_EQ(s.GetPos(), static_cast<int>(100.0 * std::log10(c.to))) << c.zoom;
    EXPECT_EQ(s.m_pageStep, c.pageStep) << c.zoom;
  }
  CPopupSliderScaleObject alone;
  alone.SetZoomRange();
  alone.Step(POPUPSLIDER_PAGEUP, 1, 0);
  EXPECT_EQ(alone.GetPos(), 200);
}

TEST(PopupWindowScale, TheZoomRangeEndsExactly) {
  CPopupSliderObject s;
  s.SetZoomRange();
  EXPECT_EQ(s.GetHigh(), 290);
  EXPECT_EQ(s.GetLow(), -10);
  EXPECT_EQ(s.GetPos(), 200);
  EXPECT_DOUBLE_EQ(s.GetZoom(), 100.0);
  s.SetPos(1000, 0);
  EXPECT_EQ(s.GetZoom(), 800.0);
  s.SetPos(-1000, 0);
  EXPECT_EQ(s.GetZoom(), 0.78125);
}

TEST(PopupWindowSlider, StyleRulesAndGeometry) {
  struct Case {
    uint16_t style;
    uint16_t stored;
    SIZE client;
    int buttons;
  } cases[] = {
      {0, POPUPSLIDER_BUTTONS, {38, 76}, 1},
      {POPUPSLIDER_VALUETEXT, POPUPSLIDER_VALUETEXT, {18, 86}, 0},
      {POPUPSLIDER_COMPACT, POPUPSLIDER_COMPACT | POPUPSLIDER_BUTTONS, {22, 72}, 1},
      {POPUPSLIDER_BUTTONS | POPUPSLIDER_DRAG, POPUPSLIDER_BUTTONS | POPUPSLIDER_DRAG, {18, 76}, 0},
      {POPUPSLIDER_BUTTONS | POPUPSLIDER_VALUETEXT, POPUPSLIDER_BUTTONS | POPUPSLIDER_VALUETEXT, {38, 86}, 1},
  };
  for (const Case &c : cases) {
    CPopupSliderObject s;
    s.SetStyle(c.style, 1);
    EXPECT_EQ(s.GetStyle(), c.stored) << c.style;
    const SIZE got = s.GetClientSize();
    EXPECT_EQ(got.cx, c.client.cx) << c.style;
    EXPECT_EQ(got.cy, c.client.cy) << c.style;
  }
}

struct Opener {
  QvTestHost host;
  CBaseControl *owner;
  Opener() {
    const RECT r{300, 200, 500, 300};
    host.Create(nullptr, &r);
    owner = new CBaseControl(0);
    owner->Create(&host, 5, RECT{10, 10, 30, 30});
    host.AddControl(owner);
  }
  std::vector<int> codes() const {
    std::vector<int> out;
    for (const QvNotice &n : host.notices) out.push_back(n.code);
    return out;
  }
};

struct OpenSlider : Opener {
  CPopupSliderObject slider;
  UCWEdit edit;
  ~OpenSlider() {
    if (GetAsyncKeyState(VK_LBUTTON) & 0x8000) winInjectMouseButton(VK_LBUTTON, false, POINT{0, 0});
    slider.Close();
    host.Pump();
  }
  void open(POINT cursor) {
    winInjectMouseMove(cursor);
    host.Pump();
    slider.Popup(owner, SW_SHOW);
    host.Pump();
    host.notices.clear();
  }
  POINT screen(int x, int y) {
    POINT p{x, y};
    ClientToScreen(slider, &p);
    return p;
  }
  void press(int x, int y) {
    winInjectMouseButton(VK_LBUTTON, true, screen(x, y));
    host.Pump();
  }
  void move(int x, int y) {
    winInjectMouseMove(screen(x, y));
    host.Pump();
  }
  void release(int x, int y) {
    winInjectMouseButton(VK_LBUTTON, false, screen(x, y));
    host.Pump();
  }
};

TEST(PopupWindowSlider, AnEmptyRangeStoresAnyPositionAndStillDrawsTheThumb) {
  OpenSlider f;
  f.slider.SetRange(5, 5, 5);
  EXPECT_EQ(f.slider.SetPos(1000, 0), 1);
  EXPECT_EQ(f.slider.GetPos(), 1000);
  EXPECT_EQ(f.slider.SetPos(1000, 0), 0);
  // Measured against 1: (5 - 1000) x 64.
  EXPECT_EQ(f.slider.GetThumbRect().top, 67 + (5 - 1000) * 64);
  f.slider.SetPos(5, 0);
  f.open(POINT{200, 200});
  const UCBitmap &image = f.slider.GetImage();
  ASSERT_TRUE(image.IsValid());
  const int w = image.GetWidth(), h = image.GetHeight();
  BITMAPINFO bi{};
  bi.bmiHeader = {sizeof bi.bmiHeader, w, -h, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
  std::vector<uint32_t> px(static_cast<size_t>(w) * h);
  HDC screen = GetDC(nullptr);
  GetDIBits(screen, image, 0, h, px.data(), &bi, DIB_RGB_COLORS);
  ReleaseDC(nullptr, screen);
  const auto at = [&](int x, int y) {
    const uint32_t p = px[static_cast<size_t>(y) * w + x];
    return RGB((p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF);
  };
  // The thumb (2, 67, 14, 73): framed and filled over the track's end.
  EXPECT_EQ(at(2, 70), GetSysColor(COLOR_3DDKSHADOW));
  EXPECT_EQ(at(8, 70), GetSysColor(COLOR_BTNFACE));
  EXPECT_EQ(at(8, 40), GetSysColor(COLOR_3DDKSHADOW));  // the track above it
  CPopupSliderObject ranged;
  ranged.SetRange(10, 0, 5);
  EXPECT_EQ(ranged.SetPos(-4, 0), 1);
  EXPECT_EQ(ranged.GetPos(), 0);
}

TEST(PopupWindowSlider, TheThumbFollowsOnlyOnceTheCursorLeavesThePressBox) {
  struct Case {
    int dx, dy;
    bool follows;
  } cases[] = {{1, 0, false}, {2, 0, true},  {0, 1, false}, {0, 2, true},
               {-2, 0, false}, {-3, 0, true}, {0, -2, false}, {0, -3, true}};
  for (const Case &c : cases) {
    OpenSlider f;
    f.slider.SetStyle(0, 0);
    f.slider.SetRange(640, 0, 325);
    f.open(POINT{200, 200});
    const UCRect thumb = f.slider.GetThumbRect();
    const int cy = (thumb.top + thumb.bottom) / 2;
    // The thumb opens under the cursor.
    EXPECT_EQ(f.screen(8, cy).y, 200);
    f.press(8, cy);
    EXPECT_EQ(f.slider.GetPos(), 325) << "a click alone keeps the value";
    f.move(8 + c.dx, cy + c.dy);
    const int want = c.follows ? 10 * (70 - (cy + c.dy)) : 325;
    EXPECT_EQ(f.slider.GetPos(), want) << c.dx << "," << c.dy;
    f.release(8 + c.dx, cy + c.dy);
    EXPECT_EQ(f.codes(), c.follows ? std::vector<int>({1, 2}) : std::vector<int>({2})) << c.dx << "," << c.dy;
  }
}

TEST(PopupWindowSlider, ArrowButtonsRepeatOnTheWindowClock) {
  OpenSlider f;
  winDriverUseTestClock(true);
  f.slider.SetStyle(0, 0);
  f.slider.SetRange(100, 0, 50);
  f.open(POINT{200, 200});
  const UCRect up = f.slider.GetButtonRect(POPUPSLIDER_LINEUP);
  f.press(up.left + 8, up.top + 8);
  EXPECT_EQ(f.slider.GetPos(), 51);
  winDriverAdvanceClock(499);
  f.host.Pump();
  EXPECT_EQ(f.slider.GetPos(), 51);
  winDriverAdvanceClock(1);
  f.host.Pump();
  EXPECT_EQ(f.slider.GetPos(), 52);
  winDriverAdvanceClock(100);
  f.host.Pump();
  EXPECT_EQ(f.slider.GetPos(), 53);
  f.move(up.left + 8, up.top + 40);  // off the button: no more steps
  winDriverAdvanceClock(300);
  f.host.Pump();
  EXPECT_EQ(f.slider.GetPos(), 53);
  f.release(up.left + 8, up.top + 40);
  EXPECT_EQ(f.codes(), std::vector<int>({1, 1, 1, 2}));
  winDriverUseTestClock(false);
}

TEST(PopupWindowSlider, ADecimalEditIsScaledByItsDigits) {
  OpenSlider f;
  HWND e = CreateWindowExA(0, "EDIT", "", WS_CHILD | WS_VISIBLE, 40, 10, 80, 20, f.host, nullptr, nullptr, nullptr);
  f.edit.Attach(e);
  f.edit.SetNumberRange(1.0, 10.0, 0.0, 0.0, 0, "%.2f");
  f.edit.SetDouble(1.5);
  f.slider.SetStyle(POPUPSLIDER_VALUETEXT | POPUPSLIDER_BUTTONS, 0);
  f.slider.LinkEdit(&f.edit, 2);
  EXPECT_EQ(f.slider.GetHigh(), 1000);
  EXPECT_EQ(f.slider.GetPos(), 150);
  EXPECT_EQ(static_cast<int>(f.slider.GetValue()), 1);  // the value text shows "1"
  f.slider.SetValue(0.29, 1);
  EXPECT_EQ(f.slider.GetPos(), 29);
  char text[32];
  GetWindowTextA(e, text, sizeof text);
  EXPECT_STREQ(text, "0.29");
  // The slider opens on what the edit holds now; a value the edit refuses leaves it.
  SetWindowTextA(e, "2.5");
  f.open(POINT{200, 200});
  EXPECT_EQ(f.slider.GetPos(), 250);
  f.slider.Close();
  SetWindowTextA(e, "20");
  f.open(POINT{200, 200});
  EXPECT_EQ(f.slider.GetPos(), 250);
  // Steps write the edit, as an integer for an integer edit.
  f.slider.Close();
  f.edit.SetNumberRange(0, 50, 0, 0, 0);
  f.slider.LinkEdit(&f.edit, 0);
  f.slider.SetPos(40, 1);
  f.slider.m_pageStep = 10;
  f.slider.Step(POPUPSLIDER_PAGEUP, 1, 0);
  GetWindowTextA(e, text, sizeof text);
  EXPECT_STREQ(text, "50");
}

TEST(PopupWindowSlider, KeysAndTheWheelStepAndEndTheChange) {
  OpenSlider f;
  f.slider.SetStyle(0, 0);
  f.slider.SetRange(100, 0, 13);
  f.open(POINT{200, 200});
  ASSERT_EQ(GetFocus(), HWND(f.slider));
  winInjectKey(VK_PRIOR, true);
  f.host.Pump();
  EXPECT_EQ(f.slider.GetPos(), 20);
  EXPECT_EQ(f.slider.GetHotPart(), POPUPSLIDER_PAGEUP);
  EXPECT_TRUE(f.slider.IsPressed());
  winInjectKey(VK_PRIOR, false);
  f.host.Pump();
  EXPECT_EQ(f.slider.GetHotPart(), -1);
  winInjectMouseWheel(-WHEEL_DELTA, f.screen(8, 30), false);
  f.host.Pump();
  EXPECT_EQ(f.slider.GetPos(), 19);
  EXPECT_EQ(f.codes(), std::vector<int>({1, 2, 1, 2}));
}

TEST(PopupWindowSlider, ClickedOpenItStandsBesideItsButtonTellsTheEditsParentAndClosesOnEscape) {
  OpenSlider f;
  QvButtonParent parent;
  ASSERT_TRUE(parent.Open(100, 450, 200, 60));
  HWND e = CreateWindowExA(0, "EDIT", "", WS_CHILD | WS_VISIBLE, 10, 10, 80, 20, parent,
                           reinterpret_cast<HMENU>(static_cast<uintptr_t>(1001)), nullptr, nullptr);
  f.edit.Attach(e);
  f.edit.SetNumberRange(0, 50, 0, 0, 0);
  f.edit.SetInt(20);
  f.slider.SetStyle(0, 0);
  f.slider.LinkEdit(&f.edit, 0);
  // The pointer on the button (screen 310-330 by 210-230): the slider opens to its right.
  f.open(POINT{320, 220});
  RECT r;
  GetWindowRect(f.slider, &r);
  EXPECT_TRUE(r.left >= 330 || r.right <= 310) << r.left << "-" << r.right;
  ASSERT_EQ(GetFocus(), HWND(f.slider));
  // Each step writes the edit, and its parent hears of it as typing would tell it.
  parent.commands.clear();
  winInjectKey(VK_UP, true);
  winInjectKey(VK_UP, false);
  f.host.Pump();
  char text[16];
  GetWindowTextA(e, text, sizeof text);
  EXPECT_STREQ(text, "21");
  const auto changes = [&] {
    int n = 0;
    for (const QvCommand &c : parent.commands) n += c.id == 1001 && c.code == EN_CHANGE;
    return n;
  };
  EXPECT_EQ(changes(), 1);
  // A click on the track, too; a step that changes nothing tells nothing.
  f.press(8, 6);
  f.release(8, 6);
  GetWindowTextA(e, text, sizeof text);
  EXPECT_STREQ(text, "50");
  EXPECT_EQ(changes(), 2);
  winInjectKey(VK_PRIOR, true);
  winInjectKey(VK_PRIOR, false);
  f.host.Pump();
  EXPECT_EQ(changes(), 2);
  winInjectKey(VK_ESCAPE, true);
  winInjectKey(VK_ESCAPE, false);
  f.host.Pump();
  EXPECT_FALSE(f.slider.IsOpen());
}

TEST(PopupWindowSlider, ClosesWhenItLosesTheFocusUnlessKeptOpen) {
  OpenSlider f;
  f.slider.SetRange(100, 0, 13);
  f.open(POINT{200, 200});
  f.slider.SetKeepOpen(1);
  SetFocus(f.host);
  f.host.Pump();
  EXPECT_TRUE(f.slider.IsOpen());
  f.slider.SetKeepOpen(0);
  SetFocus(f.slider);
  SetFocus(f.host);
  f.host.Pump();
  EXPECT_FALSE(f.slider.IsOpen());
  EXPECT_EQ(f.codes(), std::vector<int>{32});
}

TEST(PopupWindowSlider, DragModeGrabsTheThumbAndClosesOnRelease) {
  OpenSlider f;
  f.slider.SetStyle(POPUPSLIDER_DRAG, 0);
  f.slider.SetRange(640, 0, 320);
  winInjectMouseButton(VK_LBUTTON, true, POINT{200, 200});
  f.open(POINT{200, 200});
  EXPECT_EQ(f.slider.GetClientSize().cx, 18);
  EXPECT_EQ(GetCapture(), HWND(f.slider));
  winInjectMouseMove(POINT{200, 190});
  f.host.Pump();
  EXPECT_EQ(f.slider.GetPos(), 420);
  winInjectMouseButton(VK_LBUTTON, false, POINT{200, 190});
  f.host.Pump();
  EXPECT_FALSE(f.slider.IsOpen());
  EXPECT_EQ(f.slider.GetStyle() & POPUPSLIDER_DRAG, 0);
  EXPECT_EQ(f.codes(), std::vector<int>({1, 2, 32}));
}

TEST(PopupWindowList, OpensWithTheCurrentItemOverItsButtonAndSendsTheChoice) {
  Opener f;
  auto *button = new CBitmapButton(BB_HORIZONTAL);
  button->Create(&f.host, 6, RECT{10, 40, 34, 64});
  f.host.AddControl(button);
  const RECT parts[3] = {{0, 0, 16, 16}, {16, 0, 32, 16}, {32, 0, 48, 16}};
  const char *labels[3] = {"A", "Wide label", "B"};
  for (int i = 0; i < 3; ++i) {
    CBitmapButton::RESOURCEDESC d;
    d.flags = BBR_NORMAL | BBR_NORMAL_RECT | BBR_LABEL;
    d.normal = CResourceID(9901, 1);
    d.normalRect = &parts[i];
    std::strcpy(d.label, labels[i]);
    ASSERT_EQ(button->AddResource(d), 1);
  }
  button->SetCurrent(1, 0);
  CPopupListObject list;
  list.Popup(button, SW_SHOW);
  ASSERT_TRUE(list.IsOpen());
  ASSERT_EQ(list.GetControlCount(), 3);
  auto *item = static_cast<CBitmapButton *>(list.GetControl(1));
  EXPECT_EQ(item->GetID(), 1001);
  EXPECT_TRUE(item->IsChecked());
  EXPECT_EQ(item->GetButtonFlags() & BB_HORIZONTAL, BB_HORIZONTAL);
  EXPECT_EQ(item->GetResource(0)->GetCaption(), UCString("Wide label"));
  POINT itemAt{item->GetRect().left, item->GetRect().top}, buttonAt{10, 40};
  ClientToScreen(list, &itemAt);
  ClientToScreen(f.host, &buttonAt);
  EXPECT_EQ(itemAt.x, buttonAt.x);
  EXPECT_EQ(itemAt.y, buttonAt.y);
  EXPECT_EQ(item->GetRect().top, 26);
  RECT client;
  GetClientRect(list, &client);
  EXPECT_EQ(client.bottom, 3 * 26 - 2);
  EXPECT_EQ(client.right, item->GetRect().Width());
  EXPECT_GT(client.right, 24 + 8);

  // Only the list's own buttons choose; a choice goes out through the button and closes the list.
  PostMessageA(list, QV_CONTROL_POSTNOTIFY, 0, reinterpret_cast<LPARAM>(f.owner));
  f.host.Pump();
  EXPECT_TRUE(f.host.notices.empty());
  list.GetControl(2)->PostNotify(0);
  f.host.Pump();
  ASSERT_EQ(f.host.notices.size(), 1u);
  EXPECT_EQ(f.host.notices[0].control, button);
  EXPECT_EQ(f.host.notices[0].code, 1);
  EXPECT_EQ(f.host.notices[0].value, 2);
  EXPECT_FALSE(list.IsOpen());
  EXPECT_EQ(list.GetControlCount(), 0);

  // Escape closes the list again without a choice.
  list.Popup(button, SW_SHOW);
  ASSERT_TRUE(list.IsOpen());
  ASSERT_EQ(GetFocus(), HWND(list));
  winInjectKey(VK_ESCAPE, true);
  winInjectKey(VK_ESCAPE, false);
  f.host.Pump();
  EXPECT_FALSE(list.IsOpen());
  EXPECT_EQ(f.host.notices.size(), 1u);
}

}  // namespace
