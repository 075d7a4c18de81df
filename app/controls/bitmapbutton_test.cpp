#include "app/controls/bitmapbutton.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "app/controls/testsupport/testhost.h"
#include "platform/win/windriver.h"

namespace bitmapbutton_test {

namespace {

constexpr int kStrip = 9901, kIcon = 9903;

class TestButton : public CBitmapButton {
 public:
  using CBitmapButton::CBitmapButton;
  int OnLongPress() override {
    ++longPresses;
    return longAnswer;
  }
  void Present(UCGdi *gdi, const RECT *rect) override {
    if (m_composition.IsValid()) shots.push_back(pixels(m_composition));
    CBitmapButton::Present(gdi, rect);
  }
  static std::vector<uint32_t> pixels(HBITMAP b) {
    BITMAP bm{};
    GetObjectA(b, sizeof bm, &bm);
    std::vector<uint32_t> out(static_cast<size_t>(bm.bmWidth) * bm.bmHeight);
    BITMAPINFO bi{};
    bi.bmiHeader = {sizeof bi.bmiHeader, bm.bmWidth, -bm.bmHeight, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
    HDC screen = GetDC(nullptr);
    GetDIBits(screen, b, 0, bm.bmHeight, out.data(), &bi, DIB_RGB_COLORS);
    ReleaseDC(nullptr, screen);
    return out;
  }
  int longPresses = 0;
  int longAnswer = 0;
  std::vector<std::vector<uint32_t>> shots;
};

CBitmapButton::RESOURCEDESC stripDesc(const RECT *normal, const RECT *hot = nullptr) {
  CBitmapButton::RESOURCEDESC d;
  d.flags = BBR_NORMAL | BBR_NORMAL_RECT;
  d.normal = CResourceID(kStrip, 1);
  d.normalRect = normal;
  if (hot) {
    d.flags |= BBR_HOT | BBR_HOT_RECT;
    d.hot = CResourceID(kStrip, 1);
    d.hotRect = hot;
  }
  return d;
}

const RECT kFirst{0, 0, 16, 16}, kSecond{16, 0, 32, 16};

struct Fixture {
  QvTestHost host;
  TestButton *button;
  explicit Fixture(uint32_t flags) {
    const RECT r{40, 40, 240, 140};
    host.Create(nullptr, &r);
    button = new TestButton(flags);
    button->Create(&host, 5, RECT{10, 10, 34, 34});
    host.AddControl(button);
    EXPECT_EQ(button->AddResource(stripDesc(&kFirst)), 1);
    winDriverUseTestClock(true);
  }
  ~Fixture() {
    winDriverClearPolledInput();
    winDriverUseTestClock(false);
  }
  std::vector<int> press(POINT pt, int dbl, const std::vector<std::function<void()>> &during) {
    return qvPressPolled(host, pt, during, [&] { button->OnLButtonDown(pt, dbl); });
  }
  std::function<void()> moveTo(int x, int y) { return qvMoveTo(host, x, y); }
  std::function<void()> release(int x, int y) { return qvRelease(host, x, y); }
};

const std::function<void()> kNothing = [] {};

TEST(BitmapButton, ClicksToggleCheckOrGiveNothingWhenDraggedOut) {
  struct Case {
    uint32_t flags;
    int checked;
    bool out;   // released outside
    bool back;  // left and came back before the release
    int checkedAfter;
    std::vector<int> codes;
  } cases[] = {
      {BB_TOGGLE, 0, false, false, 1, {0}},
      {BB_TOGGLE, 1, false, false, 0, {0}},
      {BB_TOGGLE | BB_RADIO, 1, false, false, 1, {0}},
      {BB_TOGGLE | BB_RADIO, 0, false, false, 1, {0}},
      {BB_TOGGLE, 0, true, false, 0, {}},
      {0, 0, true, false, 0, {}},
      {BB_TOGGLE, 0, false, true, 1, {0}},
  };
  for (const Case &c : cases) {
    Fixture f(c.flags);
    f.button->SetCheck(c.checked, 0);
    std::vector<std::function<void()>> during;
    if (c.out || c.back) during.push_back(f.moveTo(100, 80));
    if (c.back) during.push_back(f.moveTo(20, 20));
    during.push_back(c.out ? f.release(100, 80) : f.release(20, 20));
    EXPECT_EQ(f.press(POINT{20, 20}, 0, during), c.codes) << c.flags << " " << c.checked;
    EXPECT_EQ(f.button->IsChecked(), c.checkedAfter) << c.flags << " " << c.checked;
    EXPECT_FALSE(f.button->IsPressed());
    EXPECT_EQ(f.button->IsHot(), c.out ? 0 : 1);
  }
}

TEST(BitmapButton, ALongPressFiresOnceAndMayEndTheLoop) {
  for (int answer : {1, 0}) {
    Fixture f(BB_TOGGLE | BB_RADIO);
    f.button->longAnswer = answer;
    const auto wait = [] { winDriverAdvanceClock(300); };
    // Polls: key, cursor per round; the stopwatch starts in the first round.
    std::vector<std::function<void()>> during{kNothing, kNothing, wait, kNothing, wait, kNothing,
                                              wait,     kNothing, wait, kNothing, f.release(20, 20)};
    const std::vector<int> codes = f.press(POINT{20, 20}, 0, during);
    EXPECT_EQ(f.button->longPresses, 1) << answer;
    if (answer) {
      EXPECT_TRUE(codes.empty());
      EXPECT_EQ(f.button->IsChecked(), 0);  // the loop ended with the button still down: no radio check
    } else {
      EXPECT_EQ(codes, std::vector<int>{0});
      EXPECT_EQ(f.button->IsChecked(), 1);
    }
  }
  // Held outside the button, the stopwatch never runs.
  Fixture f(0);
  const auto wait = [] { winDriverAdvanceClock(400); };
  f.press(POINT{20, 20}, 0, {f.moveTo(100, 80), kNothing, wait, kNothing, wait, kNothing, f.release(100, 80)});
  EXPECT_EQ(f.button->longPresses, 0);
}

TEST(BitmapButton, DoubleClicksNotifyOnlyWithTheirFlag) {
  {
    Fixture with(BB_DOUBLECLICK);
    EXPECT_EQ(with.press(POINT{20, 20}, 1, {with.release(20, 20)}), std::vector<int>{1});
  }
  Fixture without(0);
  EXPECT_EQ(without.press(POINT{20, 20}, 1, {without.release(20, 20)}), std::vector<int>{0});
  // A disabled button takes the press and does nothing.
  without.button->Enable(0, 0);
  EXPECT_TRUE(without.press(POINT{20, 20}, 0, {without.release(20, 20)}).empty());
}

TEST(BitmapButton, WithoutAPressedImageThePressedStateMovesTheImage) {
  Fixture f(0);
  f.button->shots.clear();
  f.press(POINT{20, 20}, 0, {f.release(20, 20)});
  ASSERT_GE(f.button->shots.size(), 2u);
  const std::vector<uint32_t> &pressed = f.button->shots[0], &after = f.button->shots.back();
  // The dark square sits at 3..12 of the 16-pixel image, centred at 4 in the 24-pixel button.
  const auto px = [](const std::vector<uint32_t> &s, int x, int y) {
    return s[static_cast<size_t>(y) * 24 + x] & 0xFFFFFF;
  };
  EXPECT_EQ(px(after, 7, 7), 0u);
  EXPECT_NE(px(after, 17, 17), 0u);
  EXPECT_NE(px(pressed, 7, 7), 0u);
  EXPECT_EQ(px(pressed, 8, 8), 0u);
  EXPECT_EQ(px(pressed, 17, 17), 0u);
}

TEST(BitmapButton, ImageSetsAreCutFromAStripOrLoadedFromIcons) {
  CBitmapButtonRes set;
  ASSERT_EQ(set.LoadImages(stripDesc(&kFirst, &kSecond)), 1);
  EXPECT_EQ(set.m_width, 16);
  EXPECT_EQ(set.GetWidth(), 16);
  EXPECT_EQ(set.m_hot.GetWidth(), 16);
  EXPECT_EQ(set.m_alpha, 0);
  const std::vector<uint32_t> hot = TestButton::pixels(set.m_hot);
  EXPECT_EQ(hot[8 * 16 + 8] & 0xFFFFFF, 0x0000C8u);  // the second face is blue
  EXPECT_EQ(hot[0] & 0xFFFFFF, 0xFF00FFu);

  CBitmapButtonRes icon;
  ASSERT_EQ(icon.Load(CResourceID(kIcon, 1)), 1);
  EXPECT_EQ(icon.m_alpha, 1);
  EXPECT_EQ(icon.m_width, 16);
  EXPECT_EQ(icon.GetBitCount(), 32);
  HBITMAP disabled = icon.GetDisabledBitmap();
  ASSERT_TRUE(disabled);
  EXPECT_EQ(disabled, icon.GetDisabledBitmap());  // made once
  const std::vector<uint32_t> grey = TestButton::pixels(disabled);
  EXPECT_EQ(grey[0] & 0xFFFFFF, 0xF0F0F0u);  // the transparent corner becomes the face
  EXPECT_EQ(grey[0] >> 24, 0xFFu);
  // A copy (a popup list's item) keeps the icon's alpha, so that it draws as the icon does.
  CBitmapButtonRes copy;
  copy.Copy(icon);
  EXPECT_EQ(copy.m_alpha, 1);
  EXPECT_EQ(TestButton::pixels(copy), TestButton::pixels(icon));

  // A set whose image does not load adds nothing; the button stays unattached.
  QvTestHost host;
  const RECT r{0, 0, 50, 50};
  host.Create(nullptr, &r);
  auto *b = new CBitmapButton(0);
  b->Create(&host, 1, RECT{0, 0, 20, 20});
  host.AddControl(b);
  CBitmapButton::RESOURCEDESC missing;
  missing.flags = BBR_NORMAL;
  missing.normal = CResourceID(4242, 1);
  EXPECT_EQ(b->AddResource(missing), 0);
  EXPECT_EQ(b->GetResourceCount(), 0);
  EXPECT_FALSE(b->IsAttached());
  CBitmapButton::RESOURCEDESC shared;
  shared.flags = BBR_SHARED;
  EXPECT_EQ(b->AddResource(shared), 0);
  shared.shared = &set;
  shared.flags |= BBR_CURRENT;
  EXPECT_EQ(b->AddResource(shared), 1);
  EXPECT_TRUE(b->IsAttached());
  b->Destroy();
  EXPECT_EQ(set.GetWidth(), 16);  // a shared set outlives the button's entries
}

TEST(MakeDisabledBitmap, GreysMaskedAndAlphaImages) {
  // The system here has the face 0xF0F0F0 and the shadow 0xA0A0A0.
  ASSERT_EQ(GetSysColor(COLOR_BTNFACE), RGB(240, 240, 240));
  ASSERT_EQ(GetSysColor(COLOR_BTNSHADOW), RGB(160, 160, 160));
  // A 4 x 1 image of black, white, magenta and a colour.
  const auto make = [](int bits, const std::vector<uint32_t> &bgra) {
    BITMAPINFO bi{};
    bi.bmiHeader = {sizeof bi.bmiHeader, static_cast<LONG>(bgra.size()), 1, 1, static_cast<WORD>(bits), BI_RGB, 0, 0,
                    0, 0, 0};
    void *bitsOut = nullptr;
    HBITMAP b = CreateDIBSection(nullptr, &bi, DIB_RGB_COLORS, &bitsOut, nullptr, 0);
    auto *p = static_cast<BYTE *>(bitsOut);
    for (size_t i = 0; i < bgra.size(); ++i)
      for (int c = 0; c < bits / 8; ++c) p[i * (bits / 8) + c] = static_cast<BYTE>(bgra[i] >> (8 * c));
    return b;
  };
  HBITMAP masked = make(24, {0x000000, 0xFFFFFF, 0xFF00FF, 0x3296C8});  // the last is R 50, G 150, B 200
  HBITMAP made = MakeDisabledBitmap(masked, 0, RGB(255, 0, 255));
  ASSERT_TRUE(made);
  std::vector<uint32_t> got = TestButton::pixels(made);
  EXPECT_EQ(got[0] & 0xFFFFFF, 0xA0A0A0u);
  EXPECT_EQ(got[1] & 0xFFFFFF, 0xF0F0F0u);
  EXPECT_EQ(got[2] & 0xFFFFFF, 0xFF00FFu);
  EXPECT_EQ(got[3] & 0xFFFFFF, 0xCFCFCFu);  // grey (50 + 600 + 400) / 7 = 150: 160 + 80 * 150 / 255
  DeleteObject(made);
  HBITMAP alpha = make(32, {0x00000000, 0x80000000, 0xFF3296C8, 0x00FFFFFF});
  made = MakeDisabledBitmap(alpha, 1, RGB(255, 0, 255));
  ASSERT_TRUE(made);
  got = TestButton::pixels(made);
  EXPECT_EQ(got[0] & 0xFFFFFF, 0xF0F0F0u);  // transparent: the face
  EXPECT_EQ(got[1] & 0xFFFFFF, 0xC8C8C8u);  // half black over white: 127
  EXPECT_EQ(got[2] & 0xFFFFFF, 0xCFCFCFu);
  EXPECT_EQ(got[1] >> 24, 0xFFu);
  EXPECT_EQ(got[3] & 0xFFFFFF, 0xF0F0F0u);
  DeleteObject(made);
  DeleteObject(masked);
  DeleteObject(alpha);
  EXPECT_EQ(MakeDisabledBitmap(nullptr, 0, 0), nullptr);
}

}  // namespace

}  // namespace bitmapbutton_test
