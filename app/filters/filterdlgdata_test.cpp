/*
 * Checks what the dialog records read back from a store in a temporary folder: defaults when
 * nothing is stored, a save that leaves the parameters out, and entries of the wrong type or
 * range. The root is passed to Load and Save explicitly, so the application's settings are not
 * touched.
 */
#include "app/filters/filterdlgdata.h"

#include <gtest/gtest.h>

#include <functional>

#include "common/file/testsupport/uctestfolder.h"
#include "common/pref/ucregkey.h"

namespace {

class FilterSettings : public ::testing::Test {
 protected:
  // Writes raw entries below "Data" without going through the records, so that a test can store
  // types and values their Save would not produce.
  void Write(const char *section, const std::function<void(UCRegKey &)> &write) {
    UCRegKey reg;
    // A failed assertion leaves this helper alone; the calling test goes on.
    ASSERT_TRUE(reg.Open(root, (std::string("Data\\") + section).c_str(), UCRegKey::kWrite));
    write(reg);
  }
  // Declared before root, which is initialised from it.
  UCTestFolder folder;
  UCFilePath root = folder.PathOf();
};

TEST_F(FilterSettings, AFreshStoreGivesTheDefaults) {
  CFilterContrastDlgData contrast;
  CFilterPosterizeDlgData posterize;
  CFilterSHDDlgData shd;
  CFilterLevelDlgData level;
  for (CFilterDlgData *d : {static_cast<CFilterDlgData *>(&contrast), static_cast<CFilterDlgData *>(&posterize),
                            static_cast<CFilterDlgData *>(&shd), static_cast<CFilterDlgData *>(&level)}) {
    SCOPED_TRACE(d->name.GetStr());
    // No section exists yet, so Load reports 0 and the constructor's values remain.
    EXPECT_EQ(d->Load(&root), 0);
    EXPECT_EQ(d->preview, 0);
    EXPECT_TRUE(d->rect.right == 0 && d->rect.bottom == 0);
  }
  EXPECT_EQ(contrast.brightness, 0);
  EXPECT_EQ(contrast.contrast, 0);
  EXPECT_EQ(posterize.levels, 2);
  EXPECT_EQ(shd.resolution, 600.0);
  EXPECT_EQ(shd.thresholdMode, 0);
  EXPECT_EQ(shd.thresholdSize, 127);
}

TEST_F(FilterSettings, SavingWithoutValuesKeepsTheStoredOnesAndTheLevelRecordStoresNone) {
  CFilterSHDDlgData first;
  first.resolution = 300.0;
  first.thresholdMode = 2;
  first.thresholdSize = 40;
  ASSERT_EQ(first.Save(1, &root), 1);
  CFilterSHDDlgData second;
  second.resolution = 1200.0;
  second.thresholdSize = 9;
  second.rect = RECT{10, 20, 110, 220};
  second.preview = 1;
  // Writes the rectangle and the preview flag; 1200.0 and 9 must not reach the store.
  ASSERT_EQ(second.Save(0, &root), 1);
  CFilterSHDDlgData back;
  back.Load(&root);
  EXPECT_EQ(back.resolution, 300.0);
  EXPECT_EQ(back.thresholdMode, 2);
  EXPECT_EQ(back.thresholdSize, 40);
  EXPECT_EQ(back.rect.right, 110);
  EXPECT_EQ(back.preview, 1);

  CFilterLevelDlgData level;
  level.level.inWhite = 200;
  level.level.inRightPos = 5;
  level.Save(1, &root);
  CFilterLevelDlgData levelBack;
  levelBack.Load(&root);
  // The level record overrides neither LoadValues nor SaveValues, so its block comes back
  // untouched even after a save with parameters.
  EXPECT_EQ(levelBack.level, FILTER_LEVEL_BLOCK{});
}

TEST_F(FilterSettings, AValueOfAnotherFormOrSizeOrOutOfRangeReadsAsMissingOrClamped) {
  // An int32 where a double is read, or an int16 where an int32 is read, counts as missing; 999
  // has the right type and is cut to 255.
  Write("FilterSHD", [](UCRegKey &reg) {
    reg.SetValue(int32_t(300), "FilterSHDResolution");
    reg.SetValue(int16_t(1), "FilterSHDThreshold");
    reg.SetValue(int32_t(999), "FilterSHDThresholdSize");
    reg.SetValue(int32_t(1), "FilterBaseDialogRect");
    reg.SetValue(int16_t(1), "FilterBasePreview");
  });
  Write("FilterContrast", [](UCRegKey &reg) {
    // Here the brightness has the wrong type and keeps its default, while the contrast is limited.
    reg.SetValue(1.5, "FilterContrastBrightness");
    reg.SetValue(int32_t(-500), "FilterContrastContrast");
  });
  Write("FilterPosterize", [](UCRegKey &reg) { reg.SetValue(int32_t(80), "FilterPosterizePosterize"); });
  CFilterSHDDlgData shd;
  shd.Load(&root);
  EXPECT_EQ(shd.resolution, 600.0);
  EXPECT_EQ(shd.thresholdMode, 0);
  EXPECT_EQ(shd.thresholdSize, 255);
  EXPECT_EQ(shd.rect.right, 0);
  EXPECT_EQ(shd.preview, 0);
  CFilterContrastDlgData contrast;
  contrast.Load(&root);
  EXPECT_EQ(contrast.brightness, 0);
  EXPECT_EQ(contrast.contrast, -100);
  CFilterPosterizeDlgData posterize;
  posterize.Load(&root);
  EXPECT_EQ(posterize.levels, 20);
}

}  // namespace
