/*
 * Moves the filter dialogs' remembered settings to and from the settings store and copies the
 * level block to and from a layer filter's data. Load and Save handle the dialog rectangle and
 * preview flag themselves, then pass the open key to the virtual LoadValues and SaveValues for the
 * parameters. Values read back are limited to their range, and a missing value leaves the member
 * as it was.
 */
#include "app/filters/filterdlgdata.h"

#include <algorithm>

#include "app/shell/baseapp.h"
#include "common/pref/ucregkey.h"
#include "core/layers/qvlayerfilterdata.h"

// The slots are shared, general-purpose fields, so what they hold is fixed by this order alone;
// FromLayerFilter must mirror it line by line.
void FILTER_LEVEL_BLOCK::ToLayerFilter(QVLayerFilterData &d) const {
  d.levelPosition[0] = inWhite;
  d.levelPosition[1] = inMid;
  d.levelPosition[2] = inBlack;
  d.levelValue[0] = outAtWhite;
  d.levelValue[1] = outAtMid;
  d.levelValue[2] = outAtBlack;
  d.workInt = inRightPos;
  d.workDouble = inRatio;
  d.workValue[0] = inLeftPos;
  d.workValue[1] = outRightPos;
  d.workValue[2] = outLeftPos;
}

void FILTER_LEVEL_BLOCK::FromLayerFilter(const QVLayerFilterData &d) {
  inWhite = d.levelPosition[0];
  inMid = d.levelPosition[1];
  inBlack = d.levelPosition[2];
  outAtWhite = d.levelValue[0];
  outAtMid = d.levelValue[1];
  outAtBlack = d.levelValue[2];
  inRightPos = d.workInt;
  inRatio = d.workDouble;
  inLeftPos = d.workValue[0];
  outRightPos = d.workValue[1];
  outLeftPos = d.workValue[2];
}

namespace {
// Borrowed, not owned: the path given to SetDefaultRoot must outlive its use, and null brings back
// the application's folder.
const UCFilePath *g_defaultRoot = nullptr;

const UCFilePath *settingsRoot(const UCFilePath *given) {
  // An explicit root wins over the default root, and that over the application's settings folder.
  if (given) return given;
  return g_defaultRoot ? g_defaultRoot : GetAppSettingsFolder();
}

UCString sectionKey(const UCString &name) {
  UCString key;
  key.Format("Data\\%s", name.GetStr());
  return key;
}
}  // namespace

int SaveDistortionDither(int32_t ditherSwitch, const UCFilePath *root) {
  root = settingsRoot(root);
  if (!root) return 0;
  UCRegKey reg;
  if (!reg.Open(*root, sectionKey(UCString("DistortionTransform")), UCRegKey::kWrite)) return 0;
  reg.SetValue(ditherSwitch, "DistortionDither");
  return 1;
}

void CFilterDlgData::SetDefaultRoot(const UCFilePath *root) { g_defaultRoot = root; }

// Gives 0 without a root, a name or a section that can be opened, and then changes no member.
int CFilterDlgData::Load(const UCFilePath *root) {
  root = settingsRoot(root);
  if (!root || name.IsEmpty()) return 0;
  UCRegKey reg;
  if (!reg.Open(*root, sectionKey(name), UCRegKey::kRead)) return 0;
  RECT r{};
  // A damaged rectangle counts as a dialog never closed.
  if (reg.GetValue(r, "FilterBaseDialogRect") && r.right > r.left && r.bottom > r.top) rect = r;
  int32_t p = 0;
  // Any non-zero value counts as on.
  if (reg.GetValue(p, "FilterBasePreview")) preview = p ? 1 : 0;
  LoadValues(reg);
  return 1;
}

int CFilterDlgData::Save(int withParameters, const UCFilePath *root) {
  root = settingsRoot(root);
  if (!root || name.IsEmpty()) return 0;
  UCRegKey reg;
  if (!reg.Open(*root, sectionKey(name), UCRegKey::kWrite)) return 0;
  reg.SetValue(rect, "FilterBaseDialogRect");
  reg.SetValue(preview, "FilterBasePreview");
  // Without this step the parameters stored earlier stay as they are, because the section is
  // updated value by value.
  if (withParameters) SaveValues(reg);
  return 1;
}

void CFilterContrastDlgData::LoadValues(UCRegKey &reg) {
  int32_t v = 0;
  // Stored numbers outside the range are pulled to its nearer end, so -500 reads as -100.
  if (reg.GetValue(v, "FilterContrastBrightness")) brightness = std::clamp(v, -100, 100);
  if (reg.GetValue(v, "FilterContrastContrast")) contrast = std::clamp(v, -100, 100);
}

void CFilterContrastDlgData::SaveValues(UCRegKey &reg) {
  reg.SetValue(brightness, "FilterContrastBrightness");
  reg.SetValue(contrast, "FilterContrastContrast");
}

void CFilterPosterizeDlgData::LoadValues(UCRegKey &reg) {
  int32_t v = 0;
  // The range is 2 to 20 levels; a stored 80 becomes 20.
  if (reg.GetValue(v, "FilterPosterizePosterize")) levels = std::clamp(v, 2, 20);
}

void CFilterPosterizeDlgData::SaveValues(UCRegKey &reg) { reg.SetValue(levels, "FilterPosterizePosterize"); }

CFilterToneCurveDlgData::CFilterToneCurveDlgData() : CFilterDlgData("FilterToneCurve") { table.Create(1); }

void CFilterSHDDlgData::LoadValues(UCRegKey &reg) {
  double r = 0;
  // Zero and negative resolutions are ignored, not clamped, so the earlier value stays.
  if (reg.GetValue(r, "FilterSHDResolution") && r > 0) resolution = r;
  int32_t v = 0;
  if (reg.GetValue(v, "FilterSHDThreshold")) thresholdMode = std::clamp(v, 0, 2);
  if (reg.GetValue(v, "FilterSHDThresholdSize")) thresholdSize = std::clamp(v, 1, 255);
}

void CFilterSHDDlgData::SaveValues(UCRegKey &reg) {
  reg.SetValue(resolution, "FilterSHDResolution");
  reg.SetValue(thresholdMode, "FilterSHDThreshold");
  reg.SetValue(thresholdSize, "FilterSHDThresholdSize");
}
