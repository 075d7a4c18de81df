// The remembered settings of the filter dialogs: where the dialog stood, whether it previewed, and
// (for some) the filter's own parameters, kept in a section below "Data" of the settings store.
#pragma once

#include <cstdint>

#include "common/color/uclookuptable.h"
#include "common/string/ucstring.h"
#include "platform/win/windows.h"

class UCFilePath;
class UCRegKey;
class QVLayerFilterData;

// The level correction as the level dialog's sliders leave it; a block whose inRightPos is 0 was never set.
struct FILTER_LEVEL_BLOCK {
  double inWhite = 0;
  double inMid = 0;
  double inBlack = 0;
  int32_t outAtWhite = 0;
  int32_t outAtMid = 0;
  int32_t outAtBlack = 0;
  int32_t inRightPos = 0;
  double inRatio = 0;
  int32_t inLeftPos = 0;
  int32_t outRightPos = 0;
  int32_t outLeftPos = 0;

  bool operator==(const FILTER_LEVEL_BLOCK &) const = default;
  void ToLayerFilter(QVLayerFilterData &d) const;
  void FromLayerFilter(const QVLayerFilterData &d);
};

// Writes the distortion transform's dither switch under "Data\\DistortionTransform" when such a
// transform is kept; nothing reads it back. 0 when the store cannot be opened.
int SaveDistortionDither(int32_t ditherSwitch, const UCFilePath *root = nullptr);

class CFilterDlgData {
 public:
  explicit CFilterDlgData(const char *name) : name(name) {}
  virtual ~CFilterDlgData() = default;

  // The settings folder is the application's unless one is given, or a test set one for every record.
  int Load(const UCFilePath *root = nullptr);
  int Save(int withParameters, const UCFilePath *root = nullptr);
  static void SetDefaultRoot(const UCFilePath *root);

  RECT rect{};
  int32_t preview = 0;
  UCString name;

 protected:
  virtual void LoadValues(UCRegKey &) {}
  virtual void SaveValues(UCRegKey &) {}
};

class CFilterContrastDlgData : public CFilterDlgData {
 public:
  CFilterContrastDlgData() : CFilterDlgData("FilterContrast") {}
  int32_t brightness = 0;
  int32_t contrast = 0;

 protected:
  void LoadValues(UCRegKey &reg) override;
  void SaveValues(UCRegKey &reg) override;
};

class CFilterLevelDlgData : public CFilterDlgData {
 public:
  CFilterLevelDlgData() : CFilterDlgData("FilterLevel") {}
  FILTER_LEVEL_BLOCK level;
};

class CFilterPosterizeDlgData : public CFilterDlgData {
 public:
  CFilterPosterizeDlgData() : CFilterDlgData("FilterPosterize") {}
  int32_t levels = 2;

 protected:
  void LoadValues(UCRegKey &reg) override;
  void SaveValues(UCRegKey &reg) override;
};

class CFilterToneCurveDlgData : public CFilterDlgData {
 public:
  CFilterToneCurveDlgData();
  int32_t pointCount = 0;
  int32_t points[32][2] = {};
  UCLookUpTable table;
};

class CFilterSHDDlgData : public CFilterDlgData {
 public:
  CFilterSHDDlgData() : CFilterDlgData("FilterSHD") {}
  double resolution = 600.0;
  int32_t thresholdMode = 0;
  int32_t thresholdSize = 127;

 protected:
  void LoadValues(UCRegKey &reg) override;
  void SaveValues(UCRegKey &reg) override;
};
