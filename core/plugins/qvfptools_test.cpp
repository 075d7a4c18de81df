#include "core/plugins/qvfptools.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

TEST(QVFPAngle, TurnsAndQuarterTurns) {
  QVFPAngle::Init();
  QVFPAngle::Init();  // a second call changes nothing
  EXPECT_EQ(QVFPAngle::Sin(16384), 65536);
  EXPECT_EQ(QVFPAngle::Cos(0), 65536);
  EXPECT_EQ(QVFPAngle::Sin(0), 0);
  EXPECT_EQ(QVFPAngle::Sin(65536 + 16384), 65536);  // masked to a turn
  EXPECT_EQ(QVFPAngle::Cos(32768), -65535);  // rounded half away, then truncated toward zero
  EXPECT_NEAR(QVFPAngle::s_fxATan[32767], 8192, 1);
  struct Case {
    int32_t x, y, angle;
  };
  const Case cases[] = {{1, 0, 0},         {0, 1, 16384},    {-1, 0, 32768}, {0, -1, 49152},
                        {1, -1, 57344},    {0, 0, 8192},     {1, 1, 8192},   {-5, 5, 24576},
                        {1000, 1, 10},     {30000, -30000, 57344}};
  for (const Case &c : cases) EXPECT_EQ(QVFPAngle::GetRadian(c.x, c.y), c.angle) << c.x << "," << c.y;
}

TEST(QVFPRandom, BuiltOncePerSeedAndCount) {
  QVFPRandom random;
  random.Init(0, 4, 100);
  // Seed 0: the first raw value is 0, the smallest, so the first entry is 0.
  EXPECT_EQ(random.GetRandom(0), 0);
  QVFPRandom same;
  same.Init(0, 4, 100);
  bool top = false;
  for (int32_t i = 0; i < 4; ++i) {
    EXPECT_EQ(random.GetRandom(i), same.GetRandom(i));
    top |= random.GetRandom(i) == 100;  // the largest raw value maps to the largest
  }
  EXPECT_TRUE(top);
  // The same seed and count keep the table made for 100, though the largest is now 10.
  random.Init(0, 4, 10);
  EXPECT_EQ(random.GetMaxValue(), 10);
  int32_t high = 0;
  for (int32_t i = 0; i < 4; ++i) high = std::max(high, random.GetRandom(i));
  EXPECT_EQ(high, 100);
  // A changed count rebuilds, with the same seed too.
  random.Init(0, 5, 10);
  for (int32_t i = 0; i < 5; ++i) EXPECT_LE(random.GetRandom(i), 10);
  random.Init(0, 1, 10);  // one raw value: all equal
  EXPECT_EQ(random.GetRandom(0), 0);
  random.Init(9, 0, 10);
  EXPECT_EQ(random.GetCount(), 0);
}

TEST(QVFPRandom, ValuesAndSpacesAlongTheSegments) {
  QVFPRandom random;
  random.Init(7, 8, 4);
  QVFPRandomValue lengths;
  lengths.SetRandom(&random);
  EXPECT_EQ(lengths.GetTableCount(), 5);
  lengths.Init1(10, 50, 1.0);
  for (int32_t i = 0; i < 8; ++i) EXPECT_EQ(lengths.GetValue(i), 10 + 10 * random.GetRandom(i));
  lengths.Init1(0, 100, 2.0);
  QVFPRandomValue squared;
  squared.SetRandom(&random);
  squared.Init1(0, 100, 2.0);
  for (int32_t i = 0; i < 5; ++i) squared.SetValue(i, 10);  // eight segments of 10
  QVFPRandomSpace space;
  space.InitSpace(squared, 16);
  ASSERT_EQ(space.GetLoopPitch(), 16);
  for (int32_t j = 0; j < 16; ++j) {
    EXPECT_EQ(space.GetSpace(j).segment, j / 2);
    EXPECT_EQ(space.GetSpace(j).position, j % 2 ? 32768 : 0);
  }
}

