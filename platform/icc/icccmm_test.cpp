#include "platform/icc/icccmm.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <string>

#include "platform/icc/testsupport/icctestprofiles.h"

namespace {

class IccCmmTest : public ::testing::Test {
 protected:
  void SetUp() override {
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
  EXPECT_NE(0, cmm.AddXform(rgb_.c_str(), 7));
  float buf[4] = {0.5f, 0.5f, 0.5f, 9};
  EXPECT_NE(0, cmm.Apply(buf, buf));
  EXPECT_EQ(9, buf[3]);
  ASSERT_EQ(0, cmm.AddXform(rgb_.c_str(), kIccUnknownIntent));
  EXPECT_NE(0, cmm.Begin());  // one profile makes no chain
}

}  // namespace
