#include "app/dialogs/colorcontrols.h"

#include <gtest/gtest.h>

#include <vector>

#include "app/controls/testsupport/buttonparent.h"

namespace colorcontrols_test {

uint32_t pixel(const UCBitmap &bitmap, int x, int y) {
  UCBitmap &b = const_cast<UCBitmap &>(bitmap);
  b.Lock();
  const BYTE *row = b.GetBaseAddress() + (b.IsTopDown() ? y : b.GetHeight() - 1 - y) * b.GetRowBytes();
  const uint32_t p = uint32_t(row[4 * x + 2]) << 16 | uint32_t(row[4 * x + 1]) << 8 | row[4 * x];
  b.Unlock();
  return p;
}

void mouse(HWND control, UINT msg, int x, int y) {
  ::SendMessageA(control, msg, msg == WM_LBUTTONUP ? WPARAM(0) : WPARAM(MK_LBUTTON), MAKELPARAM(x, y));
}

class ColorControls : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(parent.Open(50, 50, 600, 400)); }
  void TearDown() override { QvButtonParent::Pump(); }
  std::vector<int> Codes(int id) const {
    std::vector<int> out;
    for (const QvCommand &c : parent.commands)
      if (c.id == id) out.push_back(c.code);
    return out;
  }
  QvButtonParent parent;
};

// Each mode puts its two channels on the axes: x left to right, y bottom to top. A press a quarter in
// and a quarter up sets those two and keeps the fixed one; the knob placed from a colour lands there.
TEST_F(ColorControls, TheSquaresAxesFollowTheMode) {
  struct Case {
    int mode, x, y;
  } cases[] = {{200, 2, 1}, {201, 2, 0}, {202, 0, 1}, {203, 1, 2}, {204, 0, 2}, {205, 0, 1}};
  for (const Case &c : cases) {
    CWColorDlgSquareCtrl field;
    field.SetMode(c.mode);
    ASSERT_TRUE(field.Create(parent, 10, 0, 0));
    field.SetChannels(1000, 2000, 3000);
    mouse(field, WM_LBUTTONDOWN, 5 + 50, 5 + 150);
    mouse(field, WM_LBUTTONUP, 5 + 50, 5 + 150);
    uint16_t ch[3];
    field.GetChannels(ch[0], ch[1], ch[2]);
    const int fixed = 3 - c.x - c.y;
    EXPECT_EQ(ch[c.x], 50 * 65535 / 200) << c.mode;
    EXPECT_EQ(ch[c.y], 50 * 65535 / 200) << c.mode;
    EXPECT_EQ(ch[fixed], 1000 * (fixed + 1)) << c.mode;
    uint16_t set[3] = {0, 0, 0};
    set[c.x] = 65535;
    set[c.y] = 16384;
    field.SetChannels(set[0], set[1], set[2]);
    EXPECT_EQ(field.GetKnob().x, 205) << c.mode;
    EXPECT_EQ(field.GetKnob().y, 155) << c.mode;
    EXPECT_EQ(Codes(10), (std::vector<int>{COLORCTRL_DRAGGING, COLORCTRL_RELEASED})) << c.mode;
    parent.commands.clear();
    field.Destroy();
  }
}

// With the hue fixed the top-left pixel is white-grey of value (size - 1) / size and the bottom-right
// is black; the fixed hue 65535 is painted as 359 degrees; the frame is black on the button face.
TEST_F(ColorControls, TheHueSquareAtItsCornersAndTheHueBarWhateverTheColour) {
  CWColorDlgSquareCtrl field, bar(COLORFIELD_BAR);
  ASSERT_TRUE(field.Create(parent, 10, 0, 0));
  ASSERT_TRUE(bar.Create(parent, 11, 230, 0));
  field.SetChannels(65535, 30000, 30000);
  field.RenderField();
  const UCBitmap &image = field.GetBackBuffer();
  EXPECT_EQ(image.GetWidth(), 212);
  EXPECT_EQ(pixel(image, 5, 5), 0xFDFDFDu) << std::hex << pixel(image, 5, 5);
  EXPECT_EQ(pixel(image, 204, 204), 0u);
  // Saturation and value 199/200 at hue 359: red with a trace of blue.
  EXPECT_EQ(pixel(image, 204, 5), 0xFD0105u) << std::hex << pixel(image, 204, 5);
  EXPECT_EQ(pixel(image, 4, 4), 0u);
  EXPECT_EQ(pixel(image, 205, 205), 0u);
  EXPECT_EQ(pixel(image, 2, 2), pixel(image, 210, 210));
  EXPECT_NE(pixel(image, 2, 2), 0u);
  // The bar of hue: full saturation and value whatever the colour's own.
  bar.SetChannels(0, 0, 0);
  bar.RenderField();
  EXPECT_EQ(bar.GetBackBuffer().GetWidth(), 21);
  EXPECT_EQ(bar.GetBackBuffer().GetHeight(), 211);
  // The top is hue 65535, just short of the full turn.
  EXPECT_EQ(pixel(bar.GetBackBuffer(), 10, 5), 0xFF0004u) << std::hex << pixel(bar.GetBackBuffer(), 10, 5);
  const uint32_t middle = pixel(bar.GetBackBuffer(), 10, 105);
  EXPECT_EQ(middle >> 16, 0u) << std::hex << middle;  // cyan half way: no red
  EXPECT_GT(middle & 0xFF, 0xF0u) << std::hex << middle;
}