TEST(QVFPBitColorTable, TablesPerDepthAndCodes) {
  QVFPBitColorTable table;
  auto bytes = [&](int32_t s, int32_t d, int32_t fore, int32_t back) {
    const unsigned char *t = table.GetColorTable(s, d, fore, back);
    return std::vector<unsigned char>(t, t + table.GetSize());
  };
  using V = std::vector<unsigned char>;
  EXPECT_EQ(bytes(1, 1, 0, 0), (V{0, 1, 0, 1}));
  EXPECT_EQ(bytes(1, 1, 1, 3), (V{0, 0, 1, 1}));
  EXPECT_EQ(bytes(1, 1, 2, 0), (V{0, 1, 1, 1}));
  EXPECT_EQ(bytes(1, 2, 2, 0), (V{0, 1, 2, 3, 2, 2, 2, 2}));
  EXPECT_EQ(bytes(1, 2, 1, 3), (V{0, 0, 0, 0, 3, 3, 3, 3}));
  V eight = bytes(1, 8, 1, 0);
  ASSERT_EQ(eight.size(), 512u);
  EXPECT_EQ(eight[77], 77);
  EXPECT_EQ(eight[256 + 77], 255);
  EXPECT_EQ(bytes(8, 1, 1, 0), V(512, 0));
  EXPECT_EQ(bytes(8, 2, 1, 0).size(), 1024u);

  const unsigned char *blend = table.GetColorTable(8, 8, 1, 0);
  EXPECT_EQ(blend[0 * 256 + 90], 90);    // no density keeps the destination
  EXPECT_EQ(blend[255 * 256 + 90], 255);  // full density inks
  EXPECT_EQ(blend[128 * 256 + 0], 128);
  EXPECT_EQ(table.GetColorTable(8, 8, 1, 0), blend);  // the same arguments: the cached table
  EXPECT_EQ(table.GetColorTable(8, 8, 3, 0)[255 * 256 + 90], 0);

  auto words = [&](int32_t s, int32_t fore, int32_t back) {
    const unsigned char *t = table.GetColorTable(s, 32, fore, back);
    std::vector<uint32_t> w(table.GetSize() / 4);
    std::memcpy(w.data(), t, table.GetSize());
    return w;
  };
  EXPECT_EQ(words(1, 1, 0), (std::vector<uint32_t>{0x00FFFFFF, 0xFF000000}));
  EXPECT_EQ(words(1, 2, 3), (std::vector<uint32_t>{0x00FFFFFF, 0xFFFFFFFF}));
  std::vector<uint32_t> ramp = words(8, 1, 0);
  ASSERT_EQ(ramp.size(), 256u);
  EXPECT_EQ(ramp[0], 0x00FFFFFFu);
  EXPECT_EQ(ramp[255], 0xFF000000u);
  EXPECT_EQ(ramp[51], 0x33000000u);
  EXPECT_EQ(words(8, 2, 1)[255], 0xFFFFFFFFu);
  EXPECT_EQ(words(8, 2, 1)[0], 0xFF000000u);
  EXPECT_EQ(table.GetSrcBitCount(), 8);
  EXPECT_EQ(table.GetDstBitCount(), 32);
  EXPECT_EQ(table.GetForeColor(), 2);
  EXPECT_EQ(table.GetBackColor(), 1);
}

SFilterImageInfo Rect(int32_t l, int32_t t, int32_t r, int32_t b) {
  return SFilterImageInfo{400, 400, 8, 600 << 16, 0, 0, l, t, r, b};
}

TEST(QVFPTransform, UnitsAndTheLimitWithKeepAspect) {
  QVFPTransform transform;
  transform.SetFilterImageInfo(Rect(10, 20, 210, 120), 1);  // 200 x 100
  EXPECT_EQ(transform.GetLimit().left, -32768);
  EXPECT_EQ(transform.GetLimit().right, 32767);
  EXPECT_EQ(transform.GetLimit().top, -16384);
  EXPECT_EQ(transform.GetLimit().bottom, 16383);
  EXPECT_EQ(transform.ToUnitX(10), -32768);
  EXPECT_EQ(transform.ToUnitX(110), 0);
  EXPECT_EQ(transform.ToUnitY(20), -16384);  // both axes at the scale of 100 pixels
  EXPECT_EQ(transform.ToUnitY(70), 0);
  EXPECT_EQ(transform.ToPixelX(0), 110 << 16);
  EXPECT_EQ(transform.ToPixelX(32768), 209 << 16);  // clamped to the last column
  EXPECT_EQ(transform.ToPixelY(-32768), 20 << 16);
  EXPECT_EQ(transform.ToPixelY(16384), 119 << 16);  // clamped to the last row
  int32_t u = 40000, v = -20000;
  transform.Limit(u, v);
  EXPECT_EQ(u, 32767);
  EXPECT_EQ(v, -16384);
  EXPECT_FALSE(transform.IsOut(0, 16383));
  EXPECT_TRUE(transform.IsOut(0, 16384));

  transform.SetFilterImageInfo(Rect(0, 0, 100, 300), 1);  // taller: the width narrows
  EXPECT_EQ(transform.GetLimit().left, -10922);
  EXPECT_EQ(transform.GetLimit().right, 10922);
  EXPECT_EQ(transform.GetLimit().top, -32768);
  transform.SetFilterImageInfo(Rect(0, 0, 200, 100), 0);
  EXPECT_EQ(transform.GetLimit().top, -32768);
  EXPECT_EQ(transform.ToUnitY(0), -32768);
}

TEST(QVFPPolarCd, SphericityDirectAndPolar) {
  QVFPPolarCd polar;
  EXPECT_EQ(polar.SetType(QVFP_POLAR_SPHERICITY), 1);
  EXPECT_EQ(polar.SetType(QVFP_POLAR_SPHERICITY), 0);
  polar.SetFilterImageInfo(Rect(0, 0, 200, 200));
  // The centre goes to the rim, in the direction of its angle (an eighth of a turn).
  int32_t x = 100, y = 100;
  ASSERT_EQ(polar.Sphericity(x, y), 1);
  EXPECT_EQ(x, 171);
  EXPECT_EQ(y, 171);
  // Near the rim it goes to the centre; past the rim it stays.
  x = 199, y = 100;
  ASSERT_EQ(polar.Sphericity(x, y), 1);
  EXPECT_EQ(x, 101);
  EXPECT_EQ(y, 100);
  x = 195, y = 195;
  EXPECT_EQ(polar.Sphericity(x, y), 0);
  EXPECT_EQ(x, 195);

  // Direct to polar: the angle across the width (+x at three quarters), the radius down from the top.
  x = 199, y = 100;
  polar.DirectToPolar(x, y);
  EXPECT_EQ(x, 150);
  EXPECT_EQ(y, 198);
  x = 100, y = 100;
  polar.DirectToPolar(x, y);
  EXPECT_EQ(y, 0);
  // Polar to direct: the top row is the centre.
  x = 37, y = 0;
  polar.PolarToDirect(x, y);
  EXPECT_EQ(x, 100);
  EXPECT_EQ(y, 100);
}

}  // namespace
