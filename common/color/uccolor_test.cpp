#include "common/color/uccolor.h"

#include <gtest/gtest.h>

namespace {

TEST(UCColor, PackedChannels) {
  const DWORD packed = 0x80FF0000;  // alpha 128, blue 255
  UCColor c(packed);
  EXPECT_EQ(c.GetChannelR(), 0);
  EXPECT_EQ(c.GetChannelG(), 0);
  EXPECT_EQ(c.GetChannelB(), 255);
  EXPECT_EQ(c.GetChannelA(), 128);
  const UCRgbColor rgb(packed);
  EXPECT_TRUE(rgb == UCRgbColor(32896, 0, 0, 65535));
  EXPECT_EQ(static_cast<DWORD>(rgb), packed);
  c.SetChannelG(0x12);
  c.SetChannel(4, 0x77);
  EXPECT_EQ(c.GetColor(), 0x80FF1200u);

  // The high byte, not a rounding.
  UCRgbColor r(0xFFFF, 0x12FF, 0, 0);
  EXPECT_EQ(static_cast<DWORD>(r), 0xFF000012u);
  EXPECT_EQ(UCColor(r).GetColor(), 0xFF000012u);
  EXPECT_EQ(r.GetChannel(0), 0x12FF);
  EXPECT_EQ(r.GetChannel(7), 0);
  r.SetChannel(2, 9);
  r.SetChannel(4, 1);
  EXPECT_TRUE(r == UCRgbColor(0xFFFF, 0x12FF, 0, 9));
  UCHsvColor h;
  h.SetColor(1, 2, 3, 4);
  h.SetChannel(3, 5);
  h.SetChannel(9, 6);
  EXPECT_EQ(h.GetChannel(0), 2);
  EXPECT_EQ(h.GetChannel(3), 5);
  EXPECT_EQ(h.GetChannel(4), 0);
}

struct HsvCase {
  uint16_t r, g, b;
  uint16_t h, s, v;
};

TEST(UCHsvColor, FromRgb) {
  const HsvCase cases[] = {
      {65535, 0, 0, 0, 65535, 65535},      // red
      {0, 65535, 0, 21845, 65535, 65535},  // green, 120 degrees
      {0, 0, 65535, 43690, 65535, 65535},  // blue, 240 degrees
      {30000, 30000, 30000, 0, 0, 30000},  // grey
      {0, 0, 0, 0, 0, 0},                  // black
      {65535, 0, 65535, 54612, 65535, 65535},  // magenta: blue wins the tie for the maximum
  };
  for (const HsvCase &c : cases) {
    const UCHsvColor hsv(UCRgbColor(1234, c.r, c.g, c.b));
    EXPECT_EQ(hsv.GetChannelH(), c.h) << c.r << " " << c.g << " " << c.b;
    EXPECT_EQ(hsv.GetChannelS(), c.s);
    EXPECT_EQ(hsv.GetChannelV(), c.v);
    EXPECT_EQ(hsv.GetChannelA(), 1234);
  }
}

TEST(UCHsvColor, RoundTrips) {
  const UCRgbColor green(7, 0, 65535, 0);
  EXPECT_TRUE(UCRgbColor(UCHsvColor(green)) == green);
  // Packed colours survive the trip through HSV.
  for (DWORD packed : {0xFF0000FFu, 0x00123456u, 0x80FFFFFFu, 0xFF7F3F1Fu}) {
    EXPECT_EQ(static_cast<DWORD>(UCHsvColor(packed)), packed) << std::hex << packed;
  }
  // The top of the hue scale reads as 359 degrees, not as red again.
  UCHsvColor top;
  top.SetColor(0, 65535, 65535, 65535);
  const UCRgbColor nearRed(top);
  EXPECT_EQ(nearRed.GetChannelR(), 65535);
  EXPECT_EQ(nearRed.GetChannelG(), 0);
  EXPECT_GT(nearRed.GetChannelB(), 1000);
  EXPECT_EQ(UCColor(static_cast<const tagULHSVCOLOR16 &>(top)).GetColor(), static_cast<DWORD>(top));
}

}  // namespace
