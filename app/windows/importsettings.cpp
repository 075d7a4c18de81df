/*
 * Reads and writes import settings as named values under a key of the preference folder. A field
 * without a stored value keeps what it held, which is a default for the image settings and the
 * caller's own value for the photo conversion. The image settings are loaded and saved here, the
 * photo conversion's only loaded. Without an application or user environment the store is not
 * touched.
 */
#include "app/windows/importsettings.h"

#include <algorithm>
#include <cstdio>

#include "app/shell/baseapp.h"
#include "app/shell/userenvironment.h"
#include "common/pref/ucregkey.h"
#include "core/layers/qvlayoutinfo.h"

namespace {

// Also 0 without an application or user environment, so callers treat that like a missing key.
int openData(UCRegKey &reg, const char *key) {
  CBaseApp *app = GetApp();
  if (!app || !app->GetUserEnvironment()) return 0;
  return reg.Open(app->GetUserEnvironment()->GetPreferenceFolder(), key, UCRegKey::kRead);
}

// Values are stored one by one under the name with its index, as in 2DLTInfoTone0 and
// 2DLTInfoTone1. At most 11 are read: a count of 40 fills entries 0 to 10 and leaves the later
// ones as they were.
void readList(UCRegKey &reg, const char *name, int32_t count, int32_t *values) {
  char label[64];
  for (int i = 0; i < std::min<int32_t>(count, 11); ++i) {
    std::snprintf(label, sizeof label, "%s%d", name, i);
    reg.GetValue(values[i], label);
  }
}

}  // namespace

void LoadImportImageSettings(IMPORTIMAGE_SETTINGS &s) {
  // Defaults are set before anything can return, so a caller gets a complete record even with no
  // store.
  s = IMPORTIMAGE_SETTINGS();
  UCRegKey reg;
  if (!openData(reg, "Data\\ImportImageInfo")) return;
  int32_t kind = 0;
  // The layer kind marks a usable record: with it missing or 0 the other stored values are not
  // read, even if present.
  if (!reg.GetValue(kind, "ImportImageLayerKind") || kind == 0) return;
  s.layerKind = kind;
  reg.GetValue(s.resolution, "ImportImageResolution");
  reg.GetValue(s.bitCount, "ImportImageBitCount");
  reg.GetValue(s.isDraft, "ImportImageDraft");
  reg.GetValue(s.monoTraceType, "ImportImageMonoTraceType");
  reg.GetValue(s.threshold, "ImportImageThreshold");
  reg.GetValue(s.whiteTrans, "ImportImageWhiteTrans");
}

// A layerKind of 0 is written like any other, but the next load then takes the defaults for every
// field.
void SaveImportImageSettings(const IMPORTIMAGE_SETTINGS &s) {
  CBaseApp *app = GetApp();
  if (!app || !app->GetUserEnvironment()) return;
  UCRegKey reg;
  if (!reg.Open(app->GetUserEnvironment()->GetPreferenceFolder(), "Data\\ImportImageInfo", UCRegKey::kWrite)) return;
  reg.SetValue(s.layerKind, "ImportImageLayerKind");
  reg.SetValue(s.resolution, "ImportImageResolution");
  reg.SetValue(s.bitCount, "ImportImageBitCount");
  reg.SetValue(s.isDraft, "ImportImageDraft");
  reg.SetValue(s.monoTraceType, "ImportImageMonoTraceType");
  reg.SetValue(s.threshold, "ImportImageThreshold");
  reg.SetValue(s.whiteTrans, "ImportImageWhiteTrans");
  reg.Close();
}

void Load2DLTInfoSettings(_IMPORT2DLTINFO &i) {
  UCRegKey reg;
  if (!openData(reg, "Data\\2DLTInfo")) return;
  reg.GetValue(i.ImageLeft, "2DLTInfoImageLeft");
  reg.GetValue(i.ImageTop, "2DLTInfoImageTop");
  reg.GetValue(i.ImageWidth, "2DLTInfoImageWidth");
  reg.GetValue(i.ImageHeight, "2DLTInfoImageHeight");
  reg.GetValue(i.Threshold, "2DLTInfoThreshold");
  reg.GetValue(i.Thickness, "2DLTInfoThickness");
  reg.GetValue(i.Shave, "2DLTInfoShave");
  reg.GetValue(i.Smooth, "2DLTInfoSmooth");
  reg.GetValue(i.ToneLine, "2DLTInfoToneLine");
  reg.GetValue(i.DensityCount, "2DLTInfoDensityCount");
  reg.GetValue(i.ToneCount, "2DLTInfoToneCount");
  reg.GetValue(i.FakeCount, "2DLTInfoFakeCount");
  // Stored counts outside the lists would index past them.
  i.DensityCount = std::clamp<int32_t>(i.DensityCount, 0, 256);
  i.ToneCount = std::clamp<int32_t>(i.ToneCount, 0, 256);
  i.FakeCount = std::clamp<int32_t>(i.FakeCount, 0, 256);
  // Read after the clamping, since the counts bound these loops; a stored count of -3 becomes 0
  // and reads nothing.
  readList(reg, "2DLTInfoDensity", i.DensityCount, i.Density);
  readList(reg, "2DLTInfoTone", i.ToneCount, i.Tone);
  readList(reg, "2DLTInfoFake", i.FakeCount, i.Fake);
  reg.GetValue(i.Flags, "2DLTInfoFlags");
  reg.GetValue(i.LineWidth, "2DLTInfoLineWidth");
  reg.GetValue(i.Black, "2DLTInfoBlack");
  reg.GetValue(i.BlackPos, "2DLTInfoBlackPos");
  reg.GetValue(i.UseAlgorithm1, "2DLTInfoUseAlgorithm1");
  reg.GetValue(i.LineThreshold, "2DLTInfoLineThreshold");
  reg.GetValue(i.LineLeft, "2DLTInfoLineLeft");
  reg.GetValue(i.LineTop, "2DLTInfoLineTop");
  reg.GetValue(i.LineRight, "2DLTInfoLineRight");
  reg.GetValue(i.LineBottom, "2DLTInfoLineBottom");
  reg.GetValue(i.Noise, "2DLTInfoNoise");
  reg.GetValue(i.LowThreshold, "2DLTInfoLowThreshold");
  reg.GetValue(i.HighThreshold, "2DLTInfoHighThreshold");
  reg.GetValue(i.ShadeArea, "2DLTInfoShadeArea");
  reg.GetValue(i.LayersType, "2DLTInfoLayersType");
  reg.GetValue(i.BitCount, "2DLTInfoBitCount");
  reg.GetValue(i.Resolution, "2DLTInfoResolution");
  reg.GetValue(i.ResolutionIndex, "2DLTInfoResolutionIndex");
}
