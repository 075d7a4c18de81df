#include "app/controls/flatbutton.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "app/controls/popupslider.h"
#include "app/controls/testsupport/buttonparent.h"
#include "app/controls/ucwedit.h"
#include "platform/res/qvres.h"
#include "platform/ulw/ulmath.h"

namespace {

// A 32-bit top-down DIB section filled with one pixel value (blue, green, red, alpha).
HBITMAP filledBitmap(int w, int h, uint32_t bgra) {
  BITMAPINFO bi{};
  bi.bmiHeader.biSize = sizeof bi.bmiHeader;
  bi.bmiHeader.biWidth = w;
  bi.bmiHeader.biHeight = -h;
  bi.bmiHeader.biPlanes = 1;
  bi.bmiHeader.biBitCount = 32;
  void *bits = nullptr;
  HBITMAP b = CreateDIBSection(nullptr, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
  for (int i = 0; i < w * h; ++i) static_cast<uint32_t *>(bits)[i] = bgra;
  return b;
}

// The first pixel of a bitmap as (red, green, blue).
COLORREF firstPixel(HBITMAP b) {
  HDC dc = CreateCompatibleDC(nullptr);
  HGDIOBJ old = SelectObject(dc, b);
  const COLORREF c = GetPixel(dc, 0, 0);
  SelectObject(dc, old);
  DeleteDC(dc);
  return c;
}

COLORREF mapped(int grey) {
  const COLORREF s = GetSysColor(COLOR_BTNSHADOW), f = GetSysColor(COLOR_BTNFACE);
  const auto m = [grey](int sc, int fc) { return sc + ulMulDiv(fc - sc, grey, 255); };
  return RGB(m(GetRValue(s), GetRValue(f)), m(GetGValue(s), GetGValue(f)), m(GetBValue(s), GetBValue(f)));
}

TEST(FlatButtonEntry, FramesGreyImagesAndCopies) {
  HBITMAP strip = filledBitmap(33, 10, 0xFF000000);
  UCWFBResource e;
  e.SetBitmap(strip, 1);
  EXPECT_EQ(e.m_frameWidth, 16);
  EXPECT_EQ(e.m_frameHeight, 10);
  e.SetBitmap(strip, 0);
  EXPECT_EQ(e.m_frameWidth, 33);
  e.SetBitmapRect(strip, 3, 2, 8, 5);
  EXPECT_EQ(e.m_frameWidth, 8);
  EXPECT_EQ(e.m_twoFrames, 0);
  DeleteObject(strip);

  struct Case {
    uint32_t pixel;
    int alpha;
    COLORREF grey;
  } cases[] = {
      {0xFF000000, 0, mapped(0)},                 // black: the shadow colour
      {0xFFFFFFFF, 0, mapped(255)},               // white: the face colour
      {0xFFFF00FF, 0, RGB(255, 0, 255)},          // the mask stays
      {0x00000000, 1, GetSysColor(COLOR_BTNFACE)},  // transparent: the face
      {0x80000000, 1, mapped(127)},               // black at alpha 128 is 127 over white first
  };
  for (const Case &c : cases) {
    HBITMAP src = filledBitmap(4, 4, c.pixel);
    UCWFBResource r;
    r.SetBitmap(src, 0);
    r.m_alpha = c.alpha;
    if (c.alpha) {
      // An icon's image: the 32-bit pixels with their alpha.
      DeleteObject(r.m_image);
      r.m_image = src;
      src = nullptr;
    }
    r.UpdateDisabledBitmap();
    ASSERT_NE(r.m_disabledImage, nullptr);
    EXPECT_EQ(firstPixel(r.m_disabledImage), c.grey) << std::hex << c.pixel;
    if (src) DeleteObject(src);

    UCWFBResource copy(r);
    EXPECT_NE(copy.m_disabledImage, nullptr);
    r.DeleteDisabledBitmap();
    UCWFBResource bare(r);
    EXPECT_EQ(bare.m_disabledImage, nullptr);
    EXPECT_NE(bare.m_image, nullptr);
  }
}

class FlatButton : public ::testing::Test {
 protected:
  void SetUp() override {
    winDriverUseTestClock(true);
    ASSERT_TRUE(parent.Open());
  }
  void TearDown() override {
    winDriverClearPolledInput();
    if (GetAsyncKeyState(VK_LBUTTON) & 0x8000) winInjectMouseButton(VK_LBUTTON, false, POINT{0, 0});
    QvButtonParent::Pump();
    winDriverUseTestClock(false);
  }
  void make(UCWFlatButton &b, int id = 10, int x = 10, int y = 10, int w = 40, int h = 24) {
    ASSERT_TRUE(b.Create(parent, x, y, w, h, WS_CHILD | WS_VISIBLE, 0, static_cast<UINT>(id)));
  }
  std::string tipOf(UCWFlatButton &b) {
    NMTTDISPINFOA info{};
    info.hdr.hwndFrom = b.GetToolTip();
    info.hdr.idFrom = 1000;
    info.hdr.code = TTN_GETDISPINFO;
    SendMessageA(b, WM_NOTIFY, 1000, reinterpret_cast<LPARAM>(&info));
    return info.lpszText ? info.lpszText : "";
  }
  // Press at the button's centre with the polled input given, and dispatch what follows.
  void press(UCWFlatButton &b, const std::vector<std::function<void()>> &during) {
    RECT r;
    GetClientRect(b, &r);
    const POINT at = parent.Screen(b, r.right / 2, r.bottom / 2);
    winInjectMouseMove(at);
    winInjectMouseButton(VK_LBUTTON, true, at);
    for (const auto &e : during) winDriverQueuePolledInput(e);
    QvButtonParent::Pump();
    winDriverClearPolledInput();
  }
  POINT centre(UCWFlatButton &b) {
    RECT r;
    GetClientRect(b, &r);
    return parent.Screen(b, r.right / 2, r.bottom / 2);
  }
  QvButtonParent parent;
};

TEST_F(FlatButton, ToolTipTexts) {
  UCWFlatButton b;
  make(b);
  const std::string name(40, 'n'), key(38, 'k');
  struct Case {
    std::string tip;
    uint32_t style;
    COLORREF swatch;
    std::string shown;
  } cases[] = {
      {"Pen\nCtrl+P", 0, 0, "[Ctrl+P]\r\nPen"},
      {"Pen", 0, 0, "Pen"},
      {name + "\n" + key, 0, 0, "[" + key + "]"},  // 40 + 40 bytes reach 79: only the key
      {"", UCWFB_COLOR, 0x000000FF, "R:255 G:0 B:0"},
      {"Colour", UCWFB_COLOR, 0x00FF8000, "Colour R:0 G:128 B:255"},
      {"", 0, 0, ""},
  };
  for (const Case &c : cases) {
    b.SetStyle(c.style, 0);
    b.SetColor(c.swatch, 0);
    ASSERT_TRUE(b.SetToolTip(c.tip.c_str(), 0));
    EXPECT_EQ(tipOf(b), c.shown) << c.tip;
  }
  // At most 79 bytes, never half a double-byte character.
  std::string wide = "ab";
  for (int i = 0; i < 60; ++i) wide += "\x82\xa0";
  b.SetStyle(0, 0);
  b.SetToolTip(wide.c_str(), 0);
  EXPECT_EQ(tipOf(b), wide.substr(0, 78));
  // The hidden tip clears the owner's status help.
  b.SetToolTip("x", 0, parent);
  NMHDR pop{b.GetToolTip(), 1000, TTN_POP};
  SendMessageA(b, WM_NOTIFY, 1000, reinterpret_cast<LPARAM>(&pop));
  EXPECT_EQ(parent.cleared, std::vector<HWND>{b});
}

TEST_F(FlatButton, ResourcesLoadIntoEntries) {
  UCWFlatButton b;
  make(b);
  EXPECT_EQ(b.LoadBitmap(9901, -1, 0, 0x00FF00FF, qvResGetModule()), 1);
  EXPECT_EQ(b.LoadIcon(9903, -1, qvResGetModule()), 1);
  ASSERT_EQ(b.GetEntryCount(), 2);
  EXPECT_EQ(b.GetEntry(0)->m_frameWidth, 48);
  EXPECT_EQ(b.GetEntry(1)->m_alpha, 1);
  EXPECT_EQ(b.LoadIcon(9999, -1, qvResGetModule()), 0);
  EXPECT_EQ(b.LoadBitmap(9999, -1, 0, 0x00FF00FF, qvResGetModule()), 0);
  EXPECT_EQ(b.GetEntryCount(), 2);
  // A shared entry stays with its owner when its slot goes.
  UCWFBResource shared;
  shared.m_caption = "shared";
  EXPECT_EQ(b.SetResource(&shared, 0, nullptr, 1, 0), 1);
  EXPECT_EQ(b.SetResource(new UCWFBResource, 0, nullptr, 1, 1), 1);
  EXPECT_EQ(shared.m_caption, UCString("shared"));
}

TEST_F(FlatButton, CheckStateAndTheCheckedHotLook) {
  UCWFlatButton plain, toggle(UCWFB_TOGGLE);
  make(plain, 10);
  make(toggle, 11, 60);
  SendMessageA(plain, BM_SETCHECK, 1, 0);
  EXPECT_EQ(plain.GetCheck(), 0);
  SendMessageA(toggle, BM_SETCHECK, 1, 0);
  EXPECT_EQ(SendMessageA(toggle, BM_GETCHECK, 0, 0), 1);
  SendMessageA(toggle, BM_SETCHECK, 2, 0);
  EXPECT_EQ(toggle.GetCheck(), 1);
  // Checked and not hot: the checker; checked and hot: the plain face.
  const auto look = [&](int &a, int &b) {
    HDC screen = GetDC(nullptr);
    HDC dc = CreateCompatibleDC(screen);
    HBITMAP image = CreateCompatibleBitmap(screen, 40, 24);
    HGDIOBJ old = SelectObject(dc, image);
    RECT r{0, 0, 40, 24};
    toggle.Paint(dc, &r, 0, 0, 0);
    a = static_cast<int>(GetPixel(dc, 10, 10));
    b = static_cast<int>(GetPixel(dc, 11, 10));
    SelectObject(dc, old);
    DeleteObject(image);
    DeleteDC(dc);
    ReleaseDC(nullptr, screen);
  };
  int a, c;
  look(a, c);
  EXPECT_NE(a, c);
  winInjectMouseMove(centre(toggle));
  QvButtonParent::Pump();
  ASSERT_TRUE(toggle.IsHot());
  look(a, c);
  EXPECT_EQ(a, c);
  EXPECT_EQ(static_cast<COLORREF>(a), GetSysColor(COLOR_BTNFACE));
  // A click flips it.
  press(toggle, {});
  winInjectMouseButton(VK_LBUTTON, false, centre(toggle));
  QvButtonParent::Pump();
  EXPECT_EQ(toggle.GetCheck(), 0);
}

TEST_F(FlatButton, APopupListWithOneEntryHasNoArrowAndIgnoresRightClicks) {
  UCWFlatButton b(UCWFB_POPUPLIST);
  make(b);
  b.SetToolTip("one", 0);
  EXPECT_FALSE(b.HasPopupList());
  winInjectMouseMove(centre(b));
  winInjectMouseButton(VK_RBUTTON, true, centre(b));
  winInjectMouseButton(VK_RBUTTON, false, centre(b));
  QvButtonParent::Pump();
  EXPECT_EQ(b.GetPopupList(), nullptr);
  b.SetToolTip("two", 1);
  EXPECT_TRUE(b.HasPopupList());
  winDriverAdvanceClock(1000);  // not a double click
  winInjectMouseButton(VK_RBUTTON, true, centre(b));
  winInjectMouseButton(VK_RBUTTON, false, centre(b));
  QvButtonParent::Pump();
  ASSERT_NE(b.GetPopupList(), nullptr);
  EXPECT_TRUE(IsWindow(*reinterpret_cast<UCWindow *>(b.GetPopupList())));
}

TEST_F(FlatButton, PopupSliderButtonOpensInClickOrDragMode) {
  UCWPopupSlider slider;
  slider.SetRange(100, 0, 50);
  struct Case {
    uint32_t extra;
    std::vector<int> holdMs;  // clock steps while the button is held
    bool releaseInside;
    int dragMode;
  } cases[] = {
      {0, {200, 200}, true, 0},         // released within 500 ms: the click opens it
      {0, std::vector<int>(10, 100), false, 1},  // held: drag mode
      {UCWFB_OPENATONCE, {}, false, 1},  // at once on the press
  };
  for (const Case &c : cases) {
    UCWFlatButton b;
    make(b);
    b.SetPopup(&slider);
    b.ModifyStyle(0, c.extra, 0);
    EXPECT_TRUE(b.GetStyle() & UCWFB_ARROW);
    std::vector<std::function<void()>> during;
    for (int ms : c.holdMs) during.push_back([ms] { winDriverAdvanceClock(static_cast<DWORD>(ms)); });
    const POINT at = centre(b);
    if (c.releaseInside) during.push_back([at] { winInjectMouseButton(VK_LBUTTON, false, at); });
    press(b, during);
    ASSERT_TRUE(slider.IsOpen()) << c.extra;
    EXPECT_EQ(slider.IsDragMode(), c.dragMode);
    if (c.dragMode) {
      // The release closes a slider opened by holding.
      winInjectMouseButton(VK_LBUTTON, false, at);
      QvButtonParent::Pump();
      EXPECT_FALSE(slider.IsOpen());
    } else {
      DestroyWindow(reinterpret_cast<UCWindow &>(slider));
    }
    QvButtonParent::Pump();
  }
}

TEST_F(FlatButton, TheTransparentBackgroundIsCachedUntilTheStyleDropsIt) {
  UCWFlatButton b(UCWFB_TRANSPARENT);
  make(b);
  UpdateWindow(parent);
  b.Paint(nullptr, nullptr, 0, 0, 0);
  EXPECT_TRUE(b.HasBackgroundCache());
  b.ModifyStyle(UCWFB_TRANSPARENT, 0, 1);
  EXPECT_FALSE(b.HasBackgroundCache());
  b.Paint(nullptr, nullptr, 0, 0, 0);
  EXPECT_FALSE(b.HasBackgroundCache());
  b.ModifyStyle(0, UCWFB_TRANSPARENT, 1);
  b.Paint(nullptr, nullptr, 0, 0, 0);
  EXPECT_TRUE(b.HasBackgroundCache());
  EXPECT_EQ(b.ModifyStyle(0, 0, 0), b.GetStyle());
}

TEST_F(FlatButton, AutoRepeatStepsOnTheClockAndEndsAtTheRelease) {
  UCWFlatButton::SetAutoRepeatPoll(1);
  UCWFlatButton b(UCWFB_AUTOREPEAT);
  make(b);
  const auto waitFor = [&](size_t count) {
    for (int i = 0; i < 2000 && parent.commands.size() < count; ++i) {
      QvButtonParent::Pump();
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // Give a stray extra step the time to show.
    for (int i = 0; i < 20; ++i) {
      QvButtonParent::Pump();
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  };
  press(b, {});
  EXPECT_EQ(parent.Codes(), std::vector<int>{0});  // at the press
  winDriverAdvanceClock(499);
  waitFor(1);
  EXPECT_EQ(parent.commands.size(), 1u);
  winDriverAdvanceClock(1);  // 500 ms
  waitFor(2);
  EXPECT_EQ(parent.commands.size(), 2u);
  for (size_t n = 3; n <= 4; ++n) {
    winDriverAdvanceClock(100);
    waitFor(n);
    EXPECT_EQ(parent.commands.size(), n);
  }
  winInjectMouseButton(VK_LBUTTON, false, centre(b));
  waitFor(5);
  EXPECT_EQ(parent.Codes(), (std::vector<int>{0, 0, 0, 0, UCWFB_NOTIFY_REPEATEND}));
  for (const QvCommand &c : parent.commands) EXPECT_EQ(c.id, 10);
}

}  // namespace
