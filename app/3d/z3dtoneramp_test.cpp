#include "app/3d/z3dtoneramp.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

struct Entry {
  int input;
  int output;
};

void ExpectEntries(const uint8_t *table, std::initializer_list<Entry> entries, const char *what) {
  for (const Entry &e : entries) EXPECT_EQ(table[e.input], e.output) << what << " at " << e.input;
}

TEST(Z3DToneRamp, ContrastRamps) {
  uint8_t ramp[256];
  ASSERT_EQ(MakeContrastRamp(127, ramp), 1);
  ExpectEntries(ramp, {{0, 0}, {126, 0}, {127, 0}, {128, 255}, {255, 255}}, "contrast 127");
  ASSERT_EQ(MakeContrastRamp(-127, ramp), 1);
  ExpectEntries(ramp, {{0, 127}, {127, 127}, {128, 128}, {255, 128}}, "contrast -127");
  for (int i = 0; i < 256; ++i) EXPECT_TRUE(ramp[i] == 127 || ramp[i] == 128) << i;
}

TEST(Z3DToneRamp, BrightnessRampsShiftAndClip) {
  uint8_t ramp[256];
  ASSERT_EQ(MakeBrightnessRamp(-10, ramp), 1);  // lighter
  ExpectEntries(ramp, {{0, 10}, {100, 110}, {245, 255}, {255, 255}}, "ramp -10");
  ASSERT_EQ(MakeBrightnessRamp(10, ramp), 1);  // darker
  ExpectEntries(ramp, {{0, 0}, {10, 0}, {100, 90}, {245, 235}, {255, 245}}, "ramp 10");
}

TEST(Z3DToneRamp, ValuesWithoutARampLeaveItAlone) {
  uint8_t ramp[256], before[256];
  std::memset(ramp, 0x5A, sizeof ramp);
  std::memcpy(before, ramp, sizeof ramp);
  for (int v : {0, 128, -128, 200}) {
    EXPECT_EQ(MakeContrastRamp(v, ramp), 0) << v;
    EXPECT_EQ(MakeBrightnessRamp(v, ramp), 0) << v;
  }
  EXPECT_EQ(std::memcmp(ramp, before, sizeof ramp), 0);
}

TEST(Z3DToneRamp, EndEqualToStartIsTwoFlats) {
  uint8_t ramp[256];
  BuildToneRamp(ramp, 100, 100, 20, 200);
  ExpectEntries(ramp, {{0, 20}, {99, 20}, {100, 200}, {255, 200}}, "flat");
}

TEST(Z3DToneRamp, ComposeReadsTheOldEntries) {
  uint8_t table[256], ramp[256];
  SetIdentityRamp(table);
  for (int i = 0; i < 256; ++i) ramp[i] = static_cast<uint8_t>(255 - i);
  ComposeRamp(ramp, table);
  ComposeRamp(ramp, table);
  for (int i = 0; i < 256; ++i) EXPECT_EQ(table[i], i);
}

}  // namespace
