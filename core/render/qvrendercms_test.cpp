/*
 * Checks the soft proof's two halves against profiles written for the test: how InitCMM fails, how
 * coverage is handled before the transform, and how close a colour comes back after RGB to CMYK to
 * RGB. The fixture writes the profiles and sets their paths on its QVMain, from which InitCMM
 * reads them, so SetUp has to run before any chain is built. The byte rounding is tested without
 * the fixture.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "core/documents/qvmain.h"
#include "core/render/qvrender.h"
#include "platform/icc/icccmm.h"
#include "platform/icc/testsupport/icctestprofiles.h"

namespace {

class SoftProofTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = "/tmp/qvrendercms_test_" + std::to_string(getpid());
    mkdir(dir_.c_str(), 0700);
    rgb_ = dir_ + "/rgb.icc";
    cmyk_ = dir_ + "/cmyk.icc";
    ASSERT_TRUE(icctest::WriteSrgb(rgb_));
    ASSERT_TRUE(icctest::WriteCmyk(cmyk_));
    main_.m_rgbProfile = rgb_.c_str();
    main_.m_cmykProfile = cmyk_.c_str();
    main_.m_renderingIntent = 0;
  }
  void TearDown() override {
    // Only one test makes junk.icc; for the others its unlink just fails. The directory must be
    // empty before rmdir can remove it.
    for (const char *f : {"/rgb.icc", "/cmyk.icc", "/junk.icc"}) unlink((dir_ + f).c_str());
    rmdir(dir_.c_str());
  }
  std::string dir_, rgb_, cmyk_;
  QVMain main_;
  QVRender render_;
};

TEST_F(SoftProofTest, InitFailuresStopAtTheFirstFailingStep) {
  struct Case {
    const char *name;
    int intent;
    const char *cmyk;  // null: the good profile; "" empty; "junk": a file that is no profile
    const char *rgb;   // null: the good one; "gone": deleted
    // Profiles held by each chain after the failure. toRgb takes the CMYK profile first, so a bad
    // CMYK file leaves 0 and 0, while a bad RGB file is met one step later and leaves 1 and 0.
    int toRgbXforms, toCmykXforms;
  };
  const Case cases[] = {
      {"intent 4", 4, nullptr, nullptr, 0, 0},
      {"intent -1", -1, nullptr, nullptr, 0, 0},
      {"empty CMYK path", 0, "", nullptr, 0, 0},
      {"deleted RGB file", 0, nullptr, "gone", 0, 0},
      {"CMYK file that is no profile", 0, "junk", nullptr, 0, 0},
      {"RGB file that is no profile", 0, nullptr, "junk", 1, 0},
  };
  const std::string junk = dir_ + "/junk.icc";
  FILE *f = std::fopen(junk.c_str(), "wb");
  std::fputs("not a profile", f);
  std::fclose(f);
  for (const auto &c : cases) {
    main_.m_renderingIntent = c.intent;
    main_.m_cmykProfile = !c.cmyk ? cmyk_.c_str() : *c.cmyk ? junk.c_str() : "";
    std::string rgb = rgb_;
    if (c.rgb && std::string(c.rgb) == "junk") rgb = junk;
    if (c.rgb && std::string(c.rgb) == "gone") rgb = dir_ + "/deleted.icc";
    main_.m_rgbProfile = rgb.c_str();
    // New chains for each case, so that the counts start from 0.
    CIccCmm toCmyk, toRgb;
    EXPECT_EQ(0, render_.InitCMM(&toCmyk, &toRgb)) << c.name;
    EXPECT_EQ(c.toRgbXforms, toRgb.GetXformCount()) << c.name;
    EXPECT_EQ(c.toCmykXforms, toCmyk.GetXformCount()) << c.name;
  }
}

TEST_F(SoftProofTest, CoverageComposesOverWhiteBeforeTheTransform) {
  CIccCmm toCmyk, toRgb;
  ASSERT_EQ(1, render_.InitCMM(&toCmyk, &toRgb));
  // Packs the four inks into one number, the first in the top byte and black in the lowest.
  const auto proof = [&](unsigned a, unsigned r, unsigned g, unsigned b) {
    unsigned char c0 = a, c1 = r, c2 = g, c3 = b;
    render_.RGBtoCMYK(&toCmyk, c0, c1, c2, c3);
    return uint32_t(c0) << 24 | uint32_t(c1) << 16 | uint32_t(c2) << 8 | c3;
  };
  // With coverage 0 the colour bytes do not matter: 10, 20, 30 are replaced by white.
  EXPECT_EQ(proof(255, 255, 255, 255), proof(0, 10, 20, 30));
  EXPECT_EQ(proof(255, 127, 127, 127), proof(128, 0, 0, 0));
  EXPECT_EQ(proof(255, 200, 100, 50), proof(255, 200, 100, 50));
  // White takes (next to) no ink; black takes (next to) full black ink.
  const uint32_t white = proof(255, 255, 255, 255);
  for (int i = 0; i < 4; ++i) EXPECT_LE((white >> (8 * i)) & 255, 2u);
  EXPECT_GE(proof(255, 0, 0, 0) & 255, 250u);
}

TEST_F(SoftProofTest, ProofRoundTripReturnsNearTheColourWithFullCoverage) {
  CIccCmm toCmyk, toRgb;
  ASSERT_EQ(1, render_.InitCMM(&toCmyk, &toRgb));
  // The two extremes and two strong colours; the tolerance of 10 allows for the inks being rounded
  // to bytes between the transforms.
  const unsigned char colours[][3] = {{255, 255, 255}, {0, 0, 0}, {200, 40, 90}, {30, 160, 220}};
  for (const auto &c : colours) {
    unsigned char c0 = 255, c1 = c[0], c2 = c[1], c3 = c[2];
    render_.RGBtoCMYK(&toCmyk, c0, c1, c2, c3);
    render_.CMYKtoRGB(&toRgb, c0, c1, c2, c3);
    EXPECT_EQ(255, c0);
    EXPECT_NEAR(c[0], c1, 10);
    EXPECT_NEAR(c[1], c2, 10);
    EXPECT_NEAR(c[2], c3, 10);
  }
}

// Values outside 0 to 1 are held at 0 or 255. Inside, 0.5 * 255 = 127.5 goes up to 128, while
// 100.499 stays at 100.
TEST(SoftProofByte, ClampsAndRoundsHalfUp) {
  const struct {
    float v;
    unsigned char byte;
  } cases[] = {{-0.001f, 0}, {0.0f, 0}, {1.0f, 255}, {1.0001f, 255}, {7.0f, 255},
               {(100 + 0.5005f) / 255, 101}, {(100 + 0.499f) / 255, 100}, {0.5f, 128}};
  for (const auto &c : cases) EXPECT_EQ(c.byte, qvProofByte(c.v)) << c.v;
}

}  // namespace