// The circle paints hue by angle only in the saturation and value modes; elsewhere only the background
// and the ring. A press outside does nothing; a drag leaving it keeps the knob on the rim at 65535.
TEST_F(ColorControls, TheCircleTakesPressesInsideAndKeepsDragsOnItsRim) {
  for (int mode : {200, 201, 202, 203}) {
    CWColorDlgSquareCtrl circle(COLORFIELD_CIRCLE);
    circle.SetMode(mode);
    ASSERT_TRUE(circle.Create(parent, 12, 0, 0));
    const UCBitmap &image = circle.GetBackBuffer();
    EXPECT_EQ(pixel(image, 105, 105), pixel(image, 1, 1)) << mode;
    EXPECT_EQ(pixel(image, 105, 4), 0u) << mode;  // the ring's top
    mouse(circle, WM_LBUTTONDOWN, 105, 105);
    EXPECT_EQ(circle.IsPressed(), 0) << mode;
    circle.Destroy();
  }
  CWColorDlgSquareCtrl circle(COLORFIELD_CIRCLE);
  circle.SetMode(205);
  ASSERT_TRUE(circle.Create(parent, 12, 0, 0));
  circle.SetChannels(0, 0, 65535);
  circle.RenderField();
  EXPECT_EQ(pixel(circle.GetBackBuffer(), 104, 104), 0xFFFFFFu) << "the centre has no saturation";
  // Right of the centre is hue 0: red.
  const uint32_t right = pixel(circle.GetBackBuffer(), 200, 104);
  EXPECT_GT(right >> 16, 0xF0u) << std::hex << right;
  EXPECT_LT(right & 0xFFFF, 0x2020u) << std::hex << right;
  mouse(circle, WM_LBUTTONDOWN, 8, 8);  // a corner of the square, outside the circle
  EXPECT_EQ(circle.IsPressed(), 0);
  EXPECT_TRUE(Codes(12).empty());
  mouse(circle, WM_LBUTTONDOWN, 155, 105);  // half way out to the right
  ASSERT_EQ(circle.IsPressed(), 1);
  EXPECT_EQ(circle.GetHsvColor().saturation, 50 * 65535 / 100);
  EXPECT_EQ(circle.GetHsvColor().hue, 0);
  mouse(circle, WM_MOUSEMOVE, 105, 300);  // far below
  EXPECT_EQ(circle.GetKnob().x, 105);
  EXPECT_EQ(circle.GetKnob().y, 205);
  EXPECT_EQ(circle.GetHsvColor().saturation, 65535);
  EXPECT_EQ(circle.GetHsvColor().hue, static_cast<uint16_t>(-90 * 180));
  mouse(circle, WM_LBUTTONUP, 105, 300);
  EXPECT_EQ(Codes(12), (std::vector<int>{COLORCTRL_DRAGGING, COLORCTRL_DRAGGING, COLORCTRL_RELEASED}));
}

// A press left of the track gives position 0 and right of it the length; the release reports 2. A
// disabled slider takes no press.
TEST_F(ColorControls, SliderPressesBeyondBothEndsAndTheDisabledSlider) {
  CWColorSliderCtrl slider;
  slider.SetMode(4);
  ASSERT_TRUE(slider.Create(parent, 20, 0, 0));
  EXPECT_EQ(slider.m_range, 359);
  slider.SetColor(30000, 40000, 50000);
  mouse(slider, WM_LBUTTONDOWN, -20, 5);
  EXPECT_EQ(slider.GetKnob(), 0);
  EXPECT_EQ(slider.GetHsvColor().hue, 0);
  EXPECT_EQ(slider.GetHsvColor().saturation, 40000);
  mouse(slider, WM_MOUSEMOVE, 500, 5);
  EXPECT_EQ(slider.GetKnob(), 100);
  EXPECT_EQ(slider.GetChannelValue(), 359);
  mouse(slider, WM_LBUTTONUP, 500, 5);
  EXPECT_EQ(Codes(20), (std::vector<int>{COLORCTRL_DRAGGING, COLORCTRL_DRAGGING, COLORCTRL_RELEASED}));
  parent.commands.clear();
  slider.SetEnabled(0);
  mouse(slider, WM_LBUTTONDOWN, 50, 5);
  mouse(slider, WM_LBUTTONUP, 50, 5);
  EXPECT_TRUE(Codes(20).empty());
  EXPECT_EQ(slider.GetKnob(), 100);
}

// Values in and out of the slider's range, and the grey modes reading the mean of the three channels.
TEST_F(ColorControls, SliderValuesScaleToTheRange) {
  struct Case {
    int mode, value, shown;
    uint16_t channel;
  } cases[] = {{1, 128, 128, 32896}, {4, 359, 359, 65535}, {5, 50, 50, 32768}, {7, 255, 255, 65535}, {0, 1, 1, 257}};
  for (const Case &c : cases) {
    CWColorSliderCtrl slider;
    slider.SetMode(c.mode);
    slider.SetChannelValue(c.value);
    EXPECT_EQ(slider.GetChannelValue(), c.shown) << c.mode;
    const uint16_t got = c.mode >= 4 && c.mode <= 6 ? slider.GetHsvColor().GetChannel(unsigned(c.mode - 4))
                                                    : slider.GetRgbColor().GetChannel(c.mode == 0 || c.mode == 7 ? 1u : unsigned(c.mode - 1));
    EXPECT_EQ(got, c.channel) << c.mode;
  }
  CWColorSliderCtrl grey;
  grey.SetMode(0);
  grey.SetColor(0, 300, 600);
  EXPECT_EQ(grey.GetKnob(), 0);
  EXPECT_EQ(grey.GetChannelValue(), 1);  // 300 of 65535 in 255
}

}  // namespace colorcontrols_test
