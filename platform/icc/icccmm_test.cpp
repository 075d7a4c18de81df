/*
 * Tests the colour chain against two profiles that the fixture writes to disk for each test. One
 * chain runs RGB to CMYK and a second runs back, so most checks compare a colour with itself after
 * the round trip instead of with fixed ink values. The rest cover the status words on failure and
 * the agreement of three routes: a whole row, single pixels and bytes. Each chain has to pass
 * through AddXform and Begin before it converts.
 */
#include "platform/icc/icccmm.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "platform/icc/testsupport/icctestprofiles.h"

namespace {

class IccCmmTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps test processes that run side by side out of each other's files.
    dir_ = "/tmp/icccmm_test_" + std::to_string(getpid());
    mkdir(dir_.c_str(), 0700);
    rgb_ = dir_ + "/rgb.icc";
    cmyk_ = dir_ + "/cmyk.icc";
    ASSERT_TRUE(icctest::WriteSrgb(rgb_));
    ASSERT_TRUE(icctest::WriteCmyk(cmyk_));
  }
  void TearDown() override {
    unlink(rgb_.c_str());
    unlink(cmyk_.c_str());
    // rmdir removes only an empty directory, so both files have to go first.
    rmdir(dir_.c_str());
  }
  std::string dir_, rgb_, cmyk_;
};

TEST_F(IccCmmTest, RoundTripRgbCmykRgbStaysClose) {
  CIccCmm toCmyk, toRgb;
  ASSERT_EQ(0, toCmyk.AddXform(rgb_.c_str(), kIccUnknownIntent));
  ASSERT_EQ(0, toCmyk.AddXform(cmyk_.c_str(), kIccPerceptual));
  ASSERT_EQ(0, toRgb.AddXform(cmyk_.c_str(), kIccPerceptual));
  ASSERT_EQ(0, toRgb.AddXform(rgb_.c_str(), kIccUnknownIntent));
  ASSERT_EQ(0, toCmyk.Begin());
  ASSERT_EQ(0, toRgb.Begin());
  EXPECT_EQ(3, toCmyk.GetInputChannels());
  EXPECT_EQ(4, toCmyk.GetOutputChannels());
  const float cases[][3] = {{1, 1, 1}, {0, 0, 0}, {1, 0, 0}, {0.2f, 0.6f, 0.4f}, {0.5f, 0.5f, 0.5f}};
  for (const auto &c : cases) {
    // Four floats, because the CMYK result is written over the three RGB inputs.
    float buf[4] = {c[0], c[1], c[2], 0};
    ASSERT_EQ(0, toCmyk.Apply(buf, buf));
    for (float v : buf) EXPECT_TRUE(v > -0.05f && v < 1.05f) << v;  // inks in 0..1, not lcms's 0..100
    ASSERT_EQ(0, toRgb.Apply(buf, buf));
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(c[i], buf[i], 0.03) << i;
  }
  float white[4] = {1, 1, 1, 0};
  toCmyk.Apply(white, white);
  for (float v : white) EXPECT_NEAR(0, v, 0.02);
}

TEST_F(IccCmmTest, FailuresReportNonZero) {
  CIccCmm cmm;
  EXPECT_NE(0, cmm.AddXform((dir_ + "/missing.icc").c_str(), kIccPerceptual));
  // 7 is neither one of the four intents nor the unknown value, so it is refused even though the
  // profile itself opens.
  EXPECT_NE(0, cmm.AddXform(rgb_.c_str(), 7));
  float buf[4] = {0.5f, 0.5f, 0.5f, 9};
  EXPECT_NE(0, cmm.Apply(buf, buf));
  // The 9 is a marker: finding it untouched shows that Apply returned before writing.
  EXPECT_EQ(9, buf[3]);
  ASSERT_EQ(0, cmm.AddXform(rgb_.c_str(), kIccUnknownIntent));
  EXPECT_NE(0, cmm.Begin());  // one profile makes no chain
}

TEST_F(IccCmmTest, RowsAndBytesAgreeWithOnePixelAtATime) {
  CIccCmm toCmyk, toRgb;
  ASSERT_EQ(0, toCmyk.AddXform(rgb_.c_str(), kIccUnknownIntent));
  ASSERT_EQ(0, toCmyk.AddXform(cmyk_.c_str(), kIccRelativeColorimetric));
  ASSERT_EQ(0, toRgb.AddXform(cmyk_.c_str(), kIccRelativeColorimetric));
  ASSERT_EQ(0, toRgb.AddXform(rgb_.c_str(), kIccUnknownIntent));
  ASSERT_EQ(0, toCmyk.Begin());
  ASSERT_EQ(0, toRgb.Begin());
  // More pixels than one internal piece, so that the pieces' seams are crossed.
  constexpr int kPixels = 1300;
  std::vector<float> row(kPixels * 4);
  std::vector<uint8_t> bytes(kPixels * 4);
  // Each channel steps at its own rate and wraps at 256: pixel 10 gets 210, 24 and 94.
  for (int i = 0; i < kPixels; ++i)
    for (int c = 0; c < 3; ++c) bytes[i * 3 + c] = uint8_t((i * (c + 3) * 7) & 0xFF);
  for (int i = 0; i < kPixels * 3; ++i) row[i] = bytes[i] / 255.0f;
  // Copied before the in-place call below overwrites row, so the single-pixel calls start from the
  // same input.
  const std::vector<float> rgb(row.begin(), row.begin() + kPixels * 3);
  ASSERT_EQ(0, toCmyk.Apply(row.data(), row.data(), kPixels));  // in place, three channels to four
  std::vector<uint8_t> inks(kPixels * 4);
  ASSERT_EQ(0, toCmyk.ApplyBytes(inks.data(), bytes.data(), kPixels));
  // Ink splits may differ where the separation bends between table points; the colour they print may not.
  double worst = 0;
  for (int i = 0; i < kPixels; ++i) {
    float one[4] = {rgb[i * 3], rgb[i * 3 + 1], rgb[i * 3 + 2], 0};
    toCmyk.Apply(one, one);
    float a[4], b[4];
    for (int c = 0; c < 4; ++c) {
      // Exact equality is meant: both routes feed the same floats to the same transform, so any
      // difference would come from the splitting into pieces.
      ASSERT_EQ(one[c], row[i * 4 + c]) << i << " " << c;
      // Bytes cannot hold a value outside 0..1, so the float inks are clamped before the two are
      // compared.
      a[c] = std::clamp(one[c], 0.0f, 1.0f);
      b[c] = inks[i * 4 + c] / 255.0f;
    }
    toRgb.Apply(a, a);
    toRgb.Apply(b, b);
    for (int c = 0; c < 3; ++c) worst = std::max(worst, std::fabs(double(a[c]) - b[c]) * 255.0);
  }
  // The limit is in 8-bit levels, as the differences were scaled by 255.
  EXPECT_LT(worst, 6.0);
  std::vector<uint8_t> back(kPixels * 3);
  ASSERT_EQ(0, toRgb.ApplyBytes(back.data(), inks.data(), kPixels));
  std::vector<float> floats(inks.begin(), inks.end());
  for (float &v : floats) v /= 255.0f;
  ASSERT_EQ(0, toRgb.Apply(floats.data(), floats.data(), kPixels));  // in place, four channels to three
  for (int i = 0; i < kPixels * 3; ++i)
    EXPECT_NEAR(std::clamp(floats[i], 0.0f, 1.0f) * 255.0f, back[i], 3.0f) << i;

  CIccCmm unbegun;
  uint8_t b[4] = {};
  EXPECT_NE(0, unbegun.ApplyBytes(b, b, 1));
}

}  // namespace
