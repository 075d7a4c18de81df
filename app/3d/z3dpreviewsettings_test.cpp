#include "app/3d/z3dpreviewsettings.h"

#include <gtest/gtest.h>

#include "app/3d/testsupport/z3dexpect.h"
#include "common/color/uclookuptable.h"

namespace {

TEST(Z3DPreviewSettings, Defaults) {
  TZ3DPreviewSettings s;
  ExpectNear3D(s.lightAngles, 30, -30, 0, 0);
  EXPECT_EQ(s.toneLevelCount, 2);
  EXPECT_EQ(s.toneLevels[1], 77);
  EXPECT_EQ(s.tonePercents[2], 0);
  EXPECT_EQ(s.renderFlags, 15);
  EXPECT_EQ(s.baseColor, 0xFF48590Du);
  EXPECT_EQ(s.sizeValues[3], 600);
  EXPECT_EQ(s.pointPairs[2].b, 0.025f);
  s.lightAngles.z = 5;
  s.SetDefaults();
  EXPECT_EQ(s.lightAngles.z, 5);  // the owner clears it
  TZ3DPreviewExtra e;
  e.tag129Value = 4;
  e.SetDefaults();
  EXPECT_EQ(e.tag128Value, 0);
  EXPECT_EQ(e.tag129Value, 1);
}

// Ranges of equal entries, from the top of the table down.
struct ToneRun {
  int low, high, value;
};

TEST(Z3DPreviewSettings, ToneTable) {
  const struct {
    int32_t count;
    int32_t levels[2], percents[2];
    std::vector<ToneRun> runs;
  } cases[] = {
      {2, {180, 77}, {30, 70}, {{198, 255, 255}, {121, 197, 179}, {0, 120, 77}}},
      {0, {180, 77}, {30, 70}, {{0, 255, 255}}},
      {1, {0, 0}, {100, 0}, {{63, 255, 255}, {0, 62, 0}}},
      {1, {0, 0}, {0, 0}, {{63, 255, 255}, {0, 62, 255}}},
      // A threshold not below the one before leaves the earlier step without entries.
      {2, {49, 116}, {30, 70}, {{100, 255, 255}, {0, 99, 77}}},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.levels[0] * 1000 + c.percents[0] + c.count * 100000);
    TZ3DPreviewSettings s;
    s.toneLevelCount = c.count;
    for (int i = 0; i < 2; ++i) {
      s.toneLevels[i] = c.levels[i];
      s.tonePercents[i] = c.percents[i];
    }
    UCLookUpTable table;
    const unsigned char *t = s.BuildToneTable(table);
    ASSERT_NE(t, nullptr);
    for (const ToneRun &r : c.runs)
      for (int i = r.low; i <= r.high; ++i) ASSERT_EQ(t[i], r.value) << i;
  }
}

TEST(Z3DPreviewSettings, LightDirection) {
  TZ3DPreviewSettings s;
  s.lightAngles = {0, 0, 0};
  TZ3DVector light;
  s.GetLightDirection(&light);
  ExpectNear3D(light, 0, 0, -1);
}

}  // namespace
